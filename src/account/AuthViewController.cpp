/*
 * Builds and runs the native sign-in form. loadView creates the widgets, viewDidLoad gives them
 * text and wires them, and configure later applies the brand's colours, logo and optional links.
 * Typed text and the sign-in and cancel presses go to the view model as streams; its title,
 * progress, error and signing-in state come back on the main thread and switch the form between
 * entry fields and a progress bar with Cancel. Saved credentials are read once at load and written
 * or blanked whenever the form turns idle. The view model must be set before the view loads, and
 * the view loaded before configure.
 */
#include "account/AuthViewController.h"

#include "account/ButtonStyles.h"
#include "account/CenterMainWindow.h"
#include "account/ControlStreams.h"
#include "account/SavedCredentials.h"
#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/WebView.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/DefaultButton.h"
#include "toolkit/views/Layer.h"
#include "windows/MainViewController.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace account {
namespace {

using platform::localized;
using toolkit::SystemFontWeight;

QFont font(double size, bool bold = false)
{
    return toolkit::systemFont(size, bold ? SystemFontWeight::Bold : SystemFontWeight::Regular);
}

// One opener shared by all forms. A static inside the function is built on first use, so it can be
// set during start-up whatever the order of other statics.
std::function<void()>& developerScreenOpener()
{
    static std::function<void()> opener;
    return opener;
}

// Escaping keeps a brand such as "A&B" from being read as markup. The text is inserted last, so a
// "%1" inside it is not taken for a placeholder.
QString span(const QString& text, double size, bool bold = false)
{
    return QStringLiteral("<span style=\"font-size:%1px;%2color:#000000\">%3</span>")
        .arg(size)
        .arg(bold ? QStringLiteral("font-weight:bold;") : QString())
        .arg(text.toHtmlEscaped());
}

// Keeps the field's own colour, its layer and the "borderWidth" property in step. A field without
// a layer still gets the colour and the property.
void setBorder(toolkit::BasicTextField* field, const QColor& color, double width)
{
    if (!field)
        return;
    field->borderColor = color;
    if (auto* layer = field->layer()) {
        layer->setBorderColor(color);
        layer->setBorderWidth(width);
    }
    field->setProperty("borderWidth", width);
    field->update();
}

} // namespace

AuthViewController::AuthViewController(QObject* parent)
    : TransitionViewController(parent)
{
}

// Forms that already exist use the new opener as well, because it is looked up at each press.
void AuthViewController::setDeveloperScreenOpener(std::function<void()> opener)
{
    developerScreenOpener() = std::move(opener);
}

