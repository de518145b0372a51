#pragma once

// Holds every EPUB package reading on its worker, before the file is read,
// until release() or the holder's end: a test makes what waits for the
// package (a tab, a question) while the package is still being read. Never
// left held, whatever fails first.

#include "engine/books/EpubBook.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace testsupport {

class HeldEpubOpening {
public:
    HeldEpubOpening()
    {
        engine::EpubBook::setOpeningHookForTesting([released = released_](const QString&) {
            while (!released->load())
                QThread::msleep(5);
        });
    }
    ~HeldEpubOpening()
    {
        release();
        engine::EpubBook::setOpeningHookForTesting(nullptr);
    }
    HeldEpubOpening(const HeldEpubOpening&) = delete;
    HeldEpubOpening& operator=(const HeldEpubOpening&) = delete;

    void release() { released_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace testsupport
