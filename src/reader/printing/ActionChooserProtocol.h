#pragma once

namespace reader::printing {

// Told which item of a list the user chose (the print history's rows tell
// the print dialog which range to print again).
class ActionChooserProtocol {
public:
    virtual ~ActionChooserProtocol() = default;
    virtual void actionChosen(int itemNumber) = 0;
};

} // namespace reader::printing
