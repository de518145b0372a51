/*
 * Carries out what a user asks of the library: opening and removing books, update checks, the info
 * panel, assignments, account pages and clipboard copies. A typical command checks its arguments,
 * asks a question where a choice is needed, then acts on the book's view model or on the window
 * manager, which is held weakly and locked for each use. An assignment whose book is not on the
 * device waits in assignmentsAwaitingBooks_ until openAssignmentAwaiting or downloadCancelled
 * takes it out. showInfoPanel sets selectedBookViewModel and closeInfoPanel clears it; the menu
 * commands are enabled from it. Answers from services arrive later, so their handlers hold the
 * coordinator weakly and check it before use.
 */
#include "library/coordinator/LibraryCoordinator.h"
#include "reader/highlighters/ManageHighlightsCoordinator.h"

#include "library/info/ViewPanelViewController.h"

#include "assignments/AssignmentRows.h"
#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibraryViewController.h"
#include "library/views/LibraryWebViewController.h"
#include "library/views/NullLibraryViewController.h"

#include "engine/books/KRBook.h"
#include "engine/net/ReactiveReachability.h"
#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/menu/Responder.h"
#include "windows/WindowManager.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QScrollArea>
#include <QUrlQuery>

namespace library {

using platform::localized;

namespace {

// A queued download counts as well as a running one, so a second request for the same book neither
// asks again nor starts another download.
bool isDownloading(const std::shared_ptr<BookViewModel>& book)
{
    const DownloadState state = book->_downloadState.value();
    return state == DownloadState::downloadActive || state == DownloadState::downloadPending;
}

bool isOffline()
{
    return ReactiveReachability::shared().connection() == Reachability::Connection::none;
}

} // namespace

// --- open, download, cancel, remove ----------------------------------------

void LibraryCoordinator::downloadOrOpenBook(const std::shared_ptr<BookViewModel>& book, bool askFirst)
{
    if (!book)
        return;
    // A book on the device ends the method here even when the window manager is gone, so a missing
    // manager never turns an open into a download.
    if (book->isOnDevice()) {
        if (auto manager = windowManagerDelegate.lock())
            manager->openBook(book);
        return;
    }
    if (isDownloading(book))
        return;
    // With askFirst false the && stops before askQuestion, and the download starts without a
    // dialog. With askFirst true a "No" leaves the book untouched.
    if (askFirst
        && !askQuestion(localized("Book Title: %@").replace("%@", book->title()),
            localized("You've linked to a book that hasn't been saved to the device, download now?"), false,
            localized("Yes"), localized("Yes, download the book."), localized("No"),
            localized("No, don't download the book right now.")))
        return;
    book->download(false);
}

// Unlike downloadOrOpenBook, this asks before each new download. The panel matters only for a book
// already on the device; after a "Yes" the download starts and the panel is not remembered.
void LibraryCoordinator::openBook(const std::shared_ptr<BookViewModel>& book, windows::PanelType panel)
{
    if (!book)
        return;
    if (book->isOnDevice()) {
        if (auto manager = windowManagerDelegate.lock())
            manager->openBook(book, nullptr, std::nullopt, std::nullopt, panel);
        return;
    }
    if (isDownloading(book))
        return;
    if (askQuestion(localized("Book Title: %@").replace("%@", book->title()),
            localized("You've linked to a book that hasn't been saved to the device, download now?"), false,
            localized("Yes"), localized("Yes, download the book."), localized("No"),
            localized("No, don't download the book right now.")))
        book->download(false);
}

// Gives true on a "Yes", even when there is no library view to update. A null book and a "No" both
// give false, so a caller cannot tell them apart.
bool LibraryCoordinator::confirmCancelDownload(const std::shared_ptr<BookViewModel>& book)
{
    if (!book)
        return false;
    const bool yes = askQuestion(localized("Cancel Download"),
        localized("Are you sure you want to cancel downloading %@ ?").replace("%@", book->title()), false,
        localized("Yes"), localized("Yes, stop downloading this book."), localized("No"),
        localized("No, continue downloading this book."));
    if (!yes)
        return false;
    if (libraryView_)
        libraryView_->removeFromDownloads(book);
    return true;
}

void LibraryCoordinator::removeDownload(const std::shared_ptr<BookViewModel>& book)
{
    if (!book || !book->book)
        return;
    // A side-loaded book cannot be downloaded again: its question says so.
    const QString text = book->book->isSideLoaded()
        ? localized("Are you sure you want to remove %@ from your device?  It cannot be downloaded again.")
        : localized("Are you sure you want to remove %@ from your device?  It will still be available for "
                    "download from your library.");
    // The title goes into a copy because QString::replace changes the string it is called on and
    // text is const.
    const bool remove
        = askQuestion(localized("Remove book from device"), QString(text).replace("%@", book->title()), false,
            localized("Remove"), localized("Yes, remove this book from the device"), localized("Cancel"),
            localized("Cancel and leave book on device"));
    if (!remove)
        return;
    // The reader is closed before the files go, so no open window is left showing a book that is
    // being removed.
    if (auto manager = windowManagerDelegate.lock())
        manager->close(book);
    if (selectedBookViewModel == book)
        closeInfoPanel();
    book->removeFromDevice();
}

// Decides whether a menu item is enabled, by its selector and the book in the info panel. It can
// also change the item's text, so it is more than a query.
bool LibraryCoordinator::validateLibraryMenuItem(QAction* item)
{
    const QString selector = platform::selectorOf(item);
    const auto& book = selectedBookViewModel;
    if (selector == QLatin1String("copyURLWithSender:"))
        return book && book->book && !book->book->isSideLoaded();
    if (selector == QLatin1String("removeDownloadWithSender:"))
        return book && book->isOnDevice();
    // One item serves two actions: its text follows whether the book is on the device. With no
    // book selected the old text stays and the item is disabled.
    if (selector == QLatin1String("downloadOrOpenBookWithSender:")) {
        if (book)
            item->setText(book->isOnDevice() ? QStringLiteral("Open book") : QStringLiteral("Download Book"));
        return book != nullptr;
    }
    // The two search commands need no selected book. A selector not handled above is refused, so a
    // new library command has to be added here to be enabled.
    return selector == QLatin1String("librarySearchWithSender:") || selector == QLatin1String("find:");
}

void LibraryCoordinator::focusLibrarySearch()
{
    if (!libraryView_)
        return;
    // Selecting the old query first lets the next keystroke replace it instead of adding to it.
    libraryView_->searchField()->selectAll();
    libraryView_->searchField()->setFocus();
}

// --- update check ------------------------------------------------------------

void LibraryCoordinator::checkForBookUpdate(const std::shared_ptr<BookViewModel>& book, bool showErrors)
{
    if (!book || !book->book)
        return;
    const QString identifier = book->identifier();
    LOG_DEBUG("checkForBookUpdate({},{})", identifier, showErrors ? "true" : "false");
    // Each book has its own check: a check of another book never ends it.
    auto& bag = bookUpdateDisposeBags[identifier];
    // Assigning a fresh bag drops this book's earlier subscription, so a repeated check leaves one
    // pending answer rather than two dialogs. It comes before the offline test, so an offline call
    // ends the earlier check too.
    bag = rx::DisposeBag();
    // An offline call returns before the time of the check is stored, so it does not count as a
    // check. With showErrors false it also says nothing.
    if (isOffline()) {
        if (showErrors)
            presentError(nullptr, localized("Check for Book Updates"),
                localized(
                    "You need to be online to check for updates. Please connect to a network and try again"));
        return;
    }
    // Not kept on a full disk (the store says so); the check goes on.
    if (const auto checks = userStorageEntity
            ? userStorageEntity->getOrCreateChild(QStringLiteral("LastCheckForUpdatedBookKey"))
            : nullptr)
        checks->setFloat(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0,
            QStringLiteral("LastCheckForUpdatedBookKey") + book->book->identifier());
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // The handlers show dialogs and close windows, so the answer is moved to the main scheduler
    // first.
    book->book->versionCheck(false)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(
            [weak, book, showErrors, identifier](const KRBookVersionRecord& record) {
                auto self = weak.lock();
                if (!self)
                    return;
                // showErrors also covers this harmless result: a check made with it false stays
                // silent when there is nothing new.
                if (!record.remoteIsNewer) {
                    if (showErrors)
                        self->presentError(nullptr, localized("Check for Book Updates"),
                            localized("No book update available at this time."));
                    return;
                }
                LOG_DEBUG("checkForBookUpdate:{} - Update available", identifier);
                // This question does not depend on showErrors, so a silent check can still bring
                // up a dialog when a newer copy exists.
                const bool download = self->askQuestion(localized("Update available"),
                    localized("Book update available. Would you like to download update now?"), false,
                    localized("Download update"), localized("Yes, remove and re-download this book."),
                    localized("No"), localized("No, don't download the update at this time."));
                if (!download)
                    return;
                LOG_DEBUG("checkForBookUpdate:{} - closing book", identifier);
                if (auto manager = self->windowManagerDelegate.lock())
                    manager->close(book);
                // The new copy arrives beside the old one, which is replaced
                // only when it is complete; a failed update keeps it.
                LOG_DEBUG("checkForBookUpdate:{} - downloading async...", identifier);
                // The flag is set before download() is called, so anything that call sets off at
                // once already sees an update and not a first download.
                book->isUpdating = true;
                book->download(false);
            },
            [weak, book, showErrors, identifier](const rx::Error& error) {
                auto self = weak.lock();
                // The handler deals with ReactiveTessalyError alone, since it needs that type's
                // localized description. Another kind of error gives a null pointer here and ends
                // the check without a message.
                const auto* coded = error.as<ReactiveTessalyError>();
                if (!self || !coded)
                    return;
                LOG_ERROR("Check for book updates for {} failed with {}", identifier,
                    coded->localizedDescription());
                // The failure is logged in both modes; showErrors only decides whether the user
                // hears of it.
                if (!showErrors)
                    return;
                const bool again
                    = self->askQuestion(localized("Check for Book Updates"), localized("Book update error."),
                        false, localized("Try Again"), localized("Yes, try again to check for book updates"),
                        localized("Close"), localized("No, don't try the book update check again"));
                // Retrying starts the whole check afresh, including the offline test. Passing true
                // loses nothing, because this point is reached only when showErrors was true.
                if (again)
                    self->checkForBookUpdate(book, true);
            })
        .disposed(bag);
}

// --- info panel and assignments ---------------------------------------------

void LibraryCoordinator::showInfoPanel(const std::shared_ptr<BookViewModel>& book, const QString& segment,
    std::shared_ptr<BookContentSearchResultsViewModel> contentResults, const QString& query, QWidget* sender)
{
    if (!book)
        return;
    // Remembered so that closeInfoPanel can give the keyboard focus back to the control that
    // opened the panel. A null sender means no focus is given back.
    panelLaunchButton = sender;
    // The panel is built on first use and kept. The delegate, storage and item factories are set
    // here once; what changes from book to book is passed by setBook and the callback below.
    if (!panel_) {
        panel_ = new ViewPanelViewController;
        panel_->delegate = weak_from_this();
        panel_->userStorageEntity = userViewModel ? userViewModel->userStorageEntity() : nullptr;
        // The copied QPointer becomes null when the main view controller is destroyed, so the
        // closure then answers false instead of reading a dead object.
        const QPointer<windows::MainViewController> main = mainViewController;
        panel_->voiceOverEnabled = [main] { return main && main->voiceOverEnabled; };
        const std::weak_ptr<::library::LibraryCoordinatorProtocol> coordinator = weak_from_this();
        const auto config = appConfig;
        // The panel gets factories, so it can make assignment rows without knowing their concrete
        // classes. The coordinator is captured weakly, because a strong pointer inside a panel
        // that the coordinator keeps could hold both alive.
        panel_->makeAssignmentItem
            = [coordinator, config](const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
                  std::function<void()> focus) -> platform::ViewController* {
            auto* item = new assignments::InfoPanelAssignmentItem;
            // view() is asked for before the item is configured, and likewise for the panel below
            // before setAppConfig. Keep that order when adding setup calls.
            item->view();
            item->setAppConfig(config);
            item->configure(assignment, coordinator, false, std::move(focus));
            return item;
        };
        panel_->makeNullItem = []() -> platform::ViewController* {
            auto* item = new assignments::InfoPanelNullItem;
            item->view();
            return item;
        };
        panel_->view();
        panel_->setAppConfig(appConfig);
    }
    // Search results are disabled while the panel is up; closeInfoPanel enables them again, so the
    // two calls must stay paired.
    if (libraryView_ && libraryView_->librarySearchResultsViewController())
        libraryView_->librarySearchResultsViewController()->setDisabled(true);
    // The book is set before the container shows the panel, so the panel does not appear with the
    // content of the book shown before.
    panel_->setBook(book, userViewModel);
    if (!container_)
        return;
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // The rest waits for the container's callback. Until then selectedBookViewModel and
    // infoPanelShowing keep their old values, so code placed after this call must not count on the
    // new ones. The panel is checked again because it may have been deleted in between.
    container_->showInfoPanel(panel_, [weak, book, segment, contentResults, query] {
        auto self = weak.lock();
        if (!self || !self->panel_)
            return;
        auto* panel = self->panel_.data();
        self->selectedBookViewModel = book;
        // A segment name wins, and contentResults and query are then ignored. With no segment
        // there are three cases: results present shows them; no results with the query "cell"
        // shows that nothing was found for "cell"; no results and an empty query shows the empty
        // search page.
        if (!segment.isEmpty()) {
            panel->scrollToTop(0);
            panel->resetSearchViews();
            panel->panelType = ViewPanelViewController::PanelType::bookDetails;
            panel->showBookDetails();
            // A name that matches no segment shows Details.
            panel->selectSegmentNamed(segment);
        } else {
            // A content match: its book is the one the panel is about, so
            // the book commands act on it.
            if (contentResults)
                panel->showContentResults(query, contentResults);
            else if (!query.isEmpty())
                panel->showNoContentResults(query);
            else
                panel->showEmptyContentSearch();
        }
        // The plain flag is set before the change is published, so an observer that reads
        // infoPanelShowing sees the same state it was told of.
        self->infoPanelShowing = true;
        self->_infoPanelShown.accept(true);
        panel->setInitialFocus();
    });
}

// A value other than flashcards opens the notebook. The rest is left to openBook, so a book not on
// the device brings up the download question here too.
void LibraryCoordinator::openBookAtPanel(const std::shared_ptr<BookViewModel>& book, ReaderPanel panel)
{
    openBook(book,
        panel == ReaderPanel::flashcards ? windows::PanelType::flashcards : windows::PanelType::notebook);
}

void LibraryCoordinator::openBookAtSearchHit(const std::shared_ptr<BookViewModel>& book,
    const std::optional<KRBookLocation>& location, const QString& query)
{
    if (!book)
        return;
    // There is no device test and no download offer here, unlike openBook: the caller must pass a
    // book the window manager can open. An absent location is handed on as it is, together with
    // the query.
    if (auto manager = windowManagerDelegate.lock())
        manager->openBook(book, nullptr, location, query, windows::PanelType::search);
}

// May be called when no panel is showing, as openAssignment and showShop do: hiding is then
// skipped and the rest resets the state. Callers that still need the selected book must hold it
// themselves, since selectedBookViewModel is cleared.
void LibraryCoordinator::closeInfoPanel()
{
    if (infoPanelShowing && container_)
        container_->hideInfoPanel();
    if (libraryView_ && libraryView_->librarySearchResultsViewController())
        libraryView_->librarySearchResultsViewController()->setDisabled(false);
    infoPanelShowing = false;
    _infoPanelShown.accept(false);
    selectedBookViewModel.reset();
    if (panelLaunchButton)
        panelLaunchButton->setFocus();
    // A copy is kept because panelLaunchButton can change within the next second, when another
    // panel is opened from another control. As a QPointer it also turns null if the button is
    // deleted meanwhile.
    const QPointer<QWidget> button = panelLaunchButton;
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    platform::mainAfter(1.0, [weak, button] {
        // Again a second later, unless the user has moved on meanwhile.
        QWidget* focused = QApplication::focusWidget();
        if (button && (!focused || focused == button))
            button->setFocus();
        // The stored button is forgotten only if it is still the one this close dealt with. If
        // button A's panel is closed and B opens one half a second later, the timer finds B stored
        // and leaves it for B's own close.
        if (auto self = weak.lock(); self && self->panelLaunchButton == button)
            self->panelLaunchButton = nullptr;
    });
}

std::vector<LibraryCoordinator::AssignmentRow> LibraryCoordinator::assignmentsOf(
    const QString& bookIdentifier) const
{
    std::vector<AssignmentRow> rows;
    // With assignments switched off or no user the answer is an empty list, the same as for a book
    // without assignments.
    if (!appConfig->assignmentsEnabled || !userViewModel)
        return rows;
    // Archived assignments are listed too, with their flag, so the caller has to separate them.
    // Null entries and entries without a record are skipped.
    for (const auto& assignment : userViewModel->assignmentListViewModel()->_assignments.value())
        if (assignment && assignment->assignmentRecord
            && assignment->assignmentRecord->qzid == bookIdentifier)
            rows.push_back({ assignment->assignmentRecord->uuid, assignment->title,
                assignment->assignmentRecord->archived });
    return rows;
}

void LibraryCoordinator::setAssignmentArchived(bool archived, const QString& uuid)
{
    if (!userViewModel)
        return;
    // Only unarchiving asks first. Archiving goes ahead at once and offers an Undo in its toast
    // instead.
    if (!archived
        && !askQuestion(localized("Unarchive Assignment"),
            localized("Are you sure you want to unarchive this assignment?"), false, localized("Unarchive"),
            localized("Yes, unarchive this assignement"), localized("Cancel"),
            localized("Cancel and leave assignment archived")))
        return;
    auto service = userViewModel->assignmentsService();
    if (!service)
        return;
    if (allAssignments_)
        allAssignments_->reloadAssignments();
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    auto change = archived ? service->archiveAssignment(uuid) : service->unarchiveAssignment(uuid);
    // The toast follows the service's answer, so it never claims a change the
    // service refused.
    change.take(1)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(
            [weak, archived, uuid](const rx::Unit&) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The list is loaded again instead of being edited here, so what is shown comes
                // from the service and not from a guess at its new state.
                self->userViewModel->assignmentListViewModel()->loadAssignmentsAction.execute();
                if (self->panel_)
                    self->panel_->reloadAssignmentsIfShowing();
                // An unarchive ends quietly after the reload; the toast below belongs to
                // archiving, because its Undo button means unarchive.
                if (!archived)
                    return;
                QImage check = platform::AssetCatalog::image(QStringLiteral("checkmark-circle_icon"));
                self->popupToastVC()->showToast(
                    localized("Assignment archived"), popups::PopupToastViewController::defaultLabelWidth,
                    std::nullopt, std::nullopt, true, localized("Undo"), std::nullopt, check,
                    QColor("#21A921"), nullptr, nullptr, false,
                    [weak, uuid](const std::shared_ptr<popups::ToastBookProtocol>&) {
                        // Undo may be pressed long after this handler has returned, so it captures
                        // the uuid by value and the coordinator weakly, and nothing from the
                        // finished request.
                        if (auto coordinator = weak.lock())
                            coordinator->undoArchive(uuid);
                    },
                    nullptr);
            },
            [weak](const rx::Error& error) {
                LOG_ERROR("the assignment could not be changed: {}", error.what());
                if (auto self = weak.lock()) {
                    // The list is reloaded after a refusal too, so a row does not go on showing a
                    // change that was not made.
                    self->userViewModel->assignmentListViewModel()->loadAssignmentsAction.execute();
                    self->presentError(self->container_, localized("Assignments"),
                        localized("The assignment could not be changed. Please try again."));
                }
            })
        .disposed(disposeBag);
}

