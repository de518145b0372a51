#pragma once

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "shell/adapters/StorageEntityProtocol.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace popupstest {

// A storage node in memory that counts its float writes; the other
// attributes and children are kept too, as a real node keeps them.
class MemoryEntity : public ::StorageEntityProtocol {
public:
    QString name() const override { return nodeName; }
    std::int64_t childCount() const override { return std::int64_t(children.size()); }
    bool setText(const QString& value, const QString& key) override { return set(key, value); }
    bool setInt(std::int64_t value, const QString& key) override { return set(key, qlonglong(value)); }
    bool setFloat(double value, const QString& key) override
    {
        // Floats live in their own map, apart from the other attributes. A key stored with setInt
        // therefore reads back as 0.0 through getFloat, and the write log grows even when the
        // value is unchanged.
        values.insert(key, value);
        writes.push_back(key);
        return true;
    }
    bool setBool(bool value, const QString& key) override { return set(key, value); }
    QString getText(const QString& key) const override { return others.value(key).toString(); }
    std::int64_t getInt(const QString& key) const override { return others.value(key).toLongLong(); }
    double getFloat(const QString& key) const override { return values.value(key, 0.0); }
    bool getBool(const QString& key) const override { return others.value(key).toBool(); }
    // The sum makes both removals run; a short-circuiting "or" would leave the second map's entry
    // behind when the first had one.
    bool removeAttribute(const QString& key) override { return values.remove(key) + others.remove(key) > 0; }
    bool hasAttribute(const QString& key) const override
    {
        return values.contains(key) || others.contains(key);
    }
    std::shared_ptr<::StorageEntityProtocol> getOrCreateChild(const QString& child) override
    {
        for (const auto& c : children)
            if (c->name() == child)
                return c;
        // The tree and the caller share the new node, so later edits through the returned pointer
        // show up here.
        auto made = std::make_shared<MemoryEntity>();
        made->nodeName = child;
        children.push_back(made);
        return made;
    }
    std::shared_ptr<::StorageEntityProtocol> getChildByIndex(std::int64_t index) const override
    {
        return index >= 0 && index < childCount() ? children[std::size_t(index)] : nullptr;
    }
    bool removeChildByName(const QString& child) override
    {
        // Succeeds even when no child has that name.
        std::erase_if(children, [&](const auto& c) { return c->name() == child; });
        return true;
    }
    void clear() override
    {
        // The write log and the node's name survive a clear.
        values.clear();
        others.clear();
        children.clear();
    }

    QString nodeName;
    QHash<QString, double> values;
    QHash<QString, QVariant> others;
    std::vector<QString> writes;
    std::vector<std::shared_ptr<MemoryEntity>> children;

private:
    bool set(const QString& key, const QVariant& value)
    {
        others.insert(key, value);
        return true;
    }
};

// A content controller with a fixed-size view that wants its presenter.
class ContentController : public platform::ViewController, public popups::PopupsViewController {
public:
    explicit ContentController(QSize size = QSize(200, 120), QObject* parent = nullptr)
        : platform::ViewController(parent)
        , size_(size)
    {
    }
    void setDelegate(popups::PopupsProtocol* presenter) override
    {
        // Kept as a plain pointer, and a null presenter counts as a call too.
        presenter_ = presenter;
        ++delegateCalls;
    }
    popups::PopupsProtocol* presenter_ = nullptr;
    int delegateCalls = 0;

protected:
    void loadView() override
    {
        auto* v = new QWidget;
        v->resize(size_);
        setView(v);
    }

private:
    QSize size_;
};

// Notes closing windows in the order they announce it, repeats included. The pointers are for
// comparing, as a window may be gone by the time a test looks.
class CloseRecorder : public QObject, public popups::PopupsWillCloseProtocol {
public:
    void popupWillClose(platform::Window* window) override { windows.push_back(window); }
    std::vector<platform::Window*> windows;
};

} // namespace popupstest
