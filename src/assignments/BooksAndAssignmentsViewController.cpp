/*
 * Builds the library's home screen: a card for the first book of the list above two
 * sideways-scrolling strips, one of books and one of assignments. Books arrive through the
 * subscription made in setUp and assignments through setAssignments; both end in apply, which
 * matches the two, feeds the strips' data sources and refreshes the card. The card follows its
 * book's download state and swaps its buttons for a progress ring while a copy is on its way.
 * Positions are computed by hand in layOut, so a change that shows, hides or resizes a part has to
 * be followed by a call to it. The arrow buttons combine two facts kept per strip: whether the
 * pointer is inside and whether there is more to scroll to.
 */
#include "assignments/BooksAndAssignmentsViewController.h"

#include "library/views/TrackingHelpers.h"
#include "library/views/WindowActivation.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/Layer.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <set>

namespace assignments {

using library::BookViewModel;
using library::DownloadState;
using platform::Accessibility;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;
using toolkit::systemFont;
using toolkit::SystemFontWeight;

namespace {

QColor hex(const char* text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

constexpr int headerHeight = 44;
// The strip headers start at 10 and are 44 high, so they end at 54, two pixels above the cards.
constexpr int stripTop = 56;

// Changes just the text colour in a copy of the label's palette, so its other colours stay as they
// were.
void styleLabel(QLabel* label, const QString& text, const QFont& font, const QColor& color)
{
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Gives a null string when the book has no record behind it or the record has no metadata.
QString identifierOf(const BookViewModel& book)
{
    const auto metadata = book.book ? book.book->metadata() : std::nullopt;
    return metadata ? metadata->getBookIdentifier() : QString();
}

} // namespace

// color7A colours the strip headers and their chevrons; color8C tints the card's background and
// the main button.
BooksAndAssignmentsViewController::BooksAndAssignmentsViewController()
    : color7A(hex("#006C94"))
    , color8C(hex("#334A88"))
{
    setIdentifier(QStringLiteral("BooksAndAssignmentsViewController"));
}

BooksAndAssignmentsViewController::~BooksAndAssignmentsViewController() = default;

// Creates and names the widgets; viewDidLoad styles and connects them. Siblings made later lie on
// top in Qt, so the creation order matters: the background image comes before the card's other
// parts, and the cover button before its shade and the download ring.
void BooksAndAssignmentsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("booksAndAssignments"));
    scrollView = new QScrollArea(root);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    innerView = new QWidget;
    innerView->setObjectName(QStringLiteral("innerView"));
    // The scroll area is not told to resize its widget, so innerView keeps the size layOut gives
    // it, and that size sets the scrolling range.
    scrollView->setWidget(innerView);

    // The recent book's card.
    boxAroundRecentBook = new toolkit::ColorView(innerView);
    boxAroundRecentBook->setObjectName(QStringLiteral("boxAroundRecentBook"));
    recentBookBackgroundImage = new QLabel(boxAroundRecentBook);
    recentBookBackgroundImage->setObjectName(QStringLiteral("recentBookBackgroundImage"));
    // Lets the picture stretch to whatever geometry layOut gives the label.
    recentBookBackgroundImage->setScaledContents(true);
    recentBookCoverView = new QWidget(boxAroundRecentBook);
    recentBookCoverView->setObjectName(QStringLiteral("recentBookCoverView"));
    recentBookCoverImage = new toolkit::BasicButton(recentBookCoverView);
    recentBookCoverImage->setObjectName(QStringLiteral("recentBookCoverImage"));
    recentBookCoverImage->setFlat(true);
    shadedCover = new toolkit::ColorView(recentBookCoverView);
    shadedCover->setObjectName(QStringLiteral("shadedCover"));
    // The shade lies over the cover button; without this it would swallow the clicks and the
    // pointer meant for the cover.
    shadedCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    downloadButton = new toolkit::DownloadProgressButton(recentBookCoverView);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    recentBookTitle = new QLabel(boxAroundRecentBook);
    recentBookTitle->setObjectName(QStringLiteral("recentBookTitle"));
    recentBookTitle->setWordWrap(true);
    recentBookAuthor = new QLabel(boxAroundRecentBook);
    recentBookAuthor->setObjectName(QStringLiteral("recentBookAuthor"));
    continueReadingButton = new toolkit::BasicButton(boxAroundRecentBook);
    continueReadingButton->setObjectName(QStringLiteral("continueReadingButton"));
    recentBookInfoButton = new toolkit::BasicButton(boxAroundRecentBook);
    recentBookInfoButton->setObjectName(QStringLiteral("recentBookInfoButton"));
    recentBookSearchButton = new toolkit::BasicButton(boxAroundRecentBook);
    recentBookSearchButton->setObjectName(QStringLiteral("recentBookSearchButton"));
    recentBookAssignmentsButton = new toolkit::BasicButton(boxAroundRecentBook);
    recentBookAssignmentsButton->setObjectName(QStringLiteral("recentBookAssignmentsButton"));

