#include "reader/core/ReaderFactory.h"

#include "account/model/UserViewModel.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "shell/adapters/StudyProtocols.h"

#include <QPushButton>

// After Qt's widgets: the tab content's header uses them.
#include "windows/TabContentViewController.h"

namespace reader {

std::shared_ptr<KRBookReaderProtocol> makeEnginePageView(const std::shared_ptr<BookProtocol>& book)
{
    auto* adapter = dynamic_cast<KRBookAdapter*>(book.get());
    if (!adapter || !adapter->book())
        throw BookOpenError(BookOpenError::Case::NotOnDevice, QStringLiteral("not a book of the engine"));
    return std::make_shared<ViewerBookViewController>(adapter->book());
}

windows::WindowManager::ReaderFactory makeReaderFactory(std::weak_ptr<windows::WindowManager> windowManager,
    std::shared_ptr<SessionProtocol> session, ReaderCoordinator::PageViewMaker makePageView)
{
    return [windowManager, session, makePageView](const std::shared_ptr<windows::BookViewModel>& book)
               -> std::shared_ptr<windows::ReaderCoordinatorProtocol> {
        auto manager = windowManager.lock();
        auto root = session ? session->appStorageRoot() : nullptr;
        if (!manager || !root || !book || !book->isOnDevice())
            return nullptr;
        ReaderCoordinator::Arguments args;
        args.bookViewModel = book;
        if (auto user = manager->userViewModel() ? manager->userViewModel()->user : nullptr) {
            args.userIdentifier = user->anonymousUserGuid();
            args.flashcards = KRFlashcardsAdapter::wrap(user->getFlashcards());
        }
        args.appStorageRoot = root;
        args.userStorageEntity = manager->userStorageEntity;
        args.appConfig = manager->appConfig();
        args.session = session;
        args.fatalErrorVC = manager->tabContentViewController.data();
        args.closeBook = [windowManager](const std::shared_ptr<windows::BookViewModel>& model) {
            if (auto strong = windowManager.lock())
                strong->close(model);
        };
        args.makePageView = makePageView;
        if (auto user = manager->userViewModel()) {
            args.highlighterList = user->highlighterListViewModel();
            args.assignmentList = [weakUser = std::weak_ptr(user)] {
                auto strong = weakUser.lock();
                return strong ? strong->assignmentListViewModel() : nullptr;
            };
        }
        args.followBookLink = [windowManager](const std::shared_ptr<KRLink>& link) {
            if (auto strong = windowManager.lock(); strong && strong->libraryViewModel)
                strong->libraryViewModel->links.onNext(link);
        };
        args.closeAssignment = [windowManager](const std::shared_ptr<windows::BookViewModel>& model) {
            if (auto strong = windowManager.lock())
                strong->closeAssignment(model);
        };
        args.showLibrary = [windowManager] {
            if (auto strong = windowManager.lock())
                strong->selectTab(0);
        };
        args.openInFullBook = [windowManager](const std::shared_ptr<windows::BookViewModel>& model,
                                  const KRBookLocation& location) {
            if (auto strong = windowManager.lock())
                strong->openBook(model, nullptr, location);
        };
        // The library's coordinator owns the check: the reader asks it when
        // the book opens, when its timer fires and for the Book menu.
        args.checkForBookUpdate = [windowManager](
                                      const std::shared_ptr<windows::BookViewModel>& model, bool showErrors) {
            auto strong = windowManager.lock();
            auto library = strong
                ? std::dynamic_pointer_cast<library::LibraryCoordinatorProtocol>(strong->libraryCoordinator)
                : nullptr;
            if (library && model)
                library->checkForBookUpdate(model, showErrors);
        };
        args.windowManager = windowManager;
        return ReaderCoordinator::make(std::move(args));
    };
}

} // namespace reader
