/*
 * Checks that text too long for its place is cut with an ellipsis and returns when there is more
 * room. Single-line labels stand in a row beside a button of fixed width, and their whole text,
 * shown text and drawn picture are compared. Search snippets go through a table row that wraps
 * rich text, and a separate text document lays out the resulting HTML again to measure it. Widgets
 * are shown and events processed before anything is measured, because layouts settle sizes only
 * then.
 */
#include "toolkit/text/ElidingLabel.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/tables/TableCells.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

using toolkit::ElidingLabel;

namespace {

// Columns of the label's picture that hold dark ink.
int lastInkColumn(const QImage& image)
{
    // Scanning starts at the right edge, so the first dark pixel found gives the last inked
    // column. A picture without any gives −1.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

struct Case {
    const char* text;
    int room; // the width the row gives the label, in pixels
    bool cut;
};

class ElidingLabelRoom : public ::testing::TestWithParam<Case> { };

TEST_P(ElidingLabelRoom, ALabelFitsItsRoomAndEndsInAnEllipsisWhenCut)
{
    const Case c = GetParam();
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ElidingLabel(QString::fromUtf8(c.text), &row);
    // Black on white makes the grey limit of 128 in lastInkColumn work whatever the desktop's
    // colours are.
    label->setStyleSheet(QStringLiteral("color: #000000; background: #FFFFFF"));
    layout->addWidget(label, 1);
    // A neighbour that must stay where the row puts it.
    auto* button = new QPushButton(QStringLiteral("Go"), &row);
    button->setFixedWidth(40);
    layout->addWidget(button);
    // The margins are zero and the button is fixed at 40, so the stretching label gets exactly the
    // room asked for. With a room of 90 and a spacing of 6 the row is 136 wide, and 136 − 40 − 6 =
    // 90.
    row.resize(c.room + 40 + layout->spacing(), 30);
    row.show();
    QApplication::processEvents();

    EXPECT_LE(label->geometry().right(), button->geometry().left()) << "the label is as wide as its room";
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << "the whole text stays the label's";
    const QString shown = label->displayedText();
    EXPECT_EQ(label->isElided(), c.cut);
    if (c.cut) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // No tip was set on this label, so it supplies its full text as one itself.
        EXPECT_EQ(label->toolTip(), label->text()) << "a cut label tells its whole text";
    } else {
        EXPECT_EQ(shown, label->text());
    }
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    const QImage picture = label->grab().toImage();
    EXPECT_LT(lastInkColumn(picture), picture.width()) << "the text is drawn inside the label";
    EXPECT_GE(lastInkColumn(picture), 0) << "something is drawn";
}

INSTANTIATE_TEST_SUITE_P(Rooms, ElidingLabelRoom,
    ::testing::Values(Case { "Cell vocabulary for the whole first unit", 90, true },
        Case { "Notes & Highlights", 60, true }, Case { "Short", 200, false },
        Case { "Chapter 1: What Is Life?", 70, true }));

TEST(ElidingLabel, AnOwnToolTipStaysAndAWiderRoomShowsTheWholeTextAgain)
{
    ElidingLabel label(QStringLiteral("Figure 1.1 An early microscope and its maker"));
    // The tip is set before the label is cut, so the cut must not replace it with the label's
    // text.
    label.setToolTip(QStringLiteral("Own tip"));
    label.resize(60, 20);
    label.show();
    QApplication::processEvents();
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), QStringLiteral("Own tip"));
    // The hint is read while the label is still cut, so this relies on it being measured from the
    // whole text and not from the shortened one.
    label.resize(label.sizeHint().width() + 10, 20);
    QApplication::processEvents();
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.displayedText(), label.text());
}

// A search hit's snippet wraps in its row: whole lines only, the last of
// them ending in "…" when the passage goes on; a short one shows as it is.
TEST(WrappedRowText, ASnippetShowsTheLinesThatFitTheLastEndingInAnEllipsis)
{
    struct Snippet {
        const char* html;
        bool cut;
    };
    const Snippet snippets[] = {
        { "A <span style=\"background-color:#ffff00\">cell</span> is small.", false },
        { "The <span style=\"background-color:#ffff00\">cell</span> membrane is a double layer of lipids "
          "that "
          "keeps the inside of the cell apart from the outside, lets water through and holds the proteins "
          "that carry ions and sugars across it, so that the cell can feed and grow and divide.",
            true },
    };
    for (const Snippet& snippet : snippets) {
        toolkit::TextOnlyCellView row;
        row.resize(280, 60);
        row.setup(toolkit::AttributedString { QString(), {} }, std::nullopt, true, {}, 60, 15, 15);
        // The font is set before the snippet because its line height and letter widths decide how
        // much fits.
        row.mainTextField->setFont(toolkit::systemFont15());
        row.setWrappedRichText(QString::fromUtf8(snippet.html));
        row.show();
        QApplication::processEvents();
        QLabel* label = row.mainTextField;
        // To wrap as the label does, this document takes the same font and width and drops its
        // default margin; only then can its height be compared with the label's.
        QTextDocument shown;
        shown.setDefaultFont(label->font());
        shown.setDocumentMargin(0);
        shown.setHtml(label->text());
        shown.setTextWidth(label->width());
        const QString plain = shown.toPlainText();
        EXPECT_EQ(plain.endsWith(QChar(0x2026)), snippet.cut) << plain.toStdString();
        EXPECT_LE(shown.size().height(), label->height()) << plain.toStdString();
        if (snippet.cut) {
            // As many lines as the row holds, not fewer.
            EXPECT_GT(shown.size().height(), label->height() - 2 * label->fontMetrics().lineSpacing());
            // The cut must keep the highlight's markup and not fall back to plain text.
            EXPECT_TRUE(label->text().contains(QStringLiteral("background-color:#ffff00")));
        }
        // The wider row has to cut again from the full snippet. The short snippet was already
        // whole and keeps its length, which is why equal sizes pass.
        row.resize(600, 60);
        QApplication::processEvents();
        QTextDocument wider;
        wider.setHtml(label->text());
        EXPECT_GE(wider.toPlainText().size(), plain.size()) << "a wider row shows more again";
    }
}

} // namespace