    // The two strips.
    auto strip = [this](QPointer<toolkit::BasicView>& box, QPointer<library::CardCollectionView>& cards,
                     QPointer<toolkit::BasicButton>& left, QPointer<toolkit::BasicButton>& right,
                     std::shared_ptr<library::SwimLaneDataSource> source, const char* name) {
        // The lambda takes the QPointer fields by reference and fills them, so one body builds
        // both strips. The box is the parent of the cards and the arrows, which hides and destroys
        // them together with it.
        box = new toolkit::BasicView(innerView);
        box->setObjectName(QString::fromLatin1(name));
        // The source is a shared pointer passed by value, so moving it here leaves the
        // controller's own pointer intact for apply.
        cards = new library::CardCollectionView(std::move(source), true, box);
        cards->setObjectName(QString::fromLatin1(name) + QStringLiteral("CollectionView"));
        cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        left = new toolkit::BasicButton(box);
        left->setObjectName(QString::fromLatin1(name) + QStringLiteral("ScrollLeftButton"));
        right = new toolkit::BasicButton(box);
        right->setObjectName(QString::fromLatin1(name) + QStringLiteral("ScrollRightButton"));
        for (auto* button : { left.data(), right.data() }) {
            button->setFlat(true);
            // The arrows start hidden; refreshScrollButtons shows them when the pointer is in the
            // strip and there is somewhere to go.
            button->hide();
        }
    };
    strip(myLibraryView, myLibraryCollectionView, myLibraryScrollLeftButton, myLibraryScrollRightButton,
        allBooksDataSource, "myLibrary");
    myLibraryHeaderButton = new toolkit::ButtonWithImageSpace(myLibraryView);
    myLibraryHeaderButton->setObjectName(QStringLiteral("myLibraryHeaderButton"));
    strip(assignmentsView, assignmentsCollectionView, assignmentsScrollLeftButton,
        assignmentsScrollRightButton, assignmentsDataSource, "assignments");
    // The assignments strip has a label and a button lying over each other as its header;
    // updateAssignmentsStrip shows one of the two, depending on the number of books.
    assignmentsHeaderLabel = new QLabel(assignmentsView);
    assignmentsHeaderLabel->setObjectName(QStringLiteral("assignmentsHeaderLabel"));
    assignmentsHeaderButton = new toolkit::ButtonWithImageSpace(assignmentsView);
    assignmentsHeaderButton->setObjectName(QStringLiteral("assignmentsHeaderButton"));
    // Resizes of the root reach eventFilter this way, which lays the screen out again.
    root->installEventFilter(this);
    setView(root);
}

// Styles and connects what loadView made. The layouts of the strips are created here, and the
// closing layOut gives the first geometry before a resize has come in.
void BooksAndAssignmentsViewController::viewDidLoad()
{
    // Relies on loadView having made the root a ColorView; a different root type there would make
    // this cast invalid.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setWantsLayer(true);
    root->setBackgroundColor(hex("#F6F6F6"));
    QPalette palette = scrollView->palette();
    palette.setColor(QPalette::Window, hex("#F6F6F6"));
    scrollView->setPalette(palette);
    innerView->setAutoFillBackground(true);
    innerView->setPalette(palette);
    Accessibility::setHelp(scrollView, localized(QStringLiteral("Main scroll area for the library")));
    Accessibility::setLabel(scrollView, localized(QStringLiteral("Library")));

    // The card's set-up.
    recentBookBackgroundImage->setPixmap(QPixmap::fromImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("hero_bg")), color8C)));
    Accessibility::setRole(recentBookBackgroundImage, platform::AccessibilityRole::None);
    recentBookSearchButton->setToolTip(localized(QStringLiteral("Search book")));
    // The button shows just an icon, so the tool tip's text doubles as its name for assistive
    // technology.
    Accessibility::setLabel(recentBookSearchButton, recentBookSearchButton->toolTip());
    recentBookSearchButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("search_icon")), hex("#FFFFFF")));
    recentBookInfoButton->setToolTip(localized(QStringLiteral("Book Information")));
    Accessibility::setLabel(recentBookInfoButton, recentBookInfoButton->toolTip());
    recentBookInfoButton->setText(QStringLiteral("i"));
    for (auto* button : { recentBookSearchButton.data(), recentBookInfoButton.data() }) {
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 20px;"));
    }
    // layOut reads the cover's size and never sets it, so the resting size has to be in place
    // before the first layout.
    recentBookCoverImage->resize(coverWidth, coverHeight);
    recentBookCoverView->installEventFilter(this);
    // Focus on the cover is reported to focusMe, which scrolls the page back to the card.
    // styleMainButton does the same for the main button.
    recentBookCoverImage->focusMeDelegate.set(static_cast<toolkit::FocusMeProtocol*>(this));
    recentBookAssignmentsButton->hide();
    // Whether this button is hidden is the record of whether the download overlay is up:
    // showRecentBook, applyCoverImageData and hideDownloadOverlay read it. Hiding it for another
    // purpose would confuse them.
    downloadButton->hide();
    shadedCover->hide();
    Accessibility::setElement(shadedCover, false);
    Accessibility::setRole(shadedCover, platform::AccessibilityRole::None);
    shadedCover->setWantsLayer(true);
    // Black at an alpha of 64 out of 255, about a quarter opaque, so the cover stays visible
    // beneath.
    shadedCover->setBackgroundColor(QColor(0, 0, 0, 64));

    // The strips.
    setUpStrip(myLibraryCollectionView, myLibraryFlowLayout, true);
    setUpStrip(assignmentsCollectionView, assignmentsFlowLayout, false);
    for (bool myLibrary : { true, false }) {
        auto* box = myLibrary ? myLibraryView.data() : assignmentsView.data();
        auto* left = myLibrary ? myLibraryScrollLeftButton.data() : assignmentsScrollLeftButton.data();
        auto* right = myLibrary ? myLibraryScrollRightButton.data() : assignmentsScrollRightButton.data();
        box->setWantsLayer(true);
        box->setAcceptsFirst(false);
        // In a right-to-left layout the content runs on to the left, so the arrows trade pictures
        // and directions. With rtl true, the left button gets the forward picture and its click
        // calls page with forward true; the right one goes back. The direction is read once here
        // and captured by the click handlers.
        const bool rtl = view()->layoutDirection() == Qt::RightToLeft;
        (rtl ? right : left)->setImage(platform::AssetCatalog::image(QStringLiteral("swimlane_scroll_back")));
        (rtl ? left : right)
            ->setImage(platform::AssetCatalog::image(QStringLiteral("swimlane_scroll_forward")));
        Accessibility::setLabel(right, localized(QStringLiteral("Scroll right")));
        Accessibility::setLabel(left, localized(QStringLiteral("Scroll left")));
        right->setToolTip(localized(QStringLiteral("Scroll right")));
        left->setToolTip(localized(QStringLiteral("Scroll left")));
        library::addHoverTrackingArea(box, this);
        const QPointer<BooksAndAssignmentsViewController> self(this);
        connect(left, &QPushButton::clicked, this, [self, myLibrary, rtl] {
            if (self)
                self->page(myLibrary, rtl);
        });
        connect(right, &QPushButton::clicked, this, [self, myLibrary, rtl] {
            if (self)
                self->page(myLibrary, !rtl);
        });
    }
    // Stays hidden until updateAssignmentsStrip finds at least one book with assignments.
    assignmentsView->hide();
    Accessibility::setLabel(myLibraryCollectionView, localized(QStringLiteral("My Books")));
    Accessibility::setLabel(assignmentsCollectionView, localized(QStringLiteral("Assignments")));

    // The headers.
    toolkit::TextAttributes header;
    header.font = systemFont(24);
    header.foregroundColor = color7A;
    // The asset points left; half a turn makes it point right for the headers.
    const QImage chevron = toolkit::rotatedImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color7A),
        180);
    for (auto* button : { myLibraryHeaderButton.data(), assignmentsHeaderButton.data() }) {
        button->textAttributes = header;
        button->setImage(chevron);
        button->offset = 12;
        button->trailing = true;
        button->centered = false;
    }
    // Gives the header its title before a list has arrived; apply sets the real count later.
    updateMyBooksHeader(0);
    styleLabel(
        assignmentsHeaderLabel, localized(QStringLiteral("Assignments")), systemFont(24), hex("#1C1C1C"));
    const QPointer<BooksAndAssignmentsViewController> self(this);
    connect(myLibraryHeaderButton, &QPushButton::clicked, this, [self] {
        if (self && self->onMyBooks)
            self->onMyBooks();
    });
    connect(assignmentsHeaderButton, &QPushButton::clicked, this, [self] {
        if (self && self->onAssignments)
            self->onAssignments();
    });
    connect(downloadButton, &QPushButton::clicked, this, [self] {
        if (self)
            self->downloadButtonAction();
    });
    // Shared by the cover and the main button. The download state is observed before the
    // coordinator is asked, so the changes that follow the request are seen. The local shared
    // pointer keeps the book alive should the card move to another one during the call.
    auto openOrDownload = [self] {
        if (!self || !self->mostRecentlyReadBook)
            return;
        auto book = self->mostRecentlyReadBook;
        self->observeDownloadState(book);
        if (auto coordinator = self->libraryCoordinatorDelegate.lock())
            coordinator->downloadOrOpenBook(book, false);
    };
    connect(recentBookCoverImage, &QPushButton::clicked, this, openOrDownload);
    connect(continueReadingButton, &QPushButton::clicked, this, openOrDownload);
    // Opens the info panel for the book on the card at the moment of the click, not the one
    // present when the handler was connected. The pressed button goes along as the sender.
    auto panel = [self](const QString& segment, QWidget* sender) {
        if (!self || !self->mostRecentlyReadBook)
            return;
        if (auto coordinator = self->libraryCoordinatorDelegate.lock())
            coordinator->showInfoPanel(self->mostRecentlyReadBook, segment, nullptr, QString(), sender);
    };
    connect(recentBookInfoButton, &QPushButton::clicked, this, [self, panel] {
        panel(localized(QStringLiteral("Details")), self ? self->recentBookInfoButton : nullptr);
    });
    connect(recentBookSearchButton, &QPushButton::clicked, this,
        [self, panel] { panel(QString(), self ? self->recentBookSearchButton : nullptr); });
    connect(recentBookAssignmentsButton, &QPushButton::clicked, this, [self, panel] {
        panel(localized(QStringLiteral("Assignments")), self ? self->recentBookAssignmentsButton : nullptr);
    });
    layOut();
}

