#pragma once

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

class QLabel;
class QListWidget;

namespace library {

// The results of a full library search: "Results for "<query>"", the title
// and author matches as cards and the books whose text matched with their
// hit counts, or the no-results state; Cancel goes back.
class LibrarySearchResultsViewController : public toolkit::AccessibilityHiddenViewController {
    Q_OBJECT
public:
    LibrarySearchResultsViewController();

    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::function<void()> onCancel;
    AssignmentList assignments;

    void show(const QString& query, const ContentSearchResultList& contentMatches,
        const BookViewModelList& titleMatches);
    void showBookResults();
    void showContentResults();
    void showNoResults();

    const QString& query() const { return query_; }
    QLabel* resultsLabel() const { return resultsLabel_; }
    QLabel* noResultsLabel() const { return noResults_; }
    toolkit::BasicButton* booksSegment() const { return booksSegment_; }
    toolkit::BasicButton* contentSegment() const { return contentSegment_; }
    toolkit::BasicButton* cancelButton() const { return cancel_; }
    CardCollectionView* titleResults() const { return titles_; }
    QListWidget* contentResults() const { return content_; }
    int selectedSegment() const { return segment_; }

protected:
    void loadView() override;

private:
    void layOut();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<TitleMatchDataSource> titleSource_ = std::make_shared<TitleMatchDataSource>();
    ContentSearchResultList contentMatches_;
    QString query_;
    int segment_ = 0;
    QPointer<QLabel> resultsLabel_;
    QPointer<QLabel> noResults_;
    QPointer<toolkit::BasicButton> booksSegment_;
    QPointer<toolkit::BasicButton> contentSegment_;
    QPointer<toolkit::BasicButton> cancel_;
    QPointer<CardCollectionView> titles_;
    QPointer<QListWidget> content_;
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

    void update(const AssignmentList& assignments, const std::optional<BookViewModelList>& books);
    toolkit::BasicButton* backButton() const { return back_; }
    CardCollectionView* grid() const { return grid_; }

protected:
    void loadView() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<AssignmentsDataSource> source_ = std::make_shared<AssignmentsDataSource>();
    QPointer<toolkit::BasicButton> back_;
    QPointer<CardCollectionView> grid_;
};

} // namespace library
