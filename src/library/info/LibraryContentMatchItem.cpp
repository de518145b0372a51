/*
 * Shows one book with content-search hits as a row of cover, title, author, hit count and chevron.
 * configure fills the row and starts the cover load, which uses a shared cache or waits for the
 * view model's cover data. The cover button opens the book at its first hit; the other buttons and
 * the row body ask the coordinator for the full result list. Rows are reusable, so late arrivals
 * are held back in two ways: the dispose bag is renewed for each book, and clickGeneration_
 * outdates queued clicks. The coordinator is held weakly and locked before each use.
 */
#include "library/info/LibraryContentMatchItem.h"

#include "library/info/InfoPanelStyle.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace library {

using info::hex;
using platform::Accessibility;
using platform::localized;

// --- cover cache ----------------------------------------------------------------

ContentMatchCoverCache& ContentMatchCoverCache::shared()
{
    static ContentMatchCoverCache cache;
    return cache;
}

// A hit moves its key to the front of order_, so the back is the entry unused for longest. splice
// relinks the node without copying it, which keeps the iterator stored in images_ valid.
std::optional<QImage> ContentMatchCoverCache::image(const QString& identifier, const QString& version)
{
    if (identifier.isEmpty())
        return std::nullopt;
    // The line break keeps the parts apart: without it "ab" with "c" and "a" with "bc" would share
    // a key. Another version of a book has its own key, so it does not get the old cover.
    const QString key = identifier + QLatin1Char('\n') + version;
    auto found = images_.find(key);
    if (found == images_.end())
        return std::nullopt;
    order_.splice(order_.begin(), order_, found->second);
    return found->first;
}

void ContentMatchCoverCache::insert(const QString& identifier, const QString& version, const QImage& image)
{
    if (identifier.isEmpty() || image.isNull())
        return;
    const QString key = identifier + QLatin1Char('\n') + version;
    auto found = images_.find(key);
    // A known key leaves both containers first. A second node for it in order_ would remove the
    // newer image once the older node reached the back.
    if (found != images_.end()) {
        order_.erase(found->second);
        images_.erase(found);
    }
    order_.push_front(key);
    images_.insert(key, { image, order_.begin() });
    // The image is removed before the list node because order_.back() supplies its key.
    while (static_cast<int>(order_.size()) > bound) {
        images_.remove(order_.back());
        order_.pop_back();
    }
}

void ContentMatchCoverCache::clear()
{
    order_.clear();
    images_.clear();
}

// --- row ----------------------------------------------------------------------------

LibraryContentMatchItem::LibraryContentMatchItem(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LibraryContentMatchItem"));
    innerView_ = new toolkit::BasicView(this);
    innerView_->setObjectName(QStringLiteral("contentMatchBody"));
    innerView_->setAcceptsFirst(false);
    innerView_->setMouseTracking(true);
    innerView_->setAttribute(Qt::WA_Hover);
    // Hover and clicks on the body are handled in eventFilter; the buttons lie on top of it and
    // handle their own clicks.
    innerView_->installEventFilter(this);
    topLine_ = new QWidget(innerView_);
    topLine_->setAutoFillBackground(true);
    QPalette linePalette = topLine_->palette();
    linePalette.setColor(QPalette::Window, hex("#E0E0E0"));
    topLine_->setPalette(linePalette);
    coverButton_ = new QPushButton(innerView_);
    coverButton_->setObjectName(QStringLiteral("contentMatchCover"));
    coverButton_->setFlat(true);
    coverButton_->setIconSize(QSize(64, 78));
    titleButton_ = new toolkit::ButtonWithImageSpace(innerView_);
    titleButton_->setObjectName(QStringLiteral("contentMatchTitle"));
    titleButton_->setFlat(true);
    authorLabel_ = new QLabel(innerView_);
    authorLabel_->setObjectName(QStringLiteral("contentMatchAuthor"));
    // Lets clicks on the author's name fall through to the body, so they act like clicks on the
    // space around it.
    authorLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    resultCountButton_ = new toolkit::ButtonWithImageSpace(innerView_);
    resultCountButton_->setObjectName(QStringLiteral("contentMatchCount"));
    resultCountButton_->setFlat(true);
    showResultsButton_ = new QPushButton(innerView_);
    showResultsButton_->setObjectName(QStringLiteral("contentMatchChevron"));
    showResultsButton_->setFlat(true);
    connect(coverButton_, &QPushButton::clicked, this, [this] { openFirstHit(); });
    connect(titleButton_, &QPushButton::clicked, this, [this] { showAllResults(); });
    connect(resultCountButton_, &QPushButton::clicked, this, [this] { showAllResults(); });
    connect(showResultsButton_, &QPushButton::clicked, this, [this] { showAllResults(); });
    setFixedHeight(rowHeight);
}

