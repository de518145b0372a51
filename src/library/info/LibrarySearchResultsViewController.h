#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"
#include "toolkit/views/BaseViews.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QScrollArea>

namespace library {

class LibraryContentMatchItem;

// The title matches as book cards; the library's screens provide them.
class TitleMatchCardsProtocol {
public:
    virtual ~TitleMatchCardsProtocol() = default;
    // The cards' view, made once; the results screen places it.
    virtual QWidget* cardsView() = 0;
    virtual void setup(const BookViewModelList& titleMatches, const QString& query,
        const ContentSearchResultList& contentMatches,
        const std::weak_ptr<LibraryCoordinatorProtocol>& coordinator)
        = 0;
    virtual void scrollToTop() = 0;
    // Scrolls the book's card into sight and focuses its cover; nothing
    // for a book that is not among the matches.
    virtual bool focusBook(const std::shared_ptr<BookViewModel>& book) = 0;
};

// The library-wide search results: "Results for "<query>"", the Books and
// Content segments (the content first when there is any), the title matches
// as cards and the content matches as rows with their counts, or "Nothing
// Here!" when both are empty. Cancel returns the library to where the search
// started. While the information panel shows the screen takes no clicks and
// drops its tool tips.
class LibrarySearchResultsViewController : public toolkit::AccessibilityHiddenViewController {
    Q_OBJECT
public:
    static constexpr int List_View_Row_Height = 103;

    LibrarySearchResultsViewController();
    ~LibrarySearchResultsViewController() override;

    void setTitleCards(std::unique_ptr<TitleMatchCardsProtocol> cards);
    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);

    // What cancel asks of the library view: drop the search and return to
    // the screen it started from, then close the type-ahead list.
    std::function<void()> cancelLibrarySearch;
    std::function<void()> hideTypeAheadResults;

    void populate(const QString& query, const ContentSearchResultList& contentMatches,
        const BookViewModelList& titleMatches, const std::weak_ptr<LibraryCoordinatorProtocol>& coordinator);
    void showBookResults();
    void showContentResults();
    void showNoResults();
    void setResultsCount(int count);
    void scrollToTop(int y);
    void focusBook(const std::shared_ptr<BookViewModel>& book) override;
    // Takes no mouse input while disabled (the panel shows).
    void setDisabled(bool disabled);

    const QString& query() const { return query_; }
    const ContentSearchResultList& contentMatches() const { return contentMatches_; }
    const BookViewModelList& titleMatches() const { return titleMatches_; }
    QLabel* resultsLabel() const { return resultsLabel_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }
    toolkit::ColorSegmentedControl* segmentedControl() const { return segmentedControl_; }
    QLabel* resultsHeader() const { return resultsHeader_; }
    QLabel* resultsCountLabel() const { return resultsCountLabel_; }
    toolkit::DisableView* resultsView() const { return resultsView_; }
    toolkit::DisableView* theView() const { return theView_; }
    QLabel* noResultsInSegmentHeader() const { return noResultsInSegmentHeader_; }
    QLabel* noResultsInSegmentDescription() const { return noResultsInSegmentDescription_; }
    QWidget* noResultsView() const { return noResultsView_; }
    QLabel* noResultsTitle() const { return noResultsTitle_; }
    QLabel* noResultsDescription() const { return noResultsDescription_; }
    QWidget* titlesResultsBoxAroundView() const { return titlesBox_; }
    QScrollArea* contentResultsTableScrollView() const { return contentScroll_; }
    TitleMatchCardsProtocol* titleCards() const { return titleCards_.get(); }
    int contentRowCount() const { return shownRows_; }
    LibraryContentMatchItem* contentRow(int row) const;
    // Row views made so far (they are reused).
    int madeContentRows() const { return static_cast<int>(rows_.size()); }
    // How many times the cancel button's click has been bound.
    int cancelBindings() const { return cancelBindings_; }

protected:
    void loadView() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpSegmentedControl();
    void bindViews();
    void reloadContentRows();
    void describeTitleCards();
    void layOut();

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::unique_ptr<TitleMatchCardsProtocol> titleCards_;
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate_;
    rx::DisposeBag disposeBag_;
    QMetaObject::Connection cancelConnection_;
    int cancelBindings_ = 0;
    ContentSearchResultList contentMatches_;
    BookViewModelList titleMatches_;
    QString query_;
    QString cancelButtonToolTip_;
    QColor color6A_, color7A_, color8A_;
    std::vector<QPointer<LibraryContentMatchItem>> rows_;
    int shownRows_ = 0;

    QPointer<toolkit::DisableView> theView_;
    QPointer<QLabel> resultsLabel_;
    QPointer<QWidget> dividerLine_;
    QPointer<toolkit::BasicButton> cancelButton_;
    QPointer<QWidget> titlesBox_;
    QPointer<toolkit::ColorSegmentedControl> segmentedControl_;
    QPointer<QScrollArea> contentScroll_;
    QPointer<QWidget> contentRows_;
    QPointer<QLabel> resultsHeader_;
    QPointer<QLabel> resultsCountLabel_;
    QPointer<toolkit::DisableView> resultsView_;
    QPointer<QLabel> noResultsInSegmentHeader_;
    QPointer<QLabel> noResultsInSegmentDescription_;
    QPointer<QWidget> noResultsView_;
    QPointer<QLabel> noResultsImageView_;
    QPointer<QLabel> noResultsTitle_;
    QPointer<QLabel> noResultsDescription_;
};

// "Nothing here!" for an empty search; no screen shows it.
class EmptyLibrarySearchViewController : public toolkit::AccessibilityHiddenViewController {
    Q_OBJECT
public:
    EmptyLibrarySearchViewController();
    QLabel* nothingHereLabel() const { return nothingHere_; }
    QLabel* detailsLabel() const { return details_; }

protected:
    void loadView() override;

private:
    QPointer<QLabel> nothingHere_;
    QPointer<QLabel> details_;
};

} // namespace library
