#pragma once

#include "engine/library/KRCategory.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace library {

// The root of the library's collections tree ("My Library").
class RootKRCategory : public KRCategory {
public:
    explicit RootKRCategory(std::vector<std::shared_ptr<KRCategory>> subCategories);
    QString getName() const override;
    std::vector<std::shared_ptr<KRCategory>> getSubCategories() const override { return subCategories_; }

private:
    std::vector<std::shared_ptr<KRCategory>> subCategories_;
};

// A category that groups others ("More Collections"); it counts the books of
// its sub-categories.
class MoreCollectionsCategory : public KRCategory {
public:
    explicit MoreCollectionsCategory(std::vector<std::shared_ptr<KRCategory>> subCategories);
    QString getName() const override;
    std::int32_t getBookCount() const override;
    std::vector<std::shared_ptr<KRCategory>> getSubCategories() const override { return subCategories_; }

private:
    std::vector<std::shared_ptr<KRCategory>> subCategories_;
};

// One immutable node of the collections tree: names and counts as they were
// when the node was made.
struct BookCollection {
    // Builds the node and, below it, the whole tree of sub-categories (whose
    // counts come from their categories).
    BookCollection(
        std::shared_ptr<KRCategory> category, std::int64_t assetCount, bool countFromCategory, bool isRoot);

    std::shared_ptr<KRCategory> category;
    QString name;
    std::int64_t assetCount = 0;
    std::vector<BookCollection> subCollections;
    bool isRoot = false;
};

} // namespace library
