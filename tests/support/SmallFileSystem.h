#pragma once

#include <QString>

namespace testsupport {

// A small file system of its own (tmpfs) mounted on a folder, for tests of
// what happens when the disk fills or can only be read. Mounting needs the
// right to do so (root, or a container that allows it); it is undone when
// the object goes. Where mounting is not possible, isMounted() is false and
// reason() says why: the test skips.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes, bool readOnly = false);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    const QString& folder() const { return folder_; }

    // Takes every free byte with a filler file; free() gives it back.
    bool fill();
    void free();
    // Mounts it again as read-only (true) or writable.
    bool setReadOnly(bool readOnly);

private:
    QString folder_;
    QString reason_;
    bool mounted_ = false;
};

} // namespace testsupport
