/*
 * Declares the interface through which the application reads and extends the recent-search lists,
 * and the adapter that serves it from the engine's store. Reads are const and return a list by
 * value; inserts return nothing, so a caller sees their effect only by reading again.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Both types appear here only by reference or shared pointer. The source file needs the full book
// types, because it casts a BookProtocol to its adapter.
class BookProtocol;
class KRUserDataStore;

// The user's recent-search lists. count is the most a list returns.
class UserDataStoreProtocol {
public:
    virtual ~UserDataStoreProtocol() = default;
    virtual QStringList recentTocSearches(std::int32_t count) const = 0;
    virtual void insertTocSearch(const QString& text) = 0;
    virtual QStringList recentFiguresSearches(std::int32_t count) const = 0;
    virtual void insertFiguresSearch(const QString& text) = 0;
    // A book that is not an engine book has no list.
    virtual QStringList recentBookSearches(std::int32_t count, const BookProtocol& book) const = 0;
    // Takes the same book as the matching read, since these lists are kept apart by book.
    virtual void insertBookSearch(const QString& text, const BookProtocol& book) = 0;
    virtual QStringList recentNotebookSearches(std::int32_t count) const = 0;
    virtual void insertNotebookSearch(const QString& text) = 0;
};

class KRUserDataStoreAdapter : public UserDataStoreProtocol {
public:
    explicit KRUserDataStoreAdapter(std::shared_ptr<KRUserDataStore> store);
    static std::shared_ptr<UserDataStoreProtocol> wrap(std::shared_ptr<KRUserDataStore> store);

    QStringList recentTocSearches(std::int32_t count) const override;
    void insertTocSearch(const QString& text) override;
    QStringList recentFiguresSearches(std::int32_t count) const override;
    void insertFiguresSearch(const QString& text) override;
    QStringList recentBookSearches(std::int32_t count, const BookProtocol& book) const override;
    void insertBookSearch(const QString& text, const BookProtocol& book) override;
    QStringList recentNotebookSearches(std::int32_t count) const override;
    void insertNotebookSearch(const QString& text) override;

private:
    // Shared ownership keeps the engine store alive for as long as the adapter exists.
    std::shared_ptr<KRUserDataStore> store_;
};
