#pragma once

// Highlights written straight into a user's store, as a catalogue gives them
// at sign-in: highlighters others share with the user (subscribed, read-only)
// and highlights with their notes and dates. Meant for a store whose streams
// nobody observes yet (sign-in, generated test data); nothing is announced.

#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlighter.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

class SqliteDatabase;

struct SeededHighlight {
    QString bookId;
    KRBookTextRange range;
    QString selectionText;
    QString note;
    QString highlighterGuid;
    // Someone else's name for a highlight of a subscribed highlighter.
    QString publishedBy;
    QDateTime modified;
};

// A highlighter another person shares with the user; false when the GUID
// exists already or the colour lies outside 0–9.
bool seedSubscribedHighlighter(SqliteDatabase& database, const QString& userGuid, const QString& guid,
    const QString& label, KRHighlighterColorEnum color, const QString& owner);
// The highlight's identifier; none when the range is empty or the write fails.
std::optional<std::int32_t> seedHighlight(
    SqliteDatabase& database, const QString& userGuid, const SeededHighlight& highlight);
// Whether the user has any highlight in the book (seeds are given once).
bool hasHighlights(SqliteDatabase& database, const QString& userGuid, const QString& bookId);
// Whether the user has a highlight of their own (not of a subscribed
// highlighter) in the book.
bool hasOwnHighlights(SqliteDatabase& database, const QString& userGuid, const QString& bookId);
// Whether the highlighter already holds a highlight starting where the range
// starts in the book.
bool hasHighlightAt(SqliteDatabase& database, const QString& userGuid, const QString& bookId,
    const QString& highlighterGuid, const KRBookTextRange& range);

} // namespace engine
