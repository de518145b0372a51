// Library search over N generated textbooks (200 unless given) of W words
// each (50,000 unless given): indexing their texts, the library-wide title
// search, and the content search from Return in the library's search field
// to the first content rows laid out on the results screen (offscreen), for
// a rare, a mid, a common, an absent word and two words. Each figure stands
// beside a floor measured in the same run on the same index: the bare FTS5
// query giving each book's number of matching passages. The engine's part
// alone (the index's search of the books: every book's hits counted, the
// first book's hits listed and its first rows' passages read) is reported
// too.
//
//   rd-bench-library-search [books] [words]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/library/BookTextIndex.h"
#include "engine/library/KRBookSearch.h"
#include "engine/library/KRLibrary.h"
#include "engine/service/BookService.h"
#include "engine/session/SessionContext.h"
#include "library-views/LibraryBenchSetup.h"
#include "library/info/LibrarySearchResultsViewController.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/views/LibraryViewController.h"
#include "shell/adapters/BookProtocol.h"
#include "toolkit/text/SearchFields.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Counted passes of the content search; its loop runs one more, whose times are thrown away. The
// title search makes four times as many, 20.
constexpr int rounds = 5;
constexpr int rowsShown = 12;

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Words by how often they come: "water" in about one word of 60, "erosion"
// in one of 2,000, "quasar" in one book of ten (a few times), "zyzzyva" never.
QStringList makeParagraphs(int words, int book, QRandomGenerator& random)
{
    static const QStringList filler { "the", "of", "and", "a", "in", "to", "is", "that", "for", "it", "as",
        "with", "was", "on", "be", "by", "at", "this", "from", "or", "an", "are", "which", "river", "rock",
        "layer", "energy", "cell", "system", "model", "process", "change", "form", "surface", "heat", "light",
        "plate", "ocean", "climate", "carbon", "cycle", "membrane", "protein", "gene", "force", "mass" };
    QStringList paragraphs;
    QString paragraph;
    int inParagraph = 0;
    for (int i = 0; i < words; ++i) {
        QString word;
        // One draw over 6,000 settles the word: 0 to 99 is one in 60, and 100 to 102 is 3 in
        // 6,000, one in 2,000. The tests must keep this order, as the second relies on the first
        // having failed. "quasar" is tried only after both, in books 0, 10, 20 and so on, at words
        // 17, 9,990, 19,963, 29,936, 39,909 and 49,882 of 50,000; a roll under 103 takes such a
        // place first, so a book has six at most.
        const quint32 roll = random.bounded(6000u);
        if (roll < 100)
            word = QStringLiteral("water");
        else if (roll < 103)
            word = QStringLiteral("erosion");
        else if (book % 10 == 0 && i % 9973 == 17)
            word = QStringLiteral("quasar");
        else
            word = filler[int(random.bounded(quint32(filler.size())))];
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        // The limit is drawn anew after each word, so a paragraph can close at 60 words with a
        // chance of 1 in 60, at 61 with 2 in 60, and at 119 for certain, when even the largest
        // limit, 60 + 59, is reached. The draw happens on short paragraphs too, so changing this
        // condition changes all the text that follows.
        if (++inParagraph >= 60 + int(random.bounded(60u))) {
            paragraphs << paragraph + QLatin1Char('.');
            paragraph.clear();
            inParagraph = 0;
        }
    }
    // Keeps the words left over after the last full paragraph; without this the book would fall
    // short of the requested count.
    if (!paragraph.isEmpty())
        paragraphs << paragraph + QLatin1Char('.');
    return paragraphs;
}

// Three lists kept in step: position i is the same book in each. generate() appends to all of them
// together, and main() pairs them by position.
struct Library {
    std::vector<std::shared_ptr<const engine::EpubBook>> contents;
    std::vector<std::shared_ptr<KRBook>> books;
    QStringList identifiers;
};