// Takes back an archive from the toast's Undo. It calls the service itself, because
// setAssignmentArchived(false, ...) would ask for a confirmation the press on Undo has already
// given.
void LibraryCoordinator::undoArchive(const QString& uuid)
{
    auto service = userViewModel ? userViewModel->assignmentsService() : nullptr;
    if (!service)
        return;
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    service->unarchiveAssignment(uuid)
        .take(1)
        .observeOn(rx::MainScheduler::instance())
        .subscribe([weak](const rx::Unit&) {
            if (auto self = weak.lock()) {
                self->userViewModel->assignmentListViewModel()->loadAssignmentsAction.execute();
                if (self->panel_)
                    self->panel_->reloadAssignmentsIfShowing();
            }
        })
        .disposed(disposeBag);
}

void LibraryCoordinator::openAssignment(const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
    std::optional<assignments::AssignmentReadingViewModel> reading, std::optional<int> readingIndex)
{
    if (!assignment || !assignment->assignmentRecord)
        return;
    // An archived assignment is not opened: the user is asked to unarchive it and the method ends.
    // Opening it takes a second request once the change has gone through.
    if (assignment->isArchived()) {
        setAssignmentArchived(false, assignment->identifier);
        return;
    }
    std::shared_ptr<BookViewModel> book;
    // The unfiltered list is searched, so a filter active in the library view cannot make an
    // assignment's book seem missing. The first match is taken.
    for (const auto& candidate : unfilteredBooklist)
        if (candidate->book && candidate->book->metadata()
            && candidate->book->metadata()->getBookIdentifier() == assignment->bookIdentifier()) {
            book = candidate;
            break;
        }
    // An assignment can name a book this library does not hold; nothing is opened then, and the
    // info panel stays as it was.
    if (!book)
        return;
    closeInfoPanel();
    if (book->isOnDevice()) {
        if (auto manager = windowManagerDelegate.lock())
            manager->openBook(book, assignment, std::move(reading), readingIndex);
        return;
    }
    // Only the index of the reading is passed on. The reading itself could be out of date when the
    // download ends, so openAssignmentAwaiting takes it again from the list of that moment.
    openAssignmentOnceDownloaded(book, assignment, readingIndex);
}

