/*
 * Shows a book's figures as a scrolling grid of tiles under chapter headers and hands one chosen
 * figure to a flashcard. configure() starts each showing: it stores the data, clears tick and
 * focus, binds the buttons, rebuilds the tiles and scrolls to the reader's chapter. Clicks, keys
 * and focus reports from the tiles come back with an index path; selectFigure() turns that into
 * the tick, and addFigure() passes the ticked figure to the delegate and closes the popup. A
 * path's section and item index the chapter list and the tile table alike, so a new chapter list
 * needs reloadData() before paths are used again.
 */
#include "reader/flashcards/FlashcardFigurePickerViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/collections/FlowGeometry.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ButtonTaps.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace flashcards {

namespace {

QColor hexColor(const char* value)
{
    return QColor(QLatin1String(value));
}

QString localized(const char* key)
{
    return platform::localized(QLatin1String(key));
}

QFont systemFont(double points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

} // namespace

// ---- header and grid ---------------------------------------------------------

FigureChooserHeaderView::FigureChooserHeaderView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FigureChooserHeaderView"));
    sectionTitle = new QLabel(this);
    sectionTitle->setObjectName(QStringLiteral("sectionTitle"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionTitle);
}

FigurePickerGrid::FigurePickerGrid(QWidget* parent)
    : QScrollArea(parent)
    , document_(new QWidget)
{
    document_->setObjectName(QStringLiteral("figureGridDocument"));
    // The scroll area takes ownership of the document here, so nothing else has to delete it.
    setWidget(document_);
    // layoutGrid() sizes the document by hand; a resizable widget would be stretched to the
    // viewport instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void FigurePickerGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Empty until viewDidLoad() sets it, and calling an empty std::function throws.
    if (layoutMethod)
        layoutMethod();
}

// Left and Right step by figure, Up and Down by chapter. The results are dropped, so an arrow key
// is used up here even when there is nowhere left to go.
void FigurePickerGrid::keyPressEvent(QKeyEvent* event)
{
    // Without a living delegate the keys keep their usual scroll area meaning.
    auto d = keyDelegate.lock();
    if (!d) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        d->onPrevious();
        return;
    case Qt::Key_Right:
        d->onNext();
        return;
    case Qt::Key_Up:
        d->onUpArrow();
        return;
    case Qt::Key_Down:
        d->onDownArrow();
        return;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

// ---- the picker --------------------------------------------------------------

FlashcardFigurePickerViewController::FlashcardFigurePickerViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("FlashcardFigurePickerViewController"));
    // The tiles hold their click receiver strongly; the picker outlives
    // them (they live in its view), so the pointer owns nothing.
    clickDelegate_ = std::shared_ptr<toolkit::MouseClickProtocol>(
        std::shared_ptr<void>(), static_cast<toolkit::MouseClickProtocol*>(this));
}

FlashcardFigurePickerViewController::~FlashcardFigurePickerViewController()
{
    // The callbacks check a QPointer themselves, but cancelling leaves no timer waiting for a
    // picker that is gone.
    for (const auto id : scrollTimers_)
        platform::MainClock::current().cancel(id);
}

// Builds the bare widgets only. Lasting texts, colours and hooks follow in viewDidLoad(), and
// whatever depends on the book or configuration in configure().
void FlashcardFigurePickerViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("figurePicker"));
    root->resize(520, 460);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(20, 14, 20, 16);
    column->setSpacing(10);
    auto* tipRow = new QHBoxLayout();
    tipImageView = new QLabel(root);
    tipImageView->setObjectName(QStringLiteral("tipImageView"));
    tipImageView->setFixedSize(20, 20);
    tipRow->addWidget(tipImageView, 0, Qt::AlignTop);
    tipLabel = new QLabel(root);
    tipLabel->setObjectName(QStringLiteral("tipLabel"));
    tipLabel->setWordWrap(true);
    tipRow->addWidget(tipLabel, 1);
    column->addLayout(tipRow);
    collectionView = new FigurePickerGrid(root);
    collectionView->setObjectName(QStringLiteral("figureGrid"));
    // The stretch gives the grid the height that the tip and the button row leave over.
    column->addWidget(collectionView, 1);
    auto* buttons = new QHBoxLayout();
    errorLabel = new QLabel(root);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    buttons->addWidget(errorLabel, 1);
    cancelButton = new toolkit::BasicButton(root);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFixedWidth(110);
    buttons->addWidget(cancelButton);
    addButton = new toolkit::BasicButton(root);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setFixedWidth(130);
    buttons->addWidget(addButton);
    column->addLayout(buttons);
    setView(root);
}