// May return fewer than count books, as one that cannot be written, opened or loaded is left out.
// Its words have been drawn from the shared generator by then, so the books after it keep their
// texts. The fixed seed gives the same texts for the same arguments.
Library generate(const QTemporaryDir& dir, int count, int words)
{
    Library library;
    QRandomGenerator random(42);
    for (int b = 0; b < count; ++b) {
        epubgen::BookSpec spec;
        spec.title = QStringLiteral("Earth Systems %1").arg(b);
        spec.authors = { QStringLiteral("Author %1").arg(b % 37) };
        // Padded to ten digits, so book 7 becomes 9780000000007. The string is also the file name
        // and the identifier used for the index, so it must differ for each book.
        spec.isbn = QStringLiteral("978%1").arg(b, 10, 10, QLatin1Char('0'));
        const QStringList paragraphs = makeParagraphs(words, b, random);
        const int chapters = 12;
        for (int c = 0; c < chapters; ++c) {
            epubgen::Chapter chapter;
            chapter.id = QStringLiteral("ch%1").arg(c + 1);
            chapter.title = QStringLiteral("Chapter %1").arg(c + 1);
            // Deals the paragraphs out in turn: the first chapter gets 0, 12, 24 and so on, the
            // second 1, 13, 25, so chapters differ by one paragraph at most. With fewer than 12
            // paragraphs the last chapters stay empty.
            for (qsizetype p = c; p < paragraphs.size(); p += chapters)
                chapter.paragraphs << paragraphs[p];
            spec.chapters.push_back(chapter);
        }
        const QString path = dir.filePath(spec.isbn + QStringLiteral(".epub"));
        if (!epubgen::writeEpub(spec, path))
            continue;
        auto content = engine::EpubBook::open(path);
        if (!content)
            continue;
        std::shared_ptr<KRBook> book;
        try {
            book = KRBook::fromFile(path, spec.isbn);
        } catch (const std::exception&) {
            continue;
        }
        library.contents.push_back(content);
        library.books.push_back(book);
        library.identifiers << spec.isbn;
    }
    return library;
}

// The floor: each book's matching passages, counted by FTS5 alone.
struct BareIndex {
    sqlite3* db = nullptr;
    explicit BareIndex(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~BareIndex() { sqlite3_close(db); }
    // Returns the number of books with a match, not the number of passages. GROUP BY yields one
    // row for each matching book, and stepping through them all makes SQLite finish every count.
    // An absent word yields no row, hence 0.
    int countPerBook(const QString& match) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT book_id, count(*) FROM passage WHERE passage MATCH ?1 GROUP BY book_id", -1, &statement,
            nullptr);
        const QByteArray text = match.toUtf8();
        // Bound as a parameter, the match text needs no SQL escaping for its quotes.
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        int books = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            books += sqlite3_column_int(statement, 1) > 0 ? 1 : 0;
        // Has to come before the destructor's sqlite3_close, which refuses to close a connection
        // that still has statements.
        sqlite3_finalize(statement);
        return books;
    }
};

// Builds an FTS5 query in which every word must occur and the last may be only a beginning: water
// and erosion give "water" "erosion"*, which FTS5 reads as an AND. The quotes keep a word such as
// OR from being read as an operator. The list must not be empty, since last() needs an element.
QString matchOf(const QStringList& words)
{
    QStringList terms;
    for (const QString& word : words)
        terms << QLatin1Char('"') + word + QLatin1Char('"');
    terms.last() += QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}

