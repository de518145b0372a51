/*
 * Builds a small popup of fixed size that passes on the typed text and then closes. loadView
 * creates and places the widgets; viewDidLoad gives them texts, accessibility data and signal
 * connections, so it depends on loadView having run. OK and the field's action signal meet in
 * sendPage, while Cancel goes straight to closing. These paths share two weak references, one to
 * the receiver of the page and one to the presenter that closes the popup.
 */
#include "reader/panels/GoToPageViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/StackViewControllers.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

namespace panels {

namespace {

constexpr int popupWidth = 300;
constexpr int popupHeight = 96;

} // namespace

GoToPageViewController::GoToPageViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

GoToPageViewController::~GoToPageViewController() = default;

void GoToPageViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->resize(popupWidth, popupHeight);
    gotoLabel = new QLabel(root);
    gotoLabel->setGeometry(16, 18, 90, 24);
    pageNumber = new toolkit::TextField(root);
    // Right edges are counted from popupWidth. At 300 the field spans 110 to 284 and OK spans 200
    // to 284, so both leave 16 at the right, and Cancel ends at 188, 12 before OK.
    pageNumber->setGeometry(110, 16, popupWidth - 126, 28);
    cancelButton = new toolkit::BasicButton(root);
    cancelButton->setGeometry(popupWidth - 196, 56, 84, 28);
    okButton = new toolkit::BasicButton(root);
    okButton->setGeometry(popupWidth - 100, 56, 84, 28);
    okButton->setDefault(true);
    setView(root);
}

void GoToPageViewController::viewDidLoad()
{
    // The cast is unchecked and holds because loadView sets a ColorView as the view; a different
    // root type there needs a change here.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColorRole(toolkit::ColorRole::Ground);
    root->setWantsLayer(true);
    gotoLabel->setText(platform::localized("Go to page:"));
    gotoLabel->setFont(toolkit::systemFont(13));
    platform::Accessibility::setRole(gotoLabel, platform::AccessibilityRole::TextArea);
    platform::Accessibility::setRole(pageNumber, platform::AccessibilityRole::TextField);
    const QString pageLabel = platform::localized("Page Number");
    platform::Accessibility::setLabel(pageNumber, pageLabel);
    pageNumber->setToolTip(pageLabel);
    cancelButton->setText(platform::localized("Cancel"));
    okButton->setText(platform::localized("OK"));
    connect(okButton, &QAbstractButton::clicked, this, &GoToPageViewController::onOK);
    connect(cancelButton, &QAbstractButton::clicked, this, &GoToPageViewController::onCancel);
    connect(pageNumber, &toolkit::TextField::action, this, &GoToPageViewController::pageNumberChanged);
}

// Sets only the presenter that closes the popup. The receiver of the page is the separate field
// delegate, which this leaves alone.
void GoToPageViewController::setDelegate(popups::PopupsProtocol* presenter)
{
    popupDelegate.set(presenter);
}

// The receiver gets the text before the popup closes. Each reference is locked on its own, so the
// popup still closes when the receiver is gone.
void GoToPageViewController::sendPage()
{
    if (auto target = delegate.lock())
        target->goToPage(pageNumber->stringValue());
    if (auto popup = popupDelegate.lock())
        popup->close();
}

void GoToPageViewController::onOK()
{
    sendPage();
}

void GoToPageViewController::pageNumberChanged()
{
    sendPage();
}

void GoToPageViewController::onCancel()
{
    if (auto popup = popupDelegate.lock())
        popup->close();
}

} // namespace panels
