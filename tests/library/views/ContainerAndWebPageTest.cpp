// The Library tab container (tabs by the user's flags and the library's
// size, offline clicks, the info panel's slide) and the Classes and Explore
// page (its message links).

#include "ViewsTestSupport.h"

#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibraryViewController.h"
#include "library/views/LibraryWebViewController.h"

#include "platform/WebView.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

#include <utility>

using namespace viewstest;
using library::LibraryContainerViewController;
using library::LibraryWebViewController;

namespace {

// Drives the tabbed library container and the message-reading web page under virtual time, with
// test doubles at their edges. The container tests set flags on a recording coordinator, call the
// container or click its tabs, and compare the recorded calls with the widgets' state. The web
// page tests send an address through the model, feed navigations to a scripted web view and read
// which book addresses reach the opener. Delayed work waits for the test to advance the clock, so
// timing can be checked at exact moments.
class ContainerTest : public ::testing::Test {
protected:
    librarytest::VirtualTime time;
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
};

TEST_F(ContainerTest, tabsFollowTheFlagsAndTheLibrarysSize)
{
    struct Case {
        bool classes;
        bool explore;
        bool empty;
        QStringList shown;
        int selected;
        int top;
        QStringList calls;
    };
    // The buttons are filled from the left, so Explore is the third tab beside Classes but the
    // second without it. With a flag on, an empty library opens on the last tab shown. With both
    // off, the bar takes no height and the coordinator gets no call.
    const std::vector<Case> cases {
        { false, false, false, {}, 1, 0, {} },
        { false, false, true, {}, 1, 0, {} },
        { true, false, false, { "My Library", "Classes" }, 1, 44, { "showLibraryTab" } },
        { false, true, false, { "My Library", "Explore" }, 1, 44, { "showLibraryTab" } },
        { true, true, false, { "My Library", "Classes", "Explore" }, 1, 44, { "showLibraryTab" } },
        { true, true, true, { "My Library", "Classes", "Explore" }, 3, 44, { "showExplore" } },
        { true, false, true, { "My Library", "Classes" }, 2, 44, { "showClasses" } },
        { false, true, true, { "My Library", "Explore" }, 2, 44, { "showExplore" } },
    };
    for (const auto& k : cases) {
        LibraryContainerViewController container;
        container.delegate = coordinator;
        container.view()->resize(900, 600);
        coordinator->classes = k.classes;
        coordinator->explore = k.explore;
        coordinator->take();
        container.setupTabButtons(k.empty);
        QStringList shown;
        // isHidden reads a button's own flag. isVisible would be false for all three here, because
        // the container's view is not shown.
        for (auto* tab : { container.tabButton1(), container.tabButton2(), container.tabButton3() })
            if (!tab->isHidden())
                shown << tab->text();
        const std::string name
            = std::to_string(k.classes) + std::to_string(k.explore) + std::to_string(k.empty);
        EXPECT_EQ(shown, k.shown) << name;
        EXPECT_EQ(container.mainViewTop(), k.top) << name;
        EXPECT_EQ(coordinator->take(), k.calls) << name;
        QPushButton* selected = k.selected == 1 ? container.tabButton1()
            : k.selected == 2                   ? container.tabButton2()
                                                : container.tabButton3();
        EXPECT_EQ(container.lastButton(), selected) << name;
        // With both flags off no tab shows, yet the first button still counts as selected, so the
        // help expected is "Tab 1 of 0, selected".
        EXPECT_EQ(platform::Accessibility::help(selected),
            QString("Tab %1 of %2, selected").arg(k.selected).arg(std::max<qsizetype>(shown.size(), 0)))
            << name;
    }
}

// After a sign-out and a sign-in, the new library shows in the sign-in
// window's size, and its first layout restores the window's frame: the
// library is laid out at the window's new size, not at the old one.
TEST_F(ContainerTest, aLibraryWhoseFirstLayoutGrowsTheWindowIsLaidOutAtTheNewSize)
{
    platform::Window window;
    // Both owned by the window: the container holds the library.
    auto* container = new LibraryContainerViewController;
    container->delegate = coordinator;
    window.setContentViewController(container);
    window.resize(850, 531);
    auto* library = new library::LibraryViewController;
    library->delegate = coordinator;
    library->view();
    bool restored = false;
    coordinator->onLibraryViewDidLayout = [&] {
        // The resize below can cause another layout and so call this again. exchange returns the
        // old value, false the first time and true after that, so the window grows once.
        if (std::exchange(restored, true))
            return;
        window.resize(1296, 741);
    };
    container->transition(library);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(restored);
    ASSERT_EQ(window.width(), 1296);
    auto* toolbar = library->view()->findChild<QWidget*>(QStringLiteral("libraryToolbar"));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(library->view()->width(), 1296);
    EXPECT_EQ(toolbar->width(), 1296);
    auto* refresh = library->view()->findChild<QWidget*>(QStringLiteral("refreshView"));
    ASSERT_TRUE(refresh);
    // 1296 - 420 is 876; a position still worked out from the old width of 850 would be 430.
    EXPECT_EQ(refresh->x(), 1296 - 420) << "Update Library stands at the right, clear of the search field";
    testsupport::saveScreenshot(&window, QStringLiteral("library-after-frame-restore"));
    // The callback refers to locals of this test, while the coordinator belongs to the fixture and
    // outlives them.
    coordinator->onLibraryViewDidLayout = nullptr;
    window.setContentViewController(nullptr);
}

TEST_F(ContainerTest, tabClicksShowTheirPageOrFallBackToTheLibraryOffline)
{
    LibraryContainerViewController container;
    container.delegate = coordinator;
    container.view()->resize(900, 600);
    coordinator->classes = true;
    coordinator->explore = true;
    container.setupTabButtons(false);
    // Drops the showLibraryTab call recorded by the setup, so that the comparison below sees the
    // clicks alone.
    coordinator->take();
    QTest::mouseClick(container.tabButton2(), Qt::LeftButton);
    QTest::mouseClick(container.tabButton3(), Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), (QStringList { "showClasses", "showExplore" }));
    EXPECT_EQ(container.lastButton(), container.tabButton3());
    coordinator->offline = true;
    QTest::mouseClick(container.tabButton2(), Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), (QStringList { "offline:Classes", "showLibraryTab" }));
    EXPECT_EQ(container.lastButton(), container.tabButton1());
    EXPECT_TRUE(container.tabButton1()->isChecked());
    // The third tab was the selected one before the offline click on the second, so it has to lose
    // its check mark too.
    EXPECT_FALSE(container.tabButton3()->isChecked());
    container.view()->show();
    testsupport::saveScreenshot(container.view(), "library-tabs");
}

