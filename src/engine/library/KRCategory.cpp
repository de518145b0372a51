/*
 * Gathers the distinct books of a category tree, and counts a category's books from that same
 * list.
 */
#include "engine/library/KRCategory.h"

KRCategory::KRCategory(
    QString name, QStringList bookIdentifiers, std::vector<std::shared_ptr<KRCategory>> subCategories)
    : name_(std::move(name))
    , ownBooks_(std::move(bookIdentifiers))
    , subCategories_(std::move(subCategories))
    , engineCategory_(true)
{
}

QStringList KRCategory::bookIdentifiers() const
{
    // The order of first appearance is kept: own books (a, b) and a subcategory with (b, c) give
    // a, b, c. Null subcategories are skipped.
    QStringList out;
    for (const QString& id : ownBooks_)
        if (!out.contains(id))
            out << id;
    for (const auto& sub : subCategories_)
        if (sub)
            for (const QString& id : sub->bookIdentifiers())
                if (!out.contains(id))
                    out << id;
    return out;
}

std::int32_t KRCategory::getBookCount() const
{
    return static_cast<std::int32_t>(bookIdentifiers().size());
}
