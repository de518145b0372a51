/*
 * Looks up and saves secrets by service and account, either in a map in memory or in the desktop's
 * Secret Service through libsecret. Callers reach the store through one replaceable slot that is
 * filled on first use. Both ways of writing to the Secret Service end in the same store call. The
 * libsecret calls are synchronous, so the calling thread waits for the answer.
 */
#include "platform/Keychain.h"

#include "log/Log.h"

// libsecret's headers use "signals" as an identifier.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS

namespace platform {
namespace {

std::shared_ptr<Keychain>& installed()
{
    // Built on the first call, so the slot is ready even for another static object that asks
    // during start-up.
    static std::shared_ptr<Keychain> keychain;
    return keychain;
}

const SecretSchema* schema()
{
    // The null name ends the attribute list. The other two must match the names passed to the
    // lookup and store calls; the schema's name takes part in the matching too, so changing it
    // hides items saved earlier.
    static const SecretSchema value = {
        RD_BUNDLE_IDENTIFIER ".GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &value;
}

// Whether a libsecret error means that no Secret Service answers.
bool isUnavailable(const GError* error)
{
    // Only the domain counts, not the code; libsecret's own errors, such as a locked collection,
    // are therefore not taken for an absent service.
    return error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR;
}

} // namespace

Keychain& Keychain::shared()
{
    // Also runs after setShared(nullptr), which is how the default comes back. The reference
    // returned below lasts only as long as something owns that keychain.
    if (!installed())
        installed() = std::make_shared<SecretServiceKeychain>();
    return *installed();
}

void Keychain::setShared(std::shared_ptr<Keychain> keychain)
{
    installed() = std::move(keychain);
}

std::optional<Keychain::Found> InMemoryKeychain::findGenericPassword(
    const QString& service, const QString& account)
{
    // The result carries no status, so a set failure looks just like a missing item.
    if (failure_)
        return std::nullopt;
    const auto it = items_.find({ service, account });
    if (it == items_.end())
        return std::nullopt;
    return Found { { service, account }, it->second };
}

Keychain::Status InMemoryKeychain::modify(const Item& item, const QByteArray& data)
{
    if (failure_)
        return *failure_;
    const auto it = items_.find({ item.service, item.account });
    if (it == items_.end())
        return Status::ItemNotFound;
    it->second = data;
    return Status::Success;
}

Keychain::Status InMemoryKeychain::addGenericPassword(
    const QString& service, const QString& account, const QByteArray& data)
{
    if (failure_)
        return *failure_;
    // Overwrites an existing entry, so adding a duplicate succeeds.
    items_[{ service, account }] = data;
    return Status::Success;
}

std::optional<Keychain::Found> SecretServiceKeychain::findGenericPassword(
    const QString& service, const QString& account)
{
    GError* error = nullptr;
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    // The attributes are name and value pairs closed by a null pointer. The encoded texts are
    // named locals so that their bytes outlive the call.
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
        serviceText.constData(), "account", accountText.constData(), nullptr);
    if (error) {
        if (isUnavailable(error))
            LOG_INFO("no keychain answers: {}", error->message);
        else
            LOG_WARN("keychain search failed: {}", error->message);
        g_error_free(error);
        return std::nullopt;
    }
    // Neither an error nor a value means that no item matched.
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copies the bytes before the unref below can free them; the explicit length keeps zero bytes
    // inside the data.
    Found found { { service, account }, QByteArray(bytes, static_cast<qsizetype>(length)) };
    secret_value_unref(value);
    return found;
}

// Never answers ItemNotFound, unlike the keychain in memory: a missing item is created.
Keychain::Status SecretServiceKeychain::modify(const Item& item, const QByteArray& data)
{
    // An item of the same attributes is replaced in place.
    return store(item.service, item.account, data);
}

Keychain::Status SecretServiceKeychain::addGenericPassword(
    const QString& service, const QString& account, const QByteArray& data)
{
    return store(service, account, data);
}

Keychain::Status SecretServiceKeychain::store(
    const QString& service, const QString& account, const QByteArray& data)
{
    GError* error = nullptr;
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray label = (service + " " + account).toUtf8();
    SecretValue* value = secret_value_new(data.constData(), data.size(), "text/plain");
    const gboolean stored
        = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value,
            nullptr, &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    secret_value_unref(value);
    if (error) {
        const bool unavailable = isUnavailable(error);
        if (unavailable)
            LOG_INFO("no keychain answers; nothing saved: {}", error->message);
        else
            LOG_WARN("the keychain did not save an item: {}", error->message);
        g_error_free(error);
        return unavailable ? Status::NotAvailable : Status::Failed;
    }
    // A refusal without an error still counts as a failure.
    return stored ? Status::Success : Status::Failed;
}

} // namespace platform
