#pragma once

#include "platform/Window.h"

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace platform {
class ViewController;
}

namespace popups {

// The window of every popup: Escape closes it (after asking its delegate),
// it can paint a background colour or none, it can stand at the status level
// above ordinary windows, it can be dragged by its background, and it keeps
// child windows that close with it.
//
// The content controller's view fills the window. A controller without a
// QObject parent is adopted and lives as long as the window; a controller
// that belongs to someone else keeps its owner, and its view is handed back
// (unparented) when the window goes away.
class EscapableWindow : public platform::Window {
    Q_OBJECT
public:
    static constexpr std::uint16_t VK_Escape = 53;
    // The status-window level; higher levels float above ordinary windows.
    static constexpr int statusLevel = 25;

    explicit EscapableWindow(platform::ViewController* content);
    ~EscapableWindow() override;

    platform::ViewController* popupContentController() const { return popupContent_; }

    // An invalid colour means a clear background.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    int level() const { return level_; }
    void setLevel(int level);

    bool isMovableByWindowBackground() const { return movable_; }
    void setMovableByWindowBackground(bool movable) { movable_ = movable; }

    // A grip in the bottom-right corner to resize a window that the window
    // manager draws no frame for.
    void setSizeGripShown(bool shown);

    void addChildWindow(platform::Window* child);
    void removeChildWindow(platform::Window* child);
    std::vector<platform::Window*> childWindows() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ViewController> popupContent_;
    QColor background_;
    int level_ = 0;
    bool movable_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    std::vector<QPointer<platform::Window>> children_;
    QPointer<QWidget> sizeGrip_;
};

} // namespace popups
