/*
 * Runs update checks from request to offer. A check, started by the user or by the timer, fetches
 * the feed, parses it and looks for a release newer than the running build; the result goes to the
 * window, the log and the checkFinished signal. At most one feed request is current, held in
 * reply_, and a finished reply that no longer matches it is dropped. The interactive_ flag decides
 * whether errors and "up to date" reach the window, while a newer version is offered either way.
 * The last check date lives in the user defaults, so the automatic schedule carries over between
 * runs.
 */
#include "update/Updater.h"

#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "update/UpdateWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSysInfo>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

#ifndef RD_SOFTWARE_UPDATES
// Updates are on unless the build defines this as 0, which makes shared() return null.
#define RD_SOFTWARE_UPDATES 1
#endif

namespace update {
namespace {

// Feeds and release notes are small; anything bigger is not ours.
constexpr qint64 maximumFeedBytes = 4 * 1024 * 1024;
constexpr qint64 maximumNotesBytes = 1024 * 1024;
// Limits how long a transfer may stall without data, not its total duration.
constexpr int transferTimeoutMs = 60000;
// An automatic check never runs sooner than this after it was scheduled, so
// that the feed can be reconfigured during start-up without a check each
// time.
constexpr double minimumScheduleDelay = 5;
// QTimer takes an int of milliseconds; longer waits are re-armed.
constexpr double longestTimerWait = 86400;

bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// A feed may also be a local file (a catalogue shipped with the program).
bool isFeedURL(const QUrl& url)
{
    return isWebURL(url) || (url.isLocalFile() && !url.toLocalFile().isEmpty());
}

// Errors are described without the address: feed addresses can carry the
// application's secret.
QString describe(QNetworkReply* reply)
{
    // Stays 0 when no HTTP answer arrived, as with a refused connection or a local file.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return platform::localized(
            "The update server could not be reached. Check your connection and try again.");
    case QNetworkReply::TimeoutError:
    // Qt reports an expired transfer timeout as a cancelled operation, hence the shared message.
    case QNetworkReply::OperationCanceledError:
        return platform::localized("The update server did not answer in time.");
    case QNetworkReply::SslHandshakeFailedError:
        return platform::localized("A secure connection to the update server could not be made.");
    default:
        break;
    }
    // Reached by errors without a case of their own: a 404 answer, for example, is reported with
    // its number.
    if (status >= 400)
        return platform::formatString(
            platform::localized("The update server answered with status %@."), { QString::number(status) });
    return platform::localized("The update information could not be loaded.");
}

// The language of the user interface, such as "en".
QString languageCode()
{
    const QStringList languages = QLocale().uiLanguages();
    QString language = languages.isEmpty() ? QLocale().name() : languages.front();
    // Locale names come with either separator: "de_AT" becomes "de-AT" and then "de".
    language.replace('_', '-');
    return language.section('-', 0, 0);
}

} // namespace

Updater::Updater(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<update::CheckOutcome>();
    // Single shot: after it fires, automaticCheckDue() either arms it again or starts a check,
    // whose end arms it.
    scheduleTimer_.setSingleShot(true);
    connect(&scheduleTimer_, &QTimer::timeout, this, &Updater::automaticCheckDue);
}

Updater::~Updater()
{
    for (QNetworkReply* reply : { reply_.data(), notesReply_.data() }) {
        if (reply) {
            // abort() emits finished at once, which would run the handlers on an updater that is
            // being destroyed, so the connections go first.
            reply->disconnect(this);
            reply->abort();
        }
    }
    // The shared updater goes with the application object, after the widgets
    // can no longer be deleted.
    if (QCoreApplication::instance())
        delete window_.data();
}

Updater* Updater::shared()
{
#if RD_SOFTWARE_UPDATES
    // The QPointer turns null when the application object deletes its child, so no dangling
    // pointer is returned afterwards.
    static QPointer<Updater> instance;
    if (!instance)
        instance = new Updater(QCoreApplication::instance());
    return instance;
#else
    return nullptr;
#endif
}

