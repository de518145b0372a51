/*
 * Runs one load of the page labels on construction and feeds its results and its running state
 * into two relays.
 */
#include "reader/panels/model/PageLabelsViewModel.h"

namespace reader {

PageLabelsViewModel::PageLabelsViewModel(std::shared_ptr<BookProtocol> bookToLoad)
    : book(std::move(bookToLoad))
    , loadPageLabelsAction(rx::just(true), [book = book]() {
        // The lambda copies the member, since the parameter has been moved from by then; book must
        // stay declared before the action.
        if (!book)
            return rx::just<std::optional<KRPageLabelCollection>>(std::nullopt);
        return book->loadPageLabels({});
    })
{
    // The subscriptions live in the dispose bag, which is emptied before
    // the relays go.
    loadPageLabelsAction.elements()
        .subscribe([this](const std::optional<KRPageLabelCollection>& labels) { _labels.accept(labels); })
        .disposed(disposeBag);
    loadPageLabelsAction.executing()
        .subscribe([this](bool executing) { _isLoading.accept(executing); })
        .disposed(disposeBag);
    // Started only after both relays are connected, so that they see the load from its beginning.
    loadPageLabelsAction.execute()
        .subscribe([](const auto&) {}, [](const rx::Error&) {})
        .disposed(disposeBag);
}

PageLabelsViewModel::~PageLabelsViewModel()
{
    disposeBag = rx::DisposeBag();
}

} // namespace reader
