/*
 * Stacks two 16 by 11 arrow buttons into a fixed 16 by 22 column and turns each click into a
 * signed direction. The direction is stored before the signal goes out, so a slot that reads
 * value() sees the current click.
 */
#include "reader/printing/PageStepper.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace reader::printing {

PageStepper::PageStepper(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : { up_.data(), down_.data() }) {
        button->setFixedSize(16, 11);
        // Without a focus policy a click doesn't take the focus from the text field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        column->addWidget(button);
    }
    setFixedSize(16, 22);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void PageStepper::step(int direction)
{
    value_ = direction;
    emit stepped();
}

} // namespace reader::printing
