#include "engine/pageview/ViewerBookViewController.h"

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

namespace {

using engine::ChapterDocument;

constexpr int kMinFacingPageWidth = 400;
// A page's lines hold at most about this many average characters at the
// narrowest margin setting, and this many fewer for each step of margin.
constexpr double kMeasureCharacters = 80.0;
constexpr double kMeasureCharactersPerMargin = 4.0;
// A resize relays the shown chapter at once, the others once it held this long.
constexpr double kResizeSettleSeconds = 0.3;
// Pages laid out ahead of the shown ones and behind them, on workers; a
// chapter whose pages are not known yet counts as this many.
constexpr int kPagesAhead = 8;
constexpr int kPagesBehind = 3;
constexpr int kUnknownChapterPages = 4;
// Fixed-layout pages: the margin around a spread and the gap between its
// pages; a wheel notch or arrow key moves a large page this far (pixels).
constexpr int kPdfMargin = 8;
constexpr int kPdfGap = 8;
constexpr int kPanStep = 48;
// A mouse wheel's scroll drag ends once the wheel rested this long.
constexpr double kWheelRestSeconds = 0.3;

float snap(float value, const float (&choices)[3])
{
    float best = choices[0];
    for (float c : choices)
        if (std::fabs(c - value) < std::fabs(best - value))
            best = c;
    return best;
}

double textFactor(int size)
{
    return 1.0 + 0.125 * (size - KRBookReaderProtocol::kDefaultTextSize);
}

// The menu location of a selection, highlight or image.
class MenuLocation : public KRPopupMenuLocation {
public:
    MenuLocation(QRect rect, QWidget* view)
        : rect_(rect)
        , view_(view)
    {
    }
    QRect rect() const override { return rect_; }
    QWidget* view() const override { return view_; }
    bool mayMove() const override { return visible_; }
    void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
        std::weak_ptr<KRMenuInteractionDelegate> weak = delegate_;
        const QRect r = rect_;
        platform::mainAsync([weak, r] {
            if (auto d = weak.lock())
                d->showMenu(r.x(), r.y(), r.width(), r.height());
        });
    }
    void release() override { delegate_.reset(); }

    void hide()
    {
        if (auto d = delegate_.lock())
            d->hideMenuForInteraction();
    }
    void moveTo(QRect rect)
    {
        rect_ = rect;
        if (auto d = delegate_.lock())
            d->showMenu(rect.x(), rect.y(), rect.width(), rect.height());
    }
    void dismiss()
    {
        visible_ = false;
        if (auto d = delegate_.lock())
            d->dismissMenu();
        delegate_.reset();
    }

private:
    QRect rect_;
    QPointer<QWidget> view_;
    std::weak_ptr<KRMenuInteractionDelegate> delegate_;
    bool visible_ = true;
};

} // namespace

struct ViewerBookViewController::State {
    enum class Move { Jump, Turn, Scroll, Restore };

    struct Hit {
        bool valid = false;
        int spine = 0;
        int position = 0;
        QPointF layoutPoint;
        int slot = 0;
    };

    struct SpeechBlock {
        int spine = 0;
        int start = 0;
        int length = 0;
    };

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
    bool clearOnTurn = false;
    bool clearOnScroll = false;
    std::optional<KRBookTextRange> limit;
    std::vector<KRBookLocation> back;

    // Position: the shown spine document and its page (or scroll offset in
    // layout units when scrolling).
    int spine = 0;
    int page = 0;
    double scrollY = 0;
    bool laidOut = false;
    bool loading = false;
    double wheelAccumulator = 0;
    // Paged fixed layout: how far a spread larger than the view is moved
    // (pixels from its top left), the drag that moves it, and its bars.
    double panX = 0;
    double panY = 0;
    bool panning = false;
    QPoint panFrom;
    QPointF panAtPress;
    QPointer<QScrollBar> horizontalBar;
    QPointer<QScrollBar> verticalBar;
    bool syncingBars = false;
    // The location a relayout keeps on screen: the target of the last jump,
    // else the start of the page turned or scrolled to.
    std::optional<KRBookLocation> anchor;

    std::map<int, std::unique_ptr<ChapterDocument>> chapters;
    // The page starts (engine offsets) of chapters under the current
    // settings, laid out or not; complete once the workers are done.
    std::map<int, std::vector<int>> pageTables;
    bool pageTablesComplete = false;
    bool painting = false;
    platform::MainClock::TimerId othersTimer = 0;
    int layouts = 0;
    bool preloadQueued = false;

    // A scroll drag in continuous scrolling (wheel or touchpad), from its
    // first scroll to its end; an unphased wheel ends once it rested a moment.
    bool scrollDragging = false;
    QPoint scrollDragPoint;
    platform::MainClock::TimerId scrollDragTimer = 0;

    // Selection, in the shown spine document, as document positions.
    bool selecting = false;
    bool dragged = false;
    QPoint pressPoint;
    Hit pressHit;
    int selectionSpine = -1;
    int selectionAnchor = 0;
    int selectionPosition = 0;
    std::shared_ptr<MenuLocation> menu;
    // Links that led nowhere, logged once each.
    std::set<QString> unresolvedLinks;

    KRHighlightCollection highlights;
    rx::Disposable highlightSubscription;
    QString searchText;
    int spokenBlock = -1;
    // The paragraph blocks read aloud, listed on a worker when speech is
    // first wanted; the calls waiting for them run once they arrive.
    std::vector<SpeechBlock> speechBlocks;
    bool speechBlocksKnown = false;
    std::shared_ptr<engine::CallToken> speechBlocksCall;
    std::vector<std::function<void()>> speechBlocksWaiting;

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
    rx::PublishSubject<rx::Unit> historyCleared;
    rx::PublishSubject<QPoint> willBeginDragging;
    rx::PublishSubject<KRScrollDraggingEndedEvent> didEndDragging;
    rx::PublishSubject<rx::Unit> startLoading;
    rx::PublishSubject<rx::Unit> finishLoading;
    rx::PublishSubject<std::shared_ptr<KRAppearance>> customizeAppearance;
    rx::PublishSubject<KRBookLocation> blocked;
    rx::PublishSubject<KRLayoutChangedEvent> layoutChanged;

    // Last, so that its work is dropped before anything it reports to goes.
    std::unique_ptr<engine::ChapterPreparer> preparer;

    // --- Geometry --------------------------------------------------------------

    QSize viewSize() const
    {
        const QSize size = canvas ? canvas->size() : QSize();
        return size.isEmpty() ? QSize(800, 600) : size;
    }
    bool facingPossible() const { return viewSize().width() >= 2 * kMinFacingPageWidth; }
    bool fixedLayout() const { return pdf != nullptr || fixedEpub; }
    bool facing() const { return !continuous && !fixedEpub && preferFacing && facingPossible(); }
    int slotCount() const { return facing() ? 2 : 1; }
    QRect slotRect(int slot) const
    {
        const QSize size = viewSize();
        if (slotCount() == 1)
            return QRect(QPoint(0, 0), size);
        const int half = size.width() / 2;
        return slot == 0 ? QRect(0, 0, half, size.height())
                         : QRect(half, 0, size.width() - half, size.height());
    }
    QMargins pageMargins() const
    {
        const int horizontal = static_cast<int>(std::lround(16.0 * margin));
        const int vertical = static_cast<int>(std::lround(12.0 + 8.0 * margin));
        return QMargins(horizontal, vertical, horizontal, vertical);
    }
    // The widest line a page shows, in view pixels: about 80 average
    // characters of the page's font at the widest margin setting, fewer as
    // the margins grow.
    double measureLimit() const
    {
        if (const auto it = characterWidths.find(font); it == characterWidths.end())
            characterWidths[font] = engine::averageCharacterWidth(font);
        const double characters = kMeasureCharacters - kMeasureCharactersPerMargin * (margin - 1.0);
        return characters * characterWidths.at(font) * factor();
    }
    QRect pageBox(int slot) const
    {
        if (fixedEpub) {
            // The document's page, scaled and centred where it fits the
            // view, else moved by the pan.
            const QSizeF page = fixedSize(spine) * factor();
            const QRect r = slotRect(slot);
            const QSize spread = fixedSpreadSize();
            const int left = spread.width() <= r.width()
                ? r.left() + std::max(0, static_cast<int>((r.width() - page.width()) / 2))
                : r.left() + kPdfMargin - static_cast<int>(std::lround(panX));
            const int top = spread.height() <= r.height()
                ? r.top() + std::max(0, static_cast<int>((r.height() - page.height()) / 2))
                : r.top() + kPdfMargin - static_cast<int>(std::lround(panY));
            return QRect(left, top, static_cast<int>(page.width()), static_cast<int>(page.height()));
        }
        // Wide windows widen the side margins so that lines stay readable;
        // facing pages keep their inner margins and widen the outer ones.
        QRect box = slotRect(slot).marginsRemoved(pageMargins());
        const int extra = box.width() - static_cast<int>(std::ceil(measureLimit()));
        if (extra > 0) {
            if (slotCount() == 2 && slot == 0)
                box.setLeft(box.left() + extra);
            else if (slotCount() == 2)
                box.setRight(box.right() - extra);
            else
                box.adjust(extra / 2, 0, -(extra - extra / 2), 0);
        }
        return box;
    }
    double factor() const
    {
        if (fixedEpub) {
            const QSizeF page = fixedSize(spine);
            const QSize view = viewSize();
            const double fitWidth = (view.width() - 16) / page.width();
            const double fitHeight = (view.height() - 16) / page.height();
            if (fit == Fit::Width)
                return std::max(0.05, fitWidth);
            if (fit == Fit::Height)
                return std::max(0.05, std::min(fitWidth, fitHeight));
            return zoom;
        }
        return textFactor(textSize);
    }

