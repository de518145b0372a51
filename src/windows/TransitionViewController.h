#pragma once

#include "platform/ViewController.h"

#include <QPointer>

namespace windows {

class MainViewController;

// A container that shows one full-size child screen at a time.
class TransitionViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit TransitionViewController(QObject* parent = nullptr);

    // Adds the controller as a child (once) and pins its view to the
    // container's edges.
    void embed(platform::ViewController* controller);

    // The main window's content controller, which points this at itself.
    QPointer<MainViewController> mainViewController;

protected:
    void loadView() override;
};

} // namespace windows
