/*
 * Draws one tag chip as three nested widgets: an outer view whose margin shows as the focus ring,
 * a coloured box inside it and a centred label. configure loads a data source item into the chip
 * and can run repeatedly on the same chip, while a focus change repaints only the outer view
 * through paintFocus. The widgets are placed in resizeEvent, not by a layout.
 */
#include "feedback/TagCollectionViewItem.h"

#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"

#include <QLabel>

#include <cmath>

namespace feedback {

TagCollectionViewItem::TagCollectionViewItem(QWidget* parent)
    : toolkit::KRCollectionViewItem(parent)
{
    toolkit::setReuseIdentifier(this, QString::fromLatin1(identifier));
    focusView = new toolkit::ColorView(this);
    innerView = new toolkit::ColorView(focusView);
    tagNameLabel = new QLabel(innerView);
    tagNameLabel->setAlignment(Qt::AlignCenter);
    // The font the chip's width is measured in (a pixel size).
    tagNameLabel->setFont(toolkit::systemFont(13));
    // Mouse events pass through the nested widgets, so a click on them reaches the item itself.
    tagNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    innerView->setAttribute(Qt::WA_TransparentForMouseEvents);
    focusView->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintFocus();
    configure(KRTagCollectionDataSourceItem(std::make_shared<Tag>(std::nullopt), nullptr, {}, {}));
}

QString TagCollectionViewItem::name() const
{
    return tagNameLabel ? tagNameLabel->text() : QString();
}

QColor TagCollectionViewItem::boxColor() const
{
    return innerView ? innerView->backgroundColor() : QColor();
}

void TagCollectionViewItem::setFocusRing(bool on)
{
    // The base call comes first because paintFocus reads focusRing().
    toolkit::KRCollectionViewItem::setFocusRing(on);
    paintFocus();
}

void TagCollectionViewItem::paintFocus()
{
    if (!focusView)
        return;
    const QColor color = focusRing() ? focusRingColor : QColor("#F6F6F6");
    focusView->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    focusView->setBackgroundColor(color);
    focusView->update();
}

void TagCollectionViewItem::configure(const KRTagCollectionDataSourceItem& item)
{
    // The ring colour has to be in place before setFocusRing, which paints with it. Without
    // appConfig the chip keeps the colour it had.
    if (item.appConfig)
        focusRingColor = item.appConfig->themeColorA(5);
    setFocusRing(item.hasFocusRing);
    selected_ = item.tag && item.tag->selected;
    keyDelegate = item.keyDelegate;
    context = item.context;
    tagNameLabel->setText(item.tag && item.tag->name ? *item.tag->name : QString());
    // A selected chip without appConfig stays white, yet its accessible description still says
    // selected.
    const QColor fill = selected_ && item.appConfig ? item.appConfig->themeColorA(1) : QColor("#FFFFFF");
    innerView->setBackgroundColor(fill);
    const QColor text = nameColor(fill);
    innerView->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid #DADADA; border-radius: 4px;").arg(fill.name()));
    tagNameLabel->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border: none;").arg(fill.name(), text.name()));
    setAccessibleName(name());
    setAccessibleDescription(selected_ ? QStringLiteral("selected") : QString());
}

QColor TagCollectionViewItem::nameColor(const QColor& box)
{
    // The selection changes the box's colour; the name keeps its dark text
    // where that reads on the box (a light highlight), else turns white.
    const QColor dark("#1C1C1C");
    const QColor white("#FFFFFF");
    const auto luminance = [](const QColor& c) {
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double ground = luminance(box);
    // Both values are contrast ratios, and the larger wins. A white box gives about 17 for dark
    // against 1 for white; the mid-grey #808080 gives about 4.3 against 3.9, so it still gets dark
    // text.
    const double onDark = (ground + 0.05) / (luminance(dark) + 0.05);
    const double onWhite = (luminance(white) + 0.05) / (ground + 0.05);
    return onDark >= onWhite ? dark : white;
}

void TagCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    toolkit::KRCollectionViewItem::resizeEvent(event);
    focusView->setGeometry(rect());
    // The 2-pixel inset leaves the focus view visible as the ring, and the label's 1 pixel clears
    // the box's border. An 80 by 28 chip gets a 76 by 24 box and a 74 by 22 label. The box is
    // sized first because the label reads its rect.
    innerView->setGeometry(rect().adjusted(2, 2, -2, -2));
    tagNameLabel->setGeometry(innerView->rect().adjusted(1, 1, -1, -1));
}

void TagCollectionViewItem::paintEvent(QPaintEvent*)
{
    // The focus view draws the ring.
}

} // namespace feedback
