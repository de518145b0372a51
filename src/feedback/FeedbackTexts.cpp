/*
 * Builds the version suffix that reports carry and runs the two modal alerts that follow a report,
 * one for thanks and one for failure. Both alerts block their caller until they are dismissed, so
 * whatever must be visible or usable behind them has to be set up before the call.
 */
#include "feedback/FeedbackTexts.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/ProcessInfo.h"

#include <QJsonObject>

namespace feedback {

QString feedbackVersionText(const shell::AppConfiguration& appConfig)
{
    const QJsonValue build
        = platform::Bundle::main().infoDictionary().value(QLatin1String("CFBundleVersion"));
    // A build number that is missing or not stored as a string becomes "0", so the suffix keeps
    // its number of parts.
    const QString buildText = build.isString() ? build.toString() : QStringLiteral("0");
    QString text = QStringLiteral(" - MAC Version: ") + appConfig.bundleName() + QLatin1Char('_')
        + appConfig.shortVersionString() + QLatin1Char('_') + buildText + QLatin1Char('_')
        + platform::ProcessInfo::operatingSystemVersionString();
    // Runs last, so blanks inside the bundle name and the system text go too: "Desk_1.2_34_Version
    // 14" ends as "Desk_1.2_34_Version_14".
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    return text;
}

void showThanksAlert(const shell::AppConfiguration& appConfig, bool withApplicationIcon)
{
    platform::Alert alert;
    alert.icon = withApplicationIcon ? platform::AlertIcon::application() : platform::AlertIcon::none();
    alert.style = platform::AlertStyle::Informational;
    alert.messageText = platform::localized("beta_feedback_thanks_title");
    alert.informativeText = platform::localizedFormat("beta_feedback_message", appConfig.brand);
    auto& done = alert.addButton(platform::localized("done_label"));
    done.accessibilityLabel = platform::localized("done_label");
    alert.runModal();
}

void showFailureAlert(const FeedbackResult& result)
{
    platform::Alert alert;
    alert.icon = platform::AlertIcon::none();
    alert.style = platform::AlertStyle::Warning;
    alert.messageText = platform::localized("feedback_failed_title");
    // 413 is HTTP's answer for a body that is too large. The user can cure that by shortening the
    // text, so errorText is left out there.
    alert.informativeText = result.statusCode == 413
        ? platform::localized("feedback_too_long_message")
        : platform::localizedFormat("feedback_failed_message", result.errorText);
    auto& ok = alert.addButton(platform::localized("OK"));
    ok.accessibilityLabel = platform::localized("OK");
    alert.runModal();
}

} // namespace feedback
