#pragma once

// No one signed in on this computer before, and no one is remembered.
// Header-only: it needs the account model, which only the tests that include
// it link.

#include "account/model/PreviousUsers.h"

namespace testsupport {

class NoPreviousUsers : public account::PreviousUsersProtocol {
public:
    std::optional<QStringList> pastUsers() const override { return std::nullopt; }
    void add(const QString&) override { }
};

} // namespace testsupport
