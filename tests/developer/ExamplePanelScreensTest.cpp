/*
 * Clicks and tabs through the two example rows made from the Panels storyboard and checks what
 * they show: height, tool tips, visible parts and the focus border. The tests get a controller
 * from one factory that registers the developer scenes before it instantiates, and call configure
 * before they use the view. Callbacks given to configure record into locals of the test. The focus
 * test sets an accessibility override that outlives its controllers, so it takes the override away
 * again at its end.
 */
#include "developer/ExamplePanelScreens.h"

#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using developer::ExampleExpandableViewController;
using developer::ExampleFixedSizeViewController;

namespace {

// One call of the size-changed operation, kept so that the test can check it after the click. The
// stack argument is dropped.
struct SizeChange {
    bool expanded = false;
    QRectF before;
    std::any context;
};

template <typename T> std::unique_ptr<T> fromPanels()
{
    // Registering on each call lets a test run alone or in another order, since none relies on an
    // earlier one having done it.
    developer::registerDeveloperScenes();
    return std::unique_ptr<T>(toolkit::instantiateController<T>(platform::Storyboard::named("Panels")));
}

shell::AppConfiguration config()
{
    shell::AppConfiguration c;
    for (int i = 0; i < 10; ++i)
        c.themeColorsA[std::size_t(i)] = QColor("#007fad");
    return c;
}

// Null when the view has no layer behind it, so callers check the result before they use it.
toolkit::Layer* layerOf(platform::ViewController& row)
{
    auto* backed = dynamic_cast<toolkit::LayerBacked*>(row.view());
    return backed ? backed->layer() : nullptr;
}

} // namespace

TEST(ExampleExpandableRow, ClicksToggleBetween53And133PointsWithTheirToolTips)
{
    auto row = fromPanels<ExampleExpandableViewController>();
    std::vector<SizeChange> changes;
    // The expanded tip comes before the collapsed one, and the 7 after the "?" is the context that
    // the size-changed operation hands back.
    row->configure(
        "7 debug expandable", "?", 7, config(), false, "Chapter blah, 0 items, Expanded, click to collapse",
        "Chapter more, 300 items, Collapsed, click to expand",
        [&](popups::KRStackProtocol*, const std::any& context, bool expanded, QRectF before) {
            changes.push_back({ expanded, before, context });
        },
        {}, nullptr);
    row->view()->show();
    EXPECT_EQ(row->view()->height(), 53);
    EXPECT_EQ(row->mainTextField->toolTip(), "7 debug expandable");
    EXPECT_EQ(row->trailingTextField->toolTip(), "7 debug expandable");
    EXPECT_EQ(row->trailingButton->toolTip(), "Chapter more, 300 items, Collapsed, click to expand");
    testsupport::saveScreenshot(row->view(), "developer-expandable-collapsed");

    QTest::mouseClick(row->trailingButton, Qt::LeftButton);
    EXPECT_TRUE(row->isExpanded);
    EXPECT_EQ(row->view()->height(), 133);
    EXPECT_TRUE(row->debugLabel->isVisible());
    EXPECT_FALSE(row->bottomLine->isVisible());
    EXPECT_EQ(row->trailingButton->toolTip(), "Chapter blah, 0 items, Expanded, click to collapse");
    EXPECT_EQ(row->trailingButton->accessibleDescription(), row->trailingButton->toolTip());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].expanded);
    // The rectangle is the one from before the change: 53 high on opening, and 133 on closing
    // further down.
    EXPECT_EQ(changes[0].before.height(), 53);
    // any_cast throws unless the context still holds an int, so this checks its type as well as
    // its value.
    EXPECT_EQ(std::any_cast<int>(changes[0].context), 7);
    EXPECT_TRUE(row->debugLabel->text().startsWith("Imagine this had real content"));
    testsupport::saveScreenshot(row->view(), "developer-expandable-expanded");

    QTest::mouseClick(row->trailingButton, Qt::LeftButton);
    EXPECT_EQ(row->view()->height(), 53);
    EXPECT_TRUE(row->bottomLine->isVisible());
    EXPECT_FALSE(row->debugLabel->isVisible());
    EXPECT_EQ(row->trailingButton->toolTip(), "Chapter more, 300 items, Collapsed, click to expand");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].before.height(), 133);
}

TEST(ExampleExpandableRow, ConfiguredExpandedShowsTheExpandedTipButKeepsTheHeaderHeight)
{
    auto row = fromPanels<ExampleExpandableViewController>();
    row->configure("1", "?", 1, config(), true, "open", "closed", {}, {}, nullptr);
    EXPECT_EQ(row->view()->height(), 53);
    // The flag alone picks the tip; the height stays 53 until a toggle. The first toggle below
    // therefore collapses a row that is already 53 high, and it takes the second to reach 133.
    EXPECT_EQ(row->trailingButton->toolTip(), "open");
    // Without a size-changed operation the row still resizes itself.
    row->toggleExpanded();
    EXPECT_FALSE(row->isExpanded);
    EXPECT_EQ(row->view()->height(), 53);
    row->toggleExpanded();
    EXPECT_EQ(row->view()->height(), 133);
}

TEST(ExampleRows, FocusCallsTheFocusMethodAndDrawsTheBorderOnlyWithFullKeyboardAccess)
{
    for (bool fullKeyboardAccess : { false, true }) {
        // Set before the controllers are made, so that they see this pass's value from the start.
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(fullKeyboardAccess);
        auto row = fromPanels<ExampleExpandableViewController>();
        auto tile = fromPanels<ExampleFixedSizeViewController>();
        int rowFocus = 0;
        int tileFocus = 0;
        row->configure(
            "1", "?", 1, config(), false, "open", "closed", {}, [&] { ++rowFocus; }, nullptr);
        tile->configure(42, nullptr, [&] { ++tileFocus; });
        EXPECT_EQ(tile->debugLabel->text(), "42 Imagine this had real content, perhaps a figure");
        QWidget host;
        row->view()->setParent(&host);
        tile->view()->setParent(&host);
        // The row is 53 high, so a tile at 60 lies below it without overlap.
        tile->view()->move(0, 60);
        host.resize(400, 260);
        host.show();
        // Keyboard focus needs a window that is really on screen, hence the wait before the focus
        // is set.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        row->trailingButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row->trailingButton, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(rowFocus, 1);
        EXPECT_EQ(tileFocus, 1) << "Tab from the row's button reaches the tile's";
        for (platform::ViewController* screen : { static_cast<platform::ViewController*>(row.get()),
                 static_cast<platform::ViewController*>(tile.get()) }) {
            auto* layer = layerOf(*screen);
            ASSERT_NE(layer, nullptr);
            // The border shows as an animation under the key "focus". Both focus callbacks ran in
            // either pass, so the setting decides the border and not the callback.
            EXPECT_EQ(layer->animationForKey("focus").has_value(), fullKeyboardAccess);
        }
        if (fullKeyboardAccess)
            testsupport::saveScreenshot(&host, "developer-example-rows-focused");
        // The host is destroyed before the row and the tile, and a QWidget deletes its children.
        // Taking the views out first keeps them from being deleted under their controllers.
        row->view()->setParent(nullptr);
        tile->view()->setParent(nullptr);
    }
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
}
