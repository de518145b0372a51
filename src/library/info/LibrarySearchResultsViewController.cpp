/*
 * Builds the library search results screen and switches it between title cards, content rows and
 * an empty state. populate() drives it: it stores the matches, fills the cards and the rows,
 * rebinds cancel and the panel state, then picks one of three show methods. Those methods only set
 * texts and toggle visibility, and the segmented control calls two of them again on a click.
 * Positions are computed by hand in layOut(), which runs when the root view is resized or shown,
 * and when rows or cards change. The widgets exist only after loadView(), so entry points that
 * touch them call view() first. A second, simpler controller at the end shows two centred labels.
 */
#include "library/info/LibrarySearchResultsViewController.h"

#include "library/info/InfoPanelStyle.h"
#include "library/info/LibraryContentMatchItem.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace library {

namespace {
// Both the initial set-up and layOut() apply this frame. It ends at y 120, which leaves 12 pixels
// before the results area at y 132.
const QRect segmentsFrame(20, 92, 240, 28);
} // namespace

using info::boldFont;
using info::hex;
using info::setStyledText;
using platform::Accessibility;
using platform::localized;

// These colours serve until setAppConfig() brings a configuration with its own theme colours.
LibrarySearchResultsViewController::LibrarySearchResultsViewController()
    : color6A_(hex("#007fad"))
    , color7A_(hex("#006C94"))
    , color8A_(hex("#005a75"))
{
    setIdentifier(QStringLiteral("LibrarySearchResultsViewController"));
}

LibrarySearchResultsViewController::~LibrarySearchResultsViewController() = default;

// Before the view is loaded the cards are only stored, and loadView() puts them in their box.
// Afterwards they are placed here, and show() is needed because QWidget::setParent() hides the
// widget it moves. The cards get their matches from populate(), not from this call.
void LibrarySearchResultsViewController::setTitleCards(std::unique_ptr<TitleMatchCardsProtocol> cards)
{
    titleCards_ = std::move(cards);
    if (isViewLoaded() && titleCards_) {
        titleCards_->cardsView()->setParent(titlesBox_);
        titleCards_->cardsView()->show();
        layOut();
    }
}

