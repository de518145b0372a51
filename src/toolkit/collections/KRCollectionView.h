#pragma once

#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/collections/CollectionView.h"
#include "toolkit/collections/HomeScreenStrips.h"
#include "toolkit/views/ClickTiming.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/Protocols.h"

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

namespace toolkit {

// The key delegate of the keyboard-navigable collection views. The Boolean
// answers tell whether the delegate moved its focus; the views ignore them.
class KRCollectionViewProtocol {
public:
    virtual ~KRCollectionViewProtocol() = default;
    virtual bool onPrevious() = 0;
    virtual bool onNext() = 0;
    virtual bool onUpArrow() = 0;
    virtual bool onDownArrow() = 0;
    virtual void onActivate() = 0;
    virtual void onFocusChanged(bool focused) = 0;
    virtual void onItemClicked(const Context& context) = 0;
};

// One focusable element of an item.
struct KRCollectionViewResponders {
    QPointer<QWidget> view;
    // Run when the element is activated (Return, Space).
    std::function<void()> actionMethod;
    // Told true when the element becomes current, false when the focus moves
    // away from it or the item's focus is cleared.
    std::function<void(bool)> focusMethod;
};

// The base of the application's collection items (book cards and the
// others): the item's focusable elements in Tab order and which one is
// current. A click reaches the key delegate 0.5 s after the button went up;
// a double click reaches it once, at once.
class KRCollectionViewItem : public QWidget, public ReusableView {
    Q_OBJECT
public:
    explicit KRCollectionViewItem(QWidget* parent = nullptr);

    WeakRef<KRCollectionViewProtocol> keyDelegate;
    Context context;
    std::optional<int> currentResponder;

    const std::optional<std::vector<KRCollectionViewResponders>>& itemsResponders() const
    {
        return itemsResponders_;
    }
    // Every change of the elements clears the current one.
    void setItemsResponders(std::optional<std::vector<KRCollectionViewResponders>> responders);
    bool hasResponders() const { return itemsResponders_ && !itemsResponders_->empty(); }

    bool focusRing() const { return focusRing_; }
    // The item draws the ring around itself (full keyboard access);
    // subclasses may draw their own instead. A ring goes off by itself when
    // the keyboard focus moves out of the item to a view other than its
    // collection view: only the view that has the focus shows one.
    virtual void setFocusRing(bool on);

    // Tells the key delegate about a click with the item's context.
    virtual void takeAction();
    // Forgets the delegate, the context and the elements (the ring stays).
    void prepareForReuse() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void focusMoved(QWidget* now);
    // Takes the focused look off the elements the walk gave it to.
    void resignElements();
    std::optional<std::vector<KRCollectionViewResponders>> itemsResponders_;
    bool focusRing_ = false;
    QMetaObject::Connection focusWatch_;
};

// A collection view with border and background colours on its layer and
// mouse-tracking forwarding.
class TrackingCollectionView : public CollectionView, public LayerBacked {
    Q_OBJECT
public:
    explicit TrackingCollectionView(QWidget* parent = nullptr);

    QColor borderColor;
    QColor backgroundColor;

    void setWantsLayer(bool wants);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
};

// A collection view walked from the keyboard: it keeps the focus itself,
// one item is selected and one of its elements current. Tab and Shift-Tab
// walk the elements, then the items, then leave for the window's next or
// previous key view; Return and Space run the current element's action. A
// key delegate takes over every key instead.
class KRCollectionView : public TrackingCollectionView, public RotorItemProtocol {
    Q_OBJECT
public:
    explicit KRCollectionView(QWidget* parent = nullptr);

    WeakRef<KRCollectionViewProtocol> keyDelegate;

    virtual void clearFocus(const IndexPathSet& indexPaths);
    virtual void focusItem(const IndexPathSet& indexPaths);
    virtual void resignItemResponders();
    virtual void focus(KRCollectionViewItem* item, bool fromStart);
    virtual std::optional<int> selectedItemIndex() const;
    virtual void focusNextItem();
    virtual void focusPreviousItem();
    virtual void activateCurrentResponder();

    QString rotorTitle() const override { return accessibilityLabelOrEmpty(this); }
    QWidget* rotorCell() const override { return nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Tells assistive technology which item (or element of it) shows the
    // focus; none gives it back to the collection view.
    void showFocusOn(KRCollectionViewItem* item);
    KRCollectionViewItem* itemAt(int index) const;
    void selectOnly(int index);
    void leave(bool forwards);
    void ringOffSelected();
    // Makes another element of the item current (the old one hears false).
    void moveCurrentElement(KRCollectionViewItem* item, int from, int to);
    // Tab (forwards) and Shift-Tab without a key delegate.
    void stepFocus(bool forwards);
    bool activateKeyDown_ = false;
};

// A plain collection view that hands Tab and the arrow keys to a key
// delegate.
class KeyboardNavCollectionView : public CollectionView {
    Q_OBJECT
public:
    explicit KeyboardNavCollectionView(QWidget* parent = nullptr);

    WeakRef<KRCollectionViewProtocol> keyDelegate;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace toolkit
