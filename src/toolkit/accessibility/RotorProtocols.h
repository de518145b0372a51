#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace toolkit {

// Adopted by the heading text fields; the headings rotor reads their level
// directly, so the protocol needs no requirement.
class RotorHeaderProtocol {
public:
    virtual ~RotorHeaderProtocol() = default;
};

// Adopted by the main window's controller, which answers the rotor
// searches; never called through the protocol.
class RotorHandlerProtocol {
public:
    virtual ~RotorHandlerProtocol() = default;
};

// The window's rotor lists, with which screens register the views the
// rotors offer. The main window's controller implements it; screens below
// the window layer reach it only through this protocol.
class RotorRegistrationProtocol {
public:
    virtual ~RotorRegistrationProtocol() = default;
    // Registers a view with the list of its kind (no duplicates); a view of
    // no kind is ignored.
    virtual void addRotorItem(QWidget* element, bool isLink) = 0;
    virtual void removeRotorItem(QWidget* element, bool isLink) = 0;
    // The headings list takes any view appended to it.
    virtual void addRotorHeadingItem(QWidget* view) = 0;
    virtual void removeRotorHeadingItem(QWidget* view) = 0;
};

// A weak hold on a registry that is a QObject: empty once it is gone.
class RotorRegistrar {
public:
    RotorRegistrar() = default;
    template <typename T>
    explicit RotorRegistrar(T* registry)
        : owner_(registry)
        , registry_(registry)
    {
    }
    RotorRegistrationProtocol* get() const { return owner_ ? registry_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    void add(QWidget* element, bool isLink = false) const
    {
        if (auto* registry = get(); registry && element)
            registry->addRotorItem(element, isLink);
    }
    void remove(QWidget* element, bool isLink = false) const
    {
        if (auto* registry = get(); registry && element)
            registry->removeRotorItem(element, isLink);
    }
    void addHeading(QWidget* view) const
    {
        if (auto* registry = get(); registry && view)
            registry->addRotorHeadingItem(view);
    }
    void removeHeading(QWidget* view) const
    {
        if (auto* registry = get(); registry && view)
            registry->removeRotorHeadingItem(view);
    }

private:
    QPointer<QObject> owner_;
    RotorRegistrationProtocol* registry_ = nullptr;
};

} // namespace toolkit
