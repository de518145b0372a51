/*
 * Builds two view controllers: a settings view for reading aloud and a voice chooser shown over it
 * as a sheet. The settings view turns slider movements into relay values that set the model's
 * speaking rate, and it follows the model's rate and alt text setting back into its widgets. Flags
 * raised while code fills a widget keep those changes from returning to the model as if the user
 * had made them. Widgets are made in loadView(), and viewDidLoad() then gives the slider its range
 * and value before connecting signals and binding the model. Both controllers lock the model for
 * each use.
 */
#include "reader/navigation/TTSViewController.h"

#include "platform/Localization.h"
#include "platform/Sheet.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/navigation/model/TTSViewModel.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace navigation {

namespace {

// Black and #757575 by day; the reading mode's texts at night.
constexpr toolkit::ColorRole black = toolkit::ColorRole::StrongText;
constexpr toolkit::ColorRole grey = toolkit::ColorRole::SecondaryText;

void setTextColor(QWidget* widget, toolkit::ColorRole role)
{
    toolkit::setTextRole(widget, role);
}

// The label is a child of the given parent, which deletes it. Fonts other than the 13 point one
// are set by the caller afterwards, as the chooser's title does.
QLabel* label(const QString& text, toolkit::ColorRole color, QWidget* parent, const char* name)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setFont(toolkit::systemFont13());
    result->setWordWrap(true);
    // QLabel otherwise guesses the format from the text, so a localized string that looks like
    // markup would be rendered as rich text.
    result->setTextFormat(Qt::PlainText);
    setTextColor(result, color);
    return result;
}

} // namespace

// ---- voice chooser --------------------------------------------------------------

VoiceChooserViewController::VoiceChooserViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("VoiceChooserViewController"));
}

VoiceChooserViewController::~VoiceChooserViewController() = default;

// The view is set and the signals are connected before the closing reload() fills the list, so
// that first fill already relies on the reloading_ guard.
void VoiceChooserViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("voiceChooser"));
    root->setMinimumSize(320, 260);
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(16, 14, 16, 12);
    auto* title
        = label(platform::localized(QStringLiteral("Choose a Voice")), black, root, "voiceChooserTitle");
    title->setFont(toolkit::boldSystemFont14());
    layout->addWidget(title);
    voiceList_ = new QListWidget(root);
    voiceList_->setObjectName(QStringLiteral("voiceList"));
    voiceList_->setFont(toolkit::systemFont13());
    voiceList_->setSelectionMode(QAbstractItemView::SingleSelection);
    platform::Accessibility::setLabel(voiceList_, platform::localized(QStringLiteral("Voices")));
    layout->addWidget(voiceList_, 1);
    noVoicesLabel_
        = label(platform::localized(QStringLiteral("No voices are installed: reading aloud is silent.")),
            grey, root, "noVoicesLabel");
    layout->addWidget(noVoicesLabel_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    doneButton_ = new QPushButton(platform::localized(QStringLiteral("Done")), root);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    doneButton_->setDefault(true);
    buttons->addWidget(doneButton_);
    layout->addLayout(buttons);
    setView(root);

    QObject::connect(voiceList_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // Clearing and refilling the list also changes the current text. Without the flag, showing
        // the model's voice would choose it again; the text is empty when no row is current, which
        // is not a choice.
        if (reloading_ || name.isEmpty())
            return;
        if (auto model = ttsViewModel.lock())
            model->chooseVoice(name);
    });
    QObject::connect(doneButton_, &QPushButton::clicked, this, [this] {
        if (onDone)
            onDone();
    });
    reload();
}

// Fills the list afresh from the model and selects the model's current voice. It does nothing
// until loadView() has made the list, and a model that is gone counts as having no voices.
void VoiceChooserViewController::reload()
{
    if (!voiceList_)
        return;
    const auto model = ttsViewModel.lock();
    const QStringList voices = model ? model->availableVoices() : QStringList();
    const QString current = model ? model->currentVoice() : QString();
    reloading_ = true;
    voiceList_->clear();
    voiceList_->addItems(voices);
    // indexOf gives -1 for a voice that is not in the list, and then no row is selected here.
    if (const auto found = voices.indexOf(current); found >= 0)
        voiceList_->setCurrentRow(static_cast<int>(found));
    reloading_ = false;
    // Exactly one of the two is shown: the list, or the text that replaces an empty one.
    voiceList_->setVisible(!voices.isEmpty());
    noVoicesLabel_->setVisible(voices.isEmpty());
}

// ---- settings -------------------------------------------------------------------

TTSViewController::TTSViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("TTSViewController"));
}

