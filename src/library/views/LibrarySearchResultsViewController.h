#pragma once

#include "library/info/LibrarySearchResultsViewController.h"
#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/SwimLaneDataSources.h"
#include "library/views/CardCollectionSource.h"

#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace library {

// The title matches of a library search as book cards, for the search
// results screen.
class TitleMatchCards : public TitleMatchCardsProtocol {
public:
    TitleMatchCards();

    std::shared_ptr<shell::AppConfiguration> appConfig;
    AssignmentList assignments;

    QWidget* cardsView() override { return titles_; }
    void setup(const BookViewModelList& titleMatches, const QString& query,
        const ContentSearchResultList& contentMatches,
        const std::weak_ptr<LibraryCoordinatorProtocol>& coordinator) override;
    void scrollToTop() override;
    bool focusBook(const std::shared_ptr<BookViewModel>& book) override;
    CardCollectionView* collectionView() const { return titles_; }

private:
    std::shared_ptr<TitleMatchDataSource> titleSource_ = std::make_shared<TitleMatchDataSource>();
    QPointer<CardCollectionView> titles_;
};

// The assignments drill-down: the books with unarchived assignments as
// cards, with the all-assignments card, under a back button.
class AssignmentsDrillDownViewController : public toolkit::AccessibilityHiddenViewController {
    Q_OBJECT
public:
    AssignmentsDrillDownViewController();

    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::function<void()> onBack;

    // The latest assignments and books (books none: not read yet).
    virtual void update(const AssignmentList& assignments, const std::optional<BookViewModelList>& books);
    virtual toolkit::BasicButton* backButton() const { return back_; }
    virtual CardCollectionView* grid() const { return grid_; }

protected:
    void loadView() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<AssignmentsDataSource> source_ = std::make_shared<AssignmentsDataSource>();
    QPointer<toolkit::BasicButton> back_;
    QPointer<CardCollectionView> grid_;
};

} // namespace library
