// The application's own folders and what they hold are the user's only, on
// disk, after a fresh start and after a start over a profile that an earlier
// version left readable by others.

#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the nine permission bits of a path. When the path cannot be read it gives 07777, a value
// the masked result can never equal, so a missing file fails the comparisons with 0600 and 0700
// instead of passing by chance.
unsigned modeOf(const QString& path)
{
    struct stat status { };
    // lstat does not follow a symbolic link, so a link would be judged by its own mode and not by
    // its target's.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 07777;
    return status.st_mode & 0777;
}

// Makes the missing parent folders first. Neither they nor the file are given a mode here, so what
// lands on disk is decided by the process mask and by whatever makePrivate has set up. A failed
// ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every folder under (and with) root is 0700 and every file 0600.
void expectPrivate(const QString& root)
{
    EXPECT_EQ(modeOf(root), 0700u) << root.toStdString();
    // Hidden is needed so that dot files and dot folders are checked as well.
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isDir()) {
            EXPECT_EQ(modeOf(path), 0700u) << path.toStdString();
        } else {
            ++files;
            EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
        }
    }
    // An empty folder would satisfy the loop without a single check, so at least one file must
    // have been seen.
    EXPECT_GT(files, 0) << root.toStdString();
}

class StandardPathsPrivacyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With 022 a plain new file is 0644 and a new folder 0755, whatever mask the tests were
        // started with. The mask belongs to the whole process, so the old one is kept for
        // TearDown.
        savedMask_ = ::umask(022);
        platform::StandardPaths::setRootForTesting(root.path());
        platform::UserDefaults::resetStandardForTesting();
    }
    void TearDown() override
    {
        // The settings are dropped while the root is still the temporary folder; only then does
        // the root go back.
        platform::UserDefaults::resetStandardForTesting();
        platform::StandardPaths::setRootForTesting(QString());
        ::umask(savedMask_);
    }
    QString under(const QString& folder, const QString& relative) const
    {
        return QDir(folder).filePath(relative);
    }

    QTemporaryDir root;
    mode_t savedMask_ = 022;
};

} // namespace

TEST_F(StandardPathsPrivacyTest, WhatAFreshStartWritesIsTheUsersOnly)
{
    // Comes before the first write: this test checks files made after the call, the next one files
    // that were there before it.
    platform::StandardPaths::makePrivate();
    const QString data = platform::StandardPaths::appData();
    // The ways the application writes its files: plain, saved whole, its
    // settings.
    writeFile(under(data, "AppDataStore.sqlite"), "store");
    writeFile(under(data, "AppDataStore.sqlite-wal"), "log");
    {
        QDir().mkpath(under(data, "Engine/users/anon"));
        // QSaveFile writes to a temporary file and renames it on commit, so the mode checked is
        // the one that file was created with.
        QSaveFile user(under(data, "Engine/users/anon/user.json"));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write("{}");
        ASSERT_TRUE(user.commit());
    }
    platform::UserDefaults::standard().setString("Key", "value");
    // Puts the settings on disk now, so the preferences folder has the file that expectPrivate
    // asks for.
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    writeFile(under(platform::StandardPaths::caches(), "extracted/page.xhtml"), "<html/>");

    for (const QString& folder :
        { data, platform::StandardPaths::preferences(), platform::StandardPaths::caches() })
        expectPrivate(folder);
}

TEST_F(StandardPathsPrivacyTest, AStartOverAnOldProfileTightensWhatItLeftOpen)
{
    const QString data = under(root.path(), "AppData");
    const QString preferences = under(root.path(), "Preferences");
    const QString caches = under(root.path(), "Caches");
    for (const QString& path : { under(data, "AppDataStore.sqlite"), under(data, "AppDataStore.sqlite-wal"),
             under(data, "Engine/users/anon/user.json"), under(preferences, "settings.json"),
             under(caches, "extracted/page.xhtml") })
        writeFile(path, "old");
    // Sets the modes outright, parents included, so the open folders do not depend on the mask.
    for (const QString& folder : { data, under(data, "Engine"), under(data, "Engine/users"),
             under(data, "Engine/users/anon"), preferences, caches, under(caches, "extracted") })
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(under(data, "AppDataStore.sqlite")).constData(), 0644);
    // Proves the profile really starts open; otherwise the checks below could pass with
    // makePrivate doing nothing.
    ASSERT_EQ(modeOf(data), 0755u);

    platform::StandardPaths::makePrivate();

    for (const QString& folder : { data, preferences, caches })
        expectPrivate(folder);
}
