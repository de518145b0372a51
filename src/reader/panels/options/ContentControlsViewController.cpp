/*
 * Runs the reader's popup for text size, font, mode, margin and line height, with two check boxes
 * and a reset link. loadView() builds the widgets, viewDidLoad() styles them, and populate()
 * attaches a model and a coordinator. A choice in a row updates its controls, publishes the value
 * on a relay and, the first time after a binding, hands that relay to the model. When the model
 * signals a change, contentControlsChanged() reloads the controls from the saved settings and arms
 * those first-time bindings again.
 */
#include "reader/panels/options/ContentControlsViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/panels/options/FontMenu.h"
#include "reader/panels/options/OptionsSupport.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/StateButtons.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QAbstractItemView>
#include <QStandardItemModel>

namespace options {

namespace {

const QColor black { 0x00, 0x00, 0x00 };
const QColor white { 0xFF, 0xFF, 0xFF };
const QColor popupBackground { 0xF6, 0xF6, 0xF6 };

// The widest rows are 4 * 78 = 312, which with a margin of 24 on both sides fills the 360.
constexpr int popupWidth = 360;
constexpr int margin = 24;
constexpr int checkBoxHeight = 24;

// The name serves twice: localized as the button's title, and as its name for the accessibility
// update.
struct ModeLook {
    const char* name;
    QColor text;
    QColor button;
};

// The order must match modeButtons(). A button's position is also the mode number sent to the
// model and compared with the saved one, so Sepia is 2.
const ModeLook modeLooks[] = {
    { "Day", QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF) },
    { "Night", QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00) },
    { "Sepia", QColor(0x4C, 0x33, 0x1C), QColor(0xE9, 0xDC, 0xD0) },
    { "Cyan", QColor(0x00, 0x5A, 0x75), QColor(0xD4, 0xE9, 0xF1) },
};

// These names are matched to the buttons by position, so each list needs one entry per button of
// its row, in the same order.
const char* const textSizeNames[]
    = { "Smallest Text Size", "Small Text Size", "Large Text Size", "Largest Text Size" };
const char* const marginNames[] = { "Small Margin", "Medium Margin", "Large Margin" };
const char* const lineHeightNames[] = { "Small Line Height", "Medium Line Height", "Large Line Height" };

QFrame* makeBox(QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::NoFrame);
    return box;
}

QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    toolkit::setRoleColor(line, QPalette::Window, toolkit::ColorRole::Separator);
    return line;
}

void styleCaption(QLabel* label, const QString& key)
{
    label->setFont(toolkit::systemFont(13));
    toolkit::setRoleColor(label, QPalette::WindowText, toolkit::ColorRole::SecondaryText);
    label->setText(platform::localized(key));
}

// The accessibility label is the long help text, not the short title drawn beside the box.
void styleCheckBox(QCheckBox* box, const QString& title, const QString& help)
{
    box->setText(platform::localized(title));
    box->setFont(toolkit::systemFont(13));
    toolkit::setRoleColor(box, QPalette::WindowText, toolkit::ColorRole::StrongText);
    box->setToolTip(platform::localized(help));
    platform::Accessibility::setLabel(box, platform::localized(help));
}

} // namespace

ContentControlsViewController::ContentControlsViewController(QObject* parent)
    : platform::ViewController(parent)
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
}

ContentControlsViewController::~ContentControlsViewController() = default;

// Callers pair these buttons by position with names, stored sizes, sample font sizes and segment
// shapes, so a change of order has to be made in all those lists.
std::vector<toolkit::MySegmentedButton*> ContentControlsViewController::textSizeButtons() const
{
    return { textSize1Button, textSize2Button, textSize3Button, textSize4Button };
}

std::vector<toolkit::TextStateButton*> ContentControlsViewController::modeButtons() const
{
    return { modeDefaultButton, modeNightButton, modeSepiaButton, modeCyanButton };
}

// The positions stand for margins of 1.0, 2.5 and 5.0.
std::vector<toolkit::ImageOnlyStateButton*> ContentControlsViewController::marginButtons() const
{
    return { marginButton1, marginButton2, marginButton3 };
}

// The positions stand for line heights of 1.0, 1.5 and 2.0.
std::vector<toolkit::ImageOnlyStateButton*> ContentControlsViewController::lineHeightButtons() const
{
    return { lineHeightButton1, lineHeightButton2, lineHeightButton3 };
}

