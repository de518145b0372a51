#include "reader/core/ReaderHighlightMenu.h"

#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "popups/LayoutHelpers.h"
#include "popups/Popups.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/Theme.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace reader {

ReaderHighlightMenu::ReaderHighlightMenu(Arguments arguments)
    : args_(std::move(arguments))
{
}

ReaderHighlightMenu::~ReaderHighlightMenu()
{
    cancelPending();
}

highlighters::HighlightViewController* ReaderHighlightMenu::viewController()
{
    if (!popover_) {
        popover_ = new highlighters::HighlightViewController(args_.parent ? args_.parent() : nullptr);
        if (QWidget* side = args_.themeSide ? args_.themeSide() : nullptr)
            toolkit::ThemeScope::lend(popover_->view(), side);
    }
    return popover_;
}

void ReaderHighlightMenu::bindHighlighters()
{
    auto list = args_.highlighterList;
    if (!list)
        return;
    bag_.add(
        rx::combineLatest(list->_activeHighlighter.asObservable(), list->_myHighlighters.asObservable(),
            [](const std::shared_ptr<KRHighlighter>& active, const highlighters::HighlighterList& mine) {
                return std::make_pair(active, mine);
            })
            .subscribe(rx::weakly(weak_from_this(),
                [](ReaderHighlightMenu& self,
                    const std::pair<std::shared_ptr<KRHighlighter>, highlighters::HighlighterList>& pair) {
                    self.activeHighlighter_ = pair.first;
                    self.highlighters_.clear();
                    if (pair.first)
                        self.highlighters_.push_back(pair.first);
                    for (const auto& highlighter : pair.second)
                        if (highlighter != pair.first)
                            self.highlighters_.push_back(highlighter);
                })));
}

void ReaderHighlightMenu::cancelPending()
{
    if (pending_ != 0)
        platform::MainClock::current().cancel(pending_);
    pending_ = 0;
}

void ReaderHighlightMenu::selectionChanged(const KRSelectionChangedEvent& event, bool atOnce)
{
    if (!(event.hasSelection && event.menuWanted)) {
        cancelPending();
        dismiss();
        return;
    }
    if (!event.location)
        return;
    highlightForMenu_.reset();
    rangeForMenu_ = event.range;
    locationForMenu_ = event.location;
    if (atOnce) {
        show(event.location, std::nullopt, event.range);
        return;
    }
    // One menu, once the selection rested.
    cancelPending();
    pending_ = platform::mainAfter(delay, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->pending_ = 0;
        if (self->locationForMenu_)
            self->show(self->locationForMenu_, std::nullopt, self->rangeForMenu_);
    });
}

void ReaderHighlightMenu::highlightSelected(
    const std::shared_ptr<KRPopupMenuLocation>& location, const HighlightItem& item)
{
    highlightForMenu_ = item;
    rangeForMenu_.reset();
    locationForMenu_ = location;
    show(location, item, std::nullopt);
}

void ReaderHighlightMenu::navigated()
{
    highlightForMenu_.reset();
    rangeForMenu_.reset();
    locationForMenu_.reset();
}

void ReaderHighlightMenu::closeQuietly()
{
    auto* popover = popover_.data();
    if (!popover || !popover->highlightPopupShowing())
        return;
    const bool hiding = std::exchange(hidingForInteraction_, true);
    popover->closePopup();
    hidingForInteraction_ = hiding;
}