QString Updater::productToken()
{
    return QStringLiteral("DeskUpdate");
}

void Updater::setFeedURL(std::optional<QUrl> url)
{
    feedURL_ = std::move(url);
    scheduleNextCheck();
}

void Updater::setAutomaticallyChecksForUpdates(bool checks)
{
    automaticallyChecks_ = checks;
    scheduleNextCheck();
}

void Updater::setUpdateCheckInterval(double seconds)
{
    // Shorter intervals are raised to a minute: 10 becomes 60. The new value takes effect at once
    // because the timer is armed again.
    updateCheckInterval_ = std::max(seconds, 60.0);
    scheduleNextCheck();
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const
{
    const auto text = platform::UserDefaults::standard().stringForKey(lastCheckDateKey);
    if (!text)
        return std::nullopt;
    // A date that cannot be parsed counts as no earlier check, which makes the next automatic one
    // due after the minimum delay.
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void Updater::setLastUpdateCheckDate(const QDateTime& date)
{
    auto& defaults = platform::UserDefaults::standard();
    // Stored in UTC, so a change of time zone does not shift the time elapsed between checks.
    defaults.setString(lastCheckDateKey, date.toUTC().toString(Qt::ISODateWithMs));
    defaults.synchronize();
}

QString Updater::hostVersion()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    if (auto build = bundle.infoString("CFBundleVersion"); build && !build->isEmpty())
        return *build;
    return bundle.infoString("CFBundleShortVersionString").value_or(QString());
}

QString Updater::hostDisplayVersion()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    if (auto version = bundle.infoString("CFBundleShortVersionString"); version && !version->isEmpty())
        return *version;
    return hostVersion();
}

QString Updater::hostName()
{
    if (auto name = platform::Bundle::main().infoString("CFBundleName"); name && !name->isEmpty())
        return *name;
    return QCoreApplication::applicationName();
}

// Builds the request address from the feed URL, the optional system profile and the delegate's
// parameters, in that order. Query items already in the feed URL are kept, and a repeated key is
// added a second time, not replaced. Without a feed URL the result is an empty URL.
QUrl Updater::feedRequestURL() const
{
    if (!feedURL_)
        return {};
    QUrl url = *feedURL_;
    std::vector<FeedParameter> parameters;
    if (sendsSystemProfile_) {
        const platform::OperatingSystemVersion os = platform::ProcessInfo::operatingSystemVersion();
        parameters.push_back({ "appName", hostName() });
        parameters.push_back({ "appVersion", hostDisplayVersion() });
        parameters.push_back({ "osVersion",
            QString("%1.%2.%3").arg(os.majorVersion).arg(os.minorVersion).arg(os.patchVersion) });
        parameters.push_back({ "cpuArch", QSysInfo::currentCpuArchitecture() });
        parameters.push_back({ "lang", languageCode() });
    }
    // The delegate is held weakly; lock() keeps it alive for the length of the call and gives null
    // once its owner has dropped it.
    if (auto delegate = delegate_.lock()) {
        auto extra = delegate->feedParameters(const_cast<Updater&>(*this), sendsSystemProfile_);
        parameters.insert(parameters.end(), extra.begin(), extra.end());
    }
    if (parameters.empty())
        return url;
    QUrlQuery query(url);
    // Encoded first so that a separator inside a value cannot split it: "a&b" is sent as "a%26b".
    for (const FeedParameter& p : parameters)
        query.addQueryItem(QUrl::toPercentEncoding(p.key), QUrl::toPercentEncoding(p.value));
    url.setQuery(query);
    return url;
}

void Updater::setUrlOpener(UrlOpener opener)
{
    opener_ = std::move(opener);
}

bool Updater::openInBrowser(const QUrl& url) const
{
    // Addresses from the feed and from links in the notes pass through here, so this test keeps
    // local files and other schemes away from the opener.
    if (!isWebURL(url)) {
        LOG_WARN("refusing to open an address that is not a web page");
        return false;
    }
    return opener_ ? opener_(url) : QDesktopServices::openUrl(url);
}

