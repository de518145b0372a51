// An assignment end to end on the embedded book service: the book
// downloaded from its card, the assignment opened from the card's
// information panel, each reading paged through to its end by the arrow key
// in the engine's page view, its progress stored by the service, and the
// last reading completing the assignment.

#include "library/coordinator/CoordinatorTestSupport.h"

#include "assignments/AssignmentRows.h"
#include "assignments/BookAndAssignmentViewController.h"
#include "assignments/BooksAndAssignmentsViewController.h"

#include "EpubGenerator.h"
#include "reader/core/BookContainerViewController.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/ReaderFactory.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;
using library::DownloadState;

namespace {

QJsonObject reading(const QString& uuid, const QString& start, const QString& end)
{
    return QJsonObject { { "uuid", uuid }, { "desc", "Pages " + start + " to " + end }, { "start", start },
        { "end", end }, { "rangeKind", 1 }, { "completion", 0 } };
}

// The test account with one assignment of two readings in the first book.
void writeCatalogue(servicetest::CatalogueFixture& catalogue)
{
    auto spec = epubgen::textbook(6, 36 * 1024);
    spec.isbn = servicetest::kBookA;
    spec.title = QStringLiteral("Atoms");
    spec.cover = true;
    ASSERT_TRUE(epubgen::writeEpub(spec, catalogue.path("cloud/book-a.epub")));
    auto other = epubgen::sampleBook();
    other.isbn = servicetest::kBookB;
    other.title = QStringLiteral("Botany");
    ASSERT_TRUE(epubgen::writeEpub(other, catalogue.path("cloud/book-b.epub")));
    QJsonObject account = servicetest::account(servicetest::kUserId, servicetest::kUserName,
        servicetest::kEmail, servicetest::kAnonymousId, servicetest::kPassword,
        QJsonArray { servicetest::kBookA, servicetest::kBookB });
    account["assignments"] = QJsonArray { QJsonObject { { "uuid", "as-e2e" },
        { "title", "Atoms in two sittings" }, { "qzid", servicetest::kBookA }, { "archived", false },
        { "readings", QJsonArray { reading("rd-one", "1", "2"), reading("rd-two", "3", "4") } } } };
    servicetest::writeJson(
        catalogue.path("accounts.json"), QJsonObject { { "accounts", QJsonArray { account } } });
}

// The first book's row in the information panel that the book's assignment
// count opens, on the card of the book read last or the book's own card.
assignments::InfoPanelAssignmentItem* openAssignmentRow(
    CoordinatorHarness& h, VirtualTime& time, const std::shared_ptr<library::BookViewModel>& book)
{
    auto& c = *h.coordinator;
    auto* home = dynamic_cast<assignments::BooksAndAssignmentsViewController*>(
        c.libraryViewController()->booksAndAssignmentsViewController());
    if (!home || !time.pump([&] { return home->mostRecentlyReadBook != nullptr; }))
        return nullptr;
    if (home->mostRecentlyReadBook == book) {
        QTest::mouseClick(home->recentBookAssignmentsButton, Qt::LeftButton);
    } else {
        library::BookCardViewItem* card = nullptr;
        if (!time.pump([&] {
                for (auto* candidate : c.libraryViewController()->cards())
                    if (candidate->viewModel() == book)
                        card = candidate;
                return card != nullptr;
            }))
            return nullptr;
        QTest::mouseClick(card->assignmentButton(), Qt::LeftButton);
    }
    time.advance(0.6);
    if (!time.pump([&] { return c.viewPanelViewController() != nullptr; }))
        return nullptr;
    auto* panel = c.viewPanelViewController();
    assignments::InfoPanelAssignmentItem* row = nullptr;
    time.pump([&] {
        for (const auto& item : panel->items())
            if (auto* candidate = qobject_cast<assignments::InfoPanelAssignmentItem*>(item.data()))
                row = candidate;
        return row != nullptr;
    });
    return row;
}

int assignmentTabs(const CoordinatorHarness& h)
{
    int count = 0;
    for (const auto& tab : h.manager->tabs)
        count += tab.tabType.kind == windows::WindowManager::TabKind::Assignment ? 1 : 0;
    return count;
}

// Starts the test account with real reader tabs, past the second in which
// the last session's books reopen, with its assignment list loaded.
void startAccount(CoordinatorHarness& h, VirtualTime& time, std::shared_ptr<library::BookViewModel>& book,
    std::shared_ptr<assignments::AssignmentListViewModel>& list)
{
    h.start(false);
    h.manager->readerFactory = reader::makeReaderFactory(h.manager, h.session);
    ASSERT_TRUE(time.pump([&] { return h.coordinator->numberOfBooks == 2; }));
    time.advance(1.1);
    book = h.model(servicetest::kBookA);
    ASSERT_TRUE(book);
    list = h.user->assignmentListViewModel();
    list->setActive(true);
    ASSERT_TRUE(time.pump([&] { return list->_assignments.value().size() == 1; }));
}

} // namespace

