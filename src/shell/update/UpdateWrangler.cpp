/*
 * Connects the application to the updater and chooses among three update feeds. setup() obtains
 * the updater, registers this object as its delegate and matches the address against the
 * configured hosts to pick the service feed, the legacy feed or the application's own. That choice
 * is kept in two flags, which versionComparator() reads later when the updater asks how to order
 * versions. Until setup() has obtained an updater, checkForUpdates() starts no check.
 */
#include "shell/update/UpdateWrangler.h"

#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "shell/update/FeedVersionComparators.h"

#ifndef RD_APP_SECRET
#define RD_APP_SECRET ""
#endif

namespace shell {
namespace {

// A text without a scheme can still be a valid relative URL, so the scheme is tested separately.
// An empty result is passed on to the updater as no address.
std::optional<QUrl> parseFeedURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::shared_ptr<UpdateWrangler> UpdateWrangler::create()
{
    return create(Settings {});
}

std::shared_ptr<UpdateWrangler> UpdateWrangler::create(Settings settings)
{
    // Shared ownership is required: setup() hands weak_from_this() to the updater, and that would
    // be empty for an object not held by a shared_ptr.
    return std::make_shared<UpdateWrangler>(Passkey {}, std::move(settings));
}

UpdateWrangler::UpdateWrangler(Passkey, Settings settings)
    : settings_(std::move(settings))
{
    // The default only wraps the call, so the shared updater is first asked for in setup(), and a
    // provider in the settings replaces it entirely.
    if (!settings_.updaterProvider)
        settings_.updaterProvider = [] { return update::Updater::shared(); };
}

QString UpdateWrangler::secret() const
{
    // A secret given in the settings takes precedence over the one compiled in.
    return settings_.appSecret.isEmpty() ? QStringLiteral(RD_APP_SECRET) : settings_.appSecret;
}

QString UpdateWrangler::defaultFeedBase() const
{
    return "https://" + settings_.legacyHost + "/api/2/apps/";
}

void UpdateWrangler::setup(const QString& givenUrl)
{
    LOG_DEBUG("setup({})", givenUrl);
    QString url = givenUrl;
    // The default address contains the legacy host, so an empty argument normally ends up on the
    // legacy feed below.
    if (url.isEmpty()) {
        url = defaultFeedBase();
        LOG_DEBUG("defaulting upgrade url to ({})", url);
    }

    updater_ = settings_.updaterProvider();
    // Returning here leaves the enabled state and the feed flags as they were.
    if (!updater_) {
        LOG_DEBUG("updater is nil");
        return;
    }
    updater_->setDelegate(weak_from_this());
    isEnabled_ = true;
    didDeferUpdateCheck_ = false;

    // The service host is tested first, so an address containing both hosts counts as the service
    // feed and at most one flag is set. The emptiness tests matter because contains() is true for
    // an empty text, and an unset host would otherwise match every address.
    if (!settings_.serviceApiHost.isEmpty() && url.contains(settings_.serviceApiHost)) {
        usingLegacyFeed_ = false;
        usingServiceFeed_ = true;
    } else {
        usingLegacyFeed_ = !settings_.legacyHost.isEmpty() && url.contains(settings_.legacyHost);
        usingServiceFeed_ = false;
    }

    // The secret goes into the feed address but never into the log.
    if (usingServiceFeed_) {
        updater_->setFeedURL(parseFeedURL(url + secret()));
        updater_->setSendsSystemProfile(false);
    } else if (usingLegacyFeed_) {
        // The legacy address takes the secret without its dashes ("a1-b2" becomes "a1b2"), while
        // the service address above takes it unchanged.
        updater_->setFeedURL(parseFeedURL(url + QString(secret()).remove('-')));
        updater_->setSendsSystemProfile(true);
    } else {
        auto& defaults = platform::UserDefaults::standard();
        defaults.synchronize();
        const QString server = defaults.stringForKey("KRLoginServer").value_or(QString());
        // Server "1" or "2" redirects the host; any other value leaves the address alone.
        // replace() changes every "api." in the text, not just the first. The path is appended
        // without a separator, so the address has to end in a slash.
        QString feed = url;
        if (server == "1")
            feed.replace("api.", "api-dev.");
        else if (server == "2")
            feed.replace("api.", "api-staging.");
        feed += "versions/check";
        const auto feedURL = parseFeedURL(feed);
        updater_->setFeedURL(feedURL);
        LOG_DEBUG("updater!.feedURL {}", feedURL ? feedURL->toString() : QStringLiteral("nil"));
    }

    updater_->setUserAgentString(generateUserAgent());

    LOG_DEBUG("app: {}", editionName);
    LOG_DEBUG("automaticallyChecksForUpdates {}", yesNo(updater_->automaticallyChecksForUpdates()));
    LOG_DEBUG("automaticallyDownloadsUpdates {}", yesNo(updater_->automaticallyDownloadsUpdates()));
    const auto last = updater_->lastUpdateCheckDate();
    LOG_DEBUG("lastUpdateCheckDate {}", last ? last->toString(Qt::ISODate) : QStringLiteral("nil"));
    LOG_DEBUG("updateCheckInterval {}", QString::number(updater_->updateCheckInterval()));
}

void UpdateWrangler::checkForUpdates(QObject* sender)
{
    isEnabled_ = true;
    if (!updater_)
        return;
    // A sender marks a check someone asked for; without one the check runs in the background.
    if (sender)
        updater_->checkForUpdates(sender);
    else
        updater_->checkForUpdatesInBackground();
}

QString UpdateWrangler::generateUserAgent() const
{
    const QString key = "CurrentUserAgentLocale";
    const auto translation = platform::localizedIfPresent(key);
    QString locale;
    // A translation equal to its own key counts as untranslated, and the locale part is then left
    // out along with its "; ".
    if (translation && *translation != key && !translation->isEmpty())
        locale = "; " + *translation;

    const platform::Bundle& bundle = platform::Bundle::main();
    const QString name = bundle.infoString("CFBundleName").value_or(editionName);
    const QString version = bundle.infoString("CFBundleShortVersionString").value_or("8.1");
    // With name "App", version "2.0", system text "10.15" and locale "en" this gives "App/2.0 (Mac
    // OS/10.15; en) " followed by the updater's product token and "/1.0".
    const QString userAgent
        = platform::formatString("%@/%@ (Mac OS/%@%@)",
              { name, version, platform::ProcessInfo::operatingSystemVersionString(), locale })
        + " " + update::Updater::productToken() + "/1.0";
    LOG_DEBUG("userAgent {}", userAgent);
    return userAgent;
}

// Depends on the flags from setup(). The legacy feed gets no comparator from here, the service
// feed gets the one that handles mixed build numbers, and everything else is compared by
// component.
std::shared_ptr<update::VersionComparator> UpdateWrangler::versionComparator(update::Updater&)
{
    if (usingLegacyFeed_)
        return nullptr;
    if (usingServiceFeed_)
        return std::make_shared<ServiceFeedVersionComparator>();
    return std::make_shared<FeedVersionComparator>();
}

std::vector<update::FeedParameter> UpdateWrangler::feedParameters(update::Updater&, bool)
{
    // No extra parameters are added, whether or not the system profile is being sent.
    return {};
}

} // namespace shell
