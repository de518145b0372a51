/*
 * Exercises a WindowManager from its start to the state a user would see: books reopened after a
 * restart, menu items enabled per tab, books imported from files, and the window frame restored. A
 * test prepares books, stored settings or files first, then calls startManager() and, where it
 * needs a book list, publish(). Calling startManager() again on the same harness plays the next
 * session over the same store. Answers to alerts are queued before the call that asks. The user
 * defaults and the screen list are shared by the whole process, so tests set the values they
 * depend on.
 */
#include "WindowsTestSupport.h"

#include "EpubGenerator.h"
#include "RealToolFaults.h"

#include "engine/library/KRLibrary.h"
#include "platform/Screen.h"

#include <QAction>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace windowstest;
using windows::WindowManager;

namespace {

// The smallest file that reads as an EPUB by content: a zip whose first
// entry is the stored "mimetype" file.
// A real book, titled so that two copies can be told apart.
QString writeEpub(const QString& path, const QString& title = "1",
    std::optional<epubgen::RealToolFault> fault = std::nullopt)
{
    // The title goes into the book itself, so two files of the same name still differ in their
    // bytes. A failed write is recorded as a test failure, but the path is returned all the same,
    // which lets calls be nested in an import.
    epubgen::BookSpec spec = epubgen::sampleBook();
    spec.title = title;
    if (fault)
        EXPECT_TRUE(epubgen::writeEpubWithFault(spec, path, *fault));
    else
        EXPECT_TRUE(epubgen::writeEpub(spec, path));
    return path;
}

QString scratch(const QString& name)
{
    return QDir(testsupport::scratchDir()).filePath(name);
}

void restartAfter(Harness& h, bool clean)
{
    // The stored flag has the opposite sense: a clean exit is written as false. It is set before
    // the new manager starts, so that the new session finds it.
    platform::UserDefaults::standard().setBool("AppDirtyExit", !clean);
    h.startManager();
    h.publish();
}

QAction* menuItem(const QString& selector)
{
    // The action has no parent, so the caller owns it; the tests put it in a unique_ptr.
    auto* item = new QAction;
    platform::setSelector(item, selector);
    return item;
}

} // namespace

struct ReopenCase {
    const char* name;
    bool clean;
    // Empty when no question is expected, as after a clean exit; otherwise the button that is
    // pressed.
    std::optional<int> answer;
    QStringList tabs;
    // Tab 0 is the library, so the first book is tab 1.
    int selected;
    QStringList historyAfter;
};

class Reopen : public ::testing::TestWithParam<ReopenCase> { };

TEST_P(Reopen, BooksOfTheLastRunComeBack)
{
    const ReopenCase c = GetParam();
    Harness h;
    h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    h.startManager();
    h.publish();
    // The first session goes through its own reopen step while the history is still empty. Only
    // then are the books opened that the second session has to bring back.
    h.manager->reopenBooks(h.manager->currentBookList());
    h.manager->openBook(h.model("A"));
    h.manager->openBook(h.model("B"));
    // Quitting closes no tabs: the next window manager reads the same store.
    restartAfter(h, c.clean);
    if (c.answer)
        h.alerts.queueAnswer(*c.answer);
    h.manager->reopenBooks(h.manager->currentBookList());
    EXPECT_EQ(h.tabTitles(), c.tabs) << c.name;
    EXPECT_EQ(h.manager->selectedTabNumber, c.selected) << c.name;
    EXPECT_EQ(h.manager->bookOpenHistory->entryIdentifiers(), c.historyAfter) << c.name;
    // The question has to appear after an unclean exit and must not appear after a clean one, so a
    // silent reopen after a crash fails as well.
    const bool asked
        = !h.alerts.shown().empty() && h.alerts.shown().back().alert.messageText == "Reopen books?";
    EXPECT_EQ(asked, !c.clean) << c.name;
}

// Beta was opened last, so it is tab 2 that comes back selected. Declining the question leaves
// only the library and also empties the history, so the books are not offered again at the start
// after that.
INSTANTIATE_TEST_SUITE_P(Restart, Reopen,
    ::testing::Values(
        ReopenCase { "clean", true, std::nullopt, { "Library", "Alpha", "Beta" }, 2, { "A", "B" } },
        ReopenCase { "unclean, yes", false, platform::Alert::FirstButtonReturn,
            { "Library", "Alpha", "Beta" }, 2, { "A", "B" } },
        ReopenCase { "unclean, no", false, platform::Alert::SecondButtonReturn, { "Library" }, 0, {} }));

