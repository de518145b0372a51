/*
 * Runs FileCopyTask on real files and checks what the destination holds after a success, after a
 * cancel from the finish callback and after a cancel at the first progress call. Callbacks may
 * come from a worker thread, so tests pass results through atomics and wait with qWaitFor. The
 * tests share one scratch folder but use different file names in it.
 */
#include "engine/service/FileCopyTask.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// The names are fixed, so a later run can find files of an earlier one; write empties them before
// use.
QString scratch(const QString& name)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath("file-copy");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on without the
// file content.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Held by shared pointers that the callbacks copy, so a callback that arrives after a test has
// given up still writes to a live object.
struct Outcome {
    std::atomic<bool> finished { false };
    std::atomic<bool> failed { false };
};

} // namespace

// A new copy replaces the installed one in one step; no partial file stays.
TEST(FileCopyTaskTest, ReplacesTheInstalledCopyWhole)
{
    const QString source = scratch("new.epub");
    const QString installed = scratch("installed-1.epub");
    // Old and new copy differ in both size and fill byte, so a partly replaced file cannot equal
    // the source.
    write(source, QByteArray(300 * 1024, 'n'));
    write(installed, QByteArray(1000, 'o'));
    auto outcome = std::make_shared<Outcome>();
    auto task = std::make_shared<engine::FileCopyTask>(source, installed);
    // The callbacks are given by position: progress, finish, failure and a fourth that these tests
    // leave null.
    task->start({ nullptr, [outcome] { outcome->finished = true; },
        [outcome](int, QString) { outcome->failed = true; }, nullptr });
    // Waits for either end, so a failure is seen at once instead of after the full 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished || outcome->failed; }, 5000));
    EXPECT_TRUE(outcome->finished);
    EXPECT_EQ(read(installed), read(source));
    EXPECT_FALSE(QFile::exists(installed + ".part"));
}

// A cancel that comes after the new copy took the old one's place leaves it installed.
TEST(FileCopyTaskTest, ALateCancelKeepsTheInstalledCopy)
{
    const QString source = scratch("late.epub");
    const QString installed = scratch("installed-2.epub");
    write(source, QByteArray(200 * 1024, 'l'));
    write(installed, QByteArray(1000, 'o'));
    auto outcome = std::make_shared<Outcome>();
    auto task = std::make_shared<engine::FileCopyTask>(source, installed);
    // The callback holds the task weakly; a strong reference in a callback that the task itself
    // stores would keep the task alive for good.
    std::weak_ptr<engine::FileCopyTask> weak = task;
    task->start({ nullptr,
        [outcome, weak] {
            // The cancel comes before finished is set, so the checks below see the files as they
            // are after it.
            if (auto t = weak.lock())
                t->cancel(); // the instant after the rename
            outcome->finished = true;
        },
        nullptr, nullptr });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished.load(); }, 5000));
    EXPECT_EQ(read(installed), read(source));
    EXPECT_FALSE(QFile::exists(installed + ".part"));
}

// A cancel before the copy is complete keeps the old copy and leaves no partial file.
TEST(FileCopyTaskTest, AnEarlyCancelKeepsTheOldCopy)
{
    const QString source = scratch("early.epub");
    const QString installed = scratch("installed-3.epub");
    // 4 MiB, so that the first progress call comes long before the copy is complete.
    write(source, QByteArray(4 * 1024 * 1024, 'e'));
    write(installed, QByteArray(1000, 'o'));
    auto outcome = std::make_shared<Outcome>();
    auto task = std::make_shared<engine::FileCopyTask>(source, installed);
    std::weak_ptr<engine::FileCopyTask> weak = task;
    std::atomic<bool> progressed { false };
    task->start({ [weak, &progressed](double) {
                     if (auto t = weak.lock())
                         t->cancel(); // at the first chunk
                     // Set after the cancel: once the test sees it, the cancel has already been
                     // requested.
                     progressed = true;
                 },
        [outcome] { outcome->finished = true; }, nullptr, nullptr });
    ASSERT_TRUE(QTest::qWaitFor([&] { return progressed.load(); }, 5000));
    // cancel() only asks the worker to stop. Without this wait the checks could run before the
    // partial file is removed, and the worker could still touch the local progressed.
    QThreadPool::globalInstance()->waitForDone(); // the worker has stopped

    EXPECT_FALSE(outcome->finished);
    EXPECT_EQ(read(installed), QByteArray(1000, 'o'));
    EXPECT_FALSE(QFile::exists(installed + ".part"));
}
