/*
 * Reads the JSON files of a service folder into plain structs and looks up the accounts, books,
 * pages and files they name. Settings, accounts and books pass through parsed(), which reuses the
 * parsed form of a file while its stamp on disk is unchanged and settled; locations and terms are
 * read afresh on each call. The parse helpers are lenient and turn missing or mistyped fields into
 * empty or default values, while a file that does not hold a JSON object ends in malformed(),
 * which throws. Names and relative paths are checked against the folder before a path is built
 * from them.
 */
#include "engine/service/Catalogue.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace engine {

namespace {

// Applies to each JSON file and also to the text files terms() loads. A larger JSON file counts as
// malformed; a larger text file gives way to the inline body.
constexpr qint64 kMaxJsonFileSize = 16 * 1024 * 1024;

// A missing key and a value that is not a string both give an empty string; the number 5 does not
// become "5".
QString str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// Items that are not strings are skipped, so the result can be shorter than the array. Anything
// but an array gives an empty list.
QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& item : v.toArray())
        if (item.isString())
            out << item.toString();
    return out;
}

// The depth limit bounds the recursion, which the nesting in the file drives. The outermost
// collection has depth 0 and one at depth 16 is still read, but its children are dropped without
// an error.
CatalogueCollection parseCollection(const QJsonObject& o, int depth)
{
    CatalogueCollection c;
    c.name = str(o, "name");
    c.bookIds = strings(o.value(QLatin1String("books")));
    if (depth < 16)
        for (const QJsonValue& child : o.value(QLatin1String("children")).toArray())
            c.children.push_back(parseCollection(child.toObject(), depth + 1));
    return c;
}

// JSON object keys are always strings, while this metadata is keyed by number: "3" is stored under
// 3, and a key such as "x" that is no whole number is skipped.
CatalogueContent parseContent(const QJsonObject& o)
{
    CatalogueContent c;
    c.kind = o.value(QLatin1String("kind")).toInt(0);
    c.value = str(o, "value");
    const QJsonObject meta = o.value(QLatin1String("metadata")).toObject();
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (ok)
            c.metadata[key] = it.value().toString();
    }
    return c;
}

// Keeps an assignment even when its uuid or title is missing; those fields are then empty.
CatalogueAssignment parseAssignment(const QJsonObject& o)
{
    CatalogueAssignment a;
    a.uuid = str(o, "uuid");
    a.title = str(o, "title");
    a.qzid = str(o, "qzid");
    a.archived = o.value(QLatin1String("archived")).toBool(false);
    for (const QJsonValue& r : o.value(QLatin1String("readings")).toArray()) {
        const QJsonObject ro = r.toObject();
        CatalogueReading reading;
        reading.uuid = str(ro, "uuid");
        reading.desc = str(ro, "desc");
        reading.start = str(ro, "start");
        reading.end = str(ro, "end");
        reading.rangeKind = ro.value(QLatin1String("rangeKind")).toInt(0);
        reading.exclusive = ro.value(QLatin1String("exclusive")).toBool(false);
        // A completion of 130 becomes 100 and -5 becomes 0. toInt() takes whole numbers only, so
        // 55.5 gives the default 0.
        reading.completion = std::clamp(ro.value(QLatin1String("completion")).toInt(0), 0, 100);
        a.readings.push_back(reading);
    }
    return a;
}

// Unlike the metadata of a card's sides, the deck's own metadata keeps its keys as text.
CatalogueDeck parseDeck(const QJsonObject& o)
{
    CatalogueDeck d;
    d.uuid = str(o, "uuid");
    d.title = str(o, "title");
    d.createdAt = str(o, "createdAt");
    const QJsonObject meta = o.value(QLatin1String("metadata")).toObject();
    for (auto it = meta.begin(); it != meta.end(); ++it)
        d.metadata[it.key()] = it.value().toString();
    for (const QJsonValue& c : o.value(QLatin1String("cards")).toArray()) {
        const QJsonObject co = c.toObject();
        CatalogueCard card;
        card.uuid = str(co, "uuid");
        card.front = parseContent(co.value(QLatin1String("front")).toObject());
        card.back = parseContent(co.value(QLatin1String("back")).toObject());
        for (const QJsonValue& m : co.value(QLatin1String("marks")).toArray()) {
            const QJsonObject mo = m.toObject();
            // A mark without a level gets -1, which keeps it apart from a real level 0.
            card.marks.push_back(
                CatalogueMark { mo.value(QLatin1String("level")).toInt(-1), str(mo, "markedAt") });
        }
        d.cards.push_back(card);
    }
    return d;
}

