/*
 * Builds and drives a library panel that shows either one book's details, assignments and footer
 * counts, or the hits of a search in that book's text. loadView makes the widgets, viewDidLoad
 * wires them, and layOut places them by hand from mainTop_, mainBottom_ and footerPlaces_, which
 * other methods set before they call it. setBook stores the book and subscribes to its cover,
 * assignments and contents; showBookDetails then starts the counts, and choosing a segment builds
 * the list of items. A search runs from handleSearchQuery through searchBookContent to
 * updateContentResults, which fills the rows that the table's callbacks read. Dispose bags tie
 * subscriptions to the present book or query, and requests to the library leave through the weak
 * delegate.
 */
#include "library/info/ViewPanelViewController.h"

#include "library/info/ContentMatchItemView.h"
#include "library/info/InfoPanelExpandableItem.h"
#include "library/info/InfoPanelItems.h"
#include "library/info/InfoPanelStyle.h"
#include "library/model/LibraryViewModel_V2.h"

#include "account/model/UserViewModel.h"
#include "engine/books/KRBook.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

namespace library {

using info::boldFont;
using info::hex;
using info::setStyledText;
using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;

namespace {

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The hits of a book's results, one per text hit in book order.
reader::SearchHitList hitsOf(const std::shared_ptr<BookContentSearchResultsViewModel>& results)
{
    reader::SearchHitList hits;
    // Missing results, or results without a text hit collection, give an empty list, which
    // updateContentResults shows as its no-results state.
    if (!results || !results->results)
        return hits;
    const auto collection = results->results->getTextHits();
    if (!collection)
        return hits;
    // Each model gets the shared terms and the whole collection besides its own token. The order
    // of the tokens is kept, because a result row finds its hit by position.
    hits.reserve(collection->tokens.size());
    for (const auto& token : collection->tokens)
        hits.push_back(std::make_shared<reader::SearchHitViewModel>(
            results->results->getSearchTerms(), collection, token));
    return hits;
}

// Forwards the deck lists' questions to the panel while it exists.
class DeckDelegateProxy : public flashcards::FlashcardDeckDelegate {
public:
    explicit DeckDelegateProxy(ViewPanelViewController* panel)
        : panel_(panel)
    {
    }
    // The footer's deck count comes from the values of the observed deck list, so these two
    // notices need no work here.
    void deckAdded(const KRFlashcardDeckRecord&) override { }
    void deckRenamed(const KRFlashcardDeckRecord&) override { }
    std::shared_ptr<KRBook> currentBook() override
    {
        // Once the panel is gone the answer is an empty book and not null, the same answer
        // currentBook gives when it has no book.
        return panel_ ? panel_->currentBook() : std::make_shared<KRBook>();
    }

private:
    // Turns null when the panel is destroyed, so a question that comes later finds no panel
    // instead of a dangling pointer.
    QPointer<ViewPanelViewController> panel_;
};

} // namespace

// These colours stand until setAppConfig replaces them with the theme's; a null configuration
// leaves the current ones in force. The proxy just stores the pointer it gets here, so handing out
// an object still under construction does no harm.
ViewPanelViewController::ViewPanelViewController()
    : color6A(hex("#007fad"))
    , color7A(hex("#006C94"))
    , color8A(hex("#005a75"))
    , color8B(hex("#983600"))
    , color8C(hex("#334A88"))
    , deckDelegate_(std::make_shared<DeckDelegateProxy>(this))
{
    setIdentifier(QStringLiteral("ViewPanelViewController"));
}

ViewPanelViewController::~ViewPanelViewController() = default;

// --- view --------------------------------------------------------------------

void ViewPanelViewController::loadView()
{
    // The widgets made below end up under this root through their Qt parents, so they are
    // destroyed together with it.
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("infoPanel"));
    theView_->setAcceptsFirst(false);
    theView_->setProperty("coversContainer", true);
    // Covers the part of the root to the left of the body. It draws nothing, but it takes the
    // clicks that close the panel.
    closeViewView_ = new toolkit::BasicView(theView_);
    closeViewView_->setObjectName(QStringLiteral("closeViewView"));
    closeViewView_->setAcceptsFirst(false);
    panelInfoView_ = new toolkit::BasicView(theView_);
    panelInfoView_->setObjectName(QStringLiteral("panelInfoView"));
    panelInfoView_->setAutoFillBackground(true);
    QPalette bodyPalette = panelInfoView_->palette();
    bodyPalette.setColor(QPalette::Window, hex("#F6F6F6"));
    panelInfoView_->setPalette(bodyPalette);

    headerView_ = new toolkit::ColorView(panelInfoView_);
    headerView_->setObjectName(QStringLiteral("headerView"));
    bookCover_ = new QLabel(headerView_);
    bookCover_->setObjectName(QStringLiteral("bookCover"));
    // A label takes no focus by default. setInitialFocus puts the focus here when neither a screen
    // reader nor full keyboard access is on.
    bookCover_->setFocusPolicy(Qt::StrongFocus);
    bookCover_->setAlignment(Qt::AlignCenter);
    bookTitle_ = new QLabel(headerView_);
    bookTitle_->setObjectName(QStringLiteral("bookTitle"));
    bookTitle_->setWordWrap(true);
    bookTitle_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bookAuthor_ = new QLabel(headerView_);
    bookAuthor_->setObjectName(QStringLiteral("bookAuthor"));
    openBookButton_ = new toolkit::BasicButton(headerView_);
    openBookButton_->setObjectName(QStringLiteral("openBookButton"));
    closeViewButton_ = new toolkit::NoPreviousKeyViewButton(headerView_);
    closeViewButton_->setObjectName(QStringLiteral("closeViewButton"));
    closeViewButton_->setFlat(true);
    closeViewButton_->setText(QString());

    segmentedControl_ = new toolkit::ColorSegmentedControl(panelInfoView_);
    segmentedControl_->setObjectName(QStringLiteral("segmentedControl"));
    segmentedControl_->setCell(std::make_unique<toolkit::StyledSegmentedControlCell>());
    // Needed for the mouse release that eventFilter swallows on this control.
    segmentedControl_->installEventFilter(this);

    searchField_ = new toolkit::FocusEventSearchField(panelInfoView_);
    searchField_->setObjectName(QStringLiteral("panelSearchField"));
    searchHistoryButton_ = new toolkit::BasicButton(panelInfoView_);
    searchHistoryButton_->setObjectName(QStringLiteral("searchHistoryButton"));
    searchHistoryButton_->setFlat(true);
    cancelSearchButton_ = new toolkit::BasicButton(panelInfoView_);
    cancelSearchButton_->setObjectName(QStringLiteral("cancelSearchButton"));
    cancelSearchButton_->setFlat(true);
    cancelSearchButton_->setText(QStringLiteral("\u2715"));

    mainScrollView_ = new QScrollArea(panelInfoView_);
    mainScrollView_->setObjectName(QStringLiteral("mainScrollView"));
    mainScrollView_->setFrameShape(QFrame::NoFrame);
    mainScrollView_->setWidgetResizable(true);
    mainScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it.
    itemsView_ = new toolkit::ColorView;
    itemsView_->setObjectName(QStringLiteral("itemsView"));
    itemsStackView_ = new QVBoxLayout(itemsView_);
    itemsStackView_->setContentsMargins(26, 0, 26, 16);
    itemsStackView_->setSpacing(8);
    itemsStackView_->setAlignment(Qt::AlignTop);
    mainScrollView_->setWidget(itemsView_);

