#pragma once

#include <memory>

namespace library {

class BookViewModel;
class LibraryCoordinatorProtocol;

// What a book's download button does wherever a book shows one (cards, list
// rows): a book on the device is offered for removal, one in the cloud is
// downloaded, and a pending or running download (also over an older copy on
// the device) is offered for cancelling. Answers whether a copy that was still
// arriving was cancelled and removed: the view then hides its progress.
bool performDownloadButtonAction(const std::shared_ptr<BookViewModel>& book, bool bookIsOnDevice,
    const std::shared_ptr<LibraryCoordinatorProtocol>& coordinator);

} // namespace library
