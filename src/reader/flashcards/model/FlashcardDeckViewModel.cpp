/*
 * Holds one deck's cards, their confidence filter and their editors, and sends card changes to the
 * service. loadCards fetches the deck, and cardsLoaded rebuilds the card models and applies the
 * filter again. Saves and removals, including those started by an editor's callbacks, pass through
 * the cardWrites queue; handle then patches both card lists without a reload, and a failure sends
 * a text to _errors instead. _cards is the full list and _filteredCards the shown part, and both
 * point to the same models.
 */
#include "reader/flashcards/model/FlashcardDeckViewModel.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "reader/flashcards/model/FlashcardCardReviewViewModel.h"

#include <algorithm>

namespace flashcards {

// Prefers the message carried by a ReactiveTessalyError; other errors give their what() text, read
// as UTF-8.
QString errorText(const rx::Error& error)
{
    if (const auto* e = error.as<ReactiveTessalyError>())
        return e->message();
    return QString::fromStdString(error.what());
}

namespace {

using CardList = std::vector<std::shared_ptr<FlashcardCardViewModel>>;

// The two confidence options are exact opposites, so a card falls under one of them and never
// both. A card without marks belongs to iDontKnowIt, and the empty test also guards front().
bool keeps(ViewByConfidenceOptions option, const KRFlashcardCardRecord& card)
{
    switch (option) {
    case ViewByConfidenceOptions::all:
        return true;
    case ViewByConfidenceOptions::iDontKnowIt:
        return card.proficiencies.empty() || card.proficiencies.front().level() != 100;
    case ViewByConfidenceOptions::iKnowIt:
        return !card.proficiencies.empty() && card.proficiencies.front().level() == 100;
    }
    // Reached just for a value outside the enumerators; the card then stays visible.
    return true;
}

} // namespace

std::shared_ptr<FlashcardDeckViewModel> FlashcardDeckViewModel::make(std::shared_ptr<KRFlashcards> flashcards,
    KRFlashcardDeckRecord deck, rx::Observable<LibraryFormFactor> formFactor, std::shared_ptr<KRBook> book,
    platform::NotificationCenter* notificationCenter)
{
    auto model = std::make_shared<FlashcardDeckViewModel>(
        std::move(flashcards), std::move(deck), std::move(formFactor), std::move(book));
    // Has to be set before bind, which reads it to decide whether to observe marks. bind itself
    // needs the finished shared_ptr for weak_from_this.
    model->notificationCenter = notificationCenter;
    model->bind();
    return model;
}

// The queue's worker copies the service pointer and the deck's uuid from the parameters, so
// cardWrites must be initialised before the members that move from them.
FlashcardDeckViewModel::FlashcardDeckViewModel(std::shared_ptr<KRFlashcards> flashcards,
    KRFlashcardDeckRecord deck, rx::Observable<LibraryFormFactor> formFactor, std::shared_ptr<KRBook> book)
    : formFactor(std::move(formFactor))
    , cardWrites(
          [flashcards, deckUuid = deck.uuid](const CardWrite& write) -> rx::Observable<CardWriteResult> {
              if (!flashcards)
                  return rx::empty<CardWriteResult>();
              // Kind and uuid are settled when the write starts, not when it is queued. Two quick
              // saves of a new card both enter as add with an empty uuid; once handle has put the
              // first result's uuid into the editor, the second runs as an update of that card. If
              // the editor is gone, the write stays an add.
              CardWrite::Kind kind = write.kind;
              QString uuid = write.uuid;
              // A second save of a new card that was stored meanwhile updates it.
              if (kind == CardWrite::Kind::add)
                  if (auto editor = write.editor.lock(); editor && !editor->uuid.isEmpty()) {
                      kind = CardWrite::Kind::update;
                      uuid = editor->uuid;
                  }
              // Each branch reports the kind actually carried out, which can differ from
              // write.kind; handle relies on that.
              switch (kind) {
              case CardWrite::Kind::add:
                  return flashcards->addCard(deckUuid, write.front, write.back)
                      .map([](const KRFlashcardCardRecord& card) {
                          return CardWriteResult { CardWrite::Kind::add, card, {} };
                      });
              case CardWrite::Kind::update:
                  return flashcards->updateCard(uuid, write.front, write.back)
                      .map([](const KRFlashcardCardRecord& card) {
                          return CardWriteResult { CardWrite::Kind::update, card, {} };
                      });
              case CardWrite::Kind::remove:
                  return flashcards->removeCard(uuid).map([](const QString& removed) {
                      return CardWriteResult { CardWrite::Kind::remove, {}, removed };
                  });
              }
              return rx::empty<CardWriteResult>();
          })
    , deck(std::move(deck))
    , flashcards(std::move(flashcards))
    , book(std::move(book))
{
}

void FlashcardDeckViewModel::bind()
{
    std::weak_ptr<FlashcardDeckViewModel> weak = weak_from_this();
    auto ff = _ff;
    disposeBag.add(formFactor.subscribe([ff](LibraryFormFactor value) { ff.accept(value); }));
    disposeBag.add(
        cardWrites.elements().subscribe([weak](const std::pair<CardWrite, CardWriteResult>& answer) {
            if (auto self = weak.lock())
                self->handle(answer.first, answer.second);
        }));
    // A failed write never reaches handle, so the lists still show the stored state and nothing
    // has to be undone. Add and update share one text, since the user sees both as saving.
    disposeBag.add(cardWrites.errors().subscribe([weak](const std::pair<CardWrite, rx::Error>& failure) {
        auto self = weak.lock();
        if (!self)
            return;
        const QString text = errorText(failure.second);
        switch (failure.first.kind) {
        case CardWrite::Kind::remove:
            LOG_ERROR("error removing card: {}", text.toStdString());
            self->_errors.accept(
                platform::localized(QStringLiteral("The card could not be deleted. %1")).arg(text));
            break;
        case CardWrite::Kind::add:
        case CardWrite::Kind::update:
            LOG_ERROR("error saving card: {}", text.toStdString());
            self->_errors.accept(
                platform::localized(QStringLiteral("The card could not be saved. %1")).arg(text));
            break;
        }
    }));
    _lastSynced.accept(currentTimeText());
    // Taken from the record passed in, so the value is usable before the first load; cardsLoaded
    // sets it again.
    _hasBeenReviewed.accept(!deck.latestProficiencies.empty());
    if (notificationCenter) {
        const auto id = notificationCenter->addObserver(
            ProficiencyAddedNotification, [weak](const platform::Notification& notification) {
                auto self = weak.lock();
                const auto* review
                    = std::any_cast<std::shared_ptr<FlashcardCardReviewViewModel>>(&notification.object);
                if (!self || !review || !*review)
                    return;
                // Shows the new mark at once on the card's model; the reload below then brings the
                // marks kept in the records up to date. Marks from other decks match no uuid here
                // and cause no load.
                self->updateProficiency(**review);
                if ((*review)->card.deckUuid == self->deck.uuid)
                    self->loadCards();
            });
        proficiencyObservation_ = platform::NotificationObservation(*notificationCenter, id);
    }
    disposeBag.add(didBecomeActive().subscribe([weak](rx::Unit) {
        if (auto self = weak.lock())
            self->loadCards();
    }));
}

void FlashcardDeckViewModel::addCard(const KRFlashcardContentRecord& front,
    const KRFlashcardContentRecord& back, const std::shared_ptr<FlashcardEditCardViewModel>& editor)
{
    // The uuid stays empty because the service assigns it. The editor goes along so that handle
    // can give it the new uuid, and it is held weakly, so a waiting write does not keep a closed
    // editor alive.
    cardWrites.execute(CardWrite { CardWrite::Kind::add, editor, {}, front, back });
}

void FlashcardDeckViewModel::updateCard(
    const QString& uuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    cardWrites.execute(CardWrite { CardWrite::Kind::update, {}, uuid, front, back });
}

void FlashcardDeckViewModel::removeCard(const QString& uuid)
{
    cardWrites.execute(CardWrite { CardWrite::Kind::remove, {}, uuid, {}, {} });
}

void FlashcardDeckViewModel::handle(const CardWrite& write, const CardWriteResult& result)
{
    // Works on copies that are published below. Before the first load there is no list, which
    // counts as empty here.
    auto cards = _cards.value().value_or(CardList {});
    auto filtered = _filteredCards.value();
    // Uses the result's kind: an add that ran as an update must replace its card, and going by
    // write.kind would insert it a second time.
    switch (result.kind) {
    case CardWrite::Kind::add: {
        auto model = std::make_shared<FlashcardCardViewModel>(flashcards, result.card, book);
        const auto isbn = deck.metadata.find(QStringLiteral("isbn"));
        if (isbn != deck.metadata.end())
            logEvent(
                shell::AnalyticsEvent::flashcards_card_create, { { QStringLiteral("qzid"), isbn->second } });
        cards.insert(cards.begin(), model);
        // Goes in without asking the filter, so a card just saved is visible under every option
        // until the filter is next applied.
        filtered.insert(filtered.begin(), model);
        _cards.accept(cards);
        _filteredCards.accept(filtered);
        // From here on the editor stands for a stored card, and a further save of it becomes an
        // update.
        if (auto editor = write.editor.lock())
            editor->uuid = result.card.uuid;
        break;
    }
    case CardWrite::Kind::update: {
        auto model = std::make_shared<FlashcardCardViewModel>(flashcards, result.card, book);
        // Puts the new model in the old one's place, so the order stays. It returns false when the
        // card is not in the list, as when the filter hides it, and that list is then not
        // published.
        auto replace = [&](CardList& list) {
            const auto it = std::find_if(
                list.begin(), list.end(), [&](const auto& c) { return c->card.uuid == result.card.uuid; });
            if (it == list.end())
                return false;
            *it = model;
            return true;
        };
        // Filled before the model enters the lists, so observers do not meet it without its front
        // and back.
        model->_frontDisplay.accept(result.card.front);
        model->_backDisplay.accept(result.card.back);
        if (replace(cards))
            _cards.accept(cards);
        if (replace(filtered))
            _filteredCards.accept(filtered);
        break;
    }
    case CardWrite::Kind::remove: {
        auto drop = [&](CardList& list) {
            // remove_if moves the kept cards forward and erase cuts off the rest; a uuid that is
            // not in the list changes nothing.
            list.erase(std::remove_if(list.begin(), list.end(),
                           [&](const auto& c) { return c->card.uuid == result.removedUuid; }),
                list.end());
        };
        drop(cards);
        drop(filtered);
        _cards.accept(cards);
        _filteredCards.accept(filtered);
        break;
    }
    }
}

void FlashcardDeckViewModel::updateProficiency(const FlashcardCardReviewViewModel& review)
{
    const auto proficiency = review.currentProficiency();
    // Looking through the shown cards also updates _cards, as the models are shared. A card hidden
    // by the filter is not touched here.
    for (const auto& card : _filteredCards.value())
        if (card->card.uuid == review.card.uuid)
            card->_currentProficiency.accept(proficiency);
}

void FlashcardDeckViewModel::loadCards()
{
    if (!flashcards)
        return;
    // One more load follows the running one, however many calls arrive meanwhile. The running
    // answer may have been put together before the change that caused the call.
    if (_isLoading.value()) {
        reloadWanted_ = true;
        return;
    }
    const auto request = ++loadRequest_;
    _isLoading.accept(true);
    std::weak_ptr<FlashcardDeckViewModel> weak = weak_from_this();
    flashcards->getDeckAsync(deck.uuid,
        std::make_shared<KRTaskCallbackForFlashcardDeck>(
            [weak, request](const TessalyTaskStatusWithResult<KRFlashcardDeckRecord>& status) {
                auto self = weak.lock();
                if (!self || request != self->loadRequest_)
                    return;
                switch (status.kind) {
                case KRTaskStatusKind::success:
                    self->cardsLoaded(status.value);
                    self->_loadFailed.accept(false);
                    break;
                case KRTaskStatusKind::error:
                    // What is shown stays; only the log tells.
                    LOG_ERROR("domain: {}, code: {}, message: {}",
                        debugDescription(status.domain).toStdString(), status.code,
                        status.message.toStdString());
                    // With cards already on screen a failed load raises no flag, so they stay in
                    // view. A cancelled load leaves the flag unchanged.
                    if (!self->_cards.value())
                        self->_loadFailed.accept(true);
                    break;
                case KRTaskStatusKind::cancel:
                    break;
                }
                // Cleared before the follow-up call, which would otherwise take this finished
                // request for a running one and just set reloadWanted_ again.
                self->_isLoading.accept(false);
                if (std::exchange(self->reloadWanted_, false))
                    self->loadCards();
            }));
}

void FlashcardDeckViewModel::cardsLoaded(const KRFlashcardDeckRecord& record)
{
    // Replaces the whole record, including the marks that count reads.
    deck = record;
    _cardRecords.accept(record.cards);
    CardList cards;
    cards.reserve(record.cards.size());
    for (const auto& card : record.cards)
        cards.push_back(std::make_shared<FlashcardCardViewModel>(flashcards, card, book));
    _cards.accept(cards);
    // Runs after _cards is set, because the filter reads it, and passes the current option so that
    // a reload keeps the user's choice.
    filter(_filterByConfidence.value());
    _hasBeenReviewed.accept(!record.latestProficiencies.empty());
    _lastSynced.accept(currentTimeText());
}

std::int32_t FlashcardDeckViewModel::count(ProficiencyType proficiency) const
{
    // Compares each mark's level with the enumerator's number: levels 100, 0 and 100 give 2 for
    // the enumerator whose value is 100.
    return static_cast<std::int32_t>(
        std::count_if(deck.latestProficiencies.begin(), deck.latestProficiencies.end(),
            [&](const auto& mark) { return mark.level() == static_cast<int>(proficiency); }));
}

void FlashcardDeckViewModel::filter(ViewByConfidenceOptions option)
{
    _filterByConfidence.accept(option);
    applyFilter();
}

void FlashcardDeckViewModel::applyFilter()
{
    // Judges by the marks in the card records, not by _currentProficiency, so a card marked a
    // moment ago changes groups after the reload and not before. Kept cards stay in deck order.
    const auto option = _filterByConfidence.value();
    CardList kept;
    for (const auto& card : _cards.value().value_or(CardList {}))
        if (keeps(option, card->card))
            kept.push_back(card);
    _filteredCards.accept(kept);
}

std::shared_ptr<FlashcardEditCardViewModel> FlashcardDeckViewModel::editCardViewModel(int index) const
{
    const auto editors = _editCards.value();
    // An index outside the list gives null, so callers must check the result.
    if (index < 0 || index >= static_cast<int>(editors.size()))
        return nullptr;
    return editors[static_cast<std::size_t>(index)];
}

std::shared_ptr<FlashcardEditCardViewModel> FlashcardDeckViewModel::makeEditor(
    const QString& uuid, const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
{
    // The editors are owned by this model through _editCards, so strong pointers in their
    // callbacks would form a cycle.
    std::weak_ptr<FlashcardDeckViewModel> weak = weak_from_this();
    return FlashcardEditCardViewModel::make(
        flashcards, uuid, front, back,
        [weak](const std::shared_ptr<FlashcardEditCardViewModel>& editor, const KRFlashcardContentRecord& f,
            const KRFlashcardContentRecord& b) {
            if (auto self = weak.lock())
                self->addCard(f, b, editor);
        },
        [weak](
            const QString& cardUuid, const KRFlashcardContentRecord& f, const KRFlashcardContentRecord& b) {
            if (auto self = weak.lock())
                self->updateCard(cardUuid, f, b);
        },
        book, editCardViewModelDelegate);
}

void FlashcardDeckViewModel::makeEditCards(
    const QString& cardUuid, const std::optional<NewFlashcardImageViewModel>& image)
{
    std::vector<std::shared_ptr<FlashcardEditCardViewModel>> editors;
    for (const auto& card : _cards.value().value_or(CardList {}))
        editors.push_back(makeEditor(card->card.uuid, card->card.front, card->card.back));
    // Published before a new editor is added, because the add methods read this list and insert at
    // its front. Editors from an earlier call are replaced.
    _editCards.accept(editors);
    // An image takes precedence over the uuid. With three cards and no image, an empty uuid gives
    // four editors with the blank one at index 0, while a given uuid leaves the three and is not
    // looked up here.
    if (image)
        addEditCard(*image);
    else if (cardUuid.isEmpty())
        addBlankEditCard();
}

std::shared_ptr<FlashcardEditCardViewModel> FlashcardDeckViewModel::addEditCard(
    const NewFlashcardImageViewModel& image)
{
    std::map<std::int32_t, QString> metadata { { 0, image.altText } };
    // One caption part is enough to write both keys, so title and body occur together: a title
    // without a body stores an empty text under 2. With neither, key 0 alone is present.
    if (!image.captionTitle.isEmpty() || !image.captionBody.isEmpty()) {
        metadata[1] = image.captionTitle;
        metadata[2] = image.captionBody;
    }
    // The empty uuid marks a card not stored yet.
    auto editor = makeEditor(
        QString(), KRFlashcardContentRecord(1, image.path, metadata), KRFlashcardContentRecord());
    auto editors = _editCards.value();
    // The insertion moves the other editors up by one: the editor found at index 2 before is at 3
    // afterwards, so indices taken earlier no longer fit.
    editors.insert(editors.begin(), editor);
    _editCards.accept(editors);
    return editor;
}

std::shared_ptr<FlashcardEditCardViewModel> FlashcardDeckViewModel::addBlankEditCard()
{
    auto editor = makeEditor(QString(), KRFlashcardContentRecord(), KRFlashcardContentRecord());
    auto editors = _editCards.value();
    editors.insert(editors.begin(), editor);
    _editCards.accept(editors);
    return editor;
}

} // namespace flashcards
