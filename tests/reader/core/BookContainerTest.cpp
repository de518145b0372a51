/*
 * Checks the widgets around a book's page: the tool bar, page field, slider, jump buttons,
 * read-aloud bar, toast, tips and the folding navigation bar. The page is scripted: clicks and
 * keys show up in its recorded calls and navigations, and events pushed into it show up in the
 * widgets. Settings of the book, the configuration and the page that count while a tab is built
 * have to be made before open(). The user's storage entity belongs to the fixture and not to the
 * tab, so a second open() in one test finds what the first tab left there.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/text/TextFields.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("container-user");

// Uses one name for each text of the entry. The values are given by position, so their order must
// match the fields of BrandedButton. The tool bar's buttons carry the object name "toolbar_" plus
// this name.
shell::BrandedButton branded(const QString& name, bool enabled = true)
{
    return { name, enabled, QStringLiteral("icon_") + name, name, name, name };
}

class BookContainerTest : public ScriptedReaderTest {
protected:
    void SetUp() override
    {
        ScriptedReaderTest::SetUp();
        // Made once per test and not in open(), so tabs opened one after the other share the same
        // stored state.
        userEntity = storage.root->getOrCreateChild(userId);
        config = std::make_shared<shell::AppConfiguration>();
        // Six entries, in the order the tool bar must keep. The first becomes firstButton and the
        // others go to expandableButtons; tests that count buttons start from these six.
        config->readerBottomTabBarButtons = { branded("make_bookmark"), branded("font_controls"),
            branded("print"), branded("tts_controls"), branded("citation"), branded("copy_link") };
    }
    void TearDown() override
    {
        coordinator.reset();
        window.reset();
    }

    // Builds a tab from the fixture's present book, page and configuration and shows it in a new
    // window. A test that calls it again first resets the coordinator, and usually the window too.
    void open()
    {
        auto args = arguments(userId);
        args.userStorageEntity = userEntity;
        args.appConfig = config;
        coordinator = makeTab(args);
        ASSERT_TRUE(coordinator);
        coordinator->start();
        container = coordinator->bookContainerVC();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* layout = new QVBoxLayout(window.get());
        // The window keeps its size: the offscreen platform takes no size
        // hints.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        if (inTabStack) {
            // As the window's tabs hold it: a page of a stack, beside another tab's.
            tabStack = new QStackedWidget;
            // The first widget added to a stack becomes its current one, so the book is in front
            // at index 0 and the empty widget waits at index 1.
            tabStack->addWidget(coordinator->bookTabContentsViewController()->view());
            tabStack->addWidget(new QWidget);
            layout->addWidget(tabStack);
        } else {
            layout->addWidget(coordinator->bookTabContentsViewController()->view());
        }
        window->show();
        // Runs the pending show and layout events. Without them the visibility and sizes read by
        // the tests might not be settled yet.
        QApplication::processEvents();
    }
    bool inTabStack = false;
    // Set only when inTabStack is true. The layout makes the window its parent, so the pointer is
    // good only until the window is reset.
    QStackedWidget* tabStack = nullptr;
    // Gives the names in bar order, first button in front. firstButton may be null, as it is when
    // no entry is enabled, and is then left out.
    std::vector<QString> toolbarNames() const
    {
        std::vector<QString> names;
        if (container->firstButton)
            names.push_back(container->firstButton->objectName());
        for (const auto& button : container->expandableButtons)
            names.push_back(button->objectName());
        return names;
    }
    // Reads the labels of openBook(true), not those of the fixture's book. The index counts tokens
    // from 0 and must name an existing label that has a location, since the result is dereferenced
    // unchecked.
    KRBookLocation labelLocation(int index) const
    {
        const auto labels = static_cast<KRBookAdapter&>(*openBook(true)).book()->pageLabels();
        return *labels.getBookLocation(labels.tokens().at(std::size_t(index)));
    }
    // Uses the same index as labelLocation(), so labelText(3) is what a user types to reach
    // labelLocation(3).
    QString labelText(int index) const
    {
        const auto labels = static_cast<KRBookAdapter&>(*openBook(true)).book()->pageLabels();
        return labels.getPageLabel(labels.tokens().at(std::size_t(index)));
    }

    std::shared_ptr<StorageEntityProtocol> userEntity;
    std::shared_ptr<shell::AppConfiguration> config;
    std::shared_ptr<ReaderCoordinator> coordinator;
    QPointer<BookContainerViewController> container;
    std::unique_ptr<QWidget> window;
};

// The tool bar's grey icons take the icon tint of the reading mode, and a
// popup opened from one of them gives it back in that tint when it closes.
TEST_F(BookContainerTest, TheToolBarsIconsFollowTheReadingModeAlsoAfterAPopupCloses)
{
    open();
    QWidget* bar = container->bottomNavBar;
    ASSERT_TRUE(bar);
    // Looks the button up by its object name. A name that is missing gives null, which is why the
    // results are asserted before use.
    const auto button = [bar](const char* name) {
        return bar->findChild<QPushButton*>(QStringLiteral("toolbar_") + QLatin1String(name));
    };
    QPushButton* print = button("print");
    QPushButton* citation = button("citation");
    ASSERT_TRUE(print && citation);
    // The darkest and lightest marks of the drawn icon, whatever its ground.
    const auto iconMarks = [](QPushButton* b) {
        const QImage icon = b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        // Stays invalid until a fully opaque pixel turns up; both loops then stop, so the result
        // is the first such pixel row by row. Half-transparent edges are passed over. One pixel
        // can stand for the icon as long as it is drawn in a single flat tint.
        QColor mark;
        for (int y = 0; y < icon.height() && !mark.isValid(); ++y)
            for (int x = 0; x < icon.width() && !mark.isValid(); ++x)
                if (icon.pixelColor(x, y).alpha() == 255)
                    mark = icon.pixelColor(x, y);
        return mark;
    };
    const QColor night = toolkit::themeColor(toolkit::ColorRole::IconTint, toolkit::Theme::Night);
    // Mode 1 is the night mode here: the icon must take the tint that the night theme gives for
    // icons.
    container->refreshAppearance(1);
    QApplication::processEvents();
    EXPECT_EQ(iconMarks(print).name(), night.name()) << "the print icon at night";
    // The popup runs modally: it is closed from inside its run.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = coordinator->currentPopup() != nullptr;
        coordinator->closeCurrentPopup();
    });
    QTest::mouseClick(citation, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(iconMarks(citation).name(), night.name()) << "the citation icon once its popup closed";
    container->refreshAppearance(0);
    QApplication::processEvents();
    EXPECT_EQ(iconMarks(print).name(), QStringLiteral("#757575")) << "the print icon by day";

    // A mode chosen while a popup is open counts when it closes: the icon
    // takes the new mode's tint, not the one it had when the popup opened.
    shown = false;
    // The bar was put back to mode 0 above, so this popup opens over day icons and the change to
    // night happens while it is up. An icon saved at opening and simply put back would be grey.
    QTimer::singleShot(0, [&] {
        shown = coordinator->currentPopup() != nullptr;
        container->refreshAppearance(1);
        coordinator->closeCurrentPopup();
    });
    QTest::mouseClick(citation, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(iconMarks(citation).name(), night.name())
        << "the citation icon after Night was chosen while open";
}

} // namespace

TEST_F(BookContainerTest, TheToolBarFollowsTheBrandList)
{
    // Puts a disabled "print" ahead of the enabled one, which makes seven entries. The bar must
    // still show six buttons with a single "toolbar_print": a disabled entry is passed over and
    // does not block a later one of the same name.
    config->readerBottomTabBarButtons.insert(
        config->readerBottomTabBarButtons.begin() + 2, branded("print", false));
    open();
    EXPECT_EQ(toolbarNames(),
        std::vector<QString>({ "toolbar_make_bookmark", "toolbar_font_controls", "toolbar_print",
            "toolbar_tts_controls", "toolbar_citation", "toolbar_copy_link" }));
    EXPECT_TRUE(container->firstButton->isEnabled());
    EXPECT_TRUE(container->fontControlButton);
    testsupport::saveScreenshot(window.get(), "reader-container");
}

TEST_F(BookContainerTest, ASideLoadedBookHasNoCopyLinkAndNoBookmarkButton)
{
    // Set before open(), as the tool bar is checked right after the tab is built. Of the six
    // entries "copy_link" drops out, which leaves five; the bookmark button keeps its place but is
    // disabled.
    book->sideLoaded = true;
    open();
    const auto names = toolbarNames();
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("toolbar_copy_link")), 0);
    EXPECT_FALSE(container->firstButton->isEnabled());
}

TEST_F(BookContainerTest, WithEveryButtonDisabledThereIsNoToolBar)
{
    for (auto& button : config->readerBottomTabBarButtons)
        button.enabled = false;
    open();
    // No other button moves up into the first place: with all six entries disabled the pointer
    // stays null, so code that uses firstButton has to test it.
    EXPECT_FALSE(container->firstButton);
    EXPECT_TRUE(container->expandableButtons.empty());
}

TEST_F(BookContainerTest, TheBookmarkButtonMakesABookmark)
{
    open();
    QTest::mouseClick(container->firstButton, Qt::LeftButton);
    EXPECT_EQ(page->calls.count("makeUserBookmark"), 1);
}

TEST_F(BookContainerTest, ArrowKeysTurnPagesByKind)
{
    struct Case {
        int kind;
        Qt::KeyboardModifiers modifiers;
        int turns;
    };
    // Kind 1 turns the page with or without Shift. Kind 0 turns it for the plain key alone; with
    // Shift the right arrow leaves the page where it is.
    const Case cases[] = {
        { 1, Qt::NoModifier, 1 },
        { 1, Qt::ShiftModifier, 1 },
        { 0, Qt::NoModifier, 1 },
        { 0, Qt::ShiftModifier, 0 },
    };
    for (const auto& c : cases) {
        book->kind = c.kind;
        open();
        QWidget* view = container->view();
        view->setFocus();
        // The page object is shared by all four cases, so calls from opening and from the case
        // before are dropped to let the counts start at 0.
        page->calls.clear();
        QTest::keyPress(view, Qt::Key_Right, c.modifiers);
        // Press and release are sent apart, and the count is taken in between to tell on which of
        // the two the page turned. For kind 0 without Shift it is 0 here and 1 after the release.
        const int afterPress = int(page->calls.count("nextPage"));
        QTest::keyRelease(view, Qt::Key_Right, c.modifiers);
        EXPECT_EQ(page->calls.count("nextPage"), c.turns) << c.kind << " " << int(c.modifiers);
        // Reflowable books turn when the key goes down, the others when it
        // comes up.
        EXPECT_EQ(afterPress, c.kind == 1 ? c.turns : 0);
        // keyClick() sends a press and a release, so it suits both kinds. The count of 1 also
        // shows that a page is not turned twice, once for each half.
        QTest::keyClick(view, Qt::Key_Left, Qt::NoModifier);
        EXPECT_EQ(page->calls.count("previousPage"), 1);
        coordinator.reset();
        window.reset();
    }
}

TEST_F(BookContainerTest, ThePageFieldGoesToALabel)
{
    open();
    QApplication::processEvents();
    // The field takes the label as text and Return looks it up: the text of label 3 must lead to
    // the location of label 3.
    container->pageLabel->setText(labelText(3));
    QTest::keyClick(container->pageLabel, Qt::Key_Return);
    ASSERT_FALSE(page->navigated.empty());
    EXPECT_EQ(page->navigated.back(), labelLocation(3));

    // An empty field asks for nothing.
    page->navigated.clear();
    container->pageLabel->clear();
    QTest::keyClick(container->pageLabel, Qt::Key_Return);
    EXPECT_TRUE(page->navigated.empty());

    // "Go to Page..." asks in a popup of its own; its entry goes to the
    // same page request.
    QString title;
    // Queued first, because performMenuAction() does not return until the popup is closed. The
    // timer fires inside the popup's run, types a label and presses OK, and the checks below come
    // after that.
    QTimer::singleShot(0, [&] {
        auto* popup = coordinator->currentPopup();
        ASSERT_TRUE(popup);
        title = popup->title();
        auto* asking = coordinator->goToPageViewController();
        asking->pageNumber->setText(labelText(5));
        QTest::mouseClick(asking->okButton, Qt::LeftButton);
    });
    coordinator->performMenuAction("gotoPageWithSender:", nullptr);
    EXPECT_EQ(title, "Go to Page...");
    ASSERT_FALSE(page->navigated.empty());
    EXPECT_EQ(page->navigated.back(), labelLocation(5));
    // Closing hides the popup's window but leaves the popup object within reach, so currentPopup()
    // is not null here. Whether a popup is open has to be read from the window.
    EXPECT_FALSE(coordinator->currentPopup()->window()->isVisible());
}

TEST_F(BookContainerTest, NavigationUpdatesFieldSliderAndJumps)
{
    open();
    // The back list is filled before the location is reported, since the jump buttons are checked
    // right after the report. Nothing is put in the forward list, so that button stays hidden.
    page->backList = { labelLocation(1) };
    page->navigateAndReport(labelLocation(4));
    EXPECT_EQ(container->pageLabel->text(), labelText(4));
    EXPECT_GT(container->bookLocationSlider->value(), 0);
    EXPECT_TRUE(container->jumpBackButton->isVisible());
    EXPECT_FALSE(container->jumpForwardButton->isVisible());

    // Emptied so that the comparison with a list of one entry proves that the jump navigates once
    // and to nowhere else.
    page->navigated.clear();
    QTest::mouseClick(container->jumpBackButton, Qt::LeftButton);
    EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ labelLocation(1) }));
}

TEST_F(BookContainerTest, TheSliderScrubsAndNavigatesOnRelease)
{
    open();
    // Calls the slider's action directly with its far end. With n labels, 1.0 must lead to index n
    // - 1, the last page, and not to one past it. The toast is hidden again by the time the call
    // returns.
    container->scrub(1.0f);
    ASSERT_FALSE(page->navigated.empty());
    const auto labels = static_cast<KRBookAdapter&>(*openBook(true)).book()->pageLabels();
    EXPECT_EQ(page->navigated.back(), labelLocation(int(labels.tokens().size()) - 1));
    EXPECT_FALSE(container->toastTextField->isVisible());
}

TEST_F(BookContainerTest, TheNavigationBarCollapsesAndIsRemembered)
{
    open();
    EXPECT_TRUE(container->bookLocationSlider->isVisible());
    QTest::mouseClick(container->navbarButton, Qt::LeftButton);
    EXPECT_FALSE(container->isNavigationBarOpen());
    EXPECT_FALSE(container->bookLocationSlider->isVisible());
    EXPECT_FALSE(container->firstButton->isVisible());
    testsupport::saveScreenshot(window.get(), "reader-container-collapsed");

    // Both the tab and its window are dropped, so the new tab cannot learn of the collapsed bar
    // from a living widget. It has to come from state kept outside the tab.
    coordinator.reset();
    window.reset();
    open();
    EXPECT_FALSE(container->isNavigationBarOpen());
}

// The next and previous buttons turn pages, while forward and back move by chapter. Comparing the
// whole list also checks that each click makes exactly one call, in the order of the clicks.
TEST_F(BookContainerTest, PageButtonsTurnPagesAndChapters)
{
    open();
    page->calls.clear();
    QTest::mouseClick(container->nextPageButton, Qt::LeftButton);
    QTest::mouseClick(container->previousPageButton, Qt::LeftButton);
    QTest::mouseClick(container->forwardButton, Qt::LeftButton);
    QTest::mouseClick(container->backButton, Qt::LeftButton);
    EXPECT_EQ(page->calls, QStringList({ "nextPage", "previousPage", "nextChapter", "previousChapter" }));
}

TEST_F(BookContainerTest, TheBackgroundFollowsTheContentMode)
{
    open();
    // Mode 7 has no colour of its own and must fall back to white, as in mode 0.
    const std::pair<int, const char*> cases[]
        = { { 0, "#ffffff" }, { 1, "#2f2f38" }, { 2, "#e7dcd1" }, { 3, "#d8e8f0" }, { 7, "#ffffff" } };
    for (const auto& [mode, color] : cases) {
        container->refreshAppearance(mode);
        EXPECT_EQ(container->view()->palette().color(QPalette::Window), QColor(QString::fromLatin1(color)))
            << mode;
    }
}

TEST_F(BookContainerTest, TheFirstLoadedPageRestoresTheFitAndNamesItsPage)
{
    page->fitHeightPossible = true;
    open();
    // Read after open(), so fits made while the tab was built are not counted. Only the difference
    // that the two load events make matters.
    const int before = page->fitHeightCount;
    // Set before the event, because the page field takes its text from the page's current location
    // when a load finishes.
    page->current = labelLocation(2);
    page->loadFinishedEvents.onNext(rx::Unit());
    page->loadFinishedEvents.onNext(rx::Unit());
    // Two loads have finished but only the first fits the page again. Repeating it on later loads
    // would undo a zoom the user has chosen since.
    EXPECT_EQ(page->fitHeightCount, before + 1);
    EXPECT_EQ(container->pageLabel->text(), labelText(2));
}

TEST_F(BookContainerTest, SearchMatchesAreYellow)
{
    open();
    auto appearance = std::make_shared<KRAppearance>();
    // The event carries a shared pointer and the colour is written into that same object while
    // onNext() runs, so the test can read it back from its own pointer.
    page->appearanceEvents.onNext(appearance);
    EXPECT_EQ(appearance->color(KRAppearance::kSearchMatch), QColor("#FFFF00"));
}

TEST_F(BookContainerTest, TheReadAloudBarFollowsTheSwitchAndClosingNeverRestartsSpeech)
{
    open();
    EXPECT_FALSE(container->ttsControlBar->isVisible());
    // The tool bar's read-aloud button switches read-aloud on.
    QAbstractButton* tts = container->ttsButton;
    ASSERT_TRUE(tts);
    QTest::mouseClick(tts, Qt::LeftButton);
    EXPECT_TRUE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_TRUE(container->ttsControlBar->isVisible());
    // The read-aloud bar replaces the button that folds the navigation bar; closing it brings that
    // button back.
    EXPECT_FALSE(container->navbarButton->isVisible());
    // The bar's buttons show images, not characters a font may lack.
    for (QPushButton* button : { container->skipBackButton.data(), container->playPauseButton.data(),
             container->skipForwardButton.data(), container->settingsButton.data(),
             container->closeTTSButton.data(), container->recenterButton.data() }) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_TRUE(button->text().isEmpty() || button == container->recenterButton)
            << button->objectName().toStdString();
    }

    auto& speech = *page->speech;
    QTest::mouseClick(container->playPauseButton, Qt::LeftButton);
    // With nothing paused, the play button starts reading at the place the page is scrolled to.
    // The skip button must be usable from then on.
    EXPECT_EQ(speech.calls.last(), "playFromScrollLocation");
    EXPECT_TRUE(container->skipForwardButton->isEnabled());
    EXPECT_FALSE(coordinator->menuState().readAloudPaused);
    QTest::mouseClick(container->skipForwardButton, Qt::LeftButton);
    EXPECT_EQ(speech.calls.last(), "skipForward");
    // Set by hand on the scripted speech. The same button must now resume the reading and not
    // start afresh from the scroll position.
    speech.paused = true;
    QTest::mouseClick(container->playPauseButton, Qt::LeftButton);
    EXPECT_EQ(speech.calls.last(), "resume");

    speech.calls.clear();
    QTest::mouseClick(container->closeTTSButton, Qt::LeftButton);
    EXPECT_FALSE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_FALSE(container->ttsControlBar->isVisible());
    EXPECT_TRUE(container->navbarButton->isVisible());
    // The whole list is compared, so a "resume" or a "playFromScrollLocation" slipped in while
    // closing would make the test fail. Automatic scrolling is switched on again after the stop.
    EXPECT_EQ(speech.calls, QStringList({ "stop", "enableAutoScroll" }));
}

TEST_F(BookContainerTest, DraggingThePageWhileReadingAloudLeavesTheSpeechOrEndsAPausedOne)
{
    struct Case {
        const char* name;
        bool speaking;
        bool paused;
        QStringList calls;
        bool following;
    };
    const Case cases[] = {
        { "reading: the speech goes on, the page stays", true, false, { "disableAutoScroll" }, false },
        { "paused: the reading is abandoned", true, true, { "stop", "enableAutoScroll" }, true },
        { "not reading: nothing", false, false, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        QTest::mouseClick(container->ttsButton, Qt::LeftButton);
        auto& speech = *page->speech;
        // The speech object belongs to the page, which all three cases share, so its state is set
        // in full each time. This is done after read-aloud is switched on and the calls are
        // cleared last, so the list holds what the drag caused.
        speech.speaking = c.speaking;
        speech.paused = c.paused;
        speech.autoScroll = true;
        speech.calls.clear();
        page->dragBeganEvents.onNext(QPoint(10, 10));
        EXPECT_EQ(speech.calls, c.calls);
        // Each case starts with the page following the speech. Just the drag during running speech
        // ends that; a paused reading is stopped and following is on again.
        EXPECT_EQ(speech.autoScroll, c.following);
        // Re-Center shows while the page is left where the user put it.
        EXPECT_EQ(container->recenterButton->isVisible(), !c.following);
        coordinator.reset();
    }
}

TEST_F(BookContainerTest, DraggingAContinuousPageShowsItsPageInTheToast)
{
    open();
    page->continuous = true;
    page->dragBeganEvents.onNext(QPoint(10, 10));
    // The toast takes a drag in progress and a scroll report on a continuous page: the drag comes
    // first, the report supplies the label, and the end of the drag hides the toast.
    page->scrollEvents.onNext(labelLocation(3));
    EXPECT_TRUE(container->toastTextField->isVisible());
    EXPECT_EQ(container->toastTextField->text(), QStringLiteral("Page ") + labelText(3));
    page->dragEndedEvents.onNext({ QPoint(10, 40), QSize(800, 600) });
    EXPECT_FALSE(container->toastTextField->isVisible());

    // Paged books show no toast.
    page->continuous = false;
    page->dragBeganEvents.onNext(QPoint(10, 10));
    page->scrollEvents.onNext(labelLocation(4));
    EXPECT_FALSE(container->toastTextField->isVisible());
}

// Content controls call for the "Aa" tip, a book of kind 0 without them gets the one about
// continuous scrolling, and a book with neither gets no tip. Each tip has its own flag in the
// book's stored state.
TEST_F(BookContainerTest, EachTipIsShownOncePerBook)
{
    struct Case {
        bool contentControls;
        int kind;
        QString flag;
        QString emphasis;
    };
    const Case cases[] = {
        { true, 1, BookContainerViewController::seenContentControlsKey, "Aa" },
        { false, 0, BookContainerViewController::hasSeenContinuousScrollingKey, "New!" },
        { false, 1, QString(), QString() },
    };
    // The child is named after the book's identifier, which makes the flags count per book. The
    // test must use the very same name to reach the state the container reads and writes.
    const auto state = userEntity->getOrCreateChild(
        QStringLiteral("BookStateEntity_") + book->metadata()->getBookIdentifier());
    for (const auto& c : cases) {
        // Both flags are cleared for each case, as the storage outlives the tabs and a tip seen
        // earlier would otherwise stay away.
        for (const auto& key : { BookContainerViewController::seenContentControlsKey,
                 BookContainerViewController::hasSeenContinuousScrollingKey })
            state->removeAttribute(key);
        // A new page drops the controls that an earlier case gave to the old one. Without it the
        // second case would still get the "Aa" tip.
        page = std::make_shared<ScriptedPageView>();
        if (c.contentControls)
            page->controls = std::make_unique<FakeContentControls>();
        book->kind = c.kind;
        open();
        auto* tip = container->instructionPopup();
        EXPECT_EQ(tip != nullptr, !c.flag.isEmpty()) << c.kind;
        if (tip) {
            EXPECT_EQ(tip->title(), "View Options");
            // The flag is set while the tip is still up, so a tip counts as seen once it is shown,
            // not once it is closed.
            EXPECT_TRUE(state->getBool(c.flag));
            const QString shown = container->infoPopupVC()->label()->text();
            EXPECT_TRUE(shown.contains("font-weight:600") && shown.contains(c.emphasis))
                << shown.toStdString();
            // The whole tip shows: the label is as tall as its text needs.
            QLabel* label = container->infoPopupVC()->label();
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.kind;
        }
        // The same book opened again shows no tip.
        coordinator.reset();
        window.reset();
        // Page, book and storage are the same as before, so the stored flag alone keeps the tip
        // away this time.
        open();
        EXPECT_FALSE(container->instructionPopup());
        coordinator.reset();
        window.reset();
    }
}

TEST_F(BookContainerTest, TheTipLetsTheKeysAndTheFirstClickThrough)
{
    page->controls = std::make_unique<FakeContentControls>();
    open();
    // Key events sent to a window go to its focus widget, so the window must be active and the
    // container's view must have the focus before the key is sent.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    container->view()->setFocus(Qt::OtherFocusReason);
    auto* tip = container->instructionPopup();
    ASSERT_TRUE(tip && tip->popover() && tip->popover()->isShown());
    // Nothing grabs the keyboard or the mouse, and the window keeps the focus.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    EXPECT_TRUE(tip->popover()->frameView()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // A key sent to the window, as the desktop sends it, turns the page and
    // closes the tip.
    page->calls.clear();
    // The key goes to the window handle and not to a widget. Sent straight to the view, it would
    // arrive there even if the tip held the keyboard, and the test would prove nothing.
    QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(page->calls.count("nextPage"), 1) << page->calls.join(", ").toStdString();
    // The tip may close a little after the key is handled, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !tip->popover()->isShown(); }));
}

// Another tab brought to the front takes this tab's tip with it: it does not
// stay over the other book's page.
TEST_F(BookContainerTest, TheTipGoesWithItsTab)
{
    page->controls = std::make_unique<FakeContentControls>();
    // Read by open(), so it has to be set first.
    inTabStack = true;
    open();
    auto* tip = container->instructionPopup();
    ASSERT_TRUE(tip && tip->popover() && tip->popover()->isShown());
    // Brings the empty widget to the front, which hides the book's view without closing its tab.
    tabStack->setCurrentIndex(1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !tip->popover()->isShown(); }));
    // Back in front, the tip once seen does not come again.
    tabStack->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_FALSE(tip->popover()->isShown());
}

TEST_F(BookContainerTest, TheFirstClickOnAaWithTheTipUpOpensTheOptions)
{
    page->controls = std::make_unique<FakeContentControls>();
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(container->instructionPopup() && container->instructionPopup()->popover()->isShown());
    QString title;
    // The options popup runs modally inside the click below, so the timer that reads its title and
    // closes it is queued beforehand. If the tip swallows the click, there is no popup when the
    // timer fires and the title stays empty.
    QTimer::singleShot(0, [&] {
        if (auto* popup = coordinator->currentPopup()) {
            title = popup->title();
            popup->close();
        }
    });
    QAbstractButton* aa = container->fontControlButton;
    ASSERT_TRUE(aa);
    QTest::mouseClick(aa, Qt::LeftButton, Qt::NoModifier, aa->rect().center());
    EXPECT_FALSE(title.isEmpty()) << "the click reached the button";
}

TEST_F(BookContainerTest, ThePageFieldShowsExactlyForBooksWithPageLabels)
{
    for (const bool labels : { true, false }) {
        // The book and its view model are replaced together, before open(): the view model is made
        // from the book, and the old one would still lead to the book with the other labels.
        book = std::make_shared<RecordingBook>(openBook(labels));
        bookViewModel = library::BookViewModel::make(
            book, nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        open();
        EXPECT_EQ(container->pageLabel->isVisible(), labels) << labels;
        // Collapsing and opening the bar again keeps the rule.
        QTest::mouseClick(container->navbarButton, Qt::LeftButton);
        // A collapsed bar hides the field for both books. The check after the next click matters
        // more: opening the bar must not simply show everything, or the field would appear for a
        // book without labels.
        EXPECT_FALSE(container->pageLabel->isVisible());
        QTest::mouseClick(container->navbarButton, Qt::LeftButton);
        EXPECT_EQ(container->pageLabel->isVisible(), labels) << labels;
        coordinator.reset();
        window.reset();
    }
}

TEST_F(BookContainerTest, TheGoMenuNamesTheJumpsWithTheirPages)
{
    open();
    // The title is optional and has no value until there is somewhere to jump back to, so it must
    // be tested before it is read.
    EXPECT_FALSE(coordinator->menuState().jumpBackTitle);
    page->backList = { labelLocation(1) };
    page->navigateAndReport(labelLocation(4));
    ASSERT_TRUE(container->jumpBackButton->isVisible());
    const auto title = coordinator->menuState().jumpBackTitle;
    ASSERT_TRUE(title);
    EXPECT_EQ(*title, "Jump to: " + container->jumpBackButton->text());
    // Without this check a button with no text would pass too, as the title would then be just
    // "Jump to: " on both sides.
    EXPECT_FALSE(container->jumpBackButton->text().isEmpty());
    EXPECT_FALSE(coordinator->menuState().jumpForwardTitle);
}

TEST_F(BookContainerTest, TheNavigationBarFoldsOverAFifthOfASecond)
{
    // Made before open(), so the tab is built and the bar is animated with the virtual clock
    // already in place.
    VirtualTime time;
    open();
    QWidget* bar = container->bottomNavBar;
    const int opened = bar->height();
    // Each call moves the clock on from where the last one left it, so the times add up: 100, 150
    // and 100 after the first click look at the bar at 100, 250 and 350 milliseconds.
    const auto heightAfter = [&](int milliseconds) {
        time.clock.advanceBy(milliseconds);
        QApplication::processEvents();
        return bar->height();
    };
    QTest::mouseClick(container->navbarButton, Qt::LeftButton);
    EXPECT_FALSE(container->isNavigationBarOpen());
    // At 100 of 200 milliseconds the bar is under way, lower than when open. At 250 the fold is
    // over, so the next height must be lower still.
    const int halfway = heightAfter(100);
    EXPECT_LT(halfway, opened);
    const int collapsed = heightAfter(150);
    EXPECT_LT(collapsed, halfway);
    EXPECT_EQ(heightAfter(100), collapsed) << "the bar stays where the animation ended";
    // And back.
    QTest::mouseClick(container->navbarButton, Qt::LeftButton);
    const int opening = heightAfter(100);
    EXPECT_GT(opening, collapsed);
    // Halfway back the bar lies strictly between the two ends, so it grows gradually instead of
    // jumping open. At 250 milliseconds it has exactly its first height again.
    EXPECT_LT(opening, opened);
    EXPECT_EQ(heightAfter(150), opened);
}
