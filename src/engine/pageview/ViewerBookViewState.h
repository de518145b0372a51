#pragma once

// The page view's state and the work it does, shared by the files that each
// do one part of it: the layout of chapters and its scheduling
// (ViewerBookLayout.cpp), the opening of a book (ViewerBookOpening.cpp),
// moving through it (ViewerBookNavigation.cpp), fixed-layout pages
// (ViewerBookFixedLayout.cpp), painting with highlights and marks
// (ViewerBookPainting.cpp) and the pointer and the keys
// (ViewerBookInput.cpp); the blocks read aloud are a class of their own
// (ViewerBookSpeech). Only those files and the page view include it.

#include "engine/books/ArchivePath.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/library/KRBookSearch.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/ChapterPreparer.h"
#include "engine/pageview/PageAccessibility.h"
#include "engine/pageview/PageCanvas.h"
#include "engine/pageview/PdfPages.h"
#include "engine/pageview/ViewerBookChapters.h"
#include "engine/pageview/ViewerBookHistory.h"
#include "engine/pageview/ViewerBookMarks.h"
#include "engine/pageview/ViewerBookPan.h"
#include "engine/pageview/ViewerBookScrollDrag.h"
#include "engine/pageview/ViewerBookSelection.h"
#include "engine/pageview/ViewerBookSpeech.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/pageview/XhtmlConverter.h"
#include "engine/service/BackgroundCall.h"
#include "engine/speech/KRBookSpeechController.h"
#include "engine/speech/SpeechVoice.h"

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/Workers.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace pageview_detail {

using engine::ChapterDocument;

constexpr int kMinFacingPageWidth = 400;
// A page's lines hold at most about this many average characters at the
// narrowest margin setting, and this many fewer for each step of margin.
constexpr double kMeasureCharacters = 80.0;
constexpr double kMeasureCharactersPerMargin = 4.0;
// A resize relays the shown chapter at once, the others once it held this long.
constexpr double kResizeSettleSeconds = 0.3;
// Pages laid out ahead of the shown ones and behind them, on workers.
constexpr int kPagesAhead = 8;
constexpr int kPagesBehind = 3;
// Fixed-layout pages: the margin around a spread and the gap between its
// pages; a wheel notch or arrow key moves a large page this far (pixels).
constexpr int kPdfMargin = 8;
constexpr int kPdfGap = 8;
constexpr int kPanStep = ViewerBookPan::kStep;

inline float snap(float value, const float (&choices)[3])
{
    float best = choices[0];
    for (float c : choices)
        if (std::fabs(c - value) < std::fabs(best - value))
            best = c;
    return best;
}

inline double textFactor(int size)
{
    return 1.0 + 0.125 * (size - KRBookReaderProtocol::kDefaultTextSize);
}

} // namespace pageview_detail

struct ViewerBookViewController::State {
    enum class Move { Jump, Turn, Scroll, Restore };

    using Hit = ViewerBookSelection::Hit;

    ViewerBookViewController* owner = nullptr;
    std::shared_ptr<KRBook> book;
    std::shared_ptr<const engine::EpubBook> epub;
    // Fixed layout (PDF): the pages, the zoom and the fit. While the file
    // opens on a worker, stand-in pages; the first page shows once it has
    // opened, at the location asked for meanwhile, if any.
    std::unique_ptr<engine::PdfPages> pdf;
    // What the worker that opens a PDF and the page view share: the page
    // view while it lives, and whether the opening was answered (by the
    // worker or by the time bound). Main thread only; the worker only holds
    // it.
    struct PdfOpening {
        State* state = nullptr;
        bool answered = false;
        platform::MainClock::TimerId deadline = 0;
    };
    std::shared_ptr<PdfOpening> pdfOpening;
    // An EPUB whose package is read on a worker: no book (epub null) until
    // it is answered, the same sharing as a PDF's.
    std::shared_ptr<PdfOpening> epubOpening;
    bool showWhenOpened = false;
    // The chapter the book opens at is being laid out on a worker (a large
    // one): the book is still opening until it arrives.
    bool firstChapterLaying = false;
    std::optional<KRBookLocation> openingTarget;
    rx::PublishSubject<BookOpenError> openFailed;
    // Pre-paginated EPUB: each spine document is one page, scaled.
    bool fixedEpub = false;
    mutable std::map<int, QSizeF> fixedSizes;
    mutable std::map<int, double> characterWidths; // by font
    double zoom = 1.0;
    enum class Fit { None, Width, Height } fit = Fit::Height;
    std::shared_ptr<engine::BookResources> resources;
    QPointer<engine::PageCanvas> canvas;
    std::vector<int> readingOrder; // spine indices shown, a repeated document once

