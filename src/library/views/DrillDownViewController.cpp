/*
 * Runs the drill-down screen: a header, a strip of subcollection buttons, and the books as a card
 * grid or a list. bindLibraryViewModel combines the applied category, the library's books and the
 * root collection; each result goes to libraryUpdate, which rebuilds the strip and chooses the
 * books, and then to updateBookList, which refills grid, list and title. Collection clicks and the
 * header's back step change descended_ and publish a category, null meaning the root, and the
 * views follow from that. List mode drops these subscriptions and keeps the last books, while grid
 * mode binds again from the root.
 */
#include "library/views/DrillDownViewController.h"

#include "library/views/TrackingHelpers.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace library {

using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {
constexpr int headerBarHeight = 100;
constexpr int scrollButtonSize = 32;
} // namespace

// These two colours stand in until setAppConfig replaces them with the theme's.
DrillDownViewController::DrillDownViewController()
    : color6A_(colorFromHexString(QStringLiteral("#007fad")))
    , color7A_(colorFromHexString(QStringLiteral("#006C94")))
{
    setIdentifier(QStringLiteral("DrillDownViewController"));
}

DrillDownViewController::~DrillDownViewController()
{
    // The slide's callbacks write to this controller's views and heights, so it is stopped before
    // they are torn down.
    stripAnimator_.stop();
}

void DrillDownViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("drillDown");
    headerView_ = new toolkit::BasicView(root);
    headerView_->setObjectName("headerView");
    headerLeftButton_ = new toolkit::ButtonWithImageSpace(headerView_);
    headerLeftButton_->setObjectName("headerLeftButton");
    gridOrListButton_ = new toolkit::DoubleImageButton(headerView_);
    gridOrListButton_->setObjectName("gridOrListButton");
    strip_ = new QScrollArea(root);
    strip_->setObjectName("collectionButtonsScrollView");
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionButtonsView_ = new QWidget;
    collectionButtonsView_->setObjectName("collectionButtonsView");
    // The scroll area takes ownership of the button container. It does not resize it by default,
    // so layOut and layOutCollectionButtons set the container's size themselves.
    strip_->setWidget(collectionButtonsView_);
    scrollLeftButton_ = new toolkit::BasicButton(root);
    scrollLeftButton_->setObjectName("scrollLeftButton");
    scrollRightButton_ = new toolkit::BasicButton(root);
    scrollRightButton_->setObjectName("scrollRightButton");
    // The controller and the grid share this source: updateBookList writes the books into it and
    // then asks the grid to reload.
    cardSource_ = std::make_shared<DrillDownCardViewControllerDataSource>();
    grid_ = new CardCollectionView(cardSource_, false, root);
    grid_->setObjectName("cardsCollectionView");
    // The list: the toolkit's keyboard-navigable table, which makes views
    // only for the rows in sight.
    listTable_ = new toolkit::BasicTableView(root);
    listTable_->setObjectName("bookListTableScrollView");
    listTable_->configure(toolkit::Context {},
        toolkit::WeakRef<toolkit::BasicTableViewProtocol>(listTable_.data()),
        QStringLiteral("bookListTableView"), {}, {});
    listTable_->setBackgroundColor(Qt::white);
    // listScroll_ and listTable_ are the same widget, shown and hidden as one, while list_ is the
    // table widget inside it.
    listScroll_ = listTable_.data();
    list_ = listTable_->widget();
    list_->setObjectName("bookListTableView");
    listSource_ = std::make_shared<DrillDownListDataSource>();
    listScroll_->hide();
    // The root has no layout object, so its resize events are caught in eventFilter and lead to
    // layOut.
    root->installEventFilter(this);
    strip_->horizontalScrollBar()->installEventFilter(this);
    connect(
        strip_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateScrollButtons(); });
    setView(root);
}

