/*
 * Checks when the page view lays out its chapters and that the result does not depend on how a
 * layout came about. The pattern is to change something on the view, look at once at what the
 * shown chapter did, then call drainWorkers to let the background work finish and look at the
 * neighbours and the page tables. Checks made before a drain are therefore about work done in the
 * call itself, and moving a drain changes what a test proves. Some tests go below the view and
 * compare chapter documents built directly with buildChapter.
 */
#include "PageViewFixture.h"

#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterPreparer.h"
#include "engine/pageview/KRBookReaderDelegate.h"
#include "rx/TestScheduler.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QThreadPool>

#include <functional>

using namespace pageviewtest;

namespace {

// The page starts of the shown chapter, collected by turning its pages.
std::vector<int> turnThroughChapter(ViewerBookViewController& view, int spine)
{
    std::vector<int> starts;
    view.navigate(KRBookLocation(spine, 0));
    // The turn that leaves the chapter ends the loop, so the first page of the following chapter
    // is not collected.
    while (view.currentLocation() && view.currentLocation()->spineIndex() == spine) {
        starts.push_back(view.currentLocation()->offset());
        // The last chapter of the book has no following one to turn into. Without this exit the
        // location would stay in the chapter and the loop could go on adding the same start.
        if (!view.hasNextPage())
            break;
        view.nextPage();
    }
    return starts;
}

} // namespace

TEST(PageViewLayoutWork, PageTablesFromWorkersMatchThePagesShown)
{
    // Figures, a huge image and a wide table: tables measure images without
    // decoding them, and still agree with the pages shown.
    epubgen::BookSpec withBigChapter = epubgen::textbook(3, 30000);
    {
        // The spec keeps raw bodies and extra files apart from its list of chapters, so both have
        // to be carried over with the chapter taken from the other book.
        const epubgen::BookSpec big = epubgen::bigContentBook();
        withBigChapter.chapters.push_back(big.chapters.front()); // far from the first chapter
        withBigChapter.rawBodies.insert(big.rawBodies);
        withBigChapter.extraFiles.insert(
            withBigChapter.extraFiles.end(), big.extraFiles.begin(), big.extraFiles.end());
    }
    const struct {
        epubgen::BookSpec spec;
        QString name;
    } books[] = { { epubgen::textbook(4, 60000), QStringLiteral("pv-tables") },
        { withBigChapter, QStringLiteral("pv-tables-big") } };
    for (const auto& b : books) {
        OpenPageView pv(writeBook(b.spec, b.name), QSize(600, 800));
        auto& view = *pv.view;
        const int spines = view.book()->openContent()->spineCount();
        // The view is reused from size to size, so each round also shows that the tables of the
        // previous size were replaced.
        for (const int size : { 1, 4, 20 }) {
            // The page turning of the previous round ended in a later chapter. Going back to
            // chapter 0 makes it the shown one, which the check before the drain depends on.
            view.navigate(KRBookLocation(0, 0));
            view.setTextSize(size);
            EXPECT_TRUE(view.isChapterLaidOut(0)) << "the shown chapter relays at once";
            drainWorkers();
            ASSERT_TRUE(view.arePageTablesComplete()) << "size " << size;
            // The tables are copied out before any page is turned. Turning lays chapters out, and
            // a table read afterwards could come from that layout instead of from a worker, which
            // would make the comparison empty.
            std::vector<std::vector<int>> tables;
            for (int s = 0; s < spines; ++s) {
                const auto table = view.pageStarts(s);
                ASSERT_TRUE(table) << b.name.toStdString() << " spine " << s << " size " << size;
                tables.push_back(*table);
            }
            for (int s = 0; s < spines; ++s)
                EXPECT_EQ(turnThroughChapter(view, s), tables[static_cast<std::size_t>(s)])
                    << b.name.toStdString() << " spine " << s << " size " << size;
        }
    }
}

