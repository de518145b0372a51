#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace app {

// Web content shown inside a screen. Screens talk to it only through this
// interface, so tests can put a recording fake in its place.
class WebContentView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Loads a local page; it may read the files under the read-access
    // location (a file or a folder).
    virtual void loadFileURL(const QUrl& url, const QUrl& readAccessURL) = 0;
    // Loads a request for the address, giving up after the time-out.
    virtual void load(const QUrl& url, double timeoutSeconds) = 0;
};

// Shows local HTML pages with Qt's rich-text engine. It loads nothing from
// the network and no file outside the read-access location, runs no
// scripts, and follows no links.
class LocalHtmlView : public WebContentView {
    Q_OBJECT
public:
    explicit LocalHtmlView(QWidget* parent = nullptr);

    void loadFileURL(const QUrl& url, const QUrl& readAccessURL) override;
    void load(const QUrl& url, double timeoutSeconds) override;

    QUrl currentURL() const { return current_; }
    QTextBrowser* browser() const { return browser_; }

private:
    class Browser;
    bool mayRead(const QUrl& url) const;

    QTextBrowser* browser_ = nullptr;
    QUrl readAccess_;
    QUrl current_;
};

} // namespace app
