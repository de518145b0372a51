/*
 * Puts a title row, a separator line and a contents area around another controller's view, and
 * sizes the whole to that view. configure stores the content and title and sets a first size;
 * viewDidAppear then adopts the content, pins it into the contents area and sizes the frame again.
 * The presenter is handed on both in setDelegate and in viewDidAppear, so setDelegate may come
 * before or after configure. Methods that touch the labels or the button call view() first,
 * because the widgets are made in loadView.
 */
#include "popups/TitlebarViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/LayoutHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace popups {

TitlebarViewController::TitlebarViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

TitlebarViewController::~TitlebarViewController()
{
    std::cout << "TitlebarViewController - deinit" << std::endl;
}

void TitlebarViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title centred across the row, the close button over its right end.
    auto* titleRow = new QWidget(root);
    // Both widgets go into the same grid cell, so the button does not push the title off centre.
    auto* rowLayout = new QGridLayout(titleRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    titleLabel_ = new QLabel(titleRow);
    titleLabel_->setAlignment(Qt::AlignCenter);
    // One point less than titleRowHeight, which leaves room for the separator line in the 23
    // points.
    titleLabel_->setFixedHeight(titleRowHeight - 1);
    titleLabel_->setFocusPolicy(Qt::NoFocus);
    toolkit::setTextRole(titleLabel_, toolkit::ColorRole::StrongText);
    auto* close = new QToolButton(titleRow);
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    toolkit::setTextRole(close, toolkit::ColorRole::StrongText);
    close->setFixedSize(titleRowHeight - 1, titleRowHeight - 1);
    // Escape closes the window from the keys; the button is for the mouse
    // and the screen reader, as a window frame's close button is.
    close->setFocusPolicy(Qt::NoFocus);
    const QString closeText = platform::localized("Close");
    close->setToolTip(closeText);
    platform::Accessibility::setLabel(close, closeText);
    close->hide();
    QObject::connect(close, &QToolButton::clicked, this, [this] {
        // A view that is not placed in a window is its own window(), and a press then closes
        // nothing.
        if (QWidget* window = view()->window(); window && window != view())
            window->close();
    });
    closeButton_ = close;
    rowLayout->addWidget(titleLabel_, 0, 0);
    rowLayout->addWidget(close, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    lineBelowTitle_ = makeSeparatorLine(root);
    contentsView_ = new QWidget(root);
    layout->addWidget(titleRow);
    layout->addWidget(lineBelowTitle_);
    layout->addWidget(contentsView_, 1);
    setView(root);
}

void TitlebarViewController::viewDidLoad()
{
    // The cast relies on loadView having set a ColorView as the view; the two must change
    // together.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColorRole(toolkit::ColorRole::BandGround, toolkit::colorFromHexString("#dbdcdb"));
    root->setWantsLayer(true);
    root->layer()->setCornerRadius(4);
    // The shadow of the frame and of the line (#DADADA, offset (0, -4),
    // radius 4) are kept as view properties; the window system draws the
    // window's own shadow.
    for (QWidget* w : { static_cast<QWidget*>(root), lineBelowTitle_.data() }) {
        w->setProperty("shadowColor", toolkit::cloud4Color());
        w->setProperty("shadowOffset", QPointF(0, -4));
        w->setProperty("shadowRadius", 4.0);
    }
}

void TitlebarViewController::setCloseButtonShown(bool shown)
{
    view();
    closeButton_->setVisible(shown);
}

void TitlebarViewController::configure(const QString& title, platform::ViewController* viewController)
{
    viewController_ = viewController;
    subViewTitle_ = title;
    view();
    titleLabel_->setText(title);
    titleLabel_->setToolTip(title);
    platform::Accessibility::setHelp(titleLabel_, title);
    platform::Accessibility::setLabel(titleLabel_, title);
    // Needs viewController_ to be set already, as it measures that controller's view.
    fitToContent();
}

void TitlebarViewController::fitToContent()
{
    if (!viewController_)
        return;
    const QSize content = preferredViewSize(viewController_->view());
    // Content of 300 by 200 gives a frame of 300 by 223.
    view()->resize(content.width(), content.height() + titleRowHeight);
}

void TitlebarViewController::setDelegate(PopupsProtocol* presenter)
{
    delegateProtocol_ = presenter;
    // A guard beside the raw protocol pointer: the QPointer turns null when the presenter is
    // destroyed, and passPresenterOn tests it before using delegateProtocol_. A presenter must
    // therefore also be a QObject to reach the content.
    delegate_ = dynamic_cast<QObject*>(presenter);
    passPresenterOn();
}

void TitlebarViewController::passPresenterOn()
{
    if (!delegate_)
        return;
    // Content that does not adopt PopupsViewController is left alone.
    if (auto* adopter = dynamic_cast<PopupsViewController*>(viewController_.data()))
        adopter->setDelegate(delegateProtocol_);
}

void TitlebarViewController::viewDidAppear()
{
    const bool voiceOver = platform::Accessibility::isVoiceOverEnabled();
    if (!viewController_)
        return;
    addChild(viewController_);
    QWidget* content = viewController_->view();
    // The preferred size is taken before pinning ties the content to the size of the contents
    // area.
    const QSize size = preferredViewSize(content);
    pinToEdges(content, contentsView_);
    view()->resize(size.width(), size.height() + titleRowHeight);
    // Qt leaves a child added to an already visible parent hidden until it is shown.
    content->show();
    passPresenterOn();
    if (voiceOver) {
        const QString text
            = platform::formatString(platform::localized("%@ window opened"), { subViewTitle_ });
        // The text is captured by value, so the announcement a second later does not depend on
        // this controller still existing.
        platform::mainAfter(1.0, [text] { platform::Accessibility::announce(text); });
    } else {
        // The title takes no focus itself and serves as the starting point: the key view after it
        // is selected.
        toolkit::selectKeyViewFollowing(titleLabel_);
    }
}

} // namespace popups