// Creates the widgets and connects the clicks, but places nothing: the height of 460 is
// provisional until layoutControls() works out the real one. Every widget has the root or a row's
// box as its parent, so Qt deletes them together with the root.
void ContentControlsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->resize(popupWidth, 460);
    textSizeLabel = new QLabel(root);
    textSizeRadioGroup = makeBox(root);
    textSize1Button = new toolkit::MySegmentedButton(textSizeRadioGroup);
    textSize2Button = new toolkit::MySegmentedButton(textSizeRadioGroup);
    textSize3Button = new toolkit::MySegmentedButton(textSizeRadioGroup);
    textSize4Button = new toolkit::MySegmentedButton(textSizeRadioGroup);
    fontLabel = new QLabel(root);
    fontPopUp = new QComboBox(root);
    modeLabel = new QLabel(root);
    modeRadioGroup = makeBox(root);
    modeDefaultButton = new toolkit::TextStateButton(modeRadioGroup);
    modeNightButton = new toolkit::TextStateButton(modeRadioGroup);
    modeSepiaButton = new toolkit::TextStateButton(modeRadioGroup);
    modeCyanButton = new toolkit::TextStateButton(modeRadioGroup);
    marginLabel = new QLabel(root);
    lineHeightLabel = new QLabel(root);
    marginRadioGroup = makeBox(root);
    marginButton1 = new toolkit::ImageOnlyStateButton(marginRadioGroup);
    marginButton2 = new toolkit::ImageOnlyStateButton(marginRadioGroup);
    marginButton3 = new toolkit::ImageOnlyStateButton(marginRadioGroup);
    lineHeightRadioGroup = makeBox(root);
    lineHeightButton1 = new toolkit::ImageOnlyStateButton(lineHeightRadioGroup);
    lineHeightButton2 = new toolkit::ImageOnlyStateButton(lineHeightRadioGroup);
    lineHeightButton3 = new toolkit::ImageOnlyStateButton(lineHeightRadioGroup);
    bottomLine = makeLine(root);
    resetLabel = new QLabel(root);
    resetButton = new toolkit::BasicButton(root);
    resetButton->setFlat(true);
    lineBelowReset = makeLine(root);
    continuousScrollButton = new QCheckBox(root);
    lineBelowContinuousScroll = makeLine(root);
    fastHighlightingButton = new QCheckBox(root);
    setView(root);

    // These connections are made once per view, unlike the model's, which are renewed at each
    // binding. They use clicked rather than toggled, so a state set with setChecked() does not run
    // an action.
    for (auto* button : textSizeButtons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { textSizeAction(button); });
    for (auto* button : modeButtons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { modeAction(button); });
    for (auto* button : marginButtons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { marginAction(button); });
    for (auto* button : lineHeightButtons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { lineHeightAction(button); });
}

// Styles the widgets and sets the choices shown before a model is attached: the first mode, the
// first margin and the third line height. configureControls() runs here without a model and again
// from populate(), when the theme colour and the model are known.
void ContentControlsViewController::viewDidLoad()
{
    // The cast relies on loadView() having made the root a ColorView.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColorRole(toolkit::ColorRole::SunkenGround, popupBackground);
    root->setWantsLayer(true);
    styleCaption(textSizeLabel, "text_size_caps");
    styleCaption(fontLabel, "FONT");
    styleCaption(modeLabel, "MODE");
    styleCaption(marginLabel, "MARGIN");
    styleCaption(lineHeightLabel, "LINE HEIGHT");
    resetLabel->setFont(toolkit::systemFont(14));
    toolkit::setRoleColor(resetLabel, QPalette::WindowText, toolkit::ColorRole::Text);
    resetLabel->setText(platform::localized("Does something not look right?"));
    resetLabel->setAlignment(Qt::AlignHCenter);
    toolkit::setRoleColor(fontPopUp, QPalette::Button, toolkit::ColorRole::SunkenGround);

    // The reset link: a centred, underlined title that reads as a link.
    const QString resetTitle = platform::localized("Reset to publisher format");
    QFont linkFont = toolkit::systemFont(12);
    linkFont.setUnderline(true);
    resetButton->setAttributedTitle(toolkit::AttributedString { resetTitle,
        toolkit::TextAttributes {
            linkFont, black, Qt::AlignHCenter, false, toolkit::ColorRole::StrongText } });
    resetButton->setText(resetTitle);
    resetButton->setFont(linkFont);
    platform::Accessibility::setLabel(resetButton, resetTitle);
    // The help joins the question and the link's title, so the link makes sense without the label
    // above it, which configureControls() gives the role None.
    platform::Accessibility::setHelp(resetButton,
        platform::formatString(
            "%@ %@", { platform::localized("Does something not look right?"), resetTitle }));

    setOn(modeDefaultButton, true);
    for (auto* button : modeButtons())
        platform::Accessibility::setRole(button, platform::AccessibilityRole::RadioButton);
    platform::Accessibility::setRole(modeRadioGroup, platform::AccessibilityRole::RadioGroup);
    setOn(marginButton1, true);
    for (auto* button : marginButtons())
        platform::Accessibility::setRole(button, platform::AccessibilityRole::RadioButton);
    platform::Accessibility::setRole(marginRadioGroup, platform::AccessibilityRole::RadioGroup);
    setOn(lineHeightButton3, true);
    for (auto* button : lineHeightButtons())
        platform::Accessibility::setRole(button, platform::AccessibilityRole::RadioButton);
    platform::Accessibility::setRole(lineHeightRadioGroup, platform::AccessibilityRole::RadioGroup);
    for (auto* button : textSizeButtons())
        platform::Accessibility::setRole(button, platform::AccessibilityRole::RadioButton);
    platform::Accessibility::setRole(textSizeRadioGroup, platform::AccessibilityRole::RadioGroup);

    styleCheckBox(continuousScrollButton, "Continuous Scroll",
        "Continuous Scroll allows scrolling to next chapter, rather than using buttons");
    styleCheckBox(fastHighlightingButton, "Enable Fast Highlighting",
        "Enable fast highlighting to allow creation of highlights without using the popup menu");
    configureControls();
    bindResetButton();
}

