/*
 * Checks that contents entries, page labels and links in the text lead to the right page even when
 * a book's references are written loosely. Each test writes an EPUB to disk, opens it and follows
 * a reference, through the page view or by asking the book to resolve it. The helpers turn a
 * location into the text of its page and click on words as a reader would, so the checks are about
 * what ends up on screen. Contents and labels come with the book's index, which has to be waited
 * for before they are read.
 */
#include "PageViewFixture.h"

#include "engine/books/KRBookCollections.h"
#include "log/Log.h"
#include "support/HostileEpub.h"

#include <QFile>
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
    // The page ends where the next one starts. With starts 0, 900 and 1800 and a location of 900,
    // upper_bound gives 1800 and the text is the 900 characters from 900 on. On the last page
    // there is no later start, and the end of the chapter is used.
    const auto it = std::upper_bound(starts->begin(), starts->end(), at->offset());
    const int end = it == starts->end() ? static_cast<int>(text.size()) : *it;
    return text.mid(at->offset(), end - at->offset());
}

void collect(const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& level,
    std::vector<KRTableOfContentsToken>& out)
{
    // Walks depth first, so an entry comes directly before its children, and stops where a token
    // has none. Results are appended to out, which the caller passes in empty.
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
    // The search covers the whole chapter. Words that are absent, or whose middle is on a page not
    // shown, give false, so that callers can tell a click that was never made from one without
    // effect.
    const int offset = static_cast<int>(text.indexOf(words));
    if (offset < 0)
        return false;
    // Aims at a single character. A link can break over two lines, and the centre of a rectangle
    // around all of it might then miss the link. For "the last note", 13 characters long, it is
    // the character 6 after the start.
    const int middle = offset + static_cast<int>(words.size()) / 2;
    const auto rect = pv.view->rectForRange(KRBookTextRange(
        KRBookLocation(at->spineIndex(), middle), KRBookLocation(at->spineIndex(), middle + 1)));
    if (!rect)
        return false;
    QTest::mouseClick(pv.canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
    return true;
}

// Keeps the logged lines in memory for counting. Writing and counting take the same lock, so a
// message logged from another thread cannot change the list while it is being read.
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
    // Four chapters with two sections each give 4 x 3 = 12 entries, and the notes make 13. The
    // exact count guards against a loop that passes because it had little to visit.
    ASSERT_EQ(entries.size(), 13u) << "four chapters of two sections, and the notes";
    for (const auto& entry : entries) {
        const QString title = toc.getTitle(entry);
        const auto target = toc.getBookLocation(entry);
        ASSERT_TRUE(target) << title.toStdString();
        pv.view->navigate(*target);
        EXPECT_EQ(pv.view->currentLocation()->spineIndex(), target->spineIndex()) << title.toStdString();
        // Landing in the right document is not enough: a section further down has its title on a
        // later page, so a lost fragment would show here.
        EXPECT_TRUE(shownText(pv).contains(title)) << title.toStdString() << " is on the page shown";
    }
    // Page labels too name their documents by file name alone.
    const auto labels = pv.book->pageLabels();
    ASSERT_FALSE(labels.tokens().empty());
    // Spine indexes start at 0, so the last label belongs to the fourth document.
    EXPECT_EQ(labels.getBookLocation(labels.tokens().back())->spineIndex(), 3);
}

TEST(PageViewLinks, InTextLinksFindTheirTargetAndALinkToNothingDoesNothing)
{
    OpenPageView pv(
        writeBook(epubgen::subFolderBook(), QStringLiteral("pv-sub-folder-links")), QSize(700, 900));
    // The spine index of the notes, the document that holds the links clicked below.
    const int notes = 4;
    auto sink = std::make_shared<LinesSink>();
    // The logger is shared by the whole process, so the sink is taken off again at the end of the
    // test.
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
        // The previous link led away from the notes, so each round starts from there again.
        pv.view->navigate(KRBookLocation(notes, 0));
        const KRBookLocation from = *pv.view->currentLocation();
        // Going back to the notes is a navigation too. Clearing here leaves just what the click
        // causes.
        navigated.clear();
        ASSERT_TRUE(clickWords(pv, QString::fromLatin1(link.words))) << link.words;
        if (link.spine < 0) {
            // A dead link must neither announce a navigation nor move the page.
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
    // The references are read as if written in this document, two folders deep. "text/ch03.xhtml"
    // is thus looked for under OEBPS/text/text first and is found one step later, beside the
    // package document in OEBPS.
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
        // The entries without a path must give no reference at all. An absolute path and a web
        // address are among them although they end in a chapter-like file name, so matching by
        // file name is not applied to just anything.
        if (!c.path) {
            EXPECT_FALSE(reference) << c.href;
            continue;
        }
        ASSERT_TRUE(reference) << c.href;
        EXPECT_EQ(reference->path, QString::fromLatin1(c.path)) << c.href;
        EXPECT_EQ(reference->fragment, QString::fromLatin1(c.fragment)) << c.href;
    }
}