void ReaderHighlightMenu::show(const std::shared_ptr<KRPopupMenuLocation>& location,
    std::optional<HighlightItem> highlight, std::optional<KRBookTextRange> range)
{
    hidingForInteraction_ = false;
    closeQuietly();
    if (!args_.pageView || !location)
        return;
    if (currentLocation_ && currentLocation_ != location)
        currentLocation_->release();
    currentLocation_ = location;

    std::shared_ptr<KRHighlighter> active = activeHighlighter_;
    std::vector<std::shared_ptr<KRHighlighter>> list = highlighters_;
    if (!args_.highlighterList) {
        // Without the user's list: the highlighters of the book's store,
        // the active one first.
        const auto pageBook = args_.pageView->book();
        if (const auto store = pageBook ? pageBook->userData() : nullptr) {
            active = store->activeHighlighter();
            list.clear();
            if (active)
                list.push_back(active);
            for (const auto& highlighter : store->highlighters())
                if (!highlighter->isSubscribed() && highlighter != active)
                    list.push_back(highlighter);
        }
    }
    std::optional<highlighters::HighlightItem> item;
    if (highlight)
        item = highlighters::HighlightItem { tokenOf(*highlight), collectionOf(*highlight) };
    const std::optional<QStringList> decks = args_.flashcardDecks ? args_.flashcardDecks() : std::nullopt;
    viewController()->configure(args_.pageView.get(), args_.popoverDelegate, std::move(item), location,
        std::move(range), active, list, decks.has_value(), decks.value_or(QStringList()), args_.appConfig);
    // The page view asks for the menu through the interaction delegate.
    location->setMenuInteractionDelegate(
        std::static_pointer_cast<KRMenuInteractionDelegate>(shared_from_this()));
}

QPoint ReaderHighlightMenu::origin(const KRPopupMenuLocation& location, const QRect& rect) const
{
    const int estimate
        = (popover_ ? popover_->buttonAreaHeight() + popover_->highlightersViewHeight() : 0) + 155;
    // The menu's window takes the size its content asks for, which may be
    // taller than the estimate: above the selection it must not cover it.
    const int height
        = std::max(estimate, popover_ ? popups::preferredViewSize(popover_->view()).height() : 0);
    QWidget* view = location.view();
    if (view && view->isVisible()) {
        const QRect onScreen(view->mapToGlobal(rect.topLeft()), rect.size());
        QScreen* screen = view->screen();
        // The popover's top meets the selection's bottom; when it would
        // leave the screen at the bottom it sits on top of the selection.
        int y = onScreen.top() + onScreen.height();
        if (screen && y + height > screen->geometry().bottom() + 1)
            y = onScreen.top() - height;
        return QPoint(onScreen.left(), y);
    }
    return QPoint(rect.left() + location.rect().width() / 2, rect.top());
}

void ReaderHighlightMenu::hideMenuForInteraction()
{
    hidingForInteraction_ = true;
    auto* popover = popover_.data();
    if (popover && popover->highlightPopup() && popover->highlightPopup()->window())
        popover->highlightPopup()->window()->hide();
}

void ReaderHighlightMenu::showMenu(double x, double y, double width, double height)
{
    hidingForInteraction_ = false;
    if (!currentLocation_ || !popover_)
        return;
    const QRect rect { int(x), int(y), int(width), int(height) };
    popover_->showHighlightMenu(origin(*currentLocation_, rect));
}

void ReaderHighlightMenu::dismissMenu()
{
    hidingForInteraction_ = false;
    closeQuietly();
    dismiss();
}

void ReaderHighlightMenu::position()
{
    if (!currentLocation_ || !currentLocation_->mayMove() || !popover_)
        return;
    auto* popup = popover_->highlightPopup();
    if (!popover_->highlightPopupShowing() || !popup)
        return;
    const QPoint at = origin(*currentLocation_, currentLocation_->rect());
    popup->show(platform::Point { double(at.x()), double(at.y()) });
}

void ReaderHighlightMenu::dismiss()
{
    if (auto location = std::exchange(currentLocation_, nullptr))
        location->release();
    highlightForMenu_.reset();
    rangeForMenu_.reset();
    locationForMenu_.reset();
    hidingForInteraction_ = false;
    closeQuietly();
}

void ReaderHighlightMenu::updateDecks(const QStringList& titles)
{
    if (popover_)
        popover_->updateDecks(titles);
}

void ReaderHighlightMenu::close()
{
    cancelPending();
    if (currentLocation_)
        currentLocation_->release();
    if (popover_)
        popover_->configure(nullptr, nullptr, std::nullopt, nullptr, std::nullopt, nullptr, {}, false);
    bag_ = rx::DisposeBag();
}

} // namespace reader
