// A click on a downloaded book's card in the library to the book's first page
// painted in its tab: the real library screen, window manager and reader on
// the embedded book service, for the EPUB given (or a generated 10 MB
// textbook). The floor is the page view's own open of the same book to its
// first painted page, measured in the same run.
//
//   rd-bench-open-book [BOOK.epub] [--rounds N]
//
// Round 0 is the book's first open after sign-in; the median and maximum are
// of the N rounds after it (5 unless given).

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "account/model/PreviousUsers.h"
#include "account/model/UserViewModel.h"
#include "assignments/BooksAndAssignmentsViewController.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/service/LocalBookService.h"
#include "engine/service/PasswordHash.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "library/coordinator/LibraryCoordinator.h"
#include "library/views/BookCardViewItem.h"
#include "library/views/LibraryViewController.h"
#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/StandardPaths.h"
#include "platform/Window.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/ReaderFactory.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/JSONAppConfiguration.h"
#include "support/RunUntil.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize kWindow(1440, 900);
const QString bookId = QStringLiteral("9780000000001");
// A second, small book: with one book the library shows its empty-library
// screen instead of the home screen.
const QString otherBookId = QStringLiteral("9780000000002");
const QString userName = QStringLiteral("bench");
const QString password = QStringLiteral("bench password");

// The processor time of the calling thread so far.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool writeCatalogue(const QString& root, const QString& bookFile)
{
    const QDir dir(root);
    QDir().mkpath(dir.filePath(QStringLiteral("cloud")));
    if (!QFile::copy(bookFile, dir.filePath(QStringLiteral("cloud/book.epub"))))
        return false;
    auto other = epubgen::sampleBook();
    other.isbn = otherBookId;
    other.title = QStringLiteral("Other book");
    if (!epubgen::writeEpub(other, dir.filePath(QStringLiteral("cloud/other.epub"))))
        return false;
    writeJson(dir.filePath(QStringLiteral("catalogue.json")),
        QJsonObject { { "signingKey", QString::fromLatin1(QByteArray(32, 'b').toBase64()) },
            { "audience", "reading-desk" }, { "serviceHosts", QJsonArray { "service.example.org" } } });
    writeJson(dir.filePath(QStringLiteral("accounts.json")),
        QJsonObject { { "accounts",
            QJsonArray { QJsonObject { { "userId", "bench-user" }, { "userName", userName },
                { "email", "bench@example.org" }, { "displayName", "Bench Reader" }, { "firstName", "Bench" },
                { "lastName", "Reader" }, { "anonymousId", "anon-bench" }, { "hasGroups", false },
                { "hasAssets", false },
                // Few rounds: the benchmark measures the opening, not the hash.
                { "password", engine::PasswordHash::create(password, 1000).toJson() },
                { "books", QJsonArray { bookId, otherBookId } } } } } });
    writeJson(dir.filePath(QStringLiteral("books.json")),
        QJsonObject { { "books",
            QJsonArray { QJsonObject { { "id", bookId }, { "file", "book.epub" }, { "version", "1" },
                             { "title", "Bench book" }, { "author", "A. Writer" } },
                QJsonObject { { "id", otherBookId }, { "file", "other.epub" }, { "version", "1" },
                    { "title", "Other book" }, { "author", "B. Writer" } } } } });
    return true;
}

class NoPreviousUsers : public account::PreviousUsersProtocol {
public:
    std::optional<QStringList> pastUsers() const override { return std::nullopt; }
    void add(const QString&) override { }
};

// Every alert answered with its first button, and said on standard error.
class FirstButtonAlerts final : public platform::AlertPresenter {
public:
    int runModal(const platform::Alert& alert) override
    {
        std::fprintf(stderr, "alert: %s\n", qPrintable(alert.messageText));
        return platform::Alert::FirstButtonReturn;
    }
    void beginSheet(const platform::Alert& alert, QWidget*, std::function<void(int)> completion) override
    {
        std::fprintf(stderr, "alert: %s\n", qPrintable(alert.messageText));
        if (completion)
            completion(platform::Alert::FirstButtonReturn);
    }
};

// Notes a paint of the book's page once the page view has its first page
// (the page widget of the tab, asked for at each paint).
class PaintWatch : public QObject {
public:
    std::function<QWidget*()> page;
    bool painted = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && page && !painted && object->isWidgetType() && object == page())
            painted = true;
        return false;
    }
};

