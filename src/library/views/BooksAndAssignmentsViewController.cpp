/*
 * Builds and refreshes a page with two headed strips of book cards, one for books and one for
 * assignments, plus a separate card for the first book. Book lists arrive through a subscription
 * and assignments through a setter; both are stored and lead to the same update, which feeds the
 * two data sources, sets what is visible, reloads the strips and lays out again. Clicks on the
 * headers go out through callbacks. Updates do nothing until the view is loaded.
 */
#include "library/views/BooksAndAssignmentsViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"

#include <QEvent>

#include <algorithm>

namespace library {

using platform::Accessibility;
using platform::localized;
using toolkit::colorFromHexString;

namespace {
constexpr int headerHeight = 44;
constexpr int stripHeight = swimLaneCardHeight + 20;
} // namespace

BooksAndAssignmentsViewController::BooksAndAssignmentsViewController()
{
    setIdentifier(QStringLiteral("BooksAndAssignmentsViewController"));
}

void BooksAndAssignmentsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("booksAndAssignments");
    root->setBackgroundColor(colorFromHexString(QStringLiteral("#F6F6F6")));
    root->setWantsLayer(true);
    auto header = [root](const QString& title, const char* name) {
        auto* button = new toolkit::ButtonWithImageSpace(root);
        button->setObjectName(name);
        toolkit::TextAttributes attributes;
        attributes.font = toolkit::systemFont(24);
        attributes.foregroundColor = colorFromHexString(QStringLiteral("#006C94"));
        button->textAttributes = attributes;
        button->setAttributedTitle(toolkit::AttributedString { title, attributes });
        button->setImage(
            toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_right_small")),
                colorFromHexString(QStringLiteral("#006C94"))));
        button->trailing = true;
        button->centered = false;
        button->offset = 12;
        return button;
    };
    myBooksHeader_ = header(localized(QStringLiteral("My Books")), "myBooksHeader");
    assignmentsHeader_ = header(localized(QStringLiteral("Assignments")), "assignmentsHeader");
    // Stays hidden until an update finds a book to put in it; layOut gives it no width while
    // hidden.
    recent_ = new BookCardWrapperViewItem(root);
    recent_->setObjectName("recentBookCard");
    recent_->hide();
    // The strip reads from the same data source that update() refills, so it needs a reloadData()
    // after each change there.
    booksStrip_ = new CardCollectionView(books_, true, root);
    booksStrip_->setObjectName("myBooksStrip");
    assignmentsStrip_ = new CardCollectionView(withAssignments_, true, root);
    assignmentsStrip_->setObjectName("assignmentsStrip");
    Accessibility::setLabel(booksStrip_, localized(QStringLiteral("My Books")));
    Accessibility::setLabel(assignmentsStrip_, localized(QStringLiteral("Assignments")));
    // The callback is looked up at click time, so it can be set or replaced after the view has
    // loaded.
    connect(myBooksHeader_, &QPushButton::clicked, this, [this] {
        if (onMyBooks)
            onMyBooks();
    });
    connect(assignmentsHeader_, &QPushButton::clicked, this, [this] {
        if (onAssignments)
            onAssignments();
    });
    // The controller is not the widget itself, so it watches the root's events to learn of size
    // changes.
    root->installEventFilter(this);
    setView(root);
}

bool BooksAndAssignmentsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

// Stacks the rows from the top by a running y. With stripHeight S the books header is at 10, its
// strip at 54, the assignments header at 64 + S and its strip at 108 + S. Hidden states must be
// settled before the call, since they decide the widths and the second strip's visibility.
void BooksAndAssignmentsViewController::layOut()
{
    const int w = view()->width();
    int y = 10;
    myBooksHeader_->setGeometry(10, y, 300, headerHeight);
    y += headerHeight;
    const int recentWidth = recent_->isHidden() ? 0 : bookCardItemWidth + 20;
    recent_->move(10, y);
    // The strip starts right of the recent card, or at 0 without one; the clamp keeps its width
    // from going negative in a narrow view.
    booksStrip_->setGeometry(recentWidth, y, std::max(0, w - recentWidth), stripHeight);
    y += stripHeight + 10;
    // isHidden() tells whether the header itself was hidden, whereas isVisible() would also be
    // false while a parent is not yet shown.
    const bool assignments = !assignmentsHeader_->isHidden();
    assignmentsHeader_->setGeometry(10, y, 300, headerHeight);
    y += headerHeight;
    assignmentsStrip_->setGeometry(0, y, w, stripHeight);
    assignmentsStrip_->setVisible(assignments);
}

