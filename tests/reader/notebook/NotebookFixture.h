/*
 * Sets up everything a notebook view model needs, so that tests can seed highlights and look at
 * the resulting sections. The constructor installs the clock, generates and indexes the book, then
 * opens the database and adds the highlighters. A test then calls `seed()` and after it
 * `makeModel()`, whose inputs all draw on that same store and book. Changes made later reach a
 * model once `settle()` has moved the clock.
 */
#pragma once

// A generated book with chapters, a real highlight store in a fresh file, the
// application's storage root and the user's recent searches, and notebook
// view models over them. Time is virtual.

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightSeeds.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRUserDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "platform/MainClock.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QUuid>

namespace notebooktest {

class NotebookFixture {
public:
    static inline const QString user = QStringLiteral("user-1");
    // Highlights are seeded, observed and read back under this one id; the three must agree or a
    // model would find nothing.
    static inline const QString bookId = QStringLiteral("9780000000017");
    static inline const QString sharedGuid = QStringLiteral("shared-1");

    explicit NotebookFixture(const epubgen::BookSpec& spec = epubgen::sampleBook(epubgen::EpubVersion::Epub3))
    {
        // Installed before the store exists, so that whatever the store schedules runs on the
        // virtual clock.
        platform::MainClock::install(&clock);
        const QString folder = testsupport::scratchDir();
        // A fresh id in both file names keeps fixtures in one scratch directory from sharing a
        // book or a database.
        const QString unique = QUuid::createUuid().toString(QUuid::Id128);
        bookPath = QDir(folder).filePath(QStringLiteral("notebook-%1.epub").arg(unique));
        epubgen::writeEpub(spec, bookPath);
        book = KRBook::fromFile(bookPath, QString(), true);
        // Blocks until indexing is done, because the contents are read on the next line.
        book->index().get();
        contents = book->tableOfContents();
        chapters = contents.tokensForLevel(3);
        tocItems = reader::TableOfContentsItemViewModel::flattened(
            reader::TableOfContentsItemViewModel::topLevelItems(contents));

        app = KRAppDataStore::open(QDir(folder).filePath(QStringLiteral("notebook-%1.sqlite").arg(unique)));
        store = engine::HighlightStore::create(app->database(), user);
        store->ensureDefaultHighlighters({ QStringLiteral("Yellow"), QStringLiteral("Green") }, { 0, 1 });
        // Written to the database directly. `seed()` with highlighter -1 relies on this guid being
        // present.
        engine::seedSubscribedHighlighter(*app->database(), user, sharedGuid, QStringLiteral("Class notes"),
            4, QStringLiteral("Prof. Lee"));
        root = KRStorageEntityAdapter::wrap(app->getRoot());
        recents = KRUserDataStoreAdapter::wrap(app->userDataStore(user));
        clock.advanceBy(1);
    }
    ~NotebookFixture()
    {
        // The store goes before the application data whose database it uses. The clock is
        // uninstalled last but still before the member itself is destroyed, since only its address
        // was handed over.
        store.reset();
        app.reset();
        platform::MainClock::install(nullptr);
    }

    reader::NotebookViewModel2::Inputs inputs()
    {
        reader::NotebookViewModel2::Inputs in;
        // Captures a copy of the shared pointer instead of `this`, so the function keeps the store
        // alive by itself. `bookId` is static and needs no capture.
        in.highlights = [s = store](const std::vector<KRBookTextRange>& ranges) {
            return s->observeHighlights(bookId, ranges);
        };
        in.userDataStore = recents;
        in.storageEntity = root;
        in.tocItems = rx::just(tocItems);
        in.highlighters = store->observeHighlighters();
        return in;
    }
    std::shared_ptr<reader::NotebookViewModel2> makeModel()
    {
        // Settled before it is returned, so tests can read the model's values at once.
        auto model = reader::NotebookViewModel2::make(inputs());
        settle();
        return model;
    }
    // Lets the store's streams deliver.
    void settle()
    {
        // Two single steps: work that the first step schedules for one tick later runs in the
        // second.
        clock.advanceBy(1);
        clock.advanceBy(1);
    }

