// Library model: a list update of N books (N = 5,000 unless given) into the
// shared book view models, the heap it takes, and a title search over them,
// each beside a floor measured in the same run (building a plain vector and
// hash of the same records; a linear QString::contains scan of the titles).
//
//   rd-bench-library-model [books]

#include "BenchReport.h"

#include "library/model/LibraryViewModel_V2.h"

#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "engine/service/BookService.h"
#include "engine/session/SessionContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

constexpr int rounds = 20;

// Bytes in use on the heap.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

const QStringList words { "Cell", "Biology", "Statistics", "Trade", "Earth", "Systems", "History", "Physics",
    "Chemistry", "Decisions", "Ancient", "Routes", "Modern", "Applied", "Foundations" };

std::vector<std::shared_ptr<KRBook>> makeBooks(int count)
{
    std::vector<std::shared_ptr<KRBook>> books;
    books.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        KRBookInfo info;
        info.identifier = QString("978%1").arg(i, 10, 10, QLatin1Char('0'));
        info.title = words[i % words.size()] + QLatin1Char(' ') + words[(i / 7) % words.size()]
            + QLatin1Char(' ') + QString::number(i);
        info.authors = QStringList { QString("Author %1").arg(i % 97) };
        books.push_back(std::make_shared<KRBook>(info));
    }
    return books;
}

struct Record {
    QString identifier;
    QString title;
};

void report(
    const QString& name, std::vector<double> samples, std::vector<double> floors, const QString& floorIs)
{
    for (const auto& [suffix, q] :
        { std::pair { "_p50", 0.5 }, std::pair { "_p99", 0.99 }, std::pair { "_max", 1.0 } })
        bench::report(name + suffix, bench::quantile(samples, q), "ms", bench::quantile(floors, q), floorIs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 5000;
    const auto books = makeBooks(count);
    const QString query = QStringLiteral("trade rout");
    std::size_t sink = 0;

    // List updates: the first one makes every view model, the later ones
    // reuse them (the common case: a re-read after a change).
    // The engine's library answers searches from memory; no session is needed.
    auto engine = std::make_shared<KRLibrary>(nullptr);
    auto library = library::LibraryViewModel_V2::make(engine, nullptr, nullptr, nullptr);
    const std::size_t heapBefore = heapInUse();
    library::BookViewModelList firstList;
    const double first = millisecondsOf([&] {
        firstList = library->updateBookMap(books);
        sink += firstList.size();
    });
    const std::size_t heapAfter = heapInUse();
    // The floor: a vector and a hash of the same records.
    auto buildRecords = [&](std::size_t* heap) {
        const std::size_t before = heapInUse();
        std::vector<Record> records;
        records.reserve(books.size());
        QHash<QString, std::size_t> index;
        index.reserve(static_cast<qsizetype>(books.size()));
        for (const auto& book : books) {
            records.push_back({ book->getIdentifier(), book->info().title });
            index.insert(records.back().identifier, records.size() - 1);
        }
        if (heap)
            *heap = heapInUse() - before;
        sink += static_cast<std::size_t>(index.size());
    };
    std::size_t recordsHeap = 0;
    buildRecords(&recordsHeap);
    firstList.clear();
    std::vector<double> updates;
    std::vector<double> updateFloors;
    for (int r = 0; r < rounds; ++r) {
        updates.push_back(millisecondsOf([&] { library->_books.onNext(library->updateBookMap(books)); }));
        updateFloors.push_back(millisecondsOf([&] { buildRecords(nullptr); }));
    }
    bench::report("list_update_first", first, "ms", bench::quantile(updateFloors, 0.5),
        "building a vector and a hash of the same records");
    report("list_update", updates, updateFloors, "building a vector and a hash of the same records");
    // The heap the first update took, per book: the view models, their
    // bindings and the map (the book objects themselves exist before).
    bench::report("heap_bytes_per_book", static_cast<double>(heapAfter - heapBefore) / count, "bytes",
        static_cast<double>(recordsHeap) / count, "a vector and a hash of the same records");

    // Title search: the library's search action (the engine's search of the
    // current books, mapped to the shared view models), against a linear
    // contains scan.
    std::size_t matches = 0;
    rx::DisposeBag bag;
    library->searchAndExecuteAction()
        .elements()
        .subscribe([&](const library::BookViewModelList& list) { matches = list.size(); })
        .disposed(bag);
    std::vector<double> searches;
    std::vector<double> searchFloors;
    for (int r = 0; r < rounds; ++r) {
        searches.push_back(millisecondsOf([&] { library->searchAndExecuteAction().execute(query); }));
        sink += matches;
        searchFloors.push_back(millisecondsOf([&] {
            std::size_t hits = 0;
            for (const auto& book : books)
                if (book->info().title.contains(query, Qt::CaseInsensitive))
                    ++hits;
            sink += hits;
        }));
    }
    report("title_search", searches, searchFloors, "a linear QString::contains scan of the titles");
    std::fprintf(stderr, "books: %d (checksum %zu)\n", count, sink);
    return 0;
}
