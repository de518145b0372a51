#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/Expansion.h"

#include "log/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ViewController.h" // Window.h needs the complete type
#include "platform/Window.h"

#include "platform/Localization.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <chrono>
#include <iostream>

namespace platform {
namespace {

constexpr const char* roleProperty = "rdAccessibilityRole";
constexpr const char* labelProperty = "rdAccessibilityLabel";
constexpr const char* elementProperty = "rdAccessibilityElement";
constexpr const char* expandedProperty = "rdAccessibilityExpanded";
constexpr const char* roleDescriptionProperty = "rdAccessibilityRoleDescription";
constexpr const char* liveRegionName = "rdAnnouncementLiveRegion";
// How long an announcement's alert stays shown: time for a screen reader to
// take it from the bus.
constexpr std::chrono::milliseconds announcementShownFor { 3000 };
// Set on the top-level widgets that are windows of the application's own
// (popovers), which are dialogs to assistive technology.
constexpr const char* windowProperty = "rdAccessibleWindow";
constexpr const char* selectionNameProperty = "rdAccessibilitySelectionName";

QString selectionLabel(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QString name = widget->property(selectionNameProperty).toString();
    return localizedFormat(
        button && button->isChecked() ? QStringLiteral("%@, selected") : QStringLiteral("%@, not selected"),
        name);
}

std::vector<Announcement>& recorded()
{
    static std::vector<Announcement> list;
    return list;
}

struct Overrides {
    std::optional<bool> fullKeyboardAccess;
    std::optional<bool> voiceOver;
    std::optional<bool> reduceMotion;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

bool settingOr(const char* key, bool fallback)
{
    auto& defaults = UserDefaults::standard();
    const QString name = QString::fromLatin1(key);
    return defaults.contains(name) ? defaults.boolForKey(name) : fallback;
}

// The element each view shows its focus on.
QHash<const QWidget*, QPointer<QWidget>>& shownFocusByView()
{
    static QHash<const QWidget*, QPointer<QWidget>> map;
    return map;
}

// The shown popups (popovers and menus of our own) that belong to a window:
// Qt leaves popup windows out of the application's windows, so they are read
// as children of the window they open from.
QList<QWidget*> ownedPopups(const QWidget* window)
{
    QList<QWidget*> found;
    if (!window || !window->isWindow() || !window->windowHandle())
        return found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || top->windowType() != Qt::Popup
            || !top->property(windowProperty).isValid() || !top->windowHandle())
            continue;
        if (top->windowHandle()->transientParent() == window->windowHandle())
            found.append(top);
    }
    return found;
}

// The window a popup of ours opens from.
QWidget* popupOwner(const QWidget* popup)
{
    if (!popup || popup->windowType() != Qt::Popup || !popup->property(windowProperty).isValid()
        || !popup->windowHandle() || !popup->windowHandle()->transientParent())
        return nullptr;
    const QWindow* parent = popup->windowHandle()->transientParent();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == parent)
            return top;
    }
    return nullptr;
}

