/*
 * Shared support for the feedback tests: a signed-in fake user, a loopback form server, recorded
 * alerts and opened addresses, and helpers that act on widgets as a user would. FlowFixture wires
 * these into a FeedbackCoordinator, and a test then drives the coordinator or its screens and
 * reads the records. Timers run on the account fixture's virtual clock, so after an action a test
 * calls settle to move time on and drain events. The alert presenter and the workspace's opener
 * are installed process-wide and are taken down again when the fixture ends.
 */
#pragma once

#include "account/model/UserViewModelFakes.h"
#include "feedback/FeedbackCoordinator.h"
#include "feedback/FeedbackViewController.h"
#include "feedback/GiveFeedbackViewController.h"
#include "feedback/GiveFeedbackViewModel.h"
#include "platform/Alert.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "popups/Popups.h"
#include "popups/Storyboards.h"
#include "support/HttpFixture.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/TextViews.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <functional>

namespace feedbacktest {

// Answers every alert with its first button and notes, for each, how many
// requests the service had taken when it was shown.
class RecordingAlerts : public platform::AlertPresenter {
public:
    explicit RecordingAlerts(const testsupport::HttpFixture& server)
        : server_(server)
    {
        previous_ = &platform::AlertPresenter::current();
        platform::AlertPresenter::install(this);
    }
    ~RecordingAlerts() override { platform::AlertPresenter::install(nullptr); }

    struct Shown {
        platform::Alert alert;
        std::size_t requestsBefore = 0;
    };
    std::vector<Shown> shown;
    std::function<void(const platform::Alert&)> onShow;

    int runModal(const platform::Alert& alert) override
    {
        // The alert is recorded before the hook runs, so the hook already finds it as the last
        // entry of shown.
        shown.push_back({ alert, server_.requests().size() });
        if (onShow)
            onShow(alert);
        return platform::Alert::FirstButtonReturn;
    }
    // A sheet is answered exactly like a modal alert, and the completion runs before this call
    // returns. Code that expects the answer later gets it while it is still inside beginSheet.
    void beginSheet(const platform::Alert& alert, QWidget*, std::function<void(int)> completion) override
    {
        completion(runModal(alert));
    }

private:
    const testsupport::HttpFixture& server_;
    platform::AlertPresenter* previous_ = nullptr;
};

// The flow with a signed-in fake user, the form service on a scripted
// loopback server and virtual time on the main clock.
struct FlowFixture {
    accounttest::Fixture account;
    // The server must be declared before the alerts, which keep a reference to it: members are
    // built in this order and destroyed in the reverse one.
    testsupport::HttpFixture server;
    RecordingAlerts alerts { server };
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    QStringList books { "Biology (bio-1)", "Chemistry (chem-2)", "Physics (phys-3)", "History (hist-4)" };
    std::vector<QUrl> opened;
    std::unique_ptr<feedback::FeedbackCoordinator> coordinator;

    FlowFixture()
    {
        popups::registerStoryboardScenes();
        config->brand = "Reading Desk";
        // Ten shades of one hue that differ only in brightness, from 120 for the first to 120 + 9
        // * 10 = 210 for the last.
        for (int i = 0; i < 10; ++i)
            config->themeColorsA[std::size_t(i)] = QColor::fromHsv(200, 200, 120 + i * 10);
        account.session->user->signedIn = true;
        account.make();
        setLocations(server.url().toString(), "https://support.example.org/help");
        // The opener captures this fixture, which is why the destructor resets the shared
        // workspace. Addresses are noted and reported as opened, and no browser starts.
        platform::Workspace::shared().setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // The function reads the sign-in state and the book list at the moment it is called, so a
        // test can change either one after construction and see the effect when the list is next
        // asked for.
        coordinator = std::make_unique<feedback::FeedbackCoordinator>(account.model, config,
            [this] { return account.session->user->signedIn ? books : QStringList {}; });
        settle();
    }
    ~FlowFixture()
    {
        // The coordinator goes first, while the account, the server and the alert presenter it
        // works with still exist. The last settle then handles events left in the queue before the
        // members are destroyed.
        coordinator.reset();
        platform::Workspace::shared().resetForTesting();
        settle();
    }

    void setLocations(const QString& form, const QString& support)
    {
        KRNetworkLocations::Urls urls;
        urls.feedbackForm = form;
        urls.support = support;
        account.session->locations.accept(KRNetworkLocations(urls));
    }
    void settle()
    {
        // Virtual time moves 10 ms first, to let short timers fire. The event queue is then
        // drained several times because handling one event can post another.
        account.advance(10);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    feedback::GiveFeedbackViewController* form() { return coordinator->giveFeedbackViewController(); }
    platform::Window* windowOf(platform::ViewController* screen)
    {
        // Gives null when the view's top-level widget is not a platform::Window. isShown counts
        // that as not shown; other callers must use the result only while the screen is in such a
        // window.
        return dynamic_cast<platform::Window*>(screen->view()->window());
    }
    bool isShown(platform::ViewController* screen)
    {
        auto* window = windowOf(screen);
        return window && window->isVisible();
    }
    int visiblePopupWindows()
    {
        // Counts each visible platform::Window, not just popups, so the result is the number of
        // popups only in a test that shows no other window.
        int count = 0;
        for (auto* window : platform::Window::windows())
            if (window->isVisible())
                ++count;
        return count;
    }
};

inline void click(QWidget* widget)
{
    // Pending events are processed but the virtual clock does not move, so anything that waits for
    // a timer still needs settle or advance.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
}

// Opens the popup of a combo box with a click and picks the item with the
// arrow keys and Return, as a user at the keyboard does.
inline void choose(QComboBox* combo, const QString& title)
{
    const int index = combo->findText(title);
    // A failed ASSERT leaves only this helper. The test carries on after a missing title, so its
    // later checks may fail as well.
    ASSERT_GE(index, 0) << title.toStdString();
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    QCoreApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    // Home makes the start independent of the current item. The item at index 2, for example, is
    // then reached with two presses of Down.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(combo->currentIndex(), index);
}

inline QStringList itemsOf(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace feedbacktest
