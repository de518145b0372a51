/*
 * Gives the sign-in tests their recorders, a sample brand and a base fixture that replaces the
 * process-wide keychain and URL opener. Pages opened through the workspace land in the fixture's
 * list, while those passed to the application coordinator land in the recorder's own, so a test
 * can tell the two routes apart.
 */
#pragma once

#include "account/AuthCoordinator.h"
#include "account/AuthViewController.h"
#include "account/model/UserViewModelFakes.h"
#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/Workspace.h"
#include "platform/accessibility/Accessibility.h"
#include "shell/AppCoordinatorProtocol.h"
#include "shell/config/AppConfiguration.h"

#include <QPointer>

#include <ostream>

// GoogleTest picks this overload up by argument lookup, so a failed comparison prints readable
// text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace accounttest {

struct RecordingAuthDelegate : account::AuthViewControllerProtocol {
    QStringList calls;
    void createAccount() override { calls << "createAccount"; }
    void forgotPassword() override { calls << "forgotPassword"; }
    void openSupport() override { calls << "openSupport"; }
    void start() override { calls << "start"; }
};

// The application coordinator as the sign-in screens reach it: the links it
// is asked to open.
struct RecordingApp : shell::AppCoordinatorProtocol {
    std::vector<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
};

inline std::shared_ptr<shell::AppConfiguration> brand(const QString& name = "Reading Desk")
{
    auto config = std::make_shared<shell::AppConfiguration>();
    config->brand = name;
    config->companyName = "Reading Desk Books";
    config->urlScheme = "ReadingDesk";
    config->signInEnableAccountCreation = true;
    config->signInEnableSupportLink = true;
    // The red part runs from 0 to 90 in steps of 10, which keeps the ten colours distinct.
    for (int i = 0; i < 10; ++i)
        config->themeColorsA[std::size_t(i)] = QColor::fromRgb(10 * i, 20, 30);
    return config;
}

// The user view model on virtual time, an in-memory keychain, the browser
// and alerts recorded.
struct ScreenFixture : Fixture {
    std::shared_ptr<platform::InMemoryKeychain> keychain = std::make_shared<platform::InMemoryKeychain>();
    std::vector<QUrl> opened;
    platform::ScriptedAlertPresenter alerts;

    ScreenFixture()
    {
        platform::Keychain::setShared(keychain);
        // The opener captures this fixture, so it must not outlive it; the destructor resets the
        // workspace for that reason.
        platform::Workspace::shared().setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        platform::Accessibility::clearAnnouncementsForTesting();
    }
    ~ScreenFixture()
    {
        platform::Workspace::shared().resetForTesting();
        // A fresh keychain replaces the shared one, so credentials stored by one test cannot reach
        // the next.
        platform::Keychain::setShared(std::make_shared<platform::InMemoryKeychain>());
    }
};

} // namespace accounttest
