#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace engine {

// A salted PBKDF2-SHA256 password hash as the catalogue stores it:
// {"algorithm": "pbkdf2-sha256", "iterations": n, "salt": base64, "hash": base64}.
struct PasswordHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;

    static constexpr int kDefaultIterations = 100000;
    static constexpr int kKeyLength = 32;

    // Derives a new hash with a random 16-byte salt.
    static PasswordHash create(const QString& password, int iterations = kDefaultIterations);
    // Derives with a given salt (the verification path).
    static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

    // Constant-time comparison of the derived key with the stored one.
    bool verify(const QString& password) const;
    // The rounds all verifications of the process have run (the work a
    // sign-in costs, for tests).
    static qint64 verifiedRounds();
    bool isValid() const { return iterations > 0 && !salt.isEmpty() && hash.size() == kKeyLength; }

    QJsonObject toJson() const;
    // An invalid hash (which verifies nothing) when the object is malformed.
    static PasswordHash fromJson(const QJsonObject& object);
};

// Compares two byte strings in time that depends only on their lengths.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace engine
