/*
 * Turns left-button input on an image into either a click or a drag. Presses and releases go to
 * clicks_, which calls back for single and double clicks, while a move past the drag distance
 * starts a QDrag with lazily encoded TIFF data. The flags pressed_ and dragging_ decide which of
 * the two a gesture becomes. The delegate is asked for each protocol by dynamic_cast at the time
 * of use, and a deleted one reads as null through QPointer.
 */
#include "toolkit/images/DragSourceImageView.h"

#include "toolkit/views/Protocols.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QImageWriter>
#include <QMouseEvent>

namespace toolkit {

QStringList TiffImageMimeData::formats() const
{
    return { QString::fromLatin1(tiffType) };
}

bool TiffImageMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == QLatin1String(tiffType);
}

QVariant TiffImageMimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != QLatin1String(tiffType) || image_.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // A failed write answers an invalid QVariant, so partly written bytes are not handed out.
    if (!writer.write(image_))
        return {};
    return bytes;
}

DragSourceImageView::DragSourceImageView(QWidget* parent)
    : ColorImageView(parent)
    , clicks_(
          this, SingleClickRule::FirstClickOnly, [] { return singleClickDelay; }, [this] { takeAction(); },
          [this] {
              auto* d = dynamic_cast<MouseClickProtocol*>(delegate_.data());
              if (d && d->respondsTo(MouseClickProtocol::Selector::DoubleClick))
                  d->onDoubleClick(this, context);
          })
{
}

void DragSourceImageView::setDragImageDelegate(QObject* delegate)
{
    delegate_ = delegate;
}

bool DragSourceImageView::canStartDrag() const
{
    auto* d = dynamic_cast<DragImageProtocol*>(delegate_.data());
    return d && d->canCopyImage();
}

QMimeData* DragSourceImageView::makeDragData() const
{
    return new TiffImageMimeData(image());
}

void DragSourceImageView::takeAction()
{
    auto* d = dynamic_cast<MouseClickProtocol*>(delegate_.data());
    if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
        d->onSingleClick(this, context);
}

void DragSourceImageView::mousePressEvent(QMouseEvent* event)
{
    dragging_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressPosition_ = event->position().toPoint();
    clicks_.handle(event);
}

void DragSourceImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click as this event instead of a press, so without
    // forwarding clicks_ would miss it.
    mousePressEvent(event);
}

void DragSourceImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // After a drag the release is withheld, so that dragging the image does not also count as a
    // click.
    if (!dragging_)
        clicks_.handle(event);
}

void DragSourceImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || dragging_ || !canStartDrag())
        return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragData());
    if (!image().isNull())
        drag->setPixmap(
            QPixmap::fromImage(image().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // exec blocks until the drop or cancel. Its result is ignored, so the view keeps its image
    // even after a move.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // The drag usually swallows the button release, so the press is ended here; dragging_ stays
    // set until the next press.
    pressed_ = false;
}

} // namespace toolkit
