/*
 * Runs one open book in a reader tab and routes requests between its page view, side panels,
 * popups, menus and per-book storage. make() builds the coordinator, opens the book, then sets up
 * the views and bindings; start() afterwards embeds the page and restores its zoom. Events from
 * the page view and the reader view model arrive through subscriptions held in bag_, and panel
 * changes travel as a status accepted on _splitVCStatus, which setMasterVC answers. Helpers such
 * as the highlight menu, printing, the update check and the panel factory are created on first use
 * and reach back through weak pointers, so they do not keep the coordinator alive.
 */
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/ReaderHighlightMenu.h"
#include "reader/core/ReaderMenuValidation.h"
#include "reader/core/ReaderPageGeometry.h"
#include "reader/core/ReaderPanelFactory.h"
#include "reader/core/ReaderPrinting.h"
#include "reader/core/ReaderTOCMenu.h"
#include "reader/core/ReaderUpdateCheck.h"

#include "reader/figures/FigureContextMenuCoordinator.h"
#include "reader/figures/FigureViewerViewController.h"
#include "reader/figures/FiguresCoordinator.h"
#include "reader/flashcards/FlashcardReviewViewController.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "shell/adapters/StudyProtocols.h"
#include "windows/WindowManager.h"

#include "assignments/BookAndAssignmentViewController.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/net/Reachability.h"
#include "engine/session/KRLink.h"
#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/Localization.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessInfo.h"
#include "platform/Storyboard.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/menu/Responder.h"
#include "popups/LayoutHelpers.h"
#include "popups/Popups.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/NotebookCoordinatorOld.h"
#include "reader/panels/PanelViewController2.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "reader/printing/PrintToastViewController.h"
#include "reader/printing/Storyboards.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include "platform/Pasteboard.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace reader {

namespace {

// The grey of the tool bar's icons, in the reading mode the button is drawn in.
QColor barIconTint(const QWidget* button)
{
    return toolkit::themeColor(toolkit::ColorRole::IconTint, toolkit::ThemeScope::themeOf(button),
        QColor(QStringLiteral("#757575")));
}

} // namespace

// ---- the book view model as the reader holds it ------------------------------

BookViewModelReaderModel::BookViewModelReaderModel(std::shared_ptr<windows::BookViewModel> model)
    : bookViewModel(std::move(model))
{
    // Without a book the relays keep their initial values and nothing is loaded, so the other
    // methods can still be called on a model that has no book.
    if (!bookViewModel || !bookViewModel->book)
        return;
    // The engine indexes a book in the background and the reader never waits
    // for it: it decides between page labels and contents from the index
    // when it is there, else from what the book says without it, which for
    // an EPUB whose package is still being read comes once it is read.
    auto* adapter = dynamic_cast<KRBookAdapter*>(bookViewModel->book.get());
    // A book that is not a KRBookAdapter, or whose adapter holds no engine book, has no index to
    // wait for and is asked directly, as is a book that is already indexed. The paths below are
    // for a book whose index is still being made.
    if (!adapter || !adapter->book() || adapter->book()->isIndexed()) {
        hasPageLabels_.accept(bookViewModel->book->hasPageLabels());
        return;
    }
    // The answer has three outcomes: true and false are final and end the constructor here, while
    // an empty optional means the book cannot tell yet. In that last case the relay starts at
    // false, settled_ is cleared and the real answer is awaited.
    const auto declared = adapter->book()->declaresPageLabels();
    hasPageLabels_.accept(declared.value_or(false));
    if (declared)
        return;
    *settled_ = false;
    // The callbacks capture a copy of the relay and the shared settled_ flag rather than this, so
    // a late answer does not dereference the model.
    auto relay = hasPageLabels_;
    bag_.add(adapter->book()->loadDeclaresPageLabels().subscribe(
        [relay, settled = settled_](bool has) {
            *settled = true;
            // The relay already holds false from above, so an answer of false emits nothing and an
            // answer of true emits once. Without the test, observers would redo their work for an
            // unchanged value.
            if (has != relay.value())
                relay.accept(has);
        },
        [settled = settled_](const rx::Error&) {
            *settled = true;
            // On failure the question counts as settled too, and the relay stays at false, so the
            // book is treated as one without page labels.
            LOG_ERROR("page labels could not be told");
        }));
}

// Yields null both when there is no view model and when the view model has no book, so callers
// need one test for the two cases.
std::shared_ptr<BookProtocol> BookViewModelReaderModel::book() const
{
    return bookViewModel ? bookViewModel->book : nullptr;
}

rx::Observable<std::optional<KRPageLabelCollection>> BookViewModelReaderModel::pageLabels()
{
    // The load starts with the first caller and not with the constructor; later callers share its
    // result through labels_. The flag is set only when a book exists, and it stays set after a
    // failure, so a failed load is logged and not repeated by the next call.
    if (!labelsRequested_ && book()) {
        labelsRequested_ = true;
        auto relay = labels_;
        bag_.add(book()->loadPageLabels({}).subscribe(
            [relay](const std::optional<KRPageLabelCollection>& labels) { relay.accept(labels); },
            [](const rx::Error&) { LOG_ERROR("page labels could not be loaded"); }));
    }
    return labels_.asObservable();
}

rx::Observable<TableOfContentsItemList> BookViewModelReaderModel::flattenedTableOfContents()
{
    // Works as pageLabels() does, with one load shared by all callers. The flag is raised before
    // subscribing, so a call made while the load is being set up does not start a second one.
    if (!contentsRequested_ && book()) {
        contentsRequested_ = true;
        auto relay = contents_;
        bag_.add(book()->loadTableOfContents().subscribe(
            [relay](const KRTableOfContentsCollection& contents) {
                // The nested contents become top-level items first and are then flattened into one
                // list, so observers receive a plain sequence and need not walk the tree.
                relay.accept(TableOfContentsItemViewModel::flattened(
                    TableOfContentsItemViewModel::topLevelItems(contents)));
            },
            [](const rx::Error&) { LOG_ERROR("contents could not be loaded"); }));
    }
    return contents_.asObservable();
}

// ---- creation and opening ---------------------------------------------------

namespace {

// Translates the window layer's panel type into the reader's own. It is the counterpart of
// panelTypeFor, and a panel type added to one needs its case in both, or it falls through to none.
SplitViewControllerMasterVCType panelFor(windows::PanelType panel)
{
    using P = windows::PanelType;
    using T = SplitViewControllerMasterVCType;
    switch (panel) {
    case P::toc:
        return T::toc;
    case P::bookmarks:
        return T::bookmarks;
    case P::notebook:
        return T::notebook;
    case P::figures:
        return T::figures;
    case P::flashcards:
        return T::flashcards;
    case P::search:
        return T::search;
    case P::oem:
        return T::oem;
    case P::none:
        break;
    }
    // Reached for P::none, which leaves the switch by its break, so a request for no panel maps to
    // a closed side.
    return T::none;
}

// The reverse direction, used for the menu state. The reader's type has one value more: T::more
// has no panel type of its own and is reported as none.
windows::PanelType panelTypeFor(SplitViewControllerMasterVCType type)
{
    using P = windows::PanelType;
    using T = SplitViewControllerMasterVCType;
    switch (type) {
    case T::toc:
        return P::toc;
    case T::bookmarks:
        return P::bookmarks;
    case T::notebook:
        return P::notebook;
    case T::figures:
        return P::figures;
    case T::flashcards:
        return P::flashcards;
    case T::search:
        return P::search;
    case T::oem:
        return P::oem;
    case T::more:
    case T::none:
        break;
    }
    return P::none;
}

} // namespace

// Only stores the arguments and wraps the book. Opening is left to make(), because openBook()
// hands out weak_from_this(), which is empty until a shared_ptr owns the object.
ReaderCoordinator::ReaderCoordinator(Arguments arguments)
    : args_(std::move(arguments))
{
    bookModel_ = std::make_shared<BookViewModelReaderModel>(args_.bookViewModel);
    // The default way out to the system browser. It is a replaceable function, and handleOpenURL
    // tests it before the call, so it may also be set to nothing.
    openInBrowser = [](const QUrl& url) { platform::Workspace::shared().openURL(url); };
}

// The teardown order matters. Helpers whose views sit inside the tab go before the tab's views,
// subscriptions end before the objects their callbacks use, and the page view is taken out of the
// widget tree so that deleting the tab does not delete it as a child.
ReaderCoordinator::~ReaderCoordinator()
{
    // The notebook and figures panels' views sit in the tab's views: they go
    // first.
    panels_.reset();
    stopUpdateTimer();
    if (highlightMenu_)
        highlightMenu_->close();
    if (currentPopup_)
        currentPopup_->close();
    LOG_DEBUG("Closing ReaderCoordinator for {}", bookDescription().toStdString());
    // Assigning an empty bag disposes the subscriptions now, not when the members are destroyed,
    // so no page or view model event runs a handler during the rest of the teardown.
    bag_ = rx::DisposeBag();
    if (currentPopup_)
        currentPopup_->close();
    // Running jobs end with the tab: their toasts close.
    printing_.reset();
    // The container lives until tabContents_ is deleted below; without its delegate it can no
    // longer call into a coordinator that is being destroyed.
    if (container_)
        container_->delegate.reset();
    // The page view keeps its own view: take it out of the tab's views
    // before they go.
    if (bookVC_ && bookVC_->viewController()->isViewLoaded())
        bookVC_->viewController()->view()->setParent(nullptr);
    // The side panels were built with tabContents_ as one of their dependencies, so they are
    // released while it still exists.
    sidePanels_.reset();
    delete tabContents_.data();
    // The tab view shows the review screen's view; the screen goes with the
    // reader.
    delete flashcardReviewVC_.data();
}

// The only place here that builds a coordinator. It gives back null when the book cannot be
// opened, and the user has then already been told by openBook(). The steps below build on each
// other: the reader view model needs bookVC_, the views need the view model, and the bindings need
// both.
std::shared_ptr<ReaderCoordinator> ReaderCoordinator::make(Arguments arguments)
{
    // The object is owned by a shared_ptr before anything else happens, since openBook() and the
    // steps after it pass weak_from_this() into callbacks.
    std::shared_ptr<ReaderCoordinator> coordinator(new ReaderCoordinator(std::move(arguments)));
    if (!coordinator->openBook())
        return nullptr;
    auto& self = *coordinator;
    self.tocEnabled = true;
    self.readerViewModel_ = ReaderViewModel::make(self.bookModel_, self.bookVC_, self.args_.appStorageRoot,
        self.args_.userIdentifier, self.args_.flashcards);
    // Developer options need a configuration whose service target is development; without a
    // configuration they are off.
    self.readerViewModel_->developerOptionsEnabled
        = self.args_.appConfig && self.args_.appConfig->serviceTarget() == KRServiceTargetEnum::development;
    // The saved scrolling mode is applied before the views are built and the page is embedded. A
    // page view that cannot scroll continuously is left as it is, even if the setting is on.
    if (self.readerViewModel_->savedContinuousScrolling() && self.bookVC_->canSetContinuousScroll())
        self.bookVC_->setContinuousScroll(true);
    self.setUpViews();
    self.bindReaderViewModel();
    self.highlightMenu().bindHighlighters();
    self.bindDeckList();
    self.printing().start();
    // The first value is skipped because setUpViews() has already passed hasPageLabels() to the
    // side panels. What comes through is a later correction, for example true for a book whose
    // labels were still unknown at opening.
    self.bag_.add(self.bookModel_->observeHasPageLabels().skip(1).subscribe(
        rx::weakly(coordinator->weak_from_this(), [](ReaderCoordinator& reader, bool has) {
            if (reader.sidePanels_)
                reader.sidePanels_->setHasPageLabels(has);
        })));
    // Read after bindReaderViewModel(), which relies on skipping the first status: otherwise the
    // closed status at start would have been saved over the stored panel before this line reads
    // it.
    self.tabContents_->lastOpened = self.loadOpenedPanel();
    self.clearAssignmentFilter();
    LOG_DEBUG("Created ReaderCoordinator for {}", self.bookDescription().toStdString());
    return coordinator;
}

