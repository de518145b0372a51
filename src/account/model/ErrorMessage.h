#pragma once

#include <QString>

#include <ostream>

namespace account {

// A user-facing error: a title and a description, both localised.
struct ErrorMessage {
    QString title;
    QString description;

    bool operator==(const ErrorMessage&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ErrorMessage& m)
    {
        return os << "ErrorMessage(title: \"" << m.title.toStdString() << "\", description: \""
                  << m.description.toStdString() << "\")";
    }
};

} // namespace account