// Follows the chapters around the shown one through opening, a jump and a change of settings. With
// five chapters there is room for one that is neither shown nor a neighbour.
TEST(PageViewLayoutWork, NeighboursAreLaidOutAheadAndAfterEveryChange)
{
    const QString path = writeBook(epubgen::textbook(5, 50000), QStringLiteral("pv-neighbours"));
    OpenPageView pv(path, QSize(600, 800));
    auto& view = *pv.view;
    drainWorkers();
    EXPECT_TRUE(view.isChapterLaidOut(0));
    EXPECT_TRUE(view.isChapterLaidOut(1)) << "the next chapter, before any turn";
    // Chapter 3 is too far from chapter 0 to be prepared, which shows that the view looks ahead by
    // neighbours and does not lay out the whole book.
    EXPECT_FALSE(view.isChapterLaidOut(3));

    view.navigate(KRBookLocation(3, 0));
    drainWorkers();
    EXPECT_TRUE(view.isChapterLaidOut(2));
    EXPECT_TRUE(view.isChapterLaidOut(4));

    // No drain follows the change directly: the shown chapter 3 must be ready when the call
    // returns, while chapter 4 must no longer count as laid out until the workers have redone it.
    view.contentControls()->setLineHeight(2.0f);
    EXPECT_TRUE(view.isChapterLaidOut(3));
    EXPECT_FALSE(view.isChapterLaidOut(4)) << "laid out with the old settings";
    drainWorkers();
    EXPECT_TRUE(view.isChapterLaidOut(4));

    // Over the chapter end the next chapter is already there: its page shows.
    while (view.currentLocation()->spineIndex() == 3)
        view.nextPage();
    // The first location outside chapter 3 has to be the very start of chapter 4. Another offset
    // would mean that the turn skipped or repeated text at the boundary.
    EXPECT_EQ(view.currentLocation()->spineIndex(), 4);
    EXPECT_EQ(view.currentLocation()->offset(), 0);
}

namespace {

// Counts how often the page view asks for its placeholder.
class RecordingDelegate : public KRBookReaderDelegate {
public:
    // With no image to offer, the view is left with the colour. Magenta does not occur on a book
    // page, so a single pixel of a grab can tell the placeholder from the page.
    std::optional<QImage> placeholderImage() override { return std::nullopt; }
    QColor placeholderBackgroundColor() override
    {
        ++asked;
        return QColor(255, 0, 255);
    }
    int asked = 0;
};

// Records each paint of a widget as 'p'.
class PaintRecorder : public QObject {
public:
    // The vector is borrowed and has to outlive the filter. The test lets its event subscriptions
    // write to the same vector, which is what puts paints and loading events into one order.
    explicit PaintRecorder(std::vector<char>* events)
        : events_(events)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            events_->push_back('p');
        // Returning false passes the event on, so the widget still paints itself and the recording
        // does not alter what is shown.
        return false;
    }

private:
    std::vector<char>* events_;
};

} // namespace

TEST(PageViewLayoutWork, TheLoadingPlaceholderIsPaintedBetweenTheLoadingEvents)
{
    const QString path = writeBook(epubgen::textbook(5, 50000), QStringLiteral("pv-placeholder"));
    OpenPageView pv(path, QSize(600, 800));
    auto& view = *pv.view;
    // Finishes the work begun by opening the book first, so that its repaints do not end up among
    // the recorded events.
    drainWorkers();
    std::vector<char> events;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto registration = view.setDelegate(delegate);
    PaintRecorder recorder(&events);
    pv.canvas()->installEventFilter(&recorder);
    auto a = view.didStartLoadingPage().subscribe([&](const rx::Unit&) { events.push_back('s'); });
    auto b = view.didFinishLoadingPage().subscribe([&](const rx::Unit&) { events.push_back('f'); });

    // Chapter 3 is neither shown nor next to chapter 0, so the view has to load it within this
    // call. The 'p' must already be there when navigate returns; a paint merely queued for later
    // would be missing from the list.
    view.navigate(KRBookLocation(3, 0)); // not laid out yet
    EXPECT_EQ(events, (std::vector<char> { 's', 'p', 'f' })) << "painted while loading";
    EXPECT_GE(delegate->asked, 2) << "asked when loading began and for the paint";
    EXPECT_NE(pv.grab().pixelColor(3, 3), QColor(255, 0, 255)) << "the page itself after loading";

    drainWorkers();
    // Grabbing the canvas can paint it as well, so the list is emptied before the second half. The
    // drain has laid out chapter 4 as the neighbour of chapter 3, hence the two loading events
    // with no placeholder paint between them.
    events.clear();
    view.nextChapter(); // prepared meanwhile: nothing to wait for
    EXPECT_EQ(events, (std::vector<char> { 's', 'f' }));
    pv.canvas()->removeEventFilter(&recorder);
    registration.dispose();
}

