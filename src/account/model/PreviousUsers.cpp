/*
 * Keeps the remembered sign-in names as one comma-joined string in the user defaults, which add()
 * reads and rewrites as a whole.
 */
#include "account/model/PreviousUsers.h"

#include "log/Log.h"
#include "platform/UserDefaults.h"

namespace account {

PreviousUsers& PreviousUsers::shared()
{
    static PreviousUsers users;
    return users;
}

std::optional<QStringList> PreviousUsers::pastUsers() const
{
    const QString text
        = platform::UserDefaults::standard().stringForKey(kEmailLoginString).value_or(QString());
    // Splitting an empty text would give a list with one empty entry, not an empty list.
    if (text.isEmpty())
        return std::nullopt;
    return text.split(',');
}

void PreviousUsers::add(const QString& email)
{
    if (email.isEmpty())
        return;
    if (email.contains(',')) {
        LOG_INFO("not remembering a sign-in name that holds a comma");
        return;
    }
    const QStringList stored = pastUsers().value_or(QStringList());
    for (const QString& entry : stored)
        if (entry.compare(email, Qt::CaseInsensitive) == 0)
            return;
    // With "a,b" stored, adding "c" writes "a,b,c". An empty store gets "c" alone, since joining
    // would put a comma in front.
    const QString text = stored.isEmpty() ? email : stored.join(',') + ',' + email;
    platform::UserDefaults::standard().setString(kEmailLoginString, text);
}

} // namespace account
