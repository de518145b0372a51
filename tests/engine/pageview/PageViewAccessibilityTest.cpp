// The page as a screen reader finds it: the page view's accessible document
// with the shown page's text, its caret and selection, and the notice of a
// page turn, all read through QAccessible.

#include "PageViewFixture.h"

#include "engine/pageview/PageAccessibility.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

using namespace pageviewtest;

namespace {

// The values are copied out of the event, which is only lent to the watcher for the length of the
// call. The cursor starts at -1 so that a notice without a caret position is never taken for one
// at 0.
struct Notice {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QObject* object = nullptr;
    QString inserted;
    QString removed;
    int cursor = -1;
};

// The watcher is a free function with no test object to write to, so the notices collect in one
// static list. It outlives each test and has to be emptied before use.
std::vector<Notice>& notices()
{
    static std::vector<Notice> list;
    return list;
}

// What the page posts to QAccessible (which, offscreen, has no bridge to
// pass it on to).
void record(QAccessibleEvent& event)
{
    Notice notice;
    notice.type = event.type();
    notice.object = event.object();
    if (event.type() == QAccessible::TextUpdated) {
        // The event type decides which subclass the reference really is, so it must be tested
        // before the cast.
        const auto& update = static_cast<QAccessibleTextUpdateEvent&>(event);
        notice.inserted = update.textInserted();
        notice.removed = update.textRemoved();
    }
    // Qt's text update event carries a cursor position too, but it is not copied: a caret position
    // in the list comes from a caret notice of its own.
    if (event.type() == QAccessible::TextCaretMoved)
        notice.cursor = static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition();
    notices().push_back(notice);
}

// Gives each test an empty list of notices and an installed watcher, with helpers that read the
// page once through QAccessible and once from the book, so that the two can be compared.
class PageViewAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        notices().clear();
        engine::setPageNoticeWatcherForTesting(&record);
    }
    // The watcher is set for the whole process, so it is taken out again before other tests turn
    // pages.
    void TearDown() override { engine::setPageNoticeWatcherForTesting(nullptr); }

    // Qt caches the interface and owns it. The tests keep the pointer across page turns but never
    // delete it, and it must not be used after the canvas is gone.
    static QAccessibleInterface* document(const OpenPageView& pv)
    {
        return QAccessible::queryAccessibleInterface(pv.canvas());
    }
    static QString allText(QAccessibleInterface* page)
    {
        auto* text = page->textInterface();
        return text ? text->text(0, text->characterCount()) : QString();
    }
    // The engine's text of the shown page, blanks folded.
    static QString engineText(const OpenPageView& pv, const KRBookLocation& from, const KRBookLocation& to)
    {
        // The end location is the start of the next page. If that lies in another chapter, the
        // page runs to the end of its own: from offset 1200 of chapter 0 to the start of chapter
        // 1, the text is everything from 1200 on.
        const QString chapter = pv.book->openContent()->documentText(from.spineIndex());
        const int end = to.spineIndex() == from.spineIndex() ? to.offset() : int(chapter.size());
        return chapter.mid(from.offset(), end - from.offset()).simplified();
    }
};

} // namespace

TEST_F(PageViewAccessibility, ThePagesDocumentElementReadsTheShownPage)
{
    OpenPageView pv(writeBook(epubgen::textbook(2, 30000), QStringLiteral("pv-a11y-read")));
    // The first subview of the page view's root is the document element.
    const auto children = pv.view->view()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(children.isEmpty());
    EXPECT_EQ(children.front(), pv.canvas());
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->role(), QAccessible::Document);
    EXPECT_TRUE(page->state().readOnly);
    EXPECT_TRUE(page->state().focusable);
    ASSERT_TRUE(page->textInterface());

    // A page's end is learnt from where the next page starts, so the view turns forward and back
    // again. It must be back before the text is read, or the wrong page would be compared.
    const KRBookLocation start = *pv.view->currentLocation();
    pv.view->nextPage();
    const KRBookLocation next = *pv.view->currentLocation();
    pv.view->previousPage();
    const QString shown = allText(page);
    EXPECT_EQ(shown.simplified(), engineText(pv, start, next));
    // Two empty strings would also be equal, so the comparison above means little without a lower
    // bound on the length.
    EXPECT_GT(shown.size(), 200) << "a page's worth of text";
    EXPECT_EQ(page->textInterface()->cursorPosition(), 0);
    EXPECT_EQ(page->textInterface()->selectionCount(), 0);
}

