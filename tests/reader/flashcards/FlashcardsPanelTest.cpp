/*
 * Exercises the flashcards panel inside a reader tab, over a fixture account whose book has one
 * deck, "deck-1", titled "Terms", with a single card "Atom". Tests act through mouse clicks, keys
 * and focus, wait for the panel to catch up, and then check the widgets as well as what was
 * stored. Appearance is checked on grabbed images: colours, contrast and positions are read from
 * the drawn pixels in Night and Day. The clock and the text measure are replaced by test hooks
 * that stay in force until they are cleared, which is why TearDown() resets both.
 */
#include "reader/flashcards/FlashcardsTestSupport.h"

#include "engine/study/KRFlashcards.h"
#include "platform/Alert.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "shell/adapters/StudyProtocols.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

using namespace reader;
using namespace readertest;
using namespace flashcards;

using testsupport::contrast;
using testsupport::inkOf;
using testsupport::luminance;

namespace {

using flashcardstest::waitUntil;

// A reader tab over a generated book whose identifier has a deck in the
// fixture account, on a fixed clock.
class FlashcardsPanelTest : public flashcardstest::FlashcardsTab {
protected:
    void SetUp() override
    {
        // Set before the tab opens, so the sync time noted while loading is already 7 March 2021,
        // 16:05. The header's text in the first test depends on it.
        setFlashcardsClockForTesting([] { return QDateTime(QDate(2021, 3, 7), QTime(16, 5)); });
        FlashcardsTab::SetUp();
        openTab(openBook(true, servicetest::kBookA));
    }
    void TearDown() override
    {
        // The tab closes while the fixed clock is still in place; only then are the hooks cleared.
        // Clearing the text measure here also covers a test that stopped at a failed ASSERT before
        // its own reset.
        FlashcardsTab::TearDown();
        setFlashcardsClockForTesting({});
        FlashcardViewController::setTextMeasureForTesting({});
    }

