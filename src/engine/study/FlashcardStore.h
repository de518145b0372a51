#pragma once

// The flashcard decks, cards and marks of every user, kept in the
// application data store's database. Each write is one committed
// transaction. Not thread-safe: one thread (the flashcards' serial worker)
// owns an instance and its own connection.

#include "engine/study/KRStudyRecords.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace engine {

class SqliteDatabase;
struct CatalogueDeck;

// A refused or failed flashcard request.
class FlashcardError : public std::runtime_error {
public:
    // Codes (ours): a deck or card that does not exist (any more), a level
    // other than 100, 0 and -1, an empty title, a storage failure.
    static constexpr std::int32_t NotFound = 404;
    static constexpr std::int32_t BadLevel = 422;
    static constexpr std::int32_t EmptyTitle = 423;
    static constexpr std::int32_t StorageFailure = 500;
    static constexpr std::int32_t NotSignedIn = 401;

    FlashcardError(KRTaskErrorDomainEnum domain, std::int32_t code, QString message);

    KRTaskErrorDomainEnum domain() const { return domain_; }
    std::int32_t code() const { return code_; }
    const QString& message() const { return message_; }

private:
    KRTaskErrorDomainEnum domain_;
    std::int32_t code_;
    QString message_;
};

class FlashcardStore {
public:
    // Opens its own connection to the store's file (already brought up to
    // date by the application data store). Throws StorageError.
    explicit FlashcardStore(const QString& filePath);
    ~FlashcardStore();

    // The user's decks whose metadata holds every pair of the filter, newest
    // first, with cardCount and the newest mark of each marked card (newest
    // first); with cards too when asked.
    std::vector<KRFlashcardDeckRecord> decks(
        const QString& user, const std::map<QString, QString>& filter, bool withCards = false) const;
    // One deck with its cards (newest first), each with its marks (newest
    // first). Throws NotFound.
    KRFlashcardDeckRecord deck(const QString& user, const QString& deckUuid) const;

    // The writes; each throws FlashcardError when refused or failed, and
    // then has changed nothing.
    KRFlashcardDeckRecord addDeck(const QString& user, const QString& title, const QString& qzid);
    KRFlashcardDeckRecord updateDeck(const QString& user, const QString& deckUuid, const QString& title);
    // Takes the deck's cards and marks with it.
    QString removeDeck(const QString& user, const QString& deckUuid);
    KRFlashcardCardRecord addCard(const QString& user, const QString& deckUuid,
        const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    KRFlashcardCardRecord updateCard(const QString& user, const QString& cardUuid,
        const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back);
    QString removeCard(const QString& user, const QString& cardUuid);
    // level 100 know it, 0 don't know it, -1 clears.
    KRFlashcardProficiencyRecord addMark(const QString& user, const QString& cardUuid, std::int32_t level);

    // Copies the account's decks (uuids, cards and marks kept) the first
    // time it is called for a user; later calls change nothing. Answers
    // whether it copied.
    bool seed(const QString& user, const std::vector<CatalogueDeck>& decks);
    bool isSeeded(const QString& user) const;

    SqliteDatabase& database() const { return *database_; }

private:
    struct DeckRow;
    std::optional<DeckRow> deckRow(const QString& user, const QString& deckUuid) const;
    // The id and deck of the user's card, left as they are when there is no
    // such card; false when the store could not be read.
    bool cardRow(const QString& user, const QString& cardUuid, std::int64_t& cardId, QString& deckUuid) const;
    std::vector<KRFlashcardCardRecord> cardsOf(std::int64_t deckId, const QString& deckUuid) const;
    void fail(const char* what) const;

    std::unique_ptr<SqliteDatabase> database_;
};

// Content records as stored: {"kind", "value", "metadata": {"0": …}}.
QString contentJson(const KRFlashcardContentRecord& content);
KRFlashcardContentRecord contentFromJson(const QString& json);

} // namespace engine
