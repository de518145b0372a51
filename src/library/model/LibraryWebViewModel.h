#pragma once

#include "engine/session/KRRecords.h"
#include "rx/Rx.h"
#include "shell/ErrorMessage.h"
#include "shell/adapters/UserProtocol.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace library {

// The model of the Classes or Explore page: the page's address from the
// service's locations, with the user's locale added, turned into a signed-in
// address (a redirect) for the page to load.
class LibraryWebViewModel : public std::enable_shared_from_this<LibraryWebViewModel> {
public:
    enum class Kind { classes = 0, explore = 1 };

    // Without locations or user the model never publishes an address.
    static std::shared_ptr<LibraryWebViewModel> make(Kind kind, std::shared_ptr<UserProtocol> user,
        const std::optional<KRNetworkLocations>& locations, const QString& urlScheme);

    // The brand's scheme and "://": the page turns book requests into links
    // that start with it.
    const QString brandedProtocol;
    const Kind kind;

    // The addresses to load, on the main thread (only http and https).
    rx::Observable<QUrl> urls() const;
    rx::BehaviorSubject<std::optional<QUrl>> _urls { std::nullopt };
    // A redirect that failed or gave an address that cannot be loaded.
    rx::PublishRelay<ErrorMessage> _errors;

    // The page address with "locale=<identifier>" added to its query
    // ("?" or "&" as the address needs), encoded.
    static QString addLocale(const QString& address, const QString& localeIdentifier);

private:
    LibraryWebViewModel(Kind kind, QString brandedProtocol);
    void load(const std::shared_ptr<UserProtocol>& user, const QString& address);

    rx::DisposeBag disposeBag_;
};

} // namespace library