    // Looks a label up by object name at any depth below root. A missing label and an empty one
    // both give an empty string, so compare the result with a text that is not empty.
    static QString text(QWidget* root, const char* name)
    {
        auto* label = root->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

TEST_F(FlashcardsPanelTest, TheDeckListShowsTheBooksDecksWithTheirCountsAndSyncTime)
{
    auto panel = openPanel();
    auto* side = coordinator->tabContents()->panelSide();
    EXPECT_TRUE(side->isVisible());
    ASSERT_EQ(panel->decks().size(), 1u);
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->view()->isVisible());
    EXPECT_EQ(tile->deckNameTextField->text(), "Terms");
    EXPECT_EQ(tile->numberOfCardsLabel->text(), "1 card");
    EXPECT_TRUE(tile->addCardsButton->isHidden());
    EXPECT_EQ(text(panel->decksHeader()->view(), "titleLabel"), "Flashcards");
    // 16:05 of the fixed clock, in month/day/year order and 12-hour form.
    EXPECT_EQ(text(panel->decksHeader()->view(), "lastSyncedLabel"), "Last synced 03/07/21 at 4:05 PM");
    EXPECT_TRUE(panel->decksHeader()->addDeckButton->isEnabled());
    QApplication::processEvents();
    // The stack gives the tile its height, and all of the tile fits in it.
    EXPECT_EQ(tile->view()->geometry(), QRect(0, 0, tile->view()->parentWidget()->width(), 158));
    EXPECT_TRUE(tile->view()->rect().contains(tile->innerView->geometry()));
    // Only direct children are compared, because a widget's geometry is relative to its own parent
    // and would be meaningless against innerView for anything deeper.
    for (QWidget* part : tile->innerView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden parts are left out, since a layout does not place them and their geometry may be
        // stale.
        if (part->isVisible()) {
            EXPECT_TRUE(tile->innerView->rect().contains(part->geometry()))
                << part->objectName().toStdString();
        }
    }
    testsupport::saveScreenshot(window.get(), "flashcards-decks");

    // Hover and keyboard focus show the tile's buttons.
    EXPECT_TRUE(tile->deleteButton->icon().isNull());
    QTest::mouseMove(tile->innerView, tile->innerView->rect().center());
    QApplication::processEvents();
    // Called directly as well, so the check does not hang on whether the simulated mouse move was
    // taken as a hover.
    tile->highlightDeck();
    EXPECT_FALSE(tile->deleteButton->icon().isNull());
    testsupport::saveScreenshot(window.get(), "flashcards-decks-hover");
    tile->unhighlightDeck();
    EXPECT_TRUE(tile->deleteButton->icon().isNull());
    tile->innerView->setFocus(Qt::TabFocusReason);
    // Keyboard focus alone must bring the icons back, after unhighlightDeck() has removed them.
    EXPECT_TRUE(waitUntil([&] { return !tile->editButton->icon().isNull(); }));
}

// A deck tile at rest draws its thin shadow itself; the blur, which runs
// again on every paint of a scroll of the deck list, runs only while the
// tile is lifted.
TEST_F(FlashcardsPanelTest, ADeckTileAtRestDrawsItsShadowAndBlursOnlyWhileLifted)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    // The effect is attached to the tile the whole time; what changes is whether it is enabled.
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(tile->innerView->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->blurRadius(), 2);
    EXPECT_FALSE(shadow->isEnabled()) << "the resting tile's shadow is not blurred";
    // Compares two pixels below the tile's body: one 2 px under its last row, where the thin
    // shadow falls, and one up to 5 px under it. The nearer must be darker. The second is clamped
    // to the image's last row because the view may end before that.
    const auto shadowDrawn = [&] {
        const QImage drawn = tile->view()->grab().toImage();
        const QRect body = tile->innerView->geometry();
        const QPoint besideBody(body.center().x(), body.bottom() + 2);
        const QPoint farFromBody(body.center().x(), std::min(drawn.height() - 1, body.bottom() + 5));
        return qGray(drawn.pixel(besideBody)) < qGray(drawn.pixel(farFromBody));
    };
    EXPECT_TRUE(shadowDrawn()) << "a shadow along the resting tile";
    tile->highlightDeck();
    // The radius moves from 2 to 8 over time, so the test waits for the end value before it looks
    // at the effect.
    EXPECT_TRUE(waitUntil([&] { return shadow->blurRadius() == 8; }));
    EXPECT_TRUE(shadow->isEnabled()) << "the lifted tile's shadow is blurred";
    tile->unhighlightDeck();
    EXPECT_TRUE(waitUntil([&] { return shadow->blurRadius() == 2; }));
    // Once the radius is back at 2 the effect has to be off again. Left on, it would blur the tile
    // on each later paint.
    EXPECT_FALSE(shadow->isEnabled());
    EXPECT_TRUE(shadowDrawn()) << "the thin shadow again once the tile is down";
}

// The deck list's header and tiles follow the side pane's theme.
TEST_F(FlashcardsPanelTest, InNightTheHeaderAndTheDeckTilesAreDarkWithLightText)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QWidget* side = coordinator->tabContents()->panelSide();
    // The theme is that of the side pane, not of the application, so setting it here reaches the
    // panel's header and tiles.
    auto* theme = toolkit::ThemeScope::of(side);
    ASSERT_TRUE(theme);
    QWidget* header = panel->decksHeader()->view();
    auto* title = header->findChild<QLabel*>(QStringLiteral("titleLabel"));
    auto* synced = header->findChild<QLabel*>(QStringLiteral("lastSyncedLabel"));
    ASSERT_TRUE(title && synced);

