#pragma once

// The fixture the library's assignment screens share: a scripted library, a
// recording coordinator, assignments switched on, full keyboard access and a
// window on virtual time.

#include "library/views/ViewsTestSupport.h"

#include "assignments/model/AssignmentListViewModel.h"
#include "library/model/SwimLaneDataSources.h"
#include "platform/Window.h"
#include "shell/config/AppConfiguration.h"
#include "support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace assignmentstest {

// An assignment of one reading for the given book.
inline KRAssignmentRecord assignmentFor(const QString& uuid, const QString& book, bool archived = false)
{
    KRAssignmentRecord record;
    record.uuid = uuid;
    record.title = QStringLiteral("Assignment ") + uuid;
    record.qzid = book;
    record.archived = archived;
    KRReadingRecord reading;
    reading.uuid = uuid + QStringLiteral("-r");
    reading.desc = QStringLiteral("Pages 1 to 2");
    record.readings.push_back(reading);
    return record;
}

inline library::AssignmentList assignmentList(const std::vector<KRAssignmentRecord>& records)
{
    library::AssignmentList list;
    for (const auto& r : records)
        list.push_back(std::make_shared<assignments::AssignmentViewModel>(r));
    return list;
}

class AssignmentScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
        config->assignmentsEnabled = true;
    }
    void TearDown() override
    {
        window.setContentViewController(nullptr);
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
    }
    // The screen becomes the window's content at the given size.
    void present(platform::ViewController* screen, int width, int height)
    {
        window.setContentViewController(screen);
        window.resize(width, height);
    }
    // The window is shown and made the active one.
    void activate(platform::ViewController* screen)
    {
        window.show();
        screen->view()->activateWindow();
        QApplication::setActiveWindow(screen->view()->window());
    }
    void turn(double seconds = 0) { time.advance(seconds); }

    librarytest::VirtualTime time;
    std::shared_ptr<viewstest::RecordingCoordinator> coordinator
        = std::make_shared<viewstest::RecordingCoordinator>();
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    viewstest::ScriptedLibrary lib;
    platform::Window window;
};

} // namespace assignmentstest
