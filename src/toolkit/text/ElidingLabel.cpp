/*
 * Draws one line of plain text and cuts it with an ellipsis when the contents rectangle, less the
 * margin, is too narrow. The cut text is computed afresh from the present width in
 * displayedText(); isElided() compares it with the whole text, and both painting and the tool tip
 * rest on that answer. event() brings the tool tip up to date on resizes, font changes and paints.
 */
#include "toolkit/text/ElidingLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace toolkit {

ElidingLabel::ElidingLabel(QWidget* parent)
    : ElidingLabel(QString(), parent)
{
}

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // Elision counts characters as shown, so markup must not be interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void ElidingLabel::setElideMode(Qt::TextElideMode mode)
{
    mode_ = mode;
    updateToolTip();
    update();
}

QString ElidingLabel::displayedText() const
{
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().elidedText(text(), mode_, std::max(0, room.width()));
}

bool ElidingLabel::isElided() const
{
    return displayedText() != text();
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    // Room for the ellipsis and a letter or two.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("W…"));
    // A text narrower than "W…" keeps its own smaller hint: with a hint of 12 and a floor of 25
    // the minimum is 12, with a hint of 200 it is 25.
    return { std::min(
                 hint.width(), least + 2 * margin() + contentsMargins().left() + contentsMargins().right()),
        hint.height() };
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
        option.palette, isEnabled(), displayedText(), foregroundRole());
}

bool ElidingLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTipChange:
        // setToolTip() sends this event before it returns, so without the flag the label's own tip
        // would be stored as the owner's.
        if (!settingToolTip_)
            ownToolTip_ = toolTip();
        break;
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
        updateToolTip();
        break;
    default:
        break;
    }
    const bool handled = QLabel::event(event);
    // setText() sends no event of its own: the size hint it changes does.
    if (event->type() == QEvent::Paint)
        updateToolTip();
    return handled;
}

void ElidingLabel::updateToolTip()
{
    // An owner's tip wins even while the text is cut; once the text fits, the tip falls back to
    // the owner's, which may be empty.
    const QString wanted = isElided() && ownToolTip_.isEmpty() ? text() : ownToolTip_;
    if (toolTip() == wanted)
        return;
    settingToolTip_ = true;
    setToolTip(wanted);
    settingToolTip_ = false;
}

} // namespace toolkit