    // In Night the header and the tile lie on the night page's colour with
    // light, readable text; back in Day the tile is white and the texts dark
    // on their day grounds again.
    for (const toolkit::Theme mode : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = mode == toolkit::Theme::Night;
        theme->setTheme(mode);
        QApplication::processEvents();
        // One picture of the whole side pane serves all the checks of a round. The helpers below
        // map a widget's position into it, so header and tile are read from the same moment.
        const QImage image = side->grab().toImage();
        const auto at = [&](QWidget* w, QPoint p) { return image.pixelColor(w->mapTo(side, p)); };
        const auto area
            = [&](QWidget* w) { return image.copy(QRect(w->mapTo(side, QPoint(0, 0)), w->size())); };
        // A point 3 px in from the top right corner, away from the title and the sync text, so it
        // shows the bare ground.
        const QColor headerGround = at(header, QPoint(header->width() - 3, 3));
        const QColor tileGround = at(tile->innerView, QPoint(4, tile->innerView->height() / 2));
        if (night) {
            EXPECT_EQ(headerGround.name(), toolkit::nightPageColor().name());
            EXPECT_EQ(tileGround.name(), toolkit::nightPageColor().name());
        } else {
            EXPECT_GT(luminance(headerGround), 0.8);
            EXPECT_EQ(tileGround.name(), QColor(Qt::white).name());
        }
        // Pairs each text with the ground it is drawn on, because header and tile may differ in
        // Day.
        const std::pair<QWidget*, QColor> texts[] = { { title, headerGround }, { synced, headerGround },
            { tile->numberOfCardsLabel, tileGround }, { tile->deckNameTextField, tileGround } };
        for (const auto& [text, ground] : texts) {
            const QColor ink = inkOf(area(text), ground);
            // The ink must be lighter than its ground in Night and darker in Day; one comparison
            // with the flag covers both.
            EXPECT_EQ(luminance(ink) > luminance(ground), night) << text->objectName().toStdString();
            if (night) {
                // The 4.5 contrast is asked for in Night only. In Day the test is content with
                // dark text on a light ground.
                EXPECT_GE(contrast(ink, ground), 4.5) << text->objectName().toStdString();
            }
        }
    }
}

// A focused card shows its Delete and Edit icons, readable on the card's
// ground in Night and in Day.
TEST_F(FlashcardsPanelTest, AFocusedCardsDeleteAndEditIconsReadInNightAndDay)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    // A click on the tile's body opens the deck, since the card to be checked exists only on the
    // card page.
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    ASSERT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
    auto* card = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
    ASSERT_TRUE(card);
    QWidget* side = coordinator->tabContents()->panelSide();
    auto* theme = toolkit::ThemeScope::of(side);
    ASSERT_TRUE(theme);
    card->innerView->setFocus();
    // The icons appear some time after the card gets focus. Without the wait the grabbed image
    // could show empty buttons.
    ASSERT_TRUE(waitUntil([&] { return !card->deleteButton->icon().isNull(); }));
    for (const toolkit::Theme mode : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const char* name = mode == toolkit::Theme::Night ? "Night" : "Day";
        theme->setTheme(mode);
        QApplication::processEvents();
        const QImage image = side->grab().toImage();
        // Near the left edge at half height, the card's ground is free of text and buttons.
        const QColor ground
            = image.pixelColor(card->innerView->mapTo(side, QPoint(4, card->innerView->height() / 2)));
        EXPECT_EQ(luminance(ground) < 0.2, mode == toolkit::Theme::Night) << name;
        // The casts give both buttons the common type QWidget*, which the braced list needs in
        // order to be iterated.
        for (QWidget* button :
            { static_cast<QWidget*>(card->deleteButton), static_cast<QWidget*>(card->editButton) }) {
            const QImage drawn = image.copy(QRect(button->mapTo(side, QPoint(0, 0)), button->size()));
            const QColor ink = inkOf(drawn, ground);
            // Icons are held to a contrast of 3, the WCAG minimum for graphics, and not to the 4.5
            // used for text.
            EXPECT_GE(contrast(ink, ground), 3.0)
                << name << " " << button->objectName().toStdString() << ": " << ink.name().toStdString()
                << " on " << ground.name().toStdString();
        }
        testsupport::saveScreenshot(window.get(), QStringLiteral("flashcards-card-icons-%1").arg(name));
    }
}

