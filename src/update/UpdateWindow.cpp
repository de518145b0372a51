/*
 * Presents an update check in one reusable window with four states. The show functions write the
 * title and message first and then go through present(), which picks the visible widgets, the
 * height and the position for that state. Release notes are filled in separately, in a view that
 * hands clicked links out instead of following them. Buttons and links act through callbacks set
 * by the owner, and closing merely hides the window, so the same object can serve one check after
 * another.
 */
#include "update/UpdateWindow.h"

#include "platform/Localization.h"
#include "platform/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace update {

ReleaseNotesView::ReleaseNotesView(QWidget* parent)
    : QTextBrowser(parent)
{
    // With link opening off, a click just emits anchorClicked and the notes stay on display.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

QVariant ReleaseNotesView::loadResource(int, const QUrl&)
{
    // The base class would try to read the named file; the empty answer applies to every resource
    // type and address.
    return {};
}

UpdateWindow::UpdateWindow(QWidget* parent)
    // A dialog: the window manager then keeps it with, and above, the main
    // window it belongs to (a plain window is told no owner).
    : QWidget(parent, Qt::Dialog)
{
    setObjectName("UpdateWindow");
    setWindowTitle(platform::localized("Software Update"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    title_ = new QLabel(this);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    title_->setFont(titleFont);
    title_->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    // Plain text keeps angle brackets in a name, version or error message literal; the default
    // format would detect and render markup.
    message_->setTextFormat(Qt::PlainText);
    title_->setTextFormat(Qt::PlainText);
    progress_ = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator, as a check has no known length.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    notes_ = new ReleaseNotesView(this);
    notes_->setMinimumHeight(180);
    connect(notes_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (onLinkActivated)
            onLinkActivated(url);
    });

    download_ = new QPushButton(platform::localized("Download"), this);
    later_ = new QPushButton(platform::localized("Later"), this);
    ok_ = new QPushButton(platform::localized("OK"), this);
    cancel_ = new QPushButton(platform::localized("Cancel"), this);
    download_->setDefault(true);
    // The callback is looked up at click time, so it can be set after construction. The test is
    // needed because calling an empty std::function throws.
    connect(download_, &QPushButton::clicked, this, [this] {
        if (onDownload)
            onDownload();
    });
    connect(later_, &QPushButton::clicked, this, &QWidget::close);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel)
            onCancel();
        close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(later_);
    buttons->addWidget(download_);
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(progress_);
    layout->addWidget(notes_, 1);
    layout->addLayout(buttons);
    resize(480, 160);
    // Must come last: present() touches the widgets created above.
    present(State::Checking);
}

QString UpdateWindow::titleText() const
{
    return title_->text();
}

QString UpdateWindow::messageText() const
{
    return message_->text();
}

// Callers set the message text before calling this, because an empty message hides its label. The
// resize comes before the centring, which works from the new size.
void UpdateWindow::present(State state)
{
    state_ = state;
    progress_->setVisible(state == State::Checking);
    cancel_->setVisible(state == State::Checking);
    notes_->setVisible(state == State::UpdateAvailable);
    download_->setVisible(state == State::UpdateAvailable);
    later_->setVisible(state == State::UpdateAvailable);
    ok_->setVisible(state == State::UpToDate || state == State::Error);
    message_->setVisible(!message_->text().isEmpty());
    resize(480, state == State::UpdateAvailable ? 400 : 160);
    centreOverMainWindow();
}

void UpdateWindow::centreOverMainWindow()
{
    // Placed here, it stays centred over the main window as its state
    // changes its size.
    QWidget* main = platform::Window::mainWindow();
    if (!placed_ || !main || main == this || !main->isVisible())
        return;
    // With the main window centred at (960, 540), a 480 by 160 window lands near (720, 460); at
    // height 400 its top moves up to about 340.
    QRect frame(QPoint(), size());
    frame.moveCenter(main->frameGeometry().center());
    move(frame.topLeft());
}

void UpdateWindow::showInFront()
{
    QWidget* main = platform::Window::mainWindow();
    if (main && main != this && main->isVisible()) {
        // Without this call windowHandle() can still be null, and the transient parent would not
        // be set.
        winId(); // the native window, for the transient parent
        if (windowHandle() && main->windowHandle())
            windowHandle()->setTransientParent(main->windowHandle());
        if (!isVisible() && !placed_) {
            // Set before the call, since centreOverMainWindow() does nothing until placed_ is
            // true. Later calls skip this block, so showing the window again does not by itself
            // move it.
            placed_ = true;
            centreOverMainWindow();
        }
    }
    show();
    raise();
    activateWindow();
}

void UpdateWindow::showChecking()
{
    title_->setText(platform::localized("Checking for updates…"));
    message_->clear();
    present(State::Checking);
}

void UpdateWindow::showUpToDate(const QString& appName, const QString& version)
{
    title_->setText(platform::localized("You’re up to date!"));
    message_->setText(platform::formatString(
        platform::localized("%@ %@ is currently the newest version available."), { appName, version }));
    present(State::UpToDate);
}

void UpdateWindow::showUpdateAvailable(
    const QString& appName, const QString& newVersion, const QString& currentVersion, qint64 downloadSize)
{
    title_->setText(
        platform::formatString(platform::localized("A new version of %@ is available!"), { appName }));
    QString text = platform::formatString(
        platform::localized("%@ %@ is now available—you have %@. Would you like to download it now?"),
        { appName, newVersion, currentVersion });
    // A size of zero or less counts as unknown and is left out; 5242880 bytes adds "(5.00 MiB)" in
    // an English locale.
    if (downloadSize > 0)
        text += " (" + QLocale().formattedDataSize(downloadSize) + ")";
    message_->setText(text);
    // Removes the notes of an earlier offer, so the caller has to fill in the new ones after this
    // function.
    notes_->clear();
    present(State::UpdateAvailable);
}

void UpdateWindow::showError(const QString& message)
{
    title_->setText(platform::localized("Update Error!"));
    message_->setText(message);
    present(State::Error);
}

void UpdateWindow::setReleaseNotesHtml(const QString& html)
{
    // Plain notes take the other branch to keep their line breaks, which HTML would collapse into
    // spaces.
    if (Qt::mightBeRichText(html))
        notes_->setHtml(html);
    else
        notes_->setPlainText(html);
}

void UpdateWindow::setReleaseNotesLoading()
{
    notes_->setPlainText(platform::localized("Loading release notes…"));
}

void UpdateWindow::setReleaseNotesUnavailable()
{
    notes_->setPlainText(platform::localized("No release notes are available."));
}

} // namespace update
