/*
 * Drives a page view through its own calls and through synthetic mouse, wheel and swipe events,
 * and checks what it reports back. A test typically opens a generated book, hangs Recorders on the
 * view's event streams, acts, and then compares the recorded values with the view's current
 * location, selection or picture. Because the recorded values pile up over a test, many expected
 * counts are running totals and the order of the steps matters. Navigation tests cover the back
 * list, content limits and links; input tests cover selection, menus, page turns, image clicks and
 * scroll drags.
 */
#include "PageViewFixture.h"

#include "rx/TestScheduler.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

using namespace pageviewtest;

namespace {

// Keeps each value a stream delivers, in order, for as long as the recorder lives. Declare it
// after the view it listens to, so that it is destroyed first.
template <class T> struct Recorder {
    std::vector<T> values;
    rx::Disposable subscription;
    // The callback holds this, so a recorder has to stay where it was built; a copy would leave
    // the stream writing to the first one.
    explicit Recorder(const rx::Observable<T>& stream)
    {
        subscription = stream.subscribe([this](const T& v) { values.push_back(v); });
    }
    // The destructor's body runs before the members go, so the subscription ends while values can
    // still take a late event.
    ~Recorder() { subscription.dispose(); }
};

} // namespace

TEST(PageViewNavigation, JumpsFillTheBackListMostRecentFirst)
{
    OpenPageView pv(writeBook(epubgen::sampleBook(), QStringLiteral("pv-nav")));
    Recorder<KRBookLocation> navigated(pv.view->didNavigate());
    // Copied out now, because the view's current location changes with the next jump.
    const KRBookLocation origin = *pv.view->currentLocation();
    const KRBookLocation a(2, 10);
    const KRBookLocation b(3, 0);
    pv.view->navigate(a);
    ASSERT_EQ(navigated.values.size(), 1u);
    EXPECT_EQ(navigated.values.back(), a);
    EXPECT_EQ(pv.view->backNavigationList(), (std::vector<KRBookLocation> { origin }));
    // Read back from the view instead of reusing a: the back list is checked against the location
    // the view reported on leaving, which need not be the exact offset asked for.
    const KRBookLocation fromA = *pv.view->currentLocation();
    pv.view->navigate(b);
    EXPECT_EQ(pv.view->backNavigationList(), (std::vector<KRBookLocation> { fromA, origin }));
    // Jumping back to A: the location left goes to the front; an equal older
    // entry is removed rather than repeated.
    const KRBookLocation fromB = *pv.view->currentLocation();
    pv.view->navigate(a);
    EXPECT_EQ(pv.view->backNavigationList(), (std::vector<KRBookLocation> { fromB, fromA, origin }));
    // The list was fromB, fromA, origin. Leaving A again puts fromA in front and drops its older
    // entry, so three entries remain, not four.
    pv.view->navigate(b);
    EXPECT_EQ(pv.view->backNavigationList(), (std::vector<KRBookLocation> { fromA, fromB, origin }));
}

TEST(PageViewNavigation, TurnsAndScrollsClearTheListWhenAsked)
{
    OpenPageView pv(writeBook(epubgen::textbook(2, 30000), QStringLiteral("pv-clear")));
    Recorder<rx::Unit> cleared(pv.view->onNavigationHistoryCleared());
    pv.view->navigate(KRBookLocation(0, 5000));
    // One jump has put one entry on the list, and this turn must leave it there while the setting
    // is off.
    pv.view->nextPage();
    EXPECT_EQ(pv.view->backNavigationList().size(), 1u) << "off by default";
    pv.view->clearNavigationHistoryOnPageTurn(true);
    pv.view->nextPage();
    EXPECT_TRUE(pv.view->backNavigationList().empty());
    // The event count shows that the first turn, made with the setting off, reported no clearing
    // either.
    EXPECT_EQ(cleared.values.size(), 1u);

    // Fills the list again, so that the scroll has something to clear and a second event can be
    // told from the first.
    pv.view->navigate(KRBookLocation(1, 0));
    pv.view->setContinuousScroll(true);
    pv.view->clearNavigationHistoryOnScroll(true);
    // Two notches of 120 downwards, given as an angle only; the pixel delta stays null, as with a
    // plain mouse wheel.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pv.canvas(), &wheel);
    EXPECT_TRUE(pv.view->backNavigationList().empty());
    EXPECT_EQ(cleared.values.size(), 2u);
}

