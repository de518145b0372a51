#pragma once

// The highlight popover of one book tab: which selection, highlight and menu
// location it is for, when it shows (a selection in a reflowable book at
// once, in other books half a second after the last change, a clicked
// highlight at once), where it stands (below the selection, above it near
// the screen's bottom) and the highlighters it offers. The page view asks
// for it through the menu location's interaction delegate, which this is.

#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/MainClock.h"
#include "reader/highlighters/HighlightPopoverDelegate.h"
#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/model/HighlighterListViewModel.h"
#include "reader/notebook/model/NotebookItems.h"
#include "rx/Rx.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace shell {
class AppConfiguration;
}

namespace reader {

class ReaderHighlightMenu : public KRMenuInteractionDelegate,
                            public std::enable_shared_from_this<ReaderHighlightMenu> {
public:
    static constexpr double delay = 0.5;

    struct Arguments {
        // The page view the popover acts on.
        std::shared_ptr<KRBookReaderProtocol> pageView;
        // What the popover asks of the reader (deleting, reading aloud,
        // flashcards, the gear).
        highlighters::HighlightPopoverDelegate* popoverDelegate = nullptr;
        // The owner of the popover's controller.
        std::function<QObject*()> parent;
        // The widget whose reading-mode theme the popover takes; none: the
        // application's.
        std::function<QWidget*()> themeSide;
        // The user's highlighters; none: those of the book's store.
        std::shared_ptr<highlighters::HighlighterListViewModel> highlighterList;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        // The titles of the book's decks, newest first, when the popover
        // offers Create Flashcard; nothing when it does not.
        std::function<std::optional<QStringList>()> flashcardDecks;
    };

    explicit ReaderHighlightMenu(Arguments arguments);
    ~ReaderHighlightMenu() override;

    // Follows the user's highlighters (with a highlighter list).
    void bindHighlighters();

    // A selection changed; atOnce: the popover shows now, else once the
    // selection rested for the delay.
    void selectionChanged(const KRSelectionChangedEvent& event, bool atOnce);
    void highlightSelected(const std::shared_ptr<KRPopupMenuLocation>& location, const HighlightItem& item);
    // A move: a popover still waiting shows nothing; an open one stays.
    void navigated();
    void show(const std::shared_ptr<KRPopupMenuLocation>& location, std::optional<HighlightItem> highlight,
        std::optional<KRBookTextRange> range);
    // The popover's window origin (top left, screen coordinates) for a
    // selection rectangle in the location's view: below the selection, or
    // above it when the popover would leave the screen at the bottom.
    QPoint origin(const KRPopupMenuLocation& location, const QRect& rect) const;
    void position();
    void dismiss();
    // Closes the popover without its own reaction (clearing the selection,
    // dismissing the menu).
    void closeQuietly();
    // The book's decks arrived or changed.
    void updateDecks(const QStringList& titles);
    // The tab closes: nothing waits, the location is let go and the popover
    // forgets the page view.
    void close();

    highlighters::HighlightViewController* viewController();
    bool pending() const { return pending_ != 0; }
    bool hidingForInteraction() const { return hidingForInteraction_; }

    // KRMenuInteractionDelegate
    void hideMenuForInteraction() override;
    void showMenu(double x, double y, double width, double height) override;
    void dismissMenu() override;

private:
    void cancelPending();

    Arguments args_;
    QPointer<highlighters::HighlightViewController> popover_;
    std::shared_ptr<KRPopupMenuLocation> currentLocation_;
    std::optional<HighlightItem> highlightForMenu_;
    std::optional<KRBookTextRange> rangeForMenu_;
    std::shared_ptr<KRPopupMenuLocation> locationForMenu_;
    bool hidingForInteraction_ = false;
    platform::MainClock::TimerId pending_ = 0;
    std::shared_ptr<KRHighlighter> activeHighlighter_;
    std::vector<std::shared_ptr<KRHighlighter>> highlighters_;
    rx::DisposeBag bag_;
};

} // namespace reader
