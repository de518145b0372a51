#pragma once

// A reader of WordNet's database files (Debian's wordnet-base installs them
// in /usr/share/wordnet): index.<pos> is searched by binary search on the
// sorted file, the senses are read from data.<pos> at the offsets the index
// gives. Inflected forms are found through <pos>.exc and the suffix rules
// ("ran" -> "run", "cells" -> "cell"). Surrounding punctuation is stripped
// and case folded; blanks inside become "_" as in the index.

#include "platform/dictionary/DictionaryLookup.h"

#include <QHash>
#include <QString>

#include <mutex>

namespace engine {

class WordNetDictionary : public platform::Dictionary {
public:
    static constexpr const char* defaultFolder = "/usr/share/wordnet";

    explicit WordNetDictionary(QString folder = QString::fromLatin1(defaultFolder));

    std::optional<platform::DictionaryEntry> lookUp(const QString& text) const override;

    // The base forms WordNet knows for a word in one part of speech ("noun",
    // "verb", "adj", "adv"), the word itself first when it is indexed.
    QStringList baseForms(const QString& word, const QString& pos) const;
    // The index line of a lemma, without the line end; empty when absent.
    QByteArray indexLine(const QString& pos, const QByteArray& lemma) const;
    // The gloss of the synset at an offset of data.<pos>.
    QString gloss(const QString& pos, qint64 offset) const;

private:
    const QHash<QByteArray, QList<QByteArray>>& exceptions(const QString& pos) const;

    QString folder_;
    mutable std::mutex mutex_;
    mutable QHash<QString, QHash<QByteArray, QList<QByteArray>>> exceptions_;
};

} // namespace engine
