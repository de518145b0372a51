#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"

#include "engine/books/KRBookLocation.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace library {

// What the library's screens, cards and panels call on the Library tab's
// coordinator. Held weakly by them.
class LibraryCoordinatorProtocol {
public:
    virtual ~LibraryCoordinatorProtocol() = default;

    // Opens a book on the device, else starts its download (asking first
    // when askFirst).
    virtual void downloadOrOpenBook(const std::shared_ptr<BookViewModel>& book, bool askFirst) = 0;
    // Asks whether to cancel the book's download; true when confirmed.
    virtual bool confirmCancelDownload(const std::shared_ptr<BookViewModel>& book) = 0;
    // Asks, then closes the book's tabs and removes its copy.
    virtual void removeDownload(const std::shared_ptr<BookViewModel>& book) = 0;
    // The info panel: on a named segment ("Details", "Assignments"), or with
    // content results for a query when the segment is empty.
    virtual void showInfoPanel(const std::shared_ptr<BookViewModel>& book, const QString& segment,
        std::shared_ptr<BookContentSearchResultsViewModel> contentResults, const QString& query,
        QWidget* sender)
        = 0;
    virtual void closeInfoPanel() = 0;
    virtual void copyURL(const std::shared_ptr<BookViewModel>& book) = 0;

    // The Library tab's views.
    virtual void showLibraryTab() = 0;
    virtual void showLibraryViewController() = 0;
    virtual void showClasses() = 0;
    virtual void showExplore() = 0;
    virtual void showAllAssignments() = 0;
    virtual bool hasClasses() const = 0;
    virtual bool hasExplore() const = 0;
    // Posts the offline notice with the title when the computer is offline.
    virtual bool notifyIfOffline(const QString& title) = 0;

    virtual void updateLibrary() = 0;
    virtual void showShop() = 0;
    // Called by the library views on each layout.
    virtual void libraryViewDidLayout() = 0;
    // The loading screen is laid out: the window takes the library's frame.
    virtual void loadingViewDidLayout() { }

    // What the cards and rows ask besides: whether the info panel shows and
    // its shown stream (none without one), opening a book that is on the
    // device in its tab, and the books of the library by identifier.
    virtual bool isInfoPanelShowing() const { return false; }
    virtual std::optional<rx::Observable<bool>> infoPanelShown() const { return std::nullopt; }
    virtual void openBookOnDevice(const std::shared_ptr<BookViewModel>& book)
    {
        downloadOrOpenBook(book, false);
    }
    virtual std::shared_ptr<BookViewModel> findBookViewModel(const QString& identifier) const
    {
        (void)identifier;
        return nullptr;
    }

    // What the info panel asks besides: the book's update check, a citation
    // to the clipboard, the book opened at a side panel of the reader, or at
    // a place (none: the start of the search) with its search panel on the
    // query.
    enum class ReaderPanel { notebook, flashcards };
    virtual void checkForBookUpdate(const std::shared_ptr<BookViewModel>& book, bool showErrors)
    {
        (void)book, (void)showErrors;
    }
    virtual void copyCitationToClipboard(const QString& citation) { (void)citation; }
    virtual void openBookAtPanel(const std::shared_ptr<BookViewModel>& book, ReaderPanel panel)
    {
        (void)book, (void)panel;
    }
    virtual void openBookAtSearchHit(const std::shared_ptr<BookViewModel>& book,
        const std::optional<KRBookLocation>& location, const QString& query)
    {
        (void)book, (void)location, (void)query;
    }

    // Assignments of the info panel and the all-assignments list.
    virtual void setAssignmentArchived(bool archived, const QString& uuid) = 0;
    virtual void openAssignmentWithIdentifier(const QString& uuid) = 0;
};

} // namespace library
