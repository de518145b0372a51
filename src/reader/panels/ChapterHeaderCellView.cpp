/*
 * Fills a reusable heading row from a set of values and places its children by hand, without a Qt
 * layout. configure decides which children show and stores the insets, and layoutRow turns both
 * into geometry, so it runs near the end of configure and again on a resize. Key and accessibility
 * presses share one rule: they click the trailing button unless configure has hidden it.
 */
#include "reader/panels/ChapterHeaderCellView.h"

#include "platform/accessibility/Accessibility.h"
#include "reader/panels/PanelRowSupport.h"
#include "toolkit/buttons/BasicButton.h"

#include <algorithm>

namespace panels {

namespace {

// In pixels. The inset of 35 that configure sets beside a button depends on it: 24 plus the 6
// pixel right margin in layoutRow is 30, which leaves 5 between text and button.
constexpr int trailingButtonSize = 24;

} // namespace

ChapterHeaderCellView::ChapterHeaderCellView(QWidget* parent)
    : PanelCellView(parent)
    , mainTextField(makeRowLabel(this))
    , trailingTextField(makeRowLabel(this))
    , trailingButton(new toolkit::BasicButton(this))
    , bottomLine(new QFrame(this))
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
    trailingButton->setFlat(true);
    trailingTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleSeparator(bottomLine);
    resize(336, 40);
}

ChapterHeaderCellView::~ChapterHeaderCellView() = default;

void ChapterHeaderCellView::configure(const Values& v)
{
    disposeBag = std::make_unique<rx::DisposeBag>();
    appConfig = v.appConfig;

    if (v.mainText) {
        showText(mainTextField, *v.mainText);
        mainTextField->setToolTip(v.mainText->string);
        mainTextField->show();
    } else {
        mainTextField->hide();
    }
    if (v.trailingText) {
        showText(trailingTextField, *v.trailingText);
        trailingTextField->show();
    } else {
        trailingTextField->hide();
    }
    if (v.trailingImage) {
        trailingButtonText = v.trailingImageToolTip.value_or(QString());
        trailingButton->setImage(*v.trailingImage);
        trailingButton->show();
        trailingTextConstraint = 35;
        if (v.trailingImageToolTip) {
            trailingButton->setToolTip(*v.trailingImageToolTip);
            platform::Accessibility::setLabel(trailingButton, *v.trailingImageToolTip);
        }
    } else {
        trailingButtonText.clear();
        trailingButton->hide();
        // Without a button the text may run to 8 pixels from the edge; alwaysIndentTrailingText
        // keeps 35, so that it lines up with rows that have one.
        trailingTextConstraint = v.alwaysIndentTrailingText ? 35 : 8;
        platform::Accessibility::setLabel(this, v.trailingImageToolTip);
    }
    paintRowBackground(this, v.highlightColor);
    if (v.hasBottomLine) {
        bottomLineLeadingConstraint = v.bottomLineIndent;
        bottomLine->show();
    } else {
        bottomLine->hide();
    }
    mainTextLeadingConstraint = v.mainTextIndent;
    platform::Accessibility::setRole(mainTextField, platform::AccessibilityRole::None);
    platform::Accessibility::setRole(trailingTextField, platform::AccessibilityRole::None);
    // A row reused at the same size gets no resize event, so the new insets and visibility reach
    // the children through this call.
    layoutRow();
    update();
}

bool ChapterHeaderCellView::handleKeyAction(QWidget*)
{
    if (trailingButton->isHidden())
        return false;
    trailingButton->click();
    return true;
}

bool ChapterHeaderCellView::accessibilityPerformPress()
{
    // A hidden button cannot be pressed: nothing is clicked and the press is
    // not taken.
    if (trailingButton->isHidden())
        return false;
    trailingButton->click();
    return true;
}

void ChapterHeaderCellView::paintEvent(QPaintEvent* event)
{
    PanelCellView::paintEvent(event);
    if (window())
        buttonAccessibilityFrame_ = QRect(mapToGlobal(QPoint(0, 0)), size());
}

void ChapterHeaderCellView::resizeEvent(QResizeEvent* event)
{
    PanelCellView::resizeEvent(event);
    layoutRow();
}

void ChapterHeaderCellView::layoutRow()
{
    const int w = width();
    const int h = height();
    trailingButton->setGeometry(
        w - trailingButtonSize - 6, (h - trailingButtonSize) / 2, trailingButtonSize, trailingButtonSize);
    const int trailingRight = w - qRound(trailingTextConstraint);
    // isHidden reports the label's own state, so it is right even before the row is on screen,
    // when isVisible would be false. The text gets at most half of trailingRight: at width 336 and
    // inset 35 that is 301 / 2 = 150.
    const int trailingWidth = trailingTextField->isHidden()
        ? 0
        : std::min(trailingTextField->sizeHint().width(), std::max(0, trailingRight / 2));
    trailingTextField->setGeometry(trailingRight - trailingWidth, 0, trailingWidth, h);
    const int textX = qRound(mainTextLeadingConstraint);
    // The main text takes the rest, less a 4 pixel gap; the clamp keeps a very narrow row from
    // giving a negative width.
    mainTextField->setGeometry(textX, 0, std::max(0, trailingRight - trailingWidth - textX - 4), h);
    placeSeparator(bottomLine, this, bottomLineLeadingConstraint);
}

} // namespace panels