// The new card's "insert a figure" buttons read on the card in Night and in
// Day while a figure may be inserted.
TEST_F(FlashcardsPanelTest, TheEditorsInsertAFigureButtonsReadInNightAndDay)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    ASSERT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
    auto* add = panel->cardsHeader()->addCardButton.data();
    // The page may be in view before a card can be added, and a click on a disabled button would
    // be lost.
    ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->newCardView() && panel->newCardView()->isEditing(); }));
    auto* editor = panel->newCardView();
    // The buttons show up only when the book has figures to offer, and not necessarily together
    // with the editor, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return editor->frontTextInsertFigure->isVisible(); }))
        << "the book has figures";
    QWidget* side = coordinator->tabContents()->panelSide();
    auto* theme = toolkit::ThemeScope::of(side);
    ASSERT_TRUE(theme);
    for (const toolkit::Theme mode : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const char* name = mode == toolkit::Theme::Night ? "Night" : "Day";
        theme->setTheme(mode);
        QApplication::processEvents();
        const QImage image = side->grab().toImage();
        const QColor ground
            = image.pixelColor(editor->innerView->mapTo(side, QPoint(4, editor->innerView->height() / 2)));
        for (QWidget* button : { static_cast<QWidget*>(editor->frontTextInsertFigure),
                 static_cast<QWidget*>(editor->backTextInsertFigure) }) {
            // A disabled button may be drawn paler, so the contrast is only meaningful while it is
            // enabled.
            ASSERT_TRUE(button->isEnabled());
            const QImage drawn = image.copy(QRect(button->mapTo(side, QPoint(0, 0)), button->size()));
            const QColor ink = inkOf(drawn, ground);
            EXPECT_GE(contrast(ink, ground), 3.0)
                << name << " " << button->objectName().toStdString() << ": " << ink.name().toStdString()
                << " on " << ground.name().toStdString();
        }
        testsupport::saveScreenshot(window.get(), QStringLiteral("flashcards-editor-figures-%1").arg(name));
    }
}

TEST_F(FlashcardsPanelTest, ADeckOpensByClickShowsItsCardsAndACardTurns)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    // Waits for the card's data first and for the page's slide afterwards; either may be done
    // before the other.
    ASSERT_TRUE(waitUntil([&] {
        return panel->cardViewFor("deck-1-card") || !(panel->cardStack()->krStack()->itemCount() == 0);
    }));
    ASSERT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
    auto* header = panel->cardsHeader();
    EXPECT_EQ(text(header->view(), "titleLabel"), "Terms");
    EXPECT_EQ(text(header->view(), "countLabel"), "1 card");
    EXPECT_TRUE(header->playDeckButton->isEnabled());
    ASSERT_EQ(panel->cardStack()->krStack()->itemCount(), 1u);
    auto* card = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->viewOnlyTextLabel->text(), "Atom");
    testsupport::saveScreenshot(window.get(), "flashcards-card-front");
    // A click turns the card to its back, and Space on the focused card below turns it to the
    // front again.
    QTest::mouseClick(card->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_FALSE(card->showingFront);
    testsupport::saveScreenshot(window.get(), "flashcards-card-back");
    card->innerView->setFocus();
    QTest::keyClick(card->innerView, Qt::Key_Space);
    EXPECT_TRUE(card->showingFront);

    // Back to the decks, and the same deck again shows its page.
    QTest::mouseClick(header->backButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->panelViewController()->visiblePage() == panel->deckPage(); }));
    // The tile is looked up again after the return to the deck page, since the earlier pointer may
    // belong to a view no longer in use.
    tile = panel->tileFor("deck-1");
    tile->innerView->setFocus();
    // Return on the focused tile opens the deck just as the click did. This is the second opening,
    // so it also shows that going back left the panel ready for it.
    QTest::keyClick(tile->innerView, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
}

