/*
 * Keeps the observable list of one book's decks in step with the flashcards service. Activation
 * clears the state and starts loadDecks, whose answer passes through decksLoaded into _decks.
 * Creates and renames wait in their serial queues, and the subscriptions made in bindAll receive
 * the results and errors; a delete changes the list first and calls the service afterwards. A
 * failed write sends a text to _errors and loads again, so the list goes back to what the service
 * holds. Callbacks hold the model weakly and do nothing once it is gone.
 */
#include "reader/flashcards/model/FlashcardDeckListViewModel.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "reader/flashcards/model/FlashcardCardReviewViewModel.h"

#include <algorithm>

namespace flashcards {

// bindAll runs here and not in the constructor, because weak_from_this gives an empty pointer
// until a shared_ptr owns the object, and then no subscription could reach the model.
std::shared_ptr<FlashcardDeckListViewModel> FlashcardDeckListViewModel::make(
    std::shared_ptr<KRFlashcards> flashcards, platform::NotificationCenter* notificationCenter)
{
    auto model = std::make_shared<FlashcardDeckListViewModel>(std::move(flashcards));
    model->bindAll(notificationCenter);
    return model;
}

// Both queue workers copy the service pointer from the parameter. They are declared before the
// flashcards member and so initialised before the parameter is moved from; declared after it, they
// would capture null.
FlashcardDeckListViewModel::FlashcardDeckListViewModel(std::shared_ptr<KRFlashcards> flashcards)
    : addDeckAction([flashcards](const std::pair<QString, QString>& request) {
        // The queued pair is (isbn, title), but the service takes the title first, hence the swap.
        // Without a service the request ends with no element and no error, so neither the list nor
        // an alert changes.
        return flashcards ? flashcards->addDeck(request.second, request.first)
                          : rx::empty<KRFlashcardDeckRecord>();
    })
    , renameDeckAction([flashcards](const std::pair<QString, QString>& request) {
        return flashcards ? flashcards->updateDeck(request.first, request.second)
                          : rx::empty<KRFlashcardDeckRecord>();
    })
    , flashcards(std::move(flashcards))
{
}

void FlashcardDeckListViewModel::bindAll(platform::NotificationCenter* notificationCenter)
{
    // The subscriptions live in the model's own disposeBag, so a strong pointer in them would keep
    // the model alive forever.
    std::weak_ptr<FlashcardDeckListViewModel> weak = weak_from_this();
    _lastSynced.accept(currentTimeText());
    disposeBag.add(didBecomeActive().subscribe([weak](rx::Unit) {
        auto self = weak.lock();
        if (!self)
            return;
        // reset has to come first: it clears _isLoading, and otherwise loadDecks would merely note
        // a wish to reload. If request 1 is still running, loadDecks issues request 2 and the late
        // answer to 1 is dropped by its number.
        self->reset();
        self->loadDecks();
    }));
    disposeBag.add(addDeckAction.elements().subscribe(
        [weak](const std::pair<std::pair<QString, QString>, KRFlashcardDeckRecord>& a) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto& record = a.second;
            const auto isbn = record.metadata.find(QStringLiteral("isbn"));
            // The event needs the book's isbn, so a record without one in its metadata is added
            // without being logged.
            if (isbn != record.metadata.end())
                self->logEvent(shell::AnalyticsEvent::flashcards_deck_create,
                    { { QStringLiteral("qzid"), isbn->second } });
            // The front is the right place because the list runs newest first. While no list is
            // loaded nothing is inserted, as a list holding just this deck would pass for the
            // complete one.
            if (auto list = self->_decks.value()) {
                list->insert(list->begin(), self->makeDeck(record));
                self->_decks.accept(list);
            }
            if (auto d = self->delegate.lock())
                d->deckAdded(record);
        }));
    disposeBag.add(renameDeckAction.elements().subscribe(
        [weak](const std::pair<std::pair<QString, QString>, KRFlashcardDeckRecord>& a) {
            auto self = weak.lock();
            if (!self)
                return;
            LOG_INFO("renamed deck for uuid: {}", a.second.uuid.toStdString());
            // A rename leaves _decks as it is; the delegate receives the updated record.
            if (auto d = self->delegate.lock())
                d->deckRenamed(a.second);
        }));
    disposeBag.add(
        addDeckAction.errors().subscribe([weak](const std::pair<std::pair<QString, QString>, rx::Error>& f) {
            if (auto self = weak.lock()) {
                LOG_ERROR("flashcards: creating deck \"{}\" failed: {}", f.first.second.toStdString(),
                    f.second.what());
                self->_errors.accept(platform::localized(QStringLiteral("The deck could not be created. %1"))
                                         .arg(errorText(f.second)));
                self->loadDecks();
            }
        }));
    disposeBag.add(renameDeckAction.errors().subscribe(
        [weak](const std::pair<std::pair<QString, QString>, rx::Error>& f) {
            if (auto self = weak.lock()) {
                LOG_ERROR(
                    "flashcards: renaming deck {} failed: {}", f.first.first.toStdString(), f.second.what());
                self->_errors.accept(platform::localized(QStringLiteral("The deck could not be renamed. %1"))
                                         .arg(errorText(f.second)));
                self->loadDecks();
            }
        }));
    if (notificationCenter) {
        // A stored mark changes the deck's rings: the list is read again.
        const auto id = notificationCenter->addObserver(
            ProficiencyAddedNotification, [weak](const platform::Notification& n) {
                auto self = weak.lock();
                // The pointer form of any_cast yields null for an object of another type instead
                // of throwing, so other senders of this notification are passed over.
                const auto* review = std::any_cast<std::shared_ptr<FlashcardCardReviewViewModel>>(&n.object);
                if (!self || !review || !*review || !self->_decks.value())
                    return;
                const auto decks = *self->_decks.value();
                // Marks on cards of decks that are not listed cause no request.
                if (std::any_of(decks.begin(), decks.end(),
                        [&](const auto& deck) { return deck->deck.uuid == (*review)->card.deckUuid; }))
                    self->loadDecks();
            });
        proficiencyObservation_ = platform::NotificationObservation(*notificationCenter, id);
    }
}

