#pragma once

#include "assignments/AssignmentRows.h"
#include "assignments/model/AssignmentListViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/DrawnButtons.h"

#include <QCheckBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace assignments {

// Every assignment of the user under a heading per book (books in library
// order), each an expandable row; "Show archived assignments" decides
// whether archived ones are listed. The header returns to the library.
class AllAssignmentsViewController : public platform::ViewController {
    Q_OBJECT
public:
    AllAssignmentsViewController();
    ~AllAssignmentsViewController() override;

    QPointer<toolkit::ButtonWithImageSpace> titleButton;
    QPointer<QCheckBox> showArchivedCheckbox;
    QPointer<QScrollArea> mainScrollView;
    QPointer<QWidget> itemsView;
    QPointer<QVBoxLayout> itemsStackView;

    std::weak_ptr<library::LibraryCoordinatorProtocol> delegate;
    bool firstOne = false;
    AssignmentList assignments;
    library::BookViewModelList bookListWithAssignments;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    // Follows the list and the library's books (held by their streams
    // only).
    void setup(const std::shared_ptr<AssignmentListViewModel>& assignmentList,
        const std::shared_ptr<library::LibraryViewModel_V2>& library,
        std::weak_ptr<library::LibraryCoordinatorProtocol> delegate);
    void applyAssignments(
        const AssignmentList& assignments, const std::optional<library::BookViewModelList>& books);
    void reloadAssignments();
    // The rows shown now, in order.
    std::vector<InfoPanelAssignmentItem*> items() const;
    // The headings shown now, in order.
    QStringList headings() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    int addAssignmentItems(const std::shared_ptr<library::BookViewModel>& book, bool isFirst);
    void addAssignmentItem(const std::shared_ptr<AssignmentViewModel>& assignment, bool isExpanded);
    void addHeading(const QString& text);
    void addSpacer();
    // What the list showed before a rebuild, set up again before anything
    // new is made; what is left over goes afterwards.
    template <typename T> T* reuse(std::vector<QPointer<T>>& spares);
    std::vector<QPointer<InfoPanelAssignmentItem>> spareRows_;
    std::vector<QPointer<QLabel>> spareHeadings_;
    std::vector<QPointer<QWidget>> spareSpacers_;
    void scrollToShow(QWidget* item);

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QColor color6A_;
    QColor color8A_;
    rx::DisposeBag disposeBag_;
};

} // namespace assignments
