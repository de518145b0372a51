/*
 * Passes calls on an application-held book straight to the engine's KRBook, adding no state of its
 * own.
 */
#include "shell/adapters/BookProtocol.h"

// A null book is replaced by a default-constructed KRBook, so the forwarding methods can
// dereference book_ without a check.
KRBookAdapter::KRBookAdapter(std::shared_ptr<KRBook> book)
    : book_(book ? std::move(book) : std::make_shared<KRBook>())
{
}

// Unlike the constructor, keeps absence visible: null stays null.
std::shared_ptr<BookProtocol> KRBookAdapter::wrap(std::shared_ptr<KRBook> book)
{
    return book ? std::make_shared<KRBookAdapter>(std::move(book)) : nullptr;
}

rx::Observable<std::pair<float, bool>> KRBookAdapter::download(bool force)
{
    return book_->download(force);
}

void KRBookAdapter::deleteFromDevice()
{
    book_->deleteFromDevice();
}

rx::Observable<KRBookVersionRecord> KRBookAdapter::versionCheck(bool force)
{
    return book_->versionCheck(force);
}

rx::Observable<std::shared_ptr<KRImage>> KRBookAdapter::loadCoverImage()
{
    return book_->loadCoverImage();
}
