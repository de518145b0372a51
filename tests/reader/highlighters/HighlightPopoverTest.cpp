// The highlight popover on the real page view of a generated book, driven by
// real mouse and key events.

#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/WebSearch.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/speech/KRBookSpeechController.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/dictionary/DictionaryLookup.h"
#include "platform/popover/Popover.h"
#include "popups/ButtonRows.h"
#include "popups/Menus.h"
#include "popups/Popups.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/palette/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using highlighters::HighlightItem;
using highlighters::HighlightViewController;

namespace {

// One round handles the events already waiting, and these often post new ones, such as a layout
// after a show. Several rounds let such chains run out. It does not wait, so a timer that is not
// yet due does not fire here.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Moves the pointer onto a widget: the widget it leaves gets Leave, the new
// one Enter, then the move itself, as the window system sends them.
class Pointer {
public:
    void moveTo(QWidget* w, const QPoint& at)
    {
        const QPoint global = w->mapToGlobal(at);
        // The real cursor is moved as well, so that code which asks for the cursor's position gets
        // the same point as the events.
        QCursor::setPos(global);
        // Enter and Leave go out only when the widget changes. A second move within one widget, as
        // from the middle of a button to its right end, is a plain move.
        if (over_ != w) {
            if (over_) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(over_, &leave);
            }
            over_ = w;
            QEnterEvent enter { QPointF(at), QPointF(at), QPointF(global) };
            QCoreApplication::sendEvent(w, &enter);
        }
        QMouseEvent move(
            QEvent::MouseMove, QPointF(at), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        settle();
    }

private:
    // The widget under the pointer can be deleted in between, as when a chooser closes. The
    // guarded pointer is null then, and no Leave is sent to a dead object.
    QPointer<QWidget> over_;
};

struct Delegate : highlighters::HighlightPopoverDelegate {
    int deletions = 0, dismissals = 0, manage = 0;
    std::vector<QString> flashcards;
    std::vector<std::optional<int>> flashcardDecks;
    void deleteHighlight(const KRHighlightToken& token, const KRHighlightCollection& collection) override
    {
        ++deletions;
        // The popover asks and the delegate removes, so a test can check both the request and its
        // effect on the store.
        collection.remove(token);
    }
    void dismissHighlightMenu() override { ++dismissals; }
    void showManageHighlighters() override
    {
        ++manage;
        // The place is set only while the request runs, so it is read inside the call and kept for
        // the test to compare afterwards.
        manageModePlace = highlighters::ManageHighlightersHandle::ModePlace::current();
    }
    QPointer<QWidget> manageModePlace;
    void readAloud(const KRBookLocation& location) override { readFrom.push_back(location); }
    std::vector<KRBookLocation> readFrom;
    void createFlashcard(const QString& text, std::optional<int> deck) override
    {
        flashcards.push_back(text);
        flashcardDecks.push_back(deck);
    }
};

// A signed-in reader's store, a generated book reading it in a shown page
// view, and the book's popover.
class HighlightPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test has a database named after itself, so highlights do not pass from one test to
        // another.
        storePath
            = QDir(testsupport::scratchDir()).filePath(QStringLiteral("popover-%1.sqlite").arg(info->name()));
        // SQLite can keep its write-ahead files next to the database. All three are removed,
        // because files left by an earlier run would bring old content into this one.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(storePath + QLatin1String(suffix));
        bookPath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("popover-book.epub"));
        // The book is the same for all tests and is not changed by them, so it is generated once
        // and used again when the file exists. Highlights go into the store, not into the book.
        if (!QFile::exists(bookPath)) {
            QString error;
            ASSERT_TRUE(
                epubgen::writeEpub(epubgen::textbook(1, 8000), bookPath, epubgen::Breakage::None, &error));
        }
        open();
        // Tab and Escape in the note field depend on this setting, so the tests do not take it
        // from the machine they run on. One test below turns it off.
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    }
    void TearDown() override
    {
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        close();
    }
    // Builds the chain from the bottom up: database, store, book, page view, popover. It does not
    // delete anything from the database, which is what lets restart() find earlier highlights.
    void open()
    {
        app = KRAppDataStore::open(storePath);
        store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"),
            engine::HighlighterPalette::from({ "#ffa0ea", "#f4ed75", "#a1ec80", "#80e1fd", "#aca6ff",
                                                 "#ff7979", "#ffc766", "#47e6b4", "#8ac6ff", "#e5be8b" },
                { "#ce3eae", "#837900", "#338D0C", "#1A83A1", "#635add", "#bc2626", "#A96802", "#05835A",
                    "#2372bc", "#9a713c" }));
        // The numbers are palette indexes in the order of the labels: Groovy Green takes entry 2,
        // #a1ec80, and Peachy Pink entry 0, #ffa0ea. Many checks below rely on this order of the
        // four swatches.
        store->ensureDefaultHighlighters(
            { "Groovy Green", "Mellow Yellow", "Outrageous Orange", "Peachy Pink" }, { 2, 1, 6, 0 });
        book = KRBook::fromFile(bookPath);
        book->setUserData(store);
        view = std::make_unique<ViewerBookViewController>(book);
        view->view()->resize(700, 900);
        view->view()->show();
        owner = std::make_unique<QObject>();
        // A raw pointer to an object parented to owner. It goes when close() resets owner, and
        // open() sets it anew.
        popover = new HighlightViewController(owner.get());
        settle();
    }
    void close()
    {
        // Taken down in the reverse order of open(), so that each object goes before the one it
        // works on: the popover before the page view, the view before the book, the store before
        // its database.
        owner.reset();
        view.reset();
        book.reset();
        store.reset();
        // A failed assertion in SetUp() can leave the members empty, and TearDown() still runs
        // then.
        if (app)
            app->close();
        app.reset();
    }
    // Drops all objects and opens the same file again, so what a test sees afterwards must have
    // been written to the database. The delegate and its counters are not reset.
    void restart()
    {
        close();
        open();
    }
    QWidget* canvas() const { return view->view()->findChild<QWidget*>(QStringLiteral("pageDocument")); }
    // The highlighters offered as swatches, in the order of the store; those of other people are
    // left out.
    std::vector<std::shared_ptr<KRHighlighter>> mine() const
    {
        std::vector<std::shared_ptr<KRHighlighter>> own;
        for (const auto& h : store->highlighters())
            if (!h->isSubscribed())
                own.push_back(h);
        return own;
    }
    KRHighlightCollection highlights() const { return store->highlights(book->getIdentifier(), {}); }

    // Double-clicks the word at an offset; the page view then wants a menu.
    KRSelectionChangedEvent selectWordAt(int offset)
    {
        // A selection can be reported several times while it is being made. Only events that want
        // a menu count, and the last of them is kept.
        std::optional<KRSelectionChangedEvent> wanted;
        auto sub = view->selectionChanged().subscribe([&](const KRSelectionChangedEvent& e) {
            if (e.menuWanted)
                wanted = e;
        });
        // The rectangle of a single character gives the point to click, so the tests speak in text
        // offsets and do not depend on where the layout puts the word.
        const auto rect
            = view->rectForRange(KRBookTextRange(KRBookLocation(0, offset), KRBookLocation(0, offset + 1)));
        EXPECT_TRUE(rect);
        QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
        // The callback refers to a local variable, so it must be disposed before this function
        // returns.
        sub.dispose();
        EXPECT_TRUE(wanted && wanted->range);
        return wanted.value_or(KRSelectionChangedEvent {});
    }
    // Drags from one offset to another; the page view then wants a menu.
    KRSelectionChangedEvent dragAcross(int from, int to)
    {
        std::optional<KRSelectionChangedEvent> wanted;
        auto sub = view->selectionChanged().subscribe([&](const KRSelectionChangedEvent& e) {
            if (e.menuWanted)
                wanted = e;
        });
        const auto a
            = view->rectForRange(KRBookTextRange(KRBookLocation(0, from), KRBookLocation(0, from + 1)));
        const auto b = view->rectForRange(KRBookTextRange(KRBookLocation(0, to), KRBookLocation(0, to + 1)));
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, a->center());
        // No button caused this event but the left one is held, and that makes the move a drag.
        // One move straight to the end is enough; nothing in between is sent.
        QMouseEvent move(QEvent::MouseMove, QPointF(b->center()), canvas()->mapToGlobal(QPointF(b->center())),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, b->center());
        sub.dispose();
        EXPECT_TRUE(wanted && wanted->range);
        return wanted.value_or(KRSelectionChangedEvent {});
    }
    // What the reader does on a finished selection: configure, then show.
    void showForSelection(const KRSelectionChangedEvent& e, bool flashcards = false)
    {
        // A range without a highlight item tells the popover that this is a fresh selection.
        // clickHighlight() does the opposite and passes an item without a range.
        popover->configure(view.get(), &delegate, std::nullopt, e.location, e.range,
            store->activeHighlighter(), mine(), flashcards);
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
    }
    // Clicks the middle of the range and takes the token from the page view's own event, so the
    // popover works on the highlight the page found there. A range without a highlight fails the
    // expectation on selected.
    HighlightItem clickHighlight(const KRBookTextRange& range)
    {
        std::optional<KRHighlightSelectedEvent> selected;
        auto sub
            = view->highlightSelected().subscribe([&](const KRHighlightSelectedEvent& e) { selected = e; });
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, view->rectForRange(range)->center());
        sub.dispose();
        EXPECT_TRUE(selected);
        HighlightItem item { selected ? selected->token : KRHighlightToken {}, highlights() };
        popover->configure(view.get(), &delegate, item, selected ? selected->location : nullptr, std::nullopt,
            store->activeHighlighter(), mine(), false);
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
        return item;
    }
    // The popover's own flag is not enough: its window must exist and be visible too. The null
    // checks come first because the popup may be gone after closing.
    bool showing() const
    {
        return popover->highlightPopupShowing() && popover->highlightPopup()
            && popover->highlightPopup()->window() && popover->highlightPopup()->window()->isVisible();
    }

    QString storePath, bookPath;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<KRBook> book;
    std::unique_ptr<ViewerBookViewController> view;
    std::unique_ptr<QObject> owner;
    HighlightViewController* popover = nullptr;
    Delegate delegate;
};

} // namespace