// A highlight whose start or end is missing is kept, with 0 for the spine and offset it lacks.
CatalogueSubscribedHighlighter parseSubscribedHighlighter(const QJsonObject& o)
{
    CatalogueSubscribedHighlighter h;
    h.guid = str(o, "guid");
    h.label = str(o, "label");
    h.color = o.value(QLatin1String("color")).toInt(0);
    h.publisher = str(o, "publisher");
    for (const QJsonValue& v : o.value(QLatin1String("highlights")).toArray()) {
        const QJsonObject ho = v.toObject();
        CatalogueSharedHighlight s;
        s.bookId = str(ho, "book");
        const QJsonObject start = ho.value(QLatin1String("start")).toObject();
        const QJsonObject end = ho.value(QLatin1String("end")).toObject();
        s.startSpine = start.value(QLatin1String("spine")).toInt();
        s.startOffset = start.value(QLatin1String("offset")).toInt();
        s.endSpine = end.value(QLatin1String("spine")).toInt();
        s.endOffset = end.value(QLatin1String("offset")).toInt();
        s.text = str(ho, "text");
        s.note = str(ho, "note");
        h.highlights.push_back(s);
    }
    return h;
}

// Checks nothing itself: an account without ids comes back with empty ones, and parsedAccounts()
// drops it afterwards.
CatalogueAccount parseAccount(const QJsonObject& o)
{
    CatalogueAccount a;
    a.userId = str(o, "userId");
    a.userName = str(o, "userName");
    a.email = str(o, "email");
    a.displayName = str(o, "displayName");
    a.firstName = str(o, "firstName");
    a.lastName = str(o, "lastName");
    a.anonymousId = str(o, "anonymousId");
    a.referenceUser = o.value(QLatin1String("referenceUser")).toBool(false);
    a.hasGroups = o.value(QLatin1String("hasGroups")).toBool(false);
    a.hasAssets = o.value(QLatin1String("hasAssets")).toBool(false);
    a.password = PasswordHash::fromJson(o.value(QLatin1String("password")).toObject());
    a.bookIds = strings(o.value(QLatin1String("books")));
    for (const QJsonValue& c : o.value(QLatin1String("collections")).toArray())
        a.collections.push_back(parseCollection(c.toObject(), 0));
    for (const QJsonValue& v : o.value(QLatin1String("assignments")).toArray())
        a.assignments.push_back(parseAssignment(v.toObject()));
    for (const QJsonValue& v : o.value(QLatin1String("decks")).toArray())
        a.decks.push_back(parseDeck(v.toObject()));
    for (const QJsonValue& v : o.value(QLatin1String("subscribedHighlighters")).toArray())
        a.subscribedHighlighters.push_back(parseSubscribedHighlighter(v.toObject()));
    return a;
}

// Callers rely on this not returning: readObject() would otherwise go on to read a file it could
// not open. The message carries the bare file name, while the log may hold the full path.
[[noreturn]] void malformed(const QString& fileName)
{
    throw ReactiveTessalyError(ReactiveTessalyError::MalformedData,
        QStringLiteral("The book service answered with malformed data (%1).").arg(fileName));
}

// The slash added to the root keeps siblings with the same beginning out: "/data/cloud2/a" is not
// inside "/data/cloud". The root itself does not count as inside. The test works on the text of
// the paths and does not follow links, so callers repeat it with canonical paths.
bool isInside(const QString& root, const QString& path)
{
    const QString r = QDir::cleanPath(root);
    const QString p = QDir::cleanPath(path);
    return p.startsWith(r + QLatin1Char('/')) && p.size() > r.size() + 1;
}

} // namespace

