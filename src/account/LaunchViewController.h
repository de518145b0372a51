#pragma once

#include "platform/ViewController.h"

#include <QLabel>
#include <QPointer>

namespace account {

// The launch screen: the brand's loader logo while the application decides
// what to show first.
class LaunchViewController : public platform::ViewController {
    Q_OBJECT
public:
    QPointer<QLabel> imageView;

protected:
    void loadView() override;
};

} // namespace account