// The identifier from the metadata is preferred, and the book's own identifier stands in when
// there is no metadata. With no book the result is an empty string. bookState() uses this value in
// its key, so changing the choice here would lose a reader's saved state.
QString ReaderCoordinator::bookIdentifier() const
{
    auto book = bookModel_->book();
    if (!book)
        return QString();
    const auto metadata = book->metadata();
    return metadata ? metadata->getBookIdentifier() : book->identifier();
}

QString ReaderCoordinator::bookTitle() const
{
    auto book = bookModel_->book();
    const auto metadata = book ? book->metadata() : std::nullopt;
    return metadata ? metadata->getTitle() : QString();
}

// Text for the log, such as EPUB 42 'Algebra' for a book with identifier 42. Content kind 1 gives
// EPUB; any other kind, and also a missing book, gives PDF.
QString ReaderCoordinator::bookDescription() const
{
    auto book = bookModel_->book();
    const QString kind = book && book->contentKind() == 1 ? QStringLiteral("EPUB") : QStringLiteral("PDF");
    return kind + QLatin1Char(' ') + bookIdentifier() + QStringLiteral(" '") + bookTitle()
        + QLatin1Char('\'');
}

// Creates the page view and connects it. On false, bookVC_ may be null and make() drops the
// coordinator. On true, the book may still be refused later through didFailToOpen, so success here
// means only that a page view exists.
bool ReaderCoordinator::openBook()
{
    const QString attempt = QStringLiteral("Attempting to open Book ") + bookDescription();
    LOG_DEBUG("{}", attempt.toStdString());
    std::fprintf(stdout, "%s\n", attempt.toLocal8Bit().constData());
    auto book = bookModel_->book();
    try {
        // A missing book, a missing page maker and a maker that returns null all raise the same
        // error, so they share the message that the book was not on the device.
        if (!book || !args_.makePageView)
            throw BookOpenError(BookOpenError::Case::NotOnDevice, QString());
        bookVC_ = args_.makePageView(book);
        if (!bookVC_)
            throw BookOpenError(BookOpenError::Case::NotOnDevice, QString());
    } catch (const BookOpenError& error) {
        LOG_ERROR("Book could not be opened: {} ({})", bookDescription().toStdString(),
            error.detail().toStdString());
        reactToOpenError(error);
        return false;
    } catch (const std::exception& error) {
        LOG_ERROR("Book could not be opened: {} ({})", bookDescription().toStdString(), error.what());
        // Errors other than BookOpenError carry no case to choose a message by. Their text goes to
        // the log and the user sees a general sentence.
        showBookOpenError(
            platform::localized(QStringLiteral("Something went wrong. Please try again later.")));
        return false;
    }
    LOG_DEBUG("Opened Book {}", bookDescription().toStdString());
    // Passes true, so the check runs under the rule for checks that must be due; the menu command
    // passes false for one the user asked for.
    checkForBookUpdate(true);
    bindPageView();
    // The View menu's chapters are there when the menu first opens: asked
    // for at its first opening, they came after it, and the menu opened on
    // the item below them.
    tocMenu().load();
    bag_.add(bookVC_->setDelegate(weak_from_this()));
    // A book that opens on a worker may still be refused: the tab goes, with
    // the same alert or question as a book refused at once.
    bag_.add(bookVC_->didFailToOpen().take(1).subscribe(
        rx::weakly(weak_from_this(), [](ReaderCoordinator& self, const BookOpenError& error) {
            LOG_ERROR("Book could not be opened: {} ({})", self.bookDescription().toStdString(),
                error.detail().toStdString());
            self.reactToOpenError(error);
            // Closing may drop the coordinator, so it waits for a later turn of the main loop,
            // outside this callback. The lambda holds copies of the function and the book's view
            // model instead of the coordinator, and works even if that is gone by then.
            platform::mainAsync([closeBook = self.args_.closeBook, model = self.args_.bookViewModel] {
                if (closeBook)
                    closeBook(model);
            });
        })));
    return true;
}

// Chooses between a plain alert and the offer to delete and download again. It serves both the
// failure caught in openBook() and the late one from didFailToOpen, and it does not close the tab
// itself.
void ReaderCoordinator::reactToOpenError(const BookOpenError& error)
{
    using C = BookOpenError::Case;
    const auto book = bookModel_->book();
    const bool sideLoaded = book && book->isSideLoaded();
    switch (error.errorCase()) {
    case C::Failed:
        // The detail replaces the placeholder in the localized text: a detail of E7 ends the
        // message with (E7).
        showBookOpenError(platform::localizedFormat(
            QStringLiteral("Something went wrong. Please try again later. (%@)"), error.detail()));
        return;
    case C::NotOnDevice:
    case C::FileMissing:
        showBookOpenError(platform::localized(QStringLiteral("The book was not on the device.")));
        return;
    case C::AppUpdateRequired:
        showBookOpenError(
            platform::localized(QStringLiteral("You need to update this app in order to view this.")));
        return;
    case C::AppUpdateRequiredForVersion:
        showBookOpenError(platform::localized(
            QStringLiteral("You need to update this app in order to view this version.")));
        return;
    case C::FormatNoLongerSupported:
    case C::ContentCorrupted: {
        // The two cases share the same path and differ only in wording, so this flag selects the
        // sentence for the alert and for the question alike.
        const bool corrupted = error.errorCase() == C::ContentCorrupted;
        // A side-loaded book cannot be downloaded again: removing it would
        // delete the only copy.
        if (sideLoaded) {
            showBookOpenError(
                platform::localized(corrupted ? QStringLiteral("This content is corrupted.")
                                              : QStringLiteral("This format is no longer supported.")));
            return;
        }
        askToDownloadAgain(platform::localized(corrupted
                ? QStringLiteral(
                    "This content is corrupted. Would you like me to delete the downloaded version of "
                    "the book and download it again for you?")
                : QStringLiteral(
                    "This format is no longer supported. Would you like me to delete the downloaded "
                    "version of the book and download it again for you?")));
        return;
    }
    }
}

// The title names the book by bookTitle(), which is empty when there is no metadata; the
// description is expected to be localized by the caller.
void ReaderCoordinator::showBookOpenError(const QString& description)
{
    const QString title
        = platform::localizedFormat(QStringLiteral("The book '%@' could not be opened."), bookTitle());
    // Shown on a later turn of the main loop, after the opening ended.
    presentError(args_.fatalErrorVC.data(), title, description);
}

void ReaderCoordinator::askToDownloadAgain(const QString& question)
{
    const QString title
        = platform::localizedFormat(QStringLiteral("The book '%@' could not be opened."), bookTitle());
    // askQuestion returns the user's decision directly, and nothing is deleted before it is true.
    // With Cancel the downloaded book stays untouched.
    const bool again
        = askQuestion(title, question, false, platform::localized(QStringLiteral("Download again")),
            platform::localized(QStringLiteral("Yes, remove and re-download this book.")),
            platform::localized(QStringLiteral("Cancel")),
            platform::localized(QStringLiteral("No, I'll handle it.")));
    if (!again)
        return;
    // The tabs close at the next turn of the main loop, never inside the
    // opening that is still on the stack.
    platform::mainAsync([closeBook = args_.closeBook, model = args_.bookViewModel] {
        if (closeBook)
            closeBook(model);
        // Checked only after the tabs were closed, so the book is closed even when there is
        // nothing to delete or download.
        if (!model || !model->book)
            return;
        model->book->deleteFromDevice();
        // No coordinator is left to own this download, so the bag keeps its own subscription
        // alive: the subscription holds the callbacks, and the callbacks hold the bag. That cycle
        // has to be broken on both endings, failure and completion.
        auto holder = std::make_shared<rx::DisposeBag>();
        holder->add(model->book->download(false).subscribe([](const std::pair<float, bool>&) {},
            [holder](const rx::Error&) mutable {
                LOG_ERROR("download again failed");
                // The bag is emptied on a later turn of the main loop, because emptying it here
                // would destroy the callback that is running. Assigning a new bag disposes the
                // subscription and so ends the cycle.
                platform::mainAsync([holder] { *holder = rx::DisposeBag(); });
            },
            [holder]() mutable { platform::mainAsync([holder] { *holder = rx::DisposeBag(); }); }));
    });
}

