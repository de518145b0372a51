#pragma once

// Virtual time for tests: a scheduler and main clock whose time moves only
// when the test advances it (1 tick = 1 ms), streams made from recorded events
// and observers that record what they receive.

#include "platform/MainClock.h"
#include "rx/Observable.h"

#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

namespace rx {

using Tick = std::int64_t;

// A value at a virtual time.
template <class T> struct Recorded {
    Tick time;
    T value;

    friend bool operator==(const Recorded&, const Recorded&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Recorded& r)
    {
        return os << r.value << " @" << r.time;
    }
};

// When a test stream was subscribed and unsubscribed.
struct Subscription {
    static constexpr Tick never = std::numeric_limits<Tick>::max();

    Tick subscribed;
    Tick unsubscribed = never;

    friend bool operator==(const Subscription&, const Subscription&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Subscription& s)
    {
        os << "(" << s.subscribed << ", ";
        if (s.unsubscribed == never)
            os << "never";
        else
            os << s.unsubscribed;
        return os << ")";
    }
};

namespace test {

template <class T> Recorded<Event<T>> next(Tick time, T value)
{
    return { time, Event<T>::next(std::move(value)) };
}

template <class T> Recorded<Event<T>> completed(Tick time)
{
    return { time, Event<T>::completed() };
}

template <class T> Recorded<Event<T>> error(Tick time, Error e)
{
    return { time, Event<T>::error(std::move(e)) };
}

} // namespace test

template <class T> using Recording = std::vector<Recorded<Event<T>>>;

class TestScheduler;

// An observer that records (time, event) of everything it receives.
template <class T> class TestableObserver {
public:
    explicit TestableObserver(TestScheduler& scheduler)
        : scheduler_(scheduler)
    {
    }

    Observer<T> asObserver();
    const Recording<T>& events() const { return events_; }

private:
    TestScheduler& scheduler_;
    Recording<T> events_;
};

// A stream of recorded events that also records its subscriptions.
template <class T> class TestableObservable : public Observable<T> {
public:
    struct State {
        Recording<T> events;
        std::vector<Subscription> subscriptions;
        std::vector<std::pair<std::uint64_t, Observer<T>>> observers; // hot streams only
        std::uint64_t nextObserver = 0;
    };

    TestableObservable(std::shared_ptr<State> state, typename Observable<T>::SubscribeFn subscribe)
        : Observable<T>(std::move(subscribe))
        , state_(std::move(state))
    {
    }

    const std::vector<Subscription>& subscriptions() const { return state_->subscriptions; }
    const Recording<T>& recordedEvents() const { return state_->events; }

private:
    std::shared_ptr<State> state_;
};

class TestScheduler final : public Scheduler, public platform::MainClock {
public:
    static constexpr Tick defaultCreated = 100;
    static constexpr Tick defaultSubscribed = 200;
    static constexpr Tick defaultDisposed = 1000;

    explicit TestScheduler(Tick initialClock = 0);
    // Uninstalls itself when it is the installed main clock.
    ~TestScheduler() override;

    // The virtual time in ticks.
    Tick clock() const;
    // In seconds (for the Scheduler and the MainClock).
    double now() const override;

    Disposable schedule(std::function<void()> fn) override;
    Disposable scheduleRelative(double seconds, std::function<void()> fn) override;
    Disposable scheduleAt(Tick time, std::function<void()> fn);

    TimerId scheduleAfter(double seconds, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Runs, in order of time (FIFO at equal times), the work due up to the
    // given time, then sets the clock to it.
    void advanceTo(Tick time);
    void advanceBy(Tick ticks);
    // Runs all queued work, including work queued meanwhile.
    void start();

    // Creates the stream at created, subscribes at subscribed and disposes at
    // disposed (running the clock up to that time), and returns what the
    // subscription received.
    template <class F> auto start(Tick created, Tick subscribed, Tick disposed, F create)
    {
        using T = ElementOf<std::invoke_result_t<F&>>;
        auto observer = createObserver<T>();
        std::optional<Observable<T>> source;
        Disposable subscription;
        scheduleAt(created, [&] { source.emplace(create()); });
        scheduleAt(subscribed, [&] { subscription = source->subscribe(observer->asObserver()); });
        scheduleAt(disposed, [&] { subscription.dispose(); });
        advanceTo(disposed);
        return observer;
    }
    template <class F> auto start(Tick disposed, F create)
    {
        return start(defaultCreated, defaultSubscribed, disposed, std::move(create));
    }
    template <class F> auto start(F create)
    {
        return start(defaultCreated, defaultSubscribed, defaultDisposed, std::move(create));
    }

    template <class T> std::shared_ptr<TestableObserver<T>> createObserver()
    {
        return std::make_shared<TestableObserver<T>>(*this);
    }

    // Emits the events at their absolute times to whoever is subscribed then.
    template <class T> TestableObservable<T> createHotObservable(Recording<T> events);

    // Emits the events at their times relative to each subscription.
    template <class T> TestableObservable<T> createColdObservable(Recording<T> events);

private:
    std::uint64_t enqueue(Tick time, std::function<void()> fn);

    mutable std::mutex mutex_;
    Tick clock_;
    std::uint64_t nextId_ = 0;
    std::set<std::pair<Tick, std::uint64_t>> order_;
    std::unordered_map<std::uint64_t, std::pair<Tick, std::function<void()>>> work_;
};

template <class T> Observer<T> TestableObserver<T>::asObserver()
{
    auto record = [this](Event<T> event) { events_.push_back({ scheduler_.clock(), std::move(event) }); };
    return Observer<T>([record](const T& v) { record(Event<T>::next(v)); },
        [record](const Error& e) { record(Event<T>::error(e)); },
        [record] { record(Event<T>::completed()); });
}

template <class T> TestableObservable<T> TestScheduler::createHotObservable(Recording<T> events)
{
    auto state = std::make_shared<typename TestableObservable<T>::State>();
    state->events = std::move(events);
    for (const auto& recorded : state->events) {
        scheduleAt(recorded.time, [state, event = recorded.value] {
            auto observers = state->observers;
            for (const auto& [id, observer] : observers)
                observer.on(event);
        });
    }
    return TestableObservable<T>(state, [this, state](const Observer<T>& o) {
        const std::uint64_t id = ++state->nextObserver;
        state->observers.emplace_back(id, o);
        const std::size_t index = state->subscriptions.size();
        state->subscriptions.push_back({ clock() });
        return Disposable([this, weak = std::weak_ptr(state), id, index] {
            if (auto state = weak.lock()) {
                state->subscriptions[index].unsubscribed = clock();
                std::erase_if(state->observers, [id](const auto& entry) { return entry.first == id; });
            }
        });
    });
}

template <class T> TestableObservable<T> TestScheduler::createColdObservable(Recording<T> events)
{
    auto state = std::make_shared<typename TestableObservable<T>::State>();
    state->events = std::move(events);
    return TestableObservable<T>(state, [this, state](const Observer<T>& o) {
        const Tick start = clock();
        const std::size_t index = state->subscriptions.size();
        state->subscriptions.push_back({ start });
        auto timers = std::make_shared<detail::CompositeDisposable>();
        for (const auto& recorded : state->events)
            timers->add(scheduleAt(start + recorded.time, [o, event = recorded.value] { o.on(event); }));
        return Disposable([this, state, index, timers] {
            state->subscriptions[index].unsubscribed = clock();
            timers->dispose();
        });
    });
}

} // namespace rx
