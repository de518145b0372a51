#include "reader/flashcards/FlashcardsCoordinator.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <QAbstractButton>
#include <QMenu>
#include <QScrollArea>

#include <algorithm>

namespace flashcards {

namespace {

QString cardsText(int count)
{
    return count == 1 ? platform::localized(QStringLiteral("1 card"))
                      : platform::localizedFormat(QStringLiteral("%d cards"), QString::number(count));
}

} // namespace

std::shared_ptr<FlashcardsCoordinator> FlashcardsCoordinator::make(
    std::shared_ptr<KRFlashcards> flashcards, std::shared_ptr<KRBook> book, QString bookIdentifier)
{
    auto c = std::make_shared<FlashcardsCoordinator>(
        std::move(flashcards), std::move(book), std::move(bookIdentifier));
    c->setUpDecksPanel();
    c->bindDeckList();
    c->bindFigureList();
    return c;
}

FlashcardsCoordinator::FlashcardsCoordinator(
    std::shared_ptr<KRFlashcards> flashcards, std::shared_ptr<KRBook> book, QString bookIdentifier)
    : flashcards_(std::move(flashcards))
    , book_(std::move(book))
    , bookIdentifier_(std::move(bookIdentifier))
{
}

FlashcardsCoordinator::~FlashcardsCoordinator()
{
    for (auto& [uuid, tile] : tiles_)
        delete tile.data();
    for (auto& [uuid, view] : cardViews_)
        delete view.data();
    delete newDeckTile_.data();
    delete newCardView_.data();
    delete menu_.data();
    if (auto popup = std::move(currentPopup_)) {
        popup->close();
        // It may still be on the stack of a modal run.
        popup.release()->deleteLater();
    }
    delete pickerVC_.data();
    delete panelViewController_.data();
}

panels::PanelViewController2* FlashcardsCoordinator::panelViewController()
{
    return panelViewController_;
}

void FlashcardsCoordinator::setUpDecksPanel()
{
    panelViewController_ = new panels::PanelViewController2();
    panelViewController_->setIdentifier(QStringLiteral("FlashcardsPanel"));
    panelViewController_->view();
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    disposeBag_.add(panelViewController_->panelPopped().skip(1).subscribe([weak](int) {
        auto self = weak.lock();
        if (!self)
            return;
        if (std::exchange(self->cardsEdited_, false) && self->deckList_)
            self->deckList_->loadDecks();
        self->openedDeck_.reset();
    }));
    topHeaderViewController_ = new HeaderForFlashcardDecksViewController(panelViewController_);
    topHeaderViewController_->configure(
        platform::localized(QStringLiteral("flashcards_title")), lastSynced_, [weak] {
            if (auto self = weak.lock())
                self->startNewDeck();
        });
    topPanelPaneViewController_ = new panels::PanelPaneViewController(panelViewController_);
    topPanelPaneViewController_->setIdentifier(QStringLiteral("FlashcardDecksPage"));
    topPanelPaneViewController_->showLoading(true);
    topPanelPaneViewController_->setHeader(topHeaderViewController_);
    topPanelPaneViewController_->setFooter(nullptr);
    panelViewController_->setRoot(topPanelPaneViewController_);
    contentsStackViewController_ = new FlashcardStackViewController(panelViewController_);
    contentsStackViewController_->view();
    contentsStackViewController_->scrollView->setAccessibleName(
        platform::localized(QStringLiteral("flashcards_title")));
    contentsStackViewController_->scrollView->setAccessibleDescription(
        platform::localized(QStringLiteral("Flashcard decks scroll area")));
    nullScreenViewController_ = new FlashcardsNullScreenViewController(panelViewController_);
    cardsNullScreenViewController_ = new FlashcardsNullScreenViewController(panelViewController_);

    headerForFlashcardsViewController_ = new HeaderForFlashcardsViewController(panelViewController_);
    cardPanelPaneViewController_ = new panels::PanelPaneViewController(panelViewController_);
    cardPanelPaneViewController_->setIdentifier(QStringLiteral("FlashcardCardsPage"));
    cardPanelPaneViewController_->view();
    cardStackViewController_ = new FlashcardStackViewController(panelViewController_);
    cardStackViewController_->view();
    cardStackViewController_->scrollView->setAccessibleName(
        platform::localized(QStringLiteral("flashcards_title")));
    cardStackViewController_->scrollView->setAccessibleDescription(
        platform::localized(QStringLiteral("Flashcards scroll area")));
}

void FlashcardsCoordinator::bindDeckList()
{
    if (!flashcards_) {
        showNoDecks(true);
        return;
    }
    deckList_ = FlashcardDeckListViewModel::make(flashcards_);
    deckList_->delegate = weak_from_this();
    deckList_->isbn = bookIdentifier_;
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    disposeBag_.add(rx::combineLatest(deckList_->_decks.asObservable(), deckList_->_isLoading.asObservable(),
        deckList_->_loadFailed.asObservable(), _pendingForLoading.asObservable())
                        .subscribe([weak](const std::tuple<std::optional<DeckList>, bool, bool,
                                       std::optional<PendingForLoading>>& t) {
                            auto self = weak.lock();
                            if (!self)
                                return;
                            const auto& [decks, loading, failed, pending] = t;
                            if (decks)
                                self->updateDecks(*decks, loading, pending);
                            else if (!loading && failed)
                                self->showNoDecks(true);
                        }));
    disposeBag_.add(deckList_->_lastSynced.asObservable().subscribe([weak](const QString& text) {
        auto self = weak.lock();
        if (!self || text.isEmpty())
            return;
        self->lastSynced_ = platform::localizedFormat(QStringLiteral("Last synced %@"), text);
        self->topHeaderViewController_->lastSyncedLabel->setText(self->lastSynced_);
        if (self->headerForFlashcardsViewController_->isViewLoaded())
            self->headerForFlashcardsViewController_->lastSyncedLabel->setText(self->lastSynced_);
    }));
    disposeBag_.add(deckList_->_errors.asObservable().subscribe([weak](const QString& message) {
        if (auto self = weak.lock())
            self->showError(message);
    }));
    deckList_->setActive(true);
}

void FlashcardsCoordinator::bindFigureList()
{
    if (!book_ || !book_->hasFigures())
        return;
    figureListViewModel_ = figures::FigureListViewModel::make(book_, nullptr, {});
    figureListViewModel_->_figuresInChapterItemSelected.accept(std::nullopt);
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    disposeBag_.add(figureListViewModel_->_figuresByChapter.asObservable().subscribe(
        [weak](const figures::ChapterList& list) {
            if (auto self = weak.lock())
                self->figures_ = list;
        }));
    figureListViewModel_->setActive(true);
}

platform::Point FlashcardsCoordinator::flashcardEditorOrigin(double height) const
{
    QWidget* panel = panelViewController_ && panelViewController_->isViewLoaded()
        ? panelViewController_->view()
        : nullptr;
    if (!panel || !panel->window() || !panel->isVisible())
        return { 0, 0 };
    // Desktop convention: y grows upwards, so the maximum y is the top.
    const platform::Rect frame
        = platform::fromQtScreen(QRectF(panel->mapToGlobal(QPoint(0, 0)), panel->size()));
    return { frame.origin.x + frame.size.width + 10, frame.origin.y + frame.size.height - height - 125 };
}

void FlashcardsCoordinator::showFigurePicker(
    const std::shared_ptr<FlashcardCardViewModel>& card, FlashcardsViewerProtocol* viewer)
{
    if (auto previous = std::move(currentPopup_)) {
        previous->close();
        // It may still be on the stack of a modal run.
        previous.release()->deleteLater();
    }
    const auto location = readerLocation ? readerLocation() : std::nullopt;
    if (!pickerVC_)
        pickerVC_ = new FlashcardFigurePickerViewController();
    pickerVC_->configure(appConfig, viewer, figures_, location, card);
    QWidget* pickerView = pickerVC_->view();
    const auto origin = flashcardEditorOrigin(pickerView->height());
    popups::PopupsOptions options;
    options.minSize = platform::Size { 300, 300 };
    options.maxSize = platform::Size { 0, 0 };
    options.initialFrame
        = platform::Rect(origin.x, origin.y, pickerView->width(), double(pickerView->height()) + 23);
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::modal, pickerVC_,
        platform::localized(QStringLiteral("Select a Figure")), options);
    currentPopup_->show();
}