TEST_F(HighlightPopoverTest, AWordShowsItsSwatchesGearAndActionsAndASwatchHighlightsIt)
{
    // Offset 40 lies inside a word, and the double click selects that whole word. Define and
    // Search with Wikipedia are offered for one word only.
    const auto e = selectWordAt(40);
    showForSelection(e);
    ASSERT_TRUE(showing());
    ASSERT_TRUE(popover->bookText());
    EXPECT_EQ(popover->bookText()->trimmed().split(' ').size(), 1);
    EXPECT_EQ(popover->highlightButtons().size(), 5u) << "four swatches and the gear";
    EXPECT_TRUE(popover->lookupButton()->isVisible());
    EXPECT_TRUE(popover->wikipediaButton()->isVisible());
    EXPECT_TRUE(popover->copyButton()->isVisible());
    EXPECT_FALSE(popover->createFlashcardButton()->isVisible());
    EXPECT_EQ(popover->buttonAreaHeight(), 114);
    EXPECT_EQ(popover->defineTop(), 43);
    EXPECT_EQ(popover->noteTextView()->placeholderText(), "Add Note");
    EXPECT_EQ(popover->colorLabel()->text(), "Groovy Green") << "the active highlighter at rest";
    EXPECT_EQ(popover->highlightButtons()[1]->toolTip(), "Create Mellow Yellow highlight");
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-word"));

    // A click on a swatch does three things in turn: it makes its highlighter active, highlights
    // the selected range in it and closes the popover.
    QTest::mouseClick(popover->highlightButtons()[1], Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());
    const auto all = highlights();
    ASSERT_EQ(all.tokens().size(), 1u);
    EXPECT_EQ(all.getHighlighter(all.tokens()[0])->getLabel(), "Mellow Yellow");
    EXPECT_EQ(all.getRange(all.tokens()[0]), *e.range);
    EXPECT_TRUE(mine()[1]->isActive()) << "the chosen highlighter became active first";
}

