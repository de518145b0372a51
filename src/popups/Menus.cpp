/*
 * Builds two list panels for popups: one stacks button rows and reports the chosen index, the
 * other is a table of check-box rows and reports the chosen string. In both, setup() first forces
 * the view to load, then stores the data and a weak delegate, fills in the rows and sizes the
 * panel to their number, up to a limit. Each row carries its index as a context, and a click turns
 * that back into an index and passes it on only while the delegate is alive. Neither panel closes
 * itself after a choice.
 */
#include "popups/Menus.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/popover/Popover.h"
#include "popups/Bindings.h"
#include "popups/ButtonRows.h"
#include "popups/RowSupport.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

namespace popups {

namespace {

constexpr double menuRowHeight = SingleButtonViewController::defaultButtonHeight + 1;
constexpr double menuWidth
    = SingleButtonViewController::defaultButtonWidth + 2 * SimpleMenuViewController::rowLeading;

toolkit::AttributedString stripText(const QString& text, const QColor& color)
{
    toolkit::AttributedString attributed { text, {} };
    attributed.attributes.font = toolkit::systemFont14();
    attributed.attributes.foregroundColor = color;
    return attributed;
}

} // namespace

SimpleMenuViewController::SimpleMenuViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void SimpleMenuViewController::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setAcceptsFirst(false);
    theView_->setUseBasicFocusMe(false);
    titleView_ = new toolkit::ColorView(theView_);
    titleLabel_ = new QLabel(titleView_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setContentsMargins(int(rowLeading), 0, 8, 0);
    contentView_ = new QWidget(theView_);
    setView(theView_);
    // Comes after all the child widgets exist, because layoutPanel() uses them unchecked. Zero
    // rows gives a list one row high until setup() knows the real number.
    layoutPanel(0);
}

void SimpleMenuViewController::viewDidLoad()
{
    theView_->setBackgroundColor(RowColors::white);
    theView_->setWantsLayer(true);
    theView_->layer()->setCornerRadius(6);
    theView_->layer()->setBackgroundColor(RowColors::white);
    titleView_->setWantsLayer(true);
    titleView_->layer()->setBackgroundColor(RowColors::popupGrey);
}

void SimpleMenuViewController::layoutPanel(int rows)
{
    // An empty list still gets the height of one row and a long one stops at ten: 0 items count as
    // 1, 3 as 3 and 25 as 10.
    const int listHeight = int(menuRowHeight * std::clamp(rows, 1, visibleRows));
    theView_->resize(int(menuWidth), int(titleHeight_) + listHeight);
    titleView_->setGeometry(0, 0, int(menuWidth), int(titleHeight_));
    titleLabel_->setGeometry(titleView_->rect());
    contentView_->setGeometry(0, int(titleHeight_), int(menuWidth), listHeight);
}

void SimpleMenuViewController::setup(const QColor& highlightColor,
    toolkit::WeakRef<RowSelectedProtocol> rowSelectedDelegate, const std::optional<QString>& title,
    const QStringList& items, const std::optional<QString>& header, const QString& accessibilityLabel,
    const QString& accessibilityHelp)
{
    // Loads the view if needed; the title and content widgets used below are null until loadView()
    // has run.
    view();
    buttonHightlightColor_ = highlightColor;
    rowSelectedDelegate_ = std::move(rowSelectedDelegate);

    // The old stack is deleted only after the new one is in place, and then through the event
    // loop. A row of the old stack may therefore still be on the call stack when setup() runs
    // again.
    StackViewController* previous = contentViewController_;
    auto* stack = StackViewController::instantiate(accessibilityLabel, accessibilityHelp);
    stack->setParent(this);
    contentViewController_ = stack;
    embed(stack, contentView_);
    if (previous)
        previous->deleteLater();

    // The title wins when both texts are given; the header differs only in its colours. A present
    // but empty string still shows the strip, since only the optional itself is tested.
    if (title) {
        titleView_->layer()->setBackgroundColor(RowColors::white);
        titleHeight_ = titleStripHeight;
        titleView_->show();
        setAttributedText(titleLabel_, stripText(*title, RowColors::placeholderGrey));
    } else if (header) {
        titleView_->layer()->setBackgroundColor(RowColors::popupGrey);
        titleHeight_ = titleStripHeight;
        titleView_->show();
        setAttributedText(titleLabel_, stripText(*header, RowColors::headerText));
    } else {
        titleHeight_ = 0;
        titleView_->hide();
    }

    // The closures are handed to the rows, so they hold the menu weakly and do nothing once it is
    // gone.
    QPointer<SimpleMenuViewController> weakMenu(this);
    const auto rowActionClosure = [weakMenu](const toolkit::Context& context) {
        if (!weakMenu)
            return;
        const auto index = intContext(context);
        // The delegate is looked up at click time, so the rows use whichever one the latest
        // setup() stored.
        auto delegate = weakMenu->rowSelectedDelegate_.lock();
        if (index && delegate)
            delegate->rowSelected(*index);
    };
    for (int i = 0; i < items.size(); ++i) {
        auto* row = instantiateController<SingleButtonViewController>("Panels", "SingleButtonViewController");
        row->view();
        QPointer<SingleButtonViewController> weakRow(row);
        // When a row takes the focus, the list scrolls to it, so keyboard users can reach rows
        // beyond the visible ones. The row is held weakly because its own closure must not depend
        // on it still existing.
        const auto rowFocusClosure = [weakMenu, weakRow] {
            if (weakMenu && weakRow && weakMenu->contentViewController_)
                weakMenu->contentViewController_->scrollToItem(weakRow);
        };
        // The loop index i goes in as the row's context and comes back through rowActionClosure,
        // so the delegate's index matches the position in items.
        row->setup(items.at(i), RowColors::black, buttonHightlightColor_, toolkit::systemFont14(), i,
            rowLeading, false, std::nullopt, rowActionClosure, rowFocusClosure);
        stack->addItem(row);
    }
    // Must follow the title branch, which sets titleHeight_. Three items under a title make a
    // panel of 25 plus three row heights.
    layoutPanel(int(items.size()));
}

void SimpleMenuViewController::focusFirstItemLater()
{
    if (!contentViewController_ || contentViewController_->itemVCs().isEmpty())
        return;
    auto* first = qobject_cast<SingleButtonViewController*>(contentViewController_->itemVCs().first().data());
    if (!first)
        return;
    // The focus request waits for a later turn of the main loop, and the row may be deleted by
    // then, for instance by another setup(); hence the weak pointer.
    platform::mainAsync([row = QPointer<SingleButtonViewController>(first)] {
        if (row)
            row->focusButtonLater();
    });
}

// ---------------------------------------------------------------------------

PageTableView::PageTableView(PopupMenuViewController* owner, QWidget* parent)
    : toolkit::TableView(parent)
    , owner_(owner)
{
}

int PageTableView::rowCount() const
{
    return int(owner_->pageStrings_.size());
}

QWidget* PageTableView::viewForRow(int row)
{
    return owner_->makeRow(row);
}

double PageTableView::heightOfRow(int) const
{
    return PopupMenuViewController::rowHeight;
}

void PageTableView::selectionDidChange()
{
    // No row ever stays selected.
    deselectAll();
}

PopupMenuViewController::PopupMenuViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

PopupMenuViewController::~PopupMenuViewController()
{
    // The table reads its rows through a plain owner_ pointer, so the view has to go while this
    // object's members still exist.
    deleteViewFirst(this);
}

void PopupMenuViewController::loadView()
{
    mainView_ = new toolkit::ArrowColorView;
    pageTable_ = new PageTableView(this, mainView_);
    pageTable_->setFrameShape(QFrame::NoFrame);
    setView(mainView_);
    layoutPanel();
}

void PopupMenuViewController::viewDidLoad()
{
    mainView_->setColorArrow(true);
    mainView_->setArrowColor(RowColors::hintBackground);
    mainView_->setProperty(platform::Popover::arrowColorProperty, RowColors::hintBackground);
    mainView_->setBackgroundColor(RowColors::white);
    mainView_->setWantsLayer(true);
    mainView_->layer()->setBackgroundColor(RowColors::white);
    auto* alpha = new QGraphicsOpacityEffect(mainView_);
    alpha->setOpacity(0.8);
    mainView_->setGraphicsEffect(alpha);
    pageTable_->setBackgroundColor(RowColors::white);
    pageTable_->setSelectionHighlightStyle(-1);
    // When setup() triggers the loading, the strings are not stored yet and the table starts
    // empty; setup() reloads it afterwards.
    pageTable_->reloadData();
}

void PopupMenuViewController::layoutPanel()
{
    pageTable_->setGeometry(0, 0, int(panelWidth), int(listHeight_));
    mainView_->resize(int(panelWidth), int(listHeight_));
}

QWidget* PopupMenuViewController::makeRow(int row)
{
    // Row numbers outside the current strings produce no cell.
    if (row < 0 || row >= pageStrings_.size())
        return nullptr;
    auto* cell = new toolkit::CheckboxCellView;
    platform::Accessibility::setRole(cell, platform::AccessibilityRole::CheckBox);
    // Only the row equal to currentPage_ is checked, so a current page outside the list leaves
    // every row unchecked. The row number travels as the context that onSingleClick() reads back.
    cell->setup(pageStrings_.at(row), row == currentPage_, pageStrings_.at(row),
        toolkit::WeakRef<toolkit::MouseClickProtocol>(this), toolkit::Context(row));
    return cell;
}

void PopupMenuViewController::setup(
    const QStringList& pageStrings, int currentPage, toolkit::WeakRef<GoToPageProtocol> delegate)
{
    view();
    delegate_ = std::move(delegate);
    pageStrings_ = pageStrings;
    currentPage_ = currentPage;
    // With no strings the height stays as it was, one row at first. Otherwise the rows decide up
    // to the limit: 14 rows give 448, while 15 would need 480 and get 449, with the rest reached
    // by scrolling.
    if (!pageStrings_.isEmpty()) {
        const double height = rowHeight * double(pageStrings_.size());
        listHeight_ = height < 450 ? height : maximumListHeight;
    }
    layoutPanel();
    // The reload needs the new strings and current page, and scrolling needs the reloaded rows, so
    // this order matters.
    pageTable_->reloadData();
    pageTable_->scrollRowToVisible(currentPage_);
}

void PopupMenuViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    // The index was fixed when the cell was made, so it is checked against the strings held now. A
    // click without a usable index or a live delegate is dropped.
    const auto index = intContext(context);
    auto delegate = delegate_.lock();
    if (!index || *index < 0 || *index >= pageStrings_.size() || !delegate)
        return;
    delegate->goToPage(pageStrings_.at(*index));
}

} // namespace popups
