/*
 * Builds three views: a header with title, search field and figure count, a header for one
 * chapter's page with a back button, and a block with a chapter's title row above a grid of
 * figures. Widgets are created in loadView and filled by setup or configure, which call view()
 * first so that the widgets exist. Clicks and search events do not run the owner's callbacks
 * directly but queue them on the main thread, dropping them if the header is gone by then. In the
 * figure block a KRStack lays out the tiles and reports the height it needs; the block resizes
 * itself and passes the news on through onHeightChanged.
 */
#include "reader/figures/FiguresHeaders.h"

#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/text/ElidingLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

namespace figures {

namespace {

// The background comes from the Ground role, so it need not be white. A child QWidget does not
// paint its background by default, hence setAutoFillBackground. The page has no parent until
// setView receives it.
QWidget* whitePage()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    toolkit::setRoleColor(root, QPalette::Window, toolkit::ColorRole::Ground);
    return root;
}

// Text and background get the same Separator colour, so the one-pixel strip is solid however the
// style draws an HLine frame.
QFrame* line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFixedHeight(1);
    toolkit::setThemedStyleSheet(frame, QStringLiteral("color: {Separator}; background: {Separator};"));
    return frame;
}

// Leaves the button without an icon or tool tip; the setup of each header supplies them.
QPushButton* sortButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("filterButton"));
    button->setFlat(true);
    button->setFixedSize(28, 24);
    return button;
}

