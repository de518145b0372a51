#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace engine {

// A compact signed token: base64url(JSON claims) "." base64url(HMAC-SHA256).
// Used by the embedded book service for session, redirect and single sign-on
// tokens. Never log a token.
struct TokenClaims {
    QString type; // "session", "redirect" or "sso"
    QString subject; // user id
    QString audience; // the application a sign-on token is for ("" = any)
    qint64 expires = 0; // seconds since 1970 (UTC); 0 = no expiry
    QString nonce;
};

QString signToken(const TokenClaims& claims, const QByteArray& key);

enum class TokenCheck { Valid, Malformed, BadSignature, Expired };

// Checks the signature and the expiry (against nowSeconds); fills claims when
// the token is well formed, whatever the outcome.
TokenCheck verifyToken(const QString& token, const QByteArray& key, qint64 nowSeconds, TokenClaims* claims);

// Reads the claims without checking anything (for "whose link is this?").
std::optional<TokenClaims> readTokenClaims(const QString& token);

} // namespace engine
