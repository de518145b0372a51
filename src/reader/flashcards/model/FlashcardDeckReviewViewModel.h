#pragma once

#include "engine/study/KRFlashcards.h"
#include "platform/NotificationCenter.h"
#include "reader/flashcards/model/FlashcardCardReviewViewModel.h"
#include "reader/flashcards/model/FlashcardTypes.h"
#include "rx/Rx.h"
#include "shell/adapters/UserProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace flashcards {

// The generator behind the review's random choices (card order, star
// places); tests seed it to get a fixed sequence.
std::mt19937& reviewRandomGenerator();
void seedReviewRandomForTesting(std::uint32_t seed);
// A uniform integer from 0 up to, not including, the bound (0 for a bound
// of 0).
std::uint32_t reviewRandomBelow(std::uint32_t bound);

// The integers from low to high, each once, in a random order (an empty
// list when high is below low).
std::vector<int> shuffledIndices(int low, int high);

// One pass of the review tab through a deck: the kept cards (all, or the
// weak ones) in review order, the card on screen, Repeat, Shuffle and the
// reload of a Reset.
class FlashcardDeckReviewViewModel : public rx::ReactiveViewModel,
                                     public shell::AnalyticsLoggable,
                                     public std::enable_shared_from_this<FlashcardDeckReviewViewModel> {
public:
    using CardList = std::vector<std::shared_ptr<FlashcardCardReviewViewModel>>;

    // None when the user has no flashcards service.
    static std::shared_ptr<FlashcardDeckReviewViewModel> make(KRFlashcardDeckRecord deck,
        ReviewType reviewType, std::shared_ptr<UserProtocol> userViewModel, bool showIntro,
        platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book);

    std::shared_ptr<UserProtocol> userViewModel;
    int reviewPosition = 0;
    rx::BehaviorRelay<rx::Unit> repeatTheReview { rx::Unit {} };
    rx::BehaviorRelay<bool> _isLoading { false };
    rx::BehaviorRelay<CardList> _filteredReviewCards { CardList {} };
    rx::BehaviorRelay<int> _reviewCount { 0 };
    rx::BehaviorRelay<std::shared_ptr<FlashcardCardReviewViewModel>> _currentReviewedFlashcard { nullptr };
    rx::BehaviorRelay<bool> _showIntro { false };
    rx::BehaviorRelay<std::optional<int>> _setPage { std::nullopt };
    rx::BehaviorRelay<std::optional<bool>> _reset { std::nullopt };
    // Each load that built a run, also one without cards.
    rx::PublishRelay<rx::Unit> runBuilt;
    std::shared_ptr<KRFlashcards> flashcards;
    ReviewType reviewType = ReviewType::all;
    KRFlashcardDeckRecord deck;
    std::shared_ptr<KRBook> book;
    platform::NotificationCenter* notificationCenter = nullptr;

    virtual void loadDeck();
    virtual void deckLoaded(const KRFlashcardDeckRecord& record);
    virtual void reloadDeck();
    virtual void shuffle();
    virtual void repeatReview();

    FlashcardDeckReviewViewModel(KRFlashcardDeckRecord deck, ReviewType reviewType,
        std::shared_ptr<UserProtocol> userViewModel, bool showIntro,
        platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book);

private:
    void load(bool forReset);
};

// Unmarked, or newest mark other than know it.
bool isWeak(const KRFlashcardCardRecord& card);

} // namespace flashcards
