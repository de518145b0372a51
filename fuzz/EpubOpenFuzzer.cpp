// libFuzzer target: opens a book from arbitrary bytes and reads everything
// the reader would read from it: every spine document's text and XHTML, the
// whole-book index and the contents, plus the bytes as a content document.

#include "engine/EngineErrors.h"
#include "engine/books/BookNavigation.h"
#include "engine/books/EpubBook.h"
#include "engine/books/HtmlTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// One path serves each input of the process, which saves making a folder per run. The X's become
// random characters, so fuzzers running side by side do not overwrite each other's input.
const QString& bookPath()
{
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("rd-fuzz-XXXXXX")));
    static const QString path = folder.filePath(QStringLiteral("input.epub"));
    return path;
}

// Reads each visited node's attributes or text, so that a walk touches what the parser built.
class Walker : public engine::HtmlVisitor {
public:
    bool enterElement(const engine::HtmlNode& element) override
    {
        count += element.attributes.size();
        return true;
    }
    void leaveElement(const engine::HtmlNode&) override { }
    void text(const engine::HtmlNode& node) override { count += static_cast<std::size_t>(node.text.size()); }
    std::size_t count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Parsed before the book check, so the HTML parser also sees input that isEpub() turns away.
    const engine::HtmlTree tree = engine::HtmlTree::parse(bytes);
    Walker walker;
    tree.walk(walker);

    {
        // The block closes the file, which flushes its buffer, before isEpub() and open() read it
        // by path.
        QFile file(bookPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    if (!engine::EpubBook::isEpub(bookPath()))
        return 0;
    // Only BookOpenError counts as an orderly refusal; another exception leaves the function and
    // libFuzzer reports it as a crash.
    try {
        const auto book = engine::EpubBook::open(bookPath());
        for (int i = 0; i < book->spineCount(); ++i) {
            const QByteArray html = book->documentHtml(i);
            const QString text = book->documentText(i);
            const auto* document = book->document(i);
            // The anchor names come from the input itself, so the lookup runs on names that the
            // document really has.
            for (auto it = document->anchors.cbegin(); it != document->anchors.cend(); ++it)
                book->locationOf(book->spineItem(i).path, it.key());
            book->resolveHref(QStringLiteral("../x.xhtml#a"), book->spineItem(i).path);
            (void)html;
            (void)text;
        }
        const engine::BookNavigation navigation(*book);
        for (const auto& node : navigation.toc())
            (void)node;
        book->endLocation();
        if (!book->package().coverImagePath.isEmpty())
            book->readResource(book->package().coverImagePath);
    } catch (const BookOpenError&) {
    }
    return 0;
}
