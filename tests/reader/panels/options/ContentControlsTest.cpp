/*
 * Fills the view options popup from a scripted page view, book and model, then checks which
 * controls show, which are lit and what clicking them does. A test sets its inputs first, calls
 * show() to refresh and populate the popup, and then reads widget state or the calls recorded by
 * the page view's controls and the coordinator. Calling show() again on the same popup stands for
 * reopening it, which is how stored choices and repeated binding are tested. Two parameterized
 * suites cover check box layout and stored text sizes, and the last test checks how the font menu
 * is painted.
 */
#include "OptionsTestSupport.h"

#include "platform/accessibility/Accessibility.h"
#include "reader/panels/options/ContentControlsViewController.h"
#include "reader/panels/options/Storyboards.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/StateButtons.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <QAbstractItemView>
#include <QFontDatabase>

using namespace options;
using namespace optionstest;

namespace {

class ViewOptions : public ReaderFixture {
protected:
    void SetUp() override
    {
        // The base creates the page view that receives the fake controls below, so it has to run
        // first.
        ReaderFixture::SetUp();
        pageView->controls = std::make_unique<readertest::FakeContentControls>();
        pageView->controls->enabled = true;
        // The controls are in place and enabled before the model is made over the page view.
        makeModel();
        registerStoryboardScenes();
        popup = toolkit::instantiateController<ContentControlsViewController>(
            platform::Storyboard::named("Reader"));
        // Called for its effect alone: tests read the popup's buttons directly, some before any
        // populate().
        popup->view();
        appConfig = std::make_shared<shell::AppConfiguration>();
        appConfig->themeColorsA[5] = QColor("#007FAD");
    }
    void TearDown() override
    {
        // The popup goes first because the base then releases the coordinator and the model that
        // populate() handed to it.
        delete popup;
        ReaderFixture::TearDown();
    }

    // Also serves as a reopening, since it may run several times on one popup. Inputs such as
    // sideLoaded must be set before it.
    void show()
    {
        popup->refreshControls();
        popup->populate(appConfig, model, pageView,
            toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(coordinator.get()));
    }

    // Keeps the matching calls in their recorded order, so a test can compare one kind of command
    // exactly without listing the others made by filling the popup.
    QStringList controlCalls(const QString& prefix) const
    {
        QStringList calls;
        for (const QString& call : pageView->controls->calls)
            if (call.startsWith(prefix))
                calls << call;
        return calls;
    }

