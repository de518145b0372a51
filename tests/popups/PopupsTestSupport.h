#pragma once

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "popups/StorageEntityProtocol.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace popupstest {

// A storage node in memory that counts its writes.
class MemoryEntity : public popups::StorageEntityProtocol {
public:
    double getFloat(const QString& key) const override { return values.value(key, 0.0); }
    bool setFloat(const QString& key, double value) override
    {
        values.insert(key, value);
        writes.push_back(key);
        return true;
    }
    QHash<QString, double> values;
    std::vector<QString> writes;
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

class CloseRecorder : public QObject, public popups::PopupsWillCloseProtocol {
public:
    void popupWillClose(platform::Window* window) override { windows.push_back(window); }
    std::vector<platform::Window*> windows;
};

} // namespace popupstest