// Runs fn from the main queue instead of inside the signal that asked for it, so the button's or
// field's own handler has returned before a callback rebuilds or removes the header.
void later(QObject* owner, std::function<void()> fn)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset callback is
    // dropped here and callers may pass one.
    if (!fn)
        return;
    // Turns null when the owner is destroyed before the queue gets to fn. The lambdas passed in
    // capture the owner as a plain this and rely on this test.
    const QPointer<QObject> guard(owner);
    platform::mainAsync([guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

} // namespace

// ---- top header ---------------------------------------------------------------

HeaderForFigureChaptersViewController::HeaderForFigureChaptersViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// Makes the widgets and their connections but sets no title, placeholder or callbacks. A signal
// that arrives before setup finds empty callbacks, which are skipped.
void HeaderForFigureChaptersViewController::loadView()
{
    auto* root = whitePage();
    root->setFixedHeight(128);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(15, 12, 10, 0);
    column->setSpacing(8);
    headerLabel = new QLabel(root);
    headerLabel->setTextFormat(Qt::PlainText);
    headerLabel->setAutoFillBackground(true);
    column->addWidget(headerLabel);
    column->addWidget(line(root));
    auto* searchRow = new QHBoxLayout;
    searchField = new toolkit::FocusEventSearchField(root);
    searchField->setObjectName(QStringLiteral("figuresSearchField"));
    // The "×" beside the field clears it; the field shows no clear control of its own.
    searchField->setClearButtonEnabled(false);
    inFieldCancelSearchButton = new toolkit::BasicButton(root);
    inFieldCancelSearchButton->setObjectName(QStringLiteral("inFieldCancelSearchButton"));
    inFieldCancelSearchButton->setFlat(true);
    inFieldCancelSearchButton->setText(QStringLiteral("\u2715"));
    // Hidden while the field is empty; the methods below show it again from the field's current
    // text.
    inFieldCancelSearchButton->hide();
    cancelSearchButton = new toolkit::BasicButton(root);
    cancelSearchButton->setObjectName(QStringLiteral("cancelSearchButton"));
    cancelSearchButton->setFlat(true);
    cancelSearchButton->hide();
    searchRow->addWidget(searchField, 1);
    searchRow->addWidget(inFieldCancelSearchButton);
    searchRow->addWidget(cancelSearchButton);
    column->addLayout(searchRow);
    auto* actionRow = new QHBoxLayout;
    countLabel = new QLabel(QStringLiteral("..."), root);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setTextFormat(Qt::PlainText);
    filterButton = sortButton(root);
    actionRow->addWidget(countLabel, 1);
    actionRow->addWidget(filterButton);
    column->addLayout(actionRow);
    column->addWidget(line(root));
    setView(root);

    toolkit::setRoleColor(headerLabel, QPalette::Window, toolkit::ColorRole::Ground);

    // Typing takes the same path as gaining the focus, so the searchFocused callback is queued at
    // each text change too and must cope with being called many times during one search.
    connect(searchField, &toolkit::SearchField::textDidChange, this, [this] { searchDidFocus(); });
    connect(searchField, &toolkit::SearchField::searchAction, this, [this] { searchFieldAction(); });
    connect(cancelSearchButton, &QPushButton::clicked, this, [this] { cancelSearch(); });
    connect(inFieldCancelSearchButton, &QPushButton::clicked, this, [this] { cancelSearch(); });
    // The button is held in a QPointer because it is used only when the queued call runs.
    // filterMethod_ is read at that moment as well, so a callback replaced in between is the one
    // that runs.
    connect(filterButton, &QPushButton::clicked, this, [this] {
        const QPointer<QPushButton> button = filterButton;
        later([this, button] {
            if (filterMethod_ && button)
                filterMethod_(button);
        });
    });
}

// Hides the free function of the same name inside this class and names this header as the owner,
// so unqualified calls here are dropped once the header is destroyed.
void HeaderForFigureChaptersViewController::later(std::function<void()> fn)
{
    figures::later(this, std::move(fn));
}

// Can be called again to refresh the header: it replaces the callbacks and contents, while the
// connections belong to loadView and are not made a second time.
void HeaderForFigureChaptersViewController::setup(const QString& title, const QString& toolTip,
    const QString& placeholder, const QString& count, const QImage& filterImage, const QString& filterToolTip,
    std::function<void()> searchFocused, std::function<void(const QString&)> performSearch,
    std::function<void()> searchCanceled, std::function<void(QPushButton*)> filter)
{
    // Creates the widgets if they do not exist yet; the pointers used below are assigned in
    // loadView.
    view();
    searchFocusedMethod_ = std::move(searchFocused);
    performSearchMethod_ = std::move(performSearch);
    searchCanceledMethod_ = std::move(searchCanceled);
    filterMethod_ = std::move(filter);
    headerLabel->setText(title);
    styleLabel(headerLabel, toolkit::ColorRole::PanelText, systemFont(23));
    headerLabel->setToolTip(toolTip);
    headerLabel->setAccessibleDescription(toolTip);
    searchField->setPlaceholderText(placeholder);
    searchField->setAccessibleDescription(placeholder);
    // The action can therefore arrive while the user is still typing. searchFieldAction uses such
    // calls only to update the clear button.
    searchField->setSendsSearchStringImmediately(true);
    searchField->setSendsWholeSearchString(false);
    searchField->setMaximumRecents(10);
    searchField->setRecentsAutosaveName(recentsName);
    setCount(count);
    filterButton->setIcon(QPixmap::fromImage(filterImage));
    filterButton->setToolTip(filterToolTip);
    filterButton->setAccessibleName(filterToolTip);
    // Taken from the field's text rather than simply hidden, so a setup in the middle of a search
    // keeps the Cancel button.
    setCancelVisible(!searchField->stringValue().isEmpty());
    // Focus changes come back through onFocus. The reference is weak, so the field does not keep
    // its header alive.
    searchField->focusDelegate = toolkit::WeakRef<toolkit::FocusProtocol>(this);
    searchField->setSearchMenuTemplate(
        { { loc("Recent Searches"), 1000 }, { QString(), 1001 }, { loc("No Recent Searches"), 1003 },
            { QString(), std::nullopt, true }, { loc("Clear Recent Searches"), 1002 } });
    cancelSearchButton->setText(loc("Cancel"));
    cancelSearchButton->setFont(systemFont(14));
    inFieldCancelSearchButton->setToolTip(loc("Cancel Search"));
    inFieldCancelSearchButton->setAccessibleName(loc("Cancel Search"));
    inFieldCancelSearchButton->setVisible(!searchField->stringValue().isEmpty());
}

// Loads the view itself, so a count may arrive before the header has been shown or set up.
void HeaderForFigureChaptersViewController::setCount(const QString& count)
{
    view();
    countLabel->setText(count);
    styleLabel(countLabel, toolkit::ColorRole::Text, systemFont(13));
}

void HeaderForFigureChaptersViewController::searchFieldAction()
{
    inFieldCancelSearchButton->setVisible(!searchField->stringValue().isEmpty());
    // Only an action that ended the editing (Return) searches.
    if (searchField->isBeingEdited())
        return;
    // The text is read when the queued call runs, not when Return was pressed. An empty text is
    // passed on too, so the callback has to handle it.
    later([this] {
        if (performSearchMethod_)
            performSearchMethod_(searchField->stringValue());
    });
}

void HeaderForFigureChaptersViewController::onFocus(QWidget*, const toolkit::Context&)
{
    searchDidFocus();
}

void HeaderForFigureChaptersViewController::searchDidFocus()
{
    setCancelVisible(true);
    inFieldCancelSearchButton->setVisible(!searchField->stringValue().isEmpty());
    // Queues a copy of the callback as it is now; unlike with the filter button, a setup that
    // happens before the queue runs does not change which function is called.
    later(searchFocusedMethod_);
}

// Serves both the Cancel button and the "×" beside the field, so clearing the text also ends the
// search and gives up the focus.
void HeaderForFigureChaptersViewController::cancelSearch()
{
    searchField->setStringValue(QString());
    inFieldCancelSearchButton->hide();
    searchField->clearFocus();
    // Comes after the field is emptied: a text change leads to searchDidFocus, which shows Cancel,
    // so hiding it earlier could be undone.
    setCancelVisible(false);
    later(searchCanceledMethod_);
}

// Fills the field without queuing a search itself and leaves the Cancel button as it was; a caller
// that wants results starts the search separately.
void HeaderForFigureChaptersViewController::setSearchText(const QString& text)
{
    view();
    searchField->setStringValue(text);
    inFieldCancelSearchButton->setVisible(!text.isEmpty());
}

void HeaderForFigureChaptersViewController::setCancelVisible(bool visible)
{
    cancelSearchButton->setVisible(visible);
    searchFieldTrailingConstraint = visible ? 74 : 10;
}

// The conditions are tested after the delay of one second, not now, because in that time the
// header may have been destroyed, hidden or taken out of its window.
void HeaderForFigureChaptersViewController::focusSearchFieldLater()
{
    const QPointer<HeaderForFigureChaptersViewController> self(this);
    platform::focusAfterUnlessUserActs(1.0, [self] {
        if (self && self->searchField && self->view()->window() && self->view()->isVisible())
            self->searchField->setFocus(Qt::OtherFocusReason);
    });
}

// ---- chapter page header ---------------------------------------------------

HeaderForFiguresViewController::HeaderForFiguresViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// As in the top header, the widgets start without texts and callbacks. The height is fixed at 96,
// so a long chapter title has to be shortened within its row instead of wrapping.
void HeaderForFiguresViewController::loadView()
{
    auto* root = whitePage();
    root->setFixedHeight(96);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(10, 12, 10, 0);
    column->setSpacing(8);
    // The page title is itself the back button, flat and left-aligned so that it reads as a
    // heading.
    headerWithBackLabel = new toolkit::BasicButton(root);
    headerWithBackLabel->setObjectName(QStringLiteral("backButton"));
    headerWithBackLabel->setFlat(true);
    toolkit::setThemedStyleSheet(
        headerWithBackLabel, QStringLiteral("text-align: left; color: {PanelText}; background: {Ground};"));
    column->addWidget(headerWithBackLabel);
    column->addWidget(line(root));
    auto* row = new QHBoxLayout;
    chapterLabel = new toolkit::ElidingLabel(root);
    countLabel = new QLabel(root);
    countLabel->setTextFormat(Qt::PlainText);
    filterButton = sortButton(root);
    // Only the title stretches; the count and the sort button keep their own widths and the title
    // gives way.
    row->addWidget(chapterLabel, 1);
    row->addWidget(countLabel);
    row->addWidget(filterButton);
    column->addLayout(row);
    column->addWidget(line(root));
    setView(root);
    // Going back may destroy this page. If the user clicks twice quickly and the first callback
    // deletes the header, the second queued call finds its guard null and does nothing.
    connect(
        headerWithBackLabel, &QPushButton::clicked, this, [this] { figures::later(this, ascendMethod_); });
    connect(filterButton, &QPushButton::clicked, this, [this] {
        const QPointer<QPushButton> button = filterButton;
        figures::later(this, [this, button] {
            if (filterMethod_ && button)
                filterMethod_(button);
        });
    });
}

// The chapter's tool tip goes on the title and the count alike, so the full text can be read from
// either when the title is shortened.
void HeaderForFiguresViewController::setup(const QString& title, const QString& backToolTip,
    const QColor& tintColor, const QString& chapterTitle, const QString& chapterToolTip, const QString& count,
    const QImage& filterImage, const QString& filterToolTip, std::function<void()> ascendMethod,
    std::function<void(QPushButton*)> filterMethod)
{
    view();
    ascendMethod_ = std::move(ascendMethod);
    filterMethod_ = std::move(filterMethod);
    headerWithBackLabel->setText(title);
    headerWithBackLabel->setFont(systemFont(23));
    // The tint is painted into the icon here, so a later change of tint shows only after another
    // setup.
    headerWithBackLabel->setIcon(QPixmap::fromImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), tintColor)));
    headerWithBackLabel->setToolTip(backToolTip);
    headerWithBackLabel->setAccessibleDescription(backToolTip);
    chapterLabel->setText(chapterTitle);
    styleLabel(chapterLabel, toolkit::ColorRole::PanelText, systemFont(16, true));
    chapterLabel->setToolTip(chapterToolTip);
    chapterLabel->setAccessibleDescription(chapterToolTip);
    countLabel->setText(count);
    styleLabel(countLabel, toolkit::ColorRole::SecondaryText, systemFont(14));
    countLabel->setToolTip(chapterToolTip);
    filterButton->setIcon(QPixmap::fromImage(filterImage));
    filterButton->setToolTip(filterToolTip);
    filterButton->setAccessibleName(filterToolTip);
}