// Builds the nesting from the outside in: the tab contents hold the book-and-assignment view,
// which holds the book container, into which embedReaderView() later puts the page. It needs
// bookVC_ and readerViewModel_ and so runs after both exist.
void ReaderCoordinator::setUpViews()
{
    tabContents_ = new BookTabContentsViewController();
    tabContents_->readerViewModel = readerViewModel_;
    tabContents_->book = bookModel_->book();
    if (args_.appConfig)
        tabContents_->configure(args_.appConfig);
    bookAndAssignmentVC_ = new assignments::BookAndAssignmentViewController(tabContents_);
    bookAndAssignmentVC_->appConfig = args_.appConfig;
    container_ = new BookContainerViewController(bookAndAssignmentVC_);
    // The container's inputs are set before container_->view() is called below, so that they are
    // in place when the view is loaded.
    container_->bookVC = bookVC_;
    container_->bookViewModel = bookModel_;
    container_->readerViewModel = readerViewModel_;
    container_->userStorageEntity = args_.userStorageEntity;
    container_->delegate = weak_from_this();
    container_->contentMode = currentContentMode();
    container_->view();
    container_->configure(args_.appConfig);
    bookAndAssignmentVC_->bookContainerVC = container_;
    container_->bookAndAssignmentDelegate = bookAndAssignmentVC_;
    container_->assignmentListViewModel = args_.assignmentList;
    {
        auto book = bookModel_->book();
        const auto metadata = book ? book->metadata() : std::nullopt;
        bookAndAssignmentVC_->bookTitle = metadata ? metadata->getTitle() : QString();
        bookAndAssignmentVC_->bookVersion = book ? book->version() : QString();
    }
    // The callbacks below hold a QPointer, which turns null when the container is deleted. Each
    // tests it and then returns an empty value or does nothing.
    const QPointer<BookContainerViewController> container = container_;
    bookAndAssignmentVC_->progress = [container] {
        return container ? container->assignmentProgress() : assignments::AssignmentProgress();
    };
    bookAndAssignmentVC_->selectedReading
        = [container] { return container ? container->selectedReading : std::nullopt; };
    bookAndAssignmentVC_->selectReading = [container](int index) {
        if (container)
            container->selectReading(index);
    };
    bookAndAssignmentVC_->goToNextReading = [container] {
        if (container)
            container->goToNextReading();
    };
    // Captures a weak pointer because this coordinator owns the views that keep the callback; a
    // strong one would form a cycle and the destructor would not run.
    bookAndAssignmentVC_->leaveAssignment = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->leaveAssignment(true);
    };
    bookAndAssignmentVC_->setCurrentSubViewController(container_);
    tabContents_->embedPanel(bookAndAssignmentVC_);
    // The tab takes the keys where the book does: a selected tab turns its
    // pages from the keyboard before anything in it was clicked.
    tabContents_->view()->setFocusProxy(container_->view());
    // Made after the tab contents and the page view, both of which it takes as inputs. The book's
    // user data store is null when there is no view model.
    sidePanels_ = std::make_unique<navigation::ReaderSidePanels>(
        navigation::ReaderSidePanels::Dependencies { tabContents_, readerViewModel_, bookModel_->book(),
            bookModel_->hasPageLabels(), bookVC_, args_.appConfig,
            args_.bookViewModel ? args_.bookViewModel->userDataStore : nullptr, args_.bookViewModel });
    // The makers let the side panels ask for a panel when they need it, so the coordinators behind
    // the panels are created then and not here. Each maker returns null once the reader is gone.
    sidePanels_->setPanelMaker(
        SplitViewControllerMasterVCType::notebook, [weak = weak_from_this()]() -> platform::ViewController* {
            auto self = weak.lock();
            return self ? self->notebookPanel() : nullptr;
        });
    sidePanels_->setPanelMaker(
        SplitViewControllerMasterVCType::figures, [weak = weak_from_this()]() -> platform::ViewController* {
            auto self = weak.lock();
            auto figures = self ? self->figuresCoordinator() : nullptr;
            if (!figures)
                return nullptr;
            // The panel opens on its top page, for the tab's current filter.
            figures->figureListViewModel()->_figuresInChapterItemSelected.accept(std::nullopt);
            auto* stack = figures->panelViewController();
            // Goes back to the bottom entry of the stack without animation arguments beyond false.
            // The loop also ends when pop() reports false, so a stack that refuses to pop cannot
            // hang it.
            while (stack->panelStack.count() > 1 && stack->pop(false)) { }
            // The filter is set before resetFigureList(), so the list that is rebuilt already
            // follows the current assignment's ranges.
            figures->pageFilter = self->pageFilter;
            figures->resetFigureList();
            return stack;
        });
    sidePanels_->setPanelMaker(SplitViewControllerMasterVCType::flashcards,
        [weak = std::weak_ptr<ReaderCoordinator>(weak_from_this())]() -> platform::ViewController* {
            auto self = weak.lock();
            auto flashcards = self ? self->flashcardsCoordinator() : nullptr;
            return flashcards ? flashcards->panelViewController() : nullptr;
        });
}

// Puts the page's view into the container's contents area. It does nothing until that area exists.
void ReaderCoordinator::embedReaderView(KRBookReaderProtocol& page)
{
    if (!container_ || !container_->contentsView)
        return;
    QWidget* view = page.viewController()->view();
    // Makes repeated calls harmless: a view that already sits in the contents area is not added
    // again and pageViewEmbedded() is not sent twice.
    if (view->parentWidget() == container_->contentsView)
        return;
    container_->contentsView->layout()->addWidget(view);
    container_->pageViewEmbedded(view);
}

// The page is embedded before its scale and fit are restored, so that restorePageView() works on a
// page that already has its place in the layout.
void ReaderCoordinator::start()
{
    embedReaderView(*bookVC_);
    restorePageView();
}

// Picks the notebook model and subscribes to the page view's events. It runs inside openBook(),
// before any view exists, so the handlers test for the parts they use. The subscriptions go into
// bag_ and hold the coordinator weakly.
void ReaderCoordinator::bindPageView()
{
    const std::weak_ptr<ReaderCoordinator> weak = weak_from_this();
    if (args_.bookViewModel && args_.bookViewModel->book) {
        // The book's one notebook, shared with its other screens.
        notebookViewModel_ = args_.bookViewModel->notebookViewModel();
    } else if (auto book = bookModel_->book()) {
        // Without a shared notebook the model is assembled here. Highlighters and the user data
        // store come from the signed-in user; with no session or no user those inputs keep their
        // defaults and the notebook is made all the same.
        NotebookViewModel2::Inputs inputs;
        inputs.highlights = NotebookViewModel2::Inputs::observing(book);
        inputs.storageEntity = args_.appStorageRoot;
        inputs.tocItems = bookModel_->flattenedTableOfContents();
        if (args_.session) {
            if (const auto user = args_.session->currentUser()) {
                inputs.highlighters = user->observeHighlighters();
                if (const auto store = user->userDataStore())
                    inputs.userDataStore = KRUserDataStoreAdapter::wrap(store);
            }
        }
        notebookViewModel_ = NotebookViewModel2::make(std::move(inputs));
    }
    // Highlights that arrive without user data are filtered out, so addNote() is not called for
    // them. handleHighlightCreated() then separates a typed note from other user data.
    bag_.add(
        bookVC_->highlightCreated()
            .filter([](const KRHighlightCreatedEvent& event) { return !event.userData.isEmpty(); })
            .subscribe(rx::weakly(weak, [](ReaderCoordinator& self, const KRHighlightCreatedEvent& event) {
                self.handleHighlightCreated(event.token, event.userData);
            })));
    bag_.add(bookVC_->highlightSelected().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const KRHighlightSelectedEvent& event) {
            self.handleHighlightSelected(event);
        })));
    bag_.add(bookVC_->imageSelected().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const KRImageSelectedEvent& event) {
            self.handleImageSelected(event);
        })));
    bag_.add(bookVC_->selectionChanged().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const KRSelectionChangedEvent& event) {
            self.handleSelectionChanged(event);
        })));
    bag_.add(bookVC_->openURL().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const QUrl& url) { self.handleOpenURL(url); })));
    // Scrolling only records the position, while a navigation below also informs the highlight
    // menu. lastLocation later feeds citations, copied links and printing.
    bag_.add(bookVC_->didScroll().subscribe(rx::weakly(weak,
        [](ReaderCoordinator& self, const KRBookLocation& location) { self.lastLocation = location; })));
    bag_.add(bookVC_->didNavigate().subscribe(rx::weakly(weak,
        [](ReaderCoordinator& self, const KRBookLocation& location) { self.handleDidNavigate(location); })));
}

// Connects the reader view model's state to actions in the tab. It needs the bound page view from
// openBook() and runs after setUpViews(), so the container is there for the read-aloud controls.
void ReaderCoordinator::bindReaderViewModel()
{
    const std::weak_ptr<ReaderCoordinator> weak = weak_from_this();
    auto& model = *readerViewModel_;
    // The first value is the status at the time of subscribing and is skipped, because
    // setMasterVC() would save it as the opened panel and overwrite the stored one.
    bag_.add(model._splitVCStatus.asObservable().skip(1).subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const SplitViewControllerStatus& status) {
            // A status that is not open is passed on as none, whichever panel it names, so
            // setMasterVC() has to tell the panel being closed from openedPanel.
            self.setMasterVC(status.isOpen() ? status.masterVCType : SplitViewControllerMasterVCType::none);
        })));
    bag_.add(model._errorMessages.asObservable().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, const std::optional<QString>& message) {
            if (message)
                self.notification(platform::localized(QStringLiteral("Error")), *message);
        })));
    // Repeated equal values are dropped, so accepting true twice shows the controls once.
    // readAloudOn is updated before the container is tested, which keeps toggleReadAloud() and the
    // menu right even without a container.
    bag_.add(model._ttsIsOn.asObservable().distinctUntilChanged().subscribe(
        rx::weakly(weak, [](ReaderCoordinator& self, bool on) {
            self.readAloudOn = on;
            if (!self.container_)
                return;
            if (on)
                self.container_->showReadAloudControls();
            else
                self.container_->hideReadAloudControls();
        })));

    if (bookVC_->canSetContinuousScroll()) {
        // The model is bound before the saved value is sent, so that value travels the same way as
        // a later toggle. A failing subject ends in false instead of an error. Page views that
        // cannot scroll continuously are not bound at all.
        model.bindContinuousScrolling(_continuousScrollIsOn.asObservable().catchErrorJustReturn(false));
        _continuousScrollIsOn.onNext(model.savedContinuousScrolling());
    }
    model.bindFastHighlighting(_fastHighlightingIsOn.asObservable().catchErrorJustReturn(false));
    _fastHighlightingIsOn.onNext(model.savedFastHighlighting());
}

// ---- side panels ------------------------------------------------------------

namespace {

// The log text and title key that belong to a panel; the pointers refer to string literals and
// need no owner.
struct PanelText {
    const char* log;
    const char* title;
};

// An empty result is what setMasterVC() takes as closing. Besides none this holds for oem and
// more, so giving one of these a text also changes that decision.
std::optional<PanelText> panelText(SplitViewControllerMasterVCType type)
{
    using T = SplitViewControllerMasterVCType;
    switch (type) {
    case T::search:
        return PanelText { "opening search panel", "tab_search_title" };
    case T::toc:
        return PanelText { "opening TOC panel", "toc_tag" };
    case T::bookmarks:
        return PanelText { "opening bookmarks panel", "bookmarks_title" };
    case T::notebook:
        return PanelText { "opening notebook panel", "notebook_tag" };
    case T::figures:
        return PanelText { "opening figures panel", "figures_title" };
    case T::flashcards:
        return PanelText { "opening flashcards panel", "Flashcards" };
    case T::oem:
    case T::more:
    case T::none:
        break;
    }
    return std::nullopt;
}

} // namespace

// Reacts to a change of the side panel's status. It records the state, cleans the page and moves
// the focus; showing the panel's view is not done here.
void ReaderCoordinator::setMasterVC(SplitViewControllerMasterVCType type)
{
    // The search marks and the selection belong to the panel that goes.
    bookVC_->search(QString());
    bookVC_->clearTextSelection();
    const auto text = panelText(type);
    if (!text) {
        LOG_INFO("closing panels {}", bookDescription().toStdString());
        // The keys go back to the closed panel's tab button.
        const auto closed = openedPanel;
        // openedPanel is copied into closed first, because this call sets it to none and the tab
        // button to focus could no longer be found.
        saveOpenedPanel(SplitViewControllerMasterVCType::none);
        // If nothing was open, as when a closed status follows another closed one, the focus is
        // left alone.
        if (tabContents_ && closed != SplitViewControllerMasterVCType::none)
            tabContents_->focusTabButton(closed);
        return;
    }
    // The side panels follow the same status (navigation::ReaderSidePanels).
    LOG_INFO("{} {}", text->log, bookDescription().toStdString());
    saveOpenedPanel(type);
}

// ---- per-book state ---------------------------------------------------------

std::shared_ptr<StorageEntityProtocol> ReaderCoordinator::bookState() const
{
    // Null means that there is nowhere to save, and the callers test for it. Otherwise each book
    // has its own child entity, such as BookStateEntity_42 for identifier 42, created when first
    // asked for.
    if (!args_.userStorageEntity)
        return nullptr;
    return args_.userStorageEntity->getOrCreateChild(QStringLiteral("BookStateEntity_") + bookIdentifier());
}