// A click on the deck's title, routed by the window as the pointer's click
// is, opens the deck; after "+" the new deck's name field takes the keys
// without a click.
TEST_F(FlashcardsPanelTest, TheTitleOpensItsDeckAndANewDecksNameTakesTheKeys)
{
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    // A click sent to the native window goes through Qt's own search for the widget under the
    // pointer. Sent straight to a widget it would not reveal something else taking the click.
    QWindow* handle = window->windowHandle();
    ASSERT_TRUE(handle);
    // The window handle expects window coordinates, so the middle of the title field is mapped up
    // to the window.
    const QPoint title
        = tile->deckNameTextField->mapTo(window.get(), tile->deckNameTextField->rect().center());
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, title);
    ASSERT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
    QTest::mouseClick(panel->cardsHeader()->backButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->panelViewController()->visiblePage() == panel->deckPage(); }));

    QTest::mouseClick(panel->decksHeader()->addDeckButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->newDeckTile() && panel->newDeckTile()->view()->isVisible(); }));
    // No click is made into the field. The focus has to arrive there by itself, and the keys below
    // are sent to whatever widget has it.
    ASSERT_TRUE(
        waitUntil([&] { return QApplication::focusWidget() == panel->newDeckTile()->deckNameTextField; }));
    QTest::keyClicks(QApplication::focusWidget(), "Cells");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->decks().size() == 2u; }));
    // A new deck goes to the front of the list, before "Terms".
    EXPECT_EQ(panel->decks()[0]->deck.title, "Cells");
}

TEST_F(FlashcardsPanelTest, AddRenameAndDeleteADeck)
{
    auto panel = openPanel();
    QTest::mouseClick(panel->decksHeader()->addDeckButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->newDeckTile() && panel->newDeckTile()->view()->isVisible(); }));
    auto* fresh = panel->newDeckTile();
    EXPECT_EQ(fresh->deckNameTextField->placeholderText(), "Type a deck name");
    testsupport::saveScreenshot(window.get(), "flashcards-new-deck");
    // Escape makes no deck.
    QTest::keyClick(fresh->deckNameTextField, Qt::Key_Escape);
    // Escape has to end the adding state and hide the tile as well. The deck count below shows
    // that nothing was created on the way.
    EXPECT_TRUE(waitUntil([&] { return !panel->addingNewDeck() && fresh->view()->isHidden(); }));
    EXPECT_EQ(panel->decks().size(), 1u);

    QTest::mouseClick(panel->decksHeader()->addDeckButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->addingNewDeck(); }));
    QTest::keyClicks(panel->newDeckTile()->deckNameTextField, "Cells");
    QTest::keyClick(panel->newDeckTile()->deckNameTextField, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->decks().size() == 2u; }));
    // Keeps a copy of the list's entry, so its uuid stays at hand while renaming and deleting
    // change the list.
    const auto added = panel->decks()[0];
    EXPECT_EQ(added->deck.title, "Cells");
    auto* tile = panel->tileFor(added->deck.uuid);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->addCardsButton->isHidden()) << "an empty deck offers Add cards";

    // Rename through the tile's edit button.
    tile->highlightDeck();
    QTest::mouseClick(tile->editButton, Qt::LeftButton);
    ASSERT_TRUE(tile->isEditing());
    // The old name is selected so that typing replaces it; otherwise the new text would be added
    // to "Cells".
    tile->deckNameTextField->selectAll();
    QTest::keyClicks(tile->deckNameTextField, "Cell parts");
    testsupport::saveScreenshot(window.get(), "flashcards-rename");
    QTest::mouseClick(tile->saveButton, Qt::LeftButton);
    // Reads the deck back from the store, so the rename is proved there and not just in the
    // field's text.
    ASSERT_TRUE(waitUntil([&] { return stored(added->deck.uuid).title == "Cell parts"; }));

    // Delete: Cancel keeps it, Delete removes it at once.
    platform::ScriptedAlertPresenter alerts;
    // The answer is queued before the click because the alert is answered while the click is
    // handled; the check right after it does not wait. The second button is Cancel, the first is
    // Delete.
    alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    tile = panel->tileFor(added->deck.uuid);
    tile->highlightDeck();
    QTest::mouseClick(tile->deleteButton, Qt::LeftButton);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.messageText, "Are you sure you want to delete this deck?");
    // After Cancel both decks, "Cell parts" and "Terms", are still listed.
    EXPECT_EQ(panel->decks().size(), 2u);
    alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    QTest::mouseClick(tile->deleteButton, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return panel->decks().size() == 1u; }));
    // The tile vanishes from the list first. That loading the uuid now ends in an error shows the
    // deck is gone from the store too.
    EXPECT_TRUE(waitUntil([&] { return load(added->deck.uuid).kind == KRTaskStatusKind::error; }));
}

