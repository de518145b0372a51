/*
 * Supplies the SQL that builds the application data store's database, as an ordered list of
 * scripts in which each entry raises the schema by one version. A script's place in the list is
 * its version: entry 0 takes an empty database to version 1, entry 4 takes version 4 to version 5.
 * The scripts after the first only add new tables and indexes, so rows written under an earlier
 * version are left as they were. FlashcardStore hands this list to SqliteDatabase when it opens
 * its connection.
 */
#include "engine/storage/StorageSchema.h"

namespace engine {

// Callers share one list by reference; it is built on the first call and lives until the program
// ends, so the reference may be kept.
const std::vector<std::string>& appDataStoreMigrations()
{
    // Order matters: a new version goes at the end, because moving an entry would change the
    // version it stands for. AUTOINCREMENT is what lets readers treat the highest id as the newest
    // row: after row 7 is deleted the next one gets 8, never 7 again. SQLite acts on ON DELETE
    // CASCADE only on connections that have foreign keys switched on. attribute.value is declared
    // without a type, so SQLite keeps each value in the storage class it was given, and the type
    // column tells how to read it.
    static const std::vector<std::string> migrations = {
        // 0 -> 1
        R"sql(
CREATE TABLE entity (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent_id INTEGER REFERENCES entity(id) ON DELETE CASCADE,
    name TEXT NOT NULL
);
CREATE UNIQUE INDEX entity_child_name ON entity(parent_id, name);
CREATE INDEX entity_child_order ON entity(parent_id, id);
INSERT INTO entity(id, parent_id, name) VALUES (1, NULL, 'root');

CREATE TABLE attribute (
    entity_id INTEGER NOT NULL REFERENCES entity(id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 3),
    value NOT NULL,
    PRIMARY KEY (entity_id, key)
) WITHOUT ROWID;

CREATE TABLE recent_search (
    user_guid TEXT NOT NULL,
    scope TEXT NOT NULL,
    book_id TEXT NOT NULL DEFAULT '',
    text TEXT NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (user_guid, scope, book_id, text)
);
CREATE INDEX recent_search_order ON recent_search(user_guid, scope, book_id, seq);
)sql",
        // 1 -> 2: highlighters, highlights and bookmarks of each user.
        R"sql(
CREATE TABLE highlighter (
    guid TEXT PRIMARY KEY,
    user_guid TEXT NOT NULL,
    label TEXT NOT NULL,
    color INTEGER NOT NULL,
    active INTEGER NOT NULL DEFAULT 0,
    shared INTEGER NOT NULL DEFAULT 0,
    owner TEXT NOT NULL DEFAULT '',
    seq INTEGER NOT NULL
);
CREATE INDEX highlighter_order ON highlighter(user_guid, seq);

CREATE TABLE highlight (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_guid TEXT NOT NULL,
    book_id TEXT NOT NULL,
    start_spine INTEGER NOT NULL,
    start_offset INTEGER NOT NULL,
    end_spine INTEGER NOT NULL,
    end_offset INTEGER NOT NULL,
    document_id TEXT NOT NULL DEFAULT '',
    selection_text TEXT NOT NULL,
    note TEXT NOT NULL DEFAULT '',
    highlighter_guid TEXT NOT NULL,
    published_by TEXT NOT NULL DEFAULT '',
    modified TEXT NOT NULL
);
CREATE INDEX highlight_book ON highlight(user_guid, book_id);

CREATE TABLE bookmark (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_guid TEXT NOT NULL,
    book_id TEXT NOT NULL,
    spine INTEGER NOT NULL,
    offset INTEGER NOT NULL,
    document_id TEXT NOT NULL DEFAULT '',
    marked TEXT NOT NULL,
    UNIQUE (user_guid, book_id, spine, offset)
);
)sql",
        // 2 -> 3: where each book was last read.
        R"sql(
CREATE TABLE reading_position (
    user_guid TEXT NOT NULL,
    book_id TEXT NOT NULL,
    spine INTEGER NOT NULL,
    offset INTEGER NOT NULL,
    PRIMARY KEY (user_guid, book_id)
);
)sql",
        // 3 → 4: the ranges each user printed of each book, newest last.
        R"sql(
CREATE TABLE print_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_guid TEXT NOT NULL,
    book_id TEXT NOT NULL,
    from_label TEXT NOT NULL,
    to_label TEXT NOT NULL
);
CREATE INDEX print_history_book ON print_history(user_guid, book_id, id);
)sql",
        // 4 → 5: each user's flashcard decks, cards and marks; which users'
        // decks were seeded from their account.
        R"sql(
CREATE TABLE flashcard_deck (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    user_guid TEXT NOT NULL,
    title TEXT NOT NULL,
    created_at TEXT NOT NULL,
    metadata TEXT NOT NULL
);
CREATE INDEX flashcard_deck_user ON flashcard_deck(user_guid, id);
CREATE TABLE flashcard_card (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    deck_id INTEGER NOT NULL REFERENCES flashcard_deck(id) ON DELETE CASCADE,
    front TEXT NOT NULL,
    back TEXT NOT NULL
);
CREATE INDEX flashcard_card_deck ON flashcard_card(deck_id, id);
CREATE TABLE flashcard_mark (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid TEXT NOT NULL UNIQUE,
    card_id INTEGER NOT NULL REFERENCES flashcard_card(id) ON DELETE CASCADE,
    level INTEGER NOT NULL,
    marked_at TEXT NOT NULL
);
CREATE INDEX flashcard_mark_card ON flashcard_mark(card_id, id);
CREATE TABLE flashcard_seeded (
    user_guid TEXT PRIMARY KEY
);
)sql",
    };
    return migrations;
}

} // namespace engine
