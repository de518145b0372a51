/*
 * Adapts the toolkit's table to a panel: row count, heights, views and selection changes come from
 * or go to the owner, and keys are offered to it before the base class. Row views are made from
 * factories registered by identifier, spare views first. Gaining or losing the keyboard focus
 * changes isFirstResponder, the ring on selectedItemView and the focus told to assistive
 * technology together. The owner is a plain pointer, so it must be reset or outlive the table's
 * calls to it.
 */
#include "reader/panels/PanelTableView.h"

#include "toolkit/views/KeyRouting.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "reader/panels/PanelRowSupport.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/ReusePool.h"

#include <QKeyEvent>

namespace panels {

PanelTableView::PanelTableView(QWidget* parent)
    : toolkit::TableView(parent)
{
}

void PanelTableView::registerRowView(const QString& identifier, RowViewFactory factory)
{
    factories_.insert(identifier, std::move(factory));
}

void PanelTableView::unregisterRowView(const QString& identifier)
{
    factories_.remove(identifier);
}

toolkit::PanelCellView* PanelTableView::makeViewWithIdentifier(const QString& identifier)
{
    const auto factory = factories_.find(identifier);
    // Without a registered factory the search ends here, before a spare view is looked for.
    if (factory == factories_.end())
        return nullptr;
    // A spare view of the kind first; a view of another class under the
    // identifier is no row view of the kind.
    if (QWidget* spare = makeView(identifier))
        return qobject_cast<toolkit::PanelCellView*>(spare);
    // Only a view that carries the identifier can be found again by makeView(), so a new one is
    // tagged before it is handed out.
    toolkit::PanelCellView* view = (*factory)();
    if (view)
        toolkit::setReuseIdentifier(view, identifier);
    return view;
}

int PanelTableView::rowCount() const
{
    return owner ? owner->numberOfRowsInTableView(const_cast<PanelTableView*>(this)) : 0;
}

QWidget* PanelTableView::viewForRow(int row)
{
    return owner ? owner->tableViewViewForRow(this, row) : nullptr;
}

double PanelTableView::heightOfRow(int row) const
{
    return owner ? owner->tableViewHeightOfRow(const_cast<PanelTableView*>(this), row) : 10;
}

void PanelTableView::selectionDidChange()
{
    if (owner)
        owner->tableViewSelectionDidChange(this, currentEventIsLeftMouseUp());
}

bool PanelTableView::becomeFirstResponder()
{
    // Set first, because showFocusOnSelectedRow() reads it.
    isFirstResponder = true;
    // The first row's view only gets the ring; the row itself is not selected, so selectedRow()
    // can still be negative afterwards.
    if (!selectedItemView && numberOfRows() > 0) {
        if (auto* first = qobject_cast<toolkit::PanelCellView*>(viewAtRow(0, false)))
            selectedItemView = first;
    }
    if (selectedItemView)
        toolkit::animateFocusRing(selectedItemView->layer(), true);
    showFocusOnSelectedRow();
    return true;
}

void PanelTableView::showFocusOnSelectedRow()
{
    // The table keeps the keys; a screen reader is told of the row that
    // shows the focus.
    platform::Accessibility::setShownFocus(this, isFirstResponder ? selectedItemView.data() : nullptr);
}

bool PanelTableView::resignFirstResponder()
{
    isFirstResponder = false;
    showFocusOnSelectedRow();
    if (selectedItemView && selectedItemView->layer()
        && platform::Accessibility::isFullKeyboardAccessEnabled()) {
        // The ring is cleared but selectedItemView stays, so the same row gets its ring back when
        // the focus returns.
        selectedItemView->layer()->setBorderColor(RowColors::ringOff);
        selectedItemView->layer()->setBorderWidth(0);
    }
    return true;
}

bool PanelTableView::event(QEvent* event)
{
    // Tab and Shift-Tab are the panel's keys, not Qt's focus chain.
    if (event->type() == QEvent::KeyPress && toolkit::isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyRelease && toolkit::isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return toolkit::TableView::event(event);
}

void PanelTableView::keyPressEvent(QKeyEvent* event)
{
    if (owner && owner->tableViewKeyDown(platform::KeyEvent::fromQt(*event))) {
        event->accept();
        // The key may have moved the selection, so the row told to the screen reader is renewed
        // after it.
        showFocusOnSelectedRow();
        return;
    }
    toolkit::TableView::keyPressEvent(event);
    showFocusOnSelectedRow();
}

void PanelTableView::keyReleaseEvent(QKeyEvent* event)
{
    // Shift let go before Tab: the Tab's key-up is still owed.
    if (toolkit::isModifierKey(*event)) {
        toolkit::TableView::keyReleaseEvent(event);
        return;
    }
    if (owner && owner->tableViewKeyUp(platform::KeyEvent::fromQt(*event))) {
        event->accept();
        showFocusOnSelectedRow();
        return;
    }
    toolkit::TableView::keyReleaseEvent(event);
}

void PanelTableView::focusInEvent(QFocusEvent* event)
{
    toolkit::TableView::focusInEvent(event);
    becomeFirstResponder();
}

void PanelTableView::focusOutEvent(QFocusEvent* event)
{
    toolkit::TableView::focusOutEvent(event);
    resignFirstResponder();
}

} // namespace panels