TEST_F(FlashcardsPanelTest, TheEditorRefusesAnEmptyBackAndSavesANewCard)
{
    auto panel = openPanel();
    panel->openDeck(panel->decks().at(0), false);
    ASSERT_TRUE(waitUntil([&] { return cardPageShown(panel); }));
    // The add button becomes usable only once the deck's page is ready, so the click has to wait
    // for it.
    ASSERT_TRUE(waitUntil([&] { return panel->cardsHeader()->addCardButton->isEnabled(); }));
    QTest::mouseClick(panel->cardsHeader()->addCardButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->newCardView() && panel->newCardView()->isEditing(); }));
    auto* editor = panel->newCardView();
    QTest::keyClicks(editor->frontTextView, "Proton");
    QTest::keyClick(editor->frontTextView, Qt::Key_Return);
    EXPECT_TRUE(editor->backTextView->hasFocus()) << "Return in the front moves to the back";
    platform::Accessibility::clearAnnouncementsForTesting();
    // Return in the back field tries to save. With nothing typed there the editor refuses, stays
    // open and shows the message.
    QTest::keyClick(editor->backTextView, Qt::Key_Return);
    EXPECT_TRUE(editor->isEditing());
    // Asks whether the label would be seen whenever the editor's view is, so the result does not
    // depend on the windows around it.
    EXPECT_TRUE(editor->backErrorLabel->isVisibleTo(editor->view()));
    EXPECT_EQ(editor->backErrorLabel->text(), "Text field can't be blank");
    QApplication::processEvents();
    {
        // The message stands under the back's field, clear of its border,
        // inside the card.
        auto frameIn
            = [&](QWidget* w) { return QRect(w->mapTo(editor->innerView, QPoint(0, 0)), w->size()); };
        // Both rectangles are mapped into the card, because the label and the field may have
        // different parents.
        const QRect message = frameIn(editor->backErrorLabel);
        const QRect field = frameIn(editor->backTextView);
        // QRect::bottom() is the last row that still belongs to the field, so the message may
        // begin one row further down at the earliest.
        EXPECT_GE(message.top(), field.bottom() + 1)
            << "message " << message.y() << " field ends " << field.bottom();
        // A label squeezed below its size hint would cut the text off, even though it counts as
        // visible.
        EXPECT_GE(message.height(), editor->backErrorLabel->sizeHint().height())
            << "the message has its room";
        EXPECT_TRUE(editor->innerView->rect().contains(message));
        EXPECT_TRUE(editor->innerView->rect().contains(frameIn(editor->saveButton)));
        EXPECT_LE(editor->innerView->geometry().bottom(), editor->view()->height());
    }
    testsupport::saveScreenshot(window.get(), "flashcards-editor-refused");
    QTest::keyClicks(editor->backTextView, "A positive particle");
    // Typing in the field takes the message away again, before any new attempt to save.
    EXPECT_FALSE(editor->backErrorLabel->isVisibleTo(editor->view()));
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return stored("deck-1").cards.size() == 2u; }));
    const auto deck = stored("deck-1");
    // The new card is stored in front of "Atom", which is why the stack is searched at index 0
    // below.
    EXPECT_EQ(deck.cards[0].front.value(), "Proton");
    EXPECT_EQ(deck.cards[0].back.value(), "A positive particle");
    EXPECT_TRUE(waitUntil([&] { return panel->cardStack()->krStack()->itemCount() == 2u; }));
    // The new card at the top shows its front, its buttons at its top.
    QPointer<FlashcardViewController> shown;
    // The stack may rebuild its views after the save, so the view is fetched again on each try.
    // The QPointer turns null if the view is deleted in between, and the wait goes on until the
    // one at the top shows "Proton".
    EXPECT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        shown = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
        return shown && shown->card && shown->card->card.front.value() == "Proton";
    }));
    ASSERT_TRUE(shown);
    QApplication::processEvents();
    EXPECT_TRUE(shown->view()->isVisible());
    EXPECT_FALSE(shown->isEditing());
    EXPECT_TRUE(shown->viewOnlyTextLabel->isVisible());
    EXPECT_EQ(shown->viewOnlyTextLabel->text(), "Proton");
    EXPECT_GT(shown->viewOnlyTextLabel->width(), 0);
    EXPECT_GT(shown->viewOnlyTextLabel->height(), 0);
    // 165, or 170 in the hover look the click on Save may leave it in.
    EXPECT_TRUE(shown->innerView->height() == 165 || shown->innerView->height() == 170)
        << shown->innerView->height();
    // The view is 8 px higher than the card in it: 173 for 165, or 178 for 170.
    EXPECT_EQ(shown->view()->height(), shown->innerView->height() + 8);
    EXPECT_EQ(shown->view()->y(), 0);
    // The editor is taller than a card at rest. A reused view that kept the editor's layout would
    // leave the buttons further down.
    const int buttonsAt = shown->editButton->mapTo(shown->innerView, QPoint(0, 0)).y();
    EXPECT_LT(buttonsAt, 20) << "the card's buttons stand at its top";
    const QRect label(
        shown->viewOnlyTextLabel->mapTo(shown->innerView, QPoint(0, 0)), shown->viewOnlyTextLabel->size());
    EXPECT_TRUE(shown->innerView->rect().contains(label));
    const QImage face = shown->innerView->grab().toImage();
    // Looks for ink in the label's area on the white card. A label with the right text and size
    // could still have been painted with nothing readable.
    EXPECT_GE(
        testsupport::contrast(testsupport::inkOf(face.copy(label), QColor("#FFFFFF")), QColor("#FFFFFF")),
        4.5)
        << "the front's text is drawn";
    testsupport::saveScreenshot(window.get(), "flashcards-new-card-saved");
}

