#pragma once

#include "toolkit/palette/ColorRole.h"

#include <optional>

#include <QColor>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QToolButton>

namespace flashcards {

// The face of a deck tile or a card: reports left clicks, the keys that
// activate it, the pointer entering and leaving, and the keyboard focus.
class CardFace : public QFrame {
    Q_OBJECT
public:
    // activationKeys: Space alone for a card; Space and Return for a tile.
    explicit CardFace(QWidget* parent = nullptr, QList<int> activationKeys = { Qt::Key_Space });

    // Draws the face as a rounded tile of a fill and a one-pixel border,
    // given in day terms: a Night panel draws their night counterparts.
    void setTileColors(const QColor& fill, const QColor& border, double cornerRadius);
    // The tile's fill and border by role: they follow the reading theme.
    void setTileColorRoles(toolkit::ColorRole fill, toolkit::ColorRole border, double cornerRadius);

signals:
    void clicked();
    void activated();
    void hoverChanged(bool inside);
    void focusChanged(bool focused);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> activationKeys_;
    QColor fill_;
    QColor border_;
    std::optional<toolkit::ColorRole> fillRole_;
    std::optional<toolkit::ColorRole> borderRole_;
    double cornerRadius_ = 0;
};

// Gives a label's or a field's text a colour in day terms through its
// palette, so that a Night panel draws the night counterpart.
void setTextColor(QWidget* widget, const QColor& color);
// The same by role: the text follows the reading theme.
void setTextColor(QWidget* widget, toolkit::ColorRole role);

// A small borderless button for an icon, 26 × 26 with an 18-point icon; its
// tool tip is also its accessible name.
QToolButton* iconButton(
    QWidget* parent, const char* name, const QString& text, Qt::FocusPolicy focus = Qt::TabFocus);

// How long the hover shadow takes to grow or shrink.
constexpr double shadowAnimationDuration = 0.3;

// Moves a face's drop shadow radius to a value over the duration on the
// main clock; a later call takes over from where the shadow is.
void animateShadowRadius(QWidget* face, double to, double seconds = shadowAnimationDuration);

// The tile behind a card's or a deck's body. A body at rest has a thin
// shadow, drawn here once per paint; the blur effect, which blurs the whole
// body again on every paint (each scroll step), runs only while the body is
// lifted (its radius above the resting one).
class ShadowTile : public QWidget {
public:
    static constexpr double restingRadius = 2;

    // cornerRadius: the body's own rounded corners.
    explicit ShadowTile(double cornerRadius, QWidget* parent = nullptr);

    // Gives the body its drop shadow at the resting radius.
    void setBody(QWidget* body);
    QGraphicsDropShadowEffect* shadow() const { return shadow_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    QPointer<QWidget> body_;
    QPointer<QGraphicsDropShadowEffect> shadow_;
};

// An image of the asset catalogue as an icon.
QIcon assetIcon(const QString& name);

} // namespace flashcards
