// The reactive and link members of KRBook.

#include "engine/books/BookNavigation.h"
#include "engine/books/Citations.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/books/OnWorker.h"
#include "engine/books/PackagePages.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/service/BackgroundCall.h"
#include "engine/service/PrintPageServer.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/KRLink.h"

using engine::onWorker;

// Gives an empty string when there is no current library or the book has no identifier, so callers
// must expect a missing link.
QString KRBook::getBookUrlForLocation(const KRBookLocation& location) const
{
    auto library = KRLibrary::current();
    if (!library || getIdentifier().isEmpty())
        return QString();
    return library->bookPageUrl(getIdentifier(), location.getCFI());
}

QString KRBook::getAttribution(const KRBookLocation& location, std::int32_t format) const
{
    // The facts are matched by position, so their order must follow the fields of CitationFacts.
    // The page label and the link both belong to this location.
    engine::CitationFacts facts { info_.authors, info_.title, info_.publisher, info_.publicationDate,
        getPageLabelForLocation(location), getBookUrlForLocation(location) };
    return engine::citation(facts, format);
}

QString KRBook::getAttribution(std::int32_t format) const
{
    // A citation of the whole book leaves the page label empty and links to the book itself.
    engine::CitationFacts facts { info_.authors, info_.title, info_.publisher, info_.publicationDate,
        QString(), getBookUrl() };
    return engine::citation(facts, format);
}

std::optional<KRBookLocation> KRBook::resolveLink(const KRLink& link) const
{
    if (getIdentifier().isEmpty() || link.location().isEmpty())
        return std::nullopt;
    const QString target = link.getIsbn();
    // A link may name the book by its identifier or its ISBN. The empty check stops a link without
    // an ISBN from matching a book that has none either.
    if (target != getIdentifier() && (info_.isbn.isEmpty() || target != info_.isbn))
        return std::nullopt;
    const auto location = KRBookLocation::fromCFI(link.location());
    if (!location)
        return std::nullopt;
    const auto book = content();
    // The index is read from the link's text and can be any 32-bit value, so it is checked against
    // the spine before it is used to fetch text or a spine item.
    if (!book || location->spineIndex() < 0 || location->spineIndex() >= book->spineCount())
        return std::nullopt;
    const int length = static_cast<int>(book->documentText(location->spineIndex()).size());
    // An offset past the text is pulled back to its end: 900 in a document of 640 units becomes
    // 640. The document id in the link is dropped in favour of the book's own idref.
    return KRBookLocation(location->spineIndex(), std::clamp(location->offset(), 0, length),
        book->package().spine.at(static_cast<std::size_t>(location->spineIndex())).idref);
}

rx::Observable<std::optional<KRPageLabelCollection>> KRBook::loadPageLabels(
    const std::vector<KRBookTextRange>& filter) const
{
    if (info_.filePath.isEmpty())
        return rx::just<std::optional<KRPageLabelCollection>>(std::nullopt);
    // The worker gets its own copy of the book, so the task does not depend on this object still
    // existing.
    const KRBook copy = *this;
    return onWorker<std::optional<KRPageLabelCollection>>(
        [copy, filter]() -> std::optional<KRPageLabelCollection> {
            // The labels come from the index: waited for here, so that a
            // book still being indexed is not told to have none.
            copy.waitForIndex();
            // Has to follow the wait above. An empty optional means the book has no page labels,
            // which differs from a collection whose filter matched nothing.
            if (!copy.hasPageLabels())
                return std::nullopt;
            return copy.pageLabels(filter);
        });
}

rx::Observable<bool> KRBook::loadDeclaresPageLabels() const
{
    // An answer that is already known needs no worker. Otherwise the package is opened, and a
    // result that stays undecided is reported as false.
    if (const auto declared = declaresPageLabels())
        return rx::just(*declared);
    const KRBook copy = *this;
    // The package may be read already by the page view's worker: this one
    // then waits for that reading rather than reading it again.
    return onWorker<bool>(
        [copy] { return engine::packageListsPages([&copy] { return copy.openContent(); }).value_or(false); });
}

// The filter is ignored, so the contents cover the whole book.
rx::Observable<KRTableOfContentsCollection> KRBook::loadTableOfContents(
    const std::vector<KRBookTextRange>&) const
{
    // A book without a file completes with no element here, whereas loadPageLabels sends one empty
    // optional; subscribers cannot count on a value.
    if (info_.filePath.isEmpty())
        return rx::empty<KRTableOfContentsCollection>();
    const KRBook copy = *this;
    // On the worker the index may be waited for, so the answer is never the
    // empty contents of a book still being indexed.
    return onWorker<KRTableOfContentsCollection>([copy] {
        copy.waitForIndex();
        return copy.tableOfContents();
    });
}

