/*
 * Creates the list and the two sheet controllers on first use, keeps them between showings, and
 * turns what they ask for into calls on a highlighter or on the signed-in user. Opening the popup
 * gives the list a newly loaded view; the list and the sheets then call back through their
 * delegate, which is this object. A sheet is filled in first and presented over the list
 * afterwards, so it does not appear once the popup has closed. Both sheets are dismissed through
 * the list that presented them. The object has to be owned by a shared_ptr, because showing the
 * popup calls shared_from_this.
 */
#include "reader/highlighters/ManageHighlightsCoordinator.h"

#include "engine/highlights/KRHighlighter.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Sheet.h"
#include "platform/Storyboard.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/Popups.h"
#include "popups/Storyboards.h"
#include "reader/highlighters/AddHighlighterViewController.h"
#include "reader/highlighters/ManageHighlightersViewController.h"
#include "reader/highlighters/RemoveHighlighterViewController.h"
#include "reader/highlighters/Storyboards.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"
#include "shell/adapters/UserProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"

#include <QAbstractButton>
#include <QApplication>

namespace highlighters {

namespace {

QString ui(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

// T has to declare a storyboardIdentifier. The scenes are registered on each call, before the
// lookup by name that relies on them.
template <typename T> T* instantiate()
{
    registerStoryboardScenes();
    return popups::instantiateController<T>(
        QStringLiteral("Reader"), QString::fromLatin1(T::storyboardIdentifier));
}

} // namespace

ManageHighlightsCoordinator::ManageHighlightsCoordinator(
    std::shared_ptr<shell::AppConfiguration> appConfig, ListModelSource listModel)
    : appConfig_(std::move(appConfig))
    , listModel_(std::move(listModel))
{
}

ManageHighlightsCoordinator::~ManageHighlightsCoordinator()
{
    // Detached first, so that a close during the popup's destruction cannot call popupWillClose on
    // an object that is itself being destroyed. The popup shows list_, so it goes before the
    // controllers. A controller already deleted elsewhere has left its QPointer null, and deleting
    // null does nothing.
    if (currentPopup_)
        currentPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>();
    currentPopup_.reset();
    delete add_.data();
    delete remove_.data();
    delete list_.data();
}

ManageHighlightersViewController* ManageHighlightsCoordinator::manageHighlightersViewController()
{
    // The QPointer turns null if the controller is deleted, and the next call then builds a new
    // one. Without a model source the list gets a null model.
    if (!list_) {
        list_ = instantiate<ManageHighlightersViewController>();
        list_->appConfig = appConfig_;
        list_->delegate = weak_from_this();
        list_->highlighterListViewModel = listModel_ ? listModel_() : nullptr;
        list_->view();
    }
    return list_;
}

AddHighlighterViewController* ManageHighlightsCoordinator::addHighlighterViewController()
{
    if (!add_) {
        add_ = instantiate<AddHighlighterViewController>();
        add_->appConfig = appConfig_;
        add_->delegate = weak_from_this();
        add_->view();
    }
    return add_;
}

RemoveHighlighterViewController* ManageHighlightsCoordinator::removeHighlighterViewController()
{
    if (!remove_) {
        remove_ = instantiate<RemoveHighlighterViewController>();
        remove_->appConfig = appConfig_;
        remove_->delegate = weak_from_this();
        // Set before view(), because loadView subscribes to this model; with a null model the
        // merge pop-up gets no targets.
        remove_->highlighterListViewModel = listModel_ ? listModel_() : nullptr;
        remove_->view();
    }
    return remove_;
}

void ManageHighlightsCoordinator::showManageHighlighters(QWidget* from)
{
    // With its delegate cleared, the old popup closes without reaching popupWillClose, so
    // currentPopup_ still owns it and reset() destroys it here, not on a later turn.
    if (currentPopup_) {
        currentPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>();
        currentPopup_->close();
        currentPopup_.reset();
    }
    auto* list = manageHighlightersViewController();
    // The controller outlives a showing, so the model is asked for again each time, and the view
    // is dropped and loaded anew with that model in place.
    list->highlighterListViewModel = listModel_ ? listModel_() : nullptr;
    list->reloadView();
    list->view();

    popups::PopupsOptions options;
    options.sourceView = from;
    options.tintButton = qobject_cast<QAbstractButton*>(from);
    options.preferredEdge = platform::RectEdge::MaxX;
    options.tintImage = toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("settings")), QColor(0x75, 0x75, 0x75));
    if (appConfig_)
        options.tintColor = appConfig_->themeColorB(6);
    options.untintColor = QColor(0x75, 0x75, 0x75);
    // The options are moved into the popup, so each one has to be set above this line.
    currentPopup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::nonModal, list, ui("Manage Highlighters"), std::move(options));
    // Drawn in the reading mode of the place it opens from: its button, else
    // the view that has the keys (the notebook's or the highlight popover's
    // button that asked for it).
    const QWidget* place = from ? from : ManageHighlightersHandle::ModePlace::current();
    if (!place)
        place = QApplication::focusWidget();
    // With no button, no current place and no focused widget, place is null and the popup keeps
    // its own mode.
    if (place && currentPopup_->viewController())
        toolkit::ThemeScope::lend(currentPopup_->viewController()->view(), place);
    currentPopup_->show();
    currentPopup_->willCloseDelegate
        = std::static_pointer_cast<popups::PopupsWillCloseProtocol>(shared_from_this());
}

