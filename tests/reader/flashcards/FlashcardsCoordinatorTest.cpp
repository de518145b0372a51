/*
 * Runs a FlashcardsCoordinator in a bare 360 by 700 window against a fake service that keeps the
 * requests it gets, so a test decides when a load or write is answered and whether it fails.
 * Making the panel already leaves one list request open; a test answers it, drives the panel by
 * clicks, wheel events or direct calls, and reads tiles, cards and page texts back. A further list
 * answer needs a new loadDecks() first, and a deck's cards arrive only after openDeck() and an
 * answer to the newest deck request. Page changes are animated, so tests that depend on them poll
 * with a time limit.
 */
#include "reader/flashcards/model/FakeFlashcards.h"

#include "platform/Alert.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace flashcards;
using namespace flashcardstest;

namespace {

using ListStatus = TessalyTaskStatusWithResult<std::vector<KRFlashcardDeckRecord>>;

// Builds a deck whose card count and marks are set independently, so a test may give more marks
// than cards. The marks share one card id and an invalid time; only their number and levels
// differ. Levels { 100, 0 } give two marks.
KRFlashcardDeckRecord markedDeck(const QString& uuid, int cards, std::vector<int> levels)
{
    auto record = deckRecord(uuid, "2021-01-01T09:00:00Z", cards);
    for (int level : levels)
        record.latestProficiencies.emplace_back("m", uuid, "c", level, QDateTime());
    return record;
}

// Holds the fake service, the panel under test and the window that shows it. GoogleTest builds a
// new fixture for each test, so requests recorded in one test are not seen in the next.
class FlashcardsCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        // The panel asks for its deck list while it is being made, which is why tests can call
        // answerList() without a loadDecks() before it.
        panel = FlashcardsCoordinator::make(service, nullptr, "book");
        window = std::make_unique<QWidget>();
        window->resize(360, 700);
        // The window becomes the Qt parent of the panel's view, and showing the window then shows
        // the view with it. Visibility checks in the tests depend on that.
        panel->panelViewController()->view()->setParent(window.get());
        panel->panelViewController()->view()->resize(360, 700);
        window->show();
    }
    void TearDown() override
    {
        // The panel goes first. Deleting the window deletes its child widgets, so the other order
        // would take the view away while the coordinator still lives.
        panel.reset();
        window.reset();
    }
    void answerList(std::vector<KRFlashcardDeckRecord> decks)
    {
        // Answers the newest list request, so there must be one open. To answer a second time,
        // call loadDecks() first; otherwise back() is still the request that was answered before.
        service->listCalls.back()->call(ListStatus::success(std::move(decks)));
    }
    // Opens the first deck and answers its load with that many cards.
    void openDeckOf(int cards)
    {
        // The list answer carries only the number of cards. The cards themselves come with the
        // deck's own load below.
        answerList({ deckRecord("A", "2021-01-01T09:00:00Z", cards) });
        panel->openDeck(panel->decks()[0], false);
        auto record = deckRecord("A", "2021-01-01T09:00:00Z", cards);
        // Ids are padded to three digits, so card 7 is "c007". Cards 0, 3, 6 and so on carry one
        // mark of 100; the others have none.
        for (int c = 0; c < cards; ++c)
            record.cards.push_back(cardRecord(QStringLiteral("c%1").arg(c, 3, 10, QLatin1Char('0')),
                c % 3 == 0 ? std::vector<int> { 100 } : std::vector<int> {}));
        // openDeck() has to run before this, since it makes the deck request that back() picks up
        // here.
        service->deckCalls.back()->call(TessalyTaskStatusWithResult<KRFlashcardDeckRecord>::success(record));
        // Waits until the card page has finished sliding in and the first card has a visible view.
        // With zero cards "c000" never appears and the wait runs out, so pass at least 1.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return panel->panelViewController()->visiblePage() == panel->cardPage()
                    && !panel->panelViewController()->isAnimating() && panel->cardViewFor("c000")
                    && panel->cardViewFor("c000")->view()->isVisible();
            },
            5000));
    }
    // Every shown card view lies (at least partly) in the visible part of
    // the stack, but for the one just above it and the one just below it
    // (Tab reaches them); answers how many lie in sight.
    static std::size_t checkOnlyCardsInSight(popups::ScrollingStackViewController* stack)
    {
        // The scroll value shifts the viewport's size into the coordinates of the scrolled
        // content, where the card views have their geometry. With the bar at 400 and a viewport
        // 500 high, the rectangle covers y 400 to 899.
        const QRect sight(QPoint(0, stack->scrollView()->verticalScrollBar()->value()),
            stack->scrollView()->viewport()->size());
        std::size_t shown = 0;
        std::vector<std::size_t> bound;
        const auto& krStack = stack->krStack();
        for (std::size_t i = 0; i < krStack->itemCount(); ++i) {
            // An item without a view answers null. That is the normal state of a card far from the
            // visible part, so it is skipped and not counted as a failure.
            auto* vc = krStack->viewControllerAt(i);
            if (!vc)
                continue;
            bound.push_back(i);
            EXPECT_TRUE(vc->view()->isVisible()) << i;
            // A card that is only partly in view counts as shown, because intersects() needs just
            // one common pixel.
            if (vc->view()->geometry().intersects(sight))
                ++shown;
        }
        // The two extra views are the neighbours above and below. With four cards in sight, up to
        // six may have views.
        EXPECT_LE(bound.size(), shown + 2) << "cards out of sight have views";
        // Starts at 1 because each index is compared with the one before it; with no view or a
        // single one there is nothing to compare. Indexes 4, 5, 6 pass, while 4, 6 would mean a
        // gap in the middle.
        for (std::size_t k = 1; k < bound.size(); ++k)
            EXPECT_EQ(bound[k], bound[k - 1] + 1) << "the cards with views follow each other";
        return shown;
    }
    // Sends a wheel turn to the centre of the viewport. Positive notches scroll down: 120 is Qt's
    // angle delta for one notch and the sign is negative, so 3 notches make a delta of -360.
    static void wheel(QWidget* viewport, int notches)
    {
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        // sendEvent() delivers the wheel event at once, but work that it posts, such as a new
        // layout, runs only here.
        QApplication::processEvents();
    }
    // Scrolls the deck list until the deck's tile is in sight.
    FlashcardDeckViewController* bringDeckIntoSight(const QString& uuid)
    {
        QScrollBar* bar = panel->deckStack()->scrollView()->verticalScrollBar();
        // A deck out of sight has no tile, so tileFor() answers null until scrolling reaches it.
        // At the bottom the search starts again from the top, which also finds decks above the
        // starting point. After 50 steps it gives up, and the result may be null.
        for (int step = 0; step < 50 && !panel->tileFor(uuid); ++step) {
            if (bar->value() == bar->maximum())
                bar->setValue(0);
            else
                wheel(panel->deckStack()->scrollView()->viewport(), 1);
        }
        return panel->tileFor(uuid);
    }

    std::shared_ptr<FakeFlashcards> service = std::make_shared<FakeFlashcards>();
    std::shared_ptr<FlashcardsCoordinator> panel;
    std::unique_ptr<QWidget> window;
};

