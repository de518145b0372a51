/*
 * Builds two radio-style popups: a list of option rows with check marks, and a two-button chooser
 * with a header strip. In the option list, a press on a check button, a row click and Space all
 * end in selectOption, which tells the owner and then updates the checks and spoken phrases
 * itself. The two-button chooser instead reports a press to a weakly held delegate and keeps
 * showing the old choice until setup runs again. Both create their widgets in loadView, so their
 * setup methods ask for view() before touching them.
 */
#include "popups/Choosers.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/UserInput.h"
#include "platform/popover/Popover.h"
#include "popups/Bindings.h"
#include "popups/RowSupport.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace popups {

using platform::Accessibility;
using platform::AccessibilityRole;

namespace {

constexpr int optionsWidth = 260;
constexpr int optionsHeaderHeight = 36;
constexpr int optionRowHeight = 36;
constexpr int checkSize = 20;

} // namespace

OptionsViewController::OptionsViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

OptionsViewController::~OptionsViewController()
{
    // Runs in the destructor body, while the members still exist. The row views hold this object
    // as their key and click delegate, and the toggled connections use it as their context.
    deleteViewFirst(this);
}

// Builds the widgets without texts or states; viewDidLoad adds roles and delegates, and setup the
// content. The check button refuses the focus, so the row view around it is what takes focus and
// keys.
void OptionsViewController::loadView()
{
    root_ = new toolkit::ColorView;
    outerBox_ = new toolkit::ColorBox(root_);
    outerBox_->setFrameShape(QFrame::NoFrame);
    innerView_ = new toolkit::ColorView(outerBox_);
    headerTextField_ = new QLabel(innerView_);
    headerTextField_->setTextFormat(Qt::PlainText);
    for (OptionRow& row : rows_) {
        row.view = new toolkit::BasicView(innerView_);
        row.text = new QLabel(row.view);
        row.text->setTextFormat(Qt::PlainText);
        row.button = new toolkit::BasicButton(row.view);
        row.button->setFlat(true);
        row.button->setFocusPolicy(Qt::NoFocus);
        row.button->setIconSize(QSize(checkSize, checkSize));
        toolkit::BasicButton* button = row.button;
        // Redraws the check on each change of state, whether it comes from the user or from
        // setChecked. The signal stays silent when the state is unchanged, which is why
        // viewDidLoad and setup also call showStateImage directly.
        connect(button, &QAbstractButton::toggled, this, [button] { showStateImage(button); });
    }
    setView(root_);
    layoutPopup();
}

void OptionsViewController::layoutPopup()
{
    // With three options the height is 36 + 3 * 36 + 8 = 152, the last 8 being space under the
    // final row.
    const int height = optionsHeaderHeight + optionCount * optionRowHeight + 8;
    root_->resize(optionsWidth, height);
    outerBox_->setGeometry(0, 0, optionsWidth, height);
    innerView_->setGeometry(0, 0, optionsWidth, height);
    headerTextField_->setGeometry(16, 0, optionsWidth - 32, optionsHeaderHeight);
    for (int n = 0; n < optionCount; ++n) {
        const OptionRow& row = rows_[std::size_t(n)];
        row.view->setGeometry(
            8, optionsHeaderHeight + n * optionRowHeight, optionsWidth - 16, optionRowHeight);
        // The row is 260 - 16 = 244 wide, so the text gets 244 - 16 - 20 - 8 = 200 and ends at
        // 208. The check starts at 244 - 8 - 20 = 216, leaving a gap of 8 between them.
        row.text->setGeometry(8, 0, row.view->width() - 16 - checkSize - 8, optionRowHeight);
        row.button->setGeometry(
            row.view->width() - 8 - checkSize, (optionRowHeight - checkSize) / 2, checkSize, checkSize);
    }
}

void OptionsViewController::viewDidLoad()
{
    whiteLayer(root_);
    outerBox_->setBackgroundColor(RowColors::white);
    outerBox_->setWantsLayer(true);
    outerBox_->layer()->setBackgroundColor(RowColors::white);
    whiteLayer(innerView_);
    Accessibility::setRole(outerBox_, AccessibilityRole::RadioGroup);
    const QImage check = assetImage(QStringLiteral("check"));
    for (int n = 0; n < optionCount; ++n) {
        OptionRow& row = rows_[std::size_t(n)];
        // The unchecked picture is the same check tinted in the white of the box's background, so
        // both states share one shape and size. The coloured one depends on setup's checkColor and
        // is set there.
        row.button->setImage(toolkit::tintedImage(check, RowColors::white));
        // Must come before any setChecked, because Qt ignores a checked state on a button that is
        // not checkable.
        row.button->setCheckable(true);
        Accessibility::setRole(row.button, AccessibilityRole::RadioButton);
        row.view->keyboardPressedDelegate.set(this);
        row.view->mouseClickDelegate.set(this);
        // The row's zero-based index travels as its context; onSingleClick and onSpace read it
        // back to know which option was meant.
        row.view->context = n;
        whiteLayer(row.view);
        showStateImage(row.button);
    }
}

