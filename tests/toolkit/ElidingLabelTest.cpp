#include "toolkit/text/ElidingLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

using toolkit::ElidingLabel;

namespace {

// Columns of the label's picture that hold dark ink.
int lastInkColumn(const QImage& image)
{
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
    label->setStyleSheet(QStringLiteral("color: #000000; background: #FFFFFF"));
    layout->addWidget(label, 1);
    // A neighbour that must stay where the row puts it.
    auto* button = new QPushButton(QStringLiteral("Go"), &row);
    button->setFixedWidth(40);
    layout->addWidget(button);
    row.resize(c.room + 40 + layout->spacing(), 30);
    row.show();
    QApplication::processEvents();

    EXPECT_LE(label->geometry().right(), button->geometry().left()) << "the label is as wide as its room";
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << "the whole text stays the label's";
    const QString shown = label->displayedText();
    EXPECT_EQ(label->isElided(), c.cut);
    if (c.cut) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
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
    label.setToolTip(QStringLiteral("Own tip"));
    label.resize(60, 20);
    label.show();
    QApplication::processEvents();
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), QStringLiteral("Own tip"));
    label.resize(label.sizeHint().width() + 10, 20);
    QApplication::processEvents();
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.displayedText(), label.text());
}

} // namespace