// Same path as openAssignment, for callers that know only the uuid. No reading is chosen, so the
// assignment opens without one.
void LibraryCoordinator::openAssignmentWithIdentifier(const QString& uuid)
{
    if (!userViewModel)
        return;
    std::shared_ptr<assignments::AssignmentViewModel> assignment;
    // The loop does not stop at a match, so if two entries shared a uuid the later one would be
    // used.
    for (const auto& candidate : userViewModel->assignmentListViewModel()->_assignments.value())
        if (candidate && candidate->assignmentRecord && candidate->assignmentRecord->uuid == uuid)
            assignment = candidate;
    if (!assignment)
        return;
    if (assignment->assignmentRecord->archived) {
        setAssignmentArchived(false, uuid);
        return;
    }
    std::shared_ptr<BookViewModel> book;
    for (const auto& candidate : unfilteredBooklist)
        if (candidate->book && candidate->book->metadata()
            && candidate->book->metadata()->getBookIdentifier() == assignment->assignmentRecord->qzid) {
            book = candidate;
            break;
        }
    if (!book)
        return;
    closeInfoPanel();
    if (book->isOnDevice()) {
        if (auto manager = windowManagerDelegate.lock())
            manager->openBook(book, assignment, std::nullopt, std::nullopt);
        return;
    }
    openAssignmentOnceDownloaded(book, assignment, std::nullopt);
}

