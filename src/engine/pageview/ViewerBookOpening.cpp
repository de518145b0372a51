// Opening a book: its package or PDF as read, and the first page.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

namespace {

// A chapter stored larger than this is laid out on a worker when the book
// opens at it, with the page view still opening meanwhile; a smaller one
// takes no longer than a few frames and shows at once.
constexpr std::int64_t kChapterLaidOutAway = 64 * 1024;

} // namespace

auto ViewerBookViewController::State::showFirstPage() -> void
{
    if (!appearanceAsked)
        askAppearance();
    const int count = pdf ? pdf->pageCount() : epub->spineCount();
    KRBookLocation start = locationAt(spine, 0);
    if (const auto& store = book->userData())
        if (const auto last = store->readingPosition(book->getIdentifier());
            last && last->spineIndex() >= 0 && last->spineIndex() < count)
            start = locationAt(last->spineIndex(), std::max(0, last->offset()));
    if (openingTarget && openingTarget->spineIndex() >= 0 && openingTarget->spineIndex() < count)
        start = locationAt(openingTarget->spineIndex(), std::max(0, openingTarget->offset()));
    start = within(start);
    if (layFirstChapterAway(shownSpine(start.spineIndex())))
        return;
    openingTarget.reset();
    show(start);
    history.shown(start);
    preparePageTables();
    // The reader learns where the book opened (its bar, its scrubber)
    // as it does after every move.
    didNavigate.onNext(current());
}

auto ViewerBookViewController::State::layFirstChapterAway(int index) -> bool
{
    if (pdf || !epub || fixedEpub || !preparer || isLaidOut(index)
        || epub->documentSize(index) <= kChapterLaidOutAway)
        return false;
    firstChapterLaying = true;
    const engine::ChapterStyle wanted = style(index);
    preparer->prepareDocument(
        index, wanted,
        [this, index, wanted](std::unique_ptr<ChapterDocument> doc) {
            firstChapterLaying = false;
            if (sameStyle(doc->style(), style(index)) && !isLaidOut(index))
                keep(std::move(doc));
            // Where the reader asked to go meanwhile, or here.
            showFirstPage();
        },
        [this, index] {
            LOG_ERROR("chapter {} of {} could not be laid out on a worker", index, book->filePath());
            firstChapterLaying = false;
            openFailed.onNext(BookOpenError(BookOpenError::Case::ContentCorrupted,
                QStringLiteral("chapter %1 of %2 could not be laid out").arg(index).arg(book->filePath())));
        });
    return true;
}

auto ViewerBookViewController::State::adoptEpub(std::shared_ptr<const engine::EpubBook> content) -> void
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

auto ViewerBookViewController::State::epubOpened(
    std::shared_ptr<const engine::EpubBook> content, std::optional<BookOpenError> error) -> void
{
    if (content && content->spineCount() == 0)
        error = BookOpenError(
            BookOpenError::Case::ContentCorrupted, QStringLiteral("%1 has no spine").arg(book->filePath()));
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
    if (speech || speechBlocks.waiting())
        speechBlocks.whenKnown(nullptr);
    if (std::exchange(showWhenOpened, false))
        showFirstPage();
}

auto ViewerBookViewController::State::pdfOpened(std::unique_ptr<engine::PdfPages> pages, const QString& error)
    -> void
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