// The arrows are worked out again because widths and scroll positions may differ from the last
// time the screen showed.
void BooksAndAssignmentsViewController::viewWillAppear()
{
    updateMyLibraryScrollButtons();
    updateAssignmentsScrollButtons();
    updateRotorItems();
}

void BooksAndAssignmentsViewController::viewWillDisappear()
{
    removeRotorItems();
}

// Registers the card and the strips as headings, and their controls as items, with the rotors. The
// old entries are taken out first, so repeated calls, from setUp and from viewWillAppear, do not
// pile up duplicates.
void BooksAndAssignmentsViewController::updateRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    removeRotorItems();
    rotors.addHeading(boxAroundRecentBook);
    for (QWidget* view : std::initializer_list<QWidget*> { recentBookCoverView, recentBookCoverImage,
             recentBookTitle, recentBookAuthor, recentBookInfoButton, recentBookSearchButton,
             recentBookAssignmentsButton, continueReadingButton, downloadButton, shadedCover })
        rotors.add(view);
    rotors.addHeading(myLibraryView);
    for (QWidget* view : std::initializer_list<QWidget*> {
             myLibraryScrollRightButton, myLibraryScrollLeftButton, myLibraryHeaderButton })
        rotors.add(view);
    // isHidden reads the strip's own flag, which show and hide set even while the whole screen is
    // off the window; isVisible would be false then.
    if (assignmentsView && !assignmentsView->isHidden()) {
        rotors.addHeading(assignmentsView);
        for (QWidget* view : std::initializer_list<QWidget*> {
                 assignmentsScrollRightButton, assignmentsScrollLeftButton, assignmentsHeaderButton })
            rotors.add(view);
    }
}

// Takes out the assignments strip's entries without looking at whether it shows, since it may have
// been hidden after they were added.
void BooksAndAssignmentsViewController::removeRotorItems()
{
    if (!rotors || !isViewLoaded())
        return;
    for (QWidget* box :
        std::initializer_list<QWidget*> { boxAroundRecentBook, myLibraryView, assignmentsView })
        rotors.removeHeading(box);
    for (QWidget* view : std::initializer_list<QWidget*> { recentBookCoverView, recentBookCoverImage,
             recentBookTitle, recentBookAuthor, recentBookInfoButton, recentBookSearchButton,
             recentBookAssignmentsButton, continueReadingButton, downloadButton, shadedCover,
             myLibraryScrollRightButton, myLibraryScrollLeftButton, myLibraryHeaderButton,
             assignmentsScrollRightButton, assignmentsScrollLeftButton, assignmentsHeaderButton })
        rotors.remove(view);
}

// Watches the root for resizes and the cover's frame for the pointer. Events are passed on to the
// base class and not consumed here.
bool BooksAndAssignmentsViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The loaded check comes first because asking for view() would load it, and the filter can run
    // before the view is set.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    // The pointer over the cover: its area of fixed size is followed, since
    // the cover itself changes size under the pointer.
    if (watched == recentBookCoverView && event->type() == QEvent::Enter)
        onMouseEntered(recentBookCoverImage);
    if (watched == recentBookCoverView && event->type() == QEvent::Leave)
        onMouseExited(recentBookCoverImage, false);
    return platform::ViewController::eventFilter(watched, event);
}

// Places the parts from top to bottom, with y running down the page as the bottom edge of what has
// been placed so far. It is safe to call repeatedly, and animateCover does so on each step.
void BooksAndAssignmentsViewController::layOut()
{
    if (!isViewLoaded())
        return;
    QWidget* root = view();
    scrollView->setGeometry(root->rect());
    // The content takes the root's width less a visible scroll bar, but at least 600. A root 900
    // wide with a 15 pixel bar gives 885; one 500 wide still gives 600.
    const int w = std::max(600,
        root->width()
            - (scrollView->verticalScrollBar()->isVisible() ? scrollView->verticalScrollBar()->width() : 0));
    int y = 0;
    boxAroundRecentBook->setGeometry(0, y, w, recentBoxHeight);
    recentBookBackgroundImage->setGeometry(boxAroundRecentBook->rect());
    // The frame has the size of the enlarged cover at all times, so nothing beside it moves when
    // the cover grows.
    recentBookCoverView->setGeometry(40, 35, hoverCoverWidth, hoverCoverHeight);
    const QSize cover = recentBookCoverImage->size();
    // Centres the cover in its frame. At full hover size the offsets are 0; at rest the spare room
    // is split evenly on both sides.
    recentBookCoverImage->move(
        (hoverCoverWidth - cover.width()) / 2, (hoverCoverHeight - cover.height()) / 2);
    // The shade and the ring take their place from the cover's new geometry, so they must be set
    // after the move.
    shadedCover->setGeometry(recentBookCoverImage->geometry());
    downloadButton->setGeometry(recentBookCoverImage->geometry().center().x() - 30,
        recentBookCoverImage->geometry().center().y() - 30, 60, 60);
    // The left margin of 40, the cover's frame and a gap of 40 before the texts.
    const int textX = 40 + hoverCoverWidth + 40;
    const int textWidth = std::max(100, w - textX - 40);
    // The title is at least 46 high and is cut off at 100 by the call below. A wrapped title
    // needing 92 gets 92, one needing 138 gets 100.
    const int titleHeight = std::max(46, recentBookTitle->heightForWidth(textWidth));
    recentBookTitle->setGeometry(textX, 80, textWidth, std::min(titleHeight, 2 * 50));
    // QRect::bottom is the last row inside the rectangle, top plus height minus 1. A title 46 high
    // starts at 80 and ends at 125, so the author starts at 133 and ends at 162, and the buttons
    // sit at 192.
    recentBookAuthor->setGeometry(textX, recentBookTitle->geometry().bottom() + 8, textWidth, 30);
    const int buttonsY = recentBookAuthor->geometry().bottom() + 30;
    continueReadingButton->setGeometry(textX, buttonsY, 200, 32);
    // Offsets count from the main button's left edge: 200 for it and a gap of 16 make 216, then 32
    // and a gap of 8 make 256, and the same again makes 296.
    recentBookInfoButton->setGeometry(textX + 216, buttonsY, 32, 32);
    recentBookSearchButton->setGeometry(textX + 256, buttonsY, 32, 32);
    // This button is 40 high beside neighbours of 32, so it starts 4 higher to share their middle
    // line.
    recentBookAssignmentsButton->setGeometry(textX + 296, buttonsY - 4, 40, 40);
    y += recentBoxHeight;
    for (bool myLibrary : { true, false }) {
        auto* box = myLibrary ? myLibraryView.data() : assignmentsView.data();
        // A hidden strip takes up no height, so the page ends below the books.
        if (!myLibrary && box->isHidden())
            continue;
        // The assignments strip comes out 30 lower than the books strip.
        const int height = myLibrary ? stripBoxHeight : stripBoxHeight - 50 + 20;
        box->setGeometry(0, y, w, height);
        auto* cards = myLibrary ? myLibraryCollectionView.data() : assignmentsCollectionView.data();
        cards->setGeometry(0, stripTop, w, library::swimLaneCardHeight + 30);
        auto* left = myLibrary ? myLibraryScrollLeftButton.data() : assignmentsScrollLeftButton.data();
        auto* right = myLibrary ? myLibraryScrollRightButton.data() : assignmentsScrollRightButton.data();
        left->setGeometry(4, stripTop + library::swimLaneCardHeight / 2 - 20, 40, 40);
        // 40 for the button and 4 for the margin, mirroring the left arrow. Both are centred on
        // the card height, not on the box, which also holds the header.
        right->setGeometry(w - 44, stripTop + library::swimLaneCardHeight / 2 - 20, 40, 40);
        // Keeps the arrows above the cards they overlap, so that they can be clicked.
        left->raise();
        right->raise();
        y += height;
    }
    myLibraryHeaderButton->setGeometry(20, 10, 320, headerHeight);
    assignmentsHeaderLabel->setGeometry(26, 10, 320, headerHeight);
    assignmentsHeaderButton->setGeometry(20, 10, 360, headerHeight);
    // y is now the sum of the card and the strips in use, and becomes the height the page can
    // scroll through.
    innerView->resize(w, y);
    // The hover areas are set again once the boxes have their new geometry.
    library::addHoverTrackingArea(myLibraryView, this);
    library::addHoverTrackingArea(assignmentsView, this);
}