TEST_F(FlashcardsCoordinatorTest, TilesShowTheirCountsAndRings)
{
    // One deck with the texts, percentages and visibility its tile should show.
    struct Case {
        int cards;
        std::vector<int> levels;
        QString count;
        bool addCards;
        int unanswered, correct, incorrect;
        bool ringShown;
    };
    // Four cards with three marks of 100 and one of 0 give 75 correct, 25 incorrect and 0
    // unanswered. Without the 0 mark the remaining quarter is unanswered. A deck with no marks
    // hides its ring, and an empty deck offers the add button and stays at 0 for all three
    // numbers.
    const std::vector<Case> cases {
        { 0, {}, "0 cards", true, 0, 0, 0, false },
        { 1, {}, "1 card", false, 100, 0, 0, false },
        { 12, {}, "12 cards", false, 100, 0, 0, false },
        { 4, { 100, 100, 100, 0 }, "4 cards", false, 0, 75, 25, true },
        { 4, { 100, 100, 100 }, "4 cards", false, 25, 75, 0, true },
        // A level other than 100 or 0 is no correct mark; unanswered is never negative.
        { 1, { 100, 0, -1 }, "1 card", false, 0, 50, 50, true },
    };
    std::vector<KRFlashcardDeckRecord> decks;
    // The case's index doubles as the deck's uuid, so the loops below can find a case's tile by
    // its number.
    for (std::size_t i = 0; i < cases.size(); ++i)
        decks.push_back(markedDeck(QString::number(i), cases[i].cards, cases[i].levels));
    answerList(decks);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Six tiles of 158 px do not fit in the 700 px window at once, so each is scrolled to
        // before it is read. The pointer is fetched anew for each case because a tile out of sight
        // is not kept for its deck.
        auto* tile = bringDeckIntoSight(QString::number(i));
        ASSERT_TRUE(tile) << i;
        EXPECT_EQ(tile->addCardsButton->isHidden(), !c.addCards) << i;
        if (!c.addCards) {
            EXPECT_EQ(tile->numberOfCardsLabel->text(), c.count) << i;
        }
        EXPECT_EQ(tile->confidenceLevelButton->unansweredPercent(), c.unanswered) << i;
        EXPECT_EQ(tile->confidenceLevelButton->correctPercent(), c.correct) << i;
        EXPECT_EQ(tile->confidenceLevelButton->incorrectPercent(), c.incorrect) << i;
        EXPECT_EQ(tile->confidenceLevelButton->isHidden(), !c.ringShown) << i;
    }
    // Deck "3" is the case with three marks of 100 and one of 0, hence 3 correct, 0 unanswered and
    // 1 wrong in the rows below.
    auto* tile = bringDeckIntoSight("3");
    ASSERT_TRUE(tile);
    tile->showConfidenceLevels();
    ASSERT_TRUE(tile->popup && tile->popupVC);
    ASSERT_TRUE(tile->popup->isVisible());
    auto* panelView = tile->popupVC.data();
    // Rows top to bottom: correct, unanswered, wrong; caption and number.
    const struct {
        QLabel* caption;
        QLabel* number;
        const char* text;
        const char* count;
    } rows[] = { { panelView->correctLabel, panelView->correctNumberLabel, "correct", "3" },
        { panelView->unansweredLabel, panelView->unansweredNumberLabel, "unanswered", "0" },
        { panelView->wrongLabel, panelView->wrongNumberLabel, "wrong", "1" } };
    // Starts below zero so that a first row at y 0 still counts as lower than the one before it.
    int lastY = -1;
    for (const auto& r : rows) {
        EXPECT_EQ(r.caption->text(), r.text);
        EXPECT_EQ(r.number->text(), r.count);
        // Captions may have different parents, so their positions are compared in the popup's
        // coordinates.
        const int y = r.caption->mapTo(tile->popup, QPoint(0, 0)).y();
        EXPECT_GT(y, lastY) << r.text;
        lastY = y;
    }
    // The spoken texts follow the number: "cards" for 3 and for 0, "card" for 1.
    EXPECT_EQ(platform::Accessibility::help(panelView->correctLabel), "3 correct cards");
    EXPECT_EQ(platform::Accessibility::label(panelView->unansweredLabel), "0 unanswered cards");
    EXPECT_EQ(platform::Accessibility::help(panelView->wrongLabel), "1 wrong card");
    // The dark panel, its captions and digits readable on it.
    const QImage shot = tile->popup->grab().toImage();
    // Two pixels in from the left edge at half height there is only the panel's ground, no text.
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2).name(), "#2f2f39");
    for (QLabel* text : { panelView->correctLabel.data(), panelView->wrongNumberLabel.data() }) {
        const QRect at(text->mapTo(tile->popup, QPoint(0, 0)), text->size());
        // The text's ink is taken from the drawn pixels of the label's area and compared with the
        // ground. 4.5 is the usual WCAG minimum for normal text.
        EXPECT_GE(
            testsupport::contrast(testsupport::inkOf(shot.copy(at), QColor("#2f2f39")), QColor("#2f2f39")),
            4.5)
            << text->objectName().toStdString();
    }
    testsupport::saveScreenshot(tile->popup, "flashcards-popover");
    tile->closeConfidenceLevels();
    EXPECT_FALSE(tile->popup->isVisible());
    testsupport::saveScreenshot(window.get(), "flashcards-tiles");
}

