/*
 * Drives the flashcard review tab from end to end: decks are written to the engine's store, played
 * from the flashcards panel, and the screen that opens is checked by its labels, buttons, focus,
 * announcements and drawn pixels. The fixture swaps the main clock for a virtual one, so flips,
 * slides and delayed announcements happen when a test advances time, while the store's answers
 * still arrive in real time. A test therefore uses pump to wait for an answer and settle to let an
 * animation or delay pass. The usual path is makeDeck, then play, then a pump until cardShown, and
 * then clicks on the screen that play returned.
 */
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "windows/WindowsTestSupport.h"

#include "engine/books/KRBook.h"
#include "engine/study/KRFlashcards.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/flashcards/FlashcardReviewViewController.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "support/TestEnvironment.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "windows/TabButtons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

using namespace reader;
using namespace readertest;
using namespace flashcards;
using platform::Accessibility;

namespace {

// A picture inside the generated book. Cards name it as their picture side, so the reads counted
// by KRBook are real reads from that book.
const QString figurePath = QStringLiteral("OEBPS/images/fig-1-1.png");

// Virtual time for the main clock; the engine's answers still arrive.
struct Clock {
    rx::TestScheduler clock;
    // The scheduler becomes the main clock for as long as this object lives. The destructor puts
    // the default back, so later tests do not run on a clock that has gone.
    Clock() { platform::MainClock::install(&clock); }
    ~Clock() { platform::MainClock::install(nullptr); }
    // Ticks are milliseconds, so advance(0.25) moves the clock by 250 and runs what falls due on
    // the way. It does not turn the Qt event loop; settle does both.
    void advance(double seconds) { clock.advanceBy(static_cast<rx::Tick>(seconds * 1000)); }
    // The limit of ms counts in real time, while virtual time stands still: advancing by 0 runs
    // work that is already due and nothing later. A delay of one virtual second never ends in
    // here, however long the wait, so such delays need advance or settle. The result is the
    // condition's last value, false on a timeout.
    bool pump(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.advanceBy(0);
        }
        return done();
    }
    // A few turns of the loop and of the main queue.
    void turn()
    {
        // Several rounds, because an event handled in one round can queue work on the main clock,
        // and that work can post new events for the next round.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advanceBy(0);
        }
    }
};

// A card's front and back.
struct Side {
    // 0 is text and any other value is treated as a picture; value then holds the text or the
    // picture's path in the book.
    int kind = 0;
    QString value;
    QString alt;
};

struct CardSpec {
    // The order of marks matters, because the last one added is the card's current state: { 0, 100
    // } ends as known, { 0 } as not known, and an empty list as unmarked.
    Side front;
    Side back;
    std::vector<int> marks; // oldest first
};

KRFlashcardContentRecord content(const Side& side)
{
    // A text side drops its alt. A picture side stores it under key 0, and just when there is one,
    // so an empty alt leaves the metadata without an entry and the screen falls back to its own
    // wording.
    if (side.kind == 0)
        return KRFlashcardContentRecord(0, side.value);
    std::map<std::int32_t, QString> metadata;
    if (!side.alt.isEmpty())
        metadata[0] = side.alt;
    return KRFlashcardContentRecord(1, side.value, metadata);
}

// The name goes into both faces, "Front a" and "Back a", so a test can tell from the text which
// card and which side is drawn.
CardSpec textCard(const QString& name, std::vector<int> marks = {})
{
    return CardSpec { { 0, "Front " + name, {} }, { 0, "Back " + name, {} }, std::move(marks) };
}

// The signed-in user of the test catalogue, the generated book (with its
// figures) open in a reader tab of a real window manager, and the real
// engine store behind both.
class ReviewTabTest : public ::testing::Test {
protected:
    // The order counts: the reader factory must be set while the manager starts, the book must be
    // in the library before openBook looks for it, and the final assertion stops a test whose
    // reader tab did not open. After this the tabs are the library at 0 and the book at 1, so a
    // review tab comes at 2.
    void SetUp() override
    {
        Accessibility::clearAnnouncementsForTesting();
        h.startManager(false, [this](windows::WindowManager& manager) {
            manager.readerFactory = makeReaderFactory(h.manager, h.session,
                [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
                    // The reader gets a scripted page view in place of the engine's, since these
                    // tests look at the flashcards and not at the pages.
                    pages.push_back(std::make_shared<ScriptedPageView>());
                    return pages.back();
                });
        });
        h.manager->libraryViewModel->publish({ book });
        // The library's reopening of the last run's books, a second after
        // its first layout, is over before the test begins.
        time.turn();
        time.advance(2);
        time.turn();
        h.manager->openBook(bookModel());
        time.turn();
        ASSERT_TRUE(reader());
    }
    // The refusal switch is static and outlives the fixture. Clearing it here covers a test that
    // an assertion ended between switching it on and off.
    void TearDown() override { KRFlashcards::refuseMarksForTesting(false); }

    // SetUp publishes a single book, so the front of the list is that book. Calling this on an
    // empty list would be undefined.
    std::shared_ptr<windows::BookViewModel> bookModel() const
    {
        return h.manager->currentBookList()->front();
    }
    // Looks the tab up on each call instead of keeping a pointer, and gives null when the book has
    // no tab or the tab holds another kind of reader.
    ReaderCoordinator* reader() const
    {
        auto index = h.manager->indexOfBookTab(h.manager->currentBookList()->front());
        return index ? dynamic_cast<ReaderCoordinator*>(h.manager->tabs[*index].tabType.reader.get())
                     : nullptr;
    }
    std::shared_ptr<KRFlashcards> store() const { return h.user->user->getFlashcards(); }