// Gives the strip its flow layout on the first call; a later call keeps the layout and just
// invalidates it. The layout is taken as a reference to the controller's field, so it is stored by
// the time updateScrollButtons looks it up there; without it that method returns early.
void BooksAndAssignmentsViewController::setUpStrip(
    library::CardCollectionView* strip, QPointer<toolkit::PagedItemsFlowLayout>& layout, bool myLibrary)
{
    if (!strip)
        return;
    if (layout) {
        layout->invalidateLayout();
    } else {
        layout = new toolkit::PagedItemsFlowLayout(this);
        // Tells the two layouts apart, since both have this controller as their delegate.
        layout->context = myLibrary;
        layout->delegate.set(static_cast<toolkit::PagedItemsFlowLayoutProtocol*>(this));
        layout->fadeAway = true;
        layout->sectionInset = myLibrary ? toolkit::flow::EdgeInsets { 11, 10, 11, 10 }
                                         : toolkit::flow::EdgeInsets { 0, 10, 0, 10 };
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 10;
        layout->scrollDirection = toolkit::flow::ScrollDirection::Horizontal;
        // The size callback belongs to the layout and could be asked after the strip is gone; it
        // then answers with the standard card size.
        const QPointer<library::CardCollectionView> cards(strip);
        layout->sizeForItem = [cards](const toolkit::IndexPath& path) {
            return cards ? cards->cardSource().sizeOf(path.item)
                         : toolkit::flow::Size { double(library::swimLaneCardWidth),
                               double(library::swimLaneCardHeight) };
        };
        strip->setCollectionViewLayout(layout);
        layout->invalidateLayout();
    }
    strip->reloadData();
    (myLibrary ? myLibraryScrollLeftButton : assignmentsScrollLeftButton)->setHidden(false);
    (myLibrary ? myLibraryScrollRightButton : assignmentsScrollRightButton)->setHidden(false);
    // Undoes the showing just above unless the pointer is in the strip and there is something to
    // scroll to.
    updateScrollButtons(myLibrary);
}

// --- what the screen follows ------------------------------------------------------

void BooksAndAssignmentsViewController::setUp(std::shared_ptr<library::LibraryViewModel_V2> library)
{
    // Loads the view, because apply returns without doing anything while it is missing.
    view();
    // Drops the subscription to an earlier library. This comes before the null check, so passing
    // null stops the following.
    booksBag_ = rx::DisposeBag();
    if (!library)
        return;
    const QPointer<BooksAndAssignmentsViewController> self(this);
    // An error in the list is turned into an empty list, so the subscriber sees that instead of a
    // failure. Delivery is moved to the main thread, where widgets may be touched.
    library->_books.asObservable()
        .catchErrorJustReturn(library::BookViewModelList {})
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<library::BookViewModelList>& list) {
            if (!self)
                return;
            // An absent list is stored as such and differs from an empty one: apply waits on the
            // first and shows no books for the second.
            self->books_ = list;
            self->apply(true);
        })
        .disposed(booksBag_);
    updateRotorItems();
}

// Keeps the list unfiltered, so it may arrive before the books; apply picks the matching ones
// again whenever either side changes.
void BooksAndAssignmentsViewController::setAssignments(const library::AssignmentList& list)
{
    view();
    allAssignments_ = list;
    apply(false);
}

// Rebuilds what the screen shows from books_ and allAssignments_. The order matters: the filtered
// assignments come first, then the data sources, then the strips that draw from them, and last the
// card and the assignments strip, which read the filtered results.
void BooksAndAssignmentsViewController::apply(bool booksChanged)
{
    if (!isViewLoaded() || !books_)
        return;
    // Without a configuration, or with assignments turned off in it, none are matched, so the
    // count is 0 and the strip hides.
    const bool enabled = appConfig && appConfig->assignmentsEnabled;
    assignments.clear();
    std::set<QString> identifiers;
    for (const auto& book : *books_)
        if (book)
            identifiers.insert(identifierOf(*book));
    // A set, so that books are counted and not assignments: three assignments spread over two
    // books give a count of 2.
    std::set<QString> withAssignments;
    if (enabled)
        for (const auto& assignment : allAssignments_)
            if (assignment && identifiers.count(assignment->bookIdentifier())) {
                assignments.push_back(assignment);
                withAssignments.insert(assignment->bookIdentifier());
            }
    booksWithAssignmentsCount = int(withAssignments.size());
    // The two sources have different types, so both are cast to their common base to share one
    // loop. They get their configuration, coordinator and assignments before update is called on
    // them.
    for (library::SwimLaneDataSource* source :
        { static_cast<library::SwimLaneDataSource*>(allBooksDataSource.get()),
            static_cast<library::SwimLaneDataSource*>(assignmentsDataSource.get()) }) {
        source->appConfig = appConfig;
        source->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
        source->assignments = assignments;
    }
    allBooksDataSource->update(assignments, books_, !booksChanged);
    assignmentsDataSource->update(assignments, books_);
    myLibraryCollectionView->reloadData();
    assignmentsCollectionView->reloadData();
    updateMyBooksHeader(int(allBooksDataSource->bookList.size()));
    // front() on an empty list is undefined, hence the check. The list's first book is the one the
    // card shows.
    if (!books_->empty())
        showRecentBook(books_->front());
    // Last, because it also lays the page out, with the strip shown or hidden according to the new
    // count.
    updateAssignmentsStrip();
}

// Shows the strip when booksWithAssignmentsCount is above 0 and hides it otherwise, then gives the
// page its new height.
void BooksAndAssignmentsViewController::updateAssignmentsStrip()
{
    if (!isViewLoaded())
        return;
    const int count = booksWithAssignmentsCount;
    if (count > 0) {
        assignmentsView->show();
        styleLabel(
            assignmentsHeaderLabel, localized(QStringLiteral("Assignments")), systemFont(24), hex("#1C1C1C"));
        // The system's own spelling of this tool tip.
        assignmentsHeaderLabel->setToolTip(
            localizedFormat(QStringLiteral("%d books with assigments"), QString::number(count)));
        Accessibility::setHelp(assignmentsHeaderLabel, assignmentsHeaderLabel->toolTip());
        Accessibility::setLabel(assignmentsView, localized(QStringLiteral("Assignments")));
        toolkit::TextAttributes header;
        header.font = systemFont(24);
        header.foregroundColor = color7A;
        assignmentsHeaderButton->textAttributes = header;
        assignmentsHeaderButton->setAttributedTitle(
            toolkit::AttributedString { localized(QStringLiteral("Assignments")), header });
        assignmentsHeaderButton->setText(localized(QStringLiteral("Assignments")));
        assignmentsHeaderButton->setImage(toolkit::rotatedImage(
            toolkit::tintedImage(
                platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color7A),
            180));
        assignmentsHeaderButton->setToolTip(localizedFormat(
            QStringLiteral("%d books with assignments, Collapsed, click to expand"), QString::number(count)));
        Accessibility::setHelp(assignmentsHeaderButton, assignmentsHeaderButton->toolTip());
        // Up to five books get the plain label, more get the clickable header: with 5 the label
        // shows, with 6 the button does. The next line takes the opposite of the label's state, so
        // the two never show together.
        assignmentsHeaderLabel->setHidden(count > 5);
        assignmentsHeaderButton->setHidden(!assignmentsHeaderLabel->isHidden());
    } else {
        assignmentsView->hide();
    }
    // layOut skips a hidden strip, so it has to run after the show or hide above. The arrows
    // follow it because they compare the content with the strip's laid-out width.
    layOut();
    updateAssignmentsScrollButtons();
}

