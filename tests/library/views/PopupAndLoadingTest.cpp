// The download-complete popup (a new book replaces the shown one; each
// closes 10 s after it showed), the loading screen and the empty-library
// screen with its one-book card.

#include "ViewsTestSupport.h"

#include "library/views/DownloadCompleteViewController.h"
#include "library/views/LoadingViewController.h"
#include "library/views/NullLibraryViewController.h"
#include "library/views/Storyboards.h"

#include "platform/Storyboard.h"

#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace viewstest;
using library::DownloadState;

namespace {

// Shared setting of the popup and screen tests. A test adds books to lib, publishes them, and
// hands the coordinator to a controller as its delegate, so that clicks come back as recorded
// strings. Members are destroyed in reverse order, so time is there before the library model is
// made and is still there when the model goes.
class PopupTest : public ::testing::Test {
protected:
    // The coordinator looks books up in its library pointer, which stays null until it is set
    // here; both then share the one model.
    void SetUp() override { coordinator->library = lib.model; }
    librarytest::VirtualTime time;
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
    ScriptedLibrary lib;
};

// Traced on the virtual clock: the first popup shows at 0 s and the second at 6 s. At 11 s the
// first one's limit of 10 s has passed and a popup is still up; at 16.1 s the second one's limit,
// 16 s, has passed too.
TEST_F(PopupTest, aNewDownloadReplacesThePopupAndEachClosesAfterTenSeconds)
{
    lib.add("a", "Atoms", true);
    lib.add("b", "Botany", true);
    lib.publish();
    library::DownloadCompleteViewController popup;
    popup.delegate = coordinator;
    popup.showPopup(lib.model_("a"), coverImage(Qt::darkRed, 60, 80));
    ASSERT_TRUE(popup.currentPopup());
    EXPECT_EQ(popup.messageLabel()->text(), "'Atoms' was successfully downloaded.");
    testsupport::saveScreenshot(popup.view(), "download-complete");
    time.advance(6);
    // A null image stands for a book without a cover; the popup must still show and carry the new
    // title.
    popup.showPopup(lib.model_("b"), QImage());
    EXPECT_EQ(popup.messageLabel()->text(), "'Botany' was successfully downloaded.");
    // The first popup's time is up, but the second one stays its own 10 s.
    time.advance(5);
    ASSERT_TRUE(popup.currentPopup());
    time.advance(5.1);
    EXPECT_FALSE(popup.currentPopup());

    popup.showPopup(lib.model_("a"), QImage());
    QTest::mouseClick(popup.openButton(), Qt::LeftButton);
    // take() returns what was recorded since the test began, so the single entry also shows that
    // replacing a popup and letting one time out recorded no call. Opening the book closes the
    // popup without waiting for its time.
    EXPECT_EQ(coordinator->take(), QStringList { "open:a" });
    EXPECT_FALSE(popup.currentPopup());
}

// The accessible name must come from somewhere other than the window title, since the title is
// required to stay empty. Setting a window title to satisfy a screen reader would break the last
// check.
TEST_F(PopupTest, aScreenReaderNamesThePopupsWindowByItsTitle)
{
    lib.add("a", "Atoms", true);
    lib.publish();
    library::DownloadCompleteViewController popup;
    popup.delegate = coordinator;
    popup.showPopup(lib.model_("a"), QImage());
    ASSERT_TRUE(popup.currentPopup());
    QWidget* window = popup.view()->window();
    ASSERT_TRUE(window->isVisible());
    // The top-level window is queried and not the popup's own view, because the window is what a
    // screen reader announces.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text(QAccessible::Name), "Book download completed");
    // Still without a title the window manager would show.
    EXPECT_TRUE(window->windowTitle().isEmpty());
}

// Two windows are needed to tell "first" from "active": the second is shown later and activated,
// yet the popup must line up with the first. The right edges differ, 20 + 600 against 200 + 400
// wide, and so do the tops, 30 against 150.
TEST_F(PopupTest, thePopupSitsAtTheFirstWindowsTopRightAndWaitsForAnOpenQuestion)
{
    lib.add("a", "Atoms", true);
    lib.publish();
    // The library window first, then another one in front of it.
    QWidget first;
    first.setGeometry(20, 30, 600, 400);
    first.show();
    QWidget second;
    second.setGeometry(200, 150, 400, 300);
    second.show();
    second.activateWindow();
    // Lets the show and activation events be handled, so the frame geometries read below belong to
    // windows that are really up.
    QApplication::processEvents();
    library::DownloadCompleteViewController popup;
    popup.delegate = coordinator;
    popup.showPopup(lib.model_("a"), QImage());
    ASSERT_TRUE(popup.currentPopup());
    // Frame geometry is compared on both sides, so a window manager's borders count for the popup
    // as well as for the window.
    const QRect shown = popup.view()->window()->frameGeometry();
    EXPECT_EQ(shown.topRight(), first.frameGeometry().topRight());
    testsupport::saveScreenshot(popup.view()->window(), "download-complete-placed");
    // Without this the popup from the first half would still be up, and the check that none shows
    // during the question would fail.
    popup.closePopup();

    // While a question is open the popup waits, then shows in the same place.
    QDialog question(&second);
    question.setModal(true);
    question.resize(300, 120);
    question.show();
    QApplication::processEvents();
    // The wait depends on an application-wide modal widget, so the test first makes sure that
    // there is one; otherwise the next check would prove nothing.
    ASSERT_TRUE(QApplication::activeModalWidget());
    popup.showPopup(lib.model_("a"), QImage());
    time.advance(1);
    EXPECT_FALSE(popup.currentPopup()) << "the popup showed over a question";
    question.close();
    // After the question closes the popup may take up to questionRetryDelay to appear. The extra
    // 0.05 s puts the check just past that moment and not right on it.
    time.advance(library::DownloadCompleteViewController::questionRetryDelay + 0.05);
    ASSERT_TRUE(popup.currentPopup());
    EXPECT_EQ(popup.view()->window()->frameGeometry().topRight(), first.frameGeometry().topRight());
}

// The 10 s must count from the moment the popup appears and not from showPopup(). It is held back
// for 9 s here; counted from the call, it would have about 1 s left and be gone at the check made
// 9 s after it appeared.
TEST_F(PopupTest, aPopupKeptBackByAQuestionStaysItsTenSecondsOnceShown)
{
    lib.add("a", "Atoms", true);
    lib.publish();
    QWidget window;
    window.setGeometry(20, 30, 600, 400);
    window.show();
    QDialog question(&window);
    question.setModal(true);
    question.show();
    QApplication::processEvents();
    library::DownloadCompleteViewController popup;
    popup.delegate = coordinator;
    popup.showPopup(lib.model_("a"), QImage());
    time.advance(9);
    EXPECT_FALSE(popup.currentPopup());
    question.close();
    time.advance(library::DownloadCompleteViewController::questionRetryDelay + 0.05);
    ASSERT_TRUE(popup.currentPopup());
    time.advance(9);
    EXPECT_TRUE(popup.currentPopup()) << "the popup went before its 10 s had passed";
    // Together with the 9 s before, this makes at least 10.5 s on show, which is past the limit.
    time.advance(1.5);
    EXPECT_FALSE(popup.currentPopup());
}

// Run by the test below in a program of its own on a screen of scale 2.
TEST_F(PopupTest, atScaleTwoTheCoverIsDrawnInTheScreensPixels)
{
    // The scale is fixed when the application starts, so in a run at another scale this test can
    // only step aside.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != "2")
        GTEST_SKIP() << "runs at scale 2 only";
    lib.add("a", "Atoms", true);
    lib.publish();
    library::DownloadCompleteViewController popup;
    popup.delegate = coordinator;
    // The source is larger than the 240 by 320 pixels needed, so a sharp result is possible
    // without enlarging it.
    popup.showPopup(lib.model_("a"), coverImage(Qt::darkRed, 600, 800));
    ASSERT_TRUE(popup.currentPopup());
    QLabel* cover = popup.coverLabel();
    ASSERT_DOUBLE_EQ(cover->devicePixelRatioF(), 2.0);
    const QPixmap shown = cover->pixmap();
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 2.0);
    // The label's size in layout units is 120 by 160, a fifth of the source each way with its 3:4
    // shape kept. At a ratio of 2 that needs 240 by 320 real pixels; a pixmap of 120 by 160 would
    // take the same space but look blurred.
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(120, 160));
    EXPECT_EQ(shown.size(), QSize(240, 320));
}

