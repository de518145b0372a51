/*
 * Builds the what() text of both errors in the base class first, while the parameters still hold
 * their strings, and then moves those into the members.
 */
#include "engine/EngineErrors.h"

namespace engine {

StorageError::StorageError(QString filePath, QString message, Kind kind)
    : std::runtime_error(QStringLiteral("%1: %2").arg(filePath, message).toStdString())
    , filePath_(std::move(filePath))
    , message_(std::move(message))
    , kind_(kind)
{
}

} // namespace engine

BookOpenError::BookOpenError(Case errorCase, QString detail)
    : std::runtime_error(detail.toStdString())
    , case_(errorCase)
    , detail_(std::move(detail))
{
}