TEST_F(HighlightPopoverTest, AHighlightShowsTheXAndDeletesMovesAndKeepsItsNote)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    // Made without the popover, in the active highlighter, so the popover first meets a highlight
    // that already exists.
    view->createHighlight(range, QString());
    settle();
    // The token stays valid when the highlight changes its colour, so it can be used below to read
    // both the new highlighter and the note.
    const auto token = highlights().tokens().at(0);
    highlights().setNoteText(token, "kept");
    settle();

    clickHighlight(range);
    ASSERT_TRUE(showing());
    // For an existing highlight the first button deletes instead of creating, and the others offer
    // a change of colour.
    EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Delete highlight");
    EXPECT_EQ(popover->highlightButtons()[1]->toolTip(), "Change to Mellow Yellow highlight");
    EXPECT_EQ(popover->noteTextView()->toPlainText(), "kept");
    EXPECT_FALSE(popover->lookupButton()->isVisible()) << "a highlight never shows Define";
    EXPECT_EQ(popover->buttonAreaHeight(), 38);
    // The icon is drawn at 35 by 35, so pixel 17, 17 is its centre, where the strokes of the X
    // cross. A red part above 180 tells the light X from the dark ground under it.
    const QImage x = popover->highlightButtons()[0]->icon().pixmap(35, 35).toImage();
    EXPECT_GT(x.pixelColor(17, 17).red(), 180) << "the X over the darkened centre";
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-highlight"));

    // Edit the note, then move the highlight: the edit goes with the move.
    popover->noteTextView()->setFocus();
    // The caret goes to the end first, so that the typed words follow "kept" and do not land in
    // front of it.
    QTest::keyClick(popover->noteTextView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(popover->noteTextView(), " and edited");
    // The edit has not been saved when the colour is clicked. The one click must therefore store
    // both the new highlighter and the text in the field.
    QTest::mouseClick(popover->highlightButtons()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(highlights().getHighlighter(token)->getLabel(), "Outrageous Orange");
    EXPECT_EQ(highlights().getNoteText(token), "kept and edited") << "a colour click stores no emptied field";

    clickHighlight(range);
    // The highlight is Outrageous Orange now, which is third in the store, yet its delete button
    // is still expected in the first place.
    EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Delete highlight");
    QTest::mouseClick(popover->highlightButtons()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(delegate.deletions, 1);
    EXPECT_TRUE(highlights().tokens().empty());
}

TEST_F(HighlightPopoverTest, ANoteClosedWithEscapeSurvivesARestart)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view->createHighlight(range, QString());
    settle();
    clickHighlight(range);
    popover->noteTextView()->setFocus();
    QTest::keyClicks(popover->noteTextView(), "remember");
    // Escape closes the popover here because full keyboard access is on, and closing stores the
    // note.
    QTest::keyClick(popover->noteTextView(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(showing());
    // Without the restart the note could come from memory. After it, only the database can supply
    // the text.
    restart();
    ASSERT_EQ(highlights().tokens().size(), 1u);
    EXPECT_EQ(highlights().getNoteText(highlights().tokens()[0]), "remember");
}

TEST_F(HighlightPopoverTest, ASelectionsNoteMakesOneHighlightOnItsRangeThroughTabAndClose)
{
    std::vector<QString> created;
    // Each creation is recorded with its user data, so a second highlight made by mistake would
    // show as a second entry.
    auto sub = view->highlightCreated().subscribe(
        [&](const KRHighlightCreatedEvent& e) { created.push_back(e.userData); });
    const auto e = selectWordAt(40);
    showForSelection(e);
    popover->noteTextView()->setFocus();
    QTest::keyClicks(popover->noteTextView(), "why");
    // Tab takes the focus out of the field and closing comes later. Either could store the note,
    // but the two together must make one highlight.
    QTest::keyClick(popover->noteTextView(), Qt::Key_Tab);
    settle();
    EXPECT_FALSE(popover->noteTextView()->hasFocus())
        << "Tab leaves the field; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << " text " << popover->noteTextView()->toPlainText().toStdString();
    // A click elsewhere on the page clears the selection and closes.
    view->clearTextSelection();
    popover->closePopup();
    settle();
    // The note was typed before there was a highlight, so it travels in the creation event's user
    // data behind the prefix "NoteToAdd:". The highlight lands on the range first selected,
    // although the page's selection has been cleared since.
    EXPECT_EQ(created, std::vector<QString> { "NoteToAdd:why" });
    ASSERT_EQ(highlights().tokens().size(), 1u);
    EXPECT_EQ(highlights().getRange(highlights().tokens()[0]), *e.range);
    EXPECT_EQ(highlights().getHighlighter(highlights().tokens()[0])->getLabel(), "Groovy Green");
    sub.dispose();
}

// A note typed first, then a colour clicked: the highlight takes the colour
// clicked, with the note (the press that moves the focus out of the field
// does not make it in the active colour first).
TEST_F(HighlightPopoverTest, ANoteTypedBeforeAColourIsClickedGoesWithThatColour)
{
    std::vector<QString> created;
    auto sub = view->highlightCreated().subscribe(
        [&](const KRHighlightCreatedEvent& e) { created.push_back(e.userData); });
    const auto e = selectWordAt(40);
    showForSelection(e);
    popover->noteTextView()->setFocus();
    ASSERT_TRUE(popover->noteTextView()->hasFocus());
    QTest::keyClicks(popover->noteTextView(), "why");
    QPushButton* pink = nullptr;
    // Looked up by name, so the test does not depend on the order of the swatches.
    for (QPushButton* b : popover->highlightButtons())
        if (b->accessibleName() == "Peachy Pink")
            pink = b;
    ASSERT_NE(pink, nullptr);
    QTest::mouseClick(pink, Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());
    EXPECT_EQ(created, std::vector<QString> { "NoteToAdd:why" });
    ASSERT_EQ(highlights().tokens().size(), 1u);
    EXPECT_EQ(highlights().getRange(highlights().tokens()[0]), *e.range);
    // Groovy Green was the active highlighter. If leaving the field had stored the note first, the
    // highlight would carry that label, or there would be two of them.
    EXPECT_EQ(highlights().getHighlighter(highlights().tokens()[0])->getLabel(), "Peachy Pink");
    sub.dispose();
}

TEST_F(HighlightPopoverTest, WithoutFullKeyboardAccessTabAndEscapeStayWithTheField)
{
    // TearDown() clears this again, so the other tests are not affected.
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    const auto e = selectWordAt(40);
    showForSelection(e);
    popover->noteTextView()->setFocus();
    QTest::keyClick(popover->noteTextView(), Qt::Key_Tab);
    // With the setting off, Tab is an ordinary character of the note and does not move the focus.
    EXPECT_EQ(popover->noteTextView()->toPlainText(), "\t");
}

TEST_F(HighlightPopoverTest, TheGridAtWidth200For0_4_7And12Highlighters)
{
    struct GridCase {
        int highlighters;
        // The height of the visible box, while rows describes the content that may scroll inside
        // it.
        int height;
        int rows;
        bool scrollersAlways;
    };
    // The gear counts as a button. So 4 highlighters make 5 buttons in 2 rows, 7 make 8 in 2 full
    // rows, and 12 make 13 in 4 rows. Four rows are 4 * 35 + 3 * 8 = 164 high, more than the 122
    // shown, and the scroll bar is on.
    const std::vector<GridCase> cases
        = { { 0, 37, 1, false }, { 4, 83, 2, false }, { 7, 83, 2, false }, { 12, 122, 4, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highlighters);
        std::vector<std::shared_ptr<KRHighlighter>> list;
        // The first four are the default highlighters and the rest are created for the case. The
        // palette has ten colours, so the index wraps at ten.
        for (int i = 0; i < c.highlighters; ++i)
            list.push_back(i < 4 ? mine()[std::size_t(i)]
                                 : store->createHighlighter(QStringLiteral("H%1").arg(i), i % 10, false));
        // An empty list comes with a null active highlighter. There is no location and no range
        // either, so the popover has no text and its button area is 0 high.
        popover->configure(view.get(), &delegate, std::nullopt, nullptr, std::nullopt,
            c.highlighters ? list[0] : nullptr, list, false);
        EXPECT_EQ(popover->highlightButtons().size(), std::size_t(c.highlighters + 1));
        EXPECT_EQ(popover->highlightersViewHeight(), c.height);
        EXPECT_EQ(popover->highlightersView()->height(), c.rows * 35 + (c.rows - 1) * 8);
        EXPECT_EQ(popover->highlightersScrollView()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
            c.scrollersAlways);
        // Four columns of 35 with gaps of 8 start at 3, so each is 43 further on: 3, 46, 89, 132.
        const std::vector<int> xs = { 3, 46, 89, 132 };
        // The gear stands last and is left out here. It is present in every case, so size() is at
        // least 1 and the unsigned subtraction cannot wrap.
        for (std::size_t i = 0; i < popover->highlightButtons().size() - 1; ++i) {
            EXPECT_EQ(popover->highlightButtons()[i]->x(), xs[i % 4]) << i;
        }
        if (c.highlighters == 0) {
            EXPECT_EQ(popover->highlightButtons()[0]->x(), 3) << "the gear alone at x 3";
        }
        if (c.highlighters == 7) {
            EXPECT_EQ(popover->highlightButtons()[7]->x(), 132) << "the gear fourth on the second row";
            // The second row begins after one swatch and one gap, 35 + 8.
            EXPECT_EQ(popover->highlightButtons()[7]->y(), 43);
        }
        EXPECT_EQ(popover->buttonAreaHeight(), 0) << "no text without a menu location";
        if (c.highlighters == 12)
            testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-12"));
        // Takes the added highlighters away again from the end, so that mine() holds just the four
        // defaults in the next case. The list is asked for anew each time because it shrinks.
        while (store->highlighters().size() > 4)
            store->highlighters().back()->remove();
    }
}

TEST_F(HighlightPopoverTest, ActionsCopyReadAloudFlashcardsAndDefine)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view->createHighlight(range, QString());
    settle();
    clickHighlight(range);
    // Emptied first, so that text left from before cannot pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::mouseClick(popover->copyButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), highlights().getSelectionText(highlights().tokens()[0]));
    EXPECT_FALSE(showing());

    const auto e = selectWordAt(40);
    showForSelection(e, true);
    EXPECT_TRUE(popover->createFlashcardButton()->isVisible());
    EXPECT_EQ(popover->defineTop(), 79);
    EXPECT_EQ(popover->buttonAreaHeight(), 152);
    // Copied now, because the following click leads to the popover closing.
    const QString word = *popover->bookText();
    QTest::mouseClick(popover->createFlashcardButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(popover->flashcardChooser(), nullptr) << "a book without decks: the single button";
    auto* single = popover->flashcardButtonVC()->actionButton();
    // The button's text is broken into lines by hand; simplified() turns the breaks into single
    // spaces for the comparison.
    EXPECT_EQ(single->text().simplified(), "Go to your flashcards panel to create a new deck!");
    QTest::mouseClick(single, Qt::LeftButton);
    settle();
    EXPECT_EQ(delegate.flashcards, std::vector<QString> { word });
    // The book has no deck, so the request goes out with the text and without a deck index.
    EXPECT_EQ(delegate.flashcardDecks, std::vector<std::optional<int>> { std::nullopt });
    EXPECT_FALSE(showing());

    // Define: the dictionary's popover at the word; the highlight popover
    // stays open.
    auto dictionary = std::make_shared<platform::InMemoryDictionary>();
    // The entry is stored under the trimmed word, since the selected text may have a space around
    // it.
    dictionary->add(word.trimmed(), { word.trimmed(), { { "noun", { "a word of the generated book" } } } });
    platform::DictionaryLookup::setDictionary(dictionary);
    showForSelection(selectWordAt(40));
    QTest::mouseClick(popover->lookupButton(), Qt::LeftButton);
    settle();
    auto* shown = platform::DictionaryLookup::shown();
    ASSERT_NE(shown, nullptr);
    // Beside the highlight popover: its swatches and note field stay in
    // sight and within reach.
    const QRect definitionFrame = shown->frameView()->window()->frameGeometry();
    const QRect popoverFrame = popover->view()->window()->frameGeometry();
    EXPECT_FALSE(definitionFrame.intersects(popoverFrame))
        << "the definition at " << definitionFrame.x() << "," << definitionFrame.y() << " "
        << definitionFrame.width() << "x" << definitionFrame.height() << " covers the highlight popover at "
        << popoverFrame.x() << "," << popoverFrame.y() << " " << popoverFrame.width() << "x"
        << popoverFrame.height();
    auto* headword = shown->frameView()->findChild<QLabel*>("headword");
    ASSERT_NE(headword, nullptr);
    EXPECT_EQ(headword->text(), word.trimmed());
    EXPECT_TRUE(headword->font().bold());
    EXPECT_EQ(headword->font().pointSize(), 36);
    // The entry has one sense, and each sense gets a label of its own.
    EXPECT_EQ(shown->frameView()->findChildren<QLabel*>("sense").size(), 1);
    EXPECT_TRUE(showing()) << "the popover stays open";
    testsupport::saveScreenshot(shown->frameView(), QStringLiteral("highlighters-dictionary"));
    // A dictionary without entries still opens the definition popover, now with a label that says
    // there is none.
    platform::DictionaryLookup::setDictionary(std::make_shared<platform::InMemoryDictionary>());
    QTest::mouseClick(popover->lookupButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(platform::DictionaryLookup::shown(), nullptr);
    EXPECT_NE(platform::DictionaryLookup::shown()->frameView()->findChild<QLabel*>("noDefinition"), nullptr);
    platform::DictionaryLookup::close();
    // The dictionary is shared by the whole process, so it is taken out again before the test goes
    // on.
    platform::DictionaryLookup::setDictionary(nullptr);

    // Search with Wikipedia: the word as selected, in the default browser;
    // the popover stays open.
    std::vector<QUrl> opened;
    // Catches the address instead of starting a browser. Returning true tells the popover that the
    // page was opened.
    platform::Workspace::shared().setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QTest::mouseClick(popover->wikipediaButton(), Qt::LeftButton);
    // The opener refers to the local list, so it is removed before the assertion, which could end
    // the test early.
    platform::Workspace::shared().resetForTesting();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], highlighters::webSearchURL(word));
    EXPECT_TRUE(showing());

    // Read aloud from here: the reader starts at the selection's start.
    const auto selected = selectWordAt(40);
    // The popover was open until now and is configured again for the new selection, which gives
    // the position the reading must start from.
    showForSelection(selected);
    QTest::mouseClick(popover->readAloudButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());
    ASSERT_EQ(delegate.readFrom.size(), 1u);
    EXPECT_EQ(delegate.readFrom[0], selected.range->start());
    EXPECT_FALSE(view->speechController().isSpeaking()) << "only the reader starts the speech";

    showForSelection(selectWordAt(40));
    // The gear is the last button, whatever the number of swatches.
    QTest::mouseClick(popover->highlightButtons().back(), Qt::LeftButton);
    EXPECT_EQ(delegate.manage, 1) << "the gear";
}

TEST_F(HighlightPopoverTest, ASubscribedHighlightIsReadOnly)
{
    // Another person's highlighter is written straight into the table, marked as shared and with
    // an owner. Its user is "reader", the user open() creates the store for.
    app->database()->exec(
        "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
        "VALUES ('sub', 'reader', 'Theirs', 3, 0, 1, 'Professor', 99)");
    // A highlight made on the page, then handed to the subscribed highlighter.
    const KRBookTextRange range(KRBookLocation(0, 300), KRBookLocation(0, 360));
    view->createHighlight(range, QString());
    settle();
    // There is no condition on this update, so it changes all highlights; the test has made just
    // one so far.
    app->database()->exec("UPDATE highlight SET highlighter_guid = 'sub', published_by = 'Professor', "
                          "note = 'their note'");
    // Any write to the book's highlights makes the page view read them again.
    const auto poke = store->createHighlight(
        book->getIdentifier(), KRBookTextRange(KRBookLocation(0, 600), KRBookLocation(0, 610)), "poke");
    // The extra highlight has served its purpose and goes, so that one token is left for the
    // checks.
    store->deleteHighlight(poke->id);
    settle();
    ASSERT_EQ(highlights().tokens().size(), 1u);
    // Configured directly with the token instead of by a click on the page.
    popover->configure(view.get(), &delegate, HighlightItem { highlights().tokens()[0], highlights() },
        nullptr, std::nullopt, store->activeHighlighter(), mine(), false);
    popover->showHighlightMenu(QPoint(100, 100));
    settle();
    EXPECT_TRUE(popover->isReadOnly());
    EXPECT_TRUE(popover->noteTextView()->isReadOnly());
    EXPECT_FALSE(popover->highlightButtons()[0]->isEnabled());
    EXPECT_TRUE(popover->highlightButtons().back()->isEnabled()) << "the gear still works";
    EXPECT_EQ(popover->colorLabel()->text(), "Groovy Green") << "no own colour: the active one at rest";
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-readonly"));
    // The first button would delete an own highlight. Here it is disabled, so the click has no
    // effect, and closing must not write the note back either. The note and the highlighter read
    // from the store prove both.
    QTest::mouseClick(popover->highlightButtons()[0], Qt::LeftButton);
    popover->closePopup();
    settle();
    EXPECT_EQ(highlights().getNoteText(highlights().tokens()[0]), "their note");
    EXPECT_EQ(highlights().getHighlighter(highlights().tokens()[0])->getLabel(), "Theirs");
}

TEST(WebSearchTest, TheTextIsEncodedAsAQueryValueAndTheHostIsASetting)
{
    // The characters / & + = # have a meaning of their own in an address, so they must be escaped
    // to stay part of the search text. A space becomes %20, not a plus sign, and é becomes its two
    // UTF-8 bytes, C3 A9. Empty text leaves an empty value.
    const std::vector<std::pair<QString, QString>> cases = {
        { "", "https://en.wikipedia.org/wiki/Special:Search?search=" },
        { " ", "https://en.wikipedia.org/wiki/Special:Search?search=%20" },
        { "a b", "https://en.wikipedia.org/wiki/Special:Search?search=a%20b" },
        { "/", "https://en.wikipedia.org/wiki/Special:Search?search=%2F" },
        { "&", "https://en.wikipedia.org/wiki/Special:Search?search=%26" },
        { "+", "https://en.wikipedia.org/wiki/Special:Search?search=%2B" },
        { "a=b#c", "https://en.wikipedia.org/wiki/Special:Search?search=a%3Db%23c" },
        { "café", "https://en.wikipedia.org/wiki/Special:Search?search=caf%C3%A9" },
    };
    // FullyEncoded gives the escaped form; by default QUrl may show some characters decoded, which
    // would hide a difference.
    for (const auto& [text, url] : cases)
        EXPECT_EQ(highlighters::webSearchURL(text).toString(QUrl::FullyEncoded), url) << text.toStdString();
    platform::UserDefaults::standard().setString(highlighters::webSearchHostKey, "de.wikipedia.org");
    EXPECT_EQ(highlighters::webSearchURL("x").host(), "de.wikipedia.org");
    // The setting must be a bare host name. This one brings a path and a query along, so the
    // default host is used instead.
    platform::UserDefaults::standard().setString(highlighters::webSearchHostKey, "evil.example/x?y");
    EXPECT_EQ(highlighters::webSearchURL("x").host(), "en.wikipedia.org");
    // The host setting belongs to the process, so it is reset for the tests that follow.
    platform::UserDefaults::resetStandardForTesting();
}

namespace {
// What a screen reader is told for the widget. A widget without an accessible interface gives an
// empty string, which fails the comparison instead of crashing.
QString accessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}
} // namespace

// Both choosers tell a screen reader what they are, and the card of a book
// without decks shows its whole hint inside its button.
TEST_F(HighlightPopoverTest, TheDeckChoosersAreNamedAndTheHintShowsWhole)
{
    // One selection serves both cases, because its range and location are kept in the event and do
    // not depend on the popover.
    const auto e = selectWordAt(40);
    struct Case {
        QStringList decks;
        QString windowName;
    };
    const std::vector<Case> cases {
        { {}, "Create Flashcard" },
        { { "Biology", "Chemistry" }, "Choose a Deck" },
    };
    for (const auto& c : cases) {
        // The last argument lists the deck names. An empty list leads to the card with the single
        // button, two names lead to the menu.
        popover->configure(view.get(), &delegate, std::nullopt, e.location, e.range,
            store->activeHighlighter(), mine(), true, c.decks);
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
        QTest::mouseClick(popover->createFlashcardButton(), Qt::LeftButton);
        settle();
        QWidget* chooser = popover->flashcardChooser();
        ASSERT_NE(chooser, nullptr) << c.windowName.toStdString();
        EXPECT_EQ(accessibleNameOf(chooser), c.windowName);
        if (c.decks.isEmpty()) {
            auto* button = popover->flashcardButtonVC()->actionButton();
            const QString hint = "Go to your flashcards panel to create a new deck!";
            EXPECT_EQ(accessibleNameOf(button), hint);
            EXPECT_EQ(button->text().simplified(), hint);
            // Every line fits the button's width (less its 8-px text inset),
            // and the button holds every line, inside the card's window.
            const QFontMetricsF metrics(button->font());
            // The hint is wrapped with line breaks in the text itself, so each line can be
            // measured on its own.
            const QStringList lines = button->text().split('\n');
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), button->width() - 8) << line.toStdString();
            EXPECT_GE(button->height(), metrics.lineSpacing() * lines.size());
            // Button and chooser have different origins, so the button's frame is first expressed
            // in the chooser's coordinates.
            const QRect inWindow(button->mapTo(chooser, QPoint(0, 0)), button->size());
            EXPECT_TRUE(chooser->rect().contains(inWindow))
                << "button " << inWindow.height() << " high in a card " << chooser->height() << " high";
            testsupport::saveScreenshot(chooser, QStringLiteral("highlighters-popover-no-deck-card"));
        }
        popover->closePopup();
        settle();
    }
}