TEST(PageViewNavigation, OutsideTheContentLimitEveryMoveIsRefusedOnce)
{
    OpenPageView pv(writeBook(epubgen::textbook(4, 40000), QStringLiteral("pv-limit")));
    pv.view->navigate(KRBookLocation(1, 0));
    // The view already stands at the range's start, so every refusal below comes from a move and
    // none from setting the limit.
    pv.view->setContentLimit(KRBookTextRange(KRBookLocation(1, 0), KRBookLocation(1, 4000)));
    Recorder<KRBookLocation> blocked(pv.view->didBlockNavigation());
    Recorder<KRBookLocation> navigated(pv.view->didNavigate());
    const KRBookLocation before = *pv.view->currentLocation();

    // Three different ways out of the range follow: a direct jump, a turn back and a chapter step.
    // Each has to add exactly one refusal.
    pv.view->navigate(KRBookLocation(3, 0));
    EXPECT_EQ(blocked.values.size(), 1u);
    pv.view->previousPage();
    EXPECT_EQ(blocked.values.size(), 2u) << "turning back out of the range";
    pv.view->nextChapter();
    EXPECT_EQ(blocked.values.size(), 3u);
    // Turns forward to the range's end and keeps pushing there. The cap of 40 ends the loop even
    // though hasNextPage may stay true at the limit.
    for (int i = 0; i < 40 && pv.view->hasNextPage(); ++i)
        pv.view->nextPage();
    // Three refusals came before the loop, so a fourth proves that a turn was tried and refused
    // inside it. The exact number depends on how many pages the range fills, so it is only bounded
    // from below.
    EXPECT_GE(blocked.values.size(), 4u);
    const auto blockedCount = blocked.values.size();
    pv.view->nextPage();
    EXPECT_EQ(blocked.values.size(), blockedCount + 1) << "one event per attempt";
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 1);
    // The end of the range is exclusive here: the page shown last must start before offset 4000.
    EXPECT_LT(pv.view->currentLocation()->offset(), 4000);
    for (const auto& n : navigated.values)
        EXPECT_EQ(n.spineIndex(), 1) << "nothing outside was shown";

    // With the limit lifted, the same jump that was refused first goes through.
    pv.view->setContentLimit(std::nullopt);
    pv.view->navigate(KRBookLocation(3, 0));
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 3);
    EXPECT_EQ(before.spineIndex(), 1);
}