namespace {

// Keeps the book, its content and its resources together, so that they stay alive for as long as
// chapters are being built from them.
struct FontBook {
    std::shared_ptr<KRBook> book;
    std::shared_ptr<const engine::EpubBook> epub;
    std::shared_ptr<engine::BookResources> resources;
};

FontBook fontBook(const QString& name)
{
    FontBook out;
    out.book = KRBook::fromFile(writeBook(epubgen::embeddedFontBook(), name));
    out.epub = out.book->openContent();
    // The resources come from the same content object that is later passed to buildChapter, so
    // both look at one open book.
    out.resources = std::make_shared<engine::BookResources>(out.epub);
    return out;
}

QFontInfo fontAt(const engine::ChapterDocument& doc, const QString& text)
{
    // Finds the first occurrence in the document. A missing text is reported as a failure but does
    // not stop the test, as this function returns a value.
    const QTextCursor found = doc.document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(doc.document());
    // A cursor's charFormat describes the character before its position. One step past the start
    // of the match therefore gives the format of its first character; at the start itself it could
    // give that of the text before.
    at.setPosition(found.selectionStart() + 1);
    // QFontInfo tells which font is really used, where the QFont would only repeat the family that
    // was asked for.
    return QFontInfo(at.charFormat().font());
}

} // namespace

TEST(PageViewLayoutWork, FontNamesRewriteTheBooksFamiliesButMonospace)
{
    const FontBook fb = fontBook(QStringLiteral("pv-fonts"));
    // An absent family is replaced by a substitute, so a different name in the answer means it is
    // not installed. The family checks below would then fail for reasons that have nothing to do
    // with the chapter.
    if (QFontInfo(QFont(QStringLiteral("Liberation Sans"))).family() != QLatin1String("Liberation Sans"))
        GTEST_SKIP() << "the reading fonts are not installed";
    engine::ChapterStyle style;
    style.pageSize = QSizeF(500, 700);
    const struct {
        int font;
        QString body;
    } cases[] = {
        { 1, QStringLiteral("Liberation Sans") },
        { 2, QStringLiteral("C059") },
        { 3, QStringLiteral("Nimbus Roman") },
        { 4, QStringLiteral("DejaVu Sans") },
        { 5, QStringLiteral("Liberation Mono") },
        { 6, QStringLiteral("OpenDyslexic") },
    };
    for (const auto& c : cases) {
        style.font = c.font;
        // The font is applied while the chapter is built, so every font number needs a document of
        // its own.
        const auto doc = engine::buildChapter(*fb.epub, fb.resources, 1, style);
        // Families may carry their foundry ("C059 [UKWN]").
        EXPECT_TRUE(fontAt(*doc, QStringLiteral("target paragraph")).family().startsWith(c.body))
            << "font " << c.font << ": "
            << fontAt(*doc, QStringLiteral("target paragraph")).family().toStdString();
        EXPECT_TRUE(fontAt(*doc, QStringLiteral("Second document")).family().startsWith(c.body))
            << "the book's own face gives way, font " << c.font;
        EXPECT_TRUE(fontAt(*doc, QStringLiteral("make all")).fixedPitch())
            << "code stays monospaced: " << fontAt(*doc, QStringLiteral("make all")).family().toStdString();
    }
    // Font 0 leaves the book's families in place, so the paragraph that gave way in the loop above
    // now has to show its embedded face.
    style.font = 0;
    const auto own = engine::buildChapter(*fb.epub, fb.resources, 1, style);
    EXPECT_TRUE(
        fontAt(*own, QStringLiteral("Second document")).family().startsWith(QStringLiteral("DejaVu Sans")))
        << "the embedded face under the name the book gives it";
    // Looks at the written family list because QFontInfo names just the font that was picked, and
    // a fallback further down the list would not show there.
    EXPECT_TRUE(own->document()->toHtml().contains(QStringLiteral("WenQuanYi Micro Hei")))
        << "the CJK fallback behind the book's families";
}