// Called with 0 while the view loads and with the length of the source's book list on each apply.
void BooksAndAssignmentsViewController::updateMyBooksHeader(int bookCount)
{
    if (!myLibraryHeaderButton)
        return;
    toolkit::TextAttributes header;
    header.font = systemFont(24);
    header.foregroundColor = color7A;
    myLibraryHeaderButton->setAttributedTitle(
        toolkit::AttributedString { localized(QStringLiteral("My Books")), header });
    myLibraryHeaderButton->setText(localized(QStringLiteral("My Books")));
    // The strip is always open: its header says so.
    myLibraryHeaderButton->setToolTip(
        localizedFormat(QStringLiteral("%d books, Expanded, click to collapse"), QString::number(bookCount)));
    Accessibility::setHelp(myLibraryHeaderButton, myLibraryHeaderButton->toolTip());
    Accessibility::setLabel(myLibraryView, localized(QStringLiteral("My Books")));
    myLibraryHeaderButton->update();
}

// --- the recent book's card ----------------------------------------------------------

QString BooksAndAssignmentsViewController::recentTitle() const
{
    // The title of the book on the card, or a null string without a book, a record or metadata.
    const auto metadata = mostRecentlyReadBook && mostRecentlyReadBook->book
        ? mostRecentlyReadBook->book->metadata()
        : std::nullopt;
    return metadata ? metadata->getTitle() : QString();
}

// Works in two parts. When the card moves to another book, the old cover subscription and pictures
// are dropped and the new cover is followed. The texts, the assignment count and the download
// state are refreshed on each call, also for the same book, because its assignments may have
// changed.
void BooksAndAssignmentsViewController::showRecentBook(const std::shared_ptr<BookViewModel>& book)
{
    // Compares the shared pointers, so a new view model for the same title counts as another book.
    if (book != mostRecentlyReadBook) {
        mostRecentlyReadBook = book;
        bookCoverDisposeBag_ = rx::DisposeBag();
        lastState_.reset();
        if (!book)
            return;
        book->setActive(true);
        // Without this the overlay methods could draw the previous book's cover until the new one
        // arrives.
        bookCoverImage = QImage();
        bookCoverBlurImage = QImage();
        // The cover is requested just when the book holds no data yet; either way the result comes
        // through the subscription below.
        if (!book->_coverImageData.value())
            book->coverImageAction().execute();
        const QPointer<BooksAndAssignmentsViewController> self(this);
        book->_coverImageData.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const std::optional<QByteArray>& data) {
                if (self)
                    self->applyCoverImageData(data);
            })
            .disposed(bookCoverDisposeBag_);
    }
    if (!book)
        return;
    const auto metadata = book->book ? book->book->metadata() : std::nullopt;
    const QString title = metadata ? metadata->getTitle() : QString();
    const QString author = metadata ? metadata->getAuthor() : QString();
    Accessibility::setLabel(
        boxAroundRecentBook, localizedFormat(QStringLiteral("Last read book: %@"), title));
    styleLabel(recentBookTitle, title, systemFont(38, SystemFontWeight::Semibold), hex("#FFFFFF"));
    recentBookTitle->setToolTip(localizedFormat(QStringLiteral("Book Title: %@"), title));
    Accessibility::setHelp(recentBookTitle, recentBookTitle->toolTip());
    Accessibility::setLabel(
        recentBookCoverImage, localizedFormat(QStringLiteral("Book cover for %@"), title));
    setCoverToolTip(book->isOnDevice() ? QStringLiteral("Open book %@") : QStringLiteral("Download book %@"));
    styleLabel(recentBookAuthor, author, systemFont(22, SystemFontWeight::Light), hex("#FFFFFF"));
    recentBookAuthor->setToolTip(localizedFormat(QStringLiteral("Author: %@"), author));
    Accessibility::setHelp(recentBookAuthor, recentBookAuthor->toolTip());

    // The book's unarchived assignments.
    const QString identifier = metadata ? metadata->getBookIdentifier() : QString();
    // Counts in the filtered list, which apply must have rebuilt already. Three assignments for
    // this book with one archived give 2.
    recentUnarchivedAssignmentsCount = 0;
    if (metadata)
        for (const auto& assignment : assignments)
            if (assignment->bookIdentifier() == identifier && !assignment->isArchived())
                ++recentUnarchivedAssignmentsCount;
    const QString count = QString::number(recentUnarchivedAssignmentsCount);
    toolkit::setMouseOver(recentBookAssignmentsButton, count, Qt::AlignCenter, systemFont(16), hex("#FFFFFF"),
        hex("#684182"), hex("#FFFFFF"), hex("#5E3C75"), 20);
    recentBookAssignmentsButton->setFixedHeight(40);
    recentBookAssignmentsButton->setWantsLayer(true);
    recentBookAssignmentsButton->layer()->setBorderWidth(1);
    // While the download overlay is up the button stays hidden; hideDownloadOverlay uses the
    // stored count to decide about it afterwards.
    if (downloadButton->isHidden())
        recentBookAssignmentsButton->setHidden(recentUnarchivedAssignmentsCount == 0);
    Accessibility::setLabel(
        recentBookAssignmentsButton, localizedFormat(QStringLiteral("%d assignments"), count));

    styleMainButton(book->isOnDevice() ? localized(QStringLiteral("Continue Reading"))
                                       : localized(QStringLiteral("Download Book")));
    // Subscribes afresh even for the same book, so a book that has arrived on the device since
    // then is noticed.
    observeDownloadState(book);
    // The title may now wrap to a different height, which moves the author and the buttons.
    layOut();
}

// The format holds a %@ for the title. The title is taken from mostRecentlyReadBook, so the card's
// book must be set before this is called.
void BooksAndAssignmentsViewController::setCoverToolTip(const QString& format)
{
    const QString tip = localizedFormat(format, recentTitle());
    recentBookCoverImage->setToolTip(tip);
    Accessibility::setLabel(recentBookCoverImage, tip);
}

void BooksAndAssignmentsViewController::styleMainButton(const QString& title)
{
    toolkit::setMouseOver(continueReadingButton, title, Qt::AlignCenter, systemFont(16), color8C,
        hex("#FFFFFF"), color8C, hex("#FFFFFF"), 4);
    // The text also serves as a state: observeDownloadState and applyDownloadState compare it with
    // the localized title to tell whether restyling is needed. A title set elsewhere would have to
    // use the same strings.
    continueReadingButton->setText(title);
    continueReadingButton->setToolTip(title);
    Accessibility::setHelp(continueReadingButton, title);
    continueReadingButton->setEnabled(true);
    library::addTrackingArea(continueReadingButton, this);
    continueReadingButton->focusMeDelegate.set(static_cast<toolkit::FocusMeProtocol*>(this));
}