// Prepares the icons for both modes: the current mode's icon has the theme colour and the other is
// grey. The tint is baked into the images, so this has to run again whenever color6A_ changes.
void DrillDownViewController::setGridImages()
{
    const QImage grid = platform::AssetCatalog::image(QStringLiteral("grid_view"));
    const QImage listImage = platform::AssetCatalog::image(QStringLiteral("list_view"));
    const QColor grey = colorFromHexString(QStringLiteral("#757575"));
    gridOrListButton_->setup(toolkit::tintedImage(grid, color6A_), toolkit::tintedImage(grid, grey),
        toolkit::tintedImage(listImage, grey), toolkit::tintedImage(listImage, color6A_), QSizeF(18, 18),
        QSizeF(18, 18), 14);
}

void DrillDownViewController::viewDidLoad()
{
    // The cast relies on loadView having made the root a ColorView.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColor(colorFromHexString(QStringLiteral("#F6F6F6")));
    root->setWantsLayer(true);
    root->layer()->setBorderWidth(0);
    headerLeftButton_->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color7A_));
    toolkit::TextAttributes attributes;
    attributes.font = toolkit::systemFont(24);
    attributes.foregroundColor = color7A_;
    headerLeftButton_->setAttributedTitle(
        toolkit::AttributedString { localized(QStringLiteral("My Books")), attributes });
    headerLeftButton_->textAttributes = attributes;
    headerLeftButton_->offset = 12;
    headerLeftButton_->trailing = false;
    headerLeftButton_->centered = false;
    // The buttons keep their sides in a right-to-left layout, so their arrow images are exchanged;
    // bindButtons exchanges their actions to match.
    const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
    scrollLeftButton_->setImage(platform::AssetCatalog::image(
        rtl ? QStringLiteral("swimlane_scroll_forward") : QStringLiteral("swimlane_scroll_back")));
    scrollRightButton_->setImage(platform::AssetCatalog::image(
        rtl ? QStringLiteral("swimlane_scroll_back") : QStringLiteral("swimlane_scroll_forward")));
    scrollLeftButton_->setFlat(true);
    scrollRightButton_->setFlat(true);
    Accessibility::setLabel(scrollRightButton_, localized(QStringLiteral("Scroll right")));
    Accessibility::setLabel(scrollLeftButton_, localized(QStringLiteral("Scroll left")));
    addHoverTrackingArea(headerView_, this);
    Accessibility::setHelp(strip_, localized(QStringLiteral("Select a collection of books")));
    Accessibility::setLabel(strip_, localized(QStringLiteral("Collections")));
    setGridImages();
    gridOrListButton_->setAccessibleName(QStringLiteral("View Mode"));
    gridOrListButton_->setCheckable(true);
    gridOrListButton_->setChecked(true);
    gridOrListButton_->setToolTip(localized(QStringLiteral("Viewing as grid, select to view as list")));
    Accessibility::setHelp(gridOrListButton_, gridOrListButton_->toolTip());
    // Both stay hidden until the strip overflows and the mouse is over the header; see
    // updateScrollButtonVisibility.
    scrollLeftButton_->hide();
    scrollRightButton_->hide();
    layOut();
}

// A null configuration is stored, but the colours and icons stay as they were. Collection buttons
// that already exist keep their colours until setupCollectionButtons next builds them.
void DrillDownViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    color6A_ = appConfig_->themeColorA(6);
    color7A_ = appConfig_->themeColorA(7);
    // Loads the view if needed, because the header button, the mode button and cardSource_ are
    // created in loadView.
    view();
    headerLeftButton_->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color6A_));
    setGridImages();
    cardSource_->appConfig = appConfig_;
}

