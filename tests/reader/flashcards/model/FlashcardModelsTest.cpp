/*
 * Checks the deck list, deck and card review view models, and the small type and clock helpers
 * beside them. A test calls the model, then answers the requests and writes that FakeFlashcards
 * has stored, in the order it wants. Answers run inside the test's own call, so the expectations
 * that follow read the models' relays at once, with no event loop. The models find each other
 * through the fixture's notification center.
 */
#include "FakeFlashcards.h"

#include "platform/NotificationCenter.h"
#include "reader/flashcards/model/FlashcardCardReviewViewModel.h"
#include "reader/flashcards/model/FlashcardDeckListViewModel.h"

#include <gtest/gtest.h>

using namespace flashcards;
using namespace flashcardstest;

namespace {

using Status = TessalyTaskStatusWithResult<KRFlashcardDeckRecord>;
using ListStatus = TessalyTaskStatusWithResult<std::vector<KRFlashcardDeckRecord>>;

// Keeps the uuids of added decks in the order they are reported and ignores renames.
class Owner : public FlashcardDeckDelegate {
public:
    std::vector<QString> added;
    void deckAdded(const KRFlashcardDeckRecord& deck) override { added.push_back(deck.uuid); }
    void deckRenamed(const KRFlashcardDeckRecord&) override { }
    std::shared_ptr<KRBook> currentBook() override { return nullptr; }
};

std::vector<QString> uuids(const DeckList& decks)
{
    std::vector<QString> out;
    for (const auto& d : decks)
        out.push_back(d->deck.uuid);
    return out;
}

std::vector<QString> uuids(const std::vector<std::shared_ptr<FlashcardCardViewModel>>& cards)
{
    std::vector<QString> out;
    for (const auto& c : cards)
        out.push_back(c->card.uuid);
    return out;
}

TEST(FlashcardTypesTest, ProficiencyFollowsTheNewestRecordOnly)
{
    struct Case {
        std::vector<int> levels;
        ProficiencyType expected;
    };
    // The first level is the newest. So { 0, 100 } gives iDontKnowIt although an older mark says
    // 100, and { 100, 0 } gives iKnowIt. A card with no marks, or with -1 or 50 as its newest, is
    // unknown.
    for (const Case& c :
        std::vector<Case> { { {}, ProficiencyType::unknown }, { { 100 }, ProficiencyType::iKnowIt },
            { { 0, 100 }, ProficiencyType::iDontKnowIt }, { { -1, 100 }, ProficiencyType::unknown },
            { { 100, 0 }, ProficiencyType::iKnowIt }, { { 50 }, ProficiencyType::unknown } })
        EXPECT_EQ(proficiencyType(cardRecord("c", c.levels)), c.expected) << c.levels.size();
    // These helpers return optionals, and a raw value without a case gives an empty one. The value
    // 1 is not rounded to a neighbouring level even though it lies between 0 and 100.
    EXPECT_FALSE(proficiencyTypeFromRaw(1));
    EXPECT_EQ(proficiencyTypeFromRaw(100), ProficiencyType::iKnowIt);
    EXPECT_FALSE(viewByConfidenceFromRaw(3));
    EXPECT_EQ(viewByConfidenceFromRaw(2), ViewByConfidenceOptions::iKnowIt);
    EXPECT_FALSE(reviewTypeFromRaw(2));
}

TEST(FlashcardTypesTest, TheTimeTextOnAFixedClock)
{
    setFlashcardsClockForTesting([] { return QDateTime(QDate(2021, 3, 7), QTime(16, 5)); });
    EXPECT_EQ(currentTimeText(), "03/07/21 at 4:05 PM");
    // An empty function ends the fixed time, so later tests in the same process do not stay on 7
    // March 2021.
    setFlashcardsClockForTesting({});
}

class DeckModelTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeFlashcards> service = std::make_shared<FakeFlashcards>();
    platform::NotificationCenter center;