TEST_F(PageViewAccessibility, APageTurnIsNoticedWithTheNewPagesText)
{
    OpenPageView pv(writeBook(epubgen::textbook(2, 30000), QStringLiteral("pv-a11y-turn")));
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());
    const QString first = allText(page);
    // Moves the caret off the start, so that finding it at 0 after the first turn shows that the
    // turn reset it.
    page->textInterface()->setCursorPosition(40);
    EXPECT_EQ(page->textInterface()->cursorPosition(), 40);
    notices().clear();

    struct Turn {
        const char* name;
        std::function<void()> run;
    };
    // The steps run in this order on one view, each from where the last one ended: the larger text
    // is set at the start of the second chapter and changes how much of it fits the page.
    const std::vector<Turn> turns = {
        { "the next page", [&] { pv.view->nextPage(); } },
        { "a jump to the second chapter", [&] { pv.view->navigate(KRBookLocation(1, 0)); } },
        { "a larger text", [&] { pv.view->setTextSize(pv.view->textSize() + 3); } },
    };
    QString before = first;
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.name);
        notices().clear();
        turn.run();
        const QString now = allText(page);
        EXPECT_NE(now, before);
        const auto updated = std::find_if(notices().begin(), notices().end(),
            [&](const Notice& n) { return n.type == QAccessible::TextUpdated && n.object == pv.canvas(); });
        ASSERT_NE(updated, notices().end());
        // A turn is told as one replacement of the whole text: all of the old page removed, all of
        // the new one inserted. The text kept from the previous step is what the next one must
        // report as removed.
        EXPECT_EQ(updated->inserted, now);
        EXPECT_EQ(updated->removed, before);
        EXPECT_TRUE(std::any_of(notices().begin(), notices().end(), [&](const Notice& n) {
            return n.type == QAccessible::TextCaretMoved && n.object == pv.canvas() && n.cursor == 0;
        }));
        EXPECT_EQ(page->textInterface()->cursorPosition(), 0) << "the caret starts the new page";
        before = now;
    }
    // Nothing shown changed: no notice.
    notices().clear();
    // Going to the location already shown must post no text update. Other kinds of notice are not
    // checked here.
    pv.view->navigate(*pv.view->currentLocation());
    EXPECT_TRUE(std::none_of(notices().begin(), notices().end(),
        [](const Notice& n) { return n.type == QAccessible::TextUpdated; }));
}

TEST_F(PageViewAccessibility, TheSelectionIsThePagesBothWays)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 8000), QStringLiteral("pv-a11y-select")));
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());
    auto* text = page->textInterface();
    const QString shown = allText(page);

    // A drag on the page is the document's selection.
    const auto from = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 20), KRBookLocation(0, 21)));
    // Ranges of one character give the two points of the drag, the centres of characters 20 and
    // 200 in the chapter's text.
    const auto to = pv.view->rectForRange(KRBookTextRange(KRBookLocation(0, 200), KRBookLocation(0, 201)));
    ASSERT_TRUE(from && to);
    QTest::mousePress(pv.canvas(), Qt::LeftButton, Qt::NoModifier, from->center());
    // The move is built by hand so that it says the left button is held down while no button
    // caused the event, which is what makes it part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to->center()),
        pv.canvas()->mapToGlobal(QPointF(to->center())), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pv.canvas(), &move);
    QTest::mouseRelease(pv.canvas(), Qt::LeftButton, Qt::NoModifier, to->center());
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    // From 20 to 200 is 180 characters. The bounds leave room for the ends to land some characters
    // off.
    EXPECT_GT(end - start, 150);
    EXPECT_LT(end - start, 220);

    // The screen reader's selection is the page view's: it reports the range.
    std::vector<KRSelectionChangedEvent> events;
    // The handler writes to a local vector by reference, so the subscription has to end before the
    // vector does.
    auto subscription = pv.view->selectionChanged().subscribe(
        [&](const KRSelectionChangedEvent& e) { events.push_back(e); });
    // The end of a selection is also where the caret goes, hence 60 and not 10 below.
    text->setSelection(0, 10, 60);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 60);
    EXPECT_EQ(text->cursorPosition(), 60);
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(events.back().hasSelection && events.back().range);
    const auto& range = *events.back().range;
    const QString chapter = pv.book->openContent()->documentText(0);
    // The event gives chapter offsets while the screen reader counts from the start of the page's
    // text, so the words are compared and not the numbers: 50 characters from page offset 10.
    EXPECT_EQ(chapter.mid(range.start().offset(), range.end().offset() - range.start().offset()).simplified(),
        shown.mid(10, 50).simplified());
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    subscription.dispose();

    // Out of range asks are held to the page.
    text->setSelection(0, -5, 1 << 20);
    // The start of -5 becomes 0 and the end of 1048576 becomes the character count, so the whole
    // page is selected.
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, text->characterCount());
    // The start is raised to 0 but the end stays at 5, so five characters come back, not eight.
    // With both ends past the text, the next line gets an empty string.
    EXPECT_EQ(text->text(-3, 5), shown.left(5));
    EXPECT_TRUE(text->text(1 << 20, 1 << 21).isEmpty());
}

