#pragma once

// What both notebook panel tests share: the chapter titles of the generated
// book, a reader that records what the panel asks of it, and the highlights
// the panels are tested over.

#include "NotebookFixture.h"

#include "reader/notebook/NotebookReaderDelegate.h"

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace notebooktest {

inline const QString ch1 = QStringLiteral("Chapter 1: Grains of Sand");
inline const QString ch2 = QStringLiteral("Chapter 2: Drops of Water");
inline const QString ch3 = QStringLiteral("Chapter 3: Putting It Together");

class FakeReader : public notebook::NotebookReaderDelegate {
public:
    std::vector<KRBookLocation> visited;
    std::vector<std::int32_t> deleted;
    int manageHighlighters = 0;
    void notebookGoTo(const KRBookLocation& location) override { visited.push_back(location); }
    void notebookDeleteHighlight(
        const KRHighlightToken& token, const KRHighlightCollection& collection) override
    {
        deleted.push_back(token.id);
        collection.remove(token);
    }
    void notebookManageHighlighters(QWidget*) override { ++manageHighlighters; }
};

// One highlight in the front matter, two in chapter 1, one of the subscribed
// highlighter in chapter 2 and one in chapter 3, on different days.
class SeededNotebook : public NotebookFixture {
public:
    void seedBook()
    {
        front = seed(-1, 2, QStringLiteral("Why this book"), {}, 0, 5);
        a = seed(0, 1, QStringLiteral("Sand is everywhere"), QStringLiteral("Grain <b>membrane</b>"), 0, 2);
        b = seed(0, 30, QStringLiteral("Rocks wear down"), {}, 0, 9);
        sharedId = seed(1, 3, QStringLiteral("Water falls"), QStringLiteral("see class"), -1, 3);
        green = seed(2, 4, QStringLiteral("Membrane walls"), QStringLiteral("mud"), 1, 7);
    }

    std::int32_t front = 0, a = 0, b = 0, sharedId = 0, green = 0;
};

} // namespace notebooktest
