/*
 * Checks how chapters are cut into pages and how book locations map to what is drawn. The
 * pagination tests drive an opened view, walking it page by page and comparing start locations, or
 * grab its picture and look at pixels. The location tests go below the view: they convert a
 * chapter's XHTML, lay it out as a ChapterDocument and compare characters of the engine's text
 * with characters of the laid-out document. In both, a location is a spine index plus a character
 * offset into that chapter's text.
 */
#include "PageViewFixture.h"

#include "engine/books/EpubBook.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/XhtmlConverter.h"

#include <QTextDocument>

using namespace pageviewtest;

namespace {

// The page starts of one chapter, walking it page by page from its start.
std::vector<KRBookLocation> pageStarts(ViewerBookViewController& view, int spine)
{
    // The walk moves the view itself and does not put it back, so a caller has to navigate again
    // before relying on the page shown.
    view.navigate(KRBookLocation(spine, 0));
    std::vector<KRBookLocation> starts { *view.currentLocation() };
    // The limit keeps the walk finite if hasNextPage does not turn false.
    for (int guard = 0; guard < 2000 && view.hasNextPage(); ++guard) {
        view.nextPage();
        const auto at = *view.currentLocation();
        // nextPage runs on into the next chapter, so the chapter's end shows as a change of spine
        // index.
        if (at.spineIndex() != spine)
            break;
        starts.push_back(at);
    }
    return starts;
}

// One set of reading settings. The rows below change one setting at a time from size 4, line
// height 1, margin 1 and single pages.
struct Layout {
    const char* name;
    int textSize;
    float lineHeight;
    float margin;
    bool facing;
};

const Layout kLayouts[] = {
    { "size 1", 1, 1.0f, 1.0f, false },
    { "size 4", 4, 1.0f, 1.0f, false },
    { "size 20", 20, 1.0f, 1.0f, false },
    { "line height 1.5", 4, 1.5f, 1.0f, false },
    { "line height 2", 4, 2.0f, 1.0f, false },
    { "margin 2.5", 4, 1.0f, 2.5f, false },
    { "margin 5", 4, 1.0f, 5.0f, false },
    { "facing pages", 4, 1.0f, 1.0f, true },
};

} // namespace

TEST(PageViewPagination, EachChapterPageHoldsItsTextOnceInEveryLayout)
{
    const QString path = writeBook(epubgen::textbook(3, 60000), QStringLiteral("pv-textbook-small"));
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        OpenPageView pv(path, QSize(1000, 700));
        pv.view->setTextSize(layout.textSize);
        pv.view->contentControls()->setAll(0, layout.lineHeight, layout.margin, 0);
        pv.view->setPreferFacingPages(layout.facing);
        // The preference and what is shown are two separate values; at 1000 by 700 they have to
        // agree, whether it is on or off.
        EXPECT_EQ(pv.view->isShowingFacingPages(), layout.facing);
        const auto starts = pageStarts(*pv.view, 1);
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.front().offset(), 0);
        // Pages start in order; only a page without text of its own (a
        // figure's image alone) shares its start with the page after it.
        std::size_t repeats = 0;
        for (std::size_t i = 1; i < starts.size(); ++i) {
            EXPECT_LE(starts[i - 1].offset(), starts[i].offset())
                << "page " << i << " starts after the one before";
            if (starts[i - 1] == starts[i])
                ++repeats;
        }
        // At most one start in ten may repeat: a chapter of 30 pages can have three such pages.
        EXPECT_LE(repeats * 10, starts.size());
        // The smallest text must still fill two pages and the other sizes three, so that the order
        // checks above have pairs to compare.
        EXPECT_GT(starts.size(), layout.textSize == 1 ? 1u : 2u);
        // Every page start shows on the page it starts.
        for (const auto& start : starts) {
            // Going to a page's start must not land on the page before, which a boundary off by
            // one character would cause.
            pv.view->navigate(start);
            EXPECT_EQ(*pv.view->currentLocation(), start);
        }
    }
}

