#pragma once

// A user's recent-search lists, one per scope: contents, figures, notebook,
// and one per book (keyed by the book's identifier). Newest first; inserting a
// text already in the list moves it to the front (exact, case-sensitive);
// empty or blank texts are ignored; at most 50 are kept.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class KRBook;

namespace engine {
class SqliteDatabase;
}

class KRUserDataStore {
public:
    static constexpr int kMaximumKept = 50;

    KRUserDataStore(std::shared_ptr<engine::SqliteDatabase> database, QString anonymousUserGuid);

    QStringList recentTocSearches(std::int32_t count) const;
    void insertTocSearch(const QString& text);
    QStringList recentFiguresSearches(std::int32_t count) const;
    void insertFiguresSearch(const QString& text);
    // A book without identifier (the empty book) has no list.
    QStringList recentBookSearches(std::int32_t count, const KRBook& book) const;
    void insertBookSearch(const QString& text, const KRBook& book);
    QStringList recentNotebookSearches(std::int32_t count) const;
    void insertNotebookSearch(const QString& text);

    const QString& anonymousUserGuid() const { return userGuid_; }

private:
    QStringList recent(const QString& scope, const QString& bookId, std::int32_t count) const;
    void insert(const QString& scope, const QString& bookId, const QString& text);

    std::shared_ptr<engine::SqliteDatabase> database_;
    QString userGuid_;
};
