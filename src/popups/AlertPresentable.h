#pragma once

#include "rx/Rx.h"

#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

namespace popups {

// The four ways a coordinator speaks to the user outside a screen. Every
// operation has its one implementation here; adopters use it unchanged.
class AlertPresentableProtocol {
public:
    static constexpr double sheetSlideDelay = 0.3;
    static constexpr double sheetSlideDuration = 0.3;
    static constexpr int sheetSlideDistance = 23;

    virtual ~AlertPresentableProtocol() = default;

    // A critical alert with one "OK" button, on a later turn of the main
    // queue: a sheet on the controller's window (sliding 23 points down 0.3 s
    // later) when its view is in a window, else application-modal. Without
    // a title the description alone is shown; with neither, nothing.
    virtual void presentError(
        platform::ViewController* from, const std::optional<QString>& title, const QString& description);

    // A cold stream of one answer: each subscription asks the question
    // (modally) and delivers true for the first button, then completes.
    virtual rx::Observable<bool> booleanAlertQuery(const QString& title, const QString& question,
        bool warning, const QString& trueChoice, const QString& trueTooltip, const QString& falseChoice,
        const QString& falseToolTip);

    // The same question, answered at once.
    virtual bool askQuestion(const QString& title, const QString& question, bool warning,
        const QString& trueChoice, const QString& trueTooltip, const QString& falseChoice,
        const QString& falseToolTip);

    // A user notification with the default sound.
    virtual void notification(const QString& title, const QString& details);
};

} // namespace popups
