/*
 * Draws one tab of the tab bar and passes its clicks to the window manager. The controller builds
 * two buttons, a body that fills the tab and a close cross lying over it, and keeps the title,
 * image and selected state that are pushed into them. layout() has to run when the tab's size
 * changes, since it places the cross and decides whether title and cross fit. Clicks go through a
 * weak pointer to the window manager and do nothing once that is gone.
 */
#include "windows/TabButtons.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "windows/WindowManager.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace windows {
namespace {

const QColor kSelectedBorder("#CECECE");
const QColor kSelectedFill("#F6F6F6");
const QColor kDivider("#AAAAAA");
const QColor kTitle("#525252");

} // namespace

TabBarButton::TabBarButton(QWidget* parent)
    : toolkit::BasicButton(parent)
{
    setFlat(true);
}

void TabBarButton::setDrawDivider(bool draw)
{
    if (draw == drawDivider_)
        return;
    drawDivider_ = draw;
    update();
}

void TabBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = rect();
    if (isChecked()) {
        painter.fillRect(r, kSelectedBorder);
        // Qt's y grows downwards: the open edge is the top one.
        painter.fillRect(r.adjusted(1, 1, -1, 0), kSelectedFill);
    } else if (drawDivider_) {
        // The divider stands on the leading edge: left normally, right in right-to-left layouts.
        // In a tab 28 high it runs from y = 3 for 20 pixels and ends 5 above the bottom.
        const double x = layoutDirection() == Qt::RightToLeft ? r.width() - 1 : 0;
        painter.fillRect(QRectF(x, 3, 1, r.height() - 8), kDivider);
    }
    // An image is drawn alone and centred unless the tab wants a title beside it and has one to
    // show.
    if (!tabImage.isNull() && !(titleBesideImage && !text().isEmpty())) {
        const QPointF origin(
            r.center().x() - tabImage.width() / 2.0, r.center().y() - tabImage.height() / 2.0);
        painter.drawImage(origin, tabImage);
        return;
    }
    if (text().isEmpty())
        return;
    if (!tabImage.isNull())
        painter.drawImage(QPointF(imageInset, r.center().y() - tabImage.height() / 2.0), tabImage);
    painter.setFont(titleFont());
    painter.setPen(kTitle);
    painter.drawText(titleRect(), Qt::AlignCenter, shownTitle());
}

QFont TabBarButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    return font;
}

QRectF TabBarButton::titleRect() const
{
    const QRectF r = rect();
    const double height = QFontMetricsF(titleFont()).height();
    // Below 32 the two margins of 16 would leave no room, so the title gets the full width
    // instead.
    if (r.width() < 32)
        return QRectF(0, r.center().y() - height / 2, r.width(), height);
    // The image, when there is one, stands before the title; the trailing
    // margin keeps the title clear of the close cross.
    const bool image = !tabImage.isNull();
    const double left = image ? imageInset + tabImage.width() + 4 : 16;
    // Without an image, a tab 120 wide leaves 120 - 16 - 16 = 88 for the title. The lower bound
    // keeps the width from going negative when an image takes up the room.
    const double available = std::max(0.0, r.width() - left - 16);
    return QRectF(left, r.center().y() - height / 2, available, height);
}

QString TabBarButton::shownTitle() const
{
    // Measured with the same font the painter uses, so the shortened text fits the rectangle it is
    // drawn in.
    return QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, titleRect().width());
}

TabCloseButton::TabCloseButton(QWidget* parent)
    : toolkit::BasicButton(parent)
{
    setFlat(true);
}

void TabCloseButton::focusInEvent(QFocusEvent* event)
{
    // Keyboard focus makes the cross visible even when the pointer is elsewhere, so that a
    // keyboard user sees what is about to be pressed.
    isFirst = true;
    update();
    toolkit::BasicButton::focusInEvent(event);
}

void TabCloseButton::focusOutEvent(QFocusEvent* event)
{
    isFirst = false;
    update();
    toolkit::BasicButton::focusOutEvent(event);
}

void TabCloseButton::paintEvent(QPaintEvent*)
{
    if (!showsCross && !isFirst)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kTitle, 1.5));
    QRectF r(0, 0, crossSize, crossSize);
    r.moveCenter(QRectF(rect()).center());
    r.adjust(1, 1, -1, -1);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}

// The button is larger than the cross it draws, to be easier to hit. It grows by the same margin
// on each side, and paintEvent centres the cross, which therefore lands on the rectangle given.
void TabCloseButton::placeCross(const QRect& cross)
{
    const int margin = (targetSize - crossSize) / 2;
    setGeometry(cross.adjusted(-margin, -margin, margin, margin));
}

TabButtonViewController::TabButtonViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void TabButtonViewController::loadView()
{
    auto* view = new QWidget;
    imageButton_ = new TabBarButton(view);
    imageButton_->setCheckable(true);
    imageButton_->setAccessibleDescription("tab");
    imageButton_->setToolTip(title());
    closeButton_ = new TabCloseButton(view);
    closeButton_->setVisible(hasClose);
    closeButton_->setToolTip(tr("Close Book"));
    // The cross shows while the pointer is anywhere on the tab, the cross
    // itself included: hover is watched on the tab's own view, which gets no
    // Leave when the pointer moves from the body onto the cross.
    view->installEventFilter(this);
    // A checkable button has already toggled itself when clicked arrives. That is undone before
    // selectOwnTab, so that a state set during the selection is the one that stays.
    QObject::connect(imageButton_, &QPushButton::clicked, this, [this] {
        // The body keeps the state the window manager gives it.
        imageButton_->setChecked(isSelected);
        selectOwnTab();
    });
    setView(view);
}

