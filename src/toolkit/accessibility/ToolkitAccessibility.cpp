#include "toolkit/accessibility/ToolkitAccessibility.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/FocusRingFrame.h"

#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/tables/PanelCellView.h"
#include "toolkit/tables/TableCells.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <vector>

namespace toolkit {
namespace {

class SegmentedAccessible;

// One segment of a segmented control.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(SegmentedAccessible* parent, SegmentedControl* control, int index)
        : parent_(parent)
        , control_(control)
        , index_(index)
    {
    }

    bool isValid() const override { return control_ && index_ < control_->segmentCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !control_)
            return {};
        return control_->labelForSegment(index_).value_or(QString());
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!control_)
            return {};
        const QRect local = control_->segmentFrame(index_).toRect();
        return QRect(control_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        s.checkable = true;
        if (control_) {
            s.selected = control_->selectedSegment() == index_;
            s.checked = s.selected;
            s.focused = control_->hasFocus() && control_->focusedSegment() == index_;
            s.disabled = !control_->isEnabled();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && control_)
            control_->pressSegment(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    SegmentedAccessible* parent_;
    QPointer<SegmentedControl> control_;
    int index_;
};

class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(SegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::PageTabList)
    {
    }
    ~SegmentedAccessible() override
    {
        // The segments go with the control, unless the cache let them go
        // already (as it does at the end).
        if (!QCoreApplication::instance())
            return;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (QAccessible::accessibleInterface(ids_[i]) == segments_[i])
                QAccessible::deleteAccessibleInterface(ids_[i]);
        }
    }
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }

    int childCount() const override { return control()->segmentCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (static_cast<int>(segments_.size()) <= index) {
            auto* segment = new SegmentAccessible(
                const_cast<SegmentedAccessible*>(this), control(), static_cast<int>(segments_.size()));
            ids_.push_back(QAccessible::registerAccessibleInterface(segment));
            segments_.push_back(segment);
        }
        return segments_[index];
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i] == child)
                return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }

private:
    mutable std::vector<SegmentAccessible*> segments_;
    mutable std::vector<QAccessible::Id> ids_;
};

QWindow* SegmentAccessible::window() const
{
    return parent_->window();
}

QAccessibleInterface* SegmentAccessible::parent() const
{
    return parent_;
}

// The texts a row or an item shows, in the order of its views.
QString shownTexts(const QWidget* view)
{
    QStringList texts;
    for (const QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(view))
            continue;
        QString text;
        if (!w->accessibleName().isEmpty())
            text = w->accessibleName();
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                ? label->text()
                : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        else if (const auto* field = qobject_cast<const QLineEdit*>(w))
            text = field->text();
        if (!text.trimmed().isEmpty())
            texts.append(text.trimmed());
    }
    return texts.join(QStringLiteral(", "));
}

// The name of the nearest view inside that has one (a card's box, named
// "Book card for …"), looking level by level; empty when none has.
QString nearestInnerName(const QWidget* view)
{
    QList<const QWidget*> level { view };
    while (!level.isEmpty()) {
        QList<const QWidget*> next;
        for (const QWidget* w : level) {
            for (QObject* child : w->children()) {
                auto* c = qobject_cast<const QWidget*>(child);
                if (!c || c->isWindow() || !c->isVisibleTo(view))
                    continue;
                const auto label = platform::Accessibility::label(c);
                if (label && !label->trimmed().isEmpty())
                    return label->trimmed();
                next.append(c);
            }
        }
        level = next;
    }
    return {};
}

// An item held inside another item (a card inside the collection's own
// item) is a plain group: the outer one is the list item.
bool isInnerItem(const QWidget* view)
{
    for (const QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const KRCollectionViewItem*>(w))
            return true;
    }
    return false;
}

// A table row or a collection item, named after its label or what it shows;
// focused while its collection shows its focus on it.
class ListElementAccessible : public QAccessibleWidget {
public:
    ListElementAccessible(QWidget* view, QAccessible::Role role)
        : QAccessibleWidget(view, role)
    {
    }
    QAccessible::Role role() const override
    {
        const QAccessible::Role own = QAccessibleWidget::role();
        if (own == QAccessible::ListItem && isInnerItem(widget()))
            return QAccessible::Grouping;
        return own;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (QAccessibleWidget::role() != QAccessible::ListItem)
                return shownTexts(widget());
            if (isInnerItem(widget()))
                return {};
            const QString inner = nearestInnerName(widget());
            return inner.isEmpty() ? shownTexts(widget()) : inner;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = platform::Accessibility::readsAsFocused(widget(), s.focused);
        if (s.focused)
            s.focusable = true;
        return s;
    }
};

// A scroll area: its child views (the viewport, the scroll bars shown, a
// corner view) as a plain widget's, and none for an index past the last.
// Qt's own scroll-area interface reads past the end of its child list for
// such an index, and a screen reader asks with the count it read before the
// area changed (its scroll bars shown or hidden while a book and its panels
// are restored).
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }
    // A collection that shows its focus on an item does not read as focused
    // itself: the item does.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = platform::Accessibility::readsAsFocused(widget(), s.focused);
        return s;
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Item views and text edits have interfaces of their own, which check.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(object); area
        && !qobject_cast<QAbstractItemView*>(area) && !qobject_cast<QTextEdit*>(area)
        && !qobject_cast<QPlainTextEdit*>(area))
        return new ScrollAreaAccessible(area);
    if (auto* control = qobject_cast<SegmentedControl*>(object))
        return new SegmentedAccessible(control);
    if (auto* cell = qobject_cast<BasicTableCellView*>(object))
        return new ListElementAccessible(cell, QAccessible::Row);
    if (auto* item = qobject_cast<KRCollectionViewItem*>(object))
        return new ListElementAccessible(item, QAccessible::ListItem);
    if (auto* row = qobject_cast<PanelCellView*>(object))
        return new ListElementAccessible(row, QAccessible::ListItem);
    return nullptr;
}

} // namespace

void installToolkitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        showFocusRingsOnTextViews();
        return true;
    }();
    (void)installed;
}

} // namespace toolkit