    // The table and the three message views made below share one rectangle in layOut, so just one
    // of them may be shown at a time. resetSearchViews hides them together before a state shows
    // its own.
    contentMatchTableView_ = new ContentMatchTableView(panelInfoView_);
    noResultsView_ = new QWidget(panelInfoView_);
    noResultsView_->setObjectName(QStringLiteral("noResultsView"));
    auto* noResultsLayout = new QVBoxLayout(noResultsView_);
    noResultsImageView_ = new QLabel(noResultsView_);
    noResultsImageView_->setAlignment(Qt::AlignCenter);
    noResultsTitle_ = new QLabel(noResultsView_);
    noResultsTitle_->setAlignment(Qt::AlignCenter);
    noResultsDescription_ = new QLabel(noResultsView_);
    noResultsDescription_->setAlignment(Qt::AlignCenter);
    noResultsDescription_->setWordWrap(true);
    // The stretches above and below share the spare height, which keeps the image and the texts in
    // the middle.
    noResultsLayout->addStretch();
    noResultsLayout->addWidget(noResultsImageView_);
    noResultsLayout->addWidget(noResultsTitle_);
    noResultsLayout->addWidget(noResultsDescription_);
    noResultsLayout->addStretch();
    searchingView_ = new QWidget(panelInfoView_);
    searchingView_->setObjectName(QStringLiteral("searchingView"));
    auto* searchingLayout = new QVBoxLayout(searchingView_);
    searchingDescription_ = new QLabel(searchingView_);
    searchingDescription_->setAlignment(Qt::AlignCenter);
    searchingDescription_->setWordWrap(true);
    searchingLayout->addStretch();
    searchingLayout->addWidget(searchingDescription_);
    searchingLayout->addStretch();
    failureView_ = new QWidget(panelInfoView_);
    failureView_->setObjectName(QStringLiteral("searchFailureView"));
    auto* failureLayout = new QVBoxLayout(failureView_);
    auto* failureTitle = new QLabel(failureView_);
    // This title does not change, so no member keeps it; showFailureState rewrites just the
    // description, which names the query.
    setStyledText(failureTitle, localized(QStringLiteral("Search failed")), boldFont(24), hex("#000000"));
    failureTitle->setAlignment(Qt::AlignCenter);
    failureDescription_ = new QLabel(failureView_);
    failureDescription_->setAlignment(Qt::AlignCenter);
    failureDescription_->setWordWrap(true);
    failureLayout->addStretch();
    failureLayout->addWidget(failureTitle);
    failureLayout->addWidget(failureDescription_);
    failureLayout->addStretch();

    footerView_ = new toolkit::ColorView(panelInfoView_);
    footerView_->setObjectName(QStringLiteral("footerView"));
    auto* footerTopLine = new QFrame(footerView_);
    footerTopLine->setObjectName(QStringLiteral("footerViewTopLine"));
    footerTopLine->setFrameShape(QFrame::HLine);
    // Placed once at the full panel width, as layOut does not touch it. In a narrower body the
    // footer view clips what sticks out.
    footerTopLine->setGeometry(0, 0, panelWidth, 1);
    // Position 0 stands for highlights, 1 for notes and 2 for flashcard decks. updateCounts,
    // layoutFooter and the click handlers rely on this order, while the object names count from 1.
    for (int i = 0; i < 3; ++i) {
        auto* button = new toolkit::ImageAndTwoTextButton(footerView_);
        button->setObjectName(QStringLiteral("footerButton%1").arg(i + 1));
        button->setUseBasicFocusMe(false);
        footerButtons_[static_cast<std::size_t>(i)] = button;
    }
    // The root's resize and show events drive layOut, since no Qt layout manages the panel's own
    // children.
    theView_->installEventFilter(this);
    setView(theView_);
}

// Gives the finished widgets their colours, delegates, table callbacks and connections. It uses
// the pointers that loadView sets, so it can't run before that.
void ViewPanelViewController::viewDidLoad()
{
    panelInfoView_->setWantsLayer(true);
    panelInfoView_->mouseClickDelegate.set(this);
    panelInfoView_->keyboardPressedDelegate.set(this);
    panelInfoView_->setAcceptsFirst(false);
    // A layer takes the view's background colour when it is made.
    footerView_->setBackgroundColor(hex("#FAFAFA"));
    footerView_->setWantsLayer(true);
    itemsView_->setWantsLayer(true);
    headerView_->setBackgroundColor(hex("#334A88"));
    headerView_->setWantsLayer(true);
    configureSearchField();
    searchHistoryButton_->setImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("search_history")), QColor(Qt::gray)));
    searchHistoryButton_->setToolTip(localized(QStringLiteral("Show Search History")));
    // The button shows just an image, so its tooltip doubles as the name a screen reader speaks.
    Accessibility::setLabel(searchHistoryButton_, searchHistoryButton_->toolTip());
    cancelSearchButton_->setToolTip(localized(QStringLiteral("Cancel Search")));
    Accessibility::setLabel(cancelSearchButton_, cancelSearchButton_->toolTip());
    Accessibility::setHelp(contentMatchTableView_, localized(QStringLiteral("Content search results")));
    Accessibility::setLabel(contentMatchTableView_, localized(QStringLiteral("Search Results")));
    // The table has a role only while it shows rows: updateContentResults sets Table, and
    // resetSearchViews takes it back to None.
    Accessibility::setRole(contentMatchTableView_, AccessibilityRole::None);
    noResultsImageView_->setPixmap(
        QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("graphic-empty_search"))));
    // The table asks back for its content through these callbacks. An entry of
    // interLeavedSearchResults tells the kind of a row, and its resultIndex points into hits_, so
    // both must belong to the same search before reloadRows is called.
    contentMatchTableView_->numberOfRows = [this] { return rowCount(); };
    contentMatchTableView_->heightOfRow = [this](int row) {
        // A row number that no longer fits the results gets a small fixed height instead of
        // reading past the end of the list.
        if (row < 0 || row >= rowCount())
            return 10.0;
        const auto& entry = interLeavedSearchResults[static_cast<std::size_t>(row)];
        QString text;
        if (entry.kind == reader::SearchResultRow::Kind::searchHitRow && contentResults) {
            const auto& hits = hits_;
            if (entry.resultIndex >= 0 && entry.resultIndex < static_cast<int>(hits.size()))
                text = hits[static_cast<std::size_t>(entry.resultIndex)]->text();
        }
        return rowHeight(entry, text, contentMatchTableView_->viewport()->width());
    };
    contentMatchTableView_->configureRow = [this](int row, ContentMatchItemView* view) {
        const auto& entry = interLeavedSearchResults[static_cast<std::size_t>(row)];
        const int inset = 15;
        if (entry.kind == reader::SearchResultRow::Kind::chapterHeadingRow) {
            view->configure(entry.title, entry.count, inset);
            return;
        }
        const auto& hits = hits_;
        if (entry.resultIndex < 0 || entry.resultIndex >= static_cast<int>(hits.size()))
            return;
        const auto& hit = hits[static_cast<std::size_t>(entry.resultIndex)];
        const QString passage = hit->text();
        // A passage's later hits start their snippets at their own terms
        // (the hit's model folds the earlier ones into the context).
        const auto segments = hit->textWithLocatedTerms();
        const auto runs = reader::makeSearchSnippet(segments, 16, static_cast<int>(passage.size()));
        // Text from the book is escaped before it goes into the markup, so a passage such as "a <
        // b" shows as written. The bold tag around a term is the one piece of markup added.
        QString html;
        for (const auto& run : runs)
            html += run.isTerm
                ? QStringLiteral("<b style=\"color:%1\">%2</b>").arg(color8B.name(), htmlEscaped(run.text))
                : htmlEscaped(run.text);
        // The plain form is what gets measured, since the tags in the HTML would count as
        // characters.
        const QString plain = reader::snippetText(runs);
        const QFont font = toolkit::systemFont(13);
        // The trailing column and a gap of 10 are taken off first. The lower bound of 10 keeps the
        // division below from meeting zero or a negative width in a very narrow view.
        const double width = std::max(10, view->width() - (ContentMatchItemView::trailingWidth + 10));
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        // Limits the height to one or two lines. A text 500 wide in a space of 300 gives
        // ceil(1.67) = 2 lines, one 1000 wide gives 4 and is cut to 2, and an empty one gives 0
        // and is raised to 1.
        const double lines
            = std::min(2.0, std::max(1.0, std::ceil(QFontMetricsF(font).horizontalAdvance(plain) / width)));
        QString trailing;
        // The trailing column stays empty for a book without page labels.
        if (bookViewModel_ && bookViewModel_->book && bookViewModel_->hasPageLabels())
            trailing = bookViewModel_->book->getPageLabel(hit->location());
        view->configure(html, plain, trailing, lines * lineHeight, inset);
    };
    contentMatchTableView_->rowChosen = [this](int row) { openRow(row); };
    // This runs while the view loads. setBook therefore loads the view before it stores the user;
    // the other way round, this line would drop that user again.
    userViewModel_.reset();
    // The outside area and the full-size view are clear: the library stays
    // in sight beside the panel body.
    closeViewView_->setBackgroundColor(Qt::transparent);
    closeViewView_->setWantsLayer(true);
    closeViewView_->mouseClickDelegate.set(this);
    Accessibility::setLabel(closeViewButton_, localized(QStringLiteral("Close Panel")));
    // An unset callback counts as no screen reader. The look of the cross is settled here, at
    // load, whereas setInitialFocus asks again at each call.
    const bool voiceOver = voiceOverEnabled ? voiceOverEnabled() : false;
    // The cross is white on the header's dark colour.
    if (voiceOver || Accessibility::isFullKeyboardAccessEnabled()) {
        closeViewButton_->setImage(toolkit::tintedImage(
            platform::AssetCatalog::image(QStringLiteral("mac_tab_close")), QColor(Qt::white)));
        closeViewButton_->setToolTip(localized(QStringLiteral("Close Panel")));
    } else {
        closeViewButton_->setImage(QImage());
        closeViewButton_->setToolTip(QString());
        closeViewButton_->setText(QStringLiteral("\u2715"));
    }
    QPalette crossColours = closeViewButton_->palette();
    crossColours.setColor(QPalette::ButtonText, Qt::white);
    crossColours.setColor(QPalette::WindowText, Qt::white);
    closeViewButton_->setPalette(crossColours);
    theView_->setBackgroundColor(Qt::transparent);
    theView_->setWantsLayer(true);
    Accessibility::setHelp(mainScrollView_, localized(QStringLiteral("Book details scroll area")));
    Accessibility::setLabel(mainScrollView_, localized(QStringLiteral("Book Details")));
    // The shortcut works while the focus is on the body or a widget inside it; elsewhere in the
    // window Escape keeps its own meaning.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panelInfoView_);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { onEscape(panelInfoView_, {}); });
    connect(segmentedControl_, &toolkit::SegmentedControl::action, this, [this](int) { segmentedAction(); });
    connect(searchField_, &toolkit::SearchField::searchAction, this, [this] {
        if (searchField_->isVisible())
            cancelSearchButton_->setHidden(searchField_->text().isEmpty());
        // The action can arrive while the text is still being edited. Then just the cancel button
        // follows the text, and the query waits for an action sent after the edit has ended.
        if (searchField_->isBeingEdited())
            return;
        handleSearchQuery(searchField_->text());
    });
    // textChanged fires for text set by code too, as in showContentResults, so the button follows
    // those changes as well. The visibility check keeps it from appearing without its field.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        cancelSearchButton_->setHidden(text.isEmpty() || !searchField_->isVisible());
    });
    connect(cancelSearchButton_, &QPushButton::clicked, this, [this] {
        query.clear();
        searchField_->setText(QString());
        cancelSearchButton_->hide();
    });
    connect(searchHistoryButton_, &QPushButton::clicked, this, [this] {
        // The menu belongs to the search field; this button just opens it, at a point inside
        // itself turned into screen coordinates.
        if (auto* menu = searchField_->searchMenu())
            menu->popup(searchHistoryButton_->mapToGlobal(QPoint(13, 19)));
    });
    connect(openBookButton_, &QPushButton::clicked, this, [this] {
        auto coordinator = delegate.lock();
        if (!coordinator || !bookViewModel_)
            return;
        // The local copy holds the book through closeInfoPanel, whatever that call does to
        // bookViewModel_.
        const auto book = bookViewModel_;
        coordinator->closeInfoPanel();
        coordinator->downloadOrOpenBook(book, false);
    });
    connect(closeViewButton_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->closeInfoPanel();
    });
    for (int i = 0; i < 3; ++i)
        connect(footerButtons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            auto coordinator = delegate.lock();
            if (!coordinator || !bookViewModel_)
                return;
            // The last button opens the flashcards. The first two both open the notebook, which
            // holds highlights and notes alike.
            coordinator->openBookAtPanel(bookViewModel_,
                i == 2 ? LibraryCoordinatorProtocol::ReaderPanel::flashcards
                       : LibraryCoordinatorProtocol::ReaderPanel::notebook);
        });
    // Starts from the blank state, in which nothing below the header is shown until one of the
    // show methods picks its views.
    resetSearchViews();
}

void ViewPanelViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    view();
    // The segments, items, footer and open button read these fields when they are set up, so a
    // theme that arrives later reaches them at their next setup. Just the header is recoloured at
    // once.
    color6A = appConfig_->themeColorA(6);
    color7A = appConfig_->themeColorA(7);
    color8A = appConfig_->themeColorA(8);
    color8B = appConfig_->themeColorB(8);
    color8C = appConfig_->themeColorC(8);
    headerView_->setBackgroundColor(color8C);
    // The layer holds the colour it was made with in viewDidLoad, so the new one has to be set on
    // it as well as on the view.
    if (auto* layer = headerView_->layer())
        layer->setBackgroundColor(color8C);
    headerView_->update();
}

// A true result swallows the event. The rest goes on to the base class, including the resize or
// show that layOut has just answered.
bool ViewPanelViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: child events arrive while the view is half destroyed.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == theView_)
        layOut();
    // The segments act when pressed; their release is no click on the body
    // (which would close the panel).
    if (event->type() == QEvent::MouseButtonRelease && watched == segmentedControl_)
        return true;
    return platform::ViewController::eventFilter(watched, event);
}

// Computes each position afresh from the root's size and the stored margins, so it may be called
// as often as needed. A caller that changes mainTop_, mainBottom_ or footerPlaces_ must call it
// for the change to show.
void ViewPanelViewController::layOut()
{
    if (!theView_)
        return;
    const int w = theView_->width();
    const int h = theView_->height();
    // The body keeps to the right edge. A root narrower than panelWidth gives it the whole width,
    // and the outside area shrinks to a width of 0.
    const int bodyWidth = std::min(panelWidth, w);
    closeViewView_->setGeometry(0, 0, std::max(0, w - bodyWidth), h);
    panelInfoView_->setGeometry(w - bodyWidth, 0, bodyWidth, h);
    headerView_->setGeometry(0, 0, bodyWidth, headerHeight);
    bookCover_->setGeometry(20, 20, 64, 86);
    bookTitle_->setGeometry(100, 20, bodyWidth - 150, 52);
    bookAuthor_->setGeometry(100, 74, bodyWidth - 150, 20);
    openBookButton_->setGeometry(100, 104, 160, 32);
    closeViewButton_->setGeometry(bodyWidth - 40, 8, 32, 32);
    // The segments and the search field use the same band below the header, so they must not be
    // shown together.
    segmentedControl_->setGeometry(20, headerHeight + 16, bodyWidth - 40, 28);
    searchField_->setGeometry(20, headerHeight + 10, bodyWidth - 72, 30);
    // The button lies inside the right end of the field. In a body 400 wide the field spans 20 to
    // 348, this button 322 to 346 and the history button 352 to 380, which is why showSearchHeader
    // raises it.
    cancelSearchButton_->setGeometry(bodyWidth - 78, headerHeight + 13, 24, 24);
    searchHistoryButton_->setGeometry(bodyWidth - 48, headerHeight + 10, 28, 30);
    // mainTop_ is the room kept below the header, 60 with segments and 16 without them.
    // mainBottom_ is footerHeight while the footer shows and 0 otherwise. In a low window the
    // height would turn negative, hence the bound below.
    const int top = headerHeight + mainTop_;
    mainScrollView_->setGeometry(0, top, bodyWidth, std::max(0, h - top - mainBottom_));
    // In a search mainTop_ is 16, so the results begin 50 below the header, 10 under the search
    // field, which ends at 40.
    const int resultsTop = headerHeight + mainTop_ + 34;
    const QRect results(0, resultsTop, bodyWidth, std::max(0, h - resultsTop));
    contentMatchTableView_->setGeometry(results);
    noResultsView_->setGeometry(results);
    searchingView_->setGeometry(results);
    failureView_->setGeometry(results);
    footerView_->setGeometry(0, h - footerHeight, bodyWidth, footerHeight);
    for (int i = 0; i < 3; ++i) {
        const auto& place = footerPlaces_[static_cast<std::size_t>(i)];
        footerButtons_[static_cast<std::size_t>(i)]->setGeometry(place.leading, 10, place.width, 50);
    }
}

// --- the book ------------------------------------------------------------------

void ViewPanelViewController::setBook(
    const std::shared_ptr<BookViewModel>& book, std::shared_ptr<account::UserViewModel> user)
{
    // The labels filled below must exist first, and loading the view clears the user that is
    // stored further down.
    view();
    resetSearchViews();
    // No search is running at this point, so the waiting view comes up without its text, which
    // would name the query of an earlier search.
    showSearchingState(true);
    // bindBook reads the user to reach the assignments, so it has to be stored before that call.
    userViewModel_ = std::move(user);
    bookViewModel_ = book;
    // A null book, or one without metadata, gives an empty title and author. The rest still runs,
    // so that nothing of the previous book stays in the header.
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    const QString title = metadata ? metadata->getTitle() : QString();
    const QString author = metadata ? metadata->getAuthor() : QString();
    setStyledText(bookTitle_, title, boldFont(20), hex("#FFFFFF"));
    bookTitle_->setToolTip(title);
    Accessibility::setLabel(bookCover_, localized(QStringLiteral("Book cover for %@")).replace("%@", title));
    setStyledText(bookAuthor_, author, toolkit::systemFont(13), hex("#FFFFFF"));
    bookAuthor_->setToolTip(author);
    // Decides just the wording of the button and its help; a click calls downloadOrOpenBook in
    // both cases.
    const bool onDevice = book && book->isOnDevice();
    const QString buttonTitle
        = onDevice ? localized(QStringLiteral("Open book")) : localized(QStringLiteral("Download Book"));
    toolkit::setMouseOver(openBookButton_, buttonTitle, Qt::AlignCenter, toolkit::systemFont(16), color8C,
        hex("#FFFFFF"), color8C, hex("#FFFFFF"), 4);
    openBookButton_->setText(buttonTitle);
    const QString help = localizedFormat(
        onDevice ? QStringLiteral("Open book %@") : QStringLiteral("Download book %@"), title);
    openBookButton_->setToolTip(help);
    Accessibility::setHelp(openBookButton_, help);
    // The old cover goes at once, because the new one arrives later through the subscription made
    // in bindBook.
    bookCover_->clear();
    bindBook(book);
    bindButtons();
}

