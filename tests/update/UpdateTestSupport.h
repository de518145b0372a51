/*
 * Two scoped helpers, one for the main bundle and one for the log. Each changes state shared by
 * the whole process when constructed and undoes it when destroyed. BundleScope objects don't nest:
 * the end of one clears the root instead of restoring an earlier one.
 */
#pragma once

#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace testsupport {

// Points the main bundle at a folder with the given Info dictionary while it
// lives.
class BundleScope {
public:
    explicit BundleScope(const QJsonObject& info)
    {
        QFile file(QDir(dir_.path()).filePath("Info.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(info).toJson());
        // Closing flushes the text to disk before the bundle is pointed at the folder.
        file.close();
        platform::Bundle::setMainRootForTesting(dir_.path());
        platform::resetLocalizationForTesting();
    }
    ~BundleScope()
    {
        // Runs while the folder still exists, since dir_ removes it only after this body.
        platform::Bundle::setMainRootForTesting({});
        platform::resetLocalizationForTesting();
    }
    QString path() const { return dir_.path(); }

    void writeFile(const QString& name, const QByteArray& contents) const
    {
        QFile file(QDir(dir_.path()).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

private:
    QTemporaryDir dir_;
};

// Keeps the text of every log line written while it lives.
class LogCapture {
public:
    LogCapture()
        : sink_(std::make_shared<Sink>())
    {
        logging::Logger::shared().addSink(sink_);
    }
    ~LogCapture() { logging::Logger::shared().removeSink(sink_); }

    QStringList lines() const
    {
        // Messages may come from other threads, so the list is copied under the lock.
        std::lock_guard lock(sink_->mutex);
        return sink_->lines;
    }
    QString all() const { return lines().join('\n'); }
    // Matches a whole line, not part of one: after the line "update found", asking for "found"
    // gives false.
    bool contains(const QString& text) const { return lines().contains(text); }

private:
    struct Sink : logging::Sink {
        void write(const logging::Message& message) override
        {
            std::lock_guard lock(mutex);
            lines.append(QString::fromStdString(message.text));
        }
        mutable std::mutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Sink> sink_;
};

} // namespace testsupport