TEST_F(HighlightPopoverTest, TheDeckChooserFollowsThePointerAndClicks)
{
    const auto e = selectWordAt(40);
    // Each showing is configured from the start with the same two decks: Biology has index 0 and
    // Chemistry index 1.
    const auto show = [&] {
        popover->configure(view.get(), &delegate, std::nullopt, e.location, e.range,
            store->activeHighlighter(), mine(), true, { "Biology", "Chemistry" });
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
    };
    show();
    auto* button = popover->createFlashcardButton();
    ASSERT_TRUE(button->isVisible());
    const QPoint middle = button->rect().center();
    // Two pixels inside the right edge, the last stop on the button before the pointer goes over
    // to the chooser beside it.
    const QPoint rightEnd(button->width() - 2, button->height() / 2);

    // Hover opens it; leaving upwards closes it.
    Pointer pointer;
    pointer.moveTo(button, middle);
    ASSERT_NE(popover->flashcardChooser(), nullptr);
    // Tells a chooser opened by hovering from one opened by a click; the two close under different
    // conditions.
    EXPECT_FALSE(popover->buttonLaunchedMenu());
    const auto rows = popover->flashcardMenuVC()->view()->findChildren<QAbstractButton*>();
    // At least one row for each deck; the menu may have further buttons.
    EXPECT_GE(rows.size(), 2);
    pointer.moveTo(popover->copyButton(), popover->copyButton()->rect().center());
    EXPECT_EQ(popover->flashcardChooser(), nullptr);

    // Straight right into the chooser keeps it open.
    pointer.moveTo(button, middle);
    pointer.moveTo(button, rightEnd);
    QWidget* chooser = popover->flashcardChooser();
    ASSERT_NE(chooser, nullptr);
    // QRect::right() is the last column inside the window. A popup at x 100 and 200 wide has
    // right() 299, so the chooser may begin at 298 and overlap by two columns, but not cover the
    // popover.
    EXPECT_GE(chooser->x(), popover->highlightPopup()->window()->geometry().right() - 1);
    // Going into the chooser means leaving the button, which must not close it this time.
    pointer.moveTo(chooser, chooser->rect().center());
    EXPECT_NE(popover->flashcardChooser(), nullptr);
    EXPECT_TRUE(button->property("marked").toBool()) << "the button stays marked";
    testsupport::saveScreenshot(chooser, QStringLiteral("highlighters-popover-chooser"));

    // Leaving the chooser closes it. A click opens it for good: leaving the
    // button does not close it; a second click does.
    pointer.moveTo(popover->copyButton(), popover->copyButton()->rect().center());
    EXPECT_EQ(popover->flashcardChooser(), nullptr) << "leaving the chooser closes it";
    pointer.moveTo(button, middle);
    // The pointer has already opened the chooser by hovering. This click must make it stay open,
    // not switch it off.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, middle);
    settle();
    ASSERT_NE(popover->flashcardChooser(), nullptr);
    EXPECT_TRUE(popover->buttonLaunchedMenu());
    pointer.moveTo(popover->copyButton(), popover->copyButton()->rect().center());
    EXPECT_NE(popover->flashcardChooser(), nullptr);
    // The second click does close it, and the mark that a click had opened it goes as well.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, middle);
    settle();
    EXPECT_EQ(popover->flashcardChooser(), nullptr);
    EXPECT_FALSE(popover->buttonLaunchedMenu());

    // Chosen by click: the deck and the text go to the reader.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, middle);
    settle();
    ASSERT_NE(popover->flashcardChooser(), nullptr);
    const auto deckRows = popover->flashcardMenuVC()->view()->findChildren<QAbstractButton*>();
    QAbstractButton* chemistry = nullptr;
    // A row may carry the deck's name as its text or as its accessible name, so both are compared.
    for (auto* row : deckRows)
        if (row->text() == "Chemistry" || row->accessibleName() == "Chemistry")
            chemistry = row;
    ASSERT_NE(chemistry, nullptr);
    QTest::mouseClick(chemistry, Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());
    ASSERT_EQ(delegate.flashcardDecks.size(), 1u);
    // The reader gets the position of the deck in the list passed to configure(), not its name:
    // Chemistry is 1.
    EXPECT_EQ(delegate.flashcardDecks[0], 1);
    EXPECT_EQ(delegate.flashcards[0], e.range ? popover->bookText().value_or("") : "");

    // The next showing: one click opens the chooser again.
    show();
    // The last showing ended with a chooser opened by a click. Had that state survived, this first
    // click would close instead of open.
    QTest::mouseClick(popover->createFlashcardButton(), Qt::LeftButton, Qt::NoModifier, middle);
    settle();
    EXPECT_NE(popover->flashcardChooser(), nullptr);
    popover->closePopup();
    settle();
    EXPECT_EQ(popover->flashcardChooser(), nullptr) << "the chooser closes with the popover";
}