TEST_F(ContainerTest, theInfoPanelSlidesInAndItsCompletionRunsAtTheEnd)
{
    platform::Window window;
    auto* container = new LibraryContainerViewController;
    container->delegate = coordinator;
    window.setContentViewController(container);
    window.resize(1000, 700);
    window.show();
    auto* screen = new platform::ViewController;
    container->embed(screen);
    EXPECT_EQ(container->current(), screen);
    auto* panel = new platform::ViewController;
    bool done = false;
    container->showInfoPanel(panel, [&] { done = true; });
    // The slide is looked at after 0.25 s and after 0.65 s: the completion must still be waiting
    // at the first and have run by the second.
    time.advance(0.25);
    EXPECT_FALSE(done);
    const int halfway = panel->view()->x();
    // With a main view 1000 wide, x has to be above 580 here: the panel is still coming in from
    // the right.
    EXPECT_GT(halfway, container->mainView()->width() - 420);
    time.advance(0.4);
    EXPECT_TRUE(done);
    // QRect::right() is left + width - 1, hence the 1 added to get the real edge.
    EXPECT_EQ(panel->view()->geometry().right() + 1, container->mainView()->width());
    container->hideInfoPanel();
    EXPECT_TRUE(panel->view()->isHidden());
    EXPECT_EQ(container->current(), screen);
    delete panel;
}

// --- the library page -------------------------------------------------------------

class WebPageTest : public ::testing::Test {
protected:
    class Opener : public shell::AppCoordinatorProtocol {
    public:
        bool open(const QUrl& url) override
        {
            opened << url.toString();
            return true;
        }
        QStringList opened;
    };

    // The opener and the model are set before view() is called, and the address is sent after it.
    // Advancing by zero runs what is due now, which leaves one load request as the starting point.
    void SetUp() override
    {
        model = library::LibraryWebViewModel::make(
            library::LibraryWebViewModel::Kind::explore, nullptr, std::nullopt, "qzk");
        page.appCoordDelegate = opener;
        page.setViewModel(model);
        page.view();
        model->_urls.onNext(QUrl("https://service.example.org/explore?token=secret"));
        time.advance(0);
    }

    // The cast is unchecked, so it holds only while the page is built with a scripted web view.
    platform::ScriptedWebView* web() const { return static_cast<platform::ScriptedWebView*>(page.webView()); }
    static QUrl message(const QString& json)
    {
        // Encoding turns braces, quotes and colons into plain ASCII, {" into %7B%22 for example,
        // so the JSON passes through QUrl as one path.
        return QUrl("emitmessage:///" + QString::fromLatin1(QUrl::toPercentEncoding(json)));
    }

