#pragma once

// One user's highlights, highlighters and bookmarks, kept in the application
// data store's database. Writes are single committed transactions; every
// write makes the matching live streams emit a new snapshot on the next
// main-loop turn. Main thread.

#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRBookmarkCollection.h"
#include "engine/highlights/KRHighlightCollection.h"
#include "engine/highlights/KRHighlighter.h"

#include "rx/Rx.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class SqliteDatabase;

// The stored facts of one highlighter.
struct HighlighterRecord {
    QString guid;
    QString label;
    KRHighlighterColorEnum color = 0;
    bool active = false;
    bool shared = false;
    bool subscribed = false;
    QString owner; // "" for own highlighters
};

// The colours of the ten highlighter colours: light and dark "#rrggbb".
struct HighlighterPalette {
    QStringList light;
    QStringList dark;
    // The default palette of the engine.
    static HighlighterPalette standard();
    // The palette of the application's tables; the standard one where the
    // tables do not give ten colours each.
    static HighlighterPalette from(const QStringList& light, const QStringList& dark);
};

// Someone else's public highlighter the user subscribes to, with its
// highlights, as the book service gives it.
struct SharedHighlighter {
    struct Highlight {
        QString bookId;
        KRBookTextRange range;
        QString text;
        QString note;
    };
    QString guid;
    QString label;
    KRHighlighterColorEnum color = 0;
    QString publisher;
    std::vector<Highlight> highlights;
};

class HighlightStore : public std::enable_shared_from_this<HighlightStore> {
public:
    static std::shared_ptr<HighlightStore> create(
        std::shared_ptr<SqliteDatabase> database, QString userGuid, HighlighterPalette palette = {});

    const QString& userGuid() const { return userGuid_; }

    // --- Highlighters ---
    // Creates the default highlighters (names and colours in order, the first
    // active, none shared) when the user owns none yet.
    void ensureDefaultHighlighters(
        const QStringList& names, const std::vector<KRHighlighterColorEnum>& colors);
    // Replaces the subscribed highlighters and their highlights with the
    // given ones, in one transaction (read-only for the user; a colour
    // outside 0-9 reads as 0).
    void setSubscribedHighlighters(const std::vector<SharedHighlighter>& shared);
    std::vector<std::shared_ptr<KRHighlighter>> highlighters() const;
    // The whole list, at once and after every change.
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters();
    // Null when the colour lies outside 0–9 or the write fails.
    std::shared_ptr<KRHighlighter> createHighlighter(
        const QString& name, KRHighlighterColorEnum color, bool shared);
    std::shared_ptr<KRHighlighter> activeHighlighter() const;
    // The one object of a GUID; null when it does not exist.
    std::shared_ptr<KRHighlighter> highlighter(const QString& guid) const;
    std::optional<HighlighterRecord> highlighterRecord(const QString& guid) const;
    // The edits below each run as one transaction and answer whether they
    // were made. Refused (and logged): a highlighter that does not exist or is
    // subscribed (read-only), a colour outside 0–9, a merge into itself or
    // into a highlighter that is not the user's own.
    bool makeActive(const QString& guid);
    bool setHighlighterShared(const QString& guid, bool shared);
    bool setHighlighterColor(const QString& guid, KRHighlighterColorEnum color);
    bool setHighlighterLabel(const QString& guid, const QString& label);
    // Moves every highlight (notes too) to the target and deletes the source.
    bool mergeHighlighter(const QString& guid, const QString& targetGuid);
    // Deletes the highlighter and its highlights. When the active one goes
    // (here or by a merge), the first own highlighter becomes active.
    bool deleteHighlighter(const QString& guid);
    QString hexColor(KRHighlighterColorEnum color, bool dark) const;

    // --- Highlights ---
    // Stores a highlight with the active highlighter (the first own one when
    // none is active); nothing when the range is empty or no highlighter exists.
    std::optional<KRHighlightToken> createHighlight(
        const QString& bookId, const KRBookTextRange& range, const QString& selectionText);
    KRHighlightCollection highlights(const QString& bookId, const std::vector<KRBookTextRange>& filter) const;
    rx::Observable<KRHighlightCollection> observeHighlights(
        const QString& bookId, const std::vector<KRBookTextRange>& filter);
    // Writes to one highlight; refused (and logged) for a highlight that is
    // gone or someone else's, and for a subscribed or missing highlighter.
    bool setNote(std::int32_t highlightId, const QString& note);
    bool setHighlightHighlighter(std::int32_t highlightId, const QString& guid);
    bool deleteHighlight(std::int32_t highlightId);

    // --- Bookmarks ---
    // False when a bookmark exists at that location already.
    bool addBookmark(const QString& bookId, const KRBookLocation& location);
    KRBookmarkCollection bookmarks(const QString& bookId, const std::vector<KRBookTextRange>& filter) const;
    rx::Observable<KRBookmarkCollection> observeBookmarks(
        const QString& bookId, const std::vector<KRBookTextRange>& filter);
    void deleteBookmark(std::int32_t bookmarkId);

    // --- Reading positions ---
    // Where the book was last shown; nothing for a book never opened.
    std::optional<KRBookLocation> readingPosition(const QString& bookId) const;
    void setReadingPosition(const QString& bookId, const KRBookLocation& location);

    // --- Print history ---
    static constexpr int kMaxPrintHistory = 50;
    // Adds a printed range (duplicates kept); only the newest
    // kMaxPrintHistory ranges of a book are kept.
    void recordPrintRange(const QString& bookId, const QString& from, const QString& to);
    // The kept ranges of a book, newest first (from, to).
    std::vector<std::pair<QString, QString>> printHistory(const QString& bookId) const;

    HighlightStore(std::shared_ptr<SqliteDatabase> database, QString userGuid, HighlighterPalette palette);

private:
    // Reports a change: the highlighter list, the highlights of some books,
    // the bookmarks. Streams emit once on the next main-loop turn.
    void changed(bool highlighters, const QSet<QString>& books, bool bookmarks);
    void emitChanges();
    QSet<QString> booksOfHighlighter(const QString& guid) const;
    // Inside a transaction: makes the first own highlighter active when none is.
    bool keepOneActive();
    QSet<QString> bookOfHighlight(std::int32_t highlightId) const;
    // The record of an own highlighter; logs the refusal of `what` otherwise.
    std::optional<HighlighterRecord> editable(const QString& guid, const char* what) const;

    std::shared_ptr<SqliteDatabase> database_;
    QString userGuid_;
    HighlighterPalette palette_;
    mutable QHash<QString, std::shared_ptr<KRHighlighter>> interned_;
    rx::PublishRelay<rx::Unit> highlightersChanged_;
    rx::PublishRelay<QSet<QString>> highlightsChanged_;
    rx::PublishRelay<rx::Unit> bookmarksChanged_;
    bool pendingHighlighters_ = false;
    QSet<QString> pendingBooks_;
    bool pendingBookmarks_ = false;
    bool emitScheduled_ = false;
};

} // namespace engine