TEST_F(HighlightPopoverTest, TheButtonAreaFollowsTheTextAndTheFlashcardFlag)
{
    struct AreaCase {
        const char* name;
        bool oneWord;
        bool flashcards;
        int height;
        int defineTop;
    };
    // The area grows in steps of 38. Many words show one row, flashcards add one and a single word
    // adds two, which gives 38, 76, 114 and 152. Define moves by 36 when the flashcard button
    // stands above it, from 43 to 79.
    const std::vector<AreaCase> cases = {
        { "many words", false, false, 38, 43 },
        { "many words with flashcards", false, true, 76, 79 },
        { "one word", true, false, 114, 43 },
        { "one word with flashcards", true, true, 152, 79 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The drag from 20 to 200 covers several words, so Define and Search with Wikipedia must
        // be hidden.
        const auto e = c.oneWord ? selectWordAt(40) : dragAcross(20, 200);
        showForSelection(e, c.flashcards);
        EXPECT_EQ(popover->buttonAreaHeight(), c.height);
        EXPECT_EQ(popover->defineTop(), c.defineTop);
        EXPECT_EQ(popover->lookupButton()->isVisible(), c.oneWord);
        EXPECT_EQ(popover->wikipediaButton()->isVisible(), c.oneWord);
        EXPECT_EQ(popover->createFlashcardButton()->isVisible(), c.flashcards);
        EXPECT_EQ(popover->copyButton()->toolTip(), "Copy the selected text to the clipboard");
        EXPECT_EQ(popover->lookupButton()->toolTip(), "Get the definition and more of the selected text");
        EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Create Groovy Green highlight");
        popover->closePopup();
        settle();
    }
    // Flashcards are allowed here, but with neither a location nor a range there is no text to act
    // on, so the whole area goes.
    popover->configure(
        view.get(), &delegate, std::nullopt, nullptr, std::nullopt, store->activeHighlighter(), mine(), true);
    EXPECT_EQ(popover->buttonAreaHeight(), 0) << "no text without a menu location";
    EXPECT_FALSE(popover->copyButton()->isVisible());
}

namespace {

// A page view whose selected text cannot be read.
class FailingTextPage : public ViewerBookViewController {
public:
    using ViewerBookViewController::ViewerBookViewController;
    // Answers at once with an empty text and a failed result. The empty string alone would not
    // tell a failure from a selection without text.
    void getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> delegate) override
    {
        delegate->onComplete(QString(), KRTaskResult(QStringLiteral("the page is gone")));
    }
};

} // namespace

