/*
 * Takes file drops in steps that the Qt drag events drive. Entering checks the files and sets
 * receivingDrag_, moving reads that flag, and leaving or dropping clears it. The drop checks the
 * files again and hands them to the delegate. The flag also decides the fade and the frame, so
 * change it through setReceivingDrag, which keeps them in step.
 */
#include "toolkit/views/DragAndDropView.h"

#include "toolkit/palette/ColorPalette.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>

namespace toolkit {

DragAndDropView::DragAndDropView(QWidget* parent)
    : ColorView(parent)
{
    setAcceptDrops(true);
}

// This hides QWidget's own setDisabled, so Qt's enabled state does not change.
void DragAndDropView::setDisabled(bool disabled)
{
    disabled_ = disabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, disabled);
}

QList<QUrl> DragAndDropView::readableURLs(const QMimeData* data)
{
    QList<QUrl> urls;
    if (!data || !data->hasUrls())
        return urls;
    static const QMimeDatabase database;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // Directories fail here too: a folder, a web link and one EPUB give a list of one.
        if (!info.isFile())
            continue;
        if (database.mimeTypeForFile(info).inherits(QString::fromLatin1(acceptedMimeType)))
            urls.append(url);
    }
    return urls;
}

void DragAndDropView::setAlphaValue(double alpha)
{
    alpha_ = alpha;
    if (alpha >= 1.0) {
        // Setting no effect makes Qt delete the old one, so the opaque view paints directly.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

bool DragAndDropView::draggingEntered(const QMimeData* data)
{
    setReceivingDrag(!readableURLs(data).isEmpty());
    return receivingDrag_;
}

void DragAndDropView::draggingExited()
{
    setReceivingDrag(false);
}

void DragAndDropView::setReceivingDrag(bool receiving)
{
    // While a drag is over the view it is drawn faded with a frame.
    receivingDrag_ = receiving;
    setAlphaValue(receiving ? highlightAlpha : 1.0);
    update();
}

bool DragAndDropView::prepareForDragOperation(const QMimeData* data) const
{
    return !readableURLs(data).isEmpty();
}

bool DragAndDropView::performDragOperation(const QMimeData* data)
{
    // The highlight goes before the delegate runs and also when the drop then fails.
    setReceivingDrag(false);
    const QList<QUrl> urls = readableURLs(data);
    if (urls.isEmpty())
        return false;
    auto d = delegate.lock();
    if (!d)
        return false;
    d->filesDropped(urls);
    return true;
}

void DragAndDropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (draggingEntered(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragAndDropView::dragMoveEvent(QDragMoveEvent* event)
{
    // Relies on the answer from the enter event, so the files are not looked up again at each
    // move.
    if (receivingDrag_) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragAndDropView::dragLeaveEvent(QDragLeaveEvent*)
{
    draggingExited();
}

void DragAndDropView::dropEvent(QDropEvent* event)
{
    if (prepareForDragOperation(event->mimeData()) && performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragAndDropView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColor());
    if (!receivingDrag_)
        return;
    QPen pen(cloud6Color(), highlightLineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the view's edge, so about 5 of its 10 units fall inside and show.
    painter.drawRect(QRectF(rect()));
}

} // namespace toolkit
