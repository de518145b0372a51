/*
 * Posts feedback forms over HTTP to the page server of a LocalBookService and checks the status,
 * the reports kept in memory, the report file and the log. The fixture replaces the catalogue's
 * locations with a single form address, points the reports at a temporary file and starts the
 * server; its tests then read the address from publicLocations() and send bodies with post. One
 * test skips the server and calls the form decoder directly.
 */
#include "SessionTestSupport.h"

#include "engine/service/FeedbackFormService.h"
#include "engine/service/LocalBookService.h"
#include "log/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace servicetest;

namespace {

// Returns the HTTP status, or 0 when the reply carries none, as after a refused connection, so a
// transport failure does not match an expected code.
int post(const QUrl& url, const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = manager.post(request, body);
    // qWaitFor keeps processing events for up to 5 seconds; a plain blocking wait would stop the
    // network classes from finishing the reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

// The third field decodes to "a&b=c +%é", a line end and "line": %26 is &, %3D is =, a bare + is a
// blank, %2B is +, %25 is %, and %C3%A9 are the two UTF-8 bytes of é. The second field is present
// but empty, which is allowed.
const QByteArray fullBody
    = "entry.2113543303=Bugs+in+App&entry.689310773=&entry.1495804462=a%26b%3Dc+%2B%25%C3%A9%0A"
      "line&entry.1790631542=Sign+In%2CSearch&entry.1829366444=no";

class ServiceFeedbackFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before the service is created. The address is relative, and the service is
        // expected to resolve it against the page server's base address.
        writeBytes(fixture.path("locations.json"), R"({"feedbackForm": "forms/feedback/formResponse"})");
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        service->feedbackForm().setReportFile(reports.filePath("reports.jsonl"));
        ASSERT_TRUE(service->startPageServer());
    }
    CatalogueFixture fixture;
    QTemporaryDir reports;
    // Declared last and so released first, while the catalogue and report folders still exist.
    std::shared_ptr<engine::LocalBookService> service;
};

} // namespace

TEST_F(ServiceFeedbackFormTest, TheFormAddressPointsAtTheServerAndIsPublic)
{
    const QUrl form(service->publicLocations().feedbackForm);
    EXPECT_EQ(form.scheme(), "http");
    EXPECT_EQ(form.host(), "127.0.0.1");
    EXPECT_TRUE(form.path().endsWith("/formResponse"));
    EXPECT_EQ(form, service->pageServer()->baseUrl().resolved(QUrl("forms/feedback/formResponse")));
}

TEST_F(ServiceFeedbackFormTest, AResponseWithTheFiveFieldsIsTakenDecodedAndKeptAsOneJsonLine)
{
    const QUrl form(service->publicLocations().feedbackForm);
    EXPECT_EQ(post(form, fullBody), 200);
    // Two fields are empty here. A response needs the five keys, not five values.
    EXPECT_EQ(post(form,
                  "entry.2113543303=na&entry.689310773=&entry.1495804462=Happy&entry.1790631542=&entry."
                  "1829366444=no"),
        200);

    ASSERT_EQ(service->feedbackForm().reports().size(), 2u);
    const QJsonObject first = service->feedbackForm().reports().front();
    EXPECT_EQ(first.value("category").toString(), "Bugs in App");
    EXPECT_EQ(first.value("book").toString(), "");
    EXPECT_EQ(first.value("comments").toString(), QString::fromUtf8("a&b=c +%é\nline"));
    EXPECT_EQ(first.value("tags").toString(), "Sign In,Search");
    EXPECT_EQ(first.value("emailMe").toString(), "no");

    QFile file(reports.filePath("reports.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line end inside the first comment is escaped in JSON, so splitting at line ends still
    // yields whole reports. The third piece is the empty rest after the last line end.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the end
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object(), first);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value("comments").toString(), "Happy");
}

TEST_F(ServiceFeedbackFormTest, AResponseWithoutOneOfTheFieldsIsRefused)
{
    const QUrl form(service->publicLocations().feedbackForm);
    // Joining and splitting at blanks turns the list of strings into byte arrays; it works because
    // the keys contain no blank. Each round renames one key to "other", so the body still has five
    // fields but lacks a required one.
    for (const QByteArray& key : engine::FeedbackFormService::fieldKeys().join(' ').toLatin1().split(' ')) {
        QByteArray body = fullBody;
        body.replace(key + "=", "other=");
        EXPECT_EQ(post(form, body), 400) << key.constData();
    }
    EXPECT_EQ(post(form, ""), 400);
    EXPECT_TRUE(service->feedbackForm().reports().empty());
}

