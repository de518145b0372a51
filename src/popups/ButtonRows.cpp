/*
 * Builds, lays out and wires the clickable rows and cards of a list. Two row kinds share a base
 * that owns the row view, an inner view with a focus ring and a bottom line, and that calls the
 * subclass to build and place the contents; the plain entry and the card manage their own views.
 * In each, setup() loads the view, fills it, lays it out and binds the presses, and it can run
 * again because the old subscriptions are dropped. Button presses are handled on a later turn of
 * the main queue, clicks on a row at once.
 */
#include "popups/ButtonRows.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/UserInput.h"
#include "popups/Bindings.h"
#include "popups/RowSupport.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/text/ElidingLabel.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTextLayout>

#include <cmath>

namespace popups {

using platform::Accessibility;
using platform::AccessibilityRole;

namespace {

// A text broken at its words into the lines it takes at this width.
QString brokenAtWords(const QString& text, const QFont& font, double width)
{
    // The layout is used just to find the breaks; nothing is drawn with it. WordWrap does not
    // split a word, so one wider than the width stays whole on its line.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how many characters the line takes, so it has to be set before the
        // line's start and length are read.
        line.setLineWidth(width);
        // Trimming removes the space at which the line was broken: "one two" over two lines
        // becomes "one" and "two", without a trailing blank.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// A starting width for the row view; layoutRow() follows the real width afterwards.
constexpr double rowWidth = 300;
constexpr double imageButtonSize = 24;
// The simple card's button text: the card less its button's insets (6 on
// each side) and the text's own (8 on each side).
constexpr double cardTextWidth = SimpleButtonViewController::cardWidth - 12 - 16;

toolkit::BasicButton* makeImageButton(QWidget* parent)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setFlat(true);
    // The row takes the keyboard focus; its buttons answer the pointer.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(int(imageButtonSize), int(imageButtonSize)));
    return button;
}

// A row's ground: the panel's ground, or the highlight (the screen's colour
// by day) under the pointer; the border the same as the ground, or kept.
void setRowGround(toolkit::Layer* layer, bool highlighted, const QColor& highlight, bool borderToo)
{
    if (!layer)
        return;
    if (highlighted)
        layer->setBackgroundColorRole(toolkit::ColorRole::SelectionGround, highlight);
    else
        layer->setBackgroundColorRole(toolkit::ColorRole::Ground);
    if (borderToo) {
        if (highlighted)
            layer->setBorderColorRole(toolkit::ColorRole::SelectionGround, highlight);
        else
            layer->setBorderColorRole(toolkit::ColorRole::Ground);
    }
}

} // namespace

// ---------------------------------------------------------------------------

FocusRingRowController::FocusRingRowController(QObject* parent)
    : platform::ViewController(parent)
{
}

FocusRingRowController::~FocusRingRowController()
{
    // The view has this object as its event filter and its delegate, so it must not outlive the
    // controller.
    deleteViewFirst(this);
}

void FocusRingRowController::loadView()
{
    theView_ = new toolkit::BasicView;
    // The ring is drawn on the inner view, not around the whole row.
    theView_->setUseBasicFocusMe(false);
    innerView_ = new toolkit::ColorView(theView_);
    bottomLine_ = new QWidget(theView_);
    buildContents(innerView_);
    // The height is the inner view with its margin above and below, plus 1 for the bottom line. An
    // inset row with a margin of 4 and an inner height of 48 comes to 2 * 4 + 48 + 1 = 57.
    theView_->resize(int(rowWidth), int(2 * innerViewTop() + innerHeight_ + 1));
    // Arrow keys and resizes of the row reach the controller through this filter. The contents
    // already exist at this point, which layoutRow() relies on.
    theView_->installEventFilter(this);
    setView(theView_);
}

void FocusRingRowController::viewDidLoad()
{
    theView_->setWantsLayer(true);
    setRowGround(theView_->layer(), false, QColor(), true);
    innerView_->setWantsLayer(true);
    toolkit::Layer* inner = innerView_->layer();
    setRowGround(inner, false, QColor(), true);
    inner->setCornerRadius(4);
    // This border is the focus ring. Its width stays at 4 and just its colour changes, so nothing
    // shifts when the ring comes and goes.
    inner->setBorderWidth(4);
    theView_->mouseClickDelegate.set(this);
    theView_->keyboardPressedDelegate.set(this);
    theView_->focusMeDelegate.set(this);
    layoutRow();
}

void FocusRingRowController::viewWillDisappear()
{
    // A row that is shown again must not still look focused.
    whiteRing();
}

// The row above (or below) this one in its list that takes the focus: the
// nearest sibling row view that shows; none at the list's ends.
QWidget* FocusRingRowController::neighbourRow(bool forward) const
{
    if (!theView_ || !theView_->parentWidget())
        return nullptr;
    const int top = theView_->geometry().top();
    QWidget* best = nullptr;
    for (auto* w : theView_->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The candidate must be reachable by Tab and carry the list item role, which
        // OneButtonViewController::setup() gives its row view. Siblings without that role are
        // skipped.
        if (w == theView_ || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || Accessibility::role(w) != AccessibilityRole::ListItem)
            continue;
        const int y = w->geometry().top();
        // With rows at 0, 32 and 64, going forward from 32 drops 0 and keeps 64, and going back
        // does the reverse. A sibling at the same height as this row is dropped in both
        // directions. Among those kept, the one closest to this row wins, whatever the order of
        // the children.
        if (forward ? y <= top : y >= top)
            continue;
        if (!best || (forward ? y < best->geometry().top() : y > best->geometry().top()))
            best = w;
    }
    return best;
}

bool FocusRingRowController::arrowKey(int key)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    if (QWidget* next = neighbourRow(key == Qt::Key_Down))
        next->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even at the ends of the list, where the focus stays put: the key is used up and does
    // not travel on to another handler.
    return true;
}

