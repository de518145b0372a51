/*
 * Answers a screen reader's questions about the page widget by asking the canvas for its ShownText
 * at each call, so no copy of the text is kept here that could go stale. Selections go through to
 * that source, while the caret lives in the canvas. Without a source the text is empty and there
 * is no selection. Notices travel the other way: the canvas hands its events to postPageNotice,
 * which passes them to Qt. The factory must be installed before Qt first makes an interface for a
 * canvas.
 */
#include "engine/pageview/PageAccessibility.h"

#include "engine/pageview/PageCanvas.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/AccessibilityRole.h"

#include <QAccessible>

#include <algorithm>

namespace engine {

PageAccessible::PageAccessible(PageCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::Document)
{
}

PageCanvas* PageAccessible::canvas() const
{
    // The cast holds because the constructor accepts nothing but a PageCanvas.
    return static_cast<PageCanvas*>(widget());
}

QString PageAccessible::shown() const
{
    const ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    return source ? source->text() : QString();
}

QAccessible::Role PageAccessible::role() const
{
    // A role the reader set on the page (and saves and restores) wins.
    if (platform::Accessibility::hasRole(widget()))
        return platform::qtAccessibleRole(platform::Accessibility::role(widget()));
    return QAccessible::Document;
}

QAccessible::State PageAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    // A page marked as no element, or given the role None, is reported invisible.
    if (!platform::Accessibility::isElement(widget())
        || (platform::Accessibility::hasRole(widget())
            && platform::Accessibility::role(widget()) == platform::AccessibilityRole::None))
        s.invisible = true;
    return s;
}

void* PageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the exact base matters: the caller gets a void pointer, and with two base
    // classes the text interface does not start where this object starts.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void PageAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    if (selectionIndex != 0 || !source)
        return;
    if (const auto range = source->selection()) {
        *startOffset = range->first;
        *endOffset = range->second;
    }
}

int PageAccessible::selectionCount() const
{
    const ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    return source && source->selection() ? 1 : 0;
}

void PageAccessible::addSelection(int startOffset, int endOffset)
{
    // The page has at most one selection, so adding one replaces the one there.
    setSelection(0, startOffset, endOffset);
}

void PageAccessible::removeSelection(int selectionIndex)
{
    ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    if (selectionIndex == 0 && source)
        source->clearSelection();
}

void PageAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    if (selectionIndex != 0 || !source)
        return;
    const int count = static_cast<int>(source->text().size());
    // Offsets may come reversed or out of range. With 100 characters, 120 to 40 selects 40 to 100
    // and puts the caret at 40, the end the caller named last. An empty range clears the selection
    // and leaves the caret alone.
    const int from = std::clamp(std::min(startOffset, endOffset), 0, count);
    const int to = std::clamp(std::max(startOffset, endOffset), 0, count);
    if (from == to) {
        source->clearSelection();
        return;
    }
    source->setSelection(from, to);
    canvas()->setCaret(endOffset >= startOffset ? to : from);
}

int PageAccessible::cursorPosition() const
{
    // The canvas stores its caret unchecked, and the text can become shorter before noteShownText
    // resets it, hence the clamp on reading.
    return canvas() ? std::clamp(canvas()->caret(), 0, characterCount()) : 0;
}

void PageAccessible::setCursorPosition(int position)
{
    if (canvas())
        canvas()->setCaret(std::clamp(position, 0, characterCount()));
}

QString PageAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shown();
    const int from = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // A negative end means the end of the text. With 10 characters, 4 to -1 gives the last six,
    // and 8 to 3 gives nothing, as the end is never taken before the start.
    const int to = endOffset < 0 ? static_cast<int>(all.size())
                                 : std::clamp(endOffset, from, static_cast<int>(all.size()));
    return all.mid(from, to - from);
}

int PageAccessible::characterCount() const
{
    return static_cast<int>(shown().size());
}

QRect PageAccessible::characterRect(int offset) const
{
    const ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    if (!source || offset < 0 || offset >= characterCount())
        return {};
    // The source answers in widget coordinates, but accessibility clients expect screen
    // coordinates; an empty rectangle stays empty and is not moved.
    const QRect local = source->characterRect(offset);
    if (local.isEmpty())
        return {};
    return QRect(canvas()->mapToGlobal(local.topLeft()), local.size());
}

int PageAccessible::offsetAtPoint(const QPoint& point) const
{
    const ShownText* source = canvas() ? canvas()->shownText() : nullptr;
    return source ? source->offsetAt(canvas()->mapFromGlobal(point)) : -1;
}

void PageAccessible::scrollToSubstring(int, int)
{
    // The page shows all of its text.
}

QString PageAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

namespace {

std::function<void(QAccessibleEvent&)>& noticeWatcher()
{
    // A static inside a function is made at first use, so it exists whenever a notice or a test
    // reaches for it.
    static std::function<void(QAccessibleEvent&)> watcher;
    return watcher;
}

QAccessibleInterface* pageFactory(const QString&, QObject* object)
{
    if (auto* canvas = qobject_cast<PageCanvas*>(object))
        return new PageAccessible(canvas);
    return nullptr;
}

} // namespace

void postPageNotice(QAccessibleEvent& event)
{
    if (noticeWatcher())
        noticeWatcher()(event);
    QAccessible::updateAccessibility(&event);
}

void setPageNoticeWatcherForTesting(std::function<void(QAccessibleEvent&)> watcher)
{
    noticeWatcher() = std::move(watcher);
}

void installAccessibleFactory()
{
    // The static's initialiser runs once, however many canvases are constructed.
    static const bool installed = [] {
        QAccessible::installFactory(pageFactory);
        return true;
    }();
    (void)installed;
}

} // namespace engine