// Releasing empties currentPopup_ at once, so presentSheet already treats the popup as closed
// while the object itself lives on until the event loop deletes it.
void ManageHighlightsCoordinator::popupWillClose(platform::Window*)
{
    // The presenter goes on the next turn: this runs inside its close.
    if (currentPopup_)
        currentPopup_.release()->deleteLater();
}

void ManageHighlightsCoordinator::presentSheet(
    platform::ViewController* sheet, std::function<void()> didSlide)
{
    // The list has to be on show with its view loaded: it lends its mode to the sheet and is the
    // controller the sheet is presented on.
    if (!currentPopup_ || !list_ || !list_->isViewLoaded())
        return;
    // The sheet is a window of its own to the window manager: it carries the
    // title of the popup it belongs to, not the program's file name.
    // Drawn in the reading mode of the list it comes from, from its first
    // showing on.
    toolkit::ThemeScope::lend(sheet->view(), list_->view());
    if (QWidget* window = platform::Sheet::present(list_, sheet, std::move(didSlide)))
        window->setWindowTitle(ui("Manage Highlighters"));
}

void ManageHighlightsCoordinator::showAddHighlighter(
    const HighlighterList& existing, std::shared_ptr<KRHighlighter> editing)
{
    toolkit::announce(editing ? ui("Edit highlighter panel active") : ui("Create highlighter panel active"));
    auto* sheet = addHighlighterViewController();
    // The controller is reused, so a new view clears what was typed or chosen last time. A null
    // editing means a new highlighter is being made.
    sheet->reloadView();
    sheet->view();
    sheet->existingHighlighters = existing;
    sheet->highlighter = std::move(editing);
    sheet->loadHighlighter();
    // The slide may end after the controller has been deleted; the guarded pointer then makes the
    // callback do nothing.
    const QPointer<AddHighlighterViewController> guard(sheet);
    presentSheet(sheet, [guard] {
        if (guard)
            guard->didSlide();
    });
}

void ManageHighlightsCoordinator::showRemoveHighlighter(std::shared_ptr<KRHighlighter> highlighter)
{
    toolkit::announce(ui("Remove highlighter panel active"));
    auto* sheet = removeHighlighterViewController();
    sheet->highlighterListViewModel = listModel_ ? listModel_() : nullptr;
    sheet->reloadView();
    sheet->view();
    sheet->selectOption(true);
    sheet->highlighter = std::move(highlighter);
    sheet->loadHighlighter();
    // Loading the view above has already subscribed, with the highlighter of the previous showing
    // still set. The new bag ends that subscription, and binding again leaves the new highlighter
    // out of the merge targets.
    sheet->highlightDisposeBag = rx::DisposeBag();
    sheet->bindHighlighters();
    presentSheet(sheet, {});
}

void ManageHighlightsCoordinator::dismissAddHighlighter()
{
    if (list_)
        platform::Sheet::dismiss(list_);
}

void ManageHighlightsCoordinator::dismissRemoveHighlighter()
{
    if (list_)
        platform::Sheet::dismiss(list_);
}

void ManageHighlightsCoordinator::addHighlighter(
    const QString& label, KRHighlighterColorEnum color, bool shared)
{
    // The sheet goes first, so it closes even when there is no user and nothing is created.
    dismissAddHighlighter();
    const auto model = listModel_ ? listModel_() : nullptr;
    if (const auto user = model ? model->user() : nullptr)
        user->createHighlighter(label, color, shared);
    else
        LOG_WARN("no highlighter created: no user is signed in");
}

void ManageHighlightsCoordinator::updateHighlighter(std::shared_ptr<KRHighlighter> highlighter,
    KRHighlighterColorEnum color, const QString& label, bool shared)
{
    if (!highlighter)
        return;
    highlighter->setColor(color);
    // The label and the sharing are written only when they differ from what the highlighter holds;
    // the colour is written each time. The rows are reloaded after colour and label are set, so
    // they can show both.
    if (label != highlighter->getLabel())
        highlighter->setLabel(label);
    dismissAddHighlighter();
    if (list_)
        list_->reloadItems();
    if (shared != highlighter->isShared())
        highlighter->setShared(shared);
}

void ManageHighlightsCoordinator::showDuplicateNameAlert()
{
    // Nothing here dismisses the add sheet, so it stays up under the alert and another name can be
    // entered.
    presentError(add_, ui("Add New Highlighter"), ui("You already have a highlighter with that name."));
}

void ManageHighlightsCoordinator::removeHighlighter(
    std::shared_ptr<KRHighlighter> highlighter, std::shared_ptr<KRHighlighter> target)
{
    dismissRemoveHighlighter();
    if (!highlighter)
        return;
    // A target means merge, null means plain removal; the sheet's Delete tab passes null.
    if (target)
        highlighter->mergeInto(target);
    else
        highlighter->remove();
}

} // namespace highlighters
