#include "reader/core/EngineReaderTest.h"
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "windows/WindowsTestSupport.h"

#include "engine/storage/KRAppDataStore.h"

#include "platform/MainClock.h"
#include "support/HeldEpubOpening.h"
#include "support/HostileEpub.h"

#include "engine/books/EpubBook.h"
#include "engine/net/Reachability.h"
#include "popups/ButtonRows.h"
#include "popups/StackViewControllers.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/navigation/TOCCoordinator.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "support/TestEnvironment.h"

#include "EpubGenerator.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

using namespace reader;
using namespace readertest;

namespace {

// The reader over the engine's own page view, opening EPUB files whose
// package attacks it. The package is read on a worker; the reader's tab
// shows the placeholder meanwhile and answers a refusal with the
// corrupted-content question, then closes.
class ReaderHostileEpubTest : public EngineReaderTest {
protected:
    ReaderHostileEpubTest()
        : EngineReaderTest(QStringLiteral("hostile-epub-user"))
    {
    }

    static std::shared_ptr<RecordingBook> epubBook(const QString& name, const QByteArray& package)
    {
        const QString path
            = testsupport::writeScratchZip(name + QStringLiteral(".epub"), testsupport::epubEntries(package));
        return hostileBook(name, path);
    }
};

} // namespace