rx::Observable<KRHighlightCollection> KRBook::observeHighlights(
    const std::vector<KRBookTextRange>& filter) const
{
    // A book without an identifier completes without a value, while one without user data sends a
    // single empty collection first. observeUserBookmarks makes the same distinction.
    if (getIdentifier().isEmpty())
        return rx::empty<KRHighlightCollection>();
    if (!userData_)
        return rx::just(KRHighlightCollection());
    return userData_->observeHighlights(getIdentifier(), filter);
}

rx::Observable<KRBookmarkCollection> KRBook::observeUserBookmarks(
    const std::vector<KRBookTextRange>& filter) const
{
    if (getIdentifier().isEmpty())
        return rx::empty<KRBookmarkCollection>();
    if (!userData_)
        return rx::just(KRBookmarkCollection());
    return userData_->observeBookmarks(getIdentifier(), filter);
}

namespace {

constexpr int kMaxPrintPages = 200;

// What the pages from the first labelled from to the first labelled to
// hold, each once.
std::vector<KRBookTextRange> printSpans(
    const engine::BookNavigation* nav, const QString& from, const QString& to)
{
    const auto refused = [](const QString& message) {
        return ReactiveTessalyError(ReactiveTessalyError::PrintRangeRefused, message);
    };
    // Labels are collected in page order, so an index in this list is also the page index that
    // pageSpans expects.
    QStringList labels;
    if (nav)
        for (const auto& page : nav->pages())
            labels.append(page.label);
    // The first match counts when a label repeats: in "1", "2", "1" the label "1" is index 0. The
    // comparison is case-sensitive, and a missing label gives -1.
    const auto first = labels.indexOf(from);
    const auto last = labels.indexOf(to);
    // This also covers a null nav, whose label list is empty, so nav can be dereferenced at the
    // end.
    if (first < 0 || last < 0)
        throw refused(QStringLiteral("Unknown page label"));
    if (last < first)
        throw refused(QStringLiteral("The print range ends before it starts"));
    // Both ends are included: indexes 10 to 209 make 200 pages and pass, 10 to 210 make 201 and
    // are refused.
    if (last - first + 1 > kMaxPrintPages)
        throw refused(QStringLiteral("At most %1 pages can be printed at once").arg(kMaxPrintPages));
    return nav->pageSpans(static_cast<int>(first), static_cast<int>(last));
}

} // namespace

rx::Observable<std::vector<KRPrintPageRecord>> KRBook::loadPrintData(
    const QString& from, const QString& to) const
{
    const KRBook copy = *this;
    // The work starts on subscription, so each subscriber sets off a print job of its own.
    return rx::create<std::vector<KRPrintPageRecord>>(
        [copy, from, to](const rx::Observer<std::vector<KRPrintPageRecord>>& observer) {
            auto token = engine::runInBackground<std::vector<KRBookTextRange>>(
                [copy, from, to](const engine::CallToken&) {
                    // A book without a file has no index to wait for; its null navigation ends in
                    // the "Unknown page label" refusal, which reaches the observer through the
                    // failure callback below. The local nav keeps the navigation alive while
                    // printSpans uses the raw pointer.
                    const auto nav = copy.info().filePath.isEmpty() ? nullptr : copy.waitForIndex();
                    return printSpans(nav.get(), from, to);
                },
                [copy, from, to, observer](std::vector<KRBookTextRange> spans) {
                    // The book holds the print service only weakly, so it may be gone once the
                    // spans are ready. Locking keeps it alive until this callback returns.
                    const auto pages = copy.printPages_.lock();
                    if (!pages) {
                        observer.onError(rx::Error(
                            std::make_exception_ptr(ReactiveTessalyError(ReactiveTessalyError::NoNetwork,
                                QStringLiteral("The print service is not available")))));
                        return;
                    }
                    std::vector<KRPrintPageRecord> records;
                    for (const QString& url :
                        pages->addJob(std::make_shared<const KRBook>(copy), std::move(spans)))
                        records.push_back({ url });
                    // A job that produced no pages is kept out of the print history.
                    if (!records.empty() && copy.userData_)
                        copy.userData_->recordPrintRange(copy.getIdentifier(), from, to);
                    observer.onNext(records);
                    observer.onCompleted();
                },
                [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
            // Disposing the subscription cancels the background call through its token.
            return rx::Disposable([token] { token->cancel(); });
        });
}

void KRBook::endPrintJob(const QStringList& pageUrls) const
{
    // When the print service no longer exists there is no job left to end, so the call does
    // nothing.
    if (const auto pages = printPages_.lock())
        pages->endJobOf(pageUrls);
}

rx::Observable<std::vector<KRPrintRangeHistoryRecord>> KRBook::getPrintHistory() const
{
    // The history is read when this method is called, not on subscription, so a later subscriber
    // gets the list as it was then. Without user data the list is empty.
    std::vector<KRPrintRangeHistoryRecord> out;
    if (userData_)
        for (auto& [from, to] : userData_->printHistory(getIdentifier()))
            out.push_back({ from, to });
    return rx::just(out);
}