bool FocusRingRowController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == theView_) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the keypad carry KeypadModifier, so that one is let through. Together with
        // Shift, Ctrl or Alt the key is left to the base class.
        if (!(key->modifiers() & ~Qt::KeypadModifier) && arrowKey(key->key()))
            return true;
    }
    // The base class's answer is returned unchanged; laying out after a resize does not consume
    // the event. Qt has already stored the new size when the event arrives, so layoutRow() reads
    // the right width.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    // The type first: the view may be half destroyed (a focus change in
    // ~QWidget), when its QPointer must not be read as the subclass.
    if (event->type() == QEvent::Resize && watched == theView_)
        layoutRow();
    return handled;
}

void FocusRingRowController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    // The callback runs whatever the keyboard access setting is; the ring below depends on it.
    if (focused && focusMethod_)
        focusMethod_();
    if (!Accessibility::isFullKeyboardAccessEnabled() || !innerView_)
        return;
    if (focused)
        fadeInFocusRing(innerView_->layer());
    else
        whiteRing();
}

void FocusRingRowController::whiteRing()
{
    // The ring vanishes by taking the role of the ground behind it, so this works for whatever
    // colour that role stands for.
    if (innerView_ && innerView_->layer())
        innerView_->layer()->setBorderColorRole(toolkit::ColorRole::Ground);
}

void FocusRingRowController::setInnerViewGeometry(double leading, double trailing, double height)
{
    innerLeading_ = leading;
    innerTrailing_ = trailing;
    innerHeight_ = height;
    // Before the view is loaded the values are just stored, and loadView() sizes the row from
    // them.
    if (theView_)
        theView_->resize(theView_->width(), int(2 * innerViewTop() + innerHeight_ + 1));
    // Called directly as well as through the resize filter, because new side margins with the same
    // height cause no resize.
    layoutRow();
}

void FocusRingRowController::layoutRow()
{
    if (!theView_)
        return;
    const double width = theView_->width();
    const double height = theView_->height();
    innerView_->setGeometry(QRectF(
        innerLeading_, innerViewTop(), std::max(0.0, width - innerLeading_ - innerTrailing_), innerHeight_)
                                .toRect());
    // The line takes the pixel that the height keeps for it. In an inset row 57 high it lies at y
    // 56, while the inner view ends at 4 + 48 = 52.
    bottomLine_->setGeometry(0, int(height) - 1, int(width), 1);
    layoutContents();
}

