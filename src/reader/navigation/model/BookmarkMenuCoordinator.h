#pragma once

#include "popups/Menus.h"
#include "popups/StackViewControllers.h" // Menus.h needs the complete stack type
#include "reader/navigation/model/BookmarkViewModel.h"
#include "rx/Rx.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;

namespace popups {
class Popups;
}

namespace shell {
class AppConfiguration;
}

namespace navigation {

// The small menu of one bookmark row, opened from the keyboard: a popover
// titled "Bookmarks Menu" beside the row with "View in Book" and "Delete
// Bookmark".
class BookmarkMenuCoordinator : public std::enable_shared_from_this<BookmarkMenuCoordinator>,
                                public popups::RowSelectedProtocol {
public:
    static QStringList menuItems();

    BookmarkMenuCoordinator();
    ~BookmarkMenuCoordinator() override;

    toolkit::WeakRef<BookmarksViewControllerProtocol> delegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    rx::DisposeBag disposeBag;

    // Closes the open menu, then shows the menu of the bookmark anchored at
    // the view.
    void showMenu(QWidget* from, const std::shared_ptr<BookmarkViewModel>& bookmark);
    void closePopup();

    popups::Popups* popup() const { return popup_.get(); }
    popups::SimpleMenuViewController* menu() const { return menu_; }
    std::shared_ptr<BookmarkViewModel> bookmark() const { return bookmark_; }

    // The menu's rows: 0 "View in Book", 1 "Delete Bookmark".
    void rowSelected(int index) override;

private:
    std::unique_ptr<popups::Popups> popup_;
    QPointer<popups::SimpleMenuViewController> menu_;
    std::shared_ptr<BookmarkViewModel> bookmark_;
};

} // namespace navigation