TEST(PageViewPagination, LargerTextMakesMorePagesAndSetterClamps)
{
    const QString path = writeBook(epubgen::textbook(2, 30000), QStringLiteral("pv-textbook-tiny"));
    OpenPageView pv(path);
    pv.view->setTextSize(1);
    const auto small = pageStarts(*pv.view, 0).size();
    pv.view->setTextSize(20);
    const auto large = pageStarts(*pv.view, 0).size();
    // Both counts are of the same chapter, so the text size alone accounts for the difference: 5
    // pages at size 1 call for more than 20 at size 20.
    EXPECT_GT(large, small * 4);
    pv.view->setTextSize(99);
    // Sizes run from 1 to 20, and a value outside ends at the nearer limit.
    EXPECT_EQ(pv.view->textSize(), 20);
    pv.view->setTextSize(-3);
    EXPECT_EQ(pv.view->textSize(), 1);
}

TEST(PageViewPagination, TheShownLocationStaysOnScreenThroughChanges)
{
    const QString path = writeBook(epubgen::textbook(2, 40000), QStringLiteral("pv-keep"));
    OpenPageView pv(path, QSize(1000, 700));
    const KRBookLocation target(0, 9000);
    pv.view->navigate(target);
    // The changes pile up on one view: the second starts from the layout the first left, and the
    // new window size comes last, on top of the others.
    const std::function<void()> changes[] = {
        [&] { pv.view->setTextSize(9); },
        [&] { pv.view->setTextSize(2); },
        [&] { pv.view->contentControls()->setLineHeight(2.0f); },
        [&] { pv.view->contentControls()->setPageMargin(5.0f); },
        [&] { pv.view->contentControls()->setFont(6); },
        [&] { pv.view->setPreferFacingPages(true); },
        [&] { pv.view->view()->resize(800, 900); },
    };
    for (const auto& change : changes) {
        change();
        settle();
        const auto at = *pv.view->currentLocation();
        // currentLocation is the start of the page shown, so it may lie before the target but not
        // after it.
        EXPECT_LE(at.offset(), target.offset());
        ASSERT_TRUE(pv.view->rectForRange(KRBookTextRange(target, KRBookLocation(0, target.offset() + 1))))
            << "the location is on the page shown";
    }
}

TEST(PageViewPagination, BigImagesWideTablesAndRightToLeftStayInThePageBox)
{
    const struct {
        const char* name;
        epubgen::BookSpec spec;
    } books[] = {
        { "big", epubgen::bigContentBook() },
        { "rtl", epubgen::rightToLeftBook() },
        { "cjk", epubgen::cjkBook() },
    };
    for (const auto& b : books) {
        SCOPED_TRACE(b.name);
        OpenPageView pv(
            writeBook(b.spec, QStringLiteral("pv-box-") + QLatin1String(b.name)), QSize(600, 800));
        // Looks at six pages per book at most; a shorter book ends the loop early.
        for (int page = 0; page < 6; ++page) {
            const QImage image = pv.grab();
            testsupport::saveScreenshot(
                pv.canvas(), QStringLiteral("pageview-box-%1-%2").arg(b.name).arg(page));
            // The margins (16 px at the sides, 20 px above and below) stay blank.
            const QRgb paper = image.pixel(2, 2);
            // The paper colour comes from a pixel inside the top left margin, so the comparison
            // holds for whatever colour the view uses.
            for (int y = 0; y < image.height(); y += 3) {
                // These columns are within 11 px of an edge, well inside the 16 px margins: at a
                // width of 600 they are 0, 5, 10, 589, 594 and 599.
                for (int x : { 0, 5, 10, image.width() - 11, image.width() - 6, image.width() - 1 })
                    ASSERT_EQ(image.pixel(x, y), paper) << "x " << x << " y " << y << " page " << page;
            }
            // Content too tall for the page would run down into this row near the lower edge.
            for (int x = 0; x < image.width(); x += 3)
                ASSERT_EQ(image.pixel(x, image.height() - 3), paper) << "x " << x << " bottom, page " << page;
            if (!pv.view->hasNextPage())
                break;
            pv.view->nextPage();
        }
    }
}