// Lets go of what belongs to the previous book and subscribes to the new one. With a null book it
// stops after the clearing.
void ViewPanelViewController::bindBook(const std::shared_ptr<BookViewModel>& book)
{
    // Replacing the bag comes first: it ends the old book's subscriptions, which could otherwise
    // refill the fields cleared below.
    bookDisposeBag_ = rx::DisposeBag();
    notebook_.reset();
    tableOfContents_.reset();
    deckList_.reset();
    flattenedItems.clear();
    assignments.clear();
    if (!book)
        return;
    // Fetched just when the model holds no cover yet, so coming back to a book does not ask for it
    // again.
    if (!book->_coverImageData.value())
        book->coverImageAction().execute();
    // Deliveries come through the main scheduler and may arrive when the panel is already
    // destroyed, so the callbacks below check this pointer before they touch a member.
    const QPointer<ViewPanelViewController> self(this);
    bookDisposeBag_.add(
        book->_coverImageData.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const std::optional<QByteArray>& data) {
                if (!self)
                    return;
                QImage image;
                if (data)
                    image.loadFromData(*data);
                // Absent data and data that is no readable image both end here. The
                // configuration's default cover stands in, or the asset when there is no
                // configuration; if that is null too, the label keeps what it has.
                if (image.isNull())
                    image = self->appConfig_ ? self->appConfig_->libraryDefaultBookCover
                                             : platform::AssetCatalog::image(QStringLiteral("missing_image"));
                if (image.isNull())
                    return;
                // In the screen's pixels, so that a scaled screen shows it sharp.
                const qreal dpr = self->bookCover_->devicePixelRatioF();
                // At a pixel ratio of 2 the cover is fitted into 128 by 172 pixels and, with the
                // ratio set below, still takes up to 64 by 86 in the layout. The proportions are
                // kept, so one side may come out shorter.
                QPixmap cover = QPixmap::fromImage(toolkit::roundedCornerImage(image).scaled(
                    qRound(64 * dpr), qRound(86 * dpr), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                cover.setDevicePixelRatio(dpr);
                self->bookCover_->setPixmap(cover);
            }));
    if (userViewModel_) {
        if (auto list = userViewModel_->assignmentListViewModel()) {
            bookDisposeBag_.add(list->_assignments.asObservable()
                                    .observeOn(rx::MainScheduler::instance())
                                    .subscribe([self](const assignments::AssignmentList& all) {
                                        if (!self)
                                            return;
                                        // With assignments switched off, or no configuration, the
                                        // list is empty and showBookDetails offers no Assignments
                                        // segment. Storing the list redraws nothing by itself; the
                                        // methods that need it read it when they run.
                                        self->assignments
                                            = self->appConfig_ && self->appConfig_->assignmentsEnabled
                                            ? all
                                            : assignments::AssignmentList();
                                    }));
            // Made active after the subscription, so that the panel is already listening when the
            // list brings something.
            list->setActive(true);
        }
    }
    // For a book that is not on the device flattenedItems stays empty, and the search hits are
    // then interleaved with no contents entries.
    if (book->book && book->isOnDevice())
        loadChapters(book);
}

// Feeds flattenedItems, from which updateContentResults takes the chapter headings between the
// hits.
void ViewPanelViewController::loadChapters(const std::shared_ptr<BookViewModel>& book)
{
    // The contents arrive once the book's index is ready.
    tableOfContents_ = book->tableOfContentsViewModel();
    tableOfContents_->reloadIfFailed();
    const QPointer<ViewPanelViewController> self(this);
    // The callback keeps the model it was made for and compares it with the current one, so a late
    // delivery for an earlier book is dropped instead of filling in the wrong chapters.
    auto model = tableOfContents_;
    // The book's one contents model: loaded already when another screen of
    // the book read it first, so its current entries count too.
    bookDisposeBag_.add(model->_flattenedItems.asObservable()
                            .observeOn(rx::MainScheduler::instance())
                            .subscribe([self, model](const reader::TableOfContentsItemList& items) {
                                if (!self || self->tableOfContents_ != model)
                                    return;
                                // The hits go under the same entries as in the
                                // book's search panel, so both count a
                                // chapter's hits alike.
                                self->flattenedItems.clear();
                                for (const auto& item : items)
                                    if (item)
                                        self->flattenedItems.push_back(item);
                            }));
}

void ViewPanelViewController::bindButtons()
{
    uiDisposeBag_ = rx::DisposeBag();
}

// Compares the record's qzid with the identifier in the book's metadata. Whatever is missing on
// either side counts as not belonging, so after a true result a caller may use assignmentRecord
// without a check of its own, as buildAssignmentsSection does.
bool ViewPanelViewController::belongsToBook(
    const std::shared_ptr<assignments::AssignmentViewModel>& assignment) const
{
    if (!assignment || !assignment->assignmentRecord || !bookViewModel_ || !bookViewModel_->book)
        return false;
    const auto metadata = bookViewModel_->book->metadata();
    return metadata && assignment->assignmentRecord->qzid == metadata->getBookIdentifier();
}

// Prepares the details state but builds no items. These come when a segment is chosen, and it is
// selectSegmentNamed that shows the scroll view again after resetSearchViews has hidden it.
void ViewPanelViewController::showBookDetails()
{
    view();
    if (!bookViewModel_)
        return;
    resetSearchViews();
    itemsView_->show();
    // Zeroed before the loads start, so that the footer does not show the figures of an earlier
    // book while the new ones are on their way.
    numberOfHighlights = numberOfNotes = numberOfFlashcardsDecks = 0;
    updateCounts();
    // A side-loaded book gets neither assignments nor counts here, so it has a single segment and
    // its footer stays hidden.
    const bool sideLoaded = bookViewModel_->book && bookViewModel_->book->isSideLoaded();
    bool hasAssignments = false;
    if (!sideLoaded)
        for (const auto& assignment : assignments)
            hasAssignments = hasAssignments || belongsToBook(assignment);
    setUpSegmentedControl(hasAssignments);
    if (!sideLoaded) {
        loadHighlightAndNoteCounts();
        if (appConfig_ && appConfig_->flashcardsEnabled())
            loadFlashcardDeckCount();
    }
}

// Listens to two sources of the notebook with one shared counting step, because it depends on the
// chapters which of them holds the right figures. Either may deliver first, and each delivery
// counts afresh.
void ViewPanelViewController::loadHighlightAndNoteCounts()
{
    if (!bookViewModel_ || !bookViewModel_->book)
        return;
    numberOfHighlights = numberOfNotes = 0;
    updateCounts();
    // The book's own notebook: counted by its chapters and the user's
    // highlighters, as the reader's notebook panel shows them.
    notebook_ = bookViewModel_->notebookViewModel();
    const QPointer<ViewPanelViewController> self(this);
    // The counting step is stored in subscriptions to the notebook's own observables. A strong
    // pointer in it could keep the notebook alive through itself.
    const std::weak_ptr<reader::NotebookViewModel2> weakNotebook = notebook_;
    auto count = [self, weakNotebook] {
        auto notebook = weakNotebook.lock();
        // While the first load is still running nothing is counted, so the footer does not show
        // figures of a half-loaded list.
        if (!self || !notebook || notebook->waitingForInitialHighlightsToLoad())
            return;
        const auto all = notebook->_allHighlights.value();
        if (notebook->_tocFilters.value().empty() && all) {
            // A book whose contents are not at hand (in the cloud): the
            // whole book's highlights and notes.
            const auto tokens = all->tokens();
            // A note is a highlight whose note text is not empty, so it counts in both figures: 5
            // highlights, 2 of them with a text, give 5 and 2.
            self->numberOfHighlights = static_cast<int>(tokens.size());
            self->numberOfNotes = static_cast<int>(std::count_if(tokens.begin(), tokens.end(),
                [&](const KRHighlightToken& token) { return !all->getNoteText(token).isEmpty(); }));
        } else {
            // Here the count is taken from the list the notebook itself presents: its search
            // results in search mode, otherwise the highlights its filters let through.
            self->numberOfHighlights
                = static_cast<int>((notebook->inSearchMode ? notebook->_flattenedSearchResults.value()
                                                           : notebook->_flattenedFilteredHighlights.value())
                                       .size());
            self->numberOfNotes = notebook->numberOfNotes();
        }
        self->updateCounts();
    };
    bookDisposeBag_.add(notebook_->_flattenedFilteredHighlights.asObservable()
                            .observeOn(rx::MainScheduler::instance())
                            .subscribe([count](const std::vector<reader::HighlightItem>&) { count(); }));
    bookDisposeBag_.add(notebook_->_allHighlights.asObservable()
                            .observeOn(rx::MainScheduler::instance())
                            .subscribe([count](const std::optional<KRHighlightCollection>&) { count(); }));
}