void FlashcardsCoordinator::showError(const QString& message)
{
    presentError(panelViewController_, platform::localized(QStringLiteral("Flashcards")), message);
}

void FlashcardsCoordinator::updateDecks(
    const DeckList& decks, bool isLoading, const std::optional<PendingForLoading>& pending)
{
    decksAreLoading_ = isLoading;
    topPanelPaneViewController_->showLoading(isLoading);
    topHeaderViewController_->addDeckButton->setEnabled(!isLoading);
    if (isLoading)
        return;
    addingNewDeck_ = false;
    decks_ = decks;
    // Only the reviewed deck's own removal ends its review.
    if (deckBeingReviewed_ && std::none_of(decks_.begin(), decks_.end(), [&](const auto& d) {
            return d->deck.uuid == deckBeingReviewed_->deck.uuid;
        })) {
        deckBeingReviewed_.reset();
        if (closeReview)
            closeReview();
    }
    reloadDeckStack();
    if (decksChanged)
        decksChanged();
    if (deckToOpenWithCard_) {
        const auto uuid = *std::exchange(deckToOpenWithCard_, std::nullopt);
        addPendingCard(uuid);
    }
    if (pending && !pending->handled) {
        // A copy: accepting it below replaces the value `pending` refers to.
        auto done = *pending;
        done.handled = true;
        _pendingForLoading.accept(done);
        returnToDeckList(nullptr);
        pendingText_ = done.pendingText;
        pendingImageLocation_ = done.pendingImageLocation;
        pendingImagePath_ = done.pendingImagePath;
        pendingAltText_ = done.pendingAltText;
        addPendingCard(done.deckUuid);
    }
    // The open deck's page follows the new list.
    if (openedDeck_) {
        const auto it = std::find_if(decks_.begin(), decks_.end(),
            [&](const auto& d) { return d->deck.uuid == openedDeck_->deck.uuid; });
        if (it == decks_.end())
            returnToDeckList(nullptr);
    }
}

