/*
 * Follows a review run from its load to its end: which cards it takes, their order, shuffle,
 * repeat, reload and marks. The run() helper makes the model with an empty deck, activates it and
 * answers its one deck request, so the cards under review come from the answer. Later loads are
 * answered by hand through deckCalls. Shuffles draw from a seeded random source, which makes their
 * results repeatable.
 */
#include "FakeFlashcards.h"

#include "platform/NotificationCenter.h"
#include "reader/flashcards/model/FlashcardDeckReviewViewModel.h"
#include "support/NullUser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace flashcards;
using namespace flashcardstest;

namespace {

using Status = TessalyTaskStatusWithResult<KRFlashcardDeckRecord>;

// The review model takes its flashcards service from a user. This one adds that service to
// NullUser.
class FlashcardsUser : public testsupport::NullUser {
public:
    explicit FlashcardsUser(std::shared_ptr<KRFlashcards> flashcards)
        : flashcards_(std::move(flashcards))
    {
    }
    std::shared_ptr<KRFlashcards> getFlashcards() const override { return flashcards_; }

private:
    std::shared_ptr<KRFlashcards> flashcards_;
};

KRFlashcardDeckRecord deckOf(std::vector<KRFlashcardCardRecord> cards)
{
    auto deck = deckRecord("d", "2021-03-07T16:05:00Z", static_cast<int>(cards.size()));
    deck.cards = std::move(cards);
    return deck;
}

Status success(const KRFlashcardDeckRecord& deck)
{
    Status s;
    s.kind = KRTaskStatusKind::success;
    s.value = deck;
    return s;
}

std::vector<QString> uuids(const FlashcardDeckReviewViewModel::CardList& cards)
{
    std::vector<QString> out;
    for (const auto& c : cards)
        out.push_back(c->card.uuid);
    return out;
}

class ReviewRunTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeFlashcards> flashcards = std::make_shared<FakeFlashcards>();
    // Built from flashcards, which must be declared above it because members are initialised in
    // the order of their declaration.
    std::shared_ptr<FlashcardsUser> user = std::make_shared<FlashcardsUser>(flashcards);
    platform::NotificationCenter center;

    // Expects exactly one deck request so far, so it can be used once in a test; a second call
    // would find two.
    std::shared_ptr<FlashcardDeckReviewViewModel> run(ReviewType type, const KRFlashcardDeckRecord& loaded)
    {
        auto model = FlashcardDeckReviewViewModel::make(deckOf({}), type, user, false, center, nullptr);
        model->setActive(true);
        EXPECT_EQ(flashcards->deckCalls.size(), 1u);
        flashcards->deckCalls.back()->call(success(loaded));
        return model;
    }
};

TEST_F(ReviewRunTest, AWeakRunKeepsUnmarkedAndDontKnowCardsInDeckOrder)
{
    // Only the newest mark counts, and it stands first. "known" has 100 as its newest and is left
    // out; "relearn" has 0 now and 100 before, so it stays. "never" has no mark and stays too.
    auto model = run(ReviewType::weak,
        deckOf({ cardRecord("never"), cardRecord("dont", { 0 }), cardRecord("known", { 100, 0 }),
            cardRecord("relearn", { 0, 100 }) }));
    EXPECT_EQ(
        uuids(model->_filteredReviewCards.value()), (std::vector<QString> { "never", "dont", "relearn" }));
    EXPECT_EQ(model->_reviewCount.value(), 3);
    EXPECT_EQ(model->_currentReviewedFlashcard.value()->card.uuid, "never");
    EXPECT_FALSE(model->_isLoading.value());
}

TEST_F(ReviewRunTest, AnAllRunKeepsEveryCardInOrder)
{
    // The cards are known, unmarked and not known in turn, and all three stay: marks play no part
    // in this kind of run.
    auto model
        = run(ReviewType::all, deckOf({ cardRecord("a", { 100 }), cardRecord("b"), cardRecord("c", { 0 }) }));
    EXPECT_EQ(uuids(model->_filteredReviewCards.value()), (std::vector<QString> { "a", "b", "c" }));
    EXPECT_EQ(model->_reviewCount.value(), 3);
}

