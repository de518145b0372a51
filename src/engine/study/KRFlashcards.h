#pragma once

#include "engine/study/KRStudyRecords.h"

#include "rx/Rx.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine {
class SessionContext;
struct CatalogueDeck;
KRFlashcardDeckRecord toDeckRecord(const CatalogueDeck& deck);
} // namespace engine

// The object a flashcard request is answered through: made from a closure,
// called exactly once on the main thread. The engine keeps it until then, so
// the caller need not.
template <class T> class KRTaskCallback {
public:
    using Status = TessalyTaskStatusWithResult<T>;
    explicit KRTaskCallback(std::function<void(const Status&)> callback)
        : callback_(std::move(callback))
    {
    }
    void call(const Status& status) const
    {
        if (callback_)
            callback_(status);
    }

private:
    std::function<void(const Status&)> callback_;
};

using KRTaskCallbackForFlashcardDeckList = KRTaskCallback<std::vector<KRFlashcardDeckRecord>>;
using KRTaskCallbackForFlashcardDeck = KRTaskCallback<KRFlashcardDeckRecord>;
using KRTaskCallbackForFlashcardProficiency = KRTaskCallback<KRFlashcardProficiencyRecord>;

// The signed-in user's flashcard decks, cards and marks, kept in the
// application data store. Every request runs on one serial worker, in the
// order made; a write is one transaction, answered on the main thread after
// its commit. Signing out answers the pending callbacks with cancel.
class KRFlashcards {
public:
    // The decks whose metadata holds every pair of the filter (an empty
    // filter lists them all), with their cards; one element, then completion.
    virtual rx::Observable<std::vector<KRFlashcardDeckRecord>> getDeckList(
        const std::map<QString, QString>& filter);

    // getDeckListAsync:delegate: — the decks matching the filter (without
    // their cards), newest first, with cardCount and the newest mark of each
    // marked card. On failure the error carries the last list delivered for
    // the same filter, or an empty one.
    virtual void getDeckListAsync(const std::map<QString, QString>& filter,
        std::shared_ptr<KRTaskCallbackForFlashcardDeckList> delegate);
    // getDeckAsync:delegate: — the deck with its cards, newest first, each
    // with its marks, newest first. On failure the error carries the last
    // record delivered for the deck, or an empty one.
    virtual void getDeckAsync(
        const QString& deckUuid, std::shared_ptr<KRTaskCallbackForFlashcardDeck> delegate);
    // addProficiencyAsync:level:delegate: — level 100, 0 or -1 (clears);
    // other levels and vanished cards are refused.
    virtual void addProficiencyAsync(const QString& cardUuid, std::int32_t level,
        std::shared_ptr<KRTaskCallbackForFlashcardProficiency> delegate);

    // One element after the commit, then completion; an error when refused
    // (empty title, vanished deck or card), failed or signed out.
    virtual rx::Observable<KRFlashcardDeckRecord> addDeck(const QString& title, const QString& qzid);
    virtual rx::Observable<KRFlashcardDeckRecord> updateDeck(const QString& deckUuid, const QString& title);
    // The removed uuid; the deck's cards and marks go with it.
    virtual rx::Observable<QString> removeDeck(const QString& uuid);
    virtual rx::Observable<KRFlashcardCardRecord> addCard(
        const QString& deckUuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    virtual rx::Observable<KRFlashcardCardRecord> updateCard(
        const QString& cardUuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    virtual rx::Observable<QString> removeCard(const QString& uuid);

    explicit KRFlashcards(std::shared_ptr<engine::SessionContext> context);
    virtual ~KRFlashcards();

    // Called by the user after each sign-in and sign-out: cancels the
    // pending callbacks; at a sign-in, copies the account's decks into the
    // store the first time the account signs in on this device.
    void accountChanged();
    // Ours, for tests: blocks until every job posted so far has run.
    void waitForWorker();
    // Ours, for tests: while set, every mark is refused by the store.
    static void refuseMarksForTesting(bool refuse);

    struct State;

protected:
    // For test doubles that answer every call themselves.
    KRFlashcards() = default;

private:
    std::shared_ptr<State> state_;
};