    // `chapter` counts from 0 and is not range checked; the location is dereferenced unchecked as
    // well, so the chapter must have one.
    KRBookLocation chapterStart(int chapter) const { return *contents.getBookLocation(chapters[chapter]); }
    // Relies on the preface being the spine item right before the first chapter.
    int prefaceSpine() const { return chapterStart(0).spineIndex() - 1; }
    // Offsets count from the start of the chapter, and both ends stay in one spine item.
    // `rangeAt(0, 30)` begins 30 past the start of the first chapter and ends 35 past it; any
    // negative chapter means the start of the preface.
    KRBookTextRange rangeAt(int chapter, int offset, int length = 5) const
    {
        const KRBookLocation base = chapter < 0 ? KRBookLocation(prefaceSpine(), 0) : chapterStart(chapter);
        return KRBookTextRange(KRBookLocation(base.spineIndex(), base.offset() + offset),
            KRBookLocation(base.spineIndex(), base.offset() + offset + length));
    }
    struct Seed {
        int chapter = 0; // -1: the preface
        int offset = 0;
        QString text;
        QString note;
        int highlighter = 0; // index among the own highlighters; -1: the shared one
        int day = 1; // day of January 2026 it was last changed
    };
    // Written straight into the store (before a model observes it).
    std::int32_t seed(int chapter, int offset, const QString& text, const QString& note = {},
        int highlighter = 0, int day = 1)
    {
        // The values are matched by position, so their order must follow the fields of `Seed`.
        return seed(Seed { chapter, offset, text, note, highlighter, day });
    }
    std::int32_t seed(const Seed& s)
    {
        engine::SeededHighlight h;
        h.bookId = bookId;
        // The range has the default length of 5 however long the text is; the two are independent.
        h.range = rangeAt(s.chapter, s.offset);
        // Without a text the passage is named after its place: chapter 0, offset 30 becomes
        // "passage 0.30".
        h.selectionText
            = s.text.isEmpty() ? QStringLiteral("passage %1.%2").arg(s.chapter).arg(s.offset) : s.text;
        h.note = s.note;
        h.highlighterGuid = s.highlighter < 0
            ? sharedGuid
            : store->highlighters()[static_cast<std::size_t>(s.highlighter)]->getGUID();
        h.publishedBy = s.highlighter < 0 ? QStringLiteral("Prof. Lee") : QString();
        // The hour is fixed, so only the day decides which of two highlights changed last.
        h.modified = QDateTime(QDate(2026, 1, s.day), QTime(9, 0), Qt::UTC);
        // Returns the id of the stored highlight, by which tests later refer to it.
        return *engine::seedHighlight(*app->database(), user, h);
    }
    KRHighlightCollection highlights() const { return store->highlights(bookId, {}); }

    // Declared first and so destroyed last, after the objects that may have scheduled work on it.
    rx::TestScheduler clock;
    QString bookPath;
    std::shared_ptr<KRBook> book;
    KRTableOfContentsCollection contents;
    std::vector<KRTableOfContentsToken> chapters;
    reader::TableOfContentsItemList tocItems;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<StorageEntityProtocol> root;
    std::shared_ptr<UserDataStoreProtocol> recents;
};

// The headers and the item ids of sections.
inline std::vector<std::pair<QString, std::vector<std::int32_t>>> shape(
    const std::vector<reader::HighlightListSection>& sections)
{
    // Keeps the order of sections and items. A section "A" with items 3 and 5 becomes {"A", {3,
    // 5}}, and a section without items stays, with an empty list.
    std::vector<std::pair<QString, std::vector<std::int32_t>>> out;
    for (const auto& section : sections) {
        std::vector<std::int32_t> ids;
        for (const auto& item : section.items)
            ids.push_back(item.tokenId);
        out.emplace_back(section.header, ids);
    }
    return out;
}

} // namespace notebooktest
