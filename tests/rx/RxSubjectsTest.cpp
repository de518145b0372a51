/*
 * Exercises subjects, relays, shared streams, disposal and error wrapping from the subscriber's
 * side. Most tests push values by hand, append what arrives to a local vector and compare the
 * whole vector, so order, repeats and absences all count. The two share tests that depend on time
 * run on a TestScheduler, where the recorded events and the source's subscription intervals carry
 * virtual times. Many handlers capture locals by reference, so the vectors and handles are
 * declared before the subscriptions that use them.
 */
#include "RxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rx;
using namespace rxtest;

namespace {

// Records what one subscription receives, as text.
struct Log {
    std::vector<std::string> entries;

    // The handlers keep this pointer, so a Log must stay at its address while a subscription can
    // still deliver. The prefix goes before the text: who "b" turns the value 2 into "b2" and an
    // error into "berror boom".
    Disposable subscribe(const Observable<int>& o, const std::string& who = "")
    {
        return o.subscribe([this, who](int v) { entries.push_back(who + std::to_string(v)); },
            [this, who](const Error& e) { entries.push_back(who + "error " + e.what()); },
            [this, who] { entries.push_back(who + "completed"); });
    }
};

using Strings = std::vector<std::string>;

// "a1" for observer 'a' and value 1. Appended rather than written as
// tagged('a', v): GCC 12 at -O3 reports a false overlap (restrict)
// in the string insert that the latter inlines into.
std::string tagged(char observer, int value)
{
    std::string text(1, observer);
    text += std::to_string(value);
    return text;
}

} // namespace

TEST(RxSubjects, PublishSubjectHasNoReplayAndEndsLateSubscribers)
{
    PublishSubject<int> subject;
    Log log;
    // No one is subscribed yet and nothing stores the value, so 0 appears in no entry.
    subject.onNext(0);
    auto a = log.subscribe(subject.asObservable(), "a");
    subject.onNext(1);
    auto b = log.subscribe(subject.asObservable(), "b");
    subject.onNext(2);
    subject.onCompleted();
    subject.onNext(3);
    auto c = log.subscribe(subject.asObservable(), "c");
    EXPECT_EQ(log.entries, (Strings { "a1", "a2", "b2", "acompleted", "bcompleted", "ccompleted" }));
}

TEST(RxSubjects, BehaviorSubjectReplaysTheCurrentValueAndTheError)
{
    BehaviorSubject<int> subject { 1 };
    Log log;
    auto a = log.subscribe(subject.asObservable(), "a");
    subject.onNext(2);
    EXPECT_EQ(subject.value(), 2);
    // b gets the stored 2 inside subscribe; the first value 1 was overwritten and is not replayed.
    auto b = log.subscribe(subject.asObservable(), "b");
    subject.onError(boom());
    auto c = log.subscribe(subject.asObservable(), "c");
    EXPECT_EQ(log.entries, (Strings { "a1", "a2", "b2", "aerror boom", "berror boom", "cerror boom" }));
    EXPECT_EQ(subject.value(), 2);
}

TEST(RxSubjects, RelaysReplayAsTheyShouldAndBehaviorRelayEmitsEqualValues)
{
    BehaviorRelay<int> state { 5 };
    PublishRelay<int> events;
    Log log;
    auto a = log.subscribe(state.asObservable(), "s");
    auto b = log.subscribe(events.asObservable(), "e");
    // Equal values are not filtered: one s5 comes from subscribing and one from each accept. The
    // events relay has nothing to replay, so e1 is its sole entry.
    state.accept(5);
    state.accept(5);
    events.accept(1);
    EXPECT_EQ(state.value(), 5);
    EXPECT_EQ(log.entries, (Strings { "s5", "s5", "s5", "e1" }));

    // A copy is the same relay.
    BehaviorRelay<int> copy = state;
    copy.accept(6);
    EXPECT_EQ(state.value(), 6);

    // BehaviorRelay<Unit> gives each new subscriber one event.
    BehaviorRelay<Unit> changed { Unit {} };
    int count = 0;
    changed.asObservable().subscribe([&](Unit) { ++count; });
    changed.asObservable().subscribe([&](Unit) { ++count; });
    EXPECT_EQ(count, 2);
}

