#include "reader/figures/model/FigureTestBooks.h"
#include "reader/flashcards/FlashcardsTestSupport.h"

#include "engine/pageview/ViewerBookViewController.h"
#include "engine/study/KRFlashcards.h"
#include "reader/figures/FigureContextMenuCoordinator.h"
#include "reader/flashcards/FlashcardFigurePickerViewController.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "shell/adapters/StudyProtocols.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace reader;
using namespace readertest;
using namespace flashcards;

namespace {

using flashcardstest::waitUntil;
using testsupport::contrast;
using testsupport::groundOf;
using testsupport::inkOf;
using testsupport::luminance;

// A reader tab over a generated book with figures in four chapters (the
// preface, chapter 1 with two, chapter 2 with none, chapter 3 with one),
// whose identifier has a deck in the fixture account.
class FigurePickerTest : public flashcardstest::FlashcardsTab {
protected:
    void SetUp() override
    {
        FlashcardsTab::SetUp();
        auto spec = figurestest::figureBook();
        spec.isbn = servicetest::kBookA;
        book = figurestest::writeAndOpen(spec, QStringLiteral("figure-picker"));
        ASSERT_TRUE(book);
        book->waitForIndex();
        openTab(KRBookAdapter::wrap(book), true);
    }

    void openPanel()
    {
        FlashcardsTab::openPanel();
        ASSERT_TRUE(waitUntil([&] { return !panel->decks().empty(); }));
        ASSERT_TRUE(waitUntil([&] { return panel->figures().size() == 3u; }));
    }

    // Opens the fixture deck by a click on its tile and starts a new card
    // with the header's add button.
    FlashcardViewController* newCardEditor()
    {
        openPanel();
        if (!panel)
            return nullptr;
        auto* tile = panel->tileFor("deck-1");
        EXPECT_TRUE(tile);
        if (!tile)
            return nullptr;
        QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        EXPECT_TRUE(waitUntil([&] {
            return panel->panelViewController()->visiblePage() == panel->cardPage()
                && !panel->panelViewController()->isAnimating()
                && panel->cardsHeader()->addCardButton->isEnabled();
        }));
        QTest::mouseClick(panel->cardsHeader()->addCardButton, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return panel->newCardView() && panel->newCardView()->isEditing(); }));
        return panel->newCardView();
    }

    // Clicks the button that opens the picker; `inside` runs while the modal
    // picker is up, once its thumbnails have loaded. The picker is closed
    // afterwards if `inside` left it open. The picker's loop itself delivers
    // the thumbnails: a timer looks at them, and nothing waits inside it.
    void withPicker(
        QAbstractButton* opener, const std::function<void(FlashcardFigurePickerViewController*)>& inside)
    {
        bool ran = false;
        QElapsedTimer waited;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* picker = panel->pickerViewController();
            const bool loaded = picker && allThumbnailsLoaded(picker);
            if (!loaded && waited.elapsed() < 10000)
                return;
            poll.stop();
            ran = true;
            if (loaded)
                inside(picker);
            else
                ADD_FAILURE() << "the thumbnails never loaded";
            if (panel->currentPopup() && panel->currentPopup()->window()
                && panel->currentPopup()->window()->isVisible())
                panel->currentPopup()->close();
        });
        waited.start();
        poll.start();
        QTest::mouseClick(opener, Qt::LeftButton);
        poll.stop();
        EXPECT_TRUE(ran) << "the picker's window is modal: the click returns once it closed";
    }

    static bool allThumbnailsLoaded(FlashcardFigurePickerViewController* picker)
    {
        for (int s = 0; s < picker->numberOfSections(); ++s)
            for (int i = 0; i < picker->numberOfItems(s); ++i) {
                auto* tile = picker->tileAt({ s, i });
                if (!tile || tile->loadedImage.isNull())
                    return false;
            }
        return true;
    }

    static std::vector<toolkit::IndexPath> ticked(FlashcardFigurePickerViewController* picker)
    {
        std::vector<toolkit::IndexPath> shown;
        for (int s = 0; s < picker->numberOfSections(); ++s)
            for (int i = 0; i < picker->numberOfItems(s); ++i)
                if (!picker->tileAt({ s, i })->checkmarkImageView->isHidden())
                    shown.push_back({ s, i });
        return shown;
    }

    static QWidget* button(FlashcardFigurePickerViewController* picker, int section, int item)
    {
        return picker->tileAt({ section, item })->figureButton;
    }

    std::shared_ptr<KRBook> book;
};