// Creates and places the widgets only; their text, fonts and signals follow in viewDidLoad, which
// relies on all of them existing.
void AuthViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName("AuthView");
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor("#F6F6F6"));
    view->setPalette(palette);

    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(40, 24, 40, 24);

    auto* top = new QHBoxLayout;
    auto* iconArea = new QWidget(view);
    auto* iconLayout = new QGridLayout(iconArea);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    appIcon = new toolkit::BasicImageView(iconArea);
    appIcon->setObjectName("appIcon");
    appIcon->setFixedSize(120, 120);
    // startMascot later adds its web view to this same cell, so the two share one place in the
    // heading.
    iconLayout->addWidget(appIcon, 0, 0);
    brandLabel = new QLabel(view);
    brandLabel->setObjectName("brandLabel");
    brandLabel->setTextFormat(Qt::RichText);
    brandLabel->setWordWrap(true);
    top->addWidget(iconArea, 0, Qt::AlignTop);
    top->addSpacing(brandLabelLeadingConstraint);
    top->addWidget(brandLabel, 1);
    outer->addLayout(top);
    outer->addSpacing(16);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    userNameLabel = new QLabel(view);
    passwordLabel = new QLabel(view);
    usernameField = new toolkit::BasicTextField(view);
    usernameField->setObjectName("usernameField");
    passwordField = new toolkit::BasicTextField(view);
    passwordField->setObjectName("passwordField");
    passwordField->setEchoMode(QLineEdit::Password);
    form->addWidget(userNameLabel, 0, 0);
    form->addWidget(usernameField, 1, 0);
    form->addWidget(passwordLabel, 2, 0);
    form->addWidget(passwordField, 3, 0);
    saveUsernamePassword = new QCheckBox(view);
    saveUsernamePassword->setObjectName("saveUsernamePassword");
    form->addWidget(saveUsernamePassword, 4, 0);
    errorMessageLabel = new QLabel(view);
    errorMessageLabel->setObjectName("errorMessageLabel");
    errorMessageLabel->setWordWrap(true);
    form->addWidget(errorMessageLabel, 5, 0);
    progressView = new QProgressBar(view);
    // The view model reports progress as a fraction, which bindViewModel multiplies by 100 to fit
    // this range.
    progressView->setRange(0, 100);
    progressView->setValue(0);
    progressView->setTextVisible(false);
    progressView->hide();
    form->addWidget(progressView, 6, 0);

    signInButton = new toolkit::BasicButton(view);
    signInButton->setObjectName("signInButton");
    cancelButton = new toolkit::BasicButton(view);
    cancelButton->setObjectName("cancelButton");
    optionsButton = new toolkit::BasicButton(view);
    optionsButton->setObjectName("optionsButton");
    // Sign In and Cancel share a row because setFieldsHidden shows one or the other, never both.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(signInButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(optionsButton);
    form->addLayout(buttons, 7, 0);

    forgotPasswordButton = new toolkit::BasicButton(view);
    forgotPasswordButton->setObjectName("forgotPasswordButton");
    createAccountButton = new toolkit::BasicButton(view);
    createAccountButton->setObjectName("createAccountButton");
    supportButton = new toolkit::BasicButton(view);
    supportButton->setObjectName("supportButton");
    form->addWidget(forgotPasswordButton, 8, 0);
    form->addWidget(createAccountButton, 9, 0);
    form->addWidget(supportButton, 10, 0);

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* formBox = new QWidget(view);
    formBox->setFixedWidth(460);
    // Setting the layout makes formBox the parent of the fields and buttons created with view as
    // parent. Its fixed width and the stretches on both sides keep the form centred in a wide
    // window.
    formBox->setLayout(form);
    centre->addWidget(formBox);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    setView(view);
}

// Called by configure once the theme colours are in place. The title is taken from the view model,
// so restyling does not put back a wording it has already changed.
void AuthViewController::styleButtons()
{
    styleFilledButton(signInButton,
        userViewModel ? userViewModel->_actionTitle.value() : localized("Sign In"), font(18, true),
        buttonNormalColor, buttonHightlightColor);
    // An empty title from the view model would leave a blank button, so the standard wording steps
    // in.
    if (signInButton->text().isEmpty())
        styleFilledButton(
            signInButton, localized("Sign In"), font(18, true), buttonNormalColor, buttonHightlightColor);
    styleFilledButton(
        optionsButton, localized("Options"), font(18), buttonNormalColor, buttonHightlightColor);
}

