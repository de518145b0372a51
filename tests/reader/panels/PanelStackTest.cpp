/*
 * Tests the stack that slides panel pages over each other and the pane that puts a header,
 * content, footer and spinner on one page. The stack tests push, pop and set roots with named
 * pages, then compare the stack's items with the controllers attached to it and with the depths it
 * reported. The pane tests embed views of known size and check the resulting geometry, visibility
 * and colours. Both fixtures install a test scheduler as the main clock, so animations and the
 * spinner move only when a test advances it.
 */
#include "PanelTestSupport.h"

#include "popups/Headers.h"
#include "popups/SearchHeader.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "reader/panels/Storyboards.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"

#include "toolkit/images/ImageViews.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/StoryboardInstantiation.h"
#include <QLabel>

using namespace panels;

namespace {

// A controller with a name for the order checks and a plain view of known size and colour. The
// size matters to the pane, which takes header and footer heights from it, and the layer colour is
// the one the pane's container is expected to adopt.
class Page : public platform::ViewController {
public:
    explicit Page(QString name, QSize size = QSize(336, 100))
        : name_(std::move(name))
        , size_(size)
    {
    }
    QString name() const { return name_; }

protected:
    void loadView() override
    {
        auto* v = new toolkit::ColorView;
        v->resize(size_);
        v->setWantsLayer(true);
        v->layer()->setBackgroundColor(QColor("#EAF7FC"));
        setView(v);
    }

private:
    QString name_;
    QSize size_;
};

class PanelStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scheduler goes in before the stack is created, so the stack's animations run on
        // virtual time from the start.
        platform::MainClock::install(&scheduler);
        registerStoryboardScenes();
        stack = toolkit::instantiateController<PanelViewController2>(platform::Storyboard::named("Panels"));
        stack->view()->resize(336, 500);
        stack->panelPopped().subscribe([this](int depth) { popped.push_back(depth); }).disposed(bag);
        // panelPopped replays its last depth to a new subscriber, so the list is emptied after
        // subscribing.
        popped.clear();
        for (const char* name : { "A", "B", "C", "D" })
            pages.push_back(new Page(name));
    }
    void TearDown() override
    {
        // Subscriptions go first, because their callbacks write into this fixture, then the stack,
        // then the pages. The clock is uninstalled last, while nothing built on it is left.
        bag = rx::DisposeBag();
        delete stack;
        for (auto& page : pages)
            delete page.data();
        platform::MainClock::install(nullptr);
    }

    // The names in the stack's own list, bottom page first. Covered pages are still in it, which
    // is the difference from children().
    QStringList stacked() const
    {
        QStringList names;
        for (const auto& page : stack->panelStack.items)
            names << static_cast<Page*>(page.data())->name();
        return names;
    }
    // The names of the controllers attached to the stack. After a finished push or pop this is
    // just the visible page, however deep the stack is.
    QStringList children() const
    {
        QStringList names;
        for (auto* child : stack->childControllers())
            names << static_cast<Page*>(child)->name();
        return names;
    }
    Page* page(int i) const { return static_cast<Page*>(pages[std::size_t(i)].data()); }

    rx::TestScheduler scheduler;
    PanelViewController2* stack = nullptr;
    // QPointers turn null when a page is deleted elsewhere, so TearDown's delete of such an entry
    // does nothing.
    std::vector<QPointer<platform::ViewController>> pages;
    std::vector<int> popped;
    rx::DisposeBag bag;
};

TEST_F(PanelStack, APushOntoAnEmptyStackIsTheRoot)
{
    stack->push(page(0), true);
    // Animation was asked for, but with no page to slide over the first one is placed at once.
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_EQ(stacked(), QStringList { "A" });
    EXPECT_EQ(children(), QStringList { "A" });
    EXPECT_EQ(page(0)->view()->parentWidget(), stack->view());
    // The page was created 100 high and is stretched to the full 336 by 500 of the stack.
    EXPECT_EQ(page(0)->view()->geometry(), QRect(0, 0, 336, 500));
}

