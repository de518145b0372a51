/*
 * Runs texts through the hyphenator and compares what comes back with what went in, once the soft
 * hyphens are taken out of both. The first test needs the installed dictionaries and is skipped
 * without them. The second writes its own dictionary files, points the hyphenator at their folder
 * and then asks with odd language tags. That folder is set through a static call and outlives the
 * test, so the test ends by setting a system folder again.
 */
#include "engine/pageview/Hyphenator.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using engine::Hyphenator;

namespace {

QString plain(QString text)
{
    return text.remove(Hyphenator::kSoftHyphen);
}

} // namespace

TEST(Hyphenator, BreaksLongWordsByTheirLanguageAndKeepsTheText)
{
    if (!Hyphenator::supports(QStringLiteral("en-US")) || !Hyphenator::supports(QStringLiteral("de")))
        GTEST_SKIP() << "the hyphenation dictionaries are not installed";
    struct Case {
        const char* language;
        const char* text;
        bool hyphenated;
    };
    // The tags differ in letter case, separator and region: EN_us has to find English as en does,
    // while xx and the empty tag have to give the text back untouched.
    for (const Case& c : std::vector<Case> {
             { "en", "extraordinarily", true },
             { "en-GB", "internationalization", true }, // the nearest installed English
             { "EN_us", "responsibilities", true },
             { "de-DE", "Versicherungsbedingungen", true },
             { "fr", "extraordinairement", true },
             { "en", "cat dog", false }, // short words stay whole
             { "en", "co\u00ADoperation", false }, // the book's own soft hyphens alone
             { "xx", "extraordinarily", false }, // no dictionary
             { "", "extraordinarily", false },
         }) {
        const QString text = QString::fromUtf8(c.text);
        const QString out = Hyphenator::hyphenate(text, QString::fromUtf8(c.language));
        EXPECT_EQ(plain(out), plain(text)) << c.text;
        // Stripping both sides hides a change in the soft hyphens themselves, so this compares the
        // raw strings. The word that brings its own soft hyphen must come back with exactly that
        // one.
        EXPECT_EQ(out != text, c.hyphenated) << c.language << " " << c.text << " -> " << out.toStdString();
        EXPECT_FALSE(out.startsWith(Hyphenator::kSoftHyphen) || out.endsWith(Hyphenator::kSoftHyphen));
    }
    // A break leaves at least two letters before and three after it.
    const QString word = Hyphenator::hyphenate(QStringLiteral("hyphenation"), QStringLiteral("en"));
    // Were the result hy, phen and ation joined by soft hyphens, the split would give three parts,
    // the first of 2 letters and the last of 5.
    const QStringList parts = word.split(Hyphenator::kSoftHyphen);
    EXPECT_GE(parts.size(), 2);
    EXPECT_GE(parts.front().size(), 2);
    EXPECT_GE(parts.back().size(), 3);
}

TEST(Hyphenator, LanguageTagsNeverNameAPathAndBrokenDictionariesAreRefused)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("hyphen-dicts"));
    QDir().mkpath(folder);
    {
        // The inner block ends the QFile's life, which flushes and closes the file before the
        // hyphenator looks for it.
        QFile broken(QDir(folder).filePath(QStringLiteral("hyph_zz.dic")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, '\xff'));
    }
    {
        // A well-formed pattern file one level above the folder. Its pattern allows a break on
        // both sides of an a, so the row of a's and b's below would come back changed if a tag led
        // to it.
        QFile outside(QDir(folder).filePath(QStringLiteral("../hyph_up.dic")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("UTF-8\n1a1\n");
    }
    Hyphenator::setDictionaryFolderForTesting(folder);
    for (const char* language : { "../up", "..", "zz/../../up", "/etc/passwd", "en x", "zz-" })
        EXPECT_EQ(Hyphenator::hyphenate(QStringLiteral("abababababab"), QString::fromUtf8(language)),
            QStringLiteral("abababababab"))
            << language;
    // Whatever the broken file holds, hyphenating with it ends.
    const QString out
        = Hyphenator::hyphenate(QStringLiteral("abcdefghijkl mnopqrstuvwx"), QStringLiteral("zz"));
    EXPECT_EQ(plain(out), QStringLiteral("abcdefghijkl mnopqrstuvwx"));
    // Without this, later tests in the same process would go on looking in the scratch folder.
    Hyphenator::setDictionaryFolderForTesting(QStringLiteral("/usr/share/hyphen"));
}
