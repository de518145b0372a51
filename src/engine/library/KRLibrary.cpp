/*
 * Keeps the signed-in user's books, merged from the service's list and a scan of the side-load
 * folder, and runs their downloads, removals and searches. Slow work goes to background calls that
 * capture the account's generation; their results change the library only if it is still the same
 * when they return. State is changed first and changed() called last, since that makes the
 * getList() streams build their lists again. Installed versions, activity and the side-load cache
 * share one JSON object per user, read and written back whole at each change. The full-text index
 * is opened on demand and replaced when the user changes.
 */
#include "engine/library/KRLibrary.h"

#include "engine/EngineErrors.h"
#include "engine/books/EpubArchive.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/library/BackgroundIndexer.h"
#include "engine/library/BookTextIndex.h"
#include "engine/library/KRBookSearch.h"
#include "engine/service/ServiceErrors.h"
#include "engine/service/VersionCompare.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRLink.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/SessionContext.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/UserNotificationCenter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

using engine::CallToken;

namespace {

// What the full-text index keeps of the copy it indexed: its size and time.
QString indexStamp(const QString& filePath)
{
    // A copy of 1200 bytes modified at millisecond 5000 gets the stamp "1200:5000". A change of
    // either number makes the stored stamp differ, and the book is indexed again.
    const QFileInfo file(filePath);
    return QString::number(file.size()) + QLatin1Char(':')
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

const QString kActivity = QStringLiteral("activity");
const QString kInstalled = QStringLiteral("installedVersions");

// Guards currentLibrary, which is a weak pointer so that this global does not keep a library alive
// after its owners let it go.
std::mutex currentMutex;
std::weak_ptr<KRLibrary> currentLibrary;

const QString kSideLoadScan = QStringLiteral("sideLoadScan");

// The account's last list from the service, kept in the user's folder so
// that the library lists its books when the service cannot be reached.
const QString kKnownList = QStringLiteral("KnownBooks.json");

QJsonObject collectionToJson(const engine::CatalogueCollection& c)
{
    QJsonArray children;
    for (const auto& child : c.children)
        children.append(collectionToJson(child));
    return QJsonObject { { QStringLiteral("name"), c.name },
        { QStringLiteral("books"), QJsonArray::fromStringList(c.bookIds) },
        { QStringLiteral("children"), children } };
}

engine::CatalogueCollection collectionFromJson(const QJsonObject& o)
{
    engine::CatalogueCollection c;
    c.name = o.value(QStringLiteral("name")).toString();
    for (const QJsonValue& id : o.value(QStringLiteral("books")).toArray())
        c.bookIds.append(id.toString());
    for (const QJsonValue& child : o.value(QStringLiteral("children")).toArray())
        c.children.push_back(collectionFromJson(child.toObject()));
    return c;
}

void saveKnownList(const QString& folder, const std::vector<engine::ServiceBook>& books,
    const std::vector<engine::CatalogueCollection>& collections)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, so a book's size
    // comes back unchanged. The keys written here are the ones loadKnownList() reads.
    QJsonArray list;
    for (const auto& b : books)
        list.append(QJsonObject { { QStringLiteral("id"), b.id }, { QStringLiteral("version"), b.version },
            { QStringLiteral("title"), b.title }, { QStringLiteral("author"), b.author },
            { QStringLiteral("publisher"), b.publisher }, { QStringLiteral("date"), b.publicationDate },
            { QStringLiteral("size"), static_cast<double>(b.size) }, { QStringLiteral("pdf"), b.pdf } });
    QJsonArray groups;
    for (const auto& c : collections)
        groups.append(collectionToJson(c));
    // QSaveFile writes to a temporary file and replaces the old list only at commit(). A write
    // that fails part way therefore leaves the previous list readable.
    QSaveFile file(QDir(folder).filePath(kKnownList));
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_WARN("the book list cannot be kept on the device: {}", file.errorString());
        return;
    }
    file.write(QJsonDocument(
        QJsonObject { { QStringLiteral("books"), list }, { QStringLiteral("collections"), groups } })
                   .toJson(QJsonDocument::Compact));
    if (!file.commit())
        LOG_WARN("the book list cannot be kept on the device: {}", file.errorString());
}

// Where the service's cover of a book is kept: named by a digest of the
// identifier, which comes from the service and is no path.
QString keptCoverPath(const QString& userFolder, const QString& identifier)
{
    const QByteArray digest
        = QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(userFolder).filePath(QStringLiteral("Covers/") + QString::fromLatin1(digest));
}

// Keeps the service's answer: its cover, or none (a cover gone from the
// service goes from the device too).
void keepCover(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        QFile::remove(path);
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    // The tests run in order, so commit() is reached only after every byte was written. Otherwise
    // the temporary file is dropped and the cover kept earlier stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        LOG_WARN("a book's cover cannot be kept on the device: {}", file.errorString());
}

bool loadKnownList(const QString& folder, std::vector<engine::ServiceBook>& books,
    std::vector<engine::CatalogueCollection>& collections)
{
    // Each return of false comes before anything is appended, so the caller's vectors are then
    // unchanged. A missing file is no error and is not logged: it is the normal state before the
    // first refresh.
    if (folder.isEmpty())
        return false;
    QFile file(QDir(folder).filePath(kKnownList));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        LOG_WARN("the book list kept on the device is unreadable: {}", error.errorString());
        return false;
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("books")).toArray()) {
        const QJsonObject o = v.toObject();
        engine::ServiceBook b;
        b.id = o.value(QStringLiteral("id")).toString();
        // The identifier is the key of the book objects and of the device copies, so an entry
        // without one is skipped while the rest of the list is still used.
        if (b.id.isEmpty())
            continue;
        b.version = o.value(QStringLiteral("version")).toString();
        b.title = o.value(QStringLiteral("title")).toString();
        b.author = o.value(QStringLiteral("author")).toString();
        b.publisher = o.value(QStringLiteral("publisher")).toString();
        b.publicationDate = o.value(QStringLiteral("date")).toString();
        b.size = static_cast<qint64>(o.value(QStringLiteral("size")).toDouble());
        b.pdf = o.value(QStringLiteral("pdf")).toBool();
        books.push_back(std::move(b));
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("collections")).toArray())
        collections.push_back(collectionFromJson(v.toObject()));
    return true;
}

