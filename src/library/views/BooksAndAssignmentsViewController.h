#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/model/SwimLaneDataSources.h"
#include "library/views/CardCollectionSource.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

namespace library {

// The library's home screen: the "My Books" header over a strip of the
// user's books and the "Assignments" header over a strip of the books with
// assignments (with the all-assignments card). The headers open the
// drill-downs.
class BooksAndAssignmentsViewController : public toolkit::AccessibilityHiddenViewController {
    Q_OBJECT
public:
    BooksAndAssignmentsViewController();

    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::function<void()> onMyBooks;
    std::function<void()> onAssignments;
    // The window's rotor lists; the screen registers its views from
    // appearing (and every update) to disappearing.
    toolkit::RotorRegistrar rotors;
    virtual void updateRotorItems();
    virtual void removeRotorItems();

    // Follows the library's list and the user's assignments.
    virtual void setUp(std::shared_ptr<LibraryViewModel_V2> library);
    virtual void setAssignments(const AssignmentList& assignments);
    void focusBook(const std::shared_ptr<BookViewModel>& book) override;
    virtual void focusContinueReadingButton();
    void setHideFromAccessibility(bool hide) override;

    toolkit::ButtonWithImageSpace* myBooksHeader() const { return myBooksHeader_; }
    toolkit::ButtonWithImageSpace* assignmentsHeader() const { return assignmentsHeader_; }
    virtual CardCollectionView* booksStrip() const { return booksStrip_; }
    // The most recent book's card, before the strip of the others.
    virtual BookCardWrapperViewItem* recentBookCard() const { return recent_; }
    CardCollectionView* assignmentsStrip() const { return assignmentsStrip_; }

protected:
    void loadView() override;
    void viewWillAppear() override { updateRotorItems(); }
    void viewWillDisappear() override { removeRotorItems(); }

private:
    void update();
    void layOut();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<AllBooksDataSource> books_ = std::make_shared<AllBooksDataSource>();
    std::shared_ptr<AssignmentsDataSource> withAssignments_ = std::make_shared<AssignmentsDataSource>();
    std::optional<BookViewModelList> list_;
    AssignmentList assignments_;
    rx::DisposeBag bag_;
    QPointer<toolkit::ButtonWithImageSpace> myBooksHeader_;
    QPointer<toolkit::ButtonWithImageSpace> assignmentsHeader_;
    QPointer<CardCollectionView> booksStrip_;
    QPointer<BookCardWrapperViewItem> recent_;
    QPointer<CardCollectionView> assignmentsStrip_;
};

} // namespace library
