// The main menu's commands as the main window's controller answers them, the
// Open Recent submenu, the open panel, the rotors and the touch bar.
#include "windows/MainViewController.h"

#include "crash/Crashes.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "toolkit/accessibility/RotorSearch.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BaseViews.h"
#include "windows/BookMatching.h"
#include "windows/TabContentViewController.h"
#include "windows/WindowManager.h"
#include "windows/WindowMenu.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <any>
#include <iostream>

namespace windows {

// The registry of application command bodies. performSelector looks here before its own About box,
// so a body registered for showAbout: takes the place of that box.
std::map<QString, MainViewController::ApplicationCommand>& applicationCommands();

namespace {

using platform::localized;

// The selectors performSelector handles in this class. One that is missing here is passed on to
// the tab content before the branches below are reached, so a new branch needs its selector in
// this list as well.
const QStringList& ownCommands()
{
    static const QStringList list = { "signOutWithSender:", "myAccountWithSender:",
        "manageHighlightersWithSender:", "shopWithSender:", "showHelp:", "updateBookListWithSender:",
        "closeBook:", "closeAll:", "selectTabMenuItem:", "selectFigureViewer:", "closeAllFigureViewers:",
        "bringAllFigureViewersToFront:", "cascadeFigureViewers:", "stackFigureViewers:", "openRecentSubmenu:",
        "openFigureViewerSubmenu:", "openRecentBook:", "openAll:", "clearRecent:", "open:", "showAbout:",
        "sendFeedback:", "checkForSoftwareUpdateWithSender:", "testCrashWithSender:" };
    return list;
}

// Gives null for a null action and for one whose data holds no book, because QVariant::value then
// returns an empty pointer. Callers can therefore run over the whole recent menu and skip whatever
// is not a book.
std::shared_ptr<BookViewModel> bookOf(const QAction* item)
{
    return item ? item->data().value<std::shared_ptr<BookViewModel>>() : nullptr;
}

// The type is checked before the value is read: toInt() on empty data gives 0, which would pass
// for the index of the first tab.
std::optional<int> intOf(const QObject* sender)
{
    const auto* item = qobject_cast<const QAction*>(sender);
    if (!item || item->data().typeId() != QMetaType::Int)
        return std::nullopt;
    return item->data().toInt();
}

// Widgets destroyed since they were registered have turned their QPointer null and are left out;
// the others keep their order. The cast matters because std::any remembers the exact type stored,
// so a reader has to ask for QWidget*.
std::vector<std::any> candidates(const std::vector<QPointer<QWidget>>& items)
{
    std::vector<std::any> result;
    for (const auto& item : items)
        if (item)
            result.emplace_back(static_cast<QWidget*>(item.data()));
    return result;
}

} // namespace

const QStringList& MainViewController::commands()
{
    static const QStringList list = ownCommands() + TabContentViewController::commands();
    return list;
}

// Null when no controller is current or when the current one is not a Responder, since
// dynamic_cast passes a null pointer through. Callers check for both with one test.
platform::Responder* MainViewController::currentResponder() const
{
    return dynamic_cast<platform::Responder*>(currentViewController());
}

bool MainViewController::respondsToSelector(const QString& selector) const
{
    if (commands().contains(selector))
        return true;
    platform::Responder* current = currentResponder();
    // The comparison with this keeps the call from recursing without end should the current
    // controller be this one.
    return current && current != this && current->respondsToSelector(selector);
}

void MainViewController::performSelector(const QString& selector, QObject* sender)
{
    auto manager = windowManagerInternalDelegate.lock();
    auto* item = qobject_cast<QAction*>(sender);
    if (selector == "find:") {
        std::cout << "find..." << std::endl;
        return;
    }
    if (!ownCommands().contains(selector)) {
        // The tab content's commands reach the selected reader through it.
        if (platform::Responder* current = currentResponder(); current && current != this)
            current->performSelector(selector, sender);
        return;
    }
    if (selector == "shopWithSender:" || selector == "myAccountWithSender:" || selector == "showHelp:"
        || selector == "signOutWithSender:" || selector == "updateBookListWithSender:") {
        // The pointer is weak, so without a library coordinator these five commands do nothing.
        // The locked copy also keeps the coordinator alive until the call returns, even if signing
        // out releases its other owners.
        const auto library = delegate.lock();
        if (!library)
            return;
        if (selector == "shopWithSender:")
            library->showShop();
        else if (selector == "myAccountWithSender:")
            library->showMyAccount();
        else if (selector == "showHelp:")
            library->showHelp();
        else if (selector == "signOutWithSender:")
            library->signOut();
        else
            library->updateLibrary();
    } else if (selector == "manageHighlightersWithSender:") {
        // The sign-in state is tested here as well as in validateMenuItem, so the rule also holds
        // when the selector is performed without the menu item having been validated.
        if (const auto library = delegate.lock(); library && library->isSignedIn())
            library->showManageHighlighters();
    } else if (selector == "closeBook:") {
        if (manager)
            manager->closeCurrentTab();
    } else if (selector == "closeAll:") {
        if (manager)
            manager->closeAllBookTabs();
    } else if (selector == "selectTabMenuItem:") {
        if (auto touchbar = windowManagerTouchbarDelegate.lock())
            if (const auto index = intOf(sender))
                touchbar->selectTab(*index);
    } else if (selector == "selectFigureViewer:") {
        // The menu item carries the window's number, not a pointer, so an item whose window is
        // gone finds no match and does nothing.
        if (const auto number = intOf(sender))
            for (platform::Window* window : platform::Window::allWindows())
                if (window->windowNumber() == *number) {
                    window->orderFront();
                    break;
                }
    } else if (selector == "closeAllFigureViewers:") {
        if (windowManagerDelegate.expired())
            return;
        for (platform::Window* window : platform::Window::allWindows())
            if (auto* viewer = figureViewerOf(window)) {
                // The menu item is removed even when the viewer has no popup left to close.
                // Windows for which figureViewerOf gives null are passed over.
                if (viewer->popup)
                    viewer->popup->close();
                removeFigureViewerMenuItem(window);
            }
    } else if (selector == "bringAllFigureViewersToFront:") {
        if (!windowManagerDelegate.expired())
            bringAllFigureViewersToFront();
    } else if (selector == "cascadeFigureViewers:") {
        if (!windowManagerDelegate.expired())
            cascadeFigureViewers();
    } else if (selector == "stackFigureViewers:") {
        if (!windowManagerDelegate.expired())
            stackFigureViewers();
    } else if (selector == "openRecentBook:") {
        if (auto book = bookOf(item))
            if (auto opener = windowManagerDelegate.lock())
                opener->openBook(book);
    } else if (selector == "openAll:") {
        // Runs from top to bottom, so the book added last is opened first. actions() returns a
        // copy of the list, so the loop keeps its place if opening a book rearranges the menu.
        // Entries without a book are skipped.
        if (QMenu* menu = recentMenu())
            for (QAction* entry : menu->actions())
                if (auto book = bookOf(entry))
                    if (auto opener = windowManagerDelegate.lock())
                        opener->openBook(book);
    } else if (selector == "clearRecent:") {
        clearRecent();
    } else if (selector == "open:") {
        showOpenPanel();
    } else if (selector == "testCrashWithSender:") {
        crash::Crashes::generateTestCrash();
    } else if (auto found = applicationCommands().find(selector); found != applicationCommands().end()) {
        // Reached only for a selector that is in ownCommands() and matched no branch above.
        // sendFeedback: and checkForSoftwareUpdateWithSender: have no built-in body, so without a
        // registered one they do nothing.
        found->second(*this, sender);
    } else if (selector == "showAbout:") {
        // The built-in box, used only when no body is registered for showAbout:. A missing bundle
        // name or version falls back to a default and an empty string.
        platform::Alert about;
        about.messageText = platform::Bundle::main().infoString("CFBundleName").value_or("Reading Desk");
        about.informativeText = localized("Version") + " "
            + platform::Bundle::main().infoString("CFBundleShortVersionString").value_or(QString());
        about.style = platform::AlertStyle::Informational;
        about.addButton(localized("OK"));
        about.runModal();
    }
}

// Decides whether an item is enabled, in the same terms performSelector uses to act. The tests run
// from the particular to the general: what no test here claims is left to the tab content, and is
// disabled when there is none.
bool MainViewController::validateMenuItem(QAction* item)
{
    const QString selector = platform::selectorOf(item);
    auto* tabContent = dynamic_cast<TabContentViewController*>(currentViewController());
    auto manager = windowManagerInternalDelegate.lock();
    // These need both the tab content on screen and a signed-in library; either one missing
    // disables them.
    if (selector == "signOutWithSender:" || selector == "myAccountWithSender:"
        || selector == "manageHighlightersWithSender:")
        return tabContent && delegate.lock() && delegate.lock()->isSignedIn();
    if (selector == "closeBook:")
        return manager && manager->currentReaderCoordinator() != nullptr;
    // Enabled in every state. Some of them still depend on an object that may be absent, which
    // performSelector checks when the command runs.
    static const QStringList always = { "showAbout:", "open:", "sendFeedback:", "testCrashWithSender:",
        "openRecentSubmenu:", "openFigureViewerSubmenu:", "openRecentBook:", "selectFigureViewer:",
        "selectTabMenuItem:", "checkForSoftwareUpdateWithSender:", "showHelp:" };
    if (always.contains(selector))
        return true;
    // The menu ends with three fixed items, so a count of 3 means no books and a count of 4 means
    // one.
    if (selector == "clearRecent:" || selector == "openAll:")
        return recentMenu() && recentMenu()->actions().size() > fixedRecentItems;
    // With a single tab the item stays disabled; two tabs enable it.
    if (selector == "closeAll:")
        return manager && manager->tabs.size() > 1;
    if (selector == "closeAllFigureViewers:" || selector == "bringAllFigureViewersToFront:"
        || selector == "cascadeFigureViewers:" || selector == "stackFigureViewers:")
        return !windowManagerDelegate.expired() && hasFigureViewerMenuItems();
    if (selector == "updateBookListWithSender:")
        return tabContent != nullptr;
    if (selector == "shopWithSender:") {
        if (!tabContent)
            return false;
        // Validation also has a side effect here: the item is hidden, not only disabled, while
        // shopNowEnabled is false. Without tab content the method has already returned, so the
        // visibility stays as it was last set.
        item->setVisible(shopNowEnabled);
        return shopNowEnabled;
    }
    platform::Responder* current = currentResponder();
    if (!current || current == this)
        return false;
    return current->validateMenuItem(item);
}

// Null as long as the window menu has no Open Recent item, or that item has no submenu. Each
// caller has to check.
QMenu* MainViewController::recentMenu() const
{
    QAction* item = WindowMenu::openRecentItem();
    return item ? item->menu() : nullptr;
}

// Puts the book at the top of the menu. A book already listed moves up instead of appearing twice,
// and the oldest one goes when the limit is passed.
void MainViewController::addRecentBook(const std::shared_ptr<BookViewModel>& book)
{
    QMenu* menu = recentMenu();
    if (!menu || !book)
        return;
    for (QAction* entry : menu->actions())
        if (sameBook(bookOf(entry), book)) {
            // deleteLater puts the destruction off to the event loop, so an entry whose own click
            // led here is still valid when control returns to it. One match is enough, since each
            // addition removes the earlier entry first.
            menu->removeAction(entry);
            entry->deleteLater();
            break;
        }
    auto* entry = new QAction(book->title(), menu);
    platform::setSelector(entry, "openRecentBook:");
    // The entry holds a shared pointer, which keeps the book alive for as long as the entry exists
    // and lets openRecentBook: find it again through bookOf.
    entry->setData(QVariant::fromValue(book));
    platform::MenuValidation::connect(entry);
    // value(0, nullptr) gives null for an empty menu, and insertAction then appends; otherwise the
    // entry goes before the first one.
    menu->insertAction(menu->actions().value(0, nullptr), entry);
    // The fixed items must stay last for this index to be right. An eleventh book makes 11 + 3 =
    // 14 actions, more than 13, and index 10 is then the oldest book, just above the fixed items.
    while (menu->actions().size() > maximumRecentBooks + fixedRecentItems) {
        QAction* oldest = menu->actions().at(maximumRecentBooks);
        // The dropped book leaves the history too, so that menu and history stay in step. It is
        // read from the action before the action is given up for deletion.
        if (auto dropped = bookOf(oldest))
            if (auto manager = windowManagerInternalDelegate.lock(); manager && manager->bookRecentHistory)
                manager->bookRecentHistory->remove(dropped);
        menu->removeAction(oldest);
        oldest->deleteLater();
    }
}

// Removes from the front until three actions are left, which relies on the fixed items standing at
// the end. The menu and the history are emptied together; with no menu, neither is touched.
void MainViewController::clearRecent()
{
    QMenu* menu = recentMenu();
    if (!menu)
        return;
    while (menu->actions().size() > fixedRecentItems) {
        QAction* entry = menu->actions().front();
        menu->removeAction(entry);
        entry->deleteLater();
    }
    if (auto manager = windowManagerInternalDelegate.lock();
        manager && manager->bookRecentHistory && manager->bookRecentHistory->bookHistoryEntity)
        manager->bookRecentHistory->bookHistoryEntity->clear();
}

// Only the part after the last dot counts, in any case: "Book.EPUB" passes, "book.epub.zip" does
// not.
bool MainViewController::shouldEnableURL(const QUrl& url)
{
    return QFileInfo(url.path()).suffix().compare("epub", Qt::CaseInsensitive) == 0;
}

void MainViewController::showOpenPanel()
{
    // Cancelling gives an empty list, and the loop below does nothing.
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(
        mainWindow, QString(), QUrl(), localized("Books") + " (*.epub *.EPUB *.Epub)");
    // The suffix is tested again because the dialog's filter only narrows what is listed.
    // appCoordinator() may be null when no factory was set.
    for (const QUrl& url : urls)
        if (shouldEnableURL(url))
            if (auto coordinator = appCoordinator())
                coordinator->open(url);
}

void MainViewController::clearCustomRotors()
{
    // isViewLoaded() is asked first so that writing this line does not touch a view that has not
    // been loaded.
    std::cout << "*** MainViewController:clearCustomRotors view.window: "
              << (isViewLoaded() && view()->window() ? "window" : "nil") << std::endl;
    rotorHeadingItems.clear();
    rotorTextFieldItems.clear();
    rotorLinkItems.clear();
    rotorButtonItems.clear();
}

// Builds the five rotors and installs them on the main window. The heading, text field, link and
// button lists are emptied first, so elements have to be registered after this call, not before
// it.
void MainViewController::setCustomRotors()
{
    clearCustomRotors();
    std::cout << "*** MainViewController:setCustomRotors mainWindow: " << (mainWindow ? "window" : "nil")
              << std::endl;
    if (!mainWindow)
        return;
    accessibilityCustomRotors.clear();
    // The window keeps the search functions and may outlive this controller; the guarded pointer
    // then makes a search find nothing.
    const QPointer<MainViewController> self(this);
    // The rotor passed in is a template without a search function. The search captures a copy of
    // it, so that rotorResult can tell from its type or label which rotor is asking. An empty
    // label selects the constructor that takes a type.
    const auto make = [self](platform::CustomRotor rotor) {
        const auto search = [self, rotor](const platform::RotorSearchParameters& parameters)
            -> std::optional<platform::RotorItemResult> {
            return self ? self->rotorResult(rotor, parameters) : std::nullopt;
        };
        return rotor.label().isEmpty() ? std::make_shared<platform::CustomRotor>(rotor.type(), search)
                                       : std::make_shared<platform::CustomRotor>(rotor.label(), search);
    };
    using Type = platform::CustomRotor::Type;
    // Buttons have no type of their own here, so that rotor is made from a label, and rotorResult
    // recognises it by the same localized word.
    accessibilityCustomRotors = { make({ Type::Heading, nullptr }), make({ Type::TextField, nullptr }),
        make({ Type::Link, nullptr }), make({ localized("Buttons"), nullptr }),
        make({ Type::Landmark, nullptr }) };
    platform::setCustomRotors(mainWindow, accessibilityCustomRotors);
}

// The first matching cast decides, so a header field that is also a text field counts as a
// heading. isLink matters only for buttons. An element of another type belongs to no list, and
// adding or removing it has no effect.
std::vector<QPointer<QWidget>>* MainViewController::rotorList(QWidget* element, bool isLink)
{
    if (dynamic_cast<toolkit::HeaderTextField*>(element))
        return &rotorHeadingItems;
    if (dynamic_cast<toolkit::BasicTextField*>(element) || dynamic_cast<toolkit::BasicSearchField*>(element))
        return &rotorTextFieldItems;
    if (dynamic_cast<toolkit::BasicButton*>(element))
        return isLink ? &rotorLinkItems : &rotorButtonItems;
    if (dynamic_cast<toolkit::BasicBox*>(element) || dynamic_cast<toolkit::BasicScrollView*>(element)
        || dynamic_cast<toolkit::KRCollectionView*>(element)
        || dynamic_cast<toolkit::BasicTableView*>(element))
        return &rotorGroupItems;
    return nullptr;
}

// An element already in its list is not added again, so a rotor does not stop at it twice.
void MainViewController::addRotorItem(QWidget* element, bool isLink)
{
    auto* list = element ? rotorList(element, isLink) : nullptr;
    if (list && std::find(list->begin(), list->end(), element) == list->end())
        list->emplace_back(element);
}

// isLink must be the value the button was added with; with the other one the wrong list is
// searched and the entry stays.
void MainViewController::removeRotorItem(QWidget* element, bool isLink)
{
    if (auto* list = element ? rotorList(element, isLink) : nullptr)
        std::erase_if(*list, [element](const QPointer<QWidget>& item) { return item == element; });
}

// Takes a widget of any class as a heading, where addRotorItem would sort it by its type.
void MainViewController::addRotorHeadingItem(QWidget* view)
{
    if (view
        && std::find(rotorHeadingItems.begin(), rotorHeadingItems.end(), view) == rotorHeadingItems.end())
        rotorHeadingItems.emplace_back(view);
}

void MainViewController::removeRotorHeadingItem(QWidget* view)
{
    // A destroyed widget's QPointer compares equal to null, so calling this with null clears out
    // such entries.
    std::erase_if(rotorHeadingItems, [view](const QPointer<QWidget>& item) { return item == view; });
}

// Picks the list that belongs to the rotor and searches it. The candidates are collected anew for
// each search, so widgets added or destroyed since the last one are taken into account.
std::optional<platform::RotorItemResult> MainViewController::rotorResult(
    const platform::CustomRotor& rotor, const platform::RotorSearchParameters& parameters) const
{
    const std::vector<QPointer<QWidget>>* items = nullptr;
    switch (rotor.type()) {
    case platform::CustomRotor::Type::Custom:
        // A custom rotor with another label leaves items null, and the search ends without a
        // result.
        if (rotor.label() == localized("Buttons"))
            items = &rotorButtonItems;
        break;
    case platform::CustomRotor::Type::Heading:
        items = &rotorHeadingItems;
        break;
    case platform::CustomRotor::Type::Landmark:
        items = &rotorGroupItems;
        break;
    case platform::CustomRotor::Type::Link:
        items = &rotorLinkItems;
        break;
    case platform::CustomRotor::Type::TextField:
        items = &rotorTextFieldItems;
        break;
    }
    if (!items)
        return std::nullopt;
    return toolkit::RotorHandler().result(candidates(*items), parameters);
}

// The bar is made once and stays owned by this controller; callers get a plain pointer they must
// not delete.
TouchBar* MainViewController::makeTouchBar()
{
    if (!touchBar_)
        touchBar_ = std::make_unique<TouchBar>(this);
    return touchBar_.get();
}

// Does nothing before makeTouchBar has run, or while the scrubber item has not been created.
void MainViewController::reloadTabScrubber()
{
    if (touchBar_)
        if (ScrubberItem* scrubber = touchBar_->existingItem(ScrubberItem::identifier))
            scrubber->reloadData();
}

int MainViewController::numberOfItems()
{
    auto manager = windowManagerTouchbarDelegate.lock();
    if (!manager)
        return 0;
    // Asking for the count also refreshes selectedTab from the window manager, so the two belong
    // to the same moment.
    selectedTab = manager->selectedTabNumber;
    return static_cast<int>(manager->tabs.size());
}

QString MainViewController::titleOfItem(int index)
{
    auto manager = windowManagerTouchbarDelegate.lock();
    // The scrubber may ask with an index from before a tab was closed; out of range gives an empty
    // title instead of reading past the end.
    if (!manager || index < 0 || index >= static_cast<int>(manager->tabs.size()))
        return {};
    return manager->tabs[index].title;
}

void MainViewController::didSelectItem(int index)
{
    selectedTab = index;
    if (auto manager = windowManagerTouchbarDelegate.lock())
        manager->selectTab(index);
}

} // namespace windows