TEST_F(PageViewAccessibility, CharactersHaveTheirPlacesOnScreen)
{
    OpenPageView pv(writeBook(epubgen::textbook(1, 8000), QStringLiteral("pv-a11y-rects")));
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());
    auto* text = page->textInterface();
    // QAccessible speaks in screen coordinates, so the canvas is placed on the screen before the
    // rectangles are held against it.
    const QRect screen(pv.canvas()->mapToGlobal(QPoint(0, 0)), pv.canvas()->size());
    for (const int offset : { 5, 100, text->characterCount() / 2 }) {
        SCOPED_TRACE(offset);
        const QRect rect = text->characterRect(offset);
        ASSERT_FALSE(rect.isEmpty());
        EXPECT_TRUE(screen.contains(rect.center()));
        // Goes from offset to rectangle and back. The centre may count for the character beside
        // it, hence the tolerance of one.
        EXPECT_NEAR(text->offsetAtPoint(rect.center()), offset, 1);
    }
    EXPECT_TRUE(text->characterRect(-1).isEmpty());
    // The count is a valid place for the caret but lies one past the last character, so it has no
    // rectangle.
    EXPECT_TRUE(text->characterRect(text->characterCount()).isEmpty());
}

TEST_F(PageViewAccessibility, TheShownTextEndsWithThePagesOwnText)
{
    // Every item of a list begins with text its style writes. A page ends
    // where an item begins: what the style writes there belongs to the next
    // page, as it does for highlights and search.
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    // Text written by the style is shown on the page but is not part of the chapter's text, so the
    // two readings differ by exactly these words.
    spec.extraCss += QStringLiteral("p.item { margin: 0; } p.item::before { content: \"Item: \"; }\n");
    epubgen::Chapter list;
    list.id = QStringLiteral("items");
    list.title = QStringLiteral("Items");
    spec.chapters.push_back(list);
    QString body;
    for (int i = 1; i <= 120; ++i)
        body += QStringLiteral("<p class=\"item\">The entry numbered %1.</p>").arg(i);
    spec.rawBodies.insert(list.id, body);
    // The list was added last, so its spine index is one less than the number of chapters.
    const int spine = static_cast<int>(spec.chapters.size()) - 1;
    OpenPageView pv(writeBook(spec, QStringLiteral("pv-a11y-generated")));
    pv.view->navigate(KRBookLocation(spine, 0));
    drainWorkers();
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());

    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const KRBookLocation start = *pv.view->currentLocation();
        pv.view->nextPage();
        const KRBookLocation next = *pv.view->currentLocation();
        ASSERT_EQ(next.spineIndex(), spine);
        pv.view->previousPage();
        const QString own = engineText(pv, start, next);
        // This is the premise of the test: if the page broke inside an item, its ending would say
        // nothing about the text that belongs to the next one.
        ASSERT_TRUE(own.endsWith(QLatin1Char('.'))) << "the page ends at an item's end";
        QString shown = allText(page);
        // This has to come before the removal below, which changes the string in place and would
        // also take away a stray prefix at the end, the very thing looked for.
        EXPECT_TRUE(shown.simplified().endsWith(QLatin1Char('.')))
            << "not with the next page's: " << shown.right(30).toStdString();
        EXPECT_EQ(shown.remove(QStringLiteral("Item: ")).simplified(), own);
        // The view was turned back to read the page, so it moves on here and the second round
        // checks the page after it.
        pv.view->nextPage();
    }
}

