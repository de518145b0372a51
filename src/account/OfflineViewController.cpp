/*
 * Shows a no-connection screen and turns a press of Retry into a delayed call to the delegate's
 * start(). loadView() creates the widgets, viewDidLoad() gives them default styling and connects
 * the button, and configure() lays the brand's logo, name and colours over that. configure() with
 * a config and resetMessage() write straight to the widgets, so the view must be loaded before
 * either is called. A retry leaves the message blank and the spinner showing until resetMessage()
 * puts both back.
 */
#include "account/OfflineViewController.h"

#include "account/ButtonStyles.h"
#include "account/CenterMainWindow.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QVBoxLayout>

namespace account {
namespace {

using platform::localized;

void styleText(QLabel* label, const QString& text, double size)
{
    label->setText(text);
    label->setFont(toolkit::systemFont(size));
    label->setAlignment(Qt::AlignCenter);
    // Lets a long translation break over several lines instead of widening the layout.
    label->setWordWrap(true);
    label->setStyleSheet("color:#000000");
}

} // namespace

OfflineViewController::OfflineViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

QString OfflineViewController::messageText()
{
    return localized("You need to be online to log in. Please connect to a network and try again");
}

void OfflineViewController::loadView()
{
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor("#F6F6F6"));
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 24, 40, 24);
    logoView = new toolkit::BasicImageView(view);
    logoView->setObjectName("logoView");
    logoView->setFixedSize(96, 96);
    WelcomeTo = new QLabel(view);
    brandLabel = new QLabel(view);
    // Neither line is read by a screen reader: no element, no role, no name.
    // Set before any text, which makes the labels' accessible objects.
    for (QLabel* line : { WelcomeTo, brandLabel }) {
        platform::Accessibility::setElement(line, false);
        platform::Accessibility::setRole(line, platform::AccessibilityRole::None);
        platform::Accessibility::setLabel(line, QString());
    }
    offlineMessage = new QLabel(view);
    offlineMessage->setObjectName("offlineMessage");
    retryButton = new toolkit::BasicButton(view);
    retryButton->setObjectName("retryButton");
    retryButton->setFixedWidth(160);
    workingSpinner = new QProgressBar(view);
    workingSpinner->setRange(0, 0); // indeterminate
    workingSpinner->setTextVisible(false);
    workingSpinner->setFixedWidth(160);
    layout->addStretch(1);
    layout->addWidget(logoView, 0, Qt::AlignHCenter);
    layout->addWidget(WelcomeTo);
    layout->addWidget(brandLabel);
    layout->addWidget(offlineMessage);
    layout->addSpacing(12);
    layout->addWidget(retryButton, 0, Qt::AlignHCenter);
    layout->addWidget(workingSpinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setView(view);
}

// Reads the two colour members at the moment it runs, so assigning them alone restyles nothing:
// viewDidLoad() applies the defaults, and configure() has to call this again after changing them.
void OfflineViewController::styleRetry()
{
    styleFilledButton(retryButton, localized("Retry"),
        toolkit::systemFont(18, toolkit::SystemFontWeight::Bold), buttonNormalColor, buttonHightlightColor);
    platform::Accessibility::setLabel(retryButton, localized("Retry"));
}

void OfflineViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (!logoView->image().isNull())
        platform::Accessibility::setLabel(logoView, localized("Tomebay logo"));
    platform::Accessibility::setElement(logoView, false);
    platform::Accessibility::setRole(logoView, platform::AccessibilityRole::None);
    styleRetry();
    styleText(WelcomeTo, localized("Welcome to"), 40);
    styleText(offlineMessage, messageText(), 14);
    // A child widget appears together with its parent unless it was hidden explicitly, so the
    // spinner is hidden here until retry() shows it.
    workingSpinner->hide();
    bindRetryButton();
}

void OfflineViewController::viewWillAppear()
{
    platform::ViewController::viewWillAppear();
    // Done at each appearance rather than once at load, so the window gets this size even if it
    // was changed in between. The size is an upper limit: on a screen 800 wide with no window
    // borders, the width of 900 becomes 800.
    centerMainWindow(screenWidth, screenHeight);
}

void OfflineViewController::configure(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig = std::move(config);
    // A null config is stored too, but the logo, colours and brand line stay as they were.
    if (!appConfig)
        return;
    logoView->setImage(platform::AssetCatalog::image(appConfig->signInLogo));
    buttonNormalColor = appConfig->themeColorA(6);
    buttonHightlightColor = appConfig->themeColorA(8);
    styleRetry();
    styleText(brandLabel, appConfig->brand, 74);
}

void OfflineViewController::resetMessage()
{
    styleText(offlineMessage, messageText(), 14);
    workingSpinner->hide();
}

void OfflineViewController::bindRetryButton()
{
    QPointer<OfflineViewController> self = this;
    toolkit::taps(retryButton)
        .subscribe(rx::weakly(self, [](OfflineViewController& screen, const rx::Unit&) { screen.retry(); }))
        .disposed(disposeBag);
}

void OfflineViewController::retry()
{
    offlineMessage->setText(QString());
    workingSpinner->show();
    QPointer<OfflineViewController> self = this;
    // The screen can be destroyed during the one-second pause. The QPointer then reads null and
    // the callback ends without touching the delegate.
    platform::mainAfter(retryDelay, [self] {
        if (!self)
            return;
        // The delegate is held weakly, so lock() keeps the coordinator alive for the length of the
        // call, or gives null when it is already gone and nothing is started.
        if (auto coordinator = self->delegate.lock())
            coordinator->start();
    });
}

} // namespace account