// Applies colours, images and sizes, then decides which check boxes show and how far the popup
// reaches below the reset link. It may run repeatedly, and each run turns the smallest text size
// on, so with a model attached refreshControls() has to follow, as it does in populate().
void ContentControlsViewController::configureControls()
{
    int index = 0;
    for (auto* button : modeButtons()) {
        const ModeLook& look = modeLooks[index++];
        button->textColor = look.text;
        button->buttonColor = look.button;
        button->onColor = color6A;
        button->setText(platform::localized(look.name));
        button->setFixedSize(74, 34);
        button->setBordered(false);
        button->setCheckable(true);
        button->update();
    }
    // The margin images are numbered against the order of the buttons: the first button, for 1.0,
    // shows margin3. The line-height images follow the buttons' order.
    const char* const marginImages[] = { "margin3", "margin2", "margin1" };
    const char* const lineHeightImages[] = { "line_height1", "line_height2", "line_height3" };
    for (int i = 0; i < 3; ++i) {
        // Both rows have three buttons that differ only in their images, so one pass dresses the
        // margin and the line-height button at the same position.
        toolkit::ImageOnlyStateButton* buttons[]
            = { marginButtons()[std::size_t(i)], lineHeightButtons()[std::size_t(i)] };
        const char* images[] = { marginImages[i], lineHeightImages[i] };
        for (int j = 0; j < 2; ++j) {
            auto* button = buttons[j];
            button->setWantsLayer(true);
            button->setFixedSize(46, 58);
            button->setBordered(false);
            button->onColor = color6A;
            button->setCheckable(true);
            // A white face with the dark drawing by day; at night the
            // ground of the mode with the drawing in the icons' tint.
            const QImage image = platform::AssetCatalog::image(images[j]);
            toolkit::onThemeColor(
                button, toolkit::ColorRole::Ground, white,
                [button, image](const QColor& ground) {
                    const bool night = toolkit::ThemeScope::themeOf(button) == toolkit::Theme::Night;
                    button->buttonColor = ground;
                    button->setImage(night ? toolkit::tintedImage(
                                         image, toolkit::themeColor(toolkit::ColorRole::IconTint, button))
                                           : image);
                    button->update();
                },
                QStringLiteral("face"));
        }
    }
    // The captions get no role of their own; viewDidAppear() joins their area to that of the
    // control they describe.
    for (QLabel* caption : { textSizeLabel.data(), fontLabel.data(), modeLabel.data(), marginLabel.data(),
             lineHeightLabel.data(), resetLabel.data() })
        platform::Accessibility::setRole(caption, platform::AccessibilityRole::None);

    // These are only the sizes at which the sample "Aa" is drawn. The sizes sent to the model are
    // textSize1 to textSize4.
    const int titleSizes[] = { 12, 16, 20, 24 };
    const toolkit::MySegmentedButton::ButtonLocation locations[]
        = { toolkit::MySegmentedButton::ButtonLocation::leading,
              toolkit::MySegmentedButton::ButtonLocation::middle,
              toolkit::MySegmentedButton::ButtonLocation::middle,
              toolkit::MySegmentedButton::ButtonLocation::trailing };
    index = 0;
    for (auto* button : textSizeButtons()) {
        const int size = titleSizes[index];
        const auto location = locations[index];
        // The callback holds a copy of color6A, so a new theme colour reaches the segments only
        // when configureControls() runs again.
        toolkit::onThemeColor(
            button, toolkit::ColorRole::Ground, white,
            [button, size, location, on = color6A](const QColor& ground) {
                const QColor text = toolkit::ThemeScope::themeOf(button) == toolkit::Theme::Night
                    ? toolkit::themeColor(toolkit::ColorRole::StrongText, button)
                    : black;
                button->setup(QStringLiteral("Aa"), { white, text }, { on, ground }, QSizeF(78, 28),
                    toolkit::systemFont(size), location);
            },
            QStringLiteral("face"));
        button->setCheckable(true);
        ++index;
    }
    setOn(textSize1Button, true);
    updateTextSizeAccessibility();
    updateFontAccessibility();
    updateModeAccessibility();
    updateMarginAccessibility();
    updateLineHeightAccessibility();

    // Both values are distances below the reset link's lower edge: one to the popup's end, the
    // other to the top of the fast-highlighting box. With both boxes shown, that box spans 56 to
    // 80 and the popup ends at 93.
    resetButtonBottomConstraint = 93;
    double fastTop = 56;
    const bool continuous = continuousScrollingAvailable();
    continuousScrollButton->setVisible(continuous);
    lineBelowContinuousScroll->setVisible(continuous);
    // Without the continuous-scroll box the popup ends at 93 - 42 = 51, and the fast-highlighting
    // box moves up to span 12 to 36.
    if (!continuous) {
        resetButtonBottomConstraint -= 42;
        fastTop = 12;
    }
    // A book that cannot be reached counts as not side-loaded, so the test for a page view is
    // needed as well to keep the box hidden when there is no coordinator.
    if (hasPageView() && !bookIsSideLoaded()) {
        fastHighlightingButton->show();
        fastHighlightingTopConstraint = fastTop;
    } else {
        // With continuous scroll alone, its box spans 12 to 36 and the line at 46 still fits
        // within 51. With neither box the popup ends 12 below the link.
        fastHighlightingButton->hide();
        // Room for the continuous-scroll check box when it shows alone.
        resetButtonBottomConstraint = continuous ? 51 : 12;
    }
    // Asks isHidden() and not isVisible(), because a child of a popup that is not on screen yet is
    // never visible, even if it is going to be shown.
    lineBelowReset->setVisible(!continuousScrollButton->isHidden() || !fastHighlightingButton->isHidden());
    layoutControls();
}

