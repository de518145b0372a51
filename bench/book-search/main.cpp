// The book's text search: from Return in the search panel to its first rows
// laid out, for a rare, a common, an absent word and two words, on a
// generated book of about 1,000,000 words (or the EPUB given). The floor is
// the bare FTS5 MATCH of the same terms to its first row, on the same index
// in the same run. Also the whole list behind the first rows, the book's
// search alone (its first hits and the whole, without the panel), and the
// indexing time beside bare FTS5 inserts of the same paragraphs.
//
//   rd-bench-book-search [BOOK.epub]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/library/BookTextIndex.h"
#include "engine/library/KRBookSearch.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRUserDataStore.h"
#include "platform/MainClock.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/text/SearchFields.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int chapterCount = 100;
// About 7.1 bytes a word in the generated text.
constexpr qint64 generatedBytes = 7'100'000;
constexpr int repeats = 7;
const QString user = QStringLiteral("bench-user");
// The stamp of the copy the bench indexes.
const QString indexStamp = QStringLiteral("bench");

struct Term {
    QString kind;
    QString text;
};

// The index's MATCH expression for the terms, as the index builds it.
QString matchExpression(const QStringList& words)
{
    QStringList terms;
    for (const QString& word : words)
        terms << QLatin1Char('"') + word + QLatin1Char('"');
    terms.last() += QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The book's search answered from the index as the library answers it: the
// first hits, then the whole list, each step on a worker.
class IndexedBook : public KRBookAdapter {
public:
    IndexedBook(std::shared_ptr<KRBook> book, std::shared_ptr<engine::BookTextIndex> index)
        : KRBookAdapter(std::move(book))
        , index_(std::move(index))
    {
    }

    rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> search(
        const QString& query, int, const std::vector<KRBookTextRange>& ranges) const override
    {
        const QStringList words = engine::searchWords(query);
        const std::shared_ptr<const engine::EpubBook> content = krBook()->content();
        return engine::searchBookInSteps(
            index_, identifier(), words, [content] { return content; }, ranges, engine::firstSearchPassages,
            [content] {
                return std::optional<engine::OpenedBook>(engine::OpenedBook { content, indexStamp });
            });
    }

private:
    std::shared_ptr<engine::BookTextIndex> index_;
};

QStringList paragraphsOf(const engine::EpubBook& book)
{
    QStringList paragraphs;
    for (int spine = 0; spine < book.spineCount(); ++spine)
        for (const QString& paragraph : book.documentText(spine).split(QLatin1Char('\n')))
            if (!paragraph.trimmed().isEmpty())
                paragraphs << paragraph;
    return paragraphs;
}

bool exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    return ok;
}

// Bare FTS5 inserts of the paragraphs into a new table in memory.
double bareIndexing(const QStringList& paragraphs)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    exec(db, "CREATE VIRTUAL TABLE passage USING fts5(text, tokenize = 'unicode61 remove_diacritics 2')");
    QElapsedTimer timer;
    timer.start();
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO passage (text) VALUES (?)", -1, &insert, nullptr);
    for (const QString& paragraph : paragraphs) {
        const QByteArray text = paragraph.toUtf8();
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    const double ms = msSince(timer);
    sqlite3_close(db);
    return ms;
}