// Reads the panel left open when the book was last used. Every doubtful case ends in none: no
// storage, nothing saved, or a number that is not a panel. make() puts the result into lastOpened
// and does not open the panel itself.
SplitViewControllerMasterVCType ReaderCoordinator::loadOpenedPanel() const
{
    const auto state = bookState();
    if (!state || !state->hasAttribute(openPanelKey))
        return SplitViewControllerMasterVCType::none;
    const auto raw = state->getInt(openPanelKey);
    // The range is tested before the cast to int, so an oversized stored number is rejected and
    // cannot be cut down to one that looks like a panel.
    if (raw < 0 || raw > 8)
        return SplitViewControllerMasterVCType::none;
    return masterVCTypeFromRawValue(int(raw)).value_or(SplitViewControllerMasterVCType::none);
}

// The field is updated even when there is no storage, since the menu state and the closing of
// panels read openedPanel during the session.
void ReaderCoordinator::saveOpenedPanel(SplitViewControllerMasterVCType panel)
{
    openedPanel = panel;
    if (auto state = bookState())
        state->setInt(rawValue(panel), openPanelKey);
}

// Brings back the saved zoom and fit. The steps run from weakest to strongest: a saved scale, then
// fit width, then fit height, so a later one replaces what an earlier one set. With no storage,
// fit height is used if the page can do it.
void ReaderCoordinator::restorePageView()
{
    auto& page = *bookVC_;
    const auto state = bookState();
    if (!state) {
        if (page.canFitHeight())
            readerViewModel_->fitHeight();
        return;
    }
    // Records that a scale or fit width was restored, which keeps the default at the end from
    // replacing it. With a saved scale of 1.5 and no fit saved, setScale(1.5) runs, applied is
    // true and fit height is skipped.
    bool applied = false;
    // A scale of zero or less is treated as not saved, since it could not show a page.
    if (page.canZoom() && state->hasAttribute(bookScaleKey) && state->getFloat(bookScaleKey) > 0) {
        page.setScale(state->getFloat(bookScaleKey));
        applied = true;
    }
    if (page.canFitWidth() && state->hasAttribute(bookFitWidthKey) && state->getBool(bookFitWidthKey)) {
        readerViewModel_->fitWidth();
        applied = true;
    }
    // A saved fit height wins over anything restored above. If it is missing or false, fit height
    // still serves as the default, but only when nothing was applied.
    if (page.canFitHeight() && state->hasAttribute(bookFitHeightKey) && state->getBool(bookFitHeightKey))
        readerViewModel_->fitHeight();
    else if (!applied && page.canFitHeight())
        readerViewModel_->fitHeight();
}

// ---- navigation requests ----------------------------------------------------

void ReaderCoordinator::searchBook(const QString& term)
{
    // The search panel marks the term in the page.
    if (sidePanels_)
        sidePanels_->searchFor(term);
    else
        bookVC_->search(term);
}

// Turns a link into a location and search terms and passes both on. Terms given by the caller win;
// the link's own terms count only when none were given and they are not empty. A link that does
// not resolve leaves the location empty, and the search can still run.
void ReaderCoordinator::open(const std::shared_ptr<KRLink>& link, const std::optional<QString>& searchQuery)
{
    std::optional<QString> terms = searchQuery;
    if (!terms && link && !link->getSearchTerms().isEmpty())
        terms = link->getSearchTerms();
    std::optional<KRBookLocation> location;
    if (link && bookModel_->book())
        location = bookModel_->book()->resolveLink(*link);
    navigate(location, terms);
}

void ReaderCoordinator::navigate(
    const std::optional<KRBookLocation>& location, const std::optional<QString>& searchQuery)
{
    // The search is started first, so that moving to the location is the last request the page
    // view gets. Either part may be missing, and with both missing nothing happens.
    if (searchQuery)
        searchBook(*searchQuery);
    if (location)
        bookVC_->navigate(*location);
}

// The entry point for requests from outside the tab. The target is chosen in a fixed order: a
// link, then a location, then a bare search. A location given together with a link is therefore
// not used.
void ReaderCoordinator::navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
    std::optional<QString> searchQuery, std::optional<windows::PanelType> panel)
{
    if (link)
        open(link, searchQuery);
    else if (location)
        navigate(location, searchQuery);
    else if (searchQuery)
        searchBook(*searchQuery);

    // No panel value leaves the side as it is, while the value none closes it. The two must stay
    // distinct, or each navigation would close the user's panel.
    if (panel) {
        const auto type = panelFor(*panel);
        tabContents_->lastOpened = type;
        if (type != SplitViewControllerMasterVCType::none) {
            readerViewModel_->_splitVCStatus.accept(SplitViewControllerStatus::open(type));
        } else {
            // lastOpened is set once more after the status was accepted, so it ends as none
            // whatever the observers of the status do with it.
            readerViewModel_->_splitVCStatus.accept(
                SplitViewControllerStatus::closed(SplitViewControllerMasterVCType::none));
            tabContents_->lastOpened = SplitViewControllerMasterVCType::none;
        }
    }
    // A size of -1 means that none was saved, and the page view then keeps its own.
    if (const int size = readerViewModel_->savedTextSize(); size != -1)
        bookVC_->setTextSize(size);
    refreshReaderAppearance();
}

// Works only on a controller whose view is loaded and has a theme scope, and otherwise does
// nothing. It does not load the view itself, so the review screen loads its view before calling
// this.
void ReaderCoordinator::followReadingMode(platform::ViewController* controller)
{
    // The review tab is drawn in the book's reading mode, as its side panels.
    if (controller && controller->isViewLoaded())
        if (auto* theme = toolkit::ThemeScope::of(controller->view()))
            theme->setTheme(toolkit::themeForReadingMode(currentContentMode()));
}

// Hands the page view its delegate again and then gives the current reading mode to the container,
// the tab and the review screen. These are separate view trees, so leaving one out would keep it
// in the former mode.
void ReaderCoordinator::refreshReaderAppearance()
{
    bag_.add(bookVC_->setDelegate(weak_from_this()));
    if (container_)
        container_->refreshAppearance(currentContentMode());
    if (tabContents_)
        tabContents_->setContentMode(currentContentMode());
    followReadingMode(flashcardReviewVC_);
}

// ---- switches and update checks ---------------------------------------------

void ReaderCoordinator::toggleFastHighlighting()
{
    auto book = bookModel_->book();
    // Side-loaded books do not get fast highlighting, so the switch is ignored for them, as it is
    // without a book.
    if (!book || book->isSideLoaded())
        return;
    // The new value is the opposite of the saved setting, sent through the subject that
    // bindReaderViewModel() connected to the model.
    _fastHighlightingIsOn.onNext(!readerViewModel_->savedFastHighlighting());
}

void ReaderCoordinator::toggleContinuousScrolling()
{
    // Matches the condition in bindReaderViewModel(): the subject is bound only for page views
    // that can scroll continuously, so for others a value would reach nobody.
    if (!bookVC_->canSetContinuousScroll())
        return;
    _continuousScrollIsOn.onNext(!readerViewModel_->savedContinuousScrolling());
}

// Creates the check on first use, which is during openBook(). Its callback holds copies of the
// function and the view model and not the coordinator. Without such a function the callback stays
// empty and the check object is created all the same.
ReaderUpdateCheck& ReaderCoordinator::updateCheck()
{
    if (!updateCheck_) {
        ReaderUpdateCheck::Check check;
        if (args_.checkForBookUpdate)
            check = [ask = args_.checkForBookUpdate, model = args_.bookViewModel](
                        bool showErrors) { ask(model, showErrors); };
        auto book = bookModel_ ? bookModel_->book() : nullptr;
        updateCheck_ = std::make_shared<ReaderUpdateCheck>(
            std::move(check), args_.userStorageEntity, book ? book->identifier() : QString());
    }
    return *updateCheck_;
}

void ReaderCoordinator::checkForBookUpdate(bool ifDue)
{
    updateCheck().check(ifDue);
}

void ReaderCoordinator::restartUpdateTimer()
{
    updateCheck().restartTimer();
}

// Tests the member instead of calling updateCheck(), so that the destructor and a disappearing
// view do not create a check just to stop it.
void ReaderCoordinator::stopUpdateTimer()
{
    if (updateCheck_)
        updateCheck_->stopTimer();
}

// Ends what should not go on behind a hidden tab: speech, the update timer, the open popup and the
// highlight menu. Read-aloud is turned off through the view model, so its subscription also hides
// the controls.
void ReaderCoordinator::readerViewWillDisappear()
{
    readerViewModel_->_ttsIsOn.accept(false);
    stopUpdateTimer();
    closeCurrentPopup();
    highlightMenu().closeQuietly();
}

void ReaderCoordinator::showContinueToFullBook(const KRBookLocation& location)
{
    // The controller is created once, as a child of the tab contents, and reused. Its view is
    // loaded straight away, while the location and callback are set anew at each showing because
    // the target changes.
    if (!gotoFullBookVC_) {
        gotoFullBookVC_ = new assignments::GoToFullBookViewController(tabContents_.data());
        gotoFullBookVC_->view();
    }
    gotoFullBookVC_->location = location;
    gotoFullBookVC_->openInFullBook = [weak = weak_from_this()](const KRBookLocation& target) {
        if (auto self = weak.lock())
            if (self->args_.openInFullBook)
                self->args_.openInFullBook(self->args_.bookViewModel, target);
    };
    presentPopup(gotoFullBookVC_, platform::localized(QStringLiteral("Continue to full book")), nullptr,
        QImage(), QColor(QStringLiteral("#757575")), false);
}

// ---- page geometry ----------------------------------------------------------

ReaderPageGeometry ReaderCoordinator::pageGeometry() const
{
    // A light helper made for each call. It refers to the page view and captures this, so it must
    // not be kept beyond the calling method, and it needs bookVC_ to be set. The storage is passed
    // as a function and looked up when the helper needs it.
    return ReaderPageGeometry(*bookVC_, readerViewModel_.get(), [this] { return bookState(); });
}

void ReaderCoordinator::increaseTextSizeOrZoom()
{
    pageGeometry().increaseTextSizeOrZoom();
}
void ReaderCoordinator::decreaseTextSizeOrZoom()
{
    pageGeometry().decreaseTextSizeOrZoom();
}
bool ReaderCoordinator::canIncreaseTextSize() const
{
    return pageGeometry().canIncreaseTextSize();
}
bool ReaderCoordinator::canDecreaseTextSize() const
{
    return pageGeometry().canDecreaseTextSize();
}
bool ReaderCoordinator::canZoomIn() const
{
    return pageGeometry().canZoomIn();
}
bool ReaderCoordinator::canZoomOut() const
{
    return pageGeometry().canZoomOut();
}
int ReaderCoordinator::facingPagesState() const
{
    return pageGeometry().facingPagesState();
}
int ReaderCoordinator::fitWidthState() const
{
    return pageGeometry().fitWidthState();
}
int ReaderCoordinator::fitHeightState() const
{
    return pageGeometry().fitHeightState();
}
void ReaderCoordinator::toggleFacingPages()
{
    pageGeometry().toggleFacingPages();
}
void ReaderCoordinator::toggleFitWidth()
{
    pageGeometry().toggleFitWidth();
}
void ReaderCoordinator::toggleFitHeight()
{
    pageGeometry().toggleFitHeight();
}
void ReaderCoordinator::fitWidth()
{
    pageGeometry().fitWidth();
}
void ReaderCoordinator::fitHeight()
{
    pageGeometry().fitHeight();
}
void ReaderCoordinator::setScale(double scale)
{
    pageGeometry().setScale(scale);
}
int ReaderCoordinator::currentContentMode() const
{
    // The one geometry query that tolerates a missing page view: it gives mode 0, which the
    // placeholder code draws with the default image and white.
    return bookVC_ ? pageGeometry().currentContentMode() : 0;
}