// ---------------------------------------------------------------------------

OneButtonViewController::OneButtonViewController(QObject* parent)
    : FocusRingRowController(parent)
{
}

void OneButtonViewController::buildContents(QWidget* inner)
{
    leadingNumber_ = makeLabel(inner, Qt::AlignLeft | Qt::AlignVCenter, false);
    // Replaces the alignment given to makeLabel(): the number stands in the middle of its narrow
    // column.
    leadingNumber_->setAlignment(Qt::AlignCenter);
    leadingButton_ = makeImageButton(inner);
    // A title longer than the row ends in "…" (contents entries).
    auto* mainText = new toolkit::ElidingLabel(inner);
    mainText->setTextFormat(Qt::PlainText);
    mainText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mainTextField_ = mainText;
    trailingButton_ = makeImageButton(inner);
}

double OneButtonViewController::innerViewTop() const
{
    return type_ == OneButtonRowType::inset ? 4 : 0;
}

void OneButtonViewController::layoutContents()
{
    if (!innerView_)
        return;
    const double w = innerView_->width();
    const double h = innerView_->height();
    const double imageY = (h - imageButtonSize) / 2;
    // The number's column runs from 4 to 30 and the leading image's from 30 to 54. Both are placed
    // even when hidden, so showing one later needs no special case.
    leadingNumber_->setGeometry(QRectF(4, 0, 26, h).toRect());
    leadingButton_->setGeometry(QRectF(30, imageY, imageButtonSize, imageButtonSize).toRect());
    // In an inset row 300 wide the inner view is 300 - 8 - 8 = 284 wide. With a leading number and
    // a trailing image the text starts at 60 and gets 284 - 60 - 65 = 159. The lower bound of 0
    // keeps a very narrow row from asking for a negative width.
    mainTextField_->setGeometry(QRectF(mainTextLeading_, mainTextTop_,
        std::max(0.0, w - mainTextLeading_ - mainTextTrailing_), h - mainTextTop_)
                                    .toRect());
    trailingButton_->setGeometry(
        QRectF(w - trailingButtonTrailing_ - imageButtonSize, imageY, imageButtonSize, imageButtonSize)
            .toRect());
}

