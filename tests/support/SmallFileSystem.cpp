/*
 * Mounts a tmpfs of a given size on a folder, so that tests can meet a full or read-only disk for
 * real. The constructor records in mounted_ whether the mount worked, which takes privileges;
 * fill(), setReadOnly() and the destructor do nothing without it. fill() and free() share one
 * filler file, so removing it gives the space back.
 */
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char* kFiller = ".filler";

} // namespace

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes, bool readOnly)
    : folder_(QDir(folder).absolutePath())
{
    QDir().mkpath(folder_);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (mount("tmpfs", folder_.toLocal8Bit().constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
            options.constData())
        != 0) {
        reason_
            = QStringLiteral("tmpfs cannot be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH lets the unmount succeed while files in the folder are still open.
    if (mounted_)
        umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    if (!mounted_)
        return false;
    const QByteArray path = QDir(folder_).filePath(QLatin1String(kFiller)).toLocal8Bit();
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'x');
    // Whole blocks first, then single bytes into the last block.
    while (write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) > 0) { }
    while (write(fd, chunk.constData(), 1) > 0) { }
    // errno still belongs to the write that ended the loop; it is read before close() can change
    // it. A failure other than a full disk gives false.
    const bool full = errno == ENOSPC;
    close(fd);
    return full;
}

void SmallFileSystem::free()
{
    QFile::remove(QDir(folder_).filePath(QLatin1String(kFiller)));
}

bool SmallFileSystem::setReadOnly(bool readOnly)
{
    if (!mounted_)
        return false;
    // MS_REMOUNT changes the flags of the existing mount, so the files in it stay.
    return mount(nullptr, folder_.toLocal8Bit().constData(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
               nullptr)
        == 0;
}

} // namespace testsupport
