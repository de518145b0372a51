/*
 * Draws four button looks by hand, in drawRect, which BasicButton::paintEvent calls after painting
 * the layer because these classes answer true to drawsItself. Setup calls or direct writes fill
 * the public fields, and drawing turns them into positions through layoutIn, imageRects and
 * splitTopText. Those helpers work from the present state and keep no results, so a changed field
 * shows at the next paint, but writing a field does not itself ask for one.
 */
#include "toolkit/buttons/DrawnButtons.h"

#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/TrackingArea.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace toolkit {

ImageAndTwoTextButton::ImageAndTwoTextButton(QWidget* parent)
    : BasicButton(parent)
    , rightTextColor(cloud10Color())
    , bottomTextColor(cloud6Color())
    , onColor(neutral2GColor())
    , myBackgroundColor(neutral2GColor())
    , onBackgroundColor(cloud1Color())
{
}

void ImageAndTwoTextButton::setup(const QImage& sideImage_, const QImage& sideOverImage_,
    const QString& rightText_, const QString& bottomText_, const QColor& rightTextColor_,
    const QColor& bottomTextColor_, const QColor& onColor_, const QColor& backgroundColor_,
    const QColor& onBackgroundColor_)
{
    sideImage = sideImage_;
    sideOverImage = sideOverImage_;
    rightText = rightText_;
    bottomText = bottomText_;
    rightTextColor = rightTextColor_;
    bottomTextColor = bottomTextColor_;
    onColor = onColor_;
    myBackgroundColor = backgroundColor_;
    onBackgroundColor = onBackgroundColor_;
    // The tracking area carries the mode that says how the button reacts to the pointer; drawRect
    // sees the outcome only through mouseOnButton.
    addMouseOverTrackingArea(
        this, { { QStringLiteral("mode"), QVariant::fromValue(MouseMode::pointingHandCursor) } });
    update();
}

void ImageAndTwoTextButton::drawRect(QPainter& painter, const QRectF& rect)
{
    const QImage& picture = mouseOnButton ? sideOverImage : sideImage;
    if (!picture.isNull()) {
        // The image ends 5 points left of the centre and stands on the centre line. In a 200 by 80
        // button a 30 by 30 image is drawn at (65, 10), and the large text starts at x 100.
        painter.drawImage(
            QPointF(rect.center().x() - picture.width() - 5, rect.center().y() - picture.height()), picture);
    }
    AttributedString right { rightText, {} };
    right.attributes.font = boldSystemFont26();
    right.attributes.foregroundColor = rightTextColor;
    right.drawAt(painter, QPointF(rect.center().x(), 0));
    AttributedString bottom { bottomText, {} };
    bottom.attributes.font = systemFont11();
    bottom.attributes.foregroundColor = bottomTextColor;
    // Centred by its measured width, at a fixed 35 from the top whatever the button's height.
    bottom.drawAt(painter, QPointF(rect.center().x() - bottom.size().width() / 2, 35));
}

ButtonWithImageSpace::ButtonWithImageSpace(QWidget* parent)
    : BasicButton(parent)
{
}

AttributedString ButtonWithImageSpace::titleWith(const QString& text) const
{
    // Attributes that were given are used as they are, even if they name no font; the button's
    // font comes in only when there are none. Measuring and drawing both go through here, so they
    // agree on the size.
    AttributedString title { text, textAttributes.value_or(TextAttributes {}) };
    if (!textAttributes)
        title.attributes.font = font();
    return title;
}

ButtonWithImageSpace::Layout ButtonWithImageSpace::layoutIn(const QRectF& rect) const
{
    const double imageWidth = image().isNull() ? 0 : image().width();
    const double imageHeight = image().isNull() ? 0 : image().height();
    Layout layout;
    // Without a title the image goes to the left edge, centred vertically, and the centred and
    // trailing settings play no part.
    if (text().isEmpty()) {
        layout.imageOrigin = QPointF(0, rect.center().y() - imageHeight / 2);
        return layout;
    }
    QString title = text();
    QSizeF size = titleWith(title).size();
    double x0 = 0;
    // The group is image, gap and title. With a 16 wide image, a gap of 12 and a 50 wide title in
    // a width of 120, it starts at 60 - 78 / 2 = 21. When not centred, only a bordered button with
    // a trailing image gets the inset of 7.
    if (centered)
        x0 = rect.center().x() - (imageWidth + size.width() + offset) / 2;
    else
        x0 = isBordered() && trailing ? 7 : 0;
    const double room = rect.width() - (offset + imageWidth);
    if (truncateTail && size.width() > room) {
        const int length = static_cast<int>(text().size());
        // Each try has n characters including the three dots, and the first that fits is the
        // longest. "Downloads" becomes "Downl...", then "Down...", down to a bare "..."; if not
        // even that fits, the full title stays.
        for (int n = length - 1; n - 3 >= 0; --n) {
            const QString candidate = text().left(n - 3) + QStringLiteral("...");
            const QSizeF candidateSize = titleWith(candidate).size();
            if (candidateSize.width() <= room) {
                title = candidate;
                size = candidateSize;
                break;
            }
        }
    }
    layout.title = title;
    double titleX = 0;
    double imageX = 0;
    // Trailing puts the image after the title. Starting at 0 with the sizes above, the image is at
    // 62; otherwise the image is at 0 and the title at 28.
    if (trailing) {
        titleX = x0;
        imageX = x0 + offset + size.width();
    } else {
        titleX = x0 + imageWidth + offset;
        imageX = x0;
    }
    layout.titleRect = QRectF(titleX, rect.center().y() - size.height() / 2, size.width(), size.height());
    layout.imageOrigin = QPointF(imageX, rect.center().y() - imageHeight / 2);
    return layout;
}