    // Settings.
    int textSize = kDefaultTextSize;
    int font = 0;
    float lineHeight = 1.0f;
    float margin = 1.0f;
    int mode = 0;
    bool continuous = false;
    bool preferFacing = false;
    bool swipeVertical = false;
    bool fastHighlight = false;
    ViewerBookContentLimit limit;
    ViewerBookHistory history;

    // Position: the shown spine document and its page (or scroll offset in
    // layout units when scrolling).
    int spine = 0;
    int page = 0;
    double scrollY = 0;
    bool laidOut = false;
    bool loading = false;
    double wheelAccumulator = 0;
    // Paged fixed layout: a spread larger than the view, moved inside it.
    ViewerBookPan pan { ViewerBookPan::View {
        [this] { return pans(); },
        [this] { return spreadSize(); },
        [this] { return viewSize(); },
        [this]() -> QWidget* { return canvas.data(); },
        [this] { update(); },
    } };

    // The laid-out chapters kept and every chapter's page table.
    ViewerBookChapters chapters;
    bool painting = false;
    platform::MainClock::TimerId othersTimer = 0;
    int layouts = 0;
    bool preloadQueued = false;

    // A scroll drag in continuous scrolling (wheel or touchpad).
    ViewerBookScrollDrag scrollDrag { [this] { return viewSize(); } };

    // The selection, the press and drag that make it, and its menu.
    ViewerBookSelection selection;
    // Links that led nowhere, logged once each.
    std::set<QString> unresolvedLinks;

    // Highlights and search matches, drawn with the spoken block and the
    // selection.
    ViewerBookMarks marks;
    // The paragraph blocks read aloud and the one being spoken.
    ViewerBookSpeech speechBlocks { ViewerBookSpeech::Book {
        [this] { return epub; },
        [this] { return pdf != nullptr; },
        [this] { return readingOrder; },
        [this](int spineIndex) { return orderIndex(spineIndex); },
        [this](int spineIndex) { return shownSpine(spineIndex); },
    } };

    std::weak_ptr<KRBookReaderDelegate> delegate;
    std::uint64_t delegateGeneration = 0;
    std::shared_ptr<KRAppearance> appearance = std::make_shared<KRAppearance>();
    bool appearanceAsked = false;

    std::shared_ptr<KRSpeechTextSource> textSource;
    std::unique_ptr<KRBookSpeechController> speech;
    std::unique_ptr<KRBookContentControls> controls;

    rx::PublishSubject<KRSelectionChangedEvent> selectionChanged;
    rx::PublishSubject<KRHighlightSelectedEvent> highlightSelected;
    rx::PublishSubject<KRHighlightCreatedEvent> highlightCreated;
    rx::PublishSubject<KRImageSelectedEvent> imageSelected;
    rx::PublishSubject<QUrl> openURL;
    rx::PublishSubject<KRBookLocation> didScroll;
    rx::PublishSubject<KRBookLocation> didNavigate;
    rx::PublishSubject<rx::Unit> startLoading;
    rx::PublishSubject<rx::Unit> finishLoading;
    rx::PublishSubject<std::shared_ptr<KRAppearance>> customizeAppearance;
    rx::PublishSubject<KRBookLocation> blocked;
    rx::PublishSubject<KRLayoutChangedEvent> layoutChanged;

    // Last, so that its work is dropped before anything it reports to goes.
    std::unique_ptr<engine::ChapterPreparer> preparer;

    // --- Geometry --------------------------------------------------------------

    QSize viewSize() const;
    bool facingPossible() const { return viewSize().width() >= 2 * pageview_detail::kMinFacingPageWidth; }
    bool fixedLayout() const { return pdf != nullptr || fixedEpub; }
    bool facing() const { return !continuous && !fixedEpub && preferFacing && facingPossible(); }
    int slotCount() const { return facing() ? 2 : 1; }
    QRect slotRect(int slot) const;
    QMargins pageMargins() const;
    // The widest line a page shows, in view pixels: about 80 average
    // characters of the page's font at the widest margin setting, fewer as
    // the margins grow.
    double measureLimit() const;
    QRect pageBox(int slot) const;
    double factor() const;