    // Turns an observable into a plain value by pumping until it completes or fails. The last
    // value sent wins. An error, a timeout or an empty stream fails the test and returns a default
    // T, so the caller goes on with empty data instead of stopping.
    template <class T> T wait(rx::Observable<T> work)
    {
        std::optional<T> value;
        bool ended = false;
        work.subscribe(
            [&](const T& v) { value = v; }, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        EXPECT_TRUE(time.pump([&] { return ended; }));
        EXPECT_TRUE(value.has_value());
        return value.value_or(T {});
    }

    // Marks straight through the store, past the screen, as another place in the app would. Any
    // answer ends the wait, a refusal included, since the status is not looked at; a level of 100
    // means known and 0 not known.
    void mark(const QString& card, int level)
    {
        bool done = false;
        store()->addProficiencyAsync(card, level,
            std::make_shared<KRTaskCallbackForFlashcardProficiency>(
                [&](const TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord>&) { done = true; }));
        EXPECT_TRUE(time.pump([&] { return done; }));
    }

    // Reads the deck afresh from the store, so a test compares what was really saved and not what
    // the screen has in memory. The status is ignored and the record is taken as it comes.
    KRFlashcardDeckRecord load(const QString& uuid)
    {
        std::optional<KRFlashcardDeckRecord> record;
        store()->getDeckAsync(uuid,
            std::make_shared<KRTaskCallbackForFlashcardDeck>(
                [&](const TessalyTaskStatusWithResult<KRFlashcardDeckRecord>& s) { record = s.value; }));
        EXPECT_TRUE(time.pump([&] { return record.has_value(); }));
        return record.value_or(KRFlashcardDeckRecord {});
    }

    // A deck of the book in the store whose cards come (newest first) in the
    // order given; cardUuids follows that order.
    QString makeDeck(const QString& title, const std::vector<CardSpec>& cards)
    {
        // The deck is filed under the same identifier that the fixture's book was opened with,
        // which is what makes it show up in that book's panel.
        const auto deck = wait(store()->addDeck(title, servicetest::kBookA));
        std::vector<QString> added;
        // Cards are added from last to first because the store lists the newest first. For { a, b
        // } the store gets b and then a, and both the deck and cardUuids read a, b. Each add is
        // waited for, so the order cannot change between runs.
        for (auto card = cards.rbegin(); card != cards.rend(); ++card) {
            const auto stored = wait(store()->addCard(deck.uuid, content(card->front), content(card->back)));
            added.insert(added.begin(), stored.uuid);
            for (int level : card->marks)
                mark(stored.uuid, level);
        }
        // Replaced by every call, so a test that needs a card of an earlier deck has to use its
        // uuid before making the next one.
        cardUuids = added;
        return deck.uuid;
    }

    // Safe to call again when the panel is already open, and tests do so to read its tiles. It
    // waits for at least one deck, so a deck must have been made first or the wait runs out.
    std::shared_ptr<FlashcardsCoordinator> panel()
    {
        reader()->readerViewModel()->_splitVCStatus.accept(
            SplitViewControllerStatus::open(SplitViewControllerMasterVCType::flashcards));
        auto panel = reader()->flashcardsCoordinator();
        EXPECT_TRUE(time.pump([&] { return !panel->decks().empty(); }));
        return panel;
    }

    // Play on the deck's tile: the review tab opens.
    FlashcardReviewViewController* play(const QString& deckUuid)
    {
        auto flashcards = panel();
        // The panel may have loaded its list before this deck was added, as when a test plays a
        // second deck. Loading again brings the new tile.
        if (!flashcards->tileFor(deckUuid))
            flashcards->flashcardDeckListViewModel()->loadDecks();
        EXPECT_TRUE(time.pump([&] { return flashcards->tileFor(deckUuid) != nullptr; }));
        auto* tile = flashcards->tileFor(deckUuid);
        // The failed expectation above does not stop the function, so a missing tile must return
        // here before it is used below.
        if (!tile)
            return nullptr;
        const auto& decks = flashcards->decks();
        const auto deck = std::find_if(
            decks.begin(), decks.end(), [&](const auto& d) { return d->deck.uuid == deckUuid; });
        if (deck != decks.end() && (*deck)->deck.cardCount == 0) {
            // An empty deck's tile offers no play; the window manager is
            // asked directly.
            h.manager->openFlashcardReview(bookModel(), *deck);
            time.turn();
            return screen();
        }
        // Play shows while the pointer is over the tile.
        QTest::mouseMove(tile->innerView, tile->innerView->rect().center());
        // The moved pointer alone may not reach the tile in a test window, so the highlight is
        // also asked for directly; the icon check then proves that play is really offered before
        // it is clicked.
        tile->highlightDeck();
        EXPECT_FALSE(tile->playButton->icon().isNull());
        QTest::mouseClick(tile->playButton, Qt::LeftButton);
        time.turn();
        return screen();
    }

    // Null when no review screen is there, which is why tests assert the result of play before
    // using it. The tab is re-used for later decks, so a pointer from the first play stays good
    // until the tab is closed.
    FlashcardReviewViewController* screen() const
    {
        return dynamic_cast<FlashcardReviewViewController*>(reader()->flashcardReviewViewController());
    }

    // The run's cards are on screen (the first face drawn).
    bool cardShown(FlashcardReviewViewController* s) const
    {
        // Needs the run's current card as well as visible widgets. The study, restart and empty
        // pages hide the know button, so this is false while one of them is up.
        return s->flashcardCardReviewViewModel && s->flashcardView->isVisibleTo(s->theView)
            && !s->knowButton->isHidden();
    }

    // Looks through all announcements since the last clear for the exact text. A test that wants a
    // new one clears the list first, or an older announcement of the same text would pass.
    bool announced(const QString& text) const
    {
        for (const auto& a : Accessibility::announcements())
            if (a.text == text)
                return true;
        return false;
    }

    // Handles the click and whatever is due at once, with virtual time standing still. Right after
    // it a test sees the state before any delay has passed, which several checks rely on.
    void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        time.turn();
    }

    // Flip or slide, and the face drawn after it.
    void settle(double seconds = 0.6)
    {
        time.advance(seconds);
        time.turn();
    }

    // The harness signs in on the real clock; virtual time starts after.
    windowstest::Harness h;
    // Declared after the harness so that it is also destroyed before it: the default main clock is
    // back by the time the harness shuts down.
    Clock time;
    // Shares ownership of each page view handed to a reader.
    std::vector<std::shared_ptr<ScriptedPageView>> pages;
    std::shared_ptr<BookProtocol> book = openBook(true, servicetest::kBookA);
    std::vector<QString> cardUuids;
};