// An assignment of a book still in the cloud: the book downloads on "Yes",
// and the assignment opens in its tab only once the download has completed.
// A failed or cancelled download says so and opens nothing.
TEST(AssignmentEndToEnd, AnAssignmentOfABookInTheCloudOpensOnceTheBookIsDownloaded)
{
    enum class Outcome { completes, fails, cancelled };
    for (const Outcome outcome : { Outcome::completes, Outcome::fails, Outcome::cancelled }) {
        SCOPED_TRACE(int(outcome));
        CoordinatorHarness h(writeCatalogue);
        // A cancel lands while the copy is still under way.
        h.service->setDownloadChunkDelayForTesting(outcome == Outcome::cancelled ? 400 : 0);
        VirtualTime time;
        std::shared_ptr<library::BookViewModel> book;
        std::shared_ptr<assignments::AssignmentListViewModel> list;
        startAccount(h, time, book, list);
        if (::testing::Test::HasFatalFailure())
            return;
        auto& c = *h.coordinator;
        if (!h.config->assignmentsEnabled)
            GTEST_SKIP() << "the brand has assignments switched off";
        ASSERT_EQ(book->_downloadState.value(), DownloadState::bookInCloud);
        if (outcome == Outcome::fails) {
            ASSERT_TRUE(QFile::remove(h.catalogue.path("cloud/book-a.epub")));
        }

        auto* row = openAssignmentRow(h, time, book);
        ASSERT_TRUE(row);
        // "Yes" to the download; for a failure, "No" to trying again.
        h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
        if (outcome == Outcome::fails)
            h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
        QTest::mouseClick(row->progressCircle, Qt::LeftButton);
        ASSERT_FALSE(h.alerts.shown().empty());
        EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Book Title: Atoms");
        // Nothing opens before the book is on the device.
        EXPECT_EQ(assignmentTabs(h), 0);

        if (outcome == Outcome::completes) {
            ASSERT_TRUE(time.pump([&] { return assignmentTabs(h) == 1; }));
            EXPECT_EQ(book->_downloadState.value(), DownloadState::bookOnDevice);
            auto openReader = [&] {
                return dynamic_cast<reader::ReaderCoordinator*>(h.manager->currentReaderCoordinator().get());
            };
            ASSERT_TRUE(
                time.pump([&] { return openReader() && openReader()->bookAndAssignmentViewController(); }));
            auto* tab = openReader()->bookAndAssignmentViewController();
            ASSERT_TRUE(time.pump([&] {
                auto* current = tab->currentSubViewController();
                return current && current->identifier() == "AssignmentFullViewController";
            }));
            EXPECT_EQ(tab->fullView()->fullViewAssignmentLabel->text(), "Atoms in two sittings");
            // The tab replaces the offer to open the downloaded book.
            EXPECT_FALSE(c.downloadCompletedVC()->currentPopup());
            continue;
        }
        if (outcome == Outcome::fails) {
            ASSERT_TRUE(time.pump([&] { return h.alertTitles().contains("Atoms failed to download."); }));
        } else {
            ASSERT_TRUE(
                time.pump([&] { return book->_downloadState.value() == DownloadState::downloadActive; }));
            // The ring over the card of the book read last, or the book
            // card's download control, cancels the running download after "Yes".
            auto* home = dynamic_cast<assignments::BooksAndAssignmentsViewController*>(
                c.libraryViewController()->booksAndAssignmentsViewController());
            ASSERT_TRUE(home);
            h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
            if (home->mostRecentlyReadBook == book) {
                ASSERT_TRUE(time.pump([&] { return home->downloadButton->isVisible(); }));
                QTest::mouseClick(home->downloadButton, Qt::LeftButton);
            } else {
                library::BookCardViewItem* card = nullptr;
                for (auto* candidate : c.libraryViewController()->cards())
                    if (candidate->viewModel() == book)
                        card = candidate;
                ASSERT_TRUE(card);
                QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
            }
            EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Cancel Download");
            ASSERT_TRUE(time.pump([&] { return c.popupToastVC()->currentPopup() != nullptr; }));
            EXPECT_EQ(c.popupToastVC()->label()->text(),
                "The download of Atoms was cancelled, so the assignment was not opened.");
        }
        EXPECT_EQ(book->_downloadState.value(), DownloadState::bookInCloud);
        time.pump([] { return false; }, 20);
        EXPECT_EQ(assignmentTabs(h), 0);
        EXPECT_FALSE(h.manager->indexOfBookTab(book));
    }
}