// Order matters here: the fields are styled and filled from the saved credentials before
// bindViewModel hands their text to the view model. The colours used are the form's defaults, as
// configure has not run yet.
void AuthViewController::viewDidLoad()
{
    TransitionViewController::viewDidLoad();
    userNameLabel->setText(localized("Email"));
    userNameLabel->setFont(font(13));
    userNameLabel->setStyleSheet("color:#1C1C1C");
    passwordLabel->setText(localized("Password"));
    passwordLabel->setFont(font(13));
    passwordLabel->setStyleSheet("color:#1C1C1C");

    const auto styleField = [this](toolkit::BasicTextField* field, const QString& label, const QString& tip) {
        field->setPlaceholderText(QString());
        platform::Accessibility::setLabel(field, label);
        field->setToolTip(tip);
        platform::Accessibility::setHelp(field, tip);
        field->setFont(font(16));
        // The layer is asked for before the corner radius is set, and setBorder later writes to
        // the same layer.
        field->setWantsLayer(true);
        if (auto* layer = field->layer())
            layer->setCornerRadius(4);
        field->setStyleSheet("color:#000000");
        // Sends focus changes to onFocus, which repeats a standing error message to screen
        // readers.
        field->focusDelegate = this;
    };
    styleField(usernameField, localized("Email"), localized("Your account's email address"));
    styleField(passwordField, localized("Password"), localized("Password for your account"));

    styleFilledButton(
        signInButton, localized("Sign In"), font(18, true), buttonNormalColor, buttonHightlightColor);
    signInButton->setToolTip(localized("Sign into your account"));
    platform::Accessibility::setHelp(signInButton, localized("Sign into your account"));
    styleFilledButton(cancelButton, localized("Cancel"), font(18), buttonNormalColor, buttonHightlightColor);
    cancelButton->setToolTip(localized("Cancel sign in"));
    platform::Accessibility::setHelp(cancelButton, localized("Cancel sign in"));
    styleFilledButton(
        optionsButton, localized("Options"), font(18), buttonNormalColor, buttonHightlightColor);
    optionsButton->setToolTip(localized("Advanced Options"));
    platform::Accessibility::setHelp(optionsButton, localized("Advanced Options"));
    styleLinkButton(supportButton, localized("Support"), font(16), Qt::black, buttonHightlightColor);
    supportButton->setFont(font(14));
    supportButton->setToolTip(localized("Go to our support page in your browser"));
    platform::Accessibility::setHelp(supportButton, localized("Go to our support page in your browser"));
    saveUsernamePassword->setText(localized("Save credentials to keychain"));
    saveUsernamePassword->setFont(font(14));
    saveUsernamePassword->setStyleSheet("color:#000000");
    saveUsernamePassword->setChecked(false);
    // Remembers whether the entry fields are hidden, so that clearErrorMessage can bring the box
    // back only when it belongs on screen.
    saveUsernamePasswordHidden = false;
    styleLinkButton(
        forgotPasswordButton, localized("Forgot your password?"), font(16), Qt::black, buttonHightlightColor);
    forgotPasswordButton->setToolTip(localized("Go to our forgot your password page in your browser"));
    platform::Accessibility::setHelp(
        forgotPasswordButton, localized("Go to our forgot your password page in your browser"));
    createAccountButton->setToolTip(localized("Go to our account creation page in your browser"));
    platform::Accessibility::setHelp(
        createAccountButton, localized("Go to our account creation page in your browser"));
    // These three lead to pages in the browser, so assistive technology announces them as links
    // rather than buttons.
    for (QWidget* link : { static_cast<QWidget*>(forgotPasswordButton.data()),
             static_cast<QWidget*>(createAccountButton.data()), static_cast<QWidget*>(supportButton.data()) })
        platform::Accessibility::setRole(link, platform::AccessibilityRole::Link);

    cancelButton->hide();
    optionsButton->hide();
    // Keeps setFieldsHidden from showing the button until configure finds a bundle that offers it.
    showOptionsButton = false;

    restoreCredentials();

    // The mascot's web view is made only when the mascot plays.
    appIcon->show();
    platform::Accessibility::setLabel(appIcon, localized("Tomebay logo"));
    createAccountButton->hide();

    // Return in the name field moves on to the password or opens the developer screen; it does not
    // sign in.
    connect(usernameField, &toolkit::TextField::action, this, [this] { handleUsernameAction(); });
    // textEdited fires for typing only, so filling or clearing a field from code does not wipe a
    // message.
    connect(usernameField, &QLineEdit::textEdited, this, [this] { clearErrorMessage(); });
    connect(passwordField, &QLineEdit::textEdited, this, [this] { clearErrorMessage(); });
    // Clicking the button instead of calling the view model gives Return and the mouse the same
    // path through toolkit::taps.
    connect(passwordField, &toolkit::TextField::action, signInButton, &QAbstractButton::click);
    // Return anywhere else in the form (the save-password box) signs in.
    toolkit::setDefaultButton(view(), signInButton);

    // When the coordinator loads the view no configuration is set yet, so this keeps the support
    // link hidden until configure decides.
    setFieldsHidden(false);
    bindViewModel();
    bindButtons();
    clearErrorMessage();
}

// A saved name without a password fills only the name field and leaves the box unticked.
void AuthViewController::restoreCredentials()
{
    const auto name = readKeychainValue(keychainUserField);
    if (!name || name->isEmpty())
        return;
    usernameField->setText(*name);
    const auto password = readKeychainValue(keychainPasswordField);
    if (!password || password->isEmpty())
        return;
    passwordField->setText(*password);
    // Ticking the box keeps the saved entries: saveCredentials blanks both of them when it finds
    // the box clear.
    saveUsernamePassword->setChecked(true);
}