// ---- page-view delegate -----------------------------------------------------

std::optional<QImage> ReaderCoordinator::placeholderImage()
{
    auto book = bookModel_->book();
    const int kind = book ? book->contentKind() : -1;
    // Kind 1 is a reflowable book, whose placeholder follows the reading mode: mode 2, for
    // example, gives the sepia image. Modes without a case of their own share the default one.
    if (kind == 1) {
        switch (currentContentMode()) {
        case 1:
            return platform::AssetCatalog::image(QStringLiteral("night-desktop"));
        case 2:
            return platform::AssetCatalog::image(QStringLiteral("sepia-desktop"));
        case 3:
            return platform::AssetCatalog::image(QStringLiteral("cyan-desktop"));
        default:
            return platform::AssetCatalog::image(QStringLiteral("default-desktop"));
        }
    }
    // Kind 0 has a single image for all reading modes. Any other kind, including the -1 that
    // stands for a missing book, has none.
    if (kind == 0)
        return platform::AssetCatalog::image(QStringLiteral("PDF_skeletonScreen"));
    return std::nullopt;
}

QColor ReaderCoordinator::placeholderBackgroundColor()
{
    auto book = bookModel_->book();
    if (!book || book->contentKind() != 1)
        return QColor(Qt::white);
    // The index is the reading mode, so the order must agree with the images in
    // placeholderImage(): default, night, sepia, cyan.
    static const QColor colors[] = { QColor(QStringLiteral("#ffffff")), QColor(QStringLiteral("#2f2f38")),
        QColor(QStringLiteral("#e7dcd1")), QColor(QStringLiteral("#d8e8f0")) };
    const int mode = currentContentMode();
    // The range test guards the array access. Mode 1 gives #2f2f38, and a mode such as 7 falls
    // back to white.
    return mode >= 0 && mode <= 3 ? colors[mode] : QColor(Qt::white);
}

// ---- highlights -------------------------------------------------------------

void ReaderCoordinator::handleHighlightCreated(const KRHighlightToken& token, const QString& userData)
{
    if (!notebookViewModel_)
        return;
    // A highlight made with a note typed beforehand carries it after the
    // prefix; anything else is not a note.
    const QString note
        = userData.startsWith(noteToAddPrefix) ? userData.mid(noteToAddPrefix.size()) : QString();
    // User data without the prefix gives an empty note, and addNote() is still called with it for
    // the new token.
    notebookViewModel_->addNote(note, token);
}

// Builds the menu on first use. It asks the coordinator for its parent, theme and decks through
// functions with weak pointers, so the answers are current at each showing and the menu does not
// keep the reader alive. popoverDelegate is a plain pointer, which is one reason the destructor
// closes the menu.
ReaderHighlightMenu& ReaderCoordinator::highlightMenu()
{
    if (!highlightMenu_) {
        ReaderHighlightMenu::Arguments arguments;
        arguments.pageView = bookVC_;
        arguments.popoverDelegate = this;
        arguments.parent = [weak = weak_from_this()]() -> QObject* {
            const auto self = weak.lock();
            return self ? self->tabContents_.data() : nullptr;
        };
        // Drawn in the book's reading mode, as the side panels are.
        arguments.themeSide = [weak = weak_from_this()]() -> QWidget* {
            const auto self = weak.lock();
            return self && self->tabContents_ ? self->tabContents_->panelSide() : nullptr;
        };
        arguments.highlighterList = args_.highlighterList;
        arguments.appConfig = args_.appConfig;
        // The book's decks, newest first, as the flashcards panel lists them:
        // a deck chosen in the popover is found there by its position.
        arguments.flashcardDecks = [weak = weak_from_this()]() -> std::optional<QStringList> {
            const auto self = weak.lock();
            if (!self)
                return std::nullopt;
            const auto book = self->bookModel_->book();
            // An empty optional says that this book has no flashcards at all: they are switched
            // off, there is no book, or it is side-loaded. An empty list, as returned further
            // down, says that flashcards are on and there are no decks to list.
            if (!self->args_.appConfig || !self->args_.appConfig->flashcardsEnabled() || !book
                || book->isSideLoaded())
                return std::nullopt;
            QStringList decks;
            if (self->args_.flashcards)
                if (const auto panel = self->flashcardsCoordinator())
                    for (const auto& deck : panel->decks())
                        decks << deck->deck.title;
            return decks;
        };
        highlightMenu_ = std::make_shared<ReaderHighlightMenu>(std::move(arguments));
    }
    return *highlightMenu_;
}

highlighters::HighlightViewController* ReaderCoordinator::highlightViewController()
{
    return highlightMenu().viewController();
}

void ReaderCoordinator::handleSelectionChanged(const KRSelectionChangedEvent& event)
{
    // A reflowable book shows the menu at once, other books once the
    // selection rested.
    const auto book = bookModel_->book();
    // The flag is true for content kind 1 and tells the menu not to wait for the selection to
    // rest.
    highlightMenu().selectionChanged(event, book && book->contentKind() == 1);
}

void ReaderCoordinator::handleHighlightSelected(const KRHighlightSelectedEvent& event)
{
    // An event without a location gives no place for a menu, and without a notebook the highlight
    // cannot be looked up.
    if (!event.location || !notebookViewModel_)
        return;
    // The event carries only a token, while the menu needs the whole item. A token that the
    // notebook does not know, or no longer knows, shows nothing.
    auto item = notebookViewModel_->highlightItem(event.token);
    if (!item)
        return;
    highlightMenu().highlightSelected(event.location, *item);
}

void ReaderCoordinator::handleImageSelected(const KRImageSelectedEvent& event)
{
    // Closing the popup forgets the pending image: close first.
    closeCurrentPopup();
    // The three values describe the image until the user picks an action in the menu. That action
    // comes back through ReaderFiguresDelegate to showFigureViewer() or
    // addPendingImageToFlashcards(), which use them and clear them.
    pendingImageLocation = event.location;
    pendingImagePath = event.imagePath;
    pendingAltText = event.altText;
    std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> decks;
    if (auto panel = flashcardsCoordinator())
        decks = panel->decks();
    if (auto menu = figureMenu())
        menu->show(event.menuLocation, decks, tabContents_ ? tabContents_->panelSide() : nullptr);
}

void ReaderCoordinator::handleDidNavigate(const KRBookLocation& location)
{
    // The location is stored before the menu is told, so anything the menu triggers already sees
    // the new position.
    lastLocation = location;
    highlightMenu().navigated();
}

void ReaderCoordinator::showHighlightMenu(const std::shared_ptr<KRPopupMenuLocation>& location,
    std::optional<HighlightItem> highlight, std::optional<KRBookTextRange> range)
{
    highlightMenu().show(location, std::move(highlight), std::move(range));
}

QPoint ReaderCoordinator::highlightMenuOrigin(const KRPopupMenuLocation& location, const QRect& rect)
{
    return highlightMenu().origin(location, rect);
}

bool ReaderCoordinator::highlightMenuPending() const
{
    // Reads the member instead of highlightMenu(), so that asking does not create the menu; a menu
    // that was never made counts as not pending.
    return highlightMenu_ && highlightMenu_->pending();
}

bool ReaderCoordinator::hidingForInteraction() const
{
    return highlightMenu_ && highlightMenu_->hidingForInteraction();
}

void ReaderCoordinator::positionHighlightMenu()
{
    highlightMenu().position();
}

void ReaderCoordinator::dismissHighlightMenu()
{
    highlightMenu().dismiss();
}

void ReaderCoordinator::deleteHighlight(
    const KRHighlightToken& token, const KRHighlightCollection& collection)
{
    // A question is asked only if there is a note to lose; a highlight without one is removed at
    // once. The notebook panel deletes through this method as well, so both places behave alike.
    if (!collection.getNoteText(token).isEmpty()) {
        const bool sure = askQuestion(
            platform::localized(QStringLiteral("This highlight has a note associated with it.")),
            platform::localized(QStringLiteral(
                "Deleting the highlight will also delete the note. Are you sure you want to continue?")),
            false, platform::localized(QStringLiteral("Delete")),
            platform::localized(QStringLiteral("Yes, delete the highlight and the note")),
            platform::localized(QStringLiteral("Cancel")),
            platform::localized(QStringLiteral("No, do not delete the highlight or the note")));
        if (!sure)
            return;
    }
    collection.remove(token);
}

// ---- links ------------------------------------------------------------------

void ReaderCoordinator::handleOpenURL(const QUrl& url)
{
    // Links into a book of the library are followed by the library.
    const auto link = args_.session ? args_.session->createLink(url.toString()) : nullptr;
    // With no session the link is null and the URL is judged by its scheme alone. System links,
    // and links that have no followBookLink function to take them, go on to the same test.
    if (link && !link->isSystemLink() && args_.followBookLink) {
        args_.followBookLink(link);
        return;
    }
    // Only web and mail links leave the application; other schemes could
    // start programs.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto")) {
        if (openInBrowser)
            openInBrowser(url);
        return;
    }
    LOG_INFO("link not opened: {}", url.toDisplayString().toStdString());
}

// ---- commands ---------------------------------------------------------------

void ReaderCoordinator::closeCurrentPopup()
{
    if (currentPopup_)
        currentPopup_->close();
}

// Shows a controller as the reader's popup and closes the one before it. A null controller closes
// the old popup and shows nothing. Pass true for willCloseToCoordinator if popupWillClose() has to
// run when it closes.
void ReaderCoordinator::presentPopup(platform::ViewController* controller, const QString& title,
    QAbstractButton* button, const QImage& image, const std::optional<QColor>& untint,
    bool willCloseToCoordinator)
{
    if (bookVC_)
        bookVC_->clearTextSelection();
    // Moving the popup out empties currentPopup_ before close() runs, so code that is called back
    // during the closing does not find the old popup there and close it again.
    if (auto previous = std::move(currentPopup_)) {
        previous->close();
        // It may still be on the stack of a modal run.
        previous.release()->deleteLater();
    }
    if (!controller)
        return;
    popups::PopupsOptions options;
    // The button and image are handed over for tinting while the popup is open. Without an image
    // the option stays unset, and without a configuration there is no tint colour.
    options.tintButton = button;
    if (!image.isNull())
        options.tintImage = image;
    if (args_.appConfig)
        options.tintColor = args_.appConfig->themeColorB(6);
    // Without a colour of its own the button takes its reading mode's icon
    // tint when the popup closes, so a mode chosen while it was open counts.
    options.untintColor = untint;
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::modal, controller, title, options);
    // Every popup of the reader is drawn in the book's reading mode, as the
    // side panels are.
    if (tabContents_ && tabContents_->panelSide() && currentPopup_->viewController())
        toolkit::ThemeScope::lend(currentPopup_->viewController()->view(), tabContents_->panelSide());
    // The delegate is a weak reference and is set before show(), so that a popup closed early
    // still reports back.
    if (willCloseToCoordinator)
        currentPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>(
            std::static_pointer_cast<popups::PopupsWillCloseProtocol>(shared_from_this()));
    // Comes last because the popup must be complete by then. Methods that want their controller
    // back from the popup, such as showCitations(), take it after this call has returned.
    currentPopup_->show();
}