void ButtonWithImageSpace::drawRect(QPainter& painter, const QRectF& rect)
{
    const Layout layout = layoutIn(rect);
    if (!layout.title.isEmpty())
        titleWith(layout.title).drawIn(painter, layout.titleRect);
    if (!image().isNull())
        painter.drawImage(layout.imageOrigin, image());
}

DoubleImageButton::DoubleImageButton(QWidget* parent)
    : BasicButton(parent)
    , onLeftImage(platform::AssetCatalog::image(QStringLiteral("grid_view")))
    , offLeftImage(onLeftImage)
    , onRightImage(platform::AssetCatalog::image(QStringLiteral("list_view")))
    , offRightImage(onRightImage)
{
}

void DoubleImageButton::setup(const QImage& onLeft, const QImage& offLeft, const QImage& onRight,
    const QImage& offRight, const QSizeF& leftSize, const QSizeF& rightSize, double space)
{
    onLeftImage = onLeft;
    offLeftImage = offLeft;
    onRightImage = onRight;
    offRightImage = offRight;
    leftImageSize = leftSize;
    rightImageSize = rightSize;
    spacing = space;
}

std::pair<QImage, QImage> DoubleImageButton::currentImages() const
{
    return isOn() ? std::pair { onLeftImage, onRightImage } : std::pair { offLeftImage, offRightImage };
}

std::pair<QRectF, QRectF> DoubleImageButton::imageRects() const
{
    // The right image follows the left image's own width, not its drawn size.
    const auto [left, right] = currentImages();
    (void)right;
    // A left image 24 wide that is drawn 16 wide with a spacing of 8 puts the right image at 32,
    // not at 24.
    return { QRectF(QPointF(0, 0), leftImageSize),
        QRectF(QPointF(left.width() + spacing, 0), rightImageSize) };
}

void DoubleImageButton::drawRect(QPainter& painter, const QRectF&)
{
    const auto [left, right] = currentImages();
    const auto [leftRect, rightRect] = imageRects();
    // The images are stretched to the sizes given in setup, so they need smooth scaling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!left.isNull())
        painter.drawImage(leftRect, left);
    if (!right.isNull())
        painter.drawImage(rightRect, right);
}

TopBottomTextButton::TopBottomTextButton(QWidget* parent)
    : BasicButton(parent)
    , mouseOverBackgroundColor(defaultColor9C())
{
}

void TopBottomTextButton::setup(
    const QColor& background, const QColor& mouseOverBackground, const QString& top, const QString& bottom)
{
    // This only stores the colour. A layer that exists already has to be given it directly, while
    // one made later takes the stored colour in setWantsLayer.
    setBackgroundColor(background);
    if (Layer* l = layer())
        l->setBackgroundColor(background);
    mouseOverBackgroundColor = mouseOverBackground;
    topText = top;
    bottomText = bottom;
    update();
}

std::pair<QString, QString> TopBottomTextButton::splitTopText(const QRectF& rect) const
{
    // Has to use the font that drawRect uses, or the break would be chosen for other widths than
    // those drawn.
    AttributedString measure { {}, {} };
    measure.attributes.font = drawingFont(24);
    const auto length = topText.size();
    qsizetype accepted = -1;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, topText);
    // Tries the text up to the end of each word and keeps the longest part that fits. In a width
    // of 200 the limit is 180: if "Red green" is 150 wide and "Red green blue" 210, the lines are
    // "Red green" and " blue".
    for (auto end = words.toNextBoundary(); end != -1; end = words.toNextBoundary()) {
        if (!(words.boundaryReasons() & QTextBoundaryFinder::EndOfItem))
            continue;
        if (accepted < 0 && end == length)
            break;
        measure.string = topText.left(end);
        if (measure.size().width() > rect.width() - 20)
            break;
        accepted = end;
    }
    // No break was found: the text is a single word, or its first word is already too wide. All of
    // it goes on one line, which drawRect shortens at the tail.
    if (accepted < 0)
        return { topText, {} };
    const QString first = topText.left(accepted);
    if (first == topText || !topText.startsWith(first))
        return { first, {} };
    // The rest keeps its leading space, so the two lines joined give the top text again.
    return { first, topText.mid(first.size()) };
}

void TopBottomTextButton::drawRect(QPainter& painter, const QRectF& rect)
{
    TextAttributes attributes;
    attributes.font = drawingFont(24);
    attributes.foregroundColor = neutral2GColor();
    attributes.alignment = Qt::AlignHCenter;
    attributes.truncatesTail = true;
    const auto [line1, line2] = splitTopText(rect);
    const AttributedString first { line1, attributes };
    const double h = first.size().height();
    // A single line is centred; with two, the second takes that place and the first moves up by
    // one line height. For a height of 100 and lines of 28, one line starts at 36, two at 8 and
    // 36. The margins of 10 on both sides match the 20 taken off in splitTopText.
    double y = rect.center().y() - h / 2;
    if (!line2.isEmpty())
        y -= h;
    first.drawIn(painter, QRectF(10, y, rect.width() - 20, h));
    if (!line2.isEmpty())
        AttributedString { line2, attributes }.drawIn(painter, QRectF(10, y + h, rect.width() - 20, h));
    AttributedString bottom { bottomText, {} };
    bottom.attributes.font = lightSystemFont16();
    bottom.attributes.foregroundColor = neutral2GColor();
    bottom.drawAt(painter, QPointF(rect.center().x() - bottom.size().width() / 2, rect.top() + bottomTextY));
}

} // namespace toolkit