// Places everything from the root's size, the mode and the strip's momentary height, so it can be
// called at any time, including on each step of the slide. In an 800 by 600 root with a closed
// strip, the header takes 60, and the grid starts at 60 + 0 + 10 = 70 and is 530 high. In list
// mode the list starts at 61 and is 539 high.
void DrillDownViewController::layOut()
{
    QWidget* root = view();
    const int w = root->width();
    const int h = root->height();
    headerView_->setGeometry(0, 0, w, headerBarHeight - 40);
    // The title keeps at least 200 in a narrow window: a width of 800 gives 680, and a width of
    // 300 gives 200 instead of 180.
    headerLeftButton_->setGeometry(10, 10, std::max(200, w - 120), 40);
    gridOrListButton_->setGeometry(w - 90, 16, 70, 28);
    const int stripTop = headerBarHeight - 40;
    strip_->setGeometry(10, stripTop, std::max(0, w - 20), stripHeightNow_);
    // The container has its full height even while the strip slides, so the buttons are uncovered
    // instead of squeezed.
    collectionButtonsView_->resize(static_cast<int>(contentWidth_), static_cast<int>(stripHeight));
    // Centres the scroll buttons on the strip: at a strip height of 80 they start at 60 + (80 -
    // 32) / 2 = 84.
    const int buttonsY = stripTop + (stripHeightNow_ - scrollButtonSize) / 2;
    scrollLeftButton_->setGeometry(12, buttonsY, scrollButtonSize, scrollButtonSize);
    scrollRightButton_->setGeometry(w - 12 - scrollButtonSize, buttonsY, scrollButtonSize, scrollButtonSize);
    // They overlap the strip, so they are raised above their siblings to be seen and clicked.
    scrollLeftButton_->raise();
    scrollRightButton_->raise();
    const int contentTop = inGridView_ ? stripTop + stripHeightNow_ + 10 : stripTop;
    grid_->setGeometry(0, contentTop, w, std::max(0, h - contentTop));
    listScroll_->setGeometry(0, contentTop + 1, w, std::max(0, h - contentTop - 1));
}

bool DrillDownViewController::eventFilter(QObject* watched, QEvent* event)
{
    // isViewLoaded is asked first because view() would otherwise start loading the view, and
    // events can arrive while loadView is still building it.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize) {
        layOut();
        // A new width changes whether the buttons overflow the strip, even when the scroll
        // position stays the same.
        updateScrollButtons();
    }
    return platform::ViewController::eventFilter(watched, event);
}

QString DrillDownViewController::headerTitle() const
{
    return headerLeftButton_ ? headerLeftButton_->text() : QString();
}

void DrillDownViewController::bindButtons()
{
    // The old bag disconnects the earlier click handlers, so binding again does not make one click
    // act twice.
    disposeBag_ = rx::DisposeBag();
    const QPointer<DrillDownViewController> self(this);
    // Ties a Qt connection to the dispose bag, so that replacing the bag disconnects it.
    auto connectClick = [this](QPushButton* button, std::function<void()> action) {
        auto connection = connect(button, &QPushButton::clicked, this, [action](bool) { action(); });
        rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(disposeBag_);
    };
    connectClick(headerLeftButton_, [self] {
        if (!self)
            return;
        // Goes up one level. From the path A, B the first click leaves A and applies it; the
        // second empties the path and applies null, which shows the root.
        if (!self->descended_.empty()) {
            self->descended_.pop_back();
            if (!self->descended_.empty()) {
                self->currentlyAppliedCategory_.accept(self->descended_.back());
            } else {
                self->selectedCollectionName_.reset();
                self->currentlyAppliedCategory_.accept(nullptr);
            }
            return;
        }
        // With no path left the click leaves the screen. The library subscriptions end before
        // onLeave is called, so updates stop until bindLibraryViewModel runs again.
        self->selectedCollectionName_.reset();
        self->popToBottom();
        self->categoryDisposeBag_ = rx::DisposeBag();
        self->collectionsDisposeBag_ = rx::DisposeBag();
        if (self->onLeave)
            self->onLeave();
    });
    connectClick(gridOrListButton_, [self] {
        if (!self)
            return;
        if (self->inGridView_)
            self->showListView();
        else
            self->showGridView(true);
    });
    // The direction is read once and captured by both handlers, so a change of direction needs
    // another bindButtons.
    const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
    connectClick(scrollLeftButton_, [self, rtl] {
        if (self)
            rtl ? self->scrollCollectionsForward() : self->scrollCollectionsBack();
    });
    connectClick(scrollRightButton_, [self, rtl] {
        if (self)
            rtl ? self->scrollCollectionsBack() : self->scrollCollectionsForward();
    });
}

