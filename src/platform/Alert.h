#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class AlertStyle { Warning, Informational, Critical };

// Which icon an alert shows: the application's, none, or a named image of
// the asset catalogue (such as "warning").
struct AlertIcon {
    enum class Kind { Application, None, Named } kind = Kind::Application;
    QString name;
    static AlertIcon application() { return {}; }
    static AlertIcon none() { return { Kind::None, {} }; }
    static AlertIcon named(const QString& name) { return { Kind::Named, name }; }
};

struct AlertButton {
    QString title;
    QString toolTip;
    QString accessibilityLabel;
    QString accessibilityHelp;
};

// A message with buttons. The first button is the default; the answer is
// FirstButtonReturn for it, then FirstButtonReturn + 1 and so on. Closing an
// alert without a button (Escape, the window's close) answers as its
// cancelling button: the one titled "Cancel", else the last one.
class Alert {
public:
    static constexpr int FirstButtonReturn = 1000;
    static constexpr int SecondButtonReturn = 1001;
    static constexpr int ThirdButtonReturn = 1002;
    // Side of a named icon, in points.
    static constexpr int iconSize = 64;

    // The index of the cancelling button among these (0 when there are none:
    // the alert then shows one "OK").
    static int cancelButtonIndex(const std::vector<AlertButton>& buttons);
    // The answer of an alert closed without a button.
    int cancelAnswer() const;

    QString messageText;
    QString informativeText;
    AlertStyle style = AlertStyle::Warning;
    AlertIcon icon;
    std::vector<AlertButton> buttons;

    AlertButton& addButton(const QString& title);

    // Runs the alert modally for the whole application and answers the
    // button chosen.
    int runModal() const;
    // Shows the alert attached to a window; the completion gets the answer.
    void beginSheetModal(QWidget* window, std::function<void(int)> completion) const;
};

// How alerts reach the user. Tests install a scripted presenter that answers
// without blocking and records what was shown.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual int runModal(const Alert& alert) = 0;
    virtual void beginSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion) = 0;

    static AlertPresenter& current();
    // Installs a presenter (not owned); nullptr restores the dialog presenter.
    static void install(AlertPresenter* presenter);
};

// Answers alerts from a queue (the first button when the queue is empty) and
// keeps every alert shown, with how it was shown. Installs itself while it
// lives and then puts back the presenter it replaced.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    struct Shown {
        Alert alert;
        bool asSheet = false;
        QPointer<QWidget> window;
    };

    ScriptedAlertPresenter();
    ~ScriptedAlertPresenter() override;

    void queueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

    int runModal(const Alert& alert) override;
    void beginSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion) override;

private:
    int nextAnswer();

    AlertPresenter* previous_;
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};

} // namespace platform
