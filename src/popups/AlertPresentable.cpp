/*
 * Puts questions, errors and notifications before the user. A yes/no question is built by one
 * helper and run by another, and both public forms share them: the stream asks when it is
 * subscribed to, the direct call blocks its caller until the answer is there. Errors take a
 * separate path: they are queued on the main clock, then shown as a sheet on the controller's
 * window or, when its view is not on screen, as an application-modal alert.
 */
#include "popups/AlertPresentable.h"

#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/UserNotificationCenter.h"
#include "platform/ViewController.h"

#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace popups {
namespace {

// The name the desktop's notification service gives its default sound.
const QString defaultNotificationSound = QStringLiteral("message-new-instant");

// The order of the buttons carries the answer: ask() reads the first one as true, so trueChoice
// has to be added before falseChoice.
platform::Alert question(const QString& title, const QString& text, bool warning, const QString& trueChoice,
    const QString& trueTooltip, const QString& falseChoice, const QString& falseToolTip)
{
    platform::Alert alert;
    alert.icon = platform::AlertIcon::application();
    alert.style = warning ? platform::AlertStyle::Warning : platform::AlertStyle::Informational;
    alert.messageText = title;
    alert.informativeText = text;
    auto& first = alert.addButton(trueChoice);
    first.accessibilityLabel = trueChoice;
    first.accessibilityHelp = trueTooltip;
    first.toolTip = trueTooltip;
    auto& second = alert.addButton(falseChoice);
    second.accessibilityLabel = falseChoice;
    second.accessibilityHelp = falseToolTip;
    second.toolTip = falseToolTip;
    return alert;
}

// Blocks until the alert is closed. A result other than the first button counts as false. The
// prefix tells the two public callers apart in the log.
bool ask(const char* prefix, const platform::Alert& alert)
{
    LOG_DEBUG("{}{}", prefix, alert.messageText);
    const bool answer = alert.runModal() == platform::Alert::FirstButtonReturn;
    LOG_DEBUG("{}{}{}", prefix, alert.messageText, answer ? " - returning true" : " - returning false");
    return answer;
}

// The newest alert sheet of a window.
QWidget* sheetOf(QWidget* window)
{
    // The last visible match wins. Hidden boxes are passed over, and a window without a sheet
    // gives null.
    QWidget* found = nullptr;
    for (auto* box : window->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            found = box;
    return found;
}

void slideDown(QWidget* sheet)
{
    // The sheet is the animation's parent, so a sheet deleted in mid-slide takes the animation
    // with it.
    auto* slide = new QPropertyAnimation(sheet, "pos", sheet);
    // The constant is in seconds and Qt wants milliseconds: 0.3 becomes 300.
    slide->setDuration(int(AlertPresentableProtocol::sheetSlideDuration * 1000));
    slide->setStartValue(sheet->pos());
    // Down on the screen: y grows downwards inside Qt's coordinates.
    slide->setEndValue(sheet->pos() + QPoint(0, AlertPresentableProtocol::sheetSlideDistance));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void AlertPresentableProtocol::presentError(
    platform::ViewController* from, const std::optional<QString>& title, const QString& description)
{
    if ((!title || title->isEmpty()) && description.isEmpty())
        return;
    // The controller may be deleted before the queued block runs, so the block holds it weakly,
    // while the texts are copied into it.
    QPointer<platform::ViewController> controller(from);
    const bool hadController = from != nullptr;
    platform::mainAsync([controller, hadController, title, description] {
        platform::Alert alert;
        alert.icon = platform::AlertIcon::application();
        alert.style = platform::AlertStyle::Critical;
        // Without a title the description becomes the message, so it is
        // still read.
        if (title && !title->isEmpty()) {
            alert.messageText = *title;
            alert.informativeText = description;
        } else {
            alert.messageText = description;
        }
        LOG_ERROR("PresentError: {} {}", title.value_or(QString()), description);
        auto& ok = alert.addButton(platform::localized("OK"));
        ok.accessibilityLabel = platform::localized("OK");
        ok.accessibilityHelp = platform::localized("Close error message");
        ok.toolTip = platform::localized("Close error message");

        QWidget* window = nullptr;
        // A view that is not loaded or not visible offers no window to hang a sheet on, and the
        // alert then falls back to the modal run below.
        if (hadController && controller && controller->isViewLoaded()) {
            QWidget* view = controller->view();
            if (view->isVisible())
                window = view->window();
        }
        if (window) {
            QPointer<QWidget> target(window);
            // Scheduled before the sheet opens. By the time it fires the window may be gone or the
            // sheet already dismissed, and then nothing moves.
            platform::mainAfter(sheetSlideDelay, [target] {
                if (!target)
                    return;
                if (QWidget* sheet = sheetOf(target))
                    slideDown(sheet);
            });
            alert.beginSheetModal(window, nullptr);
        } else {
            alert.runModal();
        }
    });
}

rx::Observable<bool> AlertPresentableProtocol::booleanAlertQuery(const QString& title, const QString& text,
    bool warning, const QString& trueChoice, const QString& trueTooltip, const QString& falseChoice,
    const QString& falseToolTip)
{
    const platform::Alert alert
        = question(title, text, warning, trueChoice, trueTooltip, falseChoice, falseToolTip);
    // The alert is built once and captured by value, so a later subscription shows the same
    // question again. Answer and completion are both delivered before the subscribe function
    // returns.
    return rx::create<bool>([alert](const rx::Observer<bool>& observer) {
        observer.onNext(ask("booleanAlertQuery: ", alert));
        observer.onCompleted();
    });
}

bool AlertPresentableProtocol::askQuestion(const QString& title, const QString& text, bool warning,
    const QString& trueChoice, const QString& trueTooltip, const QString& falseChoice,
    const QString& falseToolTip)
{
    return ask(
        "askQuestion: ", question(title, text, warning, trueChoice, trueTooltip, falseChoice, falseToolTip));
}

void AlertPresentableProtocol::notification(const QString& title, const QString& details)
{
    platform::UserNotification note;
    note.title = title;
    note.informativeText = details;
    note.soundName = defaultNotificationSound;
    LOG_VERBOSE("Notification: {} {}", title, details);
    platform::UserNotificationCenter::defaultCenter().deliver(note);
}

} // namespace popups