TEST_F(FigurePickerTest, AFigureTickedInThePickerGoesOnTheCardAndIsStoredWithItsCaption)
{
    auto* editor = newCardEditor();
    ASSERT_TRUE(editor);
    // The book has figures: both text sides offer the button, until a side
    // holds text.
    EXPECT_TRUE(editor->frontTextInsertFigure->isVisibleTo(editor->view()));
    EXPECT_TRUE(editor->backTextInsertFigure->isVisibleTo(editor->view()));
    QTest::keyClicks(editor->frontTextView, "x");
    EXPECT_FALSE(editor->frontTextInsertFigure->isEnabled());
    QTest::keyClick(editor->frontTextView, Qt::Key_Backspace);
    EXPECT_TRUE(editor->frontTextInsertFigure->isEnabled());

    withPicker(editor->frontTextInsertFigure, [&](FlashcardFigurePickerViewController* picker) {
        auto* popup = panel->currentPopup();
        ASSERT_TRUE(popup && popup->window());
        auto* pickerWindow = popup->window();
        EXPECT_TRUE(pickerWindow->isVisible());
        EXPECT_EQ(pickerWindow->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(popup->title(), "Select a Figure");
        EXPECT_GE(pickerWindow->width(), 300);
        EXPECT_GE(pickerWindow->height(), 300);
        EXPECT_EQ(pickerWindow->height(), picker->view()->height() + 23);
        // Asked for right of the side panel (the screen may push it back
        // inside).
        QWidget* side = panel->panelViewController()->view();
        ASSERT_TRUE(popup->initialFrame());
        EXPECT_EQ(popup->initialFrame()->origin.x, side->mapToGlobal(QPoint(side->width(), 0)).x() + 10);

        // The chapters with figures, each under its title.
        ASSERT_EQ(picker->numberOfSections(), 3);
        EXPECT_EQ(picker->headerAt(0)->sectionTitle->text(), "Preface");
        EXPECT_EQ(picker->headerAt(1)->sectionTitle->text(), "Chapter 1");
        EXPECT_EQ(picker->headerAt(2)->sectionTitle->text(), "Chapter 3");
        EXPECT_EQ(picker->numberOfItems(1), 2);
        EXPECT_EQ(picker->tileAt({ 1, 0 })->view()->size(), QSize(84, 84));
        EXPECT_EQ(
            picker->tileAt({ 1, 1 })->view()->x() - picker->tileAt({ 1, 0 })->view()->geometry().right() - 1,
            20);
        testsupport::saveScreenshot(pickerWindow, "flashcards-picker");

        // Nothing ticked: the picker says so and stays open.
        EXPECT_TRUE(picker->errorLabel->isHidden());
        QTest::mouseClick(picker->addButton, Qt::LeftButton);
        EXPECT_TRUE(picker->errorLabel->isVisible());
        EXPECT_EQ(picker->errorLabel->text(), "Please select a figure");
        EXPECT_TRUE(pickerWindow->isVisible());

        // One tick at a time; ticking hides the message.
        QTest::mouseClick(button(picker, 0, 0), Qt::LeftButton);
        EXPECT_TRUE(picker->errorLabel->isHidden());
        QTest::mouseClick(button(picker, 1, 0), Qt::LeftButton);
        ASSERT_EQ(ticked(picker), (std::vector<toolkit::IndexPath> { { 1, 0 } }));
        EXPECT_EQ(
            picker->tileAt({ 1, 0 })->figureButton->toolTip(), "Figure: Figure 1.1 Cell wall, selected");
        EXPECT_EQ(
            picker->tileAt({ 0, 0 })->figureButton->toolTip(), "Figure: Figure 0.1 Opening, not selected");
        QTest::mouseClick(picker->addButton, Qt::LeftButton);
        EXPECT_FALSE(pickerWindow->isVisible());
    });

    // The front shows the figure; the back stays a text side.
    EXPECT_TRUE(editor->isEditing());
    ASSERT_TRUE(editor->frontCardData->figureViewModel);
    EXPECT_FALSE(editor->frontCardData->isText);
    EXPECT_TRUE(editor->frontTextImageView->isVisibleTo(editor->view()));
    EXPECT_FALSE(editor->frontTextImageView->pixmap().isNull());
    EXPECT_TRUE(editor->backCardData->isText);
    const QString path = editor->frontCardData->figureViewModel->imageDataPath();
    EXPECT_FALSE(path.isEmpty());
    QTest::keyClicks(editor->backTextView, "A plant cell's wall");
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return stored("deck-1").cards.size() == 2u; }));
    const auto card = stored("deck-1").cards[0];
    EXPECT_EQ(card.front.kind(), 1);
    EXPECT_EQ(card.front.value(), path);
    const std::map<int, QString> metadata { { 0, "A green wall" }, { 1, "Figure 1.1 Cell wall" },
        { 2, "The membrane around a plant cell." } };
    EXPECT_EQ(card.front.metadata(), metadata);
    EXPECT_EQ(card.back.kind(), 0);
    EXPECT_EQ(card.back.value(), "A plant cell's wall");
}