    // Starts from a deck record without cards, begins a load and answers it, so the cards enter
    // the model by the same path as any service answer. It leaves one entry in deckCalls, which
    // the counts in the tests include.
    std::shared_ptr<FlashcardDeckViewModel> loadedDeck(std::vector<KRFlashcardCardRecord> cards)
    {
        auto deck = FlashcardDeckViewModel::make(service, deckRecord("d", "2021-01-01T00:00:00Z"),
            rx::just(LibraryFormFactor::phone), nullptr, &center);
        deck->loadCards();
        // The size is read before the next line moves the cards away; afterwards the vector no
        // longer holds a count to rely on.
        auto record = deckRecord("d", "2021-01-01T00:00:00Z", static_cast<int>(cards.size()));
        record.cards = std::move(cards);
        service->deckCalls.back()->call(Status::success(record));
        return deck;
    }
};

TEST_F(DeckModelTest, TheConfidenceFilterKeepsTheRightCards)
{
    // A has no mark, B is known, and C was known once but has 0 as its newest mark. The
    // iDontKnowIt filter therefore keeps the unmarked A together with C.
    auto deck = loadedDeck({ cardRecord("A"), cardRecord("B", { 100 }), cardRecord("C", { 0, 100 }) });
    struct Case {
        ViewByConfidenceOptions option;
        std::vector<QString> kept;
    };
    for (const Case& c : std::vector<Case> { { ViewByConfidenceOptions::iDontKnowIt, { "A", "C" } },
             { ViewByConfidenceOptions::iKnowIt, { "B" } },
             { ViewByConfidenceOptions::all, { "A", "B", "C" } } }) {
        // The filters run one after another on the same deck. After iKnowIt has left only B, all
        // must bring back three cards, so each filter has to start from the full list and not from
        // the last result.
        deck->filter(c.option);
        EXPECT_EQ(uuids(deck->_filteredCards.value()), c.kept);
    }
}

TEST_F(DeckModelTest, CountsComeFromTheLatestMarks)
{
    auto deck = loadedDeck({});
    EXPECT_EQ(deck->count(ProficiencyType::iKnowIt), 0);
    auto record = deckRecord("d", "2021-01-01T00:00:00Z");
    // The marks go into the deck's latestProficiencies and the deck has no cards at all, so the
    // counts 2 and 1 can come from that list alone.
    for (int level : { 100, 100, 0 })
        record.latestProficiencies.emplace_back("m", "d", "c", level, QDateTime());
    // The record is handed over directly, without a service request.
    deck->cardsLoaded(record);
    EXPECT_EQ(deck->count(ProficiencyType::iKnowIt), 2);
    EXPECT_EQ(deck->count(ProficiencyType::iDontKnowIt), 1);
    EXPECT_TRUE(deck->_hasBeenReviewed.value());
}

