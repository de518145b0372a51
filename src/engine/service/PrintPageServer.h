#pragma once

// The print service of the embedded book service: each print job gets a
// random token, and its pages are served by the loopback server as
// "/print/<token>/<n>.png" (n from 1). A page is what the book holds between
// two places; it is rendered when it is fetched (PNG at 150 dpi) by the
// renderer the page view installs; unknown tokens and page numbers answer
// 404. Main thread.

#include "engine/books/KRBookLocation.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class KRBook;

namespace engine {

class LoopbackHttpServer;

class PrintPageServer : public std::enable_shared_from_this<PrintPageServer> {
public:
    // Renders one page (what the book holds in the span) as PNG bytes; empty
    // on failure.
    using PageRenderer = std::function<QByteArray(const KRBook& book, const KRBookTextRange& span)>;

    static constexpr int kDotsPerInch = 150;
    static constexpr int kMaxJobs = 32; // the oldest tokens expire first

    // Adds the "/print/" route to server; once the print pages are gone the
    // route answers 404.
    static std::shared_ptr<PrintPageServer> create(LoopbackHttpServer* server);

    // The renderer for every print service (set once by the page view).
    static void setPageRenderer(PageRenderer renderer);

    // Registers a job over the given pages (in print order) and answers the
    // pages' addresses.
    QStringList addJob(std::shared_ptr<const KRBook> book, std::vector<KRBookTextRange> pages);
    void forgetJob(const QString& token);
    // The job whose pages are at these addresses ends: its token dies at
    // once (addresses of no live job are passed over).
    void endJobOf(const QStringList& pageUrls);
    // Every token dies (the sign-in they were made for has ended).
    void forgetAllJobs();
    bool isLive(const QString& token) const { return jobs_.contains(token); }

private:
    explicit PrintPageServer(QUrl base);
    struct Job {
        std::shared_ptr<const KRBook> book;
        std::vector<KRBookTextRange> pages;
    };
    QUrl base_;
    QHash<QString, Job> jobs_;
    QStringList order_;
    QByteArray renderPage(const QString& token, int page) const;
};

} // namespace engine