// The page widget of the book's tab, once the reader has made it.
QWidget* pageWidgetOf(const windows::WindowManager& manager)
{
    for (const auto& tab : manager.tabs) {
        if (tab.tabType.kind != windows::WindowManager::TabKind::Book)
            continue;
        auto* coordinator = dynamic_cast<reader::ReaderCoordinator*>(tab.tabType.reader.get());
        auto* page
            = coordinator ? dynamic_cast<ViewerBookViewController*>(coordinator->bookVC().get()) : nullptr;
        if (page && page->currentLocation())
            return page->pageWidget();
    }
    return nullptr;
}

// The page view's own open of the book: its checks, the view and the first
// painted page, as ./bench.sh page-view measures it.
double pageViewOpen(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    auto book = KRBook::fromFile(path);
    auto view = std::make_unique<ViewerBookViewController>(book);
    view->view()->resize(kWindow);
    view->view()->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QImage first = view->pageWidget()->grab().toImage();
    const double ms = msSince(timer);
    view->view()->hide();
    view.reset();
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    // A data folder, user defaults and keychain of the run's own.
    platform::StandardPaths::setRootForTesting(scratch.filePath(QStringLiteral("home")));
    platform::Keychain::setShared(std::make_shared<platform::InMemoryKeychain>());
    FirstButtonAlerts alerts;
    platform::AlertPresenter::install(&alerts);

    QString bookPath;
    int repeats = 5;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            repeats = std::max(0, args.at(++i).toInt());
        else
            bookPath = args.at(i);
    }
    if (bookPath.isEmpty()) {
        bookPath = scratch.filePath(QStringLiteral("textbook.epub"));
        QString error;
        std::fprintf(stderr, "generating a 10 MB textbook...\n");
        if (!epubgen::writeEpub(epubgen::textbook(), bookPath, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const QString catalogue = scratch.filePath(QStringLiteral("catalogue"));
    if (!writeCatalogue(catalogue, bookPath)) {
        std::fprintf(stderr, "could not copy %s into the catalogue\n", qPrintable(bookPath));
        return 1;
    }

    // The signed-in user's library in a main window, as the application
    // shows it after sign-in.
    auto config = shell::JSONAppConfiguration::load(QStringLiteral("brand"));
    auto sessionConfig = std::make_shared<KRSessionConfig>(config);
    sessionConfig->setStorageRoot(scratch.filePath(QStringLiteral("storage")));
    sessionConfig->setCatalogueFolder(catalogue);
    auto service = std::make_shared<engine::LocalBookService>(catalogue);
    service->setDownloadChunkDelayForTesting(0);
    std::shared_ptr<SessionProtocol> session = std::make_shared<KRSessionAdapter>(KRSession::createSession(
        std::make_shared<AppUpgradeDelegate>(*sessionConfig), sessionConfig, service));
    session->applicationStartup();
    NoPreviousUsers previousUsers;
    auto user = account::UserViewModel::make(session, previousUsers);
    bool signedIn = false;
    bool ended = false;
    user->user->signIn(userName, password)
        .subscribe(
            nullptr, [&](const rx::Error&) { ended = true; },
            [&] {
                signedIn = true;
                ended = true;
            });
    if (!bench::runUntil([&] { return ended; }) || !signedIn) {
        std::fprintf(stderr, "the bench account could not sign in\n");
        return 1;
    }

    platform::Window window;
    auto* main = new windows::MainViewController;
    window.setContentViewController(main);
    main->mainWindow = &window;
    window.setDelegate(main);
    main->mainViewController = main;
    window.resize(kWindow);
    library::LibraryCoordinator::install();
    std::shared_ptr<library::LibraryCoordinator> libraryCoordinator;
    windows::WindowManager::libraryCoordinatorFactory = [&](const windows::LibraryCoordinatorContext& c) {
        libraryCoordinator = library::LibraryCoordinator::make(c);
        return libraryCoordinator;
    };
    auto manager = std::make_shared<windows::WindowManager>(
        main, session, user, config, std::weak_ptr<shell::AppCoordinatorProtocol>());
    manager->readerFactory = reader::makeReaderFactory(manager, session);
    manager->startSession();
    window.show();
    // The session may restore a remembered frame: the page gets the floor's size.
    window.resize(kWindow);

    // What the user clicks to open the book: its card in a strip or grid, or
    // on the home screen the cover of the book read last.
    auto clickTarget = [&]() -> QWidget* {
        auto* view = libraryCoordinator ? libraryCoordinator->libraryViewController() : nullptr;
        if (!view)
            return nullptr;
        for (auto* candidate : view->cards())
            if (candidate->viewModel() && candidate->viewModel()->identifier() == bookId)
                return candidate->bookView();
        auto* home = qobject_cast<assignments::BooksAndAssignmentsViewController*>(
            view->booksAndAssignmentsViewController());
        if (home && home->mostRecentlyReadBook && home->mostRecentlyReadBook->identifier() == bookId
            && home->recentBookCoverImage && home->recentBookCoverImage->isVisible())
            return home->recentBookCoverImage;
        return nullptr;
    };
    auto click = [](QWidget* target) {
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
    };
    if (!bench::runUntil([&] { return clickTarget() != nullptr; })) {
        auto* view = libraryCoordinator ? libraryCoordinator->libraryViewController() : nullptr;
        std::fprintf(stderr, "the book's card did not show (library view %s, %zu cards, home %s)\n",
            view ? "made" : "not made", view ? view->cards().size() : 0,
            view && view->booksAndAssignmentsViewController()
                ? view->booksAndAssignmentsViewController()->metaObject()->className()
                : "none");
        return 1;
    }
    const auto book = libraryCoordinator->findBookViewModel(bookId);
    if (!book) {
        std::fprintf(stderr, "the library does not list the book\n");
        return 1;
    }
    // The download, from the card as the user starts it.
    click(clickTarget());
    if (!bench::runUntil([&] { return book->isOnDevice(); }, 120000)) {
        std::fprintf(stderr, "the book did not download\n");
        return 1;
    }
    bench::runUntil([] { return false; }, 1000); // the download's popup and the card settle

    PaintWatch watch;
    watch.page = [&] { return pageWidgetOf(*manager); };
    app.installEventFilter(&watch);
    std::vector<double> opens;
    std::vector<double> floors;
    double firstOpen = 0;
    double firstFloor = 0;
    for (int round = 0; round <= repeats; ++round) {
        const double floor = pageViewOpen(bookPath);
        QWidget* target = clickTarget();
        if (!target) {
            std::fprintf(stderr, "the book's card is gone\n");
            return 1;
        }
        watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        click(target);
        const double clickMs = msSince(timer);
        const double clickCpuMs = threadCpuMs() - cpuBefore;
        const bool shown = bench::runUntil([&] { return watch.painted; });
        const double ms = msSince(timer);
        if (shown && qEnvironmentVariableIsSet("RD_BENCH_PNG_DIR") && round == 0)
            window.grab().save(
                QDir(qEnvironmentVariable("RD_BENCH_PNG_DIR")).filePath("open-book-first.png"));
        if (!shown) {
            std::fprintf(stderr, "the book's first page was not painted\n");
            return 1;
        }
        std::fprintf(stderr,
            "round %d: click to first page %.1f ms (the click %.1f ms, %.1f ms of it on the main thread's "
            "processor), page view's own open %.1f ms\n",
            round, ms, clickMs, clickCpuMs, floor);
        // The first open of the book after sign-in is the user's usual case;
        // the later ones find caches warm.
        if (round == 0) {
            firstOpen = ms;
            firstFloor = floor;
        } else {
            opens.push_back(ms);
            floors.push_back(floor);
        }
        manager->close(book);
        manager->selectTab(0);
        bench::runUntil([] { return false; }, 300);
    }
    app.removeEventFilter(&watch);

    const QString floorIs
        = QStringLiteral("the page view's own open of the same book to its first painted page");
    bench::report(
        QStringLiteral("click_to_first_page_ms_first"), firstOpen, QStringLiteral("ms"), firstFloor, floorIs);
    if (!opens.empty()) {
        bench::report(QStringLiteral("click_to_first_page_ms"), bench::quantile(opens, 0.5),
            QStringLiteral("ms"), bench::quantile(floors, 0.5), floorIs);
        bench::report(QStringLiteral("click_to_first_page_ms_max"),
            *std::max_element(opens.begin(), opens.end()), QStringLiteral("ms"),
            *std::max_element(floors.begin(), floors.end()), floorIs);
    }

    manager.reset();
    libraryCoordinator.reset();
    windows::WindowManager::libraryCoordinatorFactory = nullptr;
    session->applicationShutdown();
    return 0;
}