TEST_F(FlashcardsPanelTest, CreateFlashcardFromTheReaderFillsTheEditorOfANewDeck)
{
    auto panel = openPanel();
    // The text comes from the reader and names no deck. Although "Terms" exists, the panel asks
    // for a new one first.
    coordinator->createFlashcard("Cells are the units of life.");
    ASSERT_TRUE(waitUntil([&] { return panel->addingNewDeck(); }));
    QTest::keyClicks(panel->newDeckTile()->deckNameTextField, "From the page");
    QTest::keyClick(panel->newDeckTile()->deckNameTextField, Qt::Key_Return);
    // Once the deck has its name the editor opens without a further click, with the reader's text
    // already in the front field.
    ASSERT_TRUE(waitUntil([&] { return panel->newCardView() && panel->newCardView()->isEditing(); }));
    EXPECT_EQ(panel->newCardView()->frontTextView->toPlainText(), "Cells are the units of life.");
    testsupport::saveScreenshot(window.get(), "flashcards-editor-new");
    // Saved, the card shows its front on a laid-out face.
    auto* editor = panel->newCardView();
    QTest::keyClicks(editor->backTextView, "Cell theory");
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);
    QPointer<FlashcardViewController> shown;
    // Matches on the back this time, because the front was filled in before saving and the back is
    // known only from the saved card.
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        shown = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
        return shown && shown->card && shown->card->card.back.value() == "Cell theory";
    }));
    QApplication::processEvents();
    EXPECT_TRUE(shown->viewOnlyTextLabel->isVisible());
    EXPECT_EQ(shown->viewOnlyTextLabel->text(), "Cells are the units of life.");
    EXPECT_GT(shown->viewOnlyTextLabel->height(), 0);
    EXPECT_LT(shown->editButton->mapTo(shown->innerView, QPoint(0, 0)).y(), 20);
}

} // namespace