// Runs through idle() each time the form turns idle, so also after a failed or cancelled attempt;
// earlier entries then stay untouched if the box is ticked.
void AuthViewController::saveCredentials()
{
    if (!saveUsernamePassword)
        return;
    if (!saveUsernamePassword->isChecked()) {
        // Empty values stand for nothing saved, and restoreCredentials treats them so.
        writeKeychainValue(QString(), keychainUserField);
        writeKeychainValue(QString(), keychainPasswordField);
        return;
    }
    // Only credentials the service accepted are kept.
    if (!userViewModel || !userViewModel->user->isSignedIn())
        return;
    const QString name = usernameField->text();
    const QString password = passwordField->text();
    if (name.isEmpty() || password.isEmpty())
        return;
    // The password is written only after the name was, so a failed first write does not leave a
    // new password beside an old name.
    if (writeKeychainValue(name, keychainUserField))
        writeKeychainValue(password, keychainPasswordField);
}

// Without a view model the form shows but does not sign in. The subscriptions hold the form weakly
// and do nothing once it is gone.
void AuthViewController::bindViewModel()
{
    if (!userViewModel)
        return;
    QPointer<AuthViewController> self = this;
    const auto main = rx::MainScheduler::instance();
    // The view model gets the two texts and both presses as streams and runs the sign-in from
    // them; this class holds no sign-in logic of its own.
    userViewModel->bindSignInInput(SignInInput { textOf(usernameField), textOf(passwordField),
        toolkit::taps(signInButton), toolkit::taps(cancelButton) });

    userViewModel->_actionTitle.asObservable()
        .observeOn(main)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const QString& title) {
                styleFilledButton(form.signInButton, title, font(18, true), form.buttonNormalColor,
                    form.buttonHightlightColor);
            }))
        .disposed(disposeBag);
    userViewModel->_progress.asObservable()
        .observeOn(main)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, float progress) {
                // The fraction is cut to whole percent: 0.25 gives 25, while 0.005 gives 0 and
                // does not yet show the bar. A zero does not hide it either; setFieldsHidden does
                // that.
                form.progressView->setValue(int(progress * 100));
                if (form.progressView->value() > 0)
                    form.progressView->show();
            }))
        .disposed(disposeBag);
    userViewModel->_error.asObservable()
        .observeOn(main)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const std::optional<ErrorMessage>& error) {
                if (!error) {
                    form.clearErrorMessage();
                    return;
                }
                // Stored before showErrorMessage runs, which picks the borders by comparing this
                // text; onFocus reads it again later.
                form.errorMessage = error->description;
                form.errorMessageLabel->setText(error->description);
                form.errorMessageLabel->setFont(font(14));
                form.errorMessageLabel->setStyleSheet("color:#FF0000");
                form.showErrorMessage();
            }))
        .disposed(disposeBag);
    // Repeated equal states are dropped, so the credentials are written once per change of state
    // and not on every report. The value is inverted because idle() takes the opposite sense.
    userViewModel->_signingIn.asObservable()
        .distinctUntilChanged()
        .map([](bool signingIn) { return !signingIn; })
        .observeOn(main)
        .subscribe(rx::weakly(self, [](AuthViewController& form, bool isIdle) { form.idle(isIdle); }))
        .disposed(disposeBag);
    // The filter also drops the nullopt that replaces an error, so the dereference below has a
    // value.
    userViewModel->locations()
        .observeOn(main)
        .catchErrorJustReturn(std::nullopt)
        .filter([](const std::optional<KRNetworkLocations>& l) { return l.has_value(); })
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const std::optional<KRNetworkLocations>& locations) {
                if (form.enableAccountCreation)
                    form.buildCreateAccountLine(locations->getRegistrationUrl());
            }))
        .disposed(disposeBag);
}

// Reached only through the subscription in bindViewModel, so the view model is set.
void AuthViewController::idle(bool isIdle)
{
    // After a successful sign-in the fields stay hidden as they were during it, so the form does
    // not flash back before the screen changes.
    if (!userViewModel->user->isSignedIn())
        setFieldsHidden(!isIdle);
    if (isIdle)
        saveCredentials();
}

