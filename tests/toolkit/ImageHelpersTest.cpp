#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/images/DragSourceImageView.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/ColorPalette.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

QImage square(int w, int h, QColor color = Qt::black)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), color);
    return image;
}

TEST(ImageHelpers, invalidImagesComeBackUnchanged)
{
    const QImage invalid;
    EXPECT_TRUE(tintedImage(invalid, Qt::red).isNull());
    EXPECT_TRUE(rotatedImage(invalid, 90).isNull());
    EXPECT_TRUE(roundedCornerImage(invalid).isNull());
    EXPECT_TRUE(mirroredImage(invalid).isNull());
    EXPECT_TRUE(resizedImage(invalid, 5, 5).isNull());
    EXPECT_TRUE(blurredImage(invalid).isNull());
    EXPECT_TRUE(aspectFitImage(invalid, 5, 5).isNull());
}

TEST(ImageHelpers, tintKeepsTheShape)
{
    const QImage tinted = tintedImage(square(20, 20), Qt::red);
    EXPECT_EQ(tinted.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(tinted.pixelColor(1, 1).alpha(), 0);
}

TEST(ImageHelpers, rotationAndMirror)
{
    EXPECT_EQ(rotatedImage(square(20, 20), 90).size(), QSize(20, 20));
    EXPECT_EQ(rotatedImage(square(20, 10), 0).size(), QSize(20, 20));
    QImage half(20, 10, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    QPainter(&half).fillRect(QRect(0, 0, 5, 10), Qt::black);
    const QImage mirrored = mirroredImage(half);
    EXPECT_EQ(mirrored.pixelColor(18, 5).alpha(), 255);
    EXPECT_EQ(mirrored.pixelColor(1, 5).alpha(), 0);
    EXPECT_EQ(resizedImage(half, 7, 3).size(), QSize(7, 3));
}

TEST(ImageHelpers, roundedCornersClipTheCorners)
{
    QImage full(40, 40, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::black);
    const QImage rounded = roundedCornerImage(full);
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(20, 20).alpha(), 255);
}

TEST(ImageHelpers, blurAndAspectFit)
{
    const QImage cover = square(100, 200, Qt::white);
    const QImage blurred = blurredImage(cover);
    EXPECT_EQ(blurred.size(), cover.size());
    EXPECT_GT(blurred.pixelColor(50, 100).red(), 150) << "the veil darkens by 15 % only";
    EXPECT_LT(blurred.pixelColor(50, 100).red(), 255);
    EXPECT_EQ(aspectFitRect(QSizeF(100, 200), QSizeF(300, 300)), QRectF(75, 0, 150, 300));
    const QImage fitted = aspectFitImage(cover, 300, 300);
    EXPECT_EQ(fitted.size(), QSize(300, 300));
    QLabel label;
    label.setPixmap(QPixmap::fromImage(fitted));
    testsupport::saveScreenshot(&label, QStringLiteral("toolkit-image-aspect-fit"));
}

// A large cover is blurred on a smaller copy: its backdrop looks as the
// blur of the whole picture does (radius 15, the centre cut out and scaled
// to fill, the 15 % veil).
TEST(ImageHelpers, aLargeCoversBlurLooksAsTheBlurOfTheWholePicture)
{
    QImage cover(300, 400, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::white);
    {
        QPainter painter(&cover);
        painter.fillRect(QRect(0, 0, 150, 400), QColor(200, 30, 30));
        painter.fillRect(QRect(150, 200, 150, 200), QColor(20, 40, 180));
        for (int y = 0; y < 400; y += 20)
            painter.fillRect(QRect(0, y, 300, 4), QColor(0, 120, 0));
    }
    QImage whole(cover.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QGraphicsScene scene;
        auto* item = scene.addPixmap(QPixmap::fromImage(cover));
        auto* blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(15);
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item->setGraphicsEffect(blur);
        QPainter painter(&whole);
        scene.render(&painter, QRectF(0, 0, 300, 400), QRectF(0, 0, 300, 400));
    }
    QImage expected(cover.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 300, 400), whole, QRectF(75, 75, 150, 250));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(QRectF(0, 0, 300, 400), QColor::fromRgbF(0, 0, 0, 0.15f));
    }
    const QImage blurred = blurredImage(cover);
    ASSERT_EQ(blurred.size(), cover.size());
    int worst = 0;
    for (int y = 5; y < 400; y += 10)
        for (int x = 5; x < 300; x += 10) {
            const QColor a = blurred.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            worst = std::max({ worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                std::abs(a.blue() - b.blue()) });
        }
    EXPECT_LE(worst, 16) << "the largest difference of a colour channel";
}