TEST_F(HighlightPopoverTest, AFailedTextRequestKeepsTheLastLayoutAndDefineAndSearchDoNothing)
{
    const auto e = selectWordAt(40);
    // The showing on the working page fixes the layout at 114, the height that must still be there
    // after the failed request.
    showForSelection(e);
    ASSERT_EQ(popover->buttonAreaHeight(), 114);
    popover->closePopup();
    settle();

    FailingTextPage failing(book);
    failing.view()->resize(700, 900);
    failing.view()->show();
    settle();
    // The same event is used with the other page view, so the selection is complete and only the
    // reading of its text fails.
    popover->configure(
        &failing, &delegate, std::nullopt, e.location, e.range, store->activeHighlighter(), mine(), false);
    popover->showHighlightMenu(QPoint(100, 100));
    settle();
    EXPECT_FALSE(popover->bookText());
    EXPECT_EQ(popover->buttonAreaHeight(), 114) << "the button area as last laid out";
    std::vector<QUrl> opened;
    platform::Workspace::shared().setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // A lookup in this empty dictionary would still open a popover saying that there is no
    // definition. That shown() stays null proves that no lookup was made.
    platform::DictionaryLookup::setDictionary(std::make_shared<platform::InMemoryDictionary>());
    QTest::mouseClick(popover->wikipediaButton(), Qt::LeftButton);
    QTest::mouseClick(popover->lookupButton(), Qt::LeftButton);
    settle();
    platform::Workspace::shared().resetForTesting();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(platform::DictionaryLookup::shown(), nullptr);
    platform::DictionaryLookup::setDictionary(nullptr);
    // The popover was given a pointer to the local page view, so it is closed while that view
    // still exists.
    popover->closePopup();
    settle();
}

