/*
 * Reads and changes a highlighter that lives in the store, holding nothing but its GUID and a weak
 * pointer. Getters look the record up anew on each call, so they show the store's present state,
 * and they fall back to an empty or zero value when the store or the record is gone. Setters pass
 * the GUID on to the store and do nothing once it is gone.
 */
#include "engine/highlights/KRHighlighter.h"

#include "engine/highlights/HighlightStore.h"

KRHighlighter::KRHighlighter(std::weak_ptr<engine::HighlightStore> store, QString guid)
    : store_(std::move(store))
    , guid_(std::move(guid))
{
}

namespace {

// Runs f on the highlighter's current record and returns its result, or the fallback when the
// store or the record no longer exists. The locked pointer s keeps the store alive until f has
// returned. A fallback of false looks the same as a stored false; exists() tells the two apart.
template <class F, class R>
R withRecord(const std::weak_ptr<engine::HighlightStore>& store, const QString& guid, R fallback, F f)
{
    auto s = store.lock();
    if (!s)
        return fallback;
    const auto record = s->highlighterRecord(guid);
    if (!record)
        return fallback;
    return f(*s, *record);
}

} // namespace

QString KRHighlighter::getLabel() const
{
    return withRecord(store_, guid_, QString(),
        [](engine::HighlightStore&, const engine::HighlighterRecord& r) { return r.label; });
}

QString KRHighlighter::getHexColor() const
{
    return withRecord(
        store_, guid_, QString(), [](engine::HighlightStore& s, const engine::HighlighterRecord& r) {
            return s.hexColor(r.color, false);
        });
}

QString KRHighlighter::getDarkHexColor() const
{
    return withRecord(
        store_, guid_, QString(), [](engine::HighlightStore& s, const engine::HighlighterRecord& r) {
            return s.hexColor(r.color, true);
        });
}

KRHighlighterColorEnum KRHighlighter::getColor() const
{
    return withRecord(store_, guid_, KRHighlighterColorEnum(0),
        [](engine::HighlightStore&, const engine::HighlighterRecord& r) { return r.color; });
}

bool KRHighlighter::isActive() const
{
    return withRecord(store_, guid_, false,
        [](engine::HighlightStore&, const engine::HighlighterRecord& r) { return r.active; });
}

bool KRHighlighter::isSubscribed() const
{
    return withRecord(store_, guid_, false,
        [](engine::HighlightStore&, const engine::HighlighterRecord& r) { return r.subscribed; });
}

bool KRHighlighter::isShared() const
{
    return withRecord(store_, guid_, false,
        [](engine::HighlightStore&, const engine::HighlighterRecord& r) { return r.shared; });
}

bool KRHighlighter::exists() const
{
    auto s = store_.lock();
    return s && s->highlighterRecord(guid_).has_value();
}

void KRHighlighter::makeActive()
{
    if (auto s = store_.lock())
        s->makeActive(guid_);
}

void KRHighlighter::setShared(bool shared)
{
    if (auto s = store_.lock())
        s->setHighlighterShared(guid_, shared);
}

void KRHighlighter::setColor(KRHighlighterColorEnum color)
{
    if (auto s = store_.lock())
        s->setHighlighterColor(guid_, color);
}

void KRHighlighter::setLabel(const QString& label)
{
    if (auto s = store_.lock())
        s->setHighlighterLabel(guid_, label);
}

void KRHighlighter::mergeInto(const std::shared_ptr<KRHighlighter>& target)
{
    // A null target is dropped before the store is asked, since its GUID is needed for the call.
    if (!target)
        return;
    if (auto s = store_.lock())
        s->mergeHighlighter(guid_, target->getGUID());
}

void KRHighlighter::remove()
{
    if (auto s = store_.lock())
        s->deleteHighlighter(guid_);
}
