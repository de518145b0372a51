#pragma once

// The highlights a catalogue gives an account at its first sign-in: shared
// (subscribed) highlighters and highlights with notes, from the catalogue's
// "highlights.json" (each passage found in the catalogue's copy of the book).
// A book that has any highlight of the user already gets none, so each is
// given once.

#include <QString>

namespace engine {

class HighlightStore;
class SqliteDatabase;

// The number of highlights written; 0 when the file is missing, is not
// JSON or has nothing for the account.
int seedCatalogueHighlights(HighlightStore& store, SqliteDatabase& database, const QString& catalogueFolder,
    const QString& accountUserId);

} // namespace engine
