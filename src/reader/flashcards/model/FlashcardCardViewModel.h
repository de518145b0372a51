#pragma once

#include "engine/study/KRFlashcards.h"
#include "library/model/BookImageModel.h"
#include "reader/flashcards/model/FlashcardTypes.h"
#include "rx/Rx.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace flashcards {

// One card as the card stack shows it.
class FlashcardCardViewModel : public rx::ReactiveViewModel {
public:
    FlashcardCardViewModel(
        std::shared_ptr<KRFlashcards> flashcards, KRFlashcardCardRecord card, std::shared_ptr<KRBook> book);

    KRFlashcardCardRecord card;
    rx::BehaviorRelay<KRFlashcardContentRecord> _frontDisplay { KRFlashcardContentRecord() };
    rx::BehaviorRelay<KRFlashcardContentRecord> _backDisplay { KRFlashcardContentRecord() };
    rx::BehaviorRelay<ProficiencyType> _currentProficiency { ProficiencyType::unknown };
    std::shared_ptr<library::ImageLoadable> frontImageLoader;
    std::shared_ptr<library::ImageLoadable> backImageLoader;
    std::shared_ptr<KRFlashcards> flashcards;
};

class FlashcardEditCardViewModel;

// What an editor's save hands to its deck: a new card (the editor gets the
// new uuid) or an update.
using AddCardRequest = std::function<void(const std::shared_ptr<FlashcardEditCardViewModel>&,
    const KRFlashcardContentRecord&, const KRFlashcardContentRecord&)>;
using UpdateCardRequest = std::function<void(
    const QString& uuid, const KRFlashcardContentRecord&, const KRFlashcardContentRecord&)>;

class FlashcardEditCardViewModelDelegate {
public:
    virtual ~FlashcardEditCardViewModelDelegate() = default;
};

// One card being created or edited.
class FlashcardEditCardViewModel : public rx::ReactiveViewModel,
                                   public std::enable_shared_from_this<FlashcardEditCardViewModel> {
public:
    static std::shared_ptr<FlashcardEditCardViewModel> make(std::weak_ptr<KRFlashcards> flashcardsAPI,
        QString uuid, KRFlashcardContentRecord front, KRFlashcardContentRecord back,
        AddCardRequest addCardAction, UpdateCardRequest updateCardAction, std::shared_ptr<KRBook> book,
        FlashcardEditCardViewModelDelegate* delegate);

    FlashcardEditCardViewModelDelegate* delegate = nullptr;
    AddCardRequest addCardAction;
    UpdateCardRequest updateCardAction;
    // Empty for a card not stored yet; set when its creation is answered.
    QString uuid;
    rx::BehaviorRelay<std::optional<QImage>> _frontImage { std::nullopt };
    rx::BehaviorRelay<std::optional<QImage>> _backImage { std::nullopt };
    rx::BehaviorRelay<KRFlashcardContentRecord> frontInput;
    rx::BehaviorRelay<KRFlashcardContentRecord> backInput;
    bool isEdited = false;
    std::weak_ptr<KRFlashcards> flashcardsAPI;

    // Sends the edited sides: an add for a new card, else an update; nothing
    // unless isEdited, which it clears.
    virtual void save();

    FlashcardEditCardViewModel(KRFlashcardContentRecord front, KRFlashcardContentRecord back);

private:
    void bindImage(const rx::BehaviorRelay<KRFlashcardContentRecord>& input,
        const rx::BehaviorRelay<std::optional<QImage>>& output, const std::shared_ptr<KRBook>& book);
};

} // namespace flashcards
