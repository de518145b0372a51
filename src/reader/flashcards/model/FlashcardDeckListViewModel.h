#pragma once

#include "engine/study/KRFlashcards.h"
#include "reader/flashcards/model/FlashcardDeckViewModel.h"
#include "reader/flashcards/model/FlashcardTypes.h"
#include "reader/flashcards/model/SerialQueue.h"
#include "rx/Rx.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <memory>
#include <optional>
#include <vector>

namespace flashcards {

// What the owner of a deck list does when decks change, and the book.
class FlashcardDeckDelegate {
public:
    virtual ~FlashcardDeckDelegate() = default;
    virtual void deckAdded(const KRFlashcardDeckRecord& deck) = 0;
    virtual void deckRenamed(const KRFlashcardDeckRecord& deck) = 0;
    virtual std::shared_ptr<KRBook> currentBook() = 0;
};

using DeckList = std::vector<std::shared_ptr<FlashcardDeckViewModel>>;

// The decks of one book for the signed-in user, newest first, with create,
// rename and delete and the time of the last load.
class FlashcardDeckListViewModel : public rx::ReactiveViewModel,
                                   public shell::AnalyticsLoggable,
                                   public std::enable_shared_from_this<FlashcardDeckListViewModel> {
public:
    static std::shared_ptr<FlashcardDeckListViewModel> make(std::shared_ptr<KRFlashcards> flashcards,
        platform::NotificationCenter* notificationCenter = &platform::NotificationCenter::defaultCenter());

    // (book identifier, title) and (deck uuid, title); queued in order.
    SerialQueue<std::pair<QString, QString>, KRFlashcardDeckRecord> addDeckAction;
    SerialQueue<std::pair<QString, QString>, KRFlashcardDeckRecord> renameDeckAction;
    rx::BehaviorRelay<bool> _isLoading { false };
    rx::BehaviorRelay<QString> _lastSynced { QString() };
    rx::BehaviorRelay<std::optional<DeckList>> _decks { std::nullopt };
    // True after a load failed while no list was loaded yet.
    rx::BehaviorRelay<bool> _loadFailed { false };
    // A failed create, rename or delete, as the text for an alert.
    rx::PublishRelay<QString> _errors;
    std::weak_ptr<FlashcardDeckDelegate> delegate;
    QString isbn;
    std::shared_ptr<KRFlashcards> flashcards;
    rx::BehaviorRelay<LibraryFormFactor> _libraryFormFactor { LibraryFormFactor::phone };
    std::optional<rx::DisposeBag> addDeckBag;

    virtual void reset();
    // Asks for the book's decks; asked again while a request runs, one more
    // request follows it. Only the newest request's answer is installed.
    virtual void loadDecks();
    virtual void decksLoaded(const std::vector<KRFlashcardDeckRecord>& records);
    void addDeck(const QString& title);
    void renameDeck(const QString& uuid, const QString& title);
    // Removes the deck at the index at once; a failed removal brings it back.
    void deleteDeck(int index);
    virtual void bind(const rx::Observable<std::optional<int>>& indexOfDeckToDelete);

    FlashcardDeckListViewModel(std::shared_ptr<KRFlashcards> flashcards);

private:
    void bindAll(platform::NotificationCenter* notificationCenter);
    std::shared_ptr<FlashcardDeckViewModel> makeDeck(const KRFlashcardDeckRecord& record);

    std::uint64_t loadRequest_ = 0;
    bool reloadWanted_ = false;
    platform::NotificationObservation proficiencyObservation_;
};

} // namespace flashcards
