#pragma once

#include "toolkit/views/Protocols.h"

namespace toolkit {

// Told when a field or text view takes the focus (or, for the click-reporting
// search field, is clicked). The sender tells an adopter with several fields
// which one reports; the toolkit always passes no context.
class FocusProtocol {
public:
    virtual ~FocusProtocol() = default;
    virtual void onFocus(QWidget* sender, const Context& context) = 0;
};

} // namespace toolkit