void HeaderForFiguresViewController::focusBackButtonLater()
{
    const QPointer<HeaderForFiguresViewController> self(this);
    // A user who has pressed a key or clicked since keeps the focus.
    platform::focusAfterUnlessUserActs(1.0, [self] {
        if (self && self->headerWithBackLabel && self->view()->window() && self->view()->isVisible())
            self->headerWithBackLabel->setFocus(Qt::OtherFocusReason);
    });
}

// ---- chapter figures -----------------------------------------------------------

ChapterFiguresViewController::ChapterFiguresViewController(bool scrolling, QObject* parent)
    : platform::ViewController(parent)
    , scrolling_(scrolling)
{
}

// scrolling_ chooses between two layouts. With it, the figures sit in a scroll area and the view
// keeps the size its container gives it; without it, they are placed directly in the view, which
// then grows with its figures.
void ChapterFiguresViewController::loadView()
{
    auto* root = whitePage();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QWidget(root);
    titleRow->setFixedHeight(int(headerHeight));
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(12, 0, 12, 0);
    // A long chapter title ends in "…" rather than being cut by the count.
    auto* title = new toolkit::ElidingLabel(titleRow);
    title->setElideMode(Qt::ElideRight);
    mainTextField = title;
    mainTextField->setTextFormat(Qt::PlainText);
    trailingTextField = new QLabel(titleRow);
    trailingTextField->setTextFormat(Qt::PlainText);
    row->addWidget(mainTextField, 1);
    row->addWidget(trailingTextField);
    column->addWidget(titleRow);
    bottomLine = line(root);
    column->addWidget(bottomLine);
    // Made without a parent; one of the two branches below gives it one, and that parent then
    // deletes it.
    itemsView = new QWidget;
    itemsView->setObjectName(QStringLiteral("figureItemsView"));
    if (scrolling_) {
        scrollView = new QScrollArea(root);
        scrollView->setFrameShape(QFrame::NoFrame);
        // The scroll area must not size the items view: its height comes from the stack through
        // applyHeights, and its width follows the viewport in eventFilter.
        scrollView->setWidgetResizable(false);
        scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollView->setWidget(itemsView);
        column->addWidget(scrollView, 1);
    } else {
        itemsView->setParent(root);
        column->addWidget(itemsView, 1);
    }
    setView(root);
}