TEST_F(FlashcardsCoordinatorTest, AnEmptyListAndAFailedFirstLoadSayWhatIsTheMatter)
{
    // The request made in SetUp() is still unanswered here, so the spinner must be showing.
    EXPECT_FALSE(panel->deckPage()->loadingView->isHidden());
    service->listCalls.back()->call(ListStatus::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_TRUE(panel->deckPage()->loadingView->isHidden()) << "no endless spinner";
    EXPECT_EQ(panel->nullScreen()->titleText(), "Your decks could not be loaded.");
    testsupport::saveScreenshot(window.get(), "flashcards-decks-failed");
    // Opens a second request, so the next answer replaces the failed state with a successful but
    // empty list. The two states must give different texts.
    panel->flashcardDeckListViewModel()->loadDecks();
    answerList({});
    EXPECT_EQ(panel->nullScreen()->titleText(), "Nothing here yet!");
    EXPECT_EQ(
        panel->nullScreen()->instructionsText(), "Use the button above to create a new flashcard deck.");
    EXPECT_TRUE(panel->decksHeader()->addDeckButton->isEnabled());
    testsupport::saveScreenshot(window.get(), "flashcards-decks-empty");
}

TEST_F(FlashcardsCoordinatorTest, NoServiceNoSpinner)
{
    // Without a service no answer can ever arrive to end the loading state, so the failure text
    // has to stand there as soon as the panel is made.
    auto lone = FlashcardsCoordinator::make(nullptr, nullptr, "book");
    EXPECT_TRUE(lone->deckPage()->loadingView->isHidden());
    EXPECT_EQ(lone->nullScreen()->titleText(), "Your decks could not be loaded.");
}

TEST_F(FlashcardsCoordinatorTest, ARequestHeldWhileLoadingGoesToItsChosenDeck)
{
    // This view model is made by the test and is not one of the panel's own. The panel has to
    // recognise the deck by its uuid once the list is in.
    auto chosen = FlashcardDeckViewModel::make(
        service, deckRecord("B", "2021-01-01T08:00:00Z"), rx::just(LibraryFormFactor::phone), nullptr);
    // The list is not answered yet, so the request can only be held. Nothing opens until
    // answerList() below.
    panel->createFlashcard(chosen, "held text");
    EXPECT_FALSE(panel->addingNewDeck());
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z"), deckRecord("B", "2021-01-01T08:00:00Z") });
    EXPECT_FALSE(panel->addingNewDeck()) << "no new deck while the chosen one exists";
    ASSERT_TRUE(panel->openedDeck());
    // "B" is second in the list, so opening merely the first deck would fail here.
    EXPECT_EQ(panel->openedDeck()->deck.uuid, "B");
    EXPECT_TRUE(panel->addingNewCard());

    // A chosen deck that is gone: a new deck.
    panel->flashcardDeckListViewModel()->loadDecks();
    auto gone = FlashcardDeckViewModel::make(
        service, deckRecord("Z", "2021-01-01T08:00:00Z"), rx::just(LibraryFormFactor::phone), nullptr);
    // The reload is still open, so this request is held as well. The answer below has no deck "Z",
    // and the held text falls back to a new deck.
    panel->createFlashcard(gone, "other");
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z") });
    EXPECT_TRUE(panel->addingNewDeck());
}

TEST_F(FlashcardsCoordinatorTest, OnlyTheReviewedDecksRemovalClosesTheReview)
{
    int opened = 0;
    int closed = 0;
    panel->openReview = [&](const std::shared_ptr<FlashcardDeckViewModel>&) { ++opened; };
    panel->closeReview = [&] { ++closed; };
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 2), deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    // The review is of deck "A". What follows changes the list around it and counts how often
    // closeReview is called.
    panel->review(panel->decks()[0]);
    EXPECT_EQ(opened, 1);
    panel->flashcardDeckListViewModel()->loadDecks();
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 2), deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    EXPECT_EQ(closed, 0) << "a reload builds new deck objects; the uuid still matches";
    panel->flashcardDeckListViewModel()->loadDecks();
    // "B" disappears, but it is not the deck in review, so the review stays open.
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 2) });
    EXPECT_EQ(closed, 0);
    panel->flashcardDeckListViewModel()->loadDecks();
    // Now "A" itself is missing, and the review closes exactly once.
    answerList({ deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    EXPECT_EQ(closed, 1);
}

TEST_F(FlashcardsCoordinatorTest, AFailedCreateIsSaidInAnAlert)
{
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z") });
    // Has to exist before the write is answered, so that the alert is collected in shown().
    platform::ScriptedAlertPresenter alerts;
    QTest::mouseClick(panel->decksHeader()->addDeckButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->addingNewDeck(); }, 5000));
    QTest::keyClicks(panel->newDeckTile()->deckNameTextField, "Doomed");
    QTest::keyClick(panel->newDeckTile()->deckNameTextField, Qt::Key_Return);
    // Checks that the name reached the service before that write is answered. Answering with no
    // write pending would test nothing.
    ASSERT_EQ(service->writes.back(), "addDeck Doomed");
    // Passing true makes the write fail, which is what brings up the alert.
    service->answerWrite(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown().empty(); }, 5000));
    // Only the beginning is compared; whatever follows this sentence in the alert is left open.
    EXPECT_TRUE(alerts.shown()[0].alert.informativeText.startsWith("The deck could not be created."));
}