FlashcardDeckViewController* FlashcardsCoordinator::tileFor(const QString& deckUuid) const
{
    const auto it = tiles_.find(deckUuid);
    return it == tiles_.end() ? nullptr : it->second.data();
}

FlashcardViewController* FlashcardsCoordinator::cardViewFor(const QString& cardUuid) const
{
    const auto it = cardViews_.find(cardUuid);
    return it == cardViews_.end() ? nullptr : it->second.data();
}

void FlashcardsCoordinator::configureDeckTile(
    FlashcardDeckViewController* tile, const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    auto focus = [weak, tile = QPointer<FlashcardDeckViewController>(tile)] {
        if (auto self = weak.lock(); self && tile)
            self->contentsStackViewController_->scrollToItem(tile);
    };
    if (!deck) {
        tile->setup(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, this, {},
            [weak](const QString& title) {
                if (auto self = weak.lock())
                    self->saveDeckTitle(nullptr, title);
            },
            {}, {}, focus);
        return;
    }
    const auto& record = deck->deck;
    int incorrect = 0;
    int correct = 0;
    for (const auto& mark : record.latestProficiencies) {
        if (mark.level() == 0)
            ++incorrect;
        else if (mark.level() == 100)
            ++correct;
    }
    const int unanswered = std::max(0, record.cardCount - incorrect - correct);
    tile->setup(
        record.title, record.cardCount, unanswered, correct, incorrect, this,
        [weak, deck] {
            if (auto self = weak.lock())
                self->deleteDeck(deck);
        },
        [weak, deck](const QString& title) {
            if (auto self = weak.lock())
                self->saveDeckTitle(deck, title);
        },
        [weak, deck] {
            if (auto self = weak.lock())
                self->review(deck);
        },
        [weak, deck](bool adding) {
            if (auto self = weak.lock())
                self->openDeck(deck, adding);
        },
        focus);
}

