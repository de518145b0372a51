/*
 * Builds two views by hand and places their parts by arithmetic instead of Qt layouts: a row of
 * text whose height follows its content, and an empty-state screen stacked from top to bottom. In
 * both, setup first calls view(), so that the widgets made in loadView exist, then stores what the
 * placement depends on and ends with the layout method. The row also lays itself out again when
 * its root is resized, which it watches through an event filter.
 */
#include "popups/TextRows.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Bindings.h"
#include "popups/RowSupport.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace popups {

namespace {

constexpr int textRowWidth = 300;
constexpr int textInset = 16;
// Kept free above and below the text. With one point more for the bottom line, the initial text
// height of 17 gives a row of 6 + 17 + 6 + 1 = 30.
constexpr int textTop = 6;
constexpr int screenWidth = 300;

} // namespace

TextOnlyViewController::TextOnlyViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void TextOnlyViewController::loadView()
{
    root_ = new toolkit::ColorView;
    mainTextField_ = new QLabel(root_);
    mainTextField_->setTextFormat(Qt::PlainText);
    bottomLine_ = new QWidget(root_);
    root_->resize(textRowWidth, int(textTop * 2 + textHeight_ + 1));
    // The resize above came before the filter was in place, so the direct call of layoutRow below
    // makes the first placement.
    root_->installEventFilter(this);
    setView(root_);
    layoutRow();
}

void TextOnlyViewController::viewDidLoad()
{
    whiteLayer(root_);
}

// Gives an invalid colour until the view is loaded and has a layer; asking does not load the view.
QColor TextOnlyViewController::backgroundColor() const
{
    return root_ && root_->layer() ? root_->layer()->backgroundColor() : QColor();
}

bool TextOnlyViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees the event first and its answer is returned unchanged, so laying out here
    // does not swallow the resize.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    // The type first: the view may be half destroyed (see ButtonRows.cpp).
    if (event->type() == QEvent::Resize && watched == root_)
        layoutRow();
    return handled;
}

void TextOnlyViewController::layoutRow()
{
    // A row 300 wide leaves 300 - 2 * 16 = 268 for the text; one narrower than 32 gives 0 instead
    // of a negative width.
    const int width = std::max(0, root_->width() - 2 * textInset);
    mainTextField_->setGeometry(textInset, textTop, width, int(std::ceil(textHeight_)));
    // Cut from fullText_ and not from what the label shows, so that a row that grows wider gets
    // its missing text back.
    if (truncatesTail_)
        mainTextField_->setText(
            QFontMetrics(mainTextField_->font()).elidedText(fullText_, Qt::ElideRight, width));
    bottomLine_->setGeometry(0, root_->height() - 1, root_->width(), 1);
}

void TextOnlyViewController::setup(const toolkit::AttributedString& text,
    const std::optional<QColor>& backgroundColor, const QFont& font, bool showLine, double maxLines)
{
    view();
    setAttributedText(mainTextField_, text);
    // A font carried by the text itself wins over the font argument.
    if (!text.attributes.font)
        mainTextField_->setFont(font);
    fullText_ = text.string;
    mainTextField_->setToolTip(QString());
    truncatesTail_ = maxLines < 2;
    mainTextField_->setWordWrap(!truncatesTail_);
    // A row given no colour lies on the ground of its reading mode (white by
    // day); one given a colour keeps it in every mode.
    const QPointer<toolkit::ColorView> root = root_;
    // The root is captured weakly, so a colour change that arrives after the view is gone does
    // nothing.
    toolkit::onThemeColor(
        root_, toolkit::ColorRole::Ground, backgroundColor.value_or(RowColors::white),
        [root, fixed = backgroundColor](const QColor& ground) {
            if (root)
                root->layer()->setBackgroundColor(fixed.value_or(ground));
        },
        QStringLiteral("rowGround"));
    // The label got its width from the last layoutRow. The resize below keeps the root's width, so
    // the height measured here still fits.
    textHeight_ = toolkit::heightForWidth(text, mainTextField_->width(), font, maxLines);
    if (showLine)
        showBottomLine(bottomLine_);
    else
        bottomLine_->hide();
    // Rounded up so that no fraction of the text is cut off: a text height of 33.4 gives 12 + 33.4
    // + 1 = 46.4, hence 47.
    root_->resize(root_->width(), int(std::ceil(textTop * 2 + textHeight_ + 1)));
    // Called directly because Qt sends no resize event when the size stays the same, and holds it
    // back while the widget is hidden. New text in a row of unchanged height would otherwise not
    // be cut to the width.
    layoutRow();
}

// ---------------------------------------------------------------------------

