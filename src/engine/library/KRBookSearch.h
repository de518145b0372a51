#pragma once

// What a search of the library answers: per book, whether its title or
// author matched, and its text hits in book order.

#include "engine/books/KRBookCollections.h"
#include "engine/books/KRBookLocation.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A passage of the full-text index whose text is read when first asked
// for: the hits counted from the index stand for the matches of the word
// rule in its text, in order. Safe to read from any thread.
class KRBookTextPassage {
public:
    using Reader = std::function<QString()>;
    KRBookTextPassage(
        std::int32_t spine, std::int32_t start, QString documentId, QStringList words, Reader read);

    // The place and length of the passage's hit with this ordinal; a hit
    // past the text's matches (the index and the word rule disagree) stands
    // at the last match, or at the passage's start.
    KRBookLocation location(int ordinal) const;
    std::int32_t length(int ordinal) const;
    QString text() const;
    bool isRead() const;
    // Where the passage starts: at or before each of its hits, known
    // without reading it.
    KRBookLocation start() const { return KRBookLocation(spine_, start_, documentId_); }

private:
    void read() const;

    std::int32_t spine_;
    std::int32_t start_;
    QString documentId_;
    QStringList words_;
    Reader reader_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> read_ { false };
    mutable QString text_;
    mutable std::vector<std::pair<int, int>> matches_;
};

// One text hit: where it is, how long the matched text is, and the passage
// (paragraph) around it. A hit counted from the index reads its passage the
// first time any of these is asked for.
class KRBookTextToken {
public:
    // ordinal: the hit's place among the matches of its passage.
    KRBookTextToken(
        std::int32_t id, KRBookLocation location, std::int32_t length, QString passage, int ordinal = 0)
        : id_(id)
        , location_(std::move(location))
        , length_(length)
        , passage_(std::move(passage))
        , ordinal_(ordinal)
    {
    }
    KRBookTextToken(std::int32_t id, std::shared_ptr<const KRBookTextPassage> passage, int ordinal)
        : id_(id)
        , location_(0, 0)
        , lazy_(std::move(passage))
        , ordinal_(ordinal)
    {
    }

    std::int32_t id() const { return id_; }
    KRBookLocation location() const { return lazy_ ? lazy_->location(ordinal_) : location_; }
    std::int32_t length() const { return lazy_ ? lazy_->length(ordinal_) : length_; }
    QString passage() const { return lazy_ ? lazy_->text() : passage_; }
    // A place at or before the hit, after the hits of earlier passages and
    // before those of later ones, known without reading the passage.
    KRBookLocation passageStart() const { return lazy_ ? lazy_->start() : location_; }
    // Whether the passage is in memory (always for a hit made with it).
    bool isPassageRead() const { return !lazy_ || lazy_->isRead(); }
    // Which of its passage's matches the hit is (0 for the first).
    int ordinalInPassage() const { return ordinal_; }
    bool operator==(const KRBookTextToken& other) const { return id_ == other.id_; }

private:
    std::int32_t id_;
    KRBookLocation location_;
    std::int32_t length_ = 0;
    QString passage_;
    std::shared_ptr<const KRBookTextPassage> lazy_;
    int ordinal_ = 0;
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

// A book's text hits, either given or listed when first looked at: the
// library's content search knows each book's number of hits from the index
// and lists a book's hits only when its row asks for them. The number is
// known without listing them. Safe to read from any thread.
class KRBookTextHits {
public:
    using Tokens = std::vector<KRBookTextToken>;
    using Lister = std::function<Tokens()>;

    KRBookTextHits(Tokens tokens)
        : count_(tokens.size())
        , tokens_(std::move(tokens))
        , listed_(true)
    {
    }
    KRBookTextHits(std::size_t count, Lister list)
        : count_(count)
        , list_(std::move(list))
    {
    }

    // The number of hits: the counted one until they are listed, then theirs.
    std::size_t size() const { return listed_.load(std::memory_order_acquire) ? tokens_.size() : count_; }
    bool empty() const { return size() == 0; }
    bool isListed() const { return listed_.load(std::memory_order_acquire); }

    const Tokens& list() const
    {
        std::call_once(once_, [this] {
            if (!listed_.load(std::memory_order_relaxed) && list_)
                tokens_ = list_();
            listed_.store(true, std::memory_order_release);
        });
        return tokens_;
    }
    operator const Tokens&() const { return list(); }
    Tokens::const_iterator begin() const { return list().begin(); }
    Tokens::const_iterator end() const { return list().end(); }
    const KRBookTextToken& front() const { return list().front(); }
    const KRBookTextToken& operator[](std::size_t i) const { return list()[i]; }

private:
    std::size_t count_;
    Lister list_;
    mutable std::once_flag once_;
    mutable Tokens tokens_;
    mutable std::atomic<bool> listed_ { false };
};

class KRBookTextCollection {
public:
    KRBookTextCollection(std::vector<KRBookTextToken> tokens, QStringList terms)
        : tokens(std::move(tokens))
        , locator_(std::make_shared<KRBookTextTermLocator>(std::move(terms)))
    {
    }
    // Hits counted now and listed when first looked at.
    KRBookTextCollection(std::size_t count, KRBookTextHits::Lister list, QStringList terms)
        : tokens(count, std::move(list))
        , locator_(std::make_shared<KRBookTextTermLocator>(std::move(terms)))
    {
    }

    const KRBookTextHits tokens;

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
    // Whether the text hits are all of them: a book's search may answer
    // first with the hits of its first passages, the whole list following.
    bool isComplete() const { return complete_; }
    void setComplete(bool complete) { complete_ = complete; }

private:
    std::optional<KRFigureCollection> figures_;
    bool complete_ = true;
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
// The words of a folded text where findWordMatches() can match: each run of
// letters, digits and combining marks that starts with a letter or digit,
// given as its start and end offsets and its letters and digits (the marks
// left out), in text order.
void forEachSearchWord(const QString& folded,
    const std::function<void(qsizetype start, qsizetype end, const QString& word)>& visit);
// Title and author rule: the folded query, blanks collapsed, is a substring
// of the folded field. A blank query matches nothing.
bool fieldMatches(const QString& field, const QString& query);

} // namespace engine
