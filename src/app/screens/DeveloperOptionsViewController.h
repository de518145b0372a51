#pragma once

#include "platform/ViewController.h"
#include "rx/DisposeBag.h"

#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <functional>

class QButtonGroup;

namespace shell {
class AppConfiguration;
}
namespace toolkit {
class BasicButton;
}

namespace app {

// The hidden "Select Server" screen: switches the application between the
// production and the development service. The choice is kept in the user
// default "KRLoginServer", which the brand configuration reads once at
// start-up, so applying a different choice ends the application; the next
// start uses the other service.
class DeveloperOptionsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit DeveloperOptionsViewController(QObject* parent = nullptr);
    ~DeveloperOptionsViewController() override;

    QPointer<QRadioButton> productionButton;
    QPointer<QRadioButton> developmentButton;
    QPointer<toolkit::BasicButton> applyButton;
    QPointer<toolkit::BasicButton> cancelButton;
    rx::DisposeBag disposeBag;
    // The choice shown when the screen opened: "0" production, "1"
    // development.
    QString initialServer = "0";

    // Brand colours for the buttons and the current service's radio button.
    // Called once by the opener after the view has loaded.
    void configure(const shell::AppConfiguration& config);

    // Ends the application after a changed choice (tests); empty = the
    // application's normal termination.
    void setTerminationHandler(std::function<void()> handler) { terminate_ = std::move(handler); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void apply();
    void dismiss();

    QButtonGroup* radioGroup_ = nullptr;
    std::function<void()> terminate_;
};

} // namespace app