TEST_F(FigurePickerTest, TheKeyboardWalksTheFiguresByChapterAndReturnAddsTheFocusedOne)
{
    auto* editor = newCardEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->frontTextView, "Which wall?");
    withPicker(editor->backTextInsertFigure, [&](FlashcardFigurePickerViewController* picker) {
        // Tab into the grid focuses its first figure.
        EXPECT_TRUE(picker->onNext());
        ASSERT_EQ(picker->focussedIndexPath, (toolkit::IndexPath { 0, 0 }));
        EXPECT_TRUE(button(picker, 0, 0)->hasFocus());
        struct Step {
            int key;
            toolkit::IndexPath after;
        };
        // Right, Tab and Shift-Tab move figure by figure across chapters;
        // Up and Down by chapter, staying put at the ends.
        const std::vector<Step> steps { { Qt::Key_Tab, { 1, 0 } }, { Qt::Key_Right, { 1, 1 } },
            { Qt::Key_Down, { 2, 0 } }, { Qt::Key_Down, { 2, 0 } }, { Qt::Key_Up, { 1, 0 } },
            { Qt::Key_Up, { 0, 0 } }, { Qt::Key_Up, { 0, 0 } }, { Qt::Key_Right, { 1, 0 } },
            { Qt::Key_Backtab, { 0, 0 } }, { Qt::Key_Left, { 0, 0 } } };
        for (const auto& step : steps) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            QTest::keyClick(
                focused, Qt::Key(step.key), step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(picker->focussedIndexPath, step.after) << "after key " << step.key;
            EXPECT_TRUE(button(picker, step.after.section, step.after.item)->hasFocus())
                << "after key " << step.key;
        }
        // From the book's last figure Tab leaves the grid.
        QTest::keyClick(button(picker, 0, 0), Qt::Key_Down);
        QTest::keyClick(button(picker, 1, 0), Qt::Key_Down);
        ASSERT_TRUE(button(picker, 2, 0)->hasFocus());
        QTest::keyClick(button(picker, 2, 0), Qt::Key_Tab);
        EXPECT_FALSE(button(picker, 2, 0)->hasFocus()) << "the key passes on to the next control";
        // Return on a focused thumbnail ticks it and adds it at once.
        button(picker, 1, 1)->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(picker->focussedIndexPath, (toolkit::IndexPath { 1, 1 }));
        QTest::keyClick(button(picker, 1, 1), Qt::Key_Return);
        EXPECT_FALSE(panel->currentPopup()->window()->isVisible());
    });
    EXPECT_TRUE(editor->frontCardData->isText);
    EXPECT_EQ(editor->frontCardData->text, "Which wall?");
    ASSERT_TRUE(editor->backCardData->figureViewModel);
    EXPECT_EQ(editor->backCardData->figureViewModel->captionTitle(), "Figure 1.2 Mitosis");
    EXPECT_EQ(editor->backCardData->altText, "Two daughter cells");
}

