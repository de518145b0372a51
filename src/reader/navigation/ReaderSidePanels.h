#pragma once

#include "reader/core/model/ReaderTypes.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/navigation/model/BookmarkViewModel.h"
#include "rx/Rx.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/books/KRBookLocation.h"

class BookProtocol;
class KRBookReaderProtocol;
class UserDataStoreProtocol;

namespace library {
class BookViewModel;
}

namespace platform {
class ViewController;
}

namespace shell {
class AppConfiguration;
}

namespace reader {
class BookSearchViewModel;
class BookTabContentsViewController;
class ReaderViewModel;
class TableOfContentsViewModel;
} // namespace reader

namespace navigation {

class BookSearchCoordinator;
class BookmarksCoordinator;
class BookmarksViewModel;
class TOCCoordinator;

// The side panels of one reader tab: follows the reader view model's panel
// status and shows the chosen panel in the tab container's side pane. The
// contents, search and bookmark panels are made here on first use; other
// panels come from the makers given for their types.
class ReaderSidePanels : public QObject, public BookmarksViewControllerProtocol {
    Q_OBJECT
public:
    using PanelMaker = std::function<platform::ViewController*()>;

    struct Dependencies {
        QPointer<reader::BookTabContentsViewController> container;
        std::shared_ptr<reader::ReaderViewModel> readerViewModel;
        std::shared_ptr<BookProtocol> book;
        bool hasPageLabels = false;
        std::weak_ptr<KRBookReaderProtocol> bookVC;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        std::shared_ptr<UserDataStoreProtocol> userDataStore;
        // The library's model of the book: the contents and search models
        // are its own, shared with the book's other screens; without one
        // (a book outside the library) they are made here.
        std::shared_ptr<library::BookViewModel> bookViewModel;
    };

    explicit ReaderSidePanels(Dependencies dependencies, QObject* parent = nullptr);
    ~ReaderSidePanels() override;

    void setPanelMaker(reader::SplitViewControllerMasterVCType type, PanelMaker maker);

    // The book view model's when there is one, else made on first use.
    const std::shared_ptr<reader::TableOfContentsViewModel>& contentsModel();
    const std::shared_ptr<reader::BookSearchViewModel>& searchModel();
    const std::shared_ptr<BookmarksViewModel>& bookmarksModel();
    TOCCoordinator& contents();
    BookSearchCoordinator& search();
    BookmarksCoordinator& bookmarks();

    // The controller shown for a panel type (made on first use); none for a
    // type nobody makes.
    platform::ViewController* controllerFor(reader::SplitViewControllerMasterVCType type);

    // Whether the book has page labels, learnt after the panels were made:
    // the contents and bookmark rows show them, or not, from now on.
    void setHasPageLabels(bool has);

    // Opens the search panel and searches the term there.
    void searchFor(const QString& term);
    // The ranges the search and the bookmarks are restricted to (an
    // assignment's readings); empty: the whole book. The contents tab is
    // hidden while ranges are set.
    void setPageFilter(const std::vector<KRBookTextRange>& ranges);

    // BookmarksViewControllerProtocol
    void goToBookmark(const std::shared_ptr<BookmarkViewModel>& bookmark) override;

private:
    void statusChanged(const reader::SplitViewControllerStatus& status);
    void focusShownPanel(platform::ViewController* controller);

    Dependencies deps_;
    std::map<reader::SplitViewControllerMasterVCType, PanelMaker> makers_;
    std::shared_ptr<reader::TableOfContentsViewModel> contentsModel_;
    std::shared_ptr<reader::BookSearchViewModel> searchModel_;
    std::shared_ptr<BookmarksViewModel> bookmarksModel_;
    std::shared_ptr<TOCCoordinator> contents_;
    std::unique_ptr<BookSearchCoordinator> search_;
    std::unique_ptr<BookmarksCoordinator> bookmarks_;
    std::vector<KRBookTextRange> pageFilter_;
    rx::DisposeBag disposeBag_;
};

} // namespace navigation