std::shared_ptr<FlashcardDeckViewModel> FlashcardDeckListViewModel::makeDeck(
    const KRFlashcardDeckRecord& record)
{
    // With the delegate gone the deck is built with a null book. The form factor is handed over as
    // an observable, so existing decks can follow later changes.
    auto d = delegate.lock();
    return FlashcardDeckViewModel::make(
        flashcards, record, _libraryFormFactor.asObservable(), d ? d->currentBook() : nullptr);
}

void FlashcardDeckListViewModel::reset()
{
    // nullopt means not loaded yet, while an empty list means the book has no decks; the failure
    // handling in loadDecks depends on the difference.
    _decks.accept(std::nullopt);
    _isLoading.accept(false);
    _lastSynced.accept(QString());
    reloadWanted_ = false;
}

void FlashcardDeckListViewModel::loadDecks()
{
    if (!flashcards)
        return;
    // Calls made during a request collapse into one flag: three of them lead to a single further
    // request.
    if (_isLoading.value()) {
        reloadWanted_ = true;
        return;
    }
    const auto request = ++loadRequest_;
    _isLoading.accept(true);
    std::weak_ptr<FlashcardDeckListViewModel> weak = weak_from_this();
    flashcards->getDeckListAsync({ { QStringLiteral("isbn"), isbn } },
        std::make_shared<KRTaskCallbackForFlashcardDeckList>(
            [weak, request](const TessalyTaskStatusWithResult<std::vector<KRFlashcardDeckRecord>>& status) {
                auto self = weak.lock();
                // An outdated answer leaves before touching _isLoading, which by now belongs to
                // the newer request.
                if (!self || request != self->loadRequest_)
                    return;
                switch (status.kind) {
                case KRTaskStatusKind::success:
                    self->decksLoaded(status.value);
                    self->_loadFailed.accept(false);
                    break;
                case KRTaskStatusKind::error:
                    // The list shown and its time stay.
                    LOG_ERROR(
                        "flashcards: the deck list could not be loaded: {}", status.message.toStdString());
                    if (!self->_decks.value())
                        self->_loadFailed.accept(true);
                    break;
                case KRTaskStatusKind::cancel:
                    // A cancelled load counts as failed just when there is no list to show.
                    if (!self->_decks.value())
                        self->_loadFailed.accept(true);
                    break;
                }
                // Must precede the follow-up call, or loadDecks would see a running request and
                // set reloadWanted_ again without asking. The exchange clears the flag before that
                // call, so one wish gives one request.
                self->_isLoading.accept(false);
                if (std::exchange(self->reloadWanted_, false))
                    self->loadDecks();
            }));
}

