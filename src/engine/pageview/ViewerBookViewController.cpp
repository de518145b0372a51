/*
 * Opens a book's file, hands it to a shared State and answers the reader protocol largely by
 * forwarding to that State. The constructor tells the kind of content and throws for what it can
 * refuse at once; a PDF, or an EPUB whose package is not yet read, is opened by a worker whose
 * answer returns to the main thread in a race with a deadline. loadView() builds the canvas and
 * queues the first page for a later turn of the event loop. Settings that alter the layout go
 * through State::relayout() with the change passed as a function. Events leave through subjects
 * that the destructor completes once pending work is cut off.
 */
#include "engine/pageview/ViewerBookAccessibleText.h"
#include "engine/pageview/ViewerBookContentControls.h"
#include "engine/pageview/ViewerBookSpeechSource.h"
#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

namespace {

// Compares the first bytes of the file with the given ones. A file shorter than length yields a
// shorter array, which compares unequal, so short and unreadable files both answer false.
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
    // The null test has to come first, as the other checks call through the pointer. A throw from
    // this constructor means the destructor never runs; only the members already built, state_
    // among them, are released.
    if (!book || book->getIdentifier().isEmpty())
        throw BookOpenError(BookOpenError::Case::NotOnDevice, QStringLiteral("no book"));
    if (book->filePath().isEmpty())
        throw BookOpenError(BookOpenError::Case::NotOnDevice,
            QStringLiteral("%1 has no copy on this device").arg(book->getIdentifier()));
    const QString path = book->filePath();
    // isFile() is also false for a directory, so a folder at that path is refused as missing too.
    if (!QFileInfo(path).isFile())
        throw BookOpenError(BookOpenError::Case::FileMissing, QStringLiteral("%1 is missing").arg(path));
    // Either the zip signature or the .epub name is enough to go on as an EPUB: an archive with
    // another extension passes, and so does a .epub file without the signature, whose content is
    // then judged when its package is read.
    const bool zip = startsWith(path, "PK\x03\x04", 4);
    if (startsWith(path, "%PDF-", 5)) {
        state_->owner = this;
        state_->book = std::move(book);
        state_->pdf = engine::PdfPages::placeholder();
        openPdf(path);
        // PDF pages are addressed by spine index directly, as navigate() and scale() do, so one
        // entry is enough here; the chapter queries branch on pdf before they look at this list.
        state_->readingOrder = { 0 };
        state_->textSource
            = makeViewerBookSpeechSource(state_.get(), QPointer<ViewerBookViewController>(this));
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
        // With the content at hand the refusal can be thrown to the caller instead of going out on
        // didFailToOpen(). The path is a copy taken before book was moved into the state, so the
        // message can still use it.
        if (content->spineCount() == 0)
            throw BookOpenError(
                BookOpenError::Case::ContentCorrupted, QStringLiteral("%1 has no spine").arg(path));
        state_->adoptEpub(std::move(content));
    } else {
        openEpub();
    }
    state_->controls = makeViewerBookContentControls(state_.get());
    state_->textSource = makeViewerBookSpeechSource(state_.get(), QPointer<ViewerBookViewController>(this));

    if (const auto store = state_->book->userData()) {
        // The callback keeps a bare State pointer, which is why the destructor stops the marks
        // while the state is still whole.
        State* s = state_.get();
        state_->marks.follow(*state_->book, [s] { s->update(); });
    }
    setTitle(state_->book->getMetadata() ? state_->book->getMetadata()->getTitle() : QString());
    // Told once construction succeeds, so for a package read on a worker it comes before the
    // outcome of that reading is known.
    state_->book->bookOpened();
}