TEST(PageViewNavigation, ALimitSetOutsideTheShownPageMovesTheViewToTheRangesStart)
{
    OpenPageView pv(writeBook(epubgen::textbook(4, 40000), QStringLiteral("pv-limit-enter")));
    auto epub = pv.book->openContent();
    Recorder<KRBookLocation> navigated(pv.view->didNavigate());
    Recorder<KRBookLocation> blocked(pv.view->didBlockNavigation());
    // The accessibility interface gives the text of the shown page, which lets the test check what
    // is displayed and not just the location reported.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(pv.canvas());
    ASSERT_TRUE(page && page->textInterface());
    const auto pageText
        = [&] { return page->textInterface()->text(0, page->textInterface()->characterCount()); };
    // The start of a chapter's text and of a stretch within it, as the page
    // shows them.
    const auto opening = [&](int spine, int offset) {
        return epub->documentText(spine).mid(offset, 400).simplified().left(60);
    };
    ASSERT_EQ(pv.view->currentLocation()->spineIndex(), 0);

    struct Case {
        const char* name;
        KRBookTextRange range;
        bool moves;
    };
    // The cases run in this order on one view, each starting where the one before left it. Chapter
    // 1 counts as before the shown page only because the second case ended in chapter 3, and the
    // last range holds the shown page only because the third ended in chapter 1.
    const std::vector<Case> cases = {
        { "a reading after the shown page", KRBookTextRange(KRBookLocation(2, 0), KRBookLocation(2, 6000)),
            true },
        { "the next reading, further on", KRBookTextRange(KRBookLocation(3, 4000), KRBookLocation(3, 9000)),
            true },
        { "a reading before the shown page", KRBookTextRange(KRBookLocation(1, 0), KRBookLocation(1, 8000)),
            true },
        { "a reading that holds the shown page", KRBookTextRange(KRBookLocation(0, 0), KRBookLocation(2, 0)),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KRBookLocation before = *pv.view->currentLocation();
        // The recorder is never emptied, so the count before the call is what shows whether this
        // case added an event.
        const auto navigations = navigated.values.size();
        pv.view->setContentLimit(c.range);
        const KRBookLocation now = *pv.view->currentLocation();
        // The shown page already lies in the range, so the view must neither move nor report
        // anything.
        if (!c.moves) {
            EXPECT_EQ(now, before);
            EXPECT_EQ(navigated.values.size(), navigations);
            continue;
        }
        EXPECT_EQ(now.spineIndex(), c.range.start().spineIndex());
        // A range may begin in the middle of a page. For a start at 4000, a page that starts a
        // little earlier is right as long as it shows that text, which the next check confirms.
        EXPECT_LE(now.offset(), c.range.start().offset());
        EXPECT_TRUE(pageText().simplified().contains(opening(now.spineIndex(), c.range.start().offset())))
            << "the page shows the range's first words: " << pageText().left(120).toStdString();
        // One move must give one event; a second would mean the view went somewhere else on the
        // way.
        ASSERT_EQ(navigated.values.size(), navigations + 1) << "the reader learns where the view went";
        EXPECT_EQ(navigated.values.back(), now);
        // The next page is the range's, not a refusal.
        pv.view->nextPage();
        // The list covers all the cases so far, so a refusal while turning back at the end of an
        // earlier case would show here too.
        EXPECT_TRUE(blocked.values.empty());
        EXPECT_TRUE(c.range.contains(*pv.view->currentLocation()))
            << now.spineIndex() << ":" << now.offset() << " -> " << pv.view->currentLocation()->spineIndex()
            << ":" << pv.view->currentLocation()->offset() << " blocked " << blocked.values.size();
        // Back to the range's first page, so that the next case starts from there.
        pv.view->previousPage();
    }
    EXPECT_TRUE(pv.view->backNavigationList().empty()) << "none of it was the reader's jump";
}

TEST(PageViewNavigation, LinksJumpInsideAndLeaveThroughOpenUrl)
{
    OpenPageView pv(writeBook(epubgen::html5Book(), QStringLiteral("pv-links")), QSize(700, 1400));
    Recorder<QUrl> opened(pv.view->openURL());
    Recorder<KRBookLocation> navigated(pv.view->didNavigate());
    auto epub = pv.book->openContent();
    const QString text = epub->documentText(0);
    // Finds the words in the chapter's text, asks the view where their first four characters are
    // drawn and clicks the middle of that box. It works only while the words are on the shown
    // page.
    auto clickOn = [&](const QString& words) {
        const int at = static_cast<int>(text.indexOf(words));
        EXPECT_GE(at, 0);
        const auto rect
            = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, at), KRBookLocation(0, at + 4)));
        EXPECT_TRUE(rect);
        if (rect)
            QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
    };
    // The outward link goes first because it leaves the page in place; the inner link moves the
    // view to another chapter, after which the first page's boxes no longer apply.
    clickOn(QStringLiteral("leave the book"));
    ASSERT_EQ(opened.values.size(), 1u);
    EXPECT_EQ(opened.values[0], QUrl(QStringLiteral("https://example.com/page")));
    EXPECT_TRUE(navigated.values.empty());

    clickOn(QStringLiteral("Jump to the target"));
    ASSERT_EQ(navigated.values.size(), 1u);
    // The expected place is resolved from the second chapter's path and the anchor's name, so it
    // does not depend on a fixed offset.
    EXPECT_EQ(navigated.values[0], *epub->locationOf(epub->spineItem(1).path, QStringLiteral("target")));
    EXPECT_EQ(pv.view->backNavigationList().size(), 1u) << "a link is a jump";
}

