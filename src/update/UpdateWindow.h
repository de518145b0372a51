#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace update {

// Release notes come from the network: they are shown without loading any
// image, style sheet or other resource they name, and their links go to the
// handler instead of being followed.
class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ReleaseNotesView(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The update client's window.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    enum class State { Checking, UpToDate, UpdateAvailable, Error };

    explicit UpdateWindow(QWidget* parent = nullptr);

    State state() const { return state_; }
    QString titleText() const;
    QString messageText() const;

    // Shows the window in front, over the application's main window (its
    // transient child, centred on it the first time).
    void showInFront();

    void showChecking();
    void showUpToDate(const QString& appName, const QString& version);
    void showUpdateAvailable(const QString& appName, const QString& newVersion, const QString& currentVersion,
        qint64 downloadSize);
    void showError(const QString& message);

    // Release notes: inline text (HTML or plain), "loading" or none.
    void setReleaseNotesHtml(const QString& html);
    void setReleaseNotesLoading();
    void setReleaseNotesUnavailable();

    QPushButton* downloadButton() const { return download_; }
    QPushButton* laterButton() const { return later_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    ReleaseNotesView* releaseNotesView() const { return notes_; }

    std::function<void()> onDownload;
    std::function<void()> onCancel;
    std::function<void(const QUrl&)> onLinkActivated;

private:
    void present(State state);

    State state_ = State::Checking;
    bool placed_ = false;
    void centreOverMainWindow();
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    ReleaseNotesView* notes_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* later_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace update