TEST_F(DeckModelTest, ASecondLoadWhileOneRunsFollowsItAndAFailureKeepsWhatIsShown)
{
    auto deck = loadedDeck({ cardRecord("A") });
    const QString synced = deck->_lastSynced.value();
    // The first of these two calls sends request number two, counting the one from loadedDeck().
    // The other finds it running and is remembered instead of sent.
    deck->loadCards();
    deck->loadCards();
    EXPECT_EQ(service->deckCalls.size(), 2u) << "one request at a time";
    // The failure ends the running request, and the remembered load starts from inside this call.
    // That is why _isLoading is still true afterwards, while the card and the sync text stay as
    // they were.
    service->deckCalls.back()->call(Status::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_EQ(service->deckCalls.size(), 3u) << "the wanted reload follows";
    EXPECT_EQ(uuids(deck->_filteredCards.value()), std::vector<QString> { "A" });
    EXPECT_EQ(deck->_lastSynced.value(), synced);
    EXPECT_TRUE(deck->_isLoading.value());
    // A cancelled load ends the loading state but does not count as a failed one.
    service->deckCalls.back()->call(Status::cancel());
    EXPECT_FALSE(deck->_isLoading.value());
    EXPECT_FALSE(deck->_loadFailed.value());
}

TEST_F(DeckModelTest, AFirstLoadThatFailsSaysSo)
{
    auto deck = FlashcardDeckViewModel::make(service, deckRecord("d", "2021-01-01T00:00:00Z"),
        rx::just(LibraryFormFactor::phone), nullptr, &center);
    // Activation alone starts the first load; loadCards() is not called here.
    deck->setActive(true);
    ASSERT_EQ(service->deckCalls.size(), 1u);
    service->deckCalls[0]->call(Status::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_TRUE(deck->_loadFailed.value());
    // _cards is an optional: empty means that no load has succeeded yet, which differs from a
    // loaded deck with no cards.
    EXPECT_FALSE(deck->_cards.value());
}

TEST_F(DeckModelTest, AQuickSecondSaveOfANewCardIsStoredAsAnUpdateOfThatCard)
{
    auto deck = loadedDeck({ cardRecord("A") });
    // Both editors get the same front and back, so the stored card cannot be matched to its editor
    // by text. The uuid has to travel with the save that asked for it.
    auto editor = deck->addBlankEditCard();
    auto other = deck->addBlankEditCard();
    editor->frontInput.accept(KRFlashcardContentRecord(0, "same"));
    editor->backInput.accept(KRFlashcardContentRecord(0, "x"));
    other->frontInput.accept(KRFlashcardContentRecord(0, "same"));
    other->backInput.accept(KRFlashcardContentRecord(0, "x"));
    // The relays are filled directly, so the test sets the edited flag itself. The last save()
    // comes without setting it again and sends nothing.
    editor->isEdited = true;
    editor->save();
    editor->backInput.accept(KRFlashcardContentRecord(0, "y"));
    editor->isEdited = true;
    editor->save();
    editor->save(); // nothing new: nothing sent
    ASSERT_EQ(service->writes.size(), 1u) << "the second save waits for the first";
    // The answer gives the editor its uuid and releases the waiting save. That save now has a
    // uuid, so it goes out as updateCard with the later text "y" instead of adding a second card.
    service->answerWrite();
    EXPECT_EQ(editor->uuid, "card-1") << "the uuid goes to the editor that saved";
    EXPECT_TRUE(other->uuid.isEmpty());
    ASSERT_EQ(service->writes.size(), 2u);
    EXPECT_EQ(service->writes[1], "updateCard card-1 same/y");
    service->answerWrite();
    // The new card stands before the cards that were already there.
    EXPECT_EQ(uuids(deck->_cards.value().value()), (std::vector<QString> { "card-1", "A" }));
    EXPECT_EQ(deck->_cards.value()->at(0)->_backDisplay.value().value(), "y");
}

TEST_F(DeckModelTest, AFailedCardChangeIsReportedAndChangesNothing)
{
    auto deck = loadedDeck({ cardRecord("A") });
    std::vector<QString> errors;
    // Each answerWrite(true) below ends its write with an error, which reaches the page as text
    // through _errors. The checks compare just the beginning of the text and leave the rest open.
    auto sub = deck->_errors.asObservable().subscribe([&](const QString& e) { errors.push_back(e); });
    deck->removeCard("A");
    service->answerWrite(true);
    deck->updateCard("A", KRFlashcardContentRecord(0, "f"), KRFlashcardContentRecord(0, "b"));
    service->answerWrite(true);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].startsWith("The card could not be deleted."));
    EXPECT_TRUE(errors[1].startsWith("The card could not be saved."));
    EXPECT_EQ(uuids(deck->_cards.value().value()), std::vector<QString> { "A" });
    sub.dispose();
}

