/*
 * Fills the bookmarks panel of one book from its view model. Each list the model sends becomes a
 * completely new set of rows, or a single message row when it is empty or could not be read. The
 * row subscriptions live in a bag of their own, apart from those on the model, and that bag is
 * renewed with every new screen. Clicks go to the delegate and deletions to the bookmark's
 * collection; a deletion shows once the model sends its next list.
 */
#include "reader/navigation/BookmarksCoordinator.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/navigation/NavigationStyle.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewModel.h"
#include "reader/panels/Storyboards.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"

namespace navigation {

// The panel is created and configured before bindViewModel, because that call can fill it at once.
// It has no parent, so the destructor deletes it. Inside this body the name delegate means the
// parameter, which has already been moved from; the rows use the member.
BookmarksCoordinator::BookmarksCoordinator(std::shared_ptr<BookmarksViewModel> bookmarksViewModel,
    bool usingPageLabels, std::shared_ptr<shell::AppConfiguration> appConfig,
    toolkit::WeakRef<BookmarksViewControllerProtocol> delegate, QObject* parent)
    : QObject(parent)
    , delegate(std::move(delegate))
    , model_(std::move(bookmarksViewModel))
    , usingPageLabels_(usingPageLabels)
    , appConfig_(std::move(appConfig))
{
    panels::registerStoryboardScenes();
    panel_ = new panels::PanelViewController();
    panel_->appConfig = appConfig_;
    panel_->applyBranding();
    panel_->view();
    panel_->hideHeaderControls();
    panels::PanelViewController::Configuration configuration;
    configuration.title
        = styled(platform::localized(QStringLiteral("bookmarks_title")), toolkit::systemFont23(), textGrey);
    configuration.showSearch = false;
    configuration.showBarUnderTitle = true;
    configuration.showBarUnderSearch = true;
    configuration.bottomBorder = true;
    panel_->configure(configuration);
    bindViewModel();
}

// The subscriptions end first, so that no list or click can reach the panel while it is being
// deleted. The pointer is null if the panel was deleted elsewhere, and the delete then does
// nothing.
BookmarksCoordinator::~BookmarksCoordinator()
{
    disposeBag_ = rx::DisposeBag();
    itemBag_.reset();
    delete panel_.data();
}

void BookmarksCoordinator::panelWillShow()
{
    if (model_)
        model_->reobserveIfFailed();
}

void BookmarksCoordinator::setUsingPageLabels(bool usingPageLabels)
{
    if (usingPageLabels_ == usingPageLabels)
        return;
    usingPageLabels_ = usingPageLabels;
    // The message screens show no page labels, so an empty list needs no new screen.
    if (model_ && !model_->_items.value().empty())
        showRows(model_->_items.value());
}

void BookmarksCoordinator::bindViewModel()
{
    if (!model_)
        return;
    QPointer<BookmarksCoordinator> self(this);
    disposeBag_.add(model_->_items.asObservable().subscribe([self](const BookmarkList& items) {
        if (!self)
            return;
        if (items.empty())
            self->showEmptyState();
        else
            self->showRows(items);
    }));
    disposeBag_.add(model_->_loadFailed.asObservable().subscribe([self](bool failed) {
        if (!self)
            return;
        // A failure replaces the screen only when there are no rows; bookmarks read earlier stay
        // in view. A false value changes nothing by itself.
        if (failed && self->model_->_items.value().empty())
            self->showFailure();
    }));
}

void BookmarksCoordinator::showEmptyState()
{
    // Replacing the bag drops the subscriptions of the rows about to go.
    itemBag_.emplace();
    panels::PanelViewModel::NullScreen values;
    if (appConfig_)
        values.leadingImage = appConfig_->bookmarkImage;
    values.leadingToolTip = platform::localized(QStringLiteral("No Bookmarks yet!"));
    values.leadingText = styled(platform::localized(QStringLiteral("No Bookmarks yet!")),
        toolkit::boldSystemFont20(), textDark, Qt::AlignHCenter);
    values.mainText = styled(platform::localized(QStringLiteral(
                                 "Tap the bookmark icon below to bookmark the page that you're on!")),
        toolkit::systemFont16(), textDark, Qt::AlignHCenter);
    values.rowHeight = emptyRowHeight;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

// The advice to open the panel again works through panelWillShow, which has the model try a failed
// stream once more.
void BookmarksCoordinator::showFailure()
{
    itemBag_.emplace();
    panels::PanelViewModel::NullScreen values;
    values.leadingText = styled(platform::localized(QStringLiteral("Your bookmarks could not be read.")),
        toolkit::boldSystemFont20(), textDark, Qt::AlignHCenter);
    values.mainText
        = styled(platform::localized(QStringLiteral("Close the panel and open it again to try once more.")),
            toolkit::systemFont16(), textDark, Qt::AlignHCenter);
    values.rowHeight = 200;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

void BookmarksCoordinator::showRows(const BookmarkList& items)
{
    itemBag_.emplace();
    const toolkit::ColorRole grey = textLight;
    // Tinted once for all rows, in the Day colour whatever the theme.
    const QImage deleteImage = toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("delete")),
        toolkit::themeColor(grey, toolkit::Theme::Day));
    panels::PanelViewModels rows;
    QPointer<BookmarksCoordinator> self(this);
    for (const auto& bookmark : items) {
        panels::PanelViewModel::DatedInfo values;
        values.rowHeight = rowHeight;
        if (usingPageLabels_) {
            values.leadingText = styled(bookmark->pageLabel, toolkit::systemFont13(), grey);
            values.leadingToolTip = platform::localizedFormat(QStringLiteral("Page %@"), bookmark->pageLabel);
        } else {
            values.leadingToolTip = QString();
        }
        values.mainText
            = styled(bookmark->chapterTitle, toolkit::systemFont16(), toolkit::ColorRole::StrongText);
        values.mainToolTip = platform::localizedFormat(
            QStringLiteral("Chapter %@"), chapterTitleForPhrase(bookmark->chapterTitle));
        values.date = styled(bookmark->createdDate, toolkit::systemFont11(), grey);
        values.dateToolTip
            = platform::localizedFormat(QStringLiteral("Bookmark created on %@"), bookmark->createdDate);
        values.time = styled(bookmark->createdTime, toolkit::systemFont11(), grey);
        values.timeToolTip
            = platform::localizedFormat(QStringLiteral("Bookmark created at %@"), bookmark->createdTime);
        values.trailingImage = deleteImage;
        values.trailingImageToolTip = platform::localized(QStringLiteral("Delete Bookmark"));
        values.showOnHover = true;
        values.context = bookmark;
        if (delegate)
            values.delegate = delegate;
        values.hasBottomLine = true;
        values.bottomLineIndent = 8;
        auto row = panels::PanelViewModel::make()->datedInfo(values);
        // The handler copies the bookmark, as the loop variable refers into the list passed in. An
        // index of -1 means no selection and is ignored. The delegate is looked up at the click,
        // so it may differ from the one the row was given.
        itemBag_->add(row->_itemSelected.asObservable().subscribe([self, bookmark](int index) {
            if (!self || index == -1)
                return;
            if (self->model_)
                self->model_->select(index);
            if (auto target = self->delegate.lock())
                target->goToBookmark(bookmark);
        }));
        // Deletes the bookmark this row was made for, whatever index is reported; the index only
        // rules out -1. The row is not removed here.
        itemBag_->add(row->_trailingButtonSelected.asObservable().subscribe(
            [bookmark](const panels::PanelRowButton& pressed) {
                if (pressed.first != -1 && bookmark->collection)
                    bookmark->collection->deleteBookmark(bookmark->token);
            }));
        rows.push_back(row);
    }
    panel_->setPanelViewItems(rows);
}

} // namespace navigation