// The card panel is 165 pt high and its view 8 more; a text measuring 115 pt
// or more offers "more", which opens the card to 165 + (text + 50) − 80; the
// hover look adds 5.
TEST_F(FlashcardsPanelTest, CardHeightsFollowTheMeasuredTextAndTheHoverLook)
{
    // A text height given by the hook, whether "more" is offered for it, and the card's height
    // closed and opened.
    struct Case {
        double measured;
        bool more;
        int closedHeight;
        int openHeight;
    };
    // 114 and 115 lie on either side of the limit. Opened, 115 gives 165 + 165 - 80 = 250, and 200
    // gives 165 + 250 - 80 = 335.
    const std::vector<Case> cases {
        { 20, false, 165, 165 },
        { 114, false, 165, 165 },
        { 115, true, 165, 250 },
        { 200, true, 165, 335 },
    };
    auto panel = openPanel();
    auto* tile = panel->tileFor("deck-1");
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    ASSERT_TRUE(waitUntil(
        [&] { return cardPageShown(panel) && !(panel->cardStack()->krStack()->itemCount() == 0); }));
    auto* card = qobject_cast<FlashcardViewController*>(panel->cardStack()->krStack()->viewControllerAt(0));
    ASSERT_TRUE(card);
    // Neither focus nor the mouse on the card: no hover look.
    panel->cardsHeader()->backButton->setFocus();
    // A Leave event is sent because the earlier click may have left the card in its hover look,
    // which would add 5 to the heights.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(card->innerView, &away);
    QApplication::processEvents();
    for (const auto& c : cases) {
        // Adds the measured height to any failure message, since the checks below are the same for
        // each case.
        SCOPED_TRACE(c.measured);
        // Only the front's text, "Atom", gets the case's height; other text measures 20. The hook
        // stays in place after the loop, so the back of the card is then measured as short.
        FlashcardViewController::setTextMeasureForTesting(
            [&](const QString& text, const QFont&, int) { return text == "Atom" ? c.measured : 20.0; });
        // The card does not notice a changed hook by itself; its contents have to be measured
        // again.
        card->updateContentViews();
        QApplication::processEvents();
        EXPECT_EQ(card->moreButton->isVisibleTo(card->view()), c.more);
        EXPECT_EQ(card->innerView->height(), c.closedHeight);
        EXPECT_EQ(card->view()->height(), c.closedHeight + 8);
        if (c.more) {
            EXPECT_EQ(card->moreButton->text(), "more");
            // The button switches the card open and changes its own text to "less". The same
            // button closes it at the end of the round, so the next case starts from a closed
            // card.
            QTest::mouseClick(card->moreButton, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(card->moreButton->text(), "less");
            EXPECT_EQ(card->innerView->height(), c.openHeight);
            EXPECT_EQ(card->view()->height(), c.openHeight + 8);
            // The hover look: 5 more.
            QEnterEvent enter(
                QPointF(10, 10), QPointF(10, 10), card->innerView->mapToGlobal(QPointF(10, 10)));
            // The Enter event is sent directly, so the hover look does not depend on where the
            // real pointer is.
            QApplication::sendEvent(card->innerView, &enter);
            QApplication::processEvents();
            // For the 115 case this is 255, and the view around the card is 263.
            EXPECT_EQ(card->innerView->height(), c.openHeight + 5);
            EXPECT_EQ(card->view()->height(), c.openHeight + 5 + 8);
            QEvent leave(QEvent::Leave);
            // The hover look is ended before the card is closed; otherwise the closed height would
            // come out as 170 and not 165.
            QApplication::sendEvent(card->innerView, &leave);
            QTest::mouseClick(card->moreButton, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(card->innerView->height(), c.closedHeight);
        }
    }
    // The back of the card, in the light face, measures its own text.
    QTest::mouseClick(card->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
    EXPECT_FALSE(card->showingFront);
    // The back measures 20, below the limit, so "more" is gone although the last front measured
    // 200 and did offer it.
    EXPECT_FALSE(card->moreButton->isVisibleTo(card->view()));
    EXPECT_EQ(card->viewOnlyTextLabel->font().weight(), QFont::Light);
    // The click gave the card focus, which shows the hover look.
    EXPECT_TRUE(card->innerView->hasFocus());
    // Focus alone is enough for the 5 px of the hover look, even though a Leave event was sent
    // before.
    EXPECT_EQ(card->innerView->height(), 165 + 5);
    FlashcardViewController::setTextMeasureForTesting({});
}