TEST(RxSubjects, ObserversMayDisposeOrSubscribeWhileTheSubjectEmits)
{
    struct Case {
        const char* name;
        bool behavior;
        Strings expected;
    };
    for (const auto& c : std::vector<Case> {
             // "a" disposes itself and "b" at its first value; "c" subscribes "d" then.
             { "publish", false, { "a1", "c1", "c2", "d2" } },
             { "behavior", true, { "a0", "b0", "c0", "a1", "c1", "d1", "c2", "d2" } },
         }) {
        SCOPED_TRACE(c.name);
        // Both subjects live outside the branches because push refers to the chosen one after the
        // branch has ended.
        std::optional<PublishSubject<int>> publish;
        std::optional<BehaviorSubject<int>> behavior;
        Observable<int> stream;
        std::function<void(int)> push;
        if (c.behavior) {
            behavior.emplace(0);
            stream = behavior->asObservable();
            push = [&](int v) { behavior->onNext(v); };
        } else {
            publish.emplace();
            stream = publish->asObservable();
            push = [&](int v) { publish->onNext(v); };
        }
        Strings log;
        Disposable a, b, c2, d;
        // The behavior subject calls this handler with 0 inside subscribe, before a has been
        // assigned. Disposal therefore waits for 1, when both handles are set. As a is served
        // first, b loses its turn for 1 as well, and no b1 is expected.
        a = stream.subscribe([&](int v) {
            log.push_back(tagged('a', v));
            if (v == 1) {
                a.dispose();
                b.dispose();
            }
        });
        b = stream.subscribe([&](int v) { log.push_back(tagged('b', v)); });
        c2 = stream.subscribe([&](int v) {
            log.push_back(tagged('c', v));
            // Subscribing in the middle of an emission must not deliver the running value twice.
            // With publish, d misses 1 and starts at d2; with behavior, it gets the stored 1 once
            // as d1.
            if (v == 1)
                d = stream.subscribe([&](int w) { log.push_back(tagged('d', w)); });
        });
        push(1);
        push(2);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(RxSubjects, ShareMakesOneSubscriptionWhileConnected)
{
    TestScheduler scheduler;
    // Cold times count from the subscription: value 1 at 10 arrives at 210 for a subscription made
    // at 200.
    auto xs
        = scheduler.createColdObservable<int>({ next(10, 1), next(20, 2), next(30, 3), completed<int>(40) });
    auto shared = xs.share();
    auto first = scheduler.createObserver<int>();
    auto second = scheduler.createObserver<int>();
    Disposable a, b;
    scheduler.scheduleAt(200, [&] { a = shared.subscribe(first->asObserver()); });
    // The second observer joins the running connection after 1 has passed, so its record starts
    // with 2 at 220.
    scheduler.scheduleAt(215, [&] { b = shared.subscribe(second->asObserver()); });
    // The source completed at 240, so this connects again and 1 arrives at 310. Disposal at 315
    // comes before 2, due at 320.
    scheduler.scheduleAt(300, [&] { a = shared.subscribe(first->asObserver()); });
    scheduler.scheduleAt(315, [&] { a.dispose(); });
    scheduler.advanceTo(400);
    EXPECT_EQ(first->events(),
        (Recording<int> { next(210, 1), next(220, 2), next(230, 3), completed<int>(240), next(310, 1) }));
    EXPECT_EQ(second->events(), (Recording<int> { next(220, 2), next(230, 3), completed<int>(240) }));
    // A new subscriber after completion starts it again; the last disposal ends it.
    EXPECT_EQ(xs.subscriptions(), (std::vector<Subscription> { { 200, 240 }, { 300, 315 } }));
}

TEST(RxSubjects, ShareReplayGivesTheLatestValueWhileConnected)
{
    TestScheduler scheduler;
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(220, 2), next(320, 3) });
    auto shared = xs.shareReplay(1);
    auto early = scheduler.createObserver<int>();
    auto late = scheduler.createObserver<int>();
    auto again = scheduler.createObserver<int>();
    Disposable a, b, c;
    scheduler.scheduleAt(200, [&] { a = shared.subscribe(early->asObserver()); });
    scheduler.scheduleAt(250, [&] { b = shared.subscribe(late->asObserver()); });
    // Both subscribers leave, so the count drops to zero and the source subscription closes at
    // 260.
    scheduler.scheduleAt(260, [&] {
        a.dispose();
        b.dispose();
    });
    scheduler.scheduleAt(300, [&] { c = shared.subscribe(again->asObserver()); });
    scheduler.advanceTo(400);
    EXPECT_EQ(early->events(), (Recording<int> { next(210, 1), next(220, 2) }));
    EXPECT_EQ(late->events(), (Recording<int> { next(250, 2) }));
    // The replay ended with the connection.
    EXPECT_EQ(again->events(), (Recording<int> { next(320, 3) }));
    EXPECT_EQ(xs.subscriptions(), (std::vector<Subscription> { { 200, 260 }, { 300, Subscription::never } }));
    c.dispose();
}