void ChapterFiguresViewController::viewDidLoad()
{
    // Both stack callbacks hold this QPointer, so a call that comes after the controller is
    // destroyed does nothing. The first scrolls to y and ignores x; the second forwards the height
    // and ignores the width.
    const QPointer<ChapterFiguresViewController> self(this);
    krStack_ = popups::KRStack::create(
        itemsView, this, std::any(), popups::KRStack::LayoutMode::grid,
        [self](const std::any&, double, double y) {
            if (self && self->scrollView)
                self->scrollView->verticalScrollBar()->setValue(int(y));
        },
        [self](const std::any&, std::optional<double>, std::optional<double> height) {
            if (self)
                self->resized(height);
        });
    if (scrollView) {
        // A chapter of many figures makes views only for the rows in sight.
        krStack_->setOnlyItemsInSight(true);
        // Resizes of the viewport are watched as events, because QWidget has no signal for them.
        scrollView->viewport()->installEventFilter(this);
        connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateVisibleRect(); });
    }
    updateVisibleRect();
}

// Keeps the grid as wide as the viewport and then updates the visible part, in that order so that
// the stack hears of the new rectangle after the width is set. The event still goes on to the base
// class.
bool ChapterFiguresViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (scrollView && watched == scrollView->viewport() && event->type() == QEvent::Resize) {
        itemsView->resize(scrollView->viewport()->width(), itemsView->height());
        updateVisibleRect();
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Tells the stack which part of the items view is in sight, in that view's own coordinates. A
// viewport of 300 by 400 scrolled down by 250 gives the rectangle (0, 250, 300, 400), so tiles
// between 250 and 650 count as visible. Without a scroll view it is the whole items view, moved to
// start at (0, 0).
void ChapterFiguresViewController::updateVisibleRect()
{
    if (!krStack_)
        return;
    if (scrollView) {
        const QWidget* port = scrollView->viewport();
        krStack_->visibleRect().accept(
            QRectF(0, scrollView->verticalScrollBar()->value(), port->width(), port->height()));
    } else {
        krStack_->visibleRect().accept(QRectF(itemsView->geometry()).translated(-itemsView->pos()));
    }
}

// Widget heights are whole pixels, so a height of 240.6 becomes 240. Only the form without a
// scroll view fixes its outer height too, adding headerHeight for the title row; the scrolling
// form leaves that to its container.
void ChapterFiguresViewController::applyHeights()
{
    itemsView->setFixedHeight(int(itemsViewHeightConstraint));
    if (!scrollView)
        view()->setFixedHeight(int(itemsViewHeightConstraint + headerHeight));
}

void ChapterFiguresViewController::resized(std::optional<double> height)
{
    // A repeated height must end here: a new height changes the visible rectangle, which can make
    // the stack report its height again, and without this test the two could keep calling each
    // other.
    if (!height || *height == itemsViewHeightConstraint)
        return;
    itemsViewHeightConstraint = *height;
    applyHeights();
    // Needs the heights applied first, since it reads the size of the items view.
    if (!scrollView && krStack_)
        krStack_->visibleRect().accept(QRectF(0, 0, itemsView->width(), itemsView->height()));
    // Last, so that a container reading the view's height already gets the new one.
    if (onHeightChanged)
        onHeightChanged();
}

// Fills the title row first and then gives the stack its figures; calling it again replaces both.
void ChapterFiguresViewController::configure(const QString& title, const QString& toolTip,
    const QString& trailingText, std::any context, const FigureList& figures,
    popups::KRStackDataSource* dataSource, const QString& scrollAccessibilityLabel,
    const QString& scrollAccessibilityHelp)
{
    view();
    if (scrollView) {
        scrollView->setAccessibleName(scrollAccessibilityLabel);
        scrollView->setAccessibleDescription(scrollAccessibilityHelp);
    }
    mainTextField->setText(title);
    styleLabel(mainTextField, toolkit::ColorRole::PanelText, systemFont(16, true));
    mainTextField->setToolTip(toolTip);
    trailingTextField->setText(trailingText);
    styleLabel(trailingTextField, toolkit::ColorRole::SecondaryText, systemFont(16));
    trailingTextField->setToolTip(toolTip);
    // A starting height until the stack reports the real one. A report equal to it changes
    // nothing, and onHeightChanged is then not called.
    itemsViewHeightConstraint = itemsHeight;
    applyHeights();
    if (!krStack_)
        return;
    // Before the first layout the viewport can still have a small default width, so the larger
    // value wins: a viewport of 98 in a view of 320 gives 320, and the grid is not laid out for a
    // narrow column.
    if (scrollView)
        itemsView->resize(
            std::max(scrollView->viewport()->width(), int(view()->width())), itemsView->height());
    else
        itemsView->resize(view()->width(), itemsView->height());
    // Each std::any holds a copy of a list element in the element type of FigureList; the data
    // source must cast back to exactly that type. An empty list is passed on as well.
    std::vector<std::any> items(figures.begin(), figures.end());
    QRectF visible;
    if (scrollView) {
        const QWidget* port = scrollView->viewport();
        visible = QRectF(0, scrollView->verticalScrollBar()->value(), port->width(), port->height());
    } else {
        visible = QRectF(0, 0, itemsView->width(), itemsView->height());
    }
    krStack_->setItems(items, context, dataSource, visible);
    // Without a scroll view there is no scroll bar or viewport event to update the rectangle
    // later, so it is set here directly.
    if (!scrollView)
        krStack_->visibleRect().accept(visible);
}

} // namespace figures