// Whether a finished download is the whole book: the size the service
// declared (when it declared one) and a container that opens. Worker thread.
QString downloadFault(const QString& path, qint64 declaredSize, bool pdf)
{
    // An empty answer means that no fault was found; any other text is the message for the user.
    // The cheap tests of existence and size come before the file is opened.
    const QFileInfo file(path);
    if (!file.isFile())
        return QStringLiteral("The downloaded book is missing.");
    if (declaredSize > 0 && file.size() != declaredSize)
        return QStringLiteral("The download was cut short (%1 of %2 bytes).")
            .arg(file.size())
            .arg(declaredSize);
    if (pdf) {
        // A PDF begins with its header and ends with its trailer's marker.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(5) != "%PDF-")
            return QStringLiteral("The downloaded PDF has no header.");
        // The marker is looked for in the last 1024 bytes only, or in the whole file when it is
        // shorter: a file of 5000 bytes is read from offset 3976, one of 300 bytes from 0.
        const qint64 tail = std::min<qint64>(f.size(), 1024);
        if (!f.seek(f.size() - tail) || !f.read(tail).contains("%%EOF"))
            return QStringLiteral("The downloaded PDF has no end.");
        return {};
    }
    QString error;
    // The opened archive is dropped at once; only whether it opens, and the error text if not,
    // matters here.
    if (!engine::EpubArchive::open(path, engine::ArchiveLimits {}, &error))
        return QStringLiteral("The downloaded container cannot be read: %1").arg(error);
    return {};
}

struct ScannedBook {
    QString fileName;
    KRBookInfo info;
};

struct SideLoadScan {
    std::vector<ScannedBook> books;
    QJsonObject cache; // file name -> what the last scan found, for unchanged files
};

QJsonObject cacheEntry(const QFileInfo& file)
{
    // Size and time are stored as doubles, the form they have when the cache is read back from
    // JSON. A fresh entry can therefore be compared directly with a stored one.
    QJsonObject entry;
    entry.insert(QStringLiteral("size"), static_cast<double>(file.size()));
    entry.insert(QStringLiteral("modified"), static_cast<double>(file.lastModified().toMSecsSinceEpoch()));
    return entry;
}

bool isUnchanged(const QJsonObject& entry, const QFileInfo& file)
{
    // A file the last scan did not see has an empty entry, which counts as changed, so the file is
    // read.
    const QJsonObject stamp = cacheEntry(file);
    return !entry.isEmpty() && entry.value(QStringLiteral("size")) == stamp.value(QStringLiteral("size"))
        && entry.value(QStringLiteral("modified")) == stamp.value(QStringLiteral("modified"));
}

QJsonObject infoToJson(const KRBookInfo& info)
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), info.title);
    o.insert(QStringLiteral("authors"), QJsonArray::fromStringList(info.authors));
    o.insert(QStringLiteral("isbn"), info.isbn);
    o.insert(QStringLiteral("publisher"), info.publisher);
    o.insert(QStringLiteral("date"), info.publicationDate);
    o.insert(QStringLiteral("language"), info.language);
    return o;
}

KRBookInfo infoFromJson(const QJsonObject& o)
{
    KRBookInfo info;
    info.title = o.value(QStringLiteral("title")).toString();
    for (const QJsonValue& author : o.value(QStringLiteral("authors")).toArray())
        info.authors.append(author.toString());
    info.isbn = o.value(QStringLiteral("isbn")).toString();
    info.publisher = o.value(QStringLiteral("publisher")).toString();
    info.publicationDate = o.value(QStringLiteral("date")).toString();
    info.language = o.value(QStringLiteral("language")).toString();
    return info;
}

// Reads the metadata of the side-loaded books; files unchanged since the
// last scan (same size and time) are taken from its cache, read or refused.
SideLoadScan scanFolder(const QString& folder, const QJsonObject& previous, const CallToken& token)
{
    // The cache is built anew and holds only the files met in this scan, so entries of files that
    // left the folder disappear by themselves.
    SideLoadScan scan;
    if (folder.isEmpty())
        return scan;
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        if (token.isCancelled())
            break;
        if (!name.endsWith(QStringLiteral(".epub"), Qt::CaseInsensitive))
            continue;
        const QFileInfo file(dir.filePath(name));
        QJsonObject entry = previous.value(name).toObject();
        if (!isUnchanged(entry, file)) {
            // The fresh entry drops everything known of the old content, including "refused" and
            // "reported". A file that was refused and has been replaced is read again, and
            // reported again if it is still not a book.
            entry = cacheEntry(file);
            try {
                const KRBookInfo info
                    = KRBook::infoFromFile(file.filePath(), engine::sideLoadedIdentifier(name), true);
                entry.insert(QStringLiteral("book"), infoToJson(info));
            } catch (const std::exception& e) {
                // The refusal is recorded next to the file's size and time, so an unreadable file
                // is not opened again at each scan, only once it changes.
                LOG_WARN("side-loaded file {} is not a readable book: {}", name, e.what());
                entry.insert(QStringLiteral("refused"), QString::fromUtf8(e.what()));
            }
        }
        if (entry.contains(QStringLiteral("book"))) {
            // A book read just now also goes through its JSON form, so cached and new books carry
            // the same fields. The identifier, the path and the side-loaded mark are not in the
            // cache and are set again from the file at hand.
            KRBookInfo info = infoFromJson(entry.value(QStringLiteral("book")).toObject());
            info.identifier = engine::sideLoadedIdentifier(name);
            info.filePath = file.filePath();
            info.sideLoaded = true;
            scan.books.push_back({ name, std::move(info) });
        }
        scan.cache.insert(name, entry);
    }
    return scan;
}

} // namespace

namespace engine {

QString sideLoadedIdentifier(const QString& fileName)
{
    // The identifier depends on the file's name alone: the first 16 hex digits (64 bits) of its
    // digest. Replacing a file's content keeps the identifier; renaming the file gives another
    // one, and what is stored under the old one no longer applies to it.
    const QByteArray digest = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("sideload-") + QString::fromLatin1(digest.left(16));
}

} // namespace engine

KRLibrary::KRLibrary(std::shared_ptr<engine::SessionContext> context)
    : context_(std::move(context))
{
}

std::shared_ptr<KRLibrary> KRLibrary::current()
{
    std::lock_guard lock(currentMutex);
    return currentLibrary.lock();
}

