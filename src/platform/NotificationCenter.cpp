/*
 * Keeps a locked list of observers and calls the matching ones in the order they registered.
 * Matching happens under the lock but handlers run outside it, so a handler may add or remove
 * observers or post again. A movable guard object ties one registration to its own lifetime.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(
    const QString& name, Handler handler, const void* sender, QObject* context)
{
    std::lock_guard lock(mutex_);
    const ObserverId id = ++nextId_;
    // The flag records that a context was given: the QPointer turns null when the object dies, and
    // the entry would otherwise pass for one without a context.
    entries_.push_back(
        { id, name, sender, context != nullptr, context, std::make_shared<Handler>(std::move(handler)) });
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(
    const QString& name, std::any object, const void* sender, const QVariantMap& userInfo)
{
    post(Notification { name, std::move(object), sender, userInfo });
}

void NotificationCenter::post(const Notification& notification)
{
    // Sharing the handlers keeps a function alive while it runs, even if it removes its own entry.
    // Observers added during the round wait for the next post.
    std::vector<std::pair<ObserverId, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(mutex_);
        // Entries of dead contexts are dropped here, at the next post, not when the object dies.
        std::erase_if(entries_, [](const Entry& e) { return e.hasContext && !e.context; });
        for (const Entry& e : entries_) {
            if (!e.name.isEmpty() && e.name != notification.name)
                continue;
            if (e.sender && e.sender != notification.sender)
                continue;
            targets.emplace_back(e.id, e.handler);
        }
    }
    for (const auto& [id, handler] : targets) {
        // An observer removed by an earlier one in this round gets nothing.
        bool stillThere = false;
        {
            std::lock_guard lock(mutex_);
            stillThere = std::any_of(entries_.begin(), entries_.end(),
                [id = id](const Entry& e) { return e.id == id && (!e.hasContext || e.context); });
        }
        if (stillThere)
            (*handler)(notification);
    }
}

std::size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(mutex_);
    // Skips entries whose context has died but which no post has dropped yet.
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return !e.hasContext || e.context; }));
}

NotificationObservation::NotificationObservation(
    NotificationCenter& center, NotificationCenter::ObserverId id)
    : center_(&center)
    , id_(id)
{
}

NotificationObservation::~NotificationObservation()
{
    reset();
}

NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : center_(other.center_)
    , id_(other.id_)
{
    // Leaves the source empty, so its destructor does not remove the observer that has moved here.
    other.center_ = nullptr;
}

NotificationObservation& NotificationObservation::operator=(NotificationObservation&& other) noexcept
{
    if (this != &other) {
        // Must come before the copy, or the old id would be lost and its observer would stay
        // registered.
        reset();
        center_ = other.center_;
        id_ = other.id_;
        other.center_ = nullptr;
    }
    return *this;
}

void NotificationObservation::reset()
{
    // A null center means nothing is held, so repeated resets do nothing. Otherwise the center
    // must still exist.
    if (center_)
        center_->removeObserver(id_);
    center_ = nullptr;
}

} // namespace platform
