#include "toolkit/palette/Theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <array>
#include <utility>

namespace toolkit {

namespace {

// Day colours of the panels and their night counterparts. The night values
// are used by no screen in day terms, so that Day can tell them apart.
constexpr std::array<std::pair<QRgb, QRgb>, 17> nightTable { {
    // backgrounds: the night page's colour and lighter steps of it
    { 0xFFFFFF, 0x2F2F38 },
    { 0xFAFAFA, 0x33333C },
    { 0xF6F6F6, 0x383841 },
    { 0xF0F0F0, 0x3B3B44 },
    { 0xEFEFEF, 0x3C3C45 },
    { 0xECECEC, 0x41414A },
    { 0xEAF7FC, 0x2B4350 },
    { 0xE0E0E0, 0x4A4A53 },
    { 0xDADADA, 0x50505A },
    { 0x949494, 0x6A6A74 },
    // text, darkest first: light text of the same order
    { 0x000000, 0xF0F0F2 },
    { 0x1C1C1C, 0xEDEDEF },
    { 0x3C3C3C, 0xE4E4E7 },
    { 0x525252, 0xDCDCDF },
    { 0x646464, 0xBDBDC3 },
    { 0x757575, 0xB5B5BB },
    // the blue of buttons and links, lightened to read on the dark ground
    { 0x007FAD, 0x5AB8E0 },
} };

const char* const scopeProperty = "rdThemeScope";
const char* const dayProperty = "rdThemeKeepsDay";

bool keepsDay(const QWidget* widget)
{
    return widget->property(dayProperty).toBool();
}

QPalette mapped(const QPalette& palette, QColor (*map)(const QColor&))
{
    QPalette out = palette;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole)
                continue;
            const QColor before = palette.color(group, role);
            const QColor after = map(before);
            if (after != before)
                out.setColor(group, role, after);
        }
    }
    return out;
}

} // namespace

QColor nightColor(const QColor& day)
{
    if (!day.isValid() || day.alpha() != 255)
        return day;
    const QRgb rgb = day.rgb() & 0xFFFFFF;
    for (const auto& [d, n] : nightTable) {
        if (d == rgb)
            return QColor::fromRgb(n | 0xFF000000u);
    }
    return day;
}

QColor dayColor(const QColor& night)
{
    if (!night.isValid() || night.alpha() != 255)
        return night;
    const QRgb rgb = night.rgb() & 0xFFFFFF;
    for (const auto& [d, n] : nightTable) {
        if (n == rgb)
            return QColor::fromRgb(d | 0xFF000000u);
    }
    return night;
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
    if (root_)
        root_->setProperty(scopeProperty, QVariant());
}

ThemeScope* ThemeScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (keepsDay(w))
            return nullptr;
        const QVariant v = w->property(scopeProperty);
        if (v.isValid())
            return qobject_cast<ThemeScope*>(v.value<QObject*>());
    }
    return nullptr;
}

void ThemeScope::keepDayColors(QWidget* widget)
{
    widget->setProperty(dayProperty, true);
}

Theme ThemeScope::themeOf(const QWidget* widget)
{
    const ThemeScope* scope = of(widget);
    return scope ? scope->theme() : Theme::Day;
}

QColor ThemeScope::resolve(const QColor& color, const QPaintDevice* device)
{
    if (!device || device->devType() != QInternal::Widget)
        return color;
    return themeOf(static_cast<const QWidget*>(device)) == Theme::Night ? nightColor(color) : color;
}

void ThemeScope::setTheme(Theme theme)
{
    if (theme == theme_ || !root_)
        return;
    theme_ = theme;
    applying_ = true;
    if (theme == Theme::Night) {
        // The root takes a whole night palette, so that widgets without
        // colours of their own inherit night colours; widgets with their own
        // colours take their counterparts.
        rootHadPalette_ = root_->testAttribute(Qt::WA_SetPalette);
        rootPalette_ = root_->palette();
        QPalette night = mapped(root_->palette(), nightColor);
        for (const auto role :
            { QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button })
            night.setColor(role, nightColor(QColor(Qt::white)));
        for (const auto role :
            { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText })
            night.setColor(role, nightColor(QColor(Qt::black)));
        night.setColor(QPalette::PlaceholderText, nightColor(QColor(0x75, 0x75, 0x75)));
        root_->setPalette(night);
        for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            applyTree(child);
    } else {
        root_->setPalette(rootHadPalette_ ? rootPalette_ : QPalette());
        for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            restoreTree(child);
    }
    applying_ = false;
    root_->update();
    for (QWidget* w : root_->findChildren<QWidget*>())
        w->update();
}

void ThemeScope::follow(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        follow(child);
}

void ThemeScope::apply(QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_SetPalette))
        return;
    const QPalette night = mapped(widget->palette(), nightColor);
    if (night != widget->palette())
        widget->setPalette(night);
}

void ThemeScope::applyTree(QWidget* widget)
{
    if (keepsDay(widget))
        return;
    apply(widget);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        applyTree(child);
}

void ThemeScope::restoreTree(QWidget* widget)
{
    if (keepsDay(widget))
        return;
    if (widget->testAttribute(Qt::WA_SetPalette)) {
        const QPalette day = mapped(widget->palette(), dayColor);
        if (day != widget->palette())
            widget->setPalette(day);
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        restoreTree(child);
}

bool ThemeScope::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && child->isWidgetType() && of(static_cast<QWidget*>(watched)) == this) {
            follow(child);
            if (theme_ == Theme::Night && !applying_) {
                applying_ = true;
                applyTree(child);
                applying_ = false;
            }
        }
        break;
    }
    case QEvent::ChildRemoved: {
        // A widget taken out of the scope is drawn in day terms again (one
        // moved to another place in it takes the night colours again when
        // it arrives there).
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && theme_ == Theme::Night && !applying_ && of(static_cast<QWidget*>(watched)) == this) {
            applying_ = true;
            restoreTree(child);
            applying_ = false;
        }
        break;
    }
    case QEvent::PaletteChange:
        // A screen gave a widget new colours in day terms.
        if (theme_ == Theme::Night && !applying_ && watched != root_) {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && of(widget) == this) {
                applying_ = true;
                apply(widget);
                applying_ = false;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