void FlashcardsCoordinator::reloadDeckStack()
{
    if (decks_.empty() && !addingNewDeck_) {
        showNoDecks(false);
        return;
    }
    std::vector<platform::ViewController*> items;
    if (addingNewDeck_) {
        if (!newDeckTile_)
            newDeckTile_ = new FlashcardDeckViewController();
        configureDeckTile(newDeckTile_, nullptr);
        items.push_back(newDeckTile_);
    }
    std::map<QString, QPointer<FlashcardDeckViewController>> kept;
    for (const auto& deck : decks_) {
        auto it = tiles_.find(deck->deck.uuid);
        FlashcardDeckViewController* tile
            = it != tiles_.end() && it->second ? it->second.data() : new FlashcardDeckViewController();
        configureDeckTile(tile, deck);
        kept[deck->deck.uuid] = tile;
        items.push_back(tile);
    }
    contentsStackViewController_->setItems(items);
    for (auto& [uuid, tile] : tiles_)
        if (!kept.count(uuid) && tile)
            tile->deleteLater();
    tiles_ = std::move(kept);
    topPanelPaneViewController_->setContent(contentsStackViewController_);
}

void FlashcardsCoordinator::showNoDecks(bool failed)
{
    decksAreLoading_ = false;
    topPanelPaneViewController_->showLoading(false);
    if (failed) {
        nullScreenViewController_->setup(
            platform::localized(QStringLiteral("Your decks could not be loaded.")),
            platform::localized(QStringLiteral("Check your connection and open the flashcards again.")));
    } else {
        nullScreenViewController_->setup(platform::localized(QStringLiteral("Nothing here yet!")),
            platform::localized(QStringLiteral("Use the button above to create a new flashcard deck.")));
    }
    topHeaderViewController_->addDeckButton->setEnabled(!failed);
    topPanelPaneViewController_->setContent(nullScreenViewController_);
}

void FlashcardsCoordinator::startNewDeck()
{
    if (addingNewDeck_)
        return;
    addingNewDeck_ = true;
    reloadDeckStack();
    platform::Accessibility::announce(platform::localized(QStringLiteral("New deck added")));
}

void FlashcardsCoordinator::saveDeckTitle(
    const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& title)
{
    const bool wasAdding = addingNewDeck_;
    addingNewDeck_ = false;
    if (!title.isEmpty() && deckList_) {
        if (!deck && wasAdding) {
            deckList_->addDeck(title);
            return;
        }
        if (deck) {
            deckList_->renameDeck(deck->deck.uuid, title);
            std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
            platform::mainAfter(1.0, [weak] {
                if (auto self = weak.lock(); self && self->deckList_)
                    self->deckList_->loadDecks();
            });
            return;
        }
    }
    if (!deck) {
        clearPendingCard();
        reloadDeckStack();
    }
}

void FlashcardsCoordinator::deckAdded(const KRFlashcardDeckRecord& deck)
{
    // A deck made for a pending card opens with the card in its editor.
    if (pendingText_ || pendingImagePath_)
        deckToOpenWithCard_ = deck.uuid;
    if (deckList_)
        deckList_->loadDecks();
}

void FlashcardsCoordinator::deleteDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    if (!deck)
        return;
    const bool yes
        = askQuestion(platform::localized(QStringLiteral("Are you sure you want to delete this deck?")),
            platform::localizedFormat(
                QStringLiteral(
                    "If you select Delete, all of your flashcards in \"%@\" will be permanently deleted."),
                deck->deck.title),
            false, platform::localized(QStringLiteral("Delete")),
            platform::localized(QStringLiteral("Yes, delete this deck")),
            platform::localized(QStringLiteral("Cancel")),
            platform::localized(QStringLiteral("Cancel and do not delete deck")));
    if (!yes)
        return;
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    const auto it = std::find_if(
        decks_.begin(), decks_.end(), [&](const auto& d) { return d->deck.uuid == deck->deck.uuid; });
    if (it != decks_.end() && deckList_)
        deckList_->deleteDeck(static_cast<int>(it - decks_.begin()));
}

void FlashcardsCoordinator::clearPendingCard()
{
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    if (addingNewDeck_) {
        addingNewDeck_ = false;
        platform::mainAsync([weak = weak_from_this()] {
            if (auto self = weak.lock(); self && !self->addingNewDeck_)
                self->reloadDeckStack();
        });
    }
}

