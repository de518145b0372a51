#pragma once

// Two small arrow buttons that move a value one step up or down. A click
// sets the value to +1 (up) or -1 (down) and then sends stepped(); the
// owner reads the value and sets it back to 0, so a click in either
// direction is reported from the value 0.

#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace reader::printing {

class PageStepper : public QWidget {
    Q_OBJECT
public:
    explicit PageStepper(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value) { value_ = value; }

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void stepped();

private:
    void step(int direction);

    QPointer<QToolButton> up_;
    QPointer<QToolButton> down_;
    int value_ = 0;
};

} // namespace reader::printing