// Prepares the pictures of the card and shows the fitting one. A book on the device gets a check
// mark and no blurred version; another book gets a blurred copy for use under the download ring.
// Missing or undecodable data leads to the default cover.
void BooksAndAssignmentsViewController::applyCoverImageData(const std::optional<QByteArray>& data)
{
    if (!mostRecentlyReadBook)
        return;
    QImage image;
    // Failed decoding leaves the image null, which takes the same path as missing data.
    if (data)
        image.loadFromData(*data);
    if (!image.isNull()) {
        // Drawn in the screen's pixels, so that a scaled screen shows it sharp.
        const qreal dpr = recentBookCoverImage ? recentBookCoverImage->devicePixelRatioF() : 1.0;
        // At a pixel ratio of 2 the picture gets twice coverWidth in pixels. Setting the ratio on
        // the finished image afterwards makes it measure coverWidth again in layout units.
        image = image.scaled(qRound(coverWidth * dpr), qRound(coverHeight * dpr), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
        if (mostRecentlyReadBook->isOnDevice()) {
            QImage cover = toolkit::roundedCornerImage(image);
            QPainter painter(&cover);
            // Painted before the ratio is set on the image, so the positions are scaled by hand.
            // At a ratio of 2 the mark is 50 pixels square, starts 72 from the right edge and 22
            // from the top, which leaves 22 free on the right as well.
            painter.drawImage(QRectF(cover.width() - 36 * dpr, 11 * dpr, 25 * dpr, 25 * dpr),
                platform::AssetCatalog::image(QStringLiteral("checkmark_filled")));
            // The painter has to let go of the image before it is copied into the field.
            painter.end();
            bookCoverImage = cover;
            bookCoverBlurImage = QImage();
        } else {
            bookCoverImage = toolkit::roundedCornerImage(image);
            bookCoverBlurImage = toolkit::blurredImage(image);
            bookCoverBlurImage.setDevicePixelRatio(dpr);
        }
        bookCoverImage.setDevicePixelRatio(dpr);
    } else {
        // The configuration's own default cover goes first, then the built-in picture.
        bookCoverImage = appConfig && !appConfig->libraryDefaultBookCover.isNull()
            ? appConfig->libraryDefaultBookCover
            : platform::AssetCatalog::image(QStringLiteral("default_book_cover"));
        bookCoverBlurImage = QImage();
    }
    // A cover that arrives during a download must not replace the blurred look, so the overlay's
    // state decides which picture is set.
    const bool overlay = !downloadButton->isHidden();
    recentBookCoverImage->setImage(
        overlay && !bookCoverBlurImage.isNull() ? bookCoverBlurImage : bookCoverImage);
    recentBookCoverImage->setIconSize(recentBookCoverImage->size());
    recentBookCoverImage->update();
}

// Starts following the book's download and drops what was followed before. A book already on the
// device needs no subscription: the overlay is taken down and the button made to read as such.
// Otherwise the progress drives the ring and the state drives applyDownloadState.
void BooksAndAssignmentsViewController::observeDownloadState(const std::shared_ptr<BookViewModel>& book)
{
    downloadStateDisposeBag_ = rx::DisposeBag();
    lastState_.reset();
    if (!book)
        return;
    if (book->isOnDevice()) {
        hideDownloadOverlay();
        if (continueReadingButton->text() != localized(QStringLiteral("Continue Reading"))) {
            styleMainButton(localized(QStringLiteral("Continue Reading")));
            setCoverToolTip(QStringLiteral("Open book %@"));
        }
        return;
    }
    const QPointer<BooksAndAssignmentsViewController> self(this);
    book->_downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float progress) {
            if (self && self->downloadButton)
                self->setDownloadProgress(progress);
        })
        .disposed(downloadStateDisposeBag_);
    // The filter stands before distinctUntilChanged on purpose of order: active, undetermined,
    // active passes on a single active, where the reverse order would pass it twice and set up the
    // overlay again.
    book->_downloadState.asObservable()
        .filter([](DownloadState state) { return state != DownloadState::undetermined; })
        .distinctUntilChanged()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](DownloadState state) {
            if (self)
                self->applyDownloadState(state);
        })
        .disposed(downloadStateDisposeBag_);
}

void BooksAndAssignmentsViewController::setDownloadProgress(float fraction)
{
    // The ring gets the fraction as it came; the spoken label below is clamped and rounded, so
    // 0.456 reads as 46% and 1.2 as 100%.
    downloadButton->setProgress(fraction);
    // The ring that takes the focus while the book downloads reads as what
    // it shows: the share downloaded.
    const int percent = int(std::lround(std::clamp(fraction, 0.0F, 1.0F) * 100.0F));
    Accessibility::setLabel(downloadButton,
        localizedFormat(
            QStringLiteral("Download progress, %@"), QString::number(percent) + QLatin1Char('%')));
}

// Turns a download state into the look of the card: overlay up or down, the main button's title,
// the tool tip and the cover.
void BooksAndAssignmentsViewController::applyDownloadState(DownloadState state)
{
    lastState_ = state;
    switch (state) {
    case DownloadState::downloadPending:
        showDownloadOverlay();
        // Clears what the ring showed from an earlier download.
        setDownloadProgress(0);
        break;
    case DownloadState::downloadActive:
        showDownloadOverlay();
        // Starts from the last known progress, so coming back to a book in mid-download does not
        // show an empty ring.
        if (mostRecentlyReadBook)
            setDownloadProgress(mostRecentlyReadBook->lastDownloadProgress);
        break;
    case DownloadState::downloadError:
        // The main button keeps its title, so pressing it asks the coordinator again.
        hideDownloadOverlay();
        break;
    case DownloadState::bookOnDevice:
        hideDownloadOverlay();
        styleMainButton(localized(QStringLiteral("Continue Reading")));
        setCoverToolTip(QStringLiteral("Open book %@"));
        // The cover carries the device mark from now on.
        if (mostRecentlyReadBook)
            applyCoverImageData(mostRecentlyReadBook->_coverImageData.value());
        break;
    case DownloadState::bookInCloud:
        hideDownloadOverlay();
        // Restyles just when the title differs, which is the case, for instance, when the card
        // still says that reading can continue.
        if (continueReadingButton->text() != localized(QStringLiteral("Download Book"))) {
            styleMainButton(localized(QStringLiteral("Download Book")));
            setCoverToolTip(QStringLiteral("Download book %@"));
        }
        break;
    case DownloadState::undetermined:
        // observeDownloadState filters this state out, so the look is left alone here.
        break;
    }
}

// Moves the focus from a widget about to hide to another one, without moving the page. It must run
// before the first one hides, since afterwards the focus has already gone elsewhere.
void BooksAndAssignmentsViewController::handFocus(QWidget* leaving, QWidget* to)
{
    // A focused button that hides hands the focus to the next one of the
    // window, which the page would scroll to (a card further down): the
    // focus stays with the recent book's card instead, and the page where
    // it is.
    if (!leaving || !to || !scrollView)
        return;
    QWidget* focused = QApplication::focusWidget();
    // Acts just when the focus is on the leaving widget or inside it; a focus elsewhere in the
    // window is not taken away.
    if (!focused || (focused != leaving && !leaving->isAncestorOf(focused)))
        return;
    // A target that refuses the focus is replaced by the cover button.
    if (to->focusPolicy() == Qt::NoFocus)
        to = recentBookCoverImage;
    if (!to)
        return;
    // Taking the focus can scroll the page, as focusMe does for the cover and the main button, so
    // the position is saved and put back.
    const int y = scrollView->verticalScrollBar()->value();
    to->setFocus(Qt::OtherFocusReason);
    scrollView->verticalScrollBar()->setValue(y);
}