TEST_F(FlashcardsCoordinatorTest, TheWeakCardsFilterAndItsEmptyText)
{
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 1) });
    panel->openDeck(panel->decks()[0], false);
    auto record = deckRecord("A", "2021-01-01T09:00:00Z", 1);
    // The deck's only card has a mark of 100, so the weak cards filter leaves nothing to show and
    // the empty text appears.
    record.cards = { cardRecord("known", { 100 }) };
    service->deckCalls.back()->call(TessalyTaskStatusWithResult<KRFlashcardDeckRecord>::success(record));
    ASSERT_EQ(panel->cardStack()->krStack()->itemCount(), 1u);
    // The header's filter button opens the chooser as a popover at the
    // button, the button tinted while it is up.
    QToolButton* filter = panel->cardsHeader()->filterButton;
    ASSERT_TRUE(QTest::qWaitFor([&] { return filter->isVisible(); }, 5000));
    // Taken before the click, as the reference for the tinted icon compared further down.
    const QImage untinted = filter->icon().pixmap(filter->iconSize()).toImage();
    QTest::mouseClick(filter, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return panel->currentPopup() && panel->currentPopup()->popover()
                && panel->currentPopup()->popover()->isShown();
        },
        5000));
    popups::Popups* popup = panel->currentPopup();
    EXPECT_EQ(popup->popupType(), popups::PopupStyle::transient);
    EXPECT_EQ(popup->title(), "VIEW BY CONFIDENCE");
    auto* chooser = panel->confidenceChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(popup->popover()->contentViewController(), chooser);
    EXPECT_TRUE(chooser->view()->isVisible());
    EXPECT_EQ(chooser->headerLabel()->text(), "VIEW BY CONFIDENCE");
    EXPECT_EQ(chooser->button1()->text(), "All");
    EXPECT_EQ(chooser->button2()->text(), "Weak cards");
    EXPECT_TRUE(chooser->button1()->isChecked());
    EXPECT_FALSE(chooser->button2()->isChecked());
    EXPECT_EQ(platform::Accessibility::label(chooser->button1()), "All, selected");
    EXPECT_EQ(platform::Accessibility::label(chooser->button2()), "Weak cards, not selected");
    // The button is mapped to screen coordinates for the comparison with the popover's frame. The
    // two rectangles are apart if one lies wholly to the left, right, top or bottom of the other,
    // so one true condition is enough.
    const QRect button(filter->mapToGlobal(QPoint(0, 0)), filter->size());
    const QRect frame = popup->popover()->frameView()->geometry();
    EXPECT_TRUE(frame.right() < button.left() || frame.left() > button.right()
        || frame.bottom() < button.top() || frame.top() > button.bottom())
        << "the chooser opens beside its button";
    const QImage tinted = filter->icon().pixmap(filter->iconSize()).toImage();
    EXPECT_NE(tinted, untinted) << "the filter button is tinted while the chooser is up";
    testsupport::saveScreenshot(popup->popover()->frameView(), "flashcards-chooser");
    QTest::mouseClick(chooser->button2(), Qt::LeftButton);
    // After closing, the popover may be gone or merely hidden; both count as closed, and the null
    // check keeps the second call from running on nothing.
    EXPECT_FALSE(popup->popover() && popup->popover()->isShown()) << "a choice closes the chooser";
    // The filter number follows the buttons: 2 is the second one, "Weak cards".
    EXPECT_EQ(panel->filteringBy(), 2);
    // The deck does have a card, so the text also points to the filters and not just to the add
    // button.
    EXPECT_EQ(panel->cardsNullScreen()->instructionsText(),
        "Use the button above to create a new flashcard, or check your filters.");
}

