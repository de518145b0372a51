#pragma once

#include "library/model/SwimLaneDataSources.h"
#include "library/views/CardCollectionSource.h"
#include "library/views/LibrarySearchResultsViewController.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/collections/CollectionView.h"

#include <QColor>
#include <QPointer>

#include <memory>
#include <optional>

namespace assignments {

// The expanded Assignments strip: every book of the library with at least
// one unarchived assignment, as a grid of the library's book cards, under a
// back button titled "Assignments (n)". It follows the assignment list and
// the library's books; the back button returns the library view to its home
// screen, which drops this screen.
class AssignmentsDrillDownViewController : public library::AssignmentsDrillDownViewController {
    Q_OBJECT
public:
    AssignmentsDrillDownViewController();
    ~AssignmentsDrillDownViewController() override;

    // The library view's feed: the user's assignments and the library's
    // books (none while the library has not read its list).
    void update(const library::AssignmentList& assignments,
        const std::optional<library::BookViewModelList>& books) override;
    toolkit::BasicButton* backButton() const override { return headerLeftButton; }
    library::CardCollectionView* grid() const override { return cardsCollectionView; }

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    // Scrolls the book's card into view and gives it the keyboard focus.
    void focusBook(const std::shared_ptr<library::BookViewModel>& book) override;
    void setHideFromAccessibility(bool hide) override;
    // Back to the home screen.
    void goBack();

    QPointer<toolkit::ButtonWithImageSpace> headerLeftButton;
    // The cards' collection view scrolls itself: it is also the scroll view.
    QPointer<library::CardCollectionView> cardsScrollView;
    QPointer<library::CardCollectionView> cardsCollectionView;
    std::shared_ptr<library::DrillDownCardViewControllerDataSource> drillDownCardViewDataSource;
    QPointer<toolkit::CollectionViewFlowLayout> cardViewFlowLayout;
    // The unarchived assignments as last delivered.
    library::AssignmentList assignments;
    QColor color6A;
    QColor color7A;
    QColor color8A;

    int bookCount() const
    {
        return drillDownCardViewDataSource ? static_cast<int>(drillDownCardViewDataSource->bookList.size())
                                           : 0;
    }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

    virtual void setUpCardLayout();
    virtual void bindHeaderLeftButton();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setup();
    void applyAssignments(
        const library::AssignmentList& delivered, const std::optional<library::BookViewModelList>& books);
    void setHeaderTitle(const QString& title);
    void layOut();

    rx::DisposeBag disposeBag_;
};

} // namespace assignments
