/*
 * Builds a snapshot of the collections tree: the top BookCollection reads its name, count and
 * sub-categories from its category and recurses to the leaves, while the two grouping categories
 * supply localized names.
 */
#include "library/model/BookCollection.h"

#include "platform/Localization.h"

namespace library {

RootKRCategory::RootKRCategory(std::vector<std::shared_ptr<KRCategory>> subCategories)
    : subCategories_(std::move(subCategories))
{
}

QString RootKRCategory::getName() const
{
    return platform::localized(QStringLiteral("My Library"));
}

MoreCollectionsCategory::MoreCollectionsCategory(std::vector<std::shared_ptr<KRCategory>> subCategories)
    : subCategories_(std::move(subCategories))
{
}

QString MoreCollectionsCategory::getName() const
{
    return platform::localized(QStringLiteral("More Collections"));
}

std::int32_t MoreCollectionsCategory::getBookCount() const
{
    // Sub-categories with 3 and 4 books give 7; a null entry adds nothing, and duplicates are not
    // removed.
    std::int32_t count = 0;
    for (const auto& category : subCategories_)
        if (category)
            count += category->getBookCount();
    return count;
}

BookCollection::BookCollection(
    std::shared_ptr<KRCategory> category, std::int64_t count, bool countFromCategory, bool root)
    : category(std::move(category))
    , isRoot(root)
{
    // The parameter has been moved from, so the member is read. A null category leaves an empty
    // name, a count of 0 and no children.
    if (!this->category)
        return;
    name = this->category->getName();
    assetCount = countFromCategory ? this->category->getBookCount() : count;
    for (const auto& sub : this->category->getSubCategories())
        if (sub)
            subCollections.emplace_back(sub, 0, true, false);
}

} // namespace library