void FlashcardFigurePickerViewController::viewDidLoad()
{
    view()->setAutoFillBackground(true);
    cancelButton->setText(localized("Cancel"));
    const QString tip = localized("Tip: Add images to flashcards directly from the book by hovering over an "
                                  "image and clicking the flashcard icon");
    tipLabel->setText(tip);
    tipLabel->setToolTip(tip);
    // The tip's picture as drawn by day, in the mode's text colour at night.
    const QImage tipImage = platform::AssetCatalog::image(QStringLiteral("icon_tab_figures"))
                                .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The callback keeps a QPointer, so a call after the label is destroyed finds null and
    // returns.
    const QPointer<QLabel> tipView = tipImageView;
    toolkit::onThemeColor(tipView, toolkit::ColorRole::StrongText, [tipView, tipImage](const QColor& ink) {
        if (!tipView)
            return;
        const bool night = toolkit::ThemeScope::themeOf(tipView) == toolkit::Theme::Night;
        tipView->setPixmap(QPixmap::fromImage(night ? toolkit::tintedImage(tipImage, ink) : tipImage));
    });
    tipImageView->setAccessibleName(QString());
    addButton->setText(localized("Add to Card"));
    collectionView->setAccessibleName(localized("Figures in book"));
    collectionView->keyDelegate = toolkit::WeakRef<toolkit::KRCollectionViewProtocol>(this);
    // The picker and its grid share one band ground, #ECECEC by day.
    collectionView->viewport()->setAutoFillBackground(true);
    collectionView->document()->setAutoFillBackground(true);
    // The viewport and the document each paint over the widget beneath them, so all three need the
    // same ground or a seam would show.
    for (QWidget* widget : { view(), collectionView->viewport(), collectionView->document() })
        toolkit::setWindowGround(widget, toolkit::ColorRole::BandGround, hexColor("#ECECEC"));
    // The tip in the mode's text colour (the window's own text colour by day).
    toolkit::setTextRole(tipLabel, toolkit::ColorRole::StrongText);
    // The picker is captured unguarded, so it must outlive its grid or clear this method first.
    collectionView->layoutMethod = [this] { layoutGrid(); };
    errorLabel->hide();
}

void FlashcardFigurePickerViewController::setDelegate(popups::PopupsProtocol* presenter)
{
    // The presenter is held as a QObject because QPointer can then notice its destruction. A null
    // presenter, or one that is no QObject, leaves the pointer null and closePopup() does nothing.
    popupsDelegate = dynamic_cast<QObject*>(presenter);
}

