/*
 * Checks the stream operators and creation functions against exact event times on a virtual clock.
 * Tests build hot or cold sources on a TestScheduler, and start() builds the chain, subscribes at
 * 200, disposes at 1000 and returns a recorder of the events. Hot sources use absolute times,
 * while cold ones count from their own subscription. Besides the events, many tests compare the
 * intervals during which a source was subscribed, which shows whether an operator lets go of it in
 * time. Operators that work without a clock are tested with relays, subscriptions and plain
 * counters instead.
 */
#include "RxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rx;
using namespace rxtest;

namespace {

// One source (a hot stream), one operator chain, the events it must give and
// the subscriptions the source must see.
struct SingleSourceCase {
    const char* name;
    Recording<int> input;
    // Takes the source and returns the chain under test, so that one loop can build any case
    // inside start().
    std::function<Observable<int>(Observable<int>)> apply;
    Recording<int> expected;
    // Start and end time of each subscription; empty when the operator must not touch the source
    // at all.
    std::vector<Subscription> subscriptions;
};

// The value at 150 comes before the subscription at 200 and must not appear in any result. The 2
// occurs twice so that filtering, skipping and taking are seen to count events, not distinct
// values.
const Recording<int> oneToFour = { next(150, 0), next(210, 1), next(220, 2), next(230, 2), next(240, 3),
    next(250, 4), completed<int>(300) };

} // namespace

