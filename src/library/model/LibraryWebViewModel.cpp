/*
 * Picks a service address by kind, adds the locale to its query, asks the user object for a
 * redirect and puts the result in _urls if it is a web address. Followers of urls() get the latest
 * address, and failures reach _errors as one general message while the reason goes to the log.
 */
#include "library/model/LibraryWebViewModel.h"

#include "log/Log.h"
#include "platform/Localization.h"

#include <QLocale>
#include <QUrlQuery>

namespace library {

std::shared_ptr<LibraryWebViewModel> LibraryWebViewModel::make(Kind kind, std::shared_ptr<UserProtocol> user,
    const std::optional<KRNetworkLocations>& locations, const QString& urlScheme)
{
    // The constructor is private, so std::make_shared cannot call it. The shared owner must exist
    // before load runs, because weak_from_this gives an empty pointer without one.
    std::shared_ptr<LibraryWebViewModel> model(
        new LibraryWebViewModel(kind, urlScheme + QStringLiteral("://")));
    if (!locations || !user)
        return model;
    const QString address = kind == Kind::classes ? locations->getClassesUrl() : locations->getExploreUrl();
    model->load(user, addLocale(address, QLocale::system().name()));
    return model;
}

LibraryWebViewModel::LibraryWebViewModel(Kind kind, QString brandedProtocol)
    : brandedProtocol(std::move(brandedProtocol))
    , kind(kind)
{
}

QString LibraryWebViewModel::addLocale(const QString& address, const QString& localeIdentifier)
{
    QUrl url(address);
    QUrlQuery query(url);
    // QUrlQuery takes items already encoded, so a delimiter such as "&" inside the identifier has
    // to be escaped first. A query "a=1" with en_US becomes "a=1&locale=en_US".
    query.addQueryItem(
        QStringLiteral("locale"), QString::fromLatin1(QUrl::toPercentEncoding(localeIdentifier)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void LibraryWebViewModel::load(const std::shared_ptr<UserProtocol>& user, const QString& address)
{
    // The model holds the subscription through disposeBag_, so a strong capture in the callbacks
    // would form a cycle that keeps both alive.
    const std::weak_ptr<LibraryWebViewModel> weak = weak_from_this();
    auto failed = [weak](const QString& reason) {
        LOG_ERROR("the library page cannot be shown: {}", reason);
        if (auto self = weak.lock())
            self->_errors.accept(ErrorMessage { platform::localized(QStringLiteral("Page Unavailable")),
                platform::localized(
                    QStringLiteral("The page could not be opened. Please try again later.")) });
    };
    user->getRedirect(address)
        .subscribe(
            [weak, failed](const QString& redirect) {
                auto self = weak.lock();
                if (!self)
                    return;
                const QUrl url(redirect, QUrl::StrictMode);
                const QString scheme = url.scheme().toLower();
                // A relative redirect parses as valid but has an empty scheme, so the scheme test
                // refuses it too.
                if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
                    failed(QStringLiteral("the redirect is not a web address"));
                    return;
                }
                self->_urls.onNext(url);
            },
            [failed](const rx::Error& error) { failed(QString::fromStdString(error.what())); })
        .disposed(disposeBag_);
}

rx::Observable<QUrl> LibraryWebViewModel::urls() const
{
    // An error becomes nullopt, which the filter then drops together with the subject's initial
    // value, so the catch has to come before the filter.
    return _urls.asObservable()
        .catchErrorJustReturn(std::nullopt)
        .filter([](const std::optional<QUrl>& url) { return url.has_value(); })
        .map([](const std::optional<QUrl>& url) { return *url; })
        .observeOn(rx::MainScheduler::instance());
}

} // namespace library