// Work that could still report to the state is cut off first, then the subjects are completed, and
// the canvas is detached last; state_ itself is destroyed after this body.
ViewerBookViewController::~ViewerBookViewController()
{
    for (const auto& opening : { state_->pdfOpening, state_->epubOpening })
        if (opening) {
            // The worker and the timer share the opening, not the controller. With state null, an
            // answer already queued finds nobody to tell and returns.
            opening->state = nullptr;
            platform::MainClock::current().cancel(opening->deadline);
        }
    if (state_->othersTimer)
        platform::MainClock::current().cancel(state_->othersTimer);
    state_->speechBlocks.cancel();
    state_->preparer.reset();
    state_->marks.stop();
    if (const auto& menu = state_->selection.menu())
        menu->dismiss();
    state_->speech.reset();
    // Completing gives a subscriber that outlives this object an end to its stream instead of
    // silence.
    state_->selectionChanged.onCompleted();
    state_->highlightSelected.onCompleted();
    state_->highlightCreated.onCompleted();
    state_->imageSelected.onCompleted();
    state_->openURL.onCompleted();
    state_->didScroll.onCompleted();
    state_->didNavigate.onCompleted();
    state_->history.complete();
    state_->scrollDrag.complete();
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
    canvas->setShownText(makeViewerBookAccessibleText(state_.get()));
    State* s = state_.get();
    // Over the page's edges, shown while a fixed-layout page is larger than
    // the view; the keys stay with the page.
    for (const Qt::Orientation orientation : { Qt::Horizontal, Qt::Vertical }) {
        // The canvas is the parent and deletes the bars. They are not added to the layout, so
        // showing one takes no room from the page.
        auto* bar = new QScrollBar(orientation, canvas);
        bar->setObjectName(orientation == Qt::Horizontal ? QStringLiteral("pageHorizontalScrollBar")
                                                         : QStringLiteral("pageVerticalScrollBar"));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        state_->pan.setBar(orientation, bar);
    }
    // Until an EPUB's package is read there is nothing to point at or turn.
    const auto whenOpen = [s](auto handler) {
        return [s, handler](auto event) {
            if (!s->epubStillOpening())
                (s->*handler)(event);
        };
    };
    // The handlers are matched by position, so their order here must follow the declaration of
    // PageCanvas::Handlers.
    canvas->setHandlers(engine::PageCanvas::Handlers {
        [s](QPainter& painter) { s->paint(painter); },
        whenOpen(&State::press),
        whenOpen(&State::move),
        whenOpen(&State::release),
        whenOpen(&State::doubleClick),
        whenOpen(&State::wheel),
        [s](QKeyEvent* e) {
            // An ignored key event travels on to the parent widget, so keys still reach the
            // surrounding window while the book opens. whenOpen() would drop them silently, hence
            // the separate handler.
            if (s->epubStillOpening())
                e->ignore();
            else
                s->key(e);
        },
        [s] {
            // Before the first page there is nothing to lay out again. A resize alters no setting,
            // so the change passed is empty; the delay applies to the chapters not shown.
            if (s->laidOut)
                s->relayout(
                    KRLayoutChangedEvent::Cause::Resize, [] {}, kResizeSettleSeconds);
        },
        whenOpen(&State::swipe),
    });
    setView(root);
    // The first page comes on the next turn, after the reader subscribed.
    s->startLoadingPage();
    // The controller may be deleted before the queued call runs, and the QPointer is null by then.
    QPointer<ViewerBookViewController> self(this);
    platform::mainAsync([self] {
        // A call such as nextPage() may have shown a page in the meantime; showing the first one
        // now would throw the reader back.
        if (!self || self->state_->laidOut)
            return;
        State* st = self->state_.get();
        // The first page cannot be shown yet. The appearance is asked for once, and showWhenOpened
        // notes that the page is still owed when the opening is answered.
        if (st->stillOpening()) {
            if (!st->appearanceAsked)
                st->askAppearance();
            st->showWhenOpened = true;
            return;
        }
        st->showFirstPage();
    });
}

