/*
 * Reads a view's accessibility label and turns a missing one into empty text.
 */
#include "toolkit/accessibility/RotorItemProtocol.h"

#include "platform/accessibility/Accessibility.h"

namespace toolkit {

QString accessibilityLabelOrEmpty(const QWidget* view)
{
    return platform::Accessibility::label(view).value_or(QString());
}

} // namespace toolkit
