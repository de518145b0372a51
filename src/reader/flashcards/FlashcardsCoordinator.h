#pragma once

#ifndef Q_MOC_RUN
#include "popups/AlertPresentable.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/FlashcardDeckViewController.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/FlashcardsNullScreenViewController.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/FlashcardViewController.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/FlashcardsHeaders.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/model/FlashcardDeckListViewModel.h"
#endif
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif

#ifndef Q_MOC_RUN
#include "popups/Choosers.h"
#include "popups/Popups.h"
#endif
#ifndef Q_MOC_RUN
#include "popups/KRStack.h"
#endif
#include "popups/StackViewControllers.h"
#ifndef Q_MOC_RUN
#include "reader/figures/model/FigureListViewModel.h"
#endif
#ifndef Q_MOC_RUN
#include "shell/config/AppConfiguration.h"
#endif

#include "reader/flashcards/FlashcardFigurePickerViewController.h"
#include "reader/panels/ContextStackDataSource.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

namespace flashcards {

// The flashcards side panel of one book tab: the deck list page and the
// page of an opened deck, requests to make a card from the page, and the
// start and end of a deck's review.
class FlashcardsCoordinator : public QObject,
                              public FlashcardDeckDelegate,
                              public FlashcardsCoordinatorProtocol,
                              public FlashcardCardViewDelegate,
                              public FlashcardEditCardViewModelDelegate,
                              public popups::AlertPresentableProtocol,
                              public toolkit::MouseClickProtocol,
                              public panels::ContextStackDataSource<FlashcardsCoordinator>,
                              public std::enable_shared_from_this<FlashcardsCoordinator> {
    Q_OBJECT
public:
    // Tells the deck stack and the card stack apart.
    enum class DataSourceContext { DecksContext, CardsContext };
    // The items standing first in a stack for a deck or card being made.
    static constexpr int nullDeckItem = 1;
    static constexpr int nullCardItem = 2;
    // Item heights the stacks lay out with until an item has been shown.
    static constexpr double deckItemHeight = 158;
    static constexpr double cardItemHeight = 178;

    // Held back while the decks load.
    struct PendingForLoading {
        std::optional<QString> pendingText;
        std::optional<KRBookLocation> pendingImageLocation;
        std::optional<QString> pendingImagePath;
        std::optional<QString> pendingAltText;
        std::optional<QString> deckUuid; // the deck chosen, if any
        bool handled = false;
    };

    // Without a flashcards service the page says the decks cannot be loaded.
    static std::shared_ptr<FlashcardsCoordinator> make(
        std::shared_ptr<KRFlashcards> flashcards, std::shared_ptr<KRBook> book, QString bookIdentifier);
    ~FlashcardsCoordinator() override;

    panels::PanelViewController2* panelViewController();
    // Starts and ends a deck's review (the window manager's review tab).
    std::function<void(const std::shared_ptr<FlashcardDeckViewModel>&)> openReview;
    std::function<void()> closeReview;
    // Told each time a deck list has been installed.
    std::function<void()> decksChanged;
    // The reader's last known location (the figure picker opens at its
    // chapter); none when unset.
    std::function<std::optional<KRBookLocation>()> readerLocation;
    // The brand colours of the picker's buttons; defaults without one.
    std::shared_ptr<shell::AppConfiguration> appConfig;

    // Requests from the page; a null deck makes a new one.
    void createFlashcard(const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& text);
    void createFlashcard(const std::shared_ptr<FlashcardDeckViewModel>& deck,
        const KRBookLocation& imageLocation, const QString& imagePath, const QString& altText);

    // FlashcardDeckDelegate
    void deckAdded(const KRFlashcardDeckRecord& deck) override;
    void deckRenamed(const KRFlashcardDeckRecord&) override { }
    std::shared_ptr<KRBook> currentBook() override { return book_; }
    // FlashcardsCoordinatorProtocol
    void clearPendingCard() override;
    // FlashcardCardViewDelegate
    void saveCard(const std::shared_ptr<FlashcardCardViewModel>& card, const KRFlashcardContentRecord& front,
        const KRFlashcardContentRecord& back) override;
    bool cancelCardEditing() override;
    void deleteCard(const std::shared_ptr<FlashcardCardViewModel>& card) override;
    void showFigurePicker(
        const std::shared_ptr<FlashcardCardViewModel>& card, FlashcardsViewerProtocol* viewer) override;
    // Where the picker window of a height opens: right of the panel, or at
    // the screen origin without a window.
    platform::Point flashcardEditorOrigin(double height) const;
    // The book's figures by chapter, as the picker shows them.
    const figures::ChapterList& figures() const { return figures_; }
    FlashcardFigurePickerViewController* pickerViewController() const { return pickerVC_; }
    popups::Popups* currentPopup() const { return currentPopup_.get(); }

    void startNewDeck();
    void saveDeckTitle(const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& title);
    void deleteDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck);
    void openDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck, bool addingCard);
    bool startNewCard();
    void review(const std::shared_ptr<FlashcardDeckViewModel>& deck);
    void showConfidenceFilterMenu(QWidget* button);
    // 1 all cards, 2 weak cards.
    void chooseFilter(int choice);
    // A click in the confidence chooser: its context 1 or 2.
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;

    // KRStackDataSource (the rest from panels::ContextStackDataSource)
    platform::ViewController* makeItemViewController(
        const std::any& item, const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    void refreshItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    bool isSameItem(const std::any& context, const std::any& newItem, const std::any& oldItem) override;
    bool containsItem(
        const std::any& oldItem, const std::vector<std::any>& items, const std::any& context) override;
    QSizeF itemSize(const std::any& item, const std::any& context) override;
    // The deck or card view controller an item of a stack is shown with.
    void configureDeckItem(
        FlashcardDeckViewController* viewController, const std::any& item, popups::KRStackProtocol* stack);
    void configureCardItem(
        FlashcardViewController* viewController, const std::any& item, popups::KRStackProtocol* stack);

    // What the pages show (read by tests and the reader).
    const std::vector<std::shared_ptr<FlashcardDeckViewModel>>& decks() const { return decks_; }
    const std::shared_ptr<FlashcardDeckViewModel>& openedDeck() const { return openedDeck_; }
    const std::shared_ptr<FlashcardDeckListViewModel>& flashcardDeckListViewModel() const
    {
        return deckList_;
    }
    panels::PanelPaneViewController* deckPage() const { return topPanelPaneViewController_; }
    panels::PanelPaneViewController* cardPage() const { return cardPanelPaneViewController_; }
    HeaderForFlashcardDecksViewController* decksHeader() const { return topHeaderViewController_; }
    HeaderForFlashcardsViewController* cardsHeader() const { return headerForFlashcardsViewController_; }
    popups::ScrollingStackViewController* deckStack() const { return contentsStackViewController_; }
    popups::ScrollingStackViewController* cardStack() const { return cardStackViewController_; }
    FlashcardsNullScreenViewController* nullScreen() const { return nullScreenViewController_; }
    FlashcardsNullScreenViewController* cardsNullScreen() const { return cardsNullScreenViewController_; }
    popups::SimpleChooserViewController* confidenceChooser() const { return menuVC_; }
    bool addingNewDeck() const { return addingNewDeck_; }
    bool addingNewCard() const { return addingNewCard_; }
    int filteringBy() const { return filteringBy_; }
    const std::shared_ptr<FlashcardDeckViewModel>& deckBeingReviewed() const { return deckBeingReviewed_; }
    FlashcardDeckViewController* tileFor(const QString& deckUuid) const;
    FlashcardViewController* cardViewFor(const QString& cardUuid) const;
    // The views of the items in sight; none for an item out of sight.
    FlashcardViewController* newCardView() const;
    FlashcardDeckViewController* newDeckTile() const;

    FlashcardsCoordinator(
        std::shared_ptr<KRFlashcards> flashcards, std::shared_ptr<KRBook> book, QString bookIdentifier);

private:
    void setUpDecksPanel();
    void bindDeckList();
    void updateDecks(const DeckList& decks, bool isLoading, const std::optional<PendingForLoading>& pending);
    void reloadDeckStack();
    void showNoDecks(bool failed);
    void bindDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck);
    void updateCards(const std::vector<std::shared_ptr<FlashcardCardViewModel>>& cards, bool isLoading);
    void reloadCardStack();
    void showNoCards();
    void returnToDeckList(const std::shared_ptr<FlashcardDeckViewModel>& unlessOpen);
    void addPendingCard(const std::optional<QString>& deckUuid);
    std::shared_ptr<KRStackDataSource> asDataSource();
    void showError(const QString& message);
    void bindFigureList();

    std::shared_ptr<KRFlashcards> flashcards_;
    std::shared_ptr<KRBook> book_;
    QString bookIdentifier_;
    std::shared_ptr<FlashcardDeckListViewModel> deckList_;
    QPointer<panels::PanelViewController2> panelViewController_;
    QPointer<panels::PanelPaneViewController> topPanelPaneViewController_;
    QPointer<panels::PanelPaneViewController> cardPanelPaneViewController_;
    QPointer<HeaderForFlashcardDecksViewController> topHeaderViewController_;
    QPointer<HeaderForFlashcardsViewController> headerForFlashcardsViewController_;
    QPointer<popups::ScrollingStackViewController> contentsStackViewController_;
    QPointer<popups::ScrollingStackViewController> cardStackViewController_;
    QPointer<FlashcardsNullScreenViewController> nullScreenViewController_;
    QPointer<FlashcardsNullScreenViewController> cardsNullScreenViewController_;
    QPointer<popups::SimpleChooserViewController> menuVC_;
    QPointer<FlashcardFigurePickerViewController> pickerVC_;
    std::unique_ptr<popups::Popups> currentPopup_;
    std::shared_ptr<figures::FigureListViewModel> figureListViewModel_;
    figures::ChapterList figures_;

    rx::BehaviorRelay<std::optional<PendingForLoading>> _pendingForLoading { std::nullopt };
    rx::DisposeBag disposeBag_;
    rx::DisposeBag deckDisposeBag_;
    std::vector<std::shared_ptr<FlashcardDeckViewModel>> decks_;
    std::vector<std::shared_ptr<FlashcardCardViewModel>> cards_;
    std::shared_ptr<FlashcardDeckViewModel> openedDeck_;
    std::shared_ptr<FlashcardDeckViewModel> flashcardDeckViewModel_;
    std::shared_ptr<FlashcardDeckViewModel> deckBeingReviewed_;
    std::optional<QString> pendingText_;
    std::optional<KRBookLocation> pendingImageLocation_;
    std::optional<QString> pendingImagePath_;
    std::optional<QString> pendingAltText_;
    std::optional<QString> deckToOpenWithCard_;
    // The deck just made from the inline editor: its tile takes the focus
    // the editor had when it shows.
    std::optional<QString> deckToFocus_;
    bool editorHadFocus_ = false;
    bool addingNewDeck_ = false;
    bool addingNewCard_ = false;
    // A deck opened from the list with the focus in the panel: the focus
    // follows into the deck once its cards show.
    bool focusIntoDeck_ = false;
    QPointer<QWidget> focusAtOpen_;
    void focusFirstCard(int turn);
    bool decksAreLoading_ = true;
    bool cardsAreLoading_ = true;
    bool cardsEdited_ = false;
    // A card was saved from its editor: the focus, which went with the
    // editor, goes to "Add card" once the deck's cards come back.
    bool focusAfterSave_ = false;
    int filteringBy_ = 1;
    int totalCardCount_ = 0;
    QString lastSynced_ = QStringLiteral("...");
};

} // namespace flashcards
