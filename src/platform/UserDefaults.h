#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform {

// Small typed key-value settings of the user, kept in one JSON file in the
// preferences folder. Values keep their types: a Boolean stored is read back
// as a Boolean, a text as a text.
class UserDefaults {
public:
    explicit UserDefaults(QString filePath);

    static UserDefaults& standard();
    // Forgets the standard defaults so the next standard() reads the file of
    // the current preferences folder anew (tests).
    static void resetStandardForTesting();

    // Booleans, numbers other than 0, and the texts "YES", "true" and "1" read
    // as true; everything else, and a missing key, reads as false.
    bool boolForKey(const QString& key) const;
    // A text value; none when missing or not a text.
    std::optional<QString> stringForKey(const QString& key) const;
    // A list of texts; none when missing or not a list of texts.
    std::optional<QStringList> stringArrayForKey(const QString& key) const;
    // The stored value with its type; invalid when missing.
    QVariant objectForKey(const QString& key) const;
    bool isBool(const QString& key) const;
    bool contains(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setStringArray(const QString& key, const QStringList& value);
    void setObject(const QString& key, const QVariant& value);
    void removeObject(const QString& key);

    // Writes the values (every setter already writes through) over the
    // file's current content, so that keys changed in the file by someone
    // else meanwhile keep their change; false when they cannot be written,
    // the previous file then stays as it was.
    bool synchronize();

    const QString& filePath() const { return filePath_; }

    // Whether the file could not be read at loading (its settings started
    // afresh), answered true once, so that the user is told once; keptAs
    // gets where it was kept ("" when it could not be moved aside).
    bool takeDamageNotice(QString* keptAs);

private:
    void load();
    bool store();
    void change(const QString& key, std::optional<QJsonValue> value);
    void takeInFileChanges();

    QString filePath_;
    QJsonObject values_;
    // Keys set (a value) or removed (none) here and not yet saved.
    QHash<QString, std::optional<QJsonValue>> unsaved_;
    QString keptDamagedAs_;
    bool damaged_ = false;
};

} // namespace platform
