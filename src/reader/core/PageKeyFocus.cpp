#include "reader/core/PageKeyFocus.h"

#include "toolkit/accessibility/FocusRingFrame.h"
#include "toolkit/buttons/BasicButton.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace reader {

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

PageKeyFocus::PageKeyFocus(QWidget* owner, QObject* parent)
    : QObject(parent)
    , owner_(owner)
{
    connect(qApp, &QApplication::focusChanged, this, &PageKeyFocus::focusChanged);
}

PageKeyFocus::~PageKeyFocus() = default;

QWidget* PageKeyFocus::keyWidget(QWidget* root)
{
    if (!root)
        return nullptr;
    if (root->focusPolicy() & Qt::TabFocus)
        return root;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && !child->isWindow())
            return child;
    }
    return root;
}

void PageKeyFocus::setPage(QWidget* pageRoot)
{
    QWidget* page = keyWidget(pageRoot);
    if (!page || page == page_)
        return;
    if (page_)
        page_->removeEventFilter(this);
    page_ = page;
    page_->installEventFilter(this);
    placeBeforeBars();
    if (!owner_)
        return;
    const bool hadFocus = owner_->hasFocus();
    owner_->setFocusProxy(page_);
    if (hadFocus)
        page_->setFocus(Qt::OtherFocusReason);
}

void PageKeyFocus::setArrowHandlers(KeyHandler down, KeyHandler up, std::function<bool()> forwardPageArrows)
{
    down_ = std::move(down);
    up_ = std::move(up);
    forwardPageArrows_ = std::move(forwardPageArrows);
}

void PageKeyFocus::adoptBar(QWidget* bar)
{
    if (!bar)
        return;
    if (std::find(bars_.begin(), bars_.end(), bar) == bars_.end())
        bars_.emplace_back(bar);
    for (QWidget* control : bar->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSlider*>(control))
            continue;
        // Tab reaches it; a click leaves the focus where it is.
        control->setFocusPolicy(Qt::TabFocus);
        // A plain bar button draws no focus: it gets the toolkit's ring.
        if (qobject_cast<QAbstractButton*>(control) && !qobject_cast<toolkit::BasicButton*>(control))
            toolkit::showFocusRingWhileFocused(control);
        control->removeEventFilter(this);
        control->installEventFilter(this);
    }
}

void PageKeyFocus::placeBeforeBars()
{
    // Tab goes from the page to the bars below it, Shift+Tab back: the
    // bars' controls follow the page in the order they have.
    if (!page_ || !owner_)
        return;
    std::vector<QWidget*> controls;
    for (QWidget* w = owner_->nextInFocusChain(); w && w != owner_; w = w->nextInFocusChain()) {
        if (w != page_ && inBar(w) && (w->focusPolicy() & Qt::TabFocus))
            controls.push_back(w);
    }
    QWidget* previous = page_;
    for (QWidget* control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

bool PageKeyFocus::inBar(const QWidget* widget) const
{
    if (!widget)
        return false;
    for (const auto& bar : bars_) {
        if (bar && (bar == widget || bar->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool PageKeyFocus::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isArrow(key->key()))
            return false;
        const bool onPage = watched == page_;
        const bool onButton = !onPage && qobject_cast<QAbstractButton*>(watched);
        if (!onButton && !(onPage && forwardPageArrows_ && forwardPageArrows_()))
            return false;
        const KeyHandler& handler = type == QEvent::KeyPress ? down_ : up_;
        if (type == QEvent::KeyRelease && key->isAutoRepeat())
            return true;
        if (handler && handler(key->key(), key->modifiers()))
            return true;
        // A bar button never walks the bar with the arrows.
        return onButton;
    }
    if (type == QEvent::MouseButtonRelease && watched != page_) {
        // After the click has done its work: a bar control that took the
        // focus gives it back to the page. A field or a popup that the click
        // focused keeps it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* focused = QApplication::focusWidget();
                if (!focused || (inBar(focused) && !qobject_cast<QLineEdit*>(focused)))
                    givePageTheFocus();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void PageKeyFocus::focusChanged(QWidget* old, QWidget* now)
{
    // Qt hands the focus of a control that goes disabled or hidden to the
    // next one in the chain (the page field after Next Page on the last
    // page); the page takes it instead.
    if (!old || !inBar(old) || now == page_)
        return;
    if (old->isEnabled() && old->isVisible())
        return;
    if (now && !inBar(now) && !(owner_ && owner_->isAncestorOf(now)))
        return;
    // After Qt has finished its own move.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWidget* focused = QApplication::focusWidget();
            if (!focused || inBar(focused))
                givePageTheFocus();
        },
        Qt::QueuedConnection);
}

void PageKeyFocus::givePageTheFocus()
{
    if (page_ && page_->isVisible() && page_->isEnabled() && !page_->hasFocus())
        page_->setFocus(Qt::OtherFocusReason);
}

} // namespace reader