void TabButtonViewController::viewDidAppear()
{
    if (!imageButton_ || !imageButton_->isChecked())
        return;
    // The delayed calls may run after the tab is gone, hence the guarded pointer. Each call checks
    // the conditions again, so a tab deselected in the meantime does not take the focus.
    const QPointer<TabButtonViewController> self(this);
    for (double delay : { 0.5, 1.0 })
        platform::mainAfter(delay, [self] {
            if (self)
                self->focusIfFullKeyboardAccess();
        });
}

void TabButtonViewController::focusIfFullKeyboardAccess()
{
    if (!platform::Accessibility::isFullKeyboardAccessEnabled() || !imageButton_
        || !imageButton_->isChecked())
        return;
    // Qt gives a widget the keyboard focus only in an active window, so the window is activated
    // first.
    if (QWidget* window = view()->window())
        window->activateWindow();
    imageButton_->setFocus(Qt::OtherFocusReason);
}

// Only watches: the event goes on to the base class whether or not it changed the cross.
bool TabButtonViewController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Enter || type == QEvent::Leave) && isViewLoaded() && watched == view()
        && closeButton_ && hasClose) {
        closeButton_->showsCross = type == QEvent::Enter;
        closeButton_->update();
    }
    return platform::ViewController::eventFilter(watched, event);
}

void TabButtonViewController::setButtonTitle(const QString& text)
{
    // Called for its effect: the buttons exist only after the view has been loaded.
    view();
    // Kept apart from the button's own text, which layout() blanks on a narrow tab and restores
    // from here when the tab widens.
    buttonTitle = text;
    imageButton_->setText(text);
    imageButton_->setToolTip(tr("Select %1").arg(text));
    imageButton_->setAccessibleName(text);
    closeButton_->setToolTip(tr("Close %1").arg(text));
    // The cross draws no text: screen readers take its name from here.
    closeButton_->setAccessibleName(tr("Close %1").arg(text));
}

void TabButtonViewController::setImage(const QImage& newImage)
{
    view();
    image = newImage;
    imageButton_->tabImage = newImage;
    // Only a closable tab shows its title next to the image; the others show the image alone.
    imageButton_->titleBesideImage = hasClose;
    imageButton_->update();
}

void TabButtonViewController::setSelected(bool selected)
{
    view();
    isSelected = selected;
    imageButton_->setChecked(selected);
}

void TabButtonViewController::setDrawDivider(bool draw)
{
    drawDivider_ = draw;
    if (imageButton_)
        imageButton_->setDrawDivider(draw);
}

void TabButtonViewController::layout(double width, double height)
{
    QWidget* root = view();
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    root->resize(w, h);
    imageButton_->setGeometry(0, 0, w, h);
    if (image) {
        if (!hasClose) {
            closeButton_->hide();
            return;
        }
        closeButton_->placeCross(
            QRect(w - 14, h / 2 - 4, TabCloseButton::crossSize, TabCloseButton::crossSize));
        closeButton_->show();
        return;
    }
    // For w = 120, h = 28 and the 8-point cross, the cross starts at x = 107 and y = 28 - (14 - 6)
    // - 8 = 12.
    if (!hasClose || width < tooSmallForClose) {
        closeButton_->hide();
    } else {
        // Qt's y grows downwards: the AppKit origin (W - 13, h / 2 - 6) of
        // an 8-point button maps to the same centre line.
        closeButton_->placeCross(QRect(w - 13, h - (h / 2 - 6) - TabCloseButton::crossSize,
            TabCloseButton::crossSize, TabCloseButton::crossSize));
        closeButton_->show();
        closeButton_->raise();
    }
    imageButton_->setText(width < tooSmallForText ? QString() : buttonTitle.value_or(QString()));
    // A tab can be moved or resized under a resting pointer, so the hover state is read afresh
    // instead of waiting for the next Enter or Leave.
    closeButton_->showsCross = hasClose && root->underMouse();
    closeButton_->update();
}

void TabButtonViewController::bindCloseButton()
{
    view();
    // Removes the earlier connection first, so that binding twice does not close twice on one
    // click.
    QObject::disconnect(closeButton_, &QPushButton::clicked, this, nullptr);
    QObject::connect(closeButton_, &QPushButton::clicked, this, [this] { closeOwnTab(); });
}

// Assignment and flashcard tabs are tested first because they carry a book as well, and would
// otherwise select the tab of the book itself. A tab without a book is found by its title.
void TabButtonViewController::selectOwnTab()
{
    auto manager = windowManagerInternalDelegate.lock();
    if (!manager)
        return;
    if (assignment) {
        if (bookViewModel)
            manager->selectAssignmentTab(bookViewModel);
    } else if (flashcardDeckViewModel) {
        if (bookViewModel)
            manager->selectFlashcardReviewTab(bookViewModel);
    } else if (!bookViewModel) {
        if (buttonTitle)
            if (auto index = manager->indexOfTab(*buttonTitle))
                manager->selectTab(*index);
    } else if (auto index = manager->indexOfBookTab(bookViewModel)) {
        manager->selectTab(*index);
    }
}

// A tab without a book cannot be closed this way. The kinds are told apart in the same order as in
// selectOwnTab, so that closing a review leaves the book's own tab alone.
void TabButtonViewController::closeOwnTab()
{
    auto manager = windowManagerInternalDelegate.lock();
    if (!manager || !bookViewModel)
        return;
    if (assignment)
        manager->closeAssignment(bookViewModel);
    else if (flashcardDeckViewModel)
        manager->closeFlashcardReview(bookViewModel);
    else
        manager->close(bookViewModel);
}

} // namespace windows