// Compares whole images: the chosen font must alter the page, and going back to font 0 must
// restore it to the last pixel, which would fail if any trace of the other layout remained.
TEST(PageViewLayoutWork, AChosenFontChangesThePixelsAndTheDefaultBringsThemBack)
{
    const QString path = writeBook(epubgen::textbook(1, 8000), QStringLiteral("pv-font-pixels"));
    OpenPageView pv(path, QSize(600, 800));
    const QImage book = pv.grab();
    pv.view->contentControls()->setFont(6);
    const QImage dyslexic = pv.grab();
    EXPECT_NE(book, dyslexic);
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-font-6"));
    pv.view->contentControls()->setFont(0);
    EXPECT_EQ(pv.grab(), book);
}

// Relies on a chapter having a page table without being laid out. After the first drain chapter 3
// is in that state, and the table is enough to know where the next page would start.
TEST(PageViewLayoutWork, ATurnBeyondTheLimitIsRefusedFromThePageTableWithoutLayingOut)
{
    const QString path = writeBook(epubgen::textbook(5, 50000), QStringLiteral("pv-table-limit"));
    OpenPageView pv(path, QSize(600, 800));
    auto& view = *pv.view;
    drainWorkers();
    ASSERT_TRUE(view.pageStarts(3)) << "tabled while the book opened";
    // The length of chapter 2's text is the end of the limit, so the limit covers exactly that
    // chapter and the first page of chapter 3 lies just outside it.
    const int length = static_cast<int>(view.book()->openContent()->documentText(2).size());
    view.setContentLimit(KRBookTextRange(KRBookLocation(2, 0), KRBookLocation(2, length)));
    // The last character puts the view on the last page of the chapter, so one turn is enough to
    // reach the limit. There must be no drain from here on, or chapter 3 would be laid out as a
    // neighbour and the test would prove nothing.
    view.navigate(KRBookLocation(2, length - 1)); // its neighbours are not delivered yet
    ASSERT_FALSE(view.isChapterLaidOut(3));
    const KRBookLocation shown = *view.currentLocation();

    std::vector<KRBookLocation> blocked;
    std::vector<char> loading;
    auto a = view.didBlockNavigation().subscribe([&](const KRBookLocation& l) { blocked.push_back(l); });
    auto b = view.didStartLoadingPage().subscribe([&](const rx::Unit&) { loading.push_back('s'); });
    auto c = view.didFinishLoadingPage().subscribe([&](const rx::Unit&) { loading.push_back('f'); });
    // The refused page is reported by its start, offset 0 of chapter 3, while the view stays where
    // it was and sends no loading events.
    view.nextPage();
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0], KRBookLocation(3, 0));
    EXPECT_TRUE(loading.empty()) << "nothing was loaded";
    EXPECT_FALSE(view.isChapterLaidOut(3));
    EXPECT_EQ(*view.currentLocation(), shown);
    a.dispose();
    b.dispose();
    c.dispose();
}

