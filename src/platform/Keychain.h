#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// Generic-password items of the user's keychain, found by service and
// account. Items are never deleted; a blank value is zero bytes. The shared
// keychain is the desktop's Secret Service; when none answers, nothing is
// saved and nothing is found (credentials never go to a plain file).
class Keychain {
public:
    enum class Status { Success, ItemNotFound, NotAvailable, Failed };

    // What a search finds: the item (its service and account) and its data.
    struct Item {
        QString service;
        QString account;
    };
    struct Found {
        Item item;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    static Keychain& shared();
    // Replaces the shared keychain (tests); nullptr restores the default.
    static void setShared(std::shared_ptr<Keychain> keychain);

    virtual std::optional<Found> findGenericPassword(const QString& service, const QString& account) = 0;
    virtual Status modify(const Item& item, const QByteArray& data) = 0;
    virtual Status addGenericPassword(const QString& service, const QString& account, const QByteArray& data)
        = 0;
};

// The keychain of the tests: items in memory.
class InMemoryKeychain final : public Keychain {
public:
    std::optional<Found> findGenericPassword(const QString& service, const QString& account) override;
    Status modify(const Item& item, const QByteArray& data) override;
    Status addGenericPassword(
        const QString& service, const QString& account, const QByteArray& data) override;

    // Tests: every later call answers this status (and changes nothing).
    void setFailure(std::optional<Status> failure) { failure_ = failure; }
    std::size_t count() const { return items_.size(); }

private:
    std::map<std::pair<QString, QString>, QByteArray> items_;
    std::optional<Status> failure_;
};

// The desktop's Secret Service through libsecret: items of the schema
// "<bundle identifier>.GenericPassword" with the attributes "service" and
// "account", in the default collection.
class SecretServiceKeychain final : public Keychain {
public:
    std::optional<Found> findGenericPassword(const QString& service, const QString& account) override;
    Status modify(const Item& item, const QByteArray& data) override;
    Status addGenericPassword(
        const QString& service, const QString& account, const QByteArray& data) override;

private:
    Status store(const QString& service, const QString& account, const QByteArray& data);
};

} // namespace platform
