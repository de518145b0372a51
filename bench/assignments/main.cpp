// Course assignments over a generated catalogue of A assignments in B books
// (500 over 100 unless given) on the embedded book service:
//   all_assignments_rebuild_ms  a click on "Show archived assignments" to the
//                               list laid out again, beside as many labels
//                               laid out in a plain layout;
//   home_assignments_apply_ms   a new assignment list to the home screen's
//                               Assignments strip updated, beside matching
//                               the assignments' book identifiers alone;
//   archive_to_list_ms          a click on a row's archive button to the
//                               reloaded list, beside the service's archive
//                               and list calls alone.
// Each figure is the median of its runs; its floor is measured in the same
// run.
//
//   rd-bench-assignments [assignments] [books]

#include "BenchReport.h"
#include "library-views/LibraryBenchSetup.h"

#include "assignments/AllAssignmentsViewController.h"
#include "assignments/AssignmentRows.h"
#include "assignments/BooksAndAssignmentsViewController.h"
#include "assignments/model/AssignmentListViewModel.h"
#include "engine/service/LocalBookService.h"
#include "engine/service/PasswordHash.h"
#include "engine/study/KRAssignmentService.h"
#include "library/model/LibraryViewModel_V2.h"
#include "platform/Window.h"
#include "shell/adapters/StudyProtocols.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// An odd count leaves as many samples below the median as above it: for 15, quantile() picks rank
// 0.5 * 14 + 0.5 = 7.5, cut to 7, the eighth of the sorted samples.
constexpr int runs = 15;
// Used twice: writeCatalogue() stores its hash in the account, and main() signs in with the plain
// text. The two have to agree or the sign-in yields no token.
const QString password = QStringLiteral("bench password");

using benchlib::bookId;
using benchlib::millisecondsOf;

// Five rounds serve for a screen that has just been set up; the loop that waits for the list
// passes 1 so that it can look at the list after each round.
void settle(int rounds = 5)
{
    benchlib::settle(rounds);
}

