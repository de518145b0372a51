/*
 * Gives an account the highlighters and highlights that highlights.json lists for it and returns
 * how many highlights were written. The subscribed highlighters go in first, then the user's own
 * are listed, because highlights refer to the former by GUID and to the latter by position. For
 * each highlight the passage is searched in the catalogue's EPUB to get its range, and the row is
 * written through seedHighlight. checked, given and books hold results per book, so a book is
 * tested and opened at most once.
 */
#include "engine/highlights/CatalogueHighlightSeeds.h"

#include "engine/books/EpubBook.h"
#include "engine/highlights/HighlightSeeds.h"
#include "engine/highlights/HighlightStore.h"
#include "log/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <map>
#include <optional>

namespace engine {

namespace {

// Where a passage starts in the book: the first spine document whose plain
// text holds it.
std::optional<KRBookLocation> locate(const EpubBook& book, const QString& passage)
{
    // The first match wins, so a passage that occurs twice lands on its earlier place in spine
    // order.
    for (int spine = 0; spine < book.spineCount(); ++spine) {
        const qsizetype at = book.documentText(spine).indexOf(passage);
        if (at >= 0)
            return KRBookLocation(spine, static_cast<std::int32_t>(at));
    }
    return std::nullopt;
}

} // namespace

int seedCatalogueHighlights(HighlightStore& store, SqliteDatabase& database, const QString& catalogueFolder,
    const QString& accountUserId)
{
    QFile file(QDir(catalogueFolder).filePath(QStringLiteral("highlights.json")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;
    QJsonParseError error;
    // At most 4 MiB are read; a longer document is cut there and then refused as broken JSON.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(4 * 1024 * 1024), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        LOG_WARN("catalogue highlights not read: {}", error.errorString().toStdString());
        return 0;
    }
    // A missing or wrongly typed key gives an empty object at each step, so the chain needs one
    // test at its end.
    const QJsonObject account
        = document.object().value(QLatin1String("accounts")).toObject().value(accountUserId).toObject();
    if (account.isEmpty())
        return 0;
    const QString user = store.userGuid();
    for (const QJsonValue& value : account.value(QLatin1String("highlighters")).toArray()) {
        const QJsonObject h = value.toObject();
        // A missing colour becomes -1, which seedSubscribedHighlighter refuses; a GUID that exists
        // already is left as it is.
        seedSubscribedHighlighter(database, user, h.value(QLatin1String("guid")).toString(),
            h.value(QLatin1String("label")).toString(), h.value(QLatin1String("color")).toInt(-1),
            h.value(QLatin1String("owner")).toString());
    }
    // The list keeps the store's order by seq, and the numbers in the JSON index into it.
    std::vector<std::shared_ptr<KRHighlighter>> own;
    for (const auto& h : store.highlighters())
        if (!h->isSubscribed())
            own.push_back(h);

    QSet<QString> given; // books that had own highlights before this run
    QSet<QString> checked;
    std::map<QString, std::shared_ptr<const EpubBook>> books;
    int written = 0;
    for (const QJsonValue& value : account.value(QLatin1String("highlights")).toArray()) {
        const QJsonObject h = value.toObject();
        SeededHighlight seed;
        seed.bookId = h.value(QLatin1String("book")).toString();
        if (seed.bookId.isEmpty())
            continue;
        // The test for own highlights comes before this run writes any to the book; repeated per
        // highlight, it would see the first one written and stop the rest.
        if (!checked.contains(seed.bookId)) {
            checked.insert(seed.bookId);
            // The service's shared highlights of the book do not count: only
            // the user's own show that the seeds were given.
            if (hasOwnHighlights(database, user, seed.bookId))
                given.insert(seed.bookId);
            try {
                // Only a plain book identifier names a file of the catalogue.
                if (!seed.bookId.contains(QLatin1Char('/')) && !seed.bookId.contains(QLatin1Char('\\'))
                    && !seed.bookId.startsWith(QLatin1Char('.')))
                    books[seed.bookId] = EpubBook::open(
                        QDir(catalogueFolder).filePath(QStringLiteral("cloud/%1.epub").arg(seed.bookId)));
            } catch (const std::exception& e) {
                LOG_WARN("catalogue highlights of {} not given: {}", seed.bookId.toStdString(), e.what());
            }
        }
        const auto book = books.find(seed.bookId);
        const QJsonValue highlighter = h.value(QLatin1String("highlighter"));
        // A shared highlighter's highlights are the sharer's: the sign-in
        // that refreshes the shared highlighters drops them, so they are
        // given again when missing. The user's own are given once.
        const bool shared = highlighter.isString();
        // A book that failed to open or whose identifier was refused has no usable entry here, and
        // its highlights are skipped.
        if ((given.contains(seed.bookId) && !shared) || book == books.end() || !book->second)
            continue;
        seed.selectionText = h.value(QLatin1String("text")).toString();
        const auto start
            = seed.selectionText.isEmpty() ? std::nullopt : locate(*book->second, seed.selectionText);
        if (!start)
            continue;
        // The range stays in one document: 12 characters found at offset 340 give 340 to 352.
        seed.range = KRBookTextRange(*start,
            KRBookLocation(
                start->spineIndex(), start->offset() + static_cast<std::int32_t>(seed.selectionText.size())));
        seed.note = h.value(QLatin1String("note")).toString();
        seed.publishedBy = h.value(QLatin1String("publishedBy")).toString();
        // A missing or unreadable date stays invalid, and seedHighlight then takes the current
        // time.
        seed.modified = QDateTime::fromString(h.value(QLatin1String("modified")).toString(), Qt::ISODate);
        if (shared) {
            seed.highlighterGuid = highlighter.toString();
            if (hasHighlightAt(database, user, seed.bookId, seed.highlighterGuid, seed.range))
                continue;
        } else {
            // An entry that names no highlighter reads as 0 and gets the user's first own one.
            const int index = highlighter.toInt();
            if (index < 0 || index >= static_cast<int>(own.size()))
                continue;
            seed.highlighterGuid = own[static_cast<std::size_t>(index)]->getGUID();
        }
        if (seedHighlight(database, user, seed))
            ++written;
    }
    if (written > 0)
        LOG_INFO("{} highlights given by the catalogue", written);
    return written;
}

} // namespace engine
