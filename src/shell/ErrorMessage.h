#pragma once

#include <QString>

// A message for the user: a title and a description (either may be empty).
// View models publish these; screens and coordinators show them.
struct ErrorMessage {
    QString title;
    QString description;
    bool operator==(const ErrorMessage&) const = default;
};
