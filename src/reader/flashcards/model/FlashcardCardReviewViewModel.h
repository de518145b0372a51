#pragma once

#include "engine/study/KRFlashcards.h"
#include "library/model/BookImageModel.h"
#include "platform/NotificationCenter.h"
#include "reader/flashcards/model/FlashcardTypes.h"
#include "rx/Rx.h"

#include <memory>

namespace flashcards {

// One card during a study run: stores a mark and announces it with
// "ProficiencyAddedNotification" (object: this view model).
class FlashcardCardReviewViewModel : public rx::ReactiveViewModel,
                                     public std::enable_shared_from_this<FlashcardCardReviewViewModel> {
public:
    static std::shared_ptr<FlashcardCardReviewViewModel> make(std::shared_ptr<KRFlashcards> flashcards,
        KRFlashcardCardRecord card, platform::NotificationCenter& notificationCenter,
        std::shared_ptr<KRBook> book);

    rx::BehaviorRelay<std::vector<KRFlashcardProficiencyRecord>> _proficiencies;
    QString qzid;
    const KRFlashcardCardRecord card;
    std::shared_ptr<KRFlashcards> flashcards;
    platform::NotificationCenter* notificationCenter;
    rx::BehaviorRelay<bool> _isShowingBack { false };
    rx::PublishRelay<rx::Unit> proficiencyAdded;
    // A mark the store refused or cancelled; the stored marks are unchanged.
    rx::PublishRelay<rx::Unit> proficiencyFailed;
    std::shared_ptr<library::ImageLoadable> frontImageLoader;
    std::shared_ptr<library::ImageLoadable> backImageLoader;

    // 100 know it, 0 don't know it; the outcome arrives later.
    virtual void addProficiency(std::int32_t level);
    virtual ProficiencyType currentProficiency() const;

    FlashcardCardReviewViewModel(std::shared_ptr<KRFlashcards> flashcards, KRFlashcardCardRecord card,
        platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book);
};

} // namespace flashcards