// Makes a new list at each call and keeps it in deckList_, where reloadDeckList finds it. Null
// means that there is no user or that the user has no flashcards object, and an earlier deckList_
// is then left in place.
std::shared_ptr<flashcards::FlashcardDeckListViewModel> ViewPanelViewController::flashcardDeckListViewModel()
{
    if (!userViewModel_ || !userViewModel_->user)
        return nullptr;
    auto flashcards = userViewModel_->user->getFlashcards();
    if (!flashcards)
        return nullptr;
    deckList_ = flashcards::FlashcardDeckListViewModel::make(flashcards);
    deckList_->delegate = deckDelegate_;
    return deckList_;
}

void ViewPanelViewController::loadFlashcardDeckCount()
{
    if (!bookViewModel_)
        return;
    auto list = flashcardDeckListViewModel();
    if (!list)
        return;
    const QString identifier = bookViewModel_->identifier();
    // The book is set and the subscription made before setActive below, so that the list already
    // knows its book when it starts and its first decks are seen.
    list->isbn = identifier;
    const QPointer<ViewPanelViewController> self(this);
    bookDisposeBag_.add(list->_decks.asObservable()
                            .observeOn(rx::MainScheduler::instance())
                            .subscribe([self, identifier](const std::optional<flashcards::DeckList>& decks) {
                                // No value means that no decks are known yet and leaves the count
                                // alone, unlike an empty list, which sets it to 0.
                                if (!self || !decks)
                                    return;
                                std::cout << "ViewPanelViewController - " << identifier.toStdString()
                                          << " Decks: " << decks->size() << std::endl;
                                self->numberOfFlashcardsDecks = static_cast<int>(decks->size());
                                self->updateCounts();
                            }));
    list->setActive(true);
}

void ViewPanelViewController::reloadDeckList()
{
    // The count follows the list the panel holds: that list loads again,
    // so the footer shows the book's decks as they are now.
    if (deckList_)
        deckList_->loadDecks();
}

// A panel without a book and a model without a KRBook both answer with an empty book, so the deck
// lists that ask through the proxy get an object in either case.
std::shared_ptr<KRBook> ViewPanelViewController::currentBook()
{
    auto book = bookViewModel_ ? bookViewModel_->krBook() : nullptr;
    return book ? book : std::make_shared<KRBook>();
}

// --- segments ----------------------------------------------------------------------

void ViewPanelViewController::setUpSegmentedControl(bool hasAssignments)
{
    segmentedControl_->setWantsLayer(true);
    segmentedControl_->borderColor = color8A;
    // A cell of another kind just goes without the theme colour; loadView installs the styled one.
    if (auto* cell = dynamic_cast<toolkit::StyledSegmentedControlCell*>(segmentedControl_->cell()))
        cell->themeColor = color6A;
    // A single segment offers no choice, so the control is hidden and mainTop_ drops from 60 to
    // 16, which gives its room to the items.
    const int count = hasAssignments ? 2 : 1;
    segmentedControl_->setSegmentCount(count);
    segmentedControl_->setVisible(count >= 2);
    mainTop_ = count == 1 ? 16 : 60;
    // The 4 leaves a little room around each segment. A control 380 wide gives two segments of 380
    // / 2 - 4 = 186, or one of 376.
    const double width = segmentedControl_->width() / double(count) - 4;
    segmentedControl_->setLabel(localized(QStringLiteral("Details")), 0);
    segmentedControl_->setWidth(width, 0);
    if (hasAssignments) {
        segmentedControl_->setLabel(localized(QStringLiteral("Assignments")), 1);
        segmentedControl_->setWidth(width, 1);
    }
    // The chosen segment carries over from one book to the next unless the new book has fewer:
    // index 1 falls back to 0 when just Details is left.
    if (showingSegment >= count)
        showingSegment = 0;
    segmentedControl_->setSelectedSegment(showingSegment);
    // mainTop_ takes effect here; without this call the items would keep the place they had for
    // the previous book.
    layOut();
}

// A segment without a label gives an empty string, so that positions in the list match the segment
// numbers, on which selectSegmentNamed relies.
QStringList ViewPanelViewController::segmentLabels() const
{
    QStringList labels;
    for (int i = 0; i < segmentedControl_->segmentCount(); ++i)
        labels << segmentedControl_->labelForSegment(i).value_or(QString());
    return labels;
}

// A press moves on to the next segment, whichever one was hit, and wraps at the end: with two
// segments 0 goes to 1 and 1 back to 0. The control's own selection is overwritten to match.
void ViewPanelViewController::segmentedAction()
{
    const int count = segmentedControl_->segmentCount();
    const int next = showingSegment + 1 < count ? showingSegment + 1 : 0;
    segmentedControl_->setSelectedSegment(next);
    showingSegment = next;
    showSelectedSegment();
}

// An empty or unknown name picks the first segment. The comparison is with the labels on the
// control, so the caller has to pass the localized name.
void ViewPanelViewController::selectSegmentNamed(const QString& name)
{
    const int index = name.isEmpty() ? -1 : static_cast<int>(segmentLabels().indexOf(name));
    showingSegment = index >= 0 ? index : 0;
    segmentedControl_->setSelectedSegment(showingSegment);
    showSelectedSegment();
    mainScrollView_->show();
}

void ViewPanelViewController::showSelectedSegment()
{
    if (showsAssignments())
        buildAssignmentsSection();
    else
        buildDetailsSection();
}

// Goes by the label of the chosen segment and not by its number, as segment 1 exists just for a
// book with assignments. Before loadView there is no control, and the answer is false.
bool ViewPanelViewController::showsAssignments() const
{
    const auto label = segmentedControl_ ? segmentedControl_->labelForSegment(showingSegment) : std::nullopt;
    return label && *label == localized(QStringLiteral("Assignments"));
}

void ViewPanelViewController::reloadAssignmentsIfShowing()
{
    if (!showsAssignments())
        return;
    const QPointer<ViewPanelViewController> self(this);
    platform::mainAfter(1.0, [self] {
        if (self)
            self->buildAssignmentsSection();
    });
}

void ViewPanelViewController::setInitialFocus()
{
    view();
    // Keys go to the active window, so it is activated before one of its widgets takes the focus.
    if (auto* window = theView_->window())
        window->activateWindow();
    const bool voiceOver = voiceOverEnabled ? voiceOverEnabled() : false;
    if (voiceOver || Accessibility::isFullKeyboardAccessEnabled())
        closeViewButton_->setFocus(Qt::OtherFocusReason);
    else
        bookCover_->setFocus(Qt::OtherFocusReason);
    // Each call takes a new number, so of several calls in a row just the last one speaks. After
    // two calls both timers fire, but the first still holds 1 while announcementGeneration_ is 2.
    const int generation = ++announcementGeneration_;
    const QPointer<ViewPanelViewController> self(this);
    platform::mainAfter(1.0, [self, generation] {
        if (self && self->announcementGeneration_ == generation)
            self->announceBookInformation();
    });
}

// Speaks the title that the label holds, so it depends on setBook having filled the header.
void ViewPanelViewController::announceBookInformation()
{
    Accessibility::announce(
        localizedFormat(QStringLiteral("Showing book information for %@"), bookTitle_->text()));
}

// Moves the hit table and the item list alike, whichever of them is in view. Qt keeps the value
// within the range of each bar.
void ViewPanelViewController::scrollToTop(int offset)
{
    view();
    contentMatchTableView_->verticalScrollBar()->setValue(offset);
    mainScrollView_->verticalScrollBar()->setValue(offset);
}

// The sender is ignored, because the body and the area outside it both report here and a click on
// either closes the panel.
void ViewPanelViewController::onSingleClick(QWidget*, const toolkit::Context&)
{
    if (auto coordinator = delegate.lock())
        coordinator->closeInfoPanel();
}