// Runs for popups that were shown with the coordinator as their delegate. It forgets the image
// waiting for the figure menu, which is why handleImageSelected() closes popups before it stores a
// new one, and then redraws the options button in its resting colour.
void ReaderCoordinator::popupWillClose(platform::Window*)
{
    pendingImageLocation.reset();
    pendingImagePath.reset();
    pendingAltText.reset();
    if (readerOptionsButton && !readerOptionsImage.isNull())
        readerOptionsButton->setIcon(
            QIcon(QPixmap::fromImage(toolkit::tintedImage(readerOptionsImage, readerOptionsUntint()))));
}

bool ReaderCoordinator::readerOptionsOnAssignmentBar() const
{
    // Compares the button last used for the options with the container's assignment button. The
    // cast brings both to the same pointer type, and a button that has since been deleted counts
    // as not on the bar.
    return container_ && readerOptionsButton
        && readerOptionsButton.data()
        == static_cast<QAbstractButton*>(container_->assignmentReaderOptions.data());
}

QColor ReaderCoordinator::readerOptionsUntint() const
{
    // The assignment bar draws its images white on its own colour; the
    // reader's tool bar grey.
    return readerOptionsOnAssignmentBar() ? QColor(QStringLiteral("#FFFFFF"))
                                          : barIconTint(readerOptionsButton);
}

std::optional<QColor> ReaderCoordinator::readerOptionsFixedUntint() const
{
    // Only the assignment bar's white is fixed; the tool bar's grey is the
    // reading mode's at the moment the options close.
    if (readerOptionsOnAssignmentBar())
        return QColor(QStringLiteral("#FFFFFF"));
    return std::nullopt;
}

void ReaderCoordinator::showViewOptions(QAbstractButton* button, const QImage& image)
{
    // Stored before anything is shown, because popupWillClose() needs the button and image to
    // restore the icon, and readerOptionsFixedUntint() decides by the button.
    readerOptionsButton = button;
    readerOptionsImage = image;
    if (!readerViewModel_ || !bookVC_)
        return;
    const auto prepared = viewOptions_.prepare(args_.appConfig, readerViewModel_, bookVC_,
        toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(
            std::static_pointer_cast<reader::ReaderCoordinatorProtocol>(shared_from_this())));
    presentPopup(prepared.controller, prepared.title, button, image, readerOptionsFixedUntint(), true);
}

void ReaderCoordinator::showGoToPage()
{
    // Created once and kept with the tab; loading its view here means that the later showings find
    // it ready. The delegate is the container, not this coordinator.
    if (!goToPageVC_) {
        goToPageVC_ = new panels::GoToPageViewController(tabContents_.data());
        goToPageVC_->view();
    }
    goToPageVC_->delegate = toolkit::WeakRef<popups::GoToPageProtocol>(container_.data());
    presentPopup(goToPageVC_, platform::localized(QStringLiteral("Go to Page...")), nullptr, QImage(),
        QColor(QStringLiteral("#757575")), false);
}

// Title and message are keys that are localized here, so callers pass them untranslated. The text
// takes the place of %@: copying abc as a citation announces Copied citation 'abc' to clipboard.
void ReaderCoordinator::copyToPasteboard(const QString& text, const QString& message, const QString& title)
{
    auto& pasteboard = platform::Pasteboard::general();
    // The old contents are cleared first, so no other format of an earlier copy remains beside the
    // new text.
    pasteboard.clearContents();
    pasteboard.setString(text);
    notification(platform::localized(title), platform::localizedFormat(message, text));
}

void ReaderCoordinator::copyCitationToPasteboard(const QString& citation)
{
    copyToPasteboard(
        citation, QStringLiteral("Copied citation '%@' to clipboard"), QStringLiteral("Copy Citation"));
}

void ReaderCoordinator::copyURLToPasteboard(const QString& url)
{
    copyToPasteboard(url, QStringLiteral("URL '%@' copied to clipboard"), QStringLiteral("Copy URL"));
}

void ReaderCoordinator::showManageHighlighters()
{
    if (bookVC_)
        bookVC_->clearTextSelection();
    highlighters::ManageHighlightersHandle::showManageHighlighters(nullptr);
}

navigation::ReadAloudCoordinator& ReaderCoordinator::readAloudCoordinator()
{
    // Created on first use, after setUpViews(), because it takes the view model and the tab
    // contents as they are at that moment.
    if (!readAloudCoordinator_)
        readAloudCoordinator_ = std::make_unique<navigation::ReadAloudCoordinator>(
            readerViewModel_, args_.appConfig, tabContents_);
    return *readAloudCoordinator_;
}

void ReaderCoordinator::readAloud(const KRBookLocation& location)
{
    readAloudCoordinator().readAloud(location);
}

void ReaderCoordinator::showReadAloudSettings(QAbstractButton* button, const QImage& image)
{
    auto* settings = readAloudCoordinator().ttsViewController();
    presentPopup(settings, platform::localized(QStringLiteral("read_aloud_settings_screen_title")), button,
        image, QColor(QStringLiteral("#FFFFFF")), false);
    // The controller and its bindings stay for the next showing.
    if (settings && settings->parentController())
        settings->removeFromParent();
    // Back under the tab contents, the controller lives as long as the tab and not only as long as
    // the popup that showed it.
    if (settings)
        settings->setParent(tabContents_);
}

void ReaderCoordinator::toggleReadAloud()
{
    if (readAloudOn) {
        // Never through play/pause: a click there could start the speech
        // again.
        readerViewModel_->_ttsIsOn.accept(false);
        return;
    }
    // Accepting true lets the subscription in bindReaderViewModel() set readAloudOn and show the
    // controls. playPause() follows, so the controls are already up when the speech is started.
    readerViewModel_->_ttsIsOn.accept(true);
    if (container_)
        container_->playPause();
}

void ReaderCoordinator::goToBookmark(const KRBookLocation& location)
{
    bookVC_->navigate(location);
}

void ReaderCoordinator::addBookmark()
{
    // The message appears only if the page view reports that a bookmark was made, so it does not
    // announce one that was refused.
    if (bookVC_->makeUserBookmark())
        notification(bookTitle(), platform::localized(QStringLiteral("Bookmark added")));
}

void ReaderCoordinator::showCitations(QAbstractButton* button, const QImage& image)
{
    const auto delegate = toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(
        std::static_pointer_cast<reader::ReaderCoordinatorProtocol>(shared_from_this()));
    // What stays the same for the life of the tab is set once. The location and the citations are
    // refreshed below at each showing, since the reader has moved on in between.
    if (!citationVC_) {
        citationVC_ = new navigation::CitationViewController(tabContents_);
        citationVC_->book = bookModel_->book();
        citationVC_->readerDelegate = delegate;
        citationVC_->configure(args_.appConfig);
    }
    // The last position reported by scrolling or navigation is preferred. Before any such event
    // the page view is asked for its current one.
    citationVC_->location = lastLocation ? lastLocation : bookVC_->currentLocation();
    citationVC_->updateCitations();
    presentPopup(
        citationVC_, platform::localized(QStringLiteral("Citation")), button, image, std::nullopt, false);
    // The popup's window goes when it closes; the controller (and the tab
    // chosen in it) stays for the next showing.
    if (citationVC_ && citationVC_->parentController())
        citationVC_->removeFromParent();
    if (citationVC_)
        citationVC_->setParent(tabContents_);
}

void ReaderCoordinator::showCopyURL(QAbstractButton* button, const QImage& image)
{
    if (!copyURLVC_) {
        copyURLVC_ = new navigation::CopyURLViewController(tabContents_);
        copyURLVC_->book = bookModel_->book();
        copyURLVC_->appConfig = args_.appConfig;
        copyURLVC_->coordinatorDelegate = toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(
            std::static_pointer_cast<reader::ReaderCoordinatorProtocol>(shared_from_this()));
    }
    // Uses the same choice of position as showCitations(), so a citation and a link taken on the
    // same page refer to the same place.
    copyURLVC_->location = lastLocation ? lastLocation : bookVC_->currentLocation();
    copyURLVC_->updateURL();
    presentPopup(copyURLVC_, platform::localized(QStringLiteral("copy_link_title")), button, image,
        std::nullopt, false);
    // Takes the controller out of the popup, as in showCitations(), so that the next showing can
    // use it again.
    if (copyURLVC_ && copyURLVC_->parentController())
        copyURLVC_->removeFromParent();
    if (copyURLVC_)
        copyURLVC_->setParent(tabContents_);
}

// ---- printing -----------------------------------------------------------------

ReaderPrinting& ReaderCoordinator::printing()
{
    // Created by make() through printing().start(). The tab is reached through a weak pointer,
    // because the coordinator owns this object and a strong one would keep both alive.
    if (!printing_) {
        ReaderPrinting::Arguments arguments;
        arguments.bookModel = bookModel_;
        arguments.appConfig = args_.appConfig;
        arguments.session = args_.session;
        arguments.tabContents = [weak = weak_from_this()]() -> platform::ViewController* {
            const auto self = weak.lock();
            return self ? self->tabContents_.data() : nullptr;
        };
        printing_ = std::make_shared<ReaderPrinting>(std::move(arguments));
    }
    return *printing_;
}

reader::printing::PercentBasedPrintViewController* ReaderCoordinator::percentPrintPageVC()
{
    return printing().dialog();
}

const std::vector<QPointer<reader::printing::PrintToastViewController>>& ReaderCoordinator::printToastVCs()
{
    return printing().toasts();
}

const QStringList& ReaderCoordinator::pageLabels()
{
    return printing().pageLabels();
}

const rx::BehaviorRelay<std::vector<KRPrintRangeHistoryRecord>>& ReaderCoordinator::printHistory()
{
    return printing().printHistory();
}

// Tests the conditions first and leaves any open popup alone if printing is not possible. A book
// without page labels is refused before the network is looked at, since going online would not
// help it.
void ReaderCoordinator::showPrintPage(QAbstractButton* button, const QImage& image)
{
    bookVC_->clearTextSelection();
    const QString title = platform::localized(QStringLiteral("print_title"));
    // A book without page labels cannot be printed; the user is told so
    // rather than nothing happening.
    if (!printing().canPrint()) {
        LOG_ERROR("Cannot print book, it does not have page labels - {}", bookDescription().toStdString());
        presentError(container_.data(), platform::localized(QStringLiteral("Printing failed")),
            platform::localized(QStringLiteral("Cannot print book, it does not have page labels")));
        return;
    }
    if (!Reachability::shared().isReachable()) {
        presentError(container_.data(), title,
            platform::localized(QStringLiteral("You need to be online to use the Print service. Please "
                                               "connect to a network and try again")));
        return;
    }
    if (currentPopup_)
        currentPopup_->close();
    if (viewOptionsPopup_)
        viewOptionsPopup_->close();
    popups::PopupsOptions options;
    // The menu passes no button, so the container's print button is tinted in its place, if there
    // is a container.
    options.tintButton = button ? button : (container_ ? container_->printButton.data() : nullptr);
    if (!image.isNull())
        options.tintImage = image;
    // The dialog is filled for the last known position at each showing. The page view goes in as a
    // weak pointer, so the dialog does not extend its life.
    auto* dialog = printing().filledDialog(lastLocation,
        toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(
            std::static_pointer_cast<reader::ReaderCoordinatorProtocol>(shared_from_this())),
        std::weak_ptr<void>(bookVC_));
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::modal, dialog, title, options);
    // Drawn in the book's reading mode, as the side panels are.
    if (tabContents_ && tabContents_->panelSide() && currentPopup_->viewController())
        toolkit::ThemeScope::lend(currentPopup_->viewController()->view(), tabContents_->panelSide());
    currentPopup_->show();
    // Called after the popup was shown, so that the dialog is kept for the next time and does not
    // go with the popup.
    printing().keepDialog();
}

