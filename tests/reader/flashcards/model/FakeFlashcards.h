/*
 * Holds back answers so that a test decides when each request completes and how. List, deck and
 * mark requests just store their callback, which the test later calls through listCalls, deckCalls
 * or markCalls. Writes go through pending(), whose observable logs a line in writes and queues an
 * answer when it is subscribed to; answerWrite() then completes or fails the oldest one. The free
 * functions at the end build the deck and card records that tests feed back.
 */
#pragma once

// A flashcards service whose answers the test gives, one call at a time.

#include "engine/service/ServiceErrors.h"
#include "engine/study/KRFlashcards.h"

#include <deque>
#include <functional>

namespace flashcardstest {

class FakeFlashcards : public KRFlashcards {
public:
    FakeFlashcards() = default;

    std::vector<std::shared_ptr<KRTaskCallbackForFlashcardDeckList>> listCalls;
    std::vector<std::shared_ptr<KRTaskCallbackForFlashcardDeck>> deckCalls;
    std::vector<std::shared_ptr<KRTaskCallbackForFlashcardProficiency>> markCalls;
    std::vector<std::map<QString, QString>> listFilters;
    std::vector<QString> writes; // "addDeck T", "addCard f/b", …
    // Pending write answers, answered by the test in order.
    std::deque<std::function<void(bool fail)>> pendingWrites;

    void getDeckListAsync(const std::map<QString, QString>& filter,
        std::shared_ptr<KRTaskCallbackForFlashcardDeckList> delegate) override
    {
        listFilters.push_back(filter);
        listCalls.push_back(std::move(delegate));
    }
    void getDeckAsync(const QString&, std::shared_ptr<KRTaskCallbackForFlashcardDeck> delegate) override
    {
        deckCalls.push_back(std::move(delegate));
    }
    void addProficiencyAsync(const QString&, std::int32_t,
        std::shared_ptr<KRTaskCallbackForFlashcardProficiency> delegate) override
    {
        markCalls.push_back(std::move(delegate));
    }

    // Logging and queueing sit inside the subscribe function, so writes shows when the model
    // really started a write, not when it built the observable. That is how tests see that a
    // second write waits for the first.
    template <class T> rx::Observable<T> pending(const QString& what, T value)
    {
        return rx::create<T>([this, what, value](const rx::Observer<T>& o) {
            writes.push_back(what);
            // The observer and the value are copied into the answer, because it runs long after
            // pending() has returned.
            pendingWrites.push_back([o, value](bool fail) {
                if (fail) {
                    o.onError(rx::Error(ReactiveTessalyError(404, "The deck does not exist.")));
                    return;
                }
                o.onNext(value);
                o.onCompleted();
            });
            return rx::Disposable();
        });
    }
    // Answers the oldest pending write.
    void answerWrite(bool fail = false)
    {
        // At least one write must be pending, since front() of an empty deque is undefined. The
        // entry leaves the queue before it runs: the answer can make the model start its next
        // write at once, which pushes onto this same deque.
        auto answer = pendingWrites.front();
        pendingWrites.pop_front();
        answer(fail);
    }

    // Raised before use, so the first added card gets the uuid "card-1".
    int cardSeq = 0;
    rx::Observable<KRFlashcardDeckRecord> addDeck(const QString& title, const QString& qzid) override
    {
        KRFlashcardDeckRecord r;
        r.uuid = "new-" + title;
        r.title = title;
        r.createdAt = QDateTime::currentDateTimeUtc();
        r.metadata = { { "isbn", qzid } };
        return pending("addDeck " + title, r);
    }
    rx::Observable<KRFlashcardDeckRecord> updateDeck(const QString& uuid, const QString& title) override
    {
        KRFlashcardDeckRecord r;
        r.uuid = uuid;
        r.title = title;
        return pending("updateDeck " + uuid + " " + title, r);
    }
    rx::Observable<QString> removeDeck(const QString& uuid) override
    {
        return pending("removeDeck " + uuid, uuid);
    }
    rx::Observable<KRFlashcardCardRecord> addCard(const QString& deckUuid,
        const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back) override
    {
        KRFlashcardCardRecord c { QString("card-%1").arg(++cardSeq), deckUuid, front, back, {} };
        return pending("addCard " + front.value() + "/" + back.value(), c);
    }
    rx::Observable<KRFlashcardCardRecord> updateCard(const QString& uuid,
        const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back) override
    {
        KRFlashcardCardRecord c { uuid, "d", front, back, {} };
        return pending("updateCard " + uuid + " " + front.value() + "/" + back.value(), c);
    }
    rx::Observable<QString> removeCard(const QString& uuid) override
    {
        return pending("removeCard " + uuid, uuid);
    }
};

// The cards argument sets the count alone; the record's card list stays empty until the caller
// fills it.
inline KRFlashcardDeckRecord deckRecord(const QString& uuid, const QString& created, int cards = 0)
{
    KRFlashcardDeckRecord r;
    r.uuid = uuid;
    r.title = "Deck " + uuid;
    r.createdAt = QDateTime::fromString(created, Qt::ISODate);
    r.cardCount = cards;
    return r;
}

inline KRFlashcardCardRecord cardRecord(const QString& uuid, std::vector<int> levels = {})
{
    KRFlashcardCardRecord c { uuid, "d", KRFlashcardContentRecord(0, "front " + uuid),
        KRFlashcardContentRecord(0, "back " + uuid), {} };
    // Levels are given newest first: { 0, 100 } is a card marked 0 last and 100 before that.
    for (int level : levels)
        c.proficiencies.emplace_back("m", "d", uuid, level, QDateTime::currentDateTime());
    return c;
}

} // namespace flashcardstest
