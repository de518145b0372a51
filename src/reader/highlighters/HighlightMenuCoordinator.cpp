/*
 * Opens the highlight popover when the book page reports a new selection or a selected highlight,
 * and acts as the popover's delegate. Both events end in show(), which collects the highlighters,
 * configures the popover and places it by the remembered location. Requests from the popover go on
 * to the reader when there is one; deleting and managing highlighters also work without it.
 * Objects must come from make(), which subscribes to the page.
 */
#include "reader/highlighters/HighlightMenuCoordinator.h"

#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "platform/Localization.h"
#include "popups/Popups.h"
#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"

#include <QWidget>

namespace highlighters {

std::shared_ptr<HighlightMenuCoordinator> HighlightMenuCoordinator::make(
    std::shared_ptr<KRBookReaderProtocol> page, HighlightPopoverDelegate* reader, QObject* owner,
    bool flashcardsEnabled)
{
    auto coordinator
        = std::make_shared<HighlightMenuCoordinator>(std::move(page), reader, owner, flashcardsEnabled);
    // bind() calls weak_from_this(), which is still empty inside the constructor, so it can run
    // only once the shared pointer exists.
    coordinator->bind();
    return coordinator;
}

HighlightMenuCoordinator::HighlightMenuCoordinator(std::shared_ptr<KRBookReaderProtocol> page,
    HighlightPopoverDelegate* reader, QObject* owner, bool flashcardsEnabled)
    : page_(std::move(page))
    , reader_(reader)
    , popover_(new HighlightViewController(owner))
    , flashcardsEnabled_(flashcardsEnabled)
{
}

HighlightMenuCoordinator::~HighlightMenuCoordinator()
{
    // Subscriptions end first, so no page event can open the popover during teardown.
    bag_ = rx::DisposeBag();
    // show() handed the popover a plain pointer to this object, and the popover may live on with
    // its owner, so that pointer is replaced by null here.
    if (popover_)
        popover_->configure(nullptr, nullptr, std::nullopt, nullptr, std::nullopt, nullptr, {}, false);
}

void HighlightMenuCoordinator::bind()
{
    if (!page_)
        return;
    // The bag belongs to this object, so a strong pointer in its callbacks would keep the
    // coordinator alive through itself.
    const std::weak_ptr<HighlightMenuCoordinator> weak = weak_from_this();
    bag_.add(page_->selectionChanged().subscribe([weak](const KRSelectionChangedEvent& e) {
        auto self = weak.lock();
        if (!self)
            return;
        // In fast highlighting the page view highlights the selection itself.
        if (e.menuWanted && e.hasSelection && e.range && !self->page_->fastHighlightMode())
            self->showForSelection(*e.range, e.location);
    }));
    bag_.add(page_->highlightSelected().subscribe([weak](const KRHighlightSelectedEvent& e) {
        if (auto self = weak.lock())
            self->showForHighlight(e.token, e.location);
    }));
}

void HighlightMenuCoordinator::showForSelection(
    const KRBookTextRange& range, std::shared_ptr<KRPopupMenuLocation> location)
{
    // show() gets either a range, for text not yet highlighted, or an item, for an existing
    // highlight; the other stays empty.
    show(std::nullopt, range, std::move(location));
}

void HighlightMenuCoordinator::showForHighlight(
    const KRHighlightToken& token, std::shared_ptr<KRPopupMenuLocation> location)
{
    const auto book = page_ ? page_->book() : nullptr;
    if (!book || !book->userData())
        return;
    auto collection = book->userData()->highlights(book->getIdentifier(), {});
    // A token that is no longer in the book's highlights opens no menu.
    if (!collection.contains(token))
        return;
    show(HighlightItem { token, std::move(collection) }, std::nullopt, std::move(location));
}

void HighlightMenuCoordinator::show(std::optional<HighlightItem> item, std::optional<KRBookTextRange> range,
    std::shared_ptr<KRPopupMenuLocation> location)
{
    const auto book = page_ ? page_->book() : nullptr;
    const auto store = book ? book->userData() : nullptr;
    if (!popover_ || !store)
        return;
    // The user's own highlighters, the active one first.
    auto active = store->activeHighlighter();
    std::vector<std::shared_ptr<KRHighlighter>> mine;
    if (active)
        mine.push_back(active);
    for (const auto& h : store->highlighters())
        if (!h->isSubscribed() && h != active)
            mine.push_back(h);
    // Copied before the move below, because placement() needs it now and again whenever the menu
    // is repositioned.
    location_ = location;
    popover_->configure(page_.get(), this, std::move(item), std::move(location), std::move(range), active,
        mine, flashcardsEnabled_);
    popover_->showHighlightMenu(placement());
}

// Gives the screen point 6 pixels below the location's bottom left corner. QRect::bottom() is top
// + height - 1, so a rect with top 100 and height 20 gives y = 125 in the view, which is then
// mapped to the screen. Without a location or view the result is (0, 0).
QPoint HighlightMenuCoordinator::placement() const
{
    if (!location_ || !location_->view())
        return QPoint(0, 0);
    const QRect rect = location_->rect();
    return location_->view()->mapToGlobal(QPoint(rect.left(), rect.bottom() + 6));
}

void HighlightMenuCoordinator::dismiss()
{
    if (popover_ && popover_->highlightPopupShowing())
        popover_->closePopup();
}

void HighlightMenuCoordinator::deleteHighlight(
    const KRHighlightToken& token, const KRHighlightCollection& collection)
{
    // With a reader the whole decision is the reader's, and the question below is not asked.
    if (reader_) {
        reader_->deleteHighlight(token, collection);
        return;
    }
    // Asks only when a note would be lost; a refusal leaves both highlight and note in place.
    if (!collection.getNoteText(token).isEmpty()
        && !askQuestion(platform::localized(QStringLiteral("This highlight has a note associated with it.")),
            platform::localized(QStringLiteral(
                "Deleting the highlight will also delete the note. Are you sure you want to continue?")),
            true, platform::localized(QStringLiteral("Delete")),
            platform::localized(QStringLiteral("Yes, delete the highlight and the note")),
            platform::localized(QStringLiteral("Cancel")),
            platform::localized(QStringLiteral("No, do not delete the highlight or the note"))))
        return;
    collection.remove(token);
}

void HighlightMenuCoordinator::dismissHighlightMenu()
{
    // From here until the next show(), placement() falls back to (0, 0).
    location_.reset();
    if (reader_)
        reader_->dismissHighlightMenu();
}

bool HighlightMenuCoordinator::hidingForInteraction() const
{
    return reader_ && reader_->hidingForInteraction();
}

void HighlightMenuCoordinator::positionHighlightMenu()
{
    if (popover_ && popover_->highlightPopupShowing() && popover_->highlightPopup()
        && popover_->highlightPopup()->window()) {
        // Worked out afresh from the location's view, which may have moved since the menu opened.
        const QPoint at = placement();
        popover_->highlightPopup()->show(platform::Point { double(at.x()), double(at.y()) });
    }
    if (reader_)
        reader_->positionHighlightMenu();
}

void HighlightMenuCoordinator::showManageHighlighters()
{
    if (reader_)
        reader_->showManageHighlighters();
    else
        ManageHighlightersHandle::showManageHighlighters(nullptr);
}

void HighlightMenuCoordinator::createFlashcard(const QString& text, std::optional<int> deck)
{
    // There is no fallback here: without a reader nothing happens.
    if (reader_)
        reader_->createFlashcard(text, deck);
}

} // namespace highlighters
