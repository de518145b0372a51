#pragma once

#include "engine/service/BookService.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace engine {

// Copies a file on the global thread pool in chunks, reporting progress. The
// copy goes to "<destination>.part", is flushed to disk and renamed over the
// destination in one step when complete; a cancel or a failure removes the
// partial file and leaves an existing destination as it was.
class FileCopyTask : public DownloadTask, public std::enable_shared_from_this<FileCopyTask> {
public:
    FileCopyTask(QString source, QString destination, int chunkDelayMs = 0);

    void start(Callbacks callbacks) override;
    void cancel() override;
    bool isCancelled() const override { return cancelled_.load(); }
    // Spreads the copy over at least totalMs in `steps` equal chunks, so that
    // even a small file reports progress in steps (the service's pace).
    void setPacing(int totalMs, int steps);

private:
    void run();

    QString source_;
    QString destination_;
    int chunkDelayMs_;
    int pacedMs_ = 0;
    int pacedSteps_ = 0;
    std::atomic<bool> cancelled_ { false };
    std::atomic<bool> started_ { false };
    std::recursive_mutex mutex_; // guards the callbacks against a concurrent cancel
    Callbacks callbacks_;
};

} // namespace engine