void KRLibrary::accountChanged()
{
    {
        // The library becomes the current one here, not in its constructor: weak_from_this() needs
        // a shared_ptr that owns the object already. Until the first call, current() does not
        // return this library.
        std::lock_guard lock(currentMutex);
        currentLibrary = weak_from_this();
    }
    serviceBooks_.clear();
    bookObjects_.clear();
    collections_.clear();
    activity_.clear();
    lastActivity_.clear();
    valid_ = false;
    // The stored activity and the last known list are loaded before changed() is called, so the
    // streams can show the user's books without waiting for the service. The folder scan runs in
    // the background and calls changed() itself when it is done.
    if (context_->isSignedIn()) {
        removeUnfinishedDownloads();
        loadActivity();
        std::vector<engine::ServiceBook> known;
        std::vector<engine::CatalogueCollection> knownCollections;
        if (loadKnownList(context_->files().userFolder(context_->anonymousId()), known, knownCollections)) {
            LOG_INFO("{} books of the last list from the service", known.size());
            applyServiceBooks(known);
            applyCollections(knownCollections);
        }
        scanForSideLoadedBooks();
    } else {
        sideLoaded_.clear();
    }
    changed();
}

void KRLibrary::removeUnfinishedDownloads()
{
    // A download that a crash or a kill interrupted left its partial copy;
    // none of this user's downloads runs before the library is made.
    const QString folder = context_->files().booksFolder(context_->anonymousId());
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden)) {
        if (QFile::remove(dir.filePath(name)))
            LOG_INFO("removed the unfinished download {}", name);
        else
            LOG_WARN("the unfinished download {} could not be removed", name);
    }
}

void KRLibrary::changed()
{
    // The number only signals a change; getList() ignores its value and reads the library's state.
    // Call this after the state is complete, or the lists are built from half of it.
    changes_.accept(++version_);
}

void KRLibrary::indexInBackground(const std::vector<std::shared_ptr<KRBook>>& books)
{
    // Stamp and content are passed as functions holding the book, so they are worked out when the
    // indexer asks for them and describe the copy as it is then.
    std::vector<engine::BackgroundIndexer::Book> work;
    for (const auto& book : books)
        if (book && book->isOnDevice())
            work.push_back({ book->getIdentifier(), [book] { return indexStamp(book->filePath()); },
                [book] { return book->content(); } });
    if (work.empty())
        return;
    // textIndex() locks indexMutex_ itself, so it has to be called before the lock below is taken.
    auto index = textIndex();
    std::shared_ptr<engine::BackgroundIndexer> indexer;
    {
        std::lock_guard lock(indexMutex_);
        // Between the two locks another user's index may have taken the place of this one. The
        // work is then dropped, because these books belong to the earlier index.
        if (!index || index != textIndex_)
            return;
        // An indexer serves one index for its whole life. It is made again when the index is
        // another one and kept otherwise, so that new work joins what is already queued.
        if (!indexer_ || indexer_->index() != index)
            indexer_ = std::make_shared<engine::BackgroundIndexer>(index);
        indexer = indexer_;
    }
    indexer->add(work);
}

bool KRLibrary::isIndexing()
{
    std::lock_guard lock(indexMutex_);
    return indexer_ && !indexer_->isIdle();
}

void KRLibrary::loadActivity()
{
    // Times are stored as milliseconds since the epoch in UTC. Entries are added to activity_
    // without clearing it, so accountChanged() empties the map first.
    const QJsonObject activity = context_->loadUser().value(kActivity).toObject();
    for (auto it = activity.begin(); it != activity.end(); ++it)
        activity_[it.key()]
            = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(it.value().toDouble()), Qt::UTC);
}

QString KRLibrary::devicePath(const QString& identifier) const
{
    // An empty path means that the book cannot have a copy here, because there is no books folder
    // or the identifier is refused as a file name. Callers must test for it: a download then fails
    // with a storage error, and a removal does nothing.
    const QString folder = context_->files().booksFolder(context_->anonymousId());
    if (folder.isEmpty() || !engine::Catalogue::isSafeName(identifier))
        return {};
    return QDir(folder).filePath(identifier + QStringLiteral(".epub"));
}

QString KRLibrary::installedVersion(const QString& identifier) const
{
    return context_->loadUser().value(kInstalled).toObject().value(identifier).toString();
}

void KRLibrary::setInstalledVersion(const QString& identifier, const QString& version)
{
    // A null version removes the entry, while any other version, an empty one included, is stored.
    // The user's object is loaded anew so that the other keys in it are written back as they are.
    QJsonObject user = context_->loadUser();
    QJsonObject installed = user.value(kInstalled).toObject();
    if (version.isNull())
        installed.remove(identifier);
    else
        installed[identifier] = version;
    user[kInstalled] = installed;
    context_->saveUser(user);
}

void KRLibrary::applyServiceBooks(const std::vector<engine::ServiceBook>& books)
{
    // After a download or a removal this is called with serviceBooks_ itself, to rebuild the
    // objects from the same list. The assignment is then one to itself and leaves the list as it
    // was.
    serviceBooks_ = books;
    // The device copies: one look at the books folder rather than one per
    // book, and the user's file read once, only when a book is on the device.
    const QString folder = context_->files().booksFolder(context_->anonymousId());
    const QDir dir(folder);
    // An empty folder name must not be listed, since a QDir with an empty path stands for the
    // working directory. The set then stays empty and no book counts as on the device.
    QSet<QString> copies;
    if (!folder.isEmpty())
        for (const QString& name : dir.entryList({ QStringLiteral("*.epub") }, QDir::Files | QDir::Hidden))
            copies.insert(name);
    std::optional<QJsonObject> installed;
    std::map<QString, std::shared_ptr<KRBook>> objects;
    for (const auto& b : books) {
        KRBookInfo info;
        info.identifier = b.id;
        info.title = b.title;
        if (!b.author.isEmpty())
            info.authors = QStringList { b.author };
        info.isbn = b.id;
        info.publisher = b.publisher;
        info.publicationDate = b.publicationDate;
        const QString fileName = b.id + QStringLiteral(".epub");
        const bool named = !folder.isEmpty() && engine::Catalogue::isSafeName(b.id);
        const bool onDevice = named && copies.contains(fileName);
        if (onDevice && !installed)
            installed = context_->loadUser().value(kInstalled).toObject();
        const QString version = onDevice ? installed->value(b.id).toString() : QString();
        // A book on the device shows the version of its copy. With 1.0 installed and 1.2 on the
        // service it shows 1.0 until the new copy is in place; a copy with no recorded version
        // shows the service's.
        info.version = onDevice && !version.isEmpty() ? version : b.version;
        // The path is filled in even when there is no copy yet, since it tells where the copy
        // belongs. It stays empty only for a book that cannot be stored.
        info.filePath = named ? dir.filePath(fileName) : QString();
        info.sideLoaded = false;
        info.pdf = b.pdf;
        // Keep the object while its facts are unchanged, so callers can
        // compare books by object.
        std::shared_ptr<KRBook> book;
        // The identifier is the key and the ISBN is taken from it, so neither needs comparing. Any
        // new field of KRBookInfo that can change has to be added here, or a kept object goes on
        // showing its old value.
        if (const auto it = bookObjects_.find(b.id); it != bookObjects_.end()) {
            const KRBookInfo& old = it->second->info();
            if (old.title == info.title && old.authors == info.authors && old.version == info.version
                && old.publisher == info.publisher && old.publicationDate == info.publicationDate
                && old.filePath == info.filePath && old.pdf == info.pdf)
                book = it->second;
        }
        if (!book)
            book = std::make_shared<KRBook>(std::move(info));
        // These are set on kept objects as well as on new ones, so that every book uses the stores
        // the context has now.
        book->setUserData(context_->highlightStore());
        book->setPrintPages(context_->printPageServer());
        book->setOpenedHandler(openedHandler());
        objects[b.id] = std::move(book);
    }
    // The map is replaced as a whole, so books no longer on the service's list leave it. An object
    // lives on while a caller still holds it.
    bookObjects_ = std::move(objects);
}