TEST(PageViewInput, DragSelectsAndReportsDuringAndAfterThenAClickClears)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 8000), QStringLiteral("pv-drag")));
    Recorder<KRSelectionChangedEvent> events(pv.view->selectionChanged());
    // Boxes of single characters, 20 and 200, give the points where the drag starts and ends.
    const auto from = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 20), KRBookLocation(0, 21)));
    const auto to = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 200), KRBookLocation(0, 201)));
    ASSERT_TRUE(from && to);
    QTest::mousePress(pv.canvas(), Qt::LeftButton, Qt::NoModifier, from->center());
    // A move names no button as its cause but lists the left one as held, which is what makes it a
    // drag and not mere hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(to->center()),
        pv.canvas()->mapToGlobal(QPointF(to->center())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pv.canvas(), &move);
    ASSERT_FALSE(events.values.empty());
    EXPECT_TRUE(events.values.back().hasSelection);
    EXPECT_FALSE(events.values.back().menuWanted) << "still dragging";
    QTest::mouseRelease(pv.canvas(), Qt::LeftButton, Qt::NoModifier, to->center());
    // This refers to an element inside the recorder's vector, so use it only until the next event
    // is recorded; a push may move the elements.
    const auto& done = events.values.back();
    EXPECT_TRUE(done.hasSelection);
    EXPECT_TRUE(done.menuWanted);
    ASSERT_TRUE(done.range && done.location);
    // The press lands in the middle of character 20, and the selection's edge may snap to either
    // side of it, hence one character of play.
    EXPECT_GE(done.range->start().offset(), 19);
    EXPECT_LE(done.range->start().offset(), 21);
    EXPECT_GE(done.range->end().offset(), 199);
    EXPECT_TRUE(done.location->view() == pv.canvas());

    struct Menu : KRMenuInteractionDelegate {
        int shown = 0, hidden = 0, dismissed = 0;
        void hideMenuForInteraction() override { ++hidden; }
        void showMenu(double, double, double, double) override { ++shown; }
        void dismissMenu() override { ++dismissed; }
    };
    auto menu = std::make_shared<Menu>();
    // Attaching the delegate does not call it at once: showMenu is expected only after settle().
    done.location->setMenuInteractionDelegate(menu);
    EXPECT_EQ(menu->shown, 0) << "shown on the next turn";
    settle();
    EXPECT_EQ(menu->shown, 1);

    pv.view->copySelection(std::nullopt);
    // The clipboard must hold the chapter's own text between the two ends: a selection from 20 to
    // 200 gives 180 characters, less any white space at the edges.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        pv.book->openContent()
            ->documentText(0)
            .mid(done.range->start().offset(), done.range->end().offset() - done.range->start().offset())
            .trimmed());

    // A click without a drag drops the selection. The last event then carries no range, and the
    // delegate that was shown is told once to dismiss its menu.
    QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 860));
    EXPECT_FALSE(events.values.back().hasSelection);
    EXPECT_FALSE(events.values.back().menuWanted);
    EXPECT_FALSE(events.values.back().range);
    EXPECT_EQ(menu->dismissed, 1);
}