// Pumps the event loop until done() holds (at most ten seconds).
bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // done() is asked before any event is processed, so a condition that already holds returns at
    // once. The time limit is checked only between passes, so one long event handler can overrun
    // it.
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and so ends at the lower bound: one book here, 100
    // words below.
    const int count = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 200;
    const int words = argc > 2 ? std::max(100, QString(argv[2]).toInt()) : 50000;
    // Declared ahead of the index and the bare connection, whose file lies in it, so that it is
    // destroyed after them.
    QTemporaryDir dir;
    // Takes something from the timed work and is printed at the end, so that the compiler cannot
    // drop that work as unused.
    std::size_t sink = 0;

    const Library library = generate(dir, count, words);
    std::fprintf(stderr, "generated %zu books of %d words\n", library.books.size(), words);

    // Indexing every book, against reading their texts.
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath(QStringLiteral("BookText.sqlite")));
    const double indexing = millisecondsOf([&] {
        for (std::size_t i = 0; i < library.books.size(); ++i)
            index->ensureIndexed(
                library.identifiers[qsizetype(i)], QStringLiteral("1"), *library.contents[i]);
    });
    const double reading = millisecondsOf([&] {
        for (const auto& content : library.contents)
            for (int s = 0; s < content->spineCount(); ++s)
                sink += std::size_t(content->documentText(s).size());
    });
    bench::report("library_content_indexing_ms", indexing, "ms", reading, "reading the books' texts");

    // Title search of the whole library.
    auto engineLibrary = std::make_shared<KRLibrary>(nullptr);
    std::vector<double> titles;
    std::vector<double> titleFloors;
    for (int r = 0; r < rounds * 4; ++r) {
        titles.push_back(millisecondsOf([&] {
            engineLibrary->search(QStringLiteral("systems 1"), library.books)
                .subscribe([&](const std::vector<std::shared_ptr<KRBookSearchResults>>& found) {
                    sink += found.size();
                });
        }));
        // With 200 books the scan finds 111 titles: those numbered 1, 10 to 19 and 100 to 199
        // contain "systems 1" once case is ignored.
        titleFloors.push_back(millisecondsOf([&] {
            for (const auto& book : library.books)
                sink += book->info().title.contains(QStringLiteral("systems 1"), Qt::CaseInsensitive) ? 1 : 0;
        }));
    }
    bench::report("library_title_search_p50_ms", bench::quantile(titles, 0.5), "ms",
        bench::quantile(titleFloors, 0.5), "a linear QString::contains scan of the titles");

    // The library screen over the books, its content search answered by the
    // engine's search of the index on the thread pool.
    auto model = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
    std::vector<std::shared_ptr<BookProtocol>> shown;
    for (const auto& book : library.books)
        shown.push_back(KRBookAdapter::wrap(book));
    model->publish(shown);
    // The job gets its own copies of the words and the book list, since it may run after this
    // function has returned. Each book goes along as its identifier and a function giving its
    // content, so the content is fetched only if the search asks for it.
    model->contentSearchEngine
        = [index](const QString& query, const std::vector<std::shared_ptr<KRBook>>& books) {
              using Results = std::vector<std::shared_ptr<KRBookSearchResults>>;
              const QStringList words = engine::searchWords(query);
              std::vector<engine::BookTextIndex::SearchedBook> searched;
              for (const auto& book : books)
                  searched.push_back({ book->getIdentifier(), [book] { return book->content(); } });
              return engine::backgroundStream<Results, Results>(
                  [index, words, searched](
                      const engine::CallToken&) { return index->searchBooks(words, searched); },
                  [](Results results, const rx::Observer<Results>& o) {
                      o.onNext(results);
                      o.onCompleted();
                  });
          };
    auto coordinator = std::make_shared<benchlib::QuietCoordinator>();
    library::LibraryViewController view;
    view.delegate = coordinator;
    view.view()->resize(1200, 800);
    view.setLibraryViewModel(model);
    view.view()->show();
    pumpUntil([] { return true; });
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    auto* field = view.searchField();

    // Content search: a rare, a mid, a common, an absent word and two words.
    const QStringList queries { "quasar", "erosion", "water", "zyzzyva", "water erosion" };
    // Opened once the indexing is done and on the engine's own file, so that both sides search the
    // same passages.
    BareIndex bare(index->filePath());
    std::vector<engine::BookTextIndex::SearchedBook> searched;
    // These hand over the contents generate() opened, whereas the screen's search goes through
    // KRBook::content().
    for (std::size_t i = 0; i < library.books.size(); ++i)
        searched.push_back(
            { library.identifiers[qsizetype(i)], [content = library.contents[i]] { return content; } });
    std::vector<double> road, lazy, floors;
    std::vector<std::vector<double>> roadRuns(queries.size()), lazyRuns(queries.size()),
        floorRuns(queries.size());
    // Summed over the counted rounds and divided by their number when printed; rows keeps just the
    // last round's value.
    std::vector<std::size_t> hits(queries.size());
    std::vector<int> rows(queries.size());
    // Each round searches every query once, so that no search repeats the
    // one before it; the first round warms the caches.
    for (int r = 0; r <= rounds; ++r) {
        for (std::size_t q = 0; q < std::size_t(queries.size()); ++q) {
            const QString& query = queries[qsizetype(q)];
            const QStringList terms = engine::searchWords(query);
            // Clearing, typing and five passes of the event loop come before the stopwatch starts,
            // so the figure begins at Return.
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, query);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field, Qt::Key_Return);
            // The previous query's results screen may still be up, so being on that screen is not
            // enough: while it still says "quasar", it is no answer to "erosion".
            const bool answered = pumpUntil([&] {
                auto* results = view.librarySearchResultsViewController();
                return results && view.currentSubViewController() == results && results->query() == query;
            });
            // repaint() paints before it returns, which puts the painting inside the measured
            // time; update() would only queue it.
            if (auto* results = view.librarySearchResultsViewController())
                results->view()->repaint();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            // A search that timed out still leaves its time, ten seconds or more, among the
            // samples; this message tells it apart.
            if (!answered)
                std::fprintf(stderr, "\"%s\": no results screen\n", qPrintable(query));
            if (auto* results = view.librarySearchResultsViewController())
                rows[q] = results->contentRowCount();
            if (r == 0)
                continue;
            roadRuns[q].push_back(ms);
            lazyRuns[q].push_back(millisecondsOf([&] {
                // Every book's hits counted; the first row's hits listed and
                // their passages read, as the results screen shows them.
                const auto results = index->searchBooks(terms, searched);
                for (std::size_t i = 0; i < results.size(); ++i) {
                    const auto collection = results[i]->getTextHits();
                    hits[q] += collection->tokens.size();
                    if (i == 0)
                        for (std::size_t t = 0; t < collection->tokens.size() && t < std::size_t(rowsShown);
                             ++t)
                            sink += std::size_t(collection->tokens[t].passage().size());
                }
            }));
            // countPerBook() prepares its statement on each call, so the floor includes parsing
            // the query.
            floorRuns[q].push_back(
                millisecondsOf([&] { sink += std::size_t(bare.countPerBook(matchOf(terms))); }));
        }
    }
    for (std::size_t q = 0; q < std::size_t(queries.size()); ++q) {
        const QString& query = queries[qsizetype(q)];
        std::fprintf(
            stderr, "\"%s\": %zu hits, %d content rows\n", qPrintable(query), hits[q] / rounds, rows[q]);
        const double f = bench::quantile(floorRuns[q], 0.5);
        road.push_back(bench::quantile(roadRuns[q], 0.5));
        lazy.push_back(bench::quantile(lazyRuns[q], 0.5));
        floors.push_back(f);
        bench::report(QStringLiteral("library_content_search_first_results_ms[%1]").arg(query), road.back(),
            "ms", f, "the bare FTS5 query counting each book's matching passages");
        bench::report(QStringLiteral("library_content_search_engine_ms[%1]").arg(query), lazy.back(), "ms", f,
            "the bare FTS5 query counting each book's matching passages");
    }
    const QString floorIs = QStringLiteral("the bare FTS5 query counting each book's matching passages");
    bench::report("library_content_search_first_results_p50_ms", bench::quantile(road, 0.5), "ms",
        bench::quantile(floors, 0.5), floorIs);
    // The largest of the five per-query medians, not the slowest single run. The floor's maximum
    // is taken separately and may belong to another query.
    bench::report("library_content_search_first_results_max_ms", bench::quantile(road, 1.0), "ms",
        bench::quantile(floors, 1.0), floorIs);
    bench::report("library_content_search_engine_p50_ms", bench::quantile(lazy, 0.5), "ms",
        bench::quantile(floors, 0.5), floorIs);
    bench::report("library_content_search_engine_max_ms", bench::quantile(lazy, 1.0), "ms",
        bench::quantile(floors, 1.0), floorIs);
    std::fprintf(stderr, "checksum %zu\n", sink);
    return 0;
}