TEST_F(FigurePickerTest, EachShowingStartsWithoutATickAndCancelAddsNothing)
{
    auto* editor = newCardEditor();
    ASSERT_TRUE(editor);
    withPicker(editor->frontTextInsertFigure, [&](FlashcardFigurePickerViewController* picker) {
        QTest::mouseClick(button(picker, 2, 0), Qt::LeftButton);
        EXPECT_EQ(ticked(picker).size(), 1u);
        QTest::mouseClick(picker->cancelButton, Qt::LeftButton);
        EXPECT_FALSE(panel->currentPopup()->window()->isVisible());
    });
    EXPECT_TRUE(editor->frontCardData->isText);
    EXPECT_FALSE(editor->frontCardData->figureViewModel);
    withPicker(editor->frontTextInsertFigure, [&](FlashcardFigurePickerViewController* picker) {
        EXPECT_TRUE(ticked(picker).empty());
        EXPECT_FALSE(picker->selectedIndexPath);
        EXPECT_FALSE(picker->focussedIndexPath);
        EXPECT_TRUE(picker->errorLabel->isHidden());
        QTest::mouseClick(picker->addButton, Qt::LeftButton);
        EXPECT_TRUE(picker->errorLabel->isVisible()) << "the earlier tick is gone";
    });
    EXPECT_FALSE(editor->frontCardData->figureViewModel);
}

TEST_F(FigurePickerTest, ThePickerOpensAtTheChapterThatHoldsTheReadersLocation)
{
    openPanel();
    const auto& chapters = panel->figures();
    ASSERT_EQ(chapters.size(), 3u);
    const auto chapterOne = chapters[1].tocItem->location();
    const auto chapterThree = chapters[2].tocItem->location();
    ASSERT_TRUE(chapterOne && chapterThree);
    const auto figureInOne = chapters[1].figures[1]->bookLocation();
    ASSERT_TRUE(figureInOne);
    struct Case {
        const char* name;
        std::optional<KRBookLocation> location;
        std::optional<int> target;
    };
    const std::vector<Case> cases { { "no location", std::nullopt, std::nullopt },
        { "the book's start", KRBookLocation(0, 0), 0 }, { "a chapter's start", *chapterOne, 1 },
        { "inside a chapter", *figureInOne, 1 }, { "the last chapter", *chapterThree, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ(FlashcardFigurePickerViewController::targetChapter(chapters, c.location), c.target)
            << c.name;
    EXPECT_EQ(FlashcardFigurePickerViewController::targetChapter({}, *chapterOne), std::nullopt);
}

TEST_F(FigurePickerTest, AFocusedCardLiftsItsShadowFromTwoToEightOverThreeTenthsOfASecond)
{
    openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    ASSERT_TRUE(waitUntil([&] {
        return !(panel->cardStack()->krStack()->itemCount() == 0)
            && !panel->panelViewController()->isAnimating();
    }));
    auto* card = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
    ASSERT_TRUE(card);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card->innerView->graphicsEffect());
    ASSERT_TRUE(shadow);
    ASSERT_EQ(shadow->blurRadius(), 2);
    // At rest the tile draws the thin shadow itself: the blur, which runs
    // again on every paint of a scroll, is off.
    EXPECT_FALSE(shadow->isEnabled());
    {
        QWidget* tile = card->view();
        const QImage drawn = tile->grab().toImage();
        const QRect body = card->innerView->geometry();
        const QPoint besideBody(body.center().x(), body.bottom() + 2);
        const QPoint farFromBody(body.center().x(), std::min(drawn.height() - 1, body.bottom() + 5));
        EXPECT_LT(qGray(drawn.pixel(besideBody)), qGray(drawn.pixel(farFromBody)))
            << "no shadow drawn along the resting card";
    }
    VirtualTime time;
    card->innerView->setFocus(Qt::TabFocusReason);
    time.clock.advanceBy(150);
    EXPECT_GT(shadow->blurRadius(), 3);
    EXPECT_LT(shadow->blurRadius(), 7);
    EXPECT_TRUE(shadow->isEnabled()) << "a lifting card's shadow is blurred";
    time.clock.advanceBy(200);
    EXPECT_EQ(shadow->blurRadius(), 8);
    EXPECT_FALSE(card->deleteButton->icon().isNull()) << "the lifted card shows its buttons";
    card->innerView->clearFocus();
    time.clock.advanceBy(350);
    EXPECT_EQ(shadow->blurRadius(), 2);
    EXPECT_FALSE(shadow->isEnabled());
    // Editing keeps the card flat at once.
    card->innerView->setFocus(Qt::TabFocusReason);
    time.clock.advanceBy(100);
    QTest::mouseClick(card->editButton, Qt::LeftButton);
    ASSERT_TRUE(card->isEditing());
    EXPECT_EQ(shadow->blurRadius(), 2);
    time.clock.advanceBy(400);
    EXPECT_EQ(shadow->blurRadius(), 2);
}

TEST_F(FigurePickerTest, TheFirstHighlightPopoverListsTheDecksThatLoadWhileItIsUp)
{
    // The panel has never been opened: its decks load only now.
    auto* page = dynamic_cast<ViewerBookViewController*>(coordinator->bookVC().get());
    ASSERT_TRUE(page);
    const auto location = page->currentLocation();
    ASSERT_TRUE(location);
    const auto word
        = page->rectForRange(KRBookTextRange(KRBookLocation(location->spineIndex(), location->offset() + 1),
            KRBookLocation(location->spineIndex(), location->offset() + 2)));
    ASSERT_TRUE(word);
    auto* canvas = page->view()->findChild<QWidget*>(QStringLiteral("pageDocument"));
    ASSERT_TRUE(canvas);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, word->center());
    auto* popover = coordinator->highlightViewController();
    ASSERT_TRUE(waitUntil([&] { return popover && popover->highlightPopupShowing(); }));
    EXPECT_TRUE(waitUntil([&] { return popover->decks() == QStringList { "Terms" }; }))
        << "the decks reach the popover that is up";
    // The chooser offers the deck, not the "new deck" button.
    QTest::mouseClick(popover->createFlashcardButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return popover->flashcardChooser() != nullptr; }));
    EXPECT_EQ(popover->flashcardMenuVC()->view()->window(), popover->flashcardChooser());
    bool listed = false;
    for (auto* label : popover->flashcardMenuVC()->view()->findChildren<QLabel*>())
        listed = listed || label->text() == "Terms";
    for (auto* button : popover->flashcardMenuVC()->view()->findChildren<QAbstractButton*>())
        listed = listed || button->text() == "Terms";
    EXPECT_TRUE(listed) << "the chooser lists the deck";
    popover->closePopup();
}