// The parameterized cases run under the suite name Restart/Reopen. This and the plain tests below
// form a suite named Reopen of their own, with no parameter to read.
TEST(Reopen, WaitsForTheFirstBookList)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->reopenBooks(h.manager->currentBookList());
    h.manager->openBook(h.model("A"));
    platform::UserDefaults::standard().setBool("AppDirtyExit", false);
    h.startManager();
    // No list yet: the step has to stay pending and keep the history, because the identifiers in
    // it cannot be matched to books before the list arrives.
    h.manager->reopenBooks(std::nullopt);
    EXPECT_EQ(h.manager->bookOpenHistory->entryIdentifiers(), QStringList { "A" });
    EXPECT_FALSE(h.manager->reopenedBooksFromLastSession);
    h.publish();
    EXPECT_TRUE(waitUntil([&] { return h.manager->reopenedBooksFromLastSession; }));
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
    // A repeated call after the step has ended must not open Alpha a second time.
    h.manager->reopenBooks(h.manager->currentBookList());
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
}

// The library's first list fails (the engine's list reports an error): the
// reopen step ends without opening anything and the history is kept for the
// next start, whether the failure comes before or after the step begins.
TEST(Reopen, AFailedFirstListEndsTheStepAndKeepsTheHistory)
{
    for (const bool failFirst : { false, true }) {
        SCOPED_TRACE(failFirst ? "failed before" : "failed while waiting");
        Harness h;
        h.addBook("A", "Alpha");
        h.startManager();
        h.publish();
        h.manager->reopenBooks(h.manager->currentBookList());
        h.manager->openBook(h.model("A"));
        // The exit is marked unclean and no answer is queued. With no list there is nothing to
        // offer, so the question must not come up, which the check for empty alerts confirms.
        platform::UserDefaults::standard().setBool("AppDirtyExit", true);
        h.startManager();
        const auto fail = [&] {
            // An error is the last event of an Rx sequence, so no list can follow it in this
            // session and the step has to end on the error itself.
            h.manager->libraryViewModel->_booksInLicense.onError(
                std::make_exception_ptr(std::runtime_error("the service is unreachable")));
        };
        if (failFirst)
            fail();
        h.manager->reopenBooks(h.manager->currentBookList());
        if (!failFirst)
            fail();
        EXPECT_TRUE(waitUntil([&] { return h.manager->reopenedBooksFromLastSession; }));
        EXPECT_EQ(h.tabTitles(), QStringList { "Library" });
        EXPECT_EQ(h.manager->bookOpenHistory->entryIdentifiers(), QStringList { "A" });
        EXPECT_TRUE(h.alerts.shown().empty());
    }
}

TEST(Reopen, TheLibraryTabWasFocusedLast)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->reopenBooks(h.manager->currentBookList());
    h.manager->openBook(h.model("A"));
    // Alpha was opened last, but the library was selected last. The restart has to restore the
    // selection, 0, and not the tab of the last book, 1.
    h.manager->selectTab(0);
    restartAfter(h, true);
    h.manager->reopenBooks(h.manager->currentBookList());
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
    EXPECT_EQ(h.manager->selectedTabNumber, 0);
}