// Cuts the path to its first entry: A, B, C becomes A, while a path of one or none stays as it is.
void DrillDownViewController::popToBottom()
{
    while (descended_.size() >= 2)
        descended_.pop_back();
}

// Replaces the subscriptions instead of adding to them, then applies the root. Without a library
// model it only unsubscribes, and the books already shown remain.
void DrillDownViewController::bindLibraryViewModel()
{
    categoryDisposeBag_ = rx::DisposeBag();
    collectionsDisposeBag_ = rx::DisposeBag();
    if (!libraryViewModel)
        return;
    const QPointer<DrillDownViewController> self(this);
    // A list that has no value yet is held back, so the screen is not emptied while the library
    // loads. An error becomes an empty list, which does pass the filter.
    auto books = libraryViewModel->_books.asObservable()
                     .catchErrorJustReturn(BookViewModelList {})
                     .filter([](const std::optional<BookViewModelList>& list) { return list.has_value(); })
                     .map([](const std::optional<BookViewModelList>& list) { return *list; });
    // Null roots are filtered out because libraryUpdate dereferences the root without a check.
    auto collections = libraryViewModel->collections().filter(
        [](const std::shared_ptr<const BookCollection>& root) { return root != nullptr; });
    // Nothing is delivered until all three sources have given a value; after that a change in any
    // one of them brings a new update with the latest values of the others.
    rx::combineLatest(currentlyAppliedCategory_.asObservable(), books, collections)
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::tuple<std::shared_ptr<KRCategory>, BookViewModelList,
                       std::shared_ptr<const BookCollection>>& values) {
            if (self)
                self->libraryUpdate(std::get<0>(values), std::get<1>(values), std::get<2>(values));
        })
        .disposed(collectionsDisposeBag_);
    selectedCollectionName_.reset();
    popToBottom();
    currentlyAppliedCategory_.accept(nullptr);
    updateScrollButtons();
}

void DrillDownViewController::libraryUpdate(const std::shared_ptr<KRCategory>& category,
    const BookViewModelList& books, const std::shared_ptr<const BookCollection>& root)
{
    // Ends the former category's subscription first; its late results would otherwise overwrite
    // bookList_ with the wrong collection's books.
    categoryDisposeBag_ = rx::DisposeBag();
    if (category) {
        // Has to come before the books are shown, as it sets selectedCollectionName_, from which
        // updateBookList makes the title.
        setupCollectionButtons(category);
        const QPointer<DrillDownViewController> self(this);
        // A category's books arrive on their own subscription and can change by themselves, so the
        // general list in books is not used here. A failure shows as an empty collection.
        libraryViewModel->books(category)
            .catchErrorJustReturn(BookViewModelList {})
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const BookViewModelList& list) {
                if (!self)
                    return;
                self->bookList_ = list;
                self->updateBookList();
            })
            .disposed(categoryDisposeBag_);
        return;
    }
    bookList_ = books;
    // At the root the name becomes the root category's own; updateBookList shows "My Books" in
    // place of the known root names.
    setupCollectionButtons(root->category);
    updateBookList();
}