// Sign In and Cancel are missing here because bindViewModel passes them to the view model. The
// page buttons lock the weak delegate at each press and do nothing once the coordinator is gone.
void AuthViewController::bindButtons()
{
    QPointer<AuthViewController> self = this;
    toolkit::taps(optionsButton)
        .subscribe(
            rx::weakly(self, [](AuthViewController& form, const rx::Unit&) { form.showAdvancedOptions(); }))
        .disposed(disposeBag);
    toolkit::taps(forgotPasswordButton)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const rx::Unit&) {
                if (auto d = form.delegate.lock())
                    d->forgotPassword();
            }))
        .disposed(disposeBag);
    toolkit::taps(supportButton)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const rx::Unit&) {
                if (auto d = form.delegate.lock())
                    d->openSupport();
            }))
        .disposed(disposeBag);
    toolkit::taps(createAccountButton)
        .subscribe(rx::weakly(self,
            [](AuthViewController& form, const rx::Unit&) {
                if (auto d = form.delegate.lock())
                    d->createAccount();
            }))
        .disposed(disposeBag);
}

// Needs a loaded view, since it writes to the widgets directly. A null configuration is stored,
// but the form keeps its default look.
void AuthViewController::configure(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig = std::move(config);
    if (!appConfig)
        return;
    const QString bundleName = platform::Bundle::main().infoString("CFBundleName").value_or(QString());
    // The flag is set along with showing the button, as setFieldsHidden reads it each time the
    // fields return.
    if (bundleName.contains("Debug") || bundleName.contains("Prerelease")) {
        showOptionsButton = true;
        optionsButton->show();
    }
    // Set before styleButtons, which reads them; the title subscription in bindViewModel uses them
    // for later restyling too.
    buttonNormalColor = appConfig->themeColorA(6);
    buttonHightlightColor = appConfig->themeColorA(8);
    styleButtons();
    styleLinkButton(forgotPasswordButton, localized("Forgot your password?"), font(16),
        appConfig->themeColorA(8), appConfig->themeColorA(9));
    // Also decides whether arriving locations rebuild the line and whether setFieldsHidden touches
    // the button.
    enableAccountCreation = appConfig->signInEnableAccountCreation;
    createAccountButton->setVisible(enableAccountCreation);
    supportButton->setVisible(appConfig->signInEnableSupportLink);
    supportButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image("Support"), QColor("#CC313D")));
    appIcon->setImage(platform::AssetCatalog::image(appConfig->signInLogo));
    platform::Accessibility::setLabel(appIcon, localized("Tomebay logo"));
    buildWelcomeHeading();
    if (enableAccountCreation) {
        // The link is empty for now; the locations subscription builds the line again with the
        // registration address.
        buildCreateAccountLine(QString());
        createAccountButton->setToolTip(localized("Go to our account creation page in your browser"));
        createAccountButton->show();
    } else {
        createAccountButton->hide();
    }
    // Comes after the logo is set, because the logo is what remains when the mascot does not play.
    startMascot();
    focusUsernameLater();
}

// The delayed call holds the field weakly, as the form may be deleted within that tenth of a
// second.
void AuthViewController::focusUsernameLater()
{
    QPointer<toolkit::BasicTextField> field = usernameField;
    platform::mainAfter(0.1, [field] {
        if (field)
            field->setFocus();
    });
}

// Measures the brand name at the large size and changes to a smaller one if it needs too much
// height. Before the first layout the label has no width, so 600 stands in.
void AuthViewController::buildWelcomeHeading()
{
    const QString brand = appConfig ? appConfig->brand : QString();
    const QString welcome = localized("Welcome to");
    brandLabelLeadingConstraint = 69;
    double brandSize = 74;
    // The brand alone at 74 points, on at most two lines of the heading.
    const QFontMetricsF metrics(font(74));
    const double width = brandLabel->width() > 0 ? brandLabel->width() : 600;
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, brand);
    // With a line spacing of 87, for instance, a name on one line measures about 87 and keeps size
    // 74. On two lines it measures 174, above 120, and drops to 52; three lines are capped at 174
    // with the same result.
    const double height = std::min(bounds.height(), metrics.lineSpacing() * 2);
    if (height > 120) {
        brandLabelLeadingConstraint = 20;
        brandSize = 52;
    }
    brandLabel->setText(span(welcome + " ", 40) + span(brand, brandSize));
    brandLabel->setProperty("brandFontSize", brandSize);
    // The label holds HTML, so screen readers and the tooltip get the words as plain text.
    const QString accessible = platform::formatString("%@ %@", { welcome, brand });
    platform::Accessibility::setLabel(brandLabel, accessible);
    brandLabel->setToolTip(accessible);
}