// Made absolute once, so a later change of the working directory does not move the catalogue. The
// clean form also matters to cloudFileSizes(), which compares it as text with a canonical path.
Catalogue::Catalogue(QString folder)
    : folder_(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
}

// The accounts file stands for the whole catalogue, as it is the one file whose absence makes
// reading fail.
bool Catalogue::exists() const
{
    return QFileInfo(QDir(folder_).filePath(QStringLiteral("accounts.json"))).isFile();
}

// Follows links, so the stamp is that of the file whose content is read. If stat fails, the stamp
// keeps its default values.
Catalogue::FileStamp Catalogue::stampOf(const QString& fileName) const
{
    FileStamp stamp;
    struct stat info { };
    const QByteArray path = QFile::encodeName(QDir(folder_).filePath(fileName));
    if (::stat(path.constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<qint64>(info.st_size);
    // Seconds and nanoseconds are joined into one 64-bit count: 5 s and 20 ns give 5000000020. The
    // change time is taken as well because it moves on even when a program sets the modification
    // time back.
    stamp.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.inode = static_cast<quint64>(info.st_ino);
    stamp.device = static_cast<quint64>(info.st_dev);
    return stamp;
}

// Missing and broken are told apart: an optional file that is missing gives an empty object, from
// which callers build default values, but one that is too large, cannot be opened or is not a JSON
// object throws even when it is optional.
QJsonObject Catalogue::readObject(const QString& fileName, bool required) const
{
    QFile file(QDir(folder_).filePath(fileName));
    if (!file.exists()) {
        if (required) {
            LOG_ERROR("catalogue file missing: {}", file.fileName());
            malformed(fileName);
        }
        return {};
    }
    if (file.size() > kMaxJsonFileSize || !file.open(QIODevice::ReadOnly))
        malformed(fileName);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        LOG_ERROR("catalogue file {} is not a JSON object: {}", fileName, error.errorString());
        malformed(fileName);
    }
    return doc.object();
}

template <class T, class Parse>
std::shared_ptr<const T> Catalogue::parsed(const QString& fileName, bool required, Parse parse) const
{
    // The stamp is taken before the file is read: a change while it is read
    // gives a newer stamp next time, and the file is read again. A file
    // written shortly before its stamp was taken may be written again within
    // the same tick of the file system's clock, at the same size: it is
    // trusted only once it has been left alone for a while.
    constexpr qint64 settledNs = 1'000'000'000;
    // Taken before the stamp, so the recorded time is not later than the stamp itself and the
    // settling test errs towards reading again. It has to be the system clock, because it is
    // compared with file times.
    const qint64 nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                             .count();
    const FileStamp stamp = stampOf(fileName);
    // Held while the file is read and parsed, so threads that ask at the same time wait instead of
    // parsing it side by side. The parse function must therefore not call parsed() itself.
    std::lock_guard lock(cache_->mutex);
    // The age is measured at the time of the cached reading, not now. A file changed at 10.0 s and
    // read at 10.4 s fails the test, as 11.0 is not below 10.4, and is read again on the next
    // call; once read at 11.2 s it is reused until its stamp changes.
    if (const auto it = cache_->files.find(fileName); it != cache_->files.end() && it->second.stamp == stamp
        && std::max(stamp.modifiedNs, stamp.changedNs) + settledNs < it->second.stampedAtNs)
        return std::static_pointer_cast<const T>(it->second.value);
    // Erased before parsing, so when reading throws no outdated value stays behind. Callers still
    // holding the old value keep it alive through their shared pointer.
    cache_->files.erase(fileName);
    auto value = std::make_shared<const T>(parse(readObject(fileName, required)));
    // The cache drops the type of the value and the cast above puts it back unchecked, so a file
    // name must be used with one and the same T everywhere.
    cache_->files[fileName] = ParsedFile { stamp, nowNs, value };
    return value;
}

// Without the file every setting is empty or 0. The caller gets a copy, so changing it does not
// touch the cached value.
CatalogueSettings Catalogue::settings() const
{
    return *parsed<CatalogueSettings>(QStringLiteral("catalogue.json"), false, [](const QJsonObject& o) {
        CatalogueSettings s;
        s.signingKey = QByteArray::fromBase64(str(o, "signingKey").toLatin1());
        s.audience = str(o, "audience");
        s.serviceHosts = strings(o.value(QLatin1String("serviceHosts")));
        // Limits the time to 0 to 60 seconds: 90 becomes 60, and a missing value gives 0.
        s.downloadSeconds = std::clamp(o.value(QLatin1String("downloadSeconds")).toDouble(), 0.0, 60.0);
        s.bookListSeconds = std::clamp(o.value(QLatin1String("bookListSeconds")).toDouble(), 0.0, 60.0);
        return s;
    });
}

std::shared_ptr<const std::vector<CatalogueAccount>> Catalogue::parsedAccounts() const
{
    return parsed<std::vector<CatalogueAccount>>(
        QStringLiteral("accounts.json"), true, [](const QJsonObject& o) {
            // A missing list is an error, but an empty array is valid and gives no accounts.
            if (!o.value(QLatin1String("accounts")).isArray())
                malformed(QStringLiteral("accounts.json"));
            std::vector<CatalogueAccount> out;
            for (const QJsonValue& v : o.value(QLatin1String("accounts")).toArray()) {
                CatalogueAccount a = parseAccount(v.toObject());
                // One incomplete entry costs only itself; the rest of the list is still used.
                if (a.userId.isEmpty() || a.anonymousId.isEmpty()) {
                    LOG_WARN("catalogue account without user id or anonymous id skipped");
                    continue;
                }
                out.push_back(std::move(a));
            }
            return out;
        });
}

// Copies the whole list. The lookups below use parsedAccounts() instead and copy only the account
// they return.
std::vector<CatalogueAccount> Catalogue::accounts() const
{
    return *parsedAccounts();
}

// The file is optional, so a catalogue without it simply has no books.
std::shared_ptr<const std::vector<CatalogueBook>> Catalogue::parsedBooks() const
{
    return parsed<std::vector<CatalogueBook>>(QStringLiteral("books.json"), false, [](const QJsonObject& o) {
        std::vector<CatalogueBook> out;
        for (const QJsonValue& v : o.value(QLatin1String("books")).toArray()) {
            const QJsonObject bo = v.toObject();
            CatalogueBook b;
            b.id = str(bo, "id");
            b.file = str(bo, "file");
            b.version = str(bo, "version");
            b.title = str(bo, "title");
            b.author = str(bo, "author");
            b.publisher = str(bo, "publisher");
            b.publicationDate = str(bo, "publicationDate");
            // isSafeName() refuses empty text too, so a book needs both an id and a file name to
            // be listed.
            if (!isSafeName(b.id) || !isSafeName(b.file)) {
                LOG_WARN("catalogue book with an unsafe identifier or file name skipped");
                continue;
            }
            out.push_back(std::move(b));
        }
        return out;
    });
}

std::vector<CatalogueBook> Catalogue::books() const
{
    return *parsedBooks();
}

std::optional<CatalogueBook> Catalogue::bookById(const QString& bookId) const
{
    // Holding the shared pointer keeps the list alive during the search, even if another thread
    // replaces the cache entry meanwhile. Of several books with the same id the first in the file
    // wins.
    const auto all = parsedBooks();
    for (const CatalogueBook& b : *all)
        if (b.id == bookId)
            return b;
    return std::nullopt;
}

// Turns a configured value into an address to open: web addresses pass through, relative paths
// become pages below pageBase_ or, without one, file addresses. An empty result means there is no
// usable address.
QString Catalogue::resolveLocation(const QString& value) const
{
    if (value.isEmpty())
        return {};
    const QUrl url(value);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.toString();
    if (!url.scheme().isEmpty())
        return {}; // other schemes (file: included) are not service addresses
    // A page of the catalogue, with an optional query and fragment kept as
    // written (placeholders such as "{url-to-redirect-to}" stay readable).
    const qsizetype cut = [&] {
        const qsizetype q = value.indexOf(QLatin1Char('?'));
        const qsizetype h = value.indexOf(QLatin1Char('#'));
        if (q < 0)
            return h;
        return h < 0 ? q : std::min(q, h);
    }();
    // Only the part before the query or fragment is a path to check. "help/index.html?lang=en#top"
    // is cut at 15 into "help/index.html" and "?lang=en#top", and the second part is put back at
    // the end.
    const QString relative = cut < 0 ? value : value.left(cut);
    const QString rest = cut < 0 ? QString() : value.mid(cut);
    const QString path = pathInCatalogue(relative);
    if (path.isEmpty())
        return {};
    // The path is made relative to the folder again and percent-encoded except for its slashes, so
    // "my page.html" is asked for as "my%20page.html". QUrl::resolved() replaces whatever follows
    // the last slash of the base, so the path of pageBase_ should end with one.
    if (pageBase_.isValid()) {
        const QString served = QDir(folder_).relativeFilePath(path);
        const QString slash = relative.endsWith(QLatin1Char('/')) && !served.endsWith(QLatin1Char('/'))
            ? QStringLiteral("/")
            : QString();
        return pageBase_.resolved(QUrl(QString::fromUtf8(QUrl::toPercentEncoding(served, "/")))).toString()
            + slash + rest;
    }
    // A folder written with its closing slash keeps it, so that names can be
    // added to it.
    const QString slash = relative.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/'))
        ? QStringLiteral("/")
        : QString();
    return QUrl::fromLocalFile(path).toString() + slash + rest;
}

// A location that is missing or cannot be resolved is left empty rather than raising an error;
// only an unreadable or malformed file throws.
CatalogueLocations Catalogue::locations() const
{
    const QJsonObject o = readObject(QStringLiteral("locations.json"), false);
    CatalogueLocations l;
    l.registration = resolveLocation(str(o, "registration"));
    l.forgotPassword = resolveLocation(str(o, "forgotPassword"));
    l.support = resolveLocation(str(o, "support"));
    l.ssoAuth = resolveLocation(str(o, "ssoAuth"));
    l.termsOfService = resolveLocation(str(o, "termsOfService"));
    l.privacyPolicy = resolveLocation(str(o, "privacyPolicy"));
    l.cookies = resolveLocation(str(o, "cookies"));
    l.classes = resolveLocation(str(o, "classes"));
    l.explore = resolveLocation(str(o, "explore"));
    l.userHelp = resolveLocation(str(o, "userHelp"));
    l.store = resolveLocation(str(o, "store"));
    l.macSoftwareUpgrade = resolveLocation(str(o, "macSoftwareUpgrade"));
    l.serviceSoftwareUpgrade = resolveLocation(str(o, "serviceSoftwareUpgrade"));
    l.feedbackForm = resolveLocation(str(o, "feedbackForm"));
    return l;
}

CatalogueTerms Catalogue::terms() const
{
    const QJsonObject o = readObject(QStringLiteral("terms.json"), false);
    auto document = [this](const QJsonObject& d) {
        CatalogueDocument doc;
        doc.title = str(d, "title");
        // The text comes from the named file if that lies in the folder, fits the size limit and
        // opens. In all other cases the inline "body" is used, which may be empty.
        const QString path = pathInCatalogue(str(d, "file"));
        QFile file(path);
        if (!path.isEmpty() && file.size() <= kMaxJsonFileSize && file.open(QIODevice::ReadOnly))
            doc.body = QString::fromUtf8(file.readAll());
        else
            doc.body = str(d, "body");
        return doc;
    };
    CatalogueTerms t;
    t.version = str(o, "version");
    t.termsOfUse = document(o.value(QLatin1String("termsOfUse")).toObject());
    t.privacyPolicy = document(o.value(QLatin1String("privacyPolicy")).toObject());
    t.cookiePolicy = document(o.value(QLatin1String("cookiePolicy")).toObject());
    return t;
}

// Compares the id exactly, case included, unlike accountByLogin().
std::optional<CatalogueAccount> Catalogue::accountById(const QString& userId) const
{
    const auto all = parsedAccounts();
    for (const CatalogueAccount& a : *all)
        if (a.userId == userId)
            return a;
    return std::nullopt;
}

std::optional<CatalogueAccount> Catalogue::accountByLogin(const QString& login) const
{
    const QString l = login.trimmed();
    // Without this test an empty login would match the first account whose user name or email is
    // missing, as both are then empty strings.
    if (l.isEmpty())
        return std::nullopt;
    // User name and email are tested together for each account in file order, so if one account's
    // user name equals another's email, the earlier account is the answer.
    const auto all = parsedAccounts();
    for (const CatalogueAccount& a : *all)
        if (a.userName.compare(l, Qt::CaseInsensitive) == 0 || a.email.compare(l, Qt::CaseInsensitive) == 0)
            return a;
    return std::nullopt;
}

// Accepts a single path component of ASCII letters, digits, dot, hyphen, underscore and inner
// spaces. "Book 1.epub" passes; "a/b.epub" fails at the slash, and "." and ".." are refused
// because they name folders.
bool Catalogue::isSafeName(const QString& name)
{
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '-' || u == '_' || u == ' ';
        if (!ok)
            return false;
    }
    return !name.startsWith(QLatin1Char(' ')) && !name.endsWith(QLatin1Char(' '));
}