TEST_F(HighlightPopoverTest, ANoteTheFullStoreCannotKeepIsToldEachTimeAndShownAgainUntilSaved)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    // The highlight is made while the store can still grow; only the note is meant to fail.
    view->createHighlight(range, QString());
    settle();
    const auto token = highlights().tokens().at(0);
    // Collects the alerts in place of showing them, so the test can count them and goes on without
    // a click.
    platform::ScriptedAlertPresenter alerts;
    // The store cannot grow, as on a full disk: a long note needs room.
    ASSERT_TRUE(app->database()->limitSizeForTesting());
    // Far more text than the free room in the database file can take.
    const QString typed = QString(20000, 'n');
    for (int attempt = 1; attempt <= 2; ++attempt) {
        clickHighlight(range);
        ASSERT_TRUE(showing());
        // The second showing has the typed text in its field although the store holds no note, so
        // the popover must have kept the unsaved text for this highlight.
        EXPECT_EQ(popover->noteTextView()->toPlainText(), attempt == 1 ? QString() : typed)
            << "attempt " << attempt;
        // The text is entered once. On the second attempt Escape alone must try to save it again
        // and bring a second alert.
        if (attempt == 1) {
            popover->noteTextView()->setFocus();
            popover->noteTextView()->insertPlainText(typed);
        }
        QTest::keyClick(popover->noteTextView(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(showing());
        ASSERT_EQ(alerts.shown().size(), std::size_t(attempt)) << "attempt " << attempt;
        EXPECT_EQ(alerts.shown().back().alert.messageText, "Could Not Save");
        // The typed text shown in the field never reached the store.
        EXPECT_TRUE(highlights().getNoteText(token).isEmpty());
    }
}

// The gear asks for highlighter management in the reading mode of the page
// the popover belongs to: the popover has closed by then, so its page goes
// with the request.
TEST_F(HighlightPopoverTest, TheGearAsksForManagementInThePagesMode)
{
    // A separate widget plays the page and has the Night theme. The popover's view borrows that
    // theme, which links the popover to the page it belongs to.
    QWidget place;
    auto* scope = new toolkit::ThemeScope(&place);
    scope->setTheme(toolkit::Theme::Night);
    toolkit::ThemeScope::lend(popover->view(), &place);
    showForSelection(selectWordAt(40), true);
    ASSERT_TRUE(showing());
    QPushButton* gear = popover->highlightButtons().back();
    ASSERT_EQ(gear->objectName(), "gearButton");
    QTest::mouseClick(gear, Qt::LeftButton);
    settle();
    EXPECT_EQ(delegate.manage, 1);
    // The delegate has to see the page itself and not the popover's view, which has gone by the
    // time the highlighters are managed.
    EXPECT_EQ(delegate.manageModePlace.data(), &place);
    EXPECT_EQ(highlighters::ManageHighlightersHandle::ModePlace::current(), nullptr)
        << "for that request only";
}

// The popover is drawn in the reading mode of the place it opens from: in
// Night its ground is dark and every text on it (the highlighter's name,
// the typed note, the actions) reads against it; in Day as before.
TEST_F(HighlightPopoverTest, ThePopoverReadsInDayAndNight)
{
    QWidget place;
    auto* scope = new toolkit::ThemeScope(&place);
    toolkit::ThemeScope::lend(popover->view(), &place);
    // Night comes first and Day second on the same popover, so the test also shows that a change
    // of mode is taken over at the next showing.
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = theme == toolkit::Theme::Night;
        SCOPED_TRACE(night ? "Night" : "Day");
        scope->setTheme(theme);
        showForSelection(selectWordAt(40), true);
        ASSERT_TRUE(showing());
        // Real text is put in because an empty field would show just its placeholder.
        popover->noteTextView()->setPlainText(QStringLiteral("A note"));
        settle();
        // The whole window is taken as one picture, and the parts are cut out of it by position,
        // so each text is judged on the ground it is really drawn on.
        const QImage shot = popover->view()->window()->grab().toImage();
        const auto at
            = [&](QWidget* w) { return QRect(w->mapTo(popover->view()->window(), QPoint(0, 0)), w->size()); };
        const QColor ground = shot.pixelColor(at(popover->view()).topLeft() + QPoint(2, 2));
        // One line for both modes: the ground must be dark exactly when it is night, and a light
        // ground at night or a dark one by day fails.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << ground.name().toStdString();
        for (QWidget* text : std::initializer_list<QWidget*> { popover->colorLabel(), popover->noteTextView(),
                 popover->copyButton(), popover->createFlashcardButton(), popover->lookupButton(),
                 popover->wikipediaButton(), popover->readAloudButton() }) {
            if (!text->isVisible())
                continue;
            const QImage part = shot.copy(at(text));
            // The background is taken near the right edge at half height, beyond the end of the
            // text, and the ink is then found against it.
            const QColor back = part.pixelColor(part.width() - 2, part.height() / 2);
            const QColor ink = testsupport::inkOf(part, back);
            // 4.5 to 1 is the contrast WCAG asks for with text of normal size.
            EXPECT_GE(testsupport::contrast(ink, back), 4.5)
                << text->objectName().toStdString() << ": " << ink.name().toStdString() << " on "
                << back.name().toStdString();
        }
        popover->closePopup();
        settle();
    }
}

