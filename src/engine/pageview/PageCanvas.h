#pragma once

// The widget that shows the page view's pages: the page's accessible document
// element. It paints what its owner lays out and hands mouse, wheel and key
// input back to it; screen readers read the text its owner says is shown.

#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

namespace engine {

class ShownText;

class PageCanvas : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPainter&)> paint;
        std::function<void(QMouseEvent*)> press;
        std::function<void(QMouseEvent*)> move;
        std::function<void(QMouseEvent*)> release;
        std::function<void(QMouseEvent*)> doubleClick;
        std::function<void(QWheelEvent*)> wheel;
        std::function<void(QKeyEvent*)> key;
        std::function<void()> resized;
        // A finished swipe: its angle in degrees (0 right, 90 up, 180 left, 270 down).
        std::function<void(double)> swiped;
    };

    explicit PageCanvas(QWidget* parent = nullptr);
    ~PageCanvas() override;
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // What the page shows, for screen readers.
    void setShownText(std::unique_ptr<ShownText> text);
    ShownText* shownText() const { return shownText_.get(); }
    // Tells screen readers when the shown text is another (a page turn, a
    // relayout): the caret goes to its start.
    void noteShownText();
    // The screen reader's caret in the shown text.
    int caret() const { return caret_; }
    void setCaret(int offset);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Handlers handlers_;
    std::unique_ptr<ShownText> shownText_;
    QString shownKey_;
    QString shownTextNoted_;
    int caret_ = 0;
};

} // namespace engine
