#pragma once

#include <QString>
#include <QWidget>

namespace toolkit {

// How a view answers the custom rotors: the text a typed rotor filter is
// matched against, and the element the screen-reader cursor moves to (the
// control itself for controls; none for views that are themselves the
// target).
class RotorItemProtocol {
public:
    virtual ~RotorItemProtocol() = default;
    virtual QString rotorTitle() const = 0;
    virtual QWidget* rotorCell() const = 0;
};

// The rotor title of views that answer with their accessibility label: the
// label, or the empty text when there is none.
QString accessibilityLabelOrEmpty(const QWidget* view);

} // namespace toolkit
