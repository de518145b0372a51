#include "platform/input/UserInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace platform {

namespace {

class UserInputCounter final : public QObject {
public:
    explicit UserInputCounter(QObject* parent)
        : QObject(parent)
    {
    }

    std::uint64_t count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only what comes from the window system counts (once or more per
        // press: a reader compares, never counts presses).
        const QEvent::Type type = event->type();
        if (event->spontaneous()
            && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::TouchBegin))
            ++count;
        return false;
    }
};

} // namespace

std::uint64_t userInputCount()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    // The counter goes with the application that holds it.
    static QPointer<UserInputCounter> counter;
    if (!counter || counter->parent() != app) {
        counter = new UserInputCounter(app);
        app->installEventFilter(counter);
    }
    return counter->count;
}

MainClock::TimerId focusAfterUnlessUserActs(double seconds, std::function<void()> focus)
{
    return mainAfter(seconds, [focus = std::move(focus), asked = userInputCount()] {
        if (userInputCount() == asked)
            focus();
    });
}

} // namespace platform
