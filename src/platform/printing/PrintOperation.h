#pragma once

// Prints a PrintableView on a QPrinter: the desktop's print dialog first
// (unless a PDF file is set for tests), then pages first…first+count−1, one
// printer page each. While it runs, current() is the operation, whose
// imageablePageBounds() are the paper's printable area in points, y upwards
// from the paper's bottom-left corner. Main thread.

#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace platform {

class PrintableView;

class PrintOperation {
public:
    explicit PrintOperation(PrintableView& view);
    ~PrintOperation();

    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    // The operation that is drawing now, or null.
    static PrintOperation* current();

    // Tests: every later operation prints to this PDF file without a dialog
    // ("" to show the dialog again), on this page size and orientation.
    static void setPdfOutputForTesting(const QString& path, QPageSize pageSize = QPageSize(QPageSize::A4),
        QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // Shows the print dialog (parent for its placement) and prints. False
    // when cancelled or when nothing could be printed.
    bool runOperation(QWidget* parent = nullptr);
    // Prints to a PDF file without a dialog.
    bool runToPdf(const QString& path, QPageSize pageSize = QPageSize(QPageSize::A4),
        QPageLayout::Orientation orientation = QPageLayout::Portrait);

    QRectF imageablePageBounds() const;
    // A rectangle of the view's coordinates (flipped or not) on the printer
    // page, in device units.
    QRectF toDevice(const QRectF& viewRect) const;
    QPointF toDevice(const QPointF& viewPoint) const;
    // A length in points in device units.
    double toDevice(double points) const;

private:
    bool print(QPrinter& printer);

    PrintableView& view_;
    QPrinter* printer_ = nullptr;
    PrintOperation* previous_ = nullptr;
};

} // namespace platform
