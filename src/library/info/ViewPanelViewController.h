#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "assignments/model/AssignmentListViewModel.h"
#include "platform/ViewController.h"
#include "reader/flashcards/model/FlashcardDeckListViewModel.h"
#include "reader/navigation/model/SearchResults.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace account {
class UserViewModel;
}

namespace reader {
class NotebookViewModel2;
class TableOfContentsViewModel;
} // namespace reader

namespace library {

class ContentMatchItemView;
class ContentMatchTableView;

// The library's information panel for one book. It slides in over the
// library; its header shows the cover, title, author, the open or download
// button and the close button. Below it shows the book's Details (facts,
// store address, citations, actions) or Assignments, with a footer of the
// highlight, note and deck counts, or a search of the book's text with its
// hits under their chapters. One panel serves every book; every request goes
// to the coordinator, which it holds weakly.
class ViewPanelViewController : public platform::ViewController,
                                public toolkit::MouseClickProtocol,
                                public toolkit::KeyboardPressedProtocol,
                                public flashcards::FlashcardDeckDelegate {
    Q_OBJECT
public:
    enum class PanelType { bookDetails = 0, contentResults = 1 };
    // The body's width beside the outside area.
    static constexpr int panelWidth = 420;
    static constexpr int headerHeight = 150;
    static constexpr int footerHeight = 70;

    ViewPanelViewController();
    ~ViewPanelViewController() override;

    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    // Whether the screen reader is on (the main window's controller knows).
    std::function<bool()> voiceOverEnabled;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    // Make the Assignments segment's items (loaded and configured): one
    // assignment with the focus callback, and the item of a book without
    // assignments. The coordinator provides them.
    std::function<platform::ViewController*(
        const std::shared_ptr<assignments::AssignmentViewModel>&, std::function<void()>)>
        makeAssignmentItem;
    std::function<platform::ViewController*()> makeNullItem;
    PanelType panelType = PanelType::bookDetails;
    int showingSegment = 0;
    int numberOfHighlights = 0;
    int numberOfNotes = 0;
    int numberOfFlashcardsDecks = 0;
    assignments::AssignmentList assignments;
    // The entries of the book's contents the hits go under (as in its search panel).
    reader::TableOfContentsItemList flattenedItems;
    QString query;
    std::shared_ptr<BookContentSearchResultsViewModel> contentResults;
    std::vector<reader::SearchResultRow> interLeavedSearchResults;
    // The hits of contentResults, made when the rows are built.
    reader::SearchHitList hits_;
    QColor color6A, color7A, color8A, color8B, color8C;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    const std::shared_ptr<shell::AppConfiguration>& appConfig() const { return appConfig_; }

    void setBook(const std::shared_ptr<BookViewModel>& book, std::shared_ptr<account::UserViewModel> user);
    const std::shared_ptr<BookViewModel>& bookViewModel() const { return bookViewModel_; }
    void showBookDetails();
    // Selects the first segment labelled as named; none matching (or an
    // empty name) shows Details.
    void selectSegmentNamed(const QString& name);
    void showSelectedSegment();
    void reloadAssignmentsIfShowing();
    void setInitialFocus();
    void scrollToTop(int offset);
    void setUpSegmentedControl(bool hasAssignments);
    void segmentedAction();

    // Sections and footer.
    void buildDetailsSection();
    void buildAssignmentsSection();
    void updateCounts();
    // Whether the Assignments segment is the one showing.
    bool showsAssignments() const;
    void layoutFooter();
    void hideFooter();

    // Content search.
    void resetSearchViews();
    void showContentResults(
        const QString& query, const std::shared_ptr<BookContentSearchResultsViewModel>& results);
    void showNoContentResults(const QString& query);
    void showEmptyContentSearch();
    void handleSearchQuery(const QString& text);
    void searchBookContent(const QString& term, const std::shared_ptr<BookViewModel>& book);
    // Opens the book at the row (a heading: the search without a place).
    void openRow(int row);
    static double rowHeight(const reader::SearchResultRow& row, const QString& hitText, double tableWidth);

    // The deck list the footer count follows (made anew at each read; none
    // without a user or flashcards).
    std::shared_ptr<flashcards::FlashcardDeckListViewModel> flashcardDeckListViewModel();
    const std::shared_ptr<flashcards::FlashcardDeckListViewModel>& currentDeckList() const
    {
        return deckList_;
    }
    void reloadDeckList();

    // What the screens show, for the library's tests and the menu.
    QStringList segmentLabels() const;
    int mainScrollViewTopConstraint() const { return mainTop_; }
    int mainScrollViewBottomConstraint() const { return mainBottom_; }
    struct FooterPlace {
        int leading = 0;
        int width = 0;
    };
    std::array<FooterPlace, 3> footerPlaces() const { return footerPlaces_; }
    // The first visible footer button Tab reaches after the sections, and
    // the next key view of each footer button.
    QWidget* footerFirstKeyView() const { return footerFirstKeyView_; }
    QWidget* footerNextKeyView(int button) const;
    // The items of the shown section, in order (view controllers).
    const std::vector<QPointer<platform::ViewController>>& items() const { return items_; }
    QStringList headings() const;
    int rowCount() const { return static_cast<int>(interLeavedSearchResults.size()); }
    ContentMatchItemView* rowView(int row) const;
    int currentRow() const;

    toolkit::BasicView* closeViewView() const { return closeViewView_; }
    toolkit::BasicView* panelInfoView() const { return panelInfoView_; }
    toolkit::NoPreviousKeyViewButton* closeViewButton() const { return closeViewButton_; }
    QLabel* bookCover() const { return bookCover_; }
    QLabel* bookTitle() const { return bookTitle_; }
    QLabel* bookAuthor() const { return bookAuthor_; }
    toolkit::BasicButton* openBookButton() const { return openBookButton_; }
    toolkit::ColorSegmentedControl* segmentedControl() const { return segmentedControl_; }
    QScrollArea* mainScrollView() const { return mainScrollView_; }
    toolkit::ColorView* footerView() const { return footerView_; }
    toolkit::ImageAndTwoTextButton* footerButton(int index) const
    {
        return footerButtons_.at(std::size_t(index));
    }
    toolkit::FocusEventSearchField* searchField() const { return searchField_; }
    toolkit::BasicButton* searchHistoryButton() const { return searchHistoryButton_; }
    toolkit::BasicButton* cancelSearchButton() const { return cancelSearchButton_; }
    QWidget* contentMatchTable() const;
    QWidget* noResultsView() const { return noResultsView_; }
    QLabel* noResultsTitle() const { return noResultsTitle_; }
    QLabel* noResultsDescription() const { return noResultsDescription_; }
    QWidget* searchingView() const { return searchingView_; }
    QLabel* searchingDescription() const { return searchingDescription_; }
    QWidget* failureView() const { return failureView_; }
    QLabel* failureDescription() const { return failureDescription_; }

    // MouseClickProtocol, KeyboardPressedProtocol.
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool onEscape(QWidget* sender, const toolkit::Context& context) override;
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    bool respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const override
    {
        return selector == toolkit::KeyboardPressedProtocol::Selector::Escape;
    }
    // FlashcardDeckDelegate.
    void deckAdded(const KRFlashcardDeckRecord&) override { }
    void deckRenamed(const KRFlashcardDeckRecord&) override { }
    std::shared_ptr<KRBook> currentBook() override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void bindBook(const std::shared_ptr<BookViewModel>& book);
    void bindButtons();
    void loadChapters(const std::shared_ptr<BookViewModel>& book);
    void loadHighlightAndNoteCounts();
    void loadFlashcardDeckCount();
    void announceBookInformation();
    void clearItems();
    void addItem(platform::ViewController* item);
    void addHeading(const QString& text);
    void addSpacer();
    void setKeyViewLoop();
    void setFooterKeyViewLoop();
    void scrollIntoView(QWidget* view);
    void configureSearchField();
    void showEmptySearchState();
    void showSearchingState(bool hideDescription);
    void showNoResultsState();
    void showFailureState();
    void showSearchHeader();
    void updateContentResults();
    void reloadRows();
    QString versionText() const;
    bool belongsToBook(const std::shared_ptr<assignments::AssignmentViewModel>& assignment) const;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<account::UserViewModel> userViewModel_;
    std::shared_ptr<BookViewModel> bookViewModel_;
    std::shared_ptr<reader::NotebookViewModel2> notebook_;
    std::shared_ptr<reader::TableOfContentsViewModel> tableOfContents_;
    std::shared_ptr<flashcards::FlashcardDeckListViewModel> deckList_;
    // Stands for the panel as the deck lists' (weak) delegate.
    std::shared_ptr<flashcards::FlashcardDeckDelegate> deckDelegate_;
    rx::DisposeBag bookDisposeBag_;
    rx::DisposeBag uiDisposeBag_;
    rx::DisposeBag searchDisposeBag_;
    rx::DisposeBag bookContentSearchDisposeBag_;
    // The query whose answer the rows may show; answers to others are
    // dropped.
    QString runningQuery_;
    int mainTop_ = 16;
    int mainBottom_ = 0;
    std::array<FooterPlace, 3> footerPlaces_ {};
    QPointer<QWidget> footerFirstKeyView_;
    std::array<QPointer<QWidget>, 3> footerNext_ {};
    std::vector<QPointer<platform::ViewController>> items_;
    QStringList headings_;
    int announcementGeneration_ = 0;

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicView> closeViewView_;
    QPointer<toolkit::BasicView> panelInfoView_;
    QPointer<toolkit::ColorView> headerView_;
    QPointer<toolkit::NoPreviousKeyViewButton> closeViewButton_;
    QPointer<QLabel> bookCover_;
    QPointer<QLabel> bookTitle_;
    QPointer<QLabel> bookAuthor_;
    QPointer<toolkit::BasicButton> openBookButton_;
    QPointer<toolkit::ColorSegmentedControl> segmentedControl_;
    QPointer<QScrollArea> mainScrollView_;
    QPointer<toolkit::ColorView> itemsView_;
    QPointer<QVBoxLayout> itemsStackView_;
    QPointer<toolkit::ColorView> footerView_;
    std::array<QPointer<toolkit::ImageAndTwoTextButton>, 3> footerButtons_ {};
    QPointer<toolkit::FocusEventSearchField> searchField_;
    QPointer<toolkit::BasicButton> searchHistoryButton_;
    QPointer<toolkit::BasicButton> cancelSearchButton_;
    QPointer<ContentMatchTableView> contentMatchTableView_;
    QPointer<QWidget> noResultsView_;
    QPointer<QLabel> noResultsImageView_;
    QPointer<QLabel> noResultsTitle_;
    QPointer<QLabel> noResultsDescription_;
    QPointer<QWidget> searchingView_;
    QPointer<QLabel> searchingDescription_;
    QPointer<QWidget> failureView_;
    QPointer<QLabel> failureDescription_;
};

} // namespace library
