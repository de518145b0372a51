#pragma once

#include "platform/ViewController.h"

#include <QPointer>

namespace windows {

class MainViewController;

// A container that shows one full-size child screen at a time and swaps it
// for another with a cross-fade.
class TransitionViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double crossFadeDuration = 0.25;
    static constexpr int minimumChildSize = 100;

    explicit TransitionViewController(QObject* parent = nullptr);

    // Shows a child at once (added as a child once), filling the container
    // and at least 100 by 100; a child shown before leaves at once.
    void embed(platform::ViewController* controller);
    // Replaces the shown child with a cross-fade; the new child counts as
    // current at once, the old one leaves when the cross-fade ends.
    // A child that leaves is hidden and taken out of the container's layout
    // and child list; the container keeps it until it goes itself.
    void transition(platform::ViewController* controller);

    platform::ViewController* currentViewController() const { return current_; }

    // The main window's content controller, which points this at itself.
    QPointer<MainViewController> mainViewController;

protected:
    void loadView() override;

private:
    void show(platform::ViewController* controller);
    void retire(platform::ViewController* controller);
    void retireAllButCurrent();
    class FadingPicture;
    QPointer<platform::ViewController> current_;
    QPointer<QWidget> overlay_;
};

} // namespace windows
