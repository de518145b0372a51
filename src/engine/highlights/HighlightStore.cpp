/*
 * Keeps one user's highlighters, highlights, bookmarks, reading positions and print ranges in
 * SQLite and tells observers when the first three change. A write goes to the database first and
 * then to changed, which collects what was touched and posts a single emitChanges to the main
 * thread; the observe streams answer by querying again. Rows with an owner or a published_by come
 * from other people and are read-only: editable and the published_by tests in the SQL refuse
 * edits, while setSubscribedHighlighters replaces such rows as a whole. KRHighlighter objects are
 * shared through interned_, which drops a GUID once its row is deleted.
 */
#include "engine/highlights/HighlightStore.h"

#include "engine/storage/SqliteDatabase.h"

#include "log/Log.h"
#include "platform/MainClock.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace engine {

namespace {

// NULL and text read as 0, so a caller that must tell a missing value from 0 has to test the
// optional of queryValue first. A double loses its fraction.
std::int64_t asInt(const SqlValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<std::int64_t>(*d);
    return 0;
}

QString asText(const SqlValue& value)
{
    if (const auto* t = std::get_if<QString>(&value))
        return *t;
    return {};
}

// UTC with milliseconds is the form that highlights and bookmarks parse back; a change here has to
// be made there too.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// An empty filter means no restriction, not that nothing passes. Otherwise one overlapping range
// is enough.
bool passesFilter(const KRBookTextRange& range, const std::vector<KRBookTextRange>& filter)
{
    if (filter.empty())
        return true;
    return std::any_of(
        filter.begin(), filter.end(), [&](const KRBookTextRange& f) { return f.overlaps(range); });
}

} // namespace

HighlighterPalette HighlighterPalette::standard()
{
    HighlighterPalette palette;
    // A highlighter's colour, 0 to 9, is the position in both lists, so each needs ten entries and
    // the same order of hues.
    palette.light = { QStringLiteral("#FFF176"), QStringLiteral("#A5D6A7"), QStringLiteral("#90CAF9"),
        QStringLiteral("#F48FB1"), QStringLiteral("#FFCC80"), QStringLiteral("#CE93D8"),
        QStringLiteral("#80DEEA"), QStringLiteral("#E6EE9C"), QStringLiteral("#BCAAA4"),
        QStringLiteral("#B0BEC5") };
    palette.dark = { QStringLiteral("#8D7B00"), QStringLiteral("#2E6B32"), QStringLiteral("#1F5A8F"),
        QStringLiteral("#8E2451"), QStringLiteral("#8F5200"), QStringLiteral("#6A2C7A"),
        QStringLiteral("#00697A"), QStringLiteral("#6B7300"), QStringLiteral("#5D4037"),
        QStringLiteral("#455A64") };
    return palette;
}

// One short list replaces both, so that a light colour is not paired with a dark one from another
// palette. Entries after the tenth are cut off.
HighlighterPalette HighlighterPalette::from(const QStringList& light, const QStringList& dark)
{
    if (light.size() < 10 || dark.size() < 10)
        return standard();
    return HighlighterPalette { light.mid(0, 10), dark.mid(0, 10) };
}

std::shared_ptr<HighlightStore> HighlightStore::create(
    std::shared_ptr<SqliteDatabase> database, QString userGuid, HighlighterPalette palette)
{
    if (palette.light.size() < 10 || palette.dark.size() < 10)
        palette = HighlighterPalette::standard();
    // The store has to be owned by a shared_ptr: highlighter and the collections call
    // shared_from_this, which throws without one, and the streams and change reports rely on
    // weak_from_this.
    return std::make_shared<HighlightStore>(std::move(database), std::move(userGuid), std::move(palette));
}

HighlightStore::HighlightStore(
    std::shared_ptr<SqliteDatabase> database, QString userGuid, HighlighterPalette palette)
    : database_(std::move(database))
    , userGuid_(std::move(userGuid))
    , palette_(std::move(palette))
{
}

QString HighlightStore::hexColor(KRHighlighterColorEnum color, bool dark) const
{
    const QStringList& list = dark ? palette_.dark : palette_.light;
    // A colour outside the list falls back to the first one, so a bad value in a row still gives
    // something to draw.
    if (color < 0 || color >= list.size())
        color = 0;
    return list.value(color);
}

// --- Highlighters -----------------------------------------------------------

