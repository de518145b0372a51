/*
 * Builds the texts of the two engine exceptions. Each constructor composes what_ once and keeps
 * it, so that what() can hand out a pointer that lasts as long as the exception.
 */
#include "engine/service/ServiceErrors.h"

ReactiveTessalyError::ReactiveTessalyError(std::int32_t code, QString message)
    : code_(code)
    , message_(message.isEmpty() ? QStringLiteral("The book service failed.") : std::move(message))
    , what_(QStringLiteral("ReactiveTessalyError %1: %2").arg(code_).arg(message_).toStdString())
{
}

QString ReactiveTessalyError::localizedDescription() const
{
    return QStringLiteral("%1 (%2)").arg(message_).arg(code_);
}

// what_ calls message(), which reads case_; this works because case_ is declared, and so
// initialised, first.
SSOError::SSOError(Case c)
    : case_(c)
    , what_(QStringLiteral("SSOError %1: %2").arg(static_cast<int>(c)).arg(message()).toStdString())
{
}

QString SSOError::message() const
{
    switch (case_) {
    case Case::Generic:
        return QStringLiteral("Single sign-on failed.");
    case Case::NotSignedIn:
        return QStringLiteral(
            "The link belongs to another account and the current account could not be signed out.");
    case Case::LinkExpired:
        return QStringLiteral("The sign-in link is invalid or has expired.");
    case Case::OtherService:
        return QStringLiteral("The sign-in link is for another service.");
    case Case::Malformed:
        return QStringLiteral("The sign-in link is malformed.");
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return QStringLiteral("Single sign-on failed.");
}