// The review tab must come third, after the library and the book, be selected, and carry the
// deck's title both in the model and in what is painted. The pixel check is there because a title
// can be set on the button and still not be drawn.
TEST_F(ReviewTabTest, PlayOpensTheReviewTabRightOfTheBookWithTheDecksTitle)
{
    const auto uuid = makeDeck("Cells", { textCard("a"), textCard("b") });
    auto* s = play(uuid);
    ASSERT_TRUE(s);
    const auto titles = h.tabTitles();
    ASSERT_EQ(titles.size(), 3) << titles.join(",").toStdString();
    EXPECT_EQ(titles[2], "Cells");
    // The tab shows the deck's title after its icon, not the icon alone.
    auto* tabButton = h.manager->tabs[2].buttonController->imageButton();
    ASSERT_TRUE(tabButton);
    // Whole, or cut with "…" where the tab is narrow.
    const QString shown = tabButton->shownTitle();
    EXPECT_TRUE(
        shown == "Cells" || (shown.size() > 1 && shown.endsWith(QChar(0x2026)) && shown.startsWith('C')))
        << shown.toStdString();
    {
        const QImage drawn = tabButton->grab().toImage();
        // Scanning starts four pixels past the icon, so the icon's own edge is not taken for text.
        // One pixel darker than 140 is enough to count as ink.
        const int iconRight = int(windows::TabBarButton::imageInset) + tabButton->tabImage.width();
        bool inkAfterIcon = false;
        for (int x = iconRight + 4; x < drawn.width() && !inkAfterIcon; ++x)
            for (int y = 0; y < drawn.height() && !inkAfterIcon; ++y)
                inkAfterIcon = qGray(drawn.pixel(x, y)) < 140;
        EXPECT_TRUE(inkAfterIcon) << "no title drawn beside the tab's icon";
    }
    EXPECT_EQ(h.manager->tabs[2].tabType.kind, windows::WindowManager::TabKind::FlashcardReview);
    EXPECT_EQ(h.manager->selectedTabNumber, 2);
    EXPECT_EQ(s->deckTitleLabel->text(), "Cells");
    EXPECT_EQ(s->deckTitleLabel->toolTip(), "Cells");
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    EXPECT_EQ(s->xOfXLabel->text(), "1/2");
    EXPECT_TRUE(s->previousButton->isHidden());
    testsupport::saveScreenshot(&h.window, "flashcards-review-text-front");
}

// Plays four decks in a row in one tab, so each title must replace the one before, and a short
// title must come back whole after a long one was cut.
TEST_F(ReviewTabTest, TheReviewTabShowsEachDecksTitleInTheRoomItsTabGives)
{
    struct Case {
        QString title;
        bool whole;
    };
    const Case cases[] = {
        { "Cells", true },
        { "Cell vocabulary", true },
        { "Cell vocabulary of the first three chapters, with every term of the glossary", false },
        // Back to a short title on the same re-used tab.
        { "Mitosis", true },
    };
    for (const Case& c : cases) {
        const auto uuid = makeDeck(c.title, { textCard("a") });
        ASSERT_TRUE(play(uuid)) << c.title.toStdString();
        ASSERT_EQ(h.tabTitles().size(), 3) << h.tabTitles().join(",").toStdString();
        auto* button = h.manager->tabs[2].buttonController.data();
        auto* body = button->imageButton();
        EXPECT_EQ(body->text(), c.title) << "the re-used tab shows the new deck's title";
        const QString shown = body->shownTitle();
        // A cut title must be a true beginning of the full one plus the ellipsis. The lower bound
        // of 12 counts the ellipsis, so at least 11 letters have to be readable.
        if (c.whole) {
            EXPECT_EQ(shown, c.title);
        } else {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.title.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GE(shown.size(), 12) << "the tab has a title's room: " << shown.toStdString();
        }
        // What is drawn: ink right of the icon as wide as the shown title,
        // clear of the close cross.
        QFont font = body->font();
        // The shown text is measured at 14 pixels to get the width that its ink is compared with.
        font.setPixelSize(14);
        const double advance = QFontMetricsF(font).horizontalAdvance(shown);
        const QImage drawn = body->grab().toImage();
        const int iconRight = int(windows::TabBarButton::imageInset) + body->tabImage.width();
        // -1 means no ink yet. The scan goes column by column from the left, so the first dark
        // column stays in inkLeft and the latest overwrites inkRight.
        int inkLeft = -1;
        int inkRight = -1;
        for (int x = iconRight + 2; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qGray(drawn.pixel(x, y)) < 140) {
                    inkLeft = inkLeft < 0 ? x : inkLeft;
                    inkRight = x;
                }
        ASSERT_GE(inkLeft, 0) << "no title drawn beside the tab's icon";
        // Ink is a little narrower than the text's advance, because letters have blank space at
        // their sides, so four fifths will do: an advance of 100 asks for 80 columns from first to
        // last ink.
        EXPECT_GE(inkRight - inkLeft + 1, 0.8 * advance) << c.title.toStdString();
        // The last 14 pixels of the tab belong to the close cross.
        EXPECT_LT(inkRight, button->view()->width() - 14) << "the title runs under the close cross";
    }
    // The library tab still shows its icon alone, at its own width.
    EXPECT_EQ(h.manager->tabs[0].buttonController->view()->width(), 68);
}

