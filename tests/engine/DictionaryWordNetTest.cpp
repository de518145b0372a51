// The WordNet reader on small files in WordNet's format, and on the
// installed database when there is one.

#include "engine/dictionary/WordNetDictionary.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

// Writes data.<pos> and index.<pos> for lemma -> glosses, sorted as WordNet
// sorts its index, with the licence header WordNet's files start with.
class WordNetFiles {
public:
    // Clears the folder first, so a file left by an earlier run cannot answer for a part of speech
    // that this run does not write, such as "adv".
    explicit WordNetFiles(QString folder)
        : folder_(std::move(folder))
    {
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
    }
    // Only collects; nothing reaches the disk until write(). Adding a lemma again for the same
    // part of speech replaces its glosses.
    void add(const QString& pos, const QByteArray& lemma, const QList<QByteArray>& glosses)
    {
        entries_[pos][lemma] = glosses;
    }
    // Written at once and without the licence header, unlike the files write() makes. Each line
    // gives an inflected form and then its base form.
    void exceptions(const QString& pos, const QByteArray& lines) { write(pos + ".exc", lines); }
    void write()
    {
        for (const auto& [pos, lemmas] : entries_) {
            const QByteArray header
                = "  1 This software and database is being provided to you, the LICENSEE\n"
                  "  2 by Princeton University under the following license.\n";
            QByteArray data = header;
            QByteArray index = header;
            const char ss = pos == "noun" ? 'n' : pos == "verb" ? 'v' : pos == "adj" ? 'a' : 'r';
            // std::map hands out the lemmas in byte order, which a search that halves the index
            // file depends on.
            for (const auto& [lemma, glosses] : lemmas) {
                QList<QByteArray> offsets;
                for (const auto& gloss : glosses) {
                    // The offset is the byte position of the synset's line, so it is taken before
                    // the line is appended, and padded to eight digits. The header counts too: its
                    // two lines are 70 and 57 bytes long, so the first synset of each data file is
                    // at 00000127.
                    const QByteArray offset = QByteArray::number(data.size()).rightJustified(8, '0');
                    offsets << offset;
                    data += offset + " 05 " + ss + " 01 " + lemma + " 0 000 | " + gloss + "  \n";
                }
                // The number of senses stands twice, followed by as many offsets. For "cell" with
                // its two glosses the line begins "cell n 2 1 @ 2 0 " and goes on with two
                // offsets.
                index += lemma + ' ' + ss + ' ' + QByteArray::number(offsets.size()) + " 1 @ "
                    + QByteArray::number(offsets.size()) + " 0 " + offsets.join(' ') + "  \n";
            }
            write("data." + pos, data);
            write("index." + pos, index);
        }
    }

private:
    // Returns void because ASSERT_TRUE needs it. The file is flushed and closed when f goes out of
    // scope.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(folder_).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString folder_;
    std::map<QString, std::map<QByteArray, QList<QByteArray>>> entries_;
};

class WordNetDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = QDir(testsupport::scratchDir()).filePath("wordnet");
        WordNetFiles files(folder);
        // Enough lemmas around the ones looked up that the search halves
        // many times and lands in the middle of lines.
        for (int i = 0; i < 400; ++i)
            files.add(
                "noun", "filler" + QByteArray::number(i).rightJustified(3, '0'), { "a word that fills" });
        files.add("noun", "cell", { "any small compartment", "the basic structural unit of all organisms" });
        files.add("noun", "run", { "a score in baseball" });
        files.add("noun", "ice_cream", { "frozen dessert" });
        files.add("noun", "box", { "a container" });
        files.add("noun", "aardvark", { "nocturnal burrowing mammal" });
        files.add("noun", "zymurgy", { "the branch of chemistry concerned with fermentation" });
        files.add("verb", "run", { "move fast by using one's feet" });
        files.add("verb", "walk", { "use one's feet to advance" });
        files.add("adj", "fast", { "acting or moving quickly" });
        files.exceptions("verb", "ran run\nrunning run\n");
        // add() has only collected the lemmas, so this has to run before the first lookup.
        files.write();
        dictionary = std::make_unique<engine::WordNetDictionary>(folder);
    }
    QString folder;
    std::unique_ptr<engine::WordNetDictionary> dictionary;
};

} // namespace