// A result does not mean the file exists: a valid name with no file behind it still gives its
// path. An empty result means the name or its place was refused.
QString Catalogue::cloudPathForFile(const QString& fileName) const
{
    if (!isSafeName(fileName))
        return {};
    const QString cloud = QDir(folder_).filePath(QStringLiteral("cloud"));
    const QString path = QDir(cloud).filePath(fileName);
    if (!isInside(cloud, path))
        return {};
    // A symbolic link must not lead out of the folder either.
    const QFileInfo info(path);
    if (info.exists()) {
        // Both sides are made canonical because the catalogue folder may itself be reached through
        // a link; a real file path compared with an unresolved folder would then look as if it lay
        // outside.
        const QString real = info.canonicalFilePath();
        const QString realCloud = QFileInfo(cloud).canonicalFilePath();
        if (real.isEmpty() || realCloud.isEmpty() || !isInside(realCloud, real))
            return {};
    }
    return path;
}

// Answers one size per name, in the order given, so callers can pair the two lists by index. A
// name that is refused, missing or leads out of the folder gives 0, the same as an empty file.
std::vector<qint64> Catalogue::cloudFileSizes(const QStringList& fileNames) const
{
    const QString cloud = QDir(folder_).filePath(QStringLiteral("cloud"));
    // Resolved once for the whole list, which spares a canonical lookup of the folder per name. It
    // is empty when the folder does not exist, and all sizes are then 0.
    const QString realCloud = QFileInfo(cloud).canonicalFilePath();
    std::vector<qint64> sizes;
    sizes.reserve(static_cast<std::size_t>(fileNames.size()));
    for (const QString& name : fileNames) {
        qint64 size = 0;
        if (isSafeName(name) && !realCloud.isEmpty()) {
            const QString path = cloud + QLatin1Char('/') + name;
            const QFileInfo info(path);
            if (info.exists()) {
                // A file that is no link, in a folder that is its own real
                // path, is where it is named.
                const QString real
                    = !info.isSymLink() && realCloud == cloud ? path : info.canonicalFilePath();
                if (!real.isEmpty() && isInside(realCloud, real))
                    size = info.size();
            }
        }
        sizes.push_back(size);
    }
    return sizes;
}

// Unlike cloudPathForFile() this allows subfolders and "..", as long as the cleaned result stays
// below the folder: "a/../b.html" gives b.html in the folder, "../b.html" gives nothing. The
// folder itself is refused as well.
QString Catalogue::pathInCatalogue(const QString& relative) const
{
    // A null character would end the name early in system calls, so the path opened would differ
    // from the one checked.
    if (relative.isEmpty() || relative.contains(QChar(0)) || QDir::isAbsolutePath(relative))
        return {};
    const QString path = QDir::cleanPath(QDir(folder_).filePath(relative));
    if (!isInside(folder_, path))
        return {};
    const QFileInfo info(path);
    // The text check comes first and needs no disk access; this one then follows links. A path
    // with nothing behind it skips it and is returned as it is.
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        const QString realRoot = QFileInfo(folder_).canonicalFilePath();
        if (real.isEmpty() || realRoot.isEmpty() || !isInside(realRoot, real))
            return {};
    }
    return path;
}

} // namespace engine
