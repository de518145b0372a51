/*
 * Shows books as cards on two screens: the title matches of a search, and the assignments
 * drill-down under its back button. Both fill a data source first and then ask their
 * CardCollectionView to reload, so a change to a source stays unseen until the next setup() or
 * update(). The public fields, such as appConfig, are copied into the source at that moment and
 * must be set before the call.
 */
#include "library/views/LibrarySearchResultsViewController.h"

#include "library/views/BookCardViewItem.h"

#include "platform/Localization.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"

#include <QEvent>
#include <QScrollBar>

namespace library {

using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

// The view is built from titleSource_, which works because the class declares titleSource_ before
// titles_; in the other order an unconstructed pointer would be passed.
TitleMatchCards::TitleMatchCards()
    : titles_(new CardCollectionView(titleSource_, false))
{
    titles_->setObjectName("titleResults");
    titleSource_->titleHeight = [](const QString& title) {
        return BookCardViewItem::titleHeight(title, BookCardViewItem::titleWidth, 0);
    };
}

void TitleMatchCards::setup(const BookViewModelList& titleMatches, const QString& query,
    const ContentSearchResultList& contentMatches,
    const std::weak_ptr<LibraryCoordinatorProtocol>& coordinator)
{
    titleSource_->appConfig = appConfig;
    titleSource_->setup(titleMatches, coordinator, assignments);
    titleSource_->query = query;
    titleSource_->contentMatches = contentMatches;
    // Reloading comes last, when the books, the query and the content matches are all in the
    // source.
    titles_->reloadData();
}

void TitleMatchCards::scrollToTop()
{
    if (titles_)
        titles_->scrollPoint(toolkit::flow::Point { 0, 0 });
}

bool TitleMatchCards::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    // Scrolls to the first book equal to the given one and focuses its card. The result says
    // whether the book is in the list, so it is true even when no card exists to take the focus.
    const auto& books = titleSource_->bookList;
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (!books[i] || !book || !books[i]->isEqual(book.get()))
            continue;
        const int item = static_cast<int>(i);
        if (auto attributes = titles_->collectionViewLayout()->layoutAttributesForItem({ 0, item }))
            titles_->scrollPoint(toolkit::flow::Point { attributes->frame.x, attributes->frame.y });
        else
            titles_->scrollPoint(toolkit::flow::Point { 0, 0 });
        // Scrolling comes before this lookup because cardAt() may have no card for the item.
        if (auto* card = titles_->cardAt(item)) {
            card->focusCoverButton();
            titles_->focusItem({ toolkit::IndexPath { 0, item } });
        }
        return true;
    }
    return false;
}

// --- AssignmentsDrillDownViewController ----------------------------------------

AssignmentsDrillDownViewController::AssignmentsDrillDownViewController()
{
    setIdentifier(QStringLiteral("AssignmentsDrillDownViewController"));
}

void AssignmentsDrillDownViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("assignmentsDrillDown");
    back_ = new toolkit::BasicButton(root);
    back_->setObjectName("assignmentsBack");
    back_->setText(localized(QStringLiteral("Assignments")));
    back_->setFont(toolkit::systemFont(24));
    back_->setFlat(true);
    grid_ = new CardCollectionView(source_, false, root);
    grid_->setObjectName("assignmentsGrid");
    connect(back_, &QPushButton::clicked, this, [this] {
        if (onBack)
            onBack();
    });
    root->installEventFilter(this);
    setView(root);
}

bool AssignmentsDrillDownViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize) {
        // The button ends at y 50 and the grid starts at 60: a view 400 high leaves 340 for the
        // grid, and one below 60 leaves 0 instead of a negative height.
        back_->setGeometry(10, 10, 300, 40);
        grid_->setGeometry(0, 60, view()->width(), std::max(0, view()->height() - 60));
    }
    return platform::ViewController::eventFilter(watched, event);
}

void AssignmentsDrillDownViewController::update(
    const AssignmentList& assignments, const std::optional<BookViewModelList>& books)
{
    // Makes sure that the view is loaded, since grid_ is null before loadView() has run.
    view();
    source_->appConfig = appConfig;
    source_->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
    source_->assignments = assignments;
    source_->update(assignments, books);
    grid_->reloadData();
}

} // namespace library
