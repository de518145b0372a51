/*
 * Shows the About screen and opens the pages its buttons stand for. loadView() builds the widgets,
 * viewDidLoad() gives them texts, click handlers and links, and configure() then fills in names,
 * versions and logo from the configuration. The service addresses are copied from locations while
 * the view loads, so locations must be set before that. A click on a service button goes through
 * openServicePage(), which lets only web addresses pass; the acknowledgements come from the bundle
 * and go straight to open().
 */
#include "app/screens/AboutViewController.h"

#include "app/screens/ButtonTaps.h"
#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {
namespace {

// Dynamic property that holds a button's link: setLinkTitle() writes it and titleLink() reads it.
// Clicks do not use it; they go by the URL members.
constexpr auto titleLinkProperty = "titleLink";

// Untranslated texts of one link button. They are constants, so they are localized when they are
// put on the button.
struct PageButton {
    const char* title;
    const char* toolTip;
};

constexpr PageButton tosTexts { "Terms of Use", "Everything you need to know" };
constexpr PageButton privacyTexts { "Privacy Policy", "Important for both of us." };
constexpr PageButton cookiesTexts { "Cookie Policy", "Important for both of us." };
constexpr PageButton acknowledgementsTexts { "Acknowledgements", "Software that helped us!" };

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

// The address text as a URL; none when it does not parse or has no scheme.
std::optional<QUrl> parseAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it. A relative address such as
    // terms.html does parse, but it has no scheme and is turned away by the next test.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void setLabelText(QLabel* label, const QString& text, const QFont& font)
{
    if (!label)
        return;
    // Plain text keeps markup characters in a bundle or configuration string from being read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The palette is changed as a copy and set again, so the label's other colours stay as they
    // are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toolkit::blackOrWhiteColor());
    label->setPalette(palette);
}

void setLinkTitle(toolkit::BasicButton* button, const QString& title, const QString& link)
{
    if (!button)
        return;
    toolkit::AttributedString attributed;
    attributed.string = title;
    attributed.attributes.font = toolkit::boldSystemFont16();
    attributed.attributes.foregroundColor = toolkit::blackOrWhiteColor();
    button->setAttributedTitle(attributed);
    // The push button draws its title with its own font and palette.
    button->setFont(*attributed.attributes.font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, *attributed.attributes.foregroundColor);
    button->setPalette(palette);
    // Replaced on each call; an empty link makes titleLink() answer with an empty string.
    button->setProperty(titleLinkProperty, link);
}

// Gives the button its plain title; setLinkTitle() may later put a styled one over it. The longer
// tool tip, not the title, also serves as the accessibility label. The button must exist.
void setUpButton(toolkit::BasicButton* button, const PageButton& texts)
{
    const QString tip = platform::localized(texts.toolTip);
    button->setToolTip(tip);
    platform::Accessibility::setLabel(button, tip);
    button->setText(platform::localized(texts.title));
}

} // namespace

AboutViewController::AboutViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

AboutViewController::~AboutViewController() = default;

QString AboutViewController::titleLink(const QWidget* button)
{
    // A button that was never given a link has no such property, and the invalid value converts to
    // an empty string.
    return button ? button->property(titleLinkProperty).toString() : QString();
}

QString AboutViewController::builtInCopyright(const shell::AppConfiguration& config)
{
    // The brand stands in when the configuration names no company.
    const QString owner = config.companyName.isEmpty() ? config.brand : config.companyName;
    return platform::formatString(platform::localized("Copyright © %@. All rights reserved."), { owner });
}

// Creates the widget tree. The members are QPointers and own nothing: the widgets belong to root
// through their parents, and root is handed to setView().
void AboutViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName("AboutView");
    root->setAutoFillBackground(true);

    auto* iconArea = new QWidget(root);
    auto* iconLayout = new QGridLayout(iconArea);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    appIcon = new toolkit::BasicImageView(iconArea);
    appIcon->setObjectName("appIcon");
    appIcon->setMinimumSize(128, 128);
    // Made after the icon, so it is stacked above it in the grid cell they share.
    webView = webViewFactory_ ? webViewFactory_(iconArea) : platform::WebView::make(iconArea);
    webView->setObjectName("webView");
    webView->setMinimumSize(128, 128);
    // Both views go into the same cell, so the logo and the mascot page take the same place and
    // switching between them does not move the layout.
    iconLayout->addWidget(appIcon, 0, 0);
    iconLayout->addWidget(webView, 0, 0);

    appName = new QLabel(root);
    appVersion = new QLabel(root);
    tessalyVersion = new QLabel(root);
    copyRight = new QLabel(root);
    copyRight->setWordWrap(true);
    tosButton = new toolkit::BasicButton(root);
    privacyButton = new toolkit::BasicButton(root);
    cookiesButton = new toolkit::BasicButton(root);
    acknowledgementsButton = new toolkit::BasicButton(root);
    for (toolkit::BasicButton* button :
        { tosButton.data(), privacyButton.data(), cookiesButton.data(), acknowledgementsButton.data() }) {
        button->setBordered(false);
        button->setCursor(Qt::PointingHandCursor);
    }

    auto* links = new QHBoxLayout;
    links->setSpacing(24);
    links->addStretch(1);
    links->addWidget(tosButton);
    links->addWidget(privacyButton);
    links->addWidget(cookiesButton);
    links->addStretch(1);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->setSpacing(8);
    layout->addWidget(iconArea, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(appName);
    layout->addWidget(appVersion);
    layout->addWidget(tessalyVersion);
    layout->addWidget(copyRight);
    layout->addSpacing(12);
    layout->addLayout(links);
    layout->addWidget(acknowledgementsButton, 0, Qt::AlignHCenter);
    root->resize(480, 420);
    setView(root);
}

