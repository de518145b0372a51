#pragma once

#include "platform/ViewController.h"

#include <QPointer>

namespace assignments {

// The content of a reader tab: shows one child at a time, the book
// container or one of the assignment views.
class BookAndAssignmentViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BookAndAssignmentViewController(QObject* parent = nullptr);
    ~BookAndAssignmentViewController() override;

    // The book container, made by the reader.
    QPointer<platform::ViewController> bookContainerVC;

    void setCurrentSubViewController(platform::ViewController* controller);
    platform::ViewController* currentSubViewController() const { return current_; }

protected:
    void loadView() override;

private:
    QPointer<platform::ViewController> current_;
};

} // namespace assignments