// Creates the widget tree once, with fonts and fixed texts. Every widget has a Qt parent that
// deletes it, so the QPointer members only observe. Texts that depend on a search stay empty until
// populate() runs.
void LibrarySearchResultsViewController::loadView()
{
    theView_ = new toolkit::DisableView;
    theView_->setObjectName(QStringLiteral("librarySearchResults"));
    theView_->setWantsLayer(true);
    theView_->setBackgroundColor(hex("#FAFAFA"));
    resultsLabel_ = new QLabel(theView_);
    resultsLabel_->setObjectName(QStringLiteral("resultsLabel"));
    // A QLabel takes no focus by default; this makes the heading reachable with Tab, though not by
    // a click.
    resultsLabel_->setFocusPolicy(Qt::TabFocus);
    dividerLine_ = new QWidget(theView_);
    dividerLine_->setAutoFillBackground(true);
    QPalette linePalette = dividerLine_->palette();
    linePalette.setColor(QPalette::Window, hex("#949494"));
    dividerLine_->setPalette(linePalette);
    cancelButton_ = new toolkit::BasicButton(theView_);
    cancelButton_->setObjectName(QStringLiteral("cancelSearchResults"));
    cancelButton_->setFlat(true);
    resultsView_ = new toolkit::DisableView(theView_);
    resultsView_->setObjectName(QStringLiteral("resultsView"));
    resultsView_->setWantsLayer(true);
    resultsView_->setBackgroundColor(hex("#F0F0F0"));
    segmentedControl_ = new toolkit::ColorSegmentedControl(theView_);
    segmentedControl_->setObjectName(QStringLiteral("resultsSegments"));
    segmentedControl_->setCell(std::make_unique<toolkit::StyledSegmentedControlCell>());
    resultsHeader_ = new QLabel(resultsView_);
    resultsHeader_->setObjectName(QStringLiteral("resultsHeader"));
    resultsCountLabel_ = new QLabel(resultsView_);
    resultsCountLabel_->setObjectName(QStringLiteral("resultsCountLabel"));
    noResultsInSegmentHeader_ = new QLabel(resultsView_);
    noResultsInSegmentHeader_->setObjectName(QStringLiteral("noResultsInSegmentHeader"));
    noResultsInSegmentDescription_ = new QLabel(resultsView_);
    noResultsInSegmentDescription_->setObjectName(QStringLiteral("noResultsInSegmentDescription"));
    noResultsInSegmentDescription_->setWordWrap(true);
    noResultsInSegmentDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titlesBox_ = new QWidget(resultsView_);
    titlesBox_->setObjectName(QStringLiteral("titlesResultsBoxAroundView"));
    contentScroll_ = new QScrollArea(resultsView_);
    contentScroll_->setObjectName(QStringLiteral("contentResultsTableScrollView"));
    contentScroll_->setFrameShape(QFrame::NoFrame);
    // layOut() sizes the row container itself, to the row count times the row height. A resizable
    // scroll area would override that size.
    contentScroll_->setWidgetResizable(false);
    contentScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    contentRows_ = new QWidget;
    contentRows_->setObjectName(QStringLiteral("contentResultsTableView"));
    contentScroll_->setWidget(contentRows_);
    noResultsView_ = new QWidget(theView_);
    noResultsView_->setObjectName(QStringLiteral("noResultsView"));
    auto* noResultsLayout = new QVBoxLayout(noResultsView_);
    noResultsImageView_ = new QLabel(noResultsView_);
    noResultsImageView_->setAlignment(Qt::AlignCenter);
    noResultsTitle_ = new QLabel(noResultsView_);
    noResultsTitle_->setAlignment(Qt::AlignCenter);
    noResultsDescription_ = new QLabel(noResultsView_);
    noResultsDescription_->setAlignment(Qt::AlignCenter);
    // The stretch here and the one after the last label keep the image and texts vertically
    // centred at any height.
    noResultsLayout->addStretch();
    noResultsLayout->addWidget(noResultsImageView_);
    noResultsLayout->addWidget(noResultsTitle_);
    noResultsLayout->addWidget(noResultsDescription_);
    noResultsLayout->addStretch();
    noResultsView_->hide();
    // Covers cards handed over before the view existed; their size follows from the first
    // layOut().
    if (titleCards_)
        titleCards_->cardsView()->setParent(titlesBox_);
    // The root view's resize and show events reach eventFilter() through this, and that is what
    // triggers the layout.
    theView_->installEventFilter(this);
    setView(theView_);

    cancelButton_->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color7A_));
    cancelButtonToolTip_ = localized(QStringLiteral("Close search results"));
    cancelButton_->setToolTip(cancelButtonToolTip_);
    Accessibility::setLabel(cancelButton_, cancelButtonToolTip_);
    const QColor text = hex("#1C1C1C");
    resultsLabel_->setFont(toolkit::systemFont(40));
    resultsHeader_->setFont(toolkit::systemFont(24, toolkit::SystemFontWeight::Semibold));
    resultsCountLabel_->setFont(toolkit::systemFont(20, toolkit::SystemFontWeight::Light));
    noResultsInSegmentHeader_->setFont(boldFont(24));
    noResultsInSegmentDescription_->setFont(toolkit::systemFont(16));
    // The labels have no text yet, so this pass is for the font and colour; the show methods later
    // change the results texts with plain setText().
    for (QLabel* label : { resultsLabel_.data(), resultsHeader_.data(), resultsCountLabel_.data(),
             noResultsInSegmentHeader_.data(), noResultsInSegmentDescription_.data() })
        setStyledText(label, label->text(), label->font(), text);
    noResultsImageView_->setPixmap(
        QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("graphic-empty_search"))));
    setStyledText(noResultsTitle_, localized(QStringLiteral("Nothing Here!")), boldFont(24), text);
    setStyledText(noResultsDescription_,
        localized(QStringLiteral("Check your spelling or try a different search term.\n")),
        toolkit::systemFont(16), text);
    // Loading the view empties both match lists, so matches must be stored after the view is
    // loaded, as populate() does.
    contentMatches_.clear();
    titleMatches_.clear();
    setUpSegmentedControl();
    // Segment 0 is the books, the other one the content. populate() calls the show method itself
    // after selecting a segment and does not depend on this signal.
    connect(segmentedControl_, &toolkit::SegmentedControl::action, this, [this](int segment) {
        if (segment == 0)
            showBookResults();
        else
            showContentResults();
    });
}

// A null configuration is stored but leaves the present colours as they are. The rows receive the
// stored pointer the next time reloadContentRows() configures them.
void LibrarySearchResultsViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    // The cancel button must exist before it is given a new image below.
    view();
    color6A_ = appConfig_->themeColorA(6);
    color7A_ = appConfig_->themeColorA(7);
    color8A_ = appConfig_->themeColorA(8);
    // loadView() tinted the chevron with the earlier colour, so the image has to be made again.
    cancelButton_->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color7A_));
}