// Places the rows at fixed distances from the top and everything after the reset link relative to
// that link's lower edge. It uses the two distances worked out by configureControls(), so it has
// to run after them.
void ContentControlsViewController::layoutControls()
{
    const int w = popupWidth;
    textSizeLabel->setGeometry(margin, 16, w - 2 * margin, 18);
    textSizeRadioGroup->setGeometry(margin, 38, 4 * 78, 28);
    int x = 0;
    for (auto* button : textSizeButtons()) {
        button->move(x, 0);
        x += 78;
    }
    fontLabel->setGeometry(margin, 80, w - 2 * margin, 18);
    fontPopUp->setGeometry(margin, 102, 4 * 78, 28);
    modeLabel->setGeometry(margin, 144, w - 2 * margin, 18);
    modeRadioGroup->setGeometry(margin, 166, 4 * 78, 34);
    // Mode buttons are 74 wide at steps of 79: the last one starts at 237 and ends at 311, inside
    // the box of 312.
    x = 0;
    for (auto* button : modeButtons()) {
        button->move(x, 0);
        x += 79;
    }
    marginLabel->setGeometry(margin, 214, 150, 18);
    lineHeightLabel->setGeometry(margin + 168, 214, 150, 18);
    // Three buttons 46 wide at steps of 48 need 142 of the 144 given here. The line-height box
    // starts at 24 + 168 = 192 and ends at 336, which leaves the right margin of 24.
    marginRadioGroup->setGeometry(margin, 236, 3 * 48, 58);
    lineHeightRadioGroup->setGeometry(margin + 168, 236, 3 * 48, 58);
    x = 0;
    for (auto* button : marginButtons()) {
        button->move(x, 0);
        x += 48;
    }
    x = 0;
    for (auto* button : lineHeightButtons()) {
        button->move(x, 0);
        x += 48;
    }
    bottomLine->setGeometry(0, 310, w, 1);
    resetLabel->setGeometry(margin, 322, w - 2 * margin, 20);
    resetButton->setGeometry(margin, 344, w - 2 * margin, 20);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge: 344 +
    // 20 = 364.
    const int resetBottom = resetButton->geometry().bottom() + 1;
    lineBelowReset->setGeometry(0, resetBottom + 6, w, 1);
    continuousScrollButton->setGeometry(margin, resetBottom + 12, w - 2 * margin, checkBoxHeight);
    lineBelowContinuousScroll->setGeometry(0, resetBottom + 46, w, 1);
    fastHighlightingButton->setGeometry(
        margin, resetBottom + qRound(fastHighlightingTopConstraint), w - 2 * margin, checkBoxHeight);
    // The height comes to 364 + 93 = 457 with both check boxes and to 364 + 12 = 376 with neither.
    view()->resize(w, resetBottom + qRound(resetButtonBottomConstraint));
}

