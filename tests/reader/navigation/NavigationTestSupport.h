/*
 * Gives the navigation tests a complete reader tab in a window, a book whose answers they can
 * script, and a virtual clock. A test first adjusts the configuration, the data store and its
 * book, then calls open(), which builds the view model, the coordinator and the window from them.
 * The accessors and click helpers go through the coordinator, so they need an open() that
 * succeeded. Time moves only by pump(), which the click helpers call after sending their events.
 */
#pragma once

#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"

#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/navigation/BookmarksCoordinator.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/navigation/TOCCoordinator.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/BookmarksViewModel.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace reader {
// GoogleTest finds PrintTo by argument-dependent lookup, which is why it stands in this namespace.
// A failed comparison then shows a row as, for example, heading 'Sand' (3) or hit 2.
inline void PrintTo(const SearchResultRow& row, std::ostream* os)
{
    if (row.kind == SearchResultRow::Kind::chapterHeadingRow)
        *os << "heading '" << row.title.toStdString() << "' (" << row.count << ")";
    else
        *os << "hit " << row.resultIndex;
}
} // namespace reader

// QString is a global type, so its printer is global too. Without it GoogleTest would treat the
// string as a container and print it character by character.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace navtest {

// Recent searches kept in memory, per book identifier (the engine's store
// knows only the engine's books).
class MemoryDataStore : public UserDataStoreProtocol {
public:
    // push() puts new texts in front, so the first count items are the newest; mid() gives the
    // whole list when it is shorter than that.
    QStringList recentTocSearches(std::int32_t count) const override { return toc.mid(0, count); }
    void insertTocSearch(const QString& text) override { push(toc, text); }
    QStringList recentFiguresSearches(std::int32_t count) const override { return figures.mid(0, count); }
    void insertFiguresSearch(const QString& text) override { push(figures, text); }
    QStringList recentBookSearches(std::int32_t count, const BookProtocol& book) const override
    {
        // value() gives an empty list for a book not seen yet and adds nothing to the hash, unlike
        // the operator[] used when inserting.
        return books.value(book.identifier()).mid(0, count);
    }
    void insertBookSearch(const QString& text, const BookProtocol& book) override
    {
        push(books[book.identifier()], text);
    }
    QStringList recentNotebookSearches(std::int32_t count) const override { return notebook.mid(0, count); }
    void insertNotebookSearch(const QString& text) override { push(notebook, text); }

    QStringList toc, figures, notebook;
    QHash<QString, QStringList> books;

private:
    // Keeps the list newest first and free of duplicates. Pushing "a" onto [b, a] gives [a, b]; a
    // blank text is dropped, and other texts are stored as typed, without trimming.
    static void push(QStringList& list, const QString& text)
    {
        if (text.trimmed().isEmpty())
            return;
        list.removeAll(text);
        list.prepend(text);
    }
};

inline shell::BrandedButton tabButton(const QString& name, const QString& title, bool enabled = true)
{
    return { name, enabled, QStringLiteral("tab_") + name, title, title, QStringLiteral("Shows ") + title };
}

// The order matters: "contents" is first, and the focus tests switch that tab off through front().
inline std::vector<shell::BrandedButton> brandTabs()
{
    return { tabButton("contents", "Contents"), tabButton("search", "Search"),
        tabButton("bookmarks", "Bookmarks"), tabButton("notebook", "Notebook"),
        tabButton("figures", "Figures"), tabButton("flashcards", "Flashcards") };
}

inline std::shared_ptr<shell::AppConfiguration> brandConfig()
{
    auto config = std::make_shared<shell::AppConfiguration>();
    config->readerLeftTabBarButtons = brandTabs();
    config->setFlashcardsEnabled(true);
    return config;
}

// A book whose contents load, search answers and bookmarks the test
// scripts; everything else is the real book's.
class ScriptedBook : public readertest::RecordingBook {
public:
    using RecordingBook::RecordingBook;
    using SearchAnswer = std::optional<std::shared_ptr<KRBookSearchResults>>;

    // These functions may be left empty: a load or bookmark request then goes to the book's usual
    // source, and a search gets an empty answer. They are called at each request, so a script can
    // answer differently from one call to the next.
    std::function<rx::Observable<KRTableOfContentsCollection>()> contents;
    std::function<rx::Observable<SearchAnswer>(const QString&, const std::vector<KRBookTextRange>&)>
        searchAnswer;
    std::function<rx::Observable<KRBookmarkCollection>(const std::vector<KRBookTextRange>&)> bookmarkStream;
    QStringList searches;

    rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const override
    {
        return contents ? contents() : RecordingBook::loadTableOfContents();
    }
    rx::Observable<SearchAnswer> search(
        const QString& terms, int, const std::vector<KRBookTextRange>& filter) const override
    {
        // The interface makes search() const, so the log is written through a cast. This is valid
        // as long as the object itself was not created const.
        const_cast<ScriptedBook*>(this)->searches << terms;
        return searchAnswer ? searchAnswer(terms, filter) : rx::just(SearchAnswer());
    }
    QString getAttribution(const KRBookLocation& location, int format) const override
    {
        return real()->getAttribution(location, format);
    }
    QString getBookUrlForLocation(const KRBookLocation& location) const override
    {
        return bookUrl ? bookUrl(location) : real()->getBookUrlForLocation(location);
    }
    // The page addresses, when the test gives them.
    std::function<QString(const KRBookLocation&)> bookUrl;
    rx::Observable<KRBookmarkCollection> observeUserBookmarks(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        if (bookmarkStream)
            return bookmarkStream(ranges);
        // The cast is unchecked and relies on the real book being the engine's adapter.
        return static_cast<KRBookAdapter&>(*real()).book()->observeUserBookmarks(ranges);
    }
};

// One reader tab over the engine's page view, in a shown window, on
// virtual time.
class ReaderTabFixture : public ::testing::Test {
protected:
    // Each test gets its own shared logger. A fixture that overrides SetUp has to call this one
    // first.
    void SetUp() override { shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>()); }
    // The coordinator is released while its window still exists, then the window. The final pump
    // runs work still queued while the clock and storage are alive.
    void TearDown() override
    {
        coordinator.reset();
        window.reset();
        pump();
    }

    // Returns null if no coordinator could be made, so tests assert on the result. It may be
    // called again after the coordinator and window are reset; storage and book then carry over,
    // which is how a remembered panel can be tested.
    std::shared_ptr<reader::ReaderCoordinator> open(std::shared_ptr<BookProtocol> book)
    {
        bookViewModel = library::BookViewModel::make(
            std::move(book), userDataStore, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = QStringLiteral("navigation-user");
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(QStringLiteral("navigation-user"));
        args.appConfig = appConfig;
        // The engine's page view is built over the real book inside a recording one; a book of
        // another type is passed on as it is.
        args.makePageView = [](const std::shared_ptr<BookProtocol>& book) {
            auto* recording = dynamic_cast<readertest::RecordingBook*>(book.get());
            return reader::makeEnginePageView(recording ? recording->real() : book);
        };
        coordinator = reader::ReaderCoordinator::make(args);
        if (coordinator) {
            coordinator->embedReaderView();
            coordinator->restorePageView();
            window = std::make_unique<QWidget>();
            // A fixed size keeps the layout the same in every test, such as for the title that
            // must be too wide for its header.
            window->resize(1000, 760);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(coordinator->bookTabContentsViewController()->view());
            window->show();
            pump();
        }
        return coordinator;
    }

    // Runs the queued main-loop work and lets the virtual clock go on.
    void pump(double seconds = 0)
    {
        // Qt events and clock ticks take turns, so work that an event schedules on the clock can
        // run, and whatever that posts is handled in the next round. A plain pump() moves the
        // clock by 10 ticks.
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            time.clock.advanceBy(1);
        }
        if (seconds > 0) {
            // A tick is a millisecond here: pump(0.6) jumps 600 ticks, 620 in all with the rounds
            // before and after. The second set of rounds handles what the jump made due.
            time.clock.advanceBy(rx::Tick(seconds * 1000));
            for (int i = 0; i < 10; ++i) {
                QApplication::processEvents();
                time.clock.advanceBy(1);
            }
        }
    }

    reader::BookTabContentsViewController* container() const { return coordinator->tabContents(); }
    navigation::ReaderSidePanels& panels() const { return *coordinator->sidePanels(); }
    toolkit::BasicButton* tab(const QString& name) const
    {
        return container()->view()->findChild<toolkit::BasicButton*>(QStringLiteral("tab_") + name);
    }
    void clickTab(const QString& name)
    {
        auto* button = tab(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
    }
    // A click on a row view, given to the widget under its middle as the
    // window system would: rows wait half a second for a double click.
    void clickRow(QWidget* row)
    {
        ASSERT_TRUE(row);
        const QPoint middle(row->width() / 2, row->height() / 2);
        // childAt() gives null where no child covers the point; the row itself then gets the
        // click.
        QWidget* target = row->childAt(middle);
        if (!target)
            target = row;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(row, middle));
        // Longer than the half second a row waits for a second click, so the single click has
        // taken effect on return.
        pump(0.6);
    }

    // Declared first and so destroyed last: the objects below, which use the clock and storage,
    // are gone before them.
    readertest::VirtualTime time;
    readertest::Storage storage;
    // Null unless a test sets one before open().
    std::shared_ptr<UserDataStoreProtocol> userDataStore;
    std::shared_ptr<shell::AppConfiguration> appConfig = brandConfig();
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<reader::ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
};

} // namespace navtest