TEST(MenuValidation, FollowsTheSelectedTab)
{
    Harness h;
    auto side = h.addBook("S", "Side");
    side->sideLoaded = true;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    // One row per menu command, with the expected state for each kind of selected tab.
    struct Row {
        const char* selector;
        bool onLibrary;
        bool onBook;
        bool onSideLoaded;
    };
    // The two book columns differ for two reasons. Bookmarks and the notebook depend on the book
    // being side-loaded, while stepping depends on position: Alpha is tab 1 of 0 to 2 and has
    // neighbours on both sides, Side is tab 2 and has none after it. The library column is checked
    // before any book has been opened, so there is nothing to clear from the recent list.
    const Row rows[] = { { "closeBook:", false, true, true }, { "closeAll:", false, true, true },
        { "createBookmark:", false, true, false }, { "showNotebookPanel:", false, true, false },
        { "selectNextTab:", false, true, false }, { "selectPreviousTab:", false, true, true },
        { "librarySearchWithSender:", true, false, false }, { "showAbout:", true, true, true },
        { "clearRecent:", false, true, true }, { "jumpBack:", false, false, false } };
    // The pointer to member picks the column, so one loop serves all three states.
    const auto check = [&](const char* state, bool Row::*column) {
        for (const Row& row : rows) {
            std::unique_ptr<QAction> item(menuItem(row.selector));
            EXPECT_EQ(platform::ResponderChain::validate(item.get(), h.main->view()), row.*column)
                << row.selector << " on " << state;
        }
    };
    check("library", &Row::onLibrary);
    h.manager->openBook(h.model("A"));
    h.manager->openBook(h.model("S"));
    // Opening Side selected tab 2, so Alpha has to be selected again before its column is checked.
    h.manager->selectTab(1);
    check("book", &Row::onBook);
    h.manager->selectTab(2);
    check("side-loaded book", &Row::onSideLoaded);

    // closeBook: through the chain closes the selected tab.
    std::unique_ptr<QAction> close(menuItem("closeBook:"));
    EXPECT_TRUE(platform::ResponderChain::sendAction("closeBook:", close.get(), h.main->view()));
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
    // Side was tab 2 and the last one, so the selection falls back to its left neighbour.
    EXPECT_EQ(h.manager->selectedTabNumber, 1);
}

TEST(MenuValidation, OpenRecentKeepsTenBooks)
{
    Harness h;
    for (int i = 0; i < 11; ++i)
        h.addBook(QString("B%1").arg(i), QString("Book %1").arg(i));
    h.startManager();
    h.publish();
    for (int i = 0; i < 11; ++i)
        h.manager->openBook(h.model(QString("B%1").arg(i)));
    QMenu* recent = h.main->recentMenu();
    // Ten books and three further entries make 13. Eleven books were opened, so the oldest, B0,
    // has dropped out, and the newest stands first.
    EXPECT_EQ(recent->actions().size(), 13);
    EXPECT_EQ(recent->actions().front()->text(), "Book 10");
    EXPECT_FALSE(h.manager->bookRecentHistory->entryIdentifiers().contains("B0"));
    // Opening a book that is already listed moves it to the front; a second entry for it would
    // push another book out.
    h.manager->openBook(h.model("B5"));
    EXPECT_EQ(recent->actions().front()->text(), "Book 5");
    EXPECT_EQ(recent->actions().size(), 13);
    h.main->performSelector("clearRecent:", nullptr);
    EXPECT_EQ(recent->actions().size(), 3);
    EXPECT_TRUE(h.manager->bookRecentHistory->entryIdentifiers().isEmpty());
    // The extension is compared without regard to case.
    EXPECT_TRUE(windows::MainViewController::shouldEnableURL(QUrl::fromLocalFile("/x/Book.ePub")));
    EXPECT_FALSE(windows::MainViewController::shouldEnableURL(QUrl::fromLocalFile("/x/book.pdf")));
}

