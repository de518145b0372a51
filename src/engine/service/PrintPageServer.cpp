/*
 * Turns a print job into page addresses and answers fetches of them over the loopback server.
 * addJob files the book and its spans under a fresh token in jobs_ and records the token's age in
 * order_; the route made by create matches an address, and renderPage looks the job up and calls
 * the shared renderer. The two containers must change together. Any failure on the way yields
 * empty bytes, which the route turns into a 404.
 */
#include "engine/service/PrintPageServer.h"

#include "engine/books/KRBook.h"
#include "engine/service/LoopbackHttpServer.h"
#include "log/Log.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace engine {

namespace {

PrintPageServer::PageRenderer& renderer()
{
    // One renderer for the whole process, built on first use; until one is installed it is empty
    // and renderPage must test it.
    static PrintPageServer::PageRenderer instance;
    return instance;
}

QString newToken()
{
    // Left uninitialized because the next line fills all 16 bytes; their hex form is the 32
    // lowercase digits the route's pattern demands.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

PrintPageServer::PrintPageServer(QUrl base)
    : base_(std::move(base))
{
}

std::shared_ptr<PrintPageServer> PrintPageServer::create(LoopbackHttpServer* server)
{
    std::shared_ptr<PrintPageServer> pages(new PrintPageServer(server->baseUrl()));
    // The handler stays with the server, so a strong pointer in it would keep the print pages and
    // their books alive.
    std::weak_ptr<PrintPageServer> weak = pages;
    server->addRoute("GET", "/print/", [weak](const LoopbackHttpServer::Request& request) {
        // At most four digits with no leading zero, so toInt cannot overflow; the upper bound is
        // left to renderPage.
        static const QRegularExpression path(
            QStringLiteral("^/print/([0-9a-f]{32})/([1-9][0-9]{0,3})\\.png$"));
        const auto match = path.match(request.path);
        const auto self = weak.lock();
        if (!self || !match.hasMatch())
            return LoopbackHttpServer::Response::notFound();
        QByteArray png = self->renderPage(match.captured(1), match.captured(2).toInt());
        if (png.isEmpty())
            return LoopbackHttpServer::Response::notFound();
        LoopbackHttpServer::Response response;
        response.contentType = "image/png";
        response.body = std::move(png);
        return response;
    });
    return pages;
}

void PrintPageServer::setPageRenderer(PageRenderer pageRenderer)
{
    renderer() = std::move(pageRenderer);
}

QStringList PrintPageServer::addJob(std::shared_ptr<const KRBook> book, std::vector<KRBookTextRange> pages)
{
    const QString token = newToken();
    // Counted before pages is moved into the job.
    const int count = static_cast<int>(pages.size());
    jobs_.insert(token, Job { std::move(book), std::move(pages) });
    order_.append(token);
    // With the 33rd job the list briefly holds 33 tokens, and the first one goes.
    while (order_.size() > kMaxJobs)
        jobs_.remove(order_.takeFirst());
    QStringList urls;
    for (int n = 1; n <= count; ++n)
        urls.append(base_.resolved(QUrl(QStringLiteral("print/%1/%2.png").arg(token).arg(n))).toString());
    return urls;
}

void PrintPageServer::forgetJob(const QString& token)
{
    // A dead token left in order_ would still count towards kMaxJobs and push out a live job too
    // early.
    jobs_.remove(token);
    order_.removeAll(token);
}

void PrintPageServer::endJobOf(const QStringList& pageUrls)
{
    for (const QString& url : pageUrls) {
        // The leading "/" gives an empty first segment, so the token is segment 2. Further
        // addresses of the same job no longer find it and are skipped.
        const QStringList segments = QUrl(url).path().split(QLatin1Char('/'));
        // "/print/<token>/<n>.png"
        if (segments.size() == 4 && segments[1] == QStringLiteral("print") && jobs_.contains(segments[2]))
            forgetJob(segments[2]);
    }
}

void PrintPageServer::forgetAllJobs()
{
    jobs_.clear();
    order_.clear();
}

QByteArray PrintPageServer::renderPage(const QString& token, int page) const
{
    const auto job = jobs_.constFind(token);
    if (job == jobs_.constEnd() || page < 1 || page > static_cast<int>(job->pages.size()))
        return {};
    const auto& book = job->book;
    if (!book || !renderer()) {
        LOG_WARN("a print page cannot be rendered: {}", book ? "no renderer" : "the book is gone");
        return {};
    }
    // Pages count from 1 in addresses and from 0 in the vector.
    return renderer()(*book, job->pages[static_cast<std::size_t>(page - 1)]);
}

} // namespace engine