// The subscription goes into uiDisposeBag because it belongs to the view: populate() replaces the
// other bag, and the link has to keep working afterwards. Clicks go to _resetToDefault, which
// bindViewModel() hands to each model.
void ContentControlsViewController::bindResetButton()
{
    toolkit::taps(resetButton)
        .subscribe([this](const rx::Unit&) { _resetToDefault.onNext(rx::Unit {}); })
        .disposed(uiDisposeBag);
}

// Attaches the popup to a model and a coordinator, and may be called again for another pair.
// refreshControls() has to come last, since configureControls() overwrites the text size that
// bindViewModel() has just shown.
void ContentControlsViewController::populate(const std::shared_ptr<shell::AppConfiguration>& appConfig,
    const std::shared_ptr<reader::ReaderViewModel>& model,
    const std::shared_ptr<reader::ReaderPageView>& pageView,
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinator)
{
    // Called for its effect, not its result: the steps below need the widgets to exist.
    view();
    // Without a configuration the colour set earlier stays in use.
    if (appConfig)
        color6A = appConfig->themeColorA(6);
    readerViewModel = model;
    bookVC = pageView;
    readerCoordDelegate = std::move(coordinator);
    // Dropping the old bag ends the subscriptions to the previous model and disconnects the font
    // chooser; otherwise one event would be answered once per populate().
    disposeBag = std::make_unique<rx::DisposeBag>();
    bindViewModel();
    configureControls();
    refreshControls();
}

// Loads the model's saved values into the controls and subscribes to both sides. If the model is
// gone, it only arms the flags and leaves the controls as they are.
void ContentControlsViewController::bindViewModel()
{
    // A raised flag means that the next choice in that row hands its relay to the model. Opening
    // the popup therefore binds none of these five settings until the user picks something.
    ccModeNeedBind = ccTextSizeNeedBind = ccMarginNeedBind = ccLineHeightNeedBind = fontPathNeedBind = true;
    const auto model = readerViewModel.lock();
    if (!model)
        return;
    int tag = 0;
    // modeAction() reads this tag back as the mode number, from 0 for Day to 3 for Cyan.
    for (auto* button : modeButtons())
        button->setProperty("tag", tag++);
    // The first number is the font's position in the chooser, and the only one bindFontSelection()
    // passes on.
    selectedFontPath.accept({ model->savedFont(), 0 });
    // An error on the subject reaches the model as a plain completion.
    model->bindResetToDefault(_resetToDefault.asObservable().catchErrorComplete());
    refreshControls();

    // Becomes null when the controller is destroyed, so a handler that runs after that returns
    // instead of using a deleted object.
    QPointer<ContentControlsViewController> self(this);
    // QComboBox sends activated for a choice by the user, not for an index set in code, so
    // refreshControls() does not set off fontChosen().
    const auto fontConnection
        = connect(fontPopUp, QOverload<int>::of(&QComboBox::activated), this, [this](int) { fontChosen(); });
    // Ties the Qt connection to the bag, so that it ends with the other bindings when the bag is
    // replaced.
    disposeBag->add(rx::Disposable([fontConnection] { QObject::disconnect(fontConnection); }));

    model->_contentControlsChanged.asObservable()
        .subscribe([self](const rx::Unit&) {
            if (self)
                self->contentControlsChanged();
        })
        .disposed(*disposeBag);

    // The box shows as off, whatever is saved, if there is no coordinator or continuous scrolling
    // cannot be set.
    setOn(continuousScrollButton,
        readerCoordDelegate && continuousScrollingAvailable() && model->savedContinuousScrolling());
    toolkit::taps(continuousScrollButton)
        .subscribe([self](const rx::Unit&) {
            if (!self)
                return;
            // The coordinator is looked up at each click, so these handlers do not keep it alive,
            // and a click after it has gone is dropped.
            if (auto coordinator = self->readerCoordDelegate.lock())
                coordinator->_continuousScrollIsOn.onNext(self->continuousScrollButton->isChecked());
        })
        .disposed(*disposeBag);
    // The saved value is loaded even when configureControls() has hidden this box.
    setOn(fastHighlightingButton, readerCoordDelegate && model->savedFastHighlighting());
    toolkit::taps(fastHighlightingButton)
        .subscribe([self](const rx::Unit&) {
            if (!self)
                return;
            if (auto coordinator = self->readerCoordDelegate.lock())
                coordinator->_fastHighlightingIsOn.onNext(self->fastHighlightingButton->isChecked());
        })
        .disposed(*disposeBag);
}

