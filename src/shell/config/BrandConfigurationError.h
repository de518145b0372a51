#pragma once

#include <QString>

#include <stdexcept>

namespace shell {

// Why the brand configuration could not be built: the title and message of
// the fatal-error alert.
class BrandConfigurationError : public std::runtime_error {
public:
    BrandConfigurationError(QString title, QString message)
        : std::runtime_error(message.toStdString())
        , title(std::move(title))
        , message(std::move(message))
    {
    }

    QString title;
    QString message;
};

} // namespace shell