void FlashcardDeckListViewModel::decksLoaded(const std::vector<KRFlashcardDeckRecord>& records)
{
    DeckList decks;
    decks.reserve(records.size());
    for (const auto& record : records)
        decks.push_back(makeDeck(record));
    // Sorted by descending creation time; decks with equal times keep the order of the answer.
    // Times 10, 30, 30 become 30, 30, 10.
    std::stable_sort(decks.begin(), decks.end(),
        [](const auto& a, const auto& b) { return a->deck.createdAt > b->deck.createdAt; });
    _decks.accept(decks);
    _lastSynced.accept(currentTimeText());
}

void FlashcardDeckListViewModel::addDeck(const QString& title)
{
    // An empty title is dropped silently, with no request and no alert.
    if (title.isEmpty())
        return;
    addDeckAction.execute({ isbn, title });
}

void FlashcardDeckListViewModel::renameDeck(const QString& uuid, const QString& title)
{
    if (uuid.isEmpty() || title.isEmpty())
        return;
    renameDeckAction.execute({ uuid, title });
}

void FlashcardDeckListViewModel::deleteDeck(int index)
{
    auto list = _decks.value();
    // The index refers to the list as it is now: with three decks 0 to 2 are accepted, and
    // anything else, or a list not yet loaded, is ignored.
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return;
    // Holds the deck beyond the erase, since its uuid and title are needed afterwards.
    const auto deck = (*list)[static_cast<std::size_t>(index)];
    list->erase(list->begin() + index);
    _decks.accept(list);
    if (!flashcards)
        return;
    std::weak_ptr<FlashcardDeckListViewModel> weak = weak_from_this();
    const QString title = deck->deck.title;
    disposeBag.add(
        flashcards->removeDeck(deck->deck.uuid)
            .subscribe([](const QString&) {},
                [weak, title](const rx::Error& e) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    LOG_ERROR("flashcards: removing deck \"{}\" failed: {}", title.toStdString(), e.what());
                    // Both texts go into one arg call, so a "%2" inside a deck title is not
                    // mistaken for the place of the error text.
                    self->_errors.accept(
                        platform::localized(QStringLiteral("The deck \"%1\" could not be deleted. %2"))
                            .arg(title, errorText(e)));
                    self->loadDecks();
                }));
}

void FlashcardDeckListViewModel::bind(const rx::Observable<std::optional<int>>& indexOfDeckToDelete)
{
    std::weak_ptr<FlashcardDeckListViewModel> weak = weak_from_this();
    disposeBag.add(indexOfDeckToDelete.subscribe([weak](const std::optional<int>& index) {
        // An empty value means no deck is chosen, so it deletes nothing.
        if (auto self = weak.lock(); self && index)
            self->deleteDeck(*index);
    }));
}

} // namespace flashcards