void HighlightStore::ensureDefaultHighlighters(
    const QStringList& names, const std::vector<KRHighlighterColorEnum>& colors)
{
    // Only the user's own highlighters count, so one with nothing but subscribed ones still gets
    // the defaults. A failed count also ends here, since it does not show that none exist.
    const auto count = database_->queryValue(
        "SELECT COUNT(*) FROM highlighter WHERE user_guid = ? AND owner = ''", { userGuid_ });
    if (!count || asInt(*count) > 0)
        return;
    // The shorter list sets the number: five names and three colours make three highlighters. The
    // first becomes the active one, and seq follows the order of the lists.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(names.size()), colors.size());
    database_->transaction([&] {
        for (std::size_t i = 0; i < n; ++i) {
            const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (!database_->exec(
                    "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
                    "VALUES (?, ?, ?, ?, ?, 0, '', ?)",
                    { guid, userGuid_, names.at(static_cast<int>(i)),
                        std::int64_t(std::clamp(colors[i], 0, 9)), std::int64_t(i == 0 ? 1 : 0),
                        std::int64_t(i) }))
                return false;
        }
        return true;
    });
    if (n > 0)
        changed(true, {}, false);
}

void HighlightStore::setSubscribedHighlighters(const std::vector<SharedHighlighter>& shared)
{
    // The books that lose shared highlights are read before the rows go, since afterwards nothing
    // would name them; the loop below adds those that gain some. Observers of both kinds then get
    // a fresh collection.
    QSet<QString> books;
    database_->query("SELECT DISTINCT book_id FROM highlight WHERE user_guid = ? AND published_by <> ''",
        { userGuid_ }, [&](const std::vector<SqlValue>& row) { books.insert(asText(row[0])); });
    QStringList old;
    database_->query("SELECT guid FROM highlighter WHERE user_guid = ? AND owner <> ''", { userGuid_ },
        [&](const std::vector<SqlValue>& row) { old << asText(row[0]); });
    // One row per user: the service's identifier is scoped to the user.
    const auto stored = [this](const QString& guid) { return guid + QLatin1Char('@') + userGuid_; };
    const bool made = database_->transaction([&] {
        if (!database_->exec(
                "DELETE FROM highlight WHERE user_guid = ? AND published_by <> ''", { userGuid_ })
            || !database_->exec("DELETE FROM highlighter WHERE user_guid = ? AND owner <> ''", { userGuid_ }))
            return false;
        // Shared highlighters are numbered from here, so in the order by seq they follow the
        // defaults, which start at 0. createHighlighter takes the user's highest seq plus one, so
        // a highlighter made later comes after these.
        std::int64_t seq = 1000000;
        for (const auto& h : shared) {
            // Without a publisher the owner column would be empty, and the row would pass for one
            // of the user's own and be editable.
            if (h.guid.isEmpty() || h.publisher.isEmpty())
                continue;
            // A colour outside 0 to 9 becomes 0 here, where createHighlighter refuses it. A GUID
            // that is listed twice keeps the row written last.
            if (!database_->exec("INSERT OR REPLACE INTO highlighter(guid, user_guid, label, color, active, "
                                 "shared, owner, seq) "
                                 "VALUES (?, ?, ?, ?, 0, 1, ?, ?)",
                    { stored(h.guid), userGuid_, h.label,
                        std::int64_t(h.color >= 0 && h.color <= 9 ? h.color : 0), h.publisher, seq++ }))
                return false;
            for (const auto& l : h.highlights) {
                if (l.bookId.isEmpty() || l.range.isEmpty())
                    continue;
                // published_by takes the publisher's name: it keeps the highlight from being
                // edited and lets the next call find and delete it.
                if (!database_->exec(
                        "INSERT INTO highlight(user_guid, book_id, start_spine, start_offset, end_spine, "
                        "end_offset, document_id, selection_text, note, highlighter_guid, published_by, "
                        "modified) "
                        "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?)",
                        { userGuid_, l.bookId, std::int64_t(l.range.start().spineIndex()),
                            std::int64_t(l.range.start().offset()), std::int64_t(l.range.end().spineIndex()),
                            std::int64_t(l.range.end().offset()), l.text, l.note, stored(h.guid), h.publisher,
                            nowText() }))
                    return false;
                books.insert(l.bookId);
            }
        }
        return true;
    });
    // After a failure the old rows still count, so interned_ stays as it is and nothing is
    // reported.
    if (!made) {
        LOG_ERROR("subscribed highlighters not stored: {}", database_->lastError());
        return;
    }
    // Dropped objects are built anew when highlighter is next asked for them, also for a GUID that
    // was deleted and written again.
    for (const auto& guid : old)
        interned_.remove(guid);
    if (!old.isEmpty() || !shared.empty())
        changed(true, books, false);
}

