#pragma once

// The collections a book answers for its page labels, contents and figures.
// Each is an immutable snapshot sharing the book's navigation; tokens are
// small values compared by id and stay valid for every collection of the
// same book.

#include "engine/books/KRBookLocation.h"

#include "rx/Rx.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KRBook;
class KRImage;

namespace engine {
class BookNavigation;
struct TocNode;
struct LocatedFigure;
} // namespace engine

struct KRPageLabelToken {
    std::int32_t id = 0;
    bool operator==(const KRPageLabelToken& other) const { return id == other.id; }
};

class KRPageLabelCollection {
public:
    KRPageLabelCollection() = default;
    KRPageLabelCollection(
        std::shared_ptr<const engine::BookNavigation> navigation, const std::vector<KRBookTextRange>& filter);

    // Book order; an empty filter gives every label.
    const std::vector<KRPageLabelToken>& tokens() const { return tokens_; }
    // Labels are exact texts ("iv" is not "IV").
    QString getPageLabel(const KRPageLabelToken& token) const;
    // Where the page starts.
    std::optional<KRBookLocation> getBookLocation(const KRPageLabelToken& token) const;
    QString getChapterTitle(const KRPageLabelToken& token) const;

private:
    std::shared_ptr<const engine::BookNavigation> navigation_;
    std::vector<KRPageLabelToken> tokens_;
};

struct KRTableOfContentsToken {
    KRTableOfContentsToken() = default;
    // initWithId:; 0 is the root entry.
    explicit KRTableOfContentsToken(std::int32_t tokenId)
        : id(tokenId)
    {
    }
    std::int32_t id = 0;
    bool operator==(const KRTableOfContentsToken& other) const { return id == other.id; }
};

class KRTableOfContentsCollection {
public:
    KRTableOfContentsCollection() = default;
    explicit KRTableOfContentsCollection(std::shared_ptr<const engine::BookNavigation> navigation);

    // tokensForLevel: the entries of that kind (3 = chapters), reading order,
    // any depth.
    std::vector<KRTableOfContentsToken> tokensForLevel(std::int32_t kind) const;
    // tokens: the entries at that depth (1 = top level; the root is excluded).
    std::vector<KRTableOfContentsToken> tokens(std::int32_t depth) const;
    bool hasChildren(const KRTableOfContentsToken& token) const;
    std::vector<KRTableOfContentsToken> getChildren(const KRTableOfContentsToken& token) const;
    QString getTitle(const KRTableOfContentsToken& token) const;
    QString getPageLabel(const KRTableOfContentsToken& token) const;
    std::optional<KRBookLocation> getBookLocation(const KRTableOfContentsToken& token) const;
    // 0 root/front matter, 1 other, 2 part, 3 chapter, 4 section; 1 for an
    // unknown token.
    std::int32_t getKind(const KRTableOfContentsToken& token) const;
    // From the entry to the next entry at the same or a shallower depth (the
    // end of the book for the last); the whole book for the root.
    KRBookTextRange getRange(const KRTableOfContentsToken& token) const;

private:
    const engine::TocNode* node(const KRTableOfContentsToken& token) const;

    std::shared_ptr<const engine::BookNavigation> navigation_;
};

struct KRFigureToken {
    std::int32_t id = 0;
    bool operator==(const KRFigureToken& other) const { return id == other.id; }
};

class KRFigureCollection {
public:
    KRFigureCollection() = default;
    KRFigureCollection(
        std::shared_ptr<const engine::BookNavigation> navigation, const std::vector<KRBookTextRange>& filter);

    // Book order; an empty filter gives every figure.
    const std::vector<KRFigureToken>& tokens() const { return tokens_; }
    QString getCaptionTitle(const KRFigureToken& token) const;
    QString getCaptionBody(const KRFigureToken& token) const;
    QString getAltText(const KRFigureToken& token) const;
    // The image's path inside the book (for KRBook::image).
    QString getImageDataPath(const KRFigureToken& token) const;
    // Present for every figure of the collection.
    std::optional<KRBookLocation> getBookLocation(const KRFigureToken& token) const;

    // The figure's image and its thumbnail, read and decoded off the main
    // thread: one element (null for a missing or undecodable image, or a
    // collection without its book), then completion.
    rx::Observable<std::shared_ptr<KRImage>> loadImage(const KRFigureToken& token) const;
    rx::Observable<std::shared_ptr<KRImage>> loadThumbnail(const KRFigureToken& token) const;

    // The book the images are read from (ours).
    void setBook(std::shared_ptr<const KRBook> book) { book_ = std::move(book); }
    // The same figures limited to the given tokens, in their order (ours).
    KRFigureCollection withTokens(std::vector<KRFigureToken> tokens) const;

private:
    const engine::LocatedFigure* figure(const KRFigureToken& token) const;

    std::shared_ptr<const engine::BookNavigation> navigation_;
    std::vector<KRFigureToken> tokens_;
    std::shared_ptr<const KRBook> book_;
};
