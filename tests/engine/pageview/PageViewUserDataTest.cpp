/*
 * Tests what the page view does with a reader's own data and settings: highlights, bookmarks, the
 * last place read, display modes, search marks and speech. UserBook ties a fresh store file to a
 * generated book and an open view; its restart closes them and opens the same files again, which
 * is how persistence is checked. Drawing is judged by counting pixels near a colour inside
 * rectangles that come from rectForRange, so ranges and painting are tested against one another.
 * Where snapshots, layouts or speech blocks arrive later than the call, settle() or drainWorkers()
 * has to run before the result is read.
 */
#include "PageViewFixture.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/speech/KRBookSpeechController.h"
#include "engine/storage/KRAppDataStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace pageviewtest;

namespace {

// Also removes the files that SQLite keeps beside a database: a -wal left by an earlier run could
// bring old rows into the new one.
QString freshStorePath(const QString& name)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(name + QStringLiteral(".sqlite"));
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    return path;
}

// A signed-in user's store and a book that reads it.
struct UserBook {
    // Members are destroyed from the last to the first, so the view goes before the store it
    // reads, and the store before the database under it. The two paths are initialised before the
    // constructor's body calls open(), which needs both.
    QString storePath;
    QString bookPath;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::unique_ptr<OpenPageView> pv;

    UserBook(const QString& name, const epubgen::BookSpec& spec)
        : storePath(freshStorePath(name))
        , bookPath(writeBook(spec, name))
    {
        open();
    }
    // Serves the constructor and restart() alike; in both, pv, store and app are empty when it is
    // called.
    void open()
    {
        app = KRAppDataStore::open(storePath);
        store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"));
        store->ensureDefaultHighlighters({ QStringLiteral("Yellow"), QStringLiteral("Green") }, { 0, 1 });
        auto book = KRBook::fromFile(bookPath);
        // Set before the view is made, so that the view can find the highlights and the last place
        // read from the start.
        book->setUserData(store);
        pv = std::make_unique<OpenPageView>(book);
    }
    // Takes things down in the reverse order of open(), then opens the same paths without deleting
    // them, so what comes back was read from the store file. A reference taken earlier to the view
    // or the store's object must not be used afterwards.
    void restart()
    {
        pv.reset();
        store.reset();
        app->close();
        app.reset();
        open();
    }
};

// Counts pixels whose three channels each differ by less than 12 from the colour, which allows for
// slight blending. QRect's bottom and right are the last row and column inside it, hence the <=.
// An empty rectangle counts as 0, so a check for zero says something only about a rectangle that
// has an area.
int pixelsNear(const QImage& image, const QRect& rect, QColor color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 12 && std::abs(c.green() - color.green()) < 12
                && std::abs(c.blue() - color.blue()) < 12)
                ++n;
        }
    return n;
}

} // namespace

TEST(PageViewUserData, HighlightsAreCreatedInOrderDrawnAndKeptOverARestart)
{
    UserBook ub(QStringLiteral("pv-highlights"), epubgen::textbook(1, 8000));
    auto& view = *ub.pv->view;
    std::vector<std::string> order;
    // Both subscriptions write into one list, which is what makes the order of event and snapshot
    // visible.
    auto created = view.highlightCreated().subscribe(
        [&](const KRHighlightCreatedEvent& e) { order.push_back("created " + e.userData.toStdString()); });
    auto snapshots = ub.pv->book->observeHighlights().subscribe([&](const KRHighlightCollection& c) {
        order.push_back("snapshot " + std::to_string(c.tokens().size()));
    });
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view.createHighlight(range, QStringLiteral("NoteToAdd:hello"));
    settle();
    // The first snapshot is the collection as it was before the highlight, still empty.
    EXPECT_EQ(order, (std::vector<std::string> { "snapshot 0", "created NoteToAdd:hello", "snapshot 1" }))
        << "the event comes first, the snapshot with the token on the next turn";
    // Ended here because the restart further down destroys the view and drops the book they belong
    // to.
    created.dispose();
    snapshots.dispose();

    const QColor yellow(ub.store->hexColor(0, false));
    const QRect rect = *view.rectForRange(range);
    testsupport::saveScreenshot(ub.pv->canvas(), QStringLiteral("pageview-highlight"));
    // A quarter of the area is enough, because the glyphs and their soft edges cover part of the
    // fill.
    EXPECT_GT(pixelsNear(ub.pv->grab(), rect, yellow), rect.width() * rect.height() / 4);

    ub.restart();
    // view still names the controller that the restart destroyed, so the new one is reached
    // through ub.pv from here on.
    const QRect again = *ub.pv->view->rectForRange(range);
    EXPECT_GT(pixelsNear(ub.pv->grab(), again, yellow), again.width() * again.height() / 4);

    // At night the dark colour.
    ub.pv->view->contentControls()->setMode(1);
    const QRect night = *ub.pv->view->rectForRange(range);
    // hexColor's second argument picks the dark variant, which mode 1 makes the view paint with.
    EXPECT_GT(pixelsNear(ub.pv->grab(), night, QColor(ub.store->hexColor(0, true))),
        night.width() * night.height() / 4);
}