void FlashcardFigurePickerViewController::configure(std::shared_ptr<shell::AppConfiguration> config,
    FlashcardsViewerProtocol* viewer, figures::ChapterList chapters, std::optional<KRBookLocation> at,
    std::shared_ptr<FlashcardCardViewModel> card)
{
    // Forces the view to load; the buttons, labels and grid used below do not exist before that.
    view();
    appConfig = std::move(config);
    delegate = viewer;
    figures = std::move(chapters);
    location = std::move(at);
    flashcardCardViewModel = std::move(card);
    // Without a configuration the "Add to Card" button falls back to two fixed colours.
    const QColor theme = appConfig ? appConfig->themeColorA(6) : hexColor("#334A88");
    const QColor themeHover = appConfig ? appConfig->themeColorA(8) : hexColor("#24386E");
    toolkit::setMouseOverStyle(
        addButton, localized("Add to Card"), systemFont(14), hexColor("#FFFFFF"), theme, themeHover);
    toolkit::setMouseOverStyle(cancelButton, localized("Cancel"), systemFont(14), hexColor("#000000"),
        hexColor("#FFFFFF"), hexColor("#FAFAFA"));
    errorLabel->setText(localized("Please select a figure"));
    // Pure red reads on the light band only; at night a lighter red reads
    // on the dark one.
    const QPointer<QLabel> error = errorLabel;
    toolkit::onThemeColor(
        errorLabel, toolkit::ColorRole::BandGround, hexColor("#ECECEC"),
        [error](const QColor&) {
            if (error)
                error->setStyleSheet(QStringLiteral("color: %1")
                                         .arg(toolkit::ThemeScope::themeOf(error) == toolkit::Theme::Night
                                                 ? QStringLiteral("#FF8A8A")
                                                 : QStringLiteral("#FF0000")));
        },
        QStringLiteral("errorText"));
    errorLabel->setFont(systemFont(16));
    errorLabel->hide();
    // Each showing starts without a tick or a focused figure.
    selectedIndexPath.reset();
    focussedIndexPath.reset();
    // Replacing the bag ends the subscriptions of the previous showing. Were they kept, one click
    // on "Add to Card" would run addFigure() once for each showing so far.
    disposeBag = rx::DisposeBag();
    bindButtons();
    // Reads the members, as the parameters have been moved from by now.
    const auto target = targetChapter(figures, location);
    // Has to come before any scrolling, which reads the positions of the new tiles.
    reloadData();
    // A timer left from an earlier showing would pull this one to the old chapter.
    for (const auto id : scrollTimers_)
        platform::MainClock::current().cancel(id);
    scrollTimers_.clear();
    QPointer<FlashcardFigurePickerViewController> self(this);
    // With no target or the first chapter there is no scroll at once, only the delayed one to the
    // top.
    if (!target || *target == 0) {
        scrollTimers_.push_back(platform::mainAfter(1.0, [self] {
            if (self)
                self->scrollToTop();
        }));
        return;
    }
    const int t = *target;
    scrollToChapter(t);
    // Scrolls again because a resize in the meantime may have wrapped the rows differently and
    // moved the chapter; the position is worked out afresh from the tile's current frame.
    scrollTimers_.push_back(platform::mainAfter(1.0, [self, t] {
        if (self)
            self->scrollToChapter(t);
    }));
}

// Relies on the chapters being in book order, since the walk stops at the first one that starts
// after the location. With starts at 10, 20 and 30 and a location at 25, the chapters at 10 and 20
// each become the target in turn, 30 ends the loop, and the result is index 1.
std::optional<int> FlashcardFigurePickerViewController::targetChapter(
    const figures::ChapterList& chapters, const std::optional<KRBookLocation>& location)
{
    if (!location || chapters.empty())
        return std::nullopt;
    std::optional<int> target;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& toc = chapters[i].tocItem;
        const auto start = toc ? toc->location() : std::nullopt;
        // A chapter without a known start can neither be the target nor end the search.
        if (!start)
            continue;
        // 2: the chapter starts after the location.
        if (start->compare(*location) == 2)
            break;
        target = static_cast<int>(i);
    }
    // A location before the first known start opens at the first chapter.
    return target.value_or(0);
}

void FlashcardFigurePickerViewController::bindButtons()
{
    // The subscriptions must not keep the picker alive, nor call it once it is gone, hence the
    // QPointer.
    QPointer<FlashcardFigurePickerViewController> self(this);
    disposeBag.add(toolkit::taps(addButton).subscribe([self](rx::Unit) {
        if (self)
            self->addFigure();
    }));
    disposeBag.add(toolkit::taps(cancelButton).subscribe([self](rx::Unit) {
        if (self)
            self->closePopup();
    }));
}

int FlashcardFigurePickerViewController::numberOfItems(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int>(figures[static_cast<std::size_t>(section)].figures.size());
}

// Checks against the chapter list, not the tiles: a path can exist here while tileAt() still has
// no tile for it.
bool FlashcardFigurePickerViewController::exists(const toolkit::IndexPath& path) const
{
    return path.section >= 0 && path.section < numberOfSections() && path.item >= 0
        && path.item < numberOfItems(path.section);
}

figures::FigureChooserCollectionViewItem* FlashcardFigurePickerViewController::tileAt(
    const toolkit::IndexPath& path) const
{
    // Tiles are looked up with their own bounds as well, because between a new chapter list and
    // the end of reloadData() the two differ in size. The result can also be null when the tile
    // has been destroyed, so callers have to check it.
    if (!exists(path) || static_cast<std::size_t>(path.section) >= tiles_.size())
        return nullptr;
    const auto& row = tiles_[static_cast<std::size_t>(path.section)];
    if (static_cast<std::size_t>(path.item) >= row.size())
        return nullptr;
    return row[static_cast<std::size_t>(path.item)];
}