class Import : public ::testing::Test {
protected:
    Harness h;
    QString folder;
    void SetUp() override
    {
        h.startManager(true);
        folder = h.config->sideLoadFolderPath();
        // The folder is removed and not made again here, so a test that puts files into it calls
        // mkpath() first.
        QDir(folder).removeRecursively();
    }
    QString imported(const QString& name) const { return QDir(folder).filePath(name); }
    // Has the library read its side-load folder again and waits until its
    // new list has been handed on.
    void rescan()
    {
        int lists = 0;
        // Declared after the counter, so it is destroyed first and the subscription ends before
        // the variable it writes to is gone.
        rx::DisposeBag bag;
        h.manager->libraryViewModel->_booksInLicense.asObservable()
            .catchErrorComplete()
            .subscribe([&](const auto&) { ++lists; })
            .disposed(bag);
        // Read after subscribing, so a list handed over at the time of the subscription does not
        // count as the new one.
        const int before = lists;
        h.manager->libraryViewModel->library->scanForSideLoadedBooks();
        EXPECT_TRUE(waitUntil([&] { return lists > before; }));
        // Lets work that the new list has queued run, so that callers see its effect on the tabs.
        QCoreApplication::processEvents();
    }
    QByteArray contents(const QString& path) const
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a missing import shows up as a
        // difference from its source.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

TEST_F(Import, AGoodEpubLandsInTheSideLoadFolder)
{
    const QString source = writeEpub(scratch("good.epub"));
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    EXPECT_EQ(contents(imported("good.epub")), contents(source));
    EXPECT_TRUE(h.alerts.shown().empty());
    // Hidden files are counted too, because a temporary copy left behind has a name that starts
    // with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Import, ADuplicateAsksFirst)
{
    const QString source = writeEpub(scratch("dup.epub"), "new");
    QDir().mkpath(folder);
    // The old and the new book have different titles, so comparing bytes shows which of them is in
    // the folder.
    writeEpub(imported("dup.epub"), "old");
    const QByteArray old = contents(imported("dup.epub"));
    // The second button keeps the existing file, the first one overwrites it. Each answer serves
    // one question, so the second import queues its own.
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    ASSERT_EQ(h.alerts.shown().size(), 1u);
    EXPECT_EQ(h.alerts.shown()[0].alert.informativeText,
        "File dup.epub already exists, do you want to overwrite it?");
    EXPECT_EQ(contents(imported("dup.epub")), old);

    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    EXPECT_EQ(contents(imported("dup.epub")), contents(source));
}

// Books from real tools: the mimetype entry is not needed, nor first.
TEST_F(Import, RealToolBooksAreEpubs)
{
    for (const auto fault :
        { epubgen::RealToolFault::NoMimetype, epubgen::RealToolFault::MimetypeNotFirst }) {
        // Each fault gets its own file name, so the second import does not run into the duplicate
        // question.
        const QString name = epubgen::realToolFaultName(fault) + ".epub";
        const QString source = writeEpub(scratch(name), "t", fault);
        h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
        EXPECT_EQ(contents(imported(name)), contents(source)) << name.toStdString();
    }
    EXPECT_TRUE(h.alerts.shown().empty());
}

TEST_F(Import, AFileThatIsNoEpubIsRefused)
{
    // The name ends in .epub, so the refusal has to come from the content.
    const QString source = scratch("notes.epub");
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write("just some text");
    // Closing writes out the buffered text, so the import reads the whole file.
    file.close();
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    EXPECT_TRUE(waitUntil([&] { return !h.alerts.shown().empty(); }));
    EXPECT_EQ(h.alerts.shown()[0].alert.messageText, "Import book");
    EXPECT_FALSE(QFile::exists(imported("notes.epub")));
}

TEST_F(Import, AFailedCopyKeepsWhatWasThere)
{
    const QString source = writeEpub(scratch("blocked.epub"));
    // A non-empty folder under the book's name cannot be replaced by a file.
    QDir().mkpath(imported("blocked.epub"));
    writeEpub(QDir(imported("blocked.epub")).filePath("keep.epub"));
    // Agrees to the overwrite, so the import goes on to the copy and fails there. That makes two
    // alerts: the question at index 0 and the error at index 1.
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    EXPECT_TRUE(waitUntil([&] { return h.alerts.shown().size() == 2; }));
    // Which book, and why.
    const QString text = h.alerts.shown()[1].alert.informativeText;
    EXPECT_TRUE(text.startsWith("blocked.epub could not be imported: ")) << text.toStdString();
    // Text longer than the prefix means that a reason follows it.
    EXPECT_GT(text.size(), QString("blocked.epub could not be imported: ").size()) << text.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(imported("blocked.epub")).filePath("keep.epub")));
    // Only files are counted, so the blocking folder is left out and zero means that no temporary
    // copy remains.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A name as long as the file system allows leaves no room in the name of a
// temporary copy: the copy goes under a short name of its own.
TEST_F(Import, ABookWithAVeryLongNameIsImported)
{
    // 243 characters and ".epub" make 248. A temporary name built from it, with a leading dot,
    // another dot, 32 digits and ".part", would need 287, more than the 255 that common file
    // systems allow.
    const QString name = QString(243, 'n') + ".epub";
    const QString source = writeEpub(scratch(name));
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(source) });
    EXPECT_EQ(contents(imported(name)), contents(source));
    EXPECT_TRUE(h.alerts.shown().empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A book imported from a file (dropped, or opened with the application by
// the desktop or a second start) opens in its tab once the library has read
// it; the books opened before stay open.
TEST_F(Import, ImportedBooksOpenInTabsOfTheirOwn)
{
    // The last run's books are reopened (none) before.
    ASSERT_TRUE(waitUntil([&] { return h.manager->reopenedBooksFromLastSession; }));
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(writeEpub(scratch("first.epub"), "First")) });
    EXPECT_TRUE(waitUntil([&] {
        return h.tabTitles() == QStringList { "Library", "First" };
    })) << h.tabTitles().join(", ").toStdString();
    // Two books in one call open in the order given, and the last of them ends up selected.
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(writeEpub(scratch("second.epub"), "Second")),
        QUrl::fromLocalFile(writeEpub(scratch("third.epub"), "Third")) });
    EXPECT_TRUE(waitUntil([&] {
        return h.tabTitles() == QStringList { "Library", "First", "Second", "Third" };
    })) << h.tabTitles().join(", ").toStdString();
    EXPECT_EQ(h.manager->tabs[h.manager->selectedTabNumber].title, "Third");
    // Later lists open nothing again.
    h.manager->selectTab(1);
    rescan();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "First", "Second", "Third" }));
    EXPECT_EQ(h.manager->selectedTabNumber, 1);
}

