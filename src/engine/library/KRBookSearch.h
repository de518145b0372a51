#pragma once

// What a search of the library answers: per book, whether its title or
// author matched, and its text hits in book order.

#include "engine/books/KRBookCollections.h"
#include "engine/books/KRBookLocation.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One text hit: where it is, how long the matched text is, and the passage
// (paragraph) around it.
class KRBookTextToken {
public:
    KRBookTextToken(std::int32_t id, KRBookLocation location, std::int32_t length, QString passage)
        : id_(id)
        , location_(std::move(location))
        , length_(length)
        , passage_(std::move(passage))
    {
    }

    std::int32_t id() const { return id_; }
    const KRBookLocation& location() const { return location_; }
    std::int32_t length() const { return length_; }
    const QString& passage() const { return passage_; }
    bool operator==(const KRBookTextToken& other) const { return id_ == other.id_; }

private:
    std::int32_t id_;
    KRBookLocation location_;
    std::int32_t length_;
    QString passage_;
};

// A passage cut into consecutive segments: plain text followed by the matched
// term ("" for the last segment).
struct KRBookSearchTermRecord {
    QString text;
    QString term;
    bool operator==(const KRBookSearchTermRecord&) const = default;
};

// Finds the search terms in a passage by the library's word rule.
class KRBookTextTermLocator {
public:
    explicit KRBookTextTermLocator(QStringList terms)
        : terms_(std::move(terms))
    {
    }
    std::vector<KRBookSearchTermRecord> locateTermsInText(const QString& passage) const;
    const QStringList& terms() const { return terms_; }

private:
    QStringList terms_;
};

class KRBookTextCollection {
public:
    KRBookTextCollection(std::vector<KRBookTextToken> tokens, QStringList terms)
        : tokens(std::move(tokens))
        , locator_(std::make_shared<KRBookTextTermLocator>(std::move(terms)))
    {
    }

    const std::vector<KRBookTextToken> tokens;

    KRBookLocation getBookLocation(const KRBookTextToken& token) const { return token.location(); }
    QString getText(const KRBookTextToken& token) const { return token.passage(); }
    std::shared_ptr<KRBookTextTermLocator> getBookTextTermLocator() const { return locator_; }

private:
    std::shared_ptr<KRBookTextTermLocator> locator_;
};

class KRBookSearchResults {
public:
    KRBookSearchResults(QString bookIdentifier, QString searchTerms, bool titleHit, bool authorHit,
        std::shared_ptr<const KRBookTextCollection> textHits)
        : bookIdentifier_(std::move(bookIdentifier))
        , searchTerms_(std::move(searchTerms))
        , titleHit_(titleHit)
        , authorHit_(authorHit)
        , textHits_(std::move(textHits))
    {
    }

    bool isTitleHit() const { return titleHit_; }
    bool isAuthorHit() const { return authorHit_; }
    const QString& getBookIdentifier() const { return bookIdentifier_; }
    std::shared_ptr<const KRBookTextCollection> getTextHits() const { return textHits_; }
    bool hasTextHits() const { return textHits_ && !textHits_->tokens.empty(); }
    const QString& getSearchTerms() const { return searchTerms_; }
    // The figure hits of a figure search; none for a text search.
    const std::optional<KRFigureCollection>& getFigures() const { return figures_; }
    void setFigures(std::optional<KRFigureCollection> figures) { figures_ = std::move(figures); }

private:
    std::optional<KRFigureCollection> figures_;
    QString bookIdentifier_;
    QString searchTerms_;
    bool titleHit_;
    bool authorHit_;
    std::shared_ptr<const KRBookTextCollection> textHits_;
};

namespace engine {

// The one word rule of every search of the library. Text is folded (lower
// case, accents dropped) character by character, so a folded text has the
// length of its source; a query's words are its runs of letters and digits;
// a word matches where a word of the text starts with it.
QString foldForSearch(const QString& text);
QStringList searchWords(const QString& query);
// Start offsets and lengths of every match of any of the (folded) words in
// the text, in text order, the last word matched as a prefix; overlapping
// matches keep the first.
std::vector<std::pair<int, int>> findWordMatches(const QString& text, const QStringList& words);
// Title and author rule: the folded query, blanks collapsed, is a substring
// of the folded field. A blank query matches nothing.
bool fieldMatches(const QString& field, const QString& query);

} // namespace engine