// Each package is held back on its worker until the tab is made (as a slow
// one would be), then refused: the question comes while the loop turns, and
// the tab goes.
TEST_F(ReaderHostileEpubTest, EachHostilePackageIsRefusedWithTheCorruptedQuestionWhileTheLoopTurns)
{
    const struct {
        const char* name;
        QByteArray package;
    } files[] = {
        { "reader-huge-package", testsupport::hugePackage() },
        { "reader-entity-bomb", testsupport::entityBombPackage() },
        { "reader-deeply-nested", testsupport::deeplyNestedPackage() },
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        testsupport::HeldEpubOpening held;
        platform::ScriptedAlertPresenter alerts;
        alerts.queueAnswer(platform::Alert::SecondButtonReturn);
        closed = 0;
        auto book = epubBook(QString::fromUtf8(file.name), file.package);
        // The tab is made while the package is still being read.
        ASSERT_TRUE(open(book));
        held.release();
        int turns = 0;
        while (alerts.shown().empty()) {
            platform::mainAsync([&turns] { ++turns; });
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_GT(turns, 0) << "the main loop turned while the package was read";
        ASSERT_EQ(alerts.shown().size(), 1u);
        const auto& question = alerts.shown()[0].alert;
        EXPECT_EQ(question.messageText, "The book 'Hostile' could not be opened.");
        EXPECT_TRUE(question.informativeText.startsWith("This content is corrupted."));
        EXPECT_EQ(question.buttons.at(0).title, "Download again");
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(closed, 1) << "the tab goes";
        EXPECT_TRUE(book->calls.isEmpty()) << "Cancel keeps the file";
        coordinator.reset();
        window.reset();
    }
}

// Read quickly, the same packages are refused before the tab is made, with
// the same question.
TEST_F(ReaderHostileEpubTest, AHostilePackageReadAtOnceIsRefusedBeforeTheTab)
{
    platform::ScriptedAlertPresenter alerts;
    alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    auto book = epubBook(QStringLiteral("reader-bomb-at-once"), testsupport::entityBombPackage());
    if (open(book)) {
        while (alerts.shown().empty())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_TRUE(alerts.shown()[0].alert.informativeText.startsWith("This content is corrupted."));
}

// A sound book whose package was not read before opens in the tab once its
// worker has read it.
TEST_F(ReaderHostileEpubTest, ASoundPackageOpensInTheTabOnceRead)
{
    platform::ScriptedAlertPresenter alerts;
    auto book = epubBook(QStringLiteral("reader-sound-package"), testsupport::soundPackage());
    ASSERT_TRUE(open(book));
    while (!coordinator->bookVC()->currentLocation())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_EQ(closed, 0);
}

// A book whose package is still being read when its tab is made learns its
// page labels once it is read, the main loop turning meanwhile: the page
// field shows, the contents panel opened before gives its entries their
// labels, the labels arrive for going to a page and printing, and the page
// indicator and the typed page follow the labels from then on.
TEST_F(ReaderHostileEpubTest, PageLabelsOfAPackageReadAfterTheTabIsMadeArrive)
{
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-late-labels.epub");
    QString error;
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, epubgen::Breakage::None, &error))
        << error.toStdString();
    testsupport::HeldEpubOpening held;
    platform::ScriptedAlertPresenter alerts;
    // The library's own book, whose package nobody has read yet.
    auto book
        = KRBookAdapter::wrap(std::make_shared<KRBook>(KRBookInfo { QStringLiteral("reader-late-labels"),
            QStringLiteral("Late labels"), {}, {}, {}, {}, {}, {}, path, false, std::nullopt }));
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    const auto& model = coordinator->readerBookModel();
    EXPECT_FALSE(model->hasPageLabels()) << "not known while the package is read";
    EXPECT_FALSE(container->pageLabel->isVisible());
    coordinator->readerViewModel()->_splitVCStatus.accept(
        SplitViewControllerStatus::open(SplitViewControllerMasterVCType::toc));
    int turns = 0;
    for (int i = 0; i < 10; ++i) {
        platform::mainAsync([&turns] { ++turns; });
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(turns, 10) << "the main loop turns while the package is held";
    EXPECT_FALSE(model->hasPageLabels());

    held.release();
    auto& toc = coordinator->sidePanels()->contents();
    const auto entryLabels = [&toc] {
        QStringList labels;
        auto* pane = dynamic_cast<panels::PanelPaneViewController*>(toc.panelViewController()->visiblePage());
        auto* stack = pane ? qobject_cast<popups::StackViewController*>(pane->contentVC.data()) : nullptr;
        if (stack)
            for (const auto& item : stack->itemVCs())
                if (auto* row = qobject_cast<popups::OneButtonViewController*>(item.data()))
                    labels << (row->leadingNumber() ? row->leadingNumber()->text() : QString());
        return labels;
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return model->hasPageLabels() && !coordinator->pageLabels().isEmpty() && !entryLabels().isEmpty()
                && coordinator->bookVC()->currentLocation();
        },
        30000))
        << "labels known: " << model->hasPageLabels() << ", loaded: " << coordinator->pageLabels().size();
    EXPECT_TRUE(container->pageLabel->isVisible()) << "the page field shows";
    const QStringList entries = entryLabels();
    EXPECT_FALSE(entries.contains(QString())) << entries.join(" | ").toStdString();

    auto viewModel = coordinator->readerViewModel();
    std::optional<KRPageLabelCollection> collection;
    std::optional<TitleAndLabel> shown;
    rx::DisposeBag bag;
    bag.add(model->pageLabels().subscribe([&](const std::optional<KRPageLabelCollection>& value) {
        if (value)
            collection = value;
    }));
    bag.add(viewModel->pageIndicator().subscribe([&](const TitleAndLabel& value) { shown = value; }));
    ASSERT_TRUE(collection);
    const auto items = pageLabelItems(*collection);
    ASSERT_GT(items.size(), 3u);
    // The label of the last page-label entry not after where the reader is.
    const auto labelHere = [&] {
        const auto index = ReaderViewModel::pageLabelIndex(viewModel->navigationEvents.value(), items);
        return index ? items[std::size_t(*index)].collection.getPageLabel(items[std::size_t(*index)].token)
                     : QString();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown && shown->second == labelHere(); }))
        << "shown: " << (shown ? shown->second.toStdString() : "nothing")
        << ", label here: " << labelHere().toStdString();
    EXPECT_FALSE(shown->second.isEmpty());

    // Typing the last label goes to its page, and the indicator names it.
    const auto& last = items.back();
    const QString typed = last.collection.getPageLabel(last.token);
    const auto target = *last.collection.getBookLocation(last.token);
    ASSERT_FALSE(coordinator->bookVC()->hasPreviousPage());
    container->pageLabel->setText(typed);
    QTest::keyClick(container->pageLabel, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto at = coordinator->bookVC()->currentLocation();
        return at && coordinator->bookVC()->hasPreviousPage() && shown && shown->second == labelHere();
    })) << "typed "
        << typed.toStdString() << ", shown: " << (shown ? shown->second.toStdString() : "nothing");
    EXPECT_NE(coordinator->bookVC()->currentLocation()->compare(target), 2) << "the page holding the label";
    EXPECT_TRUE(viewModel->_errorMessages.value() == std::nullopt) << "the label is found";
    EXPECT_TRUE(alerts.shown().empty());
}

