#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

class QPaintDevice;

namespace toolkit {

// The reading theme a part of a window follows. Day is how every screen is
// designed; Night gives the side panels the dark look of the night page.
enum class Theme { Day, Night };

// The night counterpart of a colour the panels use in day terms (the night
// page's background for white, light text for dark text, and so on); any
// other colour, and any colour that is not opaque, is its own counterpart.
QColor nightColor(const QColor& day);
// The day colour whose night counterpart this is; the colour itself when it
// is no such counterpart.
QColor dayColor(const QColor& night);

// Makes the widgets under a root follow one theme. Screens keep giving their
// colours in day terms; in Night every colour of their palettes and every
// layer colour they paint is drawn as its night counterpart, also for
// widgets added or given new colours later. Day gives back the colours as
// the screens set them.
class ThemeScope : public QObject {
    Q_OBJECT
public:
    // The scope lives as long as the root.
    explicit ThemeScope(QWidget* root);
    ~ThemeScope() override;

    Theme theme() const { return theme_; }
    void setTheme(Theme theme);
    QWidget* root() const { return root_; }

    // The scope a widget lies in (its own or the nearest over it); none
    // when it lies in none or under a widget that keeps its day colours.
    static ThemeScope* of(const QWidget* widget);
    // Keeps a widget and those under it in their day colours in every theme:
    // a dark veil with white text over a picture reads the same at night.
    static void keepDayColors(QWidget* widget);
    // The theme a widget is drawn in: Day outside every scope.
    static Theme themeOf(const QWidget* widget);
    // The colour as painted on the device: a colour given in day terms is
    // its night counterpart on a widget in a Night scope.
    static QColor resolve(const QColor& color, const QPaintDevice* device);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* widget);
    void apply(QWidget* widget);
    void applyTree(QWidget* widget);
    void restoreTree(QWidget* widget);

    QPointer<QWidget> root_;
    Theme theme_ = Theme::Day;
    bool applying_ = false;
    bool rootHadPalette_ = false;
    QPalette rootPalette_;
};

} // namespace toolkit