TEST_F(PanelStack, APushSlidesInFromTheRightAndReleasesTheCoveredPage)
{
    stack->setRoot(page(0));
    stack->push(page(1), true);
    EXPECT_EQ(stacked(), (QStringList { "A", "B" })) << "the items change at once";
    EXPECT_TRUE(stack->isAnimating());
    // The new page starts just outside the right edge, at x = 336, the width of the stack.
    EXPECT_EQ(page(1)->view()->x(), 336);
    // After 250 the slide is under way and after 550 it is over. A change of its duration has to
    // stay between these two, or the checks on either side fail.
    scheduler.advanceBy(250);
    EXPECT_GT(page(1)->view()->x(), 0);
    EXPECT_LT(page(1)->view()->x(), 336);
    // The covered page moves out to the left at the same time.
    EXPECT_LT(page(0)->view()->x(), 0);
    scheduler.advanceBy(300);
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_EQ(page(1)->view()->pos(), QPoint(0, 0));
    // Once covered, page A loses its parent widget and is no longer a child controller, yet it
    // stays in the stack's items so that a pop can bring it back.
    EXPECT_EQ(page(0)->view()->parentWidget(), nullptr);
    EXPECT_EQ(children(), QStringList { "B" });
    EXPECT_TRUE(popped.empty());
}

TEST_F(PanelStack, PopsEmitTheDepthBeforeEachPop)
{
    stack->setRoot(page(0));
    stack->push(page(1), false);
    stack->push(page(2), false);
    EXPECT_EQ(children(), QStringList { "C" });
    // pop returns true as long as it removed a page, so the loop ends at the root. It reports 3
    // when C goes and 2 when B goes, the depth before each removal.
    while (stack->pop(false)) { }
    EXPECT_EQ(popped, (std::vector<int> { 3, 2 }));
    EXPECT_EQ(stacked(), QStringList { "A" });
    EXPECT_EQ(children(), QStringList { "A" });
    EXPECT_EQ(page(0)->view()->pos(), QPoint(0, 0));
    EXPECT_FALSE(stack->pop(false)) << "one page cannot be popped";
    EXPECT_EQ(popped.size(), 2u);
}

TEST_F(PanelStack, AnAnimatedPopSlidesThePageBelowBackFromTheLeft)
{
    stack->setRoot(page(0));
    stack->push(page(1), false);
    EXPECT_TRUE(stack->pop(true));
    EXPECT_EQ(popped, (std::vector<int> { 2 }));
    // The page below comes back from where a push would have sent it, one full width to the left.
    EXPECT_EQ(page(0)->view()->x(), -336);
    scheduler.advanceBy(600);
    EXPECT_EQ(page(0)->view()->pos(), QPoint(0, 0));
    EXPECT_EQ(page(1)->view()->parentWidget(), nullptr);
    EXPECT_EQ(children(), QStringList { "A" });
}

// What pushing one more page onto A, B, C must leave behind; pushed is an index into the fixture's
// pages, where 0 is A.
struct PushCase {
    const char* name;
    int pushed;
    QStringList stackAfter;
    std::vector<int> poppedAfter;
};

class PushingAgain : public PanelStack, public ::testing::WithParamInterface<PushCase> { };

TEST_P(PushingAgain, NoPageIsStackedTwice)
{
    stack->setRoot(page(0));
    stack->push(page(1), false);
    stack->push(page(2), false);
    // Pushing a page that is already stacked pops down to it instead of adding it again. Pushing B
    // onto A, B, C removes C and reports 3; pushing A removes C and B and reports 3, 2; pushing
    // the visible C does nothing.
    stack->push(page(GetParam().pushed), false);
    EXPECT_EQ(stacked(), GetParam().stackAfter);
    EXPECT_EQ(popped, GetParam().poppedAfter);
    // Whichever way the page came to the top, it is the one attached child.
    EXPECT_EQ(stack->childControllers().size(), 1);
    EXPECT_EQ(stack->visiblePage(), page(GetParam().pushed));
}

