#pragma once

#include "toolkit/buttons/BasicButton.h"

#include <memory>
#include <utility>

namespace engine {
class KRCategory;
}

namespace toolkit {

// A side image with a large text to its right and a small text below; the
// face and image follow the pointer (mouse-over mode pointingHandCursor).
class ImageAndTwoTextButton : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(bool mouseOnButton MEMBER mouseOnButton)
public:
    explicit ImageAndTwoTextButton(QWidget* parent = nullptr);

    QImage sideImage;
    QImage sideOverImage;
    QColor rightTextColor;
    QColor bottomTextColor;
    QColor onColor;
    QString rightText;
    QString bottomText;
    bool mouseOnButton = false;
    QColor myBackgroundColor;
    QColor onBackgroundColor;

    void setup(const QImage& sideImage, const QImage& sideOverImage, const QString& rightText,
        const QString& bottomText, const QColor& rightTextColor, const QColor& bottomTextColor,
        const QColor& onColor, const QColor& backgroundColor, const QColor& onBackgroundColor);

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// A title beside the image with a chosen gap; optionally centred as a group
// and shortened with "..." to fit.
class ButtonWithImageSpace : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(double offset MEMBER offset)
    Q_PROPERTY(bool trailing MEMBER trailing)
    Q_PROPERTY(bool centered MEMBER centered)
    Q_PROPERTY(bool truncateTail MEMBER truncateTail)
public:
    explicit ButtonWithImageSpace(QWidget* parent = nullptr);

    std::optional<TextAttributes> textAttributes;
    double offset = 12;
    bool trailing = true;
    bool centered = false;
    bool truncateTail = false;

    struct Layout {
        QString title;
        QRectF titleRect;
        QPointF imageOrigin;
    };
    // Where title and image go in a rectangle.
    Layout layoutIn(const QRectF& rect) const;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    AttributedString titleWith(const QString& text) const;
};

// Two images side by side whose pair follows the on/off state (the
// library's grid/list switch).
class DoubleImageButton : public BasicButton {
    Q_OBJECT
    Q_PROPERTY(double spacing MEMBER spacing)
public:
    explicit DoubleImageButton(QWidget* parent = nullptr);

    QImage onLeftImage;
    QImage offLeftImage;
    QImage onRightImage;
    QImage offRightImage;
    double spacing = 0;
    QSizeF leftImageSize;
    QSizeF rightImageSize;

    void setup(const QImage& onLeftImage, const QImage& offLeftImage, const QImage& onRightImage,
        const QImage& offRightImage, const QSizeF& leftImageSize, const QSizeF& rightImageSize,
        double spacing);

    // The images drawn now and their rectangles.
    std::pair<QImage, QImage> currentImages() const;
    std::pair<QRectF, QRectF> imageRects() const;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// A top text on at most two lines and a bottom text, on a coloured face.
class TopBottomTextButton : public BasicButton {
    Q_OBJECT
public:
    // The bottom text's distance from the top.
    static constexpr double bottomTextY = 81;

    explicit TopBottomTextButton(QWidget* parent = nullptr);

    QColor mouseOverBackgroundColor;
    QString topText;
    QString bottomText;

    void setup(const QColor& backgroundColor, const QColor& mouseOverBackgroundColor, const QString& topText,
        const QString& bottomText);
    // The two lines of the top text in a rectangle.
    std::pair<QString, QString> splitTopText(const QRectF& rect) const;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;
};

// The library's collection filter button.
class CollectionButton : public TopBottomTextButton {
    Q_OBJECT
public:
    using TopBottomTextButton::TopBottomTextButton;
    std::shared_ptr<engine::KRCategory> category;
};

} // namespace toolkit
