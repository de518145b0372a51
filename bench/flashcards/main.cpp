// The flashcards panel of a signed-in reader tab, its account seeded with
// many decks of one book: the deck list shown, a deck of many cards opened
// to its first card drawn (without the card page's fixed-length slide), scrolling its cards, and a card typed
// and saved in the editor, each beside a floor measured in the same run.
//
//   rd-bench-flashcards [DECKS [CARDS]]     (300 decks, 2,000 cards in one)

#include "BenchReport.h"
#include "support/SignedInReader.h"

#include "EpubGenerator.h"
#include "engine/study/KRFlashcards.h"
#include "reader/flashcards/FlashcardDeckViewController.h"
#include "reader/flashcards/FlashcardViewController.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "reader/flashcards/FlashcardsHeaders.h"
#include "reader/flashcards/FlashcardsNullScreenViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using bench::msSince;
using bench::runUntil;

// Rounds of the deck-list and card-save timings and of their floors. Opening the big deck uses the
// smaller openRepeats, since each of its rounds sets up a fresh tab and lays out a deck of
// thousands of cards by default.
constexpr int repeats = 5;
constexpr int openRepeats = 3;
constexpr int scrollFrames = 120;
// Scroll bar units moved per frame: over 120 frames the position asked for runs from 0 to 119 * 60
// = 7140, before it is wrapped to the bar's range.
constexpr int scrollStep = 60;
constexpr int smallDeckCards = 12;
const QString bookIdentifier = QStringLiteral("9780000009984");
const QString bigDeck = QStringLiteral("deck-big");
// Must equal the uuid that decks() builds for d = 1, where the number is padded to four digits.
const QString smallDeck = QStringLiteral("deck-0001");

// Ends the process with status 1. Because it never returns, callers go on to use the pointer or
// state they have just checked without a return of their own. std::exit does not unwind the stack,
// so destructors of the callers' locals do not run.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Builds one seeded card; n goes into its texts alone. A negative mark leaves the "marks" key out
// altogether, which differs from 0: that gives the card one mark of level 0.
QJsonObject card(const QString& uuid, int n, int mark)
{
    QJsonObject object { { "uuid", uuid },
        { "front", QJsonObject { { "kind", 0 }, { "value", QStringLiteral("Term %1").arg(n) } } },
        { "back",
            QJsonObject { { "kind", 0 },
                { "value",
                    QStringLiteral("What term %1 means, in a sentence or two of plain words.").arg(n) } } } };
    if (mark >= 0)
        object.insert("marks",
            QJsonArray { QJsonObject { { "level", mark }, { "markedAt", "2024-02-03T18:20:00Z" } } });
    return object;
}

// The big deck (the newest, so the list's first tile) and decks-1 small ones.
// The deck the editor is timed in is the next newest: the list has views
// only for the tiles in sight, so a deck further down has no tile to click.
QJsonArray decks(int deckCount, int cardCount)
{
    QJsonArray all;
    QJsonArray bigCards;
    // Marks cycle through level 100, level 0 and none, so the big deck mixes all three. With 2,000
    // cards that makes 667, 667 and 666 of them.
    for (int c = 0; c < cardCount; ++c)
        bigCards.append(card(QStringLiteral("big-%1").arg(c), c, c % 3 == 0 ? 100 : (c % 3 == 1 ? 0 : -1)));
    all.append(
        QJsonObject { { "uuid", bigDeck }, { "title", "Every term" }, { "createdAt", "2024-03-01T09:00:00Z" },
            { "metadata", QJsonObject { { "isbn", bookIdentifier } } }, { "cards", bigCards } });
    // Starts at 1 because the big deck already counts as one, so the array holds deckCount decks.
    // Panel::open waits for exactly that number.
    for (int d = 1; d < deckCount; ++d) {
        QJsonArray cards;
        // Deck 1 has a fixed size, as the editor is timed in it. The others cycle through 0 to 12
        // cards: deck 13 is empty, deck 14 has one card.
        const int n = d == 1 ? smallDeckCards : d % 13;
        for (int c = 0; c < n; ++c)
            cards.append(card(QStringLiteral("c-%1-%2").arg(d).arg(c), c, c % 2 == 0 ? 100 : -1));
        // Creation times set the order described above: March 1 for the big deck, February 29 for
        // deck 1, February 1 for the rest. Among those the minute is d % 60, so decks 2 and 62
        // share a timestamp.
        all.append(QJsonObject { { "uuid", QStringLiteral("deck-%1").arg(d, 4, 10, QLatin1Char('0')) },
            { "title", QStringLiteral("Deck %1").arg(d) },
            { "createdAt",
                d == 1 ? QStringLiteral("2024-02-29T09:00:00Z")
                       : QStringLiteral("2024-02-01T09:%1:00Z").arg(d % 60, 2, 10, QLatin1Char('0')) },
            { "metadata", QJsonObject { { "isbn", bookIdentifier } } }, { "cards", cards } });
    }
    return all;
}