    // The page size a pre-paginated document declares (its viewport), else
    // 800 × 1000.
    QSizeF fixedSize(int index) const
    {
        if (const auto it = fixedSizes.find(index); it != fixedSizes.end())
            return it->second;
        QSizeF size(800, 1000);
        static const QRegularExpression viewport(
            QStringLiteral("<meta[^>]+name=[\"']viewport[\"'][^>]+content=[\"'][^\"']*width\\s*=\\s*(\\d+)[^"
                           "\"']*height\\s*=\\s*(\\d+)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = viewport.match(QString::fromUtf8(epub->documentHtml(index).left(4096)));
        if (m.hasMatch() && m.captured(1).toInt() > 0 && m.captured(2).toInt() > 0)
            size = QSizeF(m.captured(1).toInt(), m.captured(2).toInt());
        fixedSizes[index] = size;
        return size;
    }

    engine::ChapterStyle style(int index) const
    {
        engine::ChapterStyle s;
        const QRect box = pageBox(0);
        s.pageSize = QSizeF(std::max(40.0, box.width() / factor()), std::max(40.0, box.height() / factor()));
        if (fixedEpub) {
            s.pageSize = fixedSize(index);
            s.font = 0;
            s.lineHeight = 1.0f;
            s.mode = mode;
            s.continuous = true;
            return s;
        }
        s.font = font;
        s.lineHeight = lineHeight;
        s.mode = mode;
        s.continuous = continuous;
        return s;
    }

    static bool sameStyle(const engine::ChapterStyle& a, const engine::ChapterStyle& b)
    {
        return std::fabs(a.pageSize.width() - b.pageSize.width()) < 0.5
            && std::fabs(a.pageSize.height() - b.pageSize.height()) < 0.5 && a.font == b.font
            && a.lineHeight == b.lineHeight && a.mode == b.mode && a.continuous == b.continuous;
    }

    // --- Chapters ----------------------------------------------------------------

    bool isLaidOut(int index) const
    {
        const auto it = chapters.find(index);
        return it != chapters.end() && sameStyle(it->second->style(), style(index));
    }

    // The pages of a chapter under the current settings: laid out, else from
    // its page table, else a guess.
    int pagesOf(int index) const
    {
        if (isLaidOut(index))
            return chapters.at(index)->pageCount();
        if (const auto it = pageTables.find(index); it != pageTables.end())
            return std::max(1, static_cast<int>(it->second.size()));
        return kUnknownChapterPages;
    }

    // The chapters to have laid out around the shown page, nearest first: on
    // each side at least one, and as many as it takes to hold kPagesAhead
    // pages after the shown ones (kPagesBehind before them), so that a
    // reader turning steadily through short chapters finds each one ready.
    std::vector<int> chaptersAround() const
    {
        std::vector<int> out;
        const int at = orderIndex(spine);
        if (at < 0 || pdf || fixedEpub)
            return out;
        const int count = static_cast<int>(readingOrder.size());
        // In continuous scrolling a chapter is one long page.
        int ahead = continuous ? 0 : std::max(0, pagesOf(spine) - (page + pageStep()));
        int behind = continuous ? 0 : page;
        const int wantedAhead = continuous ? 1 : kPagesAhead;
        const int wantedBehind = continuous ? 1 : kPagesBehind;
        std::vector<int> after;
        std::vector<int> before;
        for (int i = at + 1; i < count && (after.empty() || ahead < wantedAhead); ++i) {
            after.push_back(readingOrder[static_cast<std::size_t>(i)]);
            ahead += continuous ? 1 : pagesOf(after.back());
        }
        for (int i = at - 1; i >= 0 && (before.empty() || behind < wantedBehind); --i) {
            before.push_back(readingOrder[static_cast<std::size_t>(i)]);
            behind += continuous ? 1 : pagesOf(before.back());
        }
        if (!after.empty())
            out.push_back(after.front());
        if (!before.empty())
            out.push_back(before.front());
        if (after.size() > 1)
            out.insert(out.end(), after.begin() + 1, after.end());
        if (before.size() > 1)
            out.insert(out.end(), before.begin() + 1, before.end());
        return out;
    }

    bool isAround(int index) const
    {
        const std::vector<int> around = chaptersAround();
        return std::find(around.begin(), around.end(), index) != around.end();
    }

    // Keeps a laid-out chapter, and lets go of those neither shown nor
    // around the shown page.
    void keep(std::unique_ptr<ChapterDocument> doc)
    {
        const int index = doc->spineIndex();
        if (!fixedEpub && !continuous)
            pageTables[index] = engine::pageTableOf(*doc);
        chapters.insert_or_assign(index, std::move(doc));
        const std::vector<int> around = chaptersAround();
        for (auto it = chapters.begin(); it != chapters.end();) {
            const int i = it->first;
            if (i == index || i == spine || std::find(around.begin(), around.end(), i) != around.end())
                ++it;
            else
                it = chapters.erase(it);
        }
    }

    // A chapter no longer shown keeps its layout, not its decoded images.
    void leaveChapter(int index)
    {
        if (const auto it = chapters.find(index); it != chapters.end() && index != spine)
            it->second->releaseImages();
    }

    ChapterDocument& chapter(int index)
    {
        if (!isLaidOut(index))
            keep(engine::buildChapter(*epub, resources, index, style(index)));
        return *chapters.at(index);
    }

    // The shown chapter as it shows: once the view has a new size and until
    // its relayout, the layout it was shown with (laying it out again at the
    // new size would read the old page number in the new pages).
    ChapterDocument& shownChapter()
    {
        const auto it = chapters.find(spine);
        return it != chapters.end() ? *it->second : chapter(spine);
    }

    int orderIndex(int spineIndex) const
    {
        const auto it = std::find(readingOrder.begin(), readingOrder.end(), spineIndex);
        return it == readingOrder.end() ? -1 : static_cast<int>(it - readingOrder.begin());
    }

    // The spine document a location shows in (a folded repeat shows its first).
    int shownSpine(int spineIndex) const
    {
        if (pdf)
            return std::clamp(spineIndex, 0, pdf->pageCount() - 1);
        if (spineIndex < 0 || spineIndex >= epub->spineCount())
            return readingOrder.front();
        if (orderIndex(spineIndex) >= 0)
            return spineIndex;
        const QString path = epub->spineItem(spineIndex).path;
        for (int s : readingOrder)
            if (epub->spineItem(s).path == path)
                return s;
        return readingOrder.front();
    }

    KRBookLocation locationAt(int spineIndex, int offset) const
    {
        if (pdf)
            return KRBookLocation(spineIndex, offset);
        return KRBookLocation(spineIndex, offset, epub->spineItem(spineIndex).idref);
    }

    // --- Locations -----------------------------------------------------------------

    int pageStep() const { return facing() ? 2 : 1; }
    int spreadStart(int p) const { return facing() ? p - (p % 2) : p; }

    KRBookLocation current()
    {
        if (pdf)
            return locationAt(continuous ? pdfPageAt(scrollY) : spine, 0);
        ChapterDocument& doc = shownChapter();
        if (continuous) {
            const int pos = doc.document()->documentLayout()->hitTest(QPointF(0, scrollY), Qt::FuzzyHit);
            return locationAt(spine, doc.offsetOfPosition(std::max(0, pos)));
        }
        return locationAt(spine, doc.pageStartOffset(page));
    }

    // The end of what is shown (the start of the next page or spread).
    KRBookLocation shownEnd()
    {
        if (pdf)
            return locationAt(current().spineIndex() + (continuous ? 1 : pageStep()), 0);
        ChapterDocument& doc = shownChapter();
        const int next = page + pageStep();
        if (continuous || next >= doc.pageCount())
            return locationAt(spine, doc.textLength() + 1);
        return locationAt(spine, doc.pageStartOffset(next));
    }

    bool allowed(const KRBookLocation& start, const KRBookLocation& end) const
    {
        if (!limit)
            return true;
        return start < limit->end() && limit->start() < end;
    }

    // A location the limit lets the view show: the location itself, else
    // the start of the range.
    KRBookLocation within(const KRBookLocation& location) const
    {
        if (!limit || limit->contains(location))
            return location;
        return locationAt(limit->start().spineIndex(), std::max(0, limit->start().offset()));
    }

    // A limit set while the view shows none of its range moves the view to
    // the range's start, as though the reader had been shown it from there.
    void enterLimit()
    {
        if (!limit || !laidOut || stillOpening() || allowed(current(), shownEnd()))
            return;
        const int index = limit->start().spineIndex();
        if (index < 0 || index >= (pdf ? pdf->pageCount() : epub->spineCount()))
            return;
        const KRBookLocation start = locationAt(index, std::max(0, limit->start().offset()));
        dismissSelection(true);
        show(start);
        anchor = start;
        remember();
        didNavigate.onNext(current());
    }

    // --- Events --------------------------------------------------------------------

    // Where the book reopens.
    void remember()
    {
        if (const auto& store = book->userData(); store && laidOut)
            store->setReadingPosition(book->getIdentifier(), anchor.value_or(current()));
    }

    void clearHistory()
    {
        if (back.empty())
            return;
        back.clear();
        historyCleared.onNext(rx::Unit {});
    }

    void startLoadingPage()
    {
        loading = true;
        startLoading.onNext(rx::Unit {});
        if (auto d = delegate.lock()) {
            d->placeholderImage();
            d->placeholderBackgroundColor();
        }
    }

    void finishLoadingPage()
    {
        loading = false;
        finishLoading.onNext(rx::Unit {});
    }

    // The first page: where the reader last was, or where it asked to go
    // while a PDF was still opening.
    void showFirstPage()
    {
        if (!appearanceAsked)
            askAppearance();
        const int count = pdf ? pdf->pageCount() : epub->spineCount();
        KRBookLocation start = locationAt(spine, 0);
        if (const auto& store = book->userData())
            if (const auto last = store->readingPosition(book->getIdentifier());
                last && last->spineIndex() >= 0 && last->spineIndex() < count)
                start = locationAt(last->spineIndex(), std::max(0, last->offset()));
        if (const auto target = std::exchange(openingTarget, std::nullopt);
            target && target->spineIndex() >= 0 && target->spineIndex() < count)
            start = locationAt(target->spineIndex(), std::max(0, target->offset()));
        start = within(start);
        show(start);
        anchor = start;
        preparePageTables();
        // The reader learns where the book opened (its bar, its scrubber)
        // as it does after every move.
        didNavigate.onNext(current());
    }

    bool pdfStillOpening() const { return pdf && pdf->isPlaceholder(); }
    bool epubStillOpening() const { return !pdf && !epub; }
    bool stillOpening() const { return pdfStillOpening() || epubStillOpening(); }

    // The book's package as read (here or on a worker): what the page view
    // shows and lays out.
    void adoptEpub(std::shared_ptr<const engine::EpubBook> content)
    {
        epub = std::move(content);
        resources = std::make_shared<engine::BookResources>(epub);
        preparer = std::make_unique<engine::ChapterPreparer>(epub, resources);
        fixedEpub = epub->package().fixedLayout;
        readingOrder.clear();
        QSet<QString> seen;
        for (int i = 0; i < epub->spineCount(); ++i) {
            const QString doc = epub->spineItem(i).path;
            if (seen.contains(doc))
                continue;
            seen.insert(doc);
            readingOrder.push_back(i);
        }
        spine = readingOrder.front();
    }

    // The answer of the worker that read the EPUB's package (content null:
    // refused, for the reason given).
    void epubOpened(std::shared_ptr<const engine::EpubBook> content, std::optional<BookOpenError> error)
    {
        if (content && content->spineCount() == 0)
            error = BookOpenError(BookOpenError::Case::ContentCorrupted,
                QStringLiteral("%1 has no spine").arg(book->filePath()));
        if (error) {
            LOG_ERROR("EPUB book {} could not be opened: {}", book->filePath(), error->detail());
            openFailed.onNext(*error);
            return;
        }
        adoptEpub(std::move(content));
        // A fixed-layout book answers otherwise than the reflowable one the
        // page view stood for meanwhile.
        if (fixedEpub)
            layoutChanged.onNext(
                KRLayoutChangedEvent { KRLayoutChangedEvent::Cause::Display, locationAt(spine, 0) });
        // Speech asked for meanwhile lists the blocks now.
        if (speech || !speechBlocksWaiting.empty())
            whenSpeechBlocksKnown(nullptr);
        if (std::exchange(showWhenOpened, false))
            showFirstPage();
    }

    // The answer of the worker that opened the PDF (pages null: refused).
    void pdfOpened(std::unique_ptr<engine::PdfPages> pages, const QString& error)
    {
        if (!pages) {
            LOG_ERROR("PDF book {} could not be opened: {}", book->filePath(), error);
            openFailed.onNext(BookOpenError(BookOpenError::Case::ContentCorrupted, error));
            return;
        }
        pdf = std::move(pages);
        if (std::exchange(showWhenOpened, false))
            showFirstPage();
    }

    // Between the loading events, while a chapter is laid out on this thread:
    // the placeholder is on screen meanwhile.
    void showPlaceholder()
    {
        if (canvas && canvas->isVisible() && !painting)
            canvas->repaint();
    }

    void askAppearance()
    {
        appearanceAsked = true;
        customizeAppearance.onNext(appearance);
    }

    void update()
    {
        if (!canvas)
            return;
        if (fixedEpub)
            clampPan(); // the zoom, the fit or the window changed under it
        syncScrollBars();
        canvas->update();
        canvas->noteShownText();
    }

    // Shows a location without events (ours: the common step of every move).
    void show(const KRBookLocation& location)
    {
        const int target = shownSpine(location.spineIndex());
        if (pdf) {
            const bool first = !laidOut;
            const int shown = facing() ? target - (target % 2) : target;
            if (shown != spine)
                panX = panY = 0; // another page shows from its top left
            spine = shown;
            if (continuous)
                scrollY = pdfTop(target);
            clampPan();
            laidOut = true;
            if (first)
                finishLoadingPage();
            update();
            return;
        }
        const bool changing = target != spine || !laidOut;
        if (changing && !loading)
            startLoadingPage();
        if (target != spine)
            panX = panY = 0; // another page shows from its top left
        const int left = spine;
        spine = target;
        if (changing)
            leaveChapter(left);
        if (changing && !isLaidOut(spine))
            showPlaceholder();
        ChapterDocument& doc = chapter(spine);
        if (continuous) {
            const int pos = doc.positionOfOffset(location.offset());
            const QTextBlock block = doc.document()->findBlock(pos);
            double y = 0;
            if (block.isValid()) {
                const QRectF rect = doc.document()->documentLayout()->blockBoundingRect(block);
                const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
                y = rect.top() + (line.isValid() ? line.y() : 0.0);
            }
            scrollY = clampScroll(y);
            page = 0;
        } else {
            page = spreadStart(doc.pageOfOffset(location.offset()));
        }
        laidOut = true;
        if (changing)
            finishLoadingPage();
        update();
        preloadAhead();
        // After a change of settings the relayout prepares the rest itself.
        if (changing)
            prepareNeighbours();
    }

    double clampScroll(double y)
    {
        ChapterDocument& doc = chapter(spine);
        const double visible = viewSize().height() / factor();
        return std::clamp(y, 0.0, std::max(0.0, doc.contentHeight() - visible * 0.5));
    }

    bool jump(const KRBookLocation& target)
    {
        if (limit && !limit->contains(target) && !(target == limit->end())) {
            blocked.onNext(target);
            return false;
        }
        const KRBookLocation from = current();
        back.erase(std::remove(back.begin(), back.end(), from), back.end());
        back.insert(back.begin(), from);
        dismissSelection(true);
        show(target);
        anchor = target;
        remember();
        didNavigate.onNext(target);
        return true;
    }

    // Turns to (spine index, page); false when there is nothing there.
    bool turnTo(int spineIndex, int targetPage, bool toEnd)
    {
        const int previousSpine = spine;
        const int previousPage = page;
        const double previousScroll = scrollY;
        const bool changing = spineIndex != spine;
        // A chapter known only by its page table is refused without laying
        // it out.
        if (changing && limit && !continuous && !isLaidOut(spineIndex)) {
            if (const auto it = pageTables.find(spineIndex); it != pageTables.end() && !it->second.empty()) {
                const auto& starts = it->second;
                const std::size_t p = toEnd ? starts.size() - 1
                                            : static_cast<std::size_t>(std::clamp(
                                                targetPage, 0, static_cast<int>(starts.size()) - 1));
                const std::size_t first = facing() ? p - (p % 2) : p;
                const std::size_t after = first + static_cast<std::size_t>(pageStep());
                const KRBookLocation start = locationAt(spineIndex, starts[first]);
                const KRBookLocation end = after < starts.size()
                    ? locationAt(spineIndex, starts[after])
                    : locationAt(spineIndex, static_cast<int>(epub->documentText(spineIndex).size()) + 1);
                if (!allowed(start, end)) {
                    blocked.onNext(start);
                    return false;
                }
            }
        }
        if (changing) {
            spine = spineIndex;
            panX = panY = 0;
            startLoadingPage();
            if (!isLaidOut(spine))
                showPlaceholder();
        }
        ChapterDocument& doc = chapter(spine);
        if (continuous) {
            scrollY = toEnd ? clampScroll(doc.contentHeight()) : 0;
            page = 0;
        } else {
            page = spreadStart(toEnd ? doc.pageCount() - 1 : std::clamp(targetPage, 0, doc.pageCount() - 1));
        }
        const KRBookLocation start = current();
        const KRBookLocation end = shownEnd();
        if (!allowed(start, end)) {
            spine = previousSpine;
            page = previousPage;
            scrollY = previousScroll;
            if (changing) {
                chapter(spine);
                finishLoadingPage();
            }
            update();
            blocked.onNext(start);
            return false;
        }
        if (changing) {
            finishLoadingPage();
            leaveChapter(previousSpine);
        }
        if (clearOnTurn)
            clearHistory();
        anchor = start;
        remember();
        dismissSelection(true);
        update();
        preloadAhead();
        prepareNeighbours();
        didNavigate.onNext(start);
        return true;
    }

    // The images of the pages the next turn shows (the next chapter's first
    // page at a chapter's end) are decoded on the next turn of the loop,
    // while the reader reads this one.
    void preloadAhead()
    {
        if (pdf || fixedEpub || continuous || preloadQueued)
            return;
        preloadQueued = true;
        QPointer<ViewerBookViewController> self(owner);
        platform::mainAsync([self] {
            if (!self)
                return;
            State* st = self->state_.get();
            st->preloadQueued = false;
            const auto shown = st->chapters.find(st->spine);
            if (!st->laidOut || shown == st->chapters.end())
                return;
            const int count = shown->second->pageCount();
            for (int p = st->page + st->pageStep(); p < st->page + 2 * st->pageStep(); ++p) {
                if (p < count) {
                    shown->second->preloadImages(p);
                    continue;
                }
                const int at = st->orderIndex(st->spine);
                if (at < 0 || at + 1 >= static_cast<int>(st->readingOrder.size()))
                    return;
                const int next = st->readingOrder[static_cast<std::size_t>(at + 1)];
                if (st->isLaidOut(next))
                    st->chapters.at(next)->preloadImages(p - count);
            }
        });
    }

    // The chapters around the shown page are laid out on workers, so that
    // turning over a chapter end finds them ready.
    void prepareNeighbours()
    {
        if (!preparer || pdf || fixedEpub)
            return;
        for (const int index : chaptersAround()) {
            if (isLaidOut(index) || preparer->isPreparingDocument(index))
                continue;
            preparer->prepareDocument(index, style(index), [this](std::unique_ptr<ChapterDocument> doc) {
                const int index = doc->spineIndex();
                if (!sameStyle(doc->style(), style(index)) || isLaidOut(index))
                    return; // the settings changed meanwhile
                if (index != spine && !isAround(index))
                    return; // the reader went elsewhere
                keep(std::move(doc));
                // Its page count is known now: it may take more, or fewer.
                prepareNeighbours();
            });
        }
    }

    // The page tables of every chapter not laid out, on workers: those
    // before the shown one first (the shown page's number in the book needs
    // them all), nearest first, then those after it.
    void preparePageTables()
    {
        pageTablesComplete = false;
        if (!preparer || pdf || fixedEpub || continuous) {
            pageTablesComplete = true;
            return;
        }
        const int at = std::max(0, orderIndex(spine));
        std::vector<int> order;
        auto add = [&](int to) {
            const int index = readingOrder[static_cast<std::size_t>(to)];
            if (!pageTables.count(index))
                order.push_back(index);
        };
        for (int to = at - 1; to >= 0; --to)
            add(to);
        for (int to = at + 1; to < static_cast<int>(readingOrder.size()); ++to)
            add(to);
        const engine::ChapterStyle wanted = style(spine);
        preparer->preparePageTables(
            std::move(order), wanted,
            [this, wanted](int index, std::vector<int> starts) {
                if (sameStyle(wanted, style(index)) && !isLaidOut(index))
                    pageTables[index] = std::move(starts);
            },
            [this] { pageTablesComplete = true; });
    }

    // --- Fixed layout ---------------------------------------------------------------

    // Pixels per point at the current zoom or fit.
    double pdfScale(int page) const
    {
        const QSizeF points = pdf->pageSize(page);
        const QSize view = viewSize();
        const double slotWidth = static_cast<double>(view.width()) / (facing() ? 2 : 1);
        if (fit == Fit::Width && points.width() > 0)
            return std::max(0.05, (slotWidth - 16) / points.width());
        if (fit == Fit::Height && points.height() > 0 && points.width() > 0)
            return std::max(
                0.05, std::min((view.height() - 16) / points.height(), (slotWidth - 16) / points.width()));
        return zoom * 96.0 / 72.0;
    }
    QSize pdfPixels(int page) const
    {
        const QSizeF points = pdf->pageSize(page);
        const double f = pdfScale(page);
        return QSize(std::max(1, static_cast<int>(points.width() * f)),
            std::max(1, static_cast<int>(points.height() * f)));
    }
    double pdfTop(int page) const
    {
        double y = 0;
        for (int p = 0; p < page && p < pdf->pageCount(); ++p)
            y += pdfPixels(p).height() + 12;
        return y;
    }
    int pdfPageAt(double y) const
    {
        double top = 0;
        for (int p = 0; p < pdf->pageCount(); ++p) {
            const double next = top + pdfPixels(p).height() + 12;
            if (y < next - 6)
                return p;
            top = next;
        }
        return pdf->pageCount() - 1;
    }

    // atBottom: a page larger than the view shows its bottom (the reader
    // went back from the top of the page after it).
    bool turnToPdfPage(int target, bool atBottom = false)
    {
        target = std::clamp(target, 0, pdf->pageCount() - 1);
        const KRBookLocation to = locationAt(target, 0);
        if (!allowed(to, locationAt(target + pageStep(), 0))) {
            blocked.onNext(to);
            return false;
        }
        spine = facing() ? target - (target % 2) : target;
        if (continuous)
            scrollY = pdfTop(target);
        panY = atBottom ? maxPanY() : 0;
        clampPan();
        if (clearOnTurn)
            clearHistory();
        anchor = to;
        remember();
        update();
        didNavigate.onNext(to);
        return true;
    }

    void pdfPaint(QPainter& painter)
    {
        const QSize size = viewSize();
        painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x60, 0x60, 0x60));
        const QColor mark = appearance->color(KRAppearance::kSearchMatch).value_or(QColor(255, 255, 0));
        auto drawMarks = [&](int p, QPoint at) {
            if (searchText.isEmpty())
                return;
            const double f = pdfScale(p);
            QColor c = mark;
            c.setAlpha(110);
            for (const QRectF& r : pdf->find(p, searchText))
                painter.fillRect(
                    QRectF(at.x() + r.x() * f, at.y() + r.y() * f, r.width() * f, r.height() * f), c);
        };
        auto drawPage = [&](int p, QPoint at) {
            const QSize pixels = pdfPixels(p);
            const QImage image = pdf->render(p, pixels);
            painter.fillRect(QRect(at, pixels), Qt::white);
            painter.drawImage(at, image);
            drawMarks(p, at);
        };
        if (continuous) {
            int p = pdfPageAt(scrollY);
            double y = pdfTop(p) - scrollY;
            while (p < pdf->pageCount() && y < size.height()) {
                const QSize pixels = pdfPixels(p);
                drawPage(p, QPoint((size.width() - pixels.width()) / 2, static_cast<int>(y) + 6));
                y += pixels.height() + 12;
                ++p;
            }
            return;
        }
        // The spread (one page, or two side by side) centred where it fits
        // the view, else moved by the pan.
        const QSize spread = pdfSpreadSize();
        const int originX = spread.width() <= size.width() ? (size.width() - spread.width()) / 2
                                                           : -static_cast<int>(std::lround(panX));
        const int originY = spread.height() <= size.height() ? (size.height() - spread.height()) / 2
                                                             : -static_cast<int>(std::lround(panY));
        int x = originX + kPdfMargin;
        const QRect visible(QPoint(0, 0), size);
        for (int slot = 0; slot < slotCount(); ++slot) {
            const int p = spine + slot;
            if (p >= pdf->pageCount())
                continue;
            const QSize pixels = pdfPixels(p);
            const QPoint at(
                x, originY + kPdfMargin + (spread.height() - 2 * kPdfMargin - pixels.height()) / 2);
            x += pixels.width() + kPdfGap;
            if (pixels.width() > size.width() || pixels.height() > size.height()) {
                // Only what shows of a large page is rendered.
                const QRect part = visible.translated(-at).intersected(QRect(QPoint(0, 0), pixels));
                if (part.isEmpty())
                    continue;
                painter.fillRect(part.translated(at), Qt::white);
                painter.drawImage(part.topLeft() + at, pdf->renderPart(p, pixels, part));
                drawMarks(p, at);
                continue;
            }
            drawPage(p, at);
        }
    }

