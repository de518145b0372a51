#pragma once

#include "toolkit/images/ImageViews.h"
#include "toolkit/views/ClickTiming.h"

#include <QMimeData>

namespace toolkit {

class DragImageProtocol {
public:
    virtual ~DragImageProtocol() = default;
    // Whether the image may be dragged out.
    virtual bool canCopyImage() = 0;
};

// Drag data holding one image, written as TIFF only when asked for.
class TiffImageMimeData : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* tiffType = "image/tiff";
    explicit TiffImageMimeData(QImage image)
        : image_(std::move(image))
    {
    }
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage image_;
};

// A clickable image that can be dragged out as TIFF. Its delegate answers
// both the drag protocol and the click protocol; the single click waits a
// fixed 0.5 s. A drag starts once the pointer has moved the desktop's drag
// distance with the button down.
class DragSourceImageView : public ColorImageView {
    Q_OBJECT
public:
    static constexpr double singleClickDelay = 0.5;

    explicit DragSourceImageView(QWidget* parent = nullptr);

    // The delegate must answer DragImageProtocol and may answer
    // MouseClickProtocol.
    void setDragImageDelegate(QObject* delegate);
    QObject* dragImageDelegate() const { return delegate_; }
    Context context;

    // Whether a drag may start now: a delegate that allows copying.
    bool canStartDrag() const;
    // The drag data of the view's image.
    QMimeData* makeDragData() const;

    void takeAction();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QObject> delegate_;
    ClickTiming clicks_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace toolkit
