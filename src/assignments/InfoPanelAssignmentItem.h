#pragma once

#include "assignments/model/AssignmentListViewModel.h"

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

// What an assignment item asks of its owner (the library's coordinator).
struct InfoPanelAssignmentActions {
    // Archives (true) or unarchives (false) the assignment with the identifier.
    std::function<void(bool archived, const QString& uuid)> setArchived;
    // Opens the assignment with the identifier.
    std::function<void(const QString& uuid)> start;
};

// One assignment of a book in the information panel: its title, a progress
// ring, its readings, and buttons to start it and to archive or unarchive it.
class InfoPanelAssignmentItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    InfoPanelAssignmentItem();

    // Applies the brand colours.
    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void configure(const std::shared_ptr<AssignmentViewModel>& assignment, InfoPanelAssignmentActions actions,
        bool expanded, std::function<void()> focusMethod);

    QLabel* titleLabel() const { return title_; }
    QLabel* percentLabel() const { return percent_; }
    toolkit::BasicButton* startButton() const { return start_; }
    toolkit::BasicButton* archiveButton() const { return archive_; }
    QStringList readingTitles() const;

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<AssignmentViewModel> assignment_;
    InfoPanelAssignmentActions actions_;
    std::function<void()> focusMethod_;
    QPointer<QLabel> title_;
    QPointer<QLabel> percent_;
    QPointer<QWidget> readings_;
    QPointer<toolkit::BasicButton> start_;
    QPointer<toolkit::BasicButton> archive_;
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