// Gives nothing for an unknown GUID and for one that belongs to another user. subscribed has no
// column of its own; it follows from a non-empty owner.
std::optional<HighlighterRecord> HighlightStore::highlighterRecord(const QString& guid) const
{
    std::optional<HighlighterRecord> out;
    database_->query("SELECT guid, label, color, active, shared, owner FROM highlighter WHERE guid = ? AND "
                     "user_guid = ?",
        { guid, userGuid_ }, [&](const std::vector<SqlValue>& row) {
            HighlighterRecord r;
            r.guid = asText(row[0]);
            r.label = asText(row[1]);
            r.color = static_cast<KRHighlighterColorEnum>(asInt(row[2]));
            r.active = asInt(row[3]) != 0;
            r.shared = asInt(row[4]) != 0;
            r.owner = asText(row[5]);
            r.subscribed = !r.owner.isEmpty();
            out = r;
        });
    return out;
}

std::shared_ptr<KRHighlighter> HighlightStore::highlighter(const QString& guid) const
{
    // The row is checked before the cache, so a highlighter that is gone gives null even if an
    // object for it is still interned.
    if (guid.isEmpty() || !highlighterRecord(guid))
        return nullptr;
    // One object per GUID is kept, so repeated calls return the same pointer. The cast is needed
    // because this method is const while the object works on a store that can be changed.
    auto& slot = interned_[guid];
    if (!slot)
        slot = std::make_shared<KRHighlighter>(
            std::const_pointer_cast<HighlightStore>(shared_from_this()), guid);
    return slot;
}

std::vector<std::shared_ptr<KRHighlighter>> HighlightStore::highlighters() const
{
    // The GUIDs are collected first because highlighter runs a query of its own for each, which
    // then starts after this one has ended.
    QStringList guids;
    database_->query("SELECT guid FROM highlighter WHERE user_guid = ? ORDER BY seq", { userGuid_ },
        [&](const std::vector<SqlValue>& row) { guids << asText(row[0]); });
    std::vector<std::shared_ptr<KRHighlighter>> out;
    for (const auto& guid : guids)
        if (auto h = highlighter(guid))
            out.push_back(std::move(h));
    return out;
}

rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> HighlightStore::observeHighlighters()
{
    // The stream holds the store weakly, so a subscription does not keep it alive. A subscriber
    // gets the current list at once and a new one after each report; if the store is already gone,
    // the stream completes without a value.
    std::weak_ptr<HighlightStore> weak = weak_from_this();
    auto changes = highlightersChanged_.asObservable();
    return rx::create<std::vector<std::shared_ptr<KRHighlighter>>>(
        [weak, changes](const rx::Observer<std::vector<std::shared_ptr<KRHighlighter>>>& o) {
            auto store = weak.lock();
            if (!store) {
                o.onCompleted();
                return rx::Disposable();
            }
            o.onNext(store->highlighters());
            return changes.subscribe([weak, o](const rx::Unit&) {
                if (auto s = weak.lock())
                    o.onNext(s->highlighters());
            });
        });
}

std::shared_ptr<KRHighlighter> HighlightStore::createHighlighter(
    const QString& name, KRHighlighterColorEnum color, bool shared)
{
    if (color < 0 || color > 9) {
        LOG_WARN("highlighter not created: colour {} lies outside 0-9", color);
        return nullptr;
    }
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The next seq is read in the same transaction that uses it, so that no other write comes
    // between the two.
    const bool made = database_->transaction([&] {
        const auto seq = database_->queryValue(
            "SELECT COALESCE(MAX(seq), -1) + 1 FROM highlighter WHERE user_guid = ?", { userGuid_ });
        // If seq could not be read the callback returns false and nothing is inserted. The new
        // highlighter is not active; makeActive is a separate step.
        return seq
            && database_->exec(
                "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
                "VALUES (?, ?, ?, ?, 0, ?, '', ?)",
                { guid, userGuid_, name, std::int64_t(color), std::int64_t(shared ? 1 : 0), asInt(*seq) });
    });
    if (!made) {
        LOG_ERROR("highlighter not created: {}", database_->lastError());
        return nullptr;
    }
    changed(true, {}, false);
    return highlighter(guid);
}