void LibraryCoordinator::openAssignmentOnceDownloaded(const std::shared_ptr<BookViewModel>& book,
    const std::shared_ptr<assignments::AssignmentViewModel>& assignment, std::optional<int> readingIndex)
{
    // A download already under way only gains the assignment to open.
    if (!isDownloading(book)) {
        // A "No" returns before anything is stored, so a later download of this book from
        // elsewhere does not open the assignment unasked.
        if (!askQuestion(localized("Book Title: %@").replace("%@", book->title()),
                localized("You've linked to a book that hasn't been saved to the device, download now?"),
                false, localized("Yes"), localized("Yes, download the book."), localized("No"),
                localized("No, don't download the book right now.")))
            return;
    }
    // Stored before the download starts, so even one that finishes at once finds its entry. The
    // key is the book, so the last request wins: asking for assignment A and then B of the same
    // book opens B alone.
    assignmentsAwaitingBooks_[book->identifier()] = { book, assignment->identifier, readingIndex };
    // Tested again and not remembered from above, which covers both a download already running and
    // one begun while the question was open. In either case a second one is not started.
    if (!isDownloading(book))
        book->download(false);
}

// Opens the assignment waiting for this book, if there is one. True means the window manager was
// told to open it; false covers no entry as well as an entry that could no longer be used. The
// book must not be null.
bool LibraryCoordinator::openAssignmentAwaiting(const std::shared_ptr<BookViewModel>& book)
{
    const auto found = assignmentsAwaitingBooks_.find(book->identifier());
    if (found == assignmentsAwaitingBooks_.end())
        return false;
    // Copied out of the map because erasing the entry on the next line would leave a reference to
    // it dangling.
    const AssignmentAwaitingBook awaiting = found->second;
    // The entry goes before the checks that follow, so a request gets one attempt: if it fails
    // now, it does not come back at some later download of the same book.
    assignmentsAwaitingBooks_.erase(found);
    if (!userViewModel || !book->isOnDevice())
        return false;
    // The list may have been reloaded meanwhile: the assignment is found again.
    std::shared_ptr<assignments::AssignmentViewModel> assignment;
    for (const auto& candidate : userViewModel->assignmentListViewModel()->_assignments.value())
        if (candidate && candidate->identifier == awaiting.uuid)
            assignment = candidate;
    // The assignment may have been removed or archived during the download; it is then left alone,
    // with no question at this point.
    if (!assignment || assignment->isArchived())
        return false;
    std::optional<assignments::AssignmentReadingViewModel> reading;
    std::optional<int> index;
    // The index was taken from an earlier list and may not fit this one. Index 2 with three
    // readings picks the last; with two readings, or for a negative index, both values stay empty
    // and the assignment opens without a particular reading.
    if (awaiting.readingIndex && *awaiting.readingIndex >= 0
        && std::size_t(*awaiting.readingIndex) < assignment->readings.size()) {
        index = awaiting.readingIndex;
        reading = assignment->readings[std::size_t(*index)];
    }
    auto manager = windowManagerDelegate.lock();
    if (!manager)
        return false;
    manager->openBook(book, assignment, std::move(reading), index);
    return true;
}

