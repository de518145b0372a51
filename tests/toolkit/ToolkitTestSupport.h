#pragma once

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace toolkittest {

// Virtual time for the main clock: nothing runs until the test advances it.
class FakeClock : public platform::MainClock {
public:
    double now() const override { return now_; }
    TimerId scheduleAfter(double seconds, std::function<void()> fn) override
    {
        const TimerId id = ++next_;
        pending_.emplace(id, Entry { now_ + std::max(0.0, seconds), std::move(fn) });
        return id;
    }
    void cancel(TimerId id) override { pending_.erase(id); }

    // Runs everything due up to now + seconds, in time order.
    void advance(double seconds)
    {
        const double end = now_ + seconds;
        for (;;) {
            auto due = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->second.at <= end && (due == pending_.end() || it->second.at < due->second.at))
                    due = it;
            }
            if (due == pending_.end())
                break;
            now_ = std::max(now_, due->second.at);
            auto fn = std::move(due->second.fn);
            pending_.erase(due);
            fn();
        }
        now_ = end;
    }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Entry {
        double at;
        std::function<void()> fn;
    };
    double now_ = 1000;
    TimerId next_ = 0;
    std::map<TimerId, Entry> pending_;
};

// Clicks the left button n times in quick succession on a widget with the
// events Qt delivers for it: the first press of a run is a press, the second
// arrives as a double-click event (Qt sends no press for it), a third is a
// press again; every one is followed by its release.
inline void clickSequence(QWidget* target, int clicks, QPoint pos = QPoint(5, 5))
{
    for (int i = 0; i < clicks; ++i) {
        if (i % 2 == 1)
            QTest::mouseDClick(target, Qt::LeftButton, {}, pos);
        else
            QTest::mousePress(target, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(target, Qt::LeftButton, {}, pos);
    }
}

// Collects log messages.
class CapturingSink : public logging::Sink {
public:
    void write(const logging::Message& message) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(message);
    }
    std::vector<logging::Message> errors()
    {
        std::lock_guard lock(mutex);
        std::vector<logging::Message> out;
        for (const auto& m : messages) {
            if (m.flag == logging::FlagError)
                out.push_back(m);
        }
        return out;
    }
    std::mutex mutex;
    std::vector<logging::Message> messages;
};

// Installs virtual time and a known accessibility state for each test.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&clock);
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    }
    void TearDown() override
    {
        platform::MainClock::install(nullptr);
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
    }

    // Shows a window and makes it active, so its views can take focus.
    static void showActive(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    FakeClock clock;
};

} // namespace toolkittest