TEST(AssignmentEndToEnd, EachReadingPagedToItsEndIsStoredAndTheLastCompletesTheAssignment)
{
    CoordinatorHarness h(writeCatalogue);
    h.service->setDownloadChunkDelayForTesting(0);
    VirtualTime time;
    std::shared_ptr<library::BookViewModel> book;
    std::shared_ptr<assignments::AssignmentListViewModel> list;
    startAccount(h, time, book, list);
    if (::testing::Test::HasFatalFailure())
        return;
    auto& c = *h.coordinator;
    if (!h.config->assignmentsEnabled)
        GTEST_SKIP() << "the brand has assignments switched off";
    const auto stored = [&] {
        std::vector<int> completions;
        const auto session = h.service->signIn(servicetest::kUserName, servicetest::kPassword);
        for (const auto& a : h.service->assignments(session.token))
            for (const auto& r : a.readings)
                completions.push_back(r.completion);
        return completions;
    };
    ASSERT_EQ(stored(), (std::vector<int> { 0, 0 }));

    // The book to the device from the home screen: the card of the book
    // read last, or the book's card in the My Books strip.
    auto* home = dynamic_cast<assignments::BooksAndAssignmentsViewController*>(
        c.libraryViewController()->booksAndAssignmentsViewController());
    ASSERT_TRUE(home);
    ASSERT_TRUE(time.pump([&] { return home->mostRecentlyReadBook != nullptr; }));
    const bool recent = home->mostRecentlyReadBook == book;
    auto cardOf = [&]() -> library::BookCardViewItem* {
        for (auto* candidate : c.libraryViewController()->cards())
            if (candidate->viewModel() == book)
                return candidate;
        return nullptr;
    };
    if (recent) {
        EXPECT_EQ(home->continueReadingButton->text(), "Download Book");
        QTest::mouseClick(home->continueReadingButton, Qt::LeftButton);
    } else {
        ASSERT_TRUE(time.pump([&] { return cardOf() != nullptr; }));
        QTest::mouseClick(cardOf()->downloadButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(time.pump([&] { return book->_downloadState.value() == DownloadState::bookOnDevice; }));

    // The assignment count opens the panel's Assignments; the row's circle
    // opens the assignment in its tab, on its summary.
    if (recent) {
        EXPECT_EQ(home->recentBookAssignmentsButton->text(), "1");
        QTest::mouseClick(home->recentBookAssignmentsButton, Qt::LeftButton);
    } else {
        ASSERT_TRUE(time.pump([&] { return cardOf() && cardOf()->bookIsOnDevice(); }));
        QTest::mouseClick(cardOf()->assignmentButton(), Qt::LeftButton);
    }
    time.advance(0.6);
    ASSERT_TRUE(time.pump([&] { return c.viewPanelViewController() != nullptr; }));
    auto* panel = c.viewPanelViewController();
    assignments::InfoPanelAssignmentItem* row = nullptr;
    ASSERT_TRUE(time.pump([&] {
        for (const auto& item : panel->items())
            if (auto* candidate = qobject_cast<assignments::InfoPanelAssignmentItem*>(item.data()))
                row = candidate;
        return row != nullptr;
    }));
    QTest::mouseClick(row->progressCircle, Qt::LeftButton);
    time.advance(0.6);
    auto openReader = [&] {
        return dynamic_cast<reader::ReaderCoordinator*>(h.manager->currentReaderCoordinator().get());
    };
    ASSERT_TRUE(time.pump([&] {
        return openReader() && openReader()->bookAndAssignmentViewController()
            && openReader()->bookContainerVC();
    }));
    auto* reader = openReader();
    auto* tab = reader->bookAndAssignmentViewController();
    auto* container = reader->bookContainerVC();
    auto shown = [&] {
        auto* current = tab->currentSubViewController();
        return current ? current->identifier() : QString();
    };
    ASSERT_TRUE(time.pump([&] { return shown() == "AssignmentFullViewController"; }));
    auto* summary = tab->fullView();
    EXPECT_EQ(summary->fullViewXofXLabel->text(), "0/2");
    testsupport::saveScreenshot(&h.window, "assignment-summary");

    // The page has the keys; the arrow key, sent where the focus is, pages
    // through the reading until the tab leaves the book. Answers the presses.
    const int assignmentTab = h.manager->selectedTabNumber;
    auto pageHasTheKeys = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == container->view() || container->view()->isAncestorOf(focus));
    };
    auto pageToTheEnd = [&] {
        int presses = 0;
        while (presses < 60 && shown() == "BookContainerViewController" && pageHasTheKeys()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            ++presses;
            time.pump([] { return false; }, 20);
        }
        return presses;
    };

    QTest::mouseClick(summary->fullViewStartButton, Qt::LeftButton);
    ASSERT_TRUE(time.pump([&] { return shown() == "BookContainerViewController"; }));
    ASSERT_TRUE(time.pump([&] { return container->pageRangeSet; }));
    EXPECT_EQ(container->selectedReading, 0);
    ASSERT_TRUE(pageHasTheKeys());
    EXPECT_GT(pageToTheEnd(), 1) << "the reading spans pages";
    ASSERT_TRUE(time.pump([&] { return shown() == "AssignmentInProgressViewController"; }));
    EXPECT_EQ(h.manager->selectedTabNumber, assignmentTab);
    ASSERT_TRUE(time.pump([&] { return stored() == std::vector<int> { 100, 0 }; }));
    // The stored report reloads the list: the library's rows and rings follow.
    ASSERT_TRUE(time.pump([&] {
        const auto now = list->_assignments.value();
        return now.size() == 1 && now.front()->overallCompletionPercent.value() == 50;
    }));
    auto* progress = tab->inProgressView();
    EXPECT_EQ(progress->fullViewIPNextReadingButton->text(), "Next Reading");
    // The screen follows the stored report.
    EXPECT_EQ(progress->fullViewIPXofXLabel->text(), "1/2");
    EXPECT_EQ(progress->fullViewIPAssignmentsLabel->text(), "1 of 2 readings complete!");
    testsupport::saveScreenshot(&h.window, "assignment-progress");

    QTest::mouseClick(progress->fullViewIPNextReadingButton, Qt::LeftButton);
    ASSERT_TRUE(time.pump([&] { return shown() == "BookContainerViewController"; }));
    EXPECT_EQ(container->selectedReading, 1);
    ASSERT_TRUE(pageHasTheKeys());
    EXPECT_GT(pageToTheEnd(), 1);
    ASSERT_TRUE(time.pump([&] { return shown() == "AssignmentCompletedViewController"; }));
    EXPECT_EQ(h.manager->selectedTabNumber, assignmentTab);
    EXPECT_EQ(tab->completedView()->fullViewAssigmentCompletedLabel->text(),
        "Your assignment is complete! Great job!");
    ASSERT_TRUE(time.pump([&] { return stored() == std::vector<int> { 100, 100 }; }));
    ASSERT_TRUE(time.pump([&] {
        const auto now = list->_assignments.value();
        return now.size() == 1 && now.front()->overallCompletionPercent.value() == 100;
    }));
    testsupport::saveScreenshot(&h.window, "assignment-completed");
}