TEST_F(FlashcardsCoordinatorTest, OnlyTheCardsInSightHaveViewsReusedAsTheyScroll)
{
    openDeckOf(300);
    auto* stack = panel->cardStack();
    const auto& krStack = stack->krStack();
    ASSERT_EQ(krStack->itemCount(), 300u);
    const std::size_t first = checkOnlyCardsInSight(stack);
    EXPECT_GE(first, 2u);
    EXPECT_LE(first, 6u) << "a 700-point panel shows a handful of cards";
    const std::size_t made = krStack->poolSize();
    // At the top there is no card above the first, so the only view beyond those in sight is the
    // one just below.
    EXPECT_LE(made, first + 1);
    EXPECT_EQ(panel->cardViewFor("c000")->viewOnlyTextLabel->text(), "front c000");
    EXPECT_FALSE(panel->cardViewFor("c299"));
    QScrollBar* bar = stack->scrollView()->verticalScrollBar();
    // 250 * 150 is 37,500. Three hundred cards of 165 px come to 49,500 before any gaps, so the
    // bound holds even after the viewport's height is taken off.
    EXPECT_GT(bar->maximum(), 250 * 150) << "the content is as tall as all the cards";

    // Wheel down through the deck: the views are handed on, none are made.
    for (int turn = 0; turn < 40; ++turn)
        wheel(stack->scrollView()->viewport(), 3);
    EXPECT_GT(bar->value(), 0);
    const std::size_t shown = checkOnlyCardsInSight(stack);
    EXPECT_LE(shown, 6u);
    // Further down, a card above the visible part also needs a view, and one more card may be
    // partly in sight. Two more than at the top is therefore the limit, however far the deck is
    // scrolled.
    EXPECT_LE(krStack->poolSize(), made + 2) << "scrolling made new views instead of reusing them";
    // The views in sight show their own cards.
    for (std::size_t i = 0; i < krStack->itemCount(); ++i) {
        // The cast passes null through, so items without a view drop out at the next check.
        auto* card = qobject_cast<FlashcardViewController*>(krStack->viewControllerAt(i));
        if (!card)
            continue;
        // A reused view has shown another card before. Its text must match the index it stands at
        // now, or the old card's content was left in it.
        EXPECT_EQ(card->viewOnlyTextLabel->text(),
            QStringLiteral("front c%1").arg(int(i), 3, 10, QLatin1Char('0')));
    }
    EXPECT_FALSE(panel->cardViewFor("c000"));
    // To the end and back to the top.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(panel->cardViewFor("c299"));
    // The scroll maximum plus the viewport's height is the height of the content, and the last
    // card must end within it.
    EXPECT_TRUE(panel->cardViewFor("c299")->view()->geometry().bottom()
        <= bar->maximum() + stack->scrollView()->viewport()->height());
    bar->setValue(0);
    QApplication::processEvents();
    ASSERT_TRUE(panel->cardViewFor("c000"));
    EXPECT_EQ(panel->cardViewFor("c000")->view()->y(), 0);
    checkOnlyCardsInSight(stack);
    testsupport::saveScreenshot(window.get(), "flashcards-card-stack");
}

