/*
 * Answers a library screen's requests with empty bodies, so a click on such a screen costs a
 * measurement no more than the call itself; the queries that return a value say false, and no call
 * keeps its arguments or any state.
 */
#pragma once

// A library coordinator for the benchmarks' library screens: it does nothing.

#include "library/model/LibraryCoordinatorProtocol.h"

namespace bench {

class QuietLibraryCoordinator : public library::LibraryCoordinatorProtocol {
public:
    void downloadOrOpenBook(const std::shared_ptr<library::BookViewModel>&, bool) override { }
    // Refuses at once without asking anyone, so a benchmark run does not stall on a question.
    bool confirmCancelDownload(const std::shared_ptr<library::BookViewModel>&) override { return false; }
    void removeDownload(const std::shared_ptr<library::BookViewModel>&) override { }
    void showInfoPanel(const std::shared_ptr<library::BookViewModel>&, const QString&,
        std::shared_ptr<library::BookContentSearchResultsViewModel>, const QString&, QWidget*) override
    {
    }
    void closeInfoPanel() override { }
    void copyURL(const std::shared_ptr<library::BookViewModel>&) override { }
    void showLibraryTab() override { }
    void showLibraryViewController() override { }
    void showClasses() override { }
    void showExplore() override { }
    void showAllAssignments() override { }
    // With no state behind them, these two answer the same on every call, whatever was requested
    // before.
    bool hasClasses() const override { return false; }
    bool hasExplore() const override { return false; }
    bool notifyIfOffline(const QString&) override { return false; }
    void updateLibrary() override { }
    void showShop() override { }
    void libraryViewDidLayout() override { }
    void setAssignmentArchived(bool, const QString&) override { }
    void openAssignmentWithIdentifier(const QString&) override { }
};

} // namespace bench
