#pragma once

// What the reader calls of a page view. ViewerBookViewController is the
// engine's page view; the reader holds it through this interface, so its tests
// can use a scripted page view.
//
// Paging: in paged display nextPage()/previousPage() turn a page (or a spread
// of facing pages); in continuous scroll (reflowable books) they move to the
// next/previous chapter. nextChapter()/previousChapter() always move by a
// chapter (for fixed layout: by a table-of-contents entry, else by a page).
//
// Navigation: navigate(to:) and in-book link clicks are jumps. A jump pushes
// the location being left to the front of backNavigationList() (an equal older
// entry goes), then shows the target, then emits didNavigate. Page turns and
// scrolls clear the list when clearNavigationHistoryOnPageTurn/OnScroll is on
// (emitting onNavigationHistoryCleared). While a content limit is set, every
// navigation whose target lies outside it (jumps, turns, links, scrolling past
// an end) is refused, leaves the view where it was and emits
// didBlockNavigation once per attempt.
//
// Display scales: text size 1–20 (4 = the book's size, each step 12.5 %);
// zoom 0.5–3.0. Every setter clamps to its range.

#include "engine/EngineErrors.h"
#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlightCollection.h"
#include "engine/pageview/KRBookContentControls.h"
#include "engine/pageview/KRBookReaderDelegate.h"
#include "engine/pageview/PageViewEvents.h"

#include "rx/Rx.h"

#include <QRect>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class KRBook;
class KRBookSpeechController;

namespace platform {
class ViewController;
}

class KRBookReaderProtocol {
public:
    static constexpr int kMinTextSize = 1;
    static constexpr int kMaxTextSize = 20;
    static constexpr int kDefaultTextSize = 4;
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 3.0;

    virtual ~KRBookReaderProtocol() = default;

    // The page view's controller; its root widget is embedded by the reader
    // (pinned to the container's edges). The root's first child is the page's
    // accessible document element.
    virtual platform::ViewController* viewController() = 0;
    virtual std::shared_ptr<KRBook> book() const = 0;
    // The root widget's frame (for tool-bar insets).
    virtual QRect frame() const = 0;

    // --- Text size (reflowable) and zoom (fixed layout) ---
    virtual bool canSetTextSize() const = 0;
    virtual int textSize() const = 0;
    virtual void setTextSize(int size) = 0;
    virtual int minTextSize() const = 0;
    virtual int maxTextSize() const = 0;

    virtual bool canZoom() const = 0;
    virtual double scale() const = 0;
    virtual void setScale(double scale) = 0;
    virtual double minScale() const = 0;
    virtual double maxScale() const = 0;
    virtual bool canFitWidth() const = 0;
    virtual bool isFittingWidth() const = 0;
    virtual bool canFitHeight() const = 0;
    virtual bool isFittingHeight() const = 0;
    virtual void fitToWidth() = 0;
    virtual void fitToHeight() = 0;

    // --- Page arrangement ---
    virtual bool canSetFacingPages() const = 0;
    virtual bool isShowingFacingPages() const = 0;
    virtual bool preferFacingPages() const = 0;
    virtual void setPreferFacingPages(bool prefer) = 0;
    virtual bool canSetContinuousScroll() const = 0;
    virtual bool continuousScroll() const = 0;
    virtual void setContinuousScroll(bool on) = 0;
    // Swipes turn pages vertically instead of horizontally.
    virtual bool swipeOrientationVertical() const = 0;
    virtual void setSwipeOrientationVertical(bool vertical) = 0;
    // A finished selection is highlighted at once with the active highlighter.
    virtual bool fastHighlightMode() const = 0;
    virtual void setFastHighlightMode(bool on) = 0;

    // Present for books with publisher content controls (reflowable EPUB);
    // owned by the page view.
    virtual KRBookContentControls* contentControls() = 0;