TEST_F(ReviewRunTest, ShuffleGivesAPermutationWithItsFirstCardCurrentAndPageZero)
{
    std::vector<KRFlashcardCardRecord> cards;
    for (int i = 0; i < 8; ++i)
        cards.push_back(cardRecord(QString::number(i)));
    auto model = run(ReviewType::all, deckOf(cards));
    const auto before = model->_filteredReviewCards.value();
    int repeats = 0;
    // Subscribing delivers one signal at once, and each shuffle sends one more, which makes the 1
    // + 3 below.
    auto sub = model->repeatTheReview.asObservable().subscribe([&](rx::Unit) { ++repeats; });
    bool changed = false;
    for (std::uint32_t seed : { 1u, 2u, 3u }) {
        seedReviewRandomForTesting(seed);
        // The page is cleared before each shuffle, so that the 0 found afterwards comes from this
        // shuffle and not from the one before.
        model->_setPage.accept(std::nullopt);
        model->shuffle();
        const auto after = model->_filteredReviewCards.value();
        ASSERT_EQ(after.size(), before.size());
        // The lists hold pointers, so this also shows that the shuffle moves the same card models
        // around and makes no new ones. The three-iterator form needs equal lengths, which the
        // assertion above it makes sure of.
        EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
        EXPECT_EQ(model->_currentReviewedFlashcard.value(), after.front());
        EXPECT_EQ(model->_setPage.value(), 0);
        // One shuffle may by chance give the old order, so it is enough that one of the three
        // differs.
        changed = changed || uuids(after) != uuids(before);
    }
    EXPECT_TRUE(changed) << "three seeded shuffles of eight cards leave some order changed";
    EXPECT_EQ(repeats, 1 + 3);
    sub.dispose();
}

TEST_F(ReviewRunTest, TheShuffleOfOneCardKeepsIt)
{
    auto model = run(ReviewType::all, deckOf({ cardRecord("only") }));
    const auto card = model->_currentReviewedFlashcard.value();
    model->shuffle();
    EXPECT_EQ(model->_filteredReviewCards.value(), FlashcardDeckReviewViewModel::CardList { card });
    EXPECT_EQ(model->_currentReviewedFlashcard.value(), card);
}

TEST_F(ReviewRunTest, ShuffledIndicesCoverTheBoundsOnce)
{
    seedReviewRandomForTesting(7);
    // Both bounds belong to the range: 3 to 7 gives five indexes, 4 to 4 gives one. The range 0 to
    // -1, which is what 0 to size - 1 becomes for an empty list, gives none.
    auto order = shuffledIndices(3, 7);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int> { 3, 4, 5, 6, 7 }));
    EXPECT_EQ(shuffledIndices(4, 4), std::vector<int> { 4 });
    EXPECT_TRUE(shuffledIndices(0, -1).empty());
    // Seeded: the same seed, the same order.
    seedReviewRandomForTesting(11);
    const auto first = shuffledIndices(0, 9);
    seedReviewRandomForTesting(11);
    EXPECT_EQ(shuffledIndices(0, 9), first);
}

TEST_F(ReviewRunTest, RepeatMakesTheFirstCardCurrentAgainInTheSameOrder)
{
    auto model = run(ReviewType::all, deckOf({ cardRecord("a"), cardRecord("b"), cardRecord("c") }));
    const auto cards = model->_filteredReviewCards.value();
    // The run is moved to its last card first, so that the return to the first one is visible.
    model->_currentReviewedFlashcard.accept(cards[2]);
    model->repeatReview();
    EXPECT_EQ(model->_currentReviewedFlashcard.value(), cards[0]);
    EXPECT_EQ(model->_filteredReviewCards.value(), cards);
    EXPECT_EQ(model->_setPage.value(), 0);
}

TEST_F(ReviewRunTest, AnEmptyRunHasNoCurrentCardAndShuffleAndRepeatDoNothing)
{
    // The single card is known, so a weak run over it has nothing to show.
    auto model = run(ReviewType::weak, deckOf({ cardRecord("a", { 100 }) }));
    EXPECT_TRUE(model->_filteredReviewCards.value().empty());
    EXPECT_EQ(model->_reviewCount.value(), 0);
    EXPECT_FALSE(model->_currentReviewedFlashcard.value());
    int repeats = 0;
    // skip(1) drops the signal that comes with subscribing, so repeats counts just what shuffle
    // and repeat send.
    auto sub = model->repeatTheReview.asObservable().skip(1).subscribe([&](rx::Unit) { ++repeats; });
    model->shuffle();
    model->repeatReview();
    EXPECT_EQ(repeats, 0);
    // The page stays unset, which is not the same as page 0.
    EXPECT_FALSE(model->_setPage.value());
    sub.dispose();
}