std::shared_ptr<KRHighlighter> HighlightStore::activeHighlighter() const
{
    // Subscribed highlighters are left out, as nothing may be added to them. Should several rows
    // be active, the lowest seq wins.
    const auto guid = database_->queryValue(
        "SELECT guid FROM highlighter WHERE user_guid = ? AND active = 1 AND owner = '' ORDER BY seq LIMIT 1",
        { userGuid_ });
    return guid ? highlighter(asText(*guid)) : nullptr;
}

// The gate in front of changes to a highlighter: it refuses unknown and subscribed ones. It
// returns the record so that the caller can compare the old value with the new; what only fills
// the log text.
std::optional<HighlighterRecord> HighlightStore::editable(const QString& guid, const char* what) const
{
    const auto record = highlighterRecord(guid);
    if (!record) {
        LOG_WARN("{} refused: highlighter {} does not exist", what, guid);
        return std::nullopt;
    }
    if (record->subscribed) {
        LOG_WARN("{} refused: highlighter {} is subscribed and read-only", what, guid);
        return std::nullopt;
    }
    return record;
}

bool HighlightStore::makeActive(const QString& guid)
{
    const auto record = editable(guid, "making active");
    if (!record)
        return false;
    // Nothing would change, so the call succeeds without a write or a report to observers; the
    // other setters of highlighters do the same.
    if (record->active)
        return true;
    // The flag is cleared on all the user's highlighters and then set on one. The other way round,
    // the clearing would take it from the new one again; the transaction keeps a half-done switch
    // from leaving none active.
    const bool made = database_->transaction([&] {
        return database_->exec("UPDATE highlighter SET active = 0 WHERE user_guid = ?", { userGuid_ })
            && database_->exec(
                "UPDATE highlighter SET active = 1 WHERE guid = ? AND user_guid = ?", { guid, userGuid_ });
    });
    if (made)
        changed(true, {}, false);
    return made;
}

bool HighlightStore::setHighlighterShared(const QString& guid, bool shared)
{
    const auto record = editable(guid, "sharing");
    if (!record)
        return false;
    if (record->shared == shared)
        return true;
    const bool made = database_->transaction([&] {
        return database_->exec("UPDATE highlighter SET shared = ? WHERE guid = ? AND user_guid = ?",
            { std::int64_t(shared ? 1 : 0), guid, userGuid_ });
    });
    if (made)
        changed(true, {}, false);
    return made;
}

bool HighlightStore::setHighlighterColor(const QString& guid, KRHighlighterColorEnum color)
{
    if (color < 0 || color > 9) {
        LOG_WARN("recolouring refused: colour {} lies outside 0-9", color);
        return false;
    }
    const auto record = editable(guid, "recolouring");
    if (!record)
        return false;
    if (record->color == color)
        return true;
    const bool made = database_->transaction([&] {
        return database_->exec("UPDATE highlighter SET color = ? WHERE guid = ? AND user_guid = ?",
            { std::int64_t(color), guid, userGuid_ });
    });
    // A highlight row holds its highlighter's GUID and no colour of its own, so the books that use
    // this highlighter are reported too. A new label reports the highlighters only.
    if (made)
        changed(true, booksOfHighlighter(guid), false);
    return made;
}

bool HighlightStore::setHighlighterLabel(const QString& guid, const QString& label)
{
    const auto record = editable(guid, "renaming");
    if (!record)
        return false;
    if (record->label == label)
        return true;
    const bool made = database_->transaction([&] {
        return database_->exec(
            "UPDATE highlighter SET label = ? WHERE guid = ? AND user_guid = ?", { label, guid, userGuid_ });
    });
    if (made)
        changed(true, {}, false);
    return made;
}

bool HighlightStore::mergeHighlighter(const QString& guid, const QString& targetGuid)
{
    // Merging into itself would move nothing and then delete the highlighter, leaving its
    // highlights with a GUID that has no row.
    if (guid == targetGuid) {
        LOG_WARN("merge refused: highlighter {} cannot merge into itself", guid);
        return false;
    }
    // The target is checked as well, or the user's own highlights would end up in a read-only
    // highlighter.
    if (!editable(guid, "merging") || !editable(targetGuid, "merging into"))
        return false;
    // Read before the update, because afterwards no highlight names the old GUID and the set would
    // be empty.
    const QSet<QString> books = booksOfHighlighter(guid);
    const bool made = database_->transaction([&] {
        // The highlights move first, then the emptied highlighter goes, and keepOneActive runs
        // last because it has to see whether the active one was deleted. If one step fails, those
        // after it are not run and the merge is given up.
        return database_->exec(
                   "UPDATE highlight SET highlighter_guid = ?, modified = ? WHERE highlighter_guid = ? "
                   "AND user_guid = ?",
                   { targetGuid, nowText(), guid, userGuid_ })
            && database_->exec(
                "DELETE FROM highlighter WHERE guid = ? AND user_guid = ?", { guid, userGuid_ })
            && keepOneActive();
    });
    if (!made) {
        LOG_ERROR("merge of highlighter {} failed: {}", guid, database_->lastError());
        return false;
    }
    interned_.remove(guid);
    changed(true, books, false);
    return true;
}

