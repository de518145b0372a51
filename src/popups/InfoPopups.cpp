/*
 * Provides two containers that size themselves in code: a hint bubble around a label, and a
 * rounded, shadowed frame around another controller's view. In the bubble, setup and setText both
 * load the view, store the label's width and height and let layoutBubble turn them into geometry.
 * The frame's setContent swaps the view it holds and resizes to the size it is given.
 */
#include "popups/InfoPopups.h"

#include "platform/popover/Popover.h"
#include "popups/Bindings.h"
#include "popups/LayoutHelpers.h"
#include "popups/RowSupport.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/Layer.h"

#include <QVBoxLayout>

#include <cmath>

namespace popups {

namespace {

// The label sits this far inside the bubble on each side.
constexpr double bubbleMargin = 10;

} // namespace

InfoViewController::InfoViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void InfoViewController::loadView()
{
    root_ = new toolkit::ColorView;
    mainView_ = new toolkit::ArrowColorView(root_);
    label_ = new QLabel(mainView_);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mainView_);
    setView(root_);
    // Uses the default 200 by 20 label, which makes the root 220 by 40 before any text is set.
    layoutBubble();
}

void InfoViewController::viewDidLoad()
{
    mainView_->setColorArrow(isPopup);
    mainView_->setArrowColor(RowColors::hintBackground);
    mainView_->setBackgroundColor(RowColors::hintBackground);
    mainView_->setWantsLayer(true);
    mainView_->layer()->setBackgroundColor(RowColors::hintBackground);
    root_->setWantsLayer(true);
    // The flag is read here, as the view loads; setup and setText load the view, so a change after
    // them has no effect on the style.
    if (isPopup) {
        // The popover and its arrow take the bubble's colour.
        root_->setProperty(platform::Popover::arrowColorProperty, RowColors::hintBackground);
    } else {
        root_->layer()->setCornerRadius(4);
        mainView_->layer()->setCornerRadius(4);
        setShadow(root_, toolkit::cloud4Color(), QPointF(0, -4), 4);
    }
    setBackground(label_, RowColors::hintBackground);
}

void InfoViewController::layoutBubble()
{
    // Sizes are rounded up so that a fraction does not clip the text: a label 200 by 38.4 becomes
    // 200 by 39, and the root 220 by 59.
    label_->setGeometry(
        int(bubbleMargin), int(bubbleMargin), int(std::ceil(labelWidth_)), int(std::ceil(labelHeight_)));
    root_->resize(
        int(std::ceil(labelWidth_ + 2 * bubbleMargin)), int(std::ceil(labelHeight_ + 2 * bubbleMargin)));
}

void InfoViewController::setup(const QString& text)
{
    view();
    toolkit::AttributedString hint { text, {} };
    hint.attributes.font = toolkit::systemFont16();
    hint.attributes.foregroundColor = RowColors::hintText;
    setAttributedText(label_, hint);
    labelWidth_ = hintWidth;
    // On a freshly loaded view the root is 220 wide, so the text is measured at 200, the label's
    // own width. The measuring font has to match the one set on the hint, or the height would not
    // fit the text.
    labelHeight_ = toolkit::heightForWidth(hint, root_->width() - 20, toolkit::systemFont16(), hintMaxLines);
    layoutBubble();
}

// The width is the label's, and the bubble comes out 20 wider: 260 gives a root of 280. The font
// serves only for measuring, so it should be the one the text carries.
void InfoViewController::setText(
    const toolkit::AttributedString& text, const QFont& font, double width, double maxLines)
{
    view();
    setAttributedText(label_, text);
    labelWidth_ = width;
    labelHeight_ = toolkit::heightForWidth(text, width, font, maxLines);
    layoutBubble();
}

// ---------------------------------------------------------------------------

RoundWrapperViewController::RoundWrapperViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void RoundWrapperViewController::loadView()
{
    root_ = new toolkit::ColorView;
    contentView_ = new toolkit::ColorView(root_);
    root_->resize(200, 200);
    setView(root_);
}

void RoundWrapperViewController::viewDidLoad()
{
    for (toolkit::ColorView* view : { root_.data(), contentView_.data() }) {
        view->setWantsLayer(true);
        view->layer()->setBackgroundColor(Qt::transparent);
        view->layer()->setBorderColor(Qt::transparent);
    }
    // Clipping and shadow sit on different views: contentView_ cuts the content to the rounded
    // corners, while root_ carries the shadow around it. Alpha 51 of 255 is 20 % black.
    contentView_->layer()->setCornerRadius(4);
    contentView_->layer()->setMasksToBounds(true);
    setShadow(root_, QColor(0, 0, 0, 51), QPointF(4, -4), 4);
}

void RoundWrapperViewController::setContent(
    platform::ViewController* viewController, double width, double height)
{
    view();
    if (!viewController) {
        contentVC_.clear();
        return;
    }
    if (viewController == contentVC_)
        return;
    contentVC_ = viewController;
    // A controller can still be a child from before, for instance after a call with null, and is
    // then not added twice.
    if (!childControllers().contains(viewController))
        addChild(viewController);
    width_ = width;
    height_ = height;
    // Fractions are cut off here, so 199.8 gives 199, while width_ and height_ keep the exact
    // values.
    const QSize size { int(width), int(height) };
    contentView_->setGeometry(QRect(QPoint(0, 0), size));
    root_->resize(size);
    QWidget* content = viewController->view();
    content->resize(size);
    // The previous views are hidden and unparented, not deleted. The new content may be among them
    // when it returns after a null call, which is why it is pinned and shown again below.
    for (QWidget* child : contentView_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* layout = contentView_->layout())
            layout->removeWidget(child);
        child->hide();
        child->setParent(nullptr);
    }
    popups::pinToEdges(content, contentView_.data());
    content->setGeometry(QRect(QPoint(0, 0), contentView_->size()));
    content->show();
}

} // namespace popups