namespace {

// A book built in many languages, as documentation tool-chains build them:
// the same chapter.xhtml in a folder per language, a root page whose link
// names only "chapter.xhtml#setup", and contents that do the same.
struct LanguagesBook {
    // Also goes into the book's identifier and the name of its file, so each case needs a name of
    // its own.
    const char* name;
    QStringList inSpine; // the language folders whose chapter.xhtml is in the spine
    QString navFolder; // where the navigation document sits, under OEBPS/
    QString navIntoFolder; // a folder the contents also point into, as written
    QString language; // dc:language
    const char* expected; // the folder meant; nullptr: none can be told
};

// The last folder is spelled with an underscore, while a language tag has a hyphen. The case for
// "pt-BR" depends on that difference.
const QStringList kLanguages = { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"),
    QStringLiteral("es"), QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("pt_BR") };

QByteArray xhtml(const QString& lang, const QString& body)
{
    // The body is inserted as markup without escaping, so it has to be well formed. Both values
    // are filled in by one call, which means that a place marker inside the body is left alone.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
        "xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
        "lang=\"%1\" xml:lang=\"%1\"><head><title>t</title></head><body>%2</body></html>")
        .arg(lang, body)
        .toUtf8();
}

QString writeLanguagesBook(const LanguagesBook& spec)
{
    testsupport::ZipEntries files;
    // The EPUB container format wants this entry first and uncompressed, which is why it opens the
    // list and the archive is written with stored entries.
    files.push_back({ QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip") });
    files.push_back({ QStringLiteral("META-INF/container.xml"),
        QByteArrayLiteral("<?xml version=\"1.0\"?><container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
                          "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                          "</rootfiles></container>") });
    QString manifest
        = QStringLiteral("<item id=\"nav\" href=\"%1nav.xhtml\" media-type=\"application/xhtml+xml\" "
                         "properties=\"nav\"/><item id=\"index\" href=\"index.xhtml\" "
                         "media-type=\"application/xhtml+xml\"/>")
              .arg(spec.navFolder);
    QString spine = QStringLiteral("<itemref idref=\"index\"/>");
    for (const QString& lang : kLanguages) {
        for (const QString& file : { QStringLiteral("chapter"), QStringLiteral("intro") }) {
            manifest += QStringLiteral(
                "<item id=\"%1-%2\" href=\"%1/%2.xhtml\" media-type=\"application/xhtml+xml\"/>")
                            .arg(lang, file);
            // Every language is in the archive and the manifest, but just the chosen ones can be
            // reached by reading. With "fr" alone the spine is index, fr-chapter and fr-intro;
            // with all seven it has 1 + 14 items.
            if (spec.inSpine.contains(lang))
                spine += QStringLiteral("<itemref idref=\"%1-%2\"/>").arg(lang, file);
        }
        files.push_back({ QStringLiteral("OEBPS/%1/chapter.xhtml").arg(lang),
            xhtml(lang,
                QStringLiteral("<h1>Chapter</h1><p>Opening words.</p><p id=\"setup\">Setup in %1.</p>")
                    .arg(lang)) });
        files.push_back({ QStringLiteral("OEBPS/%1/intro.xhtml").arg(lang),
            xhtml(lang, QStringLiteral("<h1>Introduction</h1><p>Intro in %1.</p>").arg(lang)) });
    }
    files.push_back({ QStringLiteral("OEBPS/content.opf"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
            "version=\"3.0\" unique-identifier=\"id\"><metadata "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier "
            "id=\"id\">urn:uuid:%1</dc:identifier>"
            "<dc:title>Languages</dc:title><dc:language>%2</dc:language></metadata><manifest>%3</manifest>"
            "<spine>%4</spine></package>")
            .arg(QString::fromLatin1(spec.name), spec.language, manifest, spine)
            .toUtf8() });
    // One step up per folder of the navigation document: "ja/toc/" has two slashes and gives
    // "../../", while an empty folder gives no steps.
    const int depth = static_cast<int>(spec.navFolder.count(QLatin1Char('/')));
    const QString up = QStringLiteral("../").repeated(depth);
    QString entries = QStringLiteral("<li><a href=\"%1index.xhtml\">Home</a></li>").arg(up);
    // This entry names its folder in full. It is the hint from which the contents case can tell
    // which language the bare file name below is meant for.
    if (!spec.navIntoFolder.isEmpty())
        entries += QStringLiteral("<li><a href=\"%1%2/intro.xhtml\">Introduction</a></li>")
                       .arg(up, spec.navIntoFolder);
    // Written without a folder, and there is no chapter.xhtml beside the navigation document in
    // any of the cases, so this entry cannot be settled by its path alone.
    entries += QStringLiteral("<li><a href=\"chapter.xhtml#setup\">Setup</a></li>");
    files.push_back({ QStringLiteral("OEBPS/%1nav.xhtml").arg(spec.navFolder),
        xhtml(
            QStringLiteral("en"), QStringLiteral("<nav epub:type=\"toc\"><ol>%1</ol></nav>").arg(entries)) });
    files.push_back({ QStringLiteral("OEBPS/index.xhtml"),
        xhtml(QStringLiteral("en"),
            QStringLiteral(
                "<h1>Home</h1><p>Read <a href=\"chapter.xhtml#setup\">the setup chapter</a> first.</p>")) });

    const QString path
        = testsupport::writeScratchZip(QStringLiteral("languages-%1.epub").arg(QLatin1String(spec.name)),
            files, testsupport::ZipStorage::stored);
    EXPECT_FALSE(path.isEmpty());
    return path;
}

} // namespace

TEST(PageViewLinks, AFileNameThatSeveralFoldersHoldIsTheOneACarefulReaderMeans)
{
    const QStringList all = kLanguages;
    // Each case leaves one hint to decide. The first three declare English and have an "en" folder
    // but expect another one, so the spine, the contents and the navigation folder outweigh the
    // declared language. After those come the full tag, "pt-BR" for pt_BR, then its primary part,
    // "it-CH" for it. Dutch has no folder, so nothing is chosen.
    const LanguagesBook cases[] = {
        { "spine", { QStringLiteral("fr") }, QString(), QString(), QStringLiteral("en"), "fr" },
        { "contents", all, QString(), QStringLiteral("de"), QStringLiteral("en"), "de" },
        { "navfolder", all, QStringLiteral("ja/toc/"), QString(), QStringLiteral("en"), "ja" },
        { "language", all, QString(), QString(), QStringLiteral("pt-BR"), "pt_BR" },
        { "primary", all, QString(), QString(), QStringLiteral("it-CH"), "it" },
        { "none", all, QString(), QString(), QStringLiteral("nl"), nullptr },
    };
    for (const LanguagesBook& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPageView pv(writeLanguagesBook(c), QSize(700, 900));
        pv.book->index().wait();
        const auto epub = pv.book->openContent();
        const auto toc = pv.book->tableOfContents();
        std::vector<KRTableOfContentsToken> entries;
        collect(toc, toc.tokens(1), entries);
        // Found by its title, since its position in the contents changes with the optional
        // introduction entry.
        const auto setup = std::find_if(entries.begin(), entries.end(),
            [&](const auto& token) { return toc.getTitle(token) == QLatin1String("Setup"); });
        ASSERT_NE(setup, entries.end());
        const auto target = toc.getBookLocation(*setup);

        // The link in the text follows the same rule.
        pv.view->navigate(KRBookLocation(0, 0));
        std::vector<KRBookLocation> navigated;
        // Subscribed after going to the home page and disposed right after the click, so the list
        // holds the click's navigation and not the one to the contents target further down.
        auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
        ASSERT_TRUE(clickWords(pv, QStringLiteral("the setup chapter")));
        sub.dispose();
        // When no folder can be told, both ways must lead nowhere. Picking the first of the seven
        // would send the reader to a language at random.
        if (!c.expected) {
            EXPECT_FALSE(target) << "seven folders and nothing to tell them apart";
            EXPECT_TRUE(navigated.empty());
            continue;
        }
        const QString document = QStringLiteral("OEBPS/%1/chapter.xhtml").arg(QLatin1String(c.expected));
        ASSERT_TRUE(target) << "the entry goes somewhere";
        EXPECT_EQ(epub->spineItem(target->spineIndex()).path, document);
        // The offset is compared as well, so an entry that reached the right file but lost its
        // fragment and opened at the top would fail.
        EXPECT_EQ(target->offset(), epub->locationOf(document, QStringLiteral("setup"))->offset());
        pv.view->navigate(*target);
        // The headings are the same in all languages. This sentence names the folder, so it proves
        // which of the seven chapters is on screen.
        const QString words = QStringLiteral("Setup in %1.").arg(QLatin1String(c.expected));
        EXPECT_TRUE(shownText(pv).contains(words)) << shownText(pv).toStdString();
        ASSERT_EQ(navigated.size(), 1u);
        EXPECT_EQ(epub->spineItem(navigated[0].spineIndex()).path, document);
        // The link in the text has to end at the same place as the contents entry, down to the
        // offset of the fragment.
        EXPECT_EQ(navigated[0], *epub->locationOf(document, QStringLiteral("setup")));
    }
}
