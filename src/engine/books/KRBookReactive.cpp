// The reactive and link members of KRBook.

#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/service/BackgroundCall.h"
#include "engine/session/KRLink.h"

namespace {

template <class T> rx::Observable<T> onWorker(std::function<T()> work)
{
    return rx::create<T>([work](const rx::Observer<T>& observer) {
        auto token = engine::runInBackground<T>([work](const engine::CallToken&) { return work(); },
            [observer](T value) {
                observer.onNext(value);
                observer.onCompleted();
            },
            [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
        return rx::Disposable([token] { token->cancel(); });
    });
}

} // namespace

std::optional<KRBookLocation> KRBook::resolveLink(const KRLink& link) const
{
    if (getIdentifier().isEmpty() || link.location().isEmpty())
        return std::nullopt;
    const QString target = link.getIsbn();
    if (target != getIdentifier() && (info_.isbn.isEmpty() || target != info_.isbn))
        return std::nullopt;
    const auto location = KRBookLocation::fromCFI(link.location());
    if (!location)
        return std::nullopt;
    const auto book = content();
    if (!book || location->spineIndex() < 0 || location->spineIndex() >= book->spineCount())
        return std::nullopt;
    const int length = static_cast<int>(book->documentText(location->spineIndex()).size());
    return KRBookLocation(location->spineIndex(), std::clamp(location->offset(), 0, length),
        book->package().spine.at(static_cast<std::size_t>(location->spineIndex())).idref);
}

rx::Observable<std::optional<KRPageLabelCollection>> KRBook::loadPageLabels(
    const std::vector<KRBookTextRange>& filter) const
{
    if (info_.filePath.isEmpty())
        return rx::just<std::optional<KRPageLabelCollection>>(std::nullopt);
    const KRBook copy = *this;
    return onWorker<std::optional<KRPageLabelCollection>>(
        [copy, filter]() -> std::optional<KRPageLabelCollection> {
            if (!copy.hasPageLabels())
                return std::nullopt;
            return copy.pageLabels(filter);
        });
}

rx::Observable<KRTableOfContentsCollection> KRBook::loadTableOfContents(
    const std::vector<KRBookTextRange>&) const
{
    if (info_.filePath.isEmpty())
        return rx::empty<KRTableOfContentsCollection>();
    const KRBook copy = *this;
    return onWorker<KRTableOfContentsCollection>([copy] { return copy.tableOfContents(); });
}

rx::Observable<KRHighlightCollection> KRBook::observeHighlights(
    const std::vector<KRBookTextRange>& filter) const
{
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
