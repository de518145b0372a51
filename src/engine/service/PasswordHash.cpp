/*
 * Derives salted PBKDF2 keys from passwords, checks passwords against them and converts the
 * records to and from JSON. A check repeats the derivation with the record's own salt and
 * iterations, then compares the results in constant time. The rounds spent on checks add up in one
 * atomic counter for the whole process.
 */
#include "engine/service/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <atomic>

namespace engine {

namespace {
const QString kAlgorithm = QStringLiteral("pbkdf2-sha256");
constexpr int kMaxIterations = 10000000;
std::atomic<qint64> g_verifiedRounds { 0 };
} // namespace

// Without a salt or a positive count the result is empty, not an error.
QByteArray PasswordHash::derive(const QString& password, const QByteArray& salt, int iterations)
{
    if (iterations <= 0 || salt.isEmpty())
        return {};
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
}

PasswordHash PasswordHash::create(const QString& password, int iterations)
{
    PasswordHash result;
    result.iterations = iterations;
    result.salt.resize(16);
    // The system generator draws from the operating system, so equal passwords get different salts
    // and hashes.
    QRandomGenerator::system()->generate(result.salt.begin(), result.salt.end());
    result.hash = derive(password, result.salt, iterations);
    return result;
}

bool PasswordHash::verify(const QString& password) const
{
    if (!isValid())
        return false;
    g_verifiedRounds += iterations;
    return constantTimeEquals(derive(password, salt, iterations), hash);
}

qint64 PasswordHash::verifiedRounds()
{
    return g_verifiedRounds.load();
}

QJsonObject PasswordHash::toJson() const
{
    return QJsonObject {
        { QStringLiteral("algorithm"), kAlgorithm },
        { QStringLiteral("iterations"), iterations },
        { QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()) },
        { QStringLiteral("hash"), QString::fromLatin1(hash.toBase64()) },
    };
}

// A record that cannot be used comes back default-made. A missing or non-numeric count reads as 0
// and is refused; the upper bound keeps a stored value from making a check run for ages.
PasswordHash PasswordHash::fromJson(const QJsonObject& object)
{
    PasswordHash result;
    if (object.value(QStringLiteral("algorithm")).toString() != kAlgorithm)
        return result;
    const int iterations = object.value(QStringLiteral("iterations")).toInt(0);
    if (iterations <= 0 || iterations > kMaxIterations)
        return result;
    result.iterations = iterations;
    result.salt = QByteArray::fromBase64(object.value(QStringLiteral("salt")).toString().toLatin1());
    result.hash = QByteArray::fromBase64(object.value(QStringLiteral("hash")).toString().toLatin1());
    return result;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all bytes instead of stopping at the first, so the time taken
    // does not show where they differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

} // namespace engine
