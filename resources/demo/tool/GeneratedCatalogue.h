#pragma once

// A catalogue of many books for development and benchmarks: the assembled
// demo catalogue, with the demo account's library grown to a given number of
// books. The added books are the demo books' files under new identifiers and
// numbered titles, so each of them downloads and opens.

#include <QString>

namespace democatalogue {

// The demo account the added books go to.
inline constexpr const char* grownAccount = "demo";

// Copies the assembled catalogue `demoFolder` into `target` and gives the demo
// account `books` books in all (its own first). False with `error` set when
// the demo catalogue cannot be read or the target cannot be written.
bool writeGrownCatalogue(const QString& demoFolder, const QString& target, int books, QString* error);

} // namespace democatalogue