// A copy that replaces a book opens as the new copy, not the one it replaced,
// which the library lists until its rescan has read the new one.
TEST_F(Import, AReplacingCopyOpensAsItself)
{
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(writeEpub(scratch("same.epub"), "Old")) });
    ASSERT_TRUE(waitUntil([&] { return h.tabTitles() == QStringList { "Library", "Old" }; }));
    // The second copy needs the same file name to count as a duplicate, so it is written to a
    // folder of its own.
    QDir().mkpath(QDir(testsupport::scratchDir()).filePath("newer"));
    const QString newer = writeEpub(QDir(testsupport::scratchDir()).filePath("newer/same.epub"), "New");
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(newer) });
    EXPECT_TRUE(waitUntil([&] {
        return h.tabTitles() == QStringList { "Library", "New" };
    })) << h.tabTitles().join(", ").toStdString();
    rescan();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "New" }));
}

// A copy the user chose not to make opens nothing.
TEST_F(Import, AnImportLeftUndoneOpensNothing)
{
    QDir().mkpath(folder);
    writeEpub(imported("kept.epub"), "Kept");
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    h.manager->importSideLoadedBooks({ QUrl::fromLocalFile(writeEpub(scratch("kept.epub"), "Other")) });
    // The new list contains the book that was kept, and even so no tab may open, since the import
    // was declined.
    rescan();
    EXPECT_EQ(h.tabTitles(), QStringList { "Library" });
}

// An import cut short (a crash, a kill) leaves its temporary copy; the next
// session removes it, and the books stay.
TEST(ImportLeftovers, UnfinishedImportsAreRemovedWhenTheSessionStarts)
{
    // Does not use the Import fixture, whose SetUp() starts the manager; the leftovers have to be
    // in place before that.
    Harness h;
    const QString folder = h.config->sideLoadFolderPath();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeEpub(QDir(folder).filePath("kept.epub"));
    // Temporary copies come in two forms, one with a short name of its own and one built from the
    // book's name. Both have to go.
    for (const QString& leftover : { QString(".import-0123456789abcdef0123456789abcdef.part"),
             QString(".kept.epub.0123456789abcdef0123456789abcdef.part") })
        writeEpub(QDir(folder).filePath(leftover));
    h.startManager(true);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "kept.epub" });
}

struct FrameCase {
    const char* name;
    // A width of 0 means that no frame was stored, and the test then leaves the settings empty.
    platform::Rect saved;
    int savedScreen;
    platform::Rect expected;
};

class FrameRestore : public ::testing::TestWithParam<FrameCase> { };