TEST_F(DeckModelTest, AStoredMarkUpdatesTheCardAndReloadsItsDeckOnly)
{
    auto deck = loadedDeck({ cardRecord("A") });
    // The review model has its own copy of card A and is not given the deck model. The two are
    // linked by the shared center and by the deck uuid "d" in the card.
    auto review = FlashcardCardReviewViewModel::make(service, cardRecord("A"), center, nullptr);
    review->addProficiency(100);
    ASSERT_EQ(service->markCalls.size(), 1u);
    const auto before = service->deckCalls.size();
    // The answer carries a default-made record, which is why the newest mark has an empty uuid.
    service->markCalls[0]->call(TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord>::success({}));
    EXPECT_EQ(review->currentProficiency(), ProficiencyType::iKnowIt);
    EXPECT_EQ(review->_proficiencies.value().front().uuid(), "");
    EXPECT_EQ(deck->_filteredCards.value()[0]->_currentProficiency.value(), ProficiencyType::iKnowIt);
    EXPECT_EQ(service->deckCalls.size(), before + 1) << "the deck's cards are read again";

    auto elsewhere = FlashcardCardReviewViewModel::make(
        service, KRFlashcardCardRecord { "Z", "other", {}, {}, {} }, center, nullptr);
    // This mark belongs to a card of another deck and is refused with 404, so the card stays
    // unknown and deck "d" is not read again.
    elsewhere->addProficiency(0);
    service->markCalls[1]->call(TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord>::error(
        KRTaskErrorDomainEnum::validation, 404, "gone", {}));
    EXPECT_EQ(elsewhere->currentProficiency(), ProficiencyType::unknown);
    EXPECT_EQ(service->deckCalls.size(), before + 1);
    // The right notification name with something that is not a review must be ignored without a
    // reload.
    center.post(ProficiencyAddedNotification, QString("not a review"));
    EXPECT_EQ(service->deckCalls.size(), before + 1);
}

TEST_F(DeckModelTest, EditorsForEveryCardAndABlankOneFirst)
{
    auto deck = loadedDeck({ cardRecord("A"), cardRecord("B") });
    // An empty uuid asks for a blank editor as well: two cards give three editors, the blank one
    // first. With the uuid "A" there are just the two.
    deck->makeEditCards("", std::nullopt);
    ASSERT_EQ(deck->_editCards.value().size(), 3u);
    EXPECT_TRUE(deck->_editCards.value()[0]->uuid.isEmpty());
    deck->makeEditCards("A", std::nullopt);
    EXPECT_EQ(deck->_editCards.value().size(), 2u);
    // Two editors make 0 and 1 the valid indexes, so -1 and 2 lie just outside and give null.
    EXPECT_FALSE(deck->editCardViewModel(-1));
    EXPECT_FALSE(deck->editCardViewModel(2));
    NewFlashcardImageViewModel image;
    image.path = "OEBPS/images/f.png";
    image.altText = "alt";
    // The image path becomes the content's value, and the alt text goes along as a nested content
    // entry.
    const auto editor = deck->addEditCard(image);
    EXPECT_EQ(
        editor->frontInput.value(), KRFlashcardContentRecord(1, "OEBPS/images/f.png", { { 0, "alt" } }));
}

class DeckListModelTest : public ::testing::Test {
protected:
    // The isbn is set before activation because activation sends the first list request, and the
    // filter of that request carries the isbn. Each test therefore starts with listCalls[0] open.
    void SetUp() override
    {
        list = FlashcardDeckListViewModel::make(service, &center);
        list->delegate = owner;
        list->isbn = "book";
        list->setActive(true);
    }
    std::shared_ptr<FakeFlashcards> service = std::make_shared<FakeFlashcards>();
    platform::NotificationCenter center;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<FlashcardDeckListViewModel> list;
};

TEST_F(DeckListModelTest, DecksArriveNewestFirstAndStable)
{
    ASSERT_EQ(service->listCalls.size(), 1u);
    EXPECT_EQ(service->listFilters[0].at("isbn"), "book");
    EXPECT_FALSE(list->_decks.value());
    // B and C have the same creation time and A is one hour older. Newest first gives B, C, A,
    // with B before C because equal times keep the order of the answer.
    service->listCalls[0]->call(ListStatus::success({ deckRecord("A", "2021-01-01T09:00:00Z"),
        deckRecord("B", "2021-01-01T10:00:00Z"), deckRecord("C", "2021-01-01T10:00:00Z") }));
    EXPECT_EQ(uuids(*list->_decks.value()), (std::vector<QString> { "B", "C", "A" }));
    EXPECT_FALSE(list->_isLoading.value());
}

