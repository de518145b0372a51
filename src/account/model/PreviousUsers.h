#pragma once

#include <QStringList>

namespace account {

// The e-mail addresses that signed in on this computer, newest first, kept in
// the user default "EmailLogins" as comma-separated text.
class PreviousUsersProtocol {
public:
    virtual ~PreviousUsersProtocol() = default;
    virtual QStringList emails() const = 0;
    virtual void add(const QString& email) = 0;
};

class PreviousUsers final : public PreviousUsersProtocol {
public:
    static PreviousUsers& shared();

    QStringList emails() const override;
    void add(const QString& email) override;
};

} // namespace account
