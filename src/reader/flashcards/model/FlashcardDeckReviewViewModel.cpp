/*
 * Builds and replays one review run over a deck. Activation calls loadDeck, whose answer goes to
 * deckLoaded, which filters the cards, makes a view model for each and publishes list, current
 * card and runBuilt. reloadDeck makes the same request but just stores the record and raises
 * _reset, leaving the present run alone. repeatReview and shuffle work on the loaded run without
 * the service. The random helpers share one generator, so a single seed fixes the sequence of all
 * their draws.
 */
#include "reader/flashcards/model/FlashcardDeckReviewViewModel.h"

#include "log/Log.h"

#include <numeric>

namespace flashcards {

// Created and seeded on the first call, then shared by the whole process. Draws change its state
// without a lock, so callers must not use it from several threads at once.
std::mt19937& reviewRandomGenerator()
{
    static std::mt19937 generator { std::random_device {}() };
    return generator;
}

void seedReviewRandomForTesting(std::uint32_t seed)
{
    // The same seed repeats the same draws with one standard library; the distribution used in
    // reviewRandomBelow may map them differently in another.
    reviewRandomGenerator().seed(seed);
}

std::uint32_t reviewRandomBelow(std::uint32_t bound)
{
    // Without this check bound - 1 would wrap round to the largest 32-bit value.
    if (bound == 0)
        return 0;
    // The distribution includes both ends, so a bound of 3 draws 0, 1 or 2.
    std::uniform_int_distribution<std::uint32_t> draw(0, bound - 1);
    return draw(reviewRandomGenerator());
}

std::vector<int> shuffledIndices(int low, int high)
{
    std::vector<int> order;
    if (high < low)
        return order;
    order.resize(static_cast<std::size_t>(high - low) + 1);
    std::iota(order.begin(), order.end(), low);
    const std::size_t count = order.size();
    if (count < 2)
        return order;
    // A Fisher-Yates shuffle: each place takes one of the entries not yet fixed, itself included,
    // which makes all orders equally likely. From 0, 1, 2 the draws 2 and then 1 give 2, 1, 0 and
    // then 2, 0, 1. The last place has no choice left, so the loop stops before it.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t d = reviewRandomBelow(static_cast<std::uint32_t>(count - i));
        if (d != 0)
            std::swap(order[i], order[i + d]);
    }
    return order;
}

bool isWeak(const KRFlashcardCardRecord& card)
{
    // The empty test guards front(). Older marks have no say: a first entry of 100 makes the card
    // strong even if those behind it are lower.
    return card.proficiencies.empty() || card.proficiencies.front().level() != 100;
}

std::shared_ptr<FlashcardDeckReviewViewModel> FlashcardDeckReviewViewModel::make(KRFlashcardDeckRecord deck,
    ReviewType reviewType, std::shared_ptr<UserProtocol> userViewModel, bool showIntro,
    platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book)
{
    // Checked before construction, so a model from make starts with a service and load can do its
    // work.
    if (!userViewModel || !userViewModel->getFlashcards())
        return nullptr;
    auto model = std::make_shared<FlashcardDeckReviewViewModel>(std::move(deck), reviewType,
        std::move(userViewModel), showIntro, notificationCenter, std::move(book));
    std::weak_ptr<FlashcardDeckReviewViewModel> weak = model;
    model->disposeBag.add(model->didBecomeActive().subscribe([weak](rx::Unit) {
        if (auto self = weak.lock())
            self->loadDeck();
    }));
    return model;
}

FlashcardDeckReviewViewModel::FlashcardDeckReviewViewModel(KRFlashcardDeckRecord deck, ReviewType reviewType,
    std::shared_ptr<UserProtocol> userViewModel, bool showIntro,
    platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book)
    : userViewModel(std::move(userViewModel))
    , _showIntro(showIntro)
    , reviewType(reviewType)
    , deck(std::move(deck))
    , book(std::move(book))
    , notificationCenter(&notificationCenter)
{
    // The parameter of the same name has been moved from by now, so the member must be read
    // through this->.
    flashcards = this->userViewModel ? this->userViewModel->getFlashcards() : nullptr;
}

