#pragma once

// Generated books with figures, and a recent-search store in memory.

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

namespace figurestest {

inline epubgen::Figure figure(
    const QString& id, const QString& title, const QString& body, const QString& alt)
{
    epubgen::Figure f;
    f.id = id;
    f.captionTitle = title;
    f.captionBody = body;
    f.altText = alt;
    return f;
}

// A preface with one figure, chapter 1 with two, chapter 2 with none and
// chapter 3 with one whose caption is a body only.
inline epubgen::BookSpec figureBook()
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("Figures Book");
    spec.authors = { QStringLiteral("A. Writer") };
    spec.isbn = QStringLiteral("9780000000777");
    epubgen::Chapter preface;
    preface.id = QStringLiteral("preface");
    preface.title = QStringLiteral("Preface");
    preface.epubType = QStringLiteral("preface");
    preface.paragraphs = { QStringLiteral("Before the chapters.") };
    preface.figures = { figure(QStringLiteral("fig-0-1"), QStringLiteral("Figure 0.1 Opening"),
        QStringLiteral("A membrane preview."), QStringLiteral("A drawing")) };
    epubgen::Chapter one;
    one.id = QStringLiteral("ch01");
    one.title = QStringLiteral("Chapter 1");
    one.paragraphs = { QStringLiteral("First paragraph."), QStringLiteral("Second paragraph.") };
    one.figures = { figure(QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 Cell wall"),
                        QStringLiteral("The membrane around a plant cell."), QStringLiteral("A green wall")),
        figure(QStringLiteral("fig-1-2"), QStringLiteral("Figure 1.2 Mitosis"),
            QStringLiteral("A r\u00e9sum\u00e9 of division."), QStringLiteral("Two daughter cells")) };
    one.figures[1].afterParagraph = 1;
    epubgen::Chapter two;
    two.id = QStringLiteral("ch02");
    two.title = QStringLiteral("Chapter 2");
    two.paragraphs = { QStringLiteral("No pictures here.") };
    epubgen::Chapter three;
    three.id = QStringLiteral("ch03");
    three.title = QStringLiteral("Chapter 3");
    three.paragraphs = { QStringLiteral("Closing words.") };
    three.figures = { figure(QStringLiteral("fig-3-1"), QString(),
        QStringLiteral("Membrane proteins at work"), QStringLiteral("Channel proteins")) };
    spec.chapters = { preface, one, two, three };
    return spec;
}

inline std::shared_ptr<KRBook> writeAndOpen(const epubgen::BookSpec& spec, const QString& name)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(name + QStringLiteral(".epub"));
    QString error;
    if (!epubgen::writeEpub(spec, path, epubgen::Breakage::None, &error))
        return nullptr;
    return KRBook::fromFile(path, spec.isbn);
}

// Lets the workers finish and their answers reach the main thread.
inline void drain()
{
    for (int i = 0; i < 30; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// Recent searches in memory; blanks are never stored, newest first.
class MemoryDataStore : public UserDataStoreProtocol {
public:
    QStringList recentTocSearches(std::int32_t) const override { return {}; }
    void insertTocSearch(const QString&) override { }
    QStringList recentFiguresSearches(std::int32_t count) const override { return figures.mid(0, count); }
    void insertFiguresSearch(const QString& text) override
    {
        inserted << text;
        if (text.trimmed().isEmpty())
            return;
        figures.removeAll(text);
        figures.prepend(text);
    }
    QStringList recentBookSearches(std::int32_t, const BookProtocol&) const override { return {}; }
    void insertBookSearch(const QString&, const BookProtocol&) override { }
    QStringList recentNotebookSearches(std::int32_t) const override { return {}; }
    void insertNotebookSearch(const QString&) override { }

    QStringList figures;
    QStringList inserted;
};

} // namespace figurestest