FigureChooserHeaderView* FlashcardFigurePickerViewController::headerAt(int section) const
{
    if (section < 0 || static_cast<std::size_t>(section) >= headers_.size())
        return nullptr;
    return headers_[static_cast<std::size_t>(section)];
}

void FlashcardFigurePickerViewController::reloadData()
{
    // Loads the view if needed, as the grid's document becomes the parent of everything made
    // below.
    view();
    QWidget* document = collectionView->document();
    // Tiles are made again for every showing: the figures are new.
    for (auto& row : tiles_)
        for (auto& tile : row)
            delete tile.data();
    for (auto& header : headers_)
        delete header.data();
    tiles_.clear();
    headers_.clear();
    for (int s = 0; s < numberOfSections(); ++s) {
        auto* header = new FigureChooserHeaderView(document);
        header->sectionTitle->setFont(systemFont(14));
        toolkit::setThemedStyleSheet(header->sectionTitle, QStringLiteral("color: {StrongText}"));
        header->sectionTitle->setText(figures[static_cast<std::size_t>(s)].title());
        header->show();
        headers_.push_back(header);
        std::vector<QPointer<figures::FigureChooserCollectionViewItem>> row;
        for (int i = 0; i < numberOfItems(s); ++i) {
            // The picker is the tile controller's parent, while the tile's view goes into the
            // document, so that it scrolls with the grid and its geometry is in document
            // coordinates.
            auto* tile = new figures::FigureChooserCollectionViewItem(this);
            tile->setIdentifier(QStringLiteral("FigureChooserCollectionViewItem"));
            tile->view()->setParent(document);
            // The pair is the tile's place in the chapter list; selectFigure() and focusMe()
            // expect a context holding such an index path and ignore any other.
            tile->setup(figures[static_cast<std::size_t>(s)].figures[static_cast<std::size_t>(i)], { s, i },
                clickDelegate_, toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this),
                toolkit::WeakRef<toolkit::FocusMeProtocol>(this));
            // The filter sees arrow keys before the focused button does; a Qt button would
            // otherwise use them to move the focus its own way.
            tile->view()->installEventFilter(this);
            tile->figureButton->installEventFilter(this);
            // setParent() hides a widget, and a child added to a visible parent stays hidden until
            // it is shown.
            tile->view()->show();
            row.push_back(tile);
        }
        tiles_.push_back(std::move(row));
    }
    // The new headers and tiles have no position until this runs.
    layoutGrid();
}

void FlashcardFigurePickerViewController::layoutGrid()
{
    if (!collectionView)
        return;
    // Never narrower than one tile with its insets, 84 + 2 * 20 = 124, so that a column fits even
    // in a tiny viewport.
    const double width = std::max(itemSide + 2 * sideInset, double(collectionView->viewport()->width()));
    double y = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        if (auto* header = headerAt(s))
            header->setGeometry(int(sideInset), int(y), int(width - 2 * sideInset), int(headerHeight));
        y += headerHeight + spacing;
        toolkit::flow::FlowLayoutSpec spec;
        // All tiles are equal squares. In a width of 480 the insets leave 440: four tiles with
        // three gaps take 396, while five would need 500.
        spec.itemSizes.assign(static_cast<std::size_t>(numberOfItems(s)), { itemSide, itemSide });
        spec.sectionInset = { 0, sideInset, 0, sideInset };
        spec.minimumInteritemSpacing = spacing;
        spec.minimumLineSpacing = spacing;
        // Frames are relative to the section's own origin, so y is added when they are applied.
        const auto placed = toolkit::flow::flowLayout(spec, width, 0);
        // Starting from y lets a chapter without figures take just its header and gaps, 35 + 20 +
        // 20 = 75.
        double bottom = y;
        for (const auto& a : placed) {
            if (auto* tile = tileAt({ s, a.item }))
                tile->view()->setGeometry(
                    int(a.frame.x), int(y + a.frame.y), int(a.frame.width), int(a.frame.height));
            // The lowest tile sets the section's end. Two rows of tiles are 84 + 20 + 84 = 188
            // high, so the next header comes 55 + 188 + 20 = 263 below this one.
            bottom = std::max(bottom, y + a.frame.maxY());
        }
        y = bottom + spacing;
    }
    // The document's size sets the scroll range. The height stays at least 1 when there are no
    // chapters.
    collectionView->document()->resize(int(width), std::max(1, int(y)));
}

