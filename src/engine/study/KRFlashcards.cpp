/*
 * Turns flashcard requests into jobs on one worker thread, the only place the store is touched,
 * and brings each result back to the main thread. Callback requests go through request() and
 * streams through write(); both end in run(), which does the work and checks that the answer is
 * still wanted. The pending callbacks and the remembered lists and decks belong to the main thread
 * and need no lock. accountChanged() has to follow each sign-in and sign-out, because it drops
 * what belongs to the previous account and queues the first copy of the new one's decks.
 */
#include "engine/study/KRFlashcards.h"

#include "engine/service/ServiceErrors.h"
#include "engine/session/SessionContext.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/study/FlashcardStore.h"
#include "engine/study/SerialWorker.h"
#include "log/Log.h"
#include "platform/MainClock.h"

#include <atomic>
#include <future>
#include <optional>

using engine::FlashcardError;
using engine::FlashcardStore;

namespace {

// Atomic because a test sets the flag on its own thread while the worker reads it.
std::atomic<bool>& marksRefused()
{
    static std::atomic<bool> refused { false };
    return refused;
}

FlashcardError notSignedInError()
{
    return FlashcardError(
        KRTaskErrorDomainEnum::service, FlashcardError::NotSignedIn, QStringLiteral("Nobody is signed in."));
}

// Streams get the code and the message only; the domain reaches just the callback requests.
rx::Error asRxError(const FlashcardError& e)
{
    return rx::Error(ReactiveTessalyError(e.code(), e.message()));
}

// Equal filters give equal keys, since std::map iterates in key order. The separators keep
// different filters apart: without them {"a": "bc"} and {"ab": "c"} would both become "abc" and
// share one remembered list.
QString filterKey(const std::map<QString, QString>& filter)
{
    QString key;
    for (const auto& [k, v] : filter)
        key += k + QChar(0x1f) + v + QChar(0x1e);
    return key;
}

// Opened on the worker, used only there.
struct Backend {
    QString filePath;
    std::unique_ptr<FlashcardStore> store;

    FlashcardStore& open()
    {
        // Opened by the first job that needs it and then reused. If opening throws, store stays
        // null and the next job tries again.
        if (!store) {
            if (filePath.isEmpty())
                throw FlashcardError(KRTaskErrorDomainEnum::storage, FlashcardError::StorageFailure,
                    QStringLiteral("There is no application data store."));
            store = std::make_unique<FlashcardStore>(filePath);
        }
        return *store;
    }
};

} // namespace

// Must be owned by a shared_ptr, because run(), request() and write() call weak_from_this().
struct KRFlashcards::State : std::enable_shared_from_this<KRFlashcards::State> {
    std::shared_ptr<engine::SessionContext> context;
    std::shared_ptr<Backend> backend = std::make_shared<Backend>();
    std::unique_ptr<engine::SerialWorker> worker;
    // Ids only grow, so walking the pending map visits the oldest request first.
    std::uint64_t nextId = 1;
    // The callbacks not answered yet, each with its cancel answer.
    std::map<std::uint64_t, std::function<void()>> pending;
    // The values last delivered, by filterKey() and by deck uuid, used as the fallback of a failed
    // request. accountChanged() clears both, so one account's decks are not shown to the next.
    std::map<QString, std::vector<KRFlashcardDeckRecord>> lastLists;
    std::map<QString, KRFlashcardDeckRecord> lastDecks;

    ~State()
    {
        // Runs what is queued (every write requested is made), then joins.
        worker.reset();
    }

    engine::SerialWorker& ensureWorker()
    {
        // The path is set before the thread exists, so the worker can read it without a lock. It
        // is read this once and not again for later requests.
        if (!worker) {
            if (context->appDataStore())
                backend->filePath = context->appDataStore()->filePath();
            worker = std::make_unique<engine::SerialWorker>();
        }
        return *worker;
    }