bool ViewPanelViewController::onEscape(QWidget*, const toolkit::Context&)
{
    if (auto coordinator = delegate.lock())
        coordinator->closeInfoPanel();
    return true;
}

// --- sections ------------------------------------------------------------------------

void ViewPanelViewController::clearItems()
{
    // takeAt hands over the layout entry but not its widget, so the two are freed apart. The
    // widget is hidden at once and deleted later, when the event in progress is over, as that
    // event may come from the widget itself.
    while (auto* entry = itemsStackView_->takeAt(0)) {
        if (auto* widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
    // The items' views went with the layout above; here the controllers are detached from this
    // parent and deleted in the same delayed way. An item that is already gone is null and is
    // skipped.
    for (const auto& item : items_)
        if (item) {
            item->removeFromParent();
            item->deleteLater();
        }
    items_.clear();
    headings_.clear();
}

void ViewPanelViewController::addItem(platform::ViewController* item)
{
    // Factories supply some of the items, and one of those may already be a child of this
    // controller; it is not added twice.
    if (!childControllers().contains(item))
        addChild(item);
    // The order in this list is also the order in which setKeyViewLoop walks the items, so it must
    // match the order in the layout.
    items_.emplace_back(item);
    QWidget* view = item->view();
    view->setMinimumWidth(100);
    itemsStackView_->addWidget(view);
    // Qt leaves a widget hidden when it gets a parent that is already on screen, so it has to be
    // shown explicitly.
    view->show();
}

void ViewPanelViewController::addHeading(const QString& text)
{
    auto* heading = new QLabel(itemsView_);
    heading->setObjectName(QStringLiteral("sectionHeading"));
    setStyledText(heading, text, boldFont(14), hex("#000000"));
    itemsStackView_->addWidget(heading);
    // Keeps the texts in the order of the labels, for headings() to return; clearItems empties
    // both together.
    headings_ << text;
}

void ViewPanelViewController::addSpacer()
{
    auto* spacer = new QWidget(itemsView_);
    spacer->setFixedSize(100, 24);
    itemsStackView_->addWidget(spacer);
}

QStringList ViewPanelViewController::headings() const
{
    return headings_;
}

// The items' callbacks end here. With margins of 0 the list scrolls just as far as needed, and a
// view already in sight does not move.
void ViewPanelViewController::scrollIntoView(QWidget* view)
{
    if (view && mainScrollView_)
        mainScrollView_->ensureWidgetVisible(view, 0, 0);
}

// The bundle name, a space and the short version, as handed to the citation items. It is empty as
// long as there is no configuration.
QString ViewPanelViewController::versionText() const
{
    if (!appConfig_)
        return QString();
    return appConfig_->bundleName() + QLatin1Char(' ') + appConfig_->shortVersionString();
}

// Rebuilds the whole list from nothing at each call. The order of the calls below is both the
// order on screen and the order for the Tab key.
void ViewPanelViewController::buildDetailsSection()
{
    clearItems();
    if (!bookViewModel_)
        return;
    auto book = bookViewModel_;
    const QPointer<ViewPanelViewController> self(this);
    auto* fixed = new InfoPanelFixedItem;
    // Asking for the view first makes the item create its widgets, which configure then fills. The
    // items below follow the same order.
    fixed->view();
    fixed->configure(book, [self, fixed] {
        if (self)
            self->scrollIntoView(fixed->view());
    });
    addItem(fixed);
    const bool sideLoaded = book->book && book->book->isSideLoaded();
    if (!sideLoaded) {
        addHeading(localized(QStringLiteral("Copy URL")));
        // The item takes the coordinator, so without one just the heading is added. The same goes
        // for the citations below.
        if (!delegate.expired()) {
            auto* copy = new InfoPanelCopyItem;
            copy->view();
            copy->configure(book, delegate, [self, copy] {
                if (self)
                    self->scrollIntoView(copy->view());
            });
            addItem(copy);
            copy->innerView()->keyboardPressedDelegate.set(this);
        }
    }
    addHeading(localized(QStringLiteral("Citation")));
    // The order of this list is the order on screen, so format 2 comes first.
    if (!delegate.expired())
        for (int format : { 2, 1, 3, 4 }) {
            auto* citation = new InfoPanelExpandableItem;
            citation->view();
            citation->configure(book, delegate, format, color6A, color8A, versionText(), [self, citation] {
                if (self)
                    self->scrollIntoView(citation->view());
            });
            addItem(citation);
        }
    if (book->isOnDevice()) {
        const std::weak_ptr<LibraryCoordinatorProtocol> coordinator = delegate;
        // Holds the coordinator weakly but the book strongly, so the button acts on the book it
        // was built for even if the panel shows another by then. The panel is closed before the
        // download is removed.
        auto remove = [coordinator, book] {
            if (auto c = coordinator.lock()) {
                c->closeInfoPanel();
                c->removeDownload(book);
            }
        };
        const QImage removeImage = toolkit::tintedImage(
            platform::AssetCatalog::image(QStringLiteral("x_medium_icon")), hex("#CC313D"));
        // A side-loaded book gets the remove button alone; other books can be checked for updates
        // as well, so they get the item with two buttons.
        if (sideLoaded) {
            auto* button = new InfoPanelButtonItem;
            button->view();
            button->configure(localized(QStringLiteral("Remove from Device")), hex("#CC313D"), hex("#000000"),
                toolkit::systemFont(15), removeImage, remove, [self, button] {
                    if (self)
                        self->scrollIntoView(button->view());
                });
            addItem(button);
        } else {
            auto* buttons = new InfoPanelTwoButtonItem;
            buttons->view();
            buttons->configureFirstButton(
                localized(QStringLiteral("Check for Book Updates")), color7A, color6A,
                toolkit::systemFont(13),
                toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("refresh_icon")), color7A),
                [coordinator, book] {
                    if (auto c = coordinator.lock())
                        c->checkForBookUpdate(book, true);
                },
                [self](toolkit::BasicButton* focused) {
                    if (self)
                        self->scrollIntoView(focused);
                });
            buttons->configureSecondButton(localized(QStringLiteral("Remove from Device")), hex("#CC313D"),
                hex("#000000"), toolkit::systemFont(13), removeImage, remove);
            addItem(buttons);
        }
    }
    // The Assignments segment hides the footer, so it is laid out again here from the counts known
    // by now.
    layoutFooter();
    // layoutFooter links the Tab order only when it has a count to show, so this call is needed
    // for the case where the three counts are zero.
    setKeyViewLoop();
}

void ViewPanelViewController::buildAssignmentsSection()
{
    clearItems();
    if (!bookViewModel_ || !bookViewModel_->book || !bookViewModel_->book->metadata())
        return;
    assignments::AssignmentList own;
    for (const auto& assignment : assignments)
        if (belongsToBook(assignment))
            own.push_back(assignment);
    const QPointer<ViewPanelViewController> self(this);
    auto addAssignment = [&](const std::shared_ptr<assignments::AssignmentViewModel>& assignment) {
        // The factory is an optional callback; while it is unset, the assignments are left out.
        if (!makeAssignmentItem)
            return;
        // The factory wants the callback before the item exists, so the callback gets a shared
        // holder that is filled once the item is there. Until then, and again after the item is
        // deleted, the pointer in it is null and nothing scrolls.
        auto holder = std::make_shared<QPointer<platform::ViewController>>();
        auto* item = makeAssignmentItem(assignment, [self, holder] {
            if (self && *holder)
                self->scrollIntoView((*holder)->view());
        });
        if (!item)
            return;
        *holder = item;
        addItem(item);
    };
    if (own.empty()) {
        if (auto* null = makeNullItem ? makeNullItem() : nullptr)
            addItem(null);
    } else {
        // Two passes put the archived assignments below the others under one heading, each group
        // in list order. For A, B and C with B archived, the panel shows A, C, the heading, then
        // B.
        bool anyArchived = false;
        for (const auto& assignment : own) {
            if (assignment->assignmentRecord->archived)
                anyArchived = true;
            else
                addAssignment(assignment);
        }
        if (anyArchived) {
            addSpacer();
            addHeading(localized(QStringLiteral("Archived")));
            for (const auto& assignment : own)
                if (assignment->assignmentRecord->archived)
                    addAssignment(assignment);
        }
    }
    // The counts belong to the Details segment. Hiding the footer also sets mainBottom_ to 0,
    // which gives its height to the list.
    hideFooter();
    setKeyViewLoop();
}

// --- footer ------------------------------------------------------------------------

