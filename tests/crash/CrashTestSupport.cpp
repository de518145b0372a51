/*
 * Gives the crash tests their file helpers, a wait for the report and the fixture's clean start
 * and end. All of it works on the one shared client and the application's data folder, so tests
 * using it cannot run side by side on the same folder.
 */
#include "CrashTestSupport.h"

#include "platform/StandardPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

namespace crashtest {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned fileMode(const QString& path)
{
    struct stat info { };
    // A missing file gives 0, which no expected mode equals.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

QStringList filesUnderDataFolder()
{
    QStringList files;
    QDirIterator it(
        platform::StandardPaths::appData(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QStringList reportFolders()
{
    QDir outbox(crash::Client::shared().outboxPath());
    QStringList out;
    for (const QString& name : outbox.entryList({ "crash-*" }, QDir::Dirs, QDir::Name))
        out << outbox.filePath(name);
    return out;
}

QString waitForReport()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The folder alone is not enough; the report counts once report.json is there.
        for (const QString& folder : reportFolders())
            if (QFile::exists(QDir(folder).filePath("report.json")))
                return folder;
    }
    return {};
}

void CrashClientTest::SetUp()
{
    client().resetForTesting();
    // The folders have to go too: reportFolders would still list an emptied one.
    QDir(client().outboxPath()).removeRecursively();
    for (const QString& file : filesUnderDataFolder())
        QFile::remove(file);
    logging::Logger::shared().addSink(logs);
}

void CrashClientTest::TearDown()
{
    logging::Logger::shared().removeSink(logs);
    client().resetForTesting();
    // Report jobs queued by this test must not run into the next one.
    QCoreApplication::processEvents();
}

} // namespace crashtest