void LibraryCoordinator::downloadCancelled(const std::shared_ptr<BookProtocol>& book)
{
    // The map is keyed by identifier, but the caller hands over the engine's book, so the entries
    // are searched for the model that wraps it. Entries whose model is gone are passed over. A
    // cancelled book with no assignment waiting matches nothing and shows no toast.
    for (auto it = assignmentsAwaitingBooks_.begin(); it != assignmentsAwaitingBooks_.end(); ++it) {
        const auto model = it->second.book.lock();
        if (!model || model->book != book)
            continue;
        // Erasing makes the iterator invalid, so the loop must be left afterwards, as the return
        // below does. The locked model keeps the title available for the toast.
        assignmentsAwaitingBooks_.erase(it);
        popupToastVC()->showToast(
            localized("The download of %@ was cancelled, so the assignment was not opened.")
                .replace("%@", model->title()),
            popups::PopupToastViewController::defaultLabelWidth, std::nullopt, std::nullopt, true,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr, false, nullptr,
            nullptr);
        return;
    }
}

// --- library-wide commands ----------------------------------------------------

void LibraryCoordinator::updateLibrary()
{
    // Both views are discarded before the reload. The pointers clear themselves when their object
    // dies, and deleting a null one does nothing, so views that were never opened need no test.
    delete explore_.data();
    delete classes_.data();
    if (libraryView_)
        libraryView_->returnToBooksAndAssignments(false);
    const QString title = localized("Updating Library");
    const QString details = localized("this may take a moment...");
    if (unfilteredBooklist.size() > 1) {
        if (libraryView_)
            libraryView_->setOverlay(title, details);
    } else if (nullLibrary_) {
        nullLibrary_->setOverlay(title, details);
    }
    // Started last, so the overlay is already in place when the update begins. Taking the overlay
    // down is not done here.
    libraryViewModel->update(true);
}

