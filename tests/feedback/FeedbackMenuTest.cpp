/*
 * Checks that the Send Feedback item in the Help menu opens the chooser, both from an idle window
 * and while the feedback form is showing. The test builds the real menu bar and a main window,
 * connects the sendFeedback: command to the fixture's coordinator and then triggers the menu
 * action. That command is registered on the class and not on one controller, so it has to be
 * removed before the fixture goes away.
 */
#include "FeedbackTestSupport.h"

#include "platform/menu/Responder.h"
#include "windows/MainMenuCommands.h"
#include "windows/MainViewController.h"

#include <gtest/gtest.h>

#include <QMenuBar>

using namespace feedbacktest;

namespace {

// Looks the item up by its selector and not by its text, so the caller can check the text
// separately. Gives nullptr when no menu titled Help holds such an item.
QAction* helpItem(QMenuBar& bar, const QString& selector)
{
    for (QAction* top : bar.actions())
        if (top->menu() && top->text() == "Help")
            for (QAction* item : top->menu()->actions())
                if (platform::selectorOf(item) == selector)
                    return item;
    return nullptr;
}

} // namespace

TEST(FeedbackMenu, HelpSendFeedbackShowsTheChooserEachTime)
{
    FlowFixture f;
    QMenuBar bar;
    windows::buildMainMenuCommands(&bar);
    platform::Window window;
    auto* main = new windows::MainViewController;
    window.setContentViewController(main);
    main->mainWindow = &window;
    main->mainViewController = main;
    window.setDelegate(main);
    window.resize(800, 600);
    window.show();
    f.settle();
    // The application's wiring of the menu command.
    auto* coordinator = f.coordinator.get();
    windows::MainViewController::setApplicationCommand(
        "sendFeedback:", [coordinator](windows::MainViewController&, QObject*) { coordinator->start(); });

    QAction* item = helpItem(bar, "sendFeedback:");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Send Feedback...");
    // The menu is really popped up before the enabled state is read, so work tied to its opening
    // has run by then. The lookup relies on Help being the last menu of the bar.
    bar.actions().last()->menu()->popup(window.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(item->isEnabled());
    bar.actions().last()->menu()->hide();

    item->trigger();
    f.settle();
    EXPECT_TRUE(f.isShown(f.coordinator->feedbackViewController()));

    // From the form, the menu brings the chooser back in place of it.
    click(f.coordinator->feedbackViewController()->neutralButton);
    f.settle();
    EXPECT_TRUE(f.isShown(f.coordinator->giveFeedbackViewController()));
    item->trigger();
    f.settle();
    EXPECT_FALSE(f.isShown(f.coordinator->giveFeedbackViewController()));
    EXPECT_TRUE(f.isShown(f.coordinator->feedbackViewController()));
    // The registered function holds a plain pointer to the coordinator, which the fixture destroys
    // at the end of this test. An empty function takes its place so that no later command can
    // reach it.
    windows::MainViewController::setApplicationCommand("sendFeedback:", {});
}
