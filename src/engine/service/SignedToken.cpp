/*
 * Makes and checks signed tokens without keeping any state. signToken encodes the claims as JSON
 * and signs the encoded text; readTokenClaims undoes the encoding only, and verifyToken builds on
 * it before it compares signatures and looks at the expiry. Claims are therefore available for a
 * token that fails the check, and callers may rely on them only after Valid.
 */
#include "engine/service/SignedToken.h"

#include "engine/service/PasswordHash.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace engine {

namespace {

// This alphabet has no ".", so the dot can separate payload and signature.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr qsizetype kMaxTokenLength = 4096;

QByteArray mac(const QByteArray& data, const QByteArray& key)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

} // namespace

QString signToken(const TokenClaims& claims, const QByteArray& key)
{
    QString nonce = claims.nonce;
    if (nonce.isEmpty()) {
        QByteArray bytes(12, 0);
        // 12 random bytes encode to 16 characters, and make two tokens with equal claims differ.
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        nonce = QString::fromLatin1(bytes.toBase64(kB64));
    }
    const QJsonObject o {
        { QStringLiteral("typ"), claims.type },
        { QStringLiteral("sub"), claims.subject },
        { QStringLiteral("aud"), claims.audience },
        { QStringLiteral("exp"), claims.expires },
        { QStringLiteral("nonce"), nonce },
    };
    const QByteArray payload = QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(kB64);
    // The signature covers the encoded text, not the JSON, so checking never depends on writing
    // the JSON again in the same form.
    return QString::fromLatin1(payload + '.' + mac(payload, key).toBase64(kB64));
}

std::optional<TokenClaims> readTokenClaims(const QString& token)
{
    if (token.size() > kMaxTokenLength)
        return std::nullopt;
    const QByteArray raw = token.toLatin1();
    const qsizetype dot = raw.indexOf('.');
    // Refuses a missing dot (-1), an empty payload (0) and a second dot.
    if (dot <= 0 || raw.indexOf('.', dot + 1) >= 0)
        return std::nullopt;
    // Without the abort flag Qt skips foreign characters, and different texts would decode to the
    // same bytes.
    const auto decoded
        = QByteArray::fromBase64Encoding(raw.left(dot), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    TokenClaims claims;
    claims.type = o.value(QStringLiteral("typ")).toString();
    claims.subject = o.value(QStringLiteral("sub")).toString();
    claims.audience = o.value(QStringLiteral("aud")).toString();
    claims.expires = static_cast<qint64>(o.value(QStringLiteral("exp")).toDouble(0));
    claims.nonce = o.value(QStringLiteral("nonce")).toString();
    // Audience and nonce may be empty; type and subject may not.
    if (claims.type.isEmpty() || claims.subject.isEmpty())
        return std::nullopt;
    return claims;
}

TokenCheck verifyToken(const QString& token, const QByteArray& key, qint64 nowSeconds, TokenClaims* claims)
{
    const auto read = readTokenClaims(token);
    if (!read)
        return TokenCheck::Malformed;
    // Filled before the signature check, so a caller can tell whose token was refused.
    if (claims)
        *claims = *read;
    const QByteArray raw = token.toLatin1();
    const qsizetype dot = raw.indexOf('.');
    const auto signature
        = QByteArray::fromBase64Encoding(raw.mid(dot + 1), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || key.isEmpty())
        return TokenCheck::BadSignature;
    if (!constantTimeEquals(mac(raw.left(dot), key), *signature))
        return TokenCheck::BadSignature;
    // Tested last, so Expired implies a good signature. With expires 1000, the token is valid at
    // 999 and expired at 1000.
    if (read->expires != 0 && nowSeconds >= read->expires)
        return TokenCheck::Expired;
    return TokenCheck::Valid;
}

} // namespace engine
