#pragma once

#include "platform/menu/Responder.h"

#include <functional>

namespace popups {
class Popups;
}

namespace feedback {

// What the chooser asks of the flow.
class FeedbackViewControllerProtocol {
public:
    virtual ~FeedbackViewControllerProtocol() = default;
    virtual void happyFeedback() = 0;
    virtual void neutralFeedback() = 0;
    virtual void unhappyFeedback() = 0;
};

// What the unhappy screen asks of the flow.
class UnhappyFeedbackViewControllerDelegate {
public:
    virtual ~UnhappyFeedbackViewControllerDelegate() = default;
    virtual void tellUsMore() = 0;
    virtual void help() = 0;
};

// What the form reads of the flow: the popup that shows it.
class GiveFeedbackViewControllerProtocol {
public:
    virtual ~GiveFeedbackViewControllerProtocol() = default;
    virtual popups::Popups* currentPopup() const = 0;
};

// The feedback screens answer the menu's "sendFeedback:" themselves while
// their popup is the key window, so that the menu restarts the flow from
// there too.
class FeedbackMenuResponder : public platform::Responder {
public:
    std::function<void()> sendFeedback;

    bool respondsToSelector(const QString& selector) const override
    {
        return sendFeedback && selector == QLatin1String("sendFeedback:");
    }
    void performSelector(const QString& selector, QObject*) override
    {
        if (respondsToSelector(selector))
            sendFeedback();
    }
};

} // namespace feedback
