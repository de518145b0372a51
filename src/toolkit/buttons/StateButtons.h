#pragma once

#include "toolkit/buttons/BasicButton.h"

namespace toolkit {

// A face with a centred title; while on, an outer ring of onColor.
class TextStateButton : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(QColor onColor MEMBER onColor)
    Q_PROPERTY(QColor textColor MEMBER textColor)
    Q_PROPERTY(QColor buttonColor MEMBER buttonColor)
public:
    explicit TextStateButton(QWidget* parent = nullptr);
    QColor onColor;
    QColor textColor;
    QColor buttonColor;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// A face with the image at 70 % of its fitted size; while on, an outer ring.
class ImageOnlyStateButton : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(QColor onColor MEMBER onColor)
    Q_PROPERTY(QColor buttonColor MEMBER buttonColor)
public:
    explicit ImageOnlyStateButton(QWidget* parent = nullptr);
    QColor onColor;
    QColor buttonColor;

    // Where the image is drawn in a rectangle.
    QRectF imageRect(const QRectF& rect) const;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// Image and title centred together on a face of onColor (on) or buttonColor
// (off), with the selected or unselected image. Draws nothing without both
// images and a title.
class ImageTextStateButton : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(QColor onColor MEMBER onColor)
    Q_PROPERTY(QColor textColor MEMBER textColor)
    Q_PROPERTY(QColor buttonColor MEMBER buttonColor)
public:
    static constexpr double imageTitleGap = 12;

    explicit ImageTextStateButton(QWidget* parent = nullptr);
    QColor onColor;
    QColor textColor;
    QColor buttonColor;
    QImage selectedImage;
    QImage unselectedImage;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// A light title on a dark translucent face.
class TransparentButton : public BasicButton {
    Q_OBJECT
public:
    // The face (blackAlpha70Color) is set before the first paint; without a
    // layer the button fills it itself.
    explicit TransparentButton(QWidget* parent = nullptr);

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// Draws a state button's outer ring (when on) and inner face.
void drawStateFace(
    QPainter& painter, const QRectF& rect, bool on, const QColor& onColor, const QColor& faceColor);
// Draws a title centred in a rectangle.
void drawCentredTitle(
    QPainter& painter, const QRectF& rect, const QString& title, const QFont& font, const QColor& color);

} // namespace toolkit