// The flashcards panel of a fresh reader tab of the signed-in session.
struct Panel {
    // Held by reference, so the reader must outlive the panel. Since the constructor opens a tab
    // and the destructor closes it, the lifetime of a Panel is the lifetime of its tab.
    bench::SignedInReader& reader;
    // Null until open() has run; cardPageShown() and openDeck() use it without a check, so open()
    // comes first.
    std::shared_ptr<flashcards::FlashcardsCoordinator> coordinator;

    explicit Panel(bench::SignedInReader& r)
        : reader(r)
    {
        if (!reader.openTab())
            fail("the book did not open in a reader tab");
    }
    ~Panel()
    {
        // Gives up this struct's share before the tab closes, so that the coordinator is not kept
        // alive from here past its tab.
        coordinator.reset();
        reader.closeTab();
    }
    void open(std::size_t deckCount)
    {
        reader.openPanel(reader::SplitViewControllerMasterVCType::flashcards);
        coordinator = reader.coordinator()->flashcardsCoordinator();
        if (!coordinator)
            fail("the reader tab made no flashcards panel");
        // Three things must hold together: the full deck count has arrived, the big deck's tile
        // exists and is visible, and the panel has stopped moving. A click sent earlier could land
        // on a tile still on its way in. The tile is looked up anew on each poll, because it may
        // not exist yet.
        if (!runUntil([&] {
                auto* first = coordinator->tileFor(bigDeck);
                return coordinator->decks().size() == deckCount && first && first->view()->isVisible()
                    && !coordinator->panelViewController()->isAnimating();
            }))
            fail("the panel never showed its decks");
    }
    bool cardPageShown() const
    {
        // Being the visible page is not enough, as the panel may still be animating towards it, so
        // the end of the animation and the visibility of the view are checked too.
        return coordinator->panelViewController()->visiblePage() == coordinator->cardPage()
            && !coordinator->panelViewController()->isAnimating()
            && coordinator->cardPage()->view()->isVisible();
    }
    // Opens a deck by a click on its tile; false when its first card never shows.
    bool openDeck(const QString& uuid, const QString& firstCard)
    {
        auto* tile = coordinator->tileFor(uuid);
        if (!tile) {
            std::fprintf(stderr, "deck %s has no tile in sight\n", qPrintable(uuid));
            return false;
        }
        // Sends a real mouse click through the tile's own event handling, so the deck opens by the
        // same path as for a reader.
        QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        // Only the cards in sight have views: the deck's first one shows.
        (void)firstCard;
        return runUntil(
            [&] {
                // The uuid is compared so that a deck opened earlier cannot satisfy the wait. The
                // view at index 0 may be null until the stack has made it.
                const auto& opened = coordinator->openedDeck();
                auto* first = coordinator->cardStack()->krStack()->viewControllerAt(0);
                return cardPageShown() && opened && opened->deck.uuid == uuid && first
                    && first->view()->isVisible();
            },
            120000);
    }
};

// The floor for opening a deck: the time from asking the store for it until the callback runs,
// with no card views involved. The timer starts before the request, so work done inside the call
// counts as well.
double timeDeckLoad(bench::SignedInReader& reader, const QString& uuid)
{
    bool answered = false;
    QElapsedTimer timer;
    timer.start();
    reader.flashcards()->getDeckAsync(uuid,
        std::make_shared<KRTaskCallbackForFlashcardDeck>(
            [&](const TessalyTaskStatusWithResult<KRFlashcardDeckRecord>&) { answered = true; }));
    runUntil([&] { return answered; });
    return msSince(timer);
}

void measureDeckList(bench::SignedInReader& reader, int deckCount)
{
    std::vector<double> samples;
    std::vector<double> floors;
    for (int r = 0; r < repeats; ++r) {
        // The tab is opened before the timer starts and closed when the round's scope ends, after
        // the sample is stored, so neither is in the figure. A fresh tab each round means that no
        // sample reuses the panel of the one before.
        Panel panel(reader);
        QElapsedTimer timer;
        timer.start();
        panel.open(static_cast<std::size_t>(deckCount));
        (void)reader.window()->grab();
        samples.push_back(msSince(timer));
    }
    for (int r = 0; r < repeats; ++r) {
        bool answered = false;
        QElapsedTimer timer;
        timer.start();
        // Asks for the isbn that every seeded deck carries, so the query covers the same decks as
        // the panel shows.
        reader.flashcards()->getDeckListAsync({ { QStringLiteral("isbn"), bookIdentifier } },
            std::make_shared<KRTaskCallbackForFlashcardDeckList>(
                [&](const TessalyTaskStatusWithResult<std::vector<KRFlashcardDeckRecord>>&) {
                    answered = true;
                }));
        runUntil([&] { return answered; });
        floors.push_back(msSince(timer));
    }
    bench::report(QStringLiteral("deck_list_ms"), bench::quantile(samples, 0.5), QStringLiteral("ms"),
        bench::quantile(floors, 0.5), QStringLiteral("the store's deck-list query"));
}