// Starts a deadline and a worker that share one PdfOpening. Whichever reports first on the main
// thread sets answered, and the other then returns without effect, so pdfOpened() is called at
// most once.
void ViewerBookViewController::openPdf(const QString& path)
{
    auto opening = std::make_shared<State::PdfOpening>();
    opening->state = state_.get();
    // Kept in the state so that the destructor can reach the opening and cut it off.
    state_->pdfOpening = opening;
    // A file that Qt PDF cannot finish with keeps its worker: the book is
    // refused when the bound has passed, and what the worker makes later is
    // dropped.
    opening->deadline = platform::mainAfter(kPdfOpeningSeconds, [opening, path] {
        if (opening->answered || !opening->state)
            return;
        // Set before the refusal is reported, so that pages arriving late are dropped.
        opening->answered = true;
        opening->state->pdfOpened(nullptr, QStringLiteral("%1 took too long to open").arg(path));
    });
    // Looked up here and passed along, since the worker runs on another thread. Without an
    // application object it is null, and moveToThread(nullptr) leaves an object with no thread to
    // process its events.
    QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    platform::startWorker([opening, path, main] {
        QString error;
        auto pages = engine::PdfPages::open(path, &error);
        // A QObject can only be pushed away by the thread it lives in, so the move has to happen
        // on the worker, before the hand-over.
        if (pages)
            pages->moveToThread(main);
        // Only the hand-over holds the pages: they go on the main thread.
        auto box = std::make_shared<std::unique_ptr<engine::PdfPages>>(std::move(pages));
        // A closure holding a unique_ptr cannot be copied; the shared box around it makes the
        // closure copyable while the pages keep a single owner.
        platform::mainAsync([opening, box = std::move(box), error] {
            // On this early return the pages stay in the box and are deleted with it.
            if (opening->answered || !opening->state)
                return;
            opening->answered = true;
            platform::MainClock::current().cancel(opening->deadline);
            opening->state->pdfOpened(std::move(*box), error);
        });
    });
}

// Runs the same race as openPdf(), with the outcome carried as content or an error. Until it is
// answered epub stays null, which is what epubStillOpening() tests.
void ViewerBookViewController::openEpub()
{
    auto opening = std::make_shared<State::PdfOpening>();
    opening->state = state_.get();
    state_->epubOpening = opening;
    // The worker's closure holds its own reference, so the book outlives the controller if the
    // view is closed during the reading.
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
        // Failures cross to the main thread as values. BookOpenError is caught first to keep the
        // case it names; any other standard exception becomes ContentCorrupted with its own text,
        // and content stays null.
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

// Carries only refusals found after construction; earlier ones are thrown. A publish subject does
// not replay, so a reader has to subscribe before the event loop delivers the answer.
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
    // view() would build the view on first use, so a mere question about its place tests
    // isViewLoaded() first and answers an empty rectangle. The cast is needed because view() is
    // not const.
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
    // Clamping comes before the comparison, so asking for more than the maximum while already
    // there causes no relayout. In textFactor() each step is worth 0.125: two above the default
    // gives 1.25.
    size = std::clamp(size, kMinTextSize, kMaxTextSize);
    if (size == state_->textSize)
        return;
    state_->relayout(KRLayoutChangedEvent::Cause::TextSize, [&] { state_->textSize = size; });
}

bool ViewerBookViewController::canZoom() const
{
    return state_->fixedLayout();
}
// Fixed layout answers the scale in effect, whether it comes from a zoom or a fit; a reflowable
// book is always at 1.0.
double ViewerBookViewController::scale() const
{
    if (state_->fixedEpub)
        return std::clamp(state_->factor(), kMinScale, kMaxScale);
    if (!state_->pdf)
        return 1.0;
    const int page = std::clamp(state_->spine, 0, state_->pdf->pageCount() - 1);
    // pdfScale() is in pixels per point, and 72 points or 96 pixels make an inch. At 4/3 pixels
    // per point the result is 4/3 × 72/96 = 1.0, and at 2.0 it is 1.5.
    return std::clamp(state_->pdfScale(page) * 72.0 / 96.0, kMinScale, kMaxScale);
}
void ViewerBookViewController::setScale(double scale)
{
    if (!state_->fixedLayout())
        return;
    // Zoom and fit change in the same relayout; with a fit left in place the chosen zoom would not
    // decide the size.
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
    // The fit starts out as Height for every book, so without the fixedLayout() test a reflowable
    // book would claim to be fitted.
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
    // Two pages of at least 400 pixels each are needed: a view 800 wide can show them, one of 799
    // cannot.
    return !state_->continuous && state_->facingPossible();
}
bool ViewerBookViewController::isShowingFacingPages() const
{
    return state_->facing();
}
// The wish, which is kept while it cannot be met. In a view 700 pixels wide this may be true while
// isShowingFacingPages() is false, and widening the view brings the second page back.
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
    // Callers must expect null: fixed pages have no text settings to offer.
    return state_->fixedLayout() ? nullptr : state_->controls.get();
}

