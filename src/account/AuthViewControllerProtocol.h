#pragma once

namespace account {

// What the sign-in screens ask of the sign-in coordinator.
class AuthViewControllerProtocol {
public:
    virtual ~AuthViewControllerProtocol() = default;
    virtual void createAccount() = 0;
    virtual void forgotPassword() = 0;
    virtual void openSupport() = 0;
    // Chooses and shows the sign-in screen again (the offline screen's retry).
    virtual void start() = 0;
};

} // namespace account
