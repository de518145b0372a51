/*
 * Builds the screen that lists books with live assignments as a grid of cards under a back button
 * showing their count. The feed enters through update, which makes sure the widgets exist, filters
 * the assignments and books, then hands the result to a data source that the grid reads on reload.
 * That data source is created in setup, which viewDidLoad runs, and only while the library
 * coordinator is alive, so later methods test for it before they touch the cards. Geometry is set
 * by hand in layOut, which runs again when the root is resized or the title changes.
 */
#include "assignments/AssignmentsDrillDownViewController.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>
#include <set>

namespace assignments {

using library::BookViewModel;
using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {

// Fits the back button placed by layOut: 10 above it, its height of 40, and 10 below.
constexpr int headerHeight = 60;

// A book without an inner book or without metadata gives an empty identifier, so the caller can
// look it up in its set without checking first.
QString identifierOf(const BookViewModel& book)
{
    const auto metadata = book.book ? book.book->metadata() : std::nullopt;
    return metadata ? metadata->getBookIdentifier() : QString();
}

} // namespace

// These colours are fallbacks that hold until a configuration supplies its own theme colours.
AssignmentsDrillDownViewController::AssignmentsDrillDownViewController()
    : color6A(colorFromHexString(QStringLiteral("#007fad")))
    , color7A(colorFromHexString(QStringLiteral("#006C94")))
    , color8A(colorFromHexString(QStringLiteral("#005a75")))
{
    setIdentifier(QStringLiteral("AssignmentsDrillDownViewController"));
}

AssignmentsDrillDownViewController::~AssignmentsDrillDownViewController() = default;

void AssignmentsDrillDownViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("assignmentsDrillDown"));
    headerLeftButton = new toolkit::ButtonWithImageSpace(root);
    headerLeftButton->setObjectName(QStringLiteral("headerLeftButton"));
    cardsCollectionView = new library::CardCollectionView(nullptr, false, root);
    cardsCollectionView->setObjectName(QStringLiteral("cardsCollectionView"));
    cardsScrollView = cardsCollectionView;
    // No Qt layout manages the two children, so the filter is what makes them follow the root's
    // size.
    root->installEventFilter(this);
    setView(root);
}

void AssignmentsDrillDownViewController::viewDidLoad()
{
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setWantsLayer(true);
    root->setBackgroundColor(colorFromHexString(QStringLiteral("#F6F6F6")));
    // Reads the colours again so that a configuration placed directly in appConfig counts too.
    // This must come before the chevron is tinted and the title is set, as both use these colours.
    if (appConfig) {
        color6A = appConfig->themeColorA(6);
        color7A = appConfig->themeColorA(7);
        color8A = appConfig->themeColorA(8);
    }
    headerLeftButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color6A));
    headerLeftButton->offset = 12;
    headerLeftButton->trailing = false;
    headerLeftButton->centered = false;
    setHeaderTitle(localized(QStringLiteral("Assignments")));
    if (auto* layer = cardsCollectionView->layer())
        layer->setBorderWidth(2);
    cardsCollectionView->backgroundColor = colorFromHexString(QStringLiteral("#F6F6F6"));
    // The ground between the cards is the scroll view's own.
    QPalette ground = cardsCollectionView->viewport()->palette();
    // Both roles are set, and on the view as well as its viewport, so the ground has one colour
    // whichever role a widget paints with.
    ground.setColor(QPalette::Window, cardsCollectionView->backgroundColor);
    ground.setColor(QPalette::Base, cardsCollectionView->backgroundColor);
    cardsCollectionView->setPalette(ground);
    cardsCollectionView->viewport()->setPalette(ground);
    setup();
    layOut();
}

// A null configuration is stored but leaves the current colours alone. Before the view is loaded
// only the values are kept, and viewDidLoad applies them to the button.
void AssignmentsDrillDownViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig = std::move(config);
    if (!appConfig)
        return;
    color6A = appConfig->themeColorA(6);
    color7A = appConfig->themeColorA(7);
    color8A = appConfig->themeColorA(8);
    if (!isViewLoaded())
        return;
    headerLeftButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color6A));
    if (drillDownCardViewDataSource)
        drillDownCardViewDataSource->appConfig = appConfig;
}