void AboutViewController::viewDidLoad()
{
    // The icon is the starting state; only configure() decides whether the mascot page is shown.
    webView->setVisible(false);
    platform::Accessibility::setRole(webView, platform::AccessibilityRole::None);
    appIcon->setVisible(true);
    platform::Accessibility::setLabel(appIcon, platform::localized("Tomebay logo"));

    setUpButton(tosButton, tosTexts);
    setUpButton(privacyButton, privacyTexts);
    setUpButton(cookiesButton, cookiesTexts);
    setUpButton(acknowledgementsButton, acknowledgementsTexts);

    // The link recorded here is for titleLink(); openAcknowledgements() looks the page up again
    // when clicked. Without the page in the bundle the link is empty.
    const auto acknowledgements = platform::Bundle::main().urlForResource("Acknowledgements", "html");
    setLinkTitle(acknowledgementsButton, platform::localized(acknowledgementsTexts.title),
        acknowledgements ? acknowledgements->toString() : QString());

    // Both calls are virtual and are made here, not in the constructor, so that a subclass's
    // versions are the ones that run. Binding before the links are known is fine, since the
    // handlers read the addresses at the click.
    bindButtons();
    configureLinks();
}

void AboutViewController::bindButtons()
{
    // The connections belong to the buttons, not to this controller, so each handler checks that
    // the controller still exists.
    const QPointer<AboutViewController> self(this);
    disposeBag.add(bindTap(tosButton, [self] {
        if (self)
            self->openServicePage(self->tosURL);
    }));
    disposeBag.add(bindTap(privacyButton, [self] {
        if (self)
            self->openServicePage(self->privacyURL);
    }));
    disposeBag.add(bindTap(cookiesButton, [self] {
        if (self)
            self->openServicePage(self->cookiesURL);
    }));
    disposeBag.add(bindTap(acknowledgementsButton, [self] {
        if (self)
            self->openAcknowledgements();
    }));
}

void AboutViewController::configureLinks()
{
    // Without locations the three buttons keep their plain titles and their addresses stay as they
    // were; an empty one makes a click do nothing.
    if (!locations)
        return;
    tosURL = locations->getTermsOfServiceUrl();
    privacyURL = locations->getPrivacyPolicyUrl();
    cookiesURL = locations->getCookiesUrl();
    setLinkTitle(tosButton, platform::localized(tosTexts.title), tosURL);
    setLinkTitle(privacyButton, platform::localized(privacyTexts.title), privacyURL);
    setLinkTitle(cookiesButton, platform::localized(cookiesTexts.title), cookiesURL);
}

// Reads config and the bundle afresh on each call, so it can be called again. The icon and the web
// view are used without a check, which is why the view must have loaded.
void AboutViewController::configure(const shell::AppConfiguration& config)
{
    const platform::Bundle& bundle = platform::Bundle::main();
    const QString version = platform::localized("Version") + " "
        + bundle.infoString("CFBundleShortVersionString").value_or("8.2.0") + "."
        + bundle.infoString("CFBundleVersion").value_or("0");
    // The bundle's own line wins; the built-in one is used only when the bundle has none.
    const QString copyright
        = bundle.infoString("NSHumanReadableCopyright").value_or(builtInCopyright(config));
    const QString engine = platform::localizedFormat("Tessaly Version %@", config.tessalyVersion);

    setLabelText(appName, config.bundleName(), toolkit::boldSystemFont20());
    setLabelText(appVersion, version, toolkit::systemFont14());
    setLabelText(tessalyVersion, engine, toolkit::systemFont14());
    setLabelText(copyRight, copyright, toolkit::systemFont14());

    appIcon->setImage(platform::AssetCatalog::image(config.signInLogoAbout));

    // The mascot needs all four: reduced motion off, the Tomebay brand, the configuration's switch
    // and the image in the bundle. The page must be found as well, or the logo is shown.
    const bool mascot = !platform::Accessibility::reduceMotion() && config.brand == "Tomebay"
        && config.wrenEnabled && bundle.pathForResource("wren_welcome", "svg").has_value();
    // The image is put beside the page first, which shows it.
    const auto page = mascot && bundle.urlForResource("wren_welcome", "svg")
        ? bundle.urlForResource("waving", "html")
        : std::nullopt;
    // The icon is not hidden here; it lies under the web view. The other branch puts the logo back
    // when an earlier call had shown the page.
    if (page) {
        webView->setVisible(true);
        webView->loadFileURL(*page, *page);
        webView->load(*page, 60);
        platform::Accessibility::setRole(appIcon, platform::AccessibilityRole::Image);
    } else {
        webView->setVisible(false);
        appIcon->setVisible(true);
    }
}

void AboutViewController::openServicePage(const QString& address)
{
    const auto url = parseAddress(address);
    // An empty or unusable address ends here without a message.
    if (!url)
        return;
    // The address comes from the service's locations, so its scheme is checked before the desktop
    // gets it: a file address, say, could open something local.
    if (!isWebAddress(*url)) {
        LOG_WARN("About: not opening a service page that is not a web address");
        return;
    }
    open(*url);
}

void AboutViewController::openAcknowledgements()
{
    // Looked up in the bundle at each click. This is a local file, so it does not pass through the
    // web address check.
    const auto url = platform::Bundle::main().urlForResource("Acknowledgements", "html");
    if (!url) {
        LOG_ERROR("About: the bundle has no Acknowledgements page");
        return;
    }
    open(*url);
}

bool AboutViewController::open(const QUrl& url) const
{
    // An opener that has been set replaces the desktop entirely; there is no falling back to the
    // desktop when it answers false.
    return opener_ ? opener_(url) : QDesktopServices::openUrl(url);
}

} // namespace app
