#pragma once

// The schema of the application data store, one migration per version.
//
// Version 1:
//   entity(id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id -> entity ON DELETE
//          CASCADE, name TEXT); unique (parent_id, name); index (parent_id, id).
//          Row 1 is the root. Ids only grow, so id order is insertion order.
//   attribute(entity_id -> entity ON DELETE CASCADE, key TEXT, type INTEGER
//             0 text / 1 int32 / 2 double / 3 Boolean, value); key (entity_id, key).
//   recent_search(user_guid, scope, book_id, text, seq); key (user_guid, scope,
//                 book_id, text); index (user_guid, scope, book_id, seq).
//
// Version 2:
//   highlighter(guid key, user_guid, label, color 0–9, active, shared, owner
//               "" for own, seq); index (user_guid, seq).
//   highlight(id, user_guid, book_id, start and end as spine + offset,
//             document_id, selection_text, note, highlighter_guid,
//             published_by, modified ISO text); index (user_guid, book_id).
//   bookmark(id, user_guid, book_id, spine, offset, document_id, marked);
//            unique (user_guid, book_id, spine, offset).
//
// Version 3:
//   reading_position(user_guid, book_id, spine, offset): where each book was
//                    last read; key (user_guid, book_id).
//
// Version 4:
//   print_history(id, user_guid, book_id, from_label, to_label).
//
// Version 5:
//   flashcard_deck(id, uuid unique, user_guid, title, created_at ISO text,
//                  metadata JSON object); index (user_guid, id).
//   flashcard_card(id, uuid unique, deck_id -> flashcard_deck ON DELETE
//                  CASCADE, front and back as JSON content); index (deck_id, id).
//   flashcard_mark(id, uuid unique, card_id -> flashcard_card ON DELETE
//                  CASCADE, level, marked_at ISO text); index (card_id, id).
//   flashcard_seeded(user_guid key): the users whose account decks were copied.
//   Ids only grow: the newest row has the highest id.

#include <string>
#include <vector>

namespace engine {

const std::vector<std::string>& appDataStoreMigrations();

} // namespace engine
