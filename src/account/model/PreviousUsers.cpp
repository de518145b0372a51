#include "account/model/PreviousUsers.h"

#include "platform/UserDefaults.h"

namespace account {
namespace {
const QString key = QStringLiteral("EmailLogins");
}

PreviousUsers& PreviousUsers::shared()
{
    static PreviousUsers users;
    return users;
}

QStringList PreviousUsers::emails() const
{
    const QString text = platform::UserDefaults::standard().stringForKey(key).value_or(QString());
    return text.isEmpty() ? QStringList() : text.split(',', Qt::SkipEmptyParts);
}

void PreviousUsers::add(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList list = emails();
    list.removeAll(trimmed);
    list.prepend(trimmed);
    platform::UserDefaults::standard().setString(key, list.join(','));
}

} // namespace account