std::optional<QRect> FlashcardFigurePickerViewController::itemFrame(const toolkit::IndexPath& path) const
{
    auto* tile = tileAt(path);
    if (!tile)
        return std::nullopt;
    // The tile's view is a child of the document, so its top can be used directly as a scroll
    // value.
    return tile->view()->geometry();
}

void FlashcardFigurePickerViewController::scrollToChapter(int section)
{
    if (!collectionView)
        return;
    if (const auto frame = itemFrame({ section, 0 })) {
        // A chapter's first tile lies 35 + 20 = 55 below the top of its header, so stopping 59
        // above the tile leaves the header in sight with 4 to spare. For the first chapter 55 - 59
        // = -4 is raised to 0.
        collectionView->verticalScrollBar()->setValue(std::max(0, frame->top() - int(chapterScrollOffset)));
        return;
    }
    // A chapter without figures has no tile to aim at, so its header is used.
    if (auto* header = headerAt(section))
        collectionView->verticalScrollBar()->setValue(header->geometry().top());
}

void FlashcardFigurePickerViewController::scrollToTop()
{
    if (collectionView)
        collectionView->verticalScrollBar()->setValue(0);
}

void FlashcardFigurePickerViewController::closePopup()
{
    if (auto* presenter = dynamic_cast<popups::PopupsProtocol*>(popupsDelegate.data()))
        presenter->close();
}

void FlashcardFigurePickerViewController::selectFigure(const toolkit::Context& context)
{
    // The pointer form of any_cast gives null for a context of another type, where the reference
    // form would throw.
    const auto* path = std::any_cast<toolkit::IndexPath>(&context);
    if (!path || !exists(*path))
        return;
    auto* clicked = tileAt(*path);
    // A tile still loading cannot be ticked; the ticked figure keeps its
    // tick, so that the mark always names the figure "Add to Card" adds.
    if (!clicked || clicked->loadedImage.isNull())
        return;
    // The old tick goes before the new one is set, so at most one tile is ticked and a second
    // click on the same tile leaves it ticked.
    if (selectedIndexPath)
        if (auto* previous = tileAt(*selectedIndexPath))
            previous->updateSelection(false);
    selectedIndexPath = *path;
    clicked->updateSelection(true);
    errorLabel->hide();
}

void FlashcardFigurePickerViewController::addFigure()
{
    // Without a valid tick the message appears and the popup stays open for another try.
    if (!selectedIndexPath || !exists(*selectedIndexPath)) {
        errorLabel->show();
        return;
    }
    // A reference into the chapter list, good only until configure() replaces that list.
    const auto& figure = figures[static_cast<std::size_t>(selectedIndexPath->section)]
                             .figures[static_cast<std::size_t>(selectedIndexPath->item)];
    // Stays empty when the tile or its picture is missing; the figure is handed over all the same.
    std::optional<QImage> image;
    if (auto* tile = tileAt(*selectedIndexPath); tile && !tile->loadedImage.isNull())
        image = tile->loadedImage;
    // The delegate says which side asked for the figure. It is a plain pointer, so the viewer has
    // to outlive its use here.
    if (delegate)
        delegate->setFigure(figure, delegate->figureForFront(), image);
    closePopup();
}

void FlashcardFigurePickerViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    selectFigure(context);
}

// One press both ticks the figure and adds it. Clicking the button in code takes the same route as
// the mouse, through bindButtons(). The key counts as handled even when nothing is ticked.
bool FlashcardFigurePickerViewController::onSpace(QWidget*, const toolkit::Context& context)
{
    selectFigure(context);
    if (selectedIndexPath)
        addButton->click();
    return true;
}

bool FlashcardFigurePickerViewController::onTab(QWidget*, const toolkit::Context&)
{
    return focusNextFigure();
}

bool FlashcardFigurePickerViewController::onBackTab(QWidget*, const toolkit::Context&)
{
    return focusPreviousFigure();
}

void FlashcardFigurePickerViewController::focusMe(QWidget*, const toolkit::Context& context, bool focused)
{
    // Losing focus does not clear the remembered figure, so the arrow keys carry on from there.
    if (!focused)
        return;
    const auto* path = std::any_cast<toolkit::IndexPath>(&context);
    // Ends the circle in which focusItem() sets the focus and the tile reports it back here.
    if (!path || !exists(*path) || focussedIndexPath == *path)
        return;
    focussedIndexPath = *path;
    focusItem();
}