TEST(ImageHelpers, progressRing)
{
    const QImage base = progressRingImage(0, Qt::red, 0, Qt::green, 0, Qt::blue);
    ASSERT_FALSE(base.isNull());
    const QImage full = progressRingImage(100, Qt::red, 0, Qt::green, 0, Qt::blue);
    const QImage halves = progressRingImage(50, Qt::green, 50, Qt::red, 0, Qt::blue);
    EXPECT_EQ(full.size(), base.size());
    EXPECT_NE(full, base);
    EXPECT_NE(halves, full);
    QLabel label;
    label.setPixmap(QPixmap::fromImage(halves.scaled(120, 120)));
    testsupport::saveScreenshot(&label, QStringLiteral("toolkit-progress-ring"));
}

class ImageViews : public ToolkitTest { };

class ClickAndDrag : public QObject,
                     public DragImageProtocol,
                     public MouseClickProtocol,
                     public FocusMeProtocol {
public:
    bool allow = false;
    std::vector<std::string> calls;
    bool canCopyImage() override { return allow; }
    void onSingleClick(QWidget*, const Context&) override { calls.emplace_back("single"); }
    void onDoubleClick(QWidget*, const Context&) override { calls.emplace_back("double"); }
    void focusMe(QWidget*, const Context&, bool) override { calls.emplace_back("focus"); }
};

TEST_F(ImageViews, hiddenImageViewsLeaveTheAccessibilityTree)
{
    ImageView view;
    view.show();
    EXPECT_TRUE(platform::Accessibility::isElement(&view));
    view.hide();
    EXPECT_FALSE(platform::Accessibility::isElement(&view));
    view.show();
    EXPECT_TRUE(platform::Accessibility::isElement(&view));
    EXPECT_EQ(platform::Accessibility::role(&view), platform::AccessibilityRole::Image);
}

TEST_F(ImageViews, basicImageViewReportsAccessibilityFocus)
{
    BasicImageView view;
    ClickAndDrag delegate;
    view.focusMeDelegate.set(&delegate);
    view.isAccessibilityFocused();
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "focus" });
    ColorImageView colored;
    colored.setWantsLayer(true);
    EXPECT_EQ(colored.layer()->backgroundColor(), cloud2Color());
}

TEST_F(ImageViews, dragSourceClicksWaitHalfASecond)
{
    DragSourceImageView view;
    view.resize(50, 50);
    ClickAndDrag delegate;
    view.setDragImageDelegate(&delegate);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    clock.advance(0.4);
    EXPECT_TRUE(delegate.calls.empty());
    clock.advance(0.2);
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "single" });
    delegate.calls.clear();
    toolkittest::clickSequence(&view, 2);
    clock.advance(1);
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "double" });
}

TEST_F(ImageViews, dragNeedsADelegateThatAllowsCopying)
{
    DragSourceImageView view;
    EXPECT_FALSE(view.canStartDrag());
    ClickAndDrag delegate;
    view.setDragImageDelegate(&delegate);
    EXPECT_FALSE(view.canStartDrag());
    delegate.allow = true;
    EXPECT_TRUE(view.canStartDrag());
    view.setImage(square(8, 8));
    std::unique_ptr<QMimeData> data(view.makeDragData());
    EXPECT_TRUE(data->hasFormat("image/tiff"));
    EXPECT_EQ(data->formats(), QStringList { "image/tiff" });
}

} // namespace