void OptionsViewController::viewDidAppear()
{
    alignAccessibilityFrames();
}

// Gives each check button the screen rectangle of its whole row instead of its own 20 by 20
// square. The position is in global coordinates and taken at the time of the call, so it goes
// stale when the popup moves. It runs on appearing and again when the first row is given the
// focus.
void OptionsViewController::alignAccessibilityFrames()
{
    for (const OptionRow& row : rows_)
        setAccessibilityFrame(row.button, QRect(row.view->mapToGlobal(QPoint(0, 0)), row.view->size()));
}

// Can be called repeatedly on the same popup: texts, states and callbacks are replaced. The three
// selected flags are applied as given, with no check that exactly one is true; only a later
// selectOption makes the choice exclusive.
void OptionsViewController::setup(const toolkit::AttributedString& header, const QColor& checkColor,
    const toolkit::AttributedString& option1Text, bool option1Selected,
    const toolkit::AttributedString& option2Text, bool option2Selected,
    const toolkit::AttributedString& option3Text, bool option3Selected,
    ButtonSelectedMethod buttonSelectedMethod, FocusMethod focusMethod)
{
    view();
    // Dropping the old bag ends the press bindings of an earlier setup. Without this,
    // bindOptionButtons below would add a second binding and one press would run the callback
    // twice.
    disposeBag_ = rx::DisposeBag();
    buttonSelectedMethod_ = std::move(buttonSelectedMethod);
    focusMethod_ = std::move(focusMethod);

    Accessibility::setLabel(outerBox_, header.string);
    setAttributedText(headerTextField_, header);
    const QImage checked = toolkit::tintedImage(assetImage(QStringLiteral("check")), checkColor);
    const std::array<const toolkit::AttributedString*, optionCount> texts { &option1Text, &option2Text,
        &option3Text };
    const std::array<bool, optionCount> selected { option1Selected, option2Selected, option3Selected };
    for (int n = 0; n < optionCount; ++n) {
        OptionRow& row = rows_[std::size_t(n)];
        row.button->setAlternateImage(checked);
        Accessibility::setLabel(row.button, texts[std::size_t(n)]->string);
        row.button->setChecked(selected[std::size_t(n)]);
        // Needed even after setChecked: an option whose state did not change emits no toggled
        // signal, yet its picture may have a new colour.
        showStateImage(row.button);
        setAttributedText(row.text, *texts[std::size_t(n)]);
        // The button already carries this text as its label, so the text field gets no role of its
        // own.
        Accessibility::setRole(row.text, AccessibilityRole::None);
    }
    // Has to follow the loop, since the phrases are made from the labels and checked states set
    // there.
    refreshToolTips();
    bindOptionButtons();
}

// Reads the plain option text back from the button's accessibility label and writes the phrase
// only to the tool tip and help. The label stays untouched, so repeated calls do not pile one
// phrase on another.
void OptionsViewController::refreshToolTips()
{
    for (const OptionRow& row : rows_) {
        const QString phrase
            = selectionPhrase(row.button->isChecked(), Accessibility::label(row.button).value_or(QString()));
        row.button->setToolTip(phrase);
        Accessibility::setHelp(row.button, phrase);
    }
}

// The single path for presses, clicks and Space. The owner's callback runs first, before the
// checks and phrases are brought up to date, so it should rely on the index it receives and not on
// the buttons. It also runs when the option is already the chosen one.
void OptionsViewController::selectOption(int index)
{
    if (buttonSelectedMethod_)
        buttonSelectedMethod_(index);
    // Sets all the buttons, not just the new one. A checkable button flips itself on a click, so
    // clicking the chosen option would switch it off; this turns it back on. For index 1 the
    // states become off, on, off.
    for (int n = 0; n < optionCount; ++n)
        rows_[std::size_t(n)].button->setChecked(index == n);
    refreshToolTips();
}

void OptionsViewController::bindOptionButtons()
{
    QPointer<OptionsViewController> weak(this);
    for (int n = 0; n < optionCount; ++n)
        bindPresses(rows_[std::size_t(n)].button, [weak, n] {
            if (weak)
                weak->selectOption(n);
        }).disposed(disposeBag_);
}

