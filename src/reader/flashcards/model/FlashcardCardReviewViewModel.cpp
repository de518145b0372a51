/*
 * Holds one card's marks during a study run and adds new ones through the flashcards store.
 * addProficiency sends the request and returns; its callback later updates _proficiencies and
 * signals success, or signals failure alone. The list is kept newest first, which is what
 * currentProficiency relies on.
 */
#include "reader/flashcards/model/FlashcardCardReviewViewModel.h"

#include "log/Log.h"

namespace flashcards {

namespace {

// Only a side of kind 1 with a book at hand gets a loader; otherwise the result is null, so users
// of the loaders must check.
std::shared_ptr<library::ImageLoadable> loaderFor(
    const KRFlashcardContentRecord& side, const std::shared_ptr<KRBook>& book)
{
    if (side.kind() != 1 || !book)
        return nullptr;
    return std::make_shared<library::BookImageModel>(book, side.value());
}

} // namespace

std::shared_ptr<FlashcardCardReviewViewModel> FlashcardCardReviewViewModel::make(
    std::shared_ptr<KRFlashcards> flashcards, KRFlashcardCardRecord card,
    platform::NotificationCenter& notificationCenter, std::shared_ptr<KRBook> book)
{
    return std::make_shared<FlashcardCardReviewViewModel>(
        std::move(flashcards), std::move(card), notificationCenter, std::move(book));
}

// Members initialise in declaration order, so _proficiencies copies the marks before card is moved
// from. The loaders come later and must read this->card, because the parameter is empty-handed by
// then.
FlashcardCardReviewViewModel::FlashcardCardReviewViewModel(std::shared_ptr<KRFlashcards> flashcards,
    KRFlashcardCardRecord card, platform::NotificationCenter& notificationCenter,
    std::shared_ptr<KRBook> book)
    : _proficiencies(card.proficiencies)
    , qzid(book ? book->getIdentifier() : QString())
    , card(std::move(card))
    , flashcards(std::move(flashcards))
    , notificationCenter(&notificationCenter)
    , frontImageLoader(loaderFor(this->card.front, book))
    , backImageLoader(loaderFor(this->card.back, book))
{
}

// Without a store this returns at once and neither relay fires.
void FlashcardCardReviewViewModel::addProficiency(std::int32_t level)
{
    if (!flashcards)
        return;
    // Built before the request, so the time is that of the call, not of the answer. On success
    // this record enters the list, not the one carried by status.
    const KRFlashcardProficiencyRecord local(
        QString(), card.deckUuid, card.uuid, level, QDateTime::currentDateTime());
    // The pending callback must not keep the view model alive; if it is gone when the answer
    // comes, the answer is ignored. This works only for an object owned by a shared_ptr, as make
    // returns.
    std::weak_ptr<FlashcardCardReviewViewModel> weak = weak_from_this();
    flashcards->addProficiencyAsync(card.uuid, level,
        std::make_shared<KRTaskCallbackForFlashcardProficiency>(
            [weak, local](const TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord>& status) {
                auto self = weak.lock();
                if (!self)
                    return;
                switch (status.kind) {
                case KRTaskStatusKind::success: {
                    LOG_INFO("=== Add Proficiency success");
                    auto list = self->_proficiencies.value();
                    // The newest mark goes first: a list with level 0 that gains 100 becomes 100,
                    // 0, and currentProficiency then reads 100. The list is stored before the
                    // signals below, so their listeners already see the new mark.
                    list.insert(list.begin(), local);
                    self->_proficiencies.accept(list);
                    self->proficiencyAdded.accept(rx::Unit {});
                    self->notificationCenter->post(
                        ProficiencyAddedNotification, std::shared_ptr<FlashcardCardReviewViewModel>(self));
                    break;
                }
                case KRTaskStatusKind::error:
                    LOG_ERROR("=== Unexpected error status: {}", status.message.toStdString());
                    self->proficiencyFailed.accept(rx::Unit {});
                    break;
                case KRTaskStatusKind::cancel:
                    LOG_WARN("=== Unexpected cancel status");
                    self->proficiencyFailed.accept(rx::Unit {});
                    break;
                }
            }));
}

// Only the front mark counts, with no averaging over older ones; a card without marks is unknown.
ProficiencyType FlashcardCardReviewViewModel::currentProficiency() const
{
    const auto list = _proficiencies.value();
    return list.empty() ? ProficiencyType::unknown : proficiencyOfLevel(list.front().level());
}

} // namespace flashcards