// Hands the current books and settings to the grid and the list, hidden or not, so that switching
// modes finds both filled. The title and accessibility labels are made from the same list and
// agree with it.
void DrillDownViewController::updateBookList()
{
    cardSource_->bookList = bookList_;
    cardSource_->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
    cardSource_->assignments = assignments;
    cardSource_->appConfig = appConfig_;
    grid_->reloadData();
    rebuildList();
    const QString byRoot = localized(QStringLiteral("My Books"));
    // No selection or one of the two root names counts as the root: 12 books there give "My Books
    // (12)", while a collection "Poetry" with 3 books gives "Poetry (3)". The names are compared
    // in their localized form.
    const bool root = !selectedCollectionName_
        || *selectedCollectionName_ == localized(QStringLiteral("Titles by Subject"))
        || *selectedCollectionName_ == localized(QStringLiteral("My Library"));
    const QString name = root ? byRoot : *selectedCollectionName_;
    const QString title = platform::formatString(
        QStringLiteral("%@ (%d)"), { name, QString::number(static_cast<int>(bookList_.size())) });
    toolkit::TextAttributes attributes;
    attributes.font = toolkit::systemFont(24);
    attributes.foregroundColor = color7A_;
    headerLeftButton_->setAttributedTitle(toolkit::AttributedString { title, attributes });
    headerLeftButton_->setToolTip(localizedFormat(QStringLiteral("%d books, Expanded, click to collapse"),
        QString::number(static_cast<int>(bookList_.size()))));
    Accessibility::setHelp(headerLeftButton_, headerLeftButton_->toolTip());
    Accessibility::setLabel(grid_, title);
    Accessibility::setLabel(list_, title);
    updateScrollButtons();
}

// Uses whatever bookList_ holds, so showListView can fill the list after the subscriptions have
// ended.
void DrillDownViewController::rebuildList()
{
    listSource_->bookList = bookList_;
    listSource_->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
    listSource_->appConfig = appConfig_;
    listSource_->reload(listTable_);
}

std::vector<LibraryListViewItem*> DrillDownViewController::listRows() const
{
    std::vector<LibraryListViewItem*> out;
    if (!listTable_)
        return out;
    // Rows without a cell view are skipped, so a position in the result is not the row's index in
    // the book list.
    for (int i = 0; i < listTable_->numberOfRows(); ++i)
        if (auto* cell = qobject_cast<LibraryListCellView*>(listTable_->viewAtRow(i, false)))
            if (cell->item())
                out.push_back(cell->item());
    return out;
}

std::vector<toolkit::CollectionButton*> DrillDownViewController::collectionButtons() const
{
    std::vector<toolkit::CollectionButton*> out;
    for (const auto& [button, category] : buttons_)
        if (button)
            out.push_back(button);
    return out;
}

// Rebuilds the strip for the category's direct children. A null category clears the name and
// leaves no buttons, and layOutCollectionButtons then closes the strip.
void DrillDownViewController::setupCollectionButtons(const std::shared_ptr<KRCategory>& category)
{
    buttonsBag_ = rx::DisposeBag();
    selectedCollectionName_ = category ? std::optional<QString>(category->getName()) : std::nullopt;
    for (auto& [button, child] : buttons_)
        if (button) {
            // A click on one of these buttons can lead here, so deletion is put off until control
            // is back in the event loop; hiding takes the old button out of sight at once.
            button->hide();
            button->deleteLater();
        }
    buttons_.clear();
    if (category) {
        for (const auto& child : category->getSubCategories()) {
            if (!child)
                continue;
            auto* button = new toolkit::CollectionButton(collectionButtonsView_);
            button->resize(static_cast<int>(buttonWidth), static_cast<int>(stripHeight));
            const QColor background
                = appConfig_ ? appConfig_->themeColorC(8) : colorFromHexString(QStringLiteral("#334A88"));
            const QColor over
                = appConfig_ ? appConfig_->themeColorC(9) : colorFromHexString(QStringLiteral("#24386e"));
            const QString name = child->getName();
            const int count = child->getBookCount();
            toolkit::setBackgroundColorChange(button, name,
                QStringLiteral("(") + QString::number(count) + QStringLiteral(")"), background, over);
            Accessibility::setLabel(button,
                localizedFormat(QStringLiteral("Collection %@ with %d items"), name, QString::number(count)));
            button->setToolTip(localizedFormat(QStringLiteral("Show only the %@ collection"), name));
            button->setBackgroundColor(background);
            button->mouseOverBackgroundColor = over;
            const QPointer<DrillDownViewController> self(this);
            // The handler shares ownership of the category, so the click still has its target if
            // the tree is replaced meanwhile.
            const std::shared_ptr<KRCategory> target = child;
            auto connection = connect(button, &QPushButton::clicked, this, [self, target](bool) {
                if (!self)
                    return;
                // The path grows before the category is published, so an update that follows
                // already finds descended_ and the applied category in step.
                self->descended_.push_back(target);
                self->currentlyAppliedCategory_.accept(target);
            });
            rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(buttonsBag_);
            buttons_.emplace_back(button, child);
        }
    }
    layOutCollectionButtons();
}

