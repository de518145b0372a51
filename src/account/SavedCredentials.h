#pragma once

#include <QString>

#include <optional>

namespace account {

// The sign-in form's items in the keychain, kept under the application's
// bundle identifier (the "KeychainServiceFallback" setting, else the build's
// identifier, when the bundle has none).
inline const QString keychainUserField = QStringLiteral("TomebayUserName");
inline const QString keychainPasswordField = QStringLiteral("TomebayPassword");

QString keychainService();
// The item's text; nothing when there is no item, no keychain, or the data
// is not UTF-8.
std::optional<QString> readKeychainValue(const QString& account);
// Replaces the item's data (adds the item when there is none); a failure is
// logged, never the value.
bool writeKeychainValue(const QString& value, const QString& account);

} // namespace account