// The highlights made with the highlighter are deleted along with it; mergeHighlighter is the way
// to keep them. The last own highlighter can go too, and then none is active.
bool HighlightStore::deleteHighlighter(const QString& guid)
{
    if (!editable(guid, "deleting"))
        return false;
    // To be collected while the highlights still exist, as they are the only link from the
    // highlighter to its books.
    const QSet<QString> books = booksOfHighlighter(guid);
    const bool made = database_->transaction([&] {
        return database_->exec(
                   "DELETE FROM highlight WHERE highlighter_guid = ? AND user_guid = ?", { guid, userGuid_ })
            && database_->exec(
                "DELETE FROM highlighter WHERE guid = ? AND user_guid = ?", { guid, userGuid_ })
            && keepOneActive();
    });
    if (!made) {
        LOG_ERROR("deleting highlighter {} failed: {}", guid, database_->lastError());
        return false;
    }
    // Done only after the transaction succeeded; until then the row exists and the interned object
    // must stay the one in use.
    interned_.remove(guid);
    changed(true, books, false);
    return true;
}

// Makes the first own highlighter by seq active, but only when no own one is. With seq 0 active
// and 1 and 2 behind it, deleting 0 activates 1, while deleting 2 changes nothing. With no own
// highlighter left no row matches, which is not an error. Callers run it inside their transaction,
// after the delete.
bool HighlightStore::keepOneActive()
{
    return database_->exec(
        "UPDATE highlighter SET active = 1 WHERE guid = (SELECT guid FROM highlighter WHERE user_guid = ? "
        "AND owner = '' ORDER BY seq LIMIT 1) AND NOT EXISTS (SELECT 1 FROM highlighter WHERE user_guid = ? "
        "AND owner = '' AND active = 1)",
        { userGuid_, userGuid_ });
}

QSet<QString> HighlightStore::booksOfHighlighter(const QString& guid) const
{
    QSet<QString> books;
    database_->query("SELECT DISTINCT book_id FROM highlight WHERE highlighter_guid = ? AND user_guid = ?",
        { guid, userGuid_ }, [&](const std::vector<SqlValue>& row) { books.insert(asText(row[0])); });
    return books;
}

// Gives a set of one book, or an empty one for an unknown identifier, in the shape changed takes.
// It has to be called before the highlight is deleted.
QSet<QString> HighlightStore::bookOfHighlight(std::int32_t highlightId) const
{
    QSet<QString> books;
    if (const auto book
        = database_->queryValue("SELECT book_id FROM highlight WHERE id = ? AND user_guid = ?",
            { std::int64_t(highlightId), userGuid_ }))
        books.insert(asText(*book));
    return books;
}

// --- Highlights ---------------------------------------------------------------

std::optional<KRHighlightToken> HighlightStore::createHighlight(
    const QString& bookId, const KRBookTextRange& range, const QString& selectionText)
{
    if (range.isEmpty() || bookId.isEmpty())
        return std::nullopt;
    // Without an active highlighter the first own one in seq order is used for this highlight; it
    // is not made active by that. With no own highlighter at all nothing is created.
    auto active = activeHighlighter();
    if (!active) {
        const auto own = highlighters();
        for (const auto& h : own)
            if (!h->isSubscribed()) {
                active = h;
                break;
            }
    }
    if (!active)
        return std::nullopt;
    if (!database_->exec(
            "INSERT INTO highlight(user_guid, book_id, start_spine, start_offset, end_spine, "
            "end_offset, document_id, selection_text, note, highlighter_guid, published_by, modified) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, '', ?)",
            { userGuid_, bookId, std::int64_t(range.start().spineIndex()),
                std::int64_t(range.start().offset()), std::int64_t(range.end().spineIndex()),
                std::int64_t(range.end().offset()), range.start().documentId(), selectionText,
                active->getGUID(), nowText() }))
        return std::nullopt;
    // To be read before any other insert on the connection, as it names the row inserted last.
    const auto id = static_cast<std::int32_t>(database_->lastInsertRowId());
    changed(false, { bookId }, false);
    return KRHighlightToken { id };
}