// Starts this same test program again with the scale set in its environment, because Qt reads
// QT_SCALE_FACTOR at start-up and a running application can't switch to it.
TEST(PopupAtScale, theCoverIsSharpOnAScreenOfScaleTwo)
{
    // When the whole program already runs at scale 2 the test above does its work directly, and no
    // child is needed.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2")
        GTEST_SKIP() << "the child itself";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(env);
    // Both output channels are read as one, so a failure message below holds whatever the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter is a plain string that the compiler can't check: it must change together with the
    // name of the fixture or the test.
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=PopupTest.atScaleTwoTheCoverIsDrawnInTheScreensPixels" });
    // False when the child could not be started as well as when it runs longer than 60 s.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also ends with exit code 0, so the code alone would not show that the check
    // at scale 2 really ran.
    EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
}

TEST_F(PopupTest, theLoadingScreenShowsItsTexts)
{
    library::LoadingViewController loading;
    loading.setMessage("Retrieving Library Information...", "Processing 3 books...");
    loading.view()->resize(800, 600);
    loading.view()->show();
    EXPECT_EQ(loading.detailsLabel()->text(), "Processing 3 books...");
    testsupport::saveScreenshot(loading.view(), "library-loading");
}

TEST_F(PopupTest, theRecentBooksAssignmentCountIsReadableOnItsCircle)
{
    auto book = lib.add("a", "Atoms of the World", true);
    book->cover = coverImage(Qt::darkGreen);
    lib.publish();
    library::NullLibraryViewController screen;
    screen.delegate = coordinator;
    screen.view()->resize(1100, 750);
    screen.view()->show();
    // The count is set before configure(), so it is in place when the card is filled.
    screen.bookUnarchivedAssignmentsCount = 3;
    screen.configure(lib.model_("a"));
    // The cover arrives later than configure() returns, so events are pumped until the button has
    // an image.
    ASSERT_TRUE(time.pump([&] { return !screen.recentBookCoverButton()->image().isNull(); }));
    QWidget* badge = screen.recentBookAssignmentsButton();
    ASSERT_FALSE(badge->isHidden());
    const QImage drawn = badge->grab().toImage();
    testsupport::saveScreenshot(badge, "recent-book-assignments-badge");
    // The circle's colour fills the middle of the badge around the digit; the
    // digit is drawn in another, clearly different colour.
    const QColor circle = drawn.pixelColor(drawn.width() / 2, 4 + (drawn.height() - 8) / 6);
    int digit = 0;
    // Searches the middle half of the badge in both directions, so the corners outside the circle
    // can't be counted as part of the digit.
    for (int y = drawn.height() / 4; y < drawn.height() * 3 / 4; ++y)
        for (int x = drawn.width() / 4; x < drawn.width() * 3 / 4; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // The purple has a lightness of about 97 out of 255, so a pixel counts when it is
            // above about 177 or below about 17. Slightly blended edge pixels stay out.
            if (std::abs(c.lightness() - circle.lightness()) > 80)
                ++digit;
        }
    EXPECT_EQ(circle.name(), QColor("#684182").name()) << "the circle is the badge's purple";
    EXPECT_GT(digit, 10) << "the count does not stand out from its circle";
}

