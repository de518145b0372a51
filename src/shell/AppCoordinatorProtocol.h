#pragma once

#include <QUrl>

namespace shell {

// How other objects reach the top coordinator; they hold it weakly.
class AppCoordinatorProtocol {
public:
    virtual ~AppCoordinatorProtocol() = default;
    // Offers a URL handed to the application: a link, or a book file.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace shell