TEST_P(FrameRestore, FitsTheSavedFrameOnItsScreen)
{
    const FrameCase c = GetParam();
    // Each screen is a full frame followed by its visible part. The second screen lies to the
    // right of the first and above it, since y grows upwards. The list is set before the harness
    // exists, so everything it creates sees these screens.
    platform::Screen::setScreensForTesting(
        std::vector<platform::Screen> { { { 0, 0, 1440, 900 }, { 0, 0, 1440, 877 } },
            { { 1440, 900, 1920, 900 }, { 1440, 900, 1920, 900 } } });
    Harness h;
    auto entity = h.user->userStorageEntity();
    if (c.saved.width() > 0) {
        entity->setInt(c.savedScreen, "window-pos-screen");
        entity->setFloat(c.saved.minX(), "window-pos-minX");
        entity->setFloat(c.saved.minY(), "window-pos-minY");
        entity->setFloat(c.saved.width(), "window-pos-width");
        entity->setFloat(c.saved.height(), "window-pos-height");
    }
    // The library's first layout restores the frame.
    std::optional<platform::Rect> pushed;
    rx::DisposeBag bag;
    // The subscription is made in the callback of startManager(), so that the frame sent during
    // the start is not missed.
    h.startManager(false, [&](WindowManager& manager) {
        manager._windowScreenAndFrame.asObservable()
            .subscribe([&](const WindowManager::ScreenAndFrame& value) {
                // Keeps the first frame only; values without a frame and later changes are
                // skipped.
                if (!pushed && value.second)
                    pushed = value.second;
            })
            .disposed(bag);
    });
    EXPECT_TRUE(h.manager->windowSizeRestored);
    EXPECT_TRUE(h.manager->saveWindowResizes);
    ASSERT_TRUE(pushed.has_value()) << c.name;
    EXPECT_EQ(*pushed, c.expected) << c.name;
    // With the restore done, saving is switched on, so a new frame and its screen number reach the
    // store.
    h.manager->saveWindowFrame({ 1, platform::Rect(1500, 950, 900, 600) });
    EXPECT_EQ(entity->getFloat("window-pos-minX"), 1500);
    EXPECT_EQ(entity->getInt("window-pos-screen"), 1);
    platform::Screen::setScreensForTesting(std::nullopt);
}

// Without a stored frame the window takes 90 percent of the first screen, centred: 1296 x 810 at
// 72, 45. Otherwise the size is first cut to the screen and the position then moved inside it:
// 1000 high on the second screen becomes 900, and y drops from 950 to 900. A frame that touches no
// screen goes to the first one, whatever number was saved: x is limited to 1440 - 900 = 540 and y
// to 0.
INSTANTIATE_TEST_SUITE_P(Screens, FrameRestore,
    ::testing::Values(FrameCase { "first start", {}, 0, { 72, 45, 1296, 810 } },
        FrameCase { "too wide", { 100, 100, 2000, 600 }, 0, { 0, 100, 1440, 600 } },
        FrameCase { "left of the screen", { -100, 100, 1000, 600 }, 0, { 0, 100, 1000, 600 } },
        FrameCase { "secondary screen", { 1500, 950, 900, 700 }, 1, { 1500, 950, 900, 700 } },
        FrameCase { "tall on secondary", { 1500, 950, 900, 1000 }, 1, { 1500, 900, 900, 900 } },
        FrameCase { "missing screen", { 100, 100, 900, 600 }, 2, { 100, 100, 900, 600 } },
        // The top edge beyond the screen's: the frame moves down, its size kept.
        FrameCase { "above the top", { 100, 500, 900, 600 }, 0, { 100, 300, 900, 600 } },
        FrameCase { "too high", { 100, 100, 900, 1200 }, 0, { 100, 0, 900, 900 } },
        // Saved on screen 0 but standing on screen 1 (the screens were swapped).
        FrameCase { "on the other screen", { 1500, 950, 900, 600 }, 0, { 1500, 950, 900, 600 } },
        FrameCase { "off every screen", { 5000, -3000, 900, 600 }, 1, { 540, 0, 900, 600 } }));

TEST(FrameRestoreOnASmallScreen, TheWholeWindowFitsEvenBelowItsLeastSize)
{
    // 1440 x 900 pixels at scale factor 2.
    platform::Screen::setScreensForTesting(
        std::vector<platform::Screen> { { { 0, 0, 720, 450 }, { 0, 0, 720, 427 } } });
    Harness h;
    // The least size is larger than the screen in both directions, so the restore has to override
    // it for the window to fit.
    h.window.setMinSize({ 850, 500 });
    auto entity = h.user->userStorageEntity();
    entity->setInt(0, "window-pos-screen");
    entity->setFloat(100, "window-pos-minX");
    entity->setFloat(0, "window-pos-minY");
    entity->setFloat(1700, "window-pos-width");
    entity->setFloat(1000, "window-pos-height");
    h.startManager();
    ASSERT_TRUE(h.manager->windowSizeRestored);
    QCoreApplication::processEvents();
    // The limit is the full frame of 450, not the visible 427.
    EXPECT_EQ(h.window.frame().size, (platform::Size { 720, 450 }));
    platform::Screen::setScreensForTesting(std::nullopt);
}
