#pragma once

#include <QStringList>

#include <optional>

namespace account {

// The e-mail addresses that signed in on this computer account, oldest
// first, kept in the user default "EmailLogins" as comma-joined text.
class PreviousUsersProtocol {
public:
    virtual ~PreviousUsersProtocol() = default;
    virtual void add(const QString& email) = 0;
    virtual std::optional<QStringList> pastUsers() const = 0;
};

class PreviousUsers final : public PreviousUsersProtocol {
public:
    static constexpr const char* kEmailLoginString = "EmailLogins";

    static PreviousUsers& shared();

    // Appends the address unless it is empty, holds a "," (it would read
    // back as two entries), or equals a stored entry regardless of case.
    void add(const QString& email) override;
    // Nothing when no text is stored or it is empty.
    std::optional<QStringList> pastUsers() const override;
};

} // namespace account
