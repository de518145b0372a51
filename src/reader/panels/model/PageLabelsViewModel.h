#pragma once

#include "engine/books/KRBookCollections.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"

#include <memory>
#include <optional>

namespace reader {

// Loads a book's page labels once, as soon as it is made, and publishes
// them with a loading flag. A failed load leaves the labels at none.
class PageLabelsViewModel : public rx::ReactiveViewModel {
public:
    explicit PageLabelsViewModel(std::shared_ptr<BookProtocol> book);
    ~PageLabelsViewModel() override;

    const rx::BehaviorRelay<bool> _isLoading { false };
    const rx::BehaviorRelay<std::optional<KRPageLabelCollection>> _labels { std::nullopt };
    const std::shared_ptr<BookProtocol> book;
    const rx::Action<void, std::optional<KRPageLabelCollection>> loadPageLabelsAction;

    rx::Observable<bool> isLoading() const { return _isLoading.asObservable(); }
    rx::Observable<std::optional<KRPageLabelCollection>> labels() const { return _labels.asObservable(); }
};

} // namespace reader