    // Runs work on the worker; hands its value or error to the main thread
    // unless cancelled, the state is gone or the account changed since.
    template <class R>
    void run(std::function<R(FlashcardStore&)> work, std::function<void(R)> onValue,
        std::function<void(const FlashcardError&)> onError, std::shared_ptr<std::atomic<bool>> cancelled = {})
    {
        // The job shares the backend but holds the state weakly. A strong pointer could be the
        // last one let go on the worker, and ~State() would then make that thread join itself.
        auto backend = this->backend;
        std::weak_ptr<State> weak = weak_from_this();
        // Taken when the request is made and compared when it is answered: 4 here and 5 on the
        // main thread means the result belongs to an earlier session and is not delivered.
        const auto generation = context->generation();
        // The handlers move on to the main thread with the answer: what they
        // hold (observers, view models) must never be let go of here.
        ensureWorker().post([backend, weak, generation, work = std::move(work), onValue = std::move(onValue),
                                onError = std::move(onError), cancelled]() mutable {
            // Cancelling before this point skips the work. Once the work has started it runs to
            // its end, so a write may still be committed and only its answer is dropped.
            if (cancelled && cancelled->load())
                return;
            std::optional<R> result;
            std::optional<FlashcardError> error;
            try {
                // Opening the store inside the try makes a failure to open the error of this
                // request.
                result = work(backend->open());
            } catch (const FlashcardError& e) {
                // Keeps its own domain, code and message; other standard exceptions are reported
                // as a storage failure.
                error = e;
            } catch (const std::exception& e) {
                LOG_ERROR("flashcards: {}", e.what());
                error = FlashcardError(KRTaskErrorDomainEnum::storage, FlashcardError::StorageFailure,
                    QString::fromUtf8(e.what()));
            }
            platform::mainAsync([weak, generation, result = std::move(result), error = std::move(error),
                                    onValue = std::move(onValue), onError = std::move(onError), cancelled] {
                // Checked again here, because the state may have gone or the subscriber may have
                // cancelled while the work ran.
                auto self = weak.lock();
                if (!self || (cancelled && cancelled->load()))
                    return;
                // A callback already cancelled by accountChanged() is no longer pending, so its
                // onError does nothing; a stream's observer does receive this error.
                if (self->context->generation() != generation) {
                    onError(notSignedInError());
                    return;
                }
                // Tests whether there is a value, not what it is: a false from run<bool> still
                // goes to onValue.
                if (result)
                    onValue(*result);
                else
                    onError(*error);
            });
        });
    }

    // A callback request: answered once, with cancel when the account
    // changes first.
    template <class T>
    void request(std::shared_ptr<KRTaskCallback<T>> delegate, std::function<T(FlashcardStore&)> work,
        std::function<void(const T&)> remember, std::function<T()> fallback)
    {
        using Status = TessalyTaskStatusWithResult<T>;
        // Without a delegate nothing is queued, so a mark sent without one is not stored.
        if (!delegate)
            return;
        const auto id = nextId++;
        // The entry is the right to answer. Whoever erases it first calls the delegate, and a
        // later answer finds erase() returning 0 and stops; this keeps a delegate from being
        // called twice.
        pending[id] = [delegate] { delegate->call(Status::cancel()); };
        std::weak_ptr<State> weak = weak_from_this();
        if (!context->isSignedIn()) {
            // Goes through the main queue like the other answers, and can still be overtaken by a
            // cancel.
            platform::mainAsync([weak, id, delegate, fallback] {
                auto self = weak.lock();
                if (!self || !self->pending.erase(id))
                    return;
                const auto e = notSignedInError();
                delegate->call(Status::error(e.domain(), e.code(), e.message(), fallback()));
            });
            return;
        }
        run<T>(
            std::move(work),
            [weak, id, delegate, remember](T value) {
                auto self = weak.lock();
                if (!self || !self->pending.erase(id))
                    return;
                // Remembered before the call, because the value is moved into the status on the
                // next line.
                remember(value);
                delegate->call(Status::success(std::move(value)));
            },
            [weak, id, delegate, fallback](const FlashcardError& e) {
                auto self = weak.lock();
                if (!self || !self->pending.erase(id))
                    return;
                LOG_WARN("flashcards: a request failed: {}", e.message().toStdString());
                // The fallback is looked up now, not when the request was made, so it includes
                // values delivered in between.
                delegate->call(Status::error(e.domain(), e.code(), e.message(), fallback()));
            });
    }

