#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// A named notification with the object it is about. `sender` identifies the
// posting object for observers that listen to one object only.
struct Notification {
    QString name;
    std::any object;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

// Names the platform itself posts.
inline const QString ApplicationWillTerminateNotification
    = QStringLiteral("NSApplicationWillTerminateNotification");
inline const QString ApplicationDidChangeAccessibilityEnhancedUserInterfaceNotification
    = QStringLiteral("NSApplicationDidChangeAccessibilityEnhancedUserInterfaceNotification");

// Delivers notifications synchronously, on the posting thread, to every
// observer of the name (and of the sender, when the observer named one).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes `name` (an empty name observes every notification). With a
    // sender, only notifications posted by that sender arrive. With a context
    // object, the observer goes away with it.
    ObserverId addObserver(
        const QString& name, Handler handler, const void* sender = nullptr, QObject* context = nullptr);
    void removeObserver(ObserverId id);

    void post(const QString& name, std::any object = {}, const void* sender = nullptr,
        const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    std::size_t observerCount() const;

private:
    struct Entry {
        ObserverId id;
        QString name;
        const void* sender;
        bool hasContext;
        QPointer<QObject> context;
        std::shared_ptr<Handler> handler;
    };

    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
    ObserverId nextId_ = 0;
};

// Removes its observer when it goes away.
class NotificationObservation {
public:
    NotificationObservation() = default;
    NotificationObservation(NotificationCenter& center, NotificationCenter::ObserverId id);
    ~NotificationObservation();
    NotificationObservation(NotificationObservation&& other) noexcept;
    NotificationObservation& operator=(NotificationObservation&& other) noexcept;
    NotificationObservation(const NotificationObservation&) = delete;
    NotificationObservation& operator=(const NotificationObservation&) = delete;

    void reset();

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::ObserverId id_ = 0;
};

} // namespace platform