// Not a plain getter: without a valid focus it moves to the very first figure and returns nothing,
// which callers take as the key press being used up. After configure(), with several figures in
// the first chapter, one press of Right focuses { 0, 0 } and the next goes on to { 0, 1 }.
std::optional<toolkit::IndexPath> FlashcardFigurePickerViewController::currentFocus()
{
    if (focussedIndexPath && exists(*focussedIndexPath))
        return focussedIndexPath;
    focussedIndexPath = toolkit::IndexPath { 0, 0 };
    scrollToTop();
    focusItem();
    return std::nullopt;
}

void FlashcardFigurePickerViewController::focusItem()
{
    if (!focussedIndexPath)
        return;
    auto* tile = tileAt(*focussedIndexPath);
    if (!tile)
        return;
    // Scrolls only as far as needed, keeping a margin of 20 above and below the tile.
    collectionView->ensureWidgetVisible(tile->view(), 0, int(spacing));
    // Keyboard focus takes effect only in the active window, so a visible window is activated
    // first.
    if (QWidget* window = tile->view()->window(); window && window->isVisible())
        window->activateWindow();
    if (!tile->figureButton->hasFocus())
        tile->figureButton->setFocus(Qt::TabFocusReason);
}

bool FlashcardFigurePickerViewController::moveFocus(const toolkit::IndexPath& path)
{
    // Stored before the focus moves, so that the tile's own report finds the path unchanged and
    // focusMe() returns at once.
    focussedIndexPath = path;
    focusItem();
    return true;
}

bool FlashcardFigurePickerViewController::focusNextFigure()
{
    const auto current = currentFocus();
    if (!current)
        return true;
    if (current->item + 1 < numberOfItems(current->section))
        return moveFocus({ current->section, current->item + 1 });
    // Chapters without figures are skipped. With 2, 0 and 3 figures, the step from { 0, 1 } goes
    // to { 2, 0 }.
    for (int s = current->section + 1; s < numberOfSections(); ++s)
        if (numberOfItems(s) > 0)
            return moveFocus({ s, 0 });
    // At the last figure the focus stays put, and false tells the caller that the key was not
    // used.
    return false;
}

bool FlashcardFigurePickerViewController::focusPreviousFigure()
{
    const auto current = currentFocus();
    if (!current)
        return true;
    if (current->item > 0)
        return moveFocus({ current->section, current->item - 1 });
    for (int s = current->section - 1; s >= 0; --s)
        if (numberOfItems(s) > 0)
            return moveFocus({ s, 0 });
    return false;
}

// Leaves the current chapter whatever the item: both { 0, 0 } and { 0, 3 } lead to { 1, 0 } when
// that chapter has figures.
bool FlashcardFigurePickerViewController::focusNextChapter()
{
    const auto current = currentFocus();
    if (!current)
        return true;
    for (int s = current->section + 1; s < numberOfSections(); ++s)
        if (numberOfItems(s) > 0)
            return moveFocus({ s, 0 });
    return false;
}

// Goes to the first figure of the nearest earlier chapter that has any, not to the start of the
// current one: { 2, 4 } leads to { 1, 0 }.
bool FlashcardFigurePickerViewController::focusPreviousChapter()
{
    const auto current = currentFocus();
    if (!current)
        return true;
    for (int s = current->section - 1; s >= 0; --s)
        if (numberOfItems(s) > 0)
            return moveFocus({ s, 0 });
    return false;
}

bool FlashcardFigurePickerViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a tile's view may report while it is taken apart.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Acts only on keys sent to a button; the same key reported by another watched object goes
        // on to the base class.
        if ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            && qobject_cast<toolkit::BasicButton*>(watched)) {
            switch (key) {
            case Qt::Key_Left:
                focusPreviousFigure();
                break;
            case Qt::Key_Right:
                focusNextFigure();
                break;
            case Qt::Key_Up:
                focusPreviousChapter();
                break;
            default:
                focusNextChapter();
                break;
            }
            // The arrow is swallowed even when the focus could not move, so the button never acts
            // on it.
            return true;
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

} // namespace flashcards
