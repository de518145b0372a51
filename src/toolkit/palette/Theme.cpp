/*
 * Turns colour roles into colours for the current reading mode and keeps widgets in step when the
 * mode changes. The free functions store a widget's wishes in a ThemeBinding, a child object that
 * applies them at once, using the theme found by walking up from the widget to a ThemeScope. When
 * a scope switches, the root's palette changes first, then the bindings below it and in popups
 * lent to it are applied again, style sheets before palettes. Bindings also watch their own
 * widget, so one that is shown or moved elsewhere catches up by itself.
 */
#include "toolkit/palette/Theme.h"

#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMap>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <array>
#include <vector>

namespace toolkit {

namespace {

struct RoleEntry {
    ColorRole role;
    const char* name;
    // Held as a function and called at each lookup, so building the table at program start runs no
    // palette code.
    QColor (*day)();
    // The named colour whose dark variant the role takes at night.
    const char* asset;
};

QColor white()
{
    return neutral2GColor();
}

QColor errorRed()
{
    return QColor(0xFF, 0x00, 0x00);
}

QColor panelSelection()
{
    return lightBlueHighlightColor();
}

// The rows must stand in the order of the ColorRole values, because entryOf indexes by the enum's
// number: ColorRole::Link is 14 and has to be the fifteenth row. A new role needs its row in the
// matching position and a larger array size.
const std::array<RoleEntry, 17> roleTable { {
    { ColorRole::StrongText, "StrongText", blackOrWhiteColor, "ReadingStrongText" },
    { ColorRole::Text, "Text", cloud10Color, "ReadingText" },
    { ColorRole::DarkText, "DarkText", cloud9Color, "ReadingDarkText" },
    { ColorRole::PanelText, "PanelText", cloud8Color, "ReadingPanelText" },
    { ColorRole::SecondaryText, "SecondaryText", cloud6Color, "ReadingSecondaryText" },
    { ColorRole::IconTint, "IconTint", figureViewerIconColor, "ReadingIconTint" },
    { ColorRole::Ground, "Ground", white, "ReadingGround" },
    { ColorRole::RaisedGround, "RaisedGround", cloud1Color, "ReadingRaisedGround" },
    { ColorRole::SunkenGround, "SunkenGround", cloud2Color, "ReadingSunkenGround" },
    { ColorRole::BandGround, "BandGround", cloud3Color, "ReadingBandGround" },
    { ColorRole::HoverGround, "HoverGround", contentMatchHoverColor, "ReadingHoverGround" },
    { ColorRole::SelectionGround, "SelectionGround", panelSelection, "ReadingSelectionGround" },
    { ColorRole::Separator, "Separator", cloud4Color, "ReadingSeparator" },
    { ColorRole::Border, "Border", midGreyBorderColor, "ReadingBorder" },
    { ColorRole::Link, "Link", defaultColor6A, "ReadingLink" },
    { ColorRole::Page, "Page", dayPageColor, "ReadingPage" },
    { ColorRole::ErrorText, "ErrorText", errorRed, "ReadingErrorText" },
} };

const RoleEntry& entryOf(ColorRole role)
{
    return roleTable[static_cast<size_t>(role)];
}

const char* const scopeProperty = "rdThemeScope";
const char* const dayProperty = "rdThemeKeepsDay";
const char* const placeProperty = "rdThemePlace";
// PlaceLink and ThemeBinding declare no Q_OBJECT, so findChild cannot tell them by class from
// other QObject children of a widget. Their object names do that instead (placeProperty is also
// PlaceLink's), and no unrelated child object may carry them.
const char* const bindingName = "rdThemeBinding";

bool keepsDay(const QWidget* widget)
{
    return widget->property(dayProperty).toBool();
}

// setColor without a colour group writes the active, inactive and disabled groups alike. Parts not
// listed here, such as Highlight, keep what the given palette had.
QPalette modePalette(QPalette palette, Theme theme)
{
    for (const auto part : { QPalette::Window, QPalette::Base, QPalette::Button })
        palette.setColor(part, themeColor(ColorRole::Ground, theme));
    palette.setColor(QPalette::AlternateBase, themeColor(ColorRole::RaisedGround, theme));
    for (const auto part :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
        palette.setColor(part, themeColor(ColorRole::StrongText, theme));
    palette.setColor(QPalette::PlaceholderText, themeColor(ColorRole::SecondaryText, theme));
    palette.setColor(QPalette::Mid, themeColor(ColorRole::Separator, theme));
    palette.setColor(QPalette::Midlight, themeColor(ColorRole::BandGround, theme));
    palette.setColor(QPalette::Light, themeColor(ColorRole::HoverGround, theme));
    palette.setColor(QPalette::Dark, themeColor(ColorRole::Border, theme));
    palette.setColor(QPalette::Link, themeColor(ColorRole::Link, theme));
    return palette;
}

// The place a popup window is drawn in the theme of.
class PlaceLink : public QObject {
public:
    explicit PlaceLink(QWidget* window)
        : QObject(window)
    {
        setObjectName(QString::fromLatin1(placeProperty));
    }
    // A guarded pointer: once the place is deleted, the walk in ThemeScope::of ends here and the
    // window counts as Day.
    QPointer<QWidget> place;

    // A lent window takes the whole palette of its place's mode, as the
    // scope's root does, so that views without colours of their own draw
    // in it; its own palette comes back in the day modes.
    void applyMode(QWidget* window, Theme theme)
    {
        const bool night = theme == Theme::Night;
        // The palette changes just on a step into or out of Night. Sepia to Cyan leaves it alone,
        // and a second call in Night must not save the night palette over the window's own.
        if (night == dark_)
            return;
        if (night) {
            hadPalette_ = window->testAttribute(Qt::WA_SetPalette);
            saved_ = window->palette();
            window->setPalette(modePalette(window->palette(), theme));
        } else {
            // Setting an empty QPalette takes the explicit palette off, so a window that had none
            // goes back to inheriting.
            window->setPalette(hadPalette_ ? saved_ : QPalette());
        }
        dark_ = night;
    }

private:
    bool dark_ = false;
    bool hadPalette_ = false;
    QPalette saved_;
};

// The colour bindings of one widget, kept as a child object of it. It
// watches the widget and applies the bindings again when the theme the
// widget is drawn in is no longer the one last applied.
class ThemeBinding : public QObject {
public:
    explicit ThemeBinding(QWidget* widget)
        : QObject(widget)
        , widget_(widget)
    {
        setObjectName(QString::fromLatin1(bindingName));
        widget->installEventFilter(this);
    }

    static ThemeBinding* of(QWidget* widget)
    {
        if (auto* found
            = widget->findChild<ThemeBinding*>(QString::fromLatin1(bindingName), Qt::FindDirectChildrenOnly))
            return found;
        return new ThemeBinding(widget);
    }

    void setPart(QPalette::ColorRole part, ColorRole role)
    {
        parts_[part] = role;
        applyParts(ThemeScope::themeOf(widget_));
    }

    void setSheet(const QString& sheet)
    {
        sheet_ = sheet;
        hasSheet_ = true;
        const QString themed = themedStyleSheet(sheet_, ThemeScope::themeOf(widget_));
        // With the same text nothing is polished again and the palettes below stay in place, so
        // the pass over the other bindings can be skipped.
        if (widget_->styleSheet() == themed)
            return;
        widget_->setStyleSheet(themed);
        // A new sheet polishes the views under it again, which drops their
        // palettes: they take their roles again.
        for (ThemeBinding* binding : widget_->findChildren<ThemeBinding*>(QString::fromLatin1(bindingName)))
            if (binding != this)
                binding->applyParts(ThemeScope::themeOf(binding->widget_));
    }

    void addSetter(
        ColorRole role, const QColor& day, std::function<void(const QColor&)> set, const QString& key)
    {
        set(themeColor(role, ThemeScope::themeOf(widget_), day));
        // A keyed setter is replaced in its slot, so repeated calls leave one entry. Setters
        // without a key add up, one for each call.
        if (!key.isEmpty()) {
            for (Setter& setter : setters_) {
                if (setter.key == key) {
                    setter = { role, day, std::move(set), key };
                    return;
                }
            }
        }
        setters_.push_back({ role, day, std::move(set), key });
    }

    void clearPart(QPalette::ColorRole part) { parts_.remove(part); }

    void setRepaints() { repaints_ = true; }

    // Whether the theme the widget is drawn in is not the one last applied.
    bool stale() const { return !applied_ || ThemeScope::themeOf(widget_) != theme_; }

    // Style sheets first: a sheet set on a view polishes the views under it
    // again, so their palettes are given after every sheet of a tree.
    void refreshSheet()
    {
        if (!hasSheet_)
            return;
        const QString sheet = themedStyleSheet(sheet_, ThemeScope::themeOf(widget_));
        if (widget_->styleSheet() != sheet)
            widget_->setStyleSheet(sheet);
    }

    void refreshColors()
    {
        const Theme theme = ThemeScope::themeOf(widget_);
        theme_ = theme;
        applied_ = true;
        applyParts(theme);
        // The loop walks setters_ itself, so a setter must not bind another one to the same
        // widget: addSetter could grow the vector and invalidate the iterators.
        for (const Setter& setter : setters_)
            setter.set(themeColor(setter.role, theme, setter.day));
        if (repaints_)
            widget_->update();
    }

    void refresh(bool force = false)
    {
        if (!force && !stale())
            return;
        refreshSheet();
        refreshColors();
    }

    static void refreshAll(const QList<ThemeBinding*>& bindings, bool force)
    {
        // The due bindings are picked before anything is applied, so that both passes below cover
        // the same ones and no palette is given until the last sheet is set.
        QList<ThemeBinding*> due;
        for (ThemeBinding* binding : bindings)
            if (force || binding->stale())
                due.push_back(binding);
        for (ThemeBinding* binding : due)
            binding->refreshSheet();
        for (ThemeBinding* binding : due)
            binding->refreshColors();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_) {
            switch (event->type()) {
            case QEvent::ParentChange:
            case QEvent::Show:
                refresh();
                break;
            case QEvent::Polish:
                if (stale())
                    refresh();
                break;
            case QEvent::PaletteChange:
                // A style sheet's polish gives the view another palette: the
                // bound parts keep their roles' colours.
                if (!applying_ && applied_)
                    applyParts(theme_);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void applyParts(Theme theme)
    {
        theme_ = theme;
        applied_ = true;
        if (parts_.isEmpty() || applying_)
            return;
        QPalette palette = widget_->palette();
        for (auto it = parts_.cbegin(); it != parts_.cend(); ++it)
            palette.setColor(it.key(), themeColor(it.value(), theme));
        // Equal colours may be merely inherited. Without WA_SetPalette the widget would follow its
        // parent's next palette change, so the palette is set even when no colour differs.
        if (palette != widget_->palette() || !widget_->testAttribute(Qt::WA_SetPalette)) {
            // setPalette sends PaletteChange before it returns, and that comes back through
            // eventFilter. The flag keeps the parts from being applied again inside their own
            // application.
            applying_ = true;
            widget_->setPalette(palette);
            applying_ = false;
        }
    }

    QWidget* widget_;
    QMap<QPalette::ColorRole, ColorRole> parts_;
    QString sheet_;
    bool hasSheet_ = false;
    bool repaints_ = false;
    bool applying_ = false;
    struct Setter {
        ColorRole role;
        QColor day;
        std::function<void(const QColor&)> set;
        QString key;
    };
    std::vector<Setter> setters_;
    Theme theme_ = Theme::Day;
    bool applied_ = false;
};

} // namespace

Theme themeForReadingMode(int mode)
{
    switch (mode) {
    case 1:
        return Theme::Night;
    case 2:
        return Theme::Sepia;
    case 3:
        return Theme::Cyan;
    default:
        return Theme::Day;
    }
}

QColor themeColor(ColorRole role, Theme theme)
{
    // The page is the one role whose colour differs in Sepia and Cyan, so it is answered before
    // the general rule of day entry or dark asset.
    if (role == ColorRole::Page) {
        switch (theme) {
        case Theme::Night:
            return nightPageColor();
        case Theme::Sepia:
            return sepiaPageColor();
        case Theme::Cyan:
            return cyanPageColor();
        case Theme::Day:
            return dayPageColor();
        }
    }
    const RoleEntry& entry = entryOf(role);
    if (theme == Theme::Night) {
        // If the catalog has no dark colour of that name, the role falls back to its day colour.
        if (const auto night
            = platform::AssetCatalog::color(QString::fromLatin1(entry.asset), platform::Appearance::Dark))
            return *night;
    }
    return entry.day();
}

QColor themeColor(ColorRole role, Theme theme, const QColor& day)
{
    // An invalid QColor means that no day colour was given; the shorter onThemeColor passes one to
    // get the palette's own entry.
    if (theme == Theme::Night || !day.isValid())
        return themeColor(role, theme);
    return day;
}

QColor themeColor(ColorRole role, const QWidget* widget)
{
    return themeColor(role, ThemeScope::themeOf(widget));
}

QString roleName(ColorRole role)
{
    return QLatin1Char('{') + QString::fromLatin1(entryOf(role).name) + QLatin1Char('}');
}

QString themedStyleSheet(const QString& sheet, Theme theme)
{
    QString out = sheet;
    // The braces are part of the search text, so {Text} does not match inside {StrongText}.
    // HexArgb puts alpha first, as Qt style sheets read it: {ErrorText} becomes #ffff0000 by day.
    for (const RoleEntry& entry : roleTable) {
        const QString name = roleName(entry.role);
        if (out.contains(name))
            out.replace(name, themeColor(entry.role, theme).name(QColor::HexArgb));
    }
    return out;
}

void setRoleColor(QWidget* widget, QPalette::ColorRole part, ColorRole role)
{
    ThemeBinding::of(widget)->setPart(part, role);
}

void setTextRole(QWidget* widget, ColorRole role)
{
    auto* binding = ThemeBinding::of(widget);
    for (const auto part : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        binding->setPart(part, role);
}

void setGroundRole(QWidget* widget, ColorRole role)
{
    auto* binding = ThemeBinding::of(widget);
    for (const auto part : { QPalette::Window, QPalette::Base, QPalette::Button })
        binding->setPart(part, role);
}

void setWindowGround(QWidget* widget, ColorRole role, const QColor& day)
{
    // The setter changes Window alone, where setGroundRole also takes Base and Button. The fixed
    // key makes a second call replace the first, and the captured widget owns the binding that
    // holds the setter, so the pointer lasts as long as the binding.
    onThemeColor(
        widget, role, day,
        [widget](const QColor& ground) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, ground);
            widget->setPalette(palette);
        },
        QStringLiteral("ground"));
}

void setFixedColor(QWidget* widget, QPalette::ColorRole part, const QColor& color)
{
    // The role goes first: setPalette below raises PaletteChange, on which the binding would put
    // the role's colour back over the fixed one. findChild is used instead of ThemeBinding::of so
    // that a widget without a binding does not get one.
    if (auto* binding
        = widget->findChild<ThemeBinding*>(QString::fromLatin1(bindingName), Qt::FindDirectChildrenOnly))
        binding->clearPart(part);
    QPalette palette = widget->palette();
    palette.setColor(part, color);
    widget->setPalette(palette);
}

void applyForeground(QWidget* widget, const std::optional<QColor>& color,
    const std::optional<ColorRole>& role, std::initializer_list<QPalette::ColorRole> parts)
{
    if (!widget)
        return;
    for (const QPalette::ColorRole part : parts) {
        if (role)
            setRoleColor(widget, part, *role);
        else if (color)
            setFixedColor(widget, part, *color);
    }
}

void setThemedStyleSheet(QWidget* widget, const QString& sheet)
{
    ThemeBinding::of(widget)->setSheet(sheet);
}

void onThemeColor(QWidget* widget, ColorRole role, std::function<void(const QColor&)> set)
{
    ThemeBinding::of(widget)->addSetter(role, QColor(), std::move(set), QString());
}

void onThemeColor(QWidget* widget, ColorRole role, const QColor& day, std::function<void(const QColor&)> set,
    const QString& key)
{
    ThemeBinding::of(widget)->addSetter(role, day, std::move(set), key);
}

void repaintOnThemeChange(QWidget* widget)
{
    ThemeBinding::of(widget)->setRepaints();
}

ThemeScope::ThemeScope(QWidget* root)
    : QObject(root)
    , root_(root)
{
    root->setProperty(scopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    follow(root);
}

ThemeScope::~ThemeScope()
{
    // An invalid QVariant removes the property, so later lookups walk on upwards instead of
    // reading a pointer to a deleted scope.
    if (root_)
        root_->setProperty(scopeProperty, QVariant());
}

ThemeScope* ThemeScope::of(const QWidget* widget)
{
    int hops = 0;
    // Each widget is tested for the day mark first, then a scope, then a lent place, and only then
    // is its parent taken; a lent window thus follows its place even when it has a parent. The
    // limit of 64 steps ends a walk that runs in a circle, as when a popup is lent to a widget
    // inside itself, and the answer is then no scope.
    for (const QWidget* w = widget; w && hops < 64; ++hops) {
        if (keepsDay(w))
            return nullptr;
        const QVariant v = w->property(scopeProperty);
        if (v.isValid())
            return qobject_cast<ThemeScope*>(v.value<QObject*>());
        if (w->property(placeProperty).isValid()) {
            const auto* link
                = w->findChild<PlaceLink*>(QString::fromLatin1(placeProperty), Qt::FindDirectChildrenOnly);
            w = link ? link->place.data() : nullptr;
            continue;
        }
        w = w->parentWidget();
    }
    return nullptr;
}

void ThemeScope::keepDayColors(QWidget* widget)
{
    widget->setProperty(dayProperty, true);
}

void ThemeScope::lend(QWidget* window, const QWidget* place)
{
    auto* link
        = window->findChild<PlaceLink*>(QString::fromLatin1(placeProperty), Qt::FindDirectChildrenOnly);
    if (!link)
        link = new PlaceLink(window);
    link->place = const_cast<QWidget*>(place);
    window->setProperty(placeProperty, true);
    // themeOf reaches the place through the link and the property, so both must be set before this
    // call. Bindings in the window are not applied here; they catch up when their widgets are
    // shown.
    link->applyMode(window, themeOf(window));
}

Theme ThemeScope::themeOf(const QWidget* widget)
{
    const ThemeScope* scope = of(widget);
    return scope ? scope->theme() : Theme::Day;
}

void ThemeScope::setTheme(Theme theme)
{
    if (theme == theme_ || !root_)
        return;
    // Sepia and Cyan count as day here, since the root's palette is the same in all three. Night
    // to Sepia restores the saved palette; Sepia to Cyan leaves it alone and the bindings alone
    // take new colours.
    const bool wasDay = theme_ != Theme::Night;
    theme_ = theme;
    if (theme == Theme::Night) {
        // The root takes a whole palette of the mode, so that widgets
        // without colours of their own draw in it.
        if (wasDay) {
            rootHadPalette_ = root_->testAttribute(Qt::WA_SetPalette);
            rootPalette_ = root_->palette();
        }
        root_->setPalette(modePalette(root_->palette(), theme));
    } else if (!wasDay) {
        root_->setPalette(rootHadPalette_ ? rootPalette_ : QPalette());
    }
    refreshTree(root_);
    for (QWidget* w : root_->findChildren<QWidget*>())
        w->update();
    root_->update();
}

void ThemeScope::follow(QWidget* widget)
{
    // Each widget is watched, because Qt sends ChildAdded to the direct parent only. Installing
    // the filter again on a widget already followed does not make it run twice.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        follow(child);
}

bool ThemeScope::eventFilter(QObject* watched, QEvent* event)
{
    // A view built elsewhere and placed in the scope (a row given to a
    // table) takes the scope's theme with everything under it.
    if (event->type() == QEvent::ChildAdded) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        // Qt can send ChildAdded while the child is still being constructed, so just its QObject
        // and QWidget parts may be used here.
        if (child && child->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(child);
            follow(widget);
            ThemeBinding::refreshAll(
                widget->findChildren<ThemeBinding*>(QString::fromLatin1(bindingName)), false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemeScope::refreshTree(QWidget* widget)
{
    // Bindings of popups lent to a place in the scope are refreshed with it.
    QList<ThemeBinding*> bindings = widget->findChildren<ThemeBinding*>(QString::fromLatin1(bindingName));
    // A popup can be a window outside the root's tree, so the application's whole widget list is
    // searched. Its palette is switched before the bindings run, so that their colours end up on
    // top.
    for (QWidget* lent : QApplication::allWidgets()) {
        if (lent->property(placeProperty).isValid() && of(lent) == this) {
            if (auto* link
                = lent->findChild<PlaceLink*>(QString::fromLatin1(placeProperty), Qt::FindDirectChildrenOnly))
                link->applyMode(lent, theme_);
            bindings += lent->findChildren<ThemeBinding*>(QString::fromLatin1(bindingName));
        }
    }
    ThemeBinding::refreshAll(bindings, true);
}

} // namespace toolkit
