#pragma once

#include "engine/books/KRBook.h"
#include "engine/books/KRBookCollections.h"
#include "engine/highlights/KRBookmarkCollection.h"
#include "engine/highlights/KRHighlightCollection.h"
#include "engine/library/KRBookSearch.h"
#include "engine/library/KRLibrary.h"

#include "rx/Rx.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KRLink;

// A book as the application holds it.
class BookProtocol {
public:
    virtual ~BookProtocol() = default;

    virtual QString identifier() const = 0;
    virtual bool isSideLoaded() const = 0;
    virtual bool isOnDevice() const = 0;
    virtual bool hasPageLabels() const = 0;
    virtual bool hasFigures() const = 0;
    // 1 marks an EPUB book; every other value is handled as a PDF book.
    virtual int contentKind() const = 0;
    virtual std::optional<KRBookMetadata> metadata() const = 0;
    virtual QString version() const = 0;
    virtual rx::Observable<std::pair<float, bool>> download(bool force) = 0;
    virtual void deleteFromDevice() = 0;
    virtual rx::Observable<KRBookVersionRecord> versionCheck(bool force) = 0;
    virtual QString getPageLabel(const KRBookLocation& location) const = 0;
    virtual QString getChapterTitle(const KRBookLocation& location) const = 0;
    // The cover (also for a book in the cloud); one element, possibly null,
    // then completion. None by default.
    virtual rx::Observable<std::shared_ptr<KRImage>> loadCoverImage()
    {
        return rx::just(std::shared_ptr<KRImage>());
    }
    // The location a link names in this book; none for a link elsewhere.
    // A text range of the book from two ends of a kind (0 CFI, 1 page label,
    // 2 page index); none when it cannot be made.
    virtual std::optional<KRBookTextRange> createRange(
        const QString& /*start*/, const QString& /*end*/, int /*kind*/, bool /*exclusive*/) const
    {
        return std::nullopt;
    }
    virtual std::optional<KRBookLocation> resolveLink(const KRLink& /*link*/) const { return std::nullopt; }
    // The page labels inside the ranges (empty: the whole book), in book
    // order; none for a book without labels. One element, then completion.
    virtual rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& /*ranges*/) const
    {
        return rx::just(std::optional<KRPageLabelCollection>());
    }
    // The table of contents; one element, then completion.
    virtual rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const
    {
        return rx::just(KRTableOfContentsCollection());
    }
    // The citation of the page at the location in a style (1 MLA, 2 APA,
    // 3 Harvard, 4 Vancouver), and the page's web address; "" by default.
    virtual QString getAttribution(const KRBookLocation& /*location*/, int /*format*/) const
    {
        return QString();
    }
    virtual QString getBookUrlForLocation(const KRBookLocation& /*location*/) const { return QString(); }
    // The book's text hits of the terms inside the ranges (empty: the whole
    // book); one element, then completion, or a failure. None by default.
    virtual rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> search(
        const QString& /*terms*/, int /*option*/, const std::vector<KRBookTextRange>& /*filter*/) const
    {
        return rx::just(std::optional<std::shared_ptr<KRBookSearchResults>>());
    }
    // The user's highlights inside the ranges (empty: the whole book): the
    // current collection, then a new one after every change.
    virtual rx::Observable<KRHighlightCollection> observeHighlights(
        const std::vector<KRBookTextRange>& /*ranges*/) const
    {
        return rx::just(KRHighlightCollection());
    }
    // The user's bookmarks inside the ranges (empty: the whole book): the
    // current collection, then a new one after every change.
    virtual rx::Observable<KRBookmarkCollection> observeUserBookmarks(
        const std::vector<KRBookTextRange>& /*ranges*/) const
    {
        return rx::just(KRBookmarkCollection());
    }
    // The page-image addresses of a printed range; one element, then
    // completion. Fails (1014) for a range the service refuses.
    virtual rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString& /*fromPage*/, const QString& /*toPage*/) const
    {
        return rx::just(std::vector<KRPrintPageRecord>());
    }
    // The print job over these page addresses has ended (printed, failed,
    // cancelled or its dialog closed): the addresses answer no more.
    virtual void endPrintJob(const QStringList& /*pageUrls*/) const { }
    // The printed ranges, newest first; one element, then completion.
    virtual rx::Observable<std::vector<KRPrintRangeHistoryRecord>> getPrintHistory() const
    {
        return rx::just(std::vector<KRPrintRangeHistoryRecord>());
    }
};

class KRBookAdapter : public BookProtocol {
public:
    explicit KRBookAdapter(std::shared_ptr<KRBook> book);
    static std::shared_ptr<BookProtocol> wrap(std::shared_ptr<KRBook> book);
    // The engine's book (the page view opens it).
    const std::shared_ptr<KRBook>& krBook() const { return book_; }

    QString identifier() const override { return book_->getIdentifier(); }
    bool isSideLoaded() const override { return book_->isSideLoaded(); }
    bool isOnDevice() const override { return book_->isOnDevice(); }
    bool hasPageLabels() const override { return book_->hasPageLabels(); }
    bool hasFigures() const override { return book_->hasFigures(); }
    int contentKind() const override { return book_->getContentKind(); }
    std::optional<KRBookMetadata> metadata() const override { return book_->getMetadata(); }
    QString version() const override { return book_->getVersion(); }
    // The argument is ignored (always false in the application).
    rx::Observable<std::pair<float, bool>> download(bool force) override;
    void deleteFromDevice() override;
    rx::Observable<KRBookVersionRecord> versionCheck(bool force) override;
    QString getPageLabel(const KRBookLocation& location) const override
    {
        return book_->getPageLabelForLocation(location);
    }
    QString getChapterTitle(const KRBookLocation& location) const override
    {
        return book_->getChapterTitleForLocation(location);
    }
    std::optional<KRBookTextRange> createRange(
        const QString& start, const QString& end, int kind, bool exclusive) const override
    {
        return book_->createRange(start, end, kind, exclusive);
    }
    std::optional<KRBookLocation> resolveLink(const KRLink& link) const override
    {
        return book_->resolveLink(link);
    }
    rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        return book_->loadPageLabels(ranges);
    }
    rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const override
    {
        return book_->loadTableOfContents();
    }
    QString getAttribution(const KRBookLocation& location, int format) const override
    {
        return book_->getAttribution(location, format);
    }
    QString getBookUrlForLocation(const KRBookLocation& location) const override
    {
        return book_->getBookUrlForLocation(location);
    }
    rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> search(
        const QString& terms, int option, const std::vector<KRBookTextRange>& filter) const override
    {
        return book_->search(terms, option, filter);
    }
    rx::Observable<KRHighlightCollection> observeHighlights(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        return book_->observeHighlights(ranges);
    }
    rx::Observable<KRBookmarkCollection> observeUserBookmarks(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        return book_->observeUserBookmarks(ranges);
    }
    rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString& fromPage, const QString& toPage) const override
    {
        return book_->loadPrintData(fromPage, toPage);
    }
    void endPrintJob(const QStringList& pageUrls) const override { book_->endPrintJob(pageUrls); }
    rx::Observable<std::vector<KRPrintRangeHistoryRecord>> getPrintHistory() const override
    {
        return book_->getPrintHistory();
    }

    rx::Observable<std::shared_ptr<KRImage>> loadCoverImage() override;

    const std::shared_ptr<KRBook>& book() const { return book_; }

private:
    std::shared_ptr<KRBook> book_;
};