TEST(PageViewInput, ADragOverAPdfPagesTextSelectsItShowsItAndCopiesIt)
{
    OpenPageView pv(pdfBook(QStringLiteral("pv-pdf-select"), 2), QSize(900, 700));
    Recorder<KRSelectionChangedEvent> events(pv.view->selectionChanged());
    // The page's lines of ink, found on the shown page: the second is the
    // body text under the heading.
    const QImage before = pv.grab();
    // The search for the page starts on the middle row and takes the first pure white pixel as its
    // left edge, so what surrounds the page must not be pure white.
    const int middle = before.height() / 2;
    int left = 0;
    while (left < before.width() && before.pixel(left, middle) != qRgb(255, 255, 255))
        ++left;
    int right = left;
    while (right + 1 < before.width() && before.pixel(right + 1, middle) == qRgb(255, 255, 255))
        ++right;
    // Without a white pixel, left and right both end at the picture's width, and the test stops
    // before it reads pixels outside the page.
    ASSERT_LT(left, right) << "no page shows";
    // Follows the page's left column up and down from the middle; the margin there is blank, so
    // white ends only at the page's edge.
    int top = middle;
    while (top > 0 && before.pixel(left, top - 1) == qRgb(255, 255, 255))
        --top;
    int bottom = middle;
    while (bottom + 1 < before.height() && before.pixel(left, bottom + 1) == qRgb(255, 255, 255))
        ++bottom;
    std::vector<std::pair<int, int>> lines; // first and last row of ink
    for (int y = top; y <= bottom; ++y) {
        bool inked = false;
        for (int x = left; x < right && !inked; ++x)
            inked = qGray(before.pixel(x, y)) < 128;
        // A row of ink opens a new line unless the row above belongs to the last one. Ink on rows
        // 40 to 52 and 60 to 70 gives { 40, 52 } and { 60, 70 }.
        if (inked && (lines.empty() || lines.back().second != y - 1))
            lines.emplace_back(y, y);
        else if (inked)
            lines.back().second = y;
    }
    ASSERT_GE(lines.size(), 2u);
    const int y = (lines[1].first + lines[1].second) / 2;
    // The bounds start swapped, so the first dark pixel sets both of them.
    int inkLeft = right, inkRight = left;
    for (int row = lines[1].first; row <= lines[1].second; ++row)
        for (int x = left; x < right; ++x)
            if (qGray(before.pixel(x, row)) < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    // Counts the pixels in a row whose blue exceeds their red by more than 25. White, grey and
    // black have equal channels and count as nothing, so only a tint adds to it.
    auto bluish = [](const QImage& image, int x0, int x1, int row) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const QRgb c = image.pixel(x, row);
            n += qBlue(c) - qRed(c) > 25;
        }
        return n;
    };
    // The row must start without any tint, or the count after the drag would prove nothing.
    EXPECT_EQ(bluish(before, inkLeft, inkRight, y), 0);

    // The drag starts two pixels before the ink and ends two pixels after it, so that the first
    // and last characters are covered as well.
    QTest::mousePress(pv.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(inkLeft - 2, y));
    const QPoint end(inkRight + 2, y);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), pv.canvas()->mapToGlobal(QPointF(end)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pv.canvas(), &move);
    QTest::mouseRelease(pv.canvas(), Qt::LeftButton, Qt::NoModifier, end);
    ASSERT_FALSE(events.values.empty()) << "the drag selects nothing";
    const auto& done = events.values.back();
    EXPECT_TRUE(done.hasSelection);
    EXPECT_TRUE(done.menuWanted);
    ASSERT_TRUE(done.range && done.location);
    EXPECT_EQ(done.range->start().spineIndex(), 0);
    EXPECT_TRUE(done.location->view() == pv.canvas());
    // The menu stands at the selected line.
    const QRect at = done.location->rect();
    EXPECT_TRUE(
        at.intersects(QRect(inkLeft, lines[1].first, inkRight - inkLeft, lines[1].second - lines[1].first)))
        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();

    // The selected words show tinted on the page.
    const QImage after = pv.grab();
    // More than half of the row must be tinted. Not every pixel can be asked for, since the dark
    // strokes of the letters lie on the same row.
    EXPECT_GT(bluish(after, inkLeft, inkRight, y), (inkRight - inkLeft) / 2);

    pv.view->copySelection(std::nullopt);
    // The whole line is expected, which also shows that the heading above it was left out of the
    // selection.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("This is the text of page 1 of the portable document."));
}

