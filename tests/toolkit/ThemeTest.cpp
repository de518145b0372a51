#include "ToolkitTestSupport.h"

#include "support/Contrast.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace toolkit;
using testsupport::contrast;
using toolkittest::ToolkitTest;

namespace {

class ThemeTest : public ToolkitTest { };

QColor textColour(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// What a layer paints, read back from the widget's pixels.
QColor paintedGround(QWidget* w)
{
    return w->grab().toImage().pixelColor(1, 1);
}

TEST_F(ThemeTest, EachRoleHasItsDayColourAndANightColourThatReadsOnTheNightGrounds)
{
    struct Case {
        ColorRole role;
        QColor day;
        QColor night;
    };
    const Case cases[] = {
        { ColorRole::Text, QColor(0x1C, 0x1C, 0x1C), QColor(0xED, 0xED, 0xEF) },
        { ColorRole::PanelText, QColor(0x52, 0x52, 0x52), QColor(0xDC, 0xDC, 0xDF) },
        { ColorRole::SecondaryText, QColor(0x75, 0x75, 0x75), QColor(0xB5, 0xB5, 0xBB) },
        { ColorRole::Ground, QColor(Qt::white), nightPageColor() },
        { ColorRole::SelectionGround, lightBlueHighlightColor(), QColor(0x2B, 0x43, 0x50) },
        { ColorRole::Link, defaultColor6A(), QColor(0x5A, 0xB8, 0xE0) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(themeColor(c.role, Theme::Day), c.day) << roleName(c.role).toStdString();
        EXPECT_EQ(themeColor(c.role, Theme::Night), c.night) << roleName(c.role).toStdString();
        // Sepia and Cyan keep the panels' day colours.
        EXPECT_EQ(themeColor(c.role, Theme::Sepia), c.day);
        EXPECT_EQ(themeColor(c.role, Theme::Cyan), c.day);
    }
    // Every text role reads on every ground, in Day and in Night.
    for (const Theme theme : { Theme::Day, Theme::Night }) {
        for (const ColorRole text : { ColorRole::StrongText, ColorRole::Text, ColorRole::DarkText,
                 ColorRole::PanelText, ColorRole::SecondaryText, ColorRole::Link }) {
            for (const ColorRole ground : { ColorRole::Ground, ColorRole::RaisedGround,
                     ColorRole::SunkenGround, ColorRole::BandGround, ColorRole::SelectionGround }) {
                // By day the texts are the palette's own, drawn on white.
                if (theme == Theme::Day && ground != ColorRole::Ground)
                    continue;
                EXPECT_GE(contrast(themeColor(text, theme), themeColor(ground, theme)), 4.5)
                    << roleName(text).toStdString() << " on " << roleName(ground).toStdString() << " in "
                    << int(theme);
            }
        }
    }
    // The page of each reading mode.
    EXPECT_EQ(themeColor(ColorRole::Page, Theme::Day), QColor(Qt::white));
    EXPECT_EQ(themeColor(ColorRole::Page, Theme::Night), QColor(0x2F, 0x2F, 0x38));
    EXPECT_EQ(themeColor(ColorRole::Page, Theme::Sepia), QColor(0xE7, 0xDC, 0xD1));
    EXPECT_EQ(themeColor(ColorRole::Page, Theme::Cyan), QColor(0xD8, 0xE8, 0xF0));
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_EQ(themeForReadingMode(mode),
            mode == 1       ? Theme::Night
                : mode == 2 ? Theme::Sepia
                : mode == 3 ? Theme::Cyan
                            : Theme::Day);
}

TEST_F(ThemeTest, StyleSheetsTakeTheirRolesColours)
{
    const QString sheet = QStringLiteral("QLabel { color: {Text}; background: {SelectionGround}; }");
    EXPECT_EQ(themedStyleSheet(sheet, Theme::Day),
        QStringLiteral("QLabel { color: #ff1c1c1c; background: #ffeaf7fc; }"));
    EXPECT_EQ(themedStyleSheet(sheet, Theme::Night),
        QStringLiteral("QLabel { color: #ffededef; background: #ff2b4350; }"));
}

// Widgets under the root take their roles' colours, also widgets made or
// moved in later and widgets bound while the theme was another; colours
// given by value stay as given in every theme.
TEST_F(ThemeTest, EveryWidgetUnderTheRootFollowsTheThemeByRoleAlsoOnesMadeLater)
{
    QWidget window;
    window.resize(300, 200);
    auto* root = new ColorView(&window);
    root->setBackgroundColorRole(ColorRole::Ground);
    root->setWantsLayer(true);
    root->resize(300, 200);
    auto* inherits = new QLabel(QStringLiteral("Plain"), root);
    auto* text = new QLabel(QStringLiteral("Chapter one"), root);
    setTextRole(text, ColorRole::PanelText);
    auto* fixed = new QLabel(QStringLiteral("On the accent"), root);
    QPalette white = fixed->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    fixed->setPalette(white);
    auto* sheet = new QLabel(QStringLiteral("Sheet"), root);
    setThemedStyleSheet(sheet, QStringLiteral("QLabel { color: {SecondaryText}; }"));
    auto* scope = new ThemeScope(root);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(paintedGround(root), QColor(Qt::white));

    scope->setTheme(Theme::Night);
    EXPECT_EQ(ThemeScope::themeOf(text), Theme::Night);
    EXPECT_EQ(paintedGround(root), nightPageColor()) << "the layer paints its role's night colour";
    EXPECT_EQ(textColour(text), QColor(0xDC, 0xDC, 0xDF));
    EXPECT_EQ(textColour(inherits), themeColor(ColorRole::StrongText, Theme::Night));
    EXPECT_EQ(textColour(fixed), QColor(Qt::white)) << "a colour given by value stays";
    EXPECT_TRUE(sheet->styleSheet().contains(QStringLiteral("#ffb5b5bb")));

    // A row made while Night, and a row made outside and moved in.
    auto* later = new QLabel(QStringLiteral("Later"), root);
    setTextRole(later, ColorRole::Text);
    EXPECT_EQ(textColour(later), themeColor(ColorRole::Text, Theme::Night));
    QLabel* moved = new QLabel(QStringLiteral("Moved"));
    setTextRole(moved, ColorRole::Text);
    EXPECT_EQ(textColour(moved), QColor(0x1C, 0x1C, 0x1C));
    moved->setParent(root);
    EXPECT_EQ(textColour(moved), themeColor(ColorRole::Text, Theme::Night));

    // A view taken out of the scope is drawn in day colours again.
    later->setParent(nullptr);
    EXPECT_EQ(textColour(later), QColor(0x1C, 0x1C, 0x1C));
    delete later;

    scope->setTheme(Theme::Day);
    EXPECT_EQ(paintedGround(root), QColor(Qt::white));
    EXPECT_EQ(textColour(text), QColor(0x52, 0x52, 0x52));
    EXPECT_EQ(textColour(moved), QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(textColour(inherits), window.palette().color(QPalette::WindowText));
    EXPECT_FALSE(root->testAttribute(Qt::WA_SetPalette)) << "the root has no palette of its own again";

    // Rows made after Night → Day are in day colours.
    auto* afterDay = new QLabel(QStringLiteral("After"), root);
    setTextRole(afterDay, ColorRole::PanelText);
    afterDay->show();
    EXPECT_EQ(textColour(afterDay), QColor(0x52, 0x52, 0x52));

    // Sepia keeps the panel's day colours.
    scope->setTheme(Theme::Sepia);
    EXPECT_EQ(textColour(text), QColor(0x52, 0x52, 0x52));
    EXPECT_EQ(paintedGround(root), QColor(Qt::white));

    // Outside every scope: Day.
    QLabel outside(QStringLiteral("Outside"));
    EXPECT_EQ(ThemeScope::themeOf(&outside), Theme::Day);
    EXPECT_EQ(themeColor(ColorRole::Text, &outside), QColor(0x1C, 0x1C, 0x1C));
}

// A widget kept in day colours, with those under it, stays so in Night, also
// one added under it later; its neighbours follow the theme.
TEST_F(ThemeTest, AWidgetKeptInDayColoursStaysSoInNight)
{
    ColorView root;
    root.resize(200, 100);
    auto* scope = new ThemeScope(&root);
    auto* veil = new ColorView(&root);
    veil->setWantsLayer(true);
    veil->layer()->setBackgroundColorRole(ColorRole::Ground);
    veil->resize(50, 50);
    ThemeScope::keepDayColors(veil);
    auto* onVeil = new QLabel(QStringLiteral("Veil"), veil);
    setTextRole(onVeil, ColorRole::Text);
    auto* beside = new QLabel(QStringLiteral("Beside"), &root);
    setTextRole(beside, ColorRole::Text);
    root.show();

    scope->setTheme(Theme::Night);
    auto* later = new QLabel(QStringLiteral("Later"), veil);
    setTextRole(later, ColorRole::Text);
    EXPECT_EQ(ThemeScope::themeOf(veil), Theme::Day);
    EXPECT_EQ(paintedGround(veil), QColor(Qt::white));
    EXPECT_EQ(textColour(onVeil), QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(textColour(later), QColor(0x1C, 0x1C, 0x1C));
    EXPECT_EQ(textColour(beside), themeColor(ColorRole::Text, Theme::Night));
}

// A popover drawn over the window's content takes the theme of the place it
// opens from; texts drawn from attributed strings with a role likewise.
TEST_F(ThemeTest, APopoverLentToAPlaceAndRoleTextsFollowThePlacesTheme)
{
    QWidget window;
    window.resize(300, 200);
    auto* pane = new QWidget(&window);
    pane->resize(150, 200);
    auto* scope = new ThemeScope(pane);
    auto* button = new QWidget(pane);
    auto* popover = new QFrame(&window);
    ThemeScope::lend(popover, button);
    auto* line = new QLabel(QStringLiteral("3 correct cards"), popover);
    setThemedStyleSheet(line, QStringLiteral("color: {DarkText}"));
    window.show();
    EXPECT_EQ(ThemeScope::themeOf(popover), Theme::Day);
    scope->setTheme(Theme::Night);
    EXPECT_EQ(ThemeScope::themeOf(line), Theme::Night);
    EXPECT_TRUE(
        line->styleSheet().contains(themeColor(ColorRole::DarkText, Theme::Night).name(QColor::HexArgb)));

    AttributedString title { QStringLiteral("Contents"), {} };
    title.attributes.foregroundRole = ColorRole::PanelText;
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    title.drawIn(painter, QRectF(0, 0, 80, 20));
    painter.end();
    EXPECT_EQ(testsupport::inkOf(image, Qt::white).name(), QColor(0x52, 0x52, 0x52).name())
        << "off a widget the day colour";
}

} // namespace