    // --- Fixed layout: pages larger than the view ------------------------------------

    // The pages shown together with the margin around them, in pixels.
    QSize pdfSpreadSize() const
    {
        int width = 0;
        int height = 0;
        int shown = 0;
        for (int slot = 0; slot < slotCount(); ++slot) {
            if (spine + slot >= pdf->pageCount())
                continue;
            const QSize pixels = pdfPixels(spine + slot);
            width += pixels.width();
            height = std::max(height, pixels.height());
            ++shown;
        }
        return QSize(width + (shown - 1) * kPdfGap + 2 * kPdfMargin, height + 2 * kPdfMargin);
    }
    // A pre-paginated document's page with the margin around it, in pixels.
    QSize fixedSpreadSize() const
    {
        const QSizeF page = fixedSize(spine) * factor();
        return QSize(static_cast<int>(page.width()) + 2 * kPdfMargin,
            static_cast<int>(page.height()) + 2 * kPdfMargin);
    }
    QSize spreadSize() const { return pdf ? pdfSpreadSize() : fixedSpreadSize(); }
    bool pans() const { return (pdf || fixedEpub) && !continuous; }
    double maxPanX() const { return pans() ? std::max(0, spreadSize().width() - viewSize().width()) : 0.0; }
    double maxPanY() const { return pans() ? std::max(0, spreadSize().height() - viewSize().height()) : 0.0; }
    // Back over the top edge of a large page: the page before, at its
    // bottom when it is large too.
    void previousAtEdge(bool atBottom)
    {
        if (pdf) {
            turnToPdfPage(current().spineIndex() - pageStep(), atBottom);
            return;
        }
        previous();
        if (atBottom) {
            panY = maxPanY();
            update();
        }
    }
    void clampPan()
    {
        panX = std::clamp(panX, 0.0, maxPanX());
        panY = std::clamp(panY, 0.0, maxPanY());
    }
    // Moves what shows of a large page; false when it is already at that edge.
    bool panBy(double dx, double dy)
    {
        const double x = panX;
        const double y = panY;
        panX += dx;
        panY += dy;
        clampPan();
        if (x == panX && y == panY)
            return false;
        update();
        return true;
    }

    void syncScrollBars()
    {
        if (!horizontalBar || !verticalBar || !canvas)
            return;
        const QScopedValueRollback<bool> syncing(syncingBars, true);
        const int maxX = static_cast<int>(std::ceil(maxPanX()));
        const int maxY = static_cast<int>(std::ceil(maxPanY()));
        const QSize size = canvas->size();
        const int across = verticalBar->sizeHint().width();
        const int down = horizontalBar->sizeHint().height();
        horizontalBar->setVisible(maxX > 0);
        verticalBar->setVisible(maxY > 0);
        if (maxX > 0) {
            horizontalBar->setGeometry(0, size.height() - down, size.width() - (maxY > 0 ? across : 0), down);
            horizontalBar->setRange(0, maxX);
            horizontalBar->setPageStep(size.width());
            horizontalBar->setSingleStep(kPanStep);
            horizontalBar->setValue(static_cast<int>(std::lround(panX)));
        }
        if (maxY > 0) {
            verticalBar->setGeometry(size.width() - across, 0, across, size.height() - (maxX > 0 ? down : 0));
            verticalBar->setRange(0, maxY);
            verticalBar->setPageStep(size.height());
            verticalBar->setSingleStep(kPanStep);
            verticalBar->setValue(static_cast<int>(std::lround(panY)));
        }
        canvas->setCursor(
            maxX > 0 || maxY > 0 ? (panning ? Qt::ClosedHandCursor : Qt::OpenHandCursor) : Qt::ArrowCursor);
    }