TEST_F(FlashcardsCoordinatorTest, ATurnedCardStaysTurnedWhileItStaysInSight)
{
    openDeckOf(40);
    // The second card is used because it stays in sight after one wheel notch, while the first may
    // leave.
    auto* card = panel->cardViewFor("c001");
    ASSERT_TRUE(card);
    QTest::mouseClick(card->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    ASSERT_FALSE(card->showingFront);
    // A small scroll lays the stack out again; the turned card keeps its side.
    wheel(panel->cardStack()->scrollView()->viewport(), 1);
    // The same view object must still belong to the card. Had it been handed to another card, the
    // side shown would say nothing about this one.
    ASSERT_EQ(panel->cardViewFor("c001"), card);
    EXPECT_FALSE(card->showingFront);
    EXPECT_EQ(card->viewOnlyTextLabel->text(), "back c001");
}

TEST_F(FlashcardsCoordinatorTest, TheStacksAnswersFollowTheirContexts)
{
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 1), deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    using Context = FlashcardsCoordinator::DataSourceContext;
    const auto deckA = panel->decks()[0];
    const auto deckB = panel->decks()[1];
    // A deck view model of the same record is still another item.
    const auto copyOfA
        = FlashcardDeckViewModel::make(service, deckA->deck, rx::just(LibraryFormFactor::phone), nullptr);
    const std::any decks = Context::DecksContext;
    const std::any cards = Context::CardsContext;
    // An empty std::any stands for a missing context, and the integer below for a context of the
    // wrong type.
    const std::any none;
    const std::any other = 7;
    // One call of isSameItem() with its expected answer; the text names the case when it fails.
    struct Same {
        std::any context, a, b;
        bool same;
        const char* what;
    };
    // std::any has no comparison of its own, so the answer depends on the type inside and on the
    // context. Decks match by object and only in the deck context. Equal integers match even
    // without a context, while two empty items do not match.
    const std::vector<Same> same {
        { decks, std::any(deckA), std::any(deckA), true, "the same deck object" },
        { decks, std::any(deckA), std::any(copyOfA), false, "another object of the same deck" },
        { decks, std::any(deckA), std::any(deckB), false, "two decks" },
        { cards, std::any(deckA), std::any(deckA), false, "decks in the card stack" },
        { none, std::any(deckA), std::any(deckA), false, "no context" },
        { other, std::any(deckA), std::any(deckA), false, "a context of another kind" },
        { none, std::any(FlashcardsCoordinator::nullDeckItem), std::any(FlashcardsCoordinator::nullDeckItem),
            true, "two equal integers" },
        { decks, std::any(FlashcardsCoordinator::nullDeckItem), std::any(FlashcardsCoordinator::nullCardItem),
            false, "two integers" },
        { decks, std::any(), std::any(), false, "missing items" },
    };
    for (const auto& c : same)
        EXPECT_EQ(panel->isSameItem(c.context, c.a, c.b), c.same) << c.what;

    struct Contains {
        std::any context;
        std::vector<std::any> list;
        std::any item;
        bool contains;
        const char* what;
    };
    // One element that is neither a deck nor the new-deck item spoils the whole list: the answer
    // is false even for deckA standing first in it. The new-deck item is the one integer that may
    // stand among decks.
    const std::vector<Contains> contains {
        { decks, { std::any(deckA), std::any(deckB) }, std::any(deckB), true, "a deck of the list" },
        { decks, { std::any(FlashcardsCoordinator::nullDeckItem), std::any(deckA) }, std::any(deckA), true,
            "behind the new-deck item" },
        { decks, { std::any(FlashcardsCoordinator::nullDeckItem), std::any(deckA) },
            std::any(FlashcardsCoordinator::nullDeckItem), true, "the new-deck item itself" },
        { decks, { std::any(deckA) }, std::any(copyOfA), false, "another object of the deck" },
        { decks, { std::any(deckA), std::any(3) }, std::any(deckA), false, "a list with a stranger" },
        { decks, { std::any(deckA), std::any() }, std::any(deckA), false, "a list with a hole" },
        { cards, { std::any(deckA) }, std::any(deckA), false, "decks in the card stack" },
        { none, { std::any(deckA) }, std::any(deckA), false, "no context" },
    };
    for (const auto& c : contains)
        EXPECT_EQ(panel->containsItem(c.item, c.list, c.context), c.contains) << c.what;

    // The height depends on the context: 158 for decks, 178 for cards and 10 when there is none.
    // The width stays 0 in these answers.
    EXPECT_EQ(panel->itemSize({}, decks), QSizeF(0, 158));
    EXPECT_EQ(panel->itemSize({}, cards), QSizeF(0, 178));
    EXPECT_EQ(panel->itemSize({}, none), QSizeF(0, 10));
    EXPECT_TRUE(panel->isSameContext(decks, decks));
    EXPECT_FALSE(panel->isSameContext(decks, cards));
    // Two missing contexts do not count as the same one.
    EXPECT_FALSE(panel->isSameContext(none, none));
    // A new-deck item without a new deck, or a stranger, gets no view.
    EXPECT_FALSE(panel->makeItemViewController(FlashcardsCoordinator::nullDeckItem, decks, false, nullptr));
    EXPECT_FALSE(panel->makeItemViewController(std::any(5), decks, false, nullptr));
    EXPECT_FALSE(panel->makeItemViewController(std::any(), decks, false, nullptr));
}