KRHighlightCollection HighlightStore::highlights(
    const QString& bookId, const std::vector<KRBookTextRange>& filter) const
{
    std::vector<KRHighlightRecord> records;
    // Rows come in reading order: by spine document, then by offset. The identifier settles the
    // order of highlights that start at the same place, so that it stays the same between queries.
    database_->query(
        "SELECT id, start_spine, start_offset, end_spine, end_offset, document_id, selection_text, "
        "note, highlighter_guid, published_by, modified FROM highlight WHERE user_guid = ? AND "
        "book_id = ? ORDER BY start_spine, start_offset, id",
        { userGuid_, bookId }, [&](const std::vector<SqlValue>& row) {
            KRHighlightRecord r;
            r.id = static_cast<std::int32_t>(asInt(row[0]));
            r.bookId = bookId;
            const QString doc = asText(row[5]);
            // The table holds one document_id, written from the start of the range, so the end is
            // built without one.
            r.range = KRBookTextRange(KRBookLocation(static_cast<std::int32_t>(asInt(row[1])),
                                          static_cast<std::int32_t>(asInt(row[2])), doc),
                KRBookLocation(
                    static_cast<std::int32_t>(asInt(row[3])), static_cast<std::int32_t>(asInt(row[4]))));
            r.selectionText = asText(row[6]);
            r.noteText = asText(row[7]);
            r.highlighterGuid = asText(row[8]);
            r.publishedBy = asText(row[9]);
            r.modified = QDateTime::fromString(asText(row[10]), Qt::ISODateWithMs);
            // Ranges are compared here and not in the SQL, so a filter shortens the result but the
            // query still reads all highlights of the book.
            if (passesFilter(r.range, filter))
                records.push_back(std::move(r));
        });
    return KRHighlightCollection(
        std::const_pointer_cast<HighlightStore>(shared_from_this()), std::move(records));
}

rx::Observable<KRHighlightCollection> HighlightStore::observeHighlights(
    const QString& bookId, const std::vector<KRBookTextRange>& filter)
{
    std::weak_ptr<HighlightStore> weak = weak_from_this();
    auto changes = highlightsChanged_.asObservable();
    return rx::create<KRHighlightCollection>(
        [weak, changes, bookId, filter](const rx::Observer<KRHighlightCollection>& o) {
            auto store = weak.lock();
            if (!store) {
                o.onCompleted();
                return rx::Disposable();
            }
            o.onNext(store->highlights(bookId, filter));
            // Reports carry the set of touched books, and those about other books are passed over
            // without a query. The filter plays no part in that: a change outside its ranges sends
            // the collection again, with the same content.
            return changes.subscribe([weak, o, bookId, filter](const QSet<QString>& books) {
                if (!books.contains(bookId))
                    return;
                if (auto s = weak.lock())
                    o.onNext(s->highlights(bookId, filter));
            });
        });
}

bool HighlightStore::setNote(std::int32_t highlightId, const QString& note)
{
    // The book is not known from the identifier alone, and observers are told by book, so it is
    // looked up first.
    const QSet<QString> books = bookOfHighlight(highlightId);
    // The test on published_by keeps notes of shared highlights from being overwritten. A note of
    // blanks only clears the stored one.
    if (!database_->exec("UPDATE highlight SET note = ?, modified = ? WHERE id = ? AND user_guid = ? AND "
                         "published_by = ''",
            { note.trimmed().isEmpty() ? QString() : note, nowText(), std::int64_t(highlightId),
                userGuid_ })) {
        LOG_WARN("note of highlight {} not stored: {}", highlightId, database_->lastError().toStdString());
        return false;
    }
    // A statement that matches no row still succeeds, so the count of changed rows is what tells a
    // stored note from a highlight that is gone or shared.
    if (database_->changes() > 0) {
        changed(false, books, false);
        return true;
    }
    LOG_WARN("note refused: highlight {} is gone or read-only", highlightId);
    return false;
}

bool HighlightStore::setHighlightHighlighter(std::int32_t highlightId, const QString& guid)
{
    // Both sides are tested: here that the new highlighter is the user's own, and in the WHERE
    // clause that the highlight is.
    if (!editable(guid, "recolouring a highlight"))
        return false;
    const QSet<QString> books = bookOfHighlight(highlightId);
    // changes speaks of the statement run last, so it is read directly after exec, and not at all
    // if exec failed.
    if (database_->exec(
            "UPDATE highlight SET highlighter_guid = ?, modified = ? WHERE id = ? AND user_guid = ? "
            "AND published_by = ''",
            { guid, nowText(), std::int64_t(highlightId), userGuid_ })
        && database_->changes() > 0) {
        changed(false, books, false);
        return true;
    }
    LOG_WARN("recolouring refused: highlight {} is gone or read-only", highlightId);
    return false;
}