TTSViewController::~TTSViewController() = default;

// Only makes and lays out the widgets. The slider keeps its default range and no signal is
// connected until viewDidLoad().
void TTSViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("ttsSettings"));
    root->setMinimumWidth(380);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);

    readingSpeedTitleLabel_ = label(
        platform::localized(QStringLiteral("reading_speed_title")), black, root, "readingSpeedTitleLabel");
    layout->addWidget(readingSpeedTitleLabel_);
    readingSpeedSlider_ = new toolkit::CustomSlider(root);
    readingSpeedSlider_->setObjectName(QStringLiteral("readingSpeedSlider"));
    readingSpeedSlider_->setOrientation(Qt::Horizontal);
    readingSpeedSlider_->filledColor = QColor(0x00, 0x00, 0xFF);
    readingSpeedSlider_->emptyColor = QColor(0xFF, 0xFF, 0xFF);
    readingSpeedSlider_->knobVisible = true;
    readingSpeedSlider_->setMinimumHeight(24);
    const QString sliderLabel = platform::localized(QStringLiteral("speech_rate_slider_label"));
    platform::Accessibility::setLabel(readingSpeedSlider_, sliderLabel);
    readingSpeedSlider_->setToolTip(sliderLabel);
    layout->addWidget(readingSpeedSlider_);

    readAltTextButton_
        = new QCheckBox(platform::localized(QStringLiteral("read_alternate_text_label")), root);
    readAltTextButton_->setObjectName(QStringLiteral("readAltTextButton"));
    readAltTextButton_->setFont(toolkit::systemFont13());
    setTextColor(readAltTextButton_, black);
    layout->addWidget(readAltTextButton_);

    instructionsLabel_ = label(platform::localized(QStringLiteral("You can also reposition the audio by "
                                                                  "highlighting a word and choosing 'Read "
                                                                  "aloud from here'")),
        grey, root, "instructionsLabel");
    layout->addWidget(instructionsLabel_);

    layout->addSpacing(8);
    changeVoiceLabel_
        = label(platform::localized(QStringLiteral("change_voice_title")), black, root, "changeVoiceLabel");
    layout->addWidget(changeVoiceLabel_);
    openSystemPrefsButton_
        = new QPushButton(platform::localized(QStringLiteral("Open System Preferences")), root);
    openSystemPrefsButton_->setObjectName(QStringLiteral("openSystemPrefsButton"));
    openSystemPrefsButton_->setFont(toolkit::systemFont13());
    layout->addWidget(openSystemPrefsButton_, 0, Qt::AlignLeft);
    changeVoiceInstructions_
        = label(platform::localized(QStringLiteral("Select 'Open System Preferences', then "
                                                   "select the 'Speech' menu, and select "
                                                   "the desired voice from the 'System "
                                                   "Voice' option")),
            grey, root, "changeVoiceInstructions");
    layout->addWidget(changeVoiceInstructions_);
    setView(root);
}

void TTSViewController::viewDidLoad()
{
    // Slider units: 1 to 9999 for the model's 0.0001 to 0.9999.
    readingSpeedSlider_->setRange(int(std::lround(reader::TTSViewModel::lowestSliderPosition * sliderSteps)),
        int(std::lround(reader::TTSViewModel::highestSliderPosition * sliderSteps)));
    // An arrow key moves the rate by 0.01 (100 units) and a page step by 0.1 (1000 units).
    readingSpeedSlider_->setSingleStep(sliderSteps / 100);
    readingSpeedSlider_->setPageStep(sliderSteps / 10);
    if (auto model = ttsViewModel.lock()) {
        settingSlider_ = true;
        readingSpeedSlider_->setValue(int(std::lround(model->_ttsSpeakingRate.value() * sliderSteps)));
        settingSlider_ = false;
    }
    // Knob held, dragged and let go; every other change of the value (the
    // arrow keys, accessibility) applies at once too.
    QObject::connect(readingSpeedSlider_, &QSlider::sliderPressed, this, [this] {
        scrubbing.accept(true);
        scrubberReleased.accept(false);
    });
    QObject::connect(readingSpeedSlider_, &QSlider::valueChanged, this, [this](int) {
        // Values set by code come from the model already, so only the user's changes are passed
        // on.
        if (!settingSlider_)
            scrubberValue.accept(sliderPosition());
    });
    QObject::connect(readingSpeedSlider_, &QSlider::sliderReleased, this, [this] {
        // The final position goes out before the two flags change, so whoever reacts to the
        // release finds the value up to date.
        scrubberValue.accept(sliderPosition());
        scrubbing.accept(false);
        scrubberReleased.accept(true);
    });
    bindOpenSystemPreferences();
    bindViewModel();
}

