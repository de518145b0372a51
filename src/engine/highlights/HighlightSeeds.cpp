/*
 * Writes highlighters and highlights directly as database rows and answers whether such rows exist
 * already. The writers check their input first, and report refusal and database failure alike by
 * false or an empty optional. seedHighlight does not look for duplicates itself, so a caller that
 * must not repeat a highlight asks hasOwnHighlights or hasHighlightAt before it.
 */
#include "engine/highlights/HighlightSeeds.h"

#include "engine/storage/SqliteDatabase.h"

namespace engine {

bool seedSubscribedHighlighter(SqliteDatabase& database, const QString& userGuid, const QString& guid,
    const QString& label, KRHighlighterColorEnum color, const QString& owner)
{
    if (color < 0 || color > 9 || guid.isEmpty() || owner.isEmpty())
        return false;
    // GUIDs are compared across all users, as the query does not name one.
    if (database.queryValue("SELECT 1 FROM highlighter WHERE guid = ?", { guid }))
        return false;
    // The new row goes after the user's last one: a highest seq of 4 gives 5, no rows give 0.
    const auto seq = database.queryValue(
        "SELECT COALESCE(MAX(seq), -1) + 1 FROM highlighter WHERE user_guid = ?", { userGuid });
    const auto* next = seq ? std::get_if<std::int64_t>(&*seq) : nullptr;
    return database.exec("INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
                         "VALUES (?, ?, ?, ?, 0, 1, ?, ?)",
        { guid, userGuid, label, std::int64_t(color), owner, next ? *next : std::int64_t(0) });
}

std::optional<std::int32_t> seedHighlight(
    SqliteDatabase& database, const QString& userGuid, const SeededHighlight& h)
{
    if (h.range.isEmpty())
        return std::nullopt;
    const QDateTime modified = h.modified.isValid() ? h.modified : QDateTime::currentDateTimeUtc();
    // A note of blanks only is stored as no note, and the date is written in UTC with
    // milliseconds, the form HighlightStore uses.
    if (!database.exec("INSERT INTO highlight(user_guid, book_id, start_spine, start_offset, end_spine, "
                       "end_offset, document_id, selection_text, note, highlighter_guid, published_by, "
                       "modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { userGuid, h.bookId, std::int64_t(h.range.start().spineIndex()),
                std::int64_t(h.range.start().offset()), std::int64_t(h.range.end().spineIndex()),
                std::int64_t(h.range.end().offset()), h.range.start().documentId(), h.selectionText,
                h.note.trimmed().isEmpty() ? QString() : h.note, h.highlighterGuid, h.publishedBy,
                modified.toUTC().toString(Qt::ISODateWithMs) }))
        return std::nullopt;
    // To be read right after the insert: a later insert on the connection would change it.
    return static_cast<std::int32_t>(database.lastInsertRowId());
}

bool hasHighlights(SqliteDatabase& database, const QString& userGuid, const QString& bookId)
{
    return database
        .queryValue(
            "SELECT 1 FROM highlight WHERE user_guid = ? AND book_id = ? LIMIT 1", { userGuid, bookId })
        .has_value();
}

// An empty owner means the user's own highlighter. The join also leaves out highlights whose
// highlighter row is gone.
bool hasOwnHighlights(SqliteDatabase& database, const QString& userGuid, const QString& bookId)
{
    return database
        .queryValue("SELECT 1 FROM highlight h JOIN highlighter r ON r.guid = h.highlighter_guid "
                    "WHERE h.user_guid = ? AND h.book_id = ? AND r.owner = '' LIMIT 1",
            { userGuid, bookId })
        .has_value();
}

bool hasHighlightAt(SqliteDatabase& database, const QString& userGuid, const QString& bookId,
    const QString& highlighterGuid, const KRBookTextRange& range)
{
    // Only the start is compared, so a highlight with another end still counts as present.
    return database
        .queryValue("SELECT 1 FROM highlight WHERE user_guid = ? AND book_id = ? AND highlighter_guid = ? "
                    "AND start_spine = ? AND start_offset = ? LIMIT 1",
            { userGuid, bookId, highlighterGuid, static_cast<std::int64_t>(range.start().spineIndex()),
                static_cast<std::int64_t>(range.start().offset()) })
        .has_value();
}

} // namespace engine