TEST(PageViewLayoutWork, AResizeRelaysTheShownChapterAtOnceAndTheOthersOnceTheSizeHeld)
{
    rx::TestScheduler clock; // milliseconds
    // Installed before the view is created, so that the view's delay runs on this clock and time
    // passes just when the test advances it.
    platform::MainClock::install(&clock);
    auto book = KRBook::fromFile(writeBook(epubgen::textbook(4, 40000), QStringLiteral("pv-resize")));
    ViewerBookViewController view(book);
    view.view()->resize(600, 800);
    view.view()->show();
    settle();
    drainWorkers(clock);
    ASSERT_TRUE(view.currentLocation());
    ASSERT_TRUE(view.arePageTablesComplete());
    // Kept as a copy of the table at 600 x 800, to show below that the shown chapter was paged
    // again.
    const auto before = view.pageStarts(0);

    view.view()->resize(500, 700);
    settle();
    EXPECT_TRUE(view.isChapterLaidOut(0));
    EXPECT_NE(view.pageStarts(0), before) << "the shown chapter relaid at the new size";
    // Draining finishes work that has been handed out but does not let the delay pass, so the
    // other chapters still have no layout for the new size.
    drainWorkers(clock);
    EXPECT_FALSE(view.arePageTablesComplete());
    EXPECT_FALSE(view.isChapterLaidOut(1)) << "the others wait for the size to hold";

    view.view()->resize(520, 700); // still resizing
    settle();
    // The delay is pinned from both sides: 299 ms after the last resize the neighbour is still
    // missing, and one more millisecond, 300 in all, starts the work that the following drain
    // completes.
    clock.advanceBy(299);
    drainWorkers(clock);
    EXPECT_FALSE(view.isChapterLaidOut(1));
    clock.advanceBy(1);
    drainWorkers(clock);
    EXPECT_TRUE(view.isChapterLaidOut(1));
    EXPECT_TRUE(view.arePageTablesComplete());
    view.view()->hide();
}

