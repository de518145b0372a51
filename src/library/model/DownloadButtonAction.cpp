#include "library/model/DownloadButtonAction.h"

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

namespace library {

bool performDownloadButtonAction(const std::shared_ptr<BookViewModel>& book, bool bookIsOnDevice,
    const std::shared_ptr<LibraryCoordinatorProtocol>& coordinator)
{
    if (!book)
        return false;
    if (!isDownloading(book->_downloadState.value())) {
        if (!coordinator)
            return false;
        if (bookIsOnDevice)
            coordinator->removeDownload(book);
        else
            coordinator->downloadOrOpenBook(book, false);
        return false;
    }
    if (coordinator && !coordinator->confirmCancelDownload(book))
        return false;
    // The answer may come after the download ended: only a copy that is
    // still arriving is removed.
    if (!isDownloading(book->_downloadState.value()))
        return false;
    book->cancelDownload();
    book->removeFromDevice();
    return true;
}

} // namespace library
