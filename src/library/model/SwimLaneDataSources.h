#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "assignments/model/AssignmentListViewModel.h"
#include "shell/config/AppConfiguration.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace library {

// Card and lane sizes of the book-card rows.
inline constexpr int swimLaneCardWidth = 217;
inline constexpr int swimLaneCardHeight = 323;
inline constexpr int swimLaneHeight = 323 + 22 + 29 + 0 + 30 + 50;
// A card item is as wide as the card it holds.
inline constexpr int bookCardItemWidth = 236;

// What a card is given just before it shows.
struct KRSwimLaneDataSourceItem {
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    std::weak_ptr<BookViewModel> viewModel;
    std::shared_ptr<BookContentSearchResultsViewModel> contentSearchresults;
    QString query;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    int assignmentCount = 0;
    int unarchivedAssignmentCount = 0;
};

using AssignmentList = assignments::AssignmentList;

// The books of one row of cards and the payload of each card. Item k shows
// the book bookIndex(k) names (none for the all-assignments card and for an
// index outside the list).
class SwimLaneDataSource {
public:
    virtual ~SwimLaneDataSource() = default;

    virtual int itemCount() const = 0;
    // The book of item k; right-to-left layouts show the books reversed.
    virtual std::optional<std::size_t> bookIndex(int item, bool rightToLeft) const = 0;
    virtual bool isAllAssignmentsCard(int, bool) const { return false; }
    virtual const BookViewModelList& books() const = 0;
    virtual QSize itemSize(int item) const;

    // The card's payload at display time.
    virtual KRSwimLaneDataSourceItem payload(int item, bool rightToLeft) const;

    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    AssignmentList assignments;

protected:
    void countAssignments(KRSwimLaneDataSourceItem& item, const BookViewModel& book) const;
};

// The home screen's My Library lane: the books except the first (the most
// recent, which has a card of its own), those on the device first.
class AllBooksDataSource : public SwimLaneDataSource {
public:
    int itemCount() const override;
    std::optional<std::size_t> bookIndex(int item, bool rightToLeft) const override;
    const BookViewModelList& books() const override { return bookList; }
    // A new pair of lists (books none: the library has not read its list).
    // sameBooks: the books are the list of the last update, only the
    // assignments are new; the order is kept (ordering asks every book
    // whether it is on the device).
    void update(const AssignmentList& assignments, const std::optional<BookViewModelList>& books,
        bool sameBooks = false);

    BookViewModelList bookList;
};

// The home screen's assignments lane: the books with unarchived assignments
// and one all-assignments card (first, last right to left).
class AssignmentsDataSource : public SwimLaneDataSource {
public:
    int itemCount() const override;
    std::optional<std::size_t> bookIndex(int item, bool rightToLeft) const override;
    bool isAllAssignmentsCard(int item, bool rightToLeft) const override;
    const BookViewModelList& books() const override { return bookListWithAssignments; }
    void update(const AssignmentList& assignments, const std::optional<BookViewModelList>& books);

    BookViewModelList bookListWithAssignments;
};

// A given list of books (a drill-down grid).
class DrillDownCardViewControllerDataSource : public SwimLaneDataSource {
public:
    int itemCount() const override { return static_cast<int>(bookList.size()); }
    std::optional<std::size_t> bookIndex(int item, bool rightToLeft) const override;
    const BookViewModelList& books() const override { return bookList; }
    void setup(BookViewModelList books, std::weak_ptr<LibraryCoordinatorProtocol> delegate,
        AssignmentList assignments);

    BookViewModelList bookList;
};

// The title and author matches of a library search, with their content hits.
class TitleMatchDataSource : public DrillDownCardViewControllerDataSource {
public:
    KRSwimLaneDataSourceItem payload(int item, bool rightToLeft) const override;
    // 236 wide; 358 plus the height of the title (measured by titleHeight).
    QSize itemSize(int item) const override;
    std::function<int(const QString& title)> titleHeight;

    QString query;
    ContentSearchResultList contentMatches;
};

} // namespace library