void FlashcardDeckReviewViewModel::loadDeck()
{
    load(false);
}

void FlashcardDeckReviewViewModel::reloadDeck()
{
    load(true);
}

void FlashcardDeckReviewViewModel::load(bool forReset)
{
    // A call during a running request is dropped, not remembered for later.
    if (_isLoading.value() || !flashcards)
        return;
    _isLoading.accept(true);
    std::weak_ptr<FlashcardDeckReviewViewModel> weak = weak_from_this();
    flashcards->getDeckAsync(deck.uuid,
        std::make_shared<KRTaskCallbackForFlashcardDeck>(
            [weak, forReset](const TessalyTaskStatusWithResult<KRFlashcardDeckRecord>& status) {
                auto self = weak.lock();
                if (!self)
                    return;
                switch (status.kind) {
                case KRTaskStatusKind::success:
                    // A reset does not rebuild the run here; whoever observes _reset decides what
                    // follows.
                    if (forReset) {
                        self->deck = status.value;
                        self->_reset.accept(true);
                    } else {
                        self->deckLoaded(status.value);
                    }
                    break;
                case KRTaskStatusKind::error:
                    // The run and what the screen shows stay as they are.
                    LOG_ERROR("domain: {}, code: {}, message: {}",
                        debugDescription(status.domain).toStdString(), status.code,
                        status.message.toStdString());
                    break;
                case KRTaskStatusKind::cancel:
                    break;
                }
                // Runs after every outcome, since a flag left set would make load refuse all later
                // calls.
                self->_isLoading.accept(false);
            }));
}

void FlashcardDeckReviewViewModel::deckLoaded(const KRFlashcardDeckRecord& record)
{
    deck = record;
    // Points into the record's cards instead of copying them, which holds because the record
    // outlives this function. For a run of weak cards, newest levels of 100, 50 and none keep the
    // last two.
    std::vector<const KRFlashcardCardRecord*> kept;
    for (const auto& card : record.cards)
        if (reviewType == ReviewType::all || isWeak(card))
            kept.push_back(&card);
    _reviewCount.accept(static_cast<int>(kept.size()));
    CardList cards;
    cards.reserve(kept.size());
    for (const auto* card : kept)
        cards.push_back(FlashcardCardReviewViewModel::make(flashcards, *card, *notificationCenter, book));
    _filteredReviewCards.accept(cards);
    // A deck without kept cards publishes null here, so observers must accept it.
    _currentReviewedFlashcard.accept(cards.empty() ? nullptr : cards.front());
    // Comes last, so that a listener finds the count, the list and the current card already set.
    runBuilt.accept(rx::Unit {});
}

void FlashcardDeckReviewViewModel::repeatReview()
{
    const auto cards = _filteredReviewCards.value();
    if (cards.empty())
        return;
    // Takes the first card of the list in its present order, so a repeat after a shuffle keeps the
    // shuffled order.
    _currentReviewedFlashcard.accept(cards.front());
    _setPage.accept(0);
    repeatTheReview.accept(rx::Unit {});
}

void FlashcardDeckReviewViewModel::shuffle()
{
    const auto cards = _filteredReviewCards.value();
    if (cards.empty())
        return;
    CardList shuffled;
    shuffled.reserve(cards.size());
    // The empty case has returned above, so the range holds at least index 0. Only the pointers
    // are rearranged: the card view models keep their state and _reviewCount stays right.
    for (const int index : shuffledIndices(0, static_cast<int>(cards.size()) - 1))
        shuffled.push_back(cards[static_cast<std::size_t>(index)]);
    _currentReviewedFlashcard.accept(shuffled.front());
    _filteredReviewCards.accept(shuffled);
    _setPage.accept(0);
    repeatTheReview.accept(rx::Unit {});
}

} // namespace flashcards
