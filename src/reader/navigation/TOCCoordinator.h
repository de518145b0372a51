#pragma once

#include "engine/books/KRBookLocation.h"
#include "popups/SearchHeader.h"
#include "popups/StackViewControllers.h"
#include "popups/TextRows.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "rx/Rx.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class BookProtocol;
class KRBookReaderProtocol;

namespace shell {
class AppConfiguration;
}

namespace panels {
class PanelPaneViewController;
class PanelViewController2;
} // namespace panels

namespace popups {
class HeaderWithSearchViewController;
class NullScreenViewController;
class OneButtonViewController;
class StackViewController;
class TextOnlyViewController;
} // namespace popups

namespace navigation {

// The contents side panel of one reader tab: the book's entries in a stack of
// panes (an entry with sub-entries drills down into a pane of its own, with a
// back button), the current entry marked as the reader moves, and a title
// search with recent searches and an empty-result screen in the root pane.
class TOCCoordinator : public std::enable_shared_from_this<TOCCoordinator> {
public:
    static constexpr double secondFocusDelay = 3.0;

    struct Dependencies {
        std::shared_ptr<reader::TableOfContentsViewModel> contents;
        std::shared_ptr<BookProtocol> book;
        bool hasPageLabels = false;
        std::weak_ptr<KRBookReaderProtocol> bookVC;
        std::shared_ptr<shell::AppConfiguration> appConfig;
    };

    static std::shared_ptr<TOCCoordinator> make(Dependencies dependencies);
    ~TOCCoordinator();

    panels::PanelViewController2* panelViewController() const { return panelViewController_; }
    popups::HeaderWithSearchViewController* topHeaderViewController() const
    {
        return topHeaderViewController_;
    }
    panels::PanelPaneViewController* topPanelPaneViewController() const { return topPane_; }
    popups::StackViewController* topStackViewController() const { return topStack_; }
    popups::StackViewController* recentSearchesStackViewController() const { return recentStack_; }
    popups::NullScreenViewController* nullScreenViewController();

    // Before each opening of the panel: back to the root pane, and a failed
    // load is tried again.
    void panelWillShow();

    // Whether the entries show their page labels, learnt after the panel was
    // made: entries shown already are made again.
    void setHasPageLabels(bool has);

    // The reader's location and whether it came from a navigation.
    std::optional<KRBookLocation> lastLocation;
    bool lastLocationNaved = false;
    void highlightCurrentChapter();

    // The root pane's search (the header's three callbacks).
    void searchFieldFocused();
    void performSearch(const QString& text);
    void searchCanceled();

    const QColor& highlightColor() const { return highlightColor_; }

private:
    explicit TOCCoordinator(Dependencies dependencies);
    void setupTopPane();
    void bindTableOfContents();
    void observeReaderLocation();
    void rootItemArrived(const std::shared_ptr<reader::TableOfContentsItemViewModel>& root);
    void addChildRows(const std::shared_ptr<reader::TableOfContentsItemViewModel>& item,
        popups::StackViewController* stack);
    void fillPane(const std::shared_ptr<reader::TableOfContentsItemViewModel>& item,
        popups::StackViewController* stack);
    void entryChosen(const std::shared_ptr<reader::TableOfContentsItemViewModel>& item,
        const std::shared_ptr<reader::TableOfContentsItemViewModel>& parent,
        popups::OneButtonViewController* origin);
    void leaveLevelByKey();
    void goTo(const std::shared_ptr<reader::TableOfContentsItemViewModel>& item);
    void panePopped();
    void placeContent(panels::PanelPaneViewController* pane, platform::ViewController* content);
    void showRecentSearches(const QStringList& searches);
    void showSearchResults(const reader::TableOfContentsItemList& items);
    void showLoadFailure(bool failed);
    popups::OneButtonViewController* makeEntryRow(
        const std::shared_ptr<reader::TableOfContentsItemViewModel>& item,
        const std::shared_ptr<reader::TableOfContentsItemViewModel>& parent,
        popups::StackViewController* stack);
    popups::TextOnlyViewController* makeTextRow(const QString& text);
    QString entryTitle(const std::shared_ptr<reader::TableOfContentsItemViewModel>& item) const;

    Dependencies deps_;
    QColor highlightColor_;
    QPointer<panels::PanelViewController2> panelViewController_;
    QPointer<popups::HeaderWithSearchViewController> topHeaderViewController_;
    QPointer<panels::PanelPaneViewController> topPane_;
    QPointer<popups::StackViewController> topStack_;
    QPointer<popups::StackViewController> recentStack_;
    QPointer<popups::StackViewController> resultsStack_;
    QPointer<popups::NullScreenViewController> nullScreen_;
    QPointer<popups::NullScreenViewController> failureScreen_;
    // The row that opened each level above the root, and the one a Left
    // key asks the focus back to when its level closes.
    std::vector<QPointer<popups::OneButtonViewController>> drillOrigins_;
    QPointer<popups::OneButtonViewController> returnFocusTo_;
    rx::BehaviorRelay<std::optional<QString>> _searchQueryInput { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> _searchQueryQueries { std::nullopt };
    bool searching_ = false;
    rx::DisposeBag disposeBag_;
};

} // namespace navigation
