/*
 * Drives the flashcards panel of a book: a page that lists the decks and a page pushed over it for
 * the cards of one deck. View models publish their state through observables; updateDecks and
 * updateCards turn it into item lists for two scrolling stacks, which call back through the data
 * source methods to build, refresh and compare item views. A plain integer item stands for a deck
 * or card that is still being typed in. Text or an image that is to become a card waits in the
 * pending fields until a deck is there to take it. Objects come from make(), since the bindings
 * need weak_from_this().
 */
#include "reader/flashcards/FlashcardsCoordinator.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/Storyboards.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <iostream>

#include <algorithm>

namespace flashcards {

namespace {

// The singular has its own text, so 1 gives "1 card", while 0 and 2 both take the plural form.
QString cardsText(int count)
{
    return count == 1 ? platform::localized(QStringLiteral("1 card"))
                      : platform::localizedFormat(QStringLiteral("%d cards"), QString::number(count));
}

// A vertical stack that shows only the items in sight, reusing their views.
popups::ScrollingStackViewController* makeStackViewController(
    QObject* owner, const QString& accessibilityLabel, const QString& accessibilityHelp)
{
    auto* controller = new popups::ScrollingStackViewController(owner);
    controller->setIdentifier(QStringLiteral("ScrollingStackViewController"));
    controller->layoutMode = popups::KRStack::LayoutMode::vertical;
    // Asking for the view loads it, before the stack and the scroll view inside it are set up.
    controller->view();
    controller->krStack()->setOnlyItemsInSight(true);
    controller->scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controller->scrollView()->setAccessibleName(accessibilityLabel);
    controller->scrollView()->setAccessibleDescription(accessibilityHelp);
    return controller;
}

using Context = FlashcardsCoordinator::DataSourceContext;

// The pointer form of any_cast answers null for an empty or differently typed context instead of
// throwing, so callers must test the result.
const Context* contextOf(const std::any& context)
{
    return std::any_cast<Context>(&context);
}

// The part of the content in sight, in the content's own coordinates: the scroll offset gives the
// top, the viewport the size. Scrolled down by 300 in a viewport of 280 by 500, the result is (0,
// 300, 280, 500).
QRectF visibleRectOf(popups::ScrollingStackViewController* stack)
{
    const QScrollArea* scroll = stack->scrollView();
    return QRectF(QRect(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size()));
}

// Views come and go as their items scroll into sight; one is configured
// again only for another item (or another way of showing it).
const char* const configuredForKey = "flashcardsConfiguredFor";

// The marker is a list of the item's address and a variant number. A view that was never marked
// has no valid property and so counts as not configured. The address is only compared, never
// followed.
bool configuredFor(QObject* viewController, const void* key, int variant)
{
    const QVariant v = viewController->property(configuredForKey);
    return v.isValid() && v.toList().value(0).value<quintptr>() == quintptr(key)
        && v.toList().value(1).toInt() == variant;
}

// Kept as a dynamic property on the view controller itself, so the marker needs no table here and
// disappears with the view.
void markConfigured(QObject* viewController, const void* key, int variant)
{
    viewController->setProperty(
        configuredForKey, QVariantList { QVariant::fromValue(quintptr(key)), QVariant(variant) });
}

// The item callbacks outlive a stack being torn down: they hold it weakly.
std::weak_ptr<popups::KRStack> weakStack(popups::KRStackProtocol* stack)
{
    // A stack of another class gives an empty weak pointer; lock() then fails and the callbacks do
    // nothing.
    auto* krStack = dynamic_cast<popups::KRStack*>(stack);
    return krStack ? krStack->weak_from_this() : std::weak_ptr<popups::KRStack>();
}

} // namespace

// Creation takes two steps because weak_from_this() only works once a shared_ptr owns the object,
// which is not yet so inside the constructor.
std::shared_ptr<FlashcardsCoordinator> FlashcardsCoordinator::make(
    std::shared_ptr<KRFlashcards> flashcards, std::shared_ptr<KRBook> book, QString bookIdentifier)
{
    auto c = std::make_shared<FlashcardsCoordinator>(
        std::move(flashcards), std::move(book), std::move(bookIdentifier));
    // The panel comes first: without flashcards bindDeckList shows the failure page at once, and a
    // subscription may deliver a value while it is being made. Both write to the panes and headers
    // built here.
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
    // The popup goes before the controllers below, since it may be showing the picker or the menu.
    if (auto popup = std::move(currentPopup_)) {
        popup->close();
        // It may still be on the stack of a modal run.
        popup.release()->deleteLater();
    }
    // The picker and the menu are created without a parent, so nothing else here would delete
    // them. The pages and stacks were given the panel as their parent and need no line of their
    // own.
    delete pickerVC_.data();
    delete menuVC_.data();
    delete panelViewController_.data();
}

panels::PanelViewController2* FlashcardsCoordinator::panelViewController()
{
    return panelViewController_;
}

// Builds both pages at the start, though only the deck list becomes the root. The card page stays
// unpushed until updateCards has a loaded deck to show.
void FlashcardsCoordinator::setUpDecksPanel()
{
    panelViewController_ = new panels::PanelViewController2();
    panelViewController_->setIdentifier(QStringLiteral("FlashcardsPanel"));
    panelViewController_->view();
    // The handlers hold the coordinator weakly. It owns the subscriptions and the panel, so a
    // strong reference in them would form a cycle and keep it alive for good.
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    // The first value is dropped, so the handler runs from the second one on. Going back to the
    // deck list forgets the open deck, which stops updateDecks from following it.
    disposeBag_.add(panelViewController_->panelPopped().skip(1).subscribe([weak](int) {
        auto self = weak.lock();
        if (!self)
            return;
        // Reading and clearing the flag in one step gives a single reload for any number of saved
        // or deleted cards, so the counts on the tiles catch up once the user is back at the list.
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
    // The loading state stays until updateDecks or showNoDecks ends it.
    topPanelPaneViewController_->showLoading(true);
    topPanelPaneViewController_->setHeader(topHeaderViewController_);
    topPanelPaneViewController_->setFooter(nullptr);
    panelViewController_->setRoot(topPanelPaneViewController_);
    contentsStackViewController_ = makeStackViewController(panelViewController_,
        platform::localized(QStringLiteral("flashcards_title")),
        platform::localized(QStringLiteral("Flashcard decks scroll area")));
    // Each page has its own null screen, because setup() writes the text for the page it stands
    // on.
    nullScreenViewController_ = new FlashcardsNullScreenViewController(panelViewController_);
    cardsNullScreenViewController_ = new FlashcardsNullScreenViewController(panelViewController_);

    headerForFlashcardsViewController_ = new HeaderForFlashcardsViewController(panelViewController_);
    cardPanelPaneViewController_ = new panels::PanelPaneViewController(panelViewController_);
    cardPanelPaneViewController_->setIdentifier(QStringLiteral("FlashcardCardsPage"));
    cardPanelPaneViewController_->view();
    cardStackViewController_ = makeStackViewController(panelViewController_,
        platform::localized(QStringLiteral("flashcards_title")),
        platform::localized(QStringLiteral("Flashcards scroll area")));
}

// Connects the deck list's observables to the deck page. Without flashcards deckList_ stays null,
// which is why the methods that use it later test it first.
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
    // The four values arrive together, so the handler never has to piece a state together from
    // separate events. The waiting card request is one of them: it is looked at again when loading
    // turns false, without a subscription of its own.
    disposeBag_.add(rx::combineLatest(deckList_->_decks.asObservable(), deckList_->_isLoading.asObservable(),
        deckList_->_loadFailed.asObservable(), _pendingForLoading.asObservable())
                        .subscribe([weak](const std::tuple<std::optional<DeckList>, bool, bool,
                                       std::optional<PendingForLoading>>& t) {
                            auto self = weak.lock();
                            if (!self)
                                return;
                            const auto& [decks, loading, failed, pending] = t;
                            // The failure page is only for a list that was never loaded. Once
                            // decks are known, a failed reload leaves them in view, and while the
                            // first load runs neither branch applies.
                            if (decks)
                                self->updateDecks(*decks, loading, pending);
                            else if (!loading && failed)
                                self->showNoDecks(true);
                        }));
    disposeBag_.add(deckList_->_lastSynced.asObservable().subscribe([weak](const QString& text) {
        auto self = weak.lock();
        if (!self || text.isEmpty())
            return;
        // The text is stored as well as shown, because the card page's header may not have its
        // view yet; updateCards passes the stored text on when it configures that header.
        self->lastSynced_ = platform::localizedFormat(QStringLiteral("Last synced %@"), text);
        self->topHeaderViewController_->lastSyncedLabel->setText(self->lastSynced_);
        if (self->headerForFlashcardsViewController_->isViewLoaded())
            self->headerForFlashcardsViewController_->lastSyncedLabel->setText(self->lastSynced_);
    }));
    disposeBag_.add(deckList_->_errors.asObservable().subscribe([weak](const QString& message) {
        if (auto self = weak.lock())
            self->showError(message);
    }));
    // Activated last, so that the delegate, the isbn and the subscriptions are in place for
    // whatever the activation sets off.
    deckList_->setActive(true);
}

// Keeps figures_ equal to the latest chapter list, ready for showFigurePicker to hand over. For a
// book without figures no view model is made and figures_ stays as it is.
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

// Places a view of the given height to the right of the panel, its top 125 below the panel's top.
// For a panel at (100, 50) of size 300 by 800 and a height of 400, x is 100 + 300 + 10 = 410 and y
// is 50 + 800 - 400 - 125 = 325; the view then reaches up to 725, the panel to 850.
platform::Point FlashcardsCoordinator::flashcardEditorOrigin(double height) const
{
    QWidget* panel = panelViewController_ && panelViewController_->isViewLoaded()
        ? panelViewController_->view()
        : nullptr;
    // Without a visible panel in a window there is no screen position to start from, so the origin
    // falls back to zero.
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
    // An open popup has to close before the picker is configured again, since the same picker
    // controller may be the one it shows.
    if (auto previous = std::move(currentPopup_)) {
        previous->close();
        // It may still be on the stack of a modal run.
        previous.release()->deleteLater();
    }
    const auto location = readerLocation ? readerLocation() : std::nullopt;
    // One picker serves all later calls; it is made again only if it has been deleted in the
    // meantime.
    if (!pickerVC_)
        pickerVC_ = new FlashcardFigurePickerViewController();
    pickerVC_->configure(appConfig, viewer, figures_, location, card);
    QWidget* pickerView = pickerVC_->view();
    // Measured after configure(), so the origin goes with the height of the view as it will be
    // shown.
    const auto origin = flashcardEditorOrigin(pickerView->height());
    popups::PopupsOptions options;
    options.minSize = platform::Size { 300, 300 };
    options.maxSize = platform::Size { 0, 0 };
    // The frame is 23 higher than the view: a picker 400 high gets a frame of 423.
    options.initialFrame
        = platform::Rect(origin.x, origin.y, pickerView->width(), double(pickerView->height()) + 23);
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::modal, pickerVC_,
        platform::localized(QStringLiteral("Select a Figure")), options);
    // Drawn in the reading mode of the flashcards panel it opens from.
    if (panelViewController_ && panelViewController_->isViewLoaded())
        toolkit::ThemeScope::lend(pickerView, panelViewController_->view());
    // Comes last, since a modal popup may not return from here before it is closed.
    currentPopup_->show();
}

void FlashcardsCoordinator::showError(const QString& message)
{
    presentError(panelViewController_, platform::localized(QStringLiteral("Flashcards")), message);
}

// Receives each new state of the deck list. While loading it only shows that and disables the add
// button; decks_ and the stack keep the former list. Once loaded, the steps run in a fixed order:
// store the list, end a review whose deck is gone, rebuild the stack, then open decks for waiting
// cards.
void FlashcardsCoordinator::updateDecks(
    const DeckList& decks, bool isLoading, const std::optional<PendingForLoading>& pending)
{
    decksAreLoading_ = isLoading;
    topPanelPaneViewController_->showLoading(isLoading);
    topHeaderViewController_->addDeckButton->setEnabled(!isLoading);
    if (isLoading)
        return;
    // A finished load also ends the typing of a new deck. Cleared before reloadDeckStack, so that
    // the rebuilt list has no placeholder.
    addingNewDeck_ = false;
    // Stored before the steps below, which look decks up in decks_ rather than in the argument.
    decks_ = decks;
    // Only the reviewed deck's own removal ends its review.
    if (deckBeingReviewed_ && std::none_of(decks_.begin(), decks_.end(), [&](const auto& d) {
            return d->deck.uuid == deckBeingReviewed_->deck.uuid;
        })) {
        // Cleared before the callback runs, so code reached from closeReview no longer finds a
        // deck under review.
        deckBeingReviewed_.reset();
        if (closeReview)
            closeReview();
    }
    reloadDeckStack();
    if (decksChanged)
        decksChanged();
    if (deckToOpenWithCard_) {
        // Emptied before the deck is opened, so a later update does not open it a second time.
        const auto uuid = *std::exchange(deckToOpenWithCard_, std::nullopt);
        addPendingCard(uuid);
    }
    if (pending && !pending->handled) {
        // A copy: accepting it below replaces the value `pending` refers to.
        auto done = *pending;
        // Accepting the value emits on the stream that leads to this method, so it can run again
        // from inside the call. With `handled` set first, that inner run passes this block by and
        // the card is opened once.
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
        // Decks are matched by uuid, as a reload may bring new view model objects for the same
        // decks. If the open deck is gone, its page is popped.
        const auto it = std::find_if(decks_.begin(), decks_.end(),
            [&](const auto& d) { return d->deck.uuid == openedDeck_->deck.uuid; });
        if (it == decks_.end())
            returnToDeckList(nullptr);
    }
}

// Finds the tile that shows a deck, or null. Callers must expect null even for a listed deck,
// because the stack keeps views only for items in sight. The placeholder is an integer, so its
// cast fails and it is passed over.
FlashcardDeckViewController* FlashcardsCoordinator::tileFor(const QString& deckUuid) const
{
    const auto& stack = contentsStackViewController_ ? contentsStackViewController_->krStack() : nullptr;
    for (std::size_t i = 0; stack && i < stack->itemCount(); ++i) {
        // `deck` points into this copy, which therefore has to live until the uuid has been
        // compared.
        const auto item = stack->itemAt(i);
        const auto* deck = std::any_cast<std::shared_ptr<FlashcardDeckViewModel>>(&item);
        if (deck && *deck && (*deck)->deck.uuid == deckUuid)
            return qobject_cast<FlashcardDeckViewController*>(stack->viewControllerAt(i));
    }
    return nullptr;
}

// Works like tileFor, on the card stack and by the card's uuid.
FlashcardViewController* FlashcardsCoordinator::cardViewFor(const QString& cardUuid) const
{
    const auto& stack = cardStackViewController_ ? cardStackViewController_->krStack() : nullptr;
    for (std::size_t i = 0; stack && i < stack->itemCount(); ++i) {
        const auto item = stack->itemAt(i);
        const auto* card = std::any_cast<std::shared_ptr<FlashcardCardViewModel>>(&item);
        if (card && *card && (*card)->card.uuid == cardUuid)
            return qobject_cast<FlashcardViewController*>(stack->viewControllerAt(i));
    }
    return nullptr;
}

// Only the first item is tested, because reloadDeckStack puts the placeholder at the front and
// nowhere else. The flag is tested too: clearPendingCard clears it a turn before the stack is
// rebuilt, and in between the old placeholder must not count.
FlashcardDeckViewController* FlashcardsCoordinator::newDeckTile() const
{
    const auto& stack = contentsStackViewController_ ? contentsStackViewController_->krStack() : nullptr;
    if (!stack || !addingNewDeck_ || stack->itemCount() == 0)
        return nullptr;
    const auto first = stack->itemAt(0);
    const int* value = std::any_cast<int>(&first);
    return value && *value == nullDeckItem
        ? qobject_cast<FlashcardDeckViewController*>(stack->viewControllerAt(0))
        : nullptr;
}

// Like newDeckTile, but it does not look at addingNewCard_; reloadCardStack tests that flag itself
// before it calls this.
FlashcardViewController* FlashcardsCoordinator::newCardView() const
{
    const auto& stack = cardStackViewController_ ? cardStackViewController_->krStack() : nullptr;
    if (!stack || stack->itemCount() == 0)
        return nullptr;
    const auto first = stack->itemAt(0);
    const int* value = std::any_cast<int>(&first);
    return value && *value == nullCardItem
        ? qobject_cast<FlashcardViewController*>(stack->viewControllerAt(0))
        : nullptr;
}

// Uses the constructor that shares an existing reference count, so the data source pointer is not
// a second, separate owner of the object.
std::shared_ptr<popups::KRStackDataSource> FlashcardsCoordinator::asDataSource()
{
    // Shares the coordinator's life: the stacks hold it weakly.
    return std::shared_ptr<popups::KRStackDataSource>(shared_from_this(), this);
}

// Sets up a tile for a deck, or for the placeholder when the item holds no deck. Serves both fresh
// and refreshed tiles, so it must cope with being called repeatedly for the same item.
void FlashcardsCoordinator::configureDeckItem(
    FlashcardDeckViewController* tile, const std::any& item, popups::KRStackProtocol* stack)
{
    const auto* deckItem = std::any_cast<std::shared_ptr<FlashcardDeckViewModel>>(&item);
    const std::shared_ptr<FlashcardDeckViewModel> deck = deckItem ? *deckItem : nullptr;
    // The tile being typed into keeps its text.
    const void* key = deck ? static_cast<const void*>(deck.get()) : static_cast<const void*>(&nullDeckItem);
    // A deck's tile is left alone while it shows the same view model. The placeholder's key is the
    // same address each time, so it is left alone only while it is being edited; otherwise it is
    // set up again and starts empty.
    if (configuredFor(tile, key, 0) && (deck || tile->isEditing()))
        return;
    markConfigured(tile, key, 0);
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    auto focus = [stack = weakStack(stack), tile = QPointer<FlashcardDeckViewController>(tile)] {
        if (auto owner = stack.lock(); owner && tile)
            owner->scrollToItemLater(tile);
    };
    if (!deck) {
        // The placeholder has nothing to delete or review, so those two callbacks are empty.
        // Saving passes a null deck, which saveDeckTitle takes as a deck to be added.
        tile->setup(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, this, {},
            [weak](const QString& title) {
                if (auto self = weak.lock())
                    self->saveDeckTitle(nullptr, title);
            },
            {},
            [weak](bool) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (!self->addingNewDeck_)
                    self->cards_.clear();
                self->openedDeck_.reset();
            },
            focus);
        return;
    }
    if (deckToFocus_ && *deckToFocus_ == deck->deck.uuid) {
        // Cleared before the timer is set, so refreshing this tile later does not pull the focus
        // back to it.
        deckToFocus_.reset();
        // Once the tile is laid out and shows: its first key view.
        QTimer::singleShot(0, tile, [tile = QPointer<FlashcardDeckViewController>(tile)] {
            if (!tile)
                return;
            QWidget* root = tile->view();
            // The focus chain is a ring through the whole window. The walk therefore stops at the
            // tile's root or at the first widget outside the tile, and leaves the focus alone if
            // nothing in between can take it.
            for (QWidget* w = root->nextInFocusChain(); w && w != root && root->isAncestorOf(w);
                 w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
        });
    }
    const auto& record = deck->deck;
    int incorrect = 0;
    int correct = 0;
    // Only the levels 0 and 100 are counted; any level in between falls to the unanswered cards
    // below. With 10 cards and marks of 0, 0, 100 and 50, incorrect is 2, correct is 1 and
    // unanswered is 10 - 2 - 1 = 7.
    for (const auto& mark : record.latestProficiencies) {
        if (mark.level() == 0)
            ++incorrect;
        else if (mark.level() == 100)
            ++correct;
    }
    // The lower limit matters when there are more marks than cards: 3 cards with 4 marks of 0 or
    // 100 would give -1.
    const int unanswered = std::max(0, record.cardCount - incorrect - correct);
    // These callbacks hold the deck itself but the coordinator weakly, so the tile's buttons still
    // have their deck after decks_ has been replaced by a new load.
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

// Sets up a card view, or the new card's editor when the item holds no card. Like
// configureDeckItem, it is called for fresh and refreshed views alike.
void FlashcardsCoordinator::configureCardItem(
    FlashcardViewController* view, const std::any& item, popups::KRStackProtocol* stack)
{
    const auto* cardItem = std::any_cast<std::shared_ptr<FlashcardCardViewModel>>(&item);
    const std::shared_ptr<FlashcardCardViewModel> card = cardItem ? *cardItem : nullptr;
    // Whether the deck has been reviewed decides if the confidence bar shows. It is part of the
    // marker, so the same card is configured again when that changes.
    const bool reviewed = flashcardDeckViewModel_ && flashcardDeckViewModel_->_hasBeenReviewed.value();
    const void* key = card ? static_cast<const void*>(card.get()) : static_cast<const void*>(&nullCardItem);
    // A card keeps its side, and an editor its text, while it stays in sight.
    if (configuredFor(view, key, reviewed ? 1 : 0) && (card || view->isEditing()))
        return;
    markConfigured(view, key, reviewed ? 1 : 0);
    const QPointer<FlashcardViewController> pointer(view);
    // The stack needs to hear of a new height, since cards grow and shrink as they are opened or
    // edited while itemSize gives one height for all of them.
    auto sizeChanged = [stack = weakStack(stack), pointer] {
        if (auto owner = stack.lock(); owner && pointer)
            owner->itemDidResize(pointer);
    };
    auto focus = [stack = weakStack(stack), pointer] {
        if (auto owner = stack.lock(); owner && pointer)
            owner->scrollToItemLater(pointer);
    };
    if (!card) {
        // The null card makes this the editor for a new one, filled from the pending fields. Those
        // must therefore be set before the stack is rebuilt.
        view->configure(nullptr, this, false, pendingText_, pendingImagePath_, pendingImageLocation_,
            pendingAltText_, book_, sizeChanged, focus);
        return;
    }
    view->configure(card, this, reviewed, std::nullopt, std::nullopt, std::nullopt, std::nullopt, book_,
        sizeChanged, focus);
}

// The type held by the item decides which view is made: a card, a deck, or an integer that equals
// one of the two placeholder constants. Those constants must differ, because the card case is
// tested first and would also take the deck's placeholder.
platform::ViewController* FlashcardsCoordinator::makeItemViewController(
    const std::any& item, const std::any& context, bool, popups::KRStackProtocol* stack)
{
    (void)context;
    const auto* deck = std::any_cast<std::shared_ptr<FlashcardDeckViewModel>>(&item);
    const auto* card = std::any_cast<std::shared_ptr<FlashcardCardViewModel>>(&item);
    const int* value = std::any_cast<int>(&item);
    const bool newCard = value && *value == nullCardItem;
    const bool newDeck = value && *value == nullDeckItem;
    if (card || newCard) {
        // Refuses items that no longer fit the current state: a card when there are no cards and
        // none is being added, or the placeholder when no card is being added. The deck branch
        // below follows the same rule.
        if ((cards_.empty() && !addingNewCard_) || (!card && !addingNewCard_))
            return nullptr;
        auto* view = new FlashcardViewController();
        // Loads the view first, because the configuring that follows works on its widgets.
        view->view();
        configureCardItem(view, item, stack);
        return view;
    }
    if (deck || newDeck) {
        if ((decks_.empty() && !addingNewDeck_) || (!deck && !addingNewDeck_))
            return nullptr;
        auto* tile = new FlashcardDeckViewController();
        tile->view();
        configureDeckItem(tile, item, stack);
        return tile;
    }
    std::cout << "unknown item type in stack" << std::endl;
    return nullptr;
}

// Chooses by the class of the existing view, not by the item. The configure methods then decide
// from their marker whether there is anything to change.
void FlashcardsCoordinator::refreshItemViewController(platform::ViewController* viewController,
    const std::any& item, const std::any&, bool, popups::KRStackProtocol* stack)
{
    if (auto* card = qobject_cast<FlashcardViewController*>(viewController))
        configureCardItem(card, item, stack);
    else if (auto* tile = qobject_cast<FlashcardDeckViewController*>(viewController))
        configureDeckItem(tile, item, stack);
    else
        std::cout << "unknown item type in stack" << std::endl;
}

// Placeholders are compared by value, decks and cards by object identity. Two view models with the
// same uuid are different items here, so views are bound anew when a load brings new objects. A
// placeholder and an object never match, as one of the casts fails.
bool FlashcardsCoordinator::isSameItem(
    const std::any& context, const std::any& newItem, const std::any& oldItem)
{
    const int* a = std::any_cast<int>(&newItem);
    const int* b = std::any_cast<int>(&oldItem);
    if (a && b)
        return *a == *b;
    const Context* kind = contextOf(context);
    if (!kind)
        return false;
    if (*kind == Context::CardsContext) {
        const auto* x = std::any_cast<std::shared_ptr<FlashcardCardViewModel>>(&newItem);
        const auto* y = std::any_cast<std::shared_ptr<FlashcardCardViewModel>>(&oldItem);
        return x && y && *x && *x == *y;
    }
    const auto* x = std::any_cast<std::shared_ptr<FlashcardDeckViewModel>>(&newItem);
    const auto* y = std::any_cast<std::shared_ptr<FlashcardDeckViewModel>>(&oldItem);
    return x && y && *x && *x == *y;
}

namespace {

// Searches the items from `from` on for the same object. The loop goes on after a match, because
// the answer also depends on the rest: for the items A, B and an integer, a search for A gives
// false.
template <typename ViewModel>
bool holdsObject(const std::vector<std::any>& items, std::size_t from, const std::any& item)
{
    const auto* wanted = std::any_cast<std::shared_ptr<ViewModel>>(&item);
    if (!wanted || !*wanted)
        return false;
    bool found = false;
    for (std::size_t i = from; i < items.size(); ++i) {
        const auto* element = std::any_cast<std::shared_ptr<ViewModel>>(&items[i]);
        // One element of another kind spoils the list.
        if (!element || !*element)
            return false;
        found = found || *element == *wanted;
    }
    return found;
}

} // namespace

// Tells whether an item of the old list is also in the new one. A placeholder is only looked for
// at the front, the one position the reload methods give it.
bool FlashcardsCoordinator::containsItem(
    const std::any& oldItem, const std::vector<std::any>& items, const std::any& context)
{
    const int* value = std::any_cast<int>(&oldItem);
    const int* first = items.empty() ? nullptr : std::any_cast<int>(&items.front());
    if (value && first && *value == *first)
        return true;
    const Context* kind = contextOf(context);
    if (!kind)
        return false;
    // Steps over the placeholder at the front; holdsObject would otherwise turn the whole list
    // down for holding an integer.
    const std::size_t from = first ? 1 : 0;
    return *kind == Context::CardsContext ? holdsObject<FlashcardCardViewModel>(items, from, oldItem)
                                          : holdsObject<FlashcardDeckViewModel>(items, from, oldItem);
}

// Gives one height for all items of a kind, without looking at the item. An unknown context gets a
// height of 10, so the stack still has a size to work with.
QSizeF FlashcardsCoordinator::itemSize(const std::any&, const std::any& context)
{
    const Context* kind = contextOf(context);
    if (!kind) {
        std::cout << "invalid context" << std::endl;
        return QSizeF(0, 10);
    }
    return QSizeF(0, *kind == Context::DecksContext ? deckItemHeight : cardItemHeight);
}

// Rebuilds the deck list from decks_ and addingNewDeck_. Callers change those two first and then
// call this.
void FlashcardsCoordinator::reloadDeckStack()
{
    if (decks_.empty() && !addingNewDeck_) {
        showNoDecks(false);
        return;
    }
    std::vector<std::any> items;
    // The placeholder has to be the first item: newDeckTile and containsItem look for it only
    // there.
    if (addingNewDeck_)
        items.emplace_back(nullDeckItem);
    for (const auto& deck : decks_)
        items.emplace_back(deck);
    // The stack goes into the page before its visible part is read, as the viewport's size depends
    // on where it is shown.
    topPanelPaneViewController_->setContent(contentsStackViewController_);
    contentsStackViewController_->krStack()->setItems(
        items, Context::DecksContext, asDataSource(), visibleRectOf(contentsStackViewController_));
    // The new items may change how far the view can scroll, so the visible part is worked out once
    // more after they are in.
    contentsStackViewController_->updateVisibleRect();
}

// Serves two cases: a list that could not be loaded, and one that is loaded but empty. Only the
// second leaves the add button enabled. Loading ends in both, so createFlashcard then acts at once
// instead of storing its request.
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
    // There is only one placeholder, so asking again while a new deck is being typed changes
    // nothing.
    if (addingNewDeck_)
        return;
    addingNewDeck_ = true;
    reloadDeckStack();
    platform::Accessibility::announce(platform::localized(QStringLiteral("New deck added")));
}

// A null deck means the title was typed into the placeholder. A title then adds a deck, while an
// empty one gives up the new deck together with the card that was waiting for it. For an existing
// deck a title renames it and an empty one changes nothing.
void FlashcardsCoordinator::saveDeckTitle(
    const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& title)
{
    const bool wasAdding = addingNewDeck_;
    addingNewDeck_ = false;
    if (!title.isEmpty() && deckList_) {
        if (!deck && wasAdding) {
            // Noted now, while the editor still exists. If the focus was in the deck list,
            // deckAdded passes it on to the tile of the new deck.
            const QWidget* focused = QApplication::focusWidget();
            const QWidget* panel
                = contentsStackViewController_ ? contentsStackViewController_->view() : nullptr;
            editorHadFocus_ = focused && panel && panel->isAncestorOf(focused);
            deckList_->addDeck(title);
            return;
        }
        if (deck) {
            deckList_->renameDeck(deck->deck.uuid, title);
            std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
            // The list is loaded again one second after the rename, and the tiles then show the
            // title that this load brings.
            platform::mainAfter(1.0, [weak] {
                if (auto self = weak.lock(); self && self->deckList_)
                    self->deckList_->loadDecks();
            });
            return;
        }
    }
    if (!deck) {
        // clearPendingCard rebuilds the stack only if addingNewDeck_ is still set. It was cleared
        // above, so the rebuild has to be asked for here.
        clearPendingCard();
        reloadDeckStack();
    }
}

// Only notes the uuid, because the tile exists after the reload and not before. updateDecks then
// uses deckToOpenWithCard_, and configureDeckItem uses deckToFocus_. A waiting card takes
// precedence, as its editor is to open instead of the tile getting the focus.
void FlashcardsCoordinator::deckAdded(const KRFlashcardDeckRecord& deck)
{
    // A deck made for a pending card opens with the card in its editor.
    if (pendingText_ || pendingImagePath_)
        deckToOpenWithCard_ = deck.uuid;
    else if (std::exchange(editorHadFocus_, false))
        deckToFocus_ = deck.uuid;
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
    // Looked up by uuid after the question has been answered, since the list may have changed
    // while it was open. The view model's deleteDeck takes an index, and a deck that is no longer
    // listed is skipped.
    const auto it = std::find_if(
        decks_.begin(), decks_.end(), [&](const auto& d) { return d->deck.uuid == deck->deck.uuid; });
    if (it != decks_.end() && deckList_)
        deckList_->deleteDeck(static_cast<int>(it - decks_.begin()));
}

// Forgets the waiting card and ends the typing of a new deck, if one was in progress.
void FlashcardsCoordinator::clearPendingCard()
{
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    if (addingNewDeck_) {
        addingNewDeck_ = false;
        // The rebuild waits for a later turn and checks the flag again. createFlashcard calls this
        // and then addPendingCard, which may start another new deck at once; startNewDeck has then
        // rebuilt the stack itself, and this rebuild is left out.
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
    // Remembered before the review opens, so that updateDecks can close the review if this deck
    // disappears from the list.
    deckBeingReviewed_ = deck;
    if (openReview)
        openReview(deck);
}

// Pops pages until none is left to pop, unless the wanted deck is already the open one. With deck
// A open, passing A leaves the page alone, while passing null or deck B goes back to the list.
// Null with no open deck does nothing.
void FlashcardsCoordinator::returnToDeckList(const std::shared_ptr<FlashcardDeckViewModel>& unlessOpen)
{
    const bool same = (!unlessOpen && !openedDeck_)
        || (unlessOpen && openedDeck_ && unlessOpen->deck.uuid == openedDeck_->deck.uuid);
    if (!same)
        while (panelViewController_->pop(false)) { }
}

// Opens the deck with a new card's editor, which takes its content from the pending fields, so
// these must be set first. Without a uuid, or with one no longer listed, a new deck is started;
// deckAdded later leads the card into it.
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
    // The uuid is kept and not the object, since the list being loaded may hold another view model
    // for the same deck.
    const auto uuid = deck ? std::optional(deck->deck.uuid) : std::nullopt;
    if (decksAreLoading_) {
        // While the decks load, the request is only stored; updateDecks carries it out with the
        // same steps once loading ends. There is room for one request, so a newer one replaces one
        // still waiting.
        _pendingForLoading.accept(
            PendingForLoading { text, std::nullopt, std::nullopt, std::nullopt, uuid, false });
        return;
    }
    // The order counts: clearPendingCard empties the very fields that are filled next, and
    // addPendingCard needs them filled.
    returnToDeckList(deck);
    clearPendingCard();
    pendingText_ = text;
    addPendingCard(uuid);
}

void FlashcardsCoordinator::createFlashcard(const std::shared_ptr<FlashcardDeckViewModel>& deck,
    const KRBookLocation& imageLocation, const QString& imagePath, const QString& altText)
{
    // Takes the same route as the text version. Clearing first leaves pendingText_ empty, so a
    // text from an earlier request cannot end up on the image card.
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
    // Set before the cards are shown, since reloadCardStack adds the placeholder and opens its
    // editor according to this flag.
    addingNewCard_ = addingCard;
    {
        const QWidget* focused = QApplication::focusWidget();
        const QWidget* panel = panelViewController_ && panelViewController_->isViewLoaded()
            ? panelViewController_->view()
            : nullptr;
        // The focus follows into the card page only if it was in the panel to begin with, so
        // opening a deck does not take it from another part of the window. With a new card the
        // editor is opened instead.
        focusIntoDeck_ = !addingCard && focused && panel && panel->isAncestorOf(focused);
        // Kept for comparison: focusFirstCard gives way if the focus has moved elsewhere in the
        // panel since this moment.
        focusAtOpen_ = const_cast<QWidget*>(focused);
    }
    // A deck opened from the list shows its first cards, wherever the card
    // page was left the last time.
    if (cardStackViewController_ && panelViewController_
        && panelViewController_->visiblePage() != cardPanelPaneViewController_)
        cardStackViewController_->scrollView()->verticalScrollBar()->setValue(0);
    // True when the deck's page is still open, for instance when a card is created for the deck
    // being looked at. Its bound view model is kept and the page refreshed from the current
    // values, without loading again.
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
    // Replacing the bag ends the subscriptions to the former deck, so a late answer from it cannot
    // fill the new deck's page.
    deckDisposeBag_ = rx::DisposeBag();
    flashcardDeckViewModel_ = deck;
    cardsAreLoading_ = true;
    if (!deck)
        return;
    deck->editCardViewModelDelegate = this;
    deck->filter(ViewByConfidenceOptions::all);
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    // The first pair is what the deck holds at the moment of subscribing, before the load started
    // at the end of this method. Skipping it keeps the old state off the page.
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

// Receives each state of the open deck's cards, and is also called by openDeck for a deck that is
// already bound. Header and content are set on each call; the count, the buttons and the pushing
// of the page wait until loading has ended.
void FlashcardsCoordinator::updateCards(
    const std::vector<std::shared_ptr<FlashcardCardViewModel>>& cards, bool isLoading)
{
    std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
    auto* header = headerForFlashcardsViewController_.data();
    // Configured on each call, so that title and sync text are current. The dots stand for the
    // count until the number is set below.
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
    // Stored first, because reloadCardStack builds its items from cards_.
    cards_ = cards;
    // An empty list that is still loading matches neither branch. The page then keeps its content,
    // and the message for an empty deck does not appear before the answer is known.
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
    // Only the unfiltered list tells how many cards the deck has. showNoCards uses this total to
    // tell an empty deck from a filter that hides all its cards.
    if (filteringBy_ == 1)
        totalCardCount_ = static_cast<int>(cards.size());
    header->countLabel->setText(cardsText(static_cast<int>(cards.size())));
    header->countLabel->setToolTip(header->countLabel->text());
    header->playDeckButton->setEnabled(!cards.empty());
    // Pushed only if it is not already showing, since this method runs again for each change to
    // the open deck.
    if (panelViewController_->visiblePage() != cardPanelPaneViewController_)
        panelViewController_->push(cardPanelPaneViewController_, true);
    // Saving takes away the editor that held the focus, so it moves to the add button, ready for
    // the next card. The request is used up even if the button is not visible.
    if (std::exchange(focusAfterSave_, false) && header->addCardButton->isVisible())
        header->addCardButton->setFocus(Qt::OtherFocusReason);
    // Left for the next turn of the event loop, after the page has been pushed. The page is the
    // timer's context object, so the call is dropped if the page is deleted first.
    if (std::exchange(focusIntoDeck_, false))
        QTimer::singleShot(0, cardPanelPaneViewController_.data(), [weak] {
            if (auto self = weak.lock())
                self->focusFirstCard(0);
        });
}

void FlashcardsCoordinator::focusFirstCard(int turn)
{
    // The first card's first key view once the stack has laid it out;
    // without cards, "Add card". Focus moved since to another place in the
    // panel stays where it is.
    const QWidget* focused = QApplication::focusWidget();
    const QWidget* panel = panelViewController_ ? panelViewController_->view() : nullptr;
    if (focused && focused != focusAtOpen_ && panel && panel->isAncestorOf(focused))
        return;
    const auto& stack = cardStackViewController_ ? cardStackViewController_->krStack() : nullptr;
    if (stack && stack->itemCount() > 0) {
        auto* item = stack->viewControllerAt(0);
        // The stack lays out its items once the page has slid in.
        const bool sliding = panelViewController_ && panelViewController_->isAnimating();
        // `turn` counts the attempts. Turns 0 to 49 may each wait another 20 ms, so the wait ends
        // after about 50 × 20 ms, one second. At turn 50 the method goes on with whatever view
        // there is.
        if ((sliding || !item || !item->isViewLoaded() || !item->view()->isVisible()) && turn < 50) {
            const std::weak_ptr<FlashcardsCoordinator> weak = weak_from_this();
            QTimer::singleShot(20, cardPanelPaneViewController_.data(), [weak, turn] {
                if (auto self = weak.lock())
                    self->focusFirstCard(turn + 1);
            });
            return;
        }
        if (item && item->isViewLoaded()) {
            // The first of the card's own key views in the window's order.
            QWidget* card = item->view();
            QWidget* start = card->window();
            for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
                if ((card == w || card->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus)
                    && w->isVisible() && w->isEnabled()) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
        }
    }
    // Reached when the stack is empty, when the first card never got its view, or when nothing in
    // that card can take the focus.
    auto* header = headerForFlashcardsViewController_.data();
    if (header && header->addCardButton->isVisible() && header->addCardButton->isEnabled())
        header->addCardButton->setFocus(Qt::OtherFocusReason);
}

// Only shows an empty editor; no card is added to the deck before saveCard. The placeholder
// depends on a flag, so calling this twice still gives one editor. The result is always true.
bool FlashcardsCoordinator::startNewCard()
{
    addingNewCard_ = true;
    reloadCardStack();
    platform::Accessibility::announce(platform::localized(QStringLiteral("New card added")));
    return true;
}

// Rebuilds the card list from cards_ and addingNewCard_, with the placeholder first, as
// newCardView and containsItem expect.
void FlashcardsCoordinator::reloadCardStack()
{
    if (cards_.empty() && !addingNewCard_) {
        showNoCards();
        return;
    }
    std::vector<std::any> items;
    if (addingNewCard_)
        items.emplace_back(nullCardItem);
    for (const auto& card : cards_)
        items.emplace_back(card);
    cardPanelPaneViewController_->setContent(cardStackViewController_);
    auto& stack = cardStackViewController_->krStack();
    // Scrolled to the top before the visible part is read. Only items in sight have views, so
    // further down the page newCardView below might find no editor to start.
    if (addingNewCard_)
        cardStackViewController_->scrollView()->verticalScrollBar()->setValue(0);
    stack->setItems(items, Context::CardsContext, asDataSource(), visibleRectOf(cardStackViewController_));
    cardStackViewController_->updateVisibleRect();
    // An editor that is already open is not started again, so what has been typed into it stays.
    if (auto* editor = addingNewCard_ ? newCardView() : nullptr; editor && !editor->isEditing())
        editor->startEditing();
}

// The hint about filters appears only with the weak cards filter chosen and a known total above
// zero. With 12 cards counted under "All" and none of them weak, the hint shows; in a deck with no
// cards it does not.
void FlashcardsCoordinator::showNoCards()
{
    cardsNullScreenViewController_->setup(platform::localized(QStringLiteral("Nothing here yet!")),
        filteringBy_ == 2 && totalCardCount_ > 0
            ? platform::localized(
                QStringLiteral("Use the button above to create a new flashcard, or check your filters."))
            : platform::localized(QStringLiteral("Use the button above to create a new flashcard.")));
    cardPanelPaneViewController_->setContent(cardsNullScreenViewController_);
}

// Saves both sides through an edit view model: for an existing card the one with its uuid, for a
// null card a blank one added to the deck.
void FlashcardsCoordinator::saveCard(const std::shared_ptr<FlashcardCardViewModel>& card,
    const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    // Read when the card page is popped; the deck list is then loaded again so its counts include
    // this change.
    cardsEdited_ = true;
    focusAfterSave_ = true;
    // The content is now in the saved card. Left in place, it would also fill the next new card's
    // editor.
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
        // The index is -1 if no editor with this uuid was made; the result is tested for null
        // before it is used.
        editor = deck->editCardViewModel(it == editors.end() ? -1 : static_cast<int>(it - editors.begin()));
    } else if (deck) {
        editor = deck->addBlankEditCard();
        editor->delegate = this;
    }
    if (editor) {
        // Both sides and the edited mark are set before save() is called, as it takes no content
        // of its own.
        editor->frontInput.accept(front);
        editor->backInput.accept(back);
        editor->isEdited = true;
        editor->save();
    }
    // Only the flag changes here. The placeholder stays in the stack until the next rebuild, which
    // then leaves it out.
    addingNewCard_ = false;
}

// Answers true only when a new card was given up and its editor is about to go. For an existing
// card it answers false and leaves the stack alone.
bool FlashcardsCoordinator::cancelCardEditing()
{
    pendingText_.reset();
    pendingImageLocation_.reset();
    pendingImagePath_.reset();
    pendingAltText_.reset();
    if (!addingNewCard_)
        return false;
    addingNewCard_ = false;
    // Put off to a later turn because the editor being removed is the caller; a rebuild at this
    // point could take its view away while its own code is still running.
    platform::mainAsync([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->reloadCardStack();
    });
    return true;
}

// A null card is one that was never saved. Deleting it comes down to cancelling its editor, after
// the same question.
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
    // The chooser is made once and then reused. Its scenes are registered before it is
    // instantiated from the storyboard by name.
    if (!menuVC_) {
        popups::registerStoryboardScenes();
        menuVC_ = toolkit::instantiateController<popups::SimpleChooserViewController>(
            platform::Storyboard::named("Reader"));
        menuVC_->setObjectName(QStringLiteral("confidenceChooser"));
    }
    const QColor chosen = appConfig ? appConfig->themeColorA(6) : toolkit::defaultColor6A();
    // Set up on each opening, because the marked choice follows filteringBy_. The chooser holds
    // the coordinator weakly and reports a choice through onSingleClick.
    menuVC_->setup(toolkit::WeakRef<toolkit::MouseClickProtocol>(
                       std::static_pointer_cast<toolkit::MouseClickProtocol>(shared_from_this())),
        platform::localized(QStringLiteral("All")),
        platform::AssetCatalog::image(QStringLiteral("face_tab_all")),
        platform::localized(QStringLiteral("Weak cards")),
        platform::AssetCatalog::image(QStringLiteral("face_tab_red")), filteringBy_, chosen);
    if (auto previous = std::move(currentPopup_)) {
        previous->close();
        // It may still be on the stack of a modal run.
        previous.release()->deleteLater();
    }
    // Null if the widget is not a button; the popup then has no button to tint.
    auto* source = qobject_cast<QAbstractButton*>(button);
    popups::PopupsOptions options;
    options.sourceView = button;
    options.preferredEdge = platform::RectEdge::MinX;
    options.tintButton = source;
    options.tintImage = platform::AssetCatalog::image(QStringLiteral("filter"));
    options.tintColor = appConfig ? appConfig->themeColorB(6) : toolkit::defaultColor6B();
    // The header's grey by day; the icon tint of the ground the button is
    // drawn on otherwise, so the icon still reads once the chooser closes.
    options.untintColor = toolkit::themeColor(
        toolkit::ColorRole::IconTint, toolkit::ThemeScope::themeOf(button), QColor(0x75, 0x75, 0x75));
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, menuVC_,
        platform::localized(QStringLiteral("VIEW BY CONFIDENCE")), options);
    // Drawn in the reading mode of the card page it opens from.
    if (button)
        toolkit::ThemeScope::lend(menuVC_->view(), button);
    currentPopup_->show();
    // The chosen choice takes the keys, so a screen reader reads it and its
    // state as the chooser opens, and Up and Down move from there.
    platform::mainAsync([chooser = QPointer<popups::SimpleChooserViewController>(menuVC_)] {
        if (chooser)
            chooser->focusChosenButton();
    });
}

// Receives the chooser's choice as an integer and ignores a context of any other type. 1 and 2 go
// to chooseFilter, which also closes the menu. Another number is only stored and closes the menu,
// leaving the cards as they are.
void FlashcardsCoordinator::onSingleClick(QWidget*, const toolkit::Context& context)
{
    const auto* choice = std::any_cast<int>(&context);
    if (!choice)
        return;
    if (*choice == 1 || *choice == 2) {
        chooseFilter(*choice);
        return;
    }
    filteringBy_ = *choice;
    // Closed only if it shows this menu, because currentPopup_ may hold the figure picker instead.
    if (currentPopup_ && currentPopup_->viewController() == menuVC_)
        currentPopup_->close();
}

// Applies a choice: 1 shows all cards, 2 only those the filter iDontKnowIt lets through. The
// number is remembered even without a bound deck, so the chooser marks it the next time it opens.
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
    // Spoken half a second later, when the menu has been closed. The text is captured by value, so
    // the announcement does not depend on the coordinator still being there.
    platform::mainAfter(0.5, [text] { platform::Accessibility::announce(text); });
    if (currentPopup_ && currentPopup_->viewController() == menuVC_)
        currentPopup_->close();
}

} // namespace flashcards