void AssignmentsDrillDownViewController::setup()
{
    // Replacing the bag disposes the earlier click connection, so running setup again does not
    // make one click call goBack twice.
    disposeBag_ = rx::DisposeBag();
    // Without a coordinator the screen stays empty under its plain title.
    if (libraryCoordinatorDelegate.expired())
        return;
    // Created once; a later setup keeps the source and its books and only binds the button again.
    if (!drillDownCardViewDataSource) {
        drillDownCardViewDataSource = std::make_shared<library::DrillDownCardViewControllerDataSource>();
        drillDownCardViewDataSource->appConfig = appConfig;
        // Starts with no books, since they arrive through applyAssignments.
        drillDownCardViewDataSource->setup({}, libraryCoordinatorDelegate, assignments);
        // The source goes in before the layout, whose size callback asks it for each card's size.
        cardsCollectionView->cardSource().setSource(drillDownCardViewDataSource);
        setUpCardLayout();
        cardsCollectionView->reloadData();
    }
    bindHeaderLeftButton();
}

void AssignmentsDrillDownViewController::setUpCardLayout()
{
    if (!cardsCollectionView)
        return;
    // An existing layout is kept and only told to measure again.
    if (cardViewFlowLayout) {
        cardViewFlowLayout->invalidateLayout();
        return;
    }
    auto* layout = new toolkit::CollectionViewFlowLayout;
    layout->itemSize = { 10, 10 };
    layout->sectionInset = { 0, 10, 9, 10 };
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 10;
    layout->scrollDirection = toolkit::flow::ScrollDirection::Vertical;
    // The cards' own sizes.
    const QPointer<library::CardCollectionView> cards = cardsCollectionView;
    // Captures a guarded pointer to the grid, so a layout that outlives it answers 10 by 10
    // instead of reaching a deleted widget.
    layout->sizeForItem = [cards](const toolkit::IndexPath& path) {
        return cards ? cards->cardSource().sizeOf(path.item) : toolkit::flow::Size { 10, 10 };
    };
    cardViewFlowLayout = layout;
    cardsCollectionView->setCollectionViewLayout(layout);
    layout->invalidateLayout();
}

void AssignmentsDrillDownViewController::bindHeaderLeftButton()
{
    const QPointer<AssignmentsDrillDownViewController> self(this);
    const auto connection = connect(headerLeftButton, &QPushButton::clicked, this, [self](bool) {
        if (self)
            self->goBack();
    });
    // Hands the connection to the bag, which is how setup can cut it before binding anew.
    rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(disposeBag_);
}

void AssignmentsDrillDownViewController::goBack()
{
    // The library view shows its home screen, drops this screen and focuses
    // Continue Reading.
    if (onBack)
        onBack();
}

void AssignmentsDrillDownViewController::update(
    const library::AssignmentList& delivered, const std::optional<library::BookViewModelList>& books)
{
    // Called for its side effect: it loads the view if needed, so the button and grid exist before
    // applyAssignments uses them.
    view();
    applyAssignments(delivered, books);
}

// Without a book list nothing changes, so the previous cards and title stay; an empty list, by
// contrast, clears the grid and shows a count of 0.
void AssignmentsDrillDownViewController::applyAssignments(
    const library::AssignmentList& delivered, const std::optional<library::BookViewModelList>& books)
{
    // The cards wait for the library's list.
    if (!books)
        return;
    assignments.clear();
    // A set, so a book with several assignments is listed once. With two live assignments for book
    // A, an archived one for B and a library of A, B and C, the grid shows A alone and the title
    // ends in (1).
    std::set<QString> withAssignments;
    for (const auto& assignment : delivered) {
        if (!assignment || assignment->isArchived())
            continue;
        assignments.push_back(assignment);
        withAssignments.insert(assignment->bookIdentifier());
    }
    // Walking the library's books, not the assignments, gives the cards the library's order.
    library::BookViewModelList listed;
    for (const auto& book : *books)
        if (book && withAssignments.count(identifierOf(*book)))
            listed.push_back(book);
    // Taken before the list is moved into the data source, after which listed can no longer be
    // counted.
    const int count = static_cast<int>(listed.size());
    if (drillDownCardViewDataSource) {
        drillDownCardViewDataSource->bookList = std::move(listed);
        // The cards count the user's assignments as they are now.
        drillDownCardViewDataSource->assignments = delivered;
        cardsCollectionView->reloadData();
    }
    setHeaderTitle(localizedFormat(
        QStringLiteral("%@ (%d)"), localized(QStringLiteral("Assignments")), QString::number(count)));
    headerLeftButton->setToolTip(localizedFormat(
        QStringLiteral("%d books with assignments, Expanded, click to collapse"), QString::number(count)));
    Accessibility::setHelp(headerLeftButton, headerLeftButton->toolTip());
}