// Puts the ring over a shaded, blurred cover and hides the card's buttons. It may run again while
// the overlay is up, as when a pending download becomes active.
void BooksAndAssignmentsViewController::showDownloadOverlay()
{
    // The focus stays on the book while its buttons give way to the ring
    // (else it would pass along the window's chain as they hide).
    const QWidget* focused = QApplication::focusWidget();
    // Noted before a button hides, because hiding a focused widget moves the focus.
    const bool focusOnBook = focused && boxAroundRecentBook && boxAroundRecentBook->isAncestorOf(focused)
        && focused != downloadButton.data();
    downloadButton->setLineWidths(4, 4);
    // Shown before the focus is handed over, since a hidden widget cannot hold it.
    downloadButton->show();
    downloadButton->raise();
    handFocus(continueReadingButton, downloadButton);
    recentBookAssignmentsButton->hide();
    recentBookInfoButton->hide();
    shadedCover->show();
    recentBookSearchButton->hide();
    continueReadingButton->hide();
    // Without a blurred copy, as before the cover has arrived, the plain picture is used.
    recentBookCoverImage->setImage(bookCoverBlurImage.isNull() ? bookCoverImage : bookCoverBlurImage);
    // handFocus above covers the main button; this catches a focus that was on another part of the
    // card, such as the info or search button.
    if (focusOnBook && !downloadButton->hasFocus()) {
        const int y = scrollView ? scrollView->verticalScrollBar()->value() : 0;
        downloadButton->setFocus(Qt::OtherFocusReason);
        if (scrollView)
            scrollView->verticalScrollBar()->setValue(y);
    }
}

// Undoes showDownloadOverlay: the focus goes back to the main button and the card's buttons and
// sharp cover return.
void BooksAndAssignmentsViewController::hideDownloadOverlay()
{
    // With no overlay up there is nothing to undo, so callers need not check, and the focus is
    // left untouched.
    if (downloadButton->isHidden())
        return;
    // Back from the ring to the book's main button (Return or Space on it
    // opens the downloaded book), the page where it was.
    continueReadingButton->setHidden(!mostRecentlyReadBook);
    handFocus(downloadButton, continueReadingButton);
    downloadButton->hide();
    recentBookAssignmentsButton->setHidden(recentUnarchivedAssignmentsCount == 0);
    recentBookInfoButton->show();
    shadedCover->hide();
    recentBookSearchButton->setHidden(!mostRecentlyReadBook);
    continueReadingButton->setHidden(!mostRecentlyReadBook);
    recentBookCoverImage->setImage(bookCoverImage);
}

// The ring's click. With a download pending or active it asks whether to cancel; in other states
// it starts the download or opens the book, as the main button does.
void BooksAndAssignmentsViewController::downloadButtonAction()
{
    // A copy of the shared pointer, so the same book is meant throughout even if the card changes
    // while the question is open.
    auto book = mostRecentlyReadBook;
    if (!book)
        return;
    const DownloadState state = book->_downloadState.value();
    const bool running = state == DownloadState::downloadPending || state == DownloadState::downloadActive;
    auto coordinator = libraryCoordinatorDelegate.lock();
    if (!running) {
        observeDownloadState(book);
        if (coordinator)
            coordinator->downloadOrOpenBook(book, false);
        return;
    }
    if (coordinator && !coordinator->confirmCancelDownload(book))
        return;
    // The download may have ended while the question was open: only a copy
    // still on its way is cancelled and removed.
    const DownloadState now = book->_downloadState.value();
    if (now != DownloadState::downloadPending && now != DownloadState::downloadActive)
        return;
    book->cancelDownload();
    book->removeFromDevice();
    // Takes the overlay down at once instead of waiting for the next state to be delivered.
    hideDownloadOverlay();
}

void BooksAndAssignmentsViewController::onSingleClick(QWidget*, const toolkit::Context&)
{
    downloadButtonAction();
}

// --- pointer, focus and keyboard ------------------------------------------------------

void BooksAndAssignmentsViewController::animateCover(int width, int height)
{
    // The starting size is the cover's present one, so reversing in the middle of an animation
    // continues from there without a jump. Going from 100 to 120 wide, t = 0.5 gives 110.
    const QSize from = recentBookCoverImage->size();
    coverAnimator_.run(this, hoverSeconds, [this, from, width, height](double t) {
        const QSize size(int(from.width() + (width - from.width()) * t),
            int(from.height() + (height - from.height()) * t));
        recentBookCoverImage->resize(size);
        recentBookCoverImage->setIconSize(size);
        // Keeps the cover centred in its frame, and the shade and ring on it, at each step.
        layOut();
    });
}

// Records which strip the pointer is in, or enlarges the cover. Nothing reacts while the info
// panel shows.
void BooksAndAssignmentsViewController::onMouseEntered(QWidget* entered)
{
    auto coordinator = libraryCoordinatorDelegate.lock();
    if (coordinator && coordinator->isInfoPanelShowing())
        return;
    if (entered == myLibraryView) {
        myLibraryMouseInView = true;
        refreshScrollButtons(true);
    } else if (entered == assignmentsView) {
        assignmentsMouseInView = true;
        refreshScrollButtons(false);
    } else if (entered == recentBookCoverImage) {
        animateCover(hoverCoverWidth, hoverCoverHeight);
    }
}

// Unlike entering, this does not check for the info panel: a panel opened while the pointer was
// inside must not leave the arrows showing or the cover enlarged.
void BooksAndAssignmentsViewController::onMouseExited(QWidget* exited, bool)
{
    if (exited == myLibraryView) {
        myLibraryMouseInView = false;
        refreshScrollButtons(true);
    } else if (exited == assignmentsView) {
        assignmentsMouseInView = false;
        refreshScrollButtons(false);
    } else if (exited == recentBookCoverImage) {
        animateCover(coverWidth, coverHeight);
    }
}

// The card sits at the top of the page, so position 0 brings it fully into view. Losing the focus
// does nothing.
void BooksAndAssignmentsViewController::focusMe(QWidget* sender, const toolkit::Context&, bool focused)
{
    if (focused && (sender == recentBookCoverImage || sender == continueReadingButton))
        scrollView->verticalScrollBar()->setValue(0);
}

void BooksAndAssignmentsViewController::updateMyLibraryScrollButtons()
{
    updateScrollButtons(true);
}

void BooksAndAssignmentsViewController::updateAssignmentsScrollButtons()
{
    updateScrollButtons(false);
}

// Works out from the scroll position whether there is more content on either side, stores that per
// strip and refreshes the arrows. A strip without cards or layout is skipped.
void BooksAndAssignmentsViewController::updateScrollButtons(bool myLibrary)
{
    auto* cards = myLibrary ? myLibraryCollectionView.data() : assignmentsCollectionView.data();
    auto* layout = myLibrary ? myLibraryFlowLayout.data() : assignmentsFlowLayout.data();
    if (!cards || !layout)
        return;
    const auto visible = cards->visibleRect();
    const double contentWidth = layout->collectionViewContentSize().width;
    const bool back = visible.minX() > 0;
    // Half a pixel of tolerance absorbs rounding: with the visible part ending at 800, content of
    // 800.3 counts as fully shown, while 801 still offers the arrow.
    const bool forward = contentWidth > visible.maxX() + 0.5;
    const bool rtl = cards->isRightToLeft();
    // References to the strip's own flags, so the two assignments below write straight into the
    // fields. In a right-to-left strip, back belongs to the right arrow and forward to the left
    // one.
    bool& leftFlag = myLibrary ? myLibraryShouldScrollLeftBeVisible : assignmentsShouldScrollLeftBeVisible;
    bool& rightFlag = myLibrary ? myLibraryShouldScrollRightBeVisible : assignmentsShouldScrollRightBeVisible;
    (rtl ? rightFlag : leftFlag) = back;
    (rtl ? leftFlag : rightFlag) = forward;
    refreshScrollButtons(myLibrary);
}