QUrl LibraryCoordinator::fallbackPage(
    const QString& hostKey, const QString& defaultHost, const QString& path, const QString& query)
{
    const QString host = platform::UserDefaults::standard().stringForKey(hostKey).value_or(defaultHost);
    QUrl url(host);
    url.setPath(path);
    // Qt treats an empty, non-null query as present and would end the address with a lone "?", so
    // an empty one is not set at all.
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

void LibraryCoordinator::openInBrowser(const QUrl& url)
{
    // A default-made or unparsable QUrl is invalid and is dropped without a message, so callers
    // need not test for it.
    if (url.isValid())
        platform::Workspace::shared().openURL(url);
}

void LibraryCoordinator::showMyAccount()
{
    const QUrl address = locations ? QUrl(locations->getUserHelpUrl()) : QUrl();
    // The redirect needs a signed-in user as well as an address. If either is missing, the
    // fallback page is opened and no request is made.
    if (!address.isValid() || address.isEmpty() || !userViewModel || !userViewModel->user) {
        openInBrowser(fallbackPage(QStringLiteral("AccountFallbackHost"),
            QStringLiteral("https://store.example.com"), QStringLiteral("/student-etextbooks"),
            QStringLiteral("utm_source=tomebayonline&utm_medium=tomebay")));
        return;
    }
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // The user's account is asked for a redirect to the address. A failure is turned into an empty
    // optional, so the handler below has one path for success and error and the browser opens in
    // both.
    userViewModel->user->getRedirect(address.toString())
        .take(1)
        .map([](const QString& redirect) { return std::optional<QString>(redirect); })
        .catchErrorJustReturn(std::nullopt)
        .subscribe(rx::weakly(weak,
            [address](LibraryCoordinator& self, const std::optional<QString>& redirect) {
                // A missing, empty or unparsable redirect falls back to the plain address, so a
                // failed request costs the redirect but not the page.
                const QUrl url = redirect ? QUrl(*redirect) : QUrl();
                self.openInBrowser(url.isValid() && !url.isEmpty() ? url : address);
            }))
        .disposed(disposeBag);
}

void LibraryCoordinator::showShop()
{
    closeInfoPanel();
    const QUrl store = locations ? QUrl(locations->getStoreUrl()) : QUrl();
    // An address from locations comes first and the fallback is built only without one. Unlike
    // showMyAccount, no redirect is requested, so this works with nobody signed in.
    openInBrowser(store.isValid() && !store.isEmpty()
            ? store
            : fallbackPage(QStringLiteral("StoreFallbackHost"), QStringLiteral("https://store.example.com"),
                QStringLiteral("/"), QStringLiteral("utm_source=tomebaynative&utm_medium=tomebay")));
}

void LibraryCoordinator::showHelp()
{
    const QUrl support = locations ? QUrl(locations->getSupportUrl()) : QUrl();
    openInBrowser(support.isValid() && !support.isEmpty()
            ? support
            : fallbackPage(QStringLiteral("HelpFallbackHost"), QStringLiteral("https://support.example.com"),
                QStringLiteral("/hc/en-us"), QString()));
}

void LibraryCoordinator::signOut()
{
    const bool yes = askQuestion(localized("Sign Out"), localized("Are you sure you want to Sign Out?"), true,
        localized("Sign Out"), localized("Yes, sign out of my account"), localized("Cancel"),
        localized("Cancel and remain signed in"));
    if (!yes || !userViewModel)
        return;
    // The main view controller is told first, while the user view model still reports the user as
    // signed in. After that the flags change, and the sign-out action runs last.
    if (mainViewController)
        mainViewController->onSignOut();
    // Both flags fall at once, without waiting for the action's outcome. Clearing the terms flag
    // as well keeps one user's acceptance from carrying over to the next sign-in.
    userViewModel->_signedIn.accept(false);
    userViewModel->_hasAcceptedTOS.accept(false);
    userViewModel->signOutAction().execute();
}

void LibraryCoordinator::copyURL(const std::shared_ptr<BookViewModel>& book)
{
    auto engineBook = book ? book->krBook() : nullptr;
    const QString address = engineBook ? engineBook->getBookUrl() : QString();
    // No book, no engine book and a book without an address all come down to an empty string, so
    // one test and one message cover them. The clipboard keeps its content in that case.
    if (address.isEmpty()) {
        presentError(container_, localized("Copy URL"), localized("Can't get book URL!"));
        return;
    }
    auto& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(address);
    const QString told = localized("URL '%@' copied to clipboard").replace("%@", address);
    // The message goes out twice on purpose, as a system notification and as a toast, because the
    // first may not be visible.
    notification(localized("Copy URL"), told);
    tellInTheWindow(told);
}

void LibraryCoordinator::tellInTheWindow(const QString& text)
{
    // A desktop without a notification service shows nothing of a
    // notification: a toast in the window that closes by itself says it too.
    popupToastVC()->showToast(text, popups::PopupToastViewController::defaultLabelWidth, std::nullopt,
        std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr, false,
        nullptr, nullptr);
}

void LibraryCoordinator::copyCitationToClipboard(const QString& citation)
{
    auto& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(citation);
    // The clipboard holds the bare citation; the words around it are only in the message.
    const QString told = localized("Copied citation '%@' to clipboard").replace("%@", citation);
    notification(localized("Copy Citation"), told);
    tellInTheWindow(told);
}

// Answers true when offline, after telling the user, so a caller can stop on true without a
// message of its own. When online it does nothing and gives false.
bool LibraryCoordinator::notifyIfOffline(const QString& title)
{
    if (!isOffline())
        return false;
    notification(title, localized("You are offline"));
    tellInTheWindow(localized("You are offline"));
    return true;
}

std::shared_ptr<highlighters::ManageHighlightsCoordinator> LibraryCoordinator::manageHighlightsCoordinator()
{
    if (!manageHighlightsCoordinator_) {
        // Held weakly, because the coordinator made here is kept and would otherwise keep the
        // user's model alive too. Once that model is gone the provider returns null, which its
        // caller has to expect.
        const std::weak_ptr<account::UserViewModel> user = userViewModel;
        manageHighlightsCoordinator_ = std::make_shared<highlighters::ManageHighlightsCoordinator>(
            appConfig, [user]() -> std::shared_ptr<highlighters::HighlighterListViewModel> {
                const auto model = user.lock();
                return model ? model->highlighterListViewModel() : nullptr;
            });
        LOG_DEBUG("manageHighlightsCoordinator created");
    }
    return manageHighlightsCoordinator_;
}

void LibraryCoordinator::showManageHighlighters()
{
    // The test comes before the getter, so the highlights coordinator is not created for a session
    // in which nobody has signed in.
    if (signedIn)
        manageHighlightsCoordinator()->showManageHighlighters(nullptr);
}

void LibraryCoordinator::loadingViewDidLayout()
{
    // The sign-in form's size gives way to the library's while the book
    // list is read.
    auto manager = windowManagerDelegate.lock();
    if (manager && !manager->saveWindowResizes) {
        // The frame is restored before saving is switched on, so the sign-in form's size is not
        // recorded over the stored one. The flag also makes this a one-time step, shared with
        // libraryViewDidLayout.
        manager->restoreWindowFrame();
        manager->saveWindowResizes = true;
    }
}

void LibraryCoordinator::libraryViewDidLayout()
{
    if (!firstLayout)
        return;
    // Cleared before the manager is looked up, so later layouts do nothing even if this first one
    // found no manager.
    firstLayout = false;
    auto manager = windowManagerDelegate.lock();
    if (!manager)
        return;
    // Needed when the library view is laid out without loadingViewDidLayout having done this
    // already; otherwise the flag is set and the frame is left as it is.
    if (!manager->saveWindowResizes) {
        manager->restoreWindowFrame();
        manager->saveWindowResizes = true;
    }
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    const std::weak_ptr<windows::WindowManager> windows = manager;
    // Books are reopened a second after the first layout, not during it. The list is read when the
    // timer fires, so it reflects that moment, and a window manager destroyed in between simply
    // cancels the step.
    platform::mainAfter(1.0, [windows] {
        if (auto self = windows.lock())
            self->reopenBooks(self->currentBookList());
    });
}

} // namespace library