TEST(RxOperators, SingleSourceOperators)
{
    // Expected times show when an operator acts, not just what it emits. For example, take(2)
    // completes at 220 together with its second value, so the source interval is 200 to 220
    // although the source runs until 300. An error at 220 closes the interval in the same way,
    // also when a replacement value follows.
    const std::vector<SingleSourceCase> cases = {
        { "map", oneToFour, [](auto xs) { return xs.map([](int v) { return v * 10; }); },
            { next(210, 10), next(220, 20), next(230, 20), next(240, 30), next(250, 40),
                completed<int>(300) },
            { { 200, 300 } } },
        { "filter", oneToFour, [](auto xs) { return xs.filter([](int v) { return v % 2 == 0; }); },
            { next(220, 2), next(230, 2), next(250, 4), completed<int>(300) }, { { 200, 300 } } },
        { "compactMap drops empty results", oneToFour,
            [](auto xs) {
                // An empty optional drops the value: 1, 3 and 4 become 2, 4 and 5, while both 2s
                // vanish.
                return xs.compactMap([](int v) { return v == 2 ? std::nullopt : std::optional<int>(v + 1); });
            },
            { next(210, 2), next(240, 4), next(250, 5), completed<int>(300) }, { { 200, 300 } } },
        { "distinctUntilChanged drops consecutive repeats only",
            { next(210, 1), next(220, 1), next(230, 2), next(240, 1), next(250, 1), completed<int>(300) },
            [](auto xs) { return xs.distinctUntilChanged(); },
            { next(210, 1), next(230, 2), next(240, 1), completed<int>(300) }, { { 200, 300 } } },
        { "distinctUntilChanged with custom equality",
            { next(210, 1), next(220, -1), next(230, 2), next(240, -2), next(250, 3), completed<int>(300) },
            [](auto xs) {
                // Compares by absolute value, so -1 counts as a repeat of 1 and -2 as a repeat of
                // 2. The first value of each run is the one that passes.
                return xs.distinctUntilChanged([](int a, int b) { return std::abs(a) == std::abs(b); });
            },
            { next(210, 1), next(230, 2), next(250, 3), completed<int>(300) }, { { 200, 300 } } },
        { "skip", oneToFour, [](auto xs) { return xs.skip(2); },
            { next(230, 2), next(240, 3), next(250, 4), completed<int>(300) }, { { 200, 300 } } },
        { "take completes at the last value and disposes the source", oneToFour,
            [](auto xs) { return xs.take(2); }, { next(210, 1), next(220, 2), completed<int>(220) },
            { { 200, 220 } } },
        { "take(0) completes without subscribing", oneToFour, [](auto xs) { return xs.take(0); },
            { completed<int>(200) }, {} },
        { "skip(1).take(1) waits for the next update", oneToFour, [](auto xs) { return xs.skip(1).take(1); },
            { next(220, 2), completed<int>(220) }, { { 200, 220 } } },
        { "startWith", oneToFour, [](auto xs) { return xs.skip(3).startWith(7); },
            { next(200, 7), next(240, 3), next(250, 4), completed<int>(300) }, { { 200, 300 } } },
        { "ignoreElements passes the completion", oneToFour, [](auto xs) { return xs.ignoreElements(); },
            { completed<int>(300) }, { { 200, 300 } } },
        { "ignoreElements passes the error", { next(210, 1), error<int>(250, boom()) },
            [](auto xs) { return xs.ignoreElements(); }, { error<int>(250, boom()) }, { { 200, 250 } } },
        { "an error passes through map at once", { next(210, 1), error<int>(220, boom()), next(230, 2) },
            [](auto xs) { return xs.map([](int v) { return v + 1; }); },
            { next(210, 2), error<int>(220, boom()) }, { { 200, 220 } } },
        { "catchErrorJustReturn", { next(210, 1), error<int>(220, boom()) },
            [](auto xs) { return xs.catchErrorJustReturn(-1); },
            { next(210, 1), next(220, -1), completed<int>(220) }, { { 200, 220 } } },
        { "catchErrorComplete", { next(210, 1), error<int>(220, boom()) },
            [](auto xs) { return xs.catchErrorComplete(); }, { next(210, 1), completed<int>(220) },
            { { 200, 220 } } },
        { "catchError continues with the stream made from the error",
            { next(210, 1), error<int>(220, boom()) },
            [](auto xs) {
                // The text check proves that the handler receives the original error: any other
                // error would give 0 instead of 42.
                return xs.catchError([](const Error& e) { return just(e.what() == "boom" ? 42 : 0); });
            },
            { next(210, 1), next(220, 42), completed<int>(220) }, { { 200, 220 } } },
        { "the subscription ends at the dispose time", { next(210, 1), next(1100, 2) },
            [](auto xs) { return xs.map([](int v) { return v; }); }, { next(210, 1) }, { { 200, 1000 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheduler for each case, so that the clock and the recorded subscriptions start
        // from nothing.
        TestScheduler scheduler;
        auto xs = scheduler.createHotObservable(c.input);
        auto res = scheduler.start([&] { return c.apply(xs); });
        EXPECT_EQ(res->events(), c.expected);
        EXPECT_EQ(xs.subscriptions(), c.subscriptions);
    }
}

TEST(RxOperators, DoOnRunsSideEffectsInOrderWithoutChangingTheStream)
{
    TestScheduler scheduler;
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), completed<int>(300) });
    std::vector<std::string> log;
    auto res = scheduler.start([&] {
        // The log must show the completion before the disposal, and no error entry, since the
        // stream ends normally.
        return xs.doOn({
            .onNext = [&](int v) { log.push_back("next " + std::to_string(v)); },
            .onError = [&](const Error&) { log.push_back("error"); },
            .onCompleted = [&] { log.push_back("completed"); },
            .onSubscribe = [&] { log.push_back("subscribe"); },
            .onDispose = [&] { log.push_back("dispose"); },
        });
    });
    EXPECT_EQ(res->events(), (Recording<int> { next(210, 1), completed<int>(300) }));
    EXPECT_EQ(log, (std::vector<std::string> { "subscribe", "next 1", "completed", "dispose" }));
}

TEST(RxOperators, TakeUntilDisposesTheSourceThenCompletes)
{
    struct Case {
        const char* name;
        Recording<Unit> other;
        Recording<int> expected;
        Subscription sourceSubscription;
        std::vector<std::string> order;
    };
    // A value from the other stream ends the result, but its mere completion does not: in the
    // second case the source goes on to emit at 320 and is held until 1000. An error of the other
    // stream is passed on, and no completion is logged.
    const std::vector<Case> cases = {
        { "the other stream emits", { next(300, Unit {}) },
            { next(210, 1), next(260, 2), completed<int>(300) }, { 200, 300 },
            { "source disposed", "completed" } },
        { "the other stream only completes", { completed<Unit>(250) },
            { next(210, 1), next(260, 2), next(320, 3) }, { 200, 1000 }, { "source disposed" } },
        { "the other stream fails", { error<Unit>(250, boom()) }, { next(210, 1), error<int>(250, boom()) },
            { 200, 250 }, { "source disposed" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestScheduler scheduler;
        // The source has no completion of its own, so one in the result can come only from the
        // other stream.
        auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(260, 2), next(320, 3) });
        auto other = scheduler.createHotObservable(c.other);
        std::vector<std::string> order;
        auto res = scheduler.start([&] {
            // One probe sits above takeUntil and one below it. Their common log therefore shows
            // that the source is released before the subscriber hears of the completion.
            return xs.doOnDispose([&] { order.push_back("source disposed"); })
                .takeUntil(other.asObservable())
                .doOnCompleted([&] { order.push_back("completed"); });
        });
        EXPECT_EQ(res->events(), c.expected);
        EXPECT_EQ(xs.subscriptions(), std::vector<Subscription> { c.sourceSubscription });
        EXPECT_EQ(order, c.order);
    }
}

