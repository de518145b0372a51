#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>

// A test process that ends without its destructors (a fatal sanitizer
// finding, a crash) leaves its scratch folder behind: whatever temporary
// files and folders its tests made must lie inside that one folder, so that
// nothing else is left and a normal end removes everything.
TEST(TestScratchFolder, EveryTemporaryFileAndFolderATestMakesLiesInsideIt)
{
    const QString scratch = QFileInfo(testsupport::scratchDir()).canonicalFilePath() + QLatin1Char('/');
    struct Case {
        const char* name;
        std::function<QString()> make;
    };
    QTemporaryDir folder;
    QTemporaryFile file;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(file.open());
    const Case cases[] = {
        { "a temporary folder", [&] { return folder.path(); } },
        { "a temporary file", [&] { return file.fileName(); } },
        { "the temporary path", [] { return QDir::tempPath() + QStringLiteral("/x"); } },
    };
    for (const Case& c : cases) {
        const QString path = c.make();
        const QString canonical = QFileInfo(QFileInfo(path).path()).canonicalFilePath() + QLatin1Char('/')
            + QFileInfo(path).fileName();
        EXPECT_TRUE(canonical.startsWith(scratch)) << c.name << ": " << qPrintable(path);
    }
}