// Where the page view says the clicked image is.
class ClickedImage : public KRPopupMenuLocation {
public:
    explicit ClickedImage(QWidget* view)
        : view_(view)
    {
    }
    QRect rect() const override { return QRect(300, 200, 200, 120); }
    QWidget* view() const override { return view_; }
    bool mayMove() const override { return false; }
    void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate>) override { }
    void release() override { }

private:
    QPointer<QWidget> view_;
};

TEST_F(FigurePickerTest, TheFigureMenuListsTheBooksDecksBeforeTheFlashcardsPanelOpens)
{
    // The panel has never been opened: the decks load with the book.
    ASSERT_TRUE(waitUntil([&] { return !coordinator->decks().empty(); }))
        << "the book's decks load as it opens";
    KRImageSelectedEvent event;
    event.location = book->figures().getBookLocation(book->figures().tokens()[0]).value_or(KRBookLocation());
    event.imagePath = book->figures().getImageDataPath(book->figures().tokens()[0]);
    event.menuLocation = std::make_shared<ClickedImage>(window.get());
    coordinator->handleImageSelected(event);
    auto menu = coordinator->figureMenu();
    ASSERT_TRUE(waitUntil([&] { return menu->panelViewController()->view()->isVisible(); }));
    ASSERT_TRUE(menu->addToFlashcardRow());
    QTest::mouseClick(menu->addToFlashcardRow()->theView(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return menu->panelViewController()->panelStack().count() == 2; }));
    ASSERT_EQ(menu->deckRows().size(), 1u);
    EXPECT_EQ(menu->deckRows()[0]->theButton()->text(), QStringLiteral("Terms"))
        << "the deck page lists the book's deck, not the hint to make one";
    menu->close();
}

struct MenuMode {
    const char* name;
    toolkit::Theme theme;
};

