/*
 * Drives the read-aloud settings popup and the voice chooser with real mouse, key and
 * accessibility events, then checks what reaches the speech controller and the user's storage. The
 * settings popup blocks in its own modal loop, so its steps run from a polling timer started
 * before the click that opens it. The two showings in one test share the book and storage, which
 * is how the second can prove what the first one kept. The chooser is tested apart from any book,
 * against a stub engine that records the voices it is given.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "engine/pageview/ViewerBookViewController.h"
#include "platform/Sheet.h"
#include "platform/UserDefaults.h"
#include "reader/navigation/ReadAloudCoordinator.h"
#include "reader/navigation/TTSViewController.h"
#include "reader/navigation/model/TTSViewModel.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace navtest;
using navigation::TTSViewController;
using navigation::VoiceChooserViewController;

namespace {

class ReadAloudSettingsTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        // This preference lives in the process-wide defaults, so it would outlast the test if
        // TearDown did not remove it. The settings test relies on it: with the voice "silent" the
        // chooser has no voices to list.
        platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoice"), QStringLiteral("silent"));
        appConfig->readerBottomTabBarButtons = { { "tts_controls", true, "icon_tts_controls", "Read aloud",
            "Read aloud", "Reads this book aloud" } };
    }
    void TearDown() override
    {
        ReaderTabFixture::TearDown();
        platform::UserDefaults::standard().removeObject(QStringLiteral("SpeechVoice"));
    }

    KRBookSpeechController& speech() const
    {
        // The cast is to a reference, so a view controller of another type throws std::bad_cast
        // instead of yielding a null pointer. A book must be open before this is called.
        return dynamic_cast<ViewerBookViewController&>(*coordinator->bookVC()).speechController();
    }
    std::shared_ptr<StorageEntityProtocol> userStorage() const
    {
        // A child that does not exist is created, so a wrong name here would show up as unset
        // values in the checks and not as an error.
        return storage.root->getOrCreateChild(QStringLiteral("navigation-user"));
    }

    // Clicks the read-aloud bar's settings button; the modal popup runs its
    // own loop, in which the steps run; the last one should close it.
    void whileSettingsShow(std::function<void(TTSViewController&)> steps)
    {
        auto* button = coordinator->bookContainerVC()->settingsButton.data();
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(button && button->isVisible());
        bool ran = false;
        // The click below does not return while the popup is open, so the timer has to be running
        // before it. The lambda's references stay valid because the timer and the flag are locals
        // that live until the click has returned.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* shown = coordinator->readAloudCoordinator().ttsViewController();
            if (ran || !shown->view()->isVisible())
                return;
            // Set before the steps run, because they process events themselves and a further tick
            // must not start them a second time.
            ran = true;
            poll.stop();
            steps(*shown);
        });
        poll.start();
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
        // Catches a click that opened nothing: the steps would never have run, and their checks
        // would pass unnoticed.
        EXPECT_TRUE(ran);
    }
    // The engine rate for a slider position (the middle half of -1 to 1).
    static float rateFor(float position) { return -1.0f + 0.5f + 1.0f * position; }
};

} // namespace

TEST_F(ReadAloudSettingsTest, TheSliderAppliesByMouseKeysAndAccessibilityAndTheAltTextIsKept)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000005101"))));
    auto* toolbarButton = coordinator->bookContainerVC()->view()->findChild<QAbstractButton*>(
        QStringLiteral("toolbar_tts_controls"));
    ASSERT_TRUE(toolbarButton);
    QTest::mouseClick(toolbarButton, Qt::LeftButton);
    pump();
    ASSERT_TRUE(coordinator->bookContainerVC()->ttsControlBar->isVisible());

    whileSettingsShow([&](TTSViewController& popup) {
        bool titled = false;
        for (auto* label : popup.view()->window()->findChildren<QLabel*>())
            titled = titled || label->text() == "Read Aloud Settings";
        EXPECT_TRUE(titled) << "the popup's title";
        auto* slider = popup.readingSpeedSlider();
        // First use: the middle of the engine's range, stored.
        EXPECT_FLOAT_EQ(popup.sliderPosition(), 0.5f);
        // The middle of the range -1 to 1: rateFor(0.5) is -1 + 0.5 + 0.5 = 0.
        EXPECT_FLOAT_EQ(speech().getSpeechRate(), 0.0f);
        // The flag is checked beside the value because a stored rate of 0.0 could not be told from
        // an unset one by the number alone.
        EXPECT_TRUE(userStorage()->getBool(QStringLiteral("IfThereIsASpeedStored")));
        EXPECT_DOUBLE_EQ(userStorage()->getFloat(QStringLiteral("speedSettingKey")), 0.0);
        EXPECT_EQ(popup.instructionsLabel()->text(),
            "You can also reposition the audio by highlighting a word and choosing 'Read aloud from here'");
        testsupport::saveScreenshot(popup.view()->window(), "read-aloud-settings");

        // Dragging the knob applies the rate while it moves and where it is
        // let go.
        const QPoint middle(slider->width() / 2, slider->height() / 2);
        // The slider stands at 0.5, so a press in its middle lands on the knob and begins a drag.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, middle.y()));
        EXPECT_TRUE(popup.scrubbing.value());
        EXPECT_GT(speech().getSpeechRate(), 0.0f) << "while dragging";
        QTest::mouseMove(slider, QPoint(slider->width() - 2, middle.y()));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, middle.y()));
        EXPECT_TRUE(popup.scrubberReleased.value());
        const float dragged = popup.sliderPosition();
        EXPECT_GT(dragged, 0.75f);
        // The expected rate is worked out from the position the slider reports, not from the
        // mouse's pixel, since the knob's width shifts the one against the other. A position of
        // 0.9 would give 0.4.
        EXPECT_NEAR(speech().getSpeechRate(), rateFor(dragged), 1e-4);
        EXPECT_NEAR(userStorage()->getFloat(QStringLiteral("speedSettingKey")), rateFor(dragged), 1e-4);

        // The arrow keys and accessibility apply the rate too.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Left);
        const float keyed = popup.sliderPosition();
        EXPECT_LT(keyed, dragged);
        EXPECT_NEAR(speech().getSpeechRate(), rateFor(keyed), 1e-4);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
        ASSERT_TRUE(accessible && accessible->valueInterface());
        // The accessible value counts in steps: 2500 is read back as position 0.25, for which
        // rateFor gives -0.25.
        accessible->valueInterface()->setCurrentValue(2500);
        EXPECT_FLOAT_EQ(popup.sliderPosition(), 0.25f);
        EXPECT_NEAR(speech().getSpeechRate(), rateFor(0.25f), 1e-4);

        // The check box: stored, and the running speech takes it at once.
        EXPECT_FALSE(popup.readAltTextButton()->isChecked());
        QTest::mouseClick(popup.readAltTextButton(), Qt::LeftButton);
        EXPECT_TRUE(userStorage()->getBool(QStringLiteral("readAltTextKey")));
        EXPECT_TRUE(speech().includesAltText());

        // The voice button opens the chooser over the settings; with the
        // silent voice it says there is none.
        QTest::mouseClick(popup.openSystemPrefsButton(), Qt::LeftButton);
        QWidget* sheet = platform::Sheet::presented(&popup);
        ASSERT_TRUE(sheet);
        // The sheet slides in; jumping the animation to its end puts the chooser's button in its
        // final place before it is clicked.
        if (auto* slide = platform::Sheet::slide(sheet))
            slide->setCurrentTime(slide->duration());
        auto* chooser = popup.voiceChooser();
        EXPECT_TRUE(chooser->noVoicesLabel()->isVisible());
        EXPECT_FALSE(chooser->voiceList()->isVisible());
        QTest::mouseClick(chooser->doneButton(), Qt::LeftButton);
        EXPECT_EQ(platform::Sheet::presented(&popup), nullptr);

        // Closes the settings, which ends the modal loop and lets the click in whileSettingsShow
        // return.
        QTest::keyClick(popup.view()->window(), Qt::Key_Escape);
    });

    // A second showing opens where the slider was left.
    whileSettingsShow([&](TTSViewController& popup) {
        // 0.25 is the value set through accessibility, the last of the three ways the slider was
        // moved.
        EXPECT_FLOAT_EQ(popup.sliderPosition(), 0.25f);
        EXPECT_TRUE(popup.readAltTextButton()->isChecked());
        QTest::keyClick(popup.view()->window(), Qt::Key_Escape);
    });
}

namespace {

// A speech engine with two voices.
class VoicedSpeech : public SpeechControllerProtocol {
public:
    // The rate range and the playback calls are fixed or empty; the chooser test depends on the
    // voice methods further down.
    float minimumSpeechRate() const override { return -1.0f; }
    float maximumSpeechRate() const override { return 1.0f; }
    bool isPaused() const override { return false; }
    bool isSpeaking() const override { return false; }
    bool isTurningPage() const override { return false; }
    void pauseSpeaking() override { }
    void stopSpeaking() override { }
    void resumeSpeaking() override { }
    void playFromScrollLocation() override { }
    void playFromLocation(const KRBookLocation&) override { }
    void setSpeechRate(float) override { }
    void setIncludeAltText(bool) override { }
    void skipBack() override { }
    void skipForward() override { }
    void disableAutoScroll() override { }
    void enableAutoScroll() override { }
    bool isAutoScrolling() const override { return true; }
    void scrollToHighlight() override { }
    QStringList availableVoices() const override { return { "awb", "kal", "slt" }; }
    QString currentVoice() const override { return current; }
    // Accepts any name and notes every call, so a test can tell one choice from several and from
    // none.
    bool setVoice(const QString& name) override
    {
        chosen << name;
        current = name;
        return true;
    }
    // The middle voice of the list, so a chooser that simply selected its first row would not
    // pass.
    QString current = QStringLiteral("kal");
    QStringList chosen;
};

} // namespace

TEST(VoiceChooser, ListsTheEnginesVoicesMarksTheSpeakingOneAndChoosesByClick)
{
    auto speech = std::make_shared<VoicedSpeech>();
    auto model = reader::TTSViewModel::make(nullptr, speech, rx::just(true), nullptr);
    VoiceChooserViewController chooser;
    chooser.ttsViewModel = model;
    chooser.view()->resize(320, 260);
    chooser.view()->show();
    chooser.reload();
    auto* list = chooser.voiceList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), "kal");
    // Marking the current row while filling the list must not count as the user choosing that
    // voice.
    EXPECT_TRUE(speech->chosen.isEmpty()) << "listing chooses nothing";
    EXPECT_FALSE(chooser.noVoicesLabel()->isVisible());
    testsupport::saveScreenshot(chooser.view(), "read-aloud-voices");
    // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and not
    // to the list. They also need a laid-out list, hence the resize and show above.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(speech->chosen, QStringList { "slt" });
    chooser.reload();
    EXPECT_EQ(list->currentItem()->text(), "slt");
}