    // The page size a pre-paginated document declares (its viewport), else
    // 800 × 1000.
    QSizeF fixedSize(int index) const;

    engine::ChapterStyle style(int index) const;

    static bool sameStyle(const engine::ChapterStyle& a, const engine::ChapterStyle& b)
    {
        return ViewerBookChapters::sameStyle(a, b);
    }

    // --- Chapters ----------------------------------------------------------------

    bool isLaidOut(int index) const;

    // The pages of a chapter under the current settings: laid out, else from
    // its page table, else a guess.
    int pagesOf(int index) const;

    // The chapters to have laid out around the shown page, nearest first: on
    // each side at least one, and as many as it takes to hold pageview_detail::kPagesAhead
    // pages after the shown ones (pageview_detail::kPagesBehind before them), so that a
    // reader turning steadily through short chapters finds each one ready.
    std::vector<int> chaptersAround() const;

    bool isAround(int index) const;

    // Keeps a laid-out chapter, and lets go of those neither shown nor
    // around the shown page.
    void keep(std::unique_ptr<engine::ChapterDocument> doc);

    // A chapter no longer shown keeps its layout, not its decoded images.
    void leaveChapter(int index);

    engine::ChapterDocument& chapter(int index);

    // The shown chapter as it shows: once the view has a new size and until
    // its relayout, the layout it was shown with (laying it out again at the
    // new size would read the old page number in the new pages).
    engine::ChapterDocument& shownChapter();

    int orderIndex(int spineIndex) const;

    // The spine document a location shows in (a folded repeat shows its first).
    int shownSpine(int spineIndex) const;

    KRBookLocation locationAt(int spineIndex, int offset) const;

    // --- Locations -----------------------------------------------------------------

    int pageStep() const { return facing() ? 2 : 1; }
    int spreadStart(int p) const { return facing() ? p - (p % 2) : p; }

    KRBookLocation current();

    // The end of what is shown (the start of the next page or spread).
    KRBookLocation shownEnd();

    bool allowed(const KRBookLocation& start, const KRBookLocation& end) const;

    // A location the limit lets the view show: the location itself, else
    // the start of the range.
    KRBookLocation within(const KRBookLocation& location) const;

    // A limit set while the view shows none of its range moves the view to
    // the range's start, as though the reader had been shown it from there.
    void enterLimit();

    // --- Events --------------------------------------------------------------------

    // Where the book reopens.
    void remember();

    void startLoadingPage();

    void finishLoadingPage();

    // The first page: where the reader last was, or where it asked to go
    // while a PDF was still opening.
    void showFirstPage();
    // Lays the chapter the book opens at out on a worker when it is large;
    // showFirstPage() runs again once it has arrived. Whether it went.
    bool layFirstChapterAway(int index);

    bool pdfStillOpening() const { return pdf && pdf->isPlaceholder(); }
    bool epubStillOpening() const { return (!pdf && !epub) || firstChapterLaying; }
    bool stillOpening() const { return pdfStillOpening() || epubStillOpening(); }

    // The book's package as read (here or on a worker): what the page view
    // shows and lays out.
    void adoptEpub(std::shared_ptr<const engine::EpubBook> content);

    // The answer of the worker that read the EPUB's package (content null:
    // refused, for the reason given).
    void epubOpened(std::shared_ptr<const engine::EpubBook> content, std::optional<BookOpenError> error);

    // The answer of the worker that opened the PDF (pages null: refused).
    void pdfOpened(std::unique_ptr<engine::PdfPages> pages, const QString& error);

    // Between the loading events, while a chapter is laid out on this thread:
    // the placeholder is on screen meanwhile.
    void showPlaceholder();

    void askAppearance();

    void update();

    // Shows a location without events (ours: the common step of every move).
    void show(const KRBookLocation& location);

    double clampScroll(double y);

    bool jump(const KRBookLocation& target);

    // Turns to (spine index, page); false when there is nothing there.
    bool turnTo(int spineIndex, int targetPage, bool toEnd);

    // The images of the pages the next turn shows (the next chapter's first
    // page at a chapter's end) are decoded on the next turn of the loop,
    // while the reader reads this one.
    void preloadAhead();

    // The chapters around the shown page are laid out on workers, so that
    // turning over a chapter end finds them ready.
    void prepareNeighbours();

