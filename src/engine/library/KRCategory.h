#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// A category (collection) of the library. Subclassable: the application
// derives its own categories and overrides the three getters; the engine
// never downcasts a category it receives back. A category built with the
// default constructor has no books of its own; getList() reads any category
// whose bookIdentifiers() is empty and that is not the engine's own as "all
// books".
class KRCategory {
public:
    KRCategory() = default;
    KRCategory(
        QString name, QStringList bookIdentifiers, std::vector<std::shared_ptr<KRCategory>> subCategories);
    virtual ~KRCategory() = default;

    virtual QString getName() const { return name_; }
    // Distinct books of the category and its subcategories.
    virtual std::int32_t getBookCount() const;
    virtual std::vector<std::shared_ptr<KRCategory>> getSubCategories() const { return subCategories_; }

    // Ours: the identifiers of the category's books (its own, then those of
    // its subcategories, each once, in that order).
    QStringList bookIdentifiers() const;
    // Whether the engine made this category from the book service's data.
    bool isEngineCategory() const { return engineCategory_; }

private:
    QString name_;
    QStringList ownBooks_;
    std::vector<std::shared_ptr<KRCategory>> subCategories_;
    bool engineCategory_ = false;
};