// Converts slider units back to the model's scale, so 2500 gives 0.25. Without a slider the answer
// is the middle, 0.5.
float TTSViewController::sliderPosition() const
{
    return readingSpeedSlider_ ? float(readingSpeedSlider_->value()) / float(sliderSteps) : 0.5f;
}

// The button opens the voice chooser sheet of this controller.
void TTSViewController::bindOpenSystemPreferences()
{
    QObject::connect(openSystemPrefsButton_, &QPushButton::clicked, this, [this] { showVoiceChooser(); });
}

// Made on first use and kept for later openings. The model is handed over only at that moment, so
// ttsViewModel must be set before the first call.
VoiceChooserViewController* TTSViewController::voiceChooser()
{
    if (!voiceChooser_) {
        voiceChooser_ = new VoiceChooserViewController(this);
        voiceChooser_->ttsViewModel = ttsViewModel;
        voiceChooser_->onDone = [this] { platform::Sheet::dismiss(this); };
    }
    return voiceChooser_;
}

void TTSViewController::showVoiceChooser()
{
    auto* chooser = voiceChooser();
    // The view comes first because reload() returns early while there is no list. Reloading at
    // each opening picks up voices and a current voice that changed since the last one.
    chooser->view();
    chooser->reload();
    platform::Sheet::present(this, chooser);
}

// Needs the widgets and the slider's value in place, and binds nothing if the model is gone.
void TTSViewController::bindViewModel()
{
    auto model = ttsViewModel.lock();
    if (!model)
        return;
    // Seeded before the subscription below, which receives the current value at once: the model is
    // then given its own rate and not whatever the relay held before.
    scrubberValue.accept(model->_ttsSpeakingRate.value());
    scrubbing.accept(false);
    scrubberReleased.accept(true);

    // Applying the current position once also stores that rate.
    auto cellBag = std::make_unique<rx::DisposeBag>();
    // The model owns the bag that holds this subscription, so a strong reference to the model in
    // it would be a cycle that keeps the model alive.
    cellBag->add(scrubberValue.asObservable().subscribe(rx::weakly(std::weak_ptr<reader::TTSViewModel>(model),
        [](reader::TTSViewModel& tts, float position) { tts.setSpeakingRate(position); })));
    // Replacing the bag drops the one from an earlier binding, so one settings view at a time
    // drives the rate.
    model->readAloudSettingsCellBag = std::move(cellBag);

    const QPointer<TTSViewController> self(this);
    // The first value is skipped because viewDidLoad() has already put it on the slider.
    bag_.add(
        model->_ttsSpeakingRate.asObservable().distinctUntilChanged().skip(1).subscribe([self](float rate) {
            if (!self || !self->readingSpeedSlider_)
                return;
            // Slider units are coarser than the rate. A rate of 0.33337 becomes 3334 units, and
            // without the flag it would come back to the model as 0.3334.
            self->settingSlider_ = true;
            self->readingSpeedSlider_->setValue(int(std::lround(rate * sliderSteps)));
            self->settingSlider_ = false;
        }));

    const std::weak_ptr<reader::TTSViewModel> weakModel = model;
    // The first value sets the check box and then connects it to the model; later values only
    // update the box. Connecting after setChecked() keeps that initial change from counting as a
    // click.
    bag_.add(model->_readAltText.asObservable().distinctUntilChanged().subscribe(
        [self, weakModel, first = true](bool read) mutable {
            if (!self || !self->readAltTextButton_)
                return;
            self->readAltTextButton_->setChecked(read);
            // exchange returns the old flag, so the first call sees true and goes on, while later
            // calls see false and stop here.
            if (!std::exchange(first, false))
                return;
            auto tts = weakModel.lock();
            if (!tts)
                return;
            // The check box's state from now on, the current one at once.
            auto altBag = std::make_unique<rx::DisposeBag>();
            const QMetaObject::Connection connection
                = QObject::connect(self->readAltTextButton_, &QCheckBox::toggled, self, [weakModel](bool on) {
                      if (auto model = weakModel.lock())
                          model->setReadAltText(on);
                  });
            // The bag lives in the model and may outlast this view. The handle is captured in
            // place of the check box, since disconnecting a connection that has already ended is
            // harmless.
            altBag->add(rx::Disposable([connection] { QObject::disconnect(connection); }));
            tts->readAloudAltTextBag = std::move(altBag);
            tts->setReadAltText(self->readAltTextButton_->isChecked());
        }));
}

} // namespace navigation
