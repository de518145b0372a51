/*
 * Checks how an Action runs its work and reports on it, how a view model publishes its active
 * flag, and how the Driver, Signal, control and binding types pass values on. Handlers append to
 * local vectors or set local variables, which the test compares once the triggering call has
 * returned. Apart from one test that moves a virtual clock by hand, everything runs synchronously
 * inside execute(), accept() or onNext(). Subscriptions therefore have to be made before the call
 * whose events they should record, unless replay itself is being tested.
 */
#include "RxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace rx;
using namespace rxtest;

namespace {

// Follows an action's streams.
template <class Input, class Element> struct Watch {
    // The state streams hand over their current value on subscribing, so executing and enabled
    // each start with one entry. The handlers capture this, so a Watch has to stay where it was
    // built: a copy or move would leave them writing to the old object.
    explicit Watch(const Action<Input, Element>& action)
    {
        action.elements().subscribe([this](const Element& e) { elements.push_back(e); }).disposed(bag);
        action.errors().subscribe([this](const ActionError& e) { errors.push_back(e.what()); }).disposed(bag);
        action.executing().subscribe([this](bool e) { executing.push_back(e); }).disposed(bag);
        action.enabled().subscribe([this](bool e) { enabled.push_back(e); }).disposed(bag);
    }
    std::vector<Element> elements;
    std::vector<std::string> errors;
    std::vector<bool> executing;
    std::vector<bool> enabled;
    // Declared last, so it is destroyed first and ends the subscriptions before the vectors they
    // write to are gone.
    DisposeBag bag;
};

} // namespace

TEST(RxAction, ExecuteStartsTheWorkAtOnceAndReplaysItsResult)
{
    int started = 0;
    Action<int, int> action([&](int v) {
        ++started;
        return just(v * 2);
    });
    Watch watch(action);
    auto result = action.execute(21); // never subscribed before the work ran
    EXPECT_EQ(started, 1);
    EXPECT_EQ(watch.elements, std::vector<int> { 42 });
    EXPECT_EQ(watch.executing, (std::vector<bool> { false, true, false }));
    EXPECT_EQ(watch.enabled, (std::vector<bool> { true, false, true }));

    std::vector<std::string> replayed;
    // Both handlers run during this call although the work has already ended, because the result
    // keeps its value and completion. The unchanged count below shows that subscribing does not
    // run the work again.
    result.subscribe(
        [&](int v) { replayed.push_back(std::to_string(v)); }, {}, [&] { replayed.push_back("completed"); });
    EXPECT_EQ(replayed, (std::vector<std::string> { "42", "completed" }));
    EXPECT_EQ(started, 1);
}