void DrillDownViewController::layOutCollectionButtons()
{
    showCollectionButtons(!buttons_.empty());
    // Each button takes its width plus one gap, also after the last. With 200 and 10, three
    // buttons give a content width of 630: from left to right they stand at 0, 210 and 420, from
    // right to left at 430, 220 and 10.
    const double step = buttonWidth + spaceBetweenButtons;
    contentWidth_ = step * static_cast<double>(buttons_.size());
    const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
    double x = rtl ? contentWidth_ - buttonWidth : 0;
    for (auto& [button, category] : buttons_) {
        button->move(static_cast<int>(x), 0);
        // Children added to a parent that is already visible stay hidden until they are shown.
        button->show();
        x += rtl ? -step : step;
    }
    collectionButtonsView_->resize(static_cast<int>(contentWidth_), static_cast<int>(stripHeight));
    const QPointer<DrillDownViewController> self(this);
    // The scroll waits for a later turn of the main loop, so the resized content can first give
    // the bar its new range. For right to left the target is the whole content width, which
    // scrollStripTo limits to the bar's maximum.
    platform::mainAsync([self, rtl] {
        if (self)
            self->scrollStripTo(rtl ? self->contentWidth_ : 0);
    });
}

void DrillDownViewController::showCollectionButtons(bool show)
{
    // List mode has no strip, so it closes at once without a slide. A running slide is stopped
    // first, or its next step would open the strip again.
    if (!inGridView_) {
        stripAnimator_.stop();
        stripHeightNow_ = 0;
        strip_->hide();
        layOut();
        return;
    }
    const int target = show ? static_cast<int>(stripHeight) : 0;
    // Starting from the present height lets a slide that is interrupted turn round without a jump.
    const int from = stripHeightNow_;
    // An opening strip has to be visible during the slide; a closing one is hidden only when the
    // slide has ended.
    if (show)
        strip_->show();
    const QPointer<DrillDownViewController> self(this);
    stripAnimator_.run(
        this, stripSlideSeconds,
        [self, from, target](double fraction) {
            if (!self)
                return;
            // Interpolates the height: from 0 to 80, a fraction of 0.25 gives 20. layOut then
            // moves the grid along with it.
            self->stripHeightNow_ = static_cast<int>(std::lround(from + (target - from) * fraction));
            self->layOut();
        },
        [self, show, target] {
            if (!self)
                return;
            self->stripHeightNow_ = target;
            self->strip_->setVisible(show);
            self->headerHeight_ = stripHeight + 100;
            self->layOut();
            self->updateScrollButtons();
            // The rotor entries depend on whether the strip is hidden, which is settled only at
            // this point.
            self->addRotorItems();
        });
}

void DrillDownViewController::addRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    // Clearing first makes repeated calls harmless: nothing is registered twice, and views hidden
    // since the last call drop out.
    removeRotorItems();
    rotors.add(headerLeftButton_);
    rotors.add(gridOrListButton_);
    // isHidden tells whether the strip itself was hidden; isVisible would also be false while the
    // window is not showing.
    if (!strip_->isHidden()) {
        rotors.add(strip_);
        rotors.add(scrollRightButton_);
        rotors.add(scrollLeftButton_);
    }
    if (listScroll_->isHidden())
        rotors.add(grid_);
    else
        rotors.add(listTable_);
}

void DrillDownViewController::removeRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    // Removes both modes' views without asking which were added, since the mode may have changed
    // since then.
    for (QWidget* view : std::initializer_list<QWidget*> { headerLeftButton_, gridOrListButton_, strip_,
             scrollRightButton_, scrollLeftButton_, grid_, listTable_ })
        rotors.remove(view);
}

