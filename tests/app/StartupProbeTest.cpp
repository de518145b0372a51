// The start-up probe of development runs and the start-up bench: it marks a
// question when one shows and, when asked to, answers it as a user would.
#include "app/probe/StartupProbe.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using app::StartupProbe;

struct Answering {
    explicit Answering(const char* value)
    {
        if (value)
            qputenv(StartupProbe::answerVariable, value);
        else
            qunsetenv(StartupProbe::answerVariable);
    }
    ~Answering() { qunsetenv(StartupProbe::answerVariable); }
};

QByteArray marksOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StartupProbe, AnswersAQuestionWithItsDefaultButtonOnlyWhenAsked)
{
    QTemporaryDir dir(QDir(testsupport::scratchDir()).filePath(QStringLiteral("probe-XXXXXX")));
    ASSERT_TRUE(dir.isValid());
    const QString marks = dir.filePath(QStringLiteral("marks"));
    {
        Answering answering("default");
        StartupProbe probe(marks, {}, nullptr);
        qApp->installEventFilter(&probe);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Reopen books?"), QStringLiteral("Reopen?"));
        QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        // A probe that does not answer fails here rather than hold the test.
        QTimer::singleShot(20000, &box, [&box] { box.done(QMessageBox::Cancel); });
        box.exec();
        qApp->removeEventFilter(&probe);
        EXPECT_EQ(box.clickedButton(), yes);
    }
    EXPECT_TRUE(marksOf(marks).contains("question ")) << marksOf(marks).toStdString();

    // Without the variable the question is marked and left to the user.
    QFile::remove(marks);
    Answering answering(nullptr);
    StartupProbe probe(marks, {}, nullptr);
    qApp->installEventFilter(&probe);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Reopen books?"), QStringLiteral("Reopen?"));
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    bool shown = false;
    box.open();
    QApplication::processEvents();
    QApplication::processEvents();
    shown = box.isVisible();
    EXPECT_TRUE(shown) << "nobody answered the question";
    no->click();
    qApp->removeEventFilter(&probe);
    EXPECT_EQ(box.clickedButton(), no);
    EXPECT_TRUE(marksOf(marks).contains("question ")) << marksOf(marks).toStdString();
}