// Places the children by hand, as there is no layout. At 800 wide the title spans 100 to 600, the
// count 610 to 730 and the chevron 744 to 772. The lower limits keep widths from going negative
// and hold both right-hand buttons at x 100 or beyond in a narrow row.
void LibraryContentMatchItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    innerView_->setGeometry(0, 0, w, rowHeight);
    topLine_->setGeometry(20, 0, std::max(0, w - 40), 1);
    coverButton_->setGeometry(20, 12, 64, 78);
    titleButton_->setGeometry(100, 18, std::max(50, w - 300), 26);
    authorLabel_->setGeometry(100, 48, std::max(50, w - 300), 20);
    resultCountButton_->setGeometry(std::max(100, w - 190), 34, 120, 28);
    showResultsButton_->setGeometry(std::max(100, w - 56), 34, 28, 28);
}

// Cuts the row loose from its book: a queued single click finds a different generation and does
// nothing, and dropping the bag ends the cover and panel subscriptions.
void LibraryContentMatchItem::prepareForReuse()
{
    ++clickGeneration_;
    disposeBag_ = rx::DisposeBag();
    setHighlighted(false);
    coverButton_->setIcon(QIcon());
}

// The order matters: loadCoverImage and bindButtons read viewModel_ and delegate_, setHighlighted
// reads the two body colours, and applyToolTips reads the stored tip texts, so each is set before
// its reader runs. A null book gives an empty title and author.
void LibraryContentMatchItem::configure(const std::shared_ptr<BookViewModel>& book, const QString& query,
    const std::shared_ptr<BookContentSearchResultsViewModel>& results,
    const std::weak_ptr<LibraryCoordinatorProtocol>& delegate,
    std::shared_ptr<shell::AppConfiguration> appConfig)
{
    appConfig_ = std::move(appConfig);
    query_ = query;
    results_ = results;
    delegate_ = delegate;
    viewModel_ = book;
    if (book)
        book->setActive(true);
    // Renewed here too, so configuring twice without prepareForReuse does not leave the earlier
    // book's cover callback active.
    disposeBag_ = rx::DisposeBag();
    innerView_->setWantsLayer(true);
    innerView_->setInColor(hex("#E0E0E0"));
    innerView_->setOutColor(Qt::transparent);
    setHighlighted(false);
    if (appConfig_) {
        resultCountButton_->setImage(toolkit::tintedImage(
            toolkit::resizedImage(platform::AssetCatalog::image(QStringLiteral("search_icon")), 12, 12),
            appConfig_->themeColorA(7)));
        showResultsButton_->setIcon(QIcon(QPixmap::fromImage(toolkit::tintedImage(
            toolkit::mirroredImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large"))),
            appConfig_->themeColorA(7)))));
    }
    Accessibility::setRole(innerView_, platform::AccessibilityRole::Button);
    Accessibility::setElement(innerView_, true);
    // Missing results or a missing hit collection count as 0, and the button then shows the text
    // for zero results.
    std::size_t hits = 0;
    if (results && results->results)
        if (auto collection = results->results->getTextHits())
            hits = collection->tokens.size();
    countToolTip_ = info::resultCountText(static_cast<int>(hits));
    resultCountButton_->textAttributes
        = toolkit::TextAttributes { toolkit::systemFont(14), hex("#000000"), {}, false };
    resultCountButton_->setAttributedTitle({ countToolTip_, *resultCountButton_->textAttributes });
    resultCountButton_->setText(countToolTip_);
    resultCountButton_->offset = 12;
    resultCountButton_->trailing = false;
    resultCountButton_->centered = true;
    resultCountButton_->setWantsLayer(true);
    resultCountButton_->setBackgroundColor(hex("#FFFFFF"));
    Accessibility::setLabel(resultCountButton_, countToolTip_);
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    const QString title = metadata ? metadata->getTitle() : QString();
    const QString author = metadata ? metadata->getAuthor() : QString();
    titleToolTip_ = localized(QStringLiteral("Book Title: %@")).replace(QStringLiteral("%@"), title);
    titleButton_->textAttributes
        = toolkit::TextAttributes { toolkit::systemFont(18, toolkit::SystemFontWeight::Semibold),
              hex("#000000"), {}, false };
    titleButton_->setAttributedTitle({ title, *titleButton_->textAttributes });
    titleButton_->setText(title);
    titleButton_->setFont(toolkit::systemFont(16, toolkit::SystemFontWeight::Medium));
    static const QImage checkmark
        = toolkit::resizedImage(platform::AssetCatalog::image(QStringLiteral("checkmark_filled")), 12, 12);
    titleButton_->setImage(checkmark);
    titleButton_->offset = 7;
    titleButton_->truncateTail = true;
    Accessibility::setLabel(titleButton_, titleToolTip_);
    info::setStyledText(authorLabel_, author, toolkit::systemFont(14), hex("#525252"));
    authorToolTip_ = localized(QStringLiteral("Author: %@")).replace(QStringLiteral("%@"), author);
    Accessibility::setHelp(authorLabel_, authorToolTip_);
    // Removes the previous cover; without a cached image the place stays blank until data arrives.
    coverButton_->setIcon(QIcon());
    loadCoverImage();
    const QString label = localized(QStringLiteral("View all search results"));
    // The two-argument arg() fills both places in one pass, so a query that itself contains "%2"
    // is shown as typed.
    const QString help = QStringLiteral("View all content search results for '%1' in '%2'").arg(query, title);
    Accessibility::setLabel(innerView_, label);
    Accessibility::setHelp(innerView_, help);
    innerToolTip_ = help;
    Accessibility::setHelp(titleButton_, help);
    Accessibility::setLabel(showResultsButton_, label);
    Accessibility::setHelp(showResultsButton_, help);
    showResultsToolTip_ = help;
    Accessibility::setHelp(resultCountButton_, help);
    Accessibility::setLabel(coverButton_, localized(QStringLiteral("Open book")));
    coverToolTip_ = localized(QStringLiteral("Open book %@")).replace(QStringLiteral("%@"), title);
    Accessibility::setHelp(coverButton_, coverToolTip_);
    applyToolTips(false);
}

