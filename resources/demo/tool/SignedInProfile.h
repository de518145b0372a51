#pragma once

// Signs an account of a catalogue in, with its terms of use accepted, into a
// storage root, as the application would: the application started on that
// storage root and catalogue restores the sign-in and shows the library.
// Header only: who includes it links the engine, the shell and the bundle
// (the brand's configuration).

#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/KRUser.h"
#include "shell/config/JSONAppConfiguration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <functional>

namespace democatalogue {

// Runs the workers and the main loop until the call ends (false when it fails
// or does not end within a minute).
inline bool awaitCompletion(const std::function<rx::Disposable(std::function<void(bool)>)>& call)
{
    bool ended = false;
    bool failed = false;
    rx::Disposable subscription = call([&](bool ok) {
        failed = !ok;
        ended = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!ended && timer.elapsed() < 60000) {
        QThreadPool::globalInstance()->waitForDone(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    subscription.dispose();
    return ended && !failed;
}

inline bool signInProfile(
    const QString& storageRoot, const QString& catalogue, const QString& userName, const QString& password)
{
    auto config = std::make_shared<KRSessionConfig>(shell::JSONAppConfiguration::load("brand"));
    config->setStorageRoot(storageRoot);
    config->setCatalogueFolder(catalogue);
    auto service = std::make_shared<engine::LocalBookService>(catalogue);
    auto session = KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config), config, service);
    auto user = session->currentUser();
    return awaitCompletion([&](std::function<void(bool)> done) {
        return user->signIn(userName, password)
            .subscribe([](float) {}, [done](const rx::Error&) { done(false); }, [done] { done(true); });
    }) && awaitCompletion([&](std::function<void(bool)> done) {
        return user->acceptTermsOfUse().subscribe(
            [](rx::Unit) {}, [done](const rx::Error&) { done(false); }, [done] { done(true); });
    });
}

} // namespace democatalogue
