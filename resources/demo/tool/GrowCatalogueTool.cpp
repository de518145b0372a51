// rd_grown_catalogue <assembled demo catalogue> <target folder> <books>
//
// Writes a catalogue whose demo account has the given number of books (a
// development setting: see the README).

#include "GeneratedCatalogue.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int books = args.size() == 4 ? args[3].toInt(&ok) : 0;
    if (!ok || books < 1 || books > 1000000) {
        std::fprintf(
            stderr, "usage: rd_grown_catalogue <assembled demo catalogue> <target folder> <books>\n");
        return 2;
    }
    QString error;
    if (!democatalogue::writeGrownCatalogue(args[1], args[2], books, &error)) {
        std::fprintf(stderr, "rd_grown_catalogue: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
