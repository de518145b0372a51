/*
 * Turns a posted form body into one JSON report. formResponse has decodeForm split the body into
 * decoded pairs, then looks up each expected key and stores its value under the name at the same
 * index. A missing field ends the request before anything is kept. A complete report goes to the
 * in-memory list first and then, when a report file is set, to the end of that file.
 */
#include "engine/service/FeedbackFormService.h"

#include "log/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>

namespace engine {

const QStringList& FeedbackFormService::fieldKeys()
{
    // Paired by index with fieldNames(), so both lists must keep the same length and order.
    static const QStringList keys { "entry.2113543303", "entry.689310773", "entry.1495804462",
        "entry.1790631542", "entry.1829366444" };
    return keys;
}

const QStringList& FeedbackFormService::fieldNames()
{
    static const QStringList names { "category", "book", "comments", "tags", "emailMe" };
    return names;
}

void FeedbackFormService::addRoutes(LoopbackHttpServer& server)
{
    server.addRoute(
        "POST", QString::fromLatin1(path), [this](const auto& request) { return formResponse(request); });
}

std::vector<std::pair<QString, QString>> FeedbackFormService::decodeForm(const QByteArray& body)
{
    std::vector<std::pair<QString, QString>> fields;
    // Splitting an empty body would still give one empty part, and so a field with an empty name.
    if (body.isEmpty())
        return fields;
    for (QByteArray part : body.split('&')) {
        // Done before the percent decoding so that an encoded plus survives: "a+b%2Bc" becomes "a
        // b+c".
        part.replace('+', ' ');
        // The first '=' separates, so "a=b=c" gives the value "b=c"; a part without one becomes a
        // key with an empty value.
        const qsizetype equals = part.indexOf('=');
        const QByteArray key = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        if (std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }))
            continue;
        fields.emplace_back(name, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

LoopbackHttpServer::Response FeedbackFormService::formResponse(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Response response;
    response.contentType = "text/plain; charset=utf-8";
    if (request.path != QLatin1String(path)) {
        return LoopbackHttpServer::Response::notFound();
    }
    if (request.body.size() > maxReportBytes) {
        LOG_WARN("feedback form response of {} bytes refused", request.body.size());
        response.status = 413;
        response.body = "report too large\n";
        return response;
    }
    const auto fields = decodeForm(request.body);
    QJsonObject report;
    for (int i = 0; i < fieldKeys().size(); ++i) {
        const auto it = std::find_if(
            fields.begin(), fields.end(), [&](const auto& f) { return f.first == fieldKeys()[i]; });
        // An absent key is refused, but an empty value passes.
        if (it == fields.end()) {
            LOG_WARN("feedback form response without the field {}", fieldKeys()[i].toStdString());
            response.status = 400;
            response.body = "missing field " + fieldKeys()[i].toUtf8() + "\n";
            return response;
        }
        report.insert(fieldNames()[i], it->second);
    }
    reports_.push_back(report);
    // In memory only the latest.
    constexpr std::size_t kKeptInMemory = 100;
    if (reports_.size() > kKeptInMemory)
        reports_.erase(reports_.begin());
    const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact);
    LOG_INFO("feedback report of {} bytes, tags: {}", line.size(),
        report.value(QStringLiteral("tags")).toString().left(200).toStdString());
    if (!reportFile_.isEmpty()) {
        // The 1 is the newline: with 4194000 bytes in the file, a line of 303 still fits and one
        // of 304 moves the file away.
        if (QFileInfo(reportFile_).size() + line.size() + 1 > maxReportFileBytes) {
            // QFile::rename does not overwrite, so the older file has to go first.
            QFile::remove(reportFile_ + QStringLiteral(".1"));
            QFile::rename(reportFile_, reportFile_ + QStringLiteral(".1"));
        }
        QFile file(reportFile_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line + '\n');
        else
            LOG_WARN("could not keep the feedback report in {}", reportFile_.toStdString());
    }
    response.body = "Your response has been recorded.\n";
    return response;
}

} // namespace engine