    void scrollBarMoved(Qt::Orientation orientation, int value)
    {
        if (syncingBars)
            return;
        if (orientation == Qt::Horizontal)
            panBy(value - panX, 0);
        else
            panBy(0, value - panY);
    }

    // The wheel on a large page moves it, and turns the page only once it
    // is at its edge; false when the wheel is not for the page.
    bool wheelPan(QWheelEvent* event)
    {
        if (!pans() || (maxPanX() <= 0 && maxPanY() <= 0))
            return false;
        const QPoint angle = event->angleDelta();
        const double dy = -angle.y() / 120.0 * kPanStep;
        const double dx = -angle.x() / 120.0 * kPanStep;
        if (panBy(dx, dy)) {
            wheelAccumulator = 0;
            return true;
        }
        if (angle.y() == 0)
            return true; // sideways at an edge: nothing to turn
        wheelTurn(angle.y(), true);
        return true;
    }

    // Paged, the wheel's steps add up to a notch before the page turns: down
    // to the next page, up to the one before (at its bottom when asked, from
    // the top edge of a large page).
    void wheelTurn(double delta, bool backAtBottom)
    {
        wheelAccumulator += delta;
        if (wheelAccumulator <= -120) {
            wheelAccumulator = 0;
            if (hasNext())
                next();
        } else if (wheelAccumulator >= 120) {
            wheelAccumulator = 0;
            if (hasPrevious())
                previousAtEdge(backAtBottom);
        }
    }

    // Keys on a large page move it, and turn at its edge; false for keys
    // that are not for the page.
    bool keyPan(QKeyEvent* event)
    {
        if (!pans() || (maxPanX() <= 0 && maxPanY() <= 0))
            return false;
        const double page = viewSize().height() * 0.9;
        auto forward = [&](double dx, double dy) {
            if (!panBy(dx, dy) && hasNext())
                next();
        };
        auto back = [&](double dx, double dy) {
            if (!panBy(dx, dy) && hasPrevious())
                previousAtEdge(dy < 0);
        };
        switch (event->key()) {
        case Qt::Key_Down:
            forward(0, kPanStep);
            return true;
        case Qt::Key_Up:
            back(0, -kPanStep);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            forward(0, page);
            return true;
        case Qt::Key_PageUp:
            back(0, -page);
            return true;
        case Qt::Key_Right:
            forward(kPanStep, 0);
            return true;
        case Qt::Key_Left:
            back(-kPanStep, 0);
            return true;
        default:
            return false;
        }
    }

    bool hasNext()
    {
        if (pdf)
            return current().spineIndex() + (continuous ? 1 : pageStep()) < pdf->pageCount();
        if (continuous)
            return orderIndex(spine) + 1 < static_cast<int>(readingOrder.size());
        return page + pageStep() < chapter(spine).pageCount()
            || orderIndex(spine) + 1 < static_cast<int>(readingOrder.size());
    }

    bool hasPrevious()
    {
        if (pdf)
            return current().spineIndex() > 0;
        if (continuous)
            return orderIndex(spine) > 0;
        return page > 0 || orderIndex(spine) > 0;
    }

    void next()
    {
        if (pdf) {
            if (hasNext())
                turnToPdfPage(current().spineIndex() + (continuous ? 1 : pageStep()));
            return;
        }
        if (!continuous && page + pageStep() < chapter(spine).pageCount()) {
            turnTo(spine, page + pageStep(), false);
            return;
        }
        nextChapter();
    }

    void previous()
    {
        if (pdf) {
            if (hasPrevious())
                turnToPdfPage(current().spineIndex() - (continuous ? 1 : pageStep()));
            return;
        }
        if (!continuous && page > 0) {
            turnTo(spine, page - pageStep(), false);
            return;
        }
        const int at = orderIndex(spine);
        if (at > 0)
            turnTo(readingOrder[static_cast<std::size_t>(at - 1)], 0, !continuous);
    }

    void nextChapter()
    {
        if (pdf) {
            next();
            return;
        }
        const int at = orderIndex(spine);
        if (at >= 0 && at + 1 < static_cast<int>(readingOrder.size()))
            turnTo(readingOrder[static_cast<std::size_t>(at + 1)], 0, false);
    }

    void previousChapter()
    {
        if (pdf) {
            previous();
            return;
        }
        const int at = orderIndex(spine);
        if (at <= 0)
            return;
        // From inside a chapter, back to its start first.
        if (!continuous && page > 0)
            turnTo(spine, 0, false);
        else if (continuous && scrollY > 0)
            turnTo(spine, 0, false);
        else
            turnTo(readingOrder[static_cast<std::size_t>(at - 1)], 0, false);
    }

    void scrollBy(double layoutDelta)
    {
        if (pdf) {
            const double before = scrollY;
            const double total = pdfTop(pdf->pageCount());
            scrollY
                = std::clamp(scrollY + layoutDelta, 0.0, std::max(0.0, total - viewSize().height() * 0.5));
            if (!allowed(current(), shownEnd())) {
                scrollY = before;
                blocked.onNext(current());
                return;
            }
            if (clearOnScroll)
                clearHistory();
            anchor = current();
            remember();
            update();
            didScroll.onNext(current());
            return;
        }
        const double before = scrollY;
        const double after = clampScroll(scrollY + layoutDelta);
        if (after == before) {
            // Past an end: the next or previous chapter.
            const int at = orderIndex(spine);
            const int to = layoutDelta > 0 ? at + 1 : at - 1;
            if (to >= 0 && to < static_cast<int>(readingOrder.size()))
                turnTo(readingOrder[static_cast<std::size_t>(to)], 0, layoutDelta < 0);
            return;
        }
        scrollY = after;
        const KRBookLocation start = current();
        const KRBookLocation end = locationAt(spine,
            chapter(spine).offsetOfPosition(chapter(spine).document()->documentLayout()->hitTest(
                QPointF(0, scrollY + viewSize().height() / factor()), Qt::FuzzyHit))
                + 1);
        if (!allowed(start, end)) {
            scrollY = before;
            blocked.onNext(start);
            return;
        }
        if (clearOnScroll)
            clearHistory();
        anchor = start;
        remember();
        update();
        // The menu follows the selection to where the scroll left it.
        if (menu && selectionSpine == spine && selectionAnchor != selectionPosition) {
            menu->hide();
            menu->moveTo(screenRect(
                std::min(selectionAnchor, selectionPosition), std::max(selectionAnchor, selectionPosition)));
        }
        didScroll.onNext(start);
    }

    // --- Settings ------------------------------------------------------------------

    // The work for the chapters not shown, now or (while the window is being
    // resized) once the size has held for a moment.
    void prepareOthers(double delay)
    {
        if (othersTimer) {
            platform::MainClock::current().cancel(othersTimer);
            othersTimer = 0;
        }
        if (delay <= 0) {
            prepareNeighbours();
            preparePageTables();
            return;
        }
        pageTablesComplete = false;
        QPointer<ViewerBookViewController> self(owner);
        othersTimer = platform::mainAfter(delay, [self] {
            if (!self)
                return;
            self->state_->othersTimer = 0;
            self->state_->prepareOthers(0);
        });
    }

    void relayout(
        KRLayoutChangedEvent::Cause cause, const std::function<void()>& change, double othersDelay = 0)
    {
        std::optional<KRBookLocation> kept;
        if (laidOut) {
            const KRBookLocation start = current();
            kept = anchor && anchor->spineIndex() == start.spineIndex() && start <= *anchor
                    && *anchor < shownEnd()
                ? *anchor
                : start;
        }
        change();
        ++layouts;
        // The shown chapter relays first, here; its neighbours and the page
        // tables of the rest follow on workers.
        if (preparer)
            preparer->cancel();
        // The shown chapter is laid out again in place where only its page
        // size changed (text size, window size, facing pages): its document
        // and offset map stay, so the page stays on the same text at once.
        std::unique_ptr<ChapterDocument> shown;
        if (kept && !pdf)
            if (const auto it = chapters.find(shownSpine(kept->spineIndex())); it != chapters.end())
                shown = std::move(it->second);
        chapters.clear();
        pageTables.clear();
        if (shown && shown->relayout(style(shown->spineIndex())))
            keep(std::move(shown));
        shown.reset();
        if (kept) {
            show(*kept);
            prepareOthers(othersDelay);
        }
        update();
        if (kept)
            layoutChanged.onNext(KRLayoutChangedEvent { cause, current() });
    }

    // --- Painting ------------------------------------------------------------------

    QColor background() const
    {
        if (mode == 0)
            if (const auto c = appearance->color(KRAppearance::kPageBackground))
                return *c;
        return engine::modeBackground(mode);
    }

    std::vector<QAbstractTextDocumentLayout::Selection> selectionsFor(ChapterDocument& doc)
    {
        std::vector<QAbstractTextDocumentLayout::Selection> out;
        QTextDocument* text = doc.document();
        auto rangeCursor = [&](const KRBookTextRange& range) -> std::optional<QTextCursor> {
            const int s = doc.spineIndex();
            if (range.end().spineIndex() < s || range.start().spineIndex() > s)
                return std::nullopt;
            const int from
                = range.start().spineIndex() < s ? 0 : doc.positionOfRangeStart(range.start().offset());
            const int to = range.end().spineIndex() > s ? text->characterCount() - 1
                                                        : doc.positionOfRangeEnd(range.end().offset());
            if (to <= from)
                return std::nullopt;
            QTextCursor cursor(text);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            return cursor;
        };
        for (const auto& record : highlights.records()) {
            const auto cursor = rangeCursor(record.range);
            if (!cursor)
                continue;
            const KRHighlightToken token { record.id };
            QColor color(mode == 1 ? highlights.getDarkHexColor(token) : highlights.getHexColor(token));
            if (!color.isValid())
                color = QColor(255, 241, 118);
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = *cursor;
            selection.format.setBackground(color);
            out.push_back(selection);
        }
        if (!searchText.isEmpty()) {
            QColor color = appearance->color(KRAppearance::kSearchMatch).value_or(QColor(255, 255, 0));
            // The marks follow the search's own word rule, block by block.
            const QStringList words = engine::searchWords(searchText);
            for (QTextBlock block = text->begin(); block.isValid() && !words.isEmpty();
                 block = block.next()) {
                for (const auto& [start, length] : engine::findWordMatches(block.text(), words)) {
                    // The book's text is searched, not what its style adds.
                    if (doc.holdsGeneratedText(block.position() + start, block.position() + start + length))
                        continue;
                    QTextCursor found(text);
                    found.setPosition(block.position() + start);
                    found.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
                    QAbstractTextDocumentLayout::Selection selection;
                    selection.cursor = found;
                    selection.format.setBackground(color);
                    if (mode == 1)
                        selection.format.setForeground(QColor(0, 0, 0));
                    out.push_back(selection);
                }
            }
        }
        if (spokenBlock >= 0 && spokenBlock < static_cast<int>(speechBlocks.size())) {
            const SpeechBlock& b = speechBlocks[static_cast<std::size_t>(spokenBlock)];
            if (b.spine == doc.spineIndex()) {
                if (const auto cursor = rangeCursor(KRBookTextRange(
                        locationAt(b.spine, b.start), locationAt(b.spine, b.start + b.length)))) {
                    QAbstractTextDocumentLayout::Selection selection;
                    selection.cursor = *cursor;
                    selection.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
                    selection.format.setUnderlineColor(QColor(30, 120, 220));
                    selection.format.setFontUnderline(true);
                    out.push_back(selection);
                }
            }
        }
        if (selectionSpine == doc.spineIndex() && selectionAnchor != selectionPosition) {
            QTextCursor cursor(text);
            cursor.setPosition(selectionAnchor);
            cursor.setPosition(selectionPosition, QTextCursor::KeepAnchor);
            QColor color = appearance->color(KRAppearance::kSelection).value_or(QColor(51, 144, 255, 110));
            if (color.alpha() == 255)
                color.setAlpha(110);
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = cursor;
            selection.format.setBackground(color);
            out.push_back(selection);
        }
        return out;
    }

