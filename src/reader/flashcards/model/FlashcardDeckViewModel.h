#pragma once

#include "engine/books/KRBookLocation.h"
#include "engine/study/KRFlashcards.h"
#include "platform/NotificationCenter.h"
#include "reader/flashcards/model/FlashcardCardViewModel.h"
#include "reader/flashcards/model/FlashcardTypes.h"
#include "reader/flashcards/model/SerialQueue.h"
#include "rx/Rx.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <memory>
#include <optional>
#include <vector>

namespace flashcards {

class FlashcardCardReviewViewModel;

enum class FlashcardImageType { figure, image };

// A request to make a card whose front is an image of the book.
struct NewFlashcardImageViewModel {
    std::optional<KRFlashcardDeckRecord> deckRecord;
    FlashcardImageType imageType = FlashcardImageType::figure;
    std::optional<KRBookLocation> location;
    QString path;
    QString altText;
    QString captionTitle;
    QString captionBody;
};

// One change of a deck's cards, run in the order made.
struct CardWrite {
    enum class Kind { add, update, remove };
    Kind kind = Kind::add;
    std::weak_ptr<FlashcardEditCardViewModel> editor; // the editor that saved a new card
    QString uuid;
    KRFlashcardContentRecord front;
    KRFlashcardContentRecord back;
};

struct CardWriteResult {
    CardWrite::Kind kind = CardWrite::Kind::add;
    KRFlashcardCardRecord card;
    QString removedUuid;
};

// One deck of a book: its cards, the confidence filter, card changes and
// editors, and the counts of its latest marks.
class FlashcardDeckViewModel : public rx::ReactiveViewModel,
                               public shell::AnalyticsLoggable,
                               public std::enable_shared_from_this<FlashcardDeckViewModel> {
public:
    static std::shared_ptr<FlashcardDeckViewModel> make(std::shared_ptr<KRFlashcards> flashcards,
        KRFlashcardDeckRecord deck, rx::Observable<LibraryFormFactor> formFactor,
        std::shared_ptr<KRBook> book,
        platform::NotificationCenter* notificationCenter = &platform::NotificationCenter::defaultCenter());

    FlashcardEditCardViewModelDelegate* editCardViewModelDelegate = nullptr;
    platform::NotificationCenter* notificationCenter = nullptr;
    rx::BehaviorRelay<LibraryFormFactor> _ff { LibraryFormFactor::phone };
    rx::Observable<LibraryFormFactor> formFactor;
    SerialQueue<CardWrite, CardWriteResult> cardWrites;
    rx::BehaviorRelay<bool> _isLoading { false };
    rx::BehaviorRelay<std::vector<KRFlashcardCardRecord>> _cardRecords { {} };
    rx::BehaviorRelay<std::optional<std::vector<std::shared_ptr<FlashcardCardViewModel>>>> _cards {
        std::nullopt
    };
    rx::BehaviorRelay<std::vector<std::shared_ptr<FlashcardCardViewModel>>> _filteredCards { {} };
    rx::BehaviorRelay<std::vector<std::shared_ptr<FlashcardEditCardViewModel>>> _editCards { {} };
    rx::BehaviorRelay<ViewByConfidenceOptions> _filterByConfidence { ViewByConfidenceOptions::all };
    rx::BehaviorRelay<bool> _hasBeenReviewed { false };
    rx::BehaviorRelay<QString> _lastSynced { QString() };
    // True after a load failed while nothing was loaded yet.
    rx::BehaviorRelay<bool> _loadFailed { false };
    // A failed card change, as the text for an alert.
    rx::PublishRelay<QString> _errors;
    KRFlashcardDeckRecord deck;
    std::shared_ptr<KRFlashcards> flashcards;
    std::shared_ptr<KRBook> book;

    // Card changes; queued behind the one running.
    void addCard(const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back,
        const std::shared_ptr<FlashcardEditCardViewModel>& editor = nullptr);
    void updateCard(
        const QString& uuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    void removeCard(const QString& uuid);

    virtual void updateProficiency(const FlashcardCardReviewViewModel& review);
    // Asks for the deck with its cards; while a request runs, one more
    // follows it.
    virtual void loadCards();
    virtual void cardsLoaded(const KRFlashcardDeckRecord& record);
    virtual std::int32_t count(ProficiencyType proficiency) const;
    virtual void filter(ViewByConfidenceOptions option);
    virtual std::shared_ptr<FlashcardEditCardViewModel> editCardViewModel(int index) const;
    virtual void makeEditCards(
        const QString& cardUuid, const std::optional<NewFlashcardImageViewModel>& image);
    virtual std::shared_ptr<FlashcardEditCardViewModel> addEditCard(const NewFlashcardImageViewModel& image);
    virtual std::shared_ptr<FlashcardEditCardViewModel> addBlankEditCard();

    FlashcardDeckViewModel(std::shared_ptr<KRFlashcards> flashcards, KRFlashcardDeckRecord deck,
        rx::Observable<LibraryFormFactor> formFactor, std::shared_ptr<KRBook> book);

private:
    void bind();
    void handle(const CardWrite& write, const CardWriteResult& result);
    std::shared_ptr<FlashcardEditCardViewModel> makeEditor(
        const QString& uuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    void applyFilter();

    std::uint64_t loadRequest_ = 0;
    bool reloadWanted_ = false;
    platform::NotificationObservation proficiencyObservation_;
};

// The text of an error for an alert.
QString errorText(const rx::Error& error);

} // namespace flashcards