TEST(PageViewUserData, AClickOnAHighlightSelectsIt)
{
    UserBook ub(QStringLiteral("pv-hlclick"), epubgen::textbook(1, 8000));
    auto& view = *ub.pv->view;
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view.createHighlight(range, QString());
    settle();
    std::vector<KRHighlightSelectedEvent> selected;
    auto sub = view.highlightSelected().subscribe(
        [&](const KRHighlightSelectedEvent& e) { selected.push_back(e); });
    // The rectangle is in the canvas's coordinates, so its centre serves as the click's position
    // as it is.
    QTest::mouseClick(ub.pv->canvas(), Qt::LeftButton, Qt::NoModifier, view.rectForRange(range)->center());
    ASSERT_EQ(selected.size(), 1u);
    // The event carries a token, and that token must be one the store holds for this book.
    EXPECT_TRUE(ub.store->highlights(ub.pv->book->getIdentifier(), {}).contains(selected[0].token));
    EXPECT_TRUE(selected[0].location);
    sub.dispose();
}

TEST(PageViewUserData, FastHighlightingHighlightsAFinishedSelectionAtOnce)
{
    UserBook ub(QStringLiteral("pv-fast"), epubgen::textbook(1, 8000));
    auto& view = *ub.pv->view;
    view.setFastHighlightMode(true);
    // One character is enough to aim at, as the double click selects the word around it.
    const auto word = view.rectForRange(KRBookTextRange(KRBookLocation(0, 40), KRBookLocation(0, 41)));
    QTest::mouseDClick(ub.pv->canvas(), Qt::LeftButton, Qt::NoModifier, word->center());
    // Read without settle(): the highlight is in the store by the time the double click returns.
    EXPECT_EQ(ub.store->highlights(ub.pv->book->getIdentifier(), {}).tokens().size(), 1u);
}

TEST(PageViewUserData, BookmarksOncePerPageStart)
{
    UserBook ub(QStringLiteral("pv-bookmarks"), epubgen::textbook(1, 20000));
    auto& view = *ub.pv->view;
    int emitted = 0;
    auto sub = ub.pv->book->observeUserBookmarks().subscribe([&](const KRBookmarkCollection&) { ++emitted; });
    // Moves off the first page, so that the mark's location is not simply the start of the book.
    view.nextPage();
    EXPECT_TRUE(view.makeUserBookmark());
    EXPECT_FALSE(view.makeUserBookmark()) << "one per page start";
    settle();
    // One emission is for the collection as it was at first and one for the added mark; the
    // refused second call adds none.
    EXPECT_EQ(emitted, 2);
    const auto marks = ub.store->bookmarks(ub.pv->book->getIdentifier(), {});
    ASSERT_EQ(marks.tokens().size(), 1u);
    // The mark holds the start of the page shown, which is what makes a second one on the same
    // page a duplicate.
    EXPECT_EQ(marks.getBookLocation(marks.tokens()[0]), *view.currentLocation());
    sub.dispose();
}