    void paint(QPainter& painter)
    {
        const QScopedValueRollback<bool> inPaint(painting, true);
        if (!appearanceAsked)
            askAppearance();
        const QSize size = viewSize();
        if (loading || !laidOut) {
            QColor color = background();
            std::optional<QImage> image;
            if (auto d = delegate.lock()) {
                color = d->placeholderBackgroundColor();
                image = d->placeholderImage();
            }
            painter.fillRect(QRect(QPoint(0, 0), size), color);
            if (image && !image->isNull()) {
                const QImage scaled = image->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter.drawImage(
                    QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
                    scaled);
            }
            return;
        }
        if (pdf) {
            pdfPaint(painter);
            return;
        }
        painter.fillRect(QRect(QPoint(0, 0), size), background());
        ChapterDocument& doc = chapter(spine);
        const double f = factor();
        const QSizeF pageSize = doc.style().pageSize;
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, engine::modeText(mode));
        if (mode == 0)
            if (const auto c = appearance->color(KRAppearance::kText))
                context.palette.setColor(QPalette::Text, *c);
        const auto selections = selectionsFor(doc);
        context.selections
            = QList<QAbstractTextDocumentLayout::Selection>(selections.begin(), selections.end());
        for (int slot = 0; slot < slotCount(); ++slot) {
            int shown = page;
            if (slotCount() == 2) {
                const bool later = doc.rightToLeft() ? slot == 0 : slot == 1;
                shown = later ? page + 1 : page;
                if (shown >= doc.pageCount())
                    continue;
            }
            const QRect box = pageBox(slot);
            painter.save();
            painter.setClipRect(box);
            painter.translate(box.topLeft());
            painter.scale(f, f);
            const double top = continuous ? scrollY : shown * pageSize.height();
            const double height = continuous ? box.height() / f : pageSize.height();
            painter.translate(0, -top);
            context.clip = QRectF(0, top, pageSize.width(), height);
            painter.setClipRect(context.clip, Qt::IntersectClip);
            doc.document()->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }

    // --- Input -----------------------------------------------------------------------

    Hit hitAt(const QPoint& point)
    {
        Hit hit;
        if (!laidOut || pdf)
            return hit;
        ChapterDocument& doc = chapter(spine);
        for (int slot = 0; slot < slotCount(); ++slot) {
            if (!slotRect(slot).contains(point))
                continue;
            int shown = page;
            if (slotCount() == 2) {
                const bool later = doc.rightToLeft() ? slot == 0 : slot == 1;
                shown = later ? page + 1 : page;
                if (shown >= doc.pageCount())
                    return hit;
            }
            const QRect box = pageBox(slot);
            const double top = continuous ? scrollY : shown * doc.style().pageSize.height();
            const QPointF local((point.x() - box.left()) / factor(),
                std::clamp((point.y() - box.top()) / factor(), 0.0,
                    continuous ? 1e9 : doc.style().pageSize.height() - 1)
                    + top);
            hit.valid = true;
            hit.spine = spine;
            hit.slot = slot;
            hit.layoutPoint = local;
            hit.position = std::max(0, doc.document()->documentLayout()->hitTest(local, Qt::FuzzyHit));
            return hit;
        }
        return hit;
    }

    // The rectangle of a document range on screen (view coordinates). A range
    // that ends where a line starts ends on the line before, and one that
    // starts where a line ends starts on the next: neither edge adds a line
    // (unless the range holds nothing else, a paragraph's end alone).
    QRect screenRect(int from, int to)
    {
        ChapterDocument& doc = chapter(spine);
        QRectF united;
        int first = from; // the first position the rectangle shows, for its page
        QTextDocument* text = doc.document();
        for (const bool edges : { false, true }) {
            for (QTextBlock block = text->findBlock(from); block.isValid() && block.position() <= to;
                 block = block.next()) {
                const QRectF rect = text->documentLayout()->blockBoundingRect(block);
                const QTextLayout* layout = block.layout();
                for (int l = 0; l < layout->lineCount(); ++l) {
                    const QTextLine line = layout->lineAt(l);
                    const int ls = block.position() + line.textStart();
                    const int le = ls + line.textLength();
                    if (le < from || ls > to)
                        continue;
                    if (!edges && from < to && (ls == to || (le == from && le > ls)))
                        continue;
                    const double x1 = line.cursorToX(std::max(from, ls) - block.position());
                    const double x2 = line.cursorToX(std::min(to, le) - block.position());
                    const QRectF r(rect.left() + std::min(x1, x2), rect.top() + line.y(), std::fabs(x2 - x1),
                        line.height());
                    if (united.isNull())
                        first = std::max(from, ls);
                    united = united.isNull() ? r : united.united(r);
                }
            }
            if (!united.isNull())
                break;
        }
        const int p = continuous ? 0 : doc.pageOfPosition(first);
        int slot = 0;
        if (slotCount() == 2) {
            const bool later = p != page;
            slot = doc.rightToLeft() ? (later ? 0 : 1) : (later ? 1 : 0);
        }
        const QRect box = pageBox(slot);
        const double top = continuous ? scrollY : p * doc.style().pageSize.height();
        const double f = factor();
        return QRectF(box.left() + united.left() * f, box.top() + (united.top() - top) * f,
            united.width() * f, united.height() * f)
            .toAlignedRect();
    }

    std::optional<KRBookTextRange> selectionRange()
    {
        if (selectionSpine < 0 || selectionAnchor == selectionPosition)
            return std::nullopt;
        ChapterDocument& doc = chapter(selectionSpine);
        const int from = std::min(selectionAnchor, selectionPosition);
        const int to = std::max(selectionAnchor, selectionPosition);
        const int a = doc.offsetOfPosition(from);
        const int b = doc.offsetOfPosition(to);
        if (b <= a)
            return std::nullopt;
        return KRBookTextRange(locationAt(selectionSpine, a), locationAt(selectionSpine, b));
    }

    QString rangeText(const KRBookTextRange& range) const
    {
        QString out;
        for (int s = range.start().spineIndex(); s <= range.end().spineIndex() && s < epub->spineCount();
             ++s) {
            const QString text = epub->documentText(s);
            const int from = s == range.start().spineIndex() ? range.start().offset() : 0;
            const int to
                = s == range.end().spineIndex() ? range.end().offset() : static_cast<int>(text.size());
            out += text.mid(from, std::max(0, to - from));
        }
        return out.trimmed();
    }

    void emitSelection(bool finished)
    {
        const auto range = selectionRange();
        if (!range) {
            return;
        }
        std::shared_ptr<MenuLocation> location;
        if (finished) {
            const QRect rect = screenRect(
                std::min(selectionAnchor, selectionPosition), std::max(selectionAnchor, selectionPosition));
            if (menu)
                menu->dismiss();
            menu = std::make_shared<MenuLocation>(rect, canvas);
            location = menu;
        }
        selectionChanged.onNext(KRSelectionChangedEvent { true, finished, location, range });
    }

    void dismissSelection(bool report)
    {
        const bool had = selectionSpine >= 0 && selectionAnchor != selectionPosition;
        selectionSpine = -1;
        selectionAnchor = selectionPosition = 0;
        if (menu) {
            menu->dismiss();
            menu.reset();
        }
        if (report && had)
            selectionChanged.onNext(KRSelectionChangedEvent {});
        update();
    }

    void createHighlightFor(
        const KRBookTextRange& range, const QString& userData, std::shared_ptr<KRPopupMenuLocation> location)
    {
        const auto store = book->userData();
        if (!store)
            return;
        const auto token = store->createHighlight(book->getIdentifier(), range, rangeText(range));
        if (!token)
            return;
        // Drawn at once from a fresh snapshot; the stream's snapshot follows.
        highlights = store->highlights(book->getIdentifier(), {});
        update();
        highlightCreated.onNext(KRHighlightCreatedEvent { *token, userData, std::move(location) });
    }

    void press(QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (pans() && (maxPanX() > 0 || maxPanY() > 0)) {
            panning = true;
            panFrom = event->position().toPoint();
            panAtPress = QPointF(panX, panY);
            syncScrollBars();
            return;
        }
        selecting = true;
        dragged = false;
        pressPoint = event->position().toPoint();
        pressHit = hitAt(pressPoint);
        if (menu)
            menu->hide();
    }

    void move(QMouseEvent* event)
    {
        if (panning && (event->buttons() & Qt::LeftButton)) {
            const QPoint moved = event->position().toPoint() - panFrom;
            panBy(panAtPress.x() - moved.x() - panX, panAtPress.y() - moved.y() - panY);
            return;
        }
        if (!selecting || !(event->buttons() & Qt::LeftButton) || !pressHit.valid)
            return;
        const QPoint point = event->position().toPoint();
        if (!dragged && (point - pressPoint).manhattanLength() < 4)
            return;
        const Hit hit = hitAt(point);
        if (!hit.valid)
            return;
        if (!dragged) {
            dragged = true;
            if (selectionSpine >= 0)
                dismissSelection(true);
            selectionSpine = spine;
            selectionAnchor = pressHit.position;
        }
        selectionPosition = hit.position;
        update();
        emitSelection(false);
    }

    void release(QMouseEvent* event)
    {
        if (panning && event->button() == Qt::LeftButton) {
            panning = false;
            syncScrollBars();
            return;
        }
        if (!selecting || event->button() != Qt::LeftButton)
            return;
        selecting = false;
        if (dragged) {
            dragged = false;
            finishSelection();
            return;
        }
        click(event->position().toPoint());
    }

    void finishSelection()
    {
        const auto range = selectionRange();
        if (!range) {
            dismissSelection(true);
            return;
        }
        if (fastHighlight) {
            createHighlightFor(*range, QString(), nullptr);
            dismissSelection(true);
            return;
        }
        emitSelection(true);
    }

    void doubleClick(QMouseEvent* event)
    {
        const Hit hit = hitAt(event->position().toPoint());
        if (!hit.valid)
            return;
        selecting = false;
        dragged = false;
        QTextCursor cursor(chapter(spine).document());
        cursor.setPosition(hit.position);
        cursor.select(QTextCursor::WordUnderCursor);
        if (!cursor.hasSelection())
            return;
        selectionSpine = spine;
        selectionAnchor = cursor.selectionStart();
        selectionPosition = cursor.selectionEnd();
        update();
        finishSelection();
    }

    void click(const QPoint& point)
    {
        const Hit hit = hitAt(point);
        if (!hit.valid) {
            dismissSelection(true);
            return;
        }
        ChapterDocument& doc = chapter(spine);
        auto* layout = doc.document()->documentLayout();
        const QString href = layout->anchorAt(hit.layoutPoint);
        if (!href.isEmpty()) {
            followLink(href);
            return;
        }
        const int exact = layout->hitTest(hit.layoutPoint, Qt::ExactHit);
        if (exact >= 0) {
            // An image is the character at (or just before) the point.
            for (int pos : { exact, exact - 1 }) {
                if (pos < 0)
                    continue;
                QTextCursor cursor(doc.document());
                cursor.setPosition(pos);
                cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
                const QTextCharFormat format = cursor.charFormat();
                if (cursor.selectedText() == QString(QChar::ObjectReplacementCharacter)
                    && format.isImageFormat()) {
                    const QString source = format.toImageFormat().name();
                    const auto path = engine::BookResources::containerPath(source);
                    if (!path)
                        break;
                    const QRect rect = screenRect(pos, pos + 1);
                    auto location = std::make_shared<MenuLocation>(rect, canvas);
                    imageSelected.onNext(KRImageSelectedEvent {
                        locationAt(spine, doc.offsetOfPosition(pos)), *path, doc.altText(source), location });
                    return;
                }
            }
        }
        const KRBookLocation at = locationAt(spine, doc.offsetOfPosition(hit.position));
        for (const auto& record : highlights.records()) {
            if (record.range.contains(at)) {
                if (selectionSpine >= 0)
                    dismissSelection(true);
                const int from = doc.positionOfRangeStart(record.range.start().offset());
                const int to = doc.positionOfRangeEnd(record.range.end().offset());
                auto location = std::make_shared<MenuLocation>(screenRect(from, to), canvas);
                highlightSelected.onNext(
                    KRHighlightSelectedEvent { KRHighlightToken { record.id }, location, false });
                return;
            }
        }
        dismissSelection(true);
    }

    void followLink(const QString& href)
    {
        if (const auto path = engine::BookResources::containerPath(href)) {
            const int hash = href.indexOf(QLatin1Char('#'));
            const QString fragment
                = hash >= 0 ? QUrl::fromPercentEncoding(href.mid(hash + 1).toUtf8()) : QString();
            if (const auto target = linkTarget(*path, fragment)) {
                jump(*target);
                return;
            }
            if (unresolvedLinks.insert(href).second)
                LOG_INFO("A link names {}, which is no document of the book; it shows nothing", *path);
            return;
        }
        const QUrl url(href);
        if (url.isValid() && !url.scheme().isEmpty())
            openURL.onNext(url);
    }

    // Where a link of the shown document leads. Its href arrives resolved
    // against the shown document; one that names no document there is
    // looked for as the book resolves references (beside the package
    // document, then by its file name).
    std::optional<KRBookLocation> linkTarget(const QString& path, const QString& fragment) const
    {
        if (epub->spineIndexOf(path) >= 0)
            return epub->locationOf(path, fragment);
        const QString from = epub->spineItem(spine).path;
        const QString written = relativeHref(engine::archiveFolderOf(from), path);
        const auto reference
            = epub->resolveHref(QString::fromLatin1(QUrl::toPercentEncoding(written, "/.-_~")), from);
        if (!reference || epub->spineIndexOf(reference->path) < 0)
            return std::nullopt;
        return epub->locationOf(reference->path, fragment);
    }