    librarytest::VirtualTime time;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<library::LibraryWebViewModel> model;
    // Declared last and so destroyed first, while the model, the opener and the clock still exist.
    LibraryWebViewController page;
};

TEST_F(WebPageTest, messagesAreReadOnlyFromTheMainFrameOfThePageAndNeverLoad)
{
    ASSERT_EQ(web()->requests().size(), 1u);
    EXPECT_EQ(web()->requests().front().timeout, 60);
    struct Case {
        QUrl url;
        bool mainFrame;
        bool allowed;
        bool opens;
    };
    // The first two cases differ in the frame alone. The next ones break the message: no isbn, a
    // number for it, an array, bad JSON. The form with a single colon and no slashes is accepted
    // as well. Web addresses load in either frame, while the file, qzk and javascript ones are
    // refused even in the main frame.
    const std::vector<Case> cases {
        { message(R"({"message":"open:book","isbn":"9781000000058"})"), true, false, true },
        { message(R"({"message":"open:book","isbn":"9781000000058"})"), false, false, false },
        { message(R"({"message":"open:book"})"), true, false, false },
        { message(R"({"message":"open:book","isbn":5})"), true, false, false },
        { message(R"(["open:book"])"), true, false, false },
        { QUrl("emitmessage:///%7Bnot%20json"), true, false, false },
        { QUrl("emitmessage:%7B%22message%22%3A%22open%3Abook%22%2C%22isbn%22%3A%22777%22%7D"), true, false,
            true },
        { message(R"({"message":"something:else"})"), true, false, false },
        { QUrl("https://service.example.org/explore/more"), true, true, false },
        { QUrl("https://elsewhere.example.com/"), false, true, false },
        { QUrl("file:///etc/passwd"), true, false, false },
        { QUrl("qzk://book/123"), true, false, false },
        { QUrl("javascript:alert(1)"), true, false, false },
    };
    for (const auto& k : cases) {
        opener->opened.clear();
        // Each case starts on the page itself.
        web()->navigate(QUrl("https://service.example.org/explore"));
        EXPECT_EQ(web()->navigate(k.url, k.mainFrame), k.allowed) << k.url.toString().toStdString();
        // Longer than the delay before a book opens. Without the wait, the cases that expect no
        // opening would pass too early, and a late one would be counted in the next case.
        time.advance(1.1);
        EXPECT_EQ(opener->opened.size(), k.opens ? 1 : 0) << k.url.toString().toStdString();
    }
}

TEST_F(WebPageTest, bookRequestsAreDebouncedAndSignOutDropsThePendingOne)
{
    web()->navigate(message(R"({"message":"open:book","isbn":"111"})"));
    time.advance(0.5);
    web()->navigate(message(R"({"message":"open:book","isbn":"222"})"));
    time.advance(0.9);
    // 1.4 s after 111 and 0.9 s after 222: the first request would have opened by now had the
    // second not replaced it. At 1.1 s after 222 it is the second that opens.
    EXPECT_TRUE(opener->opened.isEmpty());
    time.advance(0.2);
    EXPECT_EQ(opener->opened, QStringList { "qzk://book/222" });

    opener->opened.clear();
    web()->navigate(message(R"({"message":"open:book","isbn":"333"})"));
    time.advance(0.4);
    // Counted after the book message and before the sign-out, so the one extra load below belongs
    // to the sign-out.
    const auto loads = web()->requests().size();
    web()->navigate(message(R"({"message":"user:signout"})"));
    time.advance(2);
    EXPECT_TRUE(opener->opened.isEmpty());
    // The page loads again from the model's address.
    EXPECT_EQ(web()->requests().size(), loads + 1);
    web()->navigate(message(R"({"message":"open:book","isbn":"444"})"));
    time.advance(1.1);
    EXPECT_EQ(opener->opened, QStringList { "qzk://book/444" });
}

TEST_F(WebPageTest, addressesAreLoggedWithoutTheirQuery)
{
    // The fragment goes along with the query, and the next check shows that a user name and
    // password are dropped as well.
    EXPECT_EQ(LibraryWebViewController::loggable(QUrl("https://a.example/p?token=secret#x")),
        "https://a.example/p");
    EXPECT_EQ(LibraryWebViewController::loggable(QUrl("https://user:pw@a.example/p")), "https://a.example/p");
    page.view()->resize(800, 600);
    page.view()->show();
    testsupport::saveScreenshot(page.view(), "explore-page");
}

} // namespace