TEST_F(FlashcardsCoordinatorTest, ADeckOpenedAgainShowsItsFirstCardsFromTheTop)
{
    openDeckOf(300);
    auto* stack = panel->cardStack();
    QScrollBar* bar = stack->scrollView()->verticalScrollBar();
    for (int turn = 0; turn < 20; ++turn)
        wheel(stack->scrollView()->viewport(), 3);
    // Makes sure the page really was scrolled far down; without this the check for 0 at the end
    // would prove nothing.
    ASSERT_GT(bar->value(), 1000);
    QTest::mouseClick(panel->cardsHeader()->backButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return panel->panelViewController()->visiblePage() != panel->cardPage()
                && !panel->panelViewController()->isAnimating();
        },
        5000));
    // Opening the deck again makes a new deck request, which the answer below fills with the same
    // 300 ids.
    panel->openDeck(panel->decks()[0], false);
    auto record = deckRecord("A", "2021-01-01T09:00:00Z", 300);
    for (int c = 0; c < 300; ++c)
        record.cards.push_back(cardRecord(QStringLiteral("c%1").arg(c, 3, 10, QLatin1Char('0')), {}));
    service->deckCalls.back()->call(TessalyTaskStatusWithResult<KRFlashcardDeckRecord>::success(record));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return panel->panelViewController()->visiblePage() == panel->cardPage()
                && !panel->panelViewController()->isAnimating();
        },
        5000));
    // The bar belongs to the same stack as before, so the old position would still be there if
    // reopening did not reset it.
    EXPECT_EQ(bar->value(), 0);
    auto* first = panel->cardViewFor("c000");
    ASSERT_TRUE(first) << "the first card is shown again";
    EXPECT_TRUE(first->view()->isVisible());
    const QRect sight(QPoint(0, bar->value()), stack->scrollView()->viewport()->size());
    EXPECT_TRUE(sight.contains(first->view()->geometry().topLeft()))
        << "the first card stands at the top of the page";
    EXPECT_EQ(first->viewOnlyTextLabel->text(), "front c000");
}

} // namespace

