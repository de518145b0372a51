#pragma once

#include <QString>

#include <ostream>

// A user-facing error: a title and a description (either may be empty), both
// localised. View models publish these; screens and coordinators show them.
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