INSTANTIATE_TEST_SUITE_P(Pages, PushingAgain,
    ::testing::Values(PushCase { "visiblePage", 2, { "A", "B", "C" }, {} },
        PushCase { "deeperPage", 1, { "A", "B" }, { 3 } }, PushCase { "rootPage", 0, { "A" }, { 3, 2 } },
        PushCase { "newPage", 3, { "A", "B", "C", "D" }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelStack, SetRootKeepsTheFirstPageBelowTheNewOne)
{
    stack->setRoot(page(0));
    stack->push(page(1), false);
    stack->push(page(2), false);
    // On a stack that already has pages, setRoot pops down to the first page and puts the new one
    // on top of it. A, B, C with D thus becomes A, D after the depths 3 and 2, and one more pop
    // leads back to A.
    stack->setRoot(page(3));
    EXPECT_EQ(stacked(), (QStringList { "A", "D" }));
    EXPECT_EQ(popped, (std::vector<int> { 3, 2 }));
    EXPECT_TRUE(stack->pop(false));
    EXPECT_EQ(stacked(), QStringList { "A" });
}

TEST_F(PanelStack, ANewSubscriberHearsTheLastDepth)
{
    stack->setRoot(page(0));
    stack->push(page(1), false);
    stack->pop(false);
    std::vector<int> late;
    stack->panelPopped().subscribe([&](int depth) { late.push_back(depth); }).disposed(bag);
    // The pop happened before this subscription, so the 2 heard here is the replayed value.
    EXPECT_EQ(late, (std::vector<int> { 2 }));
}

TEST_F(PanelStack, EscapeInThePanelIsReported)
{
    stack->setRoot(page(0));
    std::vector<bool> escapes;
    stack->escapedEntered().subscribe([&](bool e) { escapes.push_back(e); }).disposed(bag);
    QTest::keyClick(page(0)->view(), Qt::Key_Escape);
    // The first false is the value the relay holds on subscription; the key press adds the true.
    EXPECT_EQ(escapes, (std::vector<bool> { false, true }));
}

// The panel page.

class PanelPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is installed before the pane is created, because a new pane's spinner is
        // already turning on it.
        platform::MainClock::install(&scheduler);
        registerStoryboardScenes();
        pane = toolkit::instantiateController<PanelPaneViewController>(platform::Storyboard::named("Panels"));
        pane->view()->resize(336, 500);
        pane->view()->show();
    }
    void TearDown() override
    {
        delete pane;
        platform::MainClock::install(nullptr);
    }

    rx::TestScheduler scheduler;
    PanelPaneViewController* pane = nullptr;
};

TEST_F(PanelPage, ANewPageShowsOnlyItsTurningSpinner)
{
    EXPECT_FALSE(pane->loadingView->isHidden());
    EXPECT_TRUE(pane->headerView->isHidden());
    EXPECT_TRUE(pane->contentView->isHidden());
    EXPECT_TRUE(pane->footerView->isHidden());
    EXPECT_EQ(pane->headerHeightConstraint, 0);
    EXPECT_EQ(pane->loadingImageView->toolTip(), "Please Wait...");
    ASSERT_TRUE(pane->spinner);
    EXPECT_TRUE(pane->spinner->isTimerValid());
    const double before = pane->spinner->overlayProgressDegrees;
    pane->showLoading(true);
    // showLoading(true) on a running spinner must not restart it, or repeated calls would make it
    // jump back.
    EXPECT_EQ(pane->spinner->overlayProgressDegrees, before) << "a turning spinner is left alone";
    scheduler.advanceBy(50);
    // The progress counts down as it turns, hence the less-than.
    EXPECT_LT(pane->spinner->overlayProgressDegrees, before);
    pane->view()->show();
    testsupport::saveScreenshot(pane->view(), "panel-page-loading");
    pane->showLoading(false);
    EXPECT_TRUE(pane->loadingView->isHidden());
    EXPECT_FALSE(pane->spinner->isTimerValid());
    EXPECT_TRUE(pane->contentView->isHidden()) << "a container that never got a controller stays hidden";
}

TEST_F(PanelPage, ADrillInPagesBackChevronLeavesItsTitleClear)
{
    // A drill-in page of the contents: the back chevron, then the entry's
    // title; the chevron's focus ring stays clear of the title's first letter.
    auto* header = new popups::HeaderWithBackViewController();
    header->setup(QColor("#007FAD"),
        toolkit::AttributedString { QStringLiteral("Chapter 1: What Is a Cell?"), {} },
        QStringLiteral("Chapter 1: What Is a Cell?"), QStringLiteral("Back to Contents"), [] {});
    pane->setHeader(header);
    pane->showLoading(false);
    // Lets the pending layout and show events run, since the checks below read visibility and
    // geometry.
    QApplication::processEvents();
    QWidget* back = header->headerLeadingButton();
    QLabel* title = header->headerLabel();
    ASSERT_TRUE(back && title);
    ASSERT_TRUE(back->isVisible() && title->isVisible());
    // The focus ring is drawn outside the button, so the button's rectangle is grown by the outset
    // on all four sides.
    const QRect ring = back->geometry().adjusted(-int(toolkit::BasicButton::focusRingOutset),
        -int(toolkit::BasicButton::focusRingOutset), int(toolkit::BasicButton::focusRingOutset),
        int(toolkit::BasicButton::focusRingOutset));
    // The text begins inside the label, at its left edge plus the inset of its contents rectangle.
    const int textLeft = title->geometry().left() + title->contentsRect().left();
    EXPECT_LT(ring.right(), textLeft) << "the ring " << ring.right() << " reaches the title at " << textLeft;
    EXPECT_LE(title->geometry().right(), pane->view()->width()) << "the title stays inside the page";
}