void OneButtonViewController::setup(const std::optional<toolkit::AttributedString>& leadingNumber,
    const std::optional<QImage>& leadingImage, const std::optional<QString>& leadingToolTip,
    const std::optional<toolkit::AttributedString>& mainText, const std::optional<QString>& mainToolTip,
    const std::optional<QImage>& trailingImage, const std::optional<QString>& trailingToolTip,
    const QColor& highlightColor, OneButtonRowType type, ActionMethod actionMethod, FocusMethod focusMethod,
    const toolkit::Context& context)
{
    // Makes sure the view is loaded, since loadView() creates the labels and buttons used from
    // here on.
    view();
    // Ends the subscriptions of an earlier setup(); without this a press on a reused row would run
    // the action once for each setup() so far.
    disposeBag_ = rx::DisposeBag();
    context_ = context;
    highlightColor_ = highlightColor;
    // Has to come before setInnerViewGeometry(), which takes the row's height from innerViewTop()
    // and so from this type.
    type_ = type;
    whiteRing();

    if (leadingNumber) {
        setAttributedText(leadingNumber_, *leadingNumber);
        leadingNumber_->show();
        if (leadingToolTip)
            leadingNumber_->setToolTip(*leadingToolTip);
    } else {
        leadingNumber_->hide();
    }
    if (leadingImage) {
        leadingButton_->setImage(*leadingImage);
        leadingButton_->show();
        if (leadingToolTip)
            leadingButton_->setToolTip(*leadingToolTip);
    } else {
        leadingButton_->hide();
        leadingButton_->setImage(QImage());
    }

    // Either one reserves both columns, so titles after a number and titles after an image start
    // at the same place.
    if (leadingNumber || leadingImage)
        mainTextLeading_ = 60;
    else
        mainTextLeading_ = type == OneButtonRowType::flat ? 8 : type == OneButtonRowType::inset ? 14 : 16;
    trailingButtonTrailing_ = 8;
    mainTextTop_ = 0;
    switch (type) {
    case OneButtonRowType::inset:
        setInnerViewGeometry(8, 8, 48);
        break;
    case OneButtonRowType::menuItem:
        setInnerViewGeometry(0, 0, 31);
        trailingButtonTrailing_ = 4;
        break;
    case OneButtonRowType::flat:
        setInnerViewGeometry(0, 0, 31);
        break;
    }

    if (mainText) {
        setAttributedText(mainTextField_, *mainText);
        mainTextField_->show();
        if (mainToolTip)
            mainTextField_->setToolTip(*mainToolTip);
    } else {
        mainTextField_->hide();
    }
    if (trailingImage) {
        // The button begins 32 from the right edge, or 28 in a menu item, so the text ends at
        // least 33 short of it.
        mainTextTrailing_ = 65;
        trailingButton_->setImage(*trailingImage);
        if (trailingToolTip)
            trailingButton_->setToolTip(*trailingToolTip);
        trailingButton_->show();
    } else {
        mainTextTrailing_ = 16;
        trailingButton_->setImage(QImage());
        trailingButton_->hide();
    }

    showBottomLine(bottomLine_);
    // A menu item shows no line, though its height still includes the pixel for it: 31 + 1 = 32.
    if (type == OneButtonRowType::menuItem)
        bottomLine_->hide();

    Accessibility::setRole(leadingButton_, AccessibilityRole::None);
    Accessibility::setRole(trailingButton_, AccessibilityRole::None);
    Accessibility::setRole(leadingNumber_, AccessibilityRole::None);
    Accessibility::setRole(mainTextField_, AccessibilityRole::Button);
    Accessibility::setHelp(mainTextField_, mainToolTip.value_or(QString()));
    // The row is the element that takes the focus: a list item named by
    // what it shows.
    QString name = mainText ? mainText->string : QString();
    // The number "3" and the title "Intro" are read as "3, Intro". With one of them missing the
    // other stands alone, without the comma.
    if (leadingNumber && !leadingNumber->string.isEmpty())
        name = name.isEmpty() ? leadingNumber->string : leadingNumber->string + QStringLiteral(", ") + name;
    Accessibility::setRole(theView_, AccessibilityRole::ListItem);
    Accessibility::setLabel(theView_, name);
    Accessibility::setHelp(theView_, mainToolTip.value_or(QString()));

    actionMethod_ = std::move(actionMethod);
    focusMethod_ = std::move(focusMethod);
    installTrackingArea(theView_, this);
    // setInnerViewGeometry() has laid the row out already, but before the margins for the trailing
    // button were final, so the layout is repeated here.
    layoutRow();
    bindButtons();
}

void OneButtonViewController::bindButtons()
{
    // The action is looked up when the press is handled, not when it is bound. A press still
    // queued while setup() runs again therefore gets the new action. Both buttons do the same as a
    // click on the row.
    const std::function<void(OneButtonViewController&)> run = [](OneButtonViewController& self) {
        if (self.actionMethod_)
            self.actionMethod_();
    };
    bindLaterPresses(leadingButton_.data(), this, run).disposed(disposeBag_);
    bindLaterPresses(trailingButton_.data(), this, run).disposed(disposeBag_);
}

void OneButtonViewController::onSingleClick(QWidget*, const toolkit::Context&)
{
    if (actionMethod_)
        actionMethod_();
}

// setup() hides the trailing button when there is no trailing image, and Right is then not taken
// here. Left is taken just while leftMethod_ is set. What remains goes to the base class, which
// handles Up and Down.
bool OneButtonViewController::arrowKey(int key)
{
    // Right opens the level under a row that shows the way down; Left
    // leaves a level that was opened so.
    if (key == Qt::Key_Right && trailingButton_ && !trailingButton_->isHidden()) {
        if (actionMethod_)
            actionMethod_();
        return true;
    }
    if (key == Qt::Key_Left && leftMethod_) {
        leftMethod_();
        return true;
    }
    return FocusRingRowController::arrowKey(key);
}

bool OneButtonViewController::onSpace(QWidget*, const toolkit::Context&)
{
    if (actionMethod_)
        actionMethod_();
    // Space is used up even when the row has no action.
    return true;
}