NullScreenViewController::NullScreenViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void NullScreenViewController::loadView()
{
    root_ = new toolkit::ColorView;
    nullImageView_ = new QLabel(root_);
    nullImageView_->setAlignment(Qt::AlignCenter);
    titleTextField_ = makeLabel(root_, Qt::AlignHCenter | Qt::AlignTop, true);
    instructionsTextField_ = makeLabel(root_, Qt::AlignHCenter | Qt::AlignTop, true);
    nullActionButton_ = new toolkit::BasicButton(root_);
    nullActionButton_->hide();
    root_->resize(screenWidth, 400);
    setView(root_);
    layoutScreen();
}

void NullScreenViewController::viewDidLoad()
{
    whiteLayer(root_);
}

QColor NullScreenViewController::backgroundColor() const
{
    return root_ && root_->layer() ? root_->layer()->backgroundColor() : QColor();
}

// Works downwards from y = 40. In a root 300 wide, an image of 100 by 100 lands at x = 100 and
// moves y to 140; the title then starts at 160 and the instructions at 140 + 65 = 205, or at 175
// without a title.
void NullScreenViewController::layoutScreen()
{
    const int width = root_->width();
    const int textWidth = std::max(0, width - 40);
    int y = 40;
    const QSize imageSize = nullImageView_->pixmap().isNull() ? QSize(0, 0) : nullImageView_->pixmap().size();
    nullImageView_->setGeometry((width - imageSize.width()) / 2, y, imageSize.width(), imageSize.height());
    y += imageSize.height();
    titleTextField_->setGeometry(20, y + 20, textWidth, titleTextField_->heightForWidth(textWidth));
    const int instructionsY = y + int(instructionTop_);
    instructionsTextField_->setGeometry(
        20, instructionsY, textWidth, instructionsTextField_->heightForWidth(textWidth));
    // QRect::bottom() is y + height - 1, so adding 24 leaves 23 free points between the
    // instructions and the button.
    const int buttonY = instructionsTextField_->geometry().bottom() + 24;
    nullActionButton_->setGeometry(40, buttonY, std::max(0, width - 80), nullActionButton_->height());
}

void NullScreenViewController::setup(const std::optional<QImage>& image,
    const std::optional<QString>& imageToolTip, const std::optional<toolkit::AttributedString>& title,
    const std::optional<toolkit::AttributedString>& instructions,
    const std::optional<QColor>& backgroundColor, const std::optional<QString>& buttonTitle,
    const shell::AppConfiguration* buttonColors, ActionMethod actionMethod)
{
    view();
    actionMethod_ = std::move(actionMethod);
    // A fresh bag lets go of the press binding of an earlier setup, so that one press does not run
    // the action twice.
    disposeBag_ = rx::DisposeBag();

    nullImageView_->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
    if (image && imageToolTip) {
        nullImageView_->setToolTip(*imageToolTip);
        platform::Accessibility::setHelp(nullImageView_, *imageToolTip);
    }
    if (title) {
        setAttributedText(titleTextField_, *title);
        titleTextField_->setToolTip(title->string);
        titleTextField_->show();
        instructionTop_ = instructionTopWithTitle;
    } else {
        titleTextField_->hide();
        instructionTop_ = instructionTopWithoutTitle;
    }
    if (instructions) {
        setAttributedText(instructionsTextField_, *instructions);
        instructionsTextField_->setToolTip(instructions->string);
        instructionsTextField_->show();
    } else {
        instructionsTextField_->hide();
    }
    // Without a configuration the colours stay as they are: the defaults of the class, or those an
    // earlier setup took over. They must be settled before setMouseOver below receives them.
    if (buttonColors) {
        buttonNormalColor_ = buttonColors->themeColorA(6);
        buttonHightlightColor_ = buttonColors->themeColorA(8);
    }
    if (buttonTitle) {
        toolkit::setMouseOver(nullActionButton_, *buttonTitle, Qt::AlignHCenter, toolkit::boldSystemFont18(),
            RowColors::white, buttonNormalColor_, RowColors::white, buttonHightlightColor_, 4);
        setButtonTitle(static_cast<QAbstractButton*>(nullActionButton_.data()),
            toolkit::AttributedString {
                *buttonTitle, { toolkit::boldSystemFont18(), RowColors::white, {}, false } });
        platform::Accessibility::setLabel(nullActionButton_, *buttonTitle);
        nullActionButton_->setToolTip(*buttonTitle);
        nullActionButton_->show();
        bindActionButton();
    } else {
        nullActionButton_->hide();
    }
    // With no colour given, the layer keeps the one it has.
    if (backgroundColor)
        root_->layer()->setBackgroundColor(*backgroundColor);
    // Comes last because the label heights depend on the texts just set, and the instructions'
    // position on instructionTop_.
    layoutScreen();
}

void NullScreenViewController::bindActionButton()
{
    // actionMethod_ is read when the press arrives, not when the binding is made, and an empty one
    // makes the press do nothing.
    bindLaterPresses<NullScreenViewController>(nullActionButton_.data(), this,
        [](NullScreenViewController& self) {
            if (self.actionMethod_)
                self.actionMethod_();
        })
        .disposed(disposeBag_);
}

} // namespace popups
