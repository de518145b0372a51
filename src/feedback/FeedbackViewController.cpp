/*
 * Builds the two small button screens of the flow, the chooser and the one for an unhappy answer.
 * For both, loadView makes the widgets and hands over the root, and viewDidLoad then styles them
 * and connects the clicks. A click goes straight to the delegate, which decides what is shown
 * next; the screens keep no state of their own about the answer.
 */
#include "feedback/FeedbackViewController.h"

#include "platform/Localization.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/views/ColorView.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace feedback {
namespace {

constexpr int faceSize = 64;

// Makes one flat button whose title, already localized by the caller, is both its text and its
// accessible name. The parent owns the button.
toolkit::BasicButton* faceButton(QWidget* parent, const QString& image, const QString& title)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setIcon(QPixmap::fromImage(platform::AssetCatalog::image(image)));
    button->setIconSize(QSize(faceSize, faceSize));
    button->setText(title);
    QFont font = button->font();
    font.setPointSizeF(16);
    button->setFont(font);
    button->setFlat(true);
    // "border: none" takes away the native frame, so the focus rule draws its own border to show
    // keyboard users where they are.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #000000; border: none; padding: 8px; }"
                       "QPushButton:focus { border: 2px solid #59A9FF; border-radius: 4px; }"));
    button->setAccessibleName(title);
    button->setMinimumSize(180, 110);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void styleCard(QWidget* view)
{
    // A plain child widget does not paint its palette's Window colour unless this is on, and the
    // popup's own background would show through.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor("#FFFFFF"));
    view->setPalette(palette);
}

} // namespace

void FeedbackViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("FeedbackViewController"));
    unhappyButton = faceButton(root, QStringLiteral("feedback_unhappy"), platform::localized("Unhappy"));
    neutralButton = faceButton(root, QStringLiteral("feedback_neutral"), platform::localized("Neutral"));
    happyButton = faceButton(root, QStringLiteral("feedback_happy"), platform::localized("Happy"));
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(20, 16, 20, 20);
    row->setSpacing(12);
    row->addWidget(unhappyButton);
    row->addWidget(neutralButton);
    row->addWidget(happyButton);
    root->resize(620, 150);
    // Handed over last, when the buttons exist, since viewDidLoad connects to them.
    setView(root);
}

void FeedbackViewController::viewDidLoad()
{
    styleCard(view());
    // The delegate is looked up at the click and not here, so it may be set or go away after
    // loading; without one the click does nothing. The other buttons of both screens work the same
    // way.
    QPointer<FeedbackViewController> self(this);
    connect(unhappyButton, &QPushButton::clicked, this, [self] {
        if (self)
            if (auto d = self->delegate.lock())
                d->unhappyFeedback();
    });
    connect(neutralButton, &QPushButton::clicked, this, [self] {
        if (self)
            if (auto d = self->delegate.lock())
                d->neutralFeedback();
    });
    connect(happyButton, &QPushButton::clicked, this, [self] {
        if (self)
            if (auto d = self->delegate.lock())
                d->happyFeedback();
    });
}

void UnhappyFeedbackViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("UnhappyFeedbackViewController"));
    tellUsMoreButton = new toolkit::BasicButton(root);
    helpButton = new toolkit::BasicButton(root);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(tellUsMoreButton);
    row->addWidget(helpButton);
    root->resize(420, 90);
    setView(root);
}

void UnhappyFeedbackViewController::viewDidLoad()
{
    styleCard(view());
    setTitle(platform::localized("Unhappy"));
    QFont bold = view()->font();
    bold.setPointSizeF(18);
    bold.setBold(true);
    // The fixed colours stand in when no configuration was set, so the screen can still load.
    const QColor background = appConfig ? appConfig->themeColorA(6) : QColor("#007fad");
    const QColor hover = appConfig ? appConfig->themeColorA(8) : QColor("#005a75");
    // The English text is the localization key too, used for the button's title and for its
    // accessible name, so the two cannot drift apart.
    for (auto [button, key] :
        { std::pair { tellUsMoreButton.data(), "Tell Us More" }, { helpButton.data(), "Help" } }) {
        toolkit::setMouseOver(button, platform::localized(key), Qt::AlignCenter, bold, QColor("#FFFFFF"),
            background, QColor("#FFFFFF"), hover, 4);
        button->setAccessibleName(platform::localized(key));
        button->setMinimumWidth(170);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    QPointer<UnhappyFeedbackViewController> self(this);
    connect(tellUsMoreButton, &QPushButton::clicked, this, [self] {
        if (self)
            if (auto d = self->delegate.lock())
                d->tellUsMore();
    });
    connect(helpButton, &QPushButton::clicked, this, [self] {
        if (self)
            if (auto d = self->delegate.lock())
                d->help();
    });
}

} // namespace feedback