// Called from configure and again when the locations arrive. A press does not read this link: it
// goes to the delegate, which works out the address itself.
void AuthViewController::buildCreateAccountLine(const QString& link)
{
    createAccountLink_ = link;
    const QString company = appConfig ? appConfig->companyName : QString();
    const QString line
        = platform::localizedFormat("New to %@?", company) + " " + localized("Create an Account.");
    createAccountButton->setText(line);
    createAccountButton->setFont(font(16));
    createAccountButton->setFlat(true);
    createAccountButton->setProperty("link", link);
}

// The mascot plays only if motion is not reduced, the brand and its setting allow it, and both the
// drawing and the page are in the bundle. In all other cases the still logo is shown.
void AuthViewController::startMascot()
{
    const bool mascot = !platform::Accessibility::reduceMotion() && appConfig && appConfig->brand == "Tomebay"
        && appConfig->wrenEnabled;
    const auto& bundle = platform::Bundle::main();
    const auto page = mascot && bundle.urlForResource("wren_welcome", "svg")
        ? bundle.urlForResource("waving", "html")
        : std::nullopt;
    if (page) {
        // Made once and reused when configure runs again.
        if (!webView) {
            QWidget* iconArea = appIcon->parentWidget();
            webView = platform::WebView::make(iconArea);
            webView->setObjectName("webView");
            webView->setFixedSize(120, 120);
            // The picture is decoration, so it gets no role for assistive technology.
            platform::Accessibility::setRole(webView, platform::AccessibilityRole::None);
            // The cast relies on loadView giving this area a QGridLayout. Added later in the
            // icon's cell, the web view lies over the icon.
            static_cast<QGridLayout*>(iconArea->layout())->addWidget(webView, 0, 0);
        }
        webView->show();
        webView->loadFileURL(*page, *page);
        webView->load(*page, platform::WebView::defaultTimeout);
    } else {
        // A web view from an earlier configuration would otherwise keep covering the logo.
        if (webView)
            webView->hide();
        appIcon->show();
    }
}

// Switches between two states: false shows the entry form, true shows progress and Cancel while a
// sign-in runs.
void AuthViewController::setFieldsHidden(bool hidden)
{
    for (QWidget* widget : std::initializer_list<QWidget*> { usernameField, passwordField, userNameLabel,
             passwordLabel, signInButton, forgotPasswordButton, saveUsernamePassword })
        widget->setHidden(hidden);
    saveUsernamePasswordHidden = hidden;
    // Showing the fields again does not bring an old message back; showErrorMessage alone does
    // that.
    if (hidden)
        errorMessageLabel->hide();
    // Hidden while signing in, and also in the entry form unless configure allowed it.
    optionsButton->setHidden(hidden || !showOptionsButton);
    supportButton->setHidden(hidden || !appConfig || !appConfig->signInEnableSupportLink);
    // Without account creation the button is left alone, so returning to the entry form does not
    // reveal it.
    if (enableAccountCreation)
        createAccountButton->setHidden(hidden);
    progressView->setHidden(!hidden);
    cancelButton->setHidden(!hidden);
}

// Marks the fields a message is about, moves the focus, then shows and announces the text.
// errorMessage must already be set.
void AuthViewController::showErrorMessage()
{
    struct Borders {
        QColor user;
        double userWidth;
        QColor password;
        double passwordWidth;
    };
    const QColor red("#FF0000");
    const QColor black("#000000");
    Borders borders { black, 1, black, 1 };
    // The match is on the localized text, so the view model's wording has to be the same as here.
    // "Please enter a password" gives a black border of 1 to the name and a red one of 2 to the
    // password; a message not listed leaves both black.
    if (errorMessage == localized("Please enter your info to continue"))
        borders = { red, 2, red, 2 };
    else if (errorMessage == localized("Please enter a username"))
        borders = { red, 2, black, 1 };
    else if (errorMessage == localized("Please enter a password"))
        borders = { black, 1, red, 2 };
    setBorder(usernameField, borders.user, borders.userWidth);
    setBorder(passwordField, borders.password, borders.passwordWidth);
    // The keyboard goes back to the field to mend (the button pressed went
    // away while signing in), before the message shows, so that the focus
    // does not announce it a second time.
    const bool nameWanted = usernameField->text().isEmpty();
    // An empty name is mended first; with a name present, the password is taken as the field to
    // correct.
    toolkit::BasicTextField* mend = nameWanted ? usernameField.data() : passwordField.data();
    if (mend && mend->isVisible())
        mend->setFocus(Qt::OtherFocusReason);
    errorMessageLabel->show();
    // The save box makes room for the message until clearErrorMessage restores it.
    saveUsernamePassword->hide();
    platform::Accessibility::announce(errorMessage);
}

