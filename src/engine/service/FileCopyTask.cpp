/*
 * Copies a file on a worker and reports through callbacks. start() stores the callbacks and
 * launches run(), which fills a part file chunk by chunk, syncs it, lets the verify callback judge
 * it and renames it into place. The atomic cancel flag is polled between chunks, while the mutex
 * covers the callbacks and the whole install step, so a cancel() from another thread waits for
 * either to end.
 */
#include "engine/service/FileCopyTask.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Workers.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr qint64 kChunk = 64 * 1024;
}

FileCopyTask::FileCopyTask(QString source, QString destination, int chunkDelayMs)
    : source_(std::move(source))
    , destination_(std::move(destination))
    , chunkDelayMs_(chunkDelayMs)
{
}

// Call this before start(), as run() reads the values without a lock. The step count is kept at 1
// or more because run() divides by it.
void FileCopyTask::setPacing(int totalMs, int steps)
{
    pacedMs_ = std::max(0, totalMs);
    pacedSteps_ = std::max(1, steps);
}

void FileCopyTask::start(Callbacks callbacks)
{
    // The first call wins; a later one returns and its callbacks are dropped.
    if (started_.exchange(true))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        callbacks_ = std::move(callbacks);
    }
    // Keeps the task alive until run() returns, even if the caller lets go of it; a shared_ptr
    // must already own the task.
    auto self = shared_from_this();
    platform::startWorker([self] { self->run(); });
}

void FileCopyTask::cancel()
{
    // Set before waiting for the lock, so that run() sees it at its next check. Once cancel()
    // returns, no further callback starts.
    cancelled_.store(true);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callbacks_ = {};
}

void FileCopyTask::run()
{
    const QString part = destination_ + QStringLiteral(".part");
    auto fail = [&](int code, const QString& message) {
        QFile::remove(part);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!cancelled_.load() && callbacks_.failed)
            std::function(callbacks_.failed)(code, message); // a copy: the callback may cancel
    };
    auto progress = [&](double value) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!cancelled_.load() && callbacks_.progress)
            std::function(callbacks_.progress)(value);
    };

    QFile in(source_);
    if (!in.open(QIODevice::ReadOnly)) {
        LOG_ERROR("download: cannot read the service copy {}", QFileInfo(source_).fileName());
        fail(ReactiveTessalyError::DownloadFailed,
            QStringLiteral("The book could not be read from the book service."));
        return;
    }
    if (!QDir().mkpath(QFileInfo(destination_).absolutePath())) {
        fail(ReactiveTessalyError::StorageFailure,
            QStringLiteral("The book could not be stored on this device."));
        return;
    }
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(ReactiveTessalyError::StorageFailure,
            QStringLiteral("The book could not be stored on this device."));
        return;
    }
    const qint64 total = std::max<qint64>(in.size(), 1);
    const bool paced = pacedMs_ > 0;
    // Rounded up to stay within the step count: 1000 bytes in 3 steps go as 334, 334 and 332,
    // where chunks of 333 would leave a fourth of 1 byte.
    const qint64 chunk = paced ? std::max<qint64>(1, (total + pacedSteps_ - 1) / pacedSteps_) : kChunk;
    const int delayMs = paced ? pacedMs_ / pacedSteps_ : chunkDelayMs_;
    qint64 done = 0;
    QByteArray buffer;
    while (!cancelled_.load()) {
        // Empty at the end of the file but also on a read error; in.error() tells them apart after
        // the loop.
        buffer = in.read(chunk);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size()) {
            out.close();
            fail(ReactiveTessalyError::StorageFailure,
                QStringLiteral("The book could not be stored on this device."));
            return;
        }
        done += buffer.size();
        // 1.0 is reported by the caller once the book is installed.
        progress(std::min(0.99, static_cast<double>(done) / static_cast<double>(total)));
        if (delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs));
    }
    if (cancelled_.load()) {
        out.close();
        QFile::remove(part);
        return;
    }
    // On disk before it takes the old copy's place, so that a crash leaves
    // either the old copy or the whole new one.
    if (in.error() != QFileDevice::NoError || !out.flush() || ::fsync(out.handle()) != 0) {
        out.close();
        fail(ReactiveTessalyError::DownloadFailed, QStringLiteral("The download of the book failed."));
        return;
    }
    out.close();
    {
        // A cancel either comes before the rename (the old copy stays) or
        // after it (the new copy is installed); it never removes a copy.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Checked again under the lock, since a cancel may have come after the check above.
        if (cancelled_.load()) {
            QFile::remove(part);
            return;
        }
        if (callbacks_.verify) {
            if (const QString fault = std::function(callbacks_.verify)(part); !fault.isEmpty()) {
                LOG_ERROR("download: {} is not installed: {}", QFileInfo(destination_).fileName(), fault);
                QFile::remove(part);
                // Called directly because fail() stays silent once the flag is set, even while
                // that cancel() still waits for this lock.
                if (callbacks_.failed)
                    std::function(callbacks_.failed)(ReactiveTessalyError::DownloadFailed,
                        QStringLiteral("The download did not complete. Please try again."));
                return;
            }
        }
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(destination_).constData()) != 0) {
            LOG_ERROR(
                "download: cannot install {}: {}", QFileInfo(destination_).fileName(), std::strerror(errno));
            QFile::remove(part);
            if (callbacks_.failed)
                std::function(callbacks_.failed)(ReactiveTessalyError::StorageFailure,
                    QStringLiteral("The book could not be stored on this device."));
            return;
        }
        const int folder = ::open(QFile::encodeName(QFileInfo(destination_).absolutePath()).constData(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Syncing the folder makes the rename itself last through a crash. A failure here is
        // ignored, as the new copy is already in place.
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        if (callbacks_.finished)
            std::function(callbacks_.finished)();
    }
}

} // namespace engine
