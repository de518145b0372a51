#pragma once

namespace toolkit {

// Adopted by the heading text fields; the headings rotor reads their level
// directly, so the protocol needs no requirement.
class RotorHeaderProtocol {
public:
    virtual ~RotorHeaderProtocol() = default;
};

// Adopted by the main window's controller, which answers the rotor
// searches; never called through the protocol.
class RotorHandlerProtocol {
public:
    virtual ~RotorHandlerProtocol() = default;
};

} // namespace toolkit