void ReaderCoordinator::printPages(const QString& fromPage, const QString& toPage)
{
    printing().print(fromPage, toPage);
}

// ---- the Table of Contents menu ----------------------------------------------

ReaderTOCMenu& ReaderCoordinator::tocMenu()
{
    // First used in openBook(), before the tab's views exist, so it takes just the book model and
    // a callback. The callback tests the page view too, because the menu can outlast neither
    // safely assume it.
    if (!tocMenu_)
        tocMenu_ = std::make_shared<ReaderTOCMenu>(
            bookModel_, [weak = weak_from_this()](const KRBookLocation& location) {
                if (auto self = weak.lock(); self && self->bookVC_)
                    self->bookVC_->navigate(location);
            });
    return *tocMenu_;
}

bool ReaderCoordinator::buildTOCMenu(QAction* item)
{
    // tocEnabled is false while an assignment is open, and passing it on lets the menu follow that
    // without knowing about assignments.
    return tocMenu().build(item, tocEnabled);
}

bool ReaderCoordinator::fillTOCSubmenu(QAction* item)
{
    return tocMenu().fillSubmenu(item);
}

void ReaderCoordinator::handleTOCMenuItem(QAction* item)
{
    tocMenu().handle(item);
}

// ---- what the window manager and the menus see -------------------------------

platform::ViewController* ReaderCoordinator::bookTabContentsViewController()
{
    return tabContents_;
}

platform::ViewController* ReaderCoordinator::flashcardReviewViewController()
{
    // Created on first request and then reused. It is a separate screen that the destructor
    // deletes explicitly.
    if (!flashcardReviewVC_) {
        // The scene is registered before the storyboard is asked for it, since the controller is
        // found by its identifier.
        flashcards::FlashcardReviewViewController::registerStoryboardScene();
        flashcardReviewVC_ = platform::Storyboard::named(QStringLiteral("Reader"))
                                 .instantiateController<flashcards::FlashcardReviewViewController>(
                                     flashcards::FlashcardReviewViewController::storyboardIdentifier);
        // The view must be loaded before followReadingMode(), which passes over controllers whose
        // view is not loaded and would leave the screen in the default look.
        if (flashcardReviewVC_)
            flashcardReviewVC_->view();
        followReadingMode(flashcardReviewVC_);
    }
    return flashcardReviewVC_;
}

// Closes the side panel, limits the reader to the assignment's ranges and hands the assignment to
// the views. With a null assignment it closes the panel, forgets the current assignment and stops
// there.
void ReaderCoordinator::openAssignment(std::shared_ptr<windows::AssignmentViewModel> opened,
    std::optional<windows::AssignmentReadingViewModel> reading, std::optional<int> readingIndex)
{
    readerViewModel_->_splitVCStatus.accept(
        SplitViewControllerStatus::closed(SplitViewControllerMasterVCType::none));
    tabContents_->lastOpened = SplitViewControllerMasterVCType::none;
    assignment = opened;
    if (!opened)
        return;
    applyAssignmentFilter(opened, readingIndex);
    bookAndAssignmentVC_->assignment = opened;
    container_->setAssignment(opened, std::move(reading));
}

// Collects the ranges of the assignment's readings in their order. A reading whose range the book
// cannot make is left out, so with three readings and one failure the result has two entries, and
// a position in it is not a reading index.
std::vector<KRBookTextRange> ReaderCoordinator::assignmentTextRanges(
    const windows::AssignmentViewModel& target) const
{
    std::vector<KRBookTextRange> ranges;
    const auto book = bookModel_->book();
    if (!book || !target.assignmentRecord)
        return ranges;
    for (const auto& reading : target.assignmentRecord->readings)
        if (auto range = book->createRange(reading.start, reading.end, reading.rangeKind, reading.exclusive))
            ranges.push_back(*range);
    return ranges;
}

void ReaderCoordinator::applyAssignmentFilter(
    const std::shared_ptr<assignments::AssignmentViewModel>& target, std::optional<int> readingIndex)
{
    readerViewModel_->_splitVCStatus.accept(
        SplitViewControllerStatus::closed(SplitViewControllerMasterVCType::none));
    tabContents_->lastOpened = SplitViewControllerMasterVCType::none;
    // Set before the filter is worked out, so the contents menu is off even if no range can be
    // made.
    tocEnabled = false;
    pageFilter.clear();
    if (!target)
        return;
    // Without an index all readings of the assignment count; with one, only that reading's range
    // does. A reading without a range leaves the filter empty, and an empty filter limits nothing,
    // which is why the contents tab is hidden separately below.
    if (!readingIndex) {
        pageFilter = assignmentTextRanges(*target);
    } else if (auto range = container_ ? container_->assignmentTextRange(*readingIndex) : std::nullopt) {
        pageFilter = { *range };
    }
    pushPageFilter();
    // The contents tab stays hidden in the assignment, even for a reading
    // whose range could not be made.
    if (tabContents_)
        tabContents_->buildTabButtons(true);
}

// An empty filter is the normal state of the reader. make() calls this at the end of the setup, so
// a new tab starts from the same state that leaving an assignment restores.
void ReaderCoordinator::clearAssignmentFilter()
{
    tocEnabled = true;
    pageFilter.clear();
    pushPageFilter();
}

// Sends the current ranges to the parts that already exist. Panels made later need no push,
// because the factory and the figures maker read pageFilter themselves.
void ReaderCoordinator::pushPageFilter()
{
    // Search and bookmarks; the contents tab shows only without ranges.
    if (sidePanels_)
        sidePanels_->setPageFilter(pageFilter);
    // Figures and notebook.
    if (panels_)
        panels_->pushPageFilter();
}

void ReaderCoordinator::leaveAssignment(bool returnToLibrary)
{
    // Put off to a later turn of the main loop, because the request comes from the assignment's
    // own view, which closing may remove. If the reader has gone by then, nothing is done.
    platform::mainAsync([weak = weak_from_this(), returnToLibrary] {
        auto self = weak.lock();
        if (!self)
            return;
        // Closing the tab drops this coordinator: keep it to the end.
        if (self->args_.closeAssignment)
            self->args_.closeAssignment(self->args_.bookViewModel);
        // The assignment is forgotten before the filter is cleared, so the menus, which read both,
        // do not see an open assignment without its limits.
        self->assignment.reset();
        self->clearAssignmentFilter();
        if (returnToLibrary && self->args_.showLibrary)
            self->args_.showLibrary();
    });
}

void ReaderCoordinator::configureFlashcardReview(std::shared_ptr<windows::FlashcardDeckViewModel>) { }

// Gathers the state for the menus in one pass. The geometry helper is a local because the
// validation refers to it while it computes the state, and nothing here is kept after the return.
windows::ReaderMenuState ReaderCoordinator::menuState() const
{
    const ReaderPageGeometry geometry = pageGeometry();
    ReaderMenuValidation::Switches switches;
    switches.tocEnabled = tocEnabled;
    switches.openedPanel = panelTypeFor(openedPanel);
    switches.readAloudOn = readAloudOn;
    switches.assignmentOpen = bool(assignment);
    return ReaderMenuValidation(*bookModel_, *bookVC_, *readerViewModel_, container_.data(), geometry)
        .state(switches);
}

// Maps the menus' selector strings to actions. The strings are compared exactly, including the
// colon, and an unknown one does nothing. Most panel commands only accept a status, and
// setMasterVC() then does the rest.
void ReaderCoordinator::performMenuAction(const QString& selector, QObject* sender)
{
    if (selector == QLatin1String("increaseTextSizeOrZoom:"))
        increaseTextSizeOrZoom();
    else if (selector == QLatin1String("decreaseTextSizeOrZoom:"))
        decreaseTextSizeOrZoom();
    else if (selector == QLatin1String("toggleFitWidth:"))
        toggleFitWidth();
    else if (selector == QLatin1String("toggleFitHeight:"))
        toggleFitHeight();
    else if (selector == QLatin1String("toggleFacingPages:"))
        toggleFacingPages();
    else if (selector == QLatin1String("toggleFastHighlights:"))
        toggleFastHighlighting();
    else if (selector == QLatin1String("toggleContinuousScrolling:"))
        toggleContinuousScrolling();
    else if (selector == QLatin1String("checkForBookUpdateWithSender:"))
        checkForBookUpdate(false);
    else if (selector == QLatin1String("gotoPageWithSender:"))
        showGoToPage();
    else if (selector == QLatin1String("createBookmark:")) {
        bookVC_->clearTextSelection();
        addBookmark();
    } else if (selector == QLatin1String("printBookWithSender:"))
        showPrintPage(nullptr, QImage());
    else if (selector == QLatin1String("toggleReadAloud:"))
        toggleReadAloud();
    else if (selector == QLatin1String("stopReadAloud:"))
        readerViewModel_->_ttsIsOn.accept(false);
    else if (selector == QLatin1String("changeReadingVoice:"))
        showReadAloudSettings(container_ ? container_->settingsButton.data() : nullptr,
            platform::AssetCatalog::image(QStringLiteral("settings")));
    else if (selector == QLatin1String("nextChapterWithSender:")) {
        // Chapters exist as steps only for content kind 1. In other books the same command turns a
        // page, through the container.
        if (bookModel_->book() && bookModel_->book()->contentKind() == 1)
            bookVC_->nextChapter();
        else if (container_)
            container_->goToNextPage();
    } else if (selector == QLatin1String("previousChapterWithSender:")) {
        if (bookModel_->book() && bookModel_->book()->contentKind() == 1)
            bookVC_->previousChapter();
        else if (container_)
            container_->goToPreviousPage();
    } else if (selector == QLatin1String("jumpBack:") || selector == QLatin1String("jumpForward:")) {
        if (auto previous = readerViewModel_->_previousLocation.value())
            readerViewModel_->_navigationDestination.accept(previous);
    } else if (selector == QLatin1String("bookHomeWithSender:")) {
        if (container_)
            container_->scrub(0.0f);
    } else if (selector == QLatin1String("showSearchPanel:") || selector == QLatin1String("find:")) {
        // The search field takes the keys once the panel shows.
        if (sidePanels_)
            sidePanels_->search().panelViewController()->searchFocusPending = true;
        readerViewModel_->_splitVCStatus.accept(
            SplitViewControllerStatus::open(SplitViewControllerMasterVCType::search));
    } else if (selector == QLatin1String("handleTOCTopLevel:")
        || selector == QLatin1String("handleTOCSubLevel:")) {
        // The sender matters only here: the menu item itself says which entry was chosen. A sender
        // that is not a QAction arrives as null.
        handleTOCMenuItem(qobject_cast<QAction*>(sender));
    } else if (selector == QLatin1String("showCitations:")) {
        showCitations(nullptr, platform::AssetCatalog::image(QStringLiteral("icon_citation")));
    } else if (selector == QLatin1String("showCopyURL:")) {
        showCopyURL(nullptr, platform::AssetCatalog::image(QStringLiteral("icon_copy_link")));
    } else if (selector == QLatin1String("printBookWithSender:")) {
        showPrintPage(nullptr, platform::AssetCatalog::image(QStringLiteral("icon_print")));
    } else if (selector == QLatin1String("showFiguresPanel:")) {
        readerViewModel_->_splitVCStatus.accept(
            SplitViewControllerStatus::open(SplitViewControllerMasterVCType::figures));
    } else if (selector == QLatin1String("showFigureViewerWithSender:")) {
        bookVC_->clearTextSelection();
        if (auto figures = figuresCoordinator())
            figures->showFigureViewer();
    } else if (selector == QLatin1String("showNotebookPanel:")) {
        readerViewModel_->_splitVCStatus.accept(
            SplitViewControllerStatus::open(SplitViewControllerMasterVCType::notebook));
    } else if (selector == QLatin1String("closePanels:")) {
        // The status names the panel that closes. Since it is not open, setMasterVC() still
        // receives none and finds the panel in openedPanel.
        readerViewModel_->_splitVCStatus.accept(SplitViewControllerStatus::closed(openedPanel));
    }
}

