// epubgen <folder>: writes the demo books into folder as <isbn>.epub.
// epubgen --fixture <name> <file>: writes one of the test books (textbook,
// short-chapters, closing-page, sub-folder, publisher-styled, documentation, pre-paginated,
// oversized-pdf) to file.

#include "EpubGenerator.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Returns the exit code that main hands straight back: 0 once the file is written, 1 otherwise.
// Names must match exactly, including case. A new fixture needs a branch here and its name in
// main's usage text, which is a separate hand-kept list.
int writeFixture(const QString& name, const QString& path)
{
    QString error;
    // Stays false when no name matches, so the last branch only has to fill in error and the
    // shared failure path below reports it.
    bool written = false;
    if (name == QLatin1String("textbook"))
        written = epubgen::writeEpub(epubgen::textbook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("short-chapters"))
        written = epubgen::writeEpub(epubgen::shortChaptersBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("closing-page"))
        written = epubgen::writeEpub(epubgen::closingPageBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("sub-folder"))
        written = epubgen::writeEpub(epubgen::subFolderBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("publisher-styled"))
        written = epubgen::writeEpub(epubgen::publisherStyledBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("documentation"))
        written = epubgen::writeEpub(epubgen::documentationBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("pre-paginated"))
        written = epubgen::writeEpub(epubgen::prePaginatedBook(), path, epubgen::Breakage::None, &error);
    else if (name == QLatin1String("oversized-pdf"))
        written = epubgen::writeOversizedPdf(path, 3, &error);
    else
        error = QStringLiteral("no fixture named %1").arg(name);
    if (!written) {
        std::fprintf(stderr, "epubgen: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

} // namespace

// Exits with 0 on success, 1 when a folder or file can't be written and 2 on wrong arguments. The
// first failure ends the run, and books finished before it stay in the folder.
int main(int argc, char** argv)
{
    // Fonts for the PDF's text; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before this line. A value already in the environment is kept.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program itself, so four entries mean the option, a name and a file.
    if (args.size() == 4 && args[1] == QLatin1String("--fixture"))
        return writeFixture(args[2], args[3]);
    // The dash test stops a lone "--fixture", which also gives two entries, from being taken as a
    // folder name.
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
            "usage: epubgen <folder>\n  writes the demo books into folder as <isbn>.epub\n"
            "       epubgen --fixture textbook|short-chapters|closing-page|sub-folder|publisher-styled|"
            "documentation|pre-paginated|oversized-pdf <file>\n");
        return 2;
    }
    const QDir folder(args[1]);
    // mkpath also creates missing parents and succeeds if the folder exists, so the tool can be
    // run again on the same folder.
    if (!QDir().mkpath(folder.absolutePath())) {
        std::fprintf(stderr, "epubgen: cannot create %s\n", qPrintable(folder.absolutePath()));
        return 1;
    }
    for (const epubgen::BookSpec& book : epubgen::demoBooks()) {
        const QString path = folder.filePath(epubgen::demoFileName(book));
        QString error;
        if (!epubgen::writeEpub(book, path, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "epubgen: %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        // Printed only after the write succeeded: path, tab, title. Errors go to stderr, so stdout
        // lists just finished books.
        std::printf("%s\t%s\n", qPrintable(path), qPrintable(book.title));
    }
    // Two generated textbooks of the class account.
    struct Generated {
        const char* isbn;
        const char* title;
        const char* author;
        QColor cover;
    };
    const Generated generated[] = {
        { "9781000000065", "Chemistry of Everyday Materials", "Noor Haddad", QColor(150, 70, 40) },
        { "9781000000072", "Writing Clear Reports", "Samuel Okafor", QColor(60, 110, 70) },
    };
    for (const Generated& g : generated) {
        // Each pass starts from a fresh textbook made with the same arguments; only the fields set
        // below differ between the two books.
        epubgen::BookSpec book = epubgen::textbook(8, 96 * 1024);
        // Has to be set before demoFileName is called, as the file is named after the ISBN.
        book.isbn = QString::fromLatin1(g.isbn);
        book.title = QString::fromUtf8(g.title);
        book.authors = { QString::fromUtf8(g.author) };
        book.cover = true;
        book.coverColor = g.cover;
        const QString path = folder.filePath(epubgen::demoFileName(book));
        QString error;
        if (!epubgen::writeEpub(book, path, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "epubgen: %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("%s\t%s\n", qPrintable(path), qPrintable(book.title));
    }
    // The demo catalogue's one fixed-layout book.
    const QString pdf = folder.filePath(QStringLiteral("9781000000058.pdf"));
    QString error;
    if (!epubgen::writePdf(pdf, 24, &error)) {
        std::fprintf(stderr, "epubgen: %s: %s\n", qPrintable(pdf), qPrintable(error));
        return 1;
    }
    std::printf("%s\tField Guide to Map Reading\n", qPrintable(pdf));
    return 0;
}