    // A write as a cold stream: each subscription makes the write once.
    template <class T> rx::Observable<T> write(std::function<T(FlashcardStore&, const QString& user)> work)
    {
        std::weak_ptr<State> weak = weak_from_this();
        return rx::create<T>([weak, work](const rx::Observer<T>& observer) {
            // The sign-in check and the user id belong to the moment of subscription, so a stream
            // made earlier acts for whoever is signed in when it is subscribed to. A stream that
            // outlives the state ends with the same error.
            auto self = weak.lock();
            if (!self || !self->context->isSignedIn()) {
                observer.onError(asRxError(notSignedInError()));
                return rx::Disposable();
            }
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            const QString user = self->context->anonymousId();
            self->run<T>([work, user](FlashcardStore& store) { return work(store, user); },
                [observer](T value) {
                    observer.onNext(value);
                    observer.onCompleted();
                },
                [observer](const FlashcardError& e) { observer.onError(asRxError(e)); }, cancelled);
            return rx::Disposable([cancelled] { cancelled->store(true); });
        });
    }
};

KRFlashcards::KRFlashcards(std::shared_ptr<engine::SessionContext> context)
    : state_(std::make_shared<State>())
{
    // Has to be set before the first request, which reads the context.
    state_->context = std::move(context);
}

KRFlashcards::~KRFlashcards() = default;

void KRFlashcards::accountChanged()
{
    // Doubles made with the default constructor have no state.
    if (!state_)
        return;
    auto& state = *state_;
    // Emptied before the cancels are queued, so an answer already on its way finds its id gone.
    auto pending = std::exchange(state.pending, {});
    state.lastLists.clear();
    state.lastDecks.clear();
    if (!pending.empty())
        platform::mainAsync([pending] {
            for (const auto& [id, cancel] : pending)
                cancel();
        });
    if (!state.context->isSignedIn() || !state.context->appDataStore())
        return;
    // Read here so that the job does not touch the session context from the worker.
    const QString user = state.context->anonymousId();
    const QString token = state.context->token();
    auto service = state.context->service();
    // Requests made after this queue behind the copy, so they read the store once it has finished
    // or failed.
    state.run<bool>(
        [user, token, service](FlashcardStore& store) {
            if (store.isSeeded(user))
                return false;
            // The decks are fetched before seed() is entered, so a failed fetch stores nothing.
            return store.seed(user, service->decks(token));
        },
        [](bool copied) {
            if (copied)
                LOG_INFO("flashcards: the account's decks were copied to this device");
        },
        [](const FlashcardError& e) {
            LOG_WARN("flashcards: the account's decks could not be copied: {}", e.message().toStdString());
        });
}

void KRFlashcards::waitForWorker()
{
    if (!state_)
        return;
    // Jobs run in order, so when this one runs the earlier ones are done. Their answers may still
    // be waiting for the main thread. The promise is shared because the job may still be inside
    // set_value() when this method returns.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    state_->ensureWorker().post([done] { done->set_value(); });
    future.wait();
}

rx::Observable<std::vector<KRFlashcardDeckRecord>> KRFlashcards::getDeckList(
    const std::map<QString, QString>& filter)
{
    // A read, but write() gives it the same cold stream. The last argument asks for the cards; the
    // result is not remembered as a fallback.
    return state_->write<std::vector<KRFlashcardDeckRecord>>(
        [filter](FlashcardStore& store, const QString& user) { return store.decks(user, filter, true); });
}

void KRFlashcards::getDeckListAsync(
    const std::map<QString, QString>& filter, std::shared_ptr<KRTaskCallbackForFlashcardDeckList> delegate)
{
    using T = std::vector<KRFlashcardDeckRecord>;
    const QString user = state_->context->anonymousId();
    const QString key = filterKey(filter);
    std::weak_ptr<State> weak = state_;
    state_->request<T>(
        std::move(delegate), [user, filter](FlashcardStore& store) { return store.decks(user, filter); },
        [weak, key](const T& value) {
            if (auto self = weak.lock())
                self->lastLists[key] = value;
        },
        [weak, key]() {
            auto self = weak.lock();
            if (!self)
                return T {};
            // After three decks were delivered for one filter, a failure with that filter carries
            // those three, and a failure with another filter carries an empty list.
            const auto it = self->lastLists.find(key);
            return it == self->lastLists.end() ? T {} : it->second;
        });
}