void LibrarySearchResultsViewController::setUpSegmentedControl()
{
    segmentedControl_->setWantsLayer(true);
    segmentedControl_->borderColor = color8A_;
    if (auto* cell = dynamic_cast<toolkit::StyledSegmentedControlCell*>(segmentedControl_->cell()))
        cell->themeColor = color6A_;
    segmentedControl_->setSegmentCount(2);
    segmentedControl_->setLabel(localized(QStringLiteral("Books")), 0);
    segmentedControl_->setLabel(localized(QStringLiteral("content_tag")), 1);
    // The segments share the control's laid-out width.
    segmentedControl_->setGeometry(segmentsFrame);
    // With the 240 pixel frame each segment gets 240 / 2 - 4 = 116, so the two take 232 and 8
    // pixels remain. The geometry must be set first, since the width is read back from the
    // control.
    const double width = segmentedControl_->width() / 2.0 - 4;
    segmentedControl_->setWidth(width, 0);
    segmentedControl_->setWidth(width, 1);
}

// Reacts to the root view only and still passes the event to the base class.
bool LibrarySearchResultsViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: child events arrive while the view is half destroyed.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == theView_)
        layOut();
    return toolkit::AccessibilityHiddenViewController::eventFilter(watched, event);
}

// Places everything from the root view's current size. The lower bounds keep widths and heights
// from turning negative while the window is very small or not yet sized.
void LibrarySearchResultsViewController::layOut()
{
    const int w = theView_->width();
    const int h = theView_->height();
    cancelButton_->setGeometry(16, 22, 40, 40);
    resultsLabel_->setGeometry(64, 16, std::max(100, w - 84), 52);
    dividerLine_->setGeometry(20, 76, std::max(0, w - 40), 1);
    segmentedControl_->setGeometry(segmentsFrame);
    // The 152 is the top offset of 132 plus a bottom margin of 20. A root of 800 by 600 gives an
    // area of 760 by 448 that ends at y 580.
    const QRect results(20, 132, std::max(0, w - 40), std::max(0, h - 152));
    resultsView_->setGeometry(results);
    noResultsView_->setGeometry(0, 92, w, std::max(0, h - 92));
    resultsHeader_->setGeometry(20, 12, std::max(100, results.width() - 220), 32);
    // In a results area 760 wide the header spans x 20 to 560 and the count x 560 to 740, so they
    // meet without overlapping.
    resultsCountLabel_->setGeometry(std::max(120, results.width() - 200), 16, 180, 26);
    resultsCountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    noResultsInSegmentHeader_->setGeometry(20, 12, std::max(100, results.width() - 40), 32);
    noResultsInSegmentDescription_->setGeometry(20, 50, std::max(100, results.width() - 40), 48);
    // The first 52 pixels belong to the header line. Cards and rows share the rest, as only one of
    // them shows at a time.
    const QRect area(0, 52, results.width(), std::max(0, results.height() - 52));
    titlesBox_->setGeometry(area);
    if (titleCards_)
        titleCards_->cardsView()->setGeometry(0, 0, area.width(), area.height());
    contentScroll_->setGeometry(area);
    // Read after the scroll area has its new geometry, so that the rows match the viewport and not
    // the previous width.
    const int rowWidth = contentScroll_->viewport()->width();
    for (int i = 0; i < shownRows_; ++i)
        rows_[static_cast<std::size_t>(i)]->setGeometry(
            0, i * List_View_Row_Height, rowWidth, List_View_Row_Height);
    // The container's height defines the scroll range: 5 rows give 5 * 103 = 515 pixels. Spare
    // hidden rows do not count.
    contentRows_->resize(rowWidth, shownRows_ * List_View_Row_Height);
}

// Replaces the whole content of the screen and may be called again for each search. The members
// are assigned before reloadContentRows() and bindViews(), because both read them instead of
// taking arguments.
void LibrarySearchResultsViewController::populate(const QString& query,
    const ContentSearchResultList& contentMatches, const BookViewModelList& titleMatches,
    const std::weak_ptr<LibraryCoordinatorProtocol>& coordinator)
{
    // Must come before the assignments: a first load clears the match lists and would drop what
    // was just stored.
    view();
    libraryCoordinatorDelegate_ = coordinator;
    contentMatches_ = contentMatches;
    titleMatches_ = titleMatches;
    query_ = query;
    setStyledText(resultsLabel_,
        localized(QStringLiteral("Results for \"%@\"")).replace(QStringLiteral("%@"), query),
        toolkit::systemFont(40), hex("#1C1C1C"));
    // Cards are set up only while the coordinator is alive; the content rows below are filled
    // either way.
    if (titleCards_ && !coordinator.expired())
        titleCards_->setup(titleMatches, query, contentMatches, coordinator);
    reloadContentRows();
    bindViews();
    const auto c = contentMatches.size();
    const auto t = titleMatches.size();
    if (c == 0 && t == 0) {
        showNoResults();
        return;
    }
    // Content wins when it has matches: 3 content and 10 title matches open on segment 1, 0 and 10
    // on segment 0.
    segmentedControl_->setSelectedSegment(c > 0 ? 1 : 0);
    if (segmentedControl_->selectedSegment() == 1)
        showContentResults();
    else
        showBookResults();
}