void measureDeckOpenAndScroll(bench::SignedInReader& reader, int deckCount, int cardCount)
{
    // Cards come newest first; all were made at once, so the first shown is
    // whichever the store lists first.
    std::vector<double> samples;
    std::vector<double> floors;
    for (int r = 0; r < openRepeats; ++r) {
        // A new panel per round, so that each opening of the deck starts without the card views of
        // the last.
        Panel panel(reader);
        panel.open(static_cast<std::size_t>(deckCount));
        const auto deck = panel.coordinator->decks().front();
        // The card page slides in over a fixed half second; what is timed is
        // the work of opening the deck, so the page takes its place at once.
        panel.coordinator->panelViewController()->animationDuration = 0;
        QElapsedTimer timer;
        timer.start();
        auto* tile = panel.coordinator->tileFor(bigDeck);
        QTest::mouseClick(tile->innerView, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        // Waits for the view of the first record the opened deck lists, rather than for a fixed
        // uuid. The record list is checked for being empty before front() is called, and
        // cardViewFor may give null until the view is made.
        if (!runUntil(
                [&] {
                    const auto& opened = panel.coordinator->openedDeck();
                    if (!panel.cardPageShown() || !opened || opened->_cardRecords.value().empty())
                        return false;
                    auto* first = panel.coordinator->cardViewFor(opened->_cardRecords.value().front().uuid);
                    return first && first->view()->isVisible();
                },
                120000))
            fail("the big deck never showed its first card");
        (void)reader.window()->grab();
        samples.push_back(msSince(timer));
        // Scrolling runs once, in the last round, where the deck is already open. The sample for
        // opening was stored just before, so scrolling does not add to it.
        if (r == openRepeats - 1) {
            if (panel.coordinator->openedDeck()->_cardRecords.value().size()
                != static_cast<std::size_t>(cardCount))
                fail("the big deck did not show all its cards");
            QScrollBar* bar = panel.coordinator->cardStack()->scrollView()->verticalScrollBar();
            std::vector<double> frames;
            for (int i = 0; i < scrollFrames; ++i) {
                QElapsedTimer frame;
                frame.start();
                // Wraps to the top when the end is reached: with a maximum of 5000, frame 100 asks
                // for 6000 and gets 1000. A maximum of 0, when all cards fit, would make the
                // modulo divide by zero, hence the floor of 1; every frame then stays at 0.
                bar->setValue((i * scrollStep) % std::max(1, bar->maximum()));
                // Event handling belongs to the frame's time, so that layout and view changes set
                // off by the scroll are counted. The grab after it forces the painting.
                QCoreApplication::processEvents();
                (void)reader.window()->grab();
                frames.push_back(msSince(frame));
            }
            // The floor list has the size of the card scroll view and as many rows as there are
            // cards. It is filled and shown before its frames are timed.
            QListWidget list;
            list.resize(panel.coordinator->cardStack()->scrollView()->size());
            for (int c = 0; c < cardCount; ++c)
                list.addItem(QStringLiteral("Term %1").arg(c));
            list.show();
            QCoreApplication::processEvents();
            QScrollBar* listBar = list.verticalScrollBar();
            std::vector<double> floorFrames;
            for (int i = 0; i < scrollFrames; ++i) {
                QElapsedTimer frame;
                frame.start();
                // Moves 60 / 20 = 3 units a frame, up to 357 at the last, because a list widget's
                // bar normally counts rows where the card stack's counts pixels.
                listBar->setValue((i * scrollStep / 20) % std::max(1, listBar->maximum()));
                QCoreApplication::processEvents();
                (void)list.grab();
                floorFrames.push_back(msSince(frame));
            }
            const QString floorIs = QStringLiteral("a bare QListView of as many rows");
            bench::report(QStringLiteral("card_scroll_frame_ms_p50"), bench::quantile(frames, 0.5),
                QStringLiteral("ms"), bench::quantile(floorFrames, 0.5), floorIs);
            bench::report(QStringLiteral("card_scroll_frame_ms_p99"), bench::quantile(frames, 0.99),
                QStringLiteral("ms"), bench::quantile(floorFrames, 0.99), floorIs);
        }
        (void)deck;
    }
    // Runs after the loop, when every panel of this function is closed. The deck_open_ms line
    // therefore comes out after the two scroll lines.
    for (int r = 0; r < openRepeats; ++r)
        floors.push_back(timeDeckLoad(reader, bigDeck));
    bench::report(QStringLiteral("deck_open_ms"), bench::quantile(samples, 0.5), QStringLiteral("ms"),
        bench::quantile(floors, 0.5), QStringLiteral("getDeckAsync of the same deck"));
}

void measureCardSave(bench::SignedInReader& reader, int deckCount)
{
    // One panel serves all rounds, so the deck grows by a card with each save.
    Panel panel(reader);
    panel.open(static_cast<std::size_t>(deckCount));
    if (!panel.openDeck(smallDeck, QStringLiteral("c-1-0")))
        fail("the small deck never showed its cards");
    std::vector<double> samples;
    for (int r = 0; r < repeats; ++r) {
        const auto& stack = panel.coordinator->cardStack()->krStack();
        // Read anew each round, and before the click on Add card, since the editor itself takes a
        // place in the stack.
        const std::size_t before = stack->itemCount();
        QTest::mouseClick(panel.coordinator->cardsHeader()->addCardButton, Qt::LeftButton);
        if (!runUntil([&] {
                return panel.coordinator->newCardView() && panel.coordinator->newCardView()->isEditing();
            }))
            fail("Add card never opened the editor");
        // Fetched once the editor is up and not used after the click on save, as the wait below
        // ends when newCardView() is null.
        auto* editor = panel.coordinator->newCardView();
        QTest::keyClicks(editor->frontTextView, QStringLiteral("New term %1").arg(r));
        QTest::keyClicks(editor->backTextView, QStringLiteral("What the new term %1 means").arg(r));
        // Starts after the typing, so card_save_ms covers the click on save, the store's work and
        // the redrawn deck, not the keystrokes.
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(editor->saveButton, Qt::LeftButton);
        // The count alone would not do: the open editor can account for the extra item. The other
        // two conditions make sure that it is the stored card.
        if (!runUntil([&] {
                // The editor has left the stack, which now holds the stored card.
                return stack->itemCount() == before + 1 && !panel.coordinator->addingNewCard()
                    && !panel.coordinator->newCardView();
            }))
            fail("a saved card never showed in its deck");
        (void)reader.window()->grab();
        samples.push_back(msSince(timer));
    }
    std::vector<double> floors;
    for (int r = 0; r < repeats; ++r) {
        bool stored = false;
        QElapsedTimer timer;
        timer.start();
        // Inserts into the same deck as the editor did, without going through the editor. Success
        // and error both set the flag, so an error ends the wait too. The subscription is kept
        // until the wait is over and then disposed.
        auto subscription
            = reader.flashcards()
                  ->addCard(smallDeck, KRFlashcardContentRecord(0, QStringLiteral("Floor %1").arg(r)),
                      KRFlashcardContentRecord(0, QStringLiteral("Its meaning")))
                  .subscribe([&](const KRFlashcardCardRecord&) { stored = true; },
                      [&](const rx::Error&) { stored = true; });
        runUntil([&] { return stored; });
        floors.push_back(msSince(timer));
        subscription.dispose();
    }
    bench::report(QStringLiteral("card_save_ms"), bench::quantile(samples, 0.5), QStringLiteral("ms"),
        bench::quantile(floors, 0.5), QStringLiteral("the store's card insert"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // What the reader logs to standard output goes with the other logs, so
    // that standard output holds the report lines alone.
    std::cout.rdbuf(std::cerr.rdbuf());
    // At least two decks, the big one and deck-0001, which the card-save timing opens. Text that
    // is not a number reads as 0 and so becomes 2.
    const int deckCount = argc > 1 ? std::max(2, std::atoi(argv[1])) : 300;
    // At least one card, because opening the big deck waits for its first card to show.
    const int cardCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    // Removes the directory and the book in it when destroyed. Declared before the reader, it is
    // destroyed after it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.epub"));
    auto spec = epubgen::sampleBook();
    // The book must carry the isbn in the decks' metadata, by which the deck list is queried.
    spec.isbn = bookIdentifier;
    QString error;
    if (!epubgen::writeEpub(spec, path, epubgen::Breakage::None, &error)) {
        std::fprintf(stderr, "could not write the book: %s\n", qPrintable(error));
        return 1;
    }
    bench::SignedInReader reader(path, bookIdentifier, decks(deckCount, cardCount));
    if (!reader.signIn())
        fail("could not sign in to the embedded service");
    measureDeckList(reader, deckCount);
    measureDeckOpenAndScroll(reader, deckCount, cardCount);
    // Runs last because it adds cards to the small deck; the two measurements before it see the
    // decks as they were seeded.
    measureCardSave(reader, deckCount);
    return 0;
}