// The text in errorMessage is kept; the hidden label is what tells onFocus that no error stands.
void AuthViewController::clearErrorMessage()
{
    setBorder(usernameField, QColor("#000000"), 1);
    setBorder(passwordField, QColor("#000000"), 1);
    errorMessageLabel->hide();
    // During a sign-in the box stays hidden along with the other fields.
    saveUsernamePassword->setHidden(saveUsernamePasswordHidden);
}

// Repeats the standing message when the focus enters a field it concerns. With "Please enter a
// username" showing, the name field announces it and the password field stays silent; a message
// that names neither field is announced on both.
void AuthViewController::onFocus(QWidget* sender, const toolkit::Context&)
{
    if (errorMessageLabel->isHidden() || errorMessage.isEmpty())
        return;
    auto* field = qobject_cast<toolkit::BasicTextField*>(sender);
    if (!field)
        return;
    if (errorMessage == localized("Please enter a username")) {
        if (field == usernameField)
            platform::Accessibility::announce(errorMessage);
        return;
    }
    if (errorMessage == localized("Please enter a password")) {
        if (field == passwordField)
            platform::Accessibility::announce(errorMessage);
        return;
    }
    platform::Accessibility::announce(errorMessage);
}

// Only the typed side is lower-cased, so developerText() has to be lower case for the two to
// match.
void AuthViewController::handleUsernameAction()
{
    if (usernameField->text().toLower() == developerText()) {
        // Cleared before the chooser opens: it stays open over the form.
        usernameField->clear();
        showAdvancedOptions();
        return;
    }
    QPointer<toolkit::BasicTextField> password = passwordField;
    // As in focusUsernameLater, the field is held weakly because it may be gone when the delay
    // ends.
    platform::mainAfter(0.1, [password] {
        if (password)
            password->setFocus();
    });
}

// Shared by the options button and the name field. Until an opener is set, both do nothing.
void AuthViewController::showAdvancedOptions()
{
    if (developerScreenOpener())
        developerScreenOpener()();
}

// Runs at each appearance, not once like viewDidLoad, so what it registers must be taken back in
// viewWillDisappear.
void AuthViewController::viewWillAppear()
{
    TransitionViewController::viewWillAppear();
    centerMainWindow(formWidth, formHeight);
    // Shown again after a sign-out, typing goes to the e-mail field.
    focusUsernameLater();
    // Without a main controller only the rotor entries are left out; centring and focus are
    // already done.
    if (!mainViewController)
        return;
    mainViewController->addRotorItem(brandLabel, false);
    mainViewController->addRotorItem(usernameField, false);
    mainViewController->addRotorItem(passwordField, false);
    // The three browser links pass true and the other items false; the removal below passes the
    // same values.
    mainViewController->addRotorItem(forgotPasswordButton, true);
    mainViewController->addRotorItem(createAccountButton, true);
    mainViewController->addRotorItem(supportButton, true);
    mainViewController->addRotorItem(saveUsernamePassword, false);
    mainViewController->addRotorItem(signInButton, false);
    mainViewController->addRotorItem(cancelButton, false);
}

// Mirrors viewWillAppear item by item. An item added there and left out here would stay registered
// after the form has gone, and a second appearance would add it again.
void AuthViewController::viewWillDisappear()
{
    TransitionViewController::viewWillDisappear();
    if (!mainViewController)
        return;
    mainViewController->removeRotorItem(brandLabel, false);
    mainViewController->removeRotorItem(usernameField, false);
    mainViewController->removeRotorItem(passwordField, false);
    mainViewController->removeRotorItem(forgotPasswordButton, true);
    mainViewController->removeRotorItem(createAccountButton, true);
    mainViewController->removeRotorItem(supportButton, true);
    mainViewController->removeRotorItem(saveUsernamePassword, false);
    mainViewController->removeRotorItem(signInButton, false);
    mainViewController->removeRotorItem(cancelButton, false);
}

} // namespace account
