#pragma once

#include "platform/Alert.h"
#include "platform/MainClock.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/model/ReaderModelTestSupport.h"
#include "rx/TestScheduler.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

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

} // namespace readertest
