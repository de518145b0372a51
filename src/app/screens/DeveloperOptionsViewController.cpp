/*
 * Lets the user choose between the production and the development server. loadView() builds the
 * two radio buttons with Apply and Cancel, viewDidLoad() gives them default looks and handlers,
 * and configure() puts in the theme's colours and the server in use. apply() compares the choice
 * with initialServer, which configure() records, so configure() has to run after the view has
 * loaded and before the user applies. A changed choice is stored in the user defaults and the
 * application is ended; an unchanged one just closes the window.
 */
#include "app/screens/DeveloperOptionsViewController.h"

#include "app/screens/ButtonTaps.h"
#include "log/Log.h"
#include "platform/Application.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "platform/accessibility/Accessibility.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {
namespace {

// Title and help are passed untranslated and localized here. The button must exist.
void styleRadio(QRadioButton* button, const QString& title, const QString& help)
{
    button->setText(platform::localized(title));
    button->setFont(toolkit::systemFont14());
    QPalette palette = button->palette();
    // Both roles are set, so the colour holds whichever of them the widget style draws the label
    // with.
    palette.setColor(QPalette::WindowText, toolkit::blackOrWhiteColor());
    palette.setColor(QPalette::ButtonText, toolkit::blackOrWhiteColor());
    button->setPalette(palette);
    platform::Accessibility::setLabel(button, platform::localized(title));
    button->setToolTip(platform::localized(help));
    platform::Accessibility::setHelp(button, platform::localized(help));
}

// Runs twice for each button: from viewDidLoad() with the default backgrounds and from configure()
// with the theme's. Whatever it sets must therefore bear being set again.
void styleButton(toolkit::BasicButton* button, const QString& title, const QColor& background,
    const QColor& mouseOverBackground)
{
    // Localized once, so the drawn title and the accessibility label are the same text.
    const QString text = platform::localized(title);
    toolkit::setMouseOver(button, text, Qt::AlignCenter, toolkit::systemFont18(), toolkit::neutral2GColor(),
        background, toolkit::neutral2GColor(), mouseOverBackground, 4);
    // The push button draws its title with its own font and palette.
    button->setFont(toolkit::systemFont18());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, toolkit::neutral2GColor());
    button->setPalette(palette);
    button->setMinimumHeight(32);
    platform::Accessibility::setLabel(button, text);
}

} // namespace

DeveloperOptionsViewController::DeveloperOptionsViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

DeveloperOptionsViewController::~DeveloperOptionsViewController() = default;

void DeveloperOptionsViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName("DeveloperOptionsView");
    root->setAutoFillBackground(true);
    // The widgets belong to root, which setView() receives at the end; the members only point to
    // them.
    productionButton = new QRadioButton(root);
    developmentButton = new QRadioButton(root);
    applyButton = new toolkit::BasicButton(root);
    cancelButton = new toolkit::BasicButton(root);
    applyButton->setMinimumWidth(120);
    cancelButton->setMinimumWidth(120);

    // One radio group: exactly one of the two is on.
    radioGroup_ = new QButtonGroup(root);
    // In an exclusive group, checking one button unchecks the other, so the code elsewhere only
    // ever calls setChecked(true) and apply() need look at just one of them.
    radioGroup_->setExclusive(true);
    radioGroup_->addButton(productionButton);
    radioGroup_->addButton(developmentButton);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(14);
    layout->addWidget(productionButton);
    layout->addWidget(developmentButton);
    layout->addStretch(1);
    layout->addLayout(buttons);
    root->resize(360, 220);
    setView(root);
}

void DeveloperOptionsViewController::viewDidLoad()
{
    // The screen keeps the size it was made with.
    view()->setFixedSize(view()->size());

    setTitle(platform::localized("Select Server"));
    view()->setWindowTitle(title());

    styleRadio(productionButton, "Production", "Use the production server");
    styleRadio(developmentButton, "Development", "Use the development server");

    styleButton(applyButton, "Apply", toolkit::cloud6Color(), toolkit::cloud8Color());
    styleButton(cancelButton, "Cancel", toolkit::cloud6Color(), toolkit::cloud8Color());

    // Gives the group a choice from the start, since an exclusive group begins with none;
    // configure() sets the real one.
    productionButton->setChecked(true);

    // The handlers hang on the buttons and could outlive the controller, so they hold a guarded
    // pointer to it.
    const QPointer<DeveloperOptionsViewController> self(this);
    disposeBag.add(bindTap(applyButton, [self] {
        if (self)
            self->apply();
    }));
    disposeBag.add(bindTap(cancelButton, [self] {
        if (self)
            self->dismiss();
    }));
}

// Marks the server in use and remembers it as the value apply() compares with. The view must have
// loaded, as the buttons are used without a check.
void DeveloperOptionsViewController::configure(const shell::AppConfiguration& config)
{
    styleButton(applyButton, "Apply", config.themeColorA(6), config.themeColorA(8));
    styleButton(cancelButton, "Cancel", config.themeColorA(6), config.themeColorA(8));

    // Any target other than production is shown as Development and recorded as "1".
    if (config.serviceTarget() == KRServiceTargetEnum::production) {
        productionButton->setChecked(true);
        initialServer = "0";
    } else {
        developmentButton->setChecked(true);
        initialServer = "1";
    }
}

void DeveloperOptionsViewController::apply()
{
    // The window closes first, whether or not the choice has changed.
    dismiss();
    // The stored form is "0" for production and "1" for development, as in configure(). A missing
    // development button counts as production.
    const QString server = developmentButton && developmentButton->isChecked() ? "1" : "0";
    // With production in use, initialServer is "0": keeping Production ends here, while choosing
    // Development gives "1" and goes on to save and quit.
    if (server == initialServer)
        return;

    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("KRLoginServer", server);
    // Called before the termination below, so that the choice is handed over for storing while the
    // process still runs.
    defaults.synchronize();
    LOG_INFO("server choice changed to {}; ending the application", server);

    // The normal termination: the delegate's termination steps run, so the
    // next start is not taken for a crashed one.
    if (terminate_) {
        // The first way available is taken: the terminate_ function when one is set, then the
        // platform's application object, and Qt's own quit when there is neither.
        terminate_();
    } else if (auto* application = platform::Application::shared()) {
        application->terminate();
    } else {
        QCoreApplication::quit();
    }
}

// Used by both Apply and Cancel. It stores nothing, so Cancel leaves the server choice as it was.
void DeveloperOptionsViewController::dismiss()
{
    if (!isViewLoaded())
        return;
    // window() gives the top-level widget that holds the view, or the view itself when it has no
    // parent, so the whole window closes and not just its content.
    if (QWidget* window = view()->window())
        window->close();
}

} // namespace app
