#pragma once

#include "update/Appcast.h"
#include "update/UpdateWindow.h"
#include "update/VersionComparator.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace update {

class Updater;

// An extra query parameter of the feed request.
struct FeedParameter {
    QString key;
    QString value;
};

// What the application tells the updater.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // The comparison to use; none means the built-in one.
    virtual std::shared_ptr<VersionComparator> versionComparator(Updater&) { return nullptr; }
    // Parameters added to every feed request.
    virtual std::vector<FeedParameter> feedParameters(Updater&, bool /*sendingSystemProfile*/) { return {}; }
};

// How a check ended.
enum class CheckOutcome { UpdateAvailable, NoUpdate, Failed, Cancelled };

// The software-update client. It fetches the appcast from the feed URL,
// compares the releases with the running build and offers a newer one in its
// own window; "Download" opens the release in the browser. Nothing is ever
// downloaded and run by the client itself.
//
// Main thread only.
class Updater : public QObject {
    Q_OBJECT
public:
    // Opens a web address in the browser; answers whether it was handed on.
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr double defaultUpdateCheckInterval = 86400;
    // The user default that keeps the date of the last check.
    static constexpr const char* lastCheckDateKey = "UpdaterLastCheckDate";

    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    // The application's updater; none when the build has updates switched
    // off.
    static Updater* shared();

    // The client's own name in user agents.
    static QString productToken();

    void setDelegate(std::weak_ptr<UpdaterDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UpdaterDelegate> delegate() const { return delegate_.lock(); }

    // No feed URL, no checks.
    std::optional<QUrl> feedURL() const { return feedURL_; }
    void setFeedURL(std::optional<QUrl> url);

    // With the system profile, the request also carries the OS version,
    // processor architecture, language and application version.
    bool sendsSystemProfile() const { return sendsSystemProfile_; }
    void setSendsSystemProfile(bool sends) { sendsSystemProfile_ = sends; }

    QString userAgentString() const { return userAgent_; }
    void setUserAgentString(const QString& userAgent) { userAgent_ = userAgent; }

    bool automaticallyChecksForUpdates() const { return automaticallyChecks_; }
    void setAutomaticallyChecksForUpdates(bool checks);
    // Read by the application; the client never installs, so this only ever
    // means "offer".
    bool automaticallyDownloadsUpdates() const { return automaticallyDownloads_; }
    void setAutomaticallyDownloadsUpdates(bool downloads) { automaticallyDownloads_ = downloads; }

    // Kept in the standard user defaults.
    std::optional<QDateTime> lastUpdateCheckDate() const;

    // Seconds between automatic checks.
    double updateCheckInterval() const { return updateCheckInterval_; }
    void setUpdateCheckInterval(double seconds);

    // Checks now and shows the outcome in the update window (checking, up to
    // date, a new version, or the error). The sender is the control that
    // asked (unused).
    void checkForUpdates(QObject* sender);
    // Checks silently; the window appears only for a newer version.
    void checkForUpdatesInBackground();
    bool isCheckingForUpdates() const { return reply_ != nullptr; }

    // The address a check asks, with the query parameters.
    QUrl feedRequestURL() const;
    // The version of the running build the releases are compared with: the
    // Info dictionary's build version, else its short version.
    static QString hostVersion();
    static QString hostDisplayVersion();
    static QString hostName();

    // The release found by the last check that found one.
    const std::optional<AppcastItem>& availableUpdate() const { return available_; }

    // The update window, once a check made it.
    UpdateWindow* window() const { return window_; }

    // Replaces how web addresses are opened (tests); an empty function
    // restores the desktop's browser.
    void setUrlOpener(UrlOpener opener);
    // Opens an http or https address; other schemes are refused.
    bool openInBrowser(const QUrl& url) const;

    // Whether an automatic check is waiting to run.
    bool isAutomaticCheckScheduled() const { return scheduleTimer_.isActive(); }

signals:
    void checkFinished(update::CheckOutcome outcome);

private:
    void startCheck(bool interactive);
    void finishCheck(QNetworkReply* reply);
    void fail(const QString& message);
    void offer(const AppcastItem& item);
    void download();
    void loadReleaseNotes(const AppcastItem& item);
    void cancelCheck();
    void scheduleNextCheck();
    void automaticCheckDue();
    void setLastUpdateCheckDate(const QDateTime& date);
    UpdateWindow* ensureWindow();
    QNetworkAccessManager* network();

    std::weak_ptr<UpdaterDelegate> delegate_;
    std::optional<QUrl> feedURL_;
    bool sendsSystemProfile_ = false;
    QString userAgent_;
    bool automaticallyChecks_ = true;
    bool automaticallyDownloads_ = false;
    double updateCheckInterval_ = defaultUpdateCheckInterval;

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QPointer<QNetworkReply> notesReply_;
    bool interactive_ = false;
    std::optional<AppcastItem> available_;
    QPointer<UpdateWindow> window_;
    UrlOpener opener_;
    QTimer scheduleTimer_;
};

} // namespace update

Q_DECLARE_METATYPE(update::CheckOutcome)