    // The relative reference from a folder ("" or ending in "/") to a path,
    // both inside the container.
    static QString relativeHref(const QString& folder, const QString& path)
    {
        const QStringList from = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList to = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        qsizetype common = 0;
        while (common < from.size() && common + 1 < to.size() && from.at(common) == to.at(common))
            ++common;
        QStringList parts;
        for (qsizetype i = common; i < from.size(); ++i)
            parts << QStringLiteral("..");
        for (qsizetype i = common; i < to.size(); ++i)
            parts << to.at(i);
        return parts.join(QLatin1Char('/'));
    }

    void beginScrollDrag(const QPoint& point)
    {
        scrollDragPoint = point;
        if (scrollDragging)
            return;
        scrollDragging = true;
        willBeginDragging.onNext(point);
    }

    void endScrollDrag()
    {
        if (scrollDragTimer) {
            platform::MainClock::current().cancel(scrollDragTimer);
            scrollDragTimer = 0;
        }
        if (!scrollDragging)
            return;
        scrollDragging = false;
        didEndDragging.onNext(KRScrollDraggingEndedEvent { scrollDragPoint, viewSize() });
    }

    // A touchpad tells where its gesture begins and ends; a mouse wheel's
    // drag ends once the wheel rested for a moment.
    void trackScrollDrag(QWheelEvent* event)
    {
        const QPoint point = event->position().toPoint();
        switch (event->phase()) {
        case Qt::ScrollBegin:
        case Qt::ScrollUpdate:
            beginScrollDrag(point);
            return;
        case Qt::ScrollEnd:
            scrollDragPoint = point;
            endScrollDrag();
            return;
        case Qt::ScrollMomentum:
            return; // the fingers are off: no drag
        case Qt::NoScrollPhase:
            break;
        }
        beginScrollDrag(point);
        if (scrollDragTimer)
            platform::MainClock::current().cancel(scrollDragTimer);
        QPointer<ViewerBookViewController> self(owner);
        scrollDragTimer = platform::mainAfter(kWheelRestSeconds, [self] {
            if (!self)
                return;
            self->state_->scrollDragTimer = 0;
            self->state_->endScrollDrag();
        });
    }

    void wheel(QWheelEvent* event)
    {
        if (wheelPan(event))
            return;
        const double dy = event->angleDelta().y();
        if (continuous) {
            trackScrollDrag(event);
            scrollBy(-dy / 120.0 * 48.0 / (pdf ? 1.0 : factor()));
            return;
        }
        wheelTurn(dy, false);
    }

    // Swipes turn pages along the chosen orientation: towards the start of
    // the reading direction is the next page.
    void swipe(double angle)
    {
        if (!laidOut)
            return;
        const double a = std::fmod(angle + 360.0, 360.0);
        const bool rtl = !pdf && chapter(spine).rightToLeft();
        if (swipeVertical) {
            if (a > 45 && a < 135)
                next(); // up
            else if (a > 225 && a < 315)
                previous(); // down
            return;
        }
        const bool left = a > 135 && a < 225;
        const bool right = a < 45 || a > 315;
        if (left)
            rtl ? previous() : next();
        else if (right)
            rtl ? next() : previous();
    }

    void key(QKeyEvent* event)
    {
        if (keyPan(event)) {
            event->accept();
            return;
        }
        const bool rtl = laidOut && !pdf && chapter(spine).rightToLeft();
        switch (event->key()) {
        case Qt::Key_Right:
            rtl ? previous() : next();
            break;
        case Qt::Key_Left:
            rtl ? next() : previous();
            break;
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            if (continuous)
                scrollBy(viewSize().height() * 0.9 / factor());
            else
                next();
            break;
        case Qt::Key_PageUp:
            if (continuous)
                scrollBy(-viewSize().height() * 0.9 / factor());
            else
                previous();
            break;
        case Qt::Key_Down:
            if (continuous)
                scrollBy(48.0 / factor());
            break;
        case Qt::Key_Up:
            if (continuous)
                scrollBy(-48.0 / factor());
            break;
        default:
            if (event->matches(QKeySequence::Copy)) {
                if (const auto range = selectionRange())
                    QGuiApplication::clipboard()->setText(rangeText(*range));
                break;
            }
            event->ignore();
            return;
        }
        event->accept();
    }

    // --- Speech ----------------------------------------------------------------------

    // Lists the paragraph blocks on a worker (once); ready runs on the main
    // thread when they are known, at once when they already are.
    void whenSpeechBlocksKnown(std::function<void()> ready)
    {
        if (speechBlocksKnown || pdf) {
            speechBlocksKnown = true;
            if (ready)
                ready();
            return;
        }
        if (ready)
            speechBlocksWaiting.push_back(std::move(ready));
        if (speechBlocksCall || !epub)
            return; // listed once the book is read
        auto book = epub;
        auto order = readingOrder;
        speechBlocksCall = engine::runInBackground<std::vector<SpeechBlock>>(
            [book, order](const engine::CallToken& token) {
                std::vector<SpeechBlock> blocks;
                for (int s : order) {
                    if (token.isCancelled())
                        return std::vector<SpeechBlock> {};
                    appendParagraphBlocks(s, book->documentText(s), blocks);
                }
                return blocks;
            },
            [this](std::vector<SpeechBlock> blocks) {
                speechBlocksCall.reset();
                speechBlocks = std::move(blocks);
                speechBlocksKnown = true;
                auto waiting = std::move(speechBlocksWaiting);
                speechBlocksWaiting.clear();
                for (auto& call : waiting)
                    call();
            },
            [this](std::exception_ptr) {
                LOG_WARN("The book's text could not be listed for speech");
                speechBlocksCall.reset();
                speechBlocksKnown = true;
                auto waiting = std::move(speechBlocksWaiting);
                speechBlocksWaiting.clear();
                for (auto& call : waiting)
                    call();
            });
    }

    // The non-blank lines of a document's plain text.
    static void appendParagraphBlocks(int spineIndex, const QString& text, std::vector<SpeechBlock>& out)
    {
        int start = 0;
        while (start <= text.size()) {
            int end = static_cast<int>(text.indexOf(QLatin1Char('\n'), start));
            if (end < 0)
                end = static_cast<int>(text.size());
            if (!QStringView(text).mid(start, end - start).trimmed().isEmpty())
                out.push_back({ spineIndex, start, end - start });
            start = end + 1;
        }
    }

    int blockAt(const KRBookLocation& location)
    {
        if (speechBlocks.empty())
            return 0;
        const int s = shownSpine(location.spineIndex());
        int best = -1;
        for (std::size_t i = 0; i < speechBlocks.size(); ++i) {
            const SpeechBlock& b = speechBlocks[i];
            if (orderIndex(b.spine) < orderIndex(s))
                best = static_cast<int>(i);
            else if (b.spine == s && b.start <= location.offset())
                best = static_cast<int>(i);
            else if (b.spine == s && best < 0)
                return static_cast<int>(i);
            else if (orderIndex(b.spine) > orderIndex(s) || (b.spine == s && b.start > location.offset()))
                break;
        }
        if (best >= 0 && speechBlocks[static_cast<std::size_t>(best)].spine != s)
            return std::min(best + 1, static_cast<int>(speechBlocks.size()) - 1);
        return std::max(0, best);
    }
};

namespace {

class EpubContentControls : public KRBookContentControls {
public:
    explicit EpubContentControls(ViewerBookViewController::State* state)
        : state_(state)
    {
    }
    bool areContentControlsEnabled() const override { return true; }
    std::int32_t getFont() const override { return state_->font; }
    void setFont(std::int32_t font) override
    {
        setAll(font, state_->lineHeight, state_->margin, state_->mode);
    }
    std::int32_t getMode() const override { return state_->mode; }
    void setMode(std::int32_t mode) override
    {
        setAll(state_->font, state_->lineHeight, state_->margin, mode);
    }
    float getLineHeight() const override { return state_->lineHeight; }
    void setLineHeight(float lineHeight) override
    {
        setAll(state_->font, lineHeight, state_->margin, state_->mode);
    }
    float getPageMargin() const override { return state_->margin; }
    void setPageMargin(float margin) override
    {
        setAll(state_->font, state_->lineHeight, margin, state_->mode);
    }
    void setAll(std::int32_t font, float lineHeight, float pageMargin, std::int32_t mode) override
    {
        font = font >= 0 && font <= 6 ? font : 0;
        mode = mode >= 0 && mode <= 3 ? mode : 0;
        lineHeight = snap(lineHeight, kLineHeights);
        pageMargin = snap(pageMargin, kPageMargins);
        if (font == state_->font && mode == state_->mode && lineHeight == state_->lineHeight
            && pageMargin == state_->margin)
            return;
        const bool modeChanged = mode != state_->mode;
        const auto cause
            = font != state_->font ? KRLayoutChangedEvent::Cause::Font : KRLayoutChangedEvent::Cause::Display;
        state_->relayout(cause, [&] {
            state_->font = font;
            state_->mode = mode;
            state_->lineHeight = lineHeight;
            state_->margin = pageMargin;
        });
        if (modeChanged)
            state_->askAppearance();
    }
    void resetAllToDefault() override { setAll(0, 1.0f, 1.0f, 0); }

private:
    ViewerBookViewController::State* state_;
};

class PageTextSource : public KRSpeechTextSource {
public:
    PageTextSource(ViewerBookViewController::State* state, QPointer<ViewerBookViewController> owner)
        : state_(state)
        , owner_(std::move(owner))
    {
    }
    std::int32_t blockCount() const override
    {
        if (!owner_)
            return 0;
        return static_cast<std::int32_t>(state_->speechBlocks.size());
    }
    void whenBlocksKnown(std::function<void()> ready) override
    {
        if (owner_)
            state_->whenSpeechBlocksKnown(std::move(ready));
    }
    QString blockText(std::int32_t index, bool) const override
    {
        if (!owner_ || index < 0 || index >= blockCount())
            return {};
        const auto& b = state_->speechBlocks[static_cast<std::size_t>(index)];
        return state_->epub->documentText(b.spine).mid(b.start, b.length);
    }
    std::int32_t blockAtScrollLocation() const override
    {
        return owner_ ? state_->blockAt(state_->current()) : 0;
    }
    std::int32_t blockAtLocation(const KRBookLocation& location) const override
    {
        return owner_ ? state_->blockAt(location) : 0;
    }
    void scrollToBlock(std::int32_t index) override
    {
        if (!owner_ || index < 0 || index >= blockCount())
            return;
        const auto& b = state_->speechBlocks[static_cast<std::size_t>(index)];
        const KRBookLocation target = state_->locationAt(b.spine, b.start);
        if (state_->shownSpine(b.spine) == state_->spine && state_->current() <= target
            && target < state_->shownEnd())
            return;
        const KRBookLocation before = state_->current();
        state_->show(target);
        if (state_->current() != before)
            state_->didNavigate.onNext(state_->current());
    }
    void highlightBlock(std::int32_t index) override
    {
        if (!owner_)
            return;
        state_->spokenBlock = index;
        state_->update();
    }

private:
    ViewerBookViewController::State* state_;
    QPointer<ViewerBookViewController> owner_;
};

// The text of the shown page (or spread, or the part of a chapter scrolled
// into view) for screen readers, in offsets of that text.
class ShownPageText : public engine::ShownText {
public:
    explicit ShownPageText(ViewerBookViewController::State* state)
        : state_(state)
    {
    }
    QString key() const override
    {
        const auto span = shown();
        return span ? QStringLiteral("%1:%2-%3").arg(span->spine).arg(span->from).arg(span->to) : QString();
    }
    QString text() const override { return heard().text; }
    std::optional<std::pair<int, int>> selection() const override
    {
        const auto span = shown();
        if (!span || state_->selectionSpine != span->spine
            || state_->selectionAnchor == state_->selectionPosition)
            return std::nullopt;
        const int from
            = std::clamp(std::min(state_->selectionAnchor, state_->selectionPosition), span->from, span->to);
        const int to
            = std::clamp(std::max(state_->selectionAnchor, state_->selectionPosition), span->from, span->to);
        const Heard page = heard(*span);
        const int start = page.offsetOf(from);
        const int end = page.offsetOf(to);
        if (start == end)
            return std::nullopt;
        return std::make_pair(start, end);
    }
    void setSelection(int start, int end) override
    {
        const auto span = shown();
        if (!span)
            return;
        const Heard page = heard(*span);
        state_->selectionSpine = span->spine;
        state_->selectionAnchor = std::clamp(page.positionOf(start), span->from, span->to);
        state_->selectionPosition = std::clamp(page.positionOf(end), span->from, span->to);
        state_->update();
        state_->emitSelection(false);
    }
    void clearSelection() override { state_->dismissSelection(true); }
    QRect characterRect(int offset) const override
    {
        const auto span = shown();
        if (!span)
            return {};
        const Heard page = heard(*span);
        if (offset < 0 || offset >= page.text.size())
            return {};
        const int position = page.positionOf(offset);
        return state_->screenRect(position, position + 1);
    }
    int offsetAt(const QPoint& point) const override
    {
        const auto span = shown();
        const auto hit = state_->hitAt(point);
        if (!span || !hit.valid || hit.position < span->from || hit.position > span->to)
            return -1;
        return heard(*span).offsetOf(hit.position);
    }

private:
    struct Span {
        int spine = 0;
        int from = 0; // document positions
        int to = 0;
    };
    // The shown text as a reader hears it: without the marks the layout
    // keeps around frames and objects, and without the hyphenator's soft
    // hyphens; text the book's style writes (::before, ::after) reads as
    // it shows. Each character remembers its document position.
    struct Heard {
        QString text;
        std::vector<int> positions; // by offset in text, and the span's end last
        int positionOf(int offset) const
        {
            return positions[static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())))];
        }
        // The offset of the first character at or after a document position.
        int offsetOf(int position) const
        {
            const auto it = std::lower_bound(positions.begin(), positions.end() - 1, position);
            return static_cast<int>(it - positions.begin());
        }
    };
    static bool unheard(QChar c)
    {
        const char16_t u = c.unicode();
        return u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0x00AD || u == 0xFEFF;
    }
    Heard heard() const
    {
        const auto span = shown();
        return span ? heard(*span) : Heard { {}, { 0 } };
    }
    Heard heard(const Span& span) const
    {
        // One character per document position; the paragraph and line
        // separators read as line breaks.
        const QTextDocument* document = state_->chapter(span.spine).document();
        QString raw;
        raw.reserve(span.to - span.from);
        for (int p = span.from; p < span.to; ++p)
            raw += document->characterAt(p);
        Heard out;
        out.text.reserve(raw.size());
        out.positions.reserve(static_cast<std::size_t>(raw.size()) + 1);
        // A frame's or a table cell's edge parts what stands on either side
        // as a paragraph's end does: once, as one line break.
        bool broken = true;
        for (int i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            const bool edge = c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
            const bool end = c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
            if ((edge && broken) || (!edge && unheard(c)))
                continue;
            if (end && broken && i > 0
                && (raw.at(i - 1).unicode() == 0xFDD0 || raw.at(i - 1).unicode() == 0xFDD1))
                continue;
            out.text += edge || end ? QChar(u'\n') : c;
            out.positions.push_back(span.from + i);
            broken = edge || end;
        }
        out.positions.push_back(span.to);
        return out;
    }

    // Reflowable books only: a fixed-layout page is a picture.
    std::optional<Span> shown() const
    {
        if (!state_->laidOut || state_->fixedLayout() || !state_->isLaidOut(state_->spine))
            return std::nullopt;
        engine::ChapterDocument& doc = state_->chapter(state_->spine);
        const int end = doc.document()->characterCount() - 1;
        // The shown range's edges are placed as a highlight's: the style's
        // text where the next page's first paragraph begins is that page's.
        const int from = std::clamp(doc.positionOfRangeStart(state_->current().offset()), 0, end);
        int to = end;
        if (state_->continuous) {
            const double bottom = state_->scrollY + state_->viewSize().height() / state_->factor();
            to = doc.document()->documentLayout()->hitTest(QPointF(1e9, bottom), Qt::FuzzyHit);
        } else if (const KRBookLocation last = state_->shownEnd();
                   last.spineIndex() == state_->spine && last.offset() <= doc.textLength()) {
            to = doc.positionOfRangeEnd(last.offset());
        }
        to = std::clamp(to < 0 ? end : to, from, end);
        return Span { state_->spine, from, to };
    }

    ViewerBookViewController::State* state_;
};

