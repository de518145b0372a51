#include "engine/storage/StorageSchema.h"

namespace engine {

const std::vector<std::string>& appDataStoreMigrations()
{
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
    };
    return migrations;
}

} // namespace engine
