#pragma once

#include "log/Log.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace toolkit {

// A weak reference to a delegate: a QObject (followed with QPointer) or a
// plain object held by shared_ptr (followed with weak_ptr). A delegate that
// went away reads as none.
template <typename P> class WeakRef {
public:
    WeakRef() = default;
    // Delegates that are QObjects.
    WeakRef(P* delegate) { set(delegate); }
    WeakRef(const std::shared_ptr<P>& delegate) { set(delegate); }

    void set(P* delegate)
    {
        reset();
        if (!delegate)
            return;
        if (auto* object = dynamic_cast<QObject*>(delegate)) {
            object_ = object;
            raw_ = delegate;
            return;
        }
        LOG_ERROR("a delegate that is no QObject must be given as a shared pointer; ignored");
    }

    void set(const std::shared_ptr<P>& delegate)
    {
        reset();
        weak_ = delegate;
    }

    void reset()
    {
        object_.clear();
        raw_ = nullptr;
        weak_.reset();
    }

    // The delegate for the length of a call (kept alive when shared), or
    // none.
    std::shared_ptr<P> lock() const
    {
        if (raw_)
            return object_ ? std::shared_ptr<P>(std::shared_ptr<void>(), raw_) : nullptr;
        return weak_.lock();
    }

    explicit operator bool() const { return lock() != nullptr; }

private:
    QPointer<QObject> object_;
    P* raw_ = nullptr;
    std::weak_ptr<P> weak_;
};

} // namespace toolkit