namespace {

std::shared_ptr<KRCategory> toCategory(const engine::CatalogueCollection& c)
{
    // Children are converted first, because a category receives its subcategories in its
    // constructor. That constructor also marks it as the engine's own, which listFor() takes into
    // account.
    std::vector<std::shared_ptr<KRCategory>> children;
    for (const auto& child : c.children)
        children.push_back(toCategory(child));
    return std::make_shared<KRCategory>(c.name, c.bookIds, std::move(children));
}

} // namespace

void KRLibrary::applyCollections(const std::vector<engine::CatalogueCollection>& collections)
{
    collections_.clear();
    for (const auto& c : collections)
        collections_.push_back(toCategory(c));
}

std::vector<std::shared_ptr<KRBook>> KRLibrary::allBooks() const
{
    // The service's books come first, in the order of its list, because bookObjects_ is sorted by
    // identifier and has lost that order. The side-loaded books follow.
    std::vector<std::shared_ptr<KRBook>> out;
    for (const auto& b : serviceBooks_)
        if (auto it = bookObjects_.find(b.id); it != bookObjects_.end())
            out.push_back(it->second);
    for (const auto& s : sideLoaded_)
        out.push_back(s.book);
    return out;
}

std::vector<std::shared_ptr<KRBook>> KRLibrary::listFor(
    const std::shared_ptr<KRCategory>& category, std::int32_t filter, std::int32_t sortBy) const
{
    (void)filter; // every filter value lists all books
    std::vector<std::shared_ptr<KRBook>> books = allBooks();
    if (category) {
        const QStringList ids = category->bookIdentifiers();
        // An engine category without books filters out everything, so an empty collection is shown
        // empty. A category of the application without identifiers skips the filter and shows all
        // books.
        if (category->isEngineCategory() || !ids.isEmpty()) {
            const QSet<QString> wanted(ids.cbegin(), ids.cend());
            std::erase_if(books,
                [&](const std::shared_ptr<KRBook>& b) { return !wanted.contains(b->info().identifier); });
        }
    }
    // 1 sorts by title and 2 by latest activity, then title. Any other value keeps the order of
    // allBooks().
    if (sortBy != 1 && sortBy != 2)
        return books;
    // The keys are worked out once per book, not at every comparison: the
    // folded title, the identifier and the last activity.
    struct Keyed {
        QString title;
        // Points into the book's own info. The books vector holds the books until the sort is
        // over, so the pointer stays valid while it is compared.
        const QString* identifier;
        bool active;
        qint64 activity;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(books.size());
    for (std::size_t i = 0; i < books.size(); ++i) {
        const KRBookInfo& info = books[i]->info();
        // Books start as not active and only sort order 2 changes that, so for order 1 the two
        // activity rules of the comparison never decide.
        Keyed k { info.title.toCaseFolded(), &info.identifier, false, 0, i };
        if (sortBy == 2)
            if (const auto it = activity_.find(info.identifier); it != activity_.end()) {
                k.active = true;
                // A recorded but invalid time gets the lowest value: the book comes after those
                // with a real time, yet before the books with no activity.
                k.activity = it->second.isValid() ? it->second.toMSecsSinceEpoch()
                                                  : std::numeric_limits<qint64>::min();
            }
        keyed.push_back(std::move(k));
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // With activity at 2000 for A, at 1000 for B and none for C, the order is A, B, C. Books
        // without activity are ordered among themselves by title, then by identifier.
        if (a.active != b.active)
            return a.active;
        if (a.active && a.activity != b.activity)
            return a.activity > b.activity;
        if (const int c = QString::compare(a.title, b.title, Qt::CaseSensitive); c != 0)
            return c < 0;
        if (const int c = QString::compare(*a.identifier, *b.identifier); c != 0)
            return c < 0;
        // std::sort is not stable, so the original position settles full ties. Without it, equal
        // books could change places from one list to the next.
        return a.index < b.index;
    });
    std::vector<std::shared_ptr<KRBook>> sorted;
    sorted.reserve(books.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(books[k.index]));
    return sorted;
}

rx::Observable<std::vector<std::shared_ptr<KRBook>>> KRLibrary::getList(
    std::shared_ptr<KRCategory> category, std::int32_t filter, std::int32_t sortBy)
{
    // The stream holds the library weakly, so a subscriber left over does not keep it alive. Once
    // the library is gone, a change that still arrives gives an empty list.
    std::weak_ptr<KRLibrary> weak = weak_from_this();
    return changes_.asObservable().map([weak, category, filter, sortBy](std::uint64_t) {
        auto self = weak.lock();
        return self ? self->listFor(category, filter, sortBy) : std::vector<std::shared_ptr<KRBook>> {};
    });
}

