#pragma once

#include "windows/LibraryModels.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;

namespace account {
class UserViewModel;
}
namespace platform {
class ViewController;
}
namespace shell {
class AppConfiguration;
class AppCoordinatorProtocol;
} // namespace shell

namespace windows {

class MainViewController;
class WindowManager;

// The Library tab's coordinator as the window manager, the main window and
// the tab content reach it. The coordinator lives above this layer; the
// application installs the factory that makes it.
class LibraryCoordinatorProtocol {
public:
    virtual ~LibraryCoordinatorProtocol() = default;

    // Builds the Library tab's container and starts the library.
    virtual void start() = 0;
    // The Library tab's content; none when it could not be made.
    virtual platform::ViewController* libraryContainerViewController() const = 0;
    // Drops every binding (the Library tab is shutting down).
    virtual void shutDown() = 0;

    // Main menu commands.
    virtual void showShop() = 0;
    virtual void showMyAccount() = 0;
    virtual void showHelp() = 0;
    virtual void signOut() = 0;
    virtual void updateLibrary() = 0;
    virtual void showManageHighlighters() = 0;
    virtual void focusLibrarySearch() = 0;
    // Book commands on the selected book.
    virtual void copyURL(const std::shared_ptr<BookViewModel>& book) = 0;
    virtual void removeDownload(const std::shared_ptr<BookViewModel>& book) = 0;
    virtual void downloadOrOpenBook(const std::shared_ptr<BookViewModel>& book, bool askFirst) = 0;
    // Validates the library's menu items while no reader tab is current.
    virtual bool validateLibraryMenuItem(QAction* item) = 0;

    // The book whose info panel was last opened on a segment; none.
    virtual std::shared_ptr<BookViewModel> selectedBook() const = 0;
    // Follows the user's signed-in state.
    virtual bool isSignedIn() const = 0;
    // The titles the library shows, in order (for the Window menu and tests).
    virtual QStringList bookTitles() const = 0;
};

// What the window manager hands the factory of the Library tab's coordinator.
struct LibraryCoordinatorContext {
    MainViewController* mainViewController = nullptr;
    std::shared_ptr<account::UserViewModel> userViewModel;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::weak_ptr<WindowManager> windowManager;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;
};

using LibraryCoordinatorFactory
    = std::function<std::shared_ptr<LibraryCoordinatorProtocol>(const LibraryCoordinatorContext&)>;

} // namespace windows
