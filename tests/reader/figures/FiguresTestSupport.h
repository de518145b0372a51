#pragma once

// A book tab over a generated book with figures, with the engine's page view,
// and helpers to drive the figures panel and its viewers.

#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "reader/figures/model/FigureTestBooks.h"

#include "reader/figures/FigureViewerViewController.h"
#include "reader/figures/FiguresCoordinator.h"
#include "support/TestEnvironment.h"
#include "windows/WindowMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace figurestest {

#include <QThreadPool>

// The figure viewers of the process, frontmost first.
inline std::vector<figures::FigureViewerViewController*> openViewers()
{
    std::vector<figures::FigureViewerViewController*> viewers;
    for (platform::Window* window : platform::Window::windows())
        if (auto* viewer
            = dynamic_cast<figures::FigureViewerViewController*>(windows::figureViewerOf(window)))
            viewers.push_back(viewer);
    return viewers;
}

class FiguresTab : public ::testing::Test {
protected:
    // Virtual time: the main clock only moves when a test moves it.
    readertest::VirtualTime time;

    // Lets the main loop, the workers and the main clock run (in small
    // virtual steps) until the condition holds; false when it never does.
    bool waitUntil(const std::function<bool()>& condition, int steps = 400)
    {
        for (int i = 0; i < steps; ++i) {
            if (condition())
                return true;
            QThreadPool::globalInstance()->waitForDone(20);
            QApplication::processEvents();
            time.clock.advanceBy(5);
        }
        return condition();
    }
    // Moves the virtual clock on by seconds, letting the main loop run.
    void advance(double seconds)
    {
        const int steps = std::max(1, int(seconds * 1000 / 10));
        for (int i = 0; i < steps; ++i) {
            time.clock.advanceBy(10);
            QApplication::processEvents();
        }
    }

    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        menu = std::make_unique<QMenu>();
        for (int i = 0; i < windows::WindowMenu::fixedFigureViewerItems; ++i)
            menu->addAction(QStringLiteral("fixed %1").arg(i));
        windows::WindowMenu::setFigureViewersMenu(menu.get());
    }
    void TearDown() override
    {
        closeViewers();
        coordinator.reset();
        window.reset();
        windows::WindowMenu::setFigureViewersMenu(nullptr);
        menu.reset();
    }

    void closeViewers()
    {
        for (auto* viewer : openViewers())
            if (viewer->currentPopup())
                viewer->currentPopup()->close();
        advance(0.05);
        QApplication::processEvents();
    }

    void open(
        const epubgen::BookSpec& spec = figureBook(), const QString& name = QStringLiteral("figure-tab"))
    {
        book = writeAndOpen(spec, name);
        ASSERT_TRUE(book);
        book->index().wait();
        bookViewModel = library::BookViewModel::make(KRBookAdapter::wrap(book), store, nullptr, nullptr,
            nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = QStringLiteral("figures-user");
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(QStringLiteral("figures-user"));
        args.appConfig = config;
        args.openInFullBook = [this](const std::shared_ptr<windows::BookViewModel>&,
                                  const KRBookLocation& location) { viewedInBook.push_back(location); };
        args.makePageView
            = [](const std::shared_ptr<BookProtocol>& b) { return reader::makeEnginePageView(b); };
        coordinator = reader::ReaderCoordinator::make(args);
        ASSERT_TRUE(coordinator);
        window = readertest::showReaderTab(*coordinator, 1100, 800);
    }

    std::shared_ptr<figures::FiguresCoordinator> openPanel()
    {
        coordinator->readerViewModel()->_splitVCStatus.accept(
            reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::figures));
        auto panel = coordinator->figuresCoordinator();
        EXPECT_TRUE(waitUntil([&] { return count(panel) != QLatin1String("..."); }));
        EXPECT_TRUE(waitUntil([&] { return !panel->panelViewController()->isAnimating(); }));
        QApplication::processEvents();
        return panel;
    }

    static QString count(const std::shared_ptr<figures::FiguresCoordinator>& panel)
    {
        return panel->topHeaderViewController()->countLabel->text();
    }

    // The tiles the chapters grid shows, in their places' order.
    static std::vector<figures::FiguresItemViewController*> tiles(popups::KRStack& stack)
    {
        std::vector<figures::FiguresItemViewController*> found;
        for (std::size_t i = 0; i < stack.itemCount(); ++i)
            if (auto* tile = qobject_cast<figures::FiguresItemViewController*>(stack.viewControllerAt(i)))
                found.push_back(tile);
        return found;
    }

    // A click that the view confirms as a single click once the double-click
    // interval has passed (on the virtual clock).
    void click(QWidget* widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        advance(QApplication::doubleClickInterval() / 1000.0 + 0.6);
    }

    std::shared_ptr<MemoryDataStore> store = std::make_shared<MemoryDataStore>();
    std::shared_ptr<shell::AppConfiguration> config = [] {
        auto c = std::make_shared<shell::AppConfiguration>();
        c->setFlashcardsEnabled(true);
        return c;
    }();
    readertest::Storage storage;
    std::shared_ptr<KRBook> book;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<reader::ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QMenu> menu;
    std::vector<KRBookLocation> viewedInBook;
};

} // namespace figurestest