void ViewPanelViewController::updateCounts()
{
    struct Face {
        const char* format;
        const char* label;
        const char* image;
    };
    static const Face faces[3] = {
        { "%d Highlights", "HIGHLIGHTS", "highlighter" },
        { "%d Notes", "NOTES", "notes_new" },
        { "%d Flashcard Decks", "FLASHCARD DECKS", "flashcards_icon" },
    };
    const int counts[3] = { numberOfHighlights, numberOfNotes, numberOfFlashcardsDecks };
    for (int i = 0; i < 3; ++i) {
        auto* button = footerButtons_[static_cast<std::size_t>(i)].data();
        // The number goes in after the translation, so a translated text may have it in another
        // place. A count of 3 turns "%d Notes" into "3 Notes".
        const QString text = localized(QString::fromLatin1(faces[i].format))
                                 .replace(QStringLiteral("%d"), QString::number(counts[i]));
        button->setText(text);
        button->setToolTip(text);
        if (i == 2)
            Accessibility::setHelp(button, text);
        const QImage image = platform::AssetCatalog::image(QString::fromLatin1(faces[i].image));
        button->setup(i == 2 ? toolkit::tintedImage(image, color6A) : image,
            toolkit::tintedImage(image, color7A), QString::number(counts[i]),
            localized(QString::fromLatin1(faces[i].label)), hex("#1C1C1C"), hex("#757575"), hex("#1C1C1C"),
            hex("#FAFAFA"), hex("#FAFAFA"));
        // A button with nothing behind it is hidden; layoutFooter shares the room out among the
        // others.
        button->setHidden(counts[i] == 0);
        Accessibility::setLabel(button, text);
    }
    // A count that arrives while the Assignments segment shows leaves the
    // footer hidden; the Details segment lays it out when it is built.
    if (panelType == PanelType::bookDetails && !showsAssignments())
        layoutFooter();
}

void ViewPanelViewController::layoutFooter()
{
    const int counts[3] = { numberOfHighlights, numberOfNotes, numberOfFlashcardsDecks };
    // With nothing to count the footer goes altogether, and hideFooter gives its height back to
    // the list.
    if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0) {
        hideFooter();
        return;
    }
    footerView_->show();
    mainBottom_ = footerHeight;
    int visible = 0;
    for (int i = 0; i < 3; ++i) {
        footerButtons_[static_cast<std::size_t>(i)]->setHidden(counts[i] == 0);
        visible += counts[i] > 0 ? 1 : 0;
    }
    // The sizes depend on how many buttons show. One is 400 wide at 10; two are 180 wide at 20 and
    // 220; three are 120 wide at 10, 150 and 290.
    const int w = visible == 1 ? 400 : visible == 3 ? 120 : 180;
    int x = visible == 1 || visible == 3 ? 10 : 20;
    // A hidden button gets width 0 and does not move x on, so the next one closes up. Counts of 4,
    // 0 and 2 give places at 20, 220 and 220 with widths 180, 0 and 180.
    footerPlaces_[0] = { x, counts[0] > 0 ? w : 0 };
    if (counts[0] > 0)
        x += w + 20;
    footerPlaces_[1] = { x, counts[1] > 0 ? w : 0 };
    footerPlaces_[2] = { counts[1] > 0 ? x + w + 20 : x, counts[2] > 0 ? w : 0 };
    layOut();
    // Both loops read the hidden flags of the buttons, so they are linked after the flags are set
    // above.
    setFooterKeyViewLoop();
    setKeyViewLoop();
}

// The buttons are hidden one by one as well, because isHidden tells a widget's own flag and not
// its parent's; otherwise setKeyViewLoop would still put them in the Tab order.
void ViewPanelViewController::hideFooter()
{
    footerView_->hide();
    for (auto& button : footerButtons_)
        button->hide();
    mainBottom_ = 0;
    footerFirstKeyView_ = nullptr;
    footerNext_ = {};
    layOut();
}

// Links each shown button to the next shown one and leaves the last without a successor. With the
// notes hidden, highlights lead straight to the flashcard decks. The hidden flag is used, so it
// works even while the panel itself is off screen.
void ViewPanelViewController::setFooterKeyViewLoop()
{
    std::vector<QWidget*> visible;
    for (auto& button : footerButtons_)
        if (!button->isHidden())
            visible.push_back(button);
    footerNext_ = {};
    footerFirstKeyView_ = visible.empty() ? nullptr : visible.front();
    for (int i = 0; i < 3; ++i) {
        if (footerButtons_[static_cast<std::size_t>(i)]->isHidden())
            continue;
        for (int j = i + 1; j < 3; ++j)
            if (!footerButtons_[static_cast<std::size_t>(j)]->isHidden()) {
                footerNext_[static_cast<std::size_t>(i)] = footerButtons_[static_cast<std::size_t>(j)].data();
                break;
            }
    }
}

// Null for a number outside 0 to 2, for a hidden button and for the last one shown.
QWidget* ViewPanelViewController::footerNextKeyView(int button) const
{
    return button >= 0 && button < 3 ? footerNext_[static_cast<std::size_t>(button)].data() : nullptr;
}