void FlashcardsCoordinator::review(const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    if (!deck)
        return;
    deckBeingReviewed_ = deck;
    if (openReview)
        openReview(deck);
}

void FlashcardsCoordinator::returnToDeckList(const std::shared_ptr<FlashcardDeckViewModel>& unlessOpen)
{
    const bool same = (!unlessOpen && !openedDeck_)
        || (unlessOpen && openedDeck_ && unlessOpen->deck.uuid == openedDeck_->deck.uuid);
    if (!same)
        while (panelViewController_->pop(false)) { }
}

void FlashcardsCoordinator::addPendingCard(const std::optional<QString>& deckUuid)
{
    if (deckUuid) {
        const auto it = std::find_if(
            decks_.begin(), decks_.end(), [&](const auto& d) { return d->deck.uuid == *deckUuid; });
        if (it != decks_.end()) {
            openDeck(*it, true);
            return;
        }
    }
    startNewDeck();
}

void FlashcardsCoordinator::createFlashcard(
    const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& text)
{
    const auto uuid = deck ? std::optional(deck->deck.uuid) : std::nullopt;
    if (decksAreLoading_) {
        _pendingForLoading.accept(
            PendingForLoading { text, std::nullopt, std::nullopt, std::nullopt, uuid, false });
        return;
    }
    returnToDeckList(deck);
    clearPendingCard();
    pendingText_ = text;
    addPendingCard(uuid);
}

void FlashcardsCoordinator::createFlashcard(const std::shared_ptr<FlashcardDeckViewModel>& deck,
    const KRBookLocation& imageLocation, const QString& imagePath, const QString& altText)
{
    const auto uuid = deck ? std::optional(deck->deck.uuid) : std::nullopt;
    if (decksAreLoading_) {
        _pendingForLoading.accept(
            PendingForLoading { std::nullopt, imageLocation, imagePath, altText, uuid, false });
        return;
    }
    returnToDeckList(deck);
    clearPendingCard();
    pendingImageLocation_ = imageLocation;
    pendingImagePath_ = imagePath;
    pendingAltText_ = altText;
    addPendingCard(uuid);
}

// ---- the card page ------------------------------------------------------------

void FlashcardsCoordinator::openDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck, bool addingCard)
{
    if (!deck)
        return;
    addingNewCard_ = addingCard;
    const bool same = openedDeck_ && openedDeck_->deck.uuid == deck->deck.uuid;
    openedDeck_ = deck;
    if (same && flashcardDeckViewModel_) {
        updateCards(
            flashcardDeckViewModel_->_filteredCards.value(), flashcardDeckViewModel_->_isLoading.value());
        return;
    }
    bindDeck(deck);
}

void FlashcardsCoordinator::bindDeck(const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    deckDisposeBag_ = rx::DisposeBag();
    flashcardDeckViewModel_ = deck;
    cardsAreLoading_ = true;
    if (!deck)
        return;
    deck->editCardViewModelDelegate = this;
    deck->filter(ViewByConfidenceOptions::all);
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    deckDisposeBag_.add(
        rx::combineLatest(deck->_filteredCards.asObservable(), deck->_isLoading.asObservable())
            .skip(1)
            .subscribe(
                [weak](const std::tuple<std::vector<std::shared_ptr<FlashcardCardViewModel>>, bool>& t) {
                    if (auto self = weak.lock())
                        self->updateCards(std::get<0>(t), std::get<1>(t));
                }));
    deckDisposeBag_.add(deck->_lastSynced.asObservable().subscribe([weak](const QString& text) {
        auto self = weak.lock();
        if (!self || text.isEmpty())
            return;
        self->lastSynced_ = platform::localizedFormat(QStringLiteral("Last synced %@"), text);
        if (self->headerForFlashcardsViewController_->isViewLoaded())
            self->headerForFlashcardsViewController_->lastSyncedLabel->setText(self->lastSynced_);
    }));
    deckDisposeBag_.add(deck->_errors.asObservable().subscribe([weak](const QString& message) {
        if (auto self = weak.lock())
            self->showError(message);
    }));
    // Loads even when the deck was made active before.
    if (deck->active())
        deck->loadCards();
    else
        deck->setActive(true);
}