TEST(PageViewUserData, ABookReopensWhereItWasLastRead)
{
    UserBook ub(QStringLiteral("pv-reopen"), epubgen::textbook(3, 30000));
    ub.pv->view->navigate(KRBookLocation(1, 3000));
    // The page's start, which may lie before offset 3000, is what has to come back after the
    // restart.
    const KRBookLocation shown = *ub.pv->view->currentLocation();
    ub.restart();
    ASSERT_TRUE(ub.pv->view->currentLocation());
    EXPECT_EQ(*ub.pv->view->currentLocation(), shown);
}

TEST(PageViewUserData, ModesSearchMarksAndFonts)
{
    UserBook ub(QStringLiteral("pv-modes"), epubgen::textbook(1, 8000));
    auto& view = *ub.pv->view;
    // The last row asks for a mode outside 0 to 3, which has to fall back to mode 0 and its white
    // paper.
    const struct {
        int mode;
        QColor paper;
    } modes[] = { { 1, QColor(0x2F, 0x2F, 0x38) }, { 2, QColor(0xE7, 0xDC, 0xD1) },
        { 3, QColor(0xD8, 0xE8, 0xF0) }, { 7, QColor(255, 255, 255) } };
    for (const auto& m : modes) {
        view.contentControls()->setMode(m.mode);
        EXPECT_EQ(view.contentControls()->getMode(), m.mode <= 3 ? m.mode : 0);
        // Pixel (3, 3) lies in the margin, where no text covers the paper.
        EXPECT_EQ(ub.pv->grab().pixelColor(3, 3), m.paper) << "mode " << m.mode;
        testsupport::saveScreenshot(ub.pv->canvas(), QStringLiteral("pageview-mode-%1").arg(m.mode));
    }
    const QString text = ub.pv->book->openContent()->documentText(0);
    // The first word starts at offset 0, so its range follows from its length: a word of 7 letters
    // is 0 to 7.
    const QString word = text.mid(0, text.indexOf(QLatin1Char(' ')));
    view.search(word);
    const QRect first
        = *view.rectForRange(KRBookTextRange(KRBookLocation(0, 0), KRBookLocation(0, word.size())));
    EXPECT_GT(pixelsNear(ub.pv->grab(), first, QColor(255, 255, 0)), first.width() * first.height() / 4);
    // An empty search takes the marks away, down to the last yellow pixel.
    view.search(QString());
    EXPECT_EQ(pixelsNear(ub.pv->grab(), first, QColor(255, 255, 0)), 0);

    // Values between two steps move to a step: a line height of 1.4 gives 1.5 and a margin of 3.0
    // gives 2.5.
    view.contentControls()->setAll(6, 1.4f, 3.0f, 0);
    EXPECT_EQ(view.contentControls()->getFont(), 6);
    EXPECT_EQ(view.contentControls()->getLineHeight(), 1.5f) << "snapped";
    EXPECT_EQ(view.contentControls()->getPageMargin(), 2.5f);
    view.contentControls()->resetAllToDefault();
    EXPECT_EQ(view.contentControls()->getFont(), 0);
}

TEST(PageViewUserData, SpeechSpeaksParagraphBlocksAndFollowsThePages)
{
    // The timed silent voice: no audio device is needed.
    platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoice"), QStringLiteral("silent"));
    UserBook ub(QStringLiteral("pv-speech"), epubgen::textbook(2, 20000));
    auto& speech = ub.pv->view->speechController();
    drainWorkers(); // the blocks are listed on a worker
    EXPECT_TRUE(speech.isSilentVoice());
    // -1 stands for no block, so this also accepts a speech that has not started yet.
    EXPECT_GT(speech.currentBlock(), -2);
    std::vector<KRBookLocation> navigated;
    auto sub = ub.pv->view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
    const KRBookLocation later(0, 9000);
    speech.playFromLocation(later);
    EXPECT_TRUE(speech.isSpeaking());
    EXPECT_GE(speech.currentBlock(), 0);
    // A one-character range has a rectangle only while it is on the page shown, so this finds the
    // spoken place on screen.
    ASSERT_TRUE(ub.pv->view->rectForRange(KRBookTextRange(later, KRBookLocation(0, later.offset() + 1))))
        << "the page followed the speech";
    speech.stopSpeaking();
    sub.dispose();
    // The defaults are shared across the process, so the voice is taken out again for the tests
    // that follow.
    platform::UserDefaults::standard().removeObject(QStringLiteral("SpeechVoice"));
}

