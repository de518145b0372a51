#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

// A link the engine accepted (made only by KRSession::createLink). Forms:
//   qzk://book/<identifier>[?location=<cfi>][&search=<terms>]   book request
//   qzk://library[?search=<terms>]                               library request
//   qzk://sso?token=<token>                                      single sign-on
//   http(s)://<book-linking host>/book/<identifier>?…           book request
//   http(s)://<book-linking host>/library?…                     library request
//   other http(s) and mailto addresses                          system links
class KRLink {
public:
    enum class Kind { system, book, library, signOn, other };

    // Applies the acceptance rules; nullptr when the text is not a link the
    // engine accepts (file URLs included).
    static std::shared_ptr<KRLink> create(
        const QString& url, const QStringList& bookSchemes, const QStringList& bookHosts);

    // The web address of a book (and of a place in it) on a book-linking host.
    static QString bookUrl(const QString& host, const QString& identifier, const QString& location = {});

    bool isSystemLink() const { return kind_ == Kind::system; }
    bool isBookRequest() const { return kind_ == Kind::book; }
    bool isLibraryRequest() const { return kind_ == Kind::library; }
    bool isSearchRequest() const { return !searchTerms_.isEmpty(); }
    QString getSearchTerms() const { return searchTerms_; }
    // The book identifier of a book request ("" otherwise). Called with nil.
    QString getIsbn(std::nullptr_t = nullptr) const { return identifier_; }

    // Ours.
    Kind kind() const { return kind_; }
    bool isSSOLink() const { return kind_ == Kind::signOn; }
    // The location text of a book request ("" when none).
    const QString& location() const { return location_; }
    // The sign-on token (a credential: never log it).
    const QString& ssoToken() const { return token_; }
    const QString& url() const { return url_; }

    KRLink(Kind kind, QString url, QString identifier = {}, QString location = {}, QString searchTerms = {},
        QString token = {});

private:
    Kind kind_;
    QString url_;
    QString identifier_;
    QString location_;
    QString searchTerms_;
    QString token_;
};