void BooksAndAssignmentsViewController::setUp(std::shared_ptr<LibraryViewModel_V2> library)
{
    // Called only to have the view loaded, because update() ignores lists that arrive before that.
    view();
    // A fresh bag drops the subscription to the previous library, also when the new one is null;
    // the last list then stays as it was.
    bag_ = rx::DisposeBag();
    if (!library)
        return;
    const QPointer<BooksAndAssignmentsViewController> self(this);
    // An error in the stream becomes an empty list, and delivery is on the main scheduler because
    // the handler touches widgets. The guarded pointer covers a delivery after the controller is
    // gone.
    library->_books.asObservable()
        .catchErrorJustReturn(BookViewModelList {})
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<BookViewModelList>& list) {
            if (!self)
                return;
            self->list_ = list;
            self->update();
        })
        .disposed(bag_);
}

void BooksAndAssignmentsViewController::setAssignments(const AssignmentList& assignments)
{
    // Stored even when the view is not loaded, so that a later update can combine it with the
    // list.
    assignments_ = assignments;
    update();
}

void BooksAndAssignmentsViewController::update()
{
    if (!isViewLoaded())
        return;
    // Both sources get the configuration, delegate and assignments before their update() below.
    for (SwimLaneDataSource* source : { static_cast<SwimLaneDataSource*>(books_.get()),
             static_cast<SwimLaneDataSource*>(withAssignments_.get()) }) {
        source->appConfig = appConfig;
        source->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
        source->assignments = assignments_;
    }
    books_->update(assignments_, list_);
    withAssignments_->update(assignments_, list_);
    // Read after the sources are updated, so the count is the new one. The header's visibility set
    // here also decides that of the strip, in layOut().
    const bool assignments = appConfig && appConfig->assignmentsEnabled && withAssignments_->itemCount() > 0;
    assignmentsHeader_->setVisible(assignments);
    // The most recent book (the list's first) has its own card.
    if (!books_->bookList.empty()) {
        KRSwimLaneDataSourceItem first;
        first.delegate = libraryCoordinatorDelegate;
        first.appConfig = appConfig;
        first.viewModel = books_->bookList.front();
        recent_->configure(first);
        recent_->show();
    } else {
        recent_->hide();
    }
    booksStrip_->reloadData();
    assignmentsStrip_->reloadData();
    layOut();
}

void BooksAndAssignmentsViewController::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    if (!book)
        return;
    // Compares pointers, so another view model for the same book does not match. The first book is
    // tried on its own card before the strip is searched.
    if (!books_->bookList.empty() && books_->bookList.front() == book) {
        recent_->focusCoverButton();
        return;
    }
    for (int i = 0; i < books_->itemCount(); ++i) {
        // Maps a strip position to an index in the books; positions without one are skipped.
        const auto index = books_->bookIndex(i, false);
        if (index && books_->books().at(*index) == book) {
            // The strip may have no card for this position, in which case focus stays where it is
            // and the search still ends.
            if (auto* card = booksStrip_->cardAt(i))
                card->focusCoverButton();
            return;
        }
    }
}

void BooksAndAssignmentsViewController::focusContinueReadingButton()
{
    // Takes focus only when the user has full keyboard access turned on.
    if (platform::Accessibility::isFullKeyboardAccessEnabled() && myBooksHeader_)
        myBooksHeader_->setFocus(Qt::OtherFocusReason);
}

void BooksAndAssignmentsViewController::setHideFromAccessibility(bool hide)
{
    AccessibilityHiddenViewController::setHideFromAccessibility(hide);
    for (QWidget* w : { static_cast<QWidget*>(myBooksHeader_), static_cast<QWidget*>(assignmentsHeader_) })
        Accessibility::setRole(
            w, hide ? platform::AccessibilityRole::None : platform::AccessibilityRole::Button);
}

void BooksAndAssignmentsViewController::updateRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    // Removing first keeps repeated calls from adding a header twice, and drops the assignments
    // header if it has since been hidden.
    removeRotorItems();
    rotors.add(myBooksHeader_);
    if (assignmentsHeader_ && !assignmentsHeader_->isHidden())
        rotors.add(assignmentsHeader_);
}

void BooksAndAssignmentsViewController::removeRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    rotors.remove(myBooksHeader_);
    // Removed without checking visibility, as it may have been added while it was still shown.
    rotors.remove(assignmentsHeader_);
}

} // namespace library