void OneButtonViewController::onMouseEntered(QWidget*)
{
    setRowGround(theView_->layer(), true, highlightColor_, false);
    // The inner border is coloured along with the ground; left in the plain ground colour it would
    // frame the highlight. The outer view keeps its border.
    setRowGround(innerView_->layer(), true, highlightColor_, true);
}

void OneButtonViewController::onMouseExited(QWidget*, bool)
{
    // The empty colour is a filler: setRowGround() reads it just for a highlighted row.
    setRowGround(theView_->layer(), false, QColor(), false);
    setRowGround(innerView_->layer(), false, QColor(), true);
}

// ---------------------------------------------------------------------------

StateButtonViewController::StateButtonViewController(QObject* parent)
    : FocusRingRowController(parent)
{
}

void StateButtonViewController::buildContents(QWidget* inner)
{
    leadingImage_ = new QLabel(inner);
    leadingImage_->setAlignment(Qt::AlignCenter);
    mainTextField_ = makeLabel(inner, Qt::AlignLeft | Qt::AlignVCenter, false);
    trailingButton_ = makeImageButton(inner);
    trailingButton_->setCheckable(true);
    // The toggled signal comes for a click and for setChecked() alike, so the image follows the
    // state either way. The connection is made once with the button and is not part of
    // disposeBag_, so a new setup() keeps it.
    connect(trailingButton_, &QAbstractButton::toggled, this, [this] { showStateImage(trailingButton_); });
}

void StateButtonViewController::layoutContents()
{
    if (!innerView_)
        return;
    const double w = innerView_->width();
    const double h = innerView_->height();
    const double imageY = (h - imageButtonSize) / 2;
    leadingImage_->setGeometry(QRectF(14, imageY, imageButtonSize, imageButtonSize).toRect());
    // The 40 on the right holds the button: 8 to the edge, 24 for the button and 8 between it and
    // the text. At an inner width of 300 with a leading image, the text runs from 47 to 260 and
    // the button starts at 268.
    mainTextField_->setGeometry(
        QRectF(mainTextLeading_, 0, std::max(0.0, w - mainTextLeading_ - 40), h).toRect());
    trailingButton_->setGeometry(
        QRectF(w - 8 - imageButtonSize, imageY, imageButtonSize, imageButtonSize).toRect());
}

void StateButtonViewController::setup(const std::optional<QImage>& leadingImage,
    const std::optional<toolkit::AttributedString>& mainText, const std::optional<QString>& toolTip,
    std::optional<bool> state, const std::optional<QImage>& selectedImage,
    const std::optional<QString>& baseToolTip, const std::optional<QImage>& image,
    std::optional<bool> enabled, const toolkit::Context& context, RowAction viewActionMethod,
    RowAction buttonActionMethod, FocusMethod focusMethod)
{
    view();
    disposeBag_ = rx::DisposeBag();
    context_ = context;
    whiteRing();

    if (mainText) {
        setAttributedText(mainTextField_, *mainText);
        mainTextField_->setToolTip(mainText->string);
        Accessibility::setHelp(mainTextField_, mainText->string);
        mainTextField_->show();
    } else {
        mainTextField_->hide();
    }
    if (leadingImage) {
        leadingImage_->setPixmap(QPixmap::fromImage(*leadingImage));
        leadingImage_->show();
        mainTextLeading_ = 47;
    } else {
        leadingImage_->hide();
        mainTextLeading_ = 8;
    }

    trailingButton_->setAlternateImage(selectedImage.value_or(QImage()));
    trailingButton_->setImage(image.value_or(QImage()));
    trailingButton_->setCheckable(true);
    // setChecked() raises toggled but not clicked, so setting the state here does not run the
    // button's action. Without a state the button keeps the one it has.
    if (state)
        trailingButton_->setChecked(*state);
    trailingButton_->setEnabled(enabled.value_or(true));
    // Called directly because setChecked() emits nothing when the state stays the same, while the
    // images may have just been replaced.
    showStateImage(trailingButton_);

    // The selected image decides whether the row has a button at all; the plain image by itself
    // does not bring it up.
    if (selectedImage) {
        trailingButton_->show();
        if (baseToolTip) {
            baseToolTip_ = *baseToolTip;
            updateSelectionToolTip();
        }
    } else {
        trailingButton_->hide();
        Accessibility::setHelp(trailingButton_, toolTip.value_or(QString()));
    }
    Accessibility::setRole(mainTextField_, AccessibilityRole::None);

    viewActionMethod_ = std::move(viewActionMethod);
    buttonActionMethod_ = std::move(buttonActionMethod);
    focusMethod_ = std::move(focusMethod);
    layoutRow();
    bindTrailingButton();
}

