/*
 * Builds the title rows of pages, with or without a back button and a line below. One loadView
 * serves the whole family and asks virtual hooks which parts to create; setup then loads the view,
 * fills in the texts and, for rows with a back button, stores the callback and binds the presses.
 * A press travels through the binding to a block queued on the main loop, which runs the callback.
 */
#include "popups/Headers.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "popups/Bindings.h"
#include "popups/LayoutHelpers.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/text/ElidingLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace popups {
namespace {

// A QLabel leaves its background unpainted by default, so the palette colour shows only with
// auto-fill on.
void whiteBackground(QLabel* label)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    label->setPalette(p);
}

} // namespace

HeaderViewController::HeaderViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void HeaderViewController::loadView()
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 4);
    // The hooks are asked when the view loads, not in the constructor, so a subclass's answer
    // counts. Without a back button backButton_ stays null.
    if (hasBackButton()) {
        backButton_ = new toolkit::BasicButton(root);
        backButton_->setFlat(true);
        row->addWidget(backButton_);
        // The button's focus ring is drawn outside it: the title starts
        // clear of it.
        row->addSpacing(int(toolkit::BasicButton::focusRingOutset) + 4);
    }
    // A title wider than the row is cut short with "…" at its end.
    headerLabel_ = new toolkit::ElidingLabel(root);
    row->addWidget(headerLabel_, 1);
    column->addLayout(row);
    if (hasLineBelow()) {
        lineBelow_ = makeSeparatorLine(root);
        column->addWidget(lineBelow_);
    }
    root->resize(240, 32);
    setView(root);
}

void HeaderViewController::viewDidLoad()
{
    whiteBackground(headerLabel_);
}

void HeaderViewController::setup(const toolkit::AttributedString& title, const QString& toolTip)
{
    // Loads the view if that has not happened yet; headerLabel_ is null before.
    view();
    setAttributedText(headerLabel_, title);
    platform::Accessibility::setHelp(headerLabel_, toolTip);
    headerLabel_->setToolTip(toolTip);
}

PopupHeaderViewController::PopupHeaderViewController(QObject* parent)
    : HeaderViewController(parent)
{
}

toolkit::BasicButton* PopupHeaderViewController::headerLeadingButton() const
{
    return backButton_;
}

void PopupHeaderViewController::setup(const toolkit::AttributedString& title, const QString& toolTip,
    const toolkit::AttributedString& backTitle, const QString& backToolTip, const QColor& tintColor,
    Callback ascendMethod)
{
    // A fresh bag lets go of the binding from an earlier setup, so that a repeated setup does not
    // leave two handlers on the button.
    disposeBag_ = rx::DisposeBag();
    HeaderViewController::setup(title, toolTip);
    backButton_->setAttributedTitle(backTitle);
    backButton_->setImage(toolkit::tintedImage(platform::AssetCatalog::image(chevronImageName()), tintColor));
    backButton_->setToolTip(backToolTip);
    platform::Accessibility::setHelp(backButton_, backToolTip);
    ascendMethod_ = std::move(ascendMethod);
    bindBackButton();
}

void PopupHeaderViewController::bindBackButton()
{
    // The callback may tear down the page that holds this button, so it is queued and not run
    // inside the press. The copy is taken at the press, and the block no longer needs the
    // controller.
    QPointer<PopupHeaderViewController> weak(this);
    bindPresses(backButton_, [weak] {
        if (!weak)
            return;
        // The queued block keeps what it needs: the callback of this setup.
        platform::mainAsync([callback = weak->ascendMethod_] {
            // Calling an empty std::function would throw, so a setup without a callback makes the
            // button do nothing.
            if (callback)
                callback();
        });
    }).disposed(disposeBag_);
}

bool focusIsBelowHeader(const QWidget* header)
{
    if (!header)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || header == focus || header->isAncestorOf(focus))
        return false;
    // The page is the nearest holder of the header with more in it.
    const QWidget* page = header->parentWidget();
    // Climbs past wrappers that hold a single child widget. If the header sits alone in a wrapper
    // and the wrapper sits beside a list, the climb stops at the parent of wrapper and list, and
    // focus in the list counts as below the header.
    while (page && page->parentWidget()
        && page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() < 2)
        page = page->parentWidget();
    return page && page->isAncestorOf(focus);
}

void PopupHeaderViewController::focusBackButtonLater()
{
    QPointer<PopupHeaderViewController> self(this);
    platform::focusAfterUnlessUserActs(1.0, [self] {
        // A second has passed, so the controller may be gone or its view hidden. isViewLoaded()
        // comes before view() so that the check itself does not load a view.
        if (!self || !self->isViewLoaded() || !self->view()->isVisible())
            return;
        if (focusIsBelowHeader(self->view()))
            return;
        self->backButton_->setFocus(Qt::OtherFocusReason);
    });
}

HeaderWithBackViewController::HeaderWithBackViewController(QObject* parent)
    : PopupHeaderViewController(parent)
{
}

void HeaderWithBackViewController::setup(const QColor& themeColor6A, const toolkit::AttributedString& title,
    const QString& toolTip, const QString& backTitle, Callback actionMethod)
{
    disposeBag_ = rx::DisposeBag();
    HeaderViewController::setup(title, toolTip);
    backButton_->setText(QString());
    backButton_->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(chevronImageName()), themeColor6A));
    backButton_->setToolTip(backTitle);
    platform::Accessibility::setHelp(backButton_, backTitle);
    // The button has no text of its own here, so the back title is what a screen reader can read
    // out.
    platform::Accessibility::setLabel(backButton_, backTitle);
    ascendMethod_ = std::move(actionMethod);
    bindBackButton();
}

} // namespace popups
