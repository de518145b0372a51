#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace shell {

// Reads typed values out of the brand configuration's JSON objects. A
// required value that is missing or of another type throws
// BrandConfigurationError naming the key; an optional one then reads as
// absent. Booleans also accept the numbers 1 and 0.
class JsonReader {
public:
    // path: where the object sits, for messages ("SignIn", "" for the top).
    JsonReader(QJsonObject object, QString path);

    QString requireString(const QString& key) const;
    bool requireBool(const QString& key) const;
    QJsonObject requireObject(const QString& key) const;
    QJsonArray requireArray(const QString& key) const;

    std::optional<QString> optionalString(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<QJsonObject> optionalObject(const QString& key) const;

    JsonReader child(const QString& key, const QJsonObject& object) const;
    QString keyPath(const QString& key) const;

    static std::optional<bool> asBool(const QJsonValue& value);

private:
    [[noreturn]] void fail(const QString& key, const char* type) const;

    QJsonObject object_;
    QString path_;
};

} // namespace shell
