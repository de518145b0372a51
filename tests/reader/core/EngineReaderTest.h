#pragma once

// A reader over the engine's own page view, in a window of its own, for the
// tests that open real book files through it.

#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"

#include "engine/storage/KRAppDataStore.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace readertest {

class EngineReaderTest : public ::testing::Test {
protected:
    explicit EngineReaderTest(QString user)
        : userId(std::move(user))
    {
    }

    void SetUp() override { shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>()); }
    void TearDown() override
    {
        coordinator.reset();
        window.reset();
    }

    // The reader's tab over the book, shown at once (nothing is waited for:
    // the book's reading may still be going on).
    std::shared_ptr<reader::ReaderCoordinator> open(std::shared_ptr<BookProtocol> book)
    {
        bookViewModel = library::BookViewModel::make(
            std::move(book), nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = userId;
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(userId);
        args.appConfig = appConfig;
        args.closeBook = [this](const std::shared_ptr<windows::BookViewModel>&) { ++closed; };
        args.makePageView = [](const std::shared_ptr<BookProtocol>& book) {
            auto* recording = dynamic_cast<RecordingBook*>(book.get());
            return reader::makeEnginePageView(recording ? recording->real() : book);
        };
        coordinator = reader::ReaderCoordinator::make(args);
        if (coordinator) {
            coordinator->embedReaderView();
            coordinator->restorePageView();
            window = std::make_unique<QWidget>();
            window->resize(900, 700);
            auto* layout = new QVBoxLayout(window.get());
            layout->setSizeConstraint(QLayout::SetNoConstraint);
            layout->addWidget(coordinator->bookTabContentsViewController()->view());
            window->show();
        }
        return coordinator;
    }

    // A book of a file that the library does not know, titled "Hostile".
    static std::shared_ptr<RecordingBook> hostileBook(const QString& name, const QString& path)
    {
        return std::make_shared<RecordingBook>(KRBookAdapter::wrap(std::make_shared<KRBook>(KRBookInfo {
            name, QStringLiteral("Hostile"), {}, {}, {}, {}, {}, {}, path, false, std::nullopt })));
    }

    const QString userId;
    Storage storage;
    std::shared_ptr<shell::AppConfiguration> appConfig = std::make_shared<shell::AppConfiguration>();
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<reader::ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
    int closed = 0;
};

} // namespace readertest