// After the weak cards and all cards again, "Add card" shows the new card's
// editor at the top of the card page, whole, under its header.
TEST_F(FlashcardsCoordinatorTest, TheNewCardsEditorOpensAtTheTopAfterAFilter)
{
    // Cards c000 and c003 carry a mark of 100, so filter 2 leaves fewer than five items and filter
    // 1 has to bring them back before the new card is started.
    openDeckOf(5);
    auto* stack = panel->cardStack();
    panel->chooseFilter(2);
    QApplication::processEvents();
    panel->chooseFilter(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->cardStack()->krStack()->itemCount() == 5u; }, 5000));
    QApplication::processEvents();
    ASSERT_TRUE(panel->startNewCard());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel->newCardView() && panel->newCardView()->isEditing(); }, 5000));
    QApplication::processEvents();
    QWidget* editor = panel->newCardView()->view();
    QWidget* viewport = stack->scrollView()->viewport();
    ASSERT_TRUE(editor->isVisible());
    // Measured in the viewport's coordinates, so a top of 0 means that nothing of the editor is
    // hidden above the page's edge.
    const QRect shown(editor->mapTo(viewport, QPoint(0, 0)), editor->size());
    EXPECT_EQ(stack->scrollView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(shown.top(), 0) << "the editor's top lies " << -shown.top() << " px above the card page";
    // The editor may lose its last pixel row. If it is taller than the viewport it cannot fit, and
    // only its top position counts.
    EXPECT_TRUE(
        viewport->rect().contains(shown.adjusted(0, 0, 0, -1)) || shown.height() > viewport->height());
    testsupport::saveScreenshot(window.get(), "flashcards-editor-after-filter");
}
