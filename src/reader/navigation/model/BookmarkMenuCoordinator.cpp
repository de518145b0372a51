/*
 * Shows a small popup menu for one bookmark and carries out the chosen row. The bookmark is
 * remembered when the menu opens, and the row callback reads it back to navigate through the
 * delegate or delete through the bookmark's collection. The menu controller is created once and
 * reused, while each opening gets a new popup.
 */
#include "reader/navigation/model/BookmarkMenuCoordinator.h"

#include "platform/Localization.h"
#include "popups/Popups.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/StoryboardInstantiation.h"

namespace navigation {

QStringList BookmarkMenuCoordinator::menuItems()
{
    return { platform::localized("View in Book"), platform::localized("Delete Bookmark") };
}

BookmarkMenuCoordinator::BookmarkMenuCoordinator() = default;

BookmarkMenuCoordinator::~BookmarkMenuCoordinator()
{
    closePopup();
    // The controller outlives each popup, so it is deleted here, after the popup showing it is
    // gone; a null pointer is harmless.
    delete menu_.data();
}

void BookmarkMenuCoordinator::closePopup()
{
    if (popup_)
        popup_->close();
    popup_.reset();
}

void BookmarkMenuCoordinator::showMenu(QWidget* from, const std::shared_ptr<BookmarkViewModel>& bookmark)
{
    closePopup();
    bookmark_ = bookmark;
    if (!menu_) {
        popups::registerStoryboardScenes();
        menu_ = toolkit::instantiateController<popups::SimpleMenuViewController>(
            platform::Storyboard::named("Reader"));
    }
    const QColor highlight = toolkit::lightBlueHighlightColor();
    const QString title = platform::localized("Bookmarks Menu");
    // shared_from_this() needs a coordinator already owned by a shared_ptr and throws otherwise.
    menu_->setup(highlight, toolkit::WeakRef<popups::RowSelectedProtocol>(shared_from_this()), std::nullopt,
        menuItems(), std::nullopt, title, title);
    popups::PopupsOptions options;
    options.sourceView = from;
    popup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, menu_, title, options);
    popup_->show();
    // The keys go to the menu: its first row takes the focus.
    menu_->focusFirstItemLater();
}

void BookmarkMenuCoordinator::rowSelected(int index)
{
    // The local copy keeps the bookmark alive even if the delegate opens another menu meanwhile.
    const auto bookmark = bookmark_;
    closePopup();
    if (!bookmark)
        return;
    if (index == 0) {
        if (auto target = delegate.lock())
            target->goToBookmark(bookmark);
    } else if (index == 1) {
        if (bookmark->collection)
            bookmark->collection->deleteBookmark(bookmark->token);
    }
}

} // namespace navigation
