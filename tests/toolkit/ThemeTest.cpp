#include "ToolkitTestSupport.h"

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ColorView.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

class ThemeTest : public ToolkitTest { };

QColor textColour(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

QLabel* labelWithColour(QWidget* parent, const QColor& colour)
{
    auto* label = new QLabel(QStringLiteral("Chapter one"), parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// What a layer paints, read back from the widget's pixels.
QColor paintedGround(QWidget* w)
{
    return w->grab().toImage().pixelColor(1, 1);
}

TEST_F(ThemeTest, NightCounterpartsAreLightOnDarkAndDayGivesThemBack)
{
    struct Case {
        QColor day;
        QColor night;
    };
    const Case cases[] = {
        { QColor(Qt::white), nightPageColor() },
        { QColor(0x1C, 0x1C, 0x1C), QColor(0xED, 0xED, 0xEF) },
        { QColor(0x52, 0x52, 0x52), QColor(0xDC, 0xDC, 0xDF) },
        { QColor(0x00, 0x7F, 0xAD), QColor(0x5A, 0xB8, 0xE0) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nightColor(c.day), c.night) << c.day.name().toStdString();
        EXPECT_EQ(dayColor(c.night), c.day) << c.night.name().toStdString();
    }
    // Highlighter colours, half-transparent colours and unknown ones stay.
    for (const QColor& same : { QColor(0xF8, 0xF0, 0x78), QColor(0, 0, 0, 76), QColor(0x12, 0x34, 0x56) }) {
        EXPECT_EQ(nightColor(same), same);
        EXPECT_EQ(dayColor(same), same);
    }
}

TEST_F(ThemeTest, EveryWidgetUnderTheRootFollowsTheThemeAlsoOnesAddedOrRecolouredLater)
{
    QWidget window;
    window.resize(300, 200);
    auto* root = new ColorView(&window);
    root->setBackgroundColor(Qt::white);
    root->setWantsLayer(true);
    root->resize(300, 200);
    auto* inherits = new QLabel(QStringLiteral("Plain"), root);
    auto* own = labelWithColour(root, QColor(0x52, 0x52, 0x52));
    auto* scope = new ThemeScope(root);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(paintedGround(root), QColor(Qt::white));

    scope->setTheme(Theme::Night);
    EXPECT_EQ(ThemeScope::themeOf(own), Theme::Night);
    EXPECT_EQ(paintedGround(root), nightPageColor()) << "the layer paints its night counterpart";
    EXPECT_EQ(textColour(own), QColor(0xDC, 0xDC, 0xDF));
    EXPECT_EQ(textColour(inherits), nightColor(QColor(Qt::black)));
    EXPECT_EQ(root->backgroundColor(), QColor(Qt::white)) << "the screen's own value is kept";

    // A row made while Night, and a label given new colours while Night.
    auto* row = new QWidget(root);
    auto* later = labelWithColour(row, QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(textColour(later), QColor(0xED, 0xED, 0xEF));
    QPalette p = own->palette();
    p.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    own->setPalette(p);
    EXPECT_EQ(textColour(own), nightColor(QColor(0x75, 0x75, 0x75)));

    // A view taken out of the scope is drawn in day terms again.
    auto* leaving = labelWithColour(root, QColor(0x1C, 0x1C, 0x1C));
    leaving->setParent(nullptr);
    EXPECT_EQ(textColour(leaving), QColor(0x1C, 0x1C, 0x1C));
    delete leaving;

    scope->setTheme(Theme::Day);
    EXPECT_EQ(paintedGround(root), QColor(Qt::white));
    EXPECT_EQ(textColour(own), QColor(0x75, 0x75, 0x75));
    EXPECT_EQ(textColour(later), QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(textColour(inherits), window.palette().color(QPalette::WindowText));
    EXPECT_FALSE(root->testAttribute(Qt::WA_SetPalette)) << "the root has no palette of its own again";

    // Outside every scope nothing changes.
    QLabel outside(QStringLiteral("Outside"));
    EXPECT_EQ(ThemeScope::themeOf(&outside), Theme::Day);
    EXPECT_EQ(ThemeScope::resolve(QColor(Qt::white), &outside), QColor(Qt::white));
}

// A widget kept in day colours, with those under it, paints its layer and
// text in day colours in Night, also one added under it later; its
// neighbours follow the theme.
TEST_F(ThemeTest, AWidgetKeptInDayColoursStaysSoInNight)
{
    ColorView root;
    root.resize(200, 100);
    auto* scope = new ThemeScope(&root);
    auto* veil = new ColorView(&root);
    veil->setWantsLayer(true);
    veil->layer()->setBackgroundColor(Qt::black);
    veil->resize(50, 50);
    ThemeScope::keepDayColors(veil);
    QLabel* onVeil = labelWithColour(veil, Qt::white);
    QLabel* beside = labelWithColour(&root, Qt::black);
    root.show();

    scope->setTheme(Theme::Night);
    QLabel* later = labelWithColour(veil, Qt::white);
    EXPECT_EQ(ThemeScope::themeOf(veil), Theme::Day);
    EXPECT_EQ(ThemeScope::themeOf(later), Theme::Day);
    EXPECT_EQ(paintedGround(veil), QColor(Qt::black));
    EXPECT_EQ(textColour(onVeil), QColor(Qt::white));
    EXPECT_EQ(textColour(later), QColor(Qt::white));
    EXPECT_EQ(textColour(beside), nightColor(Qt::black));

    scope->setTheme(Theme::Day);
    EXPECT_EQ(paintedGround(veil), QColor(Qt::black));
    EXPECT_EQ(textColour(onVeil), QColor(Qt::white));
    EXPECT_EQ(textColour(beside), QColor(Qt::black));
}

} // namespace
