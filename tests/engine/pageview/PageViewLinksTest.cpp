#include "PageViewFixture.h"

#include "engine/books/KRBookCollections.h"
#include "log/Log.h"

#include <QTest>

#include <mutex>

using namespace pageviewtest;

namespace {

// The text of the page the view shows.
QString shownText(const OpenPageView& pv)
{
    const auto at = pv.view->currentLocation();
    if (!at)
        return {};
    const QString text = pv.book->openContent()->documentText(at->spineIndex());
    const auto starts = pv.view->pageStarts(at->spineIndex());
    if (!starts)
        return {};
    const auto it = std::upper_bound(starts->begin(), starts->end(), at->offset());
    const int end = it == starts->end() ? static_cast<int>(text.size()) : *it;
    return text.mid(at->offset(), end - at->offset());
}

void collect(const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& level,
    std::vector<KRTableOfContentsToken>& out)
{
    for (const auto& token : level) {
        out.push_back(token);
        collect(toc, toc.getChildren(token), out);
    }
}

// Clicks the middle of the first occurrence of words on the shown page.
bool clickWords(const OpenPageView& pv, const QString& words)
{
    const auto at = pv.view->currentLocation();
    const QString text = pv.book->openContent()->documentText(at->spineIndex());
    const int offset = static_cast<int>(text.indexOf(words));
    if (offset < 0)
        return false;
    const int middle = offset + static_cast<int>(words.size()) / 2;
    const auto rect = pv.view->rectForRange(KRBookTextRange(
        KRBookLocation(at->spineIndex(), middle), KRBookLocation(at->spineIndex(), middle + 1)));
    if (!rect)
        return false;
    QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
    return true;
}

class LinesSink : public logging::Sink {
public:
    void write(const logging::Message& message) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(QString::fromStdString(message.text));
    }
    int count(const QString& part)
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); }));
    }
    std::mutex mutex;
    std::vector<QString> lines;
};

} // namespace

TEST(PageViewLinks, EveryContentsEntryOfABookWhoseHrefsOmitTheirFolderReachesItsPage)
{
    OpenPageView pv(writeBook(epubgen::subFolderBook(), QStringLiteral("pv-sub-folder")), QSize(700, 900));
    pv.book->index().wait(); // the contents come with the book's index
    const auto toc = pv.book->tableOfContents();
    std::vector<KRTableOfContentsToken> entries;
    collect(toc, toc.tokens(1), entries);
    ASSERT_EQ(entries.size(), 13u) << "four chapters of two sections, and the notes";
    for (const auto& entry : entries) {
        const QString title = toc.getTitle(entry);
        const auto target = toc.getBookLocation(entry);
        ASSERT_TRUE(target) << title.toStdString();
        pv.view->navigate(*target);
        EXPECT_EQ(pv.view->currentLocation()->spineIndex(), target->spineIndex()) << title.toStdString();
        EXPECT_TRUE(shownText(pv).contains(title)) << title.toStdString() << " is on the page shown";
    }
    // Page labels too name their documents by file name alone.
    const auto labels = pv.book->pageLabels();
    ASSERT_FALSE(labels.tokens().empty());
    EXPECT_EQ(labels.getBookLocation(labels.tokens().back())->spineIndex(), 3);
}

TEST(PageViewLinks, InTextLinksFindTheirTargetAndALinkToNothingDoesNothing)
{
    OpenPageView pv(
        writeBook(epubgen::subFolderBook(), QStringLiteral("pv-sub-folder-links")), QSize(700, 900));
    const int notes = 4;
    auto sink = std::make_shared<LinesSink>();
    logging::Logger::shared().addSink(sink);
    std::vector<KRBookLocation> navigated;
    auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });

    const struct {
        const char* words;
        int spine; // -1: nowhere
        const char* shown;
    } links[] = {
        { "the second section of chapter three", 2, "3.2 Section" }, // written from the package folder
        { "the last note", notes, "The last note is here." }, // a name, not an id
        { "a page this book lacks", -1, nullptr },
    };
    for (const auto& link : links) {
        pv.view->navigate(KRBookLocation(notes, 0));
        const KRBookLocation from = *pv.view->currentLocation();
        navigated.clear();
        ASSERT_TRUE(clickWords(pv, QString::fromLatin1(link.words))) << link.words;
        if (link.spine < 0) {
            EXPECT_TRUE(navigated.empty()) << link.words;
            EXPECT_EQ(*pv.view->currentLocation(), from);
            continue;
        }
        ASSERT_EQ(navigated.size(), 1u) << link.words;
        EXPECT_EQ(pv.view->currentLocation()->spineIndex(), link.spine) << link.words;
        EXPECT_TRUE(shownText(pv).contains(QString::fromLatin1(link.shown))) << link.words;
    }
    // Clicked again, the link to nothing is not logged again.
    ASSERT_TRUE(clickWords(pv, QStringLiteral("a page this book lacks")));
    EXPECT_EQ(sink->count(QStringLiteral("missing.xhtml")), 1);
    logging::Logger::shared().removeSink(sink);
    sub.dispose();
}

TEST(PageViewLinks, AReferenceResolvesBesideItsDocumentThenThePackageThenByItsFileName)
{
    const QString path = writeBook(epubgen::subFolderBook(), QStringLiteral("pv-resolve"));
    const auto book = engine::EpubBook::open(path);
    const QString from = QStringLiteral("OEBPS/text/notes.xhtml");
    const struct {
        const char* href;
        const char* path; // nullptr: nothing
        const char* fragment;
    } cases[] = {
        { "ch02.xhtml", "OEBPS/text/ch02.xhtml", "" },
        { "ch02.xhtml#s2-1", "OEBPS/text/ch02.xhtml", "s2-1" },
        { "text/ch03.xhtml#s3-2", "OEBPS/text/ch03.xhtml", "s3-2" }, // beside the package document
        { "../../elsewhere/ch04.xhtml", "OEBPS/text/ch04.xhtml", "" }, // by its file name
        { "style.css", "OEBPS/style.css", "" }, // beside the package document
        { "missing.xhtml", nullptr, nullptr },
        { "../../../etc/passwd", nullptr, nullptr }, // leaves the container
        { "/OEBPS/text/ch01.xhtml", nullptr, nullptr },
        { "http://example.com/ch01.xhtml", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        const auto reference = book->resolveHref(QString::fromLatin1(c.href), from);
        if (!c.path) {
            EXPECT_FALSE(reference) << c.href;
            continue;
        }
        ASSERT_TRUE(reference) << c.href;
        EXPECT_EQ(reference->path, QString::fromLatin1(c.path)) << c.href;
        EXPECT_EQ(reference->fragment, QString::fromLatin1(c.fragment)) << c.href;
    }
}

TEST(PageViewLinks, AFileNameThatSeveralItemsShareNamesNone)
{
    // Two documents called the same in different folders: a reference by
    // the bare name cannot tell them apart.
    epubgen::BookSpec spec = epubgen::subFolderBook();
    spec.extraFiles.push_back({ QStringLiteral("extra/ch01.xhtml"),
        QByteArrayLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>x</p></body></html>"),
        QStringLiteral("application/xhtml+xml") });
    const auto book = engine::EpubBook::open(writeBook(spec, QStringLiteral("pv-resolve-twice")));
    EXPECT_FALSE(book->resolveHref(QStringLiteral("nowhere/ch01.xhtml"), QStringLiteral("OEBPS/nav.xhtml")));
    EXPECT_TRUE(book->resolveHref(QStringLiteral("nowhere/ch02.xhtml"), QStringLiteral("OEBPS/nav.xhtml")));
}