    // --- Navigation ---
    virtual void navigate(const KRBookLocation& location) = 0;
    // The location at the start of the shown page (nothing before the first
    // layout) (ours).
    virtual std::optional<KRBookLocation> currentLocation() const = 0;
    virtual bool hasNextPage() const = 0;
    virtual bool hasPreviousPage() const = 0;
    virtual void nextPage() = 0;
    virtual void previousPage() = 0;
    virtual bool hasNextChapter() const = 0;
    virtual bool hasPreviousChapter() const = 0;
    virtual void nextChapter() = 0;
    virtual void previousChapter() = 0;
    // Nothing lifts the limit; a new limit does not move the view.
    virtual void setContentLimit(std::optional<KRBookTextRange> limit) = 0;
    virtual std::optional<KRBookTextRange> contentLimit() const = 0;
    virtual void clearNavigationHistoryOnPageTurn(bool clear) = 0;
    virtual void clearNavigationHistoryOnScroll(bool clear) = 0;
    // Most recent jump origin first.
    virtual std::vector<KRBookLocation> backNavigationList() const = 0;

    // --- Search, selection, highlights, bookmarks ---
    // Marks every match in the shown content; "" clears the marks.
    virtual void search(const QString& text) = 0;
    // Emits selectionChanged (false, false, null, nothing).
    virtual void clearTextSelection() = 0;
    // The selected text, later, on the main thread.
    virtual void getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> delegate) = 0;
    // The selection's text onto the pasteboard (the argument is unused).
    virtual void copySelection(std::optional<QString> unused) = 0;
    // The highlight's text onto the pasteboard (the second argument is unused).
    virtual void copyHighlight(const KRHighlightToken& token, std::optional<QString> unused) = 0;
    // Stores a highlight of the current selection with the active
    // highlighter, emits highlightCreated with userData at once, and the
    // highlight stream re-emits on the next main-loop turn.
    virtual void createHighlight(const QString& userData) = 0;
    // As above for the range the menu was opened for.
    virtual void createHighlight(const KRBookTextRange& range, const QString& userData) = 0;
    // A bookmark at the start of the shown page; false when no location is
    // known or one already exists there.
    virtual bool makeUserBookmark() = 0;

    // --- Read aloud ---
    // Every page view has one.
    virtual KRBookSpeechController& speechController() = 0;

    // --- Delegate ---
    // The latest registration wins (held weakly); disposing unregisters.
    virtual rx::Disposable setDelegate(std::weak_ptr<KRBookReaderDelegate> delegate) = 0;

    // --- Event streams (hot, main thread, complete at destruction) ---
    virtual rx::Observable<KRSelectionChangedEvent> selectionChanged() const = 0;
    virtual rx::Observable<KRHighlightSelectedEvent> highlightSelected() const = 0;
    virtual rx::Observable<KRHighlightCreatedEvent> highlightCreated() const = 0;
    virtual rx::Observable<KRImageSelectedEvent> imageSelected() const = 0;
    // Links that leave the book.
    virtual rx::Observable<QUrl> openURL() const = 0;
    virtual rx::Observable<KRBookLocation> didScroll() const = 0;
    // After every navigation (jump, page turn, link).
    virtual rx::Observable<KRBookLocation> didNavigate() const = 0;
    virtual rx::Observable<rx::Unit> onNavigationHistoryCleared() const = 0;
    virtual rx::Observable<QPoint> willBeginScrollDragging() const = 0;
    virtual rx::Observable<KRScrollDraggingEndedEvent> didEndScrollDragging() const = 0;
    virtual rx::Observable<rx::Unit> didStartLoadingPage() const = 0;
    virtual rx::Observable<rx::Unit> didFinishLoadingPage() const = 0;
    // Asked before the first paint and at every mode change; the subscriber
    // sets colours on the appearance it is given.
    virtual rx::Observable<std::shared_ptr<KRAppearance>> customizeAppearance() const = 0;
    virtual rx::Observable<KRBookLocation> didBlockNavigation() const = 0;
    // A book whose file turns out unreadable after the page view was made
    // (a PDF opens on a worker, within a time bound): once, then the page
    // view shows nothing more. Page views that open at once never emit.
    virtual rx::Observable<BookOpenError> didFailToOpen() const { return rx::never<BookOpenError>(); }
};
