#include "reader/flashcards/model/FakeFlashcards.h"

#include "platform/Alert.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace flashcards;
using namespace flashcardstest;

namespace {

using ListStatus = TessalyTaskStatusWithResult<std::vector<KRFlashcardDeckRecord>>;

KRFlashcardDeckRecord markedDeck(const QString& uuid, int cards, std::vector<int> levels)
{
    auto record = deckRecord(uuid, "2021-01-01T09:00:00Z", cards);
    for (int level : levels)
        record.latestProficiencies.emplace_back("m", uuid, "c", level, QDateTime());
    return record;
}

class FlashcardsCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        panel = FlashcardsCoordinator::make(service, nullptr, "book");
        window = std::make_unique<QWidget>();
        window->resize(360, 700);
        panel->panelViewController()->view()->setParent(window.get());
        panel->panelViewController()->view()->resize(360, 700);
        window->show();
    }
    void TearDown() override
    {
        panel.reset();
        window.reset();
    }
    void answerList(std::vector<KRFlashcardDeckRecord> decks)
    {
        service->listCalls.back()->call(ListStatus::success(std::move(decks)));
    }

    std::shared_ptr<FakeFlashcards> service = std::make_shared<FakeFlashcards>();
    std::shared_ptr<FlashcardsCoordinator> panel;
    std::unique_ptr<QWidget> window;
};

TEST_F(FlashcardsCoordinatorTest, TilesShowTheirCountsAndRings)
{
    struct Case {
        int cards;
        std::vector<int> levels;
        QString count;
        bool addCards;
        int unanswered, correct, incorrect;
        bool ringShown;
    };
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
    for (std::size_t i = 0; i < cases.size(); ++i)
        decks.push_back(markedDeck(QString::number(i), cases[i].cards, cases[i].levels));
    answerList(decks);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto* tile = panel->tileFor(QString::number(i));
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
    auto* tile = panel->tileFor("3");
    tile->showConfidenceLevels();
    ASSERT_TRUE(tile->popup);
    EXPECT_EQ(tile->popup->findChild<QLabel*>("correct")->text(), "3 correct cards");
    EXPECT_EQ(tile->popup->findChild<QLabel*>("wrong")->text(), "1 wrong card");
    EXPECT_EQ(tile->popup->findChild<QLabel*>("unanswered")->text(), "0 unanswered cards");
    testsupport::saveScreenshot(tile->popup, "flashcards-popover");
    tile->closeConfidenceLevels();
    EXPECT_FALSE(tile->popup);
    testsupport::saveScreenshot(window.get(), "flashcards-tiles");
}

TEST_F(FlashcardsCoordinatorTest, AnEmptyListAndAFailedFirstLoadSayWhatIsTheMatter)
{
    EXPECT_FALSE(panel->deckPage()->loadingView->isHidden());
    service->listCalls.back()->call(ListStatus::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_TRUE(panel->deckPage()->loadingView->isHidden()) << "no endless spinner";
    EXPECT_EQ(panel->nullScreen()->titleText(), "Your decks could not be loaded.");
    testsupport::saveScreenshot(window.get(), "flashcards-decks-failed");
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
    auto lone = FlashcardsCoordinator::make(nullptr, nullptr, "book");
    EXPECT_TRUE(lone->deckPage()->loadingView->isHidden());
    EXPECT_EQ(lone->nullScreen()->titleText(), "Your decks could not be loaded.");
}

TEST_F(FlashcardsCoordinatorTest, ARequestHeldWhileLoadingGoesToItsChosenDeck)
{
    auto chosen = FlashcardDeckViewModel::make(
        service, deckRecord("B", "2021-01-01T08:00:00Z"), rx::just(LibraryFormFactor::phone), nullptr);
    panel->createFlashcard(chosen, "held text");
    EXPECT_FALSE(panel->addingNewDeck());
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z"), deckRecord("B", "2021-01-01T08:00:00Z") });
    EXPECT_FALSE(panel->addingNewDeck()) << "no new deck while the chosen one exists";
    ASSERT_TRUE(panel->openedDeck());
    EXPECT_EQ(panel->openedDeck()->deck.uuid, "B");
    EXPECT_TRUE(panel->addingNewCard());

    // A chosen deck that is gone: a new deck.
    panel->flashcardDeckListViewModel()->loadDecks();
    auto gone = FlashcardDeckViewModel::make(
        service, deckRecord("Z", "2021-01-01T08:00:00Z"), rx::just(LibraryFormFactor::phone), nullptr);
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
    panel->review(panel->decks()[0]);
    EXPECT_EQ(opened, 1);
    panel->flashcardDeckListViewModel()->loadDecks();
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 2), deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    EXPECT_EQ(closed, 0) << "a reload builds new deck objects; the uuid still matches";
    panel->flashcardDeckListViewModel()->loadDecks();
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 2) });
    EXPECT_EQ(closed, 0);
    panel->flashcardDeckListViewModel()->loadDecks();
    answerList({ deckRecord("B", "2021-01-01T08:00:00Z", 1) });
    EXPECT_EQ(closed, 1);
}

TEST_F(FlashcardsCoordinatorTest, AFailedCreateIsSaidInAnAlert)
{
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z") });
    platform::ScriptedAlertPresenter alerts;
    QTest::mouseClick(panel->decksHeader()->addDeckButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->addingNewDeck(); }, 5000));
    QTest::keyClicks(panel->newDeckTile()->deckNameTextField, "Doomed");
    QTest::keyClick(panel->newDeckTile()->deckNameTextField, Qt::Key_Return);
    ASSERT_EQ(service->writes.back(), "addDeck Doomed");
    service->answerWrite(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown().empty(); }, 5000));
    EXPECT_TRUE(alerts.shown()[0].alert.informativeText.startsWith("The deck could not be created."));
}

TEST_F(FlashcardsCoordinatorTest, TheWeakCardsFilterAndItsEmptyText)
{
    answerList({ deckRecord("A", "2021-01-01T09:00:00Z", 1) });
    panel->openDeck(panel->decks()[0], false);
    auto record = deckRecord("A", "2021-01-01T09:00:00Z", 1);
    record.cards = { cardRecord("known", { 100 }) };
    service->deckCalls.back()->call(TessalyTaskStatusWithResult<KRFlashcardDeckRecord>::success(record));
    ASSERT_EQ(panel->cardStack()->items().size(), 1u);
    panel->showConfidenceFilterMenu(nullptr);
    ASSERT_TRUE(panel->confidenceMenu());
    const auto actions = panel->confidenceMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), "All");
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_EQ(actions[1]->toolTip(), "All, selected");
    EXPECT_EQ(actions[2]->toolTip(), "Weak cards, not selected");
    testsupport::saveScreenshot(panel->confidenceMenu(), "flashcards-chooser");
    actions[2]->trigger();
    EXPECT_EQ(panel->filteringBy(), 2);
    EXPECT_EQ(panel->cardsNullScreen()->instructionsText(),
        "Use the button above to create a new flashcard, or check your filters.");
}

} // namespace
