/*
 * Lets Return or Enter click a chosen button of a form. The key has to reach the form itself, so a
 * focused child that accepts it comes first. The only state is a filter object owned by the form,
 * which both functions find again by its name.
 */
#include "toolkit/views/DefaultButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace toolkit {
namespace {

constexpr const char* filterName = "rd_defaultButtonFilter";

class DefaultButtonFilter : public QObject {
public:
    DefaultButtonFilter(QWidget* form, QAbstractButton* button)
        : QObject(form)
        , button(button)
    {
        setObjectName(QString::fromLatin1(filterName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that one is let through, as is Shift. Ignoring
        // auto-repeat makes a held key click once.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
            || (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
            return false;
        // The pointer becomes null when the button is deleted; in all these cases the form handles
        // the key itself.
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    QPointer<QAbstractButton> button;
};

DefaultButtonFilter* filterOf(const QWidget* form)
{
    // The class has no Q_OBJECT, so the object name singles it out. Searching direct children only
    // keeps a nested form's filter from being found.
    return form
        ? form->findChild<DefaultButtonFilter*>(QString::fromLatin1(filterName), Qt::FindDirectChildrenOnly)
        : nullptr;
}

} // namespace

void setDefaultButton(QWidget* form, QAbstractButton* button)
{
    if (!form)
        return;
    if (DefaultButtonFilter* filter = filterOf(form)) {
        // A null button keeps the filter in place but leaves it nothing to click.
        filter->button = button;
        return;
    }
    if (button)
        form->installEventFilter(new DefaultButtonFilter(form, button));
}

QAbstractButton* defaultButton(const QWidget* form)
{
    DefaultButtonFilter* filter = filterOf(form);
    return filter ? filter->button.data() : nullptr;
}

} // namespace toolkit
