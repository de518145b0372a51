// The real program in a process of its own: the web engine's processes start
// with the first web page shown, not before.
#include "ProgramTestSupport.h"

#include "GeneratedCatalogue.h"
#include "SignedInProfile.h"

#include <gtest/gtest.h>

using namespace programtest;

namespace {

TEST(WebEngineProcesses, NoneAfterAStartToTheNativeSignInForm)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    profile.writeDefaults({ { "DevelopmentShowWebviewSignIn", false } });

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startUntilQuiet(profile, program, "window", 60000));
    EXPECT_EQ(webEngineProcesses(program.processId()), 0);
    // Nor is the engine's library loaded: it comes with the first web view.
    EXPECT_FALSE(mapsWebEngine(program.processId()));
    end(program);
}

// Signed in to an account of books: its library shows, which is no web page,
// although the account has classes and the device's list is empty until the
// start's refresh has read the account's.
TEST(WebEngineProcesses, NoneAfterASignedInStartToTheLibrary)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    profile.writeDefaults({});
    const QString password = QString::fromUtf8(readFile(QStringLiteral(RD_DEMO_PASSWORD_FILE))).trimmed();
    ASSERT_TRUE(democatalogue::signInProfile(profile.storageRoot(), profile.catalogue(),
        QString::fromLatin1(democatalogue::grownAccount), password));

    QProcess program;
    // The library's search field has answered a keystroke.
    ASSERT_NO_FATAL_FAILURE(startUntilQuiet(profile, program, "answered", 120000));
    EXPECT_EQ(webEngineProcesses(program.processId()), 0);
    EXPECT_FALSE(mapsWebEngine(program.processId()));
    end(program);
}

TEST(WebEngineProcesses, StartWithTheFirstWebPageShown)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    // Signed out, with the web sign-in page.
    profile.writeDefaults({ { "DevelopmentShowWebviewSignIn", true } });

    QProcess program;
    profile.start(program);
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(waitUntil(
        [&] { return webEngineProcesses(program.processId()) > 0 || program.state() != QProcess::Running; }));
    EXPECT_GT(webEngineProcesses(program.processId()), 0);
    // The engine's module was loaded for the page.
    EXPECT_TRUE(mapsWebEngine(program.processId()));
    end(program);
}

} // namespace