void OptionsViewController::focusFirstOptionLater()
{
    platform::focusAfterUnlessUserActs(1.0, [self = QPointer<OptionsViewController>(this)] {
        // The popup may have been destroyed or hidden during the delay; the weak pointer and the
        // visibility test then make this a no-op. The focus goes to the first row whichever option
        // is selected.
        if (!self || !self->isViewLoaded() || !self->view()->isVisible())
            return;
        self->rows_[0].view->setFocus(Qt::OtherFocusReason);
        self->alignAccessibilityFrames();
    });
}

void OptionsViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    if (const auto index = intContext(context))
        selectOption(*index);
}

bool OptionsViewController::onSpace(QWidget*, const toolkit::Context& context)
{
    const auto index = intContext(context);
    // A context without an integer selects nothing, and false reports the key as not handled.
    if (!index)
        return false;
    selectOption(*index);
    return true;
}

// ---------------------------------------------------------------------------

void setAccessibilityRadioState(QAbstractButton* button, const QString& title, bool selected)
{
    if (!button)
        return;
    // Comes before setChecked, which has no effect on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(selected);
    setAccessibilityValue(button, selected ? 1 : 0);
    Accessibility::setRole(button, AccessibilityRole::RadioButton);
    // These two phrases are not localised.
    Accessibility::setLabel(button,
        platform::formatString(
            selected ? QStringLiteral("%@, selected") : QStringLiteral("%@, not selected"), { title }));
}

SimpleChooserViewController::SimpleChooserViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void SimpleChooserViewController::loadView()
{
    theView_ = new toolkit::ArrowColorView;
    headerView_ = new toolkit::ColorView(theView_);
    headerLabel_ = new QLabel(headerView_);
    headerLabel_->setTextFormat(Qt::PlainText);
    button1_ = new toolkit::BasicButton(theView_);
    button2_ = new toolkit::BasicButton(theView_);
    // The buttons stack from 4 below the header; after the loop y is the bottom of the second one,
    // and 4 more is added for the lower margin.
    int y = int(headerHeight) + 4;
    for (toolkit::BasicButton* button : { button1_.data(), button2_.data() }) {
        button->setFlat(true);
        button->setIconSize(QSize(20, 20));
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; padding-left: 12px; }"));
        button->setGeometry(0, y, int(chooserWidth), int(buttonHeight));
        y += int(buttonHeight);
        connect(button, &QAbstractButton::clicked, this, [this, button] { radioButtonClicked(button); });
    }
    headerView_->setGeometry(0, 0, int(chooserWidth), int(headerHeight));
    headerLabel_->setGeometry(headerView_->rect());
    theView_->resize(int(chooserWidth), y + 4);
    setView(theView_);
}

void SimpleChooserViewController::viewDidLoad()
{
    theView_->setColorArrow(true);
    theView_->setWantsLayer(true);
    theView_->layer()->setCornerRadius(6);
    // White with the header strip's grey by day; the grounds of the reading
    // mode of the place the chooser is lent to otherwise.
    toolkit::onThemeColor(
        theView_, toolkit::ColorRole::Ground, RowColors::white, [view = theView_](const QColor& ground) {
            // The callback holds a weak pointer, so a colour arriving after the view is gone is
            // ignored.
            if (!view)
                return;
            view->setBackgroundColor(ground);
            view->layer()->setBackgroundColor(ground);
        });
    // The arrow meets the header strip.
    toolkit::onThemeColor(
        theView_, toolkit::ColorRole::SunkenGround, RowColors::popupGrey,
        [view = theView_, header = headerView_](const QColor& band) {
            if (view) {
                view->setArrowColor(band);
                // The same colour is also stored as a property under the popover's own key, so the
                // arrow drawn by the view and the value published for the popover agree.
                view->setProperty(platform::Popover::arrowColorProperty, band);
            }
            if (header) {
                header->setWantsLayer(true);
                header->layer()->setBackgroundColor(band);
            }
        },
        QStringLiteral("chooserBand"));
    setUpKeys();
    // Bound once per loaded view, unlike the option list, which binds again in each setup. That
    // works because the handler looks up the delegate at press time.
    bindButtons();
}

void SimpleChooserViewController::setUpKeys()
{
    for (toolkit::BasicButton* button : { button1_.data(), button2_.data() }) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
    }
}

