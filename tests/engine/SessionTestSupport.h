/*
 * Runs a whole KRSession over files in a scratch folder and turns its streams into plain data that
 * a test can check. SessionHarness builds the configuration, service and session over one
 * catalogue folder and one storage root. record() fills a Recorder as events arrive, and
 * NotificationLog can write to the same vector, which gives a single timeline.
 */
#pragma once

// Helpers of the session and library tests: a configuration, stream
// recorders and a notification recorder.

#include "ServiceCatalogueFixture.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/KRAppConfig.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/KRUser.h"
#include "platform/NotificationCenter.h"
#include "rx/Rx.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>
#include <QUuid>

#include <optional>
#include <vector>

namespace sessiontest {

// Fixed answers, so that tests do not depend on a real app's settings. The one variable part,
// sideLoadFolder, is set by SessionHarness before its first start().
class TestAppConfig : public KRAppConfig {
public:
    QString sideLoadFolder;

    KRServiceTargetEnum serviceTarget() const override { return KRServiceTargetEnum::production; }
    QString brandKey() const override { return "test"; }
    QString bundleName() const override { return "Reading Desk"; }
    QString shortVersionString() const override { return "8.2.0"; }
    QString sideLoadFolderPath() const override { return sideLoadFolder; }
    QStringList defaultHighlighterNames() const override { return { "Yellow", "Green", "Blue", "Pink" }; }
    std::vector<KRHighlighterColorEnum> defaultHighlighterColors() const override { return { 2, 1, 6, 0 }; }
    QString defaultHighlighterLabel() const override { return "Highlighter"; }
    QString emptyTextSetting() const override { return ""; }
    bool savedPreferOfflineDeepLinks() const override { return false; }
    QStringList bookLinkingURLSchemeList() const override { return { "https" }; }
    QStringList bookLinkingURLHostnameList() const override { return { "books.example.org" }; }
    std::shared_ptr<KRAppAnalytics> appAnalytics() const override { return nullptr; }
    bool flag15() const override { return false; }
    bool flag16() const override { return false; }
    bool flag17() const override { return true; }
    QString selectImageText() const override { return "Select Image"; }
    bool flashcardsEnabled() const override { return true; }
};

template <class T> struct Recorder {
    std::vector<T> values;
    std::optional<rx::Error> error;
    bool completed = false;
    rx::Disposable subscription;

    bool ended() const { return completed || error.has_value(); }
    // Gives 0 without an error and -1 for an error of another type. A running stream also gives 0,
    // so wait for the end first.
    int errorCode() const
    {
        if (!error)
            return 0;
        if (const auto* e = error->as<ReactiveTessalyError>())
            return e->code();
        return -1;
    }
};

// Elements delivered during subscribe are already in the recorder when this returns.
template <class T>
std::shared_ptr<Recorder<T>> record(const rx::Observable<T>& stream, std::vector<QString>* log = nullptr)
{
    auto r = std::make_shared<Recorder<T>>();
    // The recorder owns the subscription, so callbacks that held it strongly could form a cycle
    // and keep both alive.
    std::weak_ptr<Recorder<T>> weak = r;
    r->subscription = stream.subscribe(
        [weak, log](const T& v) {
            if (auto s = weak.lock())
                s->values.push_back(v);
            // Written even when the recorder is gone, so the vector must outlive the subscription.
            if (log)
                log->push_back("next");
        },
        [weak, log](const rx::Error& e) {
            if (auto s = weak.lock())
                s->error = e;
            if (log)
                log->push_back("error");
        },
        [weak, log] {
            if (auto s = weak.lock())
                s->completed = true;
            if (log)
                log->push_back("completed");
        });
    return r;
}

// Runs the event loop until the stream ends, and returns false on a timeout. True covers errors
// too, so check completed or errorCode() afterwards.
template <class T> bool waitForEnd(const std::shared_ptr<Recorder<T>>& r, int ms = 5000)
{
    return QTest::qWaitFor([&] { return r->ended(); }, ms);
}

// Records the names of notifications as they are posted.
class NotificationLog {
public:
    explicit NotificationLog(std::vector<QString>* log, QStringList names)
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const QString& name : names)
            ids_.push_back(
                center.addObserver(name, [log](const platform::Notification& n) { log->push_back(n.name); }));
    }
    // The observers hold the raw log pointer and must go before the vector does. Declaring the
    // vector first gives that order.
    ~NotificationLog()
    {
        for (auto id : ids_)
            platform::NotificationCenter::defaultCenter().removeObserver(id);
    }

private:
    std::vector<platform::NotificationCenter::ObserverId> ids_;
};

// A session over a fixture catalogue with its own storage root.
struct SessionHarness {
    explicit SessionHarness(qint64 bookSize = 300 * 1024)
        : fixture(bookSize)
    {
        // A new UUID for each harness keeps one test from finding the stored sign-in of another.
        storageRoot = QDir(testsupport::scratchDir())
                          .filePath("session-" + QUuid::createUuid().toString(QUuid::Id128));
        appConfig = std::make_shared<TestAppConfig>();
        appConfig->sideLoadFolder = QDir(storageRoot).filePath("Sideloaded");
        start();
    }

    // A second call acts as a restart: the objects are replaced while the files stay.
    void start()
    {
        config = std::make_shared<KRSessionConfig>(appConfig);
        config->setStorageRoot(storageRoot);
        config->setCatalogueFolder(fixture.folder());
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        // The old session is let go only after the new one has been created, so shut it down
        // before calling start() again.
        session = KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config), config, service);
    }

    bool signIn()
    {
        auto r = record(session->currentUser()->signIn(servicetest::kUserName, servicetest::kPassword));
        return waitForEnd(r) && r->completed;
    }

    // Declared first and so destroyed last, after the session and service that use its folder.
    servicetest::CatalogueFixture fixture;
    QString storageRoot;
    std::shared_ptr<TestAppConfig> appConfig;
    std::shared_ptr<KRSessionConfig> config;
    std::shared_ptr<engine::LocalBookService> service;
    std::shared_ptr<KRSession> session;
};

} // namespace sessiontest
