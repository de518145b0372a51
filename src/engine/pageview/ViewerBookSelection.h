#pragma once

// The selection of the reflowable page (in one chapter's document, as
// document positions), the press and drag that make it, and the menu
// location the reader shows its popover at.

#include "engine/pageview/KRBookReaderDelegate.h"
#include "engine/pageview/ViewerBookMarks.h"
#include "platform/MainClock.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <memory>

// The menu location of a selection, highlight or image.
class ViewerBookMenuLocation : public KRPopupMenuLocation {
public:
    ViewerBookMenuLocation(QRect rect, QWidget* view)
        : rect_(rect)
        , view_(view)
    {
    }
    QRect rect() const override { return rect_; }
    QWidget* view() const override { return view_; }
    bool mayMove() const override { return visible_; }
    void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
        std::weak_ptr<KRMenuInteractionDelegate> weak = delegate_;
        const QRect r = rect_;
        platform::mainAsync([weak, r] {
            if (auto d = weak.lock())
                d->showMenu(r.x(), r.y(), r.width(), r.height());
        });
    }
    void release() override { delegate_.reset(); }

    void hide()
    {
        if (auto d = delegate_.lock())
            d->hideMenuForInteraction();
    }
    void moveTo(QRect rect)
    {
        rect_ = rect;
        if (auto d = delegate_.lock())
            d->showMenu(rect.x(), rect.y(), rect.width(), rect.height());
    }
    void dismiss()
    {
        visible_ = false;
        if (auto d = delegate_.lock())
            d->dismissMenu();
        delegate_.reset();
    }

private:
    QRect rect_;
    QPointer<QWidget> view_;
    std::weak_ptr<KRMenuInteractionDelegate> delegate_;
    bool visible_ = true;
};

class ViewerBookSelection {
public:
    // A point of the page in its chapter's layout.
    struct Hit {
        bool valid = false;
        int spine = 0;
        int position = 0;
        QPointF layoutPoint;
        int slot = 0;
    };

    int spine() const { return spine_; }
    // Whether a chapter's text is selected (any chapter: -1).
    bool active() const { return spine_ >= 0; }
    bool holdsText() const { return spine_ >= 0 && anchor_ != position_; }
    bool holdsTextIn(int spine) const { return spine_ == spine && anchor_ != position_; }
    int from() const { return std::min(anchor_, position_); }
    int to() const { return std::max(anchor_, position_); }
    ViewerBookMarks::Selection shown() const { return { spine_, anchor_, position_ }; }

    void select(int spine, int anchor, int position)
    {
        spine_ = spine;
        anchor_ = anchor;
        position_ = position;
    }
    void extendTo(int position) { position_ = position; }
    // Nothing selected, the menu gone; whether text was.
    bool clear()
    {
        const bool had = holdsText();
        spine_ = -1;
        anchor_ = position_ = 0;
        dismissMenu();
        return had;
    }

    // A left press on the page: a drag may select from it; the menu hides
    // meanwhile.
    void press(const QPoint& point, const Hit& hit)
    {
        pressing_ = true;
        dragged_ = false;
        pressPoint_ = point;
        pressHit_ = hit;
        if (menu_)
            menu_->hide();
    }
    bool pressing() const { return pressing_; }
    const QPoint& pressPoint() const { return pressPoint_; }
    const Hit& pressHit() const { return pressHit_; }
    bool dragged() const { return dragged_; }
    void startDrag() { dragged_ = true; }
    // The press ends; whether it dragged.
    bool endPress()
    {
        pressing_ = false;
        return std::exchange(dragged_, false);
    }

    // The menu location of the finished selection, which replaces the last.
    const std::shared_ptr<ViewerBookMenuLocation>& menu() const { return menu_; }
    std::shared_ptr<ViewerBookMenuLocation> newMenu(QRect rect, QWidget* view)
    {
        if (menu_)
            menu_->dismiss();
        menu_ = std::make_shared<ViewerBookMenuLocation>(rect, view);
        return menu_;
    }
    void dismissMenu()
    {
        if (menu_) {
            menu_->dismiss();
            menu_.reset();
        }
    }

private:
    int spine_ = -1;
    int anchor_ = 0;
    int position_ = 0;
    bool pressing_ = false;
    bool dragged_ = false;
    QPoint pressPoint_;
    Hit pressHit_;
    std::shared_ptr<ViewerBookMenuLocation> menu_;
};