void writeJson(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The catalogue: one account with every book and the assignments spread
// over them, two readings each, every fifth archived.
void writeCatalogue(const QString& folder, int assignments, int books)
{
    // The service reads its settings from this folder, so all the JSON files have to be written
    // before main() constructs it.
    writeJson(folder + "/catalogue.json",
        QJsonObject { { "signingKey", QString::fromLatin1(QByteArray(32, 'k').toBase64()) },
            { "audience", "reading-desk" } });
    QJsonArray bookIds;
    QJsonArray bookList;
    for (int b = 0; b < books; ++b) {
        // The same identifier ties the account's shelf, the book's entry and the qzid of its
        // assignments together. The entry only names an EPUB; no such file is written here.
        bookIds.append(bookId(b));
        bookList.append(
            QJsonObject { { "id", bookId(b) }, { "file", bookId(b) + ".epub" }, { "version", "1" },
                { "title", QStringLiteral("Generated course book %1").arg(b) }, { "author", "A. Teacher" } });
    }
    QJsonArray list;
    for (int a = 0; a < assignments; ++a) {
        QJsonArray readings;
        // Reading 0 covers pages 1 to 2 and reading 1 pages 3 to 4. The completion stays within 0
        // to 100 and varies between rows: assignment 3 gets 111 % 101 = 10 and 161 % 101 = 60.
        for (int r = 0; r < 2; ++r)
            readings.append(QJsonObject { { "uuid", QStringLiteral("r-%1-%2").arg(a).arg(r) },
                { "desc", QStringLiteral("Pages %1 to %2").arg(2 * r + 1).arg(2 * r + 2) },
                { "start", QString::number(2 * r + 1) }, { "end", QString::number(2 * r + 2) },
                { "rangeKind", 1 }, { "completion", (a * 37 + r * 50) % 101 } });
        // The books are dealt out in turn: with 500 over 100, book 0 gets assignments 0, 100, 200,
        // 300 and 400. Archived are 4, 9, 14 and so on, 100 of the 500. As 100 is a multiple of 5,
        // the archived ones gather in books 4, 9, 14 and so on, whose assignments are then all
        // archived.
        list.append(QJsonObject { { "uuid", QStringLiteral("a-%1").arg(a) },
            { "title", QStringLiteral("Assignment %1").arg(a) }, { "qzid", bookId(a % books) },
            { "archived", a % 5 == 4 }, { "readings", readings } });
    }
    // The account holds the hash of the password, not its text, and lists every generated book and
    // assignment as its own.
    QJsonObject account { { "userId", "bench-user" }, { "userName", "bench" },
        { "email", "bench@example.org" }, { "displayName", "Bench" }, { "anonymousId", "anon-bench" },
        { "hasGroups", true }, { "password", engine::PasswordHash::create(password, 1000).toJson() },
        { "books", bookIds }, { "assignments", list } };
    writeJson(folder + "/accounts.json", QJsonObject { { "accounts", QJsonArray { account } } });
    writeJson(folder + "/books.json", QJsonObject { { "books", bookList } });
    QDir(folder).mkpath("cloud");
}

// The assignment service as the list model sees it: the embedded service's
// calls, answered at once.
class ServiceAssignments : public AssignmentsProtocol {
public:
    // Keeps a reference to the service, which therefore has to outlive this object. In main() the
    // service is declared before the list model that holds this adapter, so it is destroyed after
    // it.
    ServiceAssignments(engine::LocalBookService& service, QString token)
        : service_(service)
        , token_(std::move(token))
    {
    }
    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() override
    {
        // The service is asked during the call, not at subscription, and its whole answer is
        // converted before the observable is made. A subscriber gets one finished list.
        std::vector<KRAssignmentRecord> out;
        for (const auto& a : service_.assignments(token_))
            out.push_back(engine::assignmentRecord(a));
        return rx::just(out);
    }
    rx::Observable<rx::Unit> archiveAssignment(const QString& id) override
    {
        // The flag is already changed when the observable is returned; the Unit only tells the
        // subscriber that the call is over.
        service_.setAssignmentArchived(token_, id, true);
        return rx::just(rx::Unit());
    }
    rx::Observable<rx::Unit> unarchiveAssignment(const QString& id) override
    {
        service_.setAssignmentArchived(token_, id, false);
        return rx::just(rx::Unit());
    }

private:
    engine::LocalBookService& service_;
    QString token_;
};

// The library's coordinator: archiving goes to the list model.
class Coordinator : public benchlib::QuietCoordinator {
public:
    // Set by main() after construction. While it is null, archive requests are dropped.
    std::shared_ptr<assignments::AssignmentListViewModel> list;
    void setAssignmentArchived(bool archived, const QString& uuid) override
    {
        // Nothing is returned to the row that asked. The outcome shows up as a new value of the
        // model's _assignments, which is what the archive benchmark waits for.
        if (list)
            list->setArchived(archived, uuid);
    }
};

// The samples are copied and sorted inside quantile(), so the caller's vector keeps the order of
// the runs. No samples give 0.0.
double median(const std::vector<double>& samples)
{
    return bench::quantile(samples, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is removed last, after the service and the windows are gone. The
    // data location below is set before the application and the service exist, so both start out
    // with the scratch folder.
    QTemporaryDir scratch;
    // The service keeps its archived flags under the application data.
    qputenv("XDG_DATA_HOME", scratch.filePath("data").toLocal8Bit());
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, and max() lifts that, 0 itself and negative counts
    // to 1. The code below relies on at least one assignment for pop_back() and front(), and on at
    // least one book for the remainder in writeCatalogue().
    const int assignmentCount = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    const int bookCount = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100;
    const QString folder = scratch.filePath("catalogue");
    QDir().mkpath(folder);
    writeCatalogue(folder, assignmentCount, bookCount);
    engine::LocalBookService service(folder);
    // The token stands for the account in each later call to the service, both through the list
    // model and in the floor measurements.
    const QString token = service.signIn(QStringLiteral("bench"), password).token;
    if (token.isEmpty()) {
        std::fprintf(stderr, "rd-bench-assignments: the generated catalogue refused the sign-in\n");
        return 1;
    }

    auto config = std::make_shared<shell::AppConfiguration>();
    config->assignmentsEnabled = true;
    auto library = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
    std::vector<std::shared_ptr<BookProtocol>> books;
    // The shelf is built in memory with the same numbers and titles as the catalogue, so the home
    // screen can match assignments to books without opening any EPUB.
    for (int b = 0; b < bookCount; ++b)
        books.push_back(
            std::make_shared<benchlib::GeneratedBook>(b, QStringLiteral("Generated course book %1").arg(b),
                QStringLiteral("A. Teacher"), QColor(70, 110, 160), true));
    library->publish(books);
    auto list
        = assignments::AssignmentListViewModel::make(std::make_shared<ServiceAssignments>(service, token));
    auto coordinator = std::make_shared<Coordinator>();
    coordinator->list = list;
    // Counts the values that _assignments delivers. The bag is declared after it and so is
    // destroyed first, ending the subscription while the counter it refers to still exists.
    int deliveries = 0;
    rx::DisposeBag bag;
    list->_assignments.asObservable()
        .subscribe([&](const assignments::AssignmentList&) { ++deliveries; })
        .disposed(bag);
    list->setActive(true);
    // Looks after each round and stops as soon as the list has its full size, giving up after 100
    // rounds. The check below tells the two endings apart.
    for (int i = 0; i < 100 && list->_assignments.value().size() != std::size_t(assignmentCount); ++i)
        settle(1);
    if (list->_assignments.value().size() != std::size_t(assignmentCount)) {
        std::fprintf(stderr, "rd-bench-assignments: the list did not load\n");
        return 1;
    }

    // All Assignments: the check box rebuilds the list.
    {
        platform::Window window;
        auto* all = new assignments::AllAssignmentsViewController;
        all->setAppConfig(config);
        window.setContentViewController(all);
        window.resize(900, 900);
        window.show();
        all->setup(list, library, coordinator);
        settle();
        std::vector<double> rebuilds;
        int shown = 0;
        for (int i = 0; i < runs; ++i) {
            // Each click flips the check box, so the runs alternate between the list with and
            // without archived rows. Activating the layout and adjusting the size do the layout
            // work inside the timed part; otherwise it would wait for the event loop, after the
            // clock has stopped.
            rebuilds.push_back(millisecondsOf([&] {
                QTest::mouseClick(all->showArchivedCheckbox, Qt::LeftButton);
                all->itemsStackView->activate();
                all->itemsView->adjustSize();
            }));
            // Keeps the largest number of rows and headings seen in any run, so the floor is given
            // as many labels as the fuller of the two lists.
            shown = std::max(shown, int(all->items().size() + all->headings().size()));
        }
        // The floor: as many labels laid out in a plain layout.
        std::vector<double> plain;
        for (int i = 0; i < runs; ++i) {
            // A new host for each run, made before the clock starts. It owns the layout and the
            // labels and deletes them after the clock has stopped.
            QWidget host;
            host.resize(900, 900);
            plain.push_back(millisecondsOf([&] {
                auto* layout = new QVBoxLayout(&host);
                for (int k = 0; k < shown; ++k)
                    layout->addWidget(new QLabel(QStringLiteral("Assignment %1").arg(k), &host));
                layout->activate();
                host.adjustSize();
            }));
        }
        bench::report(QStringLiteral("all_assignments_rebuild_ms"), median(rebuilds), QStringLiteral("ms"),
            median(plain), QStringLiteral("%1 labels laid out in a plain layout").arg(shown));
        // Takes the screen out of the window before the window goes out of scope; the other two
        // sections end the same way.
        window.setContentViewController(nullptr);
    }

    // The home screen's strip takes a new list.
    {
        platform::Window window;
        auto* home = new assignments::BooksAndAssignmentsViewController;
        home->appConfig = config;
        home->libraryCoordinatorDelegate = coordinator;
        window.setContentViewController(home);
        window.resize(1200, 1300);
        window.show();
        home->setUp(library);
        settle();
        const auto full = list->_assignments.value();
        // Two lists that differ by the last assignment. Even runs pass the shorter one and odd
        // runs the full one, so each run brings a change from the run before.
        auto fewer = full;
        fewer.pop_back();
        std::vector<double> applies;
        for (int i = 0; i < runs; ++i)
            applies.push_back(millisecondsOf([&] {
                home->setAssignments(i % 2 ? full : fewer);
                // Lays the strip out within the timed part instead of leaving it to a later turn
                // of the event loop.
                home->assignmentsCollectionView->layoutItems();
            }));
        // The floor: the matching of the assignments' books alone.
        std::vector<double> matching;
        int withAssignments = 0;
        for (int i = 0; i < runs; ++i) {
            // Follows the same alternation as the applies above. Both loops thus end at i = 14 on
            // the shorter list, which makes the two book counts comparable afterwards.
            const auto& assignmentList = i % 2 ? full : fewer;
            matching.push_back(millisecondsOf([&] {
                // Collecting the shelf's identifiers is part of the floor and is repeated in each
                // run. Books without metadata are passed over.
                std::set<QString> identifiers;
                const auto shelf = library->_books.value();
                for (const auto& book : *shelf)
                    if (const auto metadata = book->book->metadata())
                        identifiers.insert(metadata->getBookIdentifier());
                // A set, because several assignments share a book: the five assignments of book 0
                // add one entry.
                std::set<QString> matched;
                for (const auto& assignment : assignmentList)
                    if (identifiers.count(assignment->bookIdentifier()))
                        matched.insert(assignment->bookIdentifier());
                withAssignments = int(matched.size());
            }));
        }
        // A cross-check of the strip against the plain matching. A difference is only written to
        // the diagnostics; the figure is still reported.
        if (home->booksWithAssignmentsCount != withAssignments)
            std::fprintf(stderr, "rd-bench-assignments: the strip counts %d books, the matching %d\n",
                home->booksWithAssignmentsCount, withAssignments);
        bench::report(QStringLiteral("home_assignments_apply_ms"), median(applies), QStringLiteral("ms"),
            median(matching),
            QStringLiteral("matching %1 assignments to %2 book identifiers alone")
                .arg(assignmentCount)
                .arg(bookCount));
        window.setContentViewController(nullptr);
    }

    // A row's archive button to the reloaded list.
    {
        platform::Window window;
        auto* row = new assignments::InfoPanelAssignmentItem;
        window.setContentViewController(row);
        window.resize(400, 300);
        window.show();
        row->setAppConfig(config);
        std::vector<double> archives;
        for (int i = 0; i < runs; ++i) {
            // The row is set up from the list as last delivered, since the run before replaced it.
            // Settling comes before the counter is read, so that earlier deliveries are not taken
            // for the answer to this click.
            row->configure(list->_assignments.value().front(), coordinator, false, {});
            settle();
            const int before = deliveries;
            // The click goes through the coordinator to the list model and on to the service. The
            // clock stops at the first delivery after that, with the event loop run in slices of
            // at most 5 ms in between.
            archives.push_back(millisecondsOf([&] {
                QTest::mouseClick(row->actionButton, Qt::LeftButton);
                while (deliveries == before)
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
            }));
        }
        // The floor: the service's calls alone.
        const QString first = list->_assignments.value().front()->identifier;
        std::vector<double> calls;
        for (int i = 0; i < runs; ++i)
            calls.push_back(millisecondsOf([&] {
                // Archives in even runs and unarchives in odd ones, so from the second run on each
                // call really changes the flag.
                service.setAssignmentArchived(token, first, i % 2 == 0);
                const auto reloaded = service.assignments(token);
                // Archiving marks an assignment and does not remove it, so the service has to list
                // the full number whichever way the flag was set.
                if (reloaded.size() != std::size_t(assignmentCount))
                    std::fprintf(stderr, "rd-bench-assignments: the service lost assignments\n");
            }));
        bench::report(QStringLiteral("archive_to_list_ms"), median(archives), QStringLiteral("ms"),
            median(calls), QStringLiteral("the service's archive and list calls alone"));
        window.setContentViewController(nullptr);
    }
    return 0;
}
