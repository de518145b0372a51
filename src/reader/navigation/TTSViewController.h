#pragma once

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "rx/Rx.h"
#include "toolkit/controls/Slider.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderViewModel;
class TTSViewModel;
} // namespace reader

namespace navigation {

// The voices of the speech engine, the speaking one marked; choosing one
// makes it speak from the next block on and keeps it for the next start.
// Shown as a sheet over the read-aloud settings.
class VoiceChooserViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit VoiceChooserViewController(QObject* parent = nullptr);
    ~VoiceChooserViewController() override;

    std::weak_ptr<reader::TTSViewModel> ttsViewModel;

    // Lists the engine's voices again.
    void reload();

    QListWidget* voiceList() const { return voiceList_; }
    QLabel* noVoicesLabel() const { return noVoicesLabel_; }
    QPushButton* doneButton() const { return doneButton_; }

    // Runs when Done is clicked.
    std::function<void()> onDone;

protected:
    void loadView() override;

private:
    QPointer<QListWidget> voiceList_;
    QPointer<QLabel> noVoicesLabel_;
    QPointer<QPushButton> doneButton_;
    bool reloading_ = false;
};

// The read-aloud settings of a book tab: the speaking-rate slider, reading
// the alternative texts of images, a hint about "Read aloud from here" and
// the voice chooser. Slider and check box work on the tab's read-aloud
// model, which applies and stores the values.
class TTSViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    static constexpr int sliderSteps = 10000; // slider units per 1.0

    explicit TTSViewController(QObject* parent = nullptr);
    ~TTSViewController() override;

    std::weak_ptr<reader::ReaderViewModel> readerViewModel;
    std::weak_ptr<reader::TTSViewModel> ttsViewModel;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    void setDelegate(popups::PopupsProtocol* presenter) override { presenter_ = presenter; }

    // The slider's position as the model's 0.0001 to 0.9999.
    float sliderPosition() const;

    QLabel* readingSpeedTitleLabel() const { return readingSpeedTitleLabel_; }
    toolkit::CustomSlider* readingSpeedSlider() const { return readingSpeedSlider_; }
    QLabel* instructionsLabel() const { return instructionsLabel_; }
    QCheckBox* readAltTextButton() const { return readAltTextButton_; }
    QLabel* changeVoiceLabel() const { return changeVoiceLabel_; }
    QPushButton* openSystemPrefsButton() const { return openSystemPrefsButton_; }
    QLabel* changeVoiceInstructions() const { return changeVoiceInstructions_; }
    VoiceChooserViewController* voiceChooser();

    rx::BehaviorRelay<bool> scrubbing { false };
    rx::BehaviorRelay<bool> scrubberReleased { false };
    rx::BehaviorRelay<float> scrubberValue { 0.5f };

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void bindOpenSystemPreferences();
    void bindViewModel();
    void showVoiceChooser();

    QPointer<QLabel> readingSpeedTitleLabel_;
    QPointer<toolkit::CustomSlider> readingSpeedSlider_;
    QPointer<QLabel> instructionsLabel_;
    QPointer<QCheckBox> readAltTextButton_;
    QPointer<QLabel> changeVoiceLabel_;
    QPointer<QPushButton> openSystemPrefsButton_;
    QPointer<QLabel> changeVoiceInstructions_;
    QPointer<VoiceChooserViewController> voiceChooser_;
    popups::PopupsProtocol* presenter_ = nullptr;
    rx::DisposeBag bag_;
    bool settingSlider_ = false;
};

} // namespace navigation
