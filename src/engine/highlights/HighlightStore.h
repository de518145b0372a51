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
    std::vector<std::shared_ptr<KRHighlighter>> highlighters() const;
    // The whole list, at once and after every change.
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters();
    std::shared_ptr<KRHighlighter> createHighlighter(
        const QString& name, KRHighlighterColorEnum color, bool shared);
    std::shared_ptr<KRHighlighter> activeHighlighter() const;
    // The one object of a GUID; null when it does not exist.
    std::shared_ptr<KRHighlighter> highlighter(const QString& guid) const;
    std::optional<HighlighterRecord> highlighterRecord(const QString& guid) const;
    void makeActive(const QString& guid);
    void setHighlighterShared(const QString& guid, bool shared);
    void setHighlighterColor(const QString& guid, KRHighlighterColorEnum color);
    void setHighlighterLabel(const QString& guid, const QString& label);
    void mergeHighlighter(const QString& guid, const QString& targetGuid);
    void deleteHighlighter(const QString& guid);
    QString hexColor(KRHighlighterColorEnum color, bool dark) const;

    // --- Highlights ---
    // Stores a highlight with the active highlighter (the first own one when
    // none is active); nothing when the range is empty or no highlighter exists.
    std::optional<KRHighlightToken> createHighlight(
        const QString& bookId, const KRBookTextRange& range, const QString& selectionText);
    KRHighlightCollection highlights(const QString& bookId, const std::vector<KRBookTextRange>& filter) const;
    rx::Observable<KRHighlightCollection> observeHighlights(
        const QString& bookId, const std::vector<KRBookTextRange>& filter);
    void setNote(std::int32_t highlightId, const QString& note);
    void setHighlightHighlighter(std::int32_t highlightId, const QString& guid);
    void deleteHighlight(std::int32_t highlightId);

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
    void changed(bool highlighters, bool highlights, bool bookmarks);
    void emitChanges();

    std::shared_ptr<SqliteDatabase> database_;
    QString userGuid_;
    HighlighterPalette palette_;
    mutable QHash<QString, std::shared_ptr<KRHighlighter>> interned_;
    rx::PublishRelay<rx::Unit> highlightersChanged_;
    rx::PublishRelay<rx::Unit> highlightsChanged_;
    rx::PublishRelay<rx::Unit> bookmarksChanged_;
    bool pendingHighlighters_ = false;
    bool pendingHighlights_ = false;
    bool pendingBookmarks_ = false;
    bool emitScheduled_ = false;
};

} // namespace engine