TEST(PageViewUserData, SpeechStartsOnceItsBlocksArriveFromAWorker)
{
    platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoice"), QStringLiteral("silent"));
    const QString path = writeBook(epubgen::textbook(3, 30000), QStringLiteral("pv-speech-worker"));
    const KRBookLocation later(1, 6000);
    // Runs twice with a fresh view: once letting the waiting start go through, and once stopping
    // it before the list arrives.
    for (const bool stopFirst : { false, true }) {
        OpenPageView pv(path);
        drainWorkers(); // the layouts; the speech blocks are not asked for yet
        auto& view = *pv.view;
        std::vector<KRBookLocation> navigated;
        auto sub = view.didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
        auto& speech = view.speechController();
        // No drain or settle stands between this call and the checks below, so they see the state
        // while the list is still awaited.
        speech.playFromLocation(later);
        EXPECT_TRUE(speech.isSpeaking()) << "speaking from the call on";
        EXPECT_EQ(speech.currentBlock(), -1) << "no block before the list arrives";
        EXPECT_TRUE(navigated.empty());
        // The stop comes while the start is still waiting, so there is no spoken block to end,
        // only a request to drop.
        if (stopFirst)
            speech.stopSpeaking();
        drainWorkers();
        if (stopFirst) {
            EXPECT_FALSE(speech.isSpeaking());
            EXPECT_EQ(speech.currentBlock(), -1) << "a stop drops the waiting start";
            EXPECT_TRUE(navigated.empty());
            EXPECT_EQ(view.currentLocation()->spineIndex(), 0);
        } else {
            EXPECT_TRUE(speech.isSpeaking());
            EXPECT_GE(speech.currentBlock(), 0);
            ASSERT_FALSE(navigated.empty()) << "the page followed the speech";
            EXPECT_EQ(view.currentLocation()->spineIndex(), 1);
            // The view's location is a page start, so it may come before offset 6000 but not after
            // it.
            EXPECT_LE(*view.currentLocation(), later) << "the page of the spoken paragraph";
            // The spoken paragraph is marked on a chapter laid out on a worker
            // whose thread is gone by now (waitForDone ends the pool's threads).
            EXPECT_FALSE(pv.grab().isNull());
            speech.stopSpeaking();
        }
        sub.dispose();
    }
    platform::UserDefaults::standard().removeObject(QStringLiteral("SpeechVoice"));
}

