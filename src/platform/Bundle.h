#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// The application bundle: its Info dictionary and its resources.
//
// The main bundle reads Info.json and the resources from the Qt resource
// folder ":/bundle". Tests point the main bundle at a folder of their own.
class Bundle {
public:
    explicit Bundle(QString root);

    static Bundle& main();
    // Replaces the main bundle's root folder (tests); an empty root restores
    // the built-in resources.
    static void setMainRootForTesting(const QString& root);

    const QString& root() const { return root_; }

    // The whole Info dictionary, read anew on every call.
    QJsonObject infoDictionary() const;
    // A text value of the Info dictionary; none when missing or not a text.
    std::optional<QString> infoString(const QString& key) const;

    QString bundleIdentifier() const;

    // Path of the resource name.type, or none when there is no such resource.
    std::optional<QString> pathForResource(const QString& name, const QString& type) const;
    // The whole resource, or none when it is missing or unreadable.
    std::optional<QByteArray> contentsOfResource(const QString& name, const QString& type) const;
    // A file URL for the resource. Resources compiled into the program are
    // copied to the cache folder first so that other programs can read them.
    std::optional<QUrl> urlForResource(const QString& name, const QString& type) const;

private:
    QString root_;
};

} // namespace platform