TEST(RxAction, RefusesWhileExecutingOrDisabled)
{
    BehaviorRelay<bool> allowed { false };
    PublishSubject<std::string> work;
    int started = 0;
    Action<Unit, std::string> action(allowed.asObservable(), [&](Unit) {
        ++started;
        return work.asObservable();
    });
    Watch watch(action);

    struct Step {
        const char* name;
        std::function<void()> before;
        bool accepted;
    };
    // The steps share one action and depend on their order. The second leaves its execution open
    // because the subject has not completed, which is why the third is refused. The fourth
    // completes the subject first, which frees the action.
    const std::vector<Step> steps = {
        { "disabled", [] {}, false },
        { "enabled", [&] { allowed.accept(true); }, true },
        { "while executing", [] {}, false },
        { "after the work completed", [&] { work.onCompleted(); }, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        const int startedBefore = started;
        std::optional<Error> failure;
        action.execute().subscribe({}, [&](const Error& e) { failure = e; });
        EXPECT_EQ(started - startedBefore, step.accepted ? 1 : 0);
        if (step.accepted) {
            EXPECT_FALSE(failure);
        } else {
            // An assertion rather than an expectation, since the next lines dereference the
            // optional and the cast result.
            ASSERT_TRUE(failure);
            ASSERT_TRUE(failure->is<ActionError>());
            EXPECT_TRUE(failure->as<ActionError>()->isNotEnabled());
        }
    }
    EXPECT_EQ(watch.errors, (std::vector<std::string> { "action not enabled", "action not enabled" }));
    // The subject has completed, so the second execution ends at once.
    EXPECT_EQ(watch.enabled, (std::vector<bool> { false, true, false, true, false, true }));
    // Refused calls leave no entry here: after the initial false, each accepted execution adds one
    // true and one false.
    EXPECT_EQ(watch.executing, (std::vector<bool> { false, true, false, true, false }));
}

TEST(RxAction, AFailedWorkReportsAnUnderlyingErrorAfterExecutingTurnedFalse)
{
    Action<int, int> action([](int v) { return v < 0 ? rx::error<int>(boom()) : just(v); });
    std::vector<std::string> seen;
    // Starts as true so that the check below also fails if the error handler never runs.
    bool executingWhenReported = true;
    bool executing = false;
    action.executing().subscribe([&](bool e) { executing = e; });
    action.errors().subscribe([&](const ActionError& e) {
        executingWhenReported = executing;
        seen.push_back(e.isNotEnabled() ? "not enabled" : "underlying " + e.underlying()->what());
    });
    std::optional<Error> failure;
    action.execute(-1).subscribe({}, [&](const Error& e) { failure = e; });
    EXPECT_EQ(seen, std::vector<std::string> { "underlying boom" });
    EXPECT_FALSE(executingWhenReported);
    ASSERT_TRUE(failure && failure->is<ActionError>());
    EXPECT_EQ(failure->what(), "boom");

    // The failure does not block the next execution, even one made from the
    // error handler itself.
    int again = 0;
    // The nested execute(1) is accepted because executing has already turned false when the error
    // is reported. It succeeds and so raises no further error, and take(1) limits the handler to a
    // single run, which gives exactly one increment.
    action.errors().take(1).subscribe(
        [&](const ActionError&) { action.execute(1).subscribe([&](int) { ++again; }); });
    action.execute(-2);
    EXPECT_EQ(again, 1);
}

TEST(RxAction, DisposingTheResultKeepsTheWorkAndDestroyingTheActionEndsIt)
{
    TestScheduler scheduler;
    // Times of a cold stream count from its subscription. The action subscribes at clock 0, so the
    // values fall at 100 and 200, one on each side of the action's destruction at 150.
    auto work = scheduler.createColdObservable<int>({ next(100, 1), next(200, 2) });
    std::vector<int> elements;
    {
        Action<void, int> action([&] { return work.asObservable(); });
        action.elements().subscribe([&](int v) { elements.push_back(v); });
        // Drops the caller's interest at once. The value at 100 still reaches elements(), so the
        // work belongs to the action and not to the result's subscriber.
        action.execute().subscribe().dispose();
        scheduler.advanceTo(150);
        EXPECT_EQ(elements, std::vector<int> { 1 });
    }
    scheduler.advanceTo(300);
    EXPECT_EQ(elements, std::vector<int> { 1 });
    EXPECT_EQ(work.subscriptions(), (std::vector<Subscription> { { 0, 150 } }));
}

TEST(RxViewModel, PublishesChangesOfTheActiveFlagOnly)
{
    ReactiveViewModel viewModel;
    std::vector<std::string> log;
    viewModel.didBecomeActive()
        .subscribe([&](Unit) { log.push_back("active"); })
        .disposed(viewModel.disposeBag);
    viewModel.didBecomeInactive()
        .subscribe([&](Unit) { log.push_back("inactive"); })
        .disposed(viewModel.disposeBag);
    // The model starts inactive, so this is no change and logs nothing, like the repeated
    // setActive(true) below.
    viewModel.setActive(false);
    viewModel.setActive(true);
    viewModel.setActive(true);
    EXPECT_TRUE(viewModel.active());
    viewModel.setActive(false);
    // Replacing the bag ends both subscriptions, so the activation that follows is not logged.
    viewModel.disposeBag = DisposeBag();
    viewModel.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string> { "active", "inactive" }));
}