TEST(RxOperators, FlatMapLatestDisposesThePreviousInnerBeforeSubscribingTheNext)
{
    TestScheduler scheduler;
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(250, 2), completed<int>(300) });
    // Subscribed at 210, this stream emits 10 at 220. Its 11 would be due at 260, but the outer
    // value at 250 replaces it first.
    auto first = scheduler.createColdObservable<int>({ next(10, 10), next(50, 11), completed<int>(100) });
    auto second = scheduler.createColdObservable<int>({ next(10, 20), next(60, 21), completed<int>(100) });
    std::vector<std::string> order;
    auto res = scheduler.start([&] {
        return xs.flatMapLatest([&](int v) {
            auto inner = v == 1 ? first : second;
            // The handlers capture v by value because they run after the selector has returned,
            // the dispose handler long after.
            return inner.doOnSubscribe([&order, v] { order.push_back("subscribe " + std::to_string(v)); })
                .doOnDispose([&order, v] { order.push_back("dispose " + std::to_string(v)); });
        });
    });
    // Completes only once the source and the current inner stream have.
    EXPECT_EQ(
        res->events(), (Recording<int> { next(220, 10), next(260, 20), next(310, 21), completed<int>(350) }));
    EXPECT_EQ(first.subscriptions(), (std::vector<Subscription> { { 210, 250 } }));
    // The second inner stream starts at 250 and ends at 350. The source's completion at 300 does
    // not cut it short.
    EXPECT_EQ(second.subscriptions(), (std::vector<Subscription> { { 250, 350 } }));
    EXPECT_EQ(order, (std::vector<std::string> { "subscribe 1", "dispose 1", "subscribe 2", "dispose 2" }));
}

TEST(RxOperators, FlatMapMergesInnerStreamsAndCompletesWhenAllHave)
{
    TestScheduler scheduler;
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(250, 2), completed<int>(260) });
    auto res = scheduler.start([&] {
        return xs.flatMap([&](int v) {
            return scheduler
                .createColdObservable<int>({ next(10, v * 10), next(50, v * 100), completed<int>(100) })
                .asObservable();
        });
    });
    // The inner streams start at 210 and 250 and overlap. Both emit at 260, where the one
    // scheduled earlier goes first, so 100 comes before 20. The result completes at 350 with the
    // second inner stream, long after the source ended at 260.
    EXPECT_EQ(res->events(),
        (Recording<int> {
            next(220, 10), next(260, 100), next(260, 20), next(300, 200), completed<int>(350) }));
}

TEST(RxOperators, FlatMapPassesAnInnerErrorAtOnce)
{
    TestScheduler scheduler;
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(220, 2) });
    // Subscribed at 210, it would emit at 310. The failing stream starts at 220 and fails 20
    // later, so this one is cut off at 240 without having emitted.
    auto inner = scheduler.createColdObservable<int>({ next(100, 5) });
    auto failing = scheduler.createColdObservable<int>({ error<int>(20, boom()) });
    auto res = scheduler.start([&] { return xs.flatMap([&](int v) { return v == 1 ? inner : failing; }); });
    EXPECT_EQ(res->events(), (Recording<int> { error<int>(240, boom()) }));
    EXPECT_EQ(inner.subscriptions(), (std::vector<Subscription> { { 210, 240 } }));
}