bool HighlightStore::deleteHighlight(std::int32_t highlightId)
{
    // After the delete the row could no longer say which book's observers to tell.
    const QSet<QString> books = bookOfHighlight(highlightId);
    if (database_->exec("DELETE FROM highlight WHERE id = ? AND user_guid = ? AND published_by = ''",
            { std::int64_t(highlightId), userGuid_ })
        && database_->changes() > 0) {
        changed(false, books, false);
        return true;
    }
    LOG_WARN("deleting refused: highlight {} is gone or read-only", highlightId);
    return false;
}

// --- Bookmarks ----------------------------------------------------------------

bool HighlightStore::addBookmark(const QString& bookId, const KRBookLocation& location)
{
    if (bookId.isEmpty())
        return false;
    // A place holds one bookmark: a second one at the same spine and offset is turned down with
    // false. The document identifier is stored but not compared. A failed query also gives false.
    const auto exists = database_->queryValue(
        "SELECT COUNT(*) FROM bookmark WHERE user_guid = ? AND book_id = ? AND spine = ? AND offset = ?",
        { userGuid_, bookId, std::int64_t(location.spineIndex()), std::int64_t(location.offset()) });
    if (!exists || asInt(*exists) > 0)
        return false;
    if (!database_->exec(
            "INSERT INTO bookmark(user_guid, book_id, spine, offset, document_id, marked) VALUES "
            "(?, ?, ?, ?, ?, ?)",
            { userGuid_, bookId, std::int64_t(location.spineIndex()), std::int64_t(location.offset()),
                location.documentId(), nowText() }))
        return false;
    changed(false, {}, true);
    return true;
}

KRBookmarkCollection HighlightStore::bookmarks(
    const QString& bookId, const std::vector<KRBookTextRange>& filter) const
{
    std::vector<KRBookmarkRecord> records;
    database_->query("SELECT id, spine, offset, document_id, marked FROM bookmark WHERE user_guid = ? AND "
                     "book_id = ? ORDER BY spine, offset",
        { userGuid_, bookId }, [&](const std::vector<SqlValue>& row) {
            KRBookmarkRecord r;
            r.id = static_cast<std::int32_t>(asInt(row[0]));
            r.location = KRBookLocation(static_cast<std::int32_t>(asInt(row[1])),
                static_cast<std::int32_t>(asInt(row[2])), asText(row[3]));
            r.marked = QDateTime::fromString(asText(row[4]), Qt::ISODateWithMs);
            // A bookmark is a point, so a range has to contain it, where highlights only need to
            // overlap one. An empty filter lets all pass.
            const bool passes = filter.empty()
                || std::any_of(filter.begin(), filter.end(),
                    [&](const KRBookTextRange& f) { return f.contains(r.location); });
            if (passes)
                records.push_back(std::move(r));
        });
    return KRBookmarkCollection(
        std::const_pointer_cast<HighlightStore>(shared_from_this()), std::move(records));
}

rx::Observable<KRBookmarkCollection> HighlightStore::observeBookmarks(
    const QString& bookId, const std::vector<KRBookTextRange>& filter)
{
    std::weak_ptr<HighlightStore> weak = weak_from_this();
    auto changes = bookmarksChanged_.asObservable();
    return rx::create<KRBookmarkCollection>(
        [weak, changes, bookId, filter](const rx::Observer<KRBookmarkCollection>& o) {
            auto store = weak.lock();
            if (!store) {
                o.onCompleted();
                return rx::Disposable();
            }
            o.onNext(store->bookmarks(bookId, filter));
            // Bookmark reports name no book, unlike those of highlights, so each subscriber
            // queries again after any bookmark change, also one in another book.
            return changes.subscribe([weak, o, bookId, filter](const rx::Unit&) {
                if (auto s = weak.lock())
                    o.onNext(s->bookmarks(bookId, filter));
            });
        });
}

void HighlightStore::deleteBookmark(std::int32_t bookmarkId)
{
    // An unknown identifier changes no row and is passed over without a report or a log line.
    if (database_->exec(
            "DELETE FROM bookmark WHERE id = ? AND user_guid = ?", { std::int64_t(bookmarkId), userGuid_ })
        && database_->changes() > 0)
        changed(false, {}, true);
}

