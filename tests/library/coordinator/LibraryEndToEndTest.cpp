// The Library tab on the embedded book service, end to end: the engine's
// list, a real download with progress into the book's tab, removal back to
// the cloud, an incoming book link, a search link, and archiving an
// assignment from the info panel with its undo.

#include "CoordinatorTestSupport.h"
#include "assignments/AssignmentRows.h"
#include "library/views/LoadingViewController.h"
#include "support/Contrast.h"

#include "EpubGenerator.h"
#include "engine/session/KRLink.h"
#include "toolkit/buttons/BasicButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;
using library::DownloadState;

TEST(LibraryEndToEnd, DownloadOpenRemoveLinksAndAssignmentsOnTheEmbeddedService)
{
    CoordinatorHarness h([](servicetest::CatalogueFixture& catalogue) {
        auto spec = epubgen::sampleBook();
        spec.isbn = servicetest::kBookA;
        ASSERT_TRUE(epubgen::writeEpub(spec, catalogue.path("cloud/book-a.epub")));
        auto other = epubgen::sampleBook();
        other.isbn = servicetest::kBookB;
        other.title = "Botany";
        ASSERT_TRUE(epubgen::writeEpub(other, catalogue.path("cloud/book-b.epub")));
    });
    h.service->setDownloadChunkDelayForTesting(0);
    h.start(false);
    VirtualTime time;
    auto& c = *h.coordinator;
    ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
    ASSERT_TRUE(c.libraryViewController());
    EXPECT_EQ(c.container()->current(), c.libraryViewController());
    auto a = h.model(servicetest::kBookA);
    auto b = h.model(servicetest::kBookB);
    ASSERT_TRUE(a && b);

    // Download from the card: progress, then on the device and the popup.
    auto cardOf = [&](const std::shared_ptr<library::BookViewModel>& book) -> library::BookCardViewItem* {
        for (auto* candidate : c.libraryViewController()->cards())
            if (candidate->viewModel() == book)
                return candidate;
        return nullptr;
    };
    auto* card = cardOf(b);
    ASSERT_TRUE(card);
    std::vector<float> progress;
    rx::DisposeBag bag;
    b->_downloadProgress.asObservable().subscribe([&](float p) { progress.push_back(p); }).disposed(bag);
    QTest::mouseClick(card->bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    time.advance(1.0);
    ASSERT_TRUE(time.pump([&] { return b->_downloadState.value() == DownloadState::bookOnDevice; }));
    EXPECT_GE(progress.size(), 2u);
    EXPECT_TRUE(b->isOnDevice());
    ASSERT_TRUE(c.downloadCompletedVC()->currentPopup());

    // Open in its tab.
    card = cardOf(b);
    ASSERT_TRUE(card);
    ASSERT_TRUE(time.pump([&] { return card->bookIsOnDevice(); }));
    QTest::mouseClick(card->bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    time.advance(1.0);
    ASSERT_TRUE(h.manager->indexOfBookTab(b).has_value());

    // Remove asks, closes the tab, returns the book to the cloud.
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    c.removeDownload(b);
    EXPECT_FALSE(h.manager->indexOfBookTab(b).has_value());
    EXPECT_EQ(b->_downloadState.value(), DownloadState::bookInCloud);
    EXPECT_FALSE(b->isOnDevice());

    // A link to the book in the cloud: asked, downloaded, opened 1.2 s later.
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    h.library()->links.onNext(std::make_shared<KRLink>(
        KRLink::Kind::book, "qzk://book/" + servicetest::kBookA, servicetest::kBookA));
    ASSERT_TRUE(time.pump([&] { return a->isOnDevice(); }));
    EXPECT_TRUE(h.alertTitles().contains(
        "You've linked to a book that hasn't been saved to the device, download now?"));
    time.pump([] { return false; }, 50);
    time.advance(1.2);
    EXPECT_TRUE(h.manager->indexOfBookTab(a).has_value());

    // A search link fills the library's search field.
    h.library()->links.onNext(
        std::make_shared<KRLink>(KRLink::Kind::library, "qzk://library?search=bot", "", "", "bot"));
    ASSERT_TRUE(time.pump([&] { return c.libraryViewController()->searchField()->text() == "bot"; }));

    // The assignment of the first book, archived from its info panel.
    auto list = h.user->assignmentListViewModel();
    list->setActive(true);
    ASSERT_TRUE(time.pump([&] { return !list->_assignments.value().empty(); }));
    if (!h.config->assignmentsEnabled)
        return;
    c.showInfoPanel(a, "Assignments", nullptr, QString(), nullptr);
    // The panel slides in for half a second.
    time.advance(0.6);
    auto* panel = c.viewPanelViewController();
    ASSERT_EQ(panel->segmentLabels(), (QStringList { "Details", "Assignments" }));
    std::vector<assignments::InfoPanelAssignmentItem*> items;
    for (const auto& item : panel->items())
        if (auto* assignment = qobject_cast<assignments::InfoPanelAssignmentItem*>(item.data()))
            items.push_back(assignment);
    ASSERT_EQ(items.size(), 1u);
    QTest::mouseClick(items.front()->actionButton, Qt::LeftButton);
    ASSERT_TRUE(time.pump([&] { return c.popupToastVC()->currentPopup() != nullptr; }));
    EXPECT_EQ(c.popupToastVC()->label()->text(), "Assignment archived");
    ASSERT_TRUE(time.pump([&] {
        const auto now = list->_assignments.value();
        return !now.empty() && now.front()->assignmentRecord->archived;
    }));
    // Undo unarchives without a question.
    const auto asked = h.alerts.shown().size();
    QTest::mouseClick(c.popupToastVC()->button1(), Qt::LeftButton);
    ASSERT_TRUE(time.pump([&] {
        const auto now = list->_assignments.value();
        return !now.empty() && !now.front()->assignmentRecord->archived;
    }));
    EXPECT_EQ(h.alerts.shown().size(), asked);
}

// A slow book list: the loading screen shows until the account's list is
// there (no empty library meanwhile), then the library.
TEST(LibraryEndToEnd, TheLoadingScreenShowsUntilTheAccountsListIsThere)
{
    CoordinatorHarness h([](servicetest::CatalogueFixture& catalogue) {
        QFile file(catalogue.path("catalogue.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        settings["bookListSeconds"] = 2;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(settings).toJson());
    });
    h.start(false);
    auto& c = *h.coordinator;
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(c.loadingViewController());
    EXPECT_EQ(c.container()->current(), c.loadingViewController());
    EXPECT_TRUE(c.loadingViewController()->messageLabel()->isVisible());
    EXPECT_EQ(c.loadingViewController()->messageLabel()->text(), "Retrieving Library Information...");
    EXPECT_FALSE(c.nullLibraryViewController() && c.nullLibraryViewController()->view()->isVisible());
    // What it shows: the brand's waiting image, the message in the
    // 18-point system font, readable on its ground, a bar without an end.
    auto* loading = c.loadingViewController();
    ASSERT_TRUE(loading->waitingImage());
    EXPECT_TRUE(loading->waitingImage()->isVisible());
    EXPECT_FALSE(loading->waitingImage()->pixmap().isNull());
    EXPECT_EQ(loading->messageLabel()->font().pointSizeF(), 18);
    ASSERT_TRUE(loading->progressBar());
    EXPECT_TRUE(loading->progressBar()->isVisible());
    EXPECT_EQ(loading->progressBar()->minimum(), loading->progressBar()->maximum());
    QWidget* window = loading->messageLabel()->window();
    const QImage shown = window->grab().toImage();
    const QRect label(loading->messageLabel()->mapTo(window, QPoint(0, 0)), loading->messageLabel()->size());
    const QImage text = shown.copy(
        QRect(label.topLeft() * shown.devicePixelRatio(), label.size() * shown.devicePixelRatio()));
    const QColor ground = testsupport::groundOf(text);
    EXPECT_GE(testsupport::contrast(testsupport::inkOf(text, ground), ground), 4.5)
        << ground.name().toStdString();

    ASSERT_TRUE(testsupport::waitUntil([&] { return c.numberOfBooks == 2; }, 20000));
    ASSERT_TRUE(c.libraryViewController());
    EXPECT_EQ(c.container()->current(), c.libraryViewController());
}

// Books side-loaded on this device are no account's list: with them on the
// device the loading screen still shows until the account's list is there,
// then the library of both.
TEST(LibraryEndToEnd, TheLoadingScreenShowsUntilTheAccountsListIsThereWithSideLoadedBooks)
{
    const QString sideLoadFolder = shell::JSONAppConfiguration::load("brand")->sideLoadFolderPath();
    ASSERT_TRUE(QDir().mkpath(sideLoadFolder));
    const QString sideLoaded = QDir(sideLoadFolder).filePath("Side Loaded Textbook.epub");
    auto spec = epubgen::sampleBook();
    spec.title = "The Large Textbook";
    ASSERT_TRUE(epubgen::writeEpub(spec, sideLoaded));
    {
        CoordinatorHarness h([](servicetest::CatalogueFixture& catalogue) {
            QFile file(catalogue.path("catalogue.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            settings["bookListSeconds"] = 2;
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(settings).toJson());
        });
        h.start(false);
        auto& c = *h.coordinator;
        // The side-loaded book is listed first, alone.
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.numberOfBooks >= 1; }, 20000));
        EXPECT_EQ(c.numberOfBooks, 1);
        ASSERT_TRUE(c.loadingViewController());
        EXPECT_EQ(c.container()->current(), c.loadingViewController());
        EXPECT_TRUE(c.loadingViewController()->messageLabel()->isVisible());
        EXPECT_FALSE(c.nullLibraryViewController() && c.nullLibraryViewController()->view()->isVisible());

        ASSERT_TRUE(testsupport::waitUntil([&] { return c.numberOfBooks == 3; }, 20000));
        ASSERT_TRUE(c.libraryViewController());
        EXPECT_EQ(c.container()->current(), c.libraryViewController());
        EXPECT_TRUE(c.libraryViewController()->view()->isVisible());
    }
    QFile::remove(sideLoaded);
}