TEST(PageViewPagination, RightToLeftFacingPagesPutTheLaterPageOnTheLeft)
{
    OpenPageView pv(writeBook(epubgen::rightToLeftBook(), QStringLiteral("pv-rtl-facing")), QSize(1000, 600));
    pv.view->setPreferFacingPages(true);
    ASSERT_TRUE(pv.view->isShowingFacingPages());
    // The chapter heading (first page) is on the right half.
    const QImage image = pv.grab();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-rtl-facing"));
    // Looks only at rows 20 to 79, where the heading stands.
    auto darkIn = [&](int x0, int x1) {
        int dark = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ++dark;
        return dark;
    };
    // The left strip is the wider one, 460 columns against 380, so the right can win only by
    // having more ink per column.
    EXPECT_GT(darkIn(600, 980), darkIn(20, 480)) << "the first page's large heading is on the right";
}

TEST(PageViewLocations, AnchorsPageTargetsAndFiguresLandOnTheSameCharacter)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("pv-anchors"));
    auto book = KRBook::fromFile(path);
    auto epub = book->openContent();
    auto resources = std::make_shared<engine::BookResources>(epub);
    std::vector<KRBookLocation> targets;
    // A page target's location is optional, and a target without one is left out.
    for (const auto& t : epub->pageTargets())
        if (t.location)
            targets.push_back(*t.location);
    for (const auto& f : epub->figures())
        targets.push_back(f.location);
    // Without this a book that yields no targets would pass with nothing compared.
    ASSERT_GT(targets.size(), 3u);
    for (const auto& target : targets) {
        const int s = target.spineIndex();
        // The chapter is converted and laid out afresh for each target, without any view.
        engine::XhtmlConverter converter(resources.get(), epub->spineItem(s).path);
        auto converted
            = std::make_shared<engine::ConvertedDocument>(converter.convert(epub->documentHtml(s)));
        engine::ChapterStyle style;
        style.pageSize = QSizeF(500, 700);
        engine::ChapterDocument doc(s, epub->documentText(s), converted, resources, style);
        const QString text = epub->documentText(s);
        int offset = target.offset();
        // A target may stand on the whitespace before its text, so the check moves on to the next
        // visible character: in a newline, a space and then Fig, offset 0 becomes 2.
        while (offset < text.size() && text.at(offset).isSpace())
            ++offset;
        // Only whitespace followed the target, so there is no character to compare.
        if (offset >= text.size())
            continue;
        EXPECT_EQ(doc.document()->characterAt(doc.positionOfOffset(offset)), text.at(offset))
            << "spine " << s << " offset " << offset;
        // The way back must give the same offset, not merely one with an equal letter, which the
        // comparison above could not tell apart.
        EXPECT_EQ(doc.offsetOfPosition(doc.positionOfOffset(offset)), offset);
    }
}

TEST(PageViewLocations, EveryVisibleCharacterMapsBothWays)
{
    const QString path = writeBook(epubgen::html5Book(), QStringLiteral("pv-map"));
    auto book = KRBook::fromFile(path);
    auto epub = book->openContent();
    auto resources = std::make_shared<engine::BookResources>(epub);
    engine::XhtmlConverter converter(resources.get(), epub->spineItem(0).path);
    auto converted = std::make_shared<engine::ConvertedDocument>(converter.convert(epub->documentHtml(0)));
    engine::ChapterStyle style;
    style.pageSize = QSizeF(500, 700);
    engine::ChapterDocument doc(0, epub->documentText(0), converted, resources, style);
    const QString text = epub->documentText(0);
    const QString shown = doc.document()->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("SECRET"))) << "hidden content goes";
    EXPECT_FALSE(shown.contains(QStringLiteral("SCRIPTRAN")));
    EXPECT_TRUE(shown.contains(QStringLiteral("x+1"))) << "MathML shows its text";
    int matched = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace())
            continue;
        const int pos = doc.positionOfOffset(i);
        if (doc.document()->characterAt(pos) == text.at(i))
            ++matched;
    }
    // Counted from the document's side. A shown character without an offset of its own would make
    // this larger than matched, and two offsets mapped onto one shown character could make matched
    // larger.
    int visible = 0;
    // Object replacement characters stand for embedded things such as images, not for a letter of
    // the text.
    for (const QChar c : shown)
        if (!c.isSpace() && c != QChar::ObjectReplacementCharacter)
            ++visible;
    EXPECT_EQ(matched, visible) << "each shown character has its engine offset";
}
