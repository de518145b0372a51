/*
 * Hands the parent to the platform controller; the hide flag starts false.
 */
#include "toolkit/views/AccessibilityHiddenViewController.h"

namespace toolkit {

AccessibilityHiddenViewController::AccessibilityHiddenViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

} // namespace toolkit
