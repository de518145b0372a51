/*
 * Lets a screen be tested without the real application around it. A test calls add() and publish()
 * on the library, fetches a view model with model_(), and gives the screen a coordinator as its
 * delegate. What the screen asks for becomes short strings such as "open:a", which take() returns
 * and clears. The coordinator's public fields script its answers and must be set before the action
 * that reads them.
 */
#pragma once

// Doubles of the library screens' tests: a coordinator that records what the
// screens ask of it, and a library of scripted books on virtual time.

#include "library/LibraryTestSupport.h"

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"

#include "platform/accessibility/Accessibility.h"

#include <QApplication>
#include <QStringList>
#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace viewstest {

// Requests to copy a URL, show the library view controller, archive an assignment or open one are
// accepted but leave no entry, so a test can't tell from calls whether they came.
class RecordingCoordinator : public library::LibraryCoordinatorProtocol {
public:
    void downloadOrOpenBook(const std::shared_ptr<library::BookViewModel>& book, bool askFirst) override
    {
        // A null book is written as "-" and askFirst as 0 or 1, as in "downloadOrOpen:a:0".
        calls << QStringLiteral("downloadOrOpen:%1:%2").arg(book ? book->identifier() : "-").arg(askFirst);
        // A download starts only if the test asked for it and the book is there and not yet on the
        // device.
        if (startsDownloads && book && !book->isOnDevice())
            book->download(true);
    }
    // The call is recorded first, then the hook runs, and confirmAnswer is read last, so the hook
    // may change the answer as well as the book. The book must not be null.
    bool confirmCancelDownload(const std::shared_ptr<library::BookViewModel>& book) override
    {
        calls << QStringLiteral("confirmCancel:%1").arg(book->identifier());
        if (duringQuestion)
            duringQuestion();
        return confirmAnswer;
    }
    void removeDownload(const std::shared_ptr<library::BookViewModel>& book) override
    {
        calls << QStringLiteral("remove:%1").arg(book->identifier());
    }
    void showInfoPanel(const std::shared_ptr<library::BookViewModel>& book, const QString& segment,
        std::shared_ptr<library::BookContentSearchResultsViewModel> results, const QString& query,
        QWidget*) override
    {
        // Gives for example "info:a:notes:1:atom" for book a, segment "notes", a results object
        // and the query "atom". Of the results only their presence is noted.
        calls << QStringLiteral("info:%1:%2:%3:%4")
                     .arg(book ? book->identifier() : "-", segment)
                     .arg(results != nullptr)
                     .arg(query);
    }
    void closeInfoPanel() override { calls << "closeInfo"; }
    void copyURL(const std::shared_ptr<library::BookViewModel>&) override { }
    void showLibraryTab() override { calls << "showLibraryTab"; }
    void showLibraryViewController() override { }
    void showClasses() override { calls << "showClasses"; }
    void showExplore() override { calls << "showExplore"; }
    void showAllAssignments() override { calls << "showAllAssignments"; }
    bool hasClasses() const override { return classes; }
    bool hasExplore() const override { return explore; }
    // Leaves an entry only when offline is set; online, the call returns false and goes
    // unrecorded.
    bool notifyIfOffline(const QString& title) override
    {
        if (offline)
            calls << QStringLiteral("offline:%1").arg(title);
        return offline;
    }
    void updateLibrary() override { calls << "updateLibrary"; }
    void showShop() override { calls << "shop"; }
    void libraryViewDidLayout() override
    {
        if (onLibraryViewDidLayout)
            onLibraryViewDidLayout();
    }
    // What the coordinator does at the library's layouts (it restores the
    // window's frame at the first).
    std::function<void()> onLibraryViewDidLayout;
    void setAssignmentArchived(bool, const QString&) override { }
    void openAssignmentWithIdentifier(const QString&) override { }
    bool isInfoPanelShowing() const override { return panelShowing.value(); }
    // Reads the same relay as isInfoPanelShowing(), so the two agree, and a subscriber sees what a
    // test later puts into panelShowing. The optional is always filled here.
    std::optional<rx::Observable<bool>> infoPanelShown() const override
    {
        return panelShowing.asObservable();
    }
    void openBookOnDevice(const std::shared_ptr<library::BookViewModel>& book) override
    {
        calls << QStringLiteral("open:%1").arg(book->identifier());
    }
    // Null when no library has been set, and also when the map has no such identifier.
    std::shared_ptr<library::BookViewModel> findBookViewModel(const QString& identifier) const override
    {
        return library ? library->_bookMap.value(identifier) : nullptr;
    }

    // Empties the list, so the next check sees only the calls made after this one.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }

    QStringList calls;
    bool classes = false;
    bool explore = false;
    bool offline = false;
    bool confirmAnswer = true;
    bool startsDownloads = false;
    // Runs while the cancel question counts as open, to let something change under it. A test that
    // captures its locals by reference has to clear it before they go.
    std::function<void()> duringQuestion;
    rx::BehaviorRelay<bool> panelShowing { false };
    std::shared_ptr<library::LibraryViewModel_V2> library;
};

// A library of scripted books, published by hand.
struct ScriptedLibrary {
    // Made without its four collaborators; the books come from publish() alone.
    std::shared_ptr<library::LibraryViewModel_V2> model
        = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
    // Kept under their scripted type, so a test can reach what the view model hides, such as the
    // count of deletions.
    std::vector<std::shared_ptr<librarytest::ScriptedBook>> books;

    // The book is not in the model until publish() is called. The returned pointer shares the
    // book, so a cover set on it before publishing is the one the model gets.
    std::shared_ptr<librarytest::ScriptedBook> add(
        const QString& id, const QString& title, bool onDevice = false)
    {
        books.push_back(std::make_shared<librarytest::ScriptedBook>(id, title, onDevice));
        return books.back();
    }
    // Hands over the whole list each time, so books added after an earlier call come along with
    // the old ones.
    void publish() { model->publish({ books.begin(), books.end() }); }
    std::shared_ptr<library::BookViewModel> model_(const QString& id) const
    {
        // An unknown identifier gives a null pointer.
        return model->_bookMap.value(id);
    }
};

// A PNG cover of one colour.
inline QImage coverImage(const QColor& colour, int width = 150, int height = 200)
{
    // A new QImage of a given size has undefined pixels until fill() sets them.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace viewstest