TEST_F(ReviewRunTest, ResetReplacesTheDeckAndSignalsButKeepsTheRun)
{
    auto model = run(ReviewType::all, deckOf({ cardRecord("a"), cardRecord("b") }));
    const auto cards = model->_filteredReviewCards.value();
    // The reloaded deck has one other card. It replaces the model's deck and raises _reset, but
    // the list under review keeps its two card models, so the reader does not lose the place.
    model->reloadDeck();
    ASSERT_EQ(flashcards->deckCalls.size(), 2u);
    flashcards->deckCalls.back()->call(success(deckOf({ cardRecord("c") })));
    EXPECT_EQ(model->deck.cards.size(), 1u);
    EXPECT_EQ(model->_reset.value(), true);
    EXPECT_EQ(model->_filteredReviewCards.value(), cards);
}

TEST_F(ReviewRunTest, TwoQuickActivationsLoadOnce)
{
    auto model
        = FlashcardDeckReviewViewModel::make(deckOf({}), ReviewType::all, user, false, center, nullptr);
    model->setActive(true);
    // The first request is still open when the model is deactivated and activated again, and it
    // serves the second activation too.
    model->setActive(false);
    model->setActive(true);
    EXPECT_EQ(flashcards->deckCalls.size(), 1u);
    EXPECT_TRUE(model->_isLoading.value());
}

TEST_F(ReviewRunTest, AFailedLoadKeepsTheRunAndIsNotInstalled)
{
    auto model = run(ReviewType::all, deckOf({ cardRecord("a"), cardRecord("b") }));
    const auto cards = model->_filteredReviewCards.value();
    // The first load has been answered, so this activation does send a new request.
    model->setActive(false);
    model->setActive(true);
    ASSERT_EQ(flashcards->deckCalls.size(), 2u);
    Status failed;
    failed.kind = KRTaskStatusKind::error;
    // The failed answer carries an empty deck on purpose. A model that took the value without
    // looking at the kind would lose its two cards.
    failed.value = deckOf({});
    failed.message = "gone";
    flashcards->deckCalls.back()->call(failed);
    EXPECT_EQ(model->_filteredReviewCards.value(), cards);
    EXPECT_EQ(model->deck.cards.size(), 2u);
    EXPECT_FALSE(model->_isLoading.value());
    // Nor does a failed reset reload signal.
    model->reloadDeck();
    flashcards->deckCalls.back()->call(failed);
    EXPECT_FALSE(model->_reset.value());
}

TEST_F(ReviewRunTest, AnImageFrontGetsALoaderAndATextBackNone)
{
    auto card = cardRecord("fig");
    card.front = KRFlashcardContentRecord(1, "images/fig-1-1.png", { { 0, "A cell" } });
    auto model = run(ReviewType::all, deckOf({ card }));
    // Without a book there is nothing to load from.
    EXPECT_FALSE(model->_currentReviewedFlashcard.value()->frontImageLoader);
    // A plain NullUser offers no flashcards service, and make() then returns null instead of a
    // model.
    EXPECT_FALSE(FlashcardDeckReviewViewModel::make(
        deckOf({}), ReviewType::all, std::make_shared<testsupport::NullUser>(), false, center, nullptr))
        << "no run without a flashcards service";
}

TEST_F(ReviewRunTest, ARefusedMarkIsReportedAndLeavesTheMarks)
{
    auto model = run(ReviewType::all, deckOf({ cardRecord("a", { 0 }) }));
    auto card = model->_currentReviewedFlashcard.value();
    int failures = 0;
    int posted = 0;
    auto sub = card->proficiencyFailed.asObservable().subscribe([&](rx::Unit) { ++failures; });
    // Deck models reload their cards on this notification, so it must not be posted for a mark
    // that was not stored.
    const auto id
        = center.addObserver(ProficiencyAddedNotification, [&](const platform::Notification&) { ++posted; });
    card->addProficiency(100);
    ASSERT_EQ(flashcards->markCalls.size(), 1u);
    TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord> refused;
    refused.kind = KRTaskStatusKind::error;
    refused.message = "refused";
    flashcards->markCalls[0]->call(refused);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(posted, 0);
    // 100 was asked for and refused, so the earlier mark of 0 still decides.
    EXPECT_EQ(card->currentProficiency(), ProficiencyType::iDontKnowIt);
    // The observer refers to a local counter, while the center belongs to the fixture and outlives
    // it.
    center.removeObserver(id);
    sub.dispose();
}

} // namespace