void KRFlashcards::refuseMarksForTesting(bool refuse)
{
    marksRefused().store(refuse);
}

void KRFlashcards::getDeckAsync(
    const QString& deckUuid, std::shared_ptr<KRTaskCallbackForFlashcardDeck> delegate)
{
    using T = KRFlashcardDeckRecord;
    const QString user = state_->context->anonymousId();
    std::weak_ptr<State> weak = state_;
    state_->request<T>(
        std::move(delegate), [user, deckUuid](FlashcardStore& store) { return store.deck(user, deckUuid); },
        [weak, deckUuid](const T& value) {
            // Later edits or removals do not touch this copy; the next delivery replaces it.
            if (auto self = weak.lock())
                self->lastDecks[deckUuid] = value;
        },
        [weak, deckUuid]() {
            auto self = weak.lock();
            if (!self)
                return T {};
            const auto it = self->lastDecks.find(deckUuid);
            return it == self->lastDecks.end() ? T {} : it->second;
        });
}

void KRFlashcards::addProficiencyAsync(const QString& cardUuid, std::int32_t level,
    std::shared_ptr<KRTaskCallbackForFlashcardProficiency> delegate)
{
    using T = KRFlashcardProficiencyRecord;
    const QString user = state_->context->anonymousId();
    // Nothing is remembered for marks: a failure carries a default record, whose level is -1.
    state_->request<T>(
        std::move(delegate),
        [user, cardUuid, level](FlashcardStore& store) {
            // Read when the job runs, not when the mark is requested, so a test should call
            // waitForWorker() before clearing the flag.
            if (marksRefused().load())
                throw engine::FlashcardError(KRTaskErrorDomainEnum::storage,
                    engine::FlashcardError::StorageFailure, QStringLiteral("The mark could not be stored."));
            return store.addMark(user, cardUuid, level);
        },
        [](const T&) {}, [] { return T {}; });
}

// The arguments are copied into the stream and the work runs per subscription: subscribing twice
// asks the store for two decks.
rx::Observable<KRFlashcardDeckRecord> KRFlashcards::addDeck(const QString& title, const QString& qzid)
{
    return state_->write<KRFlashcardDeckRecord>([title, qzid](FlashcardStore& store, const QString& user) {
        return store.addDeck(user, title, qzid);
    });
}

rx::Observable<KRFlashcardDeckRecord> KRFlashcards::updateDeck(const QString& deckUuid, const QString& title)
{
    return state_->write<KRFlashcardDeckRecord>(
        [deckUuid, title](
            FlashcardStore& store, const QString& user) { return store.updateDeck(user, deckUuid, title); });
}

rx::Observable<QString> KRFlashcards::removeDeck(const QString& uuid)
{
    return state_->write<QString>(
        [uuid](FlashcardStore& store, const QString& user) { return store.removeDeck(user, uuid); });
}

rx::Observable<KRFlashcardCardRecord> KRFlashcards::addCard(
    const QString& deckUuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    return state_->write<KRFlashcardCardRecord>(
        [deckUuid, front, back](FlashcardStore& store, const QString& user) {
            return store.addCard(user, deckUuid, front, back);
        });
}

// Both sides go to the store together; a caller changing one passes the other along as well.
rx::Observable<KRFlashcardCardRecord> KRFlashcards::updateCard(
    const QString& cardUuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    return state_->write<KRFlashcardCardRecord>(
        [cardUuid, front, back](FlashcardStore& store, const QString& user) {
            return store.updateCard(user, cardUuid, front, back);
        });
}

rx::Observable<QString> KRFlashcards::removeCard(const QString& uuid)
{
    return state_->write<QString>(
        [uuid](FlashcardStore& store, const QString& user) { return store.removeCard(user, uuid); });
}