void StateButtonViewController::bindTrailingButton()
{
    bindLaterPresses<StateButtonViewController>(trailingButton_.data(), this,
        [](StateButtonViewController& self) {
            if (self.buttonActionMethod_) {
                // A copy, so the action keeps the same context even if it runs setup() again and
                // replaces context_.
                const toolkit::Context context = self.context_;
                self.buttonActionMethod_(context, self.trailingButton_);
            }
            // Qt toggles a checkable button before it reports the click, so the phrase is made
            // from the new state, including a change the action itself made.
            self.updateSelectionToolTip();
        })
        .disposed(disposeBag_);
}

void StateButtonViewController::updateSelectionToolTip()
{
    const QString phrase = selectionPhrase(trailingButton_->isChecked(), baseToolTip_);
    trailingButton_->setToolTip(phrase);
    Accessibility::setHelp(trailingButton_, phrase);
    leadingImage_->setToolTip(phrase);
    Accessibility::setHelp(leadingImage_, phrase);
}

void StateButtonViewController::onSingleClick(QWidget*, const toolkit::Context&)
{
    if (viewActionMethod_) {
        const toolkit::Context context = context_;
        // A click on the row does not toggle the button; the action receives it and can change its
        // state.
        viewActionMethod_(context, trailingButton_);
    }
}

bool StateButtonViewController::onSpace(QWidget* sender, const toolkit::Context& context)
{
    // Space counts as a click on the row, not as a press of its trailing button.
    onSingleClick(sender, context);
    return true;
}

// ---------------------------------------------------------------------------

SingleButtonViewController::SingleButtonViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

SingleButtonViewController::~SingleButtonViewController()
{
    deleteViewFirst(this);
}

void SingleButtonViewController::loadView()
{
    theView_ = new toolkit::BasicView;
    theButton_ = new toolkit::BasicButton(theView_);
    theButton_->setFlat(true);
    theButton_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; padding-left: 4px; }"));
    bottomLine_ = new QWidget(theView_);
    setView(theView_);
    layoutEntry();
}

void SingleButtonViewController::viewDidLoad()
{
    theView_->setWantsLayer(true);
    setRowGround(theView_->layer(), false, QColor(), true);
}

// No resize filter calls this, unlike in the ring rows; setup() does so once the sizes are known.
void SingleButtonViewController::layoutEntry()
{
    theButton_->setGeometry(QRectF(leading_, 0, buttonWidth_, buttonHeight_).toRect());
    const int width = theView_->width();
    bottomLine_->setGeometry(0, int(buttonHeight_), width, 1);
}