TEST(RxDispose, DisposedSubscriptionsReceiveNothingAndReportOnce)
{
    PublishSubject<int> subject;
    Strings log;
    auto subscription = subject.asObservable().subscribe([&](int v) { log.push_back(std::to_string(v)); }, {},
        [&] { log.push_back("completed"); }, [&] { log.push_back("disposed"); });
    subject.onNext(1);
    subscription.dispose();
    subscription.dispose();
    subject.onNext(2);
    subject.onCompleted();
    EXPECT_TRUE(subscription.isDisposed());
    EXPECT_EQ(log, (Strings { "1", "disposed" }));

    // A terminal event ends the subscription, which reports its disposal.
    Strings ended;
    just(7).subscribe([&](int) { ended.push_back("7"); }, {}, [&] { ended.push_back("completed"); },
        [&] { ended.push_back("disposed"); });
    EXPECT_EQ(ended, (Strings { "7", "completed", "disposed" }));
}

TEST(RxDispose, AnErrorWithoutHandlerEndsTheSubscriptionQuietly)
{
    PublishSubject<int> subject;
    std::vector<int> seen;
    bool disposed = false;
    // Without an error handler the error must neither throw out of onError nor leave the
    // subscription open: the disposal handler runs and the later 2 is not seen.
    subject.asObservable().subscribe([&](int v) { seen.push_back(v); }, {}, {}, [&] { disposed = true; });
    subject.onNext(1);
    subject.onError(boom());
    subject.onNext(2);
    EXPECT_EQ(seen, std::vector<int> { 1 });
    EXPECT_TRUE(disposed);
}

TEST(RxDispose, DisposeBagDisposesWhenDestroyedOrReplaced)
{
    PublishRelay<int> relay;
    std::vector<int> seen;
    auto subscribe = [&] { return relay.asObservable().subscribe([&](int v) { seen.push_back(v); }); };

    std::optional<DisposeBag> bag { std::in_place };
    subscribe().disposed(*bag);
    relay.accept(1);
    bag.reset();
    relay.accept(2);

    DisposeBag replaced;
    Disposable held = subscribe();
    replaced.add(held);
    relay.accept(3);
    // Assigning a new bag disposes what the old one held; 4 is therefore not seen.
    replaced = DisposeBag();
    EXPECT_TRUE(held.isDisposed());
    relay.accept(4);

    {
        DisposeBag scoped;
        subscribe().disposed(scoped);
        relay.accept(5);
    }
    relay.accept(6);
    // The odd values were sent while a bag held a subscription, the even ones after it was gone.
    EXPECT_EQ(seen, (std::vector<int> { 1, 3, 5 }));
}