bool startsWith(const QString& path, const char* magic, int length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(length) == QByteArray(magic, length);
}

} // namespace

ViewerBookViewController::ViewerBookViewController(std::shared_ptr<KRBook> book, QObject* parent)
    : platform::ViewController(parent)
    , state_(std::make_unique<State>())
{
    if (!book || book->getIdentifier().isEmpty())
        throw BookOpenError(BookOpenError::Case::NotOnDevice, QStringLiteral("no book"));
    if (book->filePath().isEmpty())
        throw BookOpenError(BookOpenError::Case::NotOnDevice,
            QStringLiteral("%1 has no copy on this device").arg(book->getIdentifier()));
    const QString path = book->filePath();
    if (!QFileInfo(path).isFile())
        throw BookOpenError(BookOpenError::Case::FileMissing, QStringLiteral("%1 is missing").arg(path));
    const bool zip = startsWith(path, "PK\x03\x04", 4);
    if (startsWith(path, "%PDF-", 5)) {
        state_->owner = this;
        state_->book = std::move(book);
        state_->pdf = engine::PdfPages::placeholder();
        openPdf(path);
        state_->readingOrder = { 0 };
        state_->textSource
            = std::make_shared<PageTextSource>(state_.get(), QPointer<ViewerBookViewController>(this));
        setTitle(state_->book->getMetadata() ? state_->book->getMetadata()->getTitle() : QString());
        state_->book->bookOpened();
        return;
    }
    if (!zip && !path.endsWith(QStringLiteral(".epub"), Qt::CaseInsensitive))
        throw BookOpenError(BookOpenError::Case::AppUpdateRequired,
            QStringLiteral("%1 is not a kind of book this version shows").arg(path));
    state_->owner = this;
    state_->book = std::move(book);
    // A book read before (the library's import, an earlier tab) opens here;
    // any other's package is read on a worker, as a PDF is.
    if (auto content = state_->book->openedContent()) {
        if (content->spineCount() == 0)
            throw BookOpenError(
                BookOpenError::Case::ContentCorrupted, QStringLiteral("%1 has no spine").arg(path));
        state_->adoptEpub(std::move(content));
    } else {
        openEpub();
    }
    state_->controls = std::make_unique<EpubContentControls>(state_.get());
    state_->textSource
        = std::make_shared<PageTextSource>(state_.get(), QPointer<ViewerBookViewController>(this));

    if (const auto store = state_->book->userData()) {
        State* s = state_.get();
        state_->highlightSubscription
            = state_->book->observeHighlights().subscribe([s](const KRHighlightCollection& c) {
                  s->highlights = c;
                  s->update();
              });
    }
    setTitle(state_->book->getMetadata() ? state_->book->getMetadata()->getTitle() : QString());
    state_->book->bookOpened();
}

ViewerBookViewController::~ViewerBookViewController()
{
    for (const auto& opening : { state_->pdfOpening, state_->epubOpening })
        if (opening) {
            opening->state = nullptr;
            platform::MainClock::current().cancel(opening->deadline);
        }
    if (state_->othersTimer)
        platform::MainClock::current().cancel(state_->othersTimer);
    if (state_->scrollDragTimer)
        platform::MainClock::current().cancel(state_->scrollDragTimer);
    if (state_->speechBlocksCall)
        state_->speechBlocksCall->cancel();
    state_->speechBlocksWaiting.clear();
    state_->preparer.reset();
    state_->highlightSubscription.dispose();
    if (state_->menu)
        state_->menu->dismiss();
    state_->speech.reset();
    state_->selectionChanged.onCompleted();
    state_->highlightSelected.onCompleted();
    state_->highlightCreated.onCompleted();
    state_->imageSelected.onCompleted();
    state_->openURL.onCompleted();
    state_->didScroll.onCompleted();
    state_->didNavigate.onCompleted();
    state_->historyCleared.onCompleted();
    state_->willBeginDragging.onCompleted();
    state_->didEndDragging.onCompleted();
    state_->startLoading.onCompleted();
    state_->finishLoading.onCompleted();
    state_->customizeAppearance.onCompleted();
    state_->blocked.onCompleted();
    state_->openFailed.onCompleted();
    state_->layoutChanged.onCompleted();
    // The page widget outlives the state by a moment: it reads nothing more.
    if (state_->canvas)
        state_->canvas->setShownText(nullptr);
}

void ViewerBookViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("pageViewRoot"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new engine::PageCanvas(root);
    canvas->setObjectName(QStringLiteral("pageDocument"));
    canvas->setAccessibleName(title());
    canvas->setAccessibleDescription(QStringLiteral("Book page"));
    layout->addWidget(canvas);
    state_->canvas = canvas;
    canvas->setShownText(std::make_unique<ShownPageText>(state_.get()));
    State* s = state_.get();
    // Over the page's edges, shown while a fixed-layout page is larger than
    // the view; the keys stay with the page.
    for (const Qt::Orientation orientation : { Qt::Horizontal, Qt::Vertical }) {
        auto* bar = new QScrollBar(orientation, canvas);
        bar->setObjectName(orientation == Qt::Horizontal ? QStringLiteral("pageHorizontalScrollBar")
                                                         : QStringLiteral("pageVerticalScrollBar"));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, canvas,
            [s, orientation](int value) { s->scrollBarMoved(orientation, value); });
        (orientation == Qt::Horizontal ? state_->horizontalBar : state_->verticalBar) = bar;
    }
    // Until an EPUB's package is read there is nothing to point at or turn.
    const auto whenOpen = [s](auto handler) {
        return [s, handler](auto event) {
            if (!s->epubStillOpening())
                (s->*handler)(event);
        };
    };
    canvas->setHandlers(engine::PageCanvas::Handlers {
        [s](QPainter& painter) { s->paint(painter); },
        whenOpen(&State::press),
        whenOpen(&State::move),
        whenOpen(&State::release),
        whenOpen(&State::doubleClick),
        whenOpen(&State::wheel),
        [s](QKeyEvent* e) {
            if (s->epubStillOpening())
                e->ignore();
            else
                s->key(e);
        },
        [s] {
            if (s->laidOut)
                s->relayout(
                    KRLayoutChangedEvent::Cause::Resize, [] {}, kResizeSettleSeconds);
        },
        whenOpen(&State::swipe),
    });
    setView(root);
    // The first page comes on the next turn, after the reader subscribed.
    s->startLoadingPage();
    QPointer<ViewerBookViewController> self(this);
    platform::mainAsync([self] {
        if (!self || self->state_->laidOut)
            return;
        State* st = self->state_.get();
        if (st->stillOpening()) {
            if (!st->appearanceAsked)
                st->askAppearance();
            st->showWhenOpened = true;
            return;
        }
        st->showFirstPage();
    });
}

void ViewerBookViewController::openPdf(const QString& path)
{
    auto opening = std::make_shared<State::PdfOpening>();
    opening->state = state_.get();
    state_->pdfOpening = opening;
    // A file that Qt PDF cannot finish with keeps its worker: the book is
    // refused when the bound has passed, and what the worker makes later is
    // dropped.
    opening->deadline = platform::mainAfter(kPdfOpeningSeconds, [opening, path] {
        if (opening->answered || !opening->state)
            return;
        opening->answered = true;
        opening->state->pdfOpened(nullptr, QStringLiteral("%1 took too long to open").arg(path));
    });
    QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    platform::startWorker([opening, path, main] {
        QString error;
        auto pages = engine::PdfPages::open(path, &error);
        if (pages)
            pages->moveToThread(main);
        // Only the hand-over holds the pages: they go on the main thread.
        auto box = std::make_shared<std::unique_ptr<engine::PdfPages>>(std::move(pages));
        platform::mainAsync([opening, box = std::move(box), error] {
            if (opening->answered || !opening->state)
                return;
            opening->answered = true;
            platform::MainClock::current().cancel(opening->deadline);
            opening->state->pdfOpened(std::move(*box), error);
        });
    });
}

void ViewerBookViewController::openEpub()
{
    auto opening = std::make_shared<State::PdfOpening>();
    opening->state = state_.get();
    state_->epubOpening = opening;
    const std::shared_ptr<KRBook> book = state_->book;
    const QString path = book->filePath();
    // A package that takes longer than the bound (huge, or built to be slow)
    // is refused then; what its worker reads later is dropped.
    opening->deadline = platform::mainAfter(kEpubOpeningSeconds, [opening, path] {
        if (opening->answered || !opening->state)
            return;
        opening->answered = true;
        opening->state->epubOpened(nullptr,
            BookOpenError(
                BookOpenError::Case::ContentCorrupted, QStringLiteral("%1 took too long to open").arg(path)));
    });
    platform::startWorker([opening, book] {
        std::shared_ptr<const engine::EpubBook> content;
        std::optional<BookOpenError> error;
        try {
            content = book->openContent();
        } catch (const BookOpenError& refused) {
            error = refused;
        } catch (const std::exception& failure) {
            error = BookOpenError(BookOpenError::Case::ContentCorrupted, QString::fromUtf8(failure.what()));
        }
        platform::mainAsync([opening, content = std::move(content), error = std::move(error)] {
            if (opening->answered || !opening->state)
                return;
            opening->answered = true;
            platform::MainClock::current().cancel(opening->deadline);
            opening->state->epubOpened(content, error);
        });
    });
}

rx::Observable<BookOpenError> ViewerBookViewController::didFailToOpen() const
{
    return state_->openFailed.asObservable();
}

