/*
 * Shows a page in an embedded text browser and puts page and resource reads through one test,
 * mayRead(). loadFileURL() sets the location that test uses, and load() then moves between pages
 * inside it.
 */
#include "app/screens/WebContentView.h"

#include "log/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

namespace app {

class LocalHtmlView::Browser : public QTextBrowser {
public:
    explicit Browser(LocalHtmlView* owner)
        : QTextBrowser(owner)
        , owner_(owner)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        // A relative name counts from the page shown: "img/a.png" in /book/p.html is tested as
        // /book/img/a.png.
        const QUrl resolved = source().isValid() ? source().resolved(name) : name;
        if (!owner_->mayRead(resolved))
            return {};
        return QTextBrowser::loadResource(type, resolved);
    }

private:
    LocalHtmlView* owner_;
};

LocalHtmlView::LocalHtmlView(QWidget* parent)
    : WebContentView(parent)
    , browser_(new Browser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

bool LocalHtmlView::mayRead(const QUrl& url) const
{
    if (!url.isLocalFile() || !readAccess_.isLocalFile())
        return false;
    // The canonical path has links and ".." resolved, and is empty for a file that does not exist.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QFileInfo access(readAccess_.toLocalFile());
    const QString allowed = access.canonicalFilePath();
    if (path.isEmpty() || allowed.isEmpty())
        return false;
    // The added slash keeps /data/book from also admitting /data/bookshelf.
    if (access.isDir())
        return path == allowed || path.startsWith(allowed + '/');
    // Access to a file also covers the files beside it, as for a page and
    // the images it shows.
    return path == allowed || QFileInfo(path).absolutePath() == access.absolutePath();
}

void LocalHtmlView::loadFileURL(const QUrl& url, const QUrl& readAccessURL)
{
    // Set before the test, which compares against this member.
    readAccess_ = readAccessURL;
    if (!mayRead(url)) {
        LOG_WARN("web content: not loading a page outside its read access");
        return;
    }
    current_ = url;
    browser_->setSource(url, QTextDocument::HtmlResource);
}

void LocalHtmlView::load(const QUrl& url, double)
{
    // Local pages only: a request for anything else is not made.
    if (url == current_)
        return;
    // Before the first loadFileURL() the access location is empty, so the request is refused here.
    if (!mayRead(url)) {
        LOG_WARN("web content: only local pages are shown here");
        return;
    }
    current_ = url;
    browser_->setSource(url, QTextDocument::HtmlResource);
}

} // namespace app