TEST_F(PageViewAccessibility, TheShownTextIsWhatAReaderHears)
{
    // Headings ruled or boxed (laid out as frames and tables), a hyphenated
    // paragraph, text the style writes before a paragraph.
    OpenPageView pv(
        writeBook(epubgen::publisherStyledBook(), QStringLiteral("pv-a11y-heard")), QSize(900, 1600));
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());
    auto* text = page->textInterface();
    struct Case {
        int spine;
        const char* heard; // words the page reads as one run
    };
    // A line break stands between blocks, and the no-break spaces are part of what is expected, so
    // the search below also checks how blocks and generated text are joined.
    const std::vector<Case> cases = {
        { 0, "The Opening\nLead paragraph" },
        { 0, "Comprehensive understanding of characteristically interdisciplinary responsibilities" },
        { 0, "Donaudampfschifffahrtsgesellschaft verhandelt Versicherungsbedingungen" },
        { 0, "Boxed aside." },
        { 2, "Ruled Heading\nNote:\u00a0Mind the gap\u00a0here." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        pv.view->navigate(KRBookLocation(c.spine, 0));
        drainWorkers();
        const QString shown = allText(page);
        // None of these may reach the listener: two code points that Unicode sets aside as
        // noncharacters, the soft hyphen, and the character that stands for an embedded object.
        for (const char16_t mark : { u'\uFDD0', u'\uFDD1', u'\u00AD', u'\uFFFC' })
            EXPECT_FALSE(shown.contains(QChar(mark))) << "U+" << QString::number(mark, 16).toStdString();
        const QString words = QString::fromUtf8(c.heard);
        const int at = static_cast<int>(shown.indexOf(words));
        ASSERT_GE(at, 0) << shown.left(400).toStdString();
        // The place was found in the string read from the page, so asking for the same span again
        // shows that offsets in that string and offsets of the interface agree.
        EXPECT_EQ(text->text(at, at + static_cast<int>(words.size())), words);
        EXPECT_EQ(text->characterCount(), shown.size());

        // The screen reader's offsets are the page's: a selection made by
        // them selects those words, and the page's selection reads back as
        // the same offsets.
        const QString first = words.section(QRegularExpression(QStringLiteral("[\\s\u00a0]")), 0, 0);
        // Selects just the first word of the run, cut at a blank or a no-break space: for the
        // ruled heading that is Ruled.
        text->setSelection(0, at, at + static_cast<int>(first.size()));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(start, at);
        EXPECT_EQ(end, at + first.size());
        pv.view->copySelection(std::nullopt);
        // Only the end of the copied text is compared here; the test after this one compares the
        // whole of it.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().simplified().endsWith(first))
            << QGuiApplication::clipboard()->text().toStdString();
        const QRect where = text->characterRect(at);
        const QString chapter = pv.book->openContent()->documentText(c.spine);
        // This is an offset in the chapter's text, a different count from the page offset found
        // above. Letter case is ignored in the search, so a word shown in other capitals than the
        // book's still matches.
        const int offset = static_cast<int>(chapter.indexOf(first, 0, Qt::CaseInsensitive));
        ASSERT_GE(offset, 0);
        const auto engineRect = pv.view->rectForRange(KRBookTextRange(KRBookLocation(c.spine, offset),
            KRBookLocation(c.spine, offset + static_cast<int>(first.size()))));
        ASSERT_TRUE(engineRect);
        // Whole-number division puts the tops into bands of four pixels: 100 and 103 both give 25,
        // so small differences between the two ways of measuring pass.
        EXPECT_EQ(pv.canvas()->mapFromGlobal(where.topLeft()).y() / 4, engineRect->top() / 4)
            << "the first character sits on the word's line";
        EXPECT_EQ(text->offsetAtPoint(where.center()), at);
        text->removeSelection(0);
    }
}

TEST_F(PageViewAccessibility, AWordCopiedAfterAHiddenElementIsTheWordAlone)
{
    // The chapter opens with a navigation bar the book's style hides: the
    // first shown word, double-clicked and copied with the copy key, is the
    // word alone, and the screen reader's selection is the same word.
    OpenPageView pv(
        writeBook(epubgen::publisherStyledBook(), QStringLiteral("pv-a11y-copy-hidden")), QSize(900, 1600));
    QAccessibleInterface* page = document(pv);
    ASSERT_TRUE(page && page->textInterface());
    auto* text = page->textInterface();
    const struct {
        const char* word;
        int occurrence; // of the word in the chapter's text
    } cases[] = { { "The", 0 }, { "Lead", 0 } };
    const QString chapter = pv.book->openContent()->documentText(0);
    // The hidden words count in the chapter's offsets but are not on the page, so a slip between
    // the two counts would show as extra or wrong letters in the copy.
    ASSERT_TRUE(chapter.startsWith(QStringLiteral("NAVHOME"))) << "the hidden bar comes first";
    for (const auto& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        SCOPED_TRACE(c.word);
        const int offset = static_cast<int>(chapter.indexOf(word));
        ASSERT_GE(offset, 0);
        // The word is found by its chapter offsets and hit with the mouse at that place; the
        // selection is then read back in page offsets.
        const auto rect = pv.view->rectForRange(KRBookTextRange(
            KRBookLocation(0, offset), KRBookLocation(0, offset + static_cast<int>(word.size()))));
        ASSERT_TRUE(rect);
        // An emptied clipboard keeps text left by an earlier copy from passing for this one.
        QGuiApplication::clipboard()->clear();
        QTest::mouseDClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
        settle();
        QTest::keyClick(pv.canvas(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), word);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(text->text(start, end), word);
        // A single click near the lower left corner, away from the words, comes between one double
        // click and the next.
        QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 1590));
    }
}
