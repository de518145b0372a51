#pragma once

// What a screen reader finds of the page view: its page widget as an
// accessible document whose text is the text shown (the page, or both pages
// of a spread), with a caret and the page's selection, and a notice each time
// the shown text changes (a page turn, a relayout). The page view tells its
// widget what is shown through a ShownText.

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace engine {

class PageCanvas;

// The text the page view shows, in offsets of that text.
class ShownText {
public:
    virtual ~ShownText() = default;
    // What identifies the shown text: another key, another text.
    virtual QString key() const = 0;
    virtual QString text() const = 0;
    // The selection within the shown text (start before end), if any.
    virtual std::optional<std::pair<int, int>> selection() const = 0;
    virtual void setSelection(int start, int end) = 0;
    virtual void clearSelection() = 0;
    // Where a character is, in the page widget's coordinates; empty when it
    // is not shown.
    virtual QRect characterRect(int offset) const = 0;
    // The character at a point of the page widget; -1 for none.
    virtual int offsetAt(const QPoint& point) const = 0;
};

// The page widget's accessible interface (made by the factory that
// installAccessibleFactory installs).
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageAccessible(PageCanvas* canvas);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    using QAccessibleWidget::text;

private:
    PageCanvas* canvas() const;
    QString shown() const;
};

// Makes PageAccessible the interface of every page widget (once).
void installAccessibleFactory();

// Posts a notice of the page to screen readers (QAccessible drops it while
// none listens); a watcher set for tests sees every one first.
void postPageNotice(QAccessibleEvent& event);
void setPageNoticeWatcherForTesting(std::function<void(QAccessibleEvent&)> watcher);

} // namespace engine