namespace {

// What the notebook asks of the reader.
class ReaderNotebookDelegate : public notebook::NotebookReaderDelegate {
public:
    // Holds the reader weakly, because the coordinator owns the panel factory, which is given this
    // delegate. A strong pointer would close the circle and keep the tab's objects alive.
    explicit ReaderNotebookDelegate(std::weak_ptr<ReaderCoordinator> reader)
        : reader_(std::move(reader))
    {
    }
    void notebookGoTo(const KRBookLocation& location) override
    {
        if (auto reader = reader_.lock())
            reader->bookVC()->navigate(location);
    }
    void notebookDeleteHighlight(
        const KRHighlightToken& token, const KRHighlightCollection& collection) override
    {
        // The same question as from the page's highlight menu.
        if (auto reader = reader_.lock())
            reader->deleteHighlight(token, collection);
    }
    void notebookManageHighlighters(QWidget* anchor) override
    {
        auto reader = reader_.lock();
        if (!reader)
            return;
        reader->bookVC()->clearTextSelection();
        // The action starts at the widget that asked for it, or at the tab's view if there is
        // none, and is offered along the responder chain from there.
        QWidget* start = anchor ? anchor : (reader->tabContents() ? reader->tabContents()->view() : nullptr);
        platform::ResponderChain::sendAction(QStringLiteral("manageHighlightersWithSender:"), anchor, start);
    }

private:
    std::weak_ptr<ReaderCoordinator> reader_;
};

} // namespace

// ---- flashcards ---------------------------------------------------------------

void ReaderCoordinator::createFlashcard(const QString& text, std::optional<int> deck)
{
    // The panel is opened first, so the user sees the deck in which the card is being made.
    readerViewModel_->_splitVCStatus.accept(
        SplitViewControllerStatus::open(SplitViewControllerMasterVCType::flashcards));
    auto panel = flashcardsCoordinator();
    const auto& decks = panel->decks();
    // The number is a position in the same deck list that the highlight popover shows. It is
    // checked on both sides before use: with two decks, 0 and 1 select one, while 2, -1 or no
    // number pass a null deck.
    panel->createFlashcard(deck && *deck >= 0 && *deck < static_cast<int>(decks.size())
            ? decks[static_cast<std::size_t>(*deck)]
            : nullptr,
        text);
}

// ---- figures -------------------------------------------------------------------

namespace {

// What the figures panel, its viewers and the page-image menu ask of the
// reader.
class ReaderFiguresDelegate : public figures::FiguresReaderDelegate {
public:
    // The function for opening the full book is copied in, so canViewInBook() can answer without
    // the coordinator. The reader itself is held weakly, for the same reason as in the notebook's
    // delegate.
    ReaderFiguresDelegate(std::weak_ptr<ReaderCoordinator> reader,
        std::function<void(const std::shared_ptr<windows::BookViewModel>&, const KRBookLocation&)> openInBook)
        : reader_(std::move(reader))
        , openInBook_(std::move(openInBook))
    {
    }
    std::shared_ptr<KRBookReaderProtocol> figuresPageView() override
    {
        auto reader = reader_.lock();
        return reader ? reader->bookVC() : nullptr;
    }
    figures::FigureViewerViewController* makeFigureViewer() override
    {
        auto reader = reader_.lock();
        return reader ? reader->makeFigureViewer() : nullptr;
    }
    // Offers the command only if there is a function to carry it out and the reader still exists.
    // viewInBook() tests both again, because the tab may close between the offer and the click.
    bool canViewInBook() const override { return bool(openInBook_) && !reader_.expired(); }
    void viewInBook(const KRBookLocation& location) override
    {
        auto reader = reader_.lock();
        if (reader && openInBook_)
            openInBook_(reader->bookViewModel(), location);
    }
    void showPendingImage() override
    {
        if (auto reader = reader_.lock())
            reader->showFigureViewer(true);
    }
    void addPendingImageToFlashcards(const std::shared_ptr<flashcards::FlashcardDeckViewModel>& deck) override
    {
        if (auto reader = reader_.lock())
            reader->addPendingImageToFlashcards(deck);
    }

private:
    std::weak_ptr<ReaderCoordinator> reader_;
    std::function<void(const std::shared_ptr<windows::BookViewModel>&, const KRBookLocation&)> openInBook_;
};

} // namespace

// Creates the factory on first use and hands it everything the panels need. notebookViewModel_ is
// copied at that moment, so bindPageView() must have run before. Values that change later, such as
// the location and the filter, are passed as functions.
ReaderPanelFactory& ReaderCoordinator::panels()
{
    if (!panels_) {
        const std::weak_ptr<ReaderCoordinator> weak = weak_from_this();
        ReaderPanelFactory::Arguments arguments;
        arguments.bookViewModel = args_.bookViewModel;
        arguments.bookModel = bookModel_;
        arguments.appConfig = args_.appConfig;
        arguments.session = args_.session;
        arguments.appStorageRoot = args_.appStorageRoot;
        arguments.userStorageEntity = args_.userStorageEntity;
        arguments.flashcards = args_.flashcards;
        arguments.windowManager = args_.windowManager;
        arguments.notebookViewModel = notebookViewModel_;
        arguments.notebookReader = std::make_shared<ReaderNotebookDelegate>(weak);
        arguments.figuresReader = std::make_shared<ReaderFiguresDelegate>(weak, args_.openInFullBook);
        arguments.readerLocation = [weak]() -> std::optional<KRBookLocation> {
            const auto self = weak.lock();
            return self ? self->lastLocation : std::nullopt;
        };
        arguments.decksChanged = [weak](const QStringList& titles) {
            const auto self = weak.lock();
            // Tests the member so that a change of decks does not create the highlight menu. One
            // made later asks for the deck titles itself.
            if (self && self->highlightMenu_)
                self->highlightMenu_->updateDecks(titles);
        };
        arguments.pageFilter = [weak]() {
            const auto self = weak.lock();
            return self ? self->pageFilter : std::vector<KRBookTextRange>();
        };
        arguments.description = bookDescription();
        panels_ = std::make_unique<ReaderPanelFactory>(std::move(arguments));
    }
    return *panels_;
}

notebook::NotebookCoordinator* ReaderCoordinator::notebookCoordinator()
{
    return panels().notebookCoordinator();
}

notebook::NotebookCoordinatorOld* ReaderCoordinator::notebookCoordinatorOld()
{
    return panels().notebookCoordinatorOld();
}

platform::ViewController* ReaderCoordinator::notebookPanel()
{
    return panels().notebookPanel();
}

std::shared_ptr<flashcards::FlashcardsCoordinator> ReaderCoordinator::flashcardsCoordinator()
{
    return panels().flashcardsCoordinator();
}

void ReaderCoordinator::bindDeckList()
{
    // The book's decks load as it opens: the figure menu and the highlight
    // popover list them before the flashcards panel is first shown.
    const auto book = bookModel_->book();
    if (!args_.flashcards || !args_.appConfig || !args_.appConfig->flashcardsEnabled() || !book
        || book->isSideLoaded())
        return;
    // Called for its effect and not its result: creating the coordinator starts the loading of the
    // decks. The conditions above leave books without flashcards untouched.
    flashcardsCoordinator();
}

std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> ReaderCoordinator::decks() const
{
    // A const query that creates neither the factory nor the flashcards coordinator. Until they
    // exist the list is empty, which can also mean that there are no decks.
    const auto panel = panels_ ? panels_->madeFlashcardsCoordinator() : nullptr;
    return panel ? panel->decks() : std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>>();
}

std::shared_ptr<figures::FiguresCoordinator> ReaderCoordinator::figuresCoordinator()
{
    return panels().figuresCoordinator();
}

std::shared_ptr<figures::FigureContextMenuCoordinator> ReaderCoordinator::figureMenu()
{
    return panels().figureMenu();
}

figures::FigureViewerViewController* ReaderCoordinator::makeFigureViewer()
{
    return panels().makeFigureViewer();
}

void ReaderCoordinator::showFigureViewer(bool pendingImage)
{
    if (!pendingImage)
        return;
    // All three values are needed and are dereferenced below. They are missing if a popup closed
    // in the meantime or an earlier action has already used them.
    if (!pendingImageLocation || !pendingImagePath || !pendingAltText)
        return;
    auto* viewer = makeFigureViewer();
    viewer->showWindow();
    viewer->showImage(args_.bookViewModel ? args_.bookViewModel->krBook() : nullptr, *pendingImageLocation,
        *pendingImagePath, *pendingAltText);
    // The image has been handed over, so it is forgotten; a second request without a new selection
    // stops at the test above.
    pendingImageLocation.reset();
    pendingImagePath.reset();
    pendingAltText.reset();
}

void ReaderCoordinator::addPendingImageToFlashcards(
    const std::shared_ptr<flashcards::FlashcardDeckViewModel>& deck)
{
    auto panel = flashcardsCoordinator();
    if (panel) {
        // The panel opens even when the image is incomplete; only the making of the card depends
        // on the three values.
        readerViewModel_->_splitVCStatus.accept(
            SplitViewControllerStatus::open(SplitViewControllerMasterVCType::flashcards));
        if (pendingImageLocation && pendingImagePath && pendingAltText)
            panel->createFlashcard(deck, *pendingImageLocation, *pendingImagePath, *pendingAltText);
    }
    // Cleared in either case, also without a flashcards coordinator, so an old image cannot end up
    // on a card made later.
    pendingImageLocation.reset();
    pendingImagePath.reset();
    pendingAltText.reset();
}

} // namespace reader