// Has to run after the visibility and the texts are set, so each show method calls it last. When
// neither header shows, the help text becomes empty. isHidden() is asked because it reflects the
// label's own state even while the window is not on screen, where isVisible() would be false.
void LibrarySearchResultsViewController::describeTitleCards()
{
    // The cards tell the screen reader the header of the state shown.
    if (!titleCards_)
        return;
    QString header;
    if (!resultsHeader_->isHidden())
        header = resultsHeader_->text();
    else if (!noResultsInSegmentHeader_->isHidden())
        header = noResultsInSegmentHeader_->text();
    Accessibility::setHelp(titleCards_->cardsView(), header);
}

// Rows are pooled: the list grows to the largest count seen and never shrinks. After a search with
// 5 matches, one with 3 configures rows 0 to 2 and hides rows 3 and 4.
void LibrarySearchResultsViewController::reloadContentRows()
{
    const int count = static_cast<int>(contentMatches_.size());
    while (static_cast<int>(rows_.size()) < count)
        rows_.emplace_back(new LibraryContentMatchItem(contentRows_));
    shownRows_ = count;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto* row = rows_[i].data();
        row->setVisible(static_cast<int>(i) < count);
        if (static_cast<int>(i) >= count)
            continue;
        const auto& match = contentMatches_[i];
        // Clears what the row held for its previous book before it is configured; a newly made row
        // goes through the same step.
        row->prepareForReuse();
        // A null match is tolerated and gives the row neither a book nor results.
        row->configure(
            match ? match->bookViewModel : nullptr, query_, match, libraryCoordinatorDelegate_, appConfig_);
    }
    // The count may have changed without any resize event, so the rows and the container are
    // placed here.
    layOut();
}

// Gives null for an index outside the rows in use, which includes spare rows that still exist but
// are hidden.
LibraryContentMatchItem* LibrarySearchResultsViewController::contentRow(int row) const
{
    if (row < 0 || row >= shownRows_)
        return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

// Runs on every populate(), so the earlier subscription and click connection are dropped first.
// Otherwise one click would run the cancel callbacks once per search made so far.
void LibrarySearchResultsViewController::bindViews()
{
    disposeBag_ = rx::DisposeBag();
    if (cancelConnection_)
        disconnect(cancelConnection_);
    // The callbacks are looked up at the click, so they may be assigned after binding and either
    // may be missing. The search is cancelled before the type-ahead list is hidden.
    cancelConnection_ = connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (cancelLibrarySearch)
            cancelLibrarySearch();
        if (hideTypeAheadResults)
            hideTypeAheadResults();
    });
    ++cancelBindings_;
    auto coordinator = libraryCoordinatorDelegate_.lock();
    auto shown = coordinator ? coordinator->infoPanelShown() : std::nullopt;
    // Without a coordinator, or when it offers no panel state, cancel is already bound and the
    // tool tip simply stays as it is.
    if (!shown)
        return;
    // The subscription may deliver after this controller is gone, so it holds a guarded pointer in
    // place of this. Delivery goes through the main scheduler because it touches a widget.
    const QPointer<LibrarySearchResultsViewController> self(this);
    disposeBag_.add(shown->observeOn(rx::MainScheduler::instance()).subscribe([self](bool panelShown) {
        if (self)
            self->cancelButton_->setToolTip(panelShown ? QString() : self->cancelButtonToolTip_);
    }));
}

void LibrarySearchResultsViewController::setResultsCount(int count)
{
    resultsCountLabel_->setText(info::resultCountText(count));
}