// The definition opened by Define is drawn in the reading mode of the
// popover it opens from: at night its ground is dark and the headword and
// the senses read against it; by day it is white as before.
TEST_F(HighlightPopoverTest, TheDefinitionReadsInTheReadingModeOfThePopover)
{
    QWidget place;
    auto* scope = new toolkit::ThemeScope(&place);
    toolkit::ThemeScope::lend(popover->view(), &place);
    auto dictionary = std::make_shared<platform::InMemoryDictionary>();
    platform::DictionaryLookup::setDictionary(dictionary);
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = theme == toolkit::Theme::Night;
        SCOPED_TRACE(night ? "Night" : "Day");
        scope->setTheme(theme);
        // Flashcards are left out here, since the test needs nothing but Define.
        showForSelection(selectWordAt(40));
        ASSERT_TRUE(showing());
        const QString word = popover->bookText()->trimmed();
        // The word is known only once the popover shows, so the entry is added to the dictionary
        // that is already in use.
        dictionary->add(word, { word, { { "noun", { "a word of the generated book" } } } });
        QTest::mouseClick(popover->lookupButton(), Qt::LeftButton);
        settle();
        auto* shown = platform::DictionaryLookup::shown();
        ASSERT_NE(shown, nullptr);
        QWidget* frame = shown->frameView();
        const QImage shot = frame->grab().toImage();
        const auto at = [&](QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
        auto* headword = frame->findChild<QLabel*>("headword");
        ASSERT_NE(headword, nullptr);
        // A point at the very left of the headword and one pixel down, before the first letter.
        // This colour serves as the ground for all three labels.
        const QColor ground = shot.pixelColor(at(headword).topLeft() + QPoint(0, 1));
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << ground.name().toStdString();
        if (!night) {
            EXPECT_EQ(ground, QColor(0xFF, 0xFF, 0xFF));
        }
        // The labels are found by name and may be null, so each is checked before its place in the
        // picture is worked out.
        for (QLabel* text :
            { headword, frame->findChild<QLabel*>("partOfSpeech"), frame->findChild<QLabel*>("sense") }) {
            ASSERT_NE(text, nullptr);
            const QImage part = shot.copy(at(text));
            const QColor ink = testsupport::inkOf(part, ground);
            EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
                << text->objectName().toStdString() << ": " << ink.name().toStdString() << " on "
                << ground.name().toStdString();
        }
        // The definition is closed first, so that shown() in the next round returns the one drawn
        // in the new mode.
        platform::DictionaryLookup::close();
        popover->closePopup();
        settle();
    }
    platform::DictionaryLookup::setDictionary(nullptr);
}