rx::Observable<float> KRLibrary::refresh()
{
    struct Fetched {
        std::vector<engine::ServiceBook> books;
        std::vector<engine::CatalogueCollection> collections;
        std::optional<engine::CatalogueLocations> locations;
    };
    auto self = shared_from_this();
    // With nobody signed in there is nothing to fetch, so the library counts as valid at once,
    // although the caller gets an error.
    if (!context_->isSignedIn()) {
        valid_ = true;
        return rx::error<float>(rx::Error(
            ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in."))));
    }
    // Token, folder and generation are read together when refresh() is called, not when it is
    // subscribed to. They belong to one account, whatever happens to the session meanwhile.
    const QString token = context_->token();
    const auto generation = context_->generation();
    auto service = context_->service();
    const QString folder = context_->files().userFolder(context_->anonymousId());
    return rx::create<float>([self, token, generation, service, folder](const rx::Observer<float>& observer) {
        observer.onNext(0.0f);
        auto call = engine::runInBackground<Fetched>(
            [service, token, folder](const CallToken&) {
                Fetched f;
                // Books and collections are both required: if either call throws, nothing is saved
                // or applied. The locations are optional, and without them the ones already set
                // stay in use.
                f.books = service->books(token);
                f.collections = service->collections(token);
                try {
                    f.locations = service->locations(token);
                } catch (const std::exception&) {
                }
                // The folder was chosen together with the token, so the list is kept for the user
                // it was fetched for, even if another account has signed in since.
                saveKnownList(folder, f.books, f.collections);
                return f;
            },
            [self, observer, generation](Fetched f) {
                // The account changed while the list was fetched. The stream ends without the
                // final 1.0, and the other account's library is left alone.
                if (self->context_->generation() != generation) {
                    observer.onCompleted();
                    return;
                }
                // Books, collections, valid_ and locations are all set before changed() and the
                // notification, so whoever reacts to these finds the new state complete.
                self->applyServiceBooks(f.books);
                self->applyCollections(f.collections);
                self->valid_ = true;
                if (f.locations)
                    self->context_->setLocations(engine::toNetworkLocations(*f.locations));
                self->changed();
                self->context_->post(UserBookListUpdatedNotification);
                observer.onNext(1.0f);
                observer.onCompleted();
            },
            [self, observer, generation](std::exception_ptr failure) {
                // A failed refresh also makes the library valid, with the books it had before, but
                // only for the account that asked.
                if (self->context_->generation() == generation)
                    self->valid_ = true;
                observer.onError(rx::Error(failure));
            });
        return rx::Disposable([call] { call->cancel(); });
    });
}

rx::Observable<QString> KRLibrary::observeBookActivity() const
{
    return activitySubject_.asObservable();
}

void KRLibrary::recordBookActivity(const QString& identifier)
{
    if (identifier.isEmpty() || !context_->isSignedIn())
        return;
    // The same moment goes to memory and to the user's file, so the order by activity is the same
    // after a restart.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    activity_[identifier] = now;
    QJsonObject user = context_->loadUser();
    QJsonObject activity = user.value(kActivity).toObject();
    activity[identifier] = static_cast<double>(now.toMSecsSinceEpoch());
    user[kActivity] = activity;
    context_->saveUser(user);
    // The lists are renewed at every opening, as the order by activity may change. The subject
    // below speaks only when the book differs from the last one: opening A, A, B sends A and B.
    changed();
    if (identifier != lastActivity_) {
        lastActivity_ = identifier;
        activitySubject_.onNext(identifier);
    }
}

rx::Observable<std::vector<std::shared_ptr<KRCategory>>> KRLibrary::collections()
{
    using Result = std::vector<std::shared_ptr<KRCategory>>;
    if (!context_->isSignedIn())
        return rx::just(Result {});
    auto self = shared_from_this();
    const QString token = context_->token();
    const auto generation = context_->generation();
    // If the account changed, the fetched list is not applied and the answer is what the library
    // holds now. A failing service is no error to the caller either: the last known collections
    // are returned.
    return engine::backgroundStream<Result, std::vector<engine::CatalogueCollection>>(
        [service = context_->service(), token](const CallToken&) { return service->collections(token); },
        [self, generation](std::vector<engine::CatalogueCollection> fetched, const rx::Observer<Result>& o) {
            if (self->context_->generation() == generation)
                self->applyCollections(fetched);
            o.onNext(self->collections_);
            o.onCompleted();
        })
        .catchError([self](const rx::Error&) { return rx::just(self->collections_); });
}

std::int32_t KRLibrary::getBookCount() const
{
    return static_cast<std::int32_t>(allBooks().size());
}

QString KRLibrary::getBookIdForPath(const QString& fileName) const
{
    // Only the bare file name is compared, because the scan stores names without their folder; a
    // full path finds nothing. Books from the service are not looked up here.
    for (const auto& s : sideLoaded_)
        if (s.fileName == fileName)
            return s.book->getIdentifier();
    return {};
}

std::shared_ptr<KRBook> KRLibrary::getBook(const QString& identifier) const
{
    if (auto it = bookObjects_.find(identifier); it != bookObjects_.end())
        return it->second;
    for (const auto& s : sideLoaded_)
        if (s.book->getIdentifier() == identifier)
            return s.book;
    return nullptr;
}

void KRLibrary::scanForSideLoadedBooks()
{
    const auto& app = context_->config()->appConfig();
    // Without a configured folder the scan comes back empty, and applying it removes any
    // side-loaded books still listed.
    const QString folder = app ? app->sideLoadFolderPath() : QString();
    auto self = shared_from_this();
    const auto generation = context_->generation();
    const QJsonObject previous = context_->loadUser().value(kSideLoadScan).toObject();
    // Only the latest of overlapping scans is applied.
    const std::uint64_t serial = ++sideLoadScanSerial_;
    engine::runInBackground<SideLoadScan>(
        [folder, previous](const CallToken& token) { return scanFolder(folder, previous, token); },
        [self, generation, serial](SideLoadScan scan) {
            if (self->context_->generation() != generation || !self->context_->isSignedIn()
                || serial != self->sideLoadScanSerial_)
                return;
            // Tell the user once about each file that is not a book; the
            // cache remembers it until the file changes.
            for (auto it = scan.cache.begin(); it != scan.cache.end(); ++it) {
                QJsonObject entry = it.value().toObject();
                if (!entry.contains(QStringLiteral("refused"))
                    || entry.value(QStringLiteral("reported")).toBool())
                    continue;
                platform::UserNotificationCenter::defaultCenter().deliver(
                    { platform::localized("Book not added"),
                        platform::localizedFormat(
                            "%@ in the side-load folder cannot be read as a book and is not in the library.",
                            it.key()),
                        QString() });
                // The mark is put in the cache that is saved below. A refused file already marked
                // is passed over at later scans, until a change of the file gives it a fresh
                // entry.
                entry.insert(QStringLiteral("reported"), true);
                it.value() = entry;
            }
            // The user's object is read again rather than kept from the start of the scan.
            // Activity or versions saved while the scan ran would otherwise be overwritten.
            QJsonObject user = self->context_->loadUser();
            user.insert(kSideLoadScan, scan.cache);
            self->context_->saveUser(user);
            // The list is replaced whole and every book gets a new object, even for an unchanged
            // file. Compare side-loaded books by identifier, not by object, across scans.
            self->sideLoaded_.clear();
            for (auto& s : scan.books) {
                auto book = std::make_shared<KRBook>(std::move(s.info));
                book->setUserData(self->context_->highlightStore());
                book->setPrintPages(self->context_->printPageServer());
                book->setOpenedHandler(self->openedHandler());
                self->sideLoaded_.push_back({ s.fileName, book });
            }
            self->changed();
            self->context_->post(UserBookListUpdatedNotification);
        },
        [](std::exception_ptr) {});
}

rx::Observable<std::pair<float, bool>> KRLibrary::download(const std::shared_ptr<KRBook>& book)
{
    using Progress = std::pair<float, bool>;
    // No book completes without a value, and a side-loaded book is finished at once, since its
    // file is already on the device. Both answers come before the test for a signed-in user, so
    // they need no account.
    if (!book || book->getIdentifier().isEmpty())
        return rx::empty<Progress>();
    if (book->isSideLoaded())
        return rx::just(Progress { 1.0f, true });
    if (!context_->isSignedIn())
        return rx::error<Progress>(rx::Error(
            ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in."))));
    auto self = shared_from_this();
    const QString id = book->getIdentifier();
    const QString token = context_->token();
    const QString destination = devicePath(id);
    const auto generation = context_->generation();
    auto service = context_->service();
    QString serviceVersion;
    qint64 declaredSize = 0;
    bool pdf = false;
    // The declared facts are those of the list at the time of the call. For a book no longer on it
    // the size stays 0 and pdf false, so the size is not checked and the file is tested as an EPUB
    // container.
    for (const auto& b : serviceBooks_)
        if (b.id == id) {
            serviceVersion = b.version;
            declaredSize = b.size;
            pdf = b.pdf;
        }

    return rx::create<Progress>([=](const rx::Observer<Progress>& observer) {
        // Shared by the task's callbacks and the disposer, which may run on different threads. The
        // flag can be read without the lock; the task pointer needs the mutex.
        struct State {
            std::atomic<bool> cancelled { false };
            std::shared_ptr<engine::DownloadTask> task;
            std::mutex mutex;
        };
        auto state = std::make_shared<State>();
        auto prepare = engine::runInBackground<std::shared_ptr<engine::DownloadTask>>(
            [service, token, id, destination](const CallToken&) {
                // Thrown in the background call rather than tested earlier, so that the caller
                // receives it through the stream like any other failure of the download.
                if (destination.isEmpty())
                    throw ReactiveTessalyError(ReactiveTessalyError::StorageFailure,
                        QStringLiteral("The book cannot be stored on this device."));
                return service->download(token, id, destination);
            },
            [=](std::shared_ptr<engine::DownloadTask> task) {
                {
                    std::lock_guard lock(state->mutex);
                    state->task = task;
                }
                engine::DownloadTask::Callbacks callbacks;
                // The flag is read inside the block on the main thread, not when the progress
                // arrives. A step already queued when the subscriber leaves is therefore not
                // delivered.
                callbacks.progress = [state, observer](double p) {
                    platform::mainAsync([state, observer, p] {
                        if (!state->cancelled.load())
                            observer.onNext(Progress { static_cast<float>(p), false });
                    });
                };
                // Gives the task the check of the finished file: an empty string accepts it, and
                // any other text is the fault found.
                callbacks.verify = [declaredSize, pdf](const QString& path) {
                    return downloadFault(path, declaredSize, pdf);
                };
                callbacks.finished = [=] {
                    platform::mainAsync([=] {
                        // Installed, even when the download was disposed of
                        // meanwhile: the copy in place is the new one.
                        if (self->context_->generation() == generation) {
                            // The version is the one listed when the download began. A null one is
                            // replaced before it is stored, because setInstalledVersion() takes
                            // null as the order to remove the entry.
                            self->setInstalledVersion(
                                id, serviceVersion.isNull() ? QStringLiteral("") : serviceVersion);
                            // Must follow the recording of the version, as it reads the installed
                            // versions and lists the folder again. After it the book's object
                            // shows the new version, and changed() passes that on.
                            self->applyServiceBooks(self->serviceBooks_);
                            self->changed();
                        }
                        if (state->cancelled.load())
                            return;
                        LOG_INFO("book {} installed", id);
                        // The notification goes out before the last value, so its listeners hear
                        // of the new copy before the subscriber sees the download as finished.
                        self->context_->post(AssetWasInstalledNotification, id);
                        observer.onNext(Progress { 1.0f, true });
                        observer.onCompleted();
                    });
                };
                callbacks.failed = [state, observer, id](int code, QString message) {
                    platform::mainAsync([state, observer, id, code, message] {
                        if (state->cancelled.load())
                            return;
                        LOG_ERROR("download of book {} failed: {} {}", id, code, message);
                        observer.onError(rx::Error(ReactiveTessalyError(code, message)));
                    });
                };
                task->start(std::move(callbacks));
            },
            [observer, id](std::exception_ptr failure) {
                // Rethrown only to log the code and message of the engine's own error type. The
                // observer receives the original exception, whatever its type.
                try {
                    std::rethrow_exception(failure);
                } catch (const ReactiveTessalyError& e) {
                    LOG_ERROR("download of book {} failed: {} {}", id, e.code(), e.message());
                } catch (...) {
                }
                observer.onError(rx::Error(failure));
            });
        return rx::Disposable([state, prepare] {
            // The flag is set first, so callbacks already on their way find it. Then the
            // preparation is cancelled, and the transfer too if its task exists by now.
            state->cancelled.store(true);
            prepare->cancel();
            std::lock_guard lock(state->mutex);
            if (state->task)
                state->task->cancel();
        });
    });
}

rx::Observable<KRBookVersionRecord> KRLibrary::versionCheck(const std::shared_ptr<KRBook>& book)
{
    if (!book || book->getIdentifier().isEmpty() || book->isSideLoaded())
        return rx::just(KRBookVersionRecord {});
    if (!context_->isSignedIn())
        return rx::error<KRBookVersionRecord>(rx::Error(
            ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in."))));
    const QString id = book->getIdentifier();
    // Whether a copy exists and which version it has are read before the background call, so the
    // worker needs only the service's answer.
    const bool onDevice = book->isOnDevice();
    const QString local = installedVersion(id);
    const QString token = context_->token();
    return engine::backgroundStream<KRBookVersionRecord, QString>(
        [service = context_->service(), token, id](
            const CallToken&) { return service->bookVersion(token, id); },
        [onDevice, local](QString remote, const rx::Observer<KRBookVersionRecord>& o) {
            // A new version is reported only for a book with a copy here: with 1.0 installed and
            // 1.2 on the service it is true, and without a copy false, whatever the service
            // answers.
            o.onNext(KRBookVersionRecord { onDevice && engine::compareVersions(remote, local) > 0 });
            o.onCompleted();
        });
}

void KRLibrary::deleteFromDevice(const std::shared_ptr<KRBook>& book)
{
    if (!book || book->getIdentifier().isEmpty() || book->isSideLoaded())
        return;
    const QString id = book->getIdentifier();
    const QString path = devicePath(id);
    if (path.isEmpty())
        return;
    // Sent while the file still exists, so listeners can let go of the book before its copy is
    // removed.
    context_->post(AssetWillBeRemovedNotification, id);
    QFile::remove(path);
    if (auto index = textIndex())
        index->remove(id);
    setInstalledVersion(id, QString());
    // Has to come after the file and the version entry are gone, since it reads both again. The
    // object then shows the service's version instead of the removed copy's.
    applyServiceBooks(serviceBooks_);
    changed();
}

std::shared_ptr<engine::BookTextIndex> KRLibrary::textIndex()
{
    std::lock_guard lock(indexMutex_);
    const QString user = context_->anonymousId();
    if (textIndex_ && textIndexUser_ == user)
        return textIndex_;
    // Another user's index, or none yet, ends up here. The indexer goes with it because it is
    // bound to that index; a search still holding the old index keeps it open until it ends.
    textIndex_.reset();
    indexer_.reset();
    // Recorded before the index is opened. If opening fails, textIndex_ stays null, so the next
    // call does not return early but tries again.
    textIndexUser_ = user;
    const QString folder = context_->files().userFolder(user);
    if (folder.isEmpty())
        return nullptr;
    try {
        textIndex_ = std::make_shared<engine::BookTextIndex>(
            QDir(folder).filePath(QStringLiteral("BookText.sqlite")));
    } catch (const std::exception& e) {
        LOG_ERROR("the full-text index cannot be opened: {}", e.what());
    }
    return textIndex_;
}

rx::Observable<std::vector<std::shared_ptr<KRBookSearchResults>>> KRLibrary::search(
    const QString& query, const std::vector<std::shared_ptr<KRBook>>& books)
{
    using Results = std::vector<std::shared_ptr<KRBookSearchResults>>;
    Results results;
    // The terms are only carried along in the results; the matching below uses the query itself. A
    // query of punctuation alone has no terms but can still match a title that contains it.
    const QString terms = engine::searchWords(query).join(QLatin1Char(' '));
    if (query.trimmed().isEmpty())
        return rx::just(results);
    for (const auto& book : books) {
        if (!book)
            continue;
        const KRBookInfo& info = book->info();
        const bool title = engine::fieldMatches(info.title, query);
        bool author = false;
        for (const QString& name : info.authors)
            author = author || engine::fieldMatches(name, query);
        // The results keep the order of the given books. They hold no text collection at all, so
        // hasTextHits() is false for them.
        if (title || author)
            results.push_back(
                std::make_shared<KRBookSearchResults>(book->getIdentifier(), terms, title, author, nullptr));
    }
    return rx::just(results);
}

rx::Observable<std::vector<std::shared_ptr<KRBookSearchResults>>> KRLibrary::searchContent(
    const QString& query, const std::vector<std::shared_ptr<KRBook>>& books)
{
    using Results = std::vector<std::shared_ptr<KRBookSearchResults>>;
    const QStringList words = engine::searchWords(query);
    if (words.isEmpty())
        return rx::just(Results {});
    std::vector<std::shared_ptr<KRBook>> onDevice;
    for (const auto& book : books)
        if (book && book->isOnDevice())
            onDevice.push_back(book);
    auto index = textIndex();
    if (!index)
        return rx::error<Results>(rx::Error(ReactiveTessalyError(
            ReactiveTessalyError::StorageFailure, QStringLiteral("The search index cannot be opened."))));
    // The background work holds the library weakly. It needs it only to go on with interrupted
    // indexing, and does without when the library is gone.
    const std::weak_ptr<KRLibrary> weak = weak_from_this();
    return engine::backgroundStream<Results, Results>(
        [index, words, onDevice, weak](const CallToken& token) {
            Results results;
            // A book not indexed yet is indexed now, in steps; one whose
            // indexing was cut off (the program ended) goes on in the
            // background, and the search answers with what is indexed of it.
            // Then one query counts the hits of all the books from the index.
            // Passages are read when a hit is looked at.
            std::vector<engine::BookTextIndex::SearchedBook> searched;
            std::vector<std::shared_ptr<KRBook>> underWay;
            for (const auto& book : onDevice) {
                if (token.isCancelled())
                    return results;
                const QString stamp = indexStamp(book->filePath());
                // Three outcomes: an indexed copy is searched as it is, one whose indexing has
                // begun is searched with what is there, and any other is indexed completely first.
                // A book whose content cannot be had is left out.
                if (!index->isIndexed(book->getIdentifier(), stamp)) {
                    if (index->isIndexing(book->getIdentifier())) {
                        underWay.push_back(book);
                    } else if (const auto content = book->content()) {
                        index->ensureIndexed(book->getIdentifier(), stamp, *content);
                    } else {
                        continue;
                    }
                }
                searched.push_back({ book->getIdentifier(), [book] { return book->content(); } });
            }
            // Done once after the loop, so all interrupted books go to the indexer together. The
            // search does not wait for them; a later one finds more of their text.
            if (auto self = weak.lock(); self && !underWay.empty())
                self->indexInBackground(underWay);
            if (token.isCancelled())
                return results;
            results = index->searchBooks(words, searched);
            return results;
        },
        [](Results results, const rx::Observer<Results>& o) {
            o.onNext(results);
            o.onCompleted();
        });
}

rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> KRLibrary::searchBook(
    const QString& query, const std::shared_ptr<KRBook>& book, const std::vector<KRBookTextRange>& ranges,
    bool firstHitsFirst)
{
    using Result = std::optional<std::shared_ptr<KRBookSearchResults>>;
    const QStringList words = engine::searchWords(query);
    const QString terms = words.join(QLatin1Char(' '));
    // No value means that the book cannot be searched. A query without words is another case: it
    // gives a result with an empty list of hits.
    if (!book || !book->isOnDevice())
        return rx::just(Result());
    if (words.isEmpty())
        return rx::just(Result(std::make_shared<KRBookSearchResults>(book->getIdentifier(), terms, false,
            false, std::make_shared<KRBookTextCollection>(std::vector<KRBookTextToken> {}, words))));
    auto index = textIndex();
    if (!index)
        return rx::error<Result>(rx::Error(ReactiveTessalyError(
            ReactiveTessalyError::StorageFailure, QStringLiteral("The search index cannot be opened."))));
    if (firstHitsFirst)
        return engine::searchBookInSteps(
            index, book->getIdentifier(), words,
            [index, book]() -> std::shared_ptr<const engine::EpubBook> {
                // Asked for before the index is looked at, so a book that cannot be opened gives
                // no result even if an index of it exists.
                auto content = book->content();
                if (!content)
                    return nullptr;
                // A book not indexed yet is indexed now, never answered "no hits".
                const QString stamp = indexStamp(book->filePath());
                if (!index->isIndexed(book->getIdentifier(), stamp))
                    index->ensureIndexed(book->getIdentifier(), stamp, *content);
                return content;
            },
            ranges, engine::firstSearchPassages,
            [book]() -> std::optional<engine::OpenedBook> {
                // Only a copy opened already: reading it waits for the disk.
                try {
                    // openedHandler() is not involved here: this only asks the book for content it
                    // already has. Without it the optional stays empty, and the first step goes to
                    // the worker, where the other function opens the book.
                    if (auto content = book->openedContent())
                        return engine::OpenedBook { std::move(content), indexStamp(book->filePath()) };
                } catch (const std::exception&) {
                    // Said when the worker opens it.
                }
                return std::nullopt;
            });
    return engine::backgroundStream<Result, Result>(
        [index, words, terms, book, ranges](const CallToken&) -> Result {
            // This path gives one answer with the whole list, inside the ranges if there are any.
            // No content gives no value, as for a book that is not on the device.
            const QString stamp = indexStamp(book->filePath());
            auto content = book->content();
            if (!content)
                return Result();
            // A book not indexed yet is indexed now, never answered "no hits".
            if (!index->isIndexed(book->getIdentifier(), stamp))
                index->ensureIndexed(book->getIdentifier(), stamp, *content);
            // Every match, its passage read when it is looked at.
            auto kept = index->searchBook(book->getIdentifier(), words, content.get(), ranges);
            return Result(std::make_shared<KRBookSearchResults>(book->getIdentifier(), terms, false, false,
                std::make_shared<KRBookTextCollection>(std::move(kept), words)));
        },
        [](Result result, const rx::Observer<Result>& o) {
            o.onNext(result);
            o.onCompleted();
        });
}

QString KRLibrary::bookPageUrl(const QString& identifier, const QString& location) const
{
    const auto& config = context_->config();
    const auto app = config ? config->appConfig() : nullptr;
    // The first configured host is used for the link. With no configuration, no host or no
    // identifier there is no link, and the empty string tells the caller so.
    const QStringList hosts = app ? app->bookLinkingURLHostnameList() : QStringList();
    if (hosts.isEmpty() || identifier.isEmpty())
        return QString();
    return KRLink::bookUrl(hosts.front(), identifier, location);
}

QString KRLibrary::bookUrl(const QString& identifier) const
{
    if (identifier.isEmpty())
        return {};
    const auto locations = context_->locations().value();
    if (!locations || locations->getStoreUrl().isEmpty())
        return {};
    QUrl url(locations->getStoreUrl());
    if (!url.isValid())
        return {};
    QUrlQuery query(url);
    // QUrlQuery expects its values percent-encoded. An identifier such as "A&B" is passed as
    // "A%26B" and stays one value instead of being cut at the "&". Items already in the store's
    // URL are kept, since the query starts from it.
    query.addQueryItem(QStringLiteral("book"), QString::fromLatin1(QUrl::toPercentEncoding(identifier)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

rx::Observable<std::shared_ptr<KRImage>> KRLibrary::serviceCoverImage(
    const QString& identifier, std::function<std::shared_ptr<KRImage>(const QByteArray&)> decode)
{
    using Image = std::shared_ptr<KRImage>;
    if (!context_->isSignedIn())
        return rx::just(Image());
    const QString token = context_->token();
    const QString folder = context_->files().userFolder(context_->anonymousId());
    return engine::backgroundStream<Image, Image>(
        [service = context_->service(), token, identifier, decode, folder](const CallToken&) {
            // The service's cover is kept on the device, so that the books
            // of the last known list show theirs offline too.
            const QString kept = folder.isEmpty() ? QString() : keptCoverPath(folder, identifier);
            QByteArray bytes;
            // Tells an empty answer from a failed call, as bytes is empty in both cases. An empty
            // answer deletes the kept cover; a failure reads it instead.
            bool answered = false;
            try {
                bytes = service->coverImage(token, identifier);
                answered = true;
            } catch (const std::exception&) {
            }
            if (answered && !kept.isEmpty())
                keepCover(kept, bytes);
            else if (!answered && !kept.isEmpty()) {
                QFile file(kept);
                if (file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
            }
            // Decoding takes place in the background call as well, so decode must not rely on the
            // subscriber's thread. With no bytes it is not called, and the image is null.
            return bytes.isEmpty() ? Image() : decode(bytes);
        },
        [](Image image, const rx::Observer<Image>& o) {
            o.onNext(image);
            o.onCompleted();
        });
}

std::function<void(const QString&)> KRLibrary::openedHandler() const
{
    // The books hold this handler and the library holds the books, so a strong pointer here would
    // keep them all alive in a circle. A book that outlives its library simply records nothing.
    std::weak_ptr<const KRLibrary> weak = weak_from_this();
    return [weak](const QString& identifier) {
        if (auto library = std::const_pointer_cast<KRLibrary>(weak.lock()))
            library->recordBookActivity(identifier);
    };
}
