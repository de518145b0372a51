#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace reader {

// Keeps a book tab's keys with its page. The page takes the keyboard focus
// for the tab (and stays in the Tab order); the buttons and the slider of the
// reader's bars are reached by Tab but a click on one leaves the focus on the
// page, arrow keys on a focused bar button turn pages instead of walking the
// bar, and a bar control that goes disabled or hidden while focused hands the
// focus back to the page rather than to the next field. A text field keeps
// the focus the user gave it.
class PageKeyFocus : public QObject {
    Q_OBJECT
public:
    // Turns a page for an arrow key; true when the key was taken.
    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    // owner: the tab's root view, whose focus goes to the page.
    explicit PageKeyFocus(QWidget* owner, QObject* parent = nullptr);
    ~PageKeyFocus() override;

    // The page view's root; its focusable widget becomes the page. Arrow
    // keys on the page go to the handlers while forwardPageArrows answers
    // true (the page's own handling applies otherwise).
    void setPage(QWidget* pageRoot);
    void setArrowHandlers(KeyHandler down, KeyHandler up, std::function<bool()> forwardPageArrows);
    // Applies the bar rules to the buttons and sliders inside a bar; again
    // after the bar gained controls.
    void adoptBar(QWidget* bar);

    // The widget that takes the tab's keys; none before the page is set.
    QWidget* page() const { return page_; }
    // The focusable widget of a page view's root (the root itself, or its
    // first descendant that takes Tab focus).
    static QWidget* keyWidget(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inBar(const QWidget* widget) const;
    void placeBeforeBars();
    void focusChanged(QWidget* old, QWidget* now);
    void givePageTheFocus();

    QPointer<QWidget> owner_;
    QPointer<QWidget> page_;
    std::vector<QPointer<QWidget>> bars_;
    KeyHandler down_;
    KeyHandler up_;
    std::function<bool()> forwardPageArrows_;
};

} // namespace reader