TEST(RxDispose, ASubscriberMayDestroyItsOwnBagInsideItsHandler)
{
    BehaviorRelay<int> relay { 0 };
    auto bag = std::make_unique<DisposeBag>();
    std::vector<int> seen;
    relay.asObservable()
        .map([](int v) { return v * 2; })
        .subscribe([&](int v) {
            // 0 arrives as 0 inside subscribe, while the chain still needs the bag for
            // disposed(*bag). The relay's 1 arrives as 2 and destroys the bag, and with it this
            // subscription, during its own call. The relay's 2 would give 4, which must not
            // appear.
            seen.push_back(v);
            if (v == 2)
                bag.reset();
        })
        .disposed(*bag);
    relay.accept(1);
    relay.accept(2);
    EXPECT_EQ(seen, (std::vector<int> { 0, 2 }));
}

TEST(RxDispose, ReleasingAllHandlesFreesTheChain)
{
    // The map, flatMapLatest and subscribe handlers copy this pointer, so weak expires when the
    // test's own copy and all of theirs are gone.
    auto tracked = std::make_shared<int>(0);
    std::weak_ptr<int> weak = tracked;
    PublishSubject<int> subject;
    {
        DisposeBag bag;
        subject.asObservable()
            .map([tracked](int v) { return v + *tracked; })
            .debounce(1, MainScheduler::instance())
            .flatMapLatest([tracked](int v) { return just(v); })
            .shareReplay(1)
            .subscribe([tracked](int) {})
            .disposed(bag);
        // Starts the one-second debounce, which is still pending when the bag goes out of scope.
        // The pending work must be released too, or it would keep the chain alive.
        subject.onNext(1);
        tracked.reset();
        EXPECT_FALSE(weak.expired());
    }
    EXPECT_TRUE(weak.expired());
}

TEST(RxError, MatchesTheWrappedType)
{
    struct EngineError : std::runtime_error {
        EngineError(int code)
            : std::runtime_error("engine " + std::to_string(code))
            , code(code)
        {
        }
        int code;
    };
    Error e = EngineError(3);
    EXPECT_TRUE(e.is<EngineError>());
    EXPECT_TRUE(e.is<std::exception>());
    EXPECT_FALSE(e.is<std::logic_error>());
    ASSERT_NE(e.as<EngineError>(), nullptr);
    EXPECT_EQ(e.as<EngineError>()->code, 3);
    EXPECT_EQ(e.as<std::logic_error>(), nullptr);
    EXPECT_EQ(e.what(), "engine 3");
    EXPECT_EQ(Error(std::make_exception_ptr(42)).what(), "unknown error");
}

TEST(RxSubjects, ABoundedReplayKeepsTheLatestValuesInOrder)
{
    // Replay counts from none to more than was written.
    for (const auto& [count, expected] : std::vector<std::pair<std::size_t, Strings>> { { 1, { "b5" } },
             { 2, { "b4", "b5" } }, { 3, { "b3", "b4", "b5" } }, { 8, { "b1", "b2", "b3", "b4", "b5" } } }) {
        PublishSubject<int> source;
        auto shared = source.asObservable().shareReplay(count);
        Log log;
        // a keeps the connection open and fills the replay buffer; without a subscriber, the
        // values 1 to 5 would be lost.
        auto a = log.subscribe(shared, "a");
        for (int v = 1; v <= 5; ++v)
            source.onNext(v);
        // Drops what a has logged, so the list starts with what b is given on subscribing.
        log.entries.clear();
        auto b = log.subscribe(shared, "b");
        source.onNext(6);
        Strings withNext = expected;
        // The live 6 follows the replay and reaches a first, as it subscribed first. A count of 2
        // gives b4, b5, a6, b6.
        withNext.insert(withNext.end(), { "a6", "b6" });
        EXPECT_EQ(log.entries, withNext) << "replay " << count;
        a.dispose();
        b.dispose();
    }
}
