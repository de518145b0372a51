#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>

#include <functional>
#include <memory>

#include <QLabel>
#include <QVBoxLayout>

namespace assignments {

// One assignment of a book in the information panel: its title, a progress
// ring, its readings, and buttons to start it and to archive or unarchive it.
class InfoPanelAssignmentItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    InfoPanelAssignmentItem();

    // Applies the brand colours.
    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    // The assignment, the coordinator that archives and opens it, whether
    // the item starts expanded, the focus callback.
    void configure(std::shared_ptr<AssignmentViewModel> assignment,
        std::weak_ptr<library::LibraryCoordinatorProtocol> delegate, bool isExpanded,
        std::function<void()> focusMethod);

    // The title, the start button, and the archive (or unarchive) button.
    QPointer<toolkit::BasicButton> titleButton;
    QPointer<toolkit::BasicButton> startButton;
    QPointer<toolkit::BasicButton> actionButton;
    std::shared_ptr<AssignmentViewModel> assignment;
    std::weak_ptr<library::LibraryCoordinatorProtocol> delegate;
    std::function<void()> focusMethod;
    QLabel* percentLabel() const { return percent_; }
    QStringList readingTitles() const;

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QPointer<QLabel> percent_;
    QPointer<QWidget> readings_;
};

// The information panel's item for a book without assignments.
class InfoPanelNullItem : public platform::ViewController {
    Q_OBJECT
public:
    InfoPanelNullItem();

protected:
    void loadView() override;
};

} // namespace assignments