TEST(RxOperators, WithLatestFromDropsValuesBeforeTheOtherHasOne)
{
    struct Case {
        const char* name;
        Recording<int> other;
        bool selector;
        Recording<int> expected;
    };
    const Recording<int> source = { next(210, 1), next(230, 2), next(260, 3), completed<int>(300) };
    // The source's value at 210 is lost because the other stream first emits at 220. In the first
    // case that stream completes at 255, yet its last value 20 still serves the source's 3 at 260.
    // The error at 240 ends the result before that 3 arrives.
    const std::vector<Case> cases = {
        { "latest value", { next(220, 10), next(250, 20), completed<int>(255) }, false,
            { next(230, 10), next(260, 20), completed<int>(300) } },
        { "with selector", { next(220, 10), next(250, 20) }, true,
            { next(230, 12), next(260, 23), completed<int>(300) } },
        { "an error of the other stream passes", { next(220, 10), error<int>(240, boom()) }, false,
            { next(230, 10), error<int>(240, boom()) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestScheduler scheduler;
        auto xs = scheduler.createHotObservable(source);
        auto ys = scheduler.createHotObservable(c.other);
        auto res = scheduler.start([&] {
            // Without a selector the result is the other stream's value alone. With one, 2 and 10
            // give 12, then 3 and 20 give 23.
            return c.selector ? xs.withLatestFrom(ys.asObservable(), [](int x, int y) { return x + y; })
                              : xs.withLatestFrom(ys.asObservable());
        });
        EXPECT_EQ(res->events(), c.expected);
    }
}

TEST(RxOperators, CombineLatestWaitsForEveryInputAndPassesEqualValues)
{
    struct Case {
        const char* name;
        Recording<int> a;
        Recording<int> b;
        Recording<int> expected;
    };
    // Nothing is emitted until both inputs have a value, so in the first case the 1 from 210 waits
    // for the 5 at 220. Its repeat at 230 gives 15 again, since equal results are not dropped. In
    // the third case one input ends without a value, and the result still completes only with the
    // other at 240.
    const std::vector<Case> cases = {
        { "first value once both have one; equal values pass",
            { next(210, 1), next(230, 1), next(240, 2), completed<int>(400) },
            { next(220, 5), completed<int>(300) },
            { next(220, 15), next(230, 15), next(240, 25), completed<int>(400) } },
        { "completion waits for every input", { next(210, 1), completed<int>(220) },
            { next(230, 5), next(240, 6), completed<int>(500) },
            { next(230, 15), next(240, 16), completed<int>(500) } },
        { "an input that ends without a value gives no combination", { completed<int>(210) },
            { next(230, 5), completed<int>(240) }, { completed<int>(240) } },
        { "an error passes at once", { next(210, 1), next(260, 2) }, { error<int>(250, boom()) },
            { error<int>(250, boom()) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestScheduler scheduler;
        auto a = scheduler.createHotObservable(c.a);
        auto b = scheduler.createHotObservable(c.b);
        // The tens digit comes from the first input and the units digit from the second, so 25 can
        // be read as 2 and 5.
        auto res
            = scheduler.start([&] { return combineLatest(a, b, [](int x, int y) { return x * 10 + y; }); });
        EXPECT_EQ(res->events(), c.expected);
    }
}

TEST(RxOperators, CombineLatestGivesTuplesForManyInputs)
{
    BehaviorRelay<int> a { 1 };
    BehaviorRelay<std::string> b { "x" };
    BehaviorRelay<bool> c { false };
    std::vector<std::tuple<int, std::string, bool>> seen;
    // All three relays already hold a value, so the first tuple arrives on subscribing, as a
    // single one. Accepting false again changes nothing in the value but still emits an equal
    // tuple.
    auto subscription
        = combineLatest(a.asObservable(), b.asObservable(), c.asObservable()).subscribe([&](const auto& t) {
              seen.push_back(t);
          });
    b.accept("y");
    c.accept(false);
    EXPECT_EQ(seen,
        (std::vector<std::tuple<int, std::string, bool>> {
            { 1, "x", false }, { 1, "y", false }, { 1, "y", false } }));
    subscription.dispose();

    auto j = [](int v) { return just(v); };
    int sum = 0;
    // Each input completes right after its value, before the next one is subscribed, so its value
    // must be kept until the eighth arrives. Then 1 to 8 add up to 36.
    combineLatest(j(1), j(2), j(3), j(4), j(5), j(6), j(7), j(8),
        [](int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8) {
            return v1 + v2 + v3 + v4 + v5 + v6 + v7 + v8;
        })
        .subscribe([&](int v) { sum = v; });
    EXPECT_EQ(sum, 36);
}

TEST(RxOperators, MergeInterleavesAndCompletesWhenAllHave)
{
    TestScheduler scheduler;
    auto a = scheduler.createHotObservable<int>({ next(210, 1), next(230, 3), completed<int>(240) });
    auto b = scheduler.createHotObservable<int>({ next(220, 2), next(250, 4), completed<int>(260) });
    // Ends at 205 without a value, which must neither end the merged stream nor delay it: the
    // completion comes at 260 with the last input.
    auto c = scheduler.createHotObservable<int>({ completed<int>(205) });
    auto res = scheduler.start([&] { return merge(a, b, c); });
    EXPECT_EQ(res->events(),
        (Recording<int> { next(210, 1), next(220, 2), next(230, 3), next(250, 4), completed<int>(260) }));

    // The first scheduler has already run past these times, so the failure needs a clock of its
    // own.
    TestScheduler failing;
    auto x = failing.createHotObservable<int>({ next(210, 1), error<int>(220, boom()) });
    auto y = failing.createHotObservable<int>({ next(230, 2) });
    auto failed = failing.start([&] { return merge(x, y); });
    EXPECT_EQ(failed->events(), (Recording<int> { next(210, 1), error<int>(220, boom()) }));
    // The error at 220 also releases the other input, so its value at 230 is never delivered.
    EXPECT_EQ(y.subscriptions(), (std::vector<Subscription> { { 200, 220 } }));
}

TEST(RxOperators, CreationFunctions)
{
    // Runs a stream on its own scheduler. These sources emit while being subscribed, so all their
    // events carry the time 200.
    auto collect = [](Observable<int> o) {
        TestScheduler scheduler;
        return scheduler.start([&] { return o; })->events();
    };
    EXPECT_EQ(collect(just(5)), (Recording<int> { next(200, 5), completed<int>(200) }));
    EXPECT_EQ(collect(empty<int>()), (Recording<int> { completed<int>(200) }));
    EXPECT_EQ(collect(never<int>()), (Recording<int> {}));
    EXPECT_EQ(collect(rx::error<int>(boom())), (Recording<int> { error<int>(200, boom()) }));

    // create: the grammar holds whatever the function does.
    EXPECT_EQ(collect(create<int>([](const Observer<int>& o) {
        // The first terminal event closes the stream, so the 2 and the error after it are dropped.
        o.onNext(1);
        o.onCompleted();
        o.onNext(2);
        o.onError(boom());
    })),
        (Recording<int> { next(200, 1), completed<int>(200) }));

    // deferred: the factory runs at each subscription.
    int made = 0;
    auto lazy = deferred([&] { return just(++made); });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(collect(lazy), (Recording<int> { next(200, 1), completed<int>(200) }));
    // The second subscription calls the factory again and gets 2. A stream that kept its first
    // result would repeat the 1.
    EXPECT_EQ(collect(lazy), (Recording<int> { next(200, 2), completed<int>(200) }));
}

TEST(RxOperators, CreateDisposesItsWorkWhenTheSubscriptionEnds)
{
    int cancelled = 0;
    // The function returns the clean-up for its work. It must run when the subscription ends and
    // just once, even though dispose() is called twice below.
    auto work = create<int>([&](const Observer<int>&) { return Disposable([&] { ++cancelled; }); });
    Disposable subscription = work.subscribe();
    EXPECT_EQ(cancelled, 0);
    subscription.dispose();
    subscription.dispose();
    EXPECT_EQ(cancelled, 1);

    // A listener registration is removed when its stream is disposed.
    std::function<void(const int&)> listener;
    int removed = 0;
    // The function registers the callback and returns what removes it. Here it is stored outside,
    // so the test can play the part of the event source.
    auto events = fromListener<int>([&](std::function<void(const int&)> callback) {
        listener = std::move(callback);
        return [&] { ++removed; };
    });
    std::vector<int> seen;
    Disposable listening = events.subscribe([&](int v) { seen.push_back(v); });
    listener(1);
    listener(2);
    listening.dispose();
    // The test still holds the callback after the removal and calls it on purpose: a late event
    // must not reach the subscriber, so 3 is missing from the result.
    listener(3);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(removed, 1);
}