void ViewPanelViewController::setKeyViewLoop()
{
    // Tab walks the header, the segments, the items from the top, then the
    // footer's counts, and back to the close button.
    std::vector<QWidget*> chain { closeViewButton_, openBookButton_ };
    if (!segmentedControl_->isHidden())
        chain.push_back(segmentedControl_);
    for (const auto& item : items_) {
        // An item without a loaded view is passed over, as asking it for its children would make
        // it load one.
        if (!item || !item->isViewLoaded())
            continue;
        for (auto* child : item->view()->findChildren<QWidget*>()) {
            // isVisibleTo tells whether the child would show once the item's view does, so this
            // works before the panel is on screen and leaves out parts the item has hidden.
            if (child->focusPolicy() & Qt::TabFocus && child->isVisibleTo(item->view()))
                chain.push_back(child);
        }
    }
    for (auto& button : footerButtons_)
        if (!button->isHidden())
            chain.push_back(button);
    // setTabOrder puts its second widget right after its first, so the pairs have to be set from
    // the front to the back: A, B, C needs A-B and then B-C.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// --- content search ----------------------------------------------------------------------

void ViewPanelViewController::configureSearchField()
{
    searchField_->setPlaceholderText(localized(QStringLiteral("Search book")));
    Accessibility::setHelp(searchField_,
        localized(
            QStringLiteral("Search Book, you can also press 'alt down arrow' to access recent searches.")));
    searchField_->setFont(toolkit::systemFont(14));
    QPalette palette = searchField_->palette();
    palette.setColor(QPalette::Text, hex("#000000"));
    palette.setColor(QPalette::PlaceholderText, hex("#757575"));
    searchField_->setPalette(palette);
    // Because the field sends its text while the user types, the handler in viewDidLoad has to
    // check for an edit under way before it starts a search.
    searchField_->setSendsSearchStringImmediately(true);
    searchField_->setSendsWholeSearchString(false);
    searchField_->setMaximumRecents(10);
    searchField_->setRecentsAutosaveName(QStringLiteral("LibraryToolbarSearch"));
    using Item = toolkit::SearchField::MenuTemplateItem;
    // The tags tell the field which part an entry plays, so the titles can be translated freely.
    searchField_->setSearchMenuTemplate({
        Item { localized(QStringLiteral("Recent Searches")), toolkit::SearchField::recentsTitleTag, false },
        Item { QString(), toolkit::SearchField::recentsTag, false },
        Item { localized(QStringLiteral("No Recent Searches")), toolkit::SearchField::noRecentsTag, false },
        Item { QString(), std::nullopt, true },
        Item { localized(QStringLiteral("Clear Recent Searches")), toolkit::SearchField::clearRecentsTag,
            false },
    });
}

// Hides the search controls, the state views, the segments and the footer, so that each state can
// start from nothing and show just its own parts. The field's text, the query and the results are
// left as they are.
void ViewPanelViewController::resetSearchViews()
{
    view();
    cancelSearchButton_->hide();
    searchField_->hide();
    searchHistoryButton_->hide();
    noResultsView_->hide();
    searchingView_->hide();
    failureView_->hide();
    itemsView_->hide();
    contentMatchTableView_->hide();
    Accessibility::setRole(contentMatchTableView_, AccessibilityRole::None);
    mainScrollView_->hide();
    segmentedControl_->hide();
    hideFooter();
}

void ViewPanelViewController::showSearchHeader()
{
    searchField_->show();
    searchHistoryButton_->show();
    cancelSearchButton_->setHidden(searchField_->text().isEmpty());
    cancelSearchButton_->raise();
    mainTop_ = 16;
    layOut();
}

void ViewPanelViewController::showEmptySearchState()
{
    resetSearchViews();
    showSearchHeader();
}

// With hideDescription the view stays blank, as setBook needs it; a real search passes false and
// shows the text with the query, so query must be set before the call.
void ViewPanelViewController::showSearchingState(bool hideDescription)
{
    setStyledText(searchingDescription_,
        localizedFormat(QStringLiteral("Searching for '%@'..."), query) + QLatin1Char('\n'),
        toolkit::systemFont(22), hex("#000000"));
    resetSearchViews();
    searchingDescription_->setVisible(!hideDescription);
    // Unlike showSearchHeader, this leaves the cancel button as resetSearchViews left it, hidden.
    searchField_->show();
    searchHistoryButton_->show();
    mainTop_ = 16;
    layOut();
    searchingView_->show();
}

// Hides nothing itself, so its callers run resetSearchViews and showSearchHeader first.
// showFailureState, in contrast, does both on its own.
void ViewPanelViewController::showNoResultsState()
{
    setStyledText(noResultsTitle_, localized(QStringLiteral("Nothing Here!")), boldFont(24), hex("#000000"));
    setStyledText(noResultsDescription_,
        localized(QStringLiteral("Check your spelling or try a different search term.\n")),
        toolkit::systemFont(16), hex("#000000"));
    noResultsView_->show();
}

void ViewPanelViewController::showFailureState()
{
    resetSearchViews();
    showSearchHeader();
    setStyledText(failureDescription_,
        localizedFormat(QStringLiteral("The book could not be searched for '%@'. Please try again."), query),
        toolkit::systemFont(16), hex("#000000"));
    failureView_->show();
}

void ViewPanelViewController::showContentResults(
    const QString& text, const std::shared_ptr<BookContentSearchResultsViewModel>& results)
{
    view();
    scrollToTop(0);
    resetSearchViews();
    panelType = PanelType::contentResults;
    query = text;
    // Also recorded as the running query, so that a late answer to a different term fails the
    // check in searchBookContent and can't replace these results.
    runningQuery_ = text;
    // Has to come before updateContentResults, which reads the query back from the field and,
    // without results, uses its text to pick the state.
    searchField_->setText(text);
    contentResults = results;
    updateContentResults();
}

void ViewPanelViewController::showEmptyContentSearch()
{
    // No results and no text together lead updateContentResults to the empty search state.
    showContentResults(QString(), nullptr);
}

void ViewPanelViewController::showNoContentResults(const QString& text)
{
    view();
    scrollToTop(0);
    resetSearchViews();
    panelType = PanelType::contentResults;
    query = text;
    searchField_->setText(text);
    contentResults.reset();
    showSearchHeader();
    showNoResultsState();
}

// Picks the state from contentResults and the field. Results with hits show the table, results
// without hits the no-results view; with no results yet, a text in the field means searching and
// an empty field the empty state.
void ViewPanelViewController::updateContentResults()
{
    scrollToTop(0);
    if (contentResults) {
        query = searchField_->text();
        // The results may name a book of their own. The panel then follows it, so that page labels
        // and further searches refer to the book whose hits are shown.
        if (contentResults->bookViewModel)
            bookViewModel_ = contentResults->bookViewModel;
        resetSearchViews();
        showSearchHeader();
        // Worked out once here, because the table's callbacks need the hits for each row they
        // measure or draw.
        hits_ = hitsOf(contentResults);
        const auto& hits = hits_;
        if (hits.empty()) {
            showNoResultsState();
            return;
        }
        interLeavedSearchResults = reader::interleave(hits, flattenedItems);
        contentMatchTableView_->show();
        Accessibility::setRole(contentMatchTableView_, AccessibilityRole::Table);
        // Comes last, since the reload asks the callbacks for rows that rest on hits_ and
        // interLeavedSearchResults.
        reloadRows();
        return;
    }
    if (!searchField_->text().isEmpty())
        showSearchingState(false);
    else
        showEmptySearchState();
}

void ViewPanelViewController::reloadRows()
{
    contentMatchTableView_->reloadData();
}

void ViewPanelViewController::handleSearchQuery(const QString& text)
{
    query = text;
    // An emptied field ends the search. Clearing the running query and replacing the bag keeps an
    // answer still on its way from taking the place of the empty state.
    if (text.isEmpty()) {
        runningQuery_.clear();
        bookContentSearchDisposeBag_ = rx::DisposeBag();
        showEmptySearchState();
        return;
    }
    searchDisposeBag_ = rx::DisposeBag();
    if (!bookViewModel_)
        return;
    searchBookContent(query, bookViewModel_);
}

void ViewPanelViewController::searchBookContent(
    const QString& term, const std::shared_ptr<BookViewModel>& book)
{
    query = term;
    runningQuery_ = term;
    // Ends the subscriptions of the search before, so that the shared action's next answer reaches
    // just the callbacks made below.
    bookContentSearchDisposeBag_ = rx::DisposeBag();
    contentResults.reset();
    showSearchingState(false);
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    LOG_DEBUG("searchBookContent: {} for '{}'", metadata ? metadata->getBookIdentifier() : QString(), term);
    if (!userViewModel_ || !book)
        return;
    auto library = userViewModel_->libraryViewModel_V2();
    if (!library)
        return;
    const auto& action = library->bookContentSearchAction();
    const QPointer<ViewPanelViewController> self(this);
    // Only the answer to the query of the field counts: a later query
    // supersedes the running one and its late answers are dropped.
    bookContentSearchDisposeBag_.add(action.elements()
                                         .observeOn(rx::MainScheduler::instance())
                                         .subscribe([self, term](const ContentSearchResultList& list) {
                                             // An example: after "cat" the user searches for
                                             // "dog". An answer delivered to the callback for
                                             // "cat" still carries that term, which no longer
                                             // equals runningQuery_, and is ignored.
                                             if (!self || self->runningQuery_ != term)
                                                 return;
                                             // An empty list means that no book came back with
                                             // results. A result that is there but holds no text
                                             // hits is caught later, in updateContentResults.
                                             if (list.empty()) {
                                                 self->contentResults.reset();
                                                 self->resetSearchViews();
                                                 self->showSearchHeader();
                                                 self->showNoResultsState();
                                                 return;
                                             }
                                             // The request names a single book, so the first entry
                                             // is the one to show.
                                             self->contentResults = list.front();
                                             self->updateContentResults();
                                         }));
    bookContentSearchDisposeBag_.add(
        action.errors().observeOn(rx::MainScheduler::instance()).subscribe([self, term](const rx::Error&) {
            if (!self || self->runningQuery_ != term)
                return;
            self->contentResults.reset();
            self->showFailureState();
        }));
    // Started last, as both subscriptions must be in place before the action can send an answer or
    // an error.
    action.execute({ term, book });
}

// A heading is 36 high, and a hit takes the greater height when its text does not fit on one line
// beside the trailing column. If trailingWidth were 40, a table 400 wide would leave 350: a text
// 360 wide gets 57.69921875 and one 340 wide gets 39.849609375.
double ViewPanelViewController::rowHeight(
    const reader::SearchResultRow& row, const QString& hitText, double tableWidth)
{
    if (row.kind == reader::SearchResultRow::Kind::chapterHeadingRow)
        return 36;
    const double width = QFontMetricsF(toolkit::systemFont(13)).horizontalAdvance(hitText);
    return width > tableWidth - (ContentMatchItemView::trailingWidth + 10) ? 57.69921875 : 39.849609375;
}

void ViewPanelViewController::openRow(int row)
{
    // Also turns away -1, the value used below to clear the selection.
    if (row < 0 || row >= rowCount() || !contentResults)
        return;
    auto coordinator = delegate.lock();
    if (!coordinator)
        return;
    const auto& entry = interLeavedSearchResults[static_cast<std::size_t>(row)];
    // Stays empty for a chapter heading, or for an index that fits no hit; the coordinator is then
    // asked to open the book without a location.
    std::optional<KRBookLocation> location;
    if (entry.kind == reader::SearchResultRow::Kind::searchHitRow) {
        const auto& hits = hits_;
        if (entry.resultIndex >= 0 && entry.resultIndex < static_cast<int>(hits.size()))
            location = hits[static_cast<std::size_t>(entry.resultIndex)]->location();
    }
    coordinator->openBookAtSearchHit(contentResults->bookViewModel, location, query);
    // Clears the choice, so that the opened row is not left selected in the table.
    contentMatchTableView_->setCurrentRow(-1);
}

QWidget* ViewPanelViewController::contentMatchTable() const
{
    return contentMatchTableView_;
}

ContentMatchItemView* ViewPanelViewController::rowView(int row) const
{
    return contentMatchTableView_->rowView(row);
}

int ViewPanelViewController::currentRow() const
{
    return contentMatchTableView_->currentRow();
}

} // namespace library
