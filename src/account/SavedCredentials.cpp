/*
 * Reads and writes single text values in the keychain as UTF-8 bytes. Both directions take the
 * service name from keychainService(), so a value is found again only while that name stays the
 * same.
 */
#include "account/SavedCredentials.h"

#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QStringDecoder>

namespace account {

QString keychainService()
{
    const QString identifier = platform::Bundle::main().bundleIdentifier();
    if (!identifier.isEmpty())
        return identifier;
    return platform::UserDefaults::standard()
        .stringForKey(QStringLiteral("KeychainServiceFallback"))
        .value_or(QStringLiteral(RD_BUNDLE_IDENTIFIER));
}

std::optional<QString> readKeychainValue(const QString& account)
{
    const auto found = platform::Keychain::shared().findGenericPassword(keychainService(), account);
    if (!found)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call: data ending in a lone 0xC3 gives nothing.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily; storing the result as a QString runs it, so hasError() is
    // meaningful only afterwards.
    const QString text = decoder.decode(found->data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool writeKeychainValue(const QString& value, const QString& account)
{
    auto& keychain = platform::Keychain::shared();
    const QString service = keychainService();
    const QByteArray data = value.toUtf8();
    platform::Keychain::Status status;
    if (const auto found = keychain.findGenericPassword(service, account))
        status = keychain.modify(found->item, data);
    else
        status = keychain.addGenericPassword(service, account, data);
    // A missing keychain is logged as information, other failures as warnings; callers get false
    // for both.
    if (status == platform::Keychain::Status::NotAvailable) {
        LOG_INFO("no keychain: the item {} was not written", account.toStdString());
        return false;
    }
    if (status != platform::Keychain::Status::Success) {
        LOG_WARN("the keychain item {} was not written", account.toStdString());
        return false;
    }
    return true;
}

} // namespace account