    std::shared_ptr<shell::AppConfiguration> appConfig;
    ContentControlsViewController* popup = nullptr;
};

// One book and page view combination: the first two flags are inputs, the rest are the expected
// visibility and layout constraints.
struct CapabilityCase {
    const char* name;
    bool continuousAvailable;
    bool sideLoaded;
    bool continuousShown;
    bool fastShown;
    double resetBottom;
    // Compared only when fastShown is true, so the 0 in the side-loaded rows is a filler.
    double fastTop;
    bool lineBelowReset;
};

class ViewOptionsByCapability : public ViewOptions, public ::testing::WithParamInterface<CapabilityCase> { };

TEST_P(ViewOptionsByCapability, TheCheckBoxesAndTheirRoom)
{
    const CapabilityCase& c = GetParam();
    pageView->continuousPossible = c.continuousAvailable;
    book->sideLoaded = c.sideLoaded;
    show();
    // The popup's view is not put on screen in this test, so isVisible() would be false for every
    // child. isHidden() tells whether the control itself was hidden.
    EXPECT_EQ(!popup->continuousScrollButton->isHidden(), c.continuousShown);
    EXPECT_EQ(!popup->lineBelowContinuousScroll->isHidden(), c.continuousShown);
    EXPECT_EQ(!popup->fastHighlightingButton->isHidden(), c.fastShown);
    EXPECT_EQ(popup->resetButtonBottomConstraint, c.resetBottom);
    if (c.fastShown) {
        EXPECT_EQ(popup->fastHighlightingTopConstraint, c.fastTop);
    }
    EXPECT_EQ(!popup->lineBelowReset->isHidden(), c.lineBelowReset);
    // QRect::bottom() is top + height - 1, so 1 is added to get the true lower edge. A button at y
    // 100 with height 30 has bottom() 129 and ends at 130; with a constraint of 93 the view must
    // then be 223 high.
    const int resetBottom = popup->resetButton->geometry().bottom() + 1;
    EXPECT_EQ(popup->view()->height(), resetBottom + int(c.resetBottom));
    // The casts give both buttons one pointer type, which the braced list needs to deduce its
    // element type.
    for (QWidget* box : { static_cast<QWidget*>(popup->continuousScrollButton.data()),
             static_cast<QWidget*>(popup->fastHighlightingButton.data()) }) {
        if (!box->isHidden()) {
            EXPECT_LE(box->geometry().bottom(), popup->view()->height()) << "no check box is cut off";
        }
    }
}

// Continuous scroll shows exactly when the page view offers it, and fast highlighting exactly when
// the book is not side-loaded. The room below the reset button shrinks from 93 with two boxes to
// 51 with one and 12 with none, and the line under the button goes only in that last case. Alone,
// the fast highlighting box moves up from 56 to 12.
INSTANTIATE_TEST_SUITE_P(Books, ViewOptionsByCapability,
    ::testing::Values(CapabilityCase { "everything", true, false, true, true, 93, 56, true },
        CapabilityCase { "noContinuousScroll", false, false, false, true, 51, 12, true },
        CapabilityCase { "sideLoaded", true, true, true, false, 51, 0, true },
        CapabilityCase { "sideLoadedNoContinuousScroll", false, true, false, false, 12, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewOptions, WithoutACoordinatorBothCheckBoxesGo)
{
    // An empty reference takes the coordinator's place. The page view and book are left as the
    // fixture made them, and the room below the reset button equals that of the case with neither
    // box.
    popup->populate(appConfig, model, pageView, {});
    EXPECT_TRUE(popup->continuousScrollButton->isHidden());
    EXPECT_TRUE(popup->fastHighlightingButton->isHidden());
    EXPECT_FALSE(popup->continuousScrollButton->isChecked());
    EXPECT_EQ(popup->resetButtonBottomConstraint, 12);
}

TEST_F(ViewOptions, BeforeTheFirstFillingTheLoadTimeStatesShow)
{
    // Only the refresh runs, without populate(), so no stored or page view value has reached the
    // buttons yet.
    popup->refreshControls();
    EXPECT_TRUE(popup->modeDefaultButton->isChecked());
    EXPECT_TRUE(popup->marginButton1->isChecked());
    EXPECT_TRUE(popup->lineHeightButton3->isChecked());
    EXPECT_TRUE(popup->textSize1Button->isChecked());
}

TEST_F(ViewOptions, NothingStoredShowsTheDefaultTextSizeAndLeavesTheOtherRowsOff)
{
    // Page-view values outside the tables: nothing to light. The text size
    // nobody chose yet is the default, and a screen reader hears it chosen.
    pageView->controls->margin = 3.0f;
    pageView->controls->lineHeight = 1.2f;
    show();
    const auto sizes = popup->textSizeButtons();
    // Comparing each button with the expected one checks both that the default is lit and that no
    // other is.
    for (auto* button : sizes)
        EXPECT_EQ(button->isChecked(), button == popup->textSize1Button);
    for (auto* button : popup->marginButtons())
        EXPECT_FALSE(button->isChecked());
    // An absent label becomes an empty string, which fails the prefix check instead of throwing.
    EXPECT_TRUE(platform::Accessibility::label(popup->textSizeRadioGroup)
                    .value_or(QString())
                    .startsWith(QStringLiteral("TEXT SIZE, Smallest Text Size")));
    EXPECT_EQ(popup->textSize1Button->toolTip(), "Smallest Text Size, selected");
}

struct StoredSizeCase {
    const char* name;
    int stored;
    // Index of the lit button, or -1 for none: it equals no loop index from 0 to 3, so all four
    // buttons must then be off.
    int onIndex;
};

class StoredTextSizes : public ViewOptions, public ::testing::WithParamInterface<StoredSizeCase> { };

TEST_P(StoredTextSizes, OnlyTheFourSizesLightASegment)
{
    // Stored before the popup is filled. For example 8 lights index 2, the same button whose click
    // sets size 8 in the reset test below, while 7 is not one of the four sizes and lights
    // nothing.
    model->setTextSize(GetParam().stored);
    show();
    const auto buttons = popup->textSizeButtons();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[std::size_t(i)]->isChecked(), i == GetParam().onIndex) << "segment " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredTextSizes,
    ::testing::Values(StoredSizeCase { "four", 4, 0 }, StoredSizeCase { "eight", 8, 2 },
        StoredSizeCase { "ten", 10, 3 }, StoredSizeCase { "seven", 7, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewOptions, AStoredMarginLightsItsButtonAndTheBoxReadsIt)
{
    show();
    QTest::mouseClick(popup->marginButton2, Qt::LeftButton);
    // The second filling must find the margin chosen by the click, so the checks cover the stored
    // value and not just the button's reaction to the mouse.
    show();
    EXPECT_TRUE(popup->marginButton2->isChecked());
    EXPECT_FALSE(popup->marginButton1->isChecked());
    EXPECT_EQ(popup->marginButton2->toolTip(), "Medium Margin, selected");
    EXPECT_EQ(
        platform::Accessibility::label(popup->marginButton2), QStringLiteral("Medium Margin, selected"));
    // The group's label is its title followed by the chosen button's own label, so it has to
    // change along with the choice.
    EXPECT_EQ(platform::Accessibility::label(popup->marginRadioGroup),
        QStringLiteral("MARGIN, Medium Margin, selected"));
}

TEST_F(ViewOptions, TheSameTextSizeTwiceAppliesOnceUntilAReset)
{
    show();
    QTest::mouseClick(popup->textSize3Button, Qt::LeftButton);
    QTest::mouseClick(popup->textSize3Button, Qt::LeftButton);
    // The second click on the size already chosen must not reach the page view, leaving a single
    // 8.
    EXPECT_EQ(pageView->textSizesSet, (std::vector<int> { 8 }));
    QTest::mouseClick(popup->resetButton, Qt::LeftButton);
    QTest::mouseClick(popup->textSize3Button, Qt::LeftButton);
    EXPECT_EQ(pageView->textSizesSet.back(), 8);
    // Counts only the 8s, so a size that the reset itself might set does not disturb the result:
    // one from before the reset and one after it.
    EXPECT_EQ(std::count(pageView->textSizesSet.begin(), pageView->textSizesSet.end(), 8), 2)
        << "the reset makes the row bind anew";
    EXPECT_TRUE(controlCalls("reset").size() == 1);
}

TEST_F(ViewOptions, TheSameMarginTwiceAppliesTwice)
{
    show();
    QTest::mouseClick(popup->marginButton3, Qt::LeftButton);
    QTest::mouseClick(popup->marginButton3, Qt::LeftButton);
    // Unlike text sizes, margins are not filtered for repeats: both clicks must reach the
    // controls.
    EXPECT_EQ(controlCalls("setPageMargin"), (QStringList { "setPageMargin 5", "setPageMargin 5" }));
}

TEST_F(ViewOptions, NightRefreshesTheReaderAndIsStored)
{
    show();
    // Drops whatever filling the popup recorded, so the refresh found below can only come from the
    // click.
    coordinator->calls.clear();
    QTest::mouseClick(popup->modeNightButton, Qt::LeftButton);
    EXPECT_EQ(controlCalls("setMode"), QStringList { "setMode 1" });
    EXPECT_TRUE(coordinator->calls.contains("refreshReaderAppearance"));
    EXPECT_EQ(model->savedMode(), 1);
    show();
    EXPECT_TRUE(popup->modeNightButton->isChecked()) << "Night stays after reopening";
    EXPECT_EQ(popup->modeNightButton->toolTip(), "Night, selected");
    EXPECT_EQ(popup->modeDefaultButton->toolTip(), "Day, not selected");
}

TEST_F(ViewOptions, FontsGoByTheirPosition)
{
    show();
    ASSERT_EQ(popup->fontPopUp->count(), 7);
    EXPECT_EQ(popup->fontPopUp->itemText(0), "Default font");
    popup->fontPopUp->setCurrentIndex(4);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the test sends it to imitate one.
    emit popup->fontPopUp->activated(4);
    EXPECT_EQ(controlCalls("setFont"), QStringList { "setFont 4" });
    EXPECT_EQ(model->savedFont(), 4);
    // The chooser's titles in another language select the same item.
    popup->fontPopUp->setItemText(4, "Humaniste");
    show();
    EXPECT_EQ(popup->fontPopUp->currentIndex(), 4);
    // The tooltip still says Humanist although the item's text was changed to Humaniste, so it
    // must not be built from the altered text.
    EXPECT_EQ(popup->fontPopUp->toolTip(), "Font Humanist selected");
    EXPECT_EQ(popup->fontPopUp->itemData(3, Qt::AccessibleTextRole).toString(), "Font Modern not selected");
}

TEST_F(ViewOptions, RepeatedShowingsDoNotMultiplyTheBindings)
{
    // Filling three times would leave three handlers per button if populate() added bindings
    // without dropping the earlier ones, and the vectors below would then hold more than one
    // value.
    show();
    show();
    show();
    // Clicks near the left edge; without a position, mouseClick() would aim at the widget's
    // centre.
    QTest::mouseClick(popup->fastHighlightingButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->fast, (std::vector<bool> { true }));
    QTest::mouseClick(popup->continuousScrollButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->continuous, (std::vector<bool> { true }));
}

TEST_F(ViewOptions, DayAndNightScreenshots)
{
    show();
    popup->view()->show();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    testsupport::saveScreenshot(popup->view(), "view-options-day");
    // Night is chosen while the popup is open, so the second picture shows it restyled in place,
    // not reopened.
    QTest::mouseClick(popup->modeNightButton, Qt::LeftButton);
    QTest::mouseClick(popup->textSize3Button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(popup->modeNightButton->isChecked());
    testsupport::saveScreenshot(popup->view(), "view-options-night");
}

TEST_F(ViewOptions, SideLoadedScreenshot)
{
    book->sideLoaded = true;
    show();
    popup->view()->show();
    QApplication::processEvents();
    EXPECT_TRUE(popup->fastHighlightingButton->isHidden());
    testsupport::saveScreenshot(popup->view(), "view-options-side-loaded");
}

} // namespace

TEST_F(ViewOptions, EachFontItemIsDrawnInItsOwnFace)
{
    show();
    // An assertion that stops the test, because the rows up to 6 are indexed below.
    ASSERT_EQ(popup->fontPopUp->count(), 7);
    QStringList drawn;
    for (int i = 0; i < 7; ++i) {
        // What the item is painted with: the font its row hands the delegate.
        const QModelIndex index = popup->fontPopUp->model()->index(i, 0);
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        // QFontInfo reports the family the system actually matched, whereas the QFont itself would
        // only repeat the requested name.
        drawn.push_back(QFontInfo(font).family());
        // Row 0 is the default font and is exempt from the fixed point size.
        if (i > 0) {
            EXPECT_DOUBLE_EQ(font.pointSizeF(), 14) << i;
        }
    }
    // Each family the menu names has an installed stand-in on this system
    // (fonts-urw-base35, fonts-liberation2, fonts-dejavu, fonts-opendyslexic);
    // the dyslexia font is installed under a family name that differs from
    // the face name the menu asks for.
    // Families may carry their foundry ("P052 [UKWN]").
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&](const QString& family) {
        // A prefix match, so that "P052 [UKWN]" counts as P052.
        return std::any_of(
            installed.begin(), installed.end(), [&](const QString& f) { return f.startsWith(family); });
    };
    // The skip comes after the loop, so the row count and point sizes are checked even on a system
    // without these fonts.
    for (const char* family : { "Nimbus Sans", "P052", "Liberation Sans", "OpenDyslexic" })
        if (!isInstalled(QString::fromUtf8(family)))
            GTEST_SKIP() << family << " is not installed";
    EXPECT_TRUE(drawn.at(1).startsWith("Nimbus Sans")) << "SansSerif: Helvetica's stand-in";
    EXPECT_TRUE(drawn.at(2).startsWith("P052")) << "Old Style: Palatino's stand-in";
    EXPECT_TRUE(drawn.at(4).startsWith("Liberation Sans")) << "Humanist: Arial's stand-in";
    // Checked by its fixed pitch and not by a family name, so any monospaced match will do.
    EXPECT_TRUE(QFontInfo(popup->fontPopUp->itemData(5, Qt::FontRole).value<QFont>()).fixedPitch())
        << "Monospace: " << drawn.at(5).toStdString();
    EXPECT_TRUE(drawn.at(6).startsWith("OpenDyslexic"))
        << "found by its face's own name, OpenDyslexic-Regular";
    // Leaves out the default row. Six names must remain after duplicates are removed, which fails
    // if two rows fell back to the same family.
    QStringList faces = drawn.mid(1);
    faces.removeDuplicates();
    EXPECT_EQ(faces.size(), 6) << drawn.join(", ").toStdString();

    // The list paints a row in the face its row names: the dyslexia row
    // without its face looks otherwise.
    popup->fontPopUp->showPopup();
    QAbstractItemView* list = popup->fontPopUp->view();
    const QRect rect = list->visualRect(list->model()->index(6, 0));
    // visualRect() is in viewport coordinates, so the viewport is grabbed and not the list itself.
    const QImage ownFace = list->viewport()->grab(rect).toImage();
    // With the font role cleared, the same row is painted in the list's ordinary font. The text
    // and rectangle stay the same, so a list that ignored the role would give two equal images.
    popup->fontPopUp->setItemData(6, QVariant(), Qt::FontRole);
    list->viewport()->repaint();
    const QImage systemFace = list->viewport()->grab(rect).toImage();
    popup->fontPopUp->hidePopup();
    // A null first image would differ from a real second one and let the comparison below pass for
    // nothing.
    EXPECT_FALSE(ownFace.isNull());
    EXPECT_NE(ownFace, systemFace);
}