void FlashcardsCoordinator::updateCards(
    const std::vector<std::shared_ptr<FlashcardCardViewModel>>& cards, bool isLoading)
{
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    auto* header = headerForFlashcardsViewController_.data();
    header->configure(
        openedDeck_ ? openedDeck_->deck.title : QString(), lastSynced_, QStringLiteral("..."),
        [weak] {
            if (auto self = weak.lock())
                self->panelViewController_->pop(true);
        },
        [weak](QToolButton* button) {
            if (auto self = weak.lock())
                self->showConfidenceFilterMenu(button);
        },
        [weak] {
            if (auto self = weak.lock(); self && self->flashcardDeckViewModel_)
                self->startNewCard();
        },
        [weak] {
            if (auto self = weak.lock())
                self->review(self->flashcardDeckViewModel_);
        });
    cardPanelPaneViewController_->setHeader(header);
    cardPanelPaneViewController_->setFooter(nullptr);
    cards_ = cards;
    if (!cards.empty() || addingNewCard_)
        reloadCardStack();
    else if (!isLoading)
        showNoCards();
    cardsAreLoading_ = isLoading;
    cardPanelPaneViewController_->showLoading(isLoading);
    header->addCardButton->setEnabled(!isLoading);
    if (isLoading) {
        totalCardCount_ = 0;
        return;
    }
    if (filteringBy_ == 1)
        totalCardCount_ = static_cast<int>(cards.size());
    header->countLabel->setText(cardsText(static_cast<int>(cards.size())));
    header->countLabel->setToolTip(header->countLabel->text());
    header->playDeckButton->setEnabled(!cards.empty());
    if (panelViewController_->visiblePage() != cardPanelPaneViewController_)
        panelViewController_->push(cardPanelPaneViewController_, true);
}

bool FlashcardsCoordinator::startNewCard()
{
    addingNewCard_ = true;
    reloadCardStack();
    platform::Accessibility::announce(platform::localized(QStringLiteral("New card added")));
    return true;
}

void FlashcardsCoordinator::reloadCardStack()
{
    if (cards_.empty() && !addingNewCard_) {
        showNoCards();
        return;
    }
    std::vector<platform::ViewController*> items;
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    const bool reviewed = flashcardDeckViewModel_ && flashcardDeckViewModel_->_hasBeenReviewed.value();
    if (addingNewCard_) {
        if (!newCardView_)
            newCardView_ = new FlashcardViewController();
        newCardView_->configure(nullptr, this, false, pendingText_, pendingImagePath_, pendingImageLocation_,
            pendingAltText_, book_, {}, {});
        items.push_back(newCardView_);
    }
    std::map<QString, QPointer<FlashcardViewController>> kept;
    for (const auto& card : cards_) {
        auto it = cardViews_.find(card->card.uuid);
        FlashcardViewController* view
            = it != cardViews_.end() && it->second ? it->second.data() : new FlashcardViewController();
        if (!(view->card == card && view->isEditing()))
            view->configure(card, this, reviewed, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                book_, {}, [weak, v = QPointer<FlashcardViewController>(view)] {
                    if (auto self = weak.lock(); self && v)
                        self->cardStackViewController_->scrollToItem(v);
                });
        kept[card->card.uuid] = view;
        items.push_back(view);
    }
    cardStackViewController_->setItems(items);
    for (auto& [uuid, view] : cardViews_)
        if (!kept.count(uuid) && view)
            view->deleteLater();
    cardViews_ = std::move(kept);
    cardPanelPaneViewController_->setContent(cardStackViewController_);
    if (addingNewCard_ && newCardView_)
        newCardView_->startEditing();
}

void FlashcardsCoordinator::showNoCards()
{
    cardsNullScreenViewController_->setup(platform::localized(QStringLiteral("Nothing here yet!")),
        filteringBy_ == 2 && totalCardCount_ > 0
            ? platform::localized(
                QStringLiteral("Use the button above to create a new flashcard, or check your filters."))
            : platform::localized(QStringLiteral("Use the button above to create a new flashcard.")));
    cardPanelPaneViewController_->setContent(cardsNullScreenViewController_);
}

