/*
 * Builds a book's navigation and its cover from a PDF through Qt PDF. Both start with
 * checkPdfPageTree, so a file with a damaged page tree never reaches the library, and only then
 * take the library lock and load a document of their own.
 */
#include "engine/books/PdfNavigation.h"

#include "engine/books/PdfLibraryLock.h"
#include "engine/books/PdfPageTree.h"
#include "log/Log.h"

#include <QFile>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>

namespace engine {

namespace {

// Appends the outline depth first and links nodes by index, since pointers into toc would dangle
// as it grows. An outline of A with child A1, then B, gives A at 0, A1 at 1 with parent 0, and B
// at 2.
void addOutline(const QPdfBookmarkModel& model, const QModelIndex& parent, int parentNode, int depth,
    std::vector<TocNode>* toc)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        TocNode node;
        node.title = model.data(index, static_cast<int>(QPdfBookmarkModel::Role::Title)).toString();
        node.location
            = KRBookLocation(model.data(index, static_cast<int>(QPdfBookmarkModel::Role::Page)).toInt(), 0);
        node.depth = depth;
        node.parent = parentNode;
        node.kind = depth == 1 ? 3 : 4;
        const int self = static_cast<int>(toc->size());
        toc->push_back(node);
        if (parentNode >= 0)
            (*toc)[static_cast<std::size_t>(parentNode)].children.push_back(self);
        addOutline(model, index, self, depth + 1, toc);
    }
}

} // namespace

std::shared_ptr<const BookNavigation> pdfNavigation(const QString& path)
{
    QString problem;
    if (!checkPdfPageTree(path, &problem)) {
        LOG_ERROR("PDF {} is refused: {}", path, problem);
        return nullptr;
    }
    // Declared before the document, so the document is destroyed while the lock is still held.
    const auto pdfLibrary = lockPdfLibrary();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() <= 0)
        return nullptr;
    std::vector<PageNode> pages;
    for (int p = 0; p < document.pageCount(); ++p) {
        const QString label = document.pageLabel(p);
        pages.push_back({ label.isEmpty() ? QString::number(p + 1) : label, KRBookLocation(p, 0) });
    }
    std::vector<TocNode> toc;
    QPdfBookmarkModel outline;
    outline.setDocument(&document);
    addOutline(outline, QModelIndex(), -1, 1, &toc);
    // With 10 pages the locations run from 0 to 9 and the last argument is 10, one past the last
    // page.
    return std::make_shared<BookNavigation>(
        std::move(toc), std::move(pages), KRBookLocation(0, 0), KRBookLocation(document.pageCount(), 0));
}

bool isPdfFile(const QString& path)
{
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

QImage pdfCoverImage(const QString& path, int maxSide)
{
    if (maxSide <= 0 || !checkPdfPageTree(path, nullptr))
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() <= 0)
        return {};
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return {};
    // A page of 612 by 792 points becomes 464 by 600 pixels; expandedTo keeps a very thin page
    // from rounding to no width.
    const QSize size = points.scaled(maxSide, maxSide, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    // A page draws only its marks: its paper is white, not see-through.
    QImage cover(size, QImage::Format_RGB32);
    cover.fill(Qt::white);
    QPainter painter(&cover);
    painter.drawImage(QPoint(0, 0), document.render(0, size));
    painter.end();
    return cover;
}

} // namespace engine
