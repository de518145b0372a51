// Writes the seed books of the fuzzer into a folder: the generated sample
// book in both versions, each broken variant and each fault of real tools.

#include "EpubGenerator.h"
#include "RealToolFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the generator paints its images
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(args[1]);
    QDir().mkpath(folder.path());
    int failures = 0;
    const auto write = [&](const QString& name, auto&& writer) {
        QString error;
        if (!writer(folder.filePath(name + QStringLiteral(".epub")), &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
            ++failures;
        }
    };
    for (const auto version : { epubgen::EpubVersion::Epub3, epubgen::EpubVersion::Epub2 }) {
        const QString v = version == epubgen::EpubVersion::Epub3 ? QStringLiteral("3") : QStringLiteral("2");
        epubgen::BookSpec spec = epubgen::sampleBook(version);
        write(QStringLiteral("sample-") + v,
            [&](const QString& path, QString* error) { return epubgen::writeEpub(spec, path, epubgen::Breakage::None, error); });
        for (const auto breakage : epubgen::allBreakages())
            write(epubgen::breakageName(breakage) + v,
                [&](const QString& path, QString* error) { return epubgen::writeEpub(spec, path, breakage, error); });
        for (const auto fault : epubgen::allRealToolFaults()) {
            // The inflate bombs are refused before any parsing; as seeds they only slow the start.
            if (fault == epubgen::RealToolFault::InflateBomb || fault == epubgen::RealToolFault::InflateBombChapter)
                continue;
            write(epubgen::realToolFaultName(fault) + v,
                [&](const QString& path, QString* error) { return epubgen::writeEpubWithFault(spec, path, fault, error); });
        }
    }
    return failures == 0 ? 0 : 1;
}