class FigureMenuModeTest : public FigurePickerTest, public ::testing::WithParamInterface<MenuMode> {
protected:
    // Clicks the book's first figure, then "Add to Flashcard".
    std::shared_ptr<figures::FigureContextMenuCoordinator> showDeckPage()
    {
        KRImageSelectedEvent event;
        event.location
            = book->figures().getBookLocation(book->figures().tokens()[0]).value_or(KRBookLocation());
        event.imagePath = book->figures().getImageDataPath(book->figures().tokens()[0]);
        event.menuLocation = std::make_shared<ClickedImage>(window.get());
        coordinator->handleImageSelected(event);
        auto menu = coordinator->figureMenu();
        EXPECT_TRUE(waitUntil([&] { return menu->panelViewController()->view()->isVisible(); }));
        if (!menu->addToFlashcardRow())
            return nullptr;
        QTest::mouseClick(menu->addToFlashcardRow()->theView(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] {
            return menu->panelViewController()->panelStack().count() == 2 && menu->deckHeader()
                && menu->deckHeader()->headerLabel()->isVisible();
        }));
        return menu;
    }
};

// The deck page's title reads whole on the page's ground in either mode.
TEST_P(FigureMenuModeTest, TheDeckPagesTitleReadsWholeOnItsGround)
{
    auto* theme = toolkit::ThemeScope::of(coordinator->tabContents()->panelSide());
    ASSERT_TRUE(theme);
    theme->setTheme(GetParam().theme);
    QApplication::processEvents();
    auto menu = showDeckPage();
    ASSERT_TRUE(menu && menu->deckHeader());
    QLabel* title = menu->deckHeader()->headerLabel();
    QApplication::processEvents();
    QWidget* root = menu->panelViewController()->view();
    const QImage area = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground = groundOf(area);
    const QColor ink = inkOf(area, ground);
    EXPECT_GE(contrast(ink, ground), 4.5)
        << GetParam().name << ": " << ink.name().toStdString() << " on " << ground.name().toStdString();
    EXPECT_EQ(luminance(ground) < 0.2, GetParam().theme == toolkit::Theme::Night)
        << GetParam().name << ": the page's ground " << ground.name().toStdString();
    EXPECT_EQ(title->text(), QStringLiteral("Add to Flashcard"));
    EXPECT_EQ(menu->deckHeader()->view()->size(), QSize(252, 46)) << "the header row";
    EXPECT_LE(title->fontMetrics().horizontalAdvance(QStringLiteral("Add to Flashcard")),
        title->contentsRect().width())
        << "the title shows whole";
    testsupport::saveScreenshot(root->window(), QStringLiteral("figure-menu-decks-") + GetParam().name);
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(Modes, FigureMenuModeTest,
    ::testing::Values(MenuMode { "Day", toolkit::Theme::Day }, MenuMode { "Night", toolkit::Theme::Night }),
    [](const ::testing::TestParamInfo<MenuMode>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A stored card whose front is a page image of the book shows that picture,
// also when the deck is loaded again while the picture still loads.
TEST_F(FigurePickerTest, AStoredImageCardShowsItsPictureThoughTheDeckReloadsWhileItLoads)
{
    bool added = false;
    auto subscription
        = session.session->currentUser()
              ->getFlashcards()
              ->addCard(QStringLiteral("deck-1"),
                  KRFlashcardContentRecord(1, QStringLiteral("OEBPS/images/fig-1-1.png"),
                      { { 0, QStringLiteral("A cell wall") }, { 1, QString() }, { 2, QString() } }),
                  KRFlashcardContentRecord(0, QStringLiteral("Cell wall")))
              .subscribe([&](const KRFlashcardCardRecord&) { added = true; });
    ASSERT_TRUE(waitUntil([&] { return added; }));
    openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    ASSERT_TRUE(
        waitUntil([&] { return panel->openedDeck() && panel->cardStack()->krStack()->itemCount() == 2u; }));
    // Loaded again at once: each card view is configured anew.
    panel->openedDeck()->loadCards();
    panel->openedDeck()->loadCards();
    const QImage placeholder = placeholderPicture();
    FlashcardViewController* card = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        const auto& stack = panel->cardStack()->krStack();
        for (std::size_t i = 0; i < stack->itemCount(); ++i)
            if (auto* view = qobject_cast<FlashcardViewController*>(stack->viewControllerAt(i)))
                if (!view->frontCardData->isText)
                    card = view;
        return card && card->frontCardData->image && !card->frontCardData->image->isNull()
            && *card->frontCardData->image != placeholder;
    })) << "the picture never replaced the placeholder";
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->viewOnlyImageView->pixmap().isNull());
    subscription.dispose();
}

} // namespace