TEST_F(WordNetDictionaryTest, LooksUpBaseFormsThroughExceptionsAndSuffixRules)
{
    struct Case {
        const char* text;
        const char* headword; // "" when nothing is found
        std::vector<std::pair<const char*, int>> senses; // part of speech, count
    };
    // The cases cover the ways to a headword: "ran" goes through the exception list, "boxes",
    // "walked" and "faster" through suffixes, and "ice cream" through the underscore that stands
    // for the space in the index. Case, outer spaces and punctuation do not count, and text
    // without a word in it finds nothing.
    const std::vector<Case> cases = {
        { "ran", "run", { { "verb", 1 } } },
        { "Cells,", "cell", { { "noun", 2 } } },
        { "  “Run!”  ", "run", { { "noun", 1 }, { "verb", 1 } } },
        { "boxes", "box", { { "noun", 1 } } },
        { "walked", "walk", { { "verb", 1 } } },
        { "walking", "walk", { { "verb", 1 } } },
        { "faster", "fast", { { "adjective", 1 } } },
        { "ice cream", "ice cream", { { "noun", 1 } } },
        { "AARDVARK", "aardvark", { { "noun", 1 } } },
        { "zymurgy", "zymurgy", { { "noun", 1 } } },
        { "filler200", "filler200", { { "noun", 1 } } },
        { "xyzzy", "", {} },
        { "...", "", {} },
        { "", "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = dictionary->lookUp(QString::fromUtf8(c.text));
        if (!*c.headword) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->headword, QString::fromUtf8(c.headword));
        // ASSERT guards the loop below, which indexes the found senses by the expected count.
        ASSERT_EQ(entry->senses.size(), c.senses.size());
        for (std::size_t i = 0; i < c.senses.size(); ++i) {
            EXPECT_EQ(entry->senses[i].partOfSpeech, c.senses[i].first);
            EXPECT_EQ(entry->senses[i].definitions.size(), c.senses[i].second);
        }
    }
    const auto cell = dictionary->lookUp("cell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->senses.front().definitions.at(1), "the basic structural unit of all organisms");
}

// Appending "a" gives a key that sorts right behind its lemma: "filler000a" lies between
// "filler000" and "filler001". A reader that took the nearest line or a matching prefix would fail
// here. "a" and "zzzz" sort before the first lemma and after the last.
TEST_F(WordNetDictionaryTest, EveryIndexedLemmaIsFoundAndNothingBetweenThem)
{
    for (int i = 0; i < 400; ++i) {
        const QByteArray lemma = "filler" + QByteArray::number(i).rightJustified(3, '0');
        EXPECT_FALSE(dictionary->indexLine("noun", lemma).isEmpty()) << lemma.constData();
        EXPECT_TRUE(dictionary->indexLine("noun", lemma + "a").isEmpty()) << lemma.constData();
    }
    EXPECT_TRUE(dictionary->indexLine("noun", "a").isEmpty());
    EXPECT_TRUE(dictionary->indexLine("noun", "zzzz").isEmpty());
    EXPECT_TRUE(dictionary->indexLine("adv", "run").isEmpty()) << "a missing file finds nothing";
    // Byte 3 lies inside the first header line.
    EXPECT_EQ(dictionary->gloss("noun", 3), "") << "an offset that is no synset gives no gloss";
}

TEST(WordNetInstalledTest, TheInstalledDatabaseDefinesRanAndCells)
{
    if (!QFileInfo::exists(QStringLiteral("%1/index.verb").arg(engine::WordNetDictionary::defaultFolder)))
        GTEST_SKIP() << "wordnet-base is not installed";
    const engine::WordNetDictionary dictionary;
    const auto ran = dictionary.lookUp("ran");
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->headword, "run");
    const auto cells = dictionary.lookUp("Cells,");
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->headword, "cell");
    EXPECT_EQ(cells->senses.front().partOfSpeech, "noun");
    EXPECT_FALSE(dictionary.lookUp("xyzzy"));
}