// An arrow shows when the pointer is in its strip and there is content on that side. Called on
// pointer moves without recomputing the scroll flags, which updateScrollButtons keeps.
void BooksAndAssignmentsViewController::refreshScrollButtons(bool myLibrary)
{
    auto* left = myLibrary ? myLibraryScrollLeftButton.data() : assignmentsScrollLeftButton.data();
    auto* right = myLibrary ? myLibraryScrollRightButton.data() : assignmentsScrollRightButton.data();
    if (!left || !right)
        return;
    const bool inView = myLibrary ? myLibraryMouseInView : assignmentsMouseInView;
    left->setVisible(
        inView && (myLibrary ? myLibraryShouldScrollLeftBeVisible : assignmentsShouldScrollLeftBeVisible));
    right->setVisible(
        inView && (myLibrary ? myLibraryShouldScrollRightBeVisible : assignmentsShouldScrollRightBeVisible));
}

// Scrolls a strip by its visible width less the side insets, kept within the content. With 800
// visible, insets of 20 in total and content of 2000, going forward from 0 leads to 780 and then
// to 1200, the furthest position; going back leads to 420 and then 0.
void BooksAndAssignmentsViewController::page(bool myLibrary, bool forward)
{
    auto* cards = myLibrary ? myLibraryCollectionView.data() : assignmentsCollectionView.data();
    auto* layout = myLibrary ? myLibraryFlowLayout.data() : assignmentsFlowLayout.data();
    if (!cards || !layout)
        return;
    const auto visible = cards->visibleRect();
    const double insets = layout->sectionInset.left + layout->sectionInset.right;
    // Content narrower than the strip would give a negative limit, and std::clamp needs its upper
    // bound not below the lower one.
    const double furthest = std::max(0.0, layout->collectionViewContentSize().width - visible.width);
    double x = forward ? visible.minX() + visible.width - insets : visible.minX() - visible.width + insets;
    x = std::clamp(x, 0.0, furthest);
    const QPointer<BooksAndAssignmentsViewController> self(this);
    cards->animateScrollPoint(
        { x, visible.minY() }, toolkit::PagedItemsFlowLayout::pageAnimationDuration, [self, myLibrary] {
            // The arrows depend on the final position, so they are worked out again when the
            // animation has ended, besides the update right after it starts.
            if (self)
                self->updateScrollButtons(myLibrary);
        });
    updateScrollButtons(myLibrary);
}

// Brings a strip to the top of the page. The books strip starts below the card; a widget other
// than that strip is taken as the assignments one, which starts below both. The scroll bar limits
// the value to its own range.
void BooksAndAssignmentsViewController::scrollToCollectionView(QWidget* collectionView)
{
    const int h = collectionView == myLibraryCollectionView
        ? boxAroundRecentBook->height()
        : boxAroundRecentBook->height() + myLibraryView->height();
    scrollView->verticalScrollBar()->setValue(h);
}

// Gives the keyboard focus to a book, on the card or in the books strip, if it can be seen, and
// leaves the scroll positions as they were. A null or unlisted book is ignored.
void BooksAndAssignmentsViewController::focusBook(const std::shared_ptr<BookViewModel>& book)
{
    if (!book)
        return;
    if (mostRecentlyReadBook && book == mostRecentlyReadBook) {
        const QPointer<BooksAndAssignmentsViewController> self(this);
        // Put off to a later turn of the main loop, so the controller, the button and its
        // visibility are checked inside the callback and not before it.
        platform::mainAsync([self] {
            if (!self || !self->continueReadingButton || !self->inSight(self->continueReadingButton))
                return;
            // Another window of the program that has the keys (the
            // download-complete popup) keeps them.
            if (auto* window = self->continueReadingButton->window(); library::mayActivateWindow(window))
                window->activateWindow();
            // Focusing the main button makes focusMe scroll to the top, so the page's position is
            // saved and restored around it.
            const int screenY = self->scrollView->verticalScrollBar()->value();
            self->continueReadingButton->setFocus(Qt::OtherFocusReason);
            self->scrollView->verticalScrollBar()->setValue(screenY);
        });
        return;
    }
    const auto& list = allBooksDataSource->bookList;
    const auto found = std::find(list.begin(), list.end(), book);
    if (found == list.end())
        return;
    // The book's card takes the focus only where it already shows: a
    // download ending moves neither the screen nor its strip, so that the
    // next click lands where the user aims it.
    const int i = int(found - list.begin());
    // The strip's cards are numbered one behind the list: the book at index 3 is card 2. The
    // focusItem call below uses the same shift.
    auto* card = myLibraryCollectionView->cardAt(i - 1);
    if (!card || !inSight(card))
        return;
    const int screenY = scrollView->verticalScrollBar()->value();
    // The strip's offset is taken before the focus moves, since focusing a card may scroll the
    // strip sideways as well as the page. Both positions are restored at the end.
    const toolkit::flow::Point stripAt { myLibraryCollectionView->visibleRect().minX(),
        myLibraryCollectionView->visibleRect().minY() };
    card->focusCoverButton();
    myLibraryCollectionView->focusItem({ toolkit::IndexPath { 0, i - 1 } });
    myLibraryCollectionView->scrollPoint(stripAt);
    scrollView->verticalScrollBar()->setValue(screenY);
}

// True when at least part of the widget shows in the page's viewport and, for a card of the books
// strip, in the strip's viewport as well. The widget has to lie inside the page, because mapTo
// needs an ancestor to map to.
bool BooksAndAssignmentsViewController::inSight(QWidget* widget) const
{
    if (!widget || !widget->isVisible() || !scrollView)
        return false;
    const QRect inScreen(widget->mapTo(scrollView->viewport(), QPoint(0, 0)), widget->size());
    if (!scrollView->viewport()->rect().intersects(inScreen))
        return false;
    if (!myLibraryCollectionView || !myLibraryCollectionView->isAncestorOf(widget))
        return true;
    // A card scrolled sideways out of the strip is clipped by it, whatever its position in the
    // page says, so the strip's viewport is tested separately.
    QWidget* strip = myLibraryCollectionView->viewport();
    return strip->rect().intersects(QRect(widget->mapTo(strip, QPoint(0, 0)), widget->size()));
}

// Acts just when full keyboard access is on and the view is in a window. It brings that window to
// the front first, so that the button really receives the keys.
void BooksAndAssignmentsViewController::focusContinueReadingButton()
{
    if (!Accessibility::isFullKeyboardAccessEnabled() || !isViewLoaded() || !view()->window())
        return;
    view()->window()->activateWindow();
    continueReadingButton->setFocus(Qt::OtherFocusReason);
}

// Besides what the base class hides, the scroll area loses its role or gets it back. Before the
// view is loaded there is no scroll area, and just the base class is told.
void BooksAndAssignmentsViewController::setHideFromAccessibility(bool hide)
{
    toolkit::AccessibilityHiddenViewController::setHideFromAccessibility(hide);
    if (scrollView)
        Accessibility::setRole(
            scrollView, hide ? platform::AccessibilityRole::None : platform::AccessibilityRole::ScrollArea);
}

} // namespace assignments
