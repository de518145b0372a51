/*
 * Both entry points set up a QPrinter and hand it to print(), which asks the view for its page
 * range and has it draw each page through one painter. While print() runs, the operation is
 * published through current() and holds the printer, so the view can ask it for the printable area
 * and convert its own coordinates to device units. Outside print() there is no printer: the bounds
 * are empty and the conversions return their input unchanged.
 */
#include "platform/printing/PrintOperation.h"

#include "log/Log.h"
#include "platform/printing/PrintableView.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

namespace platform {

namespace {

PrintOperation* running = nullptr;

struct PdfOutput {
    QString path;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

PdfOutput& pdfOutput()
{
    static PdfOutput output;
    return output;
}

} // namespace

PrintOperation::PrintOperation(PrintableView& view)
    : view_(view)
{
}

PrintOperation::~PrintOperation() = default;

PrintOperation* PrintOperation::current()
{
    return running;
}

void PrintOperation::setPdfOutputForTesting(
    const QString& path, QPageSize pageSize, QPageLayout::Orientation orientation)
{
    pdfOutput() = { path, std::move(pageSize), orientation };
}

bool PrintOperation::runOperation(QWidget* parent)
{
    if (!pdfOutput().path.isEmpty())
        return runToPdf(pdfOutput().path, pdfOutput().pageSize, pdfOutput().orientation);
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(printer);
}

bool PrintOperation::runToPdf(const QString& path, QPageSize pageSize, QPageLayout::Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(pageSize);
    printer.setPageOrientation(orientation);
    return print(printer);
}

bool PrintOperation::print(QPrinter& printer)
{
    printer_ = &printer;
    // Set before the view is asked for its pages, so it can already use current() and the page
    // bounds to work them out. An operation started from within another puts the outer one back
    // when it ends.
    previous_ = running;
    running = this;
    // Runs on each return below, so neither pointer outlives the local printer.
    const auto restore = qScopeGuard([this] {
        running = previous_;
        printer_ = nullptr;
    });
    int first = 1;
    int count = 0;
    if (!view_.knowsPageRange(first, count) || count <= 0) {
        LOG_WARN("nothing to print: the view has no pages");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        LOG_ERROR("the printer cannot be opened");
        return false;
    }
    for (int page = first; page < first + count; ++page) {
        // begin() has already opened the first page, so only later pages need newPage().
        if (page > first && !printer.newPage()) {
            LOG_ERROR("the printer refused a new page");
            return false;
        }
        const QRectF rect = view_.rectForPage(page);
        painter.save();
        view_.drawRect(painter, rect);
        painter.restore();
    }
    return painter.end();
}

QRectF PrintOperation::imageablePageBounds() const
{
    if (!printer_)
        return {};
    const QRectF paper = printer_->paperRect(QPrinter::Point);
    const QRectF area = printer_->pageRect(QPrinter::Point);
    // Turns y upwards: with paper 842 high and an area from 36 to 806 down, y is 842 - 806 = 36.
    return { area.left(), paper.height() - area.bottom(), area.width(), area.height() };
}

double PrintOperation::toDevice(double points) const
{
    return printer_ ? points * printer_->resolution() / 72.0 : points;
}

QPointF PrintOperation::toDevice(const QPointF& p) const
{
    if (!printer_)
        return p;
    // The painter's origin is the printable area's top-left corner. A
    // flipped view's y runs down from the top of the imageable bounds.
    const double paperHeight = printer_->paperRect(QPrinter::Point).height();
    const QRectF area = printer_->pageRect(QPrinter::Point);
    // With that same area, an unflipped y of 806 gives 842 - 806 - 36 = 0, the top of the
    // printable area.
    const double fromTop
        = view_.isFlipped() ? p.y() - (paperHeight - area.bottom()) : paperHeight - p.y() - area.top();
    return { toDevice(p.x() - area.left()), toDevice(fromTop) };
}

QRectF PrintOperation::toDevice(const QRectF& r) const
{
    const QPointF a = toDevice(r.topLeft());
    const QPointF b = toDevice(r.bottomRight());
    // An unflipped view turns y over, so the corners swap vertically and the height would be
    // negative.
    return QRectF(a, b).normalized();
}

} // namespace platform