std::shared_ptr<KRBook> ViewerBookViewController::book() const
{
    return state_->book;
}
QRect ViewerBookViewController::frame() const
{
    return isViewLoaded() ? const_cast<ViewerBookViewController*>(this)->view()->geometry() : QRect();
}

bool ViewerBookViewController::canSetTextSize() const
{
    return !state_->fixedLayout();
}
int ViewerBookViewController::textSize() const
{
    return state_->textSize;
}
void ViewerBookViewController::setTextSize(int size)
{
    if (state_->fixedLayout())
        return;
    size = std::clamp(size, kMinTextSize, kMaxTextSize);
    if (size == state_->textSize)
        return;
    state_->relayout(KRLayoutChangedEvent::Cause::TextSize, [&] { state_->textSize = size; });
}

bool ViewerBookViewController::canZoom() const
{
    return state_->fixedLayout();
}
double ViewerBookViewController::scale() const
{
    if (state_->fixedEpub)
        return std::clamp(state_->factor(), kMinScale, kMaxScale);
    if (!state_->pdf)
        return 1.0;
    const int page = std::clamp(state_->spine, 0, state_->pdf->pageCount() - 1);
    return std::clamp(state_->pdfScale(page) * 72.0 / 96.0, kMinScale, kMaxScale);
}
void ViewerBookViewController::setScale(double scale)
{
    if (!state_->fixedLayout())
        return;
    state_->relayout(KRLayoutChangedEvent::Cause::Zoom, [&] {
        state_->zoom = std::clamp(scale, kMinScale, kMaxScale);
        state_->fit = State::Fit::None;
    });
}
bool ViewerBookViewController::canFitWidth() const
{
    return state_->fixedLayout();
}
bool ViewerBookViewController::isFittingWidth() const
{
    return state_->fixedLayout() && state_->fit == State::Fit::Width;
}
bool ViewerBookViewController::canFitHeight() const
{
    return state_->fixedLayout();
}
bool ViewerBookViewController::isFittingHeight() const
{
    return state_->fixedLayout() && state_->fit == State::Fit::Height;
}
void ViewerBookViewController::fitToWidth()
{
    if (state_->fixedLayout())
        state_->relayout(KRLayoutChangedEvent::Cause::Zoom, [&] { state_->fit = State::Fit::Width; });
}
void ViewerBookViewController::fitToHeight()
{
    if (state_->fixedLayout())
        state_->relayout(KRLayoutChangedEvent::Cause::Zoom, [&] { state_->fit = State::Fit::Height; });
}

bool ViewerBookViewController::canSetFacingPages() const
{
    return !state_->continuous && state_->facingPossible();
}
bool ViewerBookViewController::isShowingFacingPages() const
{
    return state_->facing();
}
bool ViewerBookViewController::preferFacingPages() const
{
    return state_->preferFacing;
}
void ViewerBookViewController::setPreferFacingPages(bool prefer)
{
    if (prefer == state_->preferFacing)
        return;
    state_->relayout(KRLayoutChangedEvent::Cause::Display, [&] { state_->preferFacing = prefer; });
}
bool ViewerBookViewController::canSetContinuousScroll() const
{
    return true;
}
bool ViewerBookViewController::continuousScroll() const
{
    return state_->continuous;
}
void ViewerBookViewController::setContinuousScroll(bool on)
{
    if (on == state_->continuous)
        return;
    state_->relayout(KRLayoutChangedEvent::Cause::Display, [&] { state_->continuous = on; });
}
bool ViewerBookViewController::swipeOrientationVertical() const
{
    return state_->swipeVertical;
}
void ViewerBookViewController::setSwipeOrientationVertical(bool vertical)
{
    state_->swipeVertical = vertical;
}
bool ViewerBookViewController::fastHighlightMode() const
{
    return state_->fastHighlight;
}
void ViewerBookViewController::setFastHighlightMode(bool on)
{
    state_->fastHighlight = on;
}

KRBookContentControls* ViewerBookViewController::contentControls()
{
    return state_->fixedLayout() ? nullptr : state_->controls.get();
}

void ViewerBookViewController::navigate(const KRBookLocation& location)
{
    if (state_->stillOpening()) {
        state_->openingTarget = location;
        return;
    }
    const int count = state_->pdf ? state_->pdf->pageCount() : state_->epub->spineCount();
    if (location.spineIndex() < 0 || location.spineIndex() >= count)
        return;
    state_->jump(state_->locationAt(location.spineIndex(), std::max(0, location.offset())));
}

std::optional<KRBookLocation> ViewerBookViewController::currentLocation() const
{
    if (!state_->laidOut)
        return std::nullopt;
    return state_->current();
}

bool ViewerBookViewController::hasNextPage() const
{
    return state_->laidOut && state_->hasNext();
}
bool ViewerBookViewController::hasPreviousPage() const
{
    return state_->laidOut && state_->hasPrevious();
}
void ViewerBookViewController::nextPage()
{
    if (state_->epubStillOpening())
        return;
    if (!state_->laidOut)
        state_->show(state_->locationAt(state_->spine, 0));
    if (state_->continuous)
        state_->nextChapter();
    else
        state_->next();
}
void ViewerBookViewController::previousPage()
{
    if (state_->epubStillOpening())
        return;
    if (!state_->laidOut)
        state_->show(state_->locationAt(state_->spine, 0));
    if (state_->continuous)
        state_->previousChapter();
    else
        state_->previous();
}
bool ViewerBookViewController::hasNextChapter() const
{
    if (state_->pdf)
        return state_->laidOut && state_->hasNext();
    return state_->orderIndex(state_->spine) + 1 < static_cast<int>(state_->readingOrder.size());
}
bool ViewerBookViewController::hasPreviousChapter() const
{
    if (state_->pdf)
        return state_->laidOut && state_->hasPrevious();
    return state_->orderIndex(state_->spine) > 0 || state_->page > 0 || state_->scrollY > 0;
}
void ViewerBookViewController::nextChapter()
{
    if (state_->epubStillOpening())
        return;
    if (!state_->laidOut)
        state_->show(state_->locationAt(state_->spine, 0));
    state_->nextChapter();
}
void ViewerBookViewController::previousChapter()
{
    if (state_->epubStillOpening())
        return;
    if (!state_->laidOut)
        state_->show(state_->locationAt(state_->spine, 0));
    state_->previousChapter();
}
void ViewerBookViewController::setContentLimit(std::optional<KRBookTextRange> limit)
{
    state_->limit = std::move(limit);
    state_->enterLimit();
}
std::optional<KRBookTextRange> ViewerBookViewController::contentLimit() const
{
    return state_->limit;
}
void ViewerBookViewController::clearNavigationHistoryOnPageTurn(bool clear)
{
    state_->clearOnTurn = clear;
}
void ViewerBookViewController::clearNavigationHistoryOnScroll(bool clear)
{
    state_->clearOnScroll = clear;
}
std::vector<KRBookLocation> ViewerBookViewController::backNavigationList() const
{
    return state_->back;
}

void ViewerBookViewController::search(const QString& text)
{
    state_->searchText = text.trimmed();
    state_->update();
}

void ViewerBookViewController::clearTextSelection()
{
    state_->selectionSpine = -1;
    state_->selectionAnchor = state_->selectionPosition = 0;
    if (state_->menu) {
        state_->menu->dismiss();
        state_->menu.reset();
    }
    state_->update();
    state_->selectionChanged.onNext(KRSelectionChangedEvent {});
}

void ViewerBookViewController::getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> delegate)
{
    if (!delegate)
        return;
    const auto range = state_->selectionRange();
    const QString text = range ? state_->rangeText(*range) : QString();
    platform::mainAsync([delegate, text] { delegate->onComplete(text, KRTaskResult()); });
}

void ViewerBookViewController::copySelection(std::optional<QString>)
{
    if (const auto range = state_->selectionRange())
        QGuiApplication::clipboard()->setText(state_->rangeText(*range));
}

void ViewerBookViewController::copyHighlight(const KRHighlightToken& token, std::optional<QString>)
{
    if (state_->highlights.contains(token))
        QGuiApplication::clipboard()->setText(state_->highlights.getSelectionText(token));
}

void ViewerBookViewController::createHighlight(const QString& userData)
{
    if (const auto range = state_->selectionRange())
        state_->createHighlightFor(*range, userData, state_->menu);
}

void ViewerBookViewController::createHighlight(const KRBookTextRange& range, const QString& userData)
{
    if (!range.isEmpty() && !state_->epubStillOpening())
        state_->createHighlightFor(range, userData, state_->menu);
}

bool ViewerBookViewController::makeUserBookmark()
{
    const auto store = state_->book->userData();
    const auto location = currentLocation();
    if (!store || !location)
        return false;
    return store->addBookmark(state_->book->getIdentifier(), *location);
}

KRBookSpeechController& ViewerBookViewController::speechController()
{
    if (!state_->speech) {
        state_->speech = std::make_unique<KRBookSpeechController>(state_->textSource);
        state_->whenSpeechBlocksKnown(nullptr); // listed ahead of the first play
    }
    return *state_->speech;
}

rx::Disposable ViewerBookViewController::setDelegate(std::weak_ptr<KRBookReaderDelegate> delegate)
{
    state_->delegate = std::move(delegate);
    const auto generation = ++state_->delegateGeneration;
    QPointer<ViewerBookViewController> self(this);
    return rx::Disposable([self, generation] {
        if (self && self->state_->delegateGeneration == generation)
            self->state_->delegate.reset();
    });
}

rx::Observable<KRSelectionChangedEvent> ViewerBookViewController::selectionChanged() const
{
    return state_->selectionChanged.asObservable();
}
rx::Observable<KRHighlightSelectedEvent> ViewerBookViewController::highlightSelected() const
{
    return state_->highlightSelected.asObservable();
}
rx::Observable<KRHighlightCreatedEvent> ViewerBookViewController::highlightCreated() const
{
    return state_->highlightCreated.asObservable();
}
rx::Observable<KRImageSelectedEvent> ViewerBookViewController::imageSelected() const
{
    return state_->imageSelected.asObservable();
}
rx::Observable<QUrl> ViewerBookViewController::openURL() const
{
    return state_->openURL.asObservable();
}
rx::Observable<KRBookLocation> ViewerBookViewController::didScroll() const
{
    return state_->didScroll.asObservable();
}
rx::Observable<KRBookLocation> ViewerBookViewController::didNavigate() const
{
    return state_->didNavigate.asObservable();
}
rx::Observable<rx::Unit> ViewerBookViewController::onNavigationHistoryCleared() const
{
    return state_->historyCleared.asObservable();
}
rx::Observable<QPoint> ViewerBookViewController::willBeginScrollDragging() const
{
    return state_->willBeginDragging.asObservable();
}
rx::Observable<KRScrollDraggingEndedEvent> ViewerBookViewController::didEndScrollDragging() const
{
    return state_->didEndDragging.asObservable();
}
rx::Observable<rx::Unit> ViewerBookViewController::didStartLoadingPage() const
{
    return state_->startLoading.asObservable();
}
rx::Observable<rx::Unit> ViewerBookViewController::didFinishLoadingPage() const
{
    return state_->finishLoading.asObservable();
}
rx::Observable<std::shared_ptr<KRAppearance>> ViewerBookViewController::customizeAppearance() const
{
    return state_->customizeAppearance.asObservable();
}
rx::Observable<KRBookLocation> ViewerBookViewController::didBlockNavigation() const
{
    return state_->blocked.asObservable();
}
rx::Observable<KRLayoutChangedEvent> ViewerBookViewController::didChangeLayout() const
{
    return state_->layoutChanged.asObservable();
}

std::optional<QRect> ViewerBookViewController::rectForRange(const KRBookTextRange& range)
{
    if (!state_->laidOut || state_->pdf || state_->shownSpine(range.start().spineIndex()) != state_->spine)
        return std::nullopt;
    if (range.start() < state_->current() || !(range.start() < state_->shownEnd()))
        return std::nullopt;
    auto& doc = state_->chapter(state_->spine);
    const int from = doc.positionOfRangeStart(range.start().offset());
    const int to = range.end().spineIndex() == range.start().spineIndex()
        ? doc.positionOfRangeEnd(range.end().offset())
        : doc.document()->characterCount() - 1;
    return state_->screenRect(from, std::max(from + 1, to));
}

QWidget* ViewerBookViewController::pageWidget()
{
    view();
    return state_->canvas;
}

std::optional<std::vector<int>> ViewerBookViewController::pageStarts(int spineIndex) const
{
    const auto it = state_->pageTables.find(spineIndex);
    if (it == state_->pageTables.end())
        return std::nullopt;
    return it->second;
}

bool ViewerBookViewController::isChapterLaidOut(int spineIndex) const
{
    return !state_->pdf && state_->isLaidOut(spineIndex);
}

bool ViewerBookViewController::arePageTablesComplete() const
{
    return state_->laidOut && state_->pageTablesComplete;
}

int ViewerBookViewController::layoutCount() const
{
    return state_->layouts;
}
