#pragma once

#include "toolkit/views/ColorView.h"
#include "toolkit/views/WeakRef.h"

#include <QList>
#include <QUrl>

class QMimeData;

namespace toolkit {

class DragAndDropViewProtocol {
public:
    virtual ~DragAndDropViewProtocol() = default;
    // The dropped files, a non-empty list in the order of the drag.
    virtual void filesDropped(const QList<QUrl>& urls) = 0;
};

// The library's file drop target: accepts local files whose contents are
// EPUB containers and highlights itself while such a drag is over it.
class DragAndDropView : public ColorView {
    Q_OBJECT
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled)
    Q_PROPERTY(bool isReceivingDrag READ isReceivingDrag)
    Q_PROPERTY(double alphaValue READ alphaValue)
public:
    // The content type the drop accepts.
    static constexpr const char* acceptedContentType = "org.idpf.epub-container";
    static constexpr const char* acceptedMimeType = "application/epub+zip";
    static constexpr double highlightLineWidth = 10;
    static constexpr double highlightAlpha = 0.3;

    explicit DragAndDropView(QWidget* parent = nullptr);

    WeakRef<DragAndDropViewProtocol> delegate;

    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled);
    bool isReceivingDrag() const { return receivingDrag_; }
    double alphaValue() const { return alpha_; }

    // The readable file URLs of a drag: local EPUB files, in order.
    static QList<QUrl> readableURLs(const QMimeData* data);

    // The drop steps (the Qt drag events call them).
    bool draggingEntered(const QMimeData* data);
    void draggingExited();
    bool prepareForDragOperation(const QMimeData* data) const;
    // Answers whether the drop was performed; a drop with no delegate is not.
    bool performDragOperation(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setAlphaValue(double alpha);
    void setReceivingDrag(bool receiving);

    bool disabled_ = false;
    bool receivingDrag_ = false;
    double alpha_ = 1.0;
};

} // namespace toolkit
