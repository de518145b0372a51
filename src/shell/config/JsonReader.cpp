/*
 * Wraps one JSON object together with its path, so that a failed lookup can name the full key. The
 * require calls go through fail(), which throws, while the optional calls return an empty value
 * for a missing key and a wrong type alike. Nested sections get their own reader from child(),
 * which extends the path.
 */
#include "shell/config/JsonReader.h"

#include "platform/Localization.h"
#include "shell/config/BrandConfigurationError.h"

namespace shell {

JsonReader::JsonReader(QJsonObject object, QString path)
    : object_(std::move(object))
    , path_(std::move(path))
{
}

// Within "SignIn" the key "logo" gives "SignIn.logo"; at the top level, where the path is empty,
// the key stands alone without a leading dot.
QString JsonReader::keyPath(const QString& key) const
{
    return path_.isEmpty() ? key : path_ + "." + key;
}

JsonReader JsonReader::child(const QString& key, const QJsonObject& object) const
{
    return JsonReader(object, keyPath(key));
}

void JsonReader::fail(const QString& key, const char* type) const
{
    throw BrandConfigurationError(platform::localized("Fatal Error"),
        platform::formatString("brand.json: the required key \"%@\" is missing or is not %@",
            { keyPath(key), QString::fromLatin1(type) }));
}

// Other numbers, such as 2 or 0.5, and texts such as "true" are not Booleans and give an empty
// result.
std::optional<bool> JsonReader::asBool(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == 1.0)
            return true;
        if (number == 0.0)
            return false;
    }
    return std::nullopt;
}

QString JsonReader::requireString(const QString& key) const
{
    // A missing key yields an undefined value, which fails the type test too, so absence needs no
    // check of its own.
    const QJsonValue value = object_.value(key);
    if (!value.isString())
        fail(key, "a text");
    return value.toString();
}

bool JsonReader::requireBool(const QString& key) const
{
    const auto value = asBool(object_.value(key));
    // Tests whether a value is there, not whether it is true; a stored false passes. fail() does
    // not return, so the dereference below always has a value.
    if (!value)
        fail(key, "a Boolean");
    return *value;
}

QJsonObject JsonReader::requireObject(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (!value.isObject())
        fail(key, "an object");
    return value.toObject();
}

QJsonArray JsonReader::requireArray(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (!value.isArray())
        fail(key, "a list");
    return value.toArray();
}

std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> JsonReader::optionalBool(const QString& key) const
{
    return asBool(object_.value(key));
}

std::optional<QJsonObject> JsonReader::optionalObject(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

} // namespace shell
