/*
 * Keeps each user's flashcard decks, cards and marks in SQLite and converts between rows and
 * records. Requests name decks and cards by uuid; the lookups join or filter on the user as well,
 * so a row of another user is treated as missing, and later statements then work with the integer
 * row id. Age is judged by id, which is why lists are read in descending id order and why seed
 * inserts the account's data in reverse. Marks are added and never edited, so a card's present
 * level is that of its newest mark. Contents and metadata are stored as JSON text, times as UTC
 * ISO text.
 */
#include "engine/study/FlashcardStore.h"

#include "engine/service/Catalogue.h"
#include "engine/storage/SqliteDatabase.h"
#include "engine/storage/StorageSchema.h"
#include "log/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

namespace engine {

namespace {

// Uuids are stored and compared as plain text, so they need one spelling throughout: the 36
// characters without braces.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives UTC text with milliseconds, the format dateOf parses; changing one means changing both.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A value that holds no text, or text that does not parse, gives an invalid QDateTime instead of
// an error.
QDateTime dateOf(const SqlValue& value)
{
    const auto* text = std::get_if<QString>(&value);
    return text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
}

QString textOf(const SqlValue& value)
{
    const auto* text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

// Gives 0 when the value holds another type. AUTOINCREMENT ids start at 1, so 0 cannot be mistaken
// for a stored row's id.
std::int64_t intOf(const SqlValue& value)
{
    const auto* number = std::get_if<std::int64_t>(&value);
    return number ? *number : 0;
}

// An empty map becomes "{}", which still satisfies the NOT NULL metadata column.
QString metadataJson(const std::map<QString, QString>& metadata)
{
    QJsonObject o;
    for (const auto& [key, value] : metadata)
        o.insert(key, value);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty map, and a member whose value is not a string
// gives an empty string under its key.
std::map<QString, QString> metadataFromJson(const QString& json)
{
    std::map<QString, QString> out;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        out[it.key()] = it.value().toString();
    return out;
}

// Every pair of the filter must be present with an equal value; further metadata is ignored. The
// filter {a: 1} accepts {a: 1, b: 2} but refuses {a: 2} and {b: 2}, and an empty filter accepts
// every deck.
bool matches(const std::map<QString, QString>& metadata, const std::map<QString, QString>& filter)
{
    return std::all_of(filter.begin(), filter.end(), [&](const auto& pair) {
        const auto it = metadata.find(pair.first);
        return it != metadata.end() && it->second == pair.second;
    });
}

// Builds the error without throwing it, so the caller has to write the throw; a bare call would do
// nothing.
FlashcardError notFound(const QString& what)
{
    return FlashcardError(KRTaskErrorDomainEnum::validation, FlashcardError::NotFound,
        QStringLiteral("The %1 does not exist.").arg(what));
}

} // namespace

// The base class and the members are initialised in order of declaration, so what() gets its copy
// of the text before message is moved into message_.
FlashcardError::FlashcardError(KRTaskErrorDomainEnum domain, std::int32_t code, QString message)
    : std::runtime_error(message.toStdString())
    , domain_(domain)
    , code_(code)
    , message_(std::move(message))
{
}

// JSON object keys are strings, so the integer metadata keys are written as decimal text: key 2
// becomes "2". contentFromJson turns them back.
QString contentJson(const KRFlashcardContentRecord& content)
{
    QJsonObject metadata;
    for (const auto& [key, value] : content.metadata())
        metadata.insert(QString::number(key), value);
    const QJsonObject o { { "kind", content.kind() }, { "value", content.value() },
        { "metadata", metadata } };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Never fails on bad text: whatever is absent or of the wrong type becomes kind 0, an empty value
// or empty metadata.
KRFlashcardContentRecord contentFromJson(const QString& json)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    std::map<std::int32_t, QString> metadata;
    const QJsonObject m = o.value(QLatin1String("metadata")).toObject();
    for (auto it = m.begin(); it != m.end(); ++it) {
        // The flag tells a real key "0" from text that is not a number, since toInt gives 0 for
        // both. A key such as "12" is kept as 12, while "x" is dropped.
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (ok)
            metadata[key] = it.value().toString();
    }
    return KRFlashcardContentRecord(
        o.value(QLatin1String("kind")).toInt(0), o.value(QLatin1String("value")).toString(), metadata);
}

// Carries the integer row id next to the record, which knows only the uuid; the queries for cards
// and the deletes need the id.
struct FlashcardStore::DeckRow {
    std::int64_t id = 0;
    KRFlashcardDeckRecord record;
};

FlashcardStore::FlashcardStore(const QString& filePath)
    : database_(std::make_unique<SqliteDatabase>(filePath, appDataStoreMigrations()))
{
}

// Defined here because the header only forward-declares SqliteDatabase, and unique_ptr needs the
// complete type to destroy it.
FlashcardStore::~FlashcardStore() = default;

// Always throws, and callers count on that: addMark, for one, dereferences its result right after
// the check that calls this. It reports what lastError holds at that moment, so call it before
// running another statement.
void FlashcardStore::fail(const char* what) const
{
    LOG_ERROR("flashcards: {} failed: {}", what, database_->lastError().toStdString());
    throw FlashcardError(KRTaskErrorDomainEnum::storage, FlashcardError::StorageFailure,
        QStringLiteral("The flashcards could not be stored (%1).").arg(database_->lastError()));
}

// Gives an empty optional when the user has no such deck and throws when the query fails, also
// when called inside a transaction, as addCard does. The uuid column is unique, so at most one row
// arrives. Only the deck's own columns are filled in; cards, cardCount and latestProficiencies are
// left to the caller.
std::optional<FlashcardStore::DeckRow> FlashcardStore::deckRow(
    const QString& user, const QString& deckUuid) const
{
    std::optional<DeckRow> row;
    const bool ok = database_->query(
        "SELECT id, uuid, title, created_at, metadata FROM flashcard_deck WHERE user_guid = ? AND uuid = ?",
        { user, deckUuid }, [&](const std::vector<SqlValue>& v) {
            DeckRow r;
            r.id = intOf(v[0]);
            r.record.uuid = textOf(v[1]);
            r.record.title = textOf(v[2]);
            r.record.createdAt = dateOf(v[3]);
            r.record.metadata = metadataFromJson(textOf(v[4]));
            row = r;
        });
    if (!ok)
        fail("reading a deck");
    return row;
}

// The result tells only whether the query ran, not whether a card was found. Callers therefore set
// cardId to 0 first and test it afterwards: an unknown uuid gives true with cardId still 0, a
// found card gives true with an id of 1 or more.
bool FlashcardStore::cardRow(
    const QString& user, const QString& cardUuid, std::int64_t& cardId, QString& deckUuid) const
{
    return database_->query(
        "SELECT c.id, d.uuid FROM flashcard_card c JOIN flashcard_deck d ON d.id = c.deck_id "
        "WHERE c.uuid = ? AND d.user_guid = ?",
        { cardUuid, user }, [&](const std::vector<SqlValue>& v) {
            cardId = intOf(v[0]);
            deckUuid = textOf(v[1]);
        });
}

// Runs three queries and joins them in memory: the decks that pass the filter, then the card
// counts, then the newest marks. The last two cover all of the user's decks, so rows of decks the
// filter refused are looked up in byId and skipped.
std::vector<KRFlashcardDeckRecord> FlashcardStore::decks(
    const QString& user, const std::map<QString, QString>& filter, bool withCards) const
{
    std::vector<DeckRow> rows;
    // Maps a deck's row id to its position in rows; positions stay valid while the vector grows,
    // pointers would not.
    std::map<std::int64_t, std::size_t> byId;
    bool ok = database_->query("SELECT id, uuid, title, created_at, metadata FROM flashcard_deck WHERE "
                               "user_guid = ? ORDER BY id DESC",
        { user }, [&](const std::vector<SqlValue>& v) {
            DeckRow r;
            r.id = intOf(v[0]);
            r.record.uuid = textOf(v[1]);
            r.record.title = textOf(v[2]);
            r.record.createdAt = dateOf(v[3]);
            r.record.metadata = metadataFromJson(textOf(v[4]));
            // Metadata is stored as JSON text, so the filter is applied here and not in the SQL;
            // returning leaves out just this deck.
            if (!matches(r.record.metadata, filter))
                return;
            // The size before push_back is the position the deck is about to take: 0 for the first
            // one.
            byId[r.id] = rows.size();
            rows.push_back(std::move(r));
        });
    // Chaining on ok skips the later queries after a failure, so fail reports the error of the one
    // that failed. A deck without cards yields no group here and keeps its initial cardCount.
    ok = ok
        && database_->query(
            "SELECT c.deck_id, COUNT(*) FROM flashcard_card c JOIN flashcard_deck d ON d.id = "
            "c.deck_id WHERE d.user_guid = ? GROUP BY c.deck_id",
            { user }, [&](const std::vector<SqlValue>& v) {
                const auto it = byId.find(intOf(v[0]));
                if (it != byId.end())
                    rows[it->second].record.cardCount = static_cast<std::int32_t>(intOf(v[1]));
            });
    // The subquery picks each card's newest mark first, and only then is level -1 ruled out. A
    // card with marks 5 (level 100) and 9 (level -1) is thus left out; with the level test inside
    // the subquery, mark 5 would count again although it was cleared.
    ok = ok
        && database_->query(
            "SELECT c.deck_id, m.uuid, c.uuid, m.level, m.marked_at FROM flashcard_mark m JOIN "
            "flashcard_card c "
            "ON c.id = m.card_id JOIN flashcard_deck d ON d.id = c.deck_id WHERE d.user_guid = ? AND m.id = "
            "(SELECT MAX(id) FROM flashcard_mark WHERE card_id = m.card_id) AND m.level <> -1 ORDER BY m.id "
            "DESC",
            { user }, [&](const std::vector<SqlValue>& v) {
                const auto it = byId.find(intOf(v[0]));
                if (it == byId.end())
                    return;
                auto& deck = rows[it->second].record;
                deck.latestProficiencies.emplace_back(textOf(v[1]), deck.uuid, textOf(v[2]),
                    static_cast<std::int32_t>(intOf(v[3])), dateOf(v[4]));
            });
    if (!ok)
        fail("listing the decks");
    std::vector<KRFlashcardDeckRecord> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        // Costs two more queries for each deck, so it is done only on request.
        if (withCards)
            row.record.cards = cardsOf(row.id, row.record.uuid);
        out.push_back(std::move(row.record));
    }
    return out;
}

// Does not check the owner: the id has to come from a query that did. deckUuid is only copied into
// the records. Each card gets its full history of marks, those of level -1 included, newest first.
std::vector<KRFlashcardCardRecord> FlashcardStore::cardsOf(std::int64_t deckId, const QString& deckUuid) const
{
    std::vector<KRFlashcardCardRecord> cards;
    std::map<QString, std::size_t> byUuid;
    bool ok
        = database_->query("SELECT uuid, front, back FROM flashcard_card WHERE deck_id = ? ORDER BY id DESC",
            { deckId }, [&](const std::vector<SqlValue>& v) {
                KRFlashcardCardRecord card;
                card.uuid = textOf(v[0]);
                card.deckUuid = deckUuid;
                card.front = contentFromJson(textOf(v[1]));
                card.back = contentFromJson(textOf(v[2]));
                // The uuid and the position have to be taken before the card is moved into the
                // vector.
                byUuid[card.uuid] = cards.size();
                cards.push_back(std::move(card));
            });
    ok = ok
        && database_->query(
            "SELECT m.uuid, c.uuid, m.level, m.marked_at FROM flashcard_mark m JOIN flashcard_card "
            "c ON c.id = m.card_id WHERE c.deck_id = ? ORDER BY m.id DESC",
            { deckId }, [&](const std::vector<SqlValue>& v) {
                const auto it = byUuid.find(textOf(v[1]));
                if (it != byUuid.end())
                    cards[it->second].proficiencies.emplace_back(textOf(v[0]), deckUuid, textOf(v[1]),
                        static_cast<std::int32_t>(intOf(v[2])), dateOf(v[3]));
            });
    if (!ok)
        fail("reading the cards");
    return cards;
}

// Derives cardCount and latestProficiencies from the cards it has just loaded, without further
// queries.
KRFlashcardDeckRecord FlashcardStore::deck(const QString& user, const QString& deckUuid) const
{
    auto row = deckRow(user, deckUuid);
    if (!row)
        throw notFound(QStringLiteral("deck"));
    row->record.cards = cardsOf(row->id, row->record.uuid);
    row->record.cardCount = static_cast<std::int32_t>(row->record.cards.size());
    std::vector<KRFlashcardProficiencyRecord> latest;
    // cardsOf puts the newest mark in front, so only that one decides: levels 0, 100 (newest
    // first) contribute the 0, while -1, 100 contribute nothing.
    for (const auto& card : row->record.cards)
        if (!card.proficiencies.empty() && card.proficiencies.front().level() != -1)
            latest.push_back(card.proficiencies.front());
    // Newest mark first; marks with equal times keep the order of their cards, because the sort is
    // stable.
    std::stable_sort(latest.begin(), latest.end(),
        [](const auto& a, const auto& b) { return a.markedDate() > b.markedDate(); });
    row->record.latestProficiencies = std::move(latest);
    return row->record;
}

// The title is checked before anything is written. The qzid is stored in the metadata under
// "isbn", so a filter on that key in decks finds the deck. The single INSERT needs no explicit
// transaction.
KRFlashcardDeckRecord FlashcardStore::addDeck(const QString& user, const QString& title, const QString& qzid)
{
    if (title.isEmpty())
        throw FlashcardError(KRTaskErrorDomainEnum::validation, FlashcardError::EmptyTitle,
            QStringLiteral("A deck needs a title."));
    KRFlashcardDeckRecord deck;
    deck.uuid = newUuid();
    deck.title = title;
    const QString created = nowText();
    // Parsed back from the stored text, so the returned record carries the same time, to the
    // millisecond, as a later read.
    deck.createdAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    deck.metadata = { { QStringLiteral("isbn"), qzid } };
    if (!database_->exec("INSERT INTO flashcard_deck (uuid, user_guid, title, created_at, metadata) VALUES "
                         "(?, ?, ?, ?, ?)",
            { deck.uuid, user, title, created, metadataJson(deck.metadata) }))
        fail("adding a deck");
    return deck;
}

KRFlashcardDeckRecord FlashcardStore::updateDeck(
    const QString& user, const QString& deckUuid, const QString& title)
{
    if (title.isEmpty())
        throw FlashcardError(KRTaskErrorDomainEnum::validation, FlashcardError::EmptyTitle,
            QStringLiteral("A deck needs a title."));
    if (!database_->exec("UPDATE flashcard_deck SET title = ? WHERE user_guid = ? AND uuid = ?",
            { title, user, deckUuid }))
        fail("renaming a deck");
    // SQLite counts the rows an UPDATE matched even if the title stays the same, so 0 means that
    // the user has no such deck.
    if (database_->changes() == 0)
        throw notFound(QStringLiteral("deck"));
    // Read again to return the creation time and metadata, which the caller did not supply. The
    // cards are not loaded.
    auto row = deckRow(user, deckUuid);
    if (!row)
        throw notFound(QStringLiteral("deck"));
    return row->record;
}

QString FlashcardStore::removeDeck(const QString& user, const QString& deckUuid)
{
    const auto row = deckRow(user, deckUuid);
    if (!row)
        throw notFound(QStringLiteral("deck"));
    // Deletes from the bottom up, so it does not depend on the foreign key cascade. Marks go first
    // because they are found through the deck's cards; once the cards were gone, the subquery
    // would match nothing. The first failing statement ends the chain and gives up the whole
    // transaction.
    const bool ok = database_->transaction([&] {
        return database_->exec(
                   "DELETE FROM flashcard_mark WHERE card_id IN (SELECT id FROM flashcard_card WHERE "
                   "deck_id = ?)",
                   { row->id })
            && database_->exec("DELETE FROM flashcard_card WHERE deck_id = ?", { row->id })
            && database_->exec("DELETE FROM flashcard_deck WHERE id = ?", { row->id });
    });
    if (!ok)
        fail("removing a deck");
    return deckUuid;
}

KRFlashcardCardRecord FlashcardStore::addCard(const QString& user, const QString& deckUuid,
    const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    KRFlashcardCardRecord card { newUuid(), deckUuid, front, back, {} };
    // A false from the callback can mean a missing deck as well as a failed statement; this flag
    // tells them apart.
    bool vanished = false;
    const bool ok = database_->transaction([&] {
        // Looked up in the same transaction as the INSERT, so the row id still belongs to an
        // existing deck when the card is added.
        const auto row = deckRow(user, deckUuid);
        if (!row) {
            vanished = true;
            return false;
        }
        return database_->exec("INSERT INTO flashcard_card (uuid, deck_id, front, back) VALUES (?, ?, ?, ?)",
            { card.uuid, row->id, contentJson(front), contentJson(back) });
    });
    // Has to come before the test of ok, which is false here too and would turn a missing deck
    // into a storage failure.
    if (vanished)
        throw notFound(QStringLiteral("deck"));
    if (!ok)
        fail("adding a card");
    return card;
}

// Replaces both sides and keeps the card's marks, which are read back into the result. A missing
// card is signalled by leaving the optional empty while the callback returns true: ok false means
// a storage failure, ok true without a card means NotFound.
KRFlashcardCardRecord FlashcardStore::updateCard(const QString& user, const QString& cardUuid,
    const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    std::optional<KRFlashcardCardRecord> card;
    const bool ok = database_->transaction([&] {
        std::int64_t cardId = 0;
        QString deckUuid;
        if (!cardRow(user, cardUuid, cardId, deckUuid))
            return false;
        if (cardId == 0)
            return true;
        if (!database_->exec("UPDATE flashcard_card SET front = ?, back = ? WHERE id = ?",
                { contentJson(front), contentJson(back), cardId }))
            return false;
        KRFlashcardCardRecord updated { cardUuid, deckUuid, front, back, {} };
        if (!database_->query(
                "SELECT uuid, level, marked_at FROM flashcard_mark WHERE card_id = ? ORDER BY id DESC",
                { cardId }, [&](const std::vector<SqlValue>& v) {
                    updated.proficiencies.emplace_back(textOf(v[0]), deckUuid, cardUuid,
                        static_cast<std::int32_t>(intOf(v[1])), dateOf(v[2]));
                }))
            return false;
        // Set only once the update and the reading of the marks have both succeeded.
        card = std::move(updated);
        return true;
    });
    if (!ok)
        fail("updating a card");
    if (!card)
        throw notFound(QStringLiteral("card"));
    return *card;
}

// Finds the card through its deck to check the owner, then deletes the marks before the card they
// refer to.
QString FlashcardStore::removeCard(const QString& user, const QString& cardUuid)
{
    bool vanished = false;
    const bool ok = database_->transaction([&] {
        const auto id
            = database_->queryValue("SELECT c.id FROM flashcard_card c JOIN flashcard_deck d ON d.id = "
                                    "c.deck_id WHERE c.uuid = ? AND d.user_guid = ?",
                { cardUuid, user });
        if (!id) {
            vanished = true;
            return false;
        }
        return database_->exec("DELETE FROM flashcard_mark WHERE card_id = ?", { *id })
            && database_->exec("DELETE FROM flashcard_card WHERE id = ?", { *id });
    });
    if (vanished)
        throw notFound(QStringLiteral("card"));
    if (!ok)
        fail("removing a card");
    return cardUuid;
}

// Adds a row and leaves earlier marks in place. Level -1 clears a card by becoming its newest
// mark: after 100 and then -1 the card has two marks but no longer appears among the latest
// proficiencies.
KRFlashcardProficiencyRecord FlashcardStore::addMark(
    const QString& user, const QString& cardUuid, std::int32_t level)
{
    if (level != 100 && level != 0 && level != -1)
        throw FlashcardError(KRTaskErrorDomainEnum::validation, FlashcardError::BadLevel,
            QStringLiteral("A mark's level is 100, 0 or -1, not %1.").arg(level));
    std::optional<KRFlashcardProficiencyRecord> mark;
    bool vanished = false;
    const bool ok = database_->transaction([&] {
        std::int64_t cardId = 0;
        QString deckUuid;
        if (!cardRow(user, cardUuid, cardId, deckUuid))
            return false;
        if (cardId == 0) {
            vanished = true;
            return false;
        }
        const QString uuid = newUuid();
        const QString marked = nowText();
        if (!database_->exec(
                "INSERT INTO flashcard_mark (uuid, card_id, level, marked_at) VALUES (?, ?, ?, ?)",
                { uuid, cardId, static_cast<std::int64_t>(level), marked }))
            return false;
        mark = KRFlashcardProficiencyRecord(
            uuid, deckUuid, cardUuid, level, QDateTime::fromString(marked, Qt::ISODateWithMs));
        return true;
    });
    if (vanished)
        throw notFound(QStringLiteral("card"));
    // Both tests count: mark is filled inside the callback, so it can hold a value even if the
    // transaction as a whole then fails.
    if (!ok || !mark)
        fail("storing a mark");
    return *mark;
}

// Also true for a user whose account had no decks, since seed records the user before it looks at
// the decks.
bool FlashcardStore::isSeeded(const QString& user) const
{
    return database_->queryValue("SELECT 1 FROM flashcard_seeded WHERE user_guid = ?", { user }).has_value();
}

// Everything, the record that the user was seeded included, happens in one transaction, so a
// failure part way leaves nothing behind and a later call can try again.
bool FlashcardStore::seed(const QString& user, const std::vector<CatalogueDeck>& decks)
{
    bool copied = false;
    const bool ok = database_->transaction([&] {
        // Checked inside the transaction; returning true ends it without a change, and copied
        // stays false.
        if (database_->queryValue("SELECT 1 FROM flashcard_seeded WHERE user_guid = ?", { user }))
            return true;
        if (!database_->exec("INSERT INTO flashcard_seeded (user_guid) VALUES (?)", { user }))
            return false;
        // Oldest first, so that the ids keep the catalogue's age order.
        std::vector<const CatalogueDeck*> ordered;
        // Sorts pointers to avoid copying whole decks; they point into the caller's vector, which
        // outlives this call.
        for (const auto& deck : decks)
            ordered.push_back(&deck);
        // Compares the creation times as text; decks with equal texts keep the order they came in.
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const CatalogueDeck* a, const CatalogueDeck* b) { return a->createdAt < b->createdAt; });
        for (const CatalogueDeck* deck : ordered) {
            // Deck uuids are unique across all users, so inserting a known one would fail and undo
            // the entire copy. The deck is skipped together with its cards and marks.
            if (database_->queryValue("SELECT 1 FROM flashcard_deck WHERE uuid = ?", { deck->uuid })) {
                LOG_WARN(
                    "flashcards: the account deck {} exists already; not copied", deck->uuid.toStdString());
                continue;
            }
            // Times are rewritten as UTC with milliseconds, the form dateOf reads; one that does
            // not parse is replaced by the present time.
            const QDateTime created = QDateTime::fromString(deck->createdAt, Qt::ISODate);
            if (!database_->exec("INSERT INTO flashcard_deck (uuid, user_guid, title, created_at, metadata) "
                                 "VALUES (?, ?, ?, ?, ?)",
                    { deck->uuid, user, deck->title,
                        (created.isValid() ? created : QDateTime::currentDateTimeUtc())
                            .toUTC()
                            .toString(Qt::ISODateWithMs),
                        metadataJson(deck->metadata) }))
                return false;
            // Has to be read before the cards are inserted, because each insert replaces the last
            // row id.
            const auto deckId = database_->lastInsertRowId();
            // Newest card last: the store lists cards by id, newest first,
            // so the catalogue's first card comes first.
            for (auto card = deck->cards.rbegin(); card != deck->cards.rend(); ++card) {
                auto content = [](const CatalogueContent& c) {
                    std::map<std::int32_t, QString> metadata(c.metadata.begin(), c.metadata.end());
                    return KRFlashcardContentRecord(c.kind, c.value, metadata);
                };
                const QString cardUuid = card->uuid.isEmpty() ? newUuid() : card->uuid;
                // Card uuids are unique across all decks as well. If the same uuid comes twice
                // within a deck, the later entry wins, because the loop runs from the end and
                // skips the earlier one with its marks.
                if (database_->queryValue("SELECT 1 FROM flashcard_card WHERE uuid = ?", { cardUuid }))
                    continue;
                if (!database_->exec(
                        "INSERT INTO flashcard_card (uuid, deck_id, front, back) VALUES (?, ?, ?, ?)",
                        { cardUuid, deckId, contentJson(content(card->front)),
                            contentJson(content(card->back)) }))
                    return false;
                const auto cardId = database_->lastInsertRowId();
                // Runs backwards so that the catalogue's first mark gets the highest id and counts
                // as newest: levels 100, 0 are inserted as 0, then 100, and the card reads as 100.
                for (auto mark = card->marks.rbegin(); mark != card->marks.rend(); ++mark) {
                    // Accepts the same levels as addMark, but passes over any other one instead of
                    // failing the copy.
                    if (mark->level != 100 && mark->level != 0 && mark->level != -1)
                        continue;
                    const QDateTime marked = QDateTime::fromString(mark->markedAt, Qt::ISODate);
                    if (!database_->exec("INSERT INTO flashcard_mark (uuid, card_id, level, marked_at) "
                                         "VALUES (?, ?, ?, ?)",
                            { newUuid(), cardId, static_cast<std::int64_t>(mark->level),
                                (marked.isValid() ? marked : QDateTime::currentDateTimeUtc())
                                    .toUTC()
                                    .toString(Qt::ISODateWithMs) }))
                        return false;
                }
            }
        }
        // Reached only when every insert has succeeded; if the commit fails after that, fail
        // throws before the value is returned.
        copied = true;
        return true;
    });
    if (!ok)
        fail("copying the account's decks");
    return copied;
}

} // namespace engine