TEST_F(PanelPage, HeaderAndFooterTakeTheHeightOfTheirViewsAtEmbedding)
{
    auto* header = new Page("header", QSize(336, 60));
    auto* content = new Page("content", QSize(336, 10));
    auto* footer = new Page("footer", QSize(336, 44));
    pane->setHeader(header);
    pane->setContent(content);
    pane->setFooter(footer);
    pane->showLoading(false);
    // Header and footer keep their views' heights of 60 and 44, and the content gets the rest: 500
    // - 60 - 44 = 396. Its own height of 10 plays no part.
    EXPECT_EQ(pane->headerHeightConstraint, 60);
    EXPECT_EQ(pane->footerHeightConstraint, 44);
    EXPECT_EQ(pane->headerView->geometry(), QRect(0, 0, 336, 60));
    EXPECT_EQ(pane->contentView->geometry(), QRect(0, 60, 336, 500 - 60 - 44));
    EXPECT_EQ(content->view()->parentWidget(), pane->contentView);
    EXPECT_EQ(content->view()->geometry(), QRect(0, 0, 336, 396));
    EXPECT_EQ(static_cast<toolkit::ColorView*>(pane->headerView.data())->layer()->backgroundColor(),
        QColor("#EAF7FC"))
        << "the container takes the view's layer colour";
    EXPECT_TRUE(pane->childControllers().isEmpty()) << "embedded controllers are no children";

    // The height is read when a controller is embedded. Setting the same footer again is not a new
    // embedding, so its new height of 80 is not picked up and 44 stays.
    footer->view()->resize(336, 80);
    pane->setFooter(footer);
    EXPECT_EQ(pane->footerHeightConstraint, 44) << "the same footer again changes nothing";
    // Passing null takes the footer out, hides its container and returns its height to 0. The view
    // is left without a parent, so the test deletes the footer itself.
    pane->setFooter(nullptr);
    EXPECT_TRUE(pane->footerView->isHidden());
    EXPECT_EQ(pane->footerHeightConstraint, 0);
    EXPECT_EQ(footer->view()->parentWidget(), nullptr);
    delete footer;
}

TEST_F(PanelPage, NoFooterOnAPageWithoutOneDoesNothing)
{
    pane->showLoading(false);
    // Null must also be accepted when no footer was ever set, without bringing the spinner or the
    // header back.
    pane->setFooter(nullptr);
    EXPECT_TRUE(pane->footerView->isHidden());
    EXPECT_TRUE(pane->loadingView->isHidden());
    EXPECT_TRUE(pane->headerView->isHidden());
}

TEST_F(PanelPage, EmbeddingMovesAViewFromAnotherContainer)
{
    auto* shared = new Page("shared", QSize(336, 30));
    QWidget other;
    // Starts with the view in a foreign container. setHeader then has to move it, and still read
    // its height of 30.
    embed(shared, &other, nullptr);
    EXPECT_EQ(shared->view()->parentWidget(), &other);
    pane->setHeader(shared);
    EXPECT_EQ(shared->view()->parentWidget(), pane->headerView);
    EXPECT_EQ(pane->headerHeightConstraint, 30);
}

// A header whose own view paints no ground (the searchable header: a title,
// then the field below it) shows the pane's ground around its field, in the
// reading mode's colour, not a grey band of the platform's default palette.
TEST_F(PanelPage, AHeaderWithoutAGroundOfItsOwnShowsThePanesGroundInEveryMode)
{
    // The scope sits on the pane's view, so changing its theme reaches the header embedded in it.
    auto* scope = new toolkit::ThemeScope(pane->view());
    auto* header = new popups::HeaderWithSearchViewController();
    header->setup(
        toolkit::AttributedString { QStringLiteral("Contents"), {} }, QStringLiteral("Contents"),
        QStringLiteral("Search table of contents"), [] {}, [](const QString&) {}, [] {});
    pane->setHeader(header);
    pane->showLoading(false);
    QApplication::processEvents();
    // Left of the field, between the title's line and the field's.
    const QPoint band = header->view()->mapTo(pane->view(), QPoint(4, 60));
    // The same pane goes from one mode to the other, so the ground has to follow a change of theme
    // and can't be fixed at embedding.
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        scope->setTheme(theme);
        QApplication::processEvents();
        // Reads a pixel of the rendered pane, which shows what is really painted there, whichever
        // widget paints it. The point was mapped to the pane's coordinates because the pane is
        // what is grabbed.
        const QColor shown = pane->view()->grab().toImage().pixelColor(band);
        EXPECT_EQ(shown, toolkit::themeColor(toolkit::ColorRole::Ground, theme))
            << (theme == toolkit::Theme::Night ? "Night" : "Day") << ": " << shown.name().toStdString();
    }
}

} // namespace