// A resize keeps the text that was shown on screen: the page it was on is
// read from the layout it was shown with, not from one at the new size.
TEST(PageViewLayoutWork, AResizeKeepsTheShownTextOnScreen)
{
    const QString path = writeBook(epubgen::textbook(3, 30000), QStringLiteral("pv-resize-keeps"));
    const struct {
        const char* name;
        QSize from;
        QSize to;
    } cases[] = {
        { "a small view grows (a tab that shows)", QSize(160, 120), QSize(900, 900) },
        { "a large view shrinks", QSize(900, 900), QSize(300, 400) },
        { "a view that turns to facing pages", QSize(700, 900), QSize(1400, 900) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case, so that its first layout is made at the starting size and
        // nothing is left over from the case before.
        OpenPageView pv(path, c.from);
        auto& view = *pv.view;
        drainWorkers();
        const KRBookLocation target(1, 6000); // well inside the chapter
        // A range of one character, 6000 to 6001. It has a rectangle when that character is on the
        // shown page, which makes it a test for visibility that does not depend on where the page
        // starts.
        const KRBookTextRange words(target, KRBookLocation(1, target.offset() + 1));
        view.navigate(target);
        // A precondition: if the text were not visible before the resize, finding it afterwards
        // would say nothing about keeping it.
        ASSERT_TRUE(view.rectForRange(words).has_value())
            << "shown before the resize, from " << view.currentLocation()->offset();
        view.view()->resize(c.to);
        settle();
        // The check comes after the late work too, since a layout delivered by a worker could
        // still move the page once the resize itself is done.
        drainWorkers();
        ASSERT_TRUE(view.currentLocation());
        EXPECT_TRUE(view.rectForRange(words).has_value())
            << "the page starts at " << view.currentLocation()->offset() << ", the text is at "
            << target.offset();
    }
}

TEST(PageViewLayoutWork, SettingEverythingAtOnceLaysTheBookOutOnce)
{
    const QString path = writeBook(epubgen::textbook(3, 30000), QStringLiteral("pv-set-all"));
    OpenPageView pv(path, QSize(600, 800));
    auto& view = *pv.view;
    auto* controls = view.contentControls();
    ASSERT_NE(controls, nullptr);
    const KRBookLocation shown(1, 4000);
    view.navigate(shown);
    drainWorkers();
    // The cases build on each other, so their order matters. The second repeats the first and
    // costs nothing; in the third 1.9 snaps to 2.0 and 2.4 to 2.5, which again is no change; the
    // fourth differs from that state in the last argument alone.
    const struct {
        const char* what;
        std::function<void()> change;
        int layouts;
    } cases[] = {
        { "all four", [&] { controls->setAll(3, 2.0f, 2.5f, 2); }, 1 },
        { "the same again", [&] { controls->setAll(3, 2.0f, 2.5f, 2); }, 0 },
        { "values snapped to the same", [&] { controls->setAll(3, 1.9f, 2.4f, 2); }, 0 },
        { "one of them", [&] { controls->setAll(3, 2.0f, 2.5f, 1); }, 1 },
        { "back to the defaults", [&] { controls->resetAllToDefault(); }, 1 },
    };
    for (const auto& c : cases) {
        // The difference is taken right after the change, so a control that laid the book out once
        // per value would show up as a higher number.
        const int before = view.layoutCount();
        c.change();
        EXPECT_EQ(view.layoutCount() - before, c.layouts) << c.what;
        EXPECT_TRUE(view.isChapterLaidOut(1)) << c.what;
        drainWorkers();
        EXPECT_TRUE(view.arePageTablesComplete()) << c.what;
        EXPECT_EQ(view.currentLocation()->spineIndex(), 1) << c.what;
        EXPECT_TRUE(view.rectForRange(KRBookTextRange(shown, KRBookLocation(1, shown.offset() + 1))))
            << c.what << ": the shown location stays on the page";
    }
    // The last case was the reset, so these are the defaults it left behind.
    EXPECT_EQ(controls->getFont(), 0);
    EXPECT_EQ(controls->getMode(), 0);
}

TEST(PageViewLayoutWork, AChapterLaidOutOnAWorkerPaintsAfterItsThreadEnded)
{
    OpenPageView pv(
        writeBook(epubgen::textbook(3, 30000), QStringLiteral("pv-worker-fonts")), QSize(600, 800));
    auto& view = *pv.view;
    drainWorkers(); // waitForDone ends the pool's threads, and their fonts with them
    ASSERT_TRUE(view.isChapterLaidOut(1)) << "laid out on a worker";
    // Shows the layout that the worker made. Chapter 1 was already laid out, so painting has to
    // cope with a document whose thread is gone.
    view.navigate(KRBookLocation(1, 3000));
    view.search(QStringLiteral("energy")); // marks need the lines' glyph positions
    const QImage page = pv.grab();
    int marked = 0;
    // Samples every second pixel in both directions, about a quarter of the page, so more than 50
    // hits stand for roughly 200 marked pixels. White paper is not counted, because its blue is
    // far above 80.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                ++marked;
        }
    EXPECT_GT(marked, 50) << "the search marks are drawn";
}