TEST(PageViewUserData, AHighlightLeavesOutTheStylesTextBesideIt)
{
    // The book's style writes "Note:\u00a0" before a paragraph, an open quote
    // before "at noon" and "(World Health Organization)" after "WHO": none of
    // it is the book's text, so a highlight that stops (or starts) where it
    // begins (or ends) does not paint it.
    UserBook ub(QStringLiteral("pv-hl-generated"), epubgen::publisherStyledBook());
    auto& view = *ub.pv->view;
    view.navigate(KRBookLocation(2, 0));
    drainWorkers();
    const QString text = ub.pv->book->openContent()->documentText(2);
    // Takes the first occurrence in the chapter. EXPECT_GE does not stop the test, so a missing
    // word gives -1 and a failure that names it.
    auto offsetOf = [&](const char* word) {
        const auto at = text.indexOf(QString::fromUtf8(word));
        EXPECT_GE(at, 0) << word;
        return static_cast<int>(at);
    };
    auto range
        = [](int from, int to) { return KRBookTextRange(KRBookLocation(2, from), KRBookLocation(2, to)); };
    // A range without a rectangle on the page shown gives an empty one, which the check for own in
    // the loop catches.
    auto rectOf = [&](int from, int to) { return view.rectForRange(range(from, to)).value_or(QRect()); };
    // A single character serves where just the left edge and the line's height are needed below;
    // WHO is measured whole for its right edge.
    const QRect mind = rectOf(offsetOf("Mind"), offsetOf("Mind") + 1);
    const QRect quoted = rectOf(offsetOf("at noon"), offsetOf("at noon") + 1);
    const QRect who = rectOf(offsetOf("WHO"), offsetOf("WHO") + 3);
    const QRect met = rectOf(offsetOf("met"), offsetOf("met") + 3);
    struct Case {
        const char* what;
        KRBookTextRange range;
        QRect generated; // where the style's text is drawn
        QRect own; // some of the range's own text
    };
    // The boxes are placed from the book's own letters, because the style's text has no offsets to
    // ask rectForRange about. With Mind starting at x 100 the first box covers 70 to 97; with the
    // quoted words starting at 100 the second covers 96 to 98.
    const Case cases[] = {
        { "ends where the next paragraph's ::before begins", range(offsetOf("Ruled"), offsetOf("Mind")),
            QRect(mind.left() - 30, mind.top(), 28, mind.height()),
            rectOf(offsetOf("Ruled"), offsetOf("Ruled") + 5) },
        { "ends where an open quote begins", range(offsetOf("met"), offsetOf("at noon")),
            QRect(quoted.left() - 4, quoted.top(), 3, quoted.height()), met },
        { "starts where an ::after begins", range(offsetOf("WHO") + 3, offsetOf("met") + 3),
            QRect(who.right() + 8, who.top(), 40, who.height()), met },
    };
    const QColor yellow(ub.store->hexColor(0, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops if the range's own words are not on this page, since the pixel counts would then
        // say nothing.
        ASSERT_FALSE(c.own.isEmpty());
        view.createHighlight(c.range, QString());
        settle();
        const QImage page = ub.pv->grab();
        EXPECT_GT(pixelsNear(page, c.own, yellow), c.own.width() * c.own.height() / 4)
            << "the range is drawn";
        // Read together with the count above: a zero here alone would also come out if no
        // highlight were drawn at all.
        EXPECT_EQ(pixelsNear(page, c.generated, yellow), 0) << "the style's text is not";
    }
    testsupport::saveScreenshot(ub.pv->canvas(), QStringLiteral("pageview-highlight-generated"));
    // Where the reader places things by a range: up to its own last character.
    EXPECT_LE(view.rectForRange(cases[1].range)->right(), quoted.left() - 4);
}

TEST(PageViewUserData, SearchMarksTheBooksTextNotTheStyles)
{
    // "Health" is only in the text the style writes after "WHO"; "met" is the
    // book's own.
    UserBook ub(QStringLiteral("pv-search-generated"), epubgen::publisherStyledBook());
    auto& view = *ub.pv->view;
    view.navigate(KRBookLocation(2, 0));
    drainWorkers();
    const QString text = ub.pv->book->openContent()->documentText(2);
    const int who = static_cast<int>(text.indexOf(QStringLiteral("WHO")));
    const int met = static_cast<int>(text.indexOf(QStringLiteral("met")));
    ASSERT_GE(who, 0);
    ASSERT_GE(met, 0);
    const QRect whoRect
        = view.rectForRange(KRBookTextRange(KRBookLocation(2, who), KRBookLocation(2, who + 3)))
              .value_or(QRect());
    const QRect metRect
        = view.rectForRange(KRBookTextRange(KRBookLocation(2, met), KRBookLocation(2, met + 3)))
              .value_or(QRect());
    ASSERT_FALSE(whoRect.isEmpty());
    ASSERT_FALSE(metRect.isEmpty());
    // The style's "(World Health Organization)" stands between the two.
    const QRect generated(
        whoRect.right() + 4, whoRect.top(), metRect.left() - whoRect.right() - 8, whoRect.height());
    // The box leaves 4 px free at both ends: with WHO ending at 100 and met starting at 300 it
    // covers 104 to 295. Without a real width, the count of zero below would hold for an empty
    // box.
    ASSERT_GT(generated.width(), 20);
    const QColor yellow(255, 255, 0);

    view.search(QStringLiteral("Health"));
    settle();
    EXPECT_EQ(pixelsNear(ub.pv->grab(), generated, yellow), 0) << "the style's text is not marked";

    // Searches in the same view and looks for the same colour, so the zero above cannot be put
    // down to search marks not being drawn.
    view.search(QStringLiteral("met"));
    settle();
    EXPECT_GT(pixelsNear(ub.pv->grab(), metRect, yellow), metRect.width() * metRect.height() / 4)
        << "the book's own text is";
}

TEST(PageViewUserData, ARangeThatEndsWhereALineStartsEndsOnTheLineBefore)
{
    UserBook ub(QStringLiteral("pv-line-edges"), epubgen::textbook(1, 8000));
    auto& view = *ub.pv->view;
    const QString text = ub.pv->book->openContent()->documentText(0);
    auto range
        = [](int from, int to) { return KRBookTextRange(KRBookLocation(0, from), KRBookLocation(0, to)); };
    auto rectOf = [&](int from, int to) { return view.rectForRange(range(from, to)).value_or(QRect()); };
    // The first character of a line wrapped inside a paragraph (found by
    // where the characters about it are drawn), and of the paragraph after.
    const int n = static_cast<int>(text.size());
    int wrapped = -1;
    // A line starts at k when a word begins there and the letter after k is drawn below the one at
    // k - 2. Both probes keep away from the boundary itself, whose handling is under test.
    // Starting at 20 leaves room for the 15 characters taken before it.
    for (int k = 20; k + 1 < n && wrapped < 0; ++k)
        if (text.at(k - 1) == QLatin1Char(' ') && text.at(k).isLetter() && text.at(k + 1).isLetter()
            && rectOf(k + 1, k + 2).top() >= rectOf(k - 2, k - 1).bottom())
            wrapped = k;
    int paragraph = -1;
    // Begins 40 characters on from wrapped, so that the ranges below do not overlap: with wrapped
    // at 100 and paragraph at 140 they are 85 to 100, 125 to 140 and 100 to 105. If no wrap was
    // found, the loop does not run.
    for (int k = wrapped + 40; k < n && wrapped > 0 && paragraph < 0; ++k)
        if (text.at(k - 1) == QLatin1Char('\n') && !text.at(k).isSpace())
            paragraph = k;
    ASSERT_GT(wrapped, 0);
    ASSERT_GT(paragraph, 0);

    struct Case {
        const char* what;
        int from;
        int to;
        int line; // a character of the line the rectangle is of
    };
    // The last number of a row is a character a little inside the expected line, clear of the
    // boundary.
    const Case cases[] = {
        { "ends where a wrapped line starts", wrapped - 15, wrapped, wrapped - 2 },
        { "ends where the next paragraph starts", paragraph - 15, paragraph, paragraph - 3 },
        { "starts where a wrapped line starts", wrapped, wrapped + 5, wrapped + 1 },
    };
    const QColor yellow(ub.store->hexColor(0, false));
    std::vector<KRHighlightSelectedEvent> selected;
    auto sub = view.highlightSelected().subscribe(
        [&](const KRHighlightSelectedEvent& e) { selected.push_back(e); });
    // The ranges are apart: a click finds only its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One character's rectangle gives the top and bottom of the line to compare with.
        const QRect line = rectOf(c.line, c.line + 1);
        const QRect rect = rectOf(c.from, c.to);
        ASSERT_FALSE(rect.isEmpty());
        // A rectangle that also took in a neighbouring line would keep one of these edges and miss
        // the other, so both are compared.
        EXPECT_EQ(rect.top(), line.top()) << "the rectangle is of one line";
        EXPECT_EQ(rect.bottom(), line.bottom());

        // The highlight's own rectangle, where its menu goes, is the same.
        view.createHighlight(range(c.from, c.to), QString());
        settle();
        EXPECT_GT(pixelsNear(ub.pv->grab(), rect, yellow), rect.width() * rect.height() / 4);
        // Emptied for each case, so that the count below is of this click alone.
        selected.clear();
        QTest::mouseClick(ub.pv->canvas(), Qt::LeftButton, Qt::NoModifier, rect.center());
        EXPECT_EQ(selected.size(), 1u);
        // EXPECT_EQ lets the test go on after a failure, so the element and its optional location
        // are checked before they are used.
        if (selected.size() == 1 && selected[0].location) {
            EXPECT_EQ(selected[0].location->rect(), rect);
        }
    }
    sub.dispose();
}
