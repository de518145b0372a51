/*
 * Keeps a process-wide table from target object to the ids of its delayed calls. Scheduling adds
 * an id, a call that runs takes its own id out, and cancelling empties the list. The table holds
 * bare pointers as keys, so the target's destroyed signal has to remove its entry.
 */
#include "toolkit/views/DelayedPerform.h"

#include "platform/MainClock.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace toolkit {
namespace {

QHash<const QObject*, QList<platform::MainClock::TimerId>>& pending()
{
    static QHash<const QObject*, QList<platform::MainClock::TimerId>> table;
    return table;
}

} // namespace

void performAfterDelay(QObject* target, double seconds, std::function<void()> fn)
{
    if (!target)
        return;
    auto& table = pending();
    // An entry outlives its ids, so a target is connected here only once.
    if (!table.contains(target))
        QObject::connect(target, &QObject::destroyed, [target] {
            cancelPreviousPerformRequests(target);
            pending().remove(target);
        });
    QPointer<QObject> guard(target);
    // The id exists only after mainAfter returns, so the callback reads it through this shared
    // cell.
    auto id = std::make_shared<platform::MainClock::TimerId>(0);
    *id = platform::mainAfter(seconds, [guard, id, fn = std::move(fn), target] {
        if (!guard)
            return;
        pending()[target].removeAll(*id);
        fn();
    });
    table[target].append(*id);
}

void cancelPreviousPerformRequests(QObject* target)
{
    auto& table = pending();
    const auto it = table.find(target);
    if (it == table.end())
        return;
    for (const auto id : *it)
        platform::MainClock::current().cancel(id);
    it->clear();
}

int pendingPerformRequests(const QObject* target)
{
    const auto& table = pending();
    const auto it = table.constFind(target);
    return it == table.constEnd() ? 0 : static_cast<int>(it->size());
}

} // namespace toolkit