void SingleButtonViewController::setup(const QString& title, const QColor& textColor,
    const QColor& highlightColor, const QFont& font, const toolkit::Context& context, double leading,
    bool showLine, const std::optional<QSizeF>& size, ActionMethod actionMethod, FocusMethod focusMethod)
{
    view();
    disposeBag_ = rx::DisposeBag();
    context_ = context;
    buttonHightlightColor_ = highlightColor;
    leading_ = leading;
    if (size) {
        buttonHeight_ = size->height();
        // The margin comes off both sides: a width of 300 and a leading of 10 leave 280 for the
        // button. Without a size it works the other way round, and the view is made as wide as the
        // default button and both margins.
        buttonWidth_ = size->width() - 2 * leading;
        theView_->resize(int(size->width()), int(buttonHeight_ + 1));
    } else {
        buttonHeight_ = defaultButtonHeight;
        buttonWidth_ = defaultButtonWidth;
        theView_->resize(int(buttonWidth_ + 2 * leading), int(buttonHeight_ + 1));
    }
    // A title that holds a line break is a text of several lines: it wraps
    // at its words to the row's width instead of running off its end.
    const bool severalLines = title.contains(QLatin1Char('\n'));
    // A title without a line break is passed on exactly as given, neither trimmed nor wrapped.
    const QString shown = severalLines ? brokenAtWords(title.trimmed(), font, buttonWidth_) : title;
    if (severalLines) {
        // The row grows to hold every line.
        const double needed = QFontMetricsF(font).lineSpacing() * (shown.count(QLatin1Char('\n')) + 1) + 8;
        // Grows the row but does not shrink it. With a line spacing of 17, three lines need 17 * 3
        // + 8 = 59, so a lower button is raised to 59 and the view to 60.
        if (needed > buttonHeight_) {
            buttonHeight_ = std::ceil(needed);
            theView_->resize(theView_->width(), int(buttonHeight_ + 1));
        }
    }
    toolkit::AttributedString attributed { shown, {} };
    attributed.attributes.font = font;
    attributed.attributes.foregroundColor = textColor;
    attributed.attributes.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    setButtonTitle(theButton_.data(), attributed);
    // Screen readers get the title without the breaks that the wrapping added.
    if (severalLines)
        theButton_->setAccessibleName(title.trimmed());
    theButton_->setWantsLayer(true);
    setRowGround(theButton_->layer(), false, QColor(), false);

    actionMethod_ = std::move(actionMethod);
    focusMethod_ = std::move(focusMethod);
    theButton_->focusMeDelegate.set(this);
    installTrackingArea(theView_, this);
    // The keyboard focus goes to the button, not to the entry.
    theView_->setAcceptsFirst(false);

    if (showLine)
        showBottomLine(bottomLine_);
    else
        bottomLine_->hide();
    // Comes after the height is settled, as several lines may have raised it and the bottom line
    // sits right below the button.
    layoutEntry();
    bindButton();
}

void SingleButtonViewController::bindButton()
{
    bindLaterPresses<SingleButtonViewController>(theButton_.data(), this,
        [](SingleButtonViewController& self) {
            if (self.actionMethod_) {
                const toolkit::Context context = self.context_;
                self.actionMethod_(context);
            }
        })
        .disposed(disposeBag_);
}

void SingleButtonViewController::focusButtonLater()
{
    if (!Accessibility::isFullKeyboardAccessEnabled())
        return;
    platform::focusAfterUnlessUserActs(1.0, [self = QPointer<SingleButtonViewController>(this)] {
        // The controller may be gone or its view hidden by the time this runs, and the focus then
        // stays where it is.
        if (!self || !self->isViewLoaded() || !self->view()->isVisible())
            return;
        self->theButton_->setFocus(Qt::OtherFocusReason);
    });
}

void SingleButtonViewController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

void SingleButtonViewController::onMouseEntered(QWidget* view)
{
    if (auto* basic = qobject_cast<toolkit::BasicView*>(view); basic && basic->layer())
        setRowGround(basic->layer(), true, buttonHightlightColor_, false);
    // The button has a layer of its own on top of the view's, so both need the highlight for the
    // entry to look like one surface.
    if (theButton_ && theButton_->layer())
        setRowGround(theButton_->layer(), true, buttonHightlightColor_, false);
}

void SingleButtonViewController::onMouseExited(QWidget* view, bool)
{
    if (auto* basic = qobject_cast<toolkit::BasicView*>(view); basic && basic->layer())
        setRowGround(basic->layer(), false, QColor(), false);
    if (theButton_ && theButton_->layer())
        setRowGround(theButton_->layer(), false, QColor(), false);
}

// ---------------------------------------------------------------------------

SimpleButtonViewController::SimpleButtonViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void SimpleButtonViewController::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setAcceptsFirst(false);
    theView_->setUseBasicFocusMe(false);
    titleView_ = new toolkit::ColorView(theView_);
    titleLabel_ = makeLabel(titleView_, Qt::AlignLeft | Qt::AlignVCenter, false);
    titleLabel_->setContentsMargins(8, 0, 8, 0);
    actionButton_ = new toolkit::BasicButton(theView_);
    actionButton_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; padding-left: 8px; }"));
    setView(theView_);
    layoutCard();
}

