/*
 * Maps card positions to books for several kinds of card row and builds a card's payload on
 * request. An update or setup call fills the lists, and the item counts and indices are computed
 * from them each time. The base payload goes through the virtual bookIndex, so a row changes what
 * its cards show by overriding that mapping. Right-to-left order is index arithmetic in the lanes;
 * the stored lists are not reversed.
 */
#include "library/model/SwimLaneDataSources.h"

#include <algorithm>
#include <vector>

namespace library {
namespace {

QString bookIdentifierOf(const BookViewModel& book)
{
    const auto metadata = book.book ? book.book->metadata() : std::nullopt;
    return metadata ? metadata->getBookIdentifier() : QString();
}

bool assignmentsOn(const std::shared_ptr<shell::AppConfiguration>& config)
{
    return config && config->assignmentsEnabled;
}

} // namespace

QSize SwimLaneDataSource::itemSize(int) const
{
    return { bookCardItemWidth, swimLaneCardHeight };
}

// Archived assignments count towards the total only: three records for this book, one of them
// archived, give 3 and 2. A book without metadata leaves both counts as they were.
void SwimLaneDataSource::countAssignments(KRSwimLaneDataSourceItem& item, const BookViewModel& book) const
{
    const auto metadata = book.book ? book.book->metadata() : std::nullopt;
    if (!metadata)
        return;
    for (const auto& assignment : assignments)
        if (assignment && assignment->assignmentRecord
            && assignment->assignmentRecord->qzid == metadata->getBookIdentifier()) {
            ++item.assignmentCount;
            if (!assignment->assignmentRecord->archived)
                ++item.unarchivedAssignmentCount;
        }
}

KRSwimLaneDataSourceItem SwimLaneDataSource::payload(int item, bool rightToLeft) const
{
    KRSwimLaneDataSourceItem payload;
    payload.delegate = libraryCoordinatorDelegate;
    payload.appConfig = appConfig;
    // Without an index the payload keeps an empty viewModel and zero counts, and still carries the
    // delegate and configuration.
    if (const auto index = bookIndex(item, rightToLeft)) {
        const auto& book = books().at(*index);
        payload.viewModel = book;
        countAssignments(payload, *book);
    }
    return payload;
}

int AllBooksDataSource::itemCount() const
{
    // The first book is left out, so a single book gives no items; the empty case is separate
    // because it would otherwise give -1.
    return bookList.empty() ? 0 : static_cast<int>(bookList.size()) - 1;
}

std::optional<std::size_t> AllBooksDataSource::bookIndex(int item, bool rightToLeft) const
{
    const int n = static_cast<int>(bookList.size());
    // With four books, items 0, 1, 2 show indices 1, 2, 3 left to right and 3, 2, 1 right to left;
    // index 0 is not reached either way.
    const int index = rightToLeft ? n - 1 - item : item + 1;
    if (item < 0 || item >= itemCount() || index < 1 || index >= n)
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

void AllBooksDataSource::update(
    const AssignmentList& newAssignments, const std::optional<BookViewModelList>& books, bool sameBooks)
{
    // An unread list changes nothing, so the earlier books and assignments stay.
    if (!books)
        return;
    assignments = assignmentsOn(appConfig) ? newAssignments : AssignmentList {};
    // The assignments are already replaced at this point, so counts stay current even when the
    // order is kept. The size test forces a rebuild when the held list cannot be the same one, as
    // on a first update with books.
    if (sameBooks && bookList.size() == books->size())
        return;
    bookList.clear();
    if (!books->empty()) {
        const auto& first = books->front();
        bookList.reserve(books->size());
        bookList.push_back(first);
        // Asked once per book: it looks for the book's file.
        std::vector<char> onDevice;
        onDevice.reserve(books->size());
        for (const auto& book : *books)
            onDevice.push_back(book != first && book->isOnDevice());
        // Two passes keep the incoming order within each group: A, B, C, D with only C and D on
        // the device becomes A, C, D, B.
        for (const bool wanted : { true, false })
            for (std::size_t i = 0; i < books->size(); ++i)
                if ((*books)[i] != first && bool(onDevice[i]) == wanted)
                    bookList.push_back((*books)[i]);
    }
}

int AssignmentsDataSource::itemCount() const
{
    // The extra item is the all-assignments card, which appears only when at least one book does.
    return bookListWithAssignments.empty() ? 0 : static_cast<int>(bookListWithAssignments.size()) + 1;
}

bool AssignmentsDataSource::isAllAssignmentsCard(int item, bool rightToLeft) const
{
    if (bookListWithAssignments.empty())
        return false;
    return rightToLeft ? item == static_cast<int>(bookListWithAssignments.size()) : item == 0;
}

std::optional<std::size_t> AssignmentsDataSource::bookIndex(int item, bool rightToLeft) const
{
    const int n = static_cast<int>(bookListWithAssignments.size());
    if (item < 0 || item >= itemCount() || isAllAssignmentsCard(item, rightToLeft))
        return std::nullopt;
    // With three books there are items 0 to 3. Left to right, item 0 is the all-assignments card
    // and items 1 to 3 show books 0 to 2; right to left, items 0 to 2 show books 2 to 0 and item 3
    // is the card.
    const int index = rightToLeft ? n - 1 - item : item - 1;
    if (index < 0 || index >= n)
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

void AssignmentsDataSource::update(
    const AssignmentList& newAssignments, const std::optional<BookViewModelList>& books)
{
    if (!books)
        return;
    // Clearing comes before the configuration test, so switching assignments off empties the lane
    // at the next update with a book list.
    assignments.clear();
    bookListWithAssignments.clear();
    if (!assignmentsOn(appConfig))
        return;
    QStringList identifiers;
    for (const auto& assignment : newAssignments)
        if (assignment && assignment->assignmentRecord && !assignment->assignmentRecord->archived) {
            assignments.push_back(assignment);
            identifiers << assignment->assignmentRecord->qzid;
        }
    // Walking the books rather than the assignments keeps the library's order and adds a book once
    // however many assignments it has.
    for (const auto& book : *books)
        if (identifiers.contains(bookIdentifierOf(*book)))
            bookListWithAssignments.push_back(book);
}

// The direction is ignored here: item k is book k in both layouts.
std::optional<std::size_t> DrillDownCardViewControllerDataSource::bookIndex(int item, bool) const
{
    if (item < 0 || item >= itemCount())
        return std::nullopt;
    return static_cast<std::size_t>(item);
}

void DrillDownCardViewControllerDataSource::setup(BookViewModelList books,
    std::weak_ptr<LibraryCoordinatorProtocol> delegate, AssignmentList newAssignments)
{
    bookList = std::move(books);
    libraryCoordinatorDelegate = std::move(delegate);
    assignments = std::move(newAssignments);
}

KRSwimLaneDataSourceItem TitleMatchDataSource::payload(int item, bool rightToLeft) const
{
    KRSwimLaneDataSourceItem payload = DrillDownCardViewControllerDataSource::payload(item, rightToLeft);
    payload.query = query;
    const auto book = payload.viewModel.lock();
    // Matching uses isEqual, so the hit may hold a different view model object for the same book.
    // If several match, the last one stays.
    for (const auto& match : contentMatches)
        if (book && match && match->bookViewModel && match->bookViewModel->isEqual(book.get()))
            payload.contentSearchresults = match;
    return payload;
}

QSize TitleMatchDataSource::itemSize(int item) const
{
    // An item outside the list gets a default QSize, which Qt treats as invalid, and at() below is
    // not reached with a bad index.
    if (item < 0 || item >= itemCount())
        return {};
    const QString title = bookList.at(static_cast<std::size_t>(item))->title();
    return { bookCardItemWidth, 358 + (titleHeight ? titleHeight(title) : 0) };
}

} // namespace library