QNetworkAccessManager* Updater::network()
{
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        // Without a jar, cookies are neither kept nor sent.
        network_->setCookieJar(nullptr);
        network_->setTransferTimeout(transferTimeoutMs);
        // Redirects are followed, but not from https down to http.
        network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return network_;
}

UpdateWindow* Updater::ensureWindow()
{
    if (!window_) {
        // Created without a parent, so the destructor has to delete it; its callbacks capture this
        // updater.
        window_ = new UpdateWindow;
        window_->onDownload = [this] { download(); };
        window_->onCancel = [this] { cancelCheck(); };
        window_->onLinkActivated = [this](const QUrl& url) { openInBrowser(url); };
    }
    return window_;
}

void Updater::checkForUpdates(QObject*)
{
    startCheck(true);
}

void Updater::checkForUpdatesInBackground()
{
    startCheck(false);
}

// Starts a check, or joins the one under way. A background request never turns an interactive
// check back into a silent one.
void Updater::startCheck(bool interactive)
{
    if (reply_) {
        // A check is under way: an interactive request takes it over.
        if (interactive && !interactive_) {
            interactive_ = true;
            ensureWindow()->showChecking();
            window_->showInFront();
        }
        return;
    }
    interactive_ = interactive;
    if (interactive) {
        ensureWindow()->showChecking();
        window_->showInFront();
    }
    const QUrl url = feedRequestURL();
    // This exit comes before the date is stored, so an attempt without a usable feed does not
    // count as a check.
    if (!feedURL_ || !isFeedURL(url)) {
        fail(platform::localized("No update feed is configured for this application."));
        return;
    }
    // Stored before the answer is known, so a failed or cancelled check also waits out the
    // interval and does not repeat every few seconds.
    setLastUpdateCheckDate(QDateTime::currentDateTimeUtc());
    LOG_DEBUG("checking for updates ({})", interactive ? "interactive" : "background");

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, */*;q=0.1");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = network()->get(request);
    reply_ = reply;
    // The size is watched during the transfer, so it does not depend on a length announced by the
    // server. The abort ends in finishCheck() as an error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishCheck(reply); });
}

void Updater::finishCheck(QNetworkReply* reply)
{
    reply->deleteLater();
    // cancelCheck() clears reply_ before aborting, so a cancelled reply stops here and reports no
    // second outcome.
    if (reply != reply_)
        return;
    // Cleared before scheduling, because scheduleNextCheck() does nothing while a check is
    // running. Doing both ahead of the error branches keeps the schedule going after a failure.
    reply_ = nullptr;
    scheduleNextCheck();

    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        LOG_ERROR("update check failed: network error {}, HTTP status {}", int(reply->error()), status);
        fail(describe(reply));
        return;
    }
    const QByteArray body = reply->readAll();
    auto parsed = parseAppcast(body);
    if (auto* error = std::get_if<AppcastError>(&parsed)) {
        LOG_ERROR("update check failed: the feed could not be read: {}", error->message);
        fail(platform::localized("The update information could not be read."));
        return;
    }
    const auto& items = std::get<std::vector<AppcastItem>>(parsed);
    std::shared_ptr<VersionComparator> comparator;
    if (auto delegate = delegate_.lock())
        comparator = delegate->versionComparator(*this);
    if (!comparator)
        comparator = std::make_shared<StandardVersionComparator>();

    const auto found = newestUpdate(items, hostVersion(), *comparator);
    if (!found) {
        LOG_DEBUG("no newer version in the feed ({} items)", items.size());
        if (interactive_ && window_) {
            window_->showUpToDate(hostName(), hostDisplayVersion());
            window_->showInFront();
        }
        emit checkFinished(CheckOutcome::NoUpdate);
        return;
    }
    LOG_INFO("version {} ({}) is available", found->displayVersion(), found->version);
    // Kept for download(), which runs when the button is clicked. A later check that finds nothing
    // leaves it in place.
    available_ = found;
    offer(*found);
    emit checkFinished(CheckOutcome::UpdateAvailable);
}

void Updater::fail(const QString& message)
{
    if (interactive_ && window_) {
        window_->showError(message);
        window_->showInFront();
    } else {
        LOG_ERROR("background update check: {}", message);
    }
    emit checkFinished(CheckOutcome::Failed);
}

// The order matters: showUpdateAvailable() clears the notes, so loading them has to follow. The
// window is created here if a silent check found the release.
void Updater::offer(const AppcastItem& item)
{
    UpdateWindow* window = ensureWindow();
    window->showUpdateAvailable(
        hostName(), item.displayVersion(), hostDisplayVersion(), item.enclosureLength);
    loadReleaseNotes(item);
    window->showInFront();
}

void Updater::loadReleaseNotes(const AppcastItem& item)
{
    // The abort runs the old reply's finished handler right away, which may write "unavailable";
    // each path below replaces that text.
    if (notesReply_)
        notesReply_->abort();
    // Notes inside the feed item win over a notes address and need no request.
    if (!item.itemDescription.isEmpty()) {
        window_->setReleaseNotesHtml(item.itemDescription);
        return;
    }
    if (!isWebURL(item.releaseNotesURL)) {
        window_->setReleaseNotesUnavailable();
        return;
    }
    window_->setReleaseNotesLoading();
    QNetworkRequest request(item.releaseNotesURL);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = network()->get(request);
    notesReply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumNotesBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Ignores a reply that a newer request has replaced.
        if (reply != notesReply_)
            return;
        notesReply_ = nullptr;
        if (!window_)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            LOG_WARN("release notes could not be loaded: network error {}", int(reply->error()));
            window_->setReleaseNotesUnavailable();
            return;
        }
        window_->setReleaseNotesHtml(QString::fromUtf8(reply->readAll()));
    });
}

// Opens the release's download address, or its information page if there is no such web address or
// the opener reports failure. The window closes in either case.
void Updater::download()
{
    if (!available_)
        return;
    const AppcastItem& item = *available_;
    bool opened = false;
    if (isWebURL(item.enclosureURL))
        opened = openInBrowser(item.enclosureURL);
    if (!opened && isWebURL(item.infoURL))
        opened = openInBrowser(item.infoURL);
    if (!opened)
        LOG_WARN("the release {} has no web address to open", item.displayVersion());
    if (window_)
        window_->close();
}

void Updater::cancelCheck()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    // Cleared before abort(), whose immediate finished signal would otherwise be handled as a
    // failed check.
    reply_ = nullptr;
    reply->abort();
    scheduleNextCheck();
    emit checkFinished(CheckOutcome::Cancelled);
}

// Arms the timer for the rest of the interval. With an interval of 86400 and a check 80000 seconds
// ago it waits 6400 seconds; after 100000 seconds the remainder is negative and becomes 5. With
// checks turned off, no feed or a check in progress, the timer stays stopped.
void Updater::scheduleNextCheck()
{
    scheduleTimer_.stop();
    if (!automaticallyChecks_ || !feedURL_ || reply_)
        return;
    double wait = 0;
    if (const auto last = lastUpdateCheckDate()) {
        const double since = double(last->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
        wait = updateCheckInterval_ - since;
    }
    wait = std::clamp(wait, minimumScheduleDelay, longestTimerWait);
    // The upper limit keeps the product at 86400000 milliseconds or less, which fits an int.
    scheduleTimer_.start(int(wait * 1000));
}

void Updater::automaticCheckDue()
{
    if (!automaticallyChecks_ || !feedURL_)
        return;
    if (const auto last = lastUpdateCheckDate()) {
        const double since = double(last->msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
        // The timer can fire before the interval is over, because long waits are cut to a day:
        // with a two-day interval, the first firing after 86400 seconds just arms it again. The
        // margin of 5 seconds accepts a timer that fires slightly early.
        if (since + minimumScheduleDelay < updateCheckInterval_) {
            scheduleNextCheck();
            return;
        }
    }
    checkForUpdatesInBackground();
}

} // namespace update