void ViewerBookViewController::navigate(const KRBookLocation& location)
{
    // How many documents the book has is not known yet, so the target is stored unchecked. A later
    // call replaces it, and the last one counts.
    if (state_->stillOpening()) {
        state_->openingTarget = location;
        return;
    }
    // Past the check above one of pdf and epub is there to ask. For a PDF the spine index is a
    // page number.
    const int count = state_->pdf ? state_->pdf->pageCount() : state_->epub->spineCount();
    // An index outside the book is ignored without an event, while a negative offset is only
    // raised to 0. With 12 documents, index 12 does nothing and index 11 with offset -5 goes to
    // the start of the last one.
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
    // A turn needs a page to start from, so the start of the current spine document is shown first
    // and the turn then leaves it. The step queued by loadView() finds laidOut set and keeps away.
    if (!state_->laidOut)
        state_->show(state_->locationAt(state_->spine, 0));
    // Continuous scrolling has no pages to turn, so the same command moves by chapter.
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
    // In a PDF the chapter questions get the same answers as the page questions.
    if (state_->pdf)
        return state_->laidOut && state_->hasNext();
    // With 10 documents in reading order, index 8 gives 9 < 10 and there is a next one; index 9
    // gives 10 < 10 and there is none.
    return state_->orderIndex(state_->spine) + 1 < static_cast<int>(state_->readingOrder.size());
}
bool ViewerBookViewController::hasPreviousChapter() const
{
    if (state_->pdf)
        return state_->laidOut && state_->hasPrevious();
    // A place past the start of the first chapter counts too: its third page answers true, its
    // first page with no scroll answers false.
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
    // Stored before enterLimit(), which moves the view according to the limit now in force.
    state_->limit.set(std::move(limit));
    state_->enterLimit();
}
std::optional<KRBookTextRange> ViewerBookViewController::contentLimit() const
{
    return state_->limit.range();
}
void ViewerBookViewController::clearNavigationHistoryOnPageTurn(bool clear)
{
    state_->history.setClearOnTurn(clear);
}
void ViewerBookViewController::clearNavigationHistoryOnScroll(bool clear)
{
    state_->history.setClearOnScroll(clear);
}
std::vector<KRBookLocation> ViewerBookViewController::backNavigationList() const
{
    return state_->history.backList();
}

void ViewerBookViewController::search(const QString& text)
{
    state_->marks.setSearchText(text.trimmed());
    state_->update();
}

void ViewerBookViewController::clearTextSelection()
{
    // Cleared before the event goes out, so a listener that asks for the selection finds none. The
    // default event stands for an empty selection and is sent even if nothing was selected.
    state_->selection.clear();
    state_->update();
    state_->selectionChanged.onNext(KRSelectionChangedEvent {});
}

void ViewerBookViewController::getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> delegate)
{
    if (!delegate)
        return;
    // The text is taken now and delivered on a later turn, so a selection changed in between does
    // not alter the answer. Without a selection the delegate gets an empty string.
    const auto range = state_->selectionRange();
    const QString text = range ? state_->rangeText(*range) : QString();
    platform::mainAsync([delegate, text] { delegate->onComplete(text, KRTaskResult()); });
}

void ViewerBookViewController::copySelection(std::optional<QString>)
{
    // Without a selection the clipboard keeps what it had.
    if (const auto range = state_->selectionRange())
        QGuiApplication::clipboard()->setText(state_->rangeText(*range));
}

void ViewerBookViewController::copyHighlight(const KRHighlightToken& token, std::optional<QString>)
{
    if (state_->marks.highlights().contains(token))
        QGuiApplication::clipboard()->setText(state_->marks.highlights().getSelectionText(token));
}

void ViewerBookViewController::createHighlight(const QString& userData)
{
    if (const auto range = state_->selectionRange())
        state_->createHighlightFor(*range, userData, state_->selection.menu());
}

void ViewerBookViewController::createHighlight(const KRBookTextRange& range, const QString& userData)
{
    // While an EPUB opens there is no content to take the range's text from, so the request is
    // dropped, as is one for an empty range.
    if (!range.isEmpty() && !state_->epubStillOpening())
        state_->createHighlightFor(range, userData, state_->selection.menu());
}

