#pragma once

// One page image of a print job, fetched with a plain GET through the
// platform's shared URL session. Only an http(s) address is fetched, only a
// 2xx answer is read, and the body must be an image (32 MB at most). The
// answer comes on the main thread; an address that is refused at once is
// answered before the call returns.

#include <QByteArray>
#include <QString>

#include <functional>

namespace reader::printing {

struct PageImage {
    bool ok = false;
    QByteArray bytes; // the encoded image, when ok
    QString message; // the user's text of a failure
    QString debugReason; // the log's text of a failure
};

void fetchPageImage(const QString& urlText, std::function<void(const PageImage&)> done);

// A page address as log lines show it: the job's token left out.
QString withoutToken(const QString& url);

} // namespace reader::printing
