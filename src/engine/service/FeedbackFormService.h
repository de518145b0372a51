#pragma once

#include "engine/service/LoopbackHttpServer.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

// The embedded service's feedback form: takes the posted responses at
// "/forms/feedback/formResponse", answers 200 to a response that carries
// the form's five fields (400 otherwise, 413 over maxReportBytes), writes
// one log line per response (its size and tags, never its text) and keeps
// each one decoded, one JSON object per line of its report file. The file
// is kept under maxReportFileBytes: past it, the older reports move to
// "<file>.1" (replacing the ones there).
class FeedbackFormService {
public:
    static constexpr const char* path = "/forms/feedback/formResponse";
    // The form's field keys, in the order the application sends them, and
    // the names the kept reports give them.
    static const QStringList& fieldKeys();
    static const QStringList& fieldNames();
    // Far more than any comment typed in the form takes.
    static constexpr qint64 maxReportBytes = 64 * 1024;
    static constexpr qint64 maxReportFileBytes = 4 * 1024 * 1024;

    // Where the reports are appended ("" keeps them in memory only).
    void setReportFile(const QString& path) { reportFile_ = path; }
    const QString& reportFile() const { return reportFile_; }

    void addRoutes(LoopbackHttpServer& server);
    LoopbackHttpServer::Response formResponse(const LoopbackHttpServer::Request& request);

    // The latest reports taken since the start (at most 100), oldest first.
    const std::vector<QJsonObject>& reports() const { return reports_; }

    // The fields of an "application/x-www-form-urlencoded" body, in order
    // ("+" is a blank, "%XX" a byte, the bytes UTF-8). Repeated keys keep
    // their first value.
    static std::vector<std::pair<QString, QString>> decodeForm(const QByteArray& body);

private:
    QString reportFile_;
    std::vector<QJsonObject> reports_;
};

} // namespace engine