// Each path ends in bindButtons, so the tool tips follow the info panel even without a book or
// when the cover comes from the cache.
void LibraryContentMatchItem::loadCoverImage()
{
    const auto book = viewModel_;
    if (!book) {
        bindButtons();
        return;
    }
    const QString identifier = book->identifier();
    const QString version = book->book ? book->book->version() : QString();
    if (auto cached = ContentMatchCoverCache::shared().image(identifier, version)) {
        coverButton_->setIcon(QIcon(QPixmap::fromImage(*cached)));
        bindButtons();
        return;
    }
    // The load is started only when no data is there yet; the subscription below receives the
    // result.
    if (!book->_coverImageData.value())
        book->coverImageAction().execute();
    // The callback may run after the row is destroyed, so it holds a QPointer, which then turns
    // null, and not a bare this.
    const QPointer<LibraryContentMatchItem> self(this);
    disposeBag_.add(book->_coverImageData.asObservable()
                        .observeOn(rx::MainScheduler::instance())
                        .subscribe([self, identifier, version](const std::optional<QByteArray>& data) {
                            // No data, or bytes that do not decode, leave the cover blank and the
                            // cache untouched.
                            if (!self || !data || data->isEmpty())
                                return;
                            QImage image;
                            if (!image.loadFromData(*data))
                                return;
                            const QImage fitted = toolkit::aspectFitImage(image, 64, 78);
                            // The fitted picture is stored and not the full one, so a later hit
                            // needs no decoding or scaling. The identifier and version were
                            // captured with the request, so the image is filed under its own book.
                            ContentMatchCoverCache::shared().insert(identifier, version, fitted);
                            self->coverButton_->setIcon(QIcon(QPixmap::fromImage(fitted)));
                        }));
    bindButtons();
}