// A jump made in a book whose package was read after the tab was made, before
// its page labels are known, is titled with the label it goes back to once
// they are; printing then offers the labels, from the page the reader is on.
TEST_F(ReaderHostileEpubTest, AJumpBeforeLatePageLabelsIsTitledWithItsPageOnceTheyArrive)
{
    // Long enough that its labels (which need every chapter read) come well
    // after its first page shows.
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-late-jump.epub");
    QString error;
    ASSERT_TRUE(
        epubgen::writeEpub(epubgen::textbook(60, 3ll * 1024 * 1024), path, epubgen::Breakage::None, &error))
        << error.toStdString();
    testsupport::HeldEpubOpening held;
    platform::ScriptedAlertPresenter alerts;
    Reachability::shared().setOverride(Reachability::Connection::wifi);
    const auto online = qScopeGuard([] { Reachability::shared().setOverride(std::nullopt); });
    auto book = KRBookAdapter::wrap(std::make_shared<KRBook>(KRBookInfo { QStringLiteral("reader-late-jump"),
        QStringLiteral("Late jump"), {}, {}, {}, {}, {}, {}, path, false, std::nullopt }));
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    const auto& model = coordinator->readerBookModel();
    held.release();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return bool(coordinator->bookVC()->currentLocation()); }, 30000));
    const bool labelsBefore = !coordinator->pageLabels().isEmpty();
    auto viewModel = coordinator->readerViewModel();
    viewModel->_navigationDestination.accept(KRBookLocation(30, 0));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return model->hasPageLabels() && !coordinator->pageLabels().isEmpty()
                && container->jumpBackButton->isVisible();
        },
        60000))
        << "labels known: " << model->hasPageLabels() << ", loaded: " << coordinator->pageLabels().size()
        << ", jump shown: " << container->jumpBackButton->isVisible();
    EXPECT_FALSE(labelsBefore) << "the labels came after the jump (else this shows nothing)";
    const auto previous = viewModel->_previousLocation.value();
    ASSERT_TRUE(previous);
    const QString label = book->getPageLabel(*previous);
    ASSERT_FALSE(label.isEmpty());
    EXPECT_EQ(container->jumpBackButton->text().toStdString(), "Pg. " + label.toStdString());

    // The print command shows the dialog with the labels, not "no page labels".
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* popup = coordinator->currentPopup();
        ASSERT_TRUE(popup && popup->window() && popup->window()->isVisible());
        auto* dialog = coordinator->percentPrintPageVC();
        shown = true;
        EXPECT_EQ(dialog->pageLabels(), coordinator->pageLabels());
        EXPECT_EQ(dialog->fromTextField()->text().toStdString(),
            book->getPageLabel(*coordinator->bookVC()->currentLocation()).toStdString());
        QTest::keyClick(popup->window(), Qt::Key_Escape);
    });
    coordinator->performMenuAction(QStringLiteral("printBookWithSender:"), nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(alerts.shown().empty());
}