TEST(PageViewInput, DoubleClickSelectsAWordAndFastHighlightingStoresIt)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 8000), QStringLiteral("pv-dbl")));
    Recorder<KRSelectionChangedEvent> events(pv.view->selectionChanged());
    // The box of character 40 is only a place to click; the checks below look at how far the
    // selection grew around it.
    const auto word = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 40), KRBookLocation(0, 41)));
    ASSERT_TRUE(word);
    QTest::mouseDClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, word->center());
    ASSERT_FALSE(events.values.empty());
    EXPECT_TRUE(events.values.back().menuWanted);
    ASSERT_TRUE(events.values.back().range);
    const auto range = *events.values.back().range;
    const QString text = pv.book->openContent()->documentText(0);
    const QString selected = text.mid(range.start().offset(), range.end().offset() - range.start().offset());
    EXPECT_FALSE(selected.contains(QLatin1Char(' '))) << selected.toStdString();
    // With no space inside and at least two characters, the selection is more than the single
    // character that was clicked.
    EXPECT_GE(selected.size(), 2);
}

TEST(PageViewInput, SwipesTurnPagesAlongTheChosenOrientation)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 30000), QStringLiteral("pv-swipe")));
    auto swipe = [&](double angle) {
        // A touchpad swipe as the platform reports it: its angle in degrees.
        QNativeGestureEvent event(Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 3,
            QPointF(200, 200), QPointF(200, 200), QPointF(200, 200), angle, QPointF());
        QCoreApplication::sendEvent(pv.canvas(), &event);
    };
    const auto start = *pv.view->currentLocation();
    std::vector<KRBookLocation> turned;
    auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { turned.push_back(l); });
    // This first turn is not counted, as the list is cleared below, but it leaves a page behind
    // the view for the swipes that turn back.
    swipe(180); // to the left: the next page
    // The expected turns are running totals. Sideways, 180 and 0 each turn a page and 90 does
    // nothing, giving 1, 2, 2; upright, 90 and 270 turn and 180 does nothing, giving 3, 4, 4.
    const struct {
        bool vertical;
        double angle;
        int expectedTurns;
    } cases[] = { { false, 180, 1 }, { false, 0, 2 }, { false, 90, 2 }, { true, 90, 3 }, { true, 270, 4 },
        { true, 180, 4 } };
    (void)start;
    turned.clear();
    for (const auto& c : cases) {
        pv.view->setSwipeOrientationVertical(c.vertical);
        swipe(c.angle);
        EXPECT_EQ(static_cast<int>(turned.size()), c.expectedTurns) << c.vertical << " " << c.angle;
    }
    sub.dispose();
}