// --- Reading positions ----------------------------------------------------------

std::optional<KRBookLocation> HighlightStore::readingPosition(const QString& bookId) const
{
    // Stays empty when no position was stored, which differs from a stored position at spine 0,
    // offset 0.
    std::optional<KRBookLocation> out;
    database_->query("SELECT spine, offset FROM reading_position WHERE user_guid = ? AND book_id = ?",
        { userGuid_, bookId }, [&](const std::vector<SqlValue>& row) {
            out = KRBookLocation(
                static_cast<std::int32_t>(asInt(row[0])), static_cast<std::int32_t>(asInt(row[1])));
        });
    return out;
}

void HighlightStore::setReadingPosition(const QString& bookId, const KRBookLocation& location)
{
    if (bookId.isEmpty())
        return;
    // There is one row per user and book: the first call inserts it and later ones overwrite spine
    // and offset. ON CONFLICT needs a unique key over user_guid and book_id. No change is
    // reported, as there is no stream for positions.
    database_->exec(
        "INSERT INTO reading_position(user_guid, book_id, spine, offset) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(user_guid, book_id) DO UPDATE SET spine = excluded.spine, offset = excluded.offset",
        { userGuid_, bookId, std::int64_t(location.spineIndex()), std::int64_t(location.offset()) });
}

// --- Print history ---------------------------------------------------------------

void HighlightStore::recordPrintRange(const QString& bookId, const QString& from, const QString& to)
{
    // Insert and trimming share a transaction. The new row goes in first, so it counts among the
    // newest kMaxPrintHistory rows that stay; older ones of the same user and book are deleted,
    // and other books keep theirs.
    database_->transaction([&] {
        if (!database_->exec(
                "INSERT INTO print_history(user_guid, book_id, from_label, to_label) VALUES (?, ?, ?, ?)",
                { userGuid_, bookId, from, to }))
            return false;
        return database_->exec("DELETE FROM print_history WHERE user_guid = ? AND book_id = ? AND id NOT IN "
                               "(SELECT id FROM print_history WHERE user_guid = ? AND book_id = ? "
                               "ORDER BY id DESC LIMIT ?)",
            { userGuid_, bookId, userGuid_, bookId, std::int64_t(kMaxPrintHistory) });
    });
}

std::vector<std::pair<QString, QString>> HighlightStore::printHistory(const QString& bookId) const
{
    std::vector<std::pair<QString, QString>> out;
    // Newest first, taking the highest id as the latest, as the trimming in recordPrintRange does.
    database_->query("SELECT from_label, to_label FROM print_history WHERE user_guid = ? AND book_id = ? "
                     "ORDER BY id DESC",
        { userGuid_, bookId },
        [&](const std::vector<SqlValue>& row) { out.emplace_back(asText(row[0]), asText(row[1])); });
    return out;
}

// --- Change reports -------------------------------------------------------------

void HighlightStore::changed(bool highlighters, const QSet<QString>& books, bool bookmarks)
{
    // Reports add up until the main thread runs emitChanges. Recolouring a highlighter used in
    // book A and then noting a highlight in book B, before that happens, gives one highlighter
    // report and one set with both A and B.
    pendingHighlighters_ = pendingHighlighters_ || highlighters;
    pendingBooks_.unite(books);
    pendingBookmarks_ = pendingBookmarks_ || bookmarks;
    if (emitScheduled_)
        return;
    emitScheduled_ = true;
    std::weak_ptr<HighlightStore> weak = weak_from_this();
    // The task holds the store weakly; if the store is gone by then, the pending reports are
    // dropped with it.
    platform::mainAsync([weak] {
        if (auto store = weak.lock())
            store->emitChanges();
    });
}

void HighlightStore::emitChanges()
{
    // Flag and pending values are reset before anything is sent. A change an observer makes in
    // answer is then collected afresh and schedules its own run, where a later reset would wipe it
    // out.
    emitScheduled_ = false;
    const bool highlighters = std::exchange(pendingHighlighters_, false);
    const QSet<QString> books = std::exchange(pendingBooks_, {});
    const bool bookmarks = std::exchange(pendingBookmarks_, false);
    // Highlighters are reported before highlights, and streams with nothing pending stay silent.
    if (highlighters)
        highlightersChanged_.accept(rx::Unit {});
    if (!books.isEmpty())
        highlightsChanged_.accept(books);
    if (bookmarks)
        bookmarksChanged_.accept(rx::Unit {});
}

} // namespace engine
