#pragma once

#include "engine/service/PasswordHash.h"
#include "engine/session/KRRecords.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

// The data of a catalogue folder as the embedded book service reads it. See
// docs/engine-session-service.md for the file formats. Everything here is
// plain data. A catalogue keeps what it parsed of accounts.json, books.json
// and catalogue.json and reads a file again once its size, time or identity
// on disk changed, so that a changed catalogue shows on the next request
// without every request parsing it.

struct CatalogueBook {
    QString id; // the book identifier (ISBN); also its key in every list
    QString file; // EPUB file name inside the "cloud" folder
    QString version; // dotted numeric version of the service copy
    QString title;
    QString author;
    QString publisher;
    QString publicationDate;
};

struct CatalogueCollection {
    QString name;
    QStringList bookIds;
    std::vector<CatalogueCollection> children;
};

struct CatalogueReading {
    QString uuid;
    QString desc;
    QString start;
    QString end;
    int rangeKind = 0; // 0 CFI, 1 page label, 2 page index
    bool exclusive = false;
    int completion = 0;
};

struct CatalogueAssignment {
    QString uuid;
    QString title;
    QString qzid; // book identifier
    bool archived = false;
    std::vector<CatalogueReading> readings;
};

struct CatalogueContent {
    int kind = 0; // 0 text, 1 image
    QString value;
    std::map<int, QString> metadata;
};

struct CatalogueMark {
    int level = -1; // 100 know it, 0 don't know it, -1 not marked
    QString markedAt; // ISO 8601
};

struct CatalogueCard {
    QString uuid;
    CatalogueContent front;
    CatalogueContent back;
    std::vector<CatalogueMark> marks; // newest first
};

struct CatalogueDeck {
    QString uuid;
    QString title;
    QString createdAt; // ISO 8601
    std::map<QString, QString> metadata; // "isbn" → book identifier
    std::vector<CatalogueCard> cards;
};

// A highlight of someone else's public highlighter.
struct CatalogueSharedHighlight {
    QString bookId;
    int startSpine = 0;
    int startOffset = 0;
    int endSpine = 0;
    int endOffset = 0;
    QString text;
    QString note;
};

// Someone else's public highlighter an account subscribes to (read-only).
struct CatalogueSubscribedHighlighter {
    QString guid;
    QString label;
    int color = 0; // 0-9
    QString publisher; // who shares it
    std::vector<CatalogueSharedHighlight> highlights;
};

struct CatalogueAccount {
    QString userId;
    QString userName;
    QString email;
    QString displayName;
    QString firstName;
    QString lastName;
    QString anonymousId;
    bool referenceUser = false;
    bool hasGroups = false;
    bool hasAssets = false;
    PasswordHash password;
    QStringList bookIds;
    std::vector<CatalogueCollection> collections;
    std::vector<CatalogueAssignment> assignments;
    std::vector<CatalogueDeck> decks;
    std::vector<CatalogueSubscribedHighlighter> subscribedHighlighters;
};

struct CatalogueDocument {
    QString title;
    QString body; // HTML
};

struct CatalogueTerms {
    QString version;
    CatalogueDocument termsOfUse;
    CatalogueDocument privacyPolicy;
    CatalogueDocument cookiePolicy;
};

// The service addresses; "" when the catalogue gives none.
using CatalogueLocations = KRNetworkLocations::Urls;

struct CatalogueSettings {
    QByteArray signingKey; // signs session, redirect and sign-on tokens
    QString audience; // the application the sign-on links are for
    QStringList serviceHosts; // hosts whose pages get a redirect token
    double downloadSeconds = 0; // a download takes at least this long, in steps (0: as fast as it goes)
    // Development and tests: an account's book list takes at least this long
    // to come (0: as fast as it goes).
    double bookListSeconds = 0;
};

// A catalogue folder. Every read throws ReactiveTessalyError 1013 when a file
// is malformed; a missing optional file reads as empty.
class Catalogue {
public:
    explicit Catalogue(QString folder);

    const QString& folder() const { return folder_; }
    bool exists() const;

    CatalogueSettings settings() const;
    std::vector<CatalogueAccount> accounts() const;
    std::vector<CatalogueBook> books() const;
    CatalogueLocations locations() const;
    CatalogueTerms terms() const;

    std::optional<CatalogueAccount> accountById(const QString& userId) const;
    // The first entry of books.json with that identifier.
    std::optional<CatalogueBook> bookById(const QString& bookId) const;
    // Matches the user name or the e-mail address, case-insensitively.
    std::optional<CatalogueAccount> accountByLogin(const QString& login) const;

    // The absolute path of a book's EPUB inside the "cloud" folder, or "" when
    // the file name is unsafe or would leave the folder.
    QString cloudPathForFile(const QString& fileName) const;
    // The sizes of files of the "cloud" folder, in the order given, found as
    // cloudPathForFile finds them: 0 for a missing or refused one.
    std::vector<qint64> cloudFileSizes(const QStringList& fileNames) const;
    // The absolute path of a file given relative to the catalogue folder, or
    // "" when it would leave the folder.
    QString pathInCatalogue(const QString& relative) const;

    // True for a book identifier or file name made only of letters, digits and
    // ".-_ " (no separators, not "." or "..", at most 200 characters).
    static bool isSafeName(const QString& name);

    // Where the catalogue's pages are served (http://127.0.0.1:<port>/):
    // addresses given relative to the folder then point there instead of at
    // the files. Set before the catalogue is shared with other threads.
    void setPageBase(const QUrl& base) { pageBase_ = base; }
    const QUrl& pageBase() const { return pageBase_; }

private:
    // What identifies one state of a file on disk.
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct ParsedFile {
        FileStamp stamp;
        qint64 stampedAtNs = 0; // the clock when the stamp was taken
        std::shared_ptr<const void> value;
    };
    // Parsed files by name; shared by copies of the catalogue.
    struct Cache {
        std::mutex mutex;
        std::map<QString, ParsedFile> files;
    };

    FileStamp stampOf(const QString& fileName) const;
    QJsonObject readObject(const QString& fileName, bool required) const;
    // The file parsed by parse, again only when the file changed since it
    // was last parsed. A malformed file throws each time it is asked for
    // (nothing of it is kept).
    template <class T, class Parse>
    std::shared_ptr<const T> parsed(const QString& fileName, bool required, Parse parse) const;
    std::shared_ptr<const std::vector<CatalogueAccount>> parsedAccounts() const;
    std::shared_ptr<const std::vector<CatalogueBook>> parsedBooks() const;
    QString resolveLocation(const QString& value) const;

    QString folder_;
    QUrl pageBase_;
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

} // namespace engine