// Hands the shown focus on when its element hides (a card's download button
// while the book downloads): to the list item around it, else back to the
// view.
class ShownFocusWatch : public QObject {
public:
    ShownFocusWatch(QWidget* view, QWidget* element)
        : QObject(element)
        , view_(view)
        , element_(element)
    {
        // Not while the element's own event is being filtered (a click that
        // chose it): a filter put in front then would run the others twice.
        QTimer::singleShot(0, this, [this] {
            if (element_)
                element_->installEventFilter(this);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == element_ && view_
            && shownFocusByView().value(view_) == element_) {
            QWidget* next = nullptr;
            for (QWidget* w = element_->parentWidget(); w && w != view_; w = w->parentWidget()) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                if (iface && iface->role() == QAccessible::ListItem && w->isVisible()) {
                    next = w;
                    break;
                }
            }
            Accessibility::setShownFocus(view_, next);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> element_;
};

// Our factory is being asked for the interface Qt itself would make.
bool askingQt = false;

// What assistive technology sees of a widget that carries our accessibility
// properties: Qt's own interface for the widget (a button's name and Press
// action, a text field's text, a list's rows), with our role, label, help
// and hiding laid over it where the widget sets them.
class ExtendingAccessible : public QAccessibleInterface {
public:
    ExtendingAccessible(QWidget* widget, QAccessibleInterface* qtOwn)
        : widget_(widget)
        , inner_(qtOwn)
        , innerId_(QAccessible::uniqueId(qtOwn))
    {
    }
    ~ExtendingAccessible() override
    {
        // Qt's interface was cached beside this one; it goes with it, unless
        // the cache let it go already (as it does at the end).
        if (QCoreApplication::instance() && QAccessible::accessibleInterface(innerId_) == inner_)
            QAccessible::deleteAccessibleInterface(innerId_);
    }

    bool isValid() const override { return widget_ && inner_ && inner_->isValid(); }
    QObject* object() const override { return widget_; }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override
    {
        if (QWidget* owner = popupOwner(widget_))
            return QAccessible::queryAccessibleInterface(owner);
        return inner_->parent();
    }
    QAccessibleInterface* child(int index) const override
    {
        const int own = inner_->childCount();
        if (index < own)
            return inner_->child(index);
        const QList<QWidget*> popups = ownedPopups(widget_);
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - own))
                                           : nullptr;
    }
    int childCount() const override { return inner_->childCount() + int(ownedPopups(widget_).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = inner_->indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const int at = int(ownedPopups(widget_).indexOf(qobject_cast<QWidget*>(child->object())));
        return at < 0 ? -1 : inner_->childCount() + at;
    }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return inner_->interface_cast(type); }

    QAccessible::Role role() const override
    {
        if (!Accessibility::hasRole(widget_))
            return windowRole(inner_->role());
        return qtAccessibleRole(Accessibility::role(widget_));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = inner_->state();
        if (!Accessibility::isElement(widget_)
            || (Accessibility::hasRole(widget_) && Accessibility::role(widget_) == AccessibilityRole::None))
            s.invisible = true;
        if (auto* query = dynamic_cast<AccessibilityFocusQuery*>(widget_.data()))
            s.focused = query->isAccessibilityFocused();
        if (const QVariant expanded = widget_->property(expandedProperty); expanded.isValid()) {
            s.expandable = true;
            s.expanded = expanded.toBool();
            s.collapsed = !expanded.toBool();
        }
        s.focused = Accessibility::readsAsFocused(widget_, s.focused);
        if (s.focused)
            s.focusable = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget_->property(selectionNameProperty).isValid())
            return selectionLabel(widget_);
        if (t == QAccessible::Name && widget_->property(labelProperty).isValid())
            return widget_->property(labelProperty).toString();
        if (t == QAccessible::Description && !Accessibility::help(widget_).isEmpty())
            return Accessibility::help(widget_);
        return inner_->text(t);
    }

private:
    // A plain top-level widget is no filler: the application's own windows
    // are frames, the windows that belong to one (popovers, panels, sheets)
    // dialogs, and the windows that take no input tool tips.
    QAccessible::Role windowRole(QAccessible::Role own) const
    {
        if (own != QAccessible::Client || !widget_->isWindow())
            return own;
        if (widget_->windowType() == Qt::ToolTip)
            return QAccessible::ToolTip;
        const auto* window = qobject_cast<const Window*>(widget_.data());
        if (window && !window->transientParentWindow() && widget_->windowType() == Qt::Window)
            return QAccessible::Window;
        return QAccessible::Dialog;
    }

    QPointer<QWidget> widget_;
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

// The element that carries the announcements: an alert named with the last
// one.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (askingQt)
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->objectName() == QLatin1String(liveRegionName))
        return new AnnouncementAccessible(widget);
    const bool ours = widget->property(roleProperty).isValid() || widget->property(labelProperty).isValid()
        || widget->property(expandedProperty).isValid() || widget->property(selectionNameProperty).isValid()
        || widget->property(elementProperty).isValid() || dynamic_cast<AccessibilityFocusQuery*>(widget)
        || (widget->isWindow()
            && (qobject_cast<Window*>(widget) || widget->property(windowProperty).isValid()));
    if (!ours)
        return nullptr;
    askingQt = true;
    QAccessibleInterface* qtOwn = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    if (!qtOwn) {
        qtOwn = new QAccessibleWidget(widget);
        QAccessible::registerAccessibleInterface(qtOwn);
    }
    return new ExtendingAccessible(widget, qtOwn);
}

void installOurFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace

void Accessibility::installFactory()
{
    installOurFactory();
}

void Accessibility::announce(const QString& text)
{
    QWidget* window = Window::mainWindow();
    if (!window) {
        std::cout << "no main window?" << std::endl;
        return;
    }
    std::cout << "Announcing: " << text.toStdString() << std::endl;
    LOG_INFO("Announcing: {}", text);
    recorded().push_back({ text, highPriority, window });

    // Qt 6.4 has no announcement event: the window's alert element takes
    // the text as its name and shows again, which a screen reader hears as
    // an alert and speaks.
    QWidget* element = liveRegion(window);
    if (!element) {
        installFactory();
        element = new QWidget(window);
        element->setObjectName(QString::fromLatin1(liveRegionName));
        element->setAttribute(Qt::WA_TransparentForMouseEvents);
        element->setAttribute(Qt::WA_NoSystemBackground);
        element->setFocusPolicy(Qt::NoFocus);
        element->setGeometry(0, 0, 1, 1);
    }
    element->hide();
    element->setAccessibleName(text);
    element->lower();
    element->show();
    // Once spoken it leaves the screen reader's view of the window: a
    // sign-in's "not accepted" would otherwise stay in the library's tree.
    auto* gone = element->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!gone) {
        gone = new QTimer(element);
        gone->setSingleShot(true);
        QObject::connect(gone, &QTimer::timeout, element, &QWidget::hide);
    }
    gone->start(announcementShownFor);
}

const std::vector<Announcement>& Accessibility::announcements()
{
    return recorded();
}

void Accessibility::clearAnnouncementsForTesting()
{
    recorded().clear();
}

QWidget* Accessibility::liveRegion(QWidget* window)
{
    return window
        ? window->findChild<QWidget*>(QString::fromLatin1(liveRegionName), Qt::FindDirectChildrenOnly)
        : nullptr;
}

bool Accessibility::isFullKeyboardAccessEnabled()
{
    if (overrides().fullKeyboardAccess)
        return *overrides().fullKeyboardAccess;
    return settingOr("FullKeyboardAccessEnabled", true);
}

bool Accessibility::isVoiceOverEnabled()
{
    if (overrides().voiceOver)
        return *overrides().voiceOver;
    return QAccessible::isActive();
}

bool Accessibility::reduceMotion()
{
    if (overrides().reduceMotion)
        return *overrides().reduceMotion;
    return settingOr("ReduceMotion", false);
}

void Accessibility::setFullKeyboardAccessEnabledForTesting(std::optional<bool> enabled)
{
    overrides().fullKeyboardAccess = enabled;
}

void Accessibility::setVoiceOverEnabledForTesting(std::optional<bool> enabled)
{
    overrides().voiceOver = enabled;
}

void Accessibility::setReduceMotionForTesting(std::optional<bool> enabled)
{
    overrides().reduceMotion = enabled;
}

void Accessibility::setRole(QWidget* widget, AccessibilityRole role)
{
    if (!widget)
        return;
    installFactory();
    widget->setProperty(roleProperty, static_cast<int>(role));
}

AccessibilityRole Accessibility::role(const QWidget* widget)
{
    if (!widget)
        return AccessibilityRole::Unknown;
    const QVariant value = widget->property(roleProperty);
    return value.isValid() ? static_cast<AccessibilityRole>(value.toInt()) : AccessibilityRole::Unknown;
}

bool Accessibility::hasRole(const QWidget* widget)
{
    return widget && widget->property(roleProperty).isValid();
}

void Accessibility::setLabel(QWidget* widget, const std::optional<QString>& label)
{
    if (!widget)
        return;
    installFactory();
    widget->setProperty(labelProperty, label ? QVariant(*label) : QVariant());
    widget->setAccessibleName(label.value_or(QString()));
}

std::optional<QString> Accessibility::label(const QWidget* widget)
{
    if (!widget)
        return std::nullopt;
    const QVariant value = widget->property(labelProperty);
    if (value.isValid())
        return value.toString();
    // A name given through Qt directly counts as a label too.
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    return std::nullopt;
}