TEST_F(DeckListModelTest, OnlyTheNewestRequestCountsAndAFailureKeepsTheList)
{
    service->listCalls[0]->call(ListStatus::success({ deckRecord("A", "2021-01-01T09:00:00Z") }));
    const QString synced = list->_lastSynced.value();
    // Leaving and coming back clears the list and sends request two. The loadDecks() call after it
    // is remembered until that request ends.
    list->setActive(false);
    list->setActive(true); // reset: a new request while none is outstanding
    list->loadDecks(); // asked again while it runs
    ASSERT_EQ(service->listCalls.size(), 2u);
    // The first callback is called a second time, now that a newer request is running. Its empty
    // list must not be taken over, so _decks stays unset.
    service->listCalls[0]->call(ListStatus::success({})); // stale answer: ignored
    EXPECT_FALSE(list->_decks.value());
    // Nothing is shown since the reset, so this failure sets _loadFailed. It also lets the
    // remembered load go out as request three.
    service->listCalls[1]->call(ListStatus::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_TRUE(list->_loadFailed.value()) << "nothing was shown: the page says so";
    ASSERT_EQ(service->listCalls.size(), 3u);
    service->listCalls[2]->call(ListStatus::success({ deckRecord("A", "2021-01-01T09:00:00Z") }));
    EXPECT_FALSE(list->_loadFailed.value());
    list->loadDecks();
    // The same failure with a list on the page keeps that list and does not set _loadFailed.
    service->listCalls[3]->call(ListStatus::error(KRTaskErrorDomainEnum::storage, 500, "disk", {}));
    EXPECT_EQ(uuids(*list->_decks.value()), std::vector<QString> { "A" });
    EXPECT_NE(list->_lastSynced.value(), QString());
    EXPECT_FALSE(list->_loadFailed.value());
    Q_UNUSED(synced);
}

TEST_F(DeckListModelTest, CreatesAndRenamesAreQueuedAndEmptyTitlesIgnored)
{
    service->listCalls[0]->call(ListStatus::success({ deckRecord("A", "2021-01-01T09:00:00Z") }));
    // An empty title, or an empty uuid in a rename, sends nothing to the service.
    list->addDeck("");
    list->renameDeck("A", "");
    list->renameDeck("", "T");
    EXPECT_TRUE(service->writes.empty());
    list->addDeck("One");
    list->addDeck("Two");
    ASSERT_EQ(service->writes.size(), 1u);
    // The second create is sent from inside the first one's answer, so writes grows during this
    // call.
    service->answerWrite();
    EXPECT_EQ(service->writes.back(), "addDeck Two");
    service->answerWrite();
    // The list shows the newest deck first, while the delegate hears of the decks in the order
    // they were made.
    EXPECT_EQ(uuids(*list->_decks.value()), (std::vector<QString> { "new-Two", "new-One", "A" }));
    EXPECT_EQ(owner->added, (std::vector<QString> { "new-One", "new-Two" }));
}

TEST_F(DeckListModelTest, ADeletedDeckGoesAtOnceAndComesBackWhenTheRemovalFails)
{
    service->listCalls[0]->call(ListStatus::success(
        { deckRecord("A", "2021-01-01T09:00:00Z"), deckRecord("B", "2021-01-01T08:00:00Z") }));
    std::vector<QString> errors;
    auto sub = list->_errors.asObservable().subscribe([&](const QString& e) { errors.push_back(e); });
    rx::PublishRelay<std::optional<int>> indexes;
    list->bind(indexes.asObservable());
    // The list has two decks, so -1 and 2 are out of range, and nullopt means that nothing is
    // chosen. None of them starts a removal.
    indexes.accept(-1);
    indexes.accept(2);
    indexes.accept(std::nullopt);
    EXPECT_TRUE(service->writes.empty());
    indexes.accept(0);
    // Deck A is gone before the service has answered.
    EXPECT_EQ(uuids(*list->_decks.value()), std::vector<QString> { "B" });
    EXPECT_EQ(service->writes.back(), "removeDeck A");
    // The failed removal reports the deck by its title and asks for the list again. That second
    // request stays unanswered here, so the test checks the request and not the returned deck.
    service->answerWrite(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("The deck \"Deck A\" could not be deleted."));
    ASSERT_EQ(service->listCalls.size(), 2u) << "the list is read again";
    sub.dispose();
}

} // namespace
