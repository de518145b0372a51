/*
 * Prints a PrinterView to PDF files through PrintOperation, loads them back with QPdfDocument and
 * judges the pages by single pixels and extracted text. Positions are given in the view's points
 * with y pointing up, and Printed maps them to image pixels. Each test sets up the view, runs the
 * operation, and then samples around view.pageRect. One test needs no operation and asks the view
 * for its page range directly.
 */
#include "reader/printing/PrinterView.h"
#include "platform/printing/PrintOperation.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <gtest/gtest.h>

namespace {

using reader::printing::PrinterView;

// Encodes a plain image as PNG in memory. PNG is lossless, so a later colour difference comes from
// printing and rendering, not from this step.
QByteArray png(QColor color, QSize size = QSize(100, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString pdfPath(const QString& name)
{
    return QDir(testsupport::scratchDir()).filePath(name + ".pdf");
}

// The printed page as pixels at 4 pixels per point, and where the view's
// rectangles (y upwards from the paper's bottom) land on it.
struct Printed {
    QImage pixels;
    QSizeF paper;
    double scale = 4;
    // Flips y and scales to pixels. On paper 842 pt high, the point (10, 813) lies 29 pt below the
    // top edge and lands on pixel (40, 116).
    QPoint at(double x, double yUp) const
    {
        return QPoint(qRound(x * scale), qRound((paper.height() - yUp) * scale));
    }
};

// Takes a zero-based page number and draws the rendering over white, so that bare paper reads as
// light instead of as transparent black.
Printed render(QPdfDocument& pdf, int page)
{
    Printed out;
    out.paper = pdf.pagePointSize(page);
    const QImage rendered = pdf.render(page, (out.paper * out.scale).toSize());
    out.pixels = QImage(rendered.size(), QImage::Format_RGB32);
    out.pixels.fill(Qt::white); // unpainted parts render transparent
    QPainter painter(&out.pixels);
    painter.drawImage(0, 0, rendered);
    return out;
}

// Uses HSL lightness from 0 to 255. Pure red, green and blue have about 127 and count as dark too,
// so box checks must sample outside coloured images.
bool dark(QColor c)
{
    return c.lightness() < 160;
}

// The same colour but for the rounding of the PDF's image data.
bool similar(QColor a, QColor b)
{
    // Allows a difference of 3 in each channel: 252 passes for 255, 251 does not.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

// One paper setup. The name also goes into the PDF path, the screenshot name and the test name, so
// it must be unique in the list.
struct Paper {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    bool flipped;
};

class PrinterViewLayout : public ::testing::TestWithParam<Paper> { };

// Runs once per Paper. The expected positions are the same for flipped and unflipped views, so
// flipping must not move anything on the printed page.
TEST_P(PrinterViewLayout, BoxDisclaimerAndImageSitWhereTheyBelong)
{
    const Paper paper = GetParam();
    PrinterView view;
    view.setFlipped(paper.flipped);
    view.disclaimer = QStringLiteral("Printed for Demo Reader demo@example.org");
    // A different colour for each page lets the pixel checks also prove the order of the pages.
    view.images = { png(Qt::red), png(Qt::blue), png(Qt::green) };
    const QString path = pdfPath(QStringLiteral("printer-view-%1").arg(QString::fromUtf8(paper.name)));
    platform::PrintOperation operation(view);
    ASSERT_TRUE(operation.runToPdf(path, QPageSize(paper.size), paper.orientation));

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 3);
    // Read after the run, since the test doesn't set it. With y upwards, r.top() is the lower edge
    // on paper and r.bottom() the upper one.
    const QRectF r = view.pageRect; // the imageable area, y upwards
    ASSERT_GT(r.width(), 100);
    EXPECT_LT(view.pageRect.width(), pdf.pagePointSize(0).width() + 0.01);
    EXPECT_TRUE(pdf.getAllText(0).text().contains(QStringLiteral("Demo Reader demo@example.org")));
    const QColor expected[] = { Qt::red, Qt::blue, Qt::green };
    const QString screenshots = qEnvironmentVariable("SCREENSHOT_DIR");
    for (int page = 0; page < 3; ++page) {
        const Printed p = render(pdf, page);
        if (!screenshots.isEmpty() && page == 0)
            p.pixels.save(
                QDir(screenshots)
                    .filePath(
                        QStringLiteral("printing-printed-page-%1.png").arg(QString::fromUtf8(paper.name))));
        // The image fills (W−20)×(H−58), 9 pt above the bottom, 10 pt in.
        const QRgb inside = p.pixels.pixel(p.at(r.left() + 12, r.top() + 11));
        EXPECT_TRUE(similar(inside, expected[page])) << paper.name << " page " << page;
        // The opposite corner: the image ends 9 + (H − 58) = H − 49, so 51 pt below the top is 2
        // pt inside it, and 12 pt from the side is also 2 pt inside.
        EXPECT_TRUE(similar(p.pixels.pixel(p.at(r.right() - 12, r.bottom() - 51)), expected[page]));
        EXPECT_FALSE(similar(p.pixels.pixel(p.at(r.left() + 12, r.top() + 7)), expected[page])); // below it
        EXPECT_FALSE(
            similar(p.pixels.pixel(p.at(r.left() + 8, r.top() + 100)), expected[page])); // left of it
        // 47 pt below the top falls in the 5 pt gap between the box's lower edge at 44 and the
        // image's upper edge at 49.
        EXPECT_FALSE(
            similar(p.pixels.pixel(p.at(r.left() + 30, r.bottom() - 47)), expected[page])); // between
        // The box: its left edge 10 pt in, from 14 to 44 pt below the top.
        EXPECT_TRUE(dark(p.pixels.pixel(p.at(r.left() + 10, r.bottom() - 29))));
        EXPECT_TRUE(dark(p.pixels.pixel(p.at(r.right() - 10, r.bottom() - 29))));
        // The next two samples hit the box's upper and lower edges, at 14 and 44 pt. The light
        // samples after them lie 5 pt left of the box and 6 pt above it.
        EXPECT_TRUE(dark(p.pixels.pixel(p.at(r.left() + 100, r.bottom() - 14))));
        EXPECT_TRUE(dark(p.pixels.pixel(p.at(r.left() + 100, r.bottom() - 44))));
        EXPECT_FALSE(dark(p.pixels.pixel(p.at(r.left() + 5, r.bottom() - 29))));
        EXPECT_FALSE(dark(p.pixels.pixel(p.at(r.left() + 100, r.bottom() - 8))));
    }
}

INSTANTIATE_TEST_SUITE_P(Papers, PrinterViewLayout,
    ::testing::Values(Paper { "a4", QPageSize::A4, QPageLayout::Portrait, false },
        Paper { "a4-flipped", QPageSize::A4, QPageLayout::Portrait, true },
        Paper { "letter", QPageSize::Letter, QPageLayout::Portrait, false },
        Paper { "letter-flipped", QPageSize::Letter, QPageLayout::Portrait, true },
        Paper { "a4-landscape", QPageSize::A4, QPageLayout::Landscape, false },
        Paper { "a4-landscape-flipped", QPageSize::A4, QPageLayout::Landscape, true }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "a4-flipped"
        // becomes "a4_flipped".
        QString name = QString::fromUtf8(info.param.name);
        return name.replace('-', '_').toStdString();
    });

// Asks for page 0 and for the page past the last one.
class OutOfRangeView : public PrinterView {
public:
    QRectF rectForPage(int page) override
    {
        QRectF rect = PrinterView::rectForPage(page);
        // Set after the base call so that this value is the one that stays. With two images, page
        // 1 becomes 0 and page 2 becomes 3, both outside the one-based range 1 to 2.
        currentPage = page == 1 ? 0 : static_cast<int>(images.size()) + 1;
        return rect;
    }
};

TEST(PrinterView, PagesOutsideTheImagesDrawTheBoxButNoImage)
{
    OutOfRangeView view;
    view.images = { png(Qt::red), png(Qt::red) };
    const QString path = pdfPath(QStringLiteral("printer-view-out-of-range"));
    platform::PrintOperation operation(view);
    ASSERT_TRUE(operation.runToPdf(path));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 2);
    const QRectF r = view.pageRect;
    for (int page = 0; page < 2; ++page) {
        const Printed p = render(pdf, page);
        // The centre lies well inside the image area, so red here would mean that an image was
        // drawn after all.
        EXPECT_FALSE(similar(p.pixels.pixel(p.at(r.center().x(), r.center().y())), Qt::red));
        EXPECT_TRUE(dark(p.pixels.pixel(p.at(r.left() + 100, r.bottom() - 14))));
    }
}

TEST(PrinterView, WithoutARunningOperationTheRangeIsUnknown)
{
    PrinterView view;
    view.images = { png(Qt::red) };
    // A recognisable rectangle, to show that the failed query leaves the view's geometry alone.
    view.pageRect = QRectF(20, 20, 500, 700);
    int first = 0;
    int count = 0;
    EXPECT_FALSE(view.knowsPageRange(first, count));
    EXPECT_EQ(view.pageRect, QRectF(20, 20, 500, 700));
}

TEST(PrinterView, AnOverlongDisclaimerStaysInsideItsBox)
{
    PrinterView view;
    QString longText;
    // Gives 80 × 42 = 3360 characters, far more than a box 30 pt high can show.
    for (int i = 0; i < 80; ++i)
        longText += QStringLiteral("Printed for Demo Reader demo@example.org. ");
    view.disclaimer = longText;
    // White, because a coloured image would itself count as dark and hide the difference between
    // image and spilled text.
    view.images = { png(Qt::white) };
    const QString path = pdfPath(QStringLiteral("printer-view-overlong"));
    platform::PrintOperation operation(view);
    ASSERT_TRUE(operation.runToPdf(path));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    const Printed p = render(pdf, 0);
    const QRectF r = view.pageRect;
    // Nothing dark between the box and the bottom of the page (the image is white).
    for (double y = r.top() + 2; y < r.bottom() - 46; y += 3)
        for (double x = r.left() + 20; x < r.right() - 20; x += 7)
            ASSERT_FALSE(dark(p.pixels.pixel(p.at(x, y)))) << x << "," << y;

    // An empty disclaimer still draws the box.
    view.disclaimer.clear();
    // Overwrites the same path with the same page settings, so the rectangle r from the first run
    // still fits the new page.
    ASSERT_TRUE(operation.runToPdf(path));
    QPdfDocument empty;
    ASSERT_EQ(empty.load(path), QPdfDocument::Error::None);
    const Printed e = render(empty, 0);
    EXPECT_TRUE(dark(e.pixels.pixel(e.at(r.left() + 100, r.bottom() - 14))));
    EXPECT_TRUE(empty.getAllText(0).text().trimmed().isEmpty());
}

} // namespace
