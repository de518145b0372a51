#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace library {

// One assignment of the panel's book, as its row shows it.
struct AssignmentRow {
    QString uuid;
    QString title;
    bool archived = false;
};

// The book's information panel: details, assignments (with archive and
// unarchive), and content-search results.
class ViewPanelViewController : public platform::ViewController {
    Q_OBJECT
public:
    enum class PanelType { bookDetails = 0, contentResults = 1 };

    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    PanelType panelType = PanelType::bookDetails;
    int showingSegment = 0;
    // Gives the assignments of a book (by its identifier).
    std::function<std::vector<AssignmentRow>(const QString& bookIdentifier)> assignmentsForBook;
    // The book's update check (the "Check for Book Updates" button).
    std::function<void(const std::shared_ptr<BookViewModel>&)> checkForBookUpdate;

    void setBook(const std::shared_ptr<BookViewModel>& book);
    const std::shared_ptr<BookViewModel>& book() const { return book_; }
    void showBookDetails();
    void showSelectedSegment();
    void showContentResults(
        const QString& query, const std::shared_ptr<BookContentSearchResultsViewModel>& results);
    void showNoContentResults(const QString& query);
    void showEmptyContentSearch();
    void resetSearchViews();
    void scrollToTop(int offset);
    void setInitialFocus();
    void reloadAssignmentsIfShowing();

    // Segment labels in order ("Details", and "Assignments" when the book
    // has any); selects by index.
    QStringList segmentLabels() const;
    void selectSegment(int index);
    QScrollArea* mainScrollView() const { return scroll_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* updateCheckButton() const { return updateCheck_; }
    QPushButton* copyURLButton() const { return copyURL_; }
    QListWidget* resultsList() const { return results_; }
    QLabel* resultsLabel() const { return resultsLabel_; }
    // The archive (or unarchive) button of each assignment row, in order.
    std::vector<QPushButton*> archiveButtons() const;

protected:
    void loadView() override;

private:
    void buildAssignments();

    std::shared_ptr<BookViewModel> book_;
    QLabel* title_ = nullptr;
    QLabel* author_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* updateCheck_ = nullptr;
    QPushButton* copyURL_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* assignmentsTab_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* assignmentsPage_ = nullptr;
    QLabel* resultsLabel_ = nullptr;
    QListWidget* results_ = nullptr;
    std::vector<QPushButton*> archiveButtons_;
};

} // namespace library