// Without a coordinator or a panel state to follow, the tips stay as configure sets them.
void LibraryContentMatchItem::bindButtons()
{
    auto coordinator = delegate_.lock();
    if (!coordinator)
        return;
    auto shown = coordinator->infoPanelShown();
    if (!shown)
        return;
    const QPointer<LibraryContentMatchItem> self(this);
    disposeBag_.add(shown->observeOn(rx::MainScheduler::instance()).subscribe([self](bool panelShown) {
        if (self)
            self->applyToolTips(panelShown);
    }));
}

// The texts are kept in members because the widgets' own tips are emptied while the panel is
// shown; they are put back from there when it closes.
void LibraryContentMatchItem::applyToolTips(bool panelShown)
{
    coverButton_->setToolTip(panelShown ? QString() : coverToolTip_);
    titleButton_->setToolTip(panelShown ? QString() : titleToolTip_);
    authorLabel_->setToolTip(panelShown ? QString() : authorToolTip_);
    innerView_->setToolTip(panelShown ? QString() : innerToolTip_);
    resultCountButton_->setToolTip(panelShown ? QString() : countToolTip_);
    showResultsButton_->setToolTip(panelShown ? QString() : showResultsToolTip_);
    if (panelShown)
        setHighlighted(false);
}

void LibraryContentMatchItem::showAllResults()
{
    auto coordinator = delegate_.lock();
    if (!coordinator || !results_)
        return;
    coordinator->showInfoPanel(results_->bookViewModel, QString(), results_, query_, titleButton_);
}

// A row without hits does nothing, since front() on an empty list is undefined. The hit opened is
// the first in the collection's own order.
void LibraryContentMatchItem::openFirstHit()
{
    if (!viewModel_ || !results_ || !results_->results)
        return;
    const auto collection = results_->results->getTextHits();
    if (!collection || collection->tokens.empty())
        return;
    if (auto coordinator = delegate_.lock())
        coordinator->openBookAtSearchHit(
            viewModel_, collection->getBookLocation(collection->tokens.front()), query_);
}

void LibraryContentMatchItem::setHighlighted(bool on)
{
    highlighted_ = on;
    innerView_->setBackgroundColor(on ? innerView_->inColor() : innerView_->outColor());
    innerView_->update();
}

// Returning true ends the event here, so the body's own handlers do not see these clicks. Hover
// events travel on after the highlight is changed.
bool LibraryContentMatchItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != innerView_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter: {
        auto coordinator = delegate_.lock();
        if (!(coordinator && coordinator->isInfoPanelShowing()))
            setHighlighted(true);
        break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setHighlighted(false);
        break;
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonDblClick:
        // The second click of a double click opens at once, and only once.
        ++clickGeneration_;
        // Qt sends press, release, double click, release. The flag swallows that last release,
        // which would otherwise queue the results a second time.
        doubleClicked_ = true;
        showAllResults();
        return true;
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return true;
        if (doubleClicked_) {
            doubleClicked_ = false;
            return true;
        }
        // Waits to see whether a second click follows. If this release makes the generation 5, a
        // double click raises it to 6, and the queued call finds that 5 is out of date and does
        // nothing. With no second click it is still 5 and the results open.
        const int generation = ++clickGeneration_;
        const QPointer<LibraryContentMatchItem> self(this);
        platform::mainAfter(singleClickDelay, [self, generation] {
            if (self && self->clickGeneration_ == generation)
                self->showAllResults();
        });
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace library
