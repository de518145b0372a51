// What the toolkit's views paint, read from their pictures.

#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/buttons/StateButtons.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/text/TextViews.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences, and alpha is ignored. With
            // the default tolerance, (240, 10, 10) counts as red because 15 + 10 + 10 = 35 is
            // below 40; a sum of exactly 40 does not count.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < tolerance)
                ++n;
        }
    }
    return n;
}

class Drawing : public ToolkitTest { };

TEST_F(Drawing, aTextFieldsLayerLiesBeneathItsText)
{
    TextField field;
    field.resize(200, 30);
    field.setFont(boldSystemFont26());
    // Wide letters in a large bold font give plenty of solid black. Their smoothed edges blend
    // with the red and may fall outside the tolerance.
    field.setText(QStringLiteral("MMMMMM"));
    QPalette p = field.palette();
    p.setColor(QPalette::Text, Qt::black);
    field.setPalette(p);
    field.setWantsLayer(true);
    field.layer()->setBackgroundColor(Qt::red);
    const QImage shot = field.grab().toImage();
    // The field covers 200 × 30 = 6000 pixels, so a limit of 1000 leaves ample room for the
    // letters and a frame.
    EXPECT_GT(pixelsNear(shot, Qt::red), 1000) << "the layer's background shows";
    EXPECT_GT(pixelsNear(shot, Qt::black), 50) << "the text is painted over it";
}

TEST_F(Drawing, aTextViewsLayerLiesBeneathItsText)
{
    TextView view;
    view.resize(200, 60);
    view.setFont(boldSystemFont26());
    view.setPlainText(QStringLiteral("MMMMMM"));
    // Here the text colour goes through the view's own setter, where the field above takes it from
    // the palette.
    view.setTextColor(Qt::black);
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(Qt::red);
    const QImage shot = view.grab().toImage();
    EXPECT_GT(pixelsNear(shot, Qt::red), 1000);
    EXPECT_GT(pixelsNear(shot, Qt::black), 50);
}

TEST_F(Drawing, theTransparentButtonsFirstPaintIsDarkWithALightTitle)
{
    QWidget holder;
    holder.resize(200, 60);
    QPalette p = holder.palette();
    p.setColor(QPalette::Window, Qt::white);
    holder.setPalette(p);
    // Without this a child-level widget or plain holder might not paint its palette colour, and
    // the white under the button is what the expected grey is computed from.
    holder.setAutoFillBackground(true);
    auto* button = new TransparentButton(&holder);
    button->setText(QStringLiteral("Close"));
    button->setGeometry(10, 10, 180, 40);
    // The holder is grabbed, cut to the button's rectangle, so the picture holds the button
    // blended over white: 255 × 0.3 = 76.5, hence the grey of 77. Nothing touches the button
    // beforehand, so this is its look before any hover.
    const QImage shot = holder.grab(button->geometry()).toImage();
    EXPECT_GT(pixelsNear(shot, QColor(77, 77, 77), 60), shot.width() * shot.height() / 2)
        << "70 % black over white on the very first paint";
    EXPECT_GT(pixelsNear(shot, Qt::white, 60), 10) << "the white title reads on it";
    testsupport::saveScreenshot(&holder, QStringLiteral("toolkit-transparent-button"));
}

QImage filled(const QColor& colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QColor iconColour(const QAbstractButton* button)
{
    // The test pictures are of one solid colour, so a single pixel from the centre tells which one
    // the button shows.
    return button->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

TEST_F(Drawing, aToggleShowsItsOtherImage)
{
    BasicButton button;
    button.setCheckable(true);
    button.setImage(filled(Qt::red));
    button.setAlternateImage(filled(Qt::blue));
    EXPECT_EQ(iconColour(&button), QColor(Qt::red));
    // The button is clicked twice, because the icon must change with the state in both directions.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(iconColour(&button), QColor(Qt::blue));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(iconColour(&button), QColor(Qt::red));
}

TEST_F(Drawing, aPanelRowsToggleShowsItsOtherImage)
{
    StateButtonCellView row;
    row.resize(300, 40);
    // The blue picture comes first among the arguments, yet the row opens with the red one, and
    // the click brings up the blue.
    row.setup(std::nullopt, AttributedString { QStringLiteral("Highlights"), {} }, false, std::nullopt,
        std::nullopt, 40, 40, filled(Qt::blue), QStringLiteral("Hide"), filled(Qt::red), true, true);
    EXPECT_EQ(iconColour(row.trailingButton), QColor(Qt::red));
    row.trailingButton->click();
    EXPECT_EQ(iconColour(row.trailingButton), QColor(Qt::blue));
}

TEST_F(Drawing, aCellThatCutsItsTextEndsItWithAnEllipsis)
{
    TextOnlyCellView row;
    row.resize(120, 30);
    row.show();
    const QString text = QStringLiteral("Chapter 12: The structure and function of the cell membrane");
    // The row already has its width of 120 when the text is set, and the cut depends on that
    // width.
    row.setup(AttributedString { text, {} }, std::nullopt, true, {}, 30, 10, 10);
    ASSERT_TRUE(row.truncatesTail());
    EXPECT_TRUE(row.mainTextField->text().endsWith(QStringLiteral("…")));
    // The cut replaces the text in the field itself, so the row must keep the whole string
    // elsewhere to restore it when it grows.
    row.resize(2000, 30);
    EXPECT_EQ(row.mainTextField->text(), text) << "a row wide enough shows it whole";
}

TEST_F(Drawing, hoverHeightsHoldInsideLayouts)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* button = new BasicButton(&holder);
    layout->addWidget(button);
    setMouseOverStyle(button, QStringLiteral("Sign In"), systemFont14(), Qt::black, Qt::white, Qt::gray);
    holder.resize(200, 300);
    holder.show();
    // The layout sets the button's geometry, so a plain resize would not last; the height of 40
    // has to reach the layout as a size limit to hold in a holder 300 high.
    EXPECT_EQ(button->height(), 40);
}

} // namespace
