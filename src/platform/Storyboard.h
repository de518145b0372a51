#pragma once

#include "platform/ViewController.h"

#include <QString>

#include <functional>

namespace platform {

// The registry of view controllers by storyboard and identifier. Each library
// registers the controllers it defines; the identifier is the class name.
class Storyboard {
public:
    using Factory = std::function<ViewController*()>;

    explicit Storyboard(QString name)
        : name_(std::move(name))
    {
    }
    static Storyboard named(const QString& name) { return Storyboard(name); }

    const QString& name() const { return name_; }

    static void registerController(const QString& storyboard, const QString& identifier, Factory factory);
    static void registerInitialController(const QString& storyboard, const QString& identifier);
    static bool isRegistered(const QString& storyboard, const QString& identifier);
    // Registers a controller of type T unless the identifier already has one.
    template <typename T> static void registerOnce(const QString& storyboard, const QString& identifier)
    {
        if (!isRegistered(storyboard, identifier))
            registerController(storyboard, identifier, [] { return new T; });
    }

    // A new controller, or nullptr when the storyboard has no such identifier.
    ViewController* instantiateController(const QString& identifier) const;
    ViewController* instantiateInitialController() const;

    template <typename T> T* instantiateController(const QString& identifier) const
    {
        ViewController* controller = instantiateController(identifier);
        T* typed = dynamic_cast<T*>(controller);
        if (controller && !typed)
            delete controller;
        return typed;
    }

private:
    QString name_;
};

} // namespace platform
