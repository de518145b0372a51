/*
 * Gives buttons their hover behaviour. The set functions style a button and store its normal and
 * hover looks in the user info of one tracking area, through addMouseOverTrackingArea, which also
 * installs a shared event filter. On enter and leave the filter calls mouseEntered or mouseExited,
 * and both lead to handle, which goes through the button's areas and applies what the stored mode
 * asks for. No hover state is kept here: the user info holds both looks, and the image modes
 * simply exchange the button's two images.
 */
#include "toolkit/buttons/MouseOver.h"

#include "toolkit/palette/Theme.h"

#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QCursor>
#include <QEvent>

namespace toolkit {
namespace {

// Follows the pointer over buttons that carry a mouse-over tracking area.
class MouseOverFilter : public QObject {
public:
    static MouseOverFilter& shared()
    {
        // Made on first use and never deleted. One object can serve many buttons because it stores
        // nothing about them.
        static MouseOverFilter* filter = new MouseOverFilter;
        return *filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<BasicButton*>(watched);
        if (!button)
            return false;
        if (event->type() == QEvent::Enter) {
            mouseEntered(button);
        } else if (event->type() == QEvent::Leave) {
            // A leave event carries no position, so the pointer is read from the cursor and mapped
            // into the window's coordinates.
            std::optional<double> x;
            if (QWidget* window = button->window())
                x = window->mapFromGlobal(QCursor::pos()).x();
            mouseExited(button, x);
        }
        // False lets the event go on to the button, which still does its own enter and leave work.
        return false;
    }
};

// Reads a title only if the stored type is exactly AttributedString. A missing key gives an
// invalid QVariant, which fails the same test, so handle can treat an empty result as "leave the
// title alone".
std::optional<AttributedString> titleOf(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    if (value.metaType() != QMetaType::fromType<AttributedString>())
        return std::nullopt;
    return value.value<AttributedString>();
}

// Like titleOf, this does not convert: a colour stored as the string "red" gives nothing, although
// QVariant could turn it into a QColor.
std::optional<QColor> colorOf(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    if (value.metaType() != QMetaType::fromType<QColor>())
        return std::nullopt;
    return value.value<QColor>();
}

// Without a colour or a layer the background stays as it is.
void setLayerBackground(BasicButton* button, const std::optional<QColor>& color)
{
    if (color && button->layer())
        button->layer()->setBackgroundColor(*color);
}

// Exchanges the two images, so a second call restores the first state. The modes that use it rely
// on enter and leave coming in turn.
void swapImages(BasicButton* button)
{
    // Kept before setImage replaces it; otherwise both slots would end up with the alternate
    // image.
    const QImage image = button->image();
    button->setImage(button->alternateImage());
    button->setAlternateImage(image);
}

AttributedString makeTitle(
    const QString& title, Qt::Alignment alignment, const QFont& font, const QColor& color)
{
    AttributedString text { title, {} };
    text.attributes.foregroundColor = color;
    text.attributes.alignment = alignment;
    text.attributes.font = font;
    return text;
}

TextAttributes hoverTextAttributes(const QColor& color)
{
    TextAttributes attributes;
    attributes.font = systemFont20();
    attributes.foregroundColor = color;
    return attributes;
}

// Copies text, font and colour to the label. The label is held by a QPointer, so one deleted in
// the meantime reads as null and is skipped. A title without a font leaves the label's font alone.
void setLabel(const QVariantMap& info, const std::optional<AttributedString>& title)
{
    const QVariant value = info.value(MouseOverKey::textField);
    if (!title || value.metaType() != QMetaType::fromType<QPointer<QLabel>>())
        return;
    if (QLabel* label = value.value<QPointer<QLabel>>()) {
        label->setText(title->string);
        if (title->attributes.font)
            label->setFont(*title->attributes.font);
        applyForeground(label, title->attributes.foregroundColor, title->attributes.foregroundRole,
            { QPalette::WindowText });
    }
}

// Applies every area of the button in turn. The entered flag picks the hover keys or the normal
// keys; xInWindow matters only to a tracking delegate on leaving.
void handle(BasicButton* button, bool entered, std::optional<double> xInWindow)
{
    for (const TrackingArea& area : TrackingAreas::of(button)) {
        const QVariantMap& info = area.userInfo;
        const QVariant modeValue = info.value(MouseOverKey::mode);
        if (modeValue.metaType() != QMetaType::fromType<MouseMode>())
            continue;
        const bool enabled = button->isEnabled();
        const auto title
            = titleOf(info, entered ? MouseOverKey::mouseOverAttributedTitle : MouseOverKey::attributedTitle);
        const auto background
            = colorOf(info, entered ? MouseOverKey::mouseOverBackgroundColor : MouseOverKey::backgroundColor);
        switch (modeValue.value<MouseMode>()) {
        case MouseMode::mouseOver:
            // A disabled button takes no hover look, but leaving still restores the normal one, so
            // a button disabled under the pointer does not stay highlighted.
            if (entered && !enabled)
                break;
            setLayerBackground(button, background);
            if (title) {
                button->setAttributedTitle(*title);
                // This button type also draws from textAttributes, whose colours here are fixed
                // and do not come from the user info.
                if (auto* spaced = qobject_cast<ButtonWithImageSpace*>(button))
                    spaced->textAttributes
                        = hoverTextAttributes(entered ? defaultColor9C() : defaultColor8C());
            }
            break;
        case MouseMode::alternateImage:
            if (enabled)
                swapImages(button);
            break;
        case MouseMode::alternateImageAndLabel:
            if (enabled) {
                swapImages(button);
                setLabel(info, title);
            }
            break;
        case MouseMode::textColorOnMouseOver:
            if (title)
                button->setAttributedTitle(*title);
            break;
        case MouseMode::textColorAndAltImageOnMouseOver:
            if (title)
                button->setAttributedTitle(*title);
            // Unlike the two alternateImage modes, this one swaps on a disabled button too.
            swapImages(button);
            break;
        case MouseMode::backgroundColorChange:
            setLayerBackground(button, background);
            button->updateGeometry();
            break;
        case MouseMode::trackingDelegate:
            if (auto d = trackingDelegateOf(info)) {
                if (entered) {
                    d->onMouseEntered(button);
                } else {
                    QWidget* window = button->window();
                    // With a frame 800 wide and a margin of 15, an x of 785 or more counts as the
                    // right edge, also when the pointer is already outside at 810. An unknown x
                    // counts as not at the edge.
                    const bool atRightEdge = window && xInWindow
                        && *xInWindow >= window->frameGeometry().width() - rightWindowEdgeMargin;
                    d->onMouseExited(button, atRightEdge);
                }
            }
            break;
        case MouseMode::pointingHandCursor:
            if (entered)
                button->setCursor(Qt::PointingHandCursor);
            else
                button->unsetCursor();
            // This button type keeps its own face colour, so the field, the button background and
            // the layer are changed together.
            if (auto* twoText = qobject_cast<ImageAndTwoTextButton*>(button)) {
                twoText->mouseOnButton = entered;
                const QColor face = entered ? twoText->onBackgroundColor : twoText->myBackgroundColor;
                twoText->setBackgroundColor(face);
                setLayerBackground(twoText, face);
            }
            break;
        }
        button->update();
    }
}

} // namespace

// The event filter stays installed; with no areas to go through, handle does nothing.
void removeAllTrackingAreas(BasicButton* button)
{
    TrackingAreas::removeAll(button);
}

void addMouseOverTrackingArea(BasicButton* button, const QVariantMap& userInfo)
{
    if (!button)
        return;
    TrackingAreas::removeAll(button);
    TrackingAreas::add(button, { QRectF(button->rect()), TrackingArea::mouseOverOptions, userInfo });
    // The filter must act once per event however often a button is set up again: a second run
    // would undo the exchange made by swapImages.
    button->removeEventFilter(&MouseOverFilter::shared());
    button->installEventFilter(&MouseOverFilter::shared());
}

// Shows the normal look at once and stores both looks for later. The button must not be null,
// since it is used before addMouseOverTrackingArea tests it.
void setMouseOver(BasicButton* button, const QString& title, Qt::Alignment alignment, const QFont& font,
    const QColor& textColor, const QColor& backgroundColor, const QColor& mouseOverTextColor,
    const QColor& mouseOverBackgroundColor, double cornerRadius)
{
    const AttributedString normal = makeTitle(title, alignment, font, textColor);
    button->setAttributedTitle(normal);
    // Must come before the calls on layer() below, which use it without a test.
    button->setWantsLayer(true);
    button->setFixedHeight(32); // a height constraint: it holds inside layouts
    button->setBordered(false);
    button->layer()->setBackgroundColor(backgroundColor);
    button->layer()->setCornerRadius(cornerRadius);
    const AttributedString hover = makeTitle(title, alignment, font, mouseOverTextColor);
    addMouseOverTrackingArea(button,
        {
            { MouseOverKey::mode, QVariant::fromValue(MouseMode::mouseOver) },
            { MouseOverKey::backgroundColor, backgroundColor },
            { MouseOverKey::mouseOverBackgroundColor, mouseOverBackgroundColor },
            { MouseOverKey::attributedTitle, QVariant::fromValue(normal) },
            { MouseOverKey::mouseOverAttributedTitle, QVariant::fromValue(hover) },
        });
}

// Passes textColor for both states, so the title looks the same while hovered.
void setMouseOverStyle(BasicButton* button, const QString& title, const QFont& font, const QColor& textColor,
    const QColor& backgroundColor, const QColor& mouseOverBackgroundColor)
{
    setMouseOver(button, title, Qt::AlignHCenter, font, textColor, backgroundColor, textColor,
        mouseOverBackgroundColor, 4);
    // Must follow setMouseOver, which fixes the height at 32.
    button->setFixedHeight(40);
}

// No background is stored, so colorOf finds none and a mode that sets backgrounds leaves it
// unchanged.
void setMouseOverTitle(BasicButton* button, const QString& title, const QFont& font, const QColor& textColor,
    const QColor& mouseOverTextColor, Qt::Alignment alignment, MouseMode mode)
{
    const AttributedString normal = makeTitle(title, alignment, font, textColor);
    const AttributedString hover = makeTitle(title, alignment, font, mouseOverTextColor);
    button->setAttributedTitle(normal);
    addMouseOverTrackingArea(button,
        {
            { MouseOverKey::mode, QVariant::fromValue(mode) },
            { MouseOverKey::attributedTitle, QVariant::fromValue(normal) },
            { MouseOverKey::mouseOverAttributedTitle, QVariant::fromValue(hover) },
        });
}

void setBackgroundColorChange(BasicButton* button, const QString& title, const QString& subtitle,
    const QColor& backgroundColor, const QColor& mouseOverBackgroundColor)
{
    button->setFont(systemFont24());
    button->setAttributedTitle(makeTitle(title, Qt::AlignHCenter, systemFont24(), neutral2GColor()));
    button->setWantsLayer(true);
    button->layer()->setCornerRadius(8);
    // Only a TopBottomTextButton takes the subtitle; other buttons show the title alone.
    if (auto* topBottom = qobject_cast<TopBottomTextButton*>(button))
        topBottom->setup(backgroundColor, mouseOverBackgroundColor, title, subtitle);
    addMouseOverTrackingArea(button,
        {
            { MouseOverKey::mode, QVariant::fromValue(MouseMode::backgroundColorChange) },
            { MouseOverKey::backgroundColor, backgroundColor },
            { MouseOverKey::mouseOverBackgroundColor, mouseOverBackgroundColor },
        });
}

// Changes nothing until the first hover, so the caller sets the label's first text and both
// images.
void setAlternateImageAndLabel(BasicButton* button, QLabel* textField, const AttributedString& title,
    const AttributedString& mouseOverTitle)
{
    addMouseOverTrackingArea(button,
        {
            { MouseOverKey::mode, QVariant::fromValue(MouseMode::alternateImageAndLabel) },
            { MouseOverKey::textField, QVariant::fromValue(QPointer<QLabel>(textField)) },
            { MouseOverKey::attributedTitle, QVariant::fromValue(title) },
            { MouseOverKey::mouseOverAttributedTitle, QVariant::fromValue(mouseOverTitle) },
        });
}

void mouseEntered(BasicButton* button)
{
    if (button)
        handle(button, true, std::nullopt);
}

// Passes on the x that handle compares with the window's right edge; an empty value is allowed.
void mouseExited(BasicButton* button, std::optional<double> xInWindow)
{
    if (button)
        handle(button, false, xInWindow);
}

} // namespace toolkit