void DrillDownViewController::scrollStripTo(double x)
{
    QScrollBar* bar = strip_->horizontalScrollBar();
    // Callers may pass positions beyond the ends, such as the full content width; they are limited
    // to the bar's range here.
    bar->setValue(std::clamp(static_cast<int>(std::lround(x)), bar->minimum(), bar->maximum()));
    // The bar sends no signal when its value stays the same, so the buttons are updated
    // explicitly.
    updateScrollButtons();
}

// Decides which directions can still be scrolled. With a content width of 1050 and a viewport of
// 400 the overflow is 650: at 0 only forward is offered, at 650 only back, and in between both.
void DrillDownViewController::updateScrollButtons()
{
    // The strip does not exist before the view is loaded.
    if (!strip_)
        return;
    const double w = strip_->viewport()->width();
    if (strip_->width() >= contentWidth_) {
        showScrollBackButton(false);
        showScrollForwardButton(false);
        return;
    }
    // The bar's value is how far the strip is scrolled from its left end.
    const double v = strip_->horizontalScrollBar()->value();
    const double overflow = contentWidth_ - w;
    showScrollBackButton(v > 0);
    showScrollForwardButton(v < overflow);
}

// Back and forward are directions of scrolling, while the flags belong to the left and right
// buttons; in a right-to-left layout back is the right button.
void DrillDownViewController::showScrollBackButton(bool wanted)
{
    const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
    (rtl ? shouldScrollRightBeVisible_ : shouldScrollLeftBeVisible_) = wanted;
    updateScrollButtonVisibility();
}

void DrillDownViewController::showScrollForwardButton(bool wanted)
{
    const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
    (rtl ? shouldScrollLeftBeVisible_ : shouldScrollRightBeVisible_) = wanted;
    updateScrollButtonVisibility();
}

// A button shows only when its side can scroll and the mouse is over the header, so both the
// scroll code and the hover callbacks end here.
void DrillDownViewController::updateScrollButtonVisibility()
{
    scrollLeftButton_->setVisible(mouseInView_ && shouldScrollLeftBeVisible_);
    scrollRightButton_->setVisible(mouseInView_ && shouldScrollRightBeVisible_);
}

void DrillDownViewController::scrollCollectionsBack()
{
    const double w = strip_->viewport()->width();
    // Moves by as many whole buttons as fit. With 210 for a button and its gap, a viewport of 500
    // holds 2, so the step is 420: from 630 it goes back to 210, and from 210 to 0.
    const double step
        = std::floor(w / (buttonWidth + spaceBetweenButtons)) * (buttonWidth + spaceBetweenButtons);
    const double s = strip_->horizontalScrollBar()->value();
    double x = s - step;
    if (x <= 0)
        x = 0;
    const QPointer<DrillDownViewController> self(this);
    platform::mainAsync([self, x] {
        if (self)
            self->scrollStripTo(x);
    });
}

void DrillDownViewController::scrollCollectionsForward()
{
    const double w = strip_->viewport()->width();
    const double step
        = std::floor(w / (buttonWidth + spaceBetweenButtons)) * (buttonWidth + spaceBetweenButtons);
    const double s = strip_->horizontalScrollBar()->value();
    // Stops where the content's end meets the strip's edge: with a content width of 1050, a strip
    // of 500 and a step of 420, a scroll from 420 ends at 550 and not at 840.
    const double x = std::min(contentWidth_ - strip_->width(), s + step);
    const QPointer<DrillDownViewController> self(this);
    platform::mainAsync([self, x] {
        if (self)
            self->scrollStripTo(x);
    });
}

void DrillDownViewController::onMouseEntered(QWidget*)
{
    // The mouse counts only while the strip is there to scroll.
    if (!strip_->isHidden())
        mouseInView_ = true;
    updateScrollButtonVisibility();
}

void DrillDownViewController::onMouseExited(QWidget*, bool)
{
    mouseInView_ = false;
    updateScrollButtonVisibility();
}