// Reloads the five settings from what the model has saved and sends nothing to the relays itself;
// the two check boxes are left alone. A missing mode, margin or line height turns its whole row
// off, as does a value that matches no button. If the model is gone, the controls keep what they
// show.
void ContentControlsViewController::refreshControls()
{
    const auto model = readerViewModel.lock();
    if (!model)
        return;
    // Nothing stored: the page shows the default size, and its segment is on.
    const int stored = model->savedTextSize();
    const int size = stored == -1 ? reader::ReaderViewModel::defaultTextSize : stored;
    const int sizes[] = { textSize1, textSize2, textSize3, textSize4 };
    int index = 0;
    for (auto* button : textSizeButtons())
        setOn(button, sizes[index++] == size);
    updateTextSizeAccessibility();

    // The chooser lists the fonts in font order, so the stored font is the
    // item at its position, whatever language the titles are in.
    fontPopUp->clear();
    const QStringList items = model->fontItems;
    for (int i = 0; i < items.size(); ++i) {
        fontPopUp->addItem(items[i]);
        // The item's font is found by position first; the title is used only when the position has
        // no font name.
        const auto font = reader::fontNameFromRawValue(i);
        fontPopUp->setItemData(i, menuFont(font ? *font : fontNameFromTitle(items[i])), Qt::FontRole);
    }
    const int font = model->savedFont();
    // A stored number outside the list selects nothing, and updateFontAccessibility() then returns
    // early.
    fontPopUp->setCurrentIndex(font >= 0 && font < items.size() ? font : -1);
    updateFontAccessibility();

    const auto mode = model->savedMode();
    // With no saved mode the && stops before index++, which does not matter because every button
    // is then turned off.
    index = 0;
    for (auto* button : modeButtons())
        setOn(button, mode && *mode == index++);
    updateModeAccessibility();

    const auto marginValue = model->savedMargin();
    // Comparing with == works because 1.0, 2.5 and 5.0 are exact in binary, also as the floats
    // marginAction() sends. A choice such as 1.2 would no longer match after passing through
    // float.
    const double margins[] = { 1.0, 2.5, 5.0 };
    index = 0;
    for (auto* button : marginButtons())
        setOn(button, marginValue && *marginValue == margins[index++]);
    updateMarginAccessibility();

    const auto lineHeight = model->savedLineHeight();
    // These are exact in binary too, and have to equal the values sent by lineHeightAction().
    const double lineHeights[] = { 1.0, 1.5, 2.0 };
    index = 0;
    for (auto* button : lineHeightButtons())
        setOn(button, lineHeight && *lineHeight == lineHeights[index++]);
    updateLineHeightAccessibility();
}

// Makes the row act as radio buttons. A click on the segment that is already on would switch it
// off, as it is checkable, so the loop sets every state anew and keeps the clicked one on.
void ContentControlsViewController::textSizeAction(QObject* sender)
{
    auto* chosen = qobject_cast<QAbstractButton*>(sender);
    if (!chosen)
        return;
    for (auto* button : textSizeButtons())
        setOn(button, button == chosen);
    // textSize4 is the fallback: it is sent whenever none of the first three segments is on.
    const int size = isOn(textSize1Button) ? textSize1
        : isOn(textSize2Button)            ? textSize2
        : isOn(textSize3Button)            ? textSize3
                                           : textSize4;
    // The choice is put into the relay before the model is bound to it, so the first bind does not
    // precede the value that caused it.
    ccTextSize.accept(size);
    if (ccTextSizeNeedBind) {
        // From here on the model follows the relay, and later clicks only publish; binding each
        // time would hand it the same relay again and again.
        ccTextSizeNeedBind = false;
        if (auto model = readerViewModel.lock())
            model->bindTextSize(ccTextSize.asObservable());
    }
    updateTextSizeAccessibility();
}