// With ten cards the menu offers a choice only at 3 known, where 7 are weak. At 0 known every card
// is weak and at 10 none is, so both start a run of all ten at once.
TEST_F(ReviewTabTest, TheStudyMenuShowsWhenSomeButNotAllCardsAreKnown)
{
    struct Case {
        int known;
        bool menu;
    };
    for (const Case& c : { Case { 0, false }, Case { 3, true }, Case { 10, false } }) {
        std::vector<CardSpec> cards;
        // The first c.known cards get a single mark of 100 and the rest none; unmarked cards count
        // as weak.
        for (int i = 0; i < 10; ++i)
            cards.push_back(
                textCard(QString::number(i), i < c.known ? std::vector<int> { 100 } : std::vector<int> {}));
        const auto uuid = makeDeck(QStringLiteral("Known %1").arg(c.known), cards);
        Accessibility::clearAnnouncementsForTesting();
        auto* s = play(uuid);
        ASSERT_TRUE(s);
        // Waits for either outcome, so that a wrong one is reported by the next check with its
        // number and not as a timeout.
        ASSERT_TRUE(time.pump([&] { return cardShown(s) || !s->ReviewWeakOrAllView->isHidden(); }))
            << c.known;
        EXPECT_EQ(!s->ReviewWeakOrAllView->isHidden(), c.menu) << c.known;
        if (!c.menu) {
            EXPECT_EQ(s->reviewCount, 10);
            continue;
        }
        EXPECT_EQ(s->reviewAllButton->text(), "Study all cards (10)");
        EXPECT_EQ(s->reviewWeakButton->text(), "Study weak cards (7)");
        EXPECT_EQ(s->reviewAllButton->toolTip(), "Study all cards (10)");
        // The menu is visible at once but is announced, and given the focus, after a delay. The
        // check before settle proves that it was not told early.
        EXPECT_FALSE(announced("Study all or weak menu shown"));
        settle(1.0);
        EXPECT_TRUE(announced("Study all or weak menu shown"));
        EXPECT_EQ(s->view()->window()->focusWidget(), s->reviewAllButton.data());
        testsupport::saveScreenshot(&h.window, "flashcards-review-study-menu");
        // Weak cards: seven of them, the panel's card page keeps its filter.
        click(s->reviewWeakButton);
        ASSERT_TRUE(time.pump([&] { return cardShown(s) && s->reviewCount == 7; }));
        EXPECT_EQ(s->xOfXLabel->text(), "1/7");
        // Choosing weak cards must filter this run alone: the tile still counts all 10 cards, and
        // no deck in the panel has changed its filter.
        EXPECT_EQ(panel()->tileFor(uuid)->numberOfCardsLabel->text(), "10 cards");
        for (const auto& deck : panel()->decks())
            EXPECT_EQ(deck->_filterByConfidence.value(), ViewByConfidenceOptions::all);
    }
}

// Walks a run of eight from end to end. Three steps forward give 4/8, one back gives 3/8, and five
// more give 8/8; the next click leaves the cards for the restart menu, from which Repeat, Shuffle
// and Reset are tried in turn.
TEST_F(ReviewTabTest, NextAndPreviousMoveTheRingAndTheLastCardLeadsToTheRestartMenu)
{
    std::vector<CardSpec> cards;
    for (int i = 0; i < 8; ++i)
        cards.push_back(textCard(QString::number(i)));
    auto* s = play(makeDeck("Eight", cards));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    EXPECT_TRUE(s->previousButton->isHidden());
    // Card 1 of 8: Next leads on to card 2, for the eye and the screen reader.
    EXPECT_EQ(s->nextButton->toolTip(), "Show next card");
    EXPECT_EQ(Accessibility::label(s->nextButton), "Show next card");
    // The marks and Flip stand where they will stand once Previous shows.
    const auto placeOf = [&](QWidget* w) { return w->mapTo(&h.window, QPoint(0, 0)); };
    // Positions are taken relative to the window while Previous is still hidden, and compared once
    // it shows on card two. If the layout closed the gap, the buttons would jump under the user's
    // pointer.
    const QPoint marksOnCardOne[] = { placeOf(s->dontKnowButton), placeOf(s->flipButton),
        placeOf(s->knowButton), placeOf(s->nextButton) };
    for (int i = 0; i < 3; ++i) {
        click(s->nextButton);
        settle();
        if (i == 0) {
            EXPECT_FALSE(s->previousButton->isHidden());
            const QPoint marksOnCardTwo[] = { placeOf(s->dontKnowButton), placeOf(s->flipButton),
                placeOf(s->knowButton), placeOf(s->nextButton) };
            for (std::size_t b = 0; b < std::size(marksOnCardTwo); ++b)
                EXPECT_EQ(marksOnCardTwo[b], marksOnCardOne[b]) << "button " << b;
        }
    }
    EXPECT_EQ(s->xOfXLabel->text(), "4/8");
    EXPECT_EQ(s->xOfXLabel->toolTip(), "Card 4 of 8");
    // Card 4 of 8 is exactly 0.5, and the restart menu further down fills the ring to 1.
    EXPECT_FLOAT_EQ(s->percentCircle->percent, 0.5f);
    EXPECT_FALSE(s->previousButton->isHidden());
    const QString fourth = s->textView->toPlainText();
    click(s->previousButton);
    settle();
    EXPECT_EQ(s->xOfXLabel->text(), "3/8");
    EXPECT_NE(s->textView->toPlainText(), fourth);
    for (int i = 0; i < 5; ++i) {
        click(s->nextButton);
        settle();
    }
    EXPECT_EQ(s->xOfXLabel->text(), "8/8");
    EXPECT_EQ(s->nextButton->toolTip(), "Show summary menu");
    EXPECT_EQ(Accessibility::label(s->nextButton), "Show summary menu");
    Accessibility::clearAnnouncementsForTesting();
    click(s->nextButton);
    EXPECT_FALSE(s->restartView->isHidden());
    EXPECT_TRUE(s->knowButton->isHidden());
    EXPECT_FALSE(s->percentCircleImage->isHidden()) << "the check mark";
    EXPECT_TRUE(s->xOfXLabel->isHidden());
    EXPECT_FLOAT_EQ(s->percentCircle->percent, 1.0f);
    settle(1.0);
    EXPECT_TRUE(announced("Summary menu shown"));
    testsupport::saveScreenshot(&h.window, "flashcards-review-restart-menu");

    // Repeat: card 1 in the same order.
    const auto order = s->flashcardDeckReviewViewModel->_filteredReviewCards.value();
    click(s->repeatButton);
    settle();
    EXPECT_TRUE(cardShown(s));
    EXPECT_EQ(s->xOfXLabel->text(), "1/8");
    EXPECT_EQ(s->flashcardDeckReviewViewModel->_filteredReviewCards.value(), order);
    EXPECT_EQ(s->flashcardCardReviewViewModel, order.front());
    // Shuffle from the bottom bar: card 1 of a new order of the same cards.
    seedReviewRandomForTesting(5);
    click(s->bottomShuffleButton);
    settle();
    const auto shuffled = s->flashcardDeckReviewViewModel->_filteredReviewCards.value();
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), order.begin()));
    EXPECT_NE(shuffled, order);
    EXPECT_EQ(s->flashcardCardReviewViewModel, shuffled.front());
    EXPECT_EQ(s->xOfXLabel->text(), "1/8");
    // Reset: nothing is known, so a new run of all cards starts.
    for (int i = 0; i < 8; ++i) {
        click(s->nextButton);
        settle();
    }
    // Reset loads the deck again and builds a new run. Waiting for the run to differ from this one
    // keeps the old run from being taken for the new.
    const auto previousRun = s->flashcardDeckReviewViewModel;
    click(s->resetButton);
    ASSERT_TRUE(time.pump([&] { return s->flashcardDeckReviewViewModel != previousRun && cardShown(s); }));
    EXPECT_EQ(s->xOfXLabel->text(), "1/8");
}