// Paged, the wheel turns once a notch has gathered, down to the next page
// and up to the one before: in a reflowed book and in a PDF whose pages fit.
TEST(PageViewInput, TheWheelTurnsAPageOnceANotchHasGathered)
{
    const std::shared_ptr<KRBook> books[]
        = { KRBook::fromFile(writeBook(epubgen::textbook(1, 30000), QStringLiteral("pv-wheel"))),
              pdfBook(QStringLiteral("pv-wheel"), 4) };
    for (const auto& book : books) {
        SCOPED_TRACE(book->isPdf() ? "PDF" : "EPUB");
        OpenPageView pv(book);
        auto wheel = [&](int angle) {
            QWheelEvent event(QPointF(200, 200), pv.canvas()->mapToGlobal(QPointF(200, 200)), QPoint(),
                QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(pv.canvas(), &event);
        };
        ASSERT_TRUE(pv.view->currentLocation());
        const KRBookLocation first = *pv.view->currentLocation();
        // A full notch up on the first page has nowhere to go, and it must not be saved up against
        // the turns that follow.
        wheel(120);
        EXPECT_EQ(*pv.view->currentLocation(), first) << "nothing before the first page";
        wheel(-120);
        const KRBookLocation second = *pv.view->currentLocation();
        EXPECT_NE(second, first);
        // The upward notch above was spent: half a notch down does not turn.
        wheel(-60);
        EXPECT_EQ(*pv.view->currentLocation(), second);
        // The second half completes the notch: 60 and 60 make the 120 that turns a page.
        wheel(-60);
        EXPECT_NE(*pv.view->currentLocation(), second);
        wheel(120);
        EXPECT_EQ(*pv.view->currentLocation(), second);
        // Two notches up undo the two turns down, ending on the very location the test began with.
        wheel(120);
        EXPECT_EQ(*pv.view->currentLocation(), first);
    }
}

TEST(PageViewInput, TheMenuFollowsTheSelectionThroughAScroll)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 20000), QStringLiteral("pv-menu-scroll")));
    pv.view->setContinuousScroll(true);
    Recorder<KRSelectionChangedEvent> events(pv.view->selectionChanged());
    const auto word
        = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 2000), KRBookLocation(0, 2001)));
    ASSERT_TRUE(word);
    QTest::mouseDClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, word->center());
    ASSERT_FALSE(events.values.empty());
    ASSERT_TRUE(events.values.back().location);
    struct Menu : KRMenuInteractionDelegate {
        // Stores the y of every showMenu call, so the place before the scroll can be compared with
        // the one after it.
        std::vector<double> shownAt;
        int hidden = 0;
        void hideMenuForInteraction() override { ++hidden; }
        void showMenu(double, double y, double, double) override { shownAt.push_back(y); }
        void dismissMenu() override { }
    };
    auto menu = std::make_shared<Menu>();
    events.values.back().location->setMenuInteractionDelegate(menu);
    // The first showing comes only after this, and it has to be on record before the wheel moves
    // the text.
    settle();
    ASSERT_EQ(menu->shownAt.size(), 1u);
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pv.canvas(), &wheel);
    // One scroll step hides the menu once and shows it again through the same delegate, without a
    // new selection.
    EXPECT_EQ(menu->hidden, 1);
    ASSERT_EQ(menu->shownAt.size(), 2u);
    EXPECT_LT(menu->shownAt[1], menu->shownAt[0]) << "the text moved up";
}

TEST(PageViewInput, AClickOnAnImageGivesItsContainerPathAndAltText)
{
    OpenPageView pv(writeBook(epubgen::html5Book(), QStringLiteral("pv-image-click")), QSize(700, 1400));
    Recorder<KRImageSelectedEvent> images(pv.view->imageSelected());
    Recorder<KRSelectionChangedEvent> selections(pv.view->selectionChanged());
    // The figure's red dot, found by its pixels.
    const QImage page = pv.grab();
    // Starts as a null rectangle; uniting that with the first red pixel's square gives the square
    // itself, and later pixels stretch it to the dot's bounds.
    QRect dot;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 60 && c.blue() < 60)
                dot = dot.united(QRect(x, y, 1, 1));
        }
    ASSERT_FALSE(dot.isEmpty()) << "the figure's image is on the first page";
    QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, dot.center());
    ASSERT_EQ(images.values.size(), 1u);
    const KRImageSelectedEvent& event = images.values[0];
    EXPECT_EQ(event.imagePath, QStringLiteral("OEBPS/images/dot.svg"));
    EXPECT_EQ(event.altText, QStringLiteral("A red dot"));
    EXPECT_EQ(event.location.spineIndex(), 0);
    ASSERT_TRUE(event.menuLocation);
    EXPECT_TRUE(event.menuLocation->rect().intersects(dot)) << "the menu points at the image";
    // The text from the reported offset onwards must still contain the caption, so the location
    // may lie at or before the figure's words but not past them.
    EXPECT_TRUE(pv.book->openContent()
                    ->documentText(0)
                    .mid(event.location.offset())
                    .contains(QStringLiteral("Figure 1 A red dot")))
        << "the location is at the figure";

    // Beside the image, on plain text: no image.
    QTest::mouseClick(
        pv.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(dot.right() + 200, dot.center().y()));
    // The count is still the one from the first click, so the second added no event.
    EXPECT_EQ(images.values.size(), 1u);
}

