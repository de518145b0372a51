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

} // namespace

TEST(AssignmentEndToEnd, EachReadingPagedToItsEndIsStoredAndTheLastCompletesTheAssignment)
{
    CoordinatorHarness h(writeCatalogue);
    h.service->setDownloadChunkDelayForTesting(0);
    VirtualTime time;
    h.start(false);
    h.manager->readerFactory = reader::makeReaderFactory(h.manager, h.session);
    auto& c = *h.coordinator;
    ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
    // The second after the first layout, when last session's books reopen.
    time.advance(1.1);
    auto book = h.model(servicetest::kBookA);
    ASSERT_TRUE(book);
    auto list = h.user->assignmentListViewModel();
    list->setActive(true);
    ASSERT_TRUE(time.pump([&] { return list->_assignments.value().size() == 1; }));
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
