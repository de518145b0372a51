/*
 * Filters key presses on the search field and on watched rows, and turns Down, Up and Escape into
 * focus moves or a close. The rows are asked for afresh at each move, so the walk follows the list
 * as it changes.
 */
#include "library/views/TypeAheadKeyboard.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace library {

TypeAheadKeyboard::TypeAheadKeyboard(
    QWidget* searchField, Rows visibleRows, std::function<bool()> close, QObject* parent)
    : QObject(parent)
    , field_(searchField)
    , rows_(std::move(visibleRows))
    , close_(std::move(close))
{
    if (field_)
        field_->installEventFilter(this);
}

void TypeAheadKeyboard::watch(QWidget* row)
{
    if (row)
        row->installEventFilter(this);
}

// Returns whether focus was moved, which eventFilter uses to swallow the key. A widget not among
// the visible rows counts as the field: Down goes to the first row, Up does nothing.
bool TypeAheadKeyboard::move(QWidget* from, int step)
{
    const auto rows = rows_ ? rows_() : std::vector<QWidget*>();
    if (rows.empty())
        return false;
    const auto at = std::find(rows.begin(), rows.end(), from);
    QWidget* target = nullptr;
    if (at == rows.end()) {
        // From the field: Down enters the list at its first row.
        if (step > 0)
            target = rows.front();
    } else {
        // With three rows, Up from index 0 gives -1 and goes to the field; Down from index 2 gives
        // 3 and stays put.
        const auto index = (at - rows.begin()) + step;
        if (index < 0)
            target = field_;
        else if (index < static_cast<std::ptrdiff_t>(rows.size()))
            target = rows[static_cast<std::size_t>(index)];
        else
            target = from; // the last row keeps the focus
    }
    if (!target)
        return false;
    target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TypeAheadKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Shortcuts with these modifiers pass through untouched; Shift doesn't count.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QObject::eventFilter(watched, event);
    const bool onField = widget == field_;
    switch (key->key()) {
    case Qt::Key_Down:
        return move(widget, 1);
    case Qt::Key_Up:
        return onField ? false : move(widget, -1);
    case Qt::Key_Escape:
        // In the field Escape is swallowed only if a list was open; otherwise the field still gets
        // it.
        if (onField)
            return close_ && close_();
        if (close_)
            close_();
        if (field_)
            field_->setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace library
