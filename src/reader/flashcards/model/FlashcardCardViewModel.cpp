/*
 * Provides the state behind a displayed card and behind a card editor. The display model copies a
 * card's sides and proficiency into relays once, at construction. The editor is put together by
 * make, which ties each side's input relay to an image relay, so that a change of input loads and
 * decodes a new picture. save then passes the current inputs to one of two callbacks, chosen by
 * whether the card has a uuid.
 */
#include "reader/flashcards/model/FlashcardCardViewModel.h"

namespace flashcards {

namespace {

// Null unless the side is of kind 1 and there is a book to load from.
std::shared_ptr<library::ImageLoadable> loaderFor(
    const KRFlashcardContentRecord& side, const std::shared_ptr<KRBook>& book)
{
    if (side.kind() != 1 || !book)
        return nullptr;
    return std::make_shared<library::BookImageModel>(book, side.value());
}

} // namespace

// The parameter card has been moved from by the time the body runs, so the body reads this->card
// throughout.
FlashcardCardViewModel::FlashcardCardViewModel(
    std::shared_ptr<KRFlashcards> flashcards, KRFlashcardCardRecord card, std::shared_ptr<KRBook> book)
    : card(std::move(card))
    , flashcards(std::move(flashcards))
{
    frontImageLoader = loaderFor(this->card.front, book);
    backImageLoader = loaderFor(this->card.back, book);
    _frontDisplay.accept(this->card.front);
    _backDisplay.accept(this->card.back);
    _currentProficiency.accept(proficiencyType(this->card));
}

// Images are bound last, on the finished editor, since bindImage needs its relays and disposeBag.
// The delegate is kept as a plain pointer and is not owned.
std::shared_ptr<FlashcardEditCardViewModel> FlashcardEditCardViewModel::make(
    std::weak_ptr<KRFlashcards> flashcardsAPI, QString uuid, KRFlashcardContentRecord front,
    KRFlashcardContentRecord back, AddCardRequest addCardAction, UpdateCardRequest updateCardAction,
    std::shared_ptr<KRBook> book, FlashcardEditCardViewModelDelegate* delegate)
{
    auto editor = std::make_shared<FlashcardEditCardViewModel>(std::move(front), std::move(back));
    editor->addCardAction = std::move(addCardAction);
    editor->updateCardAction = std::move(updateCardAction);
    editor->uuid = std::move(uuid);
    editor->delegate = delegate;
    editor->flashcardsAPI = std::move(flashcardsAPI);
    editor->bindImage(editor->frontInput, editor->_frontImage, book);
    editor->bindImage(editor->backInput, editor->_backImage, book);
    return editor;
}

FlashcardEditCardViewModel::FlashcardEditCardViewModel(
    KRFlashcardContentRecord front, KRFlashcardContentRecord back)
    : frontInput(std::move(front))
    , backInput(std::move(back))
{
}

// Without a book nothing is bound and the output keeps its initial empty value. Repeats of the
// same side are skipped, but image A, then text, then A again loads A twice, because duplicates
// are dropped before the kind filter. flatMapLatest abandons a load still running when a newer
// image side arrives.
void FlashcardEditCardViewModel::bindImage(const rx::BehaviorRelay<KRFlashcardContentRecord>& input,
    const rx::BehaviorRelay<std::optional<QImage>>& output, const std::shared_ptr<KRBook>& book)
{
    if (!book)
        return;
    // The callbacks hold this relay and not the editor, so the subscription in the editor's own
    // disposeBag does not keep the editor alive.
    auto relay = output;
    disposeBag.add(input.asObservable()
                       .distinctUntilChanged()
                       .filter([](const KRFlashcardContentRecord& side) { return side.kind() == 1; })
                       .flatMapLatest([book](const KRFlashcardContentRecord& side) {
                           auto model = std::make_shared<library::BookImageModel>(book, side.value());
                           // The map changes nothing in the image; its lambda holds model, which
                           // keeps the model alive while the load runs.
                           return model->loadImageAction().execute().map(
                               [model](const std::shared_ptr<KRImage>& image) { return image; });
                       })
                       .subscribe(
                           [relay](const std::shared_ptr<KRImage>& image) {
                               // A null image leaves the previous picture in place, whereas data
                               // that fails to decode as PNG clears it.
                               if (!image)
                                   return;
                               QImage decoded;
                               if (decoded.loadFromData(image->getPNGData(), "PNG"))
                                   relay.accept(decoded);
                               else
                                   relay.accept(std::nullopt);
                           },
                           [relay](const rx::Error&) { relay.accept(std::nullopt); }));
}

void FlashcardEditCardViewModel::save()
{
    if (!isEdited)
        return;
    // Cleared before the callback, so a save() made from within it sends nothing, and two saves
    // after one edit send one request.
    isEdited = false;
    // The add callback receives the editor itself, which requires the editor to be owned by a
    // shared_ptr. While uuid stays empty, a further edit and save is sent as another add.
    if (uuid.isEmpty()) {
        if (addCardAction)
            addCardAction(shared_from_this(), frontInput.value(), backInput.value());
    } else if (updateCardAction) {
        updateCardAction(uuid, frontInput.value(), backInput.value());
    }
}

} // namespace flashcards