void FlashcardsCoordinator::saveCard(const std::shared_ptr<FlashcardCardViewModel>& card,
    const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    cardsEdited_ = true;
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    auto deck = flashcardDeckViewModel_;
    std::shared_ptr<FlashcardEditCardViewModel> editor;
    if (deck && card) {
        deck->makeEditCards(card->card.uuid, std::nullopt);
        const auto editors = deck->_editCards.value();
        const auto it = std::find_if(
            editors.begin(), editors.end(), [&](const auto& e) { return e->uuid == card->card.uuid; });
        editor = deck->editCardViewModel(it == editors.end() ? -1 : static_cast<int>(it - editors.begin()));
    } else if (deck) {
        editor = deck->addBlankEditCard();
        editor->delegate = this;
    }
    if (editor) {
        editor->frontInput.accept(front);
        editor->backInput.accept(back);
        editor->isEdited = true;
        editor->save();
    }
    addingNewCard_ = false;
}

bool FlashcardsCoordinator::cancelCardEditing()
{
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    if (!addingNewCard_)
        return false;
    addingNewCard_ = false;
    platform::mainAsync([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->reloadCardStack();
    });
    return true;
}

void FlashcardsCoordinator::deleteCard(const std::shared_ptr<FlashcardCardViewModel>& card)
{
    const bool yes = askQuestion(platform::localized(QStringLiteral("Delete card")),
        platform::localized(QStringLiteral("Are you sure you want to delete this card?")), false,
        platform::localized(QStringLiteral("Delete")),
        platform::localized(QStringLiteral("Yes, delete this card")),
        platform::localized(QStringLiteral("Cancel")),
        platform::localized(QStringLiteral("Cancel and do not delete card")));
    if (!yes)
        return;
    cardsEdited_ = true;
    if (!card) {
        cancelCardEditing();
        return;
    }
    if (flashcardDeckViewModel_)
        flashcardDeckViewModel_->removeCard(card->card.uuid);
}

void FlashcardsCoordinator::showConfidenceFilterMenu(QWidget* button)
{
    if (!menu_) {
        menu_ = new QMenu();
        menu_->setObjectName(QStringLiteral("confidenceChooser"));
        menu_->setTitle(platform::localized(QStringLiteral("VIEW BY CONFIDENCE")));
    }
    menu_->clear();
    auto* header = menu_->addAction(platform::localized(QStringLiteral("VIEW BY CONFIDENCE")));
    header->setEnabled(false);
    auto add = [&](int choice, const QString& title, const QString& image) {
        auto* action
            = menu_->addAction(QIcon(QPixmap::fromImage(platform::AssetCatalog::image(image))), title);
        action->setCheckable(true);
        action->setChecked(filteringBy_ == choice);
        action->setToolTip(platform::localizedFormat(
            filteringBy_ == choice ? QStringLiteral("%@, selected") : QStringLiteral("%@, not selected"),
            title));
        std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
        connect(action, &QAction::triggered, this, [weak, choice] {
            if (auto self = weak.lock())
                self->chooseFilter(choice);
        });
    };
    add(1, platform::localized(QStringLiteral("All")), QStringLiteral("face_tab_all"));
    add(2, platform::localized(QStringLiteral("Weak cards")), QStringLiteral("face_tab_red"));
    if (button)
        menu_->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void FlashcardsCoordinator::chooseFilter(int choice)
{
    if (choice != 1 && choice != 2)
        return;
    filteringBy_ = choice;
    if (flashcardDeckViewModel_)
        flashcardDeckViewModel_->filter(
            choice == 2 ? ViewByConfidenceOptions::iDontKnowIt : ViewByConfidenceOptions::all);
    const QString text = platform::localized(
        choice == 2 ? QStringLiteral("Showing weak cards") : QStringLiteral("Showing all cards"));
    platform::mainAfter(0.5, [text] { platform::Accessibility::announce(text); });
    if (menu_)
        menu_->close();
}

} // namespace flashcards
