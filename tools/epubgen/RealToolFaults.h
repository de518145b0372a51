#pragma once

// The faults that books made by real publishing tools show, and hostile
// files: each written as a variant of a generated book.

#include "EpubGenerator.h"

#include <QString>

#include <vector>

namespace epubgen {

enum class RealToolFault {
    NoMimetype, // the container has no "mimetype" entry
    MimetypeNotFirst, // "mimetype" comes last, compressed
    RawLessThan, // the first chapter has a raw "<" in running text
    HtmlEntities, // the first chapter uses HTML named references without a DTD
    TargetsRelativeToPackage, // the navigation document sits in a subfolder but its links are written
                              // relative to the package document
    InflateBomb, // a 64 MiB resource of zeros, a few kilobytes compressed
    InflateBombChapter, // a spine document of 40 MiB of markup, compressed a thousandfold
    RepeatedSpineEntries, // the spine names the first chapter four times (the same idref and manifest
                          // hrefs with fragments)
    UnreadableChapter, // the second chapter is missing from the container
    MalformedNavigation, // the EPUB 3 navigation document is not well-formed (an unclosed <br>, an
                         // undeclared entity, a raw "&")
};

std::vector<RealToolFault> allRealToolFaults();
QString realToolFaultName(RealToolFault fault);

// Writes the book with that fault (replacing path).
bool writeEpubWithFault(
    const BookSpec& spec, const QString& path, RealToolFault fault, QString* error = nullptr);

} // namespace epubgen
