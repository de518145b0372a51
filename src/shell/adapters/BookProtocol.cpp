#include "shell/adapters/BookProtocol.h"

#include "engine/service/ServiceErrors.h"

namespace {
rx::Error noLibrary()
{
    return rx::Error(
        ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in.")));
}
} // namespace

KRBookAdapter::KRBookAdapter(std::shared_ptr<KRBook> book)
    : book_(book ? std::move(book) : std::make_shared<KRBook>())
{
}

std::shared_ptr<BookProtocol> KRBookAdapter::wrap(std::shared_ptr<KRBook> book)
{
    return book ? std::make_shared<KRBookAdapter>(std::move(book)) : nullptr;
}

rx::Observable<std::pair<float, bool>> KRBookAdapter::download(bool)
{
    auto library = KRLibrary::current();
    return library ? library->download(book_) : rx::error<std::pair<float, bool>>(noLibrary());
}

void KRBookAdapter::deleteFromDevice()
{
    if (auto library = KRLibrary::current())
        library->deleteFromDevice(book_);
}

rx::Observable<KRBookVersionRecord> KRBookAdapter::versionCheck(bool)
{
    auto library = KRLibrary::current();
    return library ? library->versionCheck(book_) : rx::error<KRBookVersionRecord>(noLibrary());
}