void ContentControlsViewController::modeAction(QObject* sender)
{
    auto* chosen = qobject_cast<QAbstractButton*>(sender);
    if (!chosen)
        return;
    for (auto* button : modeButtons())
        setOn(button, button == chosen);
    // A button that has not been tagged yet gives 0, the same number as Day.
    ccMode.accept(chosen->property("tag").toInt());
    if (ccModeNeedBind) {
        ccModeNeedBind = false;
        if (auto model = readerViewModel.lock())
            model->bindMode(ccMode.asObservable());
    }
    // Comes after publishing and binding, so the new mode has been passed on before the
    // coordinator refreshes the appearance.
    if (auto coordinator = readerCoordDelegate.lock())
        coordinator->refreshReaderAppearance();
    updateModeAccessibility();
}

void ContentControlsViewController::marginAction(QObject* sender)
{
    auto* chosen = qobject_cast<QAbstractButton*>(sender);
    if (!chosen)
        return;
    for (auto* button : marginButtons())
        setOn(button, button == chosen);
    // These values have to equal the margins in refreshControls(): the second button sends 2.5,
    // and a saved 2.5 turns the second button on again.
    ccMargin.accept(isOn(marginButton3) ? 5.0f : isOn(marginButton2) ? 2.5f : 1.0f);
    if (ccMarginNeedBind) {
        ccMarginNeedBind = false;
        if (auto model = readerViewModel.lock())
            model->bindMargin(ccMargin.asObservable());
    }
    updateMarginAccessibility();
}

void ContentControlsViewController::lineHeightAction(QObject* sender)
{
    auto* chosen = qobject_cast<QAbstractButton*>(sender);
    if (!chosen)
        return;
    for (auto* button : lineHeightButtons())
        setOn(button, button == chosen);
    // The first button is the fallback, with 1.0; the third sends 2.0.
    ccLineHeight.accept(isOn(lineHeightButton3) ? 2.0f : isOn(lineHeightButton2) ? 1.5f : 1.0f);
    if (ccLineHeightNeedBind) {
        ccLineHeightNeedBind = false;
        if (auto model = readerViewModel.lock())
            model->bindLineHeight(ccLineHeight.asObservable());
    }
    updateLineHeightAccessibility();
}

// The chooser's index can be sent as the font number because refreshControls() adds the items in
// font order.
void ContentControlsViewController::fontChosen()
{
    selectedFontPath.accept({ fontPopUp->currentIndex(), 0 });
    bindFontSelection();
    updateFontAccessibility();
}

// Gives the model a stream of font positions, once for each time the flag is raised. The stream
// carries later choices by itself, so further calls return at once.
void ContentControlsViewController::bindFontSelection()
{
    if (!fontPathNeedBind)
        return;
    fontPathNeedBind = false;
    if (auto model = readerViewModel.lock())
        model->bindFontSelection(
            selectedFontPath.asObservable().map([](const std::pair<int, int>& path) { return path.first; }));
}

// Answers the model's change signal. The controls are reloaded from the saved settings, the flags
// are raised so that the next choice in each row binds its relay again, and then the coordinator
// refreshes the page.
void ContentControlsViewController::contentControlsChanged()
{
    refreshControls();
    ccModeNeedBind = ccTextSizeNeedBind = ccMarginNeedBind = ccLineHeightNeedBind = fontPathNeedBind = true;
    if (auto coordinator = readerCoordDelegate.lock())
        coordinator->refreshReaderAppearance();
}

// Pairs each button with its name by position and leaves the rest to updateRowAccessibility(), as
// the next three methods do for their rows. Callers set the segments' states first.
void ContentControlsViewController::updateTextSizeAccessibility()
{
    std::vector<std::pair<QAbstractButton*, QString>> row;
    int index = 0;
    for (auto* button : textSizeButtons())
        row.emplace_back(button, textSizeNames[index++]);
    updateRowAccessibility(textSizeRadioGroup, platform::localized("text_size_caps"), row);
}