// Shows either the cards with header and count, or the message for an empty segment. The two
// headers occupy the same spot, so exactly one of them is made visible. The segments stay on
// screen in both cases, so the user can still switch.
void LibrarySearchResultsViewController::showBookResults()
{
    const bool any = !titleMatches_.empty();
    segmentedControl_->show();
    resultsView_->show();
    noResultsView_->hide();
    titlesBox_->setVisible(any);
    contentScroll_->hide();
    resultsHeader_->setVisible(any);
    resultsCountLabel_->setVisible(any);
    noResultsInSegmentHeader_->setVisible(!any);
    noResultsInSegmentDescription_->setVisible(!any);
    if (any) {
        resultsHeader_->setText(localized(QStringLiteral("Book results")));
        setResultsCount(static_cast<int>(titleMatches_.size()));
    } else {
        noResultsInSegmentHeader_->setText(localized(QStringLiteral("No book results")));
        noResultsInSegmentDescription_->setText(localized(QStringLiteral(
            "Check results in your \u2018Content\u2019 tab, or try a different search term.")));
    }
    describeTitleCards();
}

// The counterpart for the content rows, with the same either-or rule. The count is the number of
// matching books, not the number of hits inside them.
void LibrarySearchResultsViewController::showContentResults()
{
    const bool any = !contentMatches_.empty();
    segmentedControl_->show();
    resultsView_->show();
    noResultsView_->hide();
    titlesBox_->hide();
    contentScroll_->setVisible(any);
    resultsHeader_->setVisible(any);
    resultsCountLabel_->setVisible(any);
    noResultsInSegmentHeader_->setVisible(!any);
    noResultsInSegmentDescription_->setVisible(!any);
    if (any) {
        resultsHeader_->setText(localized(QStringLiteral("Content results in downloaded books")));
        setResultsCount(static_cast<int>(contentMatches_.size()));
    } else {
        noResultsInSegmentHeader_->setText(localized(QStringLiteral("No content results")));
        noResultsInSegmentDescription_->setText(localized(QStringLiteral(
            "Check results in your \u2018Books\u2019 tab, or try a different search term.\nNote: books "
            "must be downloaded in order to search content.")));
    }
    describeTitleCards();
}

// Used when both lists are empty. The labels are hidden one by one although their parent is hidden
// too, because hiding a parent does not change a child's isHidden(), and describeTitleCards()
// would otherwise pick up an old header.
void LibrarySearchResultsViewController::showNoResults()
{
    segmentedControl_->hide();
    resultsView_->hide();
    noResultsView_->show();
    titlesBox_->hide();
    contentScroll_->hide();
    resultsHeader_->hide();
    resultsCountLabel_->hide();
    noResultsInSegmentHeader_->hide();
    noResultsInSegmentDescription_->hide();
    describeTitleCards();
}

// The offset applies to the content rows only, and the scroll bar clamps it to its range; the
// cards go to their top whatever the value.
void LibrarySearchResultsViewController::scrollToTop(int y)
{
    view();
    if (titleCards_)
        titleCards_->scrollToTop();
    contentScroll_->verticalScrollBar()->setValue(y);
}

// Each appearance starts at the top with the heading focused. The window is activated first
// because keyboard focus takes effect only in an active window.
void LibrarySearchResultsViewController::viewDidAppear()
{
    scrollToTop(0);
    if (auto* window = theView_->window())
        window->activateWindow();
    resultsLabel_->setFocus(Qt::OtherFocusReason);
}

// Concerns the cards alone: the content rows are not scrolled, and a null book is ignored.
void LibrarySearchResultsViewController::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    if (titleCards_ && book)
        titleCards_->focusBook(book);
}

// The results area is a DisableView of its own inside the root, and the state is passed to both.
void LibrarySearchResultsViewController::setDisabled(bool disabled)
{
    view();
    theView_->setDisabled(disabled);
    resultsView_->setDisabled(disabled);
}

// --- empty search -------------------------------------------------------------------

EmptyLibrarySearchViewController::EmptyLibrarySearchViewController()
{
    setIdentifier(QStringLiteral("EmptyLibrarySearchViewController"));
}

// The equal stretches above and below keep the two labels in the vertical middle. Until this has
// run, the label accessors return null.
void EmptyLibrarySearchViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setWantsLayer(true);
    auto* layout = new QVBoxLayout(root);
    nothingHere_ = new QLabel(root);
    details_ = new QLabel(root);
    setStyledText(nothingHere_, localized(QStringLiteral("Nothing here!")), boldFont(24), hex("#000000"));
    setStyledText(details_, localized(QStringLiteral("Check your spelling or try a different search term.")),
        toolkit::systemFont(16), hex("#000000"));
    layout->addStretch();
    layout->addWidget(nothingHere_, 0, Qt::AlignCenter);
    layout->addWidget(details_, 0, Qt::AlignCenter);
    layout->addStretch();
    setView(root);
}

} // namespace library