bool ViewerBookViewController::makeUserBookmark()
{
    const auto store = state_->book->userData();
    auto location = currentLocation();
    if (!store || !location)
        return false;
    // The place on the page the reader was taken to (the page the page
    // field names), as a relayout keeps it.
    const auto& anchor = state_->history.anchor();
    // The anchor replaces the page's start only when it lies on what is shown, start included and
    // end excluded. If the page covers offsets 500 to 900, an anchor at 640 is bookmarked as 640,
    // while one at 900 belongs to the next page and 500 is kept.
    if (!state_->pdf && anchor && anchor->spineIndex() == location->spineIndex() && *location <= *anchor
        && *anchor < state_->shownEnd())
        location = *anchor;
    return store->addBookmark(state_->book->getIdentifier(), *location);
}

KRBookSpeechController& ViewerBookViewController::speechController()
{
    // Built on first use; later calls return the same controller, and the reference holds until
    // this object is destroyed.
    if (!state_->speech) {
        state_->speech = std::make_unique<KRBookSpeechController>(state_->textSource);
        state_->speechBlocks.whenKnown(nullptr); // listed ahead of the first play
    }
    return *state_->speech;
}

rx::Disposable ViewerBookViewController::setDelegate(std::weak_ptr<KRBookReaderDelegate> delegate)
{
    state_->delegate = std::move(delegate);
    // Each call takes a new number, and a handle clears the delegate only if its number is still
    // the latest. After a second call, disposing of the first handle compares 2 with 1 and leaves
    // the new delegate in place.
    const auto generation = ++state_->delegateGeneration;
    QPointer<ViewerBookViewController> self(this);
    return rx::Disposable([self, generation] {
        if (self && self->state_->delegateGeneration == generation)
            self->state_->delegate.reset();
    });
}

rx::Observable<KRSelectionChangedEvent> ViewerBookViewController::selectionChanged() const
{
    // asObservable() gives out the listening side only, so subscribers cannot send events
    // themselves.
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
    // The history and the scroll drag own their subjects, so their streams are asked for there
    // instead of being taken from the state.
    return state_->history.cleared();
}
rx::Observable<QPoint> ViewerBookViewController::willBeginScrollDragging() const
{
    return state_->scrollDrag.began();
}
rx::Observable<KRScrollDraggingEndedEvent> ViewerBookViewController::didEndScrollDragging() const
{
    return state_->scrollDrag.ended();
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
    // shownSpine() folds a document repeated in the spine to the one shown, so a range given in
    // the repeat is still found.
    if (!state_->laidOut || state_->pdf || state_->shownSpine(range.start().spineIndex()) != state_->spine)
        return std::nullopt;
    // The start decides: a range that begins on an earlier page answers nothing even if its end is
    // in sight, and one that begins here may run on past the page.
    if (range.start() < state_->current() || !(range.start() < state_->shownEnd()))
        return std::nullopt;
    auto& doc = state_->chapter(state_->spine);
    const int from = doc.positionOfRangeStart(range.start().offset());
    // A range that ends in another spine document is cut at the end of this one. Qt counts a
    // closing paragraph separator among the characters, so the last valid position is the count
    // less one.
    const int to = range.end().spineIndex() == range.start().spineIndex()
        ? doc.positionOfRangeEnd(range.end().offset())
        : doc.document()->characterCount() - 1;
    // At least one character is measured: with both ends at position 40 the range becomes 40 to
    // 41.
    return state_->screenRect(from, std::max(from + 1, to));
}

QWidget* ViewerBookViewController::pageWidget()
{
    // Called for its effect: it runs loadView() if need be, which sets the canvas.
    view();
    return state_->canvas;
}

std::optional<std::vector<int>> ViewerBookViewController::pageStarts(int spineIndex) const
{
    if (const auto* table = state_->chapters.table(spineIndex))
        return *table;
    return std::nullopt;
}

bool ViewerBookViewController::isChapterLaidOut(int spineIndex) const
{
    return !state_->pdf && state_->isLaidOut(spineIndex);
}

bool ViewerBookViewController::arePageTablesComplete() const
{
    // Answers false until the first page is laid out, whatever the tables hold.
    return state_->laidOut && state_->chapters.tablesComplete();
}

int ViewerBookViewController::layoutCount() const
{
    return state_->layouts;
}