TEST_F(ReviewTabTest, TheRingOfOneOfThreeIsAThird)
{
    auto* s = play(makeDeck("Three", { textCard("a"), textCard("b"), textCard("c") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    // The ring's share is cut to two decimals: 1/3 must give 0.33, and 0.3333 would miss by far
    // more than the tolerance.
    EXPECT_NEAR(s->percentCircle->percent, 0.33f, 1e-6);
    EXPECT_EQ(s->xOfXLabel->toolTip(), "Card 1 of 3");
}

// One card with a long front and a short back, so the height limit, the two fonts and the moment
// the face changes can each be seen. The Flip button's tooltip names the side it would turn to,
// not the one showing.
TEST_F(ReviewTabTest, TextFacesTurnWithFlipAndAClickOnTheText)
{
    const QString longText = QString("A very long front text that needs many lines. ").repeated(30);
    auto* s = play(makeDeck("Faces", { CardSpec { { 0, longText, {} }, { 0, "Short back", {} }, {} } }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    EXPECT_EQ(s->textView->toPlainText(), longText);
    EXPECT_EQ(s->textView->font(), toolkit::mediumSystemFont30());
    toolkit::AttributedString text { longText, {} };
    // The card's 600 less 48 leaves 552 for text. The height is capped at ten lines, and the
    // comparison with the uncapped height proves that this text really goes past the cap.
    const double width = 600 - 48;
    const double tenLines = toolkit::heightForWidth(text, width, toolkit::mediumSystemFont30(), 10);
    EXPECT_DOUBLE_EQ(s->textViewScrollViewHeightConstraint, tenLines);
    EXPECT_LT(tenLines, toolkit::heightForWidth(text, width, toolkit::mediumSystemFont30(), 0));
    EXPECT_EQ(s->flipButton->toolTip(), "Show back of card");

    click(s->flipButton);
    EXPECT_EQ(s->textView->toPlainText(), longText) << "the face turns after a quarter second";
    ASSERT_FALSE(s->flashcardView->layer()->addedAnimations().empty());
    EXPECT_DOUBLE_EQ(s->flashcardView->layer()->addedAnimations().back().duration, 0.5);
    // Just reaches the middle of the half-second flip, where the back replaces the front.
    settle(0.25);
    EXPECT_EQ(s->textView->toPlainText(), "Short back");
    EXPECT_EQ(s->textView->font(), toolkit::lightSystemFont22());
    EXPECT_EQ(s->flipButton->toolTip(), "Show front of card");
    testsupport::saveScreenshot(&h.window, "flashcards-review-back");

    // A click on the text turns the card (once the double-click wait is
    // over); a click elsewhere on the card does not.
    QTest::mouseClick(s->textView->viewport(), Qt::LeftButton);
    // Two waits in a row: the first outlasts the double-click time, after which the turn begins,
    // and the second lets that turn finish.
    settle(0.5);
    settle();
    EXPECT_TRUE(s->frontShowing);
    EXPECT_EQ(s->textView->toPlainText(), longText);
    // A point in the card's corner, away from the text. The long wait gives a wrongly started turn
    // time to show.
    QTest::mouseClick(s->flashcardView, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    settle(1.0);
    EXPECT_TRUE(s->frontShowing);

    // Hover raises the shadow.
    QEvent enter(QEvent::Enter);
    // The events are sent to the card directly, so the result does not depend on where the real
    // pointer is. The radius takes its new value at once and the animation covers the way from 2
    // to 12.
    QApplication::sendEvent(s->flashcardView, &enter);
    EXPECT_DOUBLE_EQ(s->cardShadowRadius, 12);
    auto group = s->flashcardView->layer()->animationForKey("shadowRadius");
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->animations.at(0).fromValue.toDouble(), 2);
    EXPECT_DOUBLE_EQ(group->animations.at(0).toValue.toDouble(), 12);
    EXPECT_DOUBLE_EQ(group->duration, 0.3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s->flashcardView, &leave);
    EXPECT_DOUBLE_EQ(s->cardShadowRadius, 2);
}

// The first card has its picture on the back and the second on the front, so both caches, the
// tooltips with and without alternative text, and clicks on the picture are covered.
TEST_F(ReviewTabTest, APictureSideLoadsOnceWhileItsCardShows)
{
    auto* s = play(makeDeck("Figures",
        { CardSpec { { 0, "What is shown?", {} }, { 1, figurePath, "A grain" }, {} },
            CardSpec { { 1, figurePath, {} }, { 0, "Back", {} }, {} } }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    const auto readsBefore = KRBook::imageReadsForTesting();
    // Three flips show back, front, back and so end on the picture. When the front shows there is
    // nothing to wait for; when the back shows, the wait ends once its picture is cached. The
    // second visit to the back must use that cache, so the read count grows by one.
    for (int flip = 0; flip < 3; ++flip) {
        click(s->flipButton);
        settle();
        ASSERT_TRUE(time.pump([&] { return s->frontShowing || s->cachedBackImage.has_value(); }));
    }
    EXPECT_FALSE(s->frontShowing);
    EXPECT_FALSE(s->imageButton->isHidden());
    EXPECT_FALSE(s->imageButton->icon().isNull());
    EXPECT_TRUE(s->textScrollView->isHidden());
    EXPECT_EQ(s->imageButton->toolTip(), "A grain");
    EXPECT_EQ(Accessibility::help(s->imageButton), "A grain");
    EXPECT_EQ(Accessibility::label(s->imageButton), "Back card figure");
    EXPECT_EQ(KRBook::imageReadsForTesting() - readsBefore, 1u) << "one read over three flips";
    testsupport::saveScreenshot(&h.window, "flashcards-review-picture");

    // The next card's picture side has no alternative text.
    click(s->nextButton);
    settle();
    ASSERT_TRUE(time.pump([&] { return s->cachedFrontImage.has_value(); }));
    // Without alternative text the tooltip falls back to the general wording, while the help text
    // stays empty so that the screen reader does not say the same thing twice.
    EXPECT_EQ(s->imageButton->toolTip(), "Front card figure");
    EXPECT_EQ(Accessibility::help(s->imageButton), "");

    // With the screen reader on, pressing the picture does not turn the
    // card; Flip does.
    h.main->voiceOverEnabled = true;
    click(s->imageButton);
    settle();
    EXPECT_TRUE(s->frontShowing);
    click(s->flipButton);
    settle();
    EXPECT_FALSE(s->frontShowing);
    click(s->flipButton);
    settle();
    h.main->voiceOverEnabled = false;
    click(s->imageButton);
    settle();
    EXPECT_FALSE(s->frontShowing) << "without the screen reader the picture turns the card";
}

// Follows one card's mark through the button, the store, a refusal and a second view model, and
// then marks another card to see the panel catch up.
TEST_F(ReviewTabTest, MarksAreStoredAndOnlyTheCardOnScreenMovesTheButtons)
{
    const auto uuid = makeDeck("Marks", { textCard("a"), textCard("b"), textCard("c") });
    auto* s = play(uuid);
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    const QString shownCard = s->flashcardCardReviewViewModel->card.uuid;
    // A plain mouseClick, without the turn that click() adds, so the checks see the buttons before
    // the store has answered. The accessible label changes later, so it is pumped for.
    QTest::mouseClick(s->knowButton, Qt::LeftButton);
    EXPECT_TRUE(s->knowButton->isOn()) << "at once";
    EXPECT_FALSE(s->dontKnowButton->isOn());
    ASSERT_TRUE(time.pump([&] { return Accessibility::label(s->knowButton) == "I Know it, selected"; }));
    EXPECT_EQ(Accessibility::label(s->dontKnowButton), "I Don't Know it, not selected");
    EXPECT_EQ(load(uuid).cards.front().uuid, shownCard);
    EXPECT_EQ(load(uuid).cards.front().proficiencies.size(), 1u);
    testsupport::saveScreenshot(&h.window, "flashcards-review-marks");

    // A refused mark puts both buttons back to the stored one.
    KRFlashcards::refuseMarksForTesting(true);
    QTest::mouseClick(s->dontKnowButton, Qt::LeftButton);
    EXPECT_TRUE(s->dontKnowButton->isOn()) << "at once";
    EXPECT_FALSE(s->knowButton->isOn());
    ASSERT_TRUE(time.pump([&] { return s->knowButton->isOn(); }));
    EXPECT_FALSE(s->dontKnowButton->isOn());
    KRFlashcards::refuseMarksForTesting(false);

    // A mark through another review view model (another tab's, even of the
    // same card) leaves the buttons alone.
    auto other = FlashcardCardReviewViewModel::make(
        store(), load(uuid).cards.front(), platform::NotificationCenter::defaultCenter(), nullptr);
    other->addProficiency(0);
    ASSERT_TRUE(time.pump([&] { return other->currentProficiency() == ProficiencyType::iDontKnowIt; }));
    EXPECT_TRUE(s->knowButton->isOn());
    EXPECT_EQ(s->flashcardCardReviewViewModel->card.uuid, shownCard);

    // Don't know on the second card; the panel's tile and bars follow.
    click(s->nextButton);
    settle();
    click(s->dontKnowButton);
    ASSERT_TRUE(
        time.pump([&] { return Accessibility::label(s->dontKnowButton) == "I Don't Know it, selected"; }));
    auto flashcards = panel();
    ASSERT_TRUE(time.pump([&] {
        const auto& decks = flashcards->decks();
        const auto it
            = std::find_if(decks.begin(), decks.end(), [&](const auto& d) { return d->deck.uuid == uuid; });
        // Two entries, one for each marked card and not one for each mark: the first card was
        // marked twice by now and the second once, and the third has none.
        return it != decks.end() && (*it)->deck.latestProficiencies.size() == 2u;
    }));
}

// Twelve cards: 0 to 4 were marked not known and then known, 5 to 7 not known, 8 to 11 not at all.
// The last mark decides, so the summary must say 5, 3 and 4. The run itself adds no mark.
TEST_F(ReviewTabTest, TheSummaryCountsTheRunsMarksWithDriftingStars)
{
    std::vector<CardSpec> cards;
    for (int i = 0; i < 12; ++i)
        cards.push_back(textCard(QString::number(i),
            i < 5       ? std::vector<int> { 0, 100 }
                : i < 8 ? std::vector<int> { 0 }
                        : std::vector<int> {}));
    auto* s = play(makeDeck("Twelve", cards));
    ASSERT_TRUE(s);
    // Five of twelve are known, so the study menu comes first and all cards must be chosen.
    ASSERT_TRUE(time.pump([&] { return !s->ReviewWeakOrAllView->isHidden(); }));
    click(s->reviewAllButton);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    // Eleven clicks reach card twelve and the last one opens the menu with Done.
    for (int i = 0; i < 12; ++i) {
        click(s->nextButton);
        settle();
    }
    ASSERT_FALSE(s->doneButton->isHidden());
    EXPECT_EQ(s->doneButton->text(), "Done");
    Accessibility::clearAnnouncementsForTesting();
    click(s->doneButton);
    EXPECT_FALSE(s->summaryView->isHidden());
    EXPECT_EQ(s->summaryTitle->text(), "Review Complete!");
    EXPECT_EQ(s->summaryDescription->text(), QString::fromUtf8("Here\u2019s a breakdown of how you did."));
    ASSERT_TRUE(time.pump([&] { return s->knowCount->text() == "5"; }));
    EXPECT_EQ(s->dontKnowCount->text(), "3");
    EXPECT_EQ(s->unmarkedCount->text(), "4");
    EXPECT_EQ(s->knowCount->toolTip(), "5 cards you know");
    EXPECT_EQ(Accessibility::label(s->knowCount), "5 cards you know");
    EXPECT_EQ(s->dontKnowCount->toolTip(), "3 cards you don't know");
    EXPECT_EQ(s->unmarkedCount->toolTip(), "4 cards you didn't mark");
    EXPECT_EQ(s->knowImage->toolTip(), "5 cards you know");
    for (const auto& star : s->stars) {
        EXPECT_TRUE(star->isVisibleTo(s->theView));
        EXPECT_EQ(star->size(), QSize(11, 11));
    }
    EXPECT_TRUE(s->timerRunning());
    settle(1.0);
    EXPECT_TRUE(announced("Flashcard review summary shown"));
    EXPECT_EQ(s->view()->window()->focusWidget(), s->closeButton.data());
    // A second has passed and the timer still runs, so the drift repeats and does not end after
    // the first move.
    EXPECT_TRUE(s->timerRunning()) << "the next drift is due";
    EXPECT_EQ(h.manager->selectedTabNumber, 2);
    testsupport::saveScreenshot(&h.window, "flashcards-review-summary");
    // Close is drawn in white on the brand colour, not in the default dark text.
    {
        // Judges the button by its pixels, since a style can override the text colour that was
        // set. Lightness above 230 counts as the white text and below 60 as dark text; the brand
        // colour lies between and is not counted.
        const QImage face = s->closeButton->grab().toImage();
        int light = 0;
        int dark = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                if (c.lightness() > 230)
                    ++light;
                else if (c.lightness() < 60)
                    ++dark;
            }
        EXPECT_GT(light, 10) << "no white text on Close";
        EXPECT_EQ(dark, 0) << "dark text on Close";
        EXPECT_EQ(s->closeButton->font(), toolkit::systemFont15());
    }

    // A mark made after Done reaches the summary when the reload lands.
    mark(cardUuids[11], 100);
    s->flashcardDeckViewModel->loadCards();
    ASSERT_TRUE(time.pump([&] { return s->knowCount->text() == "6"; }));
    EXPECT_EQ(s->unmarkedCount->text(), "3");

    // Another deck given to the tab leaves no star and no timer.
    const auto other = makeDeck("Other", { textCard("x") });
    // The tab is re-used, so s is the screen that receives this deck and the result of play is not
    // needed.
    play(other);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    EXPECT_TRUE(s->summaryView->isHidden());
    EXPECT_FALSE(s->timerRunning());
    for (const auto& star : s->stars)
        EXPECT_TRUE(star->isHidden());
}

// The first deck leaves a picture in the cache, so the test can see that the change to another
// deck clears it, even when the new deck has nothing to draw in its place.
TEST_F(ReviewTabTest, ASecondDeckReusesTheTabAndAnEmptyDeckSaysSoAndCloses)
{
    auto* s = play(makeDeck("First", { CardSpec { { 1, figurePath, {} }, { 0, "Back", {} }, {} } }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return s->cachedFrontImage.has_value(); }));
    const auto empty = makeDeck("Empty", {});
    auto* again = play(empty);
    // The same object must come back, with still three tabs.
    EXPECT_EQ(again, s);
    EXPECT_EQ(h.tabTitles().size(), 3);
    EXPECT_EQ(h.tabTitles()[2], "Empty");
    EXPECT_EQ(s->deckTitleLabel->text(), "Empty");
    // Checked before waiting for the empty page: the old card has to be gone as soon as the deck
    // changes, not once the new one has loaded.
    EXPECT_FALSE(s->cachedFrontImage);
    EXPECT_TRUE(s->textView->toPlainText().isEmpty());
    EXPECT_TRUE(s->imageButton->icon().isNull());
    ASSERT_TRUE(time.pump([&] { return !s->emptyView->isHidden(); }));
    EXPECT_EQ(s->emptyLabel->text(), "There are no cards to study in this deck.");
    EXPECT_FALSE(s->flashcardDeckReviewViewModel) << "the earlier run ended";
    EXPECT_TRUE(s->flashcardView->isHidden());
    testsupport::saveScreenshot(&h.window, "flashcards-review-nothing-to-study");
    // Close removes the review tab and leaves the library and the book.
    click(s->emptyCloseButton);
    EXPECT_EQ(h.tabTitles().size(), 2);
}

// One of two cards is known, so the menu offers a weak run of one. The other card is marked known
// while the menu is up, so the run finds no weak card although the button promised one.
TEST_F(ReviewTabTest, AWeakRunWithoutWeakCardsSaysThereIsNothingToStudy)
{
    const auto uuid = makeDeck("Mixed", { textCard("a", { 100 }), textCard("b") });
    auto* s = play(uuid);
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return !s->ReviewWeakOrAllView->isHidden(); }));
    // Known meanwhile, elsewhere.
    mark(cardUuids[1], 100);
    click(s->reviewWeakButton);
    ASSERT_TRUE(time.pump([&] { return !s->emptyView->isHidden(); }));
    EXPECT_TRUE(s->knowButton->isHidden());
    // Shuffle and Repeat of the empty run do nothing.
    s->flashcardDeckReviewViewModel->shuffle();
    s->flashcardDeckReviewViewModel->repeatReview();
    EXPECT_FALSE(s->emptyView->isHidden());
}

TEST_F(ReviewTabTest, TheKeyLoopRunsThroughTheCardsControls)
{
    auto* s = play(makeDeck("Keys", { textCard("a"), textCard("b") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    // Previous is hidden on the first card and could not take the focus, so the loop starts from
    // the second.
    click(s->nextButton);
    settle();
    QWidget* window = s->view()->window();
    window->activateWindow();
    s->previousButton->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window->focusWidget(), s->previousButton.data());
    const std::vector<QWidget*> loop { s->textView, s->flipButton, s->dontKnowButton, s->knowButton,
        s->nextButton };
    for (QWidget* expected : loop) {
        // Each Tab goes to whatever has the focus now, so one wrong stop shows up in the following
        // ones too. turn() lets no virtual time pass, so a delayed change of focus cannot cut in
        // between two keys.
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        time.turn();
        EXPECT_EQ(window->focusWidget(), expected)
            << expected->objectName().toStdString() << " got "
            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none");
    }
    // Space on the focused Flip turns the card.
    s->flipButton->setFocus();
    QTest::keyClick(s->flipButton, Qt::Key_Space);
    settle();
    EXPECT_FALSE(s->frontShowing);
}

// The shown face takes the focus a second after each turn, to be announced;
// Space there keeps turning the card, as a click on it does, so that Space
// pressed again after Flip is not lost.
TEST_F(ReviewTabTest, SpaceTurnsTheCardAgainOnceItsFaceHasTheFocus)
{
    auto* s = play(makeDeck("Keys", { textCard("a") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    QWidget* window = s->view()->window();
    window->activateWindow();
    s->flipButton->setFocus(Qt::TabFocusReason);
    // The first Space goes to Flip and the next two to the text, which has the focus by then. Each
    // wait of 1.5 covers the turn and the second before the focus moves, so the sides come as
    // back, front, back.
    for (const bool front : { false, true, false }) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Space);
        settle(1.5);
        EXPECT_EQ(s->frontShowing, front);
        EXPECT_EQ(s->textView->toPlainText(), front ? "Front a" : "Back a");
        EXPECT_EQ(window->focusWidget(), s->textView.data()) << "the face is announced";
    }
}

// A key pressed after a turn, before the face is announced, keeps the focus
// where it went: the face is told all the same, without taking the focus
// back (a Space meant for the next button would turn the card again).
TEST_F(ReviewTabTest, AKeyPressedBeforeTheFaceIsAnnouncedKeepsTheFocusWhereItWent)
{
    auto* s = play(makeDeck("Keys", { textCard("a"), textCard("b") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    // Lets the announcement of the first face pass before the test begins, so its change of focus
    // cannot be mistaken for the one under test.
    settle(1.5);
    QWidget* window = s->view()->window();
    window->activateWindow();
    s->flipButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s->flipButton, Qt::Key_Space);
    // Long enough for the back to be drawn and too short for the focus to move, which the two
    // assertions confirm before Tab is pressed.
    settle(0.5);
    ASSERT_FALSE(s->frontShowing);
    ASSERT_EQ(window->focusWidget(), s->flipButton.data());
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QWidget* moved = window->focusWidget();
    // If Tab had led to the text itself, the later check could not tell a kept focus from a stolen
    // one.
    ASSERT_NE(moved, s->textView.data());
    settle(1.5);
    EXPECT_EQ(window->focusWidget(), moved)
        << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none");
    EXPECT_FALSE(s->frontShowing);
}

} // namespace

namespace {

// The counterpart to Reset in the run of eight: there nothing was known and a new run began at
// once, while here one of two cards is known, so the choice between all and weak is offered again.
TEST_F(ReviewTabTest, ResetGoesBackToTheStudyMenuWhileSomeCardsAreKnown)
{
    auto* s = play(makeDeck("Reset", { textCard("a", { 100 }), textCard("b") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return !s->ReviewWeakOrAllView->isHidden(); }));
    click(s->reviewAllButton);
    ASSERT_TRUE(time.pump([&] { return cardShown(s) && s->reviewCount == 2; }));
    click(s->nextButton);
    settle();
    // No settle is needed after this click, because the restart menu replaces the last card
    // without a slide.
    click(s->nextButton);
    ASSERT_FALSE(s->restartView->isHidden());
    click(s->resetButton);
    ASSERT_TRUE(time.pump([&] { return !s->ReviewWeakOrAllView->isHidden(); }));
    EXPECT_TRUE(s->restartView->isHidden());
    EXPECT_EQ(s->reviewWeakButton->text(), "Study weak cards (1)");
}

// Leaves a card while its back picture is still loading. The late answer must not fill a cache or
// show the picture on the next card, which has text on both sides.
TEST_F(ReviewTabTest, APictureLoadForACardLeftBehindNeverLandsOnTheNextOne)
{
    auto* s = play(makeDeck(
        "Left behind", { CardSpec { { 0, "Front one", {} }, { 1, figurePath, {} }, {} }, textCard("two") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    const auto first = s->flashcardCardReviewViewModel;
    // Plain clicks and advance, without the loop turns of click() and settle, so that the test
    // itself gives the picture no chance to arrive before the card has changed.
    QTest::mouseClick(s->flipButton, Qt::LeftButton);
    time.advance(0.25); // the back's picture starts loading
    QTest::mouseClick(s->nextButton, Qt::LeftButton);
    time.advance(0.25); // the next card's front is drawn
    const auto second = s->flashcardCardReviewViewModel;
    ASSERT_NE(second, first);
    settle(1.0);
    // The condition is never true, so this spends 300 real milliseconds letting a late answer come
    // in. The false result is expected and dropped.
    time.pump([] { return false; }, 300);
    EXPECT_EQ(s->flashcardCardReviewViewModel, second);
    EXPECT_FALSE(s->cachedFrontImage);
    EXPECT_FALSE(s->cachedBackImage);
    EXPECT_TRUE(s->imageButton->isHidden());
    EXPECT_EQ(s->textView->toPlainText(), "Front two");
}

// A deck of one card gets to the summary fastest: Next on the only card opens the restart menu,
// and Done opens the summary, which starts the timer. Going to the book's tab must stop it, or it
// would keep moving stars that nobody sees.
TEST_F(ReviewTabTest, LeavingTheTabStopsTheStarTimer)
{
    auto* s = play(makeDeck("Leave", { textCard("a") }));
    ASSERT_TRUE(s);
    ASSERT_TRUE(time.pump([&] { return cardShown(s); }));
    click(s->nextButton);
    click(s->doneButton);
    ASSERT_TRUE(s->timerRunning());
    h.manager->selectTab(1);
    time.turn();
    EXPECT_FALSE(s->timerRunning());
}

} // namespace