void DrillDownViewController::showGridView(bool focusButton)
{
    // Binding again goes back to the root, so the grid does not reopen the collection that was
    // shown before the list.
    bindLibraryViewModel();
    inGridView_ = true;
    // Comes after inGridView_ is set, because showCollectionButtons closes the strip whenever that
    // flag is false.
    showCollectionButtons(!buttons_.empty());
    if (libraryCoordinatorDelegate.expired())
        return;
    listScroll_->hide();
    grid_->show();
    gridOrListButton_->setChecked(true);
    gridOrListButton_->setToolTip(
        localized(QStringLiteral("Viewing in grid mode, select to view in list mode")));
    Accessibility::setHelp(gridOrListButton_, gridOrListButton_->toolTip());
    layOut();
    // The focus moves only on request, as from a click on the mode button, so that other callers
    // do not take it from where the user is.
    if (focusButton && gridOrListButton_->window())
        gridOrListButton_->setFocus(Qt::OtherFocusReason);
}

void DrillDownViewController::showListView()
{
    selectedCollectionName_.reset();
    popToBottom();
    // Without these subscriptions the list stays on the last books in bookList_; changes of the
    // library reach the screen again when showGridView binds.
    categoryDisposeBag_ = rx::DisposeBag();
    collectionsDisposeBag_ = rx::DisposeBag();
    // Set before the strip is closed, so that showCollectionButtons takes its immediate path and
    // layOut places the list right under the header.
    inGridView_ = false;
    showCollectionButtons(false);
    listScroll_->show();
    grid_->hide();
    rebuildList();
    // The immediate path has no end of slide to register the rotor entries, so it is done here,
    // once the list is shown and the grid hidden.
    addRotorItems();
    gridOrListButton_->setChecked(false);
    gridOrListButton_->setToolTip(
        localized(QStringLiteral("Viewing in list mode, select to view in grid mode")));
    Accessibility::setHelp(gridOrListButton_, gridOrListButton_->toolTip());
    layOut();
    if (gridOrListButton_->window())
        gridOrListButton_->setFocus(Qt::OtherFocusReason);
}

// Finds the book in the grid's own list by isEqual, so a different view model object for the same
// book can match. An empty list, a null book or a book that is not there changes nothing.
void DrillDownViewController::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    if (cardSource_->bookList.empty() || !book)
        return;
    const auto found = std::find_if(cardSource_->bookList.begin(), cardSource_->bookList.end(),
        [&](const auto& candidate) { return candidate && candidate->isEqual(book.get()); });
    if (found == cardSource_->bookList.end())
        return;
    const int index = static_cast<int>(found - cardSource_->bookList.begin());
    // Scrolls before asking for the card, so that the item is in sight when it takes the focus. If
    // there is still no card, only the scrolling has happened.
    if (auto attributes = grid_->collectionViewLayout()->layoutAttributesForItem({ 0, index }))
        grid_->scrollPoint(toolkit::flow::Point { attributes->frame.x, attributes->frame.y });
    if (auto* card = grid_->cardAt(index)) {
        card->focusCoverButton();
        grid_->focusItem({ toolkit::IndexPath { 0, index } });
    }
}

// Hiding sets the roles of the header's buttons and the scrolling areas to None; showing gives
// back Button and ScrollArea, so a role set elsewhere on these views would be overwritten.
void DrillDownViewController::setHideFromAccessibility(bool hide)
{
    AccessibilityHiddenViewController::setHideFromAccessibility(hide);
    for (QWidget* button :
        { static_cast<QWidget*>(gridOrListButton_), static_cast<QWidget*>(headerLeftButton_) })
        Accessibility::setRole(button, hide ? AccessibilityRole::None : AccessibilityRole::Button);
    for (QWidget* area :
        { static_cast<QWidget*>(grid_), static_cast<QWidget*>(listScroll_), static_cast<QWidget*>(strip_) })
        Accessibility::setRole(area, hide ? AccessibilityRole::None : AccessibilityRole::ScrollArea);
}

} // namespace library
