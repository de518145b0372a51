/*
 * Declares the two button screens that ask the user for a choice and pass it on to a delegate.
 * Whoever makes a screen sets its public fields before the view loads; the buttons are null until
 * then.
 */
#pragma once

#include "feedback/FeedbackProtocols.h"
#include "platform/ViewController.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>

#include <memory>

namespace toolkit {
class BasicButton;
}

namespace feedback {

// The chooser: three faces, unhappy, neutral and happy.
class FeedbackViewController : public platform::ViewController, public FeedbackMenuResponder {
    Q_OBJECT
public:
    FeedbackViewController() = default;

    std::shared_ptr<shell::AppConfiguration> appConfig;
    toolkit::WeakRef<FeedbackViewControllerProtocol> delegate;

    // The root widget owns the buttons. QPointer turns null when the view is destroyed, so no
    // dangling pointer stays behind.
    QPointer<toolkit::BasicButton> unhappyButton;
    QPointer<toolkit::BasicButton> neutralButton;
    QPointer<toolkit::BasicButton> happyButton;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

// The unhappy answer's screen: "Tell Us More" or "Help".
class UnhappyFeedbackViewController : public platform::ViewController, public FeedbackMenuResponder {
    Q_OBJECT
public:
    UnhappyFeedbackViewController() = default;

    // Read while the view loads, for the button colours; null selects fixed ones.
    std::shared_ptr<shell::AppConfiguration> appConfig;
    QPointer<toolkit::BasicButton> tellUsMoreButton;
    QPointer<toolkit::BasicButton> helpButton;
    // Held weakly: the screen does not keep the flow alive.
    toolkit::WeakRef<UnhappyFeedbackViewControllerDelegate> delegate;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

} // namespace feedback