void Accessibility::setSelectionLabel(QAbstractButton* button, const QString& name)
{
    if (!button)
        return;
    installFactory();
    const bool first = !button->property(selectionNameProperty).isValid();
    button->setProperty(selectionNameProperty, name);
    const QString text = selectionLabel(button);
    button->setProperty(labelProperty, text);
    button->setAccessibleName(text);
    if (!first)
        return;
    QObject::connect(button, &QAbstractButton::toggled, button, [button] {
        const QString now = selectionLabel(button);
        button->setProperty(labelProperty, now);
        // Told after the state: a reader that asks the name on the state
        // change hears the new one already.
        button->setAccessibleName(now);
    });
}

void Accessibility::setHelp(QWidget* widget, const QString& help)
{
    if (widget)
        widget->setAccessibleDescription(help);
}

QString Accessibility::help(const QWidget* widget)
{
    return widget ? widget->accessibleDescription() : QString();
}

void Accessibility::setRoleDescription(QWidget* widget, const QString& description)
{
    if (widget)
        widget->setProperty(roleDescriptionProperty, description);
}

QString Accessibility::roleDescription(const QWidget* widget)
{
    return widget ? widget->property(roleDescriptionProperty).toString() : QString();
}

void Accessibility::setElement(QWidget* widget, bool isElement)
{
    if (!widget)
        return;
    installFactory();
    widget->setProperty(elementProperty, isElement);
}

void setAccessibleExpanded(QWidget* widget, bool expanded)
{
    if (!widget)
        return;
    installOurFactory();
    const QVariant before = widget->property(expandedProperty);
    widget->setProperty(expandedProperty, expanded);
    if (before.isValid() && before.toBool() == expanded)
        return;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expandable = !before.isValid();
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<bool> accessibleExpanded(const QWidget* widget)
{
    const QVariant value = widget ? widget->property(expandedProperty) : QVariant();
    return value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

bool Accessibility::isElement(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant value = widget->property(elementProperty);
    return !value.isValid() || value.toBool();
}

void Accessibility::postLayoutChanged(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void Accessibility::postFocusChanged(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void Accessibility::setShownFocus(QWidget* view, QWidget* element)
{
    if (!view)
        return;
    auto& map = shownFocusByView();
    const QPointer<QWidget> before = map.value(view);
    if (element == view)
        element = nullptr;
    if (!element) {
        map.remove(view);
        // The view itself has the focus again.
        if (before && view->hasFocus())
            QTimer::singleShot(0, view, [view] {
                if (view->hasFocus() && !shownFocus(view))
                    postFocusChanged(view);
            });
        return;
    }
    if (!map.contains(view))
        QObject::connect(view, &QObject::destroyed, [view] { shownFocusByView().remove(view); });
    map.insert(view, element);
    if (before == element)
        return;
    if (!element->property("rdShownFocusWatched").toBool()) {
        element->setProperty("rdShownFocusWatched", true);
        new ShownFocusWatch(view, element);
    }
    if (!view->hasFocus())
        return;
    // Told once the keyboard focus has settled: Qt tells the bus of the view
    // after the view's focus-in, which is where a walk shows its first item.
    const QPointer<QWidget> shown(element);
    QTimer::singleShot(0, view, [view, shown] {
        if (shown && shownFocus(view) == shown && view->hasFocus())
            postFocusChanged(shown);
    });
}

QWidget* Accessibility::shownFocus(const QWidget* view)
{
    const auto found = shownFocusByView().constFind(view);
    if (found == shownFocusByView().constEnd() || !*found || !(*found)->isVisible())
        return nullptr;
    return *found;
}

bool Accessibility::readsAsFocused(const QWidget* widget, bool keyboardFocused)
{
    if (!widget)
        return keyboardFocused;
    if (keyboardFocused)
        return !shownFocus(widget);
    for (const QWidget* view = widget->parentWidget(); view; view = view->parentWidget()) {
        if (shownFocus(view) == widget)
            return view->hasFocus();
    }
    return false;
}

} // namespace platform