TEST(PageViewLayoutWork, AChapterLaidOutAgainInPlaceMatchesOneBuiltAnew)
{
    // Text sizes and window sizes change only the page size: the same
    // document laid out again must page exactly as a fresh one, its images
    // fitted to the new box included; anything more is refused.
    const struct {
        const char* name;
        epubgen::BookSpec spec;
        int spine;
    } books[] = {
        { "figures", epubgen::textbook(2, 40000), 0 },
        { "big image and wide table", epubgen::bigContentBook(), 0 },
        { "right to left", epubgen::rightToLeftBook(), 0 },
        { "shares of the page width", epubgen::publisherStyledBook(), 2 },
    };
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        const auto book = KRBook::fromFile(writeBook(b.spec, QStringLiteral("pv-in-place-") + b.name));
        const auto epub = book->openContent();
        auto resources = std::make_shared<engine::BookResources>(epub);
        engine::ChapterStyle from;
        from.pageSize = QSizeF(560, 760);
        // Built once per book and then laid out again for one size after another, so errors left
        // by an earlier size would add up and show in a later one.
        const auto doc = engine::buildChapter(*epub, resources, b.spine, from);
        // The sizes go narrower, then wider and flatter, and end at the size the document was
        // built with. The refusals further down depend on that last step.
        for (const QSizeF size : { QSizeF(280, 380), QSizeF(900, 500), QSizeF(560, 760) }) {
            engine::ChapterStyle to = from;
            to.pageSize = size;
            ASSERT_TRUE(doc->relayout(to));
            const auto fresh = engine::buildChapter(*epub, resources, b.spine, to);
            EXPECT_EQ(engine::pageTableOf(*doc), engine::pageTableOf(*fresh))
                << size.width() << " x " << size.height();
            EXPECT_EQ(doc->contentHeight(), fresh->contentHeight());
            // Every 97th offset is sampled, 0, 97, 194 and so on, which reaches positions inside
            // pages that equal page tables would not compare.
            for (int offset = 0; offset < doc->textLength(); offset += 97)
                ASSERT_EQ(doc->positionOfOffset(offset), fresh->positionOfOffset(offset));
            // Block by block the same indents and margins.
            ASSERT_EQ(doc->document()->blockCount(), fresh->document()->blockCount());
            // The two documents are walked side by side. Just the first iterator is tested for its
            // end, which works because the block counts were found equal above.
            for (QTextBlock a = doc->document()->begin(), f = fresh->document()->begin(); a.isValid();
                 a = a.next(), f = f.next()) {
                ASSERT_EQ(a.blockFormat().leftMargin(), f.blockFormat().leftMargin())
                    << a.text().toStdString();
                ASSERT_EQ(a.blockFormat().rightMargin(), f.blockFormat().rightMargin());
                ASSERT_EQ(a.blockFormat().textIndent(), f.blockFormat().textIndent());
            }
        }
        // The document is back at the page size of this style, so the line height is the one
        // difference and the refusal can have no other cause.
        engine::ChapterStyle other = from;
        other.lineHeight = 2.0f;
        EXPECT_FALSE(doc->relayout(other)) << "a line height is more than a page size";
        // Starts from the original style again, so that the line height does not hide whether the
        // font alone is refused.
        other = from;
        other.font = 3;
        EXPECT_FALSE(doc->relayout(other)) << "a font is more than a page size";
    }
}

TEST(PageViewLayoutWork, ATextSizeChangeKeepsTheShownTextAndPagesAsAFreshLayout)
{
    const QString path = writeBook(epubgen::textbook(3, 60000), QStringLiteral("pv-size-in-place"));
    OpenPageView pv(path, QSize(700, 900));
    auto& view = *pv.view;
    const KRBookLocation target(1, 12000);
    view.navigate(target);
    // The same view goes up to 9, down to 2 and back to 4, so each size is reached from another
    // one and leftovers of the earlier layout would show.
    for (const int size : { 9, 2, 4 }) {
        SCOPED_TRACE(size);
        view.setTextSize(size);
        EXPECT_TRUE(view.isChapterLaidOut(1)) << "the shown chapter relays at once";
        ASSERT_TRUE(view.rectForRange(KRBookTextRange(target, KRBookLocation(1, target.offset() + 1))))
            << "the text read stays on the page";
        const auto shown = view.pageStarts(1);
        ASSERT_TRUE(shown);
        // A page view that comes to the chapter at this size lays it out
        // anew, and pages it the same.
        OpenPageView other(path, QSize(700, 900));
        // The size is set before the view goes to chapter 1, so that the chapter it shows is laid
        // out for this size and can serve as the reference.
        other.view->setTextSize(size);
        other.view->navigate(target);
        // Equal locations mean that both views start their page at the same character, although
        // one kept its place through a change and the other jumped to the target.
        EXPECT_EQ(other.view->currentLocation(), view.currentLocation());
        const auto fresh = other.view->pageStarts(1);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(*shown, *fresh);
    }
}