TEST(RxTraits, DriverReplacesErrorsAndReplaysTheLatestValue)
{
    PublishSubject<int> source;
    struct Case {
        const char* name;
        Driver<int> driver;
        std::vector<std::string> expected;
    };
    // The argument of asDriver picks the fallback: none, a value, a stream or a function of the
    // error. The function returns the length of the error text, so "boom" gives 4.
    const std::vector<Case> cases = {
        { "errors end the stream", source.asObservable().asDriver(), { "1", "completed" } },
        { "onErrorJustReturn", source.asObservable().asDriver(-1), { "1", "-1", "completed" } },
        { "onErrorDriveWith", source.asObservable().asDriver(just(7).asObservable()),
            { "1", "7", "completed" } },
        { "onErrorRecover",
            source.asObservable().asDriver([](const Error& e) { return just(int(e.what().size())); }),
            { "1", "4", "completed" } },
        { "a failing fallback only ends the stream", source.asObservable().asDriver(rx::error<int>(other())),
            { "1", "completed" } },
    };
    // Sized up front because the handlers keep references to its elements; growing the vector
    // later would leave them dangling.
    std::vector<std::vector<std::string>> logs(cases.size());
    DisposeBag bag;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& log = logs[i];
        cases[i].driver.drive([&log](int v) { log.push_back(std::to_string(v)); }).disposed(bag);
        cases[i].driver.subscribe({}, {}, [&log] { log.push_back("completed"); }).disposed(bag);
    }
    source.onNext(1);
    source.onError(boom());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(logs[i], cases[i].expected);
    }

    // A Driver replays its latest value to a late subscriber; a Signal does not.
    BehaviorRelay<int> state { 3 };
    auto driver = state.asDriver().map([](int v) { return v + 1; });
    auto signal = state.asObservable().asSignal();
    std::vector<int> first, late, signalled;
    driver.drive([&](int v) { first.push_back(v); }).disposed(bag);
    signal.emitTo([&](int v) { signalled.push_back(v); }).disposed(bag);
    driver.drive([&](int v) { late.push_back(v); }).disposed(bag);
    // Multiplying by 100 tells this subscriber apart. The first one received the relay's 3 on
    // subscribing; this one joins later and sees just the 4 as 400, with no 300 before it.
    signal.emitTo([&](int v) { signalled.push_back(v * 100); }).disposed(bag);
    state.accept(4);
    EXPECT_EQ(first, (std::vector<int> { 4, 5 }));
    EXPECT_EQ(late, (std::vector<int> { 4, 5 }));
    EXPECT_EQ(signalled, (std::vector<int> { 3, 4, 400 }));
}

TEST(RxTraits, BindSendsValuesToRelaysObserversAndControls)
{
    BehaviorRelay<int> relay { 0 };
    PublishSubject<int> subject;
    std::vector<int> written;
    // Reading and writing are separate sides here: the field emits 10 and passes what is bound to
    // it to the observer. Writing 2 therefore does not change the 10 in the relay.
    ControlProperty<int> field(just(10), Observer<int>([&](int v) { written.push_back(v); }));
    std::vector<int> fromSubject;
    subject.asObservable().subscribe([&](int v) { fromSubject.push_back(v); });

    DisposeBag bag;
    field.bind(relay).disposed(bag);
    just(1).bind(subject.asObserver()).disposed(bag);
    just(2).bind(field).disposed(bag);
    EXPECT_EQ(relay.value(), 10);
    EXPECT_EQ(fromSubject, std::vector<int> { 1 });
    EXPECT_EQ(written, std::vector<int> { 2 });

    // A ControlEvent that is not connected never fires.
    bool fired = false;
    // The completion handler sets the flag too, so a stream that ended silently would also be
    // noticed.
    ControlEvent<Unit>().subscribe([&](Unit) { fired = true; }, {}, [&] { fired = true; });
    EXPECT_FALSE(fired);
}

TEST(RxTraits, WeaklyDoesNothingOnceTheOwnerIsGone)
{
    struct Owner {
        int calls = 0;
    };
    auto owner = std::make_shared<Owner>();
    PublishRelay<int> relay;
    // The handler must not keep the owner alive, which the expired weak pointer below confirms.
    // The field adds up the values, so a single call with 2 gives 2.
    relay.asObservable().subscribe(weakly(owner, [](Owner& self, int v) { self.calls += v; }));
    relay.accept(2);
    EXPECT_EQ(owner->calls, 2);
    std::weak_ptr<Owner> weak = owner;
    owner.reset();
    EXPECT_TRUE(weak.expired());
    relay.accept(3); // no crash, nothing happens
}