// Follows one screen through its states: the welcome before configure(), the card of a book in the
// cloud, the changes of download state, and at last the cancel question with its possible
// outcomes.
TEST_F(PopupTest, theEmptyLibraryScreenWelcomesOrShowsItsOneBook)
{
    auto book = lib.add("a", "Atoms of the World");
    book->cover = coverImage(Qt::darkGreen);
    lib.publish();
    auto model = lib.model_("a");
    library::NullLibraryViewController screen;
    screen.delegate = coordinator;
    screen.view()->resize(1100, 750);
    screen.view()->show();
    EXPECT_FALSE(screen.welcomeLabel()->isHidden());
    EXPECT_EQ(screen.welcomeLabel()->text(), "Start building your library!");
    EXPECT_TRUE(screen.card()->isHidden());
    testsupport::saveScreenshot(screen.view(), "empty-library-welcome");

    screen.bookUnarchivedAssignmentsCount = 3;
    screen.configure(model);
    ASSERT_TRUE(time.pump([&] { return !screen.recentBookCoverButton()->image().isNull(); }));
    EXPECT_TRUE(screen.welcomeLabel()->isHidden());
    EXPECT_EQ(screen.continueString(), "Download Book");
    EXPECT_EQ(screen.continueReadingButton()->text(), "Download Book");
    EXPECT_EQ(screen.recentBookAssignmentsButton()->text(), "3");
    EXPECT_EQ(screen.recentBookCoverButton()->toolTip(), "Download book Atoms of the World");
    testsupport::saveScreenshot(screen.view(), "empty-library-cloud");

    // ring tells whether the download button is expected to be visible in that state.
    struct Step {
        DownloadState state;
        bool ring;
        QString continueText;
    };
    // The last row returns the book to the cloud, which is the state the click after the loop
    // starts from.
    const std::vector<Step> steps {
        { DownloadState::downloadPending, true, "Download Book" },
        { DownloadState::downloadActive, true, "Download Book" },
        { DownloadState::bookOnDevice, false, "Continue Reading" },
        { DownloadState::bookInCloud, false, "Download Book" },
    };
    for (const auto& s : steps) {
        // The state is pushed straight into the view model, so no real download runs. Advancing by
        // 0 then lets the screen react without moving the clock.
        model->_downloadState.accept(s.state);
        time.advance(0);
        EXPECT_EQ(!screen.downloadButton()->isHidden(), s.ring) << library::nameOf(s.state).toStdString();
        EXPECT_EQ(screen.continueReadingButton()->text(), s.continueText)
            << library::nameOf(s.state).toStdString();
        if (s.state == DownloadState::downloadActive) {
            model->_downloadProgress.accept(0.5f);
            time.advance(0.3);
            testsupport::saveScreenshot(screen.view(), "empty-library-downloading");
        }
    }
    QTest::mouseClick(screen.continueReadingButton(), Qt::LeftButton);
    // The final 0 is askFirst as false: this button asks for the book without a question first.
    // The recorder starts no download here, as startsDownloads is off.
    EXPECT_EQ(coordinator->take(), QStringList { "downloadOrOpen:a:0" });
    // "No" keeps the download; "Yes" removes only what still arrives.
    model->_downloadState.accept(DownloadState::downloadActive);
    time.advance(0);
    coordinator->confirmAnswer = false;
    QTest::mouseClick(screen.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(book->deletions, 0);
    EXPECT_FALSE(screen.downloadButton()->isHidden());
    coordinator->confirmAnswer = true;
    // The download finishes while the question is open. A "Yes" given after that must not delete
    // the book that is now complete, so the state has to be looked at again once the answer is in.
    coordinator->duringQuestion = [&] { model->_downloadState.accept(DownloadState::bookOnDevice); };
    QTest::mouseClick(screen.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(book->deletions, 0);
    // Left in place, the hook would finish the next download during its question too, and the
    // deletion expected below would not happen.
    coordinator->duringQuestion = nullptr;
    model->_downloadState.accept(DownloadState::downloadActive);
    time.advance(0);
    QTest::mouseClick(screen.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(book->deletions, 1);
    EXPECT_TRUE(screen.downloadButton()->isHidden());
}

} // namespace

namespace {

TEST(LibraryStoryboard, theScreensAreMadeByTheirIdentifiers)
{
    // The identifiers can be resolved once the scenes are registered, so this comes before the
    // first instantiateController().
    library::registerStoryboardScenes();
    const QStringList identifiers { "LibraryContainerViewController", "LibraryViewController",
        "CurrentDownloadsViewController", "DownloadCompleteViewController", "LoadingViewController",
        "NullLibraryViewController", "DrillDownViewController", "LibraryWebViewController",
        "BooksAndAssignmentsViewController", "LibrarySearchResultsViewController",
        "AssignmentsDrillDownViewController" };
    for (const QString& identifier : identifiers) {
        // The test owns what the storyboard makes, and each controller is destroyed before the
        // next one is made.
        std::unique_ptr<platform::ViewController> made(
            platform::Storyboard("Library").instantiateController(identifier));
        ASSERT_TRUE(made) << identifier.toStdString();
        // The meta-object gives the name of the real class with its namespace, such as
        // library::LoadingViewController, so a controller registered under the wrong identifier is
        // found.
        EXPECT_EQ(QString(made->metaObject()->className()), "library::" + identifier);
    }
}

} // namespace