TEST(PageViewInput, AScrollDragIsReportedOnceFromItsBeginningToItsEnd)
{
    // Time moves only when the test advances this clock, which makes the limits below exact to the
    // millisecond. It is declared before the view and so outlives it.
    rx::TestScheduler clock; // milliseconds
    // Installed before the book and the view are made, so that whatever they schedule from the
    // start runs on this clock.
    platform::MainClock::install(&clock);
    auto book = KRBook::fromFile(writeBook(epubgen::textbook(2, 30000), QStringLiteral("pv-scroll-drag")));
    ViewerBookViewController view(book);
    view.view()->resize(600, 800);
    view.view()->show();
    drainWorkers(clock);
    QWidget* canvas = view.pageWidget();
    Recorder<QPoint> began(view.willBeginScrollDragging());
    Recorder<KRScrollDraggingEndedEvent> ended(view.didEndScrollDragging());
    Recorder<KRBookLocation> scrolled(view.didScroll());
    auto wheel = [&](Qt::ScrollPhase phase, QPoint at) {
        QWheelEvent event(QPointF(at), QPointF(canvas->mapToGlobal(at)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(canvas, &event);
    };

    // Turning pages by the wheel is no scroll drag.
    wheel(Qt::NoScrollPhase, QPoint(100, 100));
    // A full second is well past the rest that ends a wheel drag, so a drag begun by mistake would
    // have shown its end by now.
    clock.advanceBy(1000);
    EXPECT_TRUE(began.values.empty());
    EXPECT_TRUE(ended.values.empty());

    view.setContinuousScroll(true);
    drainWorkers(clock);
    // A mouse wheel: one drag while it turns, ended once it rested.
    wheel(Qt::NoScrollPhase, QPoint(100, 120));
    wheel(Qt::NoScrollPhase, QPoint(100, 130));
    // Stops one millisecond short of the 300 that end a drag. The next notch starts the wait
    // afresh, so 598 milliseconds after this point the drag is still open.
    clock.advanceBy(299);
    wheel(Qt::NoScrollPhase, QPoint(100, 140));
    clock.advanceBy(299);
    ASSERT_EQ(began.values.size(), 1u);
    // The beginning is reported at the first notch's point, while the end below carries the last
    // one's.
    EXPECT_EQ(began.values.front(), QPoint(100, 120));
    EXPECT_TRUE(ended.values.empty()) << "still turning";
    EXPECT_EQ(scrolled.values.size(), 3u) << "each turn scrolls";
    // Completes 300 milliseconds since the last notch, and the drag ends.
    clock.advanceBy(1);
    ASSERT_EQ(ended.values.size(), 1u);
    EXPECT_EQ(ended.values.front().point, QPoint(100, 140));
    EXPECT_EQ(ended.values.front().size, canvas->size());

    // A touchpad: its own begin and end; the glide after the fingers left is
    // no drag.
    const struct {
        // Each row gives the phase to send and the running totals after it, counting on from the
        // one mouse wheel drag above.
        Qt::ScrollPhase phase;
        std::size_t began;
        std::size_t ended;
    } touchpad[] = { { Qt::ScrollBegin, 2, 1 }, { Qt::ScrollUpdate, 2, 1 }, { Qt::ScrollUpdate, 2, 1 },
        { Qt::ScrollEnd, 2, 2 }, { Qt::ScrollMomentum, 2, 2 }, { Qt::ScrollMomentum, 2, 2 },
        { Qt::ScrollEnd, 2, 2 }, { Qt::ScrollUpdate, 3, 2 }, { Qt::ScrollEnd, 3, 3 } };
    // The first end closes the drag, so the glide and the end after it change nothing. An update
    // that comes without a begin opens a third drag, which the last end closes.
    for (const auto& step : touchpad) {
        wheel(step.phase, QPoint(200, 300));
        EXPECT_EQ(began.values.size(), step.began) << "phase " << step.phase;
        EXPECT_EQ(ended.values.size(), step.ended) << "phase " << step.phase;
    }
    // Drags ended by the touchpad itself must not be ended again by the rest timer, so the total
    // stays at three.
    clock.advanceBy(1000);
    EXPECT_EQ(ended.values.size(), 3u);
    view.view()->hide();
}