bool SimpleChooserViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are taken; other events, and keys other than Up and Down, go on to the base
    // class.
    if (event->type() != QEvent::KeyPress)
        return platform::ViewController::eventFilter(watched, event);
    // Compared as plain objects: the filter may see a button being destroyed.
    const QPointer<QObject> first(button1_.data());
    const QPointer<QObject> second(button2_.data());
    if (watched != first && watched != second)
        return platform::ViewController::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return platform::ViewController::eventFilter(watched, event);
    // Up and Down move between the two choices, as in a menu.
    toolkit::BasicButton* target = watched == first ? button2_.data() : button1_.data();
    // With two buttons, both keys lead to the other one, so the focus wraps at either end. Only
    // the focus moves; the checked state stays as it was.
    if (target)
        target->setFocus(Qt::TabFocusReason);
    return true;
}

void SimpleChooserViewController::focusChosenButton()
{
    if (!isViewLoaded())
        return;
    // Falls back to the first button when neither is checked.
    toolkit::BasicButton* chosen = button2_ && button2_->isChecked() ? button2_.data() : button1_.data();
    if (chosen)
        chosen->setFocus(Qt::OtherFocusReason);
}

void SimpleChooserViewController::bindButtons()
{
    QPointer<SimpleChooserViewController> weak(this);
    const auto bind = [&](toolkit::BasicButton* button, int context) {
        bindPresses(button, [weak, button = QPointer<toolkit::BasicButton>(button), context] {
            if (!weak)
                return;
            // The chosen state changes only when the owner sets the chooser up
            // again.
            if (button)
                button->setChecked(accessibilityValue(button).toInt() == 1);
            // Read at press time, so a delegate replaced by a later setup is used without binding
            // again. If it is gone or does not take single clicks, the press does nothing more.
            // Otherwise it gets the button and 1 or 2 as context.
            auto delegate = weak->mouseClickDelegate_.lock();
            if (delegate && delegate->respondsTo(toolkit::MouseClickProtocol::Selector::SingleClick))
                delegate->onSingleClick(button, toolkit::Context(context));
        }).disposed(disposeBag_);
    };
    bind(button1_, 1);
    bind(button2_, 2);
}

void SimpleChooserViewController::radioButtonClicked(QObject*) { }

void SimpleChooserViewController::configure(toolkit::BasicButton* button, const QString& title,
    const std::optional<QImage>& image, bool selected, const QColor& selectedColor)
{
    // A missing image is passed on as a null one, so a picture from an earlier setup is not kept.
    button->setImage(image.value_or(QImage()));
    toolkit::AttributedString attributed { title, {} };
    attributed.attributes.font = toolkit::systemFont14();
    attributed.attributes.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    attributed.attributes.foregroundColor = selected ? selectedColor : RowColors::headerText;
    setButtonTitle(button, attributed);
    // The given colours by day; at night the link and text colours of the
    // dark ground.
    toolkit::onThemeColor(
        button, selected ? toolkit::ColorRole::Link : toolkit::ColorRole::DarkText,
        selected ? selectedColor : RowColors::headerText,
        [button = QPointer<toolkit::BasicButton>(button)](const QColor& text) {
            if (!button)
                return;
            QPalette palette = button->palette();
            // All three colour groups are set so that the title keeps its colour when the window
            // is inactive or the button disabled.
            for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                palette.setColor(group, QPalette::ButtonText, text);
            button->setPalette(palette);
        },
        QStringLiteral("chooserTitle"));
    setAccessibilityRadioState(button, title, selected);
}

// The selected value counts from 1, matching the contexts sent to the delegate. A value other than
// 1 or 2 leaves both buttons unselected. The owner calls this again after a press to show the new
// choice.
void SimpleChooserViewController::setup(toolkit::WeakRef<toolkit::MouseClickProtocol> delegate,
    const QString& firstTitle, const std::optional<QImage>& firstImage, const QString& secondTitle,
    const std::optional<QImage>& secondImage, int selected, const QColor& selectedColor)
{
    view();
    mouseClickDelegate_ = std::move(delegate);
    toolkit::AttributedString header { platform::localized(QStringLiteral("VIEW BY CONFIDENCE")), {} };
    header.attributes.font = toolkit::systemFont11();
    header.attributes.foregroundColor = RowColors::headerText;
    header.attributes.alignment = Qt::AlignCenter;
    setAttributedText(headerLabel_, header);
    toolkit::onThemeColor(
        headerLabel_, toolkit::ColorRole::DarkText, RowColors::headerText,
        [label = headerLabel_](const QColor& text) {
            if (!label)
                return;
            QPalette palette = label->palette();
            for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                palette.setColor(group, QPalette::WindowText, text);
            label->setPalette(palette);
        },
        QStringLiteral("chooserHeader"));
    configure(button1_, firstTitle, firstImage, selected == 1, selectedColor);
    configure(button2_, secondTitle, secondImage, selected == 2, selectedColor);
}

} // namespace popups
