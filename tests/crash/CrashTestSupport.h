#pragma once

#include "crash/Crashes.h"
#include "log/Log.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

namespace crashtest {

inline constexpr const char* kSecret = "3f2b9c1e-7a4d-4e8b-9c0f-1a2b3c4d5e6f";

QByteArray readAll(const QString& path);
unsigned fileMode(const QString& path);
// Every file under the application's data folder, recursively.
QStringList filesUnderDataFolder();
// The report folders in the outbox ("crash-..."), oldest name first.
QStringList reportFolders();
// Runs the main loop until a report folder holds report.json (or 3 s pass).
QString waitForReport();

// Collects every message of the shared logger while it lives.
class LogCapture : public logging::Sink {
public:
    void write(const logging::Message& message) override
    {
        std::lock_guard lock(mutex);
        texts.push_back(message.text);
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
    std::mutex mutex;
    std::vector<std::string> texts;
};

// Each test starts from a client that never started and an empty data folder.
class CrashClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    crash::Client& client() { return crash::Client::shared(); }
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
};

} // namespace crashtest
