#pragma once

#include "toolkit/palette/ColorRole.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

namespace toolkit {

// The colour of a role in a reading mode. Day, Sepia and Cyan give the
// palette's day entries (the page excepted), Night the dark variant of the
// role's named colour.
QColor themeColor(ColorRole role, Theme theme);
// The colour of a role as a widget is drawn now (Day outside every scope).
QColor themeColor(ColorRole role, const QWidget* widget);
// The name a style sheet template uses for a role, in braces: "{Text}".
QString roleName(ColorRole role);
// A style sheet template with each "{Role}" replaced by the role's colour.
QString themedStyleSheet(const QString& sheet, Theme theme);

// Colours that follow the theme: each binding is applied at once and again
// whenever the theme the widget is drawn in changes (its scope switches, or
// the widget is shown in or moved to another place).
// The widget's palette part (every colour group) takes the role's colour.
void setRoleColor(QWidget* widget, QPalette::ColorRole part, ColorRole role);
// Text (WindowText, Text and ButtonText) of a role.
void setTextRole(QWidget* widget, ColorRole role);
// Ground (Window, Base and Button) of a role.
void setGroundRole(QWidget* widget, ColorRole role);
// The ground a widget fills itself with (its palette's Window) of a role,
// with the screen's own day colour.
void setWindowGround(QWidget* widget, ColorRole role, const QColor& day);
// A fixed colour for a palette part: any role the part had goes.
void setFixedColor(QWidget* widget, QPalette::ColorRole part, const QColor& color);
// The text colour a text's attributes give, for the palette parts named:
// its role when it has one, else its fixed colour; nothing when it has none.
void applyForeground(QWidget* widget, const std::optional<QColor>& color,
    const std::optional<ColorRole>& role, std::initializer_list<QPalette::ColorRole> parts);
// A style sheet whose "{Role}" names take the colours of the theme.
void setThemedStyleSheet(QWidget* widget, const QString& sheet);
// A role with a day colour of the screen's own (a brand colour): Day, Sepia
// and Cyan give that colour, Night the role's.
QColor themeColor(ColorRole role, Theme theme, const QColor& day);
// Any other colour a widget holds (a layer, a painted tile): the setter gets
// the role's colour now and at each change of theme.
void onThemeColor(QWidget* widget, ColorRole role, std::function<void(const QColor&)> set);
// The same with the screen's own day colour; a setter given again under the
// same key replaces the earlier one.
void onThemeColor(QWidget* widget, ColorRole role, const QColor& day, std::function<void(const QColor&)> set,
    const QString& key = QString());
// The widget is repainted at each change of theme (for colours it asks for
// with themeColor while it paints).
void repaintOnThemeChange(QWidget* widget);

// Makes the widgets under a root follow one reading mode. The root takes a
// whole palette of the mode, so widgets without colours of their own draw
// in its colours; widgets with role bindings take their roles' colours.
// Colours given by value are drawn as given in every mode.
class ThemeScope : public QObject {
    Q_OBJECT
public:
    // The scope lives as long as the root.
    explicit ThemeScope(QWidget* root);
    ~ThemeScope() override;

    Theme theme() const { return theme_; }
    void setTheme(Theme theme);
    QWidget* root() const { return root_; }

    // The scope a widget lies in (its own or the nearest over it, a popup
    // lent to one included); none when it lies in none or under a widget
    // that keeps its day colours.
    static ThemeScope* of(const QWidget* widget);
    // Keeps a widget and those under it in their day colours in every theme:
    // a dark veil with white text over a picture reads the same at night.
    static void keepDayColors(QWidget* widget);
    // A popover (a window of its own, or one drawn over the window's
    // content) drawn in the theme of the place it opens from.
    static void lend(QWidget* window, const QWidget* place);
    // The theme a widget is drawn in: Day outside every scope.
    static Theme themeOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* widget);
    void refreshTree(QWidget* widget);

    QPointer<QWidget> root_;
    Theme theme_ = Theme::Day;
    bool rootHadPalette_ = false;
    QPalette rootPalette_;
};

} // namespace toolkit
