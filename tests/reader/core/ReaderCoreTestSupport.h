#pragma once

#include "platform/Alert.h"
#include "platform/MainClock.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/model/ReaderModelTestSupport.h"
#include "rx/TestScheduler.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace readertest {

// A book that records what the reader asks of its device copy; its kind and
// side-loading are the test's.
class RecordingBook : public BookProtocol {
public:
    explicit RecordingBook(std::shared_ptr<BookProtocol> real)
        : real_(std::move(real))
    {
    }

    const std::shared_ptr<BookProtocol>& real() const { return real_; }

    int kind = 1;
    bool sideLoaded = false;
    QStringList calls;
    std::optional<KRBookLocation> linkTarget;
    mutable std::vector<std::vector<KRBookTextRange>> labelRequests;
    rx::Observable<KRHighlightCollection> highlights = rx::just(KRHighlightCollection());

    QString identifier() const override { return real_->identifier(); }
    bool isSideLoaded() const override { return sideLoaded; }
    bool isOnDevice() const override { return real_->isOnDevice(); }
    bool hasPageLabels() const override { return real_->hasPageLabels(); }
    bool hasFigures() const override { return real_->hasFigures(); }
    int contentKind() const override { return kind; }
    std::optional<KRBookMetadata> metadata() const override { return real_->metadata(); }
    QString version() const override { return real_->version(); }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        calls << "download";
        return rx::just(std::make_pair(1.0f, true));
    }
    void deleteFromDevice() override { calls << "deleteFromDevice"; }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation& location) const override
    {
        return real_->getPageLabel(location);
    }
    QString getChapterTitle(const KRBookLocation& location) const override
    {
        return real_->getChapterTitle(location);
    }
    std::optional<KRBookLocation> resolveLink(const KRLink&) const override { return linkTarget; }
    std::optional<KRBookTextRange> createRange(
        const QString& start, const QString& end, int kind, bool exclusive) const override
    {
        return real_->createRange(start, end, kind, exclusive);
    }
    rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        // Synchronously, so that the tests need no event loop.
        const auto& book = static_cast<KRBookAdapter&>(*real_).book();
        labelRequests.push_back(ranges);
        if (!book->hasPageLabels())
            return rx::just(std::optional<KRPageLabelCollection>());
        return rx::just(std::optional<KRPageLabelCollection>(book->pageLabels(ranges)));
    }
    rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const override
    {
        return rx::just(static_cast<KRBookAdapter&>(*real_).book()->tableOfContents());
    }

    rx::Observable<KRHighlightCollection> observeHighlights(
        const std::vector<KRBookTextRange>&) const override
    {
        return highlights;
    }

private:
    std::shared_ptr<BookProtocol> real_;
};

// Virtual time for the main clock while it lives.
struct VirtualTime {
    rx::TestScheduler clock;
    VirtualTime() { platform::MainClock::install(&clock); }
    ~VirtualTime() { platform::MainClock::install(nullptr); }
    // Runs what is due now (the next turns of the main loop).
    void settle() { clock.advanceBy(1); }
};

// The reader tab's view embedded and shown in a window of its own, of the
// given size, as the tab holds it.
inline std::unique_ptr<QWidget> showReaderTab(reader::ReaderCoordinator& coordinator, int width, int height)
{
    coordinator.embedReaderView();
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    auto* layout = new QVBoxLayout(window.get());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(coordinator.bookTabContentsViewController()->view());
    window->show();
    QApplication::processEvents();
    return window;
}

// A reader's tab over the generated book with page labels, read through the
// scripted page view. A fixture's own members come after these.
class ScriptedReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        book = std::make_shared<RecordingBook>(openBook(true));
        bookViewModel = library::BookViewModel::make(
            book, nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        page = std::make_shared<ScriptedPageView>();
    }

    // What the user's tab is made with: the book, the user's storage, a
    // plain configuration and the scripted page view.
    reader::ReaderCoordinator::Arguments arguments(const QString& user)
    {
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = user;
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(user);
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        args.makePageView
            = [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
            return page;
        };
        return args;
    }
    // The tab, reading aloud through the scripted page's speech.
    std::shared_ptr<reader::ReaderCoordinator> makeTab(const reader::ReaderCoordinator::Arguments& args)
    {
        auto coordinator = reader::ReaderCoordinator::make(args);
        if (coordinator)
            coordinator->readerViewModel()->speechControllerSource
                = [speech = page->speech] { return speech; };
        return coordinator;
    }

    Storage storage;
    std::shared_ptr<RecordingBook> book;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<ScriptedPageView> page;
};

struct WithVirtualTime {
    VirtualTime time;
};

// The same on virtual time: the clock is made before everything else and
// outlives it.
class TimedScriptedReaderTest : protected WithVirtualTime, public ScriptedReaderTest { };

} // namespace readertest