namespace {

struct PickerMode {
    const char* name;
    toolkit::Theme theme;
    bool dark;
};

class FigurePickerModeTest : public FigurePickerTest, public ::testing::WithParamInterface<PickerMode> { };

} // namespace

// The picker is drawn in the reading mode of the flashcards panel: its band,
// chapter headers, tip and tiles. "Add to Card" keeps its brand colours
// (white on the brand's colour) and "Cancel" its black on white in every mode.
TEST_P(FigurePickerModeTest, ThePickerIsDrawnInTheReadingModeOfThePanel)
{
    auto* editor = newCardEditor();
    ASSERT_TRUE(editor);
    auto* theme = toolkit::ThemeScope::of(coordinator->tabContents()->panelSide());
    ASSERT_TRUE(theme);
    theme->setTheme(GetParam().theme);
    QApplication::processEvents();
    withPicker(editor->frontTextInsertFigure, [&](FlashcardFigurePickerViewController* picker) {
        QApplication::processEvents();
        QWidget* root = picker->view();
        const QImage shot = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto area
            = [&](QWidget* w) { return shot.copy(QRect(w->mapTo(root, QPoint(0, 0)), w->size())); };
        const QColor band = shot.pixelColor(4, root->height() / 2);
        EXPECT_EQ(luminance(band) < 0.2, GetParam().dark) << "the band " << band.name().toStdString();
        std::vector<QWidget*> texts { picker->tipLabel };
        for (int s = 0; s < picker->numberOfSections(); ++s)
            if (auto* header = picker->headerAt(s); header && header->isVisible())
                texts.push_back(header->sectionTitle);
        for (QWidget* text : texts) {
            const QImage image = area(text);
            const QColor ground = groundOf(image);
            const QColor ink = inkOf(image, ground);
            EXPECT_GE(contrast(ink, ground), 4.5)
                << GetParam().name << ", " << text->objectName().toStdString() << " "
                << qobject_cast<QLabel*>(text)->text().toStdString() << ": " << ink.name().toStdString()
                << " on " << ground.name().toStdString();
        }
        {
            // The tip's picture stands out from the band as a graphic must.
            const QImage icon = area(picker->tipImageView);
            const QColor ink = inkOf(icon, band);
            EXPECT_GE(contrast(ink, band), 3.0)
                << GetParam().name << ", the tip's picture: " << ink.name().toStdString() << " on "
                << band.name().toStdString();
        }
        auto* tile = picker->tileAt({ 0, 0 });
        ASSERT_TRUE(tile);
        const QColor tileGround = shot.pixelColor(tile->view()->mapTo(root, QPoint(3, 3)));
        EXPECT_EQ(luminance(tileGround) < 0.2, GetParam().dark)
            << "the tile " << tileGround.name().toStdString();
        // With nothing ticked "Add to Card" shows the error, readable on the
        // night band (by day the pure red of the design, 3.4:1 on the band).
        QTest::mouseClick(picker->addButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(picker->errorLabel->isVisible());
        const QImage error
            = root->grab(QRect(picker->errorLabel->mapTo(root, QPoint(0, 0)), picker->errorLabel->size()))
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
        const QColor errorInk = inkOf(error, groundOf(error));
        EXPECT_GE(contrast(errorInk, groundOf(error)), GetParam().dark ? 4.5 : 3.3)
            << GetParam().name << ": the error " << errorInk.name().toStdString() << " on "
            << groundOf(error).name().toStdString();
        testsupport::saveScreenshot(
            root, QStringLiteral("figure-picker-%1").arg(QLatin1String(GetParam().name)));
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, FigurePickerModeTest,
    ::testing::Values(PickerMode { "Day", toolkit::Theme::Day, false },
        PickerMode { "Night", toolkit::Theme::Night, true },
        PickerMode { "Sepia", toolkit::Theme::Sepia, false }),
    [](const ::testing::TestParamInfo<PickerMode>& info) { return std::string(info.param.name); });