    // The page tables of every chapter not laid out, on workers: those
    // before the shown one first (the shown page's number in the book needs
    // them all), nearest first, then those after it.
    void preparePageTables();

    // --- Fixed layout ---------------------------------------------------------------

    // Pixels per point at the current zoom or fit.
    double pdfScale(int page) const;
    QSize pdfPixels(int page) const;
    double pdfTop(int page) const;
    int pdfPageAt(double y) const;

    // atBottom: a page larger than the view shows its bottom (the reader
    // went back from the top of the page after it).
    bool turnToPdfPage(int target, bool atBottom = false);

    void pdfPaint(QPainter& painter);
    // The pages in sight and where each one's top left corner is drawn.
    std::vector<std::pair<int, QPoint>> pdfPagesShown() const;
    // A point of the view on a page in sight: the page and the point on it,
    // in points.
    Hit pdfHitAt(const QPoint& point) const;
    // A drag from the press over a page's text selects it.
    void pdfDrag(const QPoint& point);
    // Where characters [from, to) of a page in sight are drawn.
    QRect pdfScreenRect(int page, int from, int to) const;

    // --- Fixed layout: pages larger than the view ------------------------------------

    // The pages shown together with the margin around them, in pixels.
    QSize pdfSpreadSize() const;
    // A pre-paginated document's page with the margin around it, in pixels.
    QSize fixedSpreadSize() const;
    QSize spreadSize() const { return pdf ? pdfSpreadSize() : fixedSpreadSize(); }
    bool pans() const { return (pdf || fixedEpub) && !continuous; }
    // Back over the top edge of a large page: the page before, at its
    // bottom when it is large too.
    void previousAtEdge(bool atBottom);

    // The wheel on a large page moves it, and turns the page only once it
    // is at its edge; false when the wheel is not for the page.
    bool wheelPan(QWheelEvent* event);

    // Paged, the wheel's steps add up to a notch before the page turns: down
    // to the next page, up to the one before (at its bottom when asked, from
    // the top edge of a large page).
    void wheelTurn(double delta, bool backAtBottom);

    // Keys on a large page move it, and turn at its edge; false for keys
    // that are not for the page.
    bool keyPan(QKeyEvent* event);

    bool hasNext();

    bool hasPrevious();

    void next();

    void previous();

    void nextChapter();

    void previousChapter();

    void scrollBy(double layoutDelta);

    // --- Settings ------------------------------------------------------------------

    // The work for the chapters not shown, now or (while the window is being
    // resized) once the size has held for a moment.
    void prepareOthers(double delay);

    void relayout(
        KRLayoutChangedEvent::Cause cause, const std::function<void()>& change, double othersDelay = 0);

    // --- Painting ------------------------------------------------------------------

    QColor background() const;

    std::vector<QAbstractTextDocumentLayout::Selection> selectionsFor(engine::ChapterDocument& doc);

    void paint(QPainter& painter);

    // --- Input -----------------------------------------------------------------------

    Hit hitAt(const QPoint& point);

    // The rectangle of a document range on screen (view coordinates). A range
    // that ends where a line starts ends on the line before, and one that
    // starts where a line ends starts on the next: neither edge adds a line
    // (unless the range holds nothing else, a paragraph's end alone).
    QRect screenRect(int from, int to);

    std::optional<KRBookTextRange> selectionRange();

    QString rangeText(const KRBookTextRange& range) const;

    void emitSelection(bool finished);

    void dismissSelection(bool report);

    void createHighlightFor(
        const KRBookTextRange& range, const QString& userData, std::shared_ptr<KRPopupMenuLocation> location);

    void press(QMouseEvent* event);

    void move(QMouseEvent* event);

    void release(QMouseEvent* event);

    void finishSelection();

    void doubleClick(QMouseEvent* event);

    void click(const QPoint& point);

    void followLink(const QString& href);

    // Where a link of the shown document leads. Its href arrives resolved
    // against the shown document; one that names no document there is
    // looked for as the book resolves references (beside the package
    // document, then by its file name).
    std::optional<KRBookLocation> linkTarget(const QString& path, const QString& fragment) const;

    // The relative reference from a folder ("" or ending in "/") to a path,
    // both inside the container.
    static QString relativeHref(const QString& folder, const QString& path);

    void wheel(QWheelEvent* event);

    // Swipes turn pages along the chosen orientation: towards the start of
    // the reading direction is the next page.
    void swipe(double angle);

    void key(QKeyEvent* event);
};
