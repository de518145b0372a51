#include "app/Launch.h"
#include "app/delegate/AppDelegate.h"

#include "crash/Crashes.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "windows/MainViewController.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Launch, StartsLogsSendsTheStartupEventsAndEndsCleanly)
{
    int argc = 1;
    char name[] = "reading-desk";
    char* argv[] = { name, nullptr };
    platform::Application application(argc, argv);
    app::AppDelegate delegate;
    app::registerStoryboards(delegate);
    application.setDelegate(&delegate);
    application.finishLaunching([&delegate] { app::loadMainInterface(delegate); });

    auto* window = platform::Window::mainWindow();
    ASSERT_NE(window, nullptr);
    auto* controller = qobject_cast<windows::MainViewController*>(window->contentViewController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mainWindow, window);
    EXPECT_TRUE(window->titleHidden());
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    EXPECT_FALSE(window->isRestorable());
    EXPECT_EQ(window->minSize(), (platform::Size { 850, 500 }));

    // The log file holds lines in the file format: first those logged before
    // the file existed (the edition and the start-up event names), then the
    // separator that the file's set-up writes.
    const auto files = controller->fileLogger->sortedLogFileInfos();
    ASSERT_FALSE(files.empty());
    const QStringList lines = readLines(QString::fromStdString(files.front().filePath));
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression format(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 \[(Error  |Warning|Info   |Debug  |Verbose)\] \w+:\d+ \S*  .*$)");
    for (const QString& line : lines)
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
    // In one test process the file also holds earlier launches' lines: this
    // launch's are those after the last separator before its own (the last
    // in the file: the window is still open, so no closing one yet).
    const auto lastIndexBefore = [&lines](const QString& text, qsizetype end) {
        for (qsizetype i = std::min(end, lines.size()) - 1; i >= 0; --i)
            if (lines[i].endsWith("  " + text))
                return i;
        return qsizetype(-1);
    };
    const QString dashes(60, '-');
    const qsizetype separator = lastIndexBefore(dashes, lines.size());
    ASSERT_GE(separator, 0);
    const qsizetype earlier = lastIndexBefore(dashes, separator);
    const auto startupEvents = app::AppDelegate::startupEvents();
    const qsizetype edition = [&lines, separator] {
        for (qsizetype i = separator - 1; i >= 0; --i)
            if (lines[i].contains("  app: "))
                return i;
        return qsizetype(-1);
    }();
    const qsizetype startup = lastIndexBefore(QString::fromStdString(startupEvents.startup), separator);
    const qsizetype version = lastIndexBefore(QString::fromStdString(startupEvents.version), separator);
    EXPECT_GT(edition, earlier);
    EXPECT_GT(startup, earlier);
    EXPECT_GT(version, earlier);

    // The three start-up events reach the outbox.
    QStringList names;
    for (const QString& line : readLines(crash::Client::shared().eventsFilePath()))
        names << QJsonDocument::fromJson(line.toUtf8()).object().value("name").toString();
    const auto expected = app::AppDelegate::startupEvents();
    const qsizetype first = names.indexOf(QString::fromStdString(expected.startup));
    ASSERT_GE(first, 0);
    ASSERT_GE(names.size(), first + 3);
    EXPECT_EQ(names[first + 1].toStdString(), expected.version);
    EXPECT_EQ(names[first + 2].toStdString(), expected.system);

    platform::UserDefaults::standard().setBool("AppDirtyExit", true);
    window->close();
    EXPECT_TRUE(application.isTerminating());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    delete window;
}

// A plain scroll area made at start-up, before any toolkit table, gets the
// interface that answers no child past its last (a screen reader asks with
// the count it read before the scroll bar went).
TEST(Launch, aScrollAreaMadeBeforeAnyTableAnswersNoChildPastItsLast)
{
    int argc = 1;
    char name[] = "reading-desk";
    char* argv[] = { name, nullptr };
    platform::Application application(argc, argv);
    app::AppDelegate delegate;
    app::registerStoryboards(delegate);

    QScrollArea area;
    auto* content = new QLabel(QStringLiteral("Rows"));
    content->setFixedSize(200, 2000);
    area.setWidget(content);
    area.resize(240, 300);
    area.show();
    QApplication::processEvents();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_TRUE(iface);
    const int withScrollBar = iface->childCount();
    ASSERT_GE(withScrollBar, 2);

    content->setFixedSize(200, 100);
    QApplication::processEvents();
    ASSERT_FALSE(area.verticalScrollBar()->isVisible());
    for (int i = iface->childCount(); i < withScrollBar + 64; ++i)
        EXPECT_EQ(iface->child(i), nullptr) << i;
    EXPECT_TRUE(iface->child(0));
}
