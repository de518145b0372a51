#pragma once

#include "update/Updater.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace shell {

// Chooses the update feed of the application and drives the update client.
//
// Three kinds of feed are told apart by the address given to setup(): the
// feed of the crash-reporting and analytics service, the feed of the former
// update service, and the application's own feed, whose host follows the
// server choice of the developer options ("KRLoginServer").
//
// The wrangler is the updater's delegate, which holds it weakly: create it
// with create() and keep the shared pointer. Main thread only.
class UpdateWrangler final : public update::UpdaterDelegate,
                             public std::enable_shared_from_this<UpdateWrangler> {
    struct Passkey { };

public:
    // Host names and the default feed are settings of the build.
    static constexpr const char* defaultServiceApiHost = "api.insights.readingdesk.example";
    static constexpr const char* defaultLegacyHost = "updates.legacy.readingdesk.example";
    // The edition name used when the bundle has no name.
    static constexpr const char* editionName = "Reading Desk Suite";

    struct Settings {
        QString serviceApiHost = defaultServiceApiHost;
        QString legacyHost = defaultLegacyHost;
        // The application secret (a UUID text); the build's when empty.
        QString appSecret;
        // Where the updater comes from; the shared one when empty.
        std::function<update::Updater*()> updaterProvider;
    };

    static std::shared_ptr<UpdateWrangler> create();
    static std::shared_ptr<UpdateWrangler> create(Settings settings);
    UpdateWrangler(Passkey, Settings settings);

    // Points the updater at the feed for the base address (the default feed
    // when empty); may be called again whenever the address changes.
    void setup(const QString& url);
    // With a sender, an interactive check in the client's window; without
    // one, a background check.
    void checkForUpdates(QObject* sender);

    QString generateUserAgent() const;

    // update::UpdaterDelegate
    std::shared_ptr<update::VersionComparator> versionComparator(update::Updater& updater) override;
    std::vector<update::FeedParameter> feedParameters(
        update::Updater& updater, bool sendingSystemProfile) override;

    update::Updater* updater() const { return updater_; }
    bool isEnabled() const { return isEnabled_; }
    bool didDeferUpdateCheck() const { return didDeferUpdateCheck_; }
    bool usingLegacyFeed() const { return usingLegacyFeed_; }
    bool usingServiceFeed() const { return usingServiceFeed_; }

    // The default feed base address (on the former update service's host).
    QString defaultFeedBase() const;

private:
    QString secret() const;

    Settings settings_;
    QPointer<update::Updater> updater_;
    bool isEnabled_ = false;
    bool didDeferUpdateCheck_ = false;
    bool usingLegacyFeed_ = true;
    bool usingServiceFeed_ = false;
};

} // namespace shell
