#pragma once

// Citations of a book, or of a page of it, in the four styles the reader
// offers: 1 MLA, 2 APA, 3 Harvard, 4 Vancouver (any other code is read as
// MLA). Made from the book's facts; parts that are unknown are left out.

#include <QString>
#include <QStringList>

namespace engine {

struct CitationFacts {
    QStringList authors; // "First Last" each, in order
    QString title;
    QString publisher;
    QString date; // as the book gives it; its first four-digit year is cited
    QString pageLabel; // "" for the book as a whole
    QString url; // "" when the book has no address
};

QString citation(const CitationFacts& facts, int format);

} // namespace engine