void AssignmentsDrillDownViewController::setHeaderTitle(const QString& title)
{
    toolkit::TextAttributes attributes;
    attributes.font = toolkit::systemFont(24);
    attributes.foregroundColor = color7A;
    headerLeftButton->textAttributes = attributes;
    headerLeftButton->setAttributedTitle(toolkit::AttributedString { title, attributes });
    // The button's width is measured from its text, so a new title needs a new layout.
    if (isViewLoaded())
        layOut();
}

void AssignmentsDrillDownViewController::viewDidAppear()
{
    // The topmost widget may not be a real window while the view is detached; focus is then left
    // where it is, though the grid still scrolls to the top.
    if (QWidget* window = view()->window(); window && window->isWindow() && view()->isVisible()) {
        window->activateWindow();
        headerLeftButton->setFocus(Qt::OtherFocusReason);
    }
    cardsScrollView->scrollPoint({ 0, 0 });
}

void AssignmentsDrillDownViewController::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    if (!drillDownCardViewDataSource || drillDownCardViewDataSource->bookList.empty())
        return;
    const auto& list = drillDownCardViewDataSource->bookList;
    // Compares pointers, not identifiers: another view model of the same book is not found, and
    // the call does nothing.
    const auto found = std::find(list.begin(), list.end(), book);
    if (found == list.end())
        return;
    // The position in bookList is also the item number in section 0, so the third book is item 2.
    const int index = static_cast<int>(found - list.begin());
    if (auto attributes = cardsCollectionView->collectionViewLayout()->layoutAttributesForItem({ 0, index }))
        cardsScrollView->scrollPoint({ attributes->frame.x, attributes->frame.y });
    else
        cardsScrollView->scrollPoint({ 0, 0 });
    if (auto* card = cardsCollectionView->cardAt(index)) {
        card->focusCoverButton();
        cardsCollectionView->focusItem({ toolkit::IndexPath { 0, index } });
    }
}

void AssignmentsDrillDownViewController::setHideFromAccessibility(bool hide)
{
    toolkit::AccessibilityHiddenViewController::setHideFromAccessibility(hide);
    // Both pointers are tested because they are null until loadView has run.
    if (headerLeftButton)
        Accessibility::setRole(headerLeftButton, hide ? AccessibilityRole::None : AccessibilityRole::Button);
    if (cardsScrollView)
        Accessibility::setRole(
            cardsScrollView, hide ? AccessibilityRole::None : AccessibilityRole::ScrollArea);
}

void AssignmentsDrillDownViewController::layOut()
{
    QWidget* root = view();
    const int w = root->width();
    const int h = root->height();
    // As wide as the chevron and the title, so that its focus ring hugs them.
    const QFontMetrics metrics(toolkit::systemFont(24));
    const int wanted = metrics.horizontalAdvance(headerLeftButton->text()) + 24 + 12 + 40;
    // The inner maximum keeps the upper bound from falling below 200, which std::clamp requires. A
    // text 90 wide wants 166 and gets 200; one 180 wide gets 256 in a root of 800; a root of 150
    // still gives 200.
    headerLeftButton->setGeometry(10, 10, std::clamp(wanted, 200, std::max(200, w - 20)), 40);
    // A root lower than the header gives the grid a height of 0, not a negative one.
    cardsCollectionView->setGeometry(0, headerHeight, w, std::max(0, h - headerHeight));
}

bool AssignmentsDrillDownViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the view may be half destroyed.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view())
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

} // namespace assignments