TEST(FeedbackFormDecoding, PlusIsABlankAndPercentBytesAreUtf8)
{
    // Five parts give four fields, as the second "a" is dropped and the first value stays. In
    // "x+y%2B" the plus has to become a blank before the percent bytes are decoded, or the decoded
    // plus would turn into a blank too. A name without "=" yields an empty value.
    const auto fields = engine::FeedbackFormService::decodeForm("a=x+y%2B&b=%F0%9F%98%80&c=&a=again&d");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], std::make_pair(QString("a"), QString("x y+")));
    EXPECT_EQ(fields[1].second, QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(fields[2].second, "");
    EXPECT_EQ(fields[3], std::make_pair(QString("d"), QString()));
}

TEST_F(ServiceFeedbackFormTest, OversizedReportsAreRefusedAndTheReportsFileStaysBounded)
{
    const QUrl form(service->publicLocations().feedbackForm);
    const QString file = reports.filePath("reports.jsonl");
    // Reports of a megabyte each, as another local user could post: none is
    // kept.
    const QByteArray huge = "entry.2113543303=Bugs+in+App&entry.689310773=&entry.1495804462="
        + QByteArray(1000 * 1000, 'x') + "&entry.1790631542=Search&entry.1829366444=no";
    // Each body is a little over 1000000 bytes. It must be refused before anything is stored, so
    // not even an empty report file may appear.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post(form, huge), 413) << "post " << i;
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(service->feedbackForm().reports().empty());

    // Many reports of the largest size taken: the file never passes its
    // bound, the newest report is always in it.
    const QByteArray large = "entry.2113543303=Bugs+in+App&entry.689310773=&entry.1495804462="
        + QByteArray(60 * 1000, 'y') + "&entry.1790631542=Search&entry.1829366444=no";
    // Enough posts to pass the bound: the quotient alone fills it to within one report, and ten
    // more add 600000 bytes. With a bound of 600000, for example, this would be 20 posts.
    const int count = int(engine::FeedbackFormService::maxReportFileBytes / (60 * 1000)) + 10;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(post(form, large), 200) << "post " << i;
        // Checked after each post, since a file that outgrew the bound and was then cut back would
        // look right at the end.
        EXPECT_LE(QFileInfo(file).size(), engine::FeedbackFormService::maxReportFileBytes) << "post " << i;
    }
    // size() is 0 for a missing file, so this also shows that the report file exists after the
    // last post.
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_LE(QFileInfo(file + ".1").size(), engine::FeedbackFormService::maxReportFileBytes);
}

namespace {

// Keeps the text of log messages. A message may come from another thread, so the list is touched
// only under the mutex, by write and by the reading test alike.
class LineRecorder : public logging::Sink {
public:
    void write(const logging::Message& m) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(m.text);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(ServiceFeedbackFormTest, TheLogTellsAReportsSizeAndTagsButNotItsText)
{
    auto recorder = std::make_shared<LineRecorder>();
    logging::Logger::shared().addSink(recorder);
    // A guard rather than a call at the end, because a failed ASSERT returns early and would leave
    // the sink in the shared logger for later tests.
    const auto removeSink = qScopeGuard([&] { logging::Logger::shared().removeSink(recorder); });
    const QByteArray body = "entry.2113543303=Bugs+in+App&entry.689310773=&entry.1495804462=my+private+words"
                            "&entry.1790631542=Sign+In%2CSearch&entry.1829366444=no";
    ASSERT_EQ(post(QUrl(service->publicLocations().feedbackForm), body), 200);
    // Held until the test returns, and released before the guard above removes the sink. Nothing
    // on this thread may log in between, as write would wait for the same mutex.
    std::lock_guard lock(recorder->mutex);
    bool told = false;
    for (const std::string& line : recorder->lines) {
        EXPECT_EQ(line.find("private words"), std::string::npos) << line;
        // Size and tags have to stand in the same line to count.
        if (line.find("feedback report of ") != std::string::npos
            && line.find("Sign In,Search") != std::string::npos)
            told = true;
    }
    EXPECT_TRUE(told);
}