// The bare MATCH on the index file to its first row.
double bareFirstRow(sqlite3* db, const QString& bookId, const QStringList& words)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT spine, start, text FROM passage WHERE passage MATCH ? AND book_id = ?", -1,
        &query, nullptr);
    const QByteArray match = matchExpression(words).toUtf8();
    const QByteArray id = bookId.toUtf8();
    sqlite3_bind_text(query, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(query, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_step(query);
    sqlite3_finalize(query);
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    rx::TestScheduler clock;
    platform::MainClock::install(&clock);
    QTemporaryDir dir;

    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("book.epub"));
        if (!epubgen::writeEpub(epubgen::textbook(chapterCount, generatedBytes), path)) {
            std::fprintf(stderr, "the book could not be written\n");
            return 1;
        }
    }
    std::shared_ptr<KRBook> book;
    try {
        book = KRBook::fromFile(path, QString(), true);
        book->index().get();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the book could not be opened: %s\n", e.what());
        return 1;
    }
    const auto content = book->content();
    const QStringList paragraphs = paragraphsOf(*content);
    qint64 words = 0;
    for (const QString& paragraph : paragraphs)
        words += paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    std::fprintf(stderr, "%s: %lld words in %lld paragraphs\n", qPrintable(QFileInfo(path).fileName()),
        static_cast<long long>(words), static_cast<long long>(paragraphs.size()));

    // Indexing, as a first search does it.
    const QString indexPath = dir.filePath(QStringLiteral("BookText.sqlite"));
    auto index = std::make_shared<engine::BookTextIndex>(indexPath);
    QElapsedTimer indexing;
    indexing.start();
    index->ensureIndexed(book->getIdentifier(), indexStamp, *content);
    const double indexMs = msSince(indexing);
    bench::report(QStringLiteral("book_search_index_ms"), indexMs, QStringLiteral("ms"),
        bareIndexing(paragraphs), QStringLiteral("bare FTS5 inserts of the same paragraphs, in memory"));

    // The search panel, shown, over the indexed book.
    auto appData = KRAppDataStore::open(dir.filePath(QStringLiteral("app.sqlite")));
    auto recents = KRUserDataStoreAdapter::wrap(appData->userDataStore(user));
    auto searched = std::make_shared<IndexedBook>(book, index);
    const auto chapters = rx::just(reader::TableOfContentsItemViewModel::flattened(
        reader::TableOfContentsItemViewModel::topLevelItems(book->tableOfContents())));
    auto model = reader::BookSearchViewModel::make(searched, chapters, recents);
    navigation::BookSearchCoordinator coordinator(
        { model, chapters, {}, std::make_shared<shell::AppConfiguration>() });
    auto* panel = coordinator.panelViewController();
    QWidget* view = panel->view();
    view->resize(336, 760);
    view->show();
    QApplication::processEvents();

    sqlite3* floorDb = nullptr;
    sqlite3_open_v2(qPrintable(indexPath), &floorDb, SQLITE_OPEN_READONLY, nullptr);

    const std::vector<Term> terms = { { QStringLiteral("rare"), QStringLiteral("diagram") },
        { QStringLiteral("common"), QStringLiteral("energy") },
        { QStringLiteral("absent"), QStringLiteral("zygote") },
        { QStringLiteral("two_words"), QStringLiteral("cell structure") } };
    std::vector<double> all;
    std::vector<double> complete;
    std::vector<double> engineTimes;
    std::vector<double> engineFirstTimes;
    std::vector<double> allFloors;
    std::vector<std::vector<double>> perTerm(terms.size());
    std::vector<std::vector<double>> perTermFloors(terms.size());
    auto* field = panel->searchField.data();
    // Each round searches every term once, so that no search repeats the one
    // before it.
    for (int round = 0; round < repeats; ++round) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, terms[t].text);
            // What the typing queued is done before Return, as it is while
            // a user types.
            clock.advanceBy(1);
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field, Qt::Key_Return);
            using Showing = navigation::BookSearchCoordinator::Showing;
            // The first rows (or the answer, when it needs no second step),
            // then the whole list.
            const auto until = [&](auto done) {
                QElapsedTimer limit;
                limit.start();
                while (!done(coordinator.showing()) && limit.elapsed() < 30000) {
                    clock.advanceBy(1);
                    QApplication::processEvents();
                }
            };
            const auto answered = [](Showing showing) {
                return showing == Showing::results || showing == Showing::noResults
                    || showing == Showing::failed;
            };
            until([&](Showing showing) { return showing == Showing::firstRows || answered(showing); });
            // The panel lays its rows out at the next turn of the main queue.
            clock.advanceBy(1);
            QApplication::processEvents();
            panel->tableView->viewport()->repaint();
            const double ms = msSince(timer);
            until(answered);
            clock.advanceBy(1);
            QApplication::processEvents();
            panel->tableView->viewport()->repaint();
            const double completeMs = msSince(timer);
            if (round == 0)
                std::fprintf(stderr, "%s \"%s\": %zu hits\n", qPrintable(terms[t].kind),
                    qPrintable(terms[t].text), coordinator.hits().size());
            const double floor
                = bareFirstRow(floorDb, book->getIdentifier(), engine::searchWords(terms[t].text));
            // The first round warms the caches.
            if (round == 0)
                continue;
            // The book's search alone, without the panel: its first hits and
            // the whole list.
            const QStringList searchedWords = engine::searchWords(terms[t].text);
            QElapsedTimer engineTimer;
            engineTimer.start();
            (void)index->searchBookFirst(
                book->getIdentifier(), searchedWords, content.get(), {}, engine::firstSearchPassages);
            engineFirstTimes.push_back(msSince(engineTimer));
            engineTimer.restart();
            (void)index->searchBook(book->getIdentifier(), searchedWords, content.get());
            engineTimes.push_back(msSince(engineTimer));
            all.push_back(ms);
            complete.push_back(completeMs);
            allFloors.push_back(floor);
            perTerm[t].push_back(ms);
            perTermFloors[t].push_back(floor);
        }
    }
    sqlite3_close(floorDb);

    const QString floorIs = QStringLiteral("bare FTS5 MATCH of the same terms to its first row, same index");
    bench::report(QStringLiteral("book_search_first_rows_ms"), bench::quantile(all, 0.5),
        QStringLiteral("ms"), bench::quantile(allFloors, 0.5), floorIs);
    bench::report(QStringLiteral("book_search_first_rows_ms_max"), *std::max_element(all.begin(), all.end()),
        QStringLiteral("ms"), *std::max_element(allFloors.begin(), allFloors.end()), floorIs);
    bench::report(QStringLiteral("book_search_whole_list_ms"), bench::quantile(complete, 0.5),
        QStringLiteral("ms"), bench::quantile(allFloors, 0.5), floorIs);
    bench::report(QStringLiteral("book_search_whole_list_ms_max"),
        *std::max_element(complete.begin(), complete.end()), QStringLiteral("ms"),
        *std::max_element(allFloors.begin(), allFloors.end()), floorIs);
    bench::report(QStringLiteral("book_search_engine_first_hits_ms"), bench::quantile(engineFirstTimes, 0.5),
        QStringLiteral("ms"), bench::quantile(allFloors, 0.5), floorIs);
    bench::report(QStringLiteral("book_search_engine_ms"), bench::quantile(engineTimes, 0.5),
        QStringLiteral("ms"), bench::quantile(allFloors, 0.5), floorIs);
    bench::report(QStringLiteral("book_search_engine_ms_max"),
        *std::max_element(engineTimes.begin(), engineTimes.end()), QStringLiteral("ms"),
        *std::max_element(allFloors.begin(), allFloors.end()), floorIs);
    for (std::size_t t = 0; t < terms.size(); ++t)
        bench::report(QStringLiteral("book_search_first_rows_ms_") + terms[t].kind,
            bench::quantile(perTerm[t], 0.5), QStringLiteral("ms"), bench::quantile(perTermFloors[t], 0.5),
            floorIs);
    platform::MainClock::install(nullptr);
    return 0;
}