void SimpleButtonViewController::viewDidLoad()
{
    theView_->setWantsLayer(true);
    theView_->layer()->setCornerRadius(6);
    theView_->setBackgroundColorRole(toolkit::ColorRole::Ground);
    theView_->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    titleView_->setWantsLayer(true);
    titleView_->layer()->setBackgroundColorRole(toolkit::ColorRole::SunkenGround);
}

void SimpleButtonViewController::layoutCard()
{
    titleView_->setGeometry(0, 0, int(cardWidth), int(titleHeight_));
    titleLabel_->setGeometry(titleView_->rect());
    // Uses the height the button has now, so setup() must fix that first. There are 4 above the
    // button and 4 below it: without a title, a button 80 high makes a card of 88.
    actionButton_->setGeometry(6, int(titleHeight_) + 4, int(cardWidth) - 12, actionButton_->height());
    theView_->resize(int(cardWidth), int(titleHeight_) + actionButton_->height() + 8);
}

void SimpleButtonViewController::setup(const QColor& highlightColor,
    toolkit::WeakRef<toolkit::MouseClickProtocol> mouseClickDelegate, const QString& buttonTitle,
    const std::optional<QString>& title)
{
    view();
    buttonHightlightColor_ = highlightColor;
    mouseClickDelegate_ = std::move(mouseClickDelegate);
    // The text wraps at its words to the button's width, and the button
    // grows to hold every line with the blank line above and below it.
    const QFont font = toolkit::systemFont14();
    const QString lines = brokenAtWords(buttonTitle.trimmed(), font, cardTextWidth);
    toolkit::setMouseOver(actionButton_, QStringLiteral("\n") + lines + QStringLiteral("\n"), Qt::AlignLeft,
        font, RowColors::black, RowColors::white, RowColors::black, highlightColor, 4);
    // The breaks plus one give the lines of text, and two more are the blank lines around them: a
    // text on two lines has one break and counts 1 + 3 = 4.
    const int lineCount = int(lines.count(QLatin1Char('\n'))) + 3;
    // The present height is the lower bound. With a line spacing of 17, four lines take 17 * 4 + 8
    // = 76.
    actionButton_->setFixedHeight(
        std::max(actionButton_->height(), int(std::ceil(QFontMetricsF(font).lineSpacing() * lineCount)) + 8));
    actionButton_->setAccessibleName(buttonTitle.trimmed());
    if (title) {
        titleHeight_ = titleStripHeight;
        titleView_->show();
        toolkit::AttributedString text { *title, {} };
        text.attributes.font = toolkit::systemFont14();
        text.attributes.foregroundColor = RowColors::headerText;
        setAttributedText(titleLabel_, text);
    } else {
        // A height of 0 takes the strip out of the layout, and the button moves up to y 4.
        titleHeight_ = 0;
        titleView_->hide();
    }
    layoutCard();
    bindActionButton();
}

void SimpleButtonViewController::bindActionButton()
{
    disposeBag_ = rx::DisposeBag();
    bindLaterPresses<SimpleButtonViewController>(actionButton_.data(), this,
        [](SimpleButtonViewController& self) {
            // The delegate is held weakly and looked up at the press. If it is gone or does not
            // answer single clicks, the press does nothing.
            auto delegate = self.mouseClickDelegate_.lock();
            if (self.actionButton_ && delegate
                && delegate->respondsTo(toolkit::MouseClickProtocol::Selector::SingleClick))
                delegate->onSingleClick(self.actionButton_, toolkit::Context {});
        })
        .disposed(disposeBag_);
}

// Unlike the plain entry, the card asks for the focus whatever the full keyboard access setting
// is.
void SimpleButtonViewController::focusButtonLater()
{
    platform::focusAfterUnlessUserActs(1.0, [self = QPointer<SimpleButtonViewController>(this)] {
        if (!self || !self->isViewLoaded() || !self->view()->isVisible())
            return;
        self->actionButton_->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace popups
