/*
 * Builds a localized alert naming the identifier and passes it to fatalError, which must not
 * return since this function is noreturn.
 */
#include "toolkit/views/StoryboardInstantiation.h"

#include "platform/Localization.h"

namespace toolkit {

void failToInstantiate(const QString& identifier)
{
    const QString title = platform::localized(QStringLiteral("Fatal Error"));
    const QString message = platform::localizedFormat(
        QStringLiteral("Couldn't instantiate view controller with identifier %@"), identifier);
    fatalError(title, message);
}

} // namespace toolkit
