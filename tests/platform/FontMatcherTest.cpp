/*
 * Checks which installed family a requested font name leads to, and that the answer holds under
 * parallel calls. The first test depends on fonts of the machine and skips itself without them;
 * the second compares threads against an answer taken beforehand.
 */
#include "platform/FontMatcher.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using platform::FontMatcher;

TEST(FontMatcher, NamesFindTheirNearestInstalledFamily)
{
    const QStringList installed = QFontDatabase::families();
    // One missing family skips the whole test, since the answers below rest on these fonts being
    // present.
    for (const char* family :
        { "Nimbus Sans", "P052", "Liberation Sans", "OpenDyslexic", "DejaVu Sans Mono" })
        if (std::none_of(installed.begin(), installed.end(),
                [&](const QString& f) { return f.startsWith(QString::fromUtf8(family)); })) // "P052 [UKWN]"
            GTEST_SKIP() << family << " is not installed";
    struct Case {
        const char* asked;
        const char* answer;
    };
    for (const Case& c : std::vector<Case> {
             { "DejaVu Sans Mono", "DejaVu Sans Mono" }, // installed as asked
             { "dejavu sans mono", "DejaVu Sans Mono" }, // any case
             { "OpenDyslexic-Regular", "OpenDyslexic" }, // a face's PostScript name
             { "Helvetica", "Nimbus Sans" }, // fontconfig's metric alias
             { "Arial", "Liberation Sans" },
             { "Palatino", "P052" },
             { "No Such Family At All", "" }, // never the last-resort default
             { "", "" },
         })
        EXPECT_EQ(FontMatcher::nearestFamily(QString::fromUtf8(c.asked)), QString::fromUtf8(c.answer))
            << c.asked;
}

TEST(FontMatcher, AnswersTheSameFromManyThreadsAtOnce)
{
    // Taken before any thread starts, so it serves as the undisturbed reference. The test asks for
    // sameness, not for a particular family.
    const QString expected = FontMatcher::nearestFamily(QStringLiteral("Courier"));
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (FontMatcher::nearestFamily(QStringLiteral("Courier")) != expected)
                    ++wrong;
                // Mixes 400 different names, 50 from each of 8 threads, in between the repeated
                // lookups. Their answers do not matter here.
                FontMatcher::nearestFamily(QStringLiteral("Family %1-%2").arg(t).arg(i));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