void ContentControlsViewController::updateModeAccessibility()
{
    std::vector<std::pair<QAbstractButton*, QString>> row;
    int index = 0;
    for (auto* button : modeButtons())
        row.emplace_back(button, modeLooks[index++].name);
    updateRowAccessibility(modeRadioGroup, platform::localized("MODE"), row);
}

void ContentControlsViewController::updateMarginAccessibility()
{
    std::vector<std::pair<QAbstractButton*, QString>> row;
    int index = 0;
    for (auto* button : marginButtons())
        row.emplace_back(button, marginNames[index++]);
    updateRowAccessibility(marginRadioGroup, platform::localized("MARGIN"), row);
}

void ContentControlsViewController::updateLineHeightAccessibility()
{
    std::vector<std::pair<QAbstractButton*, QString>> row;
    int index = 0;
    for (auto* button : lineHeightButtons())
        row.emplace_back(button, lineHeightNames[index++]);
    updateRowAccessibility(lineHeightRadioGroup, platform::localized("LINE HEIGHT"), row);
}

// Rewrites the text of all items, because a new choice changes two of them: the font picked and
// the one it replaces. With no selection the earlier texts stay.
void ContentControlsViewController::updateFontAccessibility()
{
    const int selected = fontPopUp->currentIndex();
    if (selected < 0)
        return;
    const QString title = fontPopUp->itemText(selected);
    fontPopUp->setToolTip(platform::localizedFormat("Font %@ selected", title));
    platform::Accessibility::setLabel(fontPopUp, platform::localized("Selected font"));
    // Only the accessible text is replaced; the visible title stays and is what the next run
    // reads.
    for (int i = 0; i < fontPopUp->count(); ++i)
        fontPopUp->setItemData(i,
            platform::formatString(
                i == selected ? "Font %@ selected" : "Font %@ not selected", { fontPopUp->itemText(i) }),
            Qt::AccessibleTextRole);
}

// Records one screen rectangle for each visible control, joined with its caption's. It waits until
// the view appears, since positions on screen are needed. The text size row, 28 high at 38, and
// its caption at 16 give a rectangle 50 high.
void ContentControlsViewController::viewDidAppear()
{
    accessibilityFrames_.clear();
    const std::pair<QWidget*, QWidget*> pairs[] = { { textSizeRadioGroup, textSizeLabel },
        { fontPopUp, fontLabel }, { modeRadioGroup, modeLabel }, { marginRadioGroup, marginLabel },
        { lineHeightRadioGroup, lineHeightLabel }, { resetButton, resetLabel } };
    for (const auto& [control, caption] : pairs) {
        if (!control->window() || !control->isVisible())
            continue;
        const QRect controlFrame(control->mapToGlobal(QPoint(0, 0)), control->size());
        const QRect captionFrame(caption->mapToGlobal(QPoint(0, 0)), caption->size());
        accessibilityFrames_.emplace_back(control, controlFrame.united(captionFrame));
    }
}

// An empty rectangle means that nothing was recorded: the control was not visible at the last
// appearance, is not one of the paired ones, or the view has not appeared yet.
QRect ContentControlsViewController::accessibilityFrame(const QWidget* control) const
{
    for (const auto& [widget, frame] : accessibilityFrames_) {
        if (widget == control)
            return frame;
    }
    return {};
}

// Needs a coordinator, a live model and its navigation protocol; if one is missing the answer is
// no, and configureControls() hides the check box.
bool ContentControlsViewController::continuousScrollingAvailable() const
{
    if (!readerCoordDelegate)
        return false;
    const auto model = readerViewModel.lock();
    return model && model->navigationProtocol && model->navigationProtocol->canSetContinuousScroll();
}

// Asks the coordinator's model, not the one kept here, and takes a navigation protocol as the sign
// of a page view.
bool ContentControlsViewController::hasPageView() const
{
    auto coordinator = readerCoordDelegate.lock();
    if (!coordinator)
        return false;
    const auto model = coordinator->readerViewModel();
    return model && model->navigationProtocol;
}

// Follows the chain from coordinator to book and answers false as soon as a link is missing, so
// false can also mean that the book is unknown.
bool ContentControlsViewController::bookIsSideLoaded() const
{
    auto coordinator = readerCoordDelegate.lock();
    const auto model = coordinator ? coordinator->readerViewModel() : nullptr;
    const auto bookModel = model ? model->bookViewModel.lock() : nullptr;
    const auto book = bookModel ? bookModel->book() : nullptr;
    return book && book->isSideLoaded();
}

} // namespace options
