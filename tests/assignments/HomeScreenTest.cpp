// The library's home screen: the recent book's card, the two strips, their
// headers, counts, scroll buttons and focus.

#include "AssignmentScreenTestSupport.h"

#include "assignments/BooksAndAssignmentsViewController.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

using assignments::BooksAndAssignmentsViewController;
using library::DownloadState;
using namespace viewstest;

namespace {

using assignmentstest::assignmentFor;

// Shows the home screen by itself, without the library view around it, and hands it books and
// records directly. Clicks that leave the screen end up in the coordinator's record, which the
// tests read through calls().
class HomeScreenTest : public assignmentstest::AssignmentScreenTest {
protected:
    void SetUp() override
    {
        AssignmentScreenTest::SetUp();
        home = new BooksAndAssignmentsViewController;
        home->appConfig = config;
        home->libraryCoordinatorDelegate = coordinator;
        present(home, 1200, 1300);
        activate(home);
        home->setUp(lib.model);
        turn();
    }
    // Brings the library up to n books in total; n is not the number to add. After one book added
    // by hand, books(3) adds just b1 and b2. The second number is compared with the index, so
    // books(10, 10) puts ten new books on the device, while books(3) puts none there. When n books
    // are already there, the list is merely published again.
    void books(int n, int onDevice = 0)
    {
        // Books added before keep their place.
        for (int i = int(lib.books.size()); i < n; ++i)
            lib.add(QStringLiteral("b%1").arg(i), QStringLiteral("Book %1").arg(i), i < onDevice);
        lib.publish();
        turn();
    }
    // The new records take the place of the earlier ones, so each call describes the whole state
    // wanted.
    void assign(const std::vector<KRAssignmentRecord>& records)
    {
        home->setAssignments(assignmentstest::assignmentList(records));
        turn();
    }
    // Returns the recorded calls and empties the record, so each check sees what happened since
    // the one before.
    QStringList calls() { return coordinator->take(); }

    BooksAndAssignmentsViewController* home = nullptr;
};

} // namespace

TEST_F(HomeScreenTest, TheAssignmentsStripFollowsTheBooksWithAssignments)
{
    books(8);
    struct Case {
        int withAssignments;
        bool shown;
        bool label;
    };
    // Five books is the last count with a plain label, six the first with a clickable button. The
    // label and the button are never both shown.
    const Case cases[] = { { 0, false, false }, { 1, true, true }, { 5, true, true }, { 6, true, false } };
    for (const Case& c : cases) {
        std::vector<KRAssignmentRecord> records;
        for (int i = 0; i < c.withAssignments; ++i)
            records.push_back(assignmentFor(QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)));
        // Another of the first book's, and one of a book outside the library.
        records.push_back(assignmentFor(QStringLiteral("x"), QStringLiteral("b0")));
        records.push_back(assignmentFor(QStringLiteral("y"), QStringLiteral("elsewhere")));
        // The two extra records must go as well in this case: the one on b0 would otherwise raise
        // the count to 1. In the other cases they change nothing, since b0 is already counted and
        // the other book is not in the library.
        if (c.withAssignments == 0)
            records.clear();
        assign(records);
        EXPECT_EQ(home->booksWithAssignmentsCount, c.withAssignments);
        EXPECT_EQ(home->assignmentsView->isVisible(), c.shown) << c.withAssignments;
        if (!c.shown)
            continue;
        EXPECT_EQ(home->assignmentsHeaderLabel->isVisible(), c.label);
        EXPECT_EQ(home->assignmentsHeaderButton->isVisible(), !c.label);
        EXPECT_EQ(home->assignmentsHeaderLabel->toolTip(),
            QStringLiteral("%1 books with assigments").arg(c.withAssignments));
        EXPECT_EQ(home->assignmentsHeaderButton->toolTip(),
            QStringLiteral("%1 books with assignments, Collapsed, click to expand").arg(c.withAssignments));
        EXPECT_EQ(home->assignmentsHeaderButton->text(), "Assignments");
    }
    // My Books shows its books: a screen reader hears it open.
    EXPECT_EQ(home->myLibraryHeaderButton->toolTip(), "8 books, Expanded, click to collapse");

    // Switched off in the brand: nothing counts.
    config->assignmentsEnabled = false;
    // The screen shares the config object, so the switch is seen when the next records come in. b1
    // is in the library and would have counted before.
    assign({ assignmentFor("a", "b1") });
    EXPECT_EQ(home->booksWithAssignmentsCount, 0);
    EXPECT_FALSE(home->assignmentsView->isVisible());
}

TEST_F(HomeScreenTest, HeadersOpenTheDrillDowns)
{
    int myBooks = 0;
    int assignmentsShown = 0;
    home->onMyBooks = [&] { ++myBooks; };
    home->onAssignments = [&] { ++assignmentsShown; };
    books(8);
    std::vector<KRAssignmentRecord> records;
    // Six books are needed here, as with five the header would be a label and the second click
    // would have no button to land on.
    for (int i = 0; i < 6; ++i)
        records.push_back(assignmentFor(QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)));
    assign(records);
    QTest::mouseClick(home->myLibraryHeaderButton, Qt::LeftButton);
    QTest::mouseClick(home->assignmentsHeaderButton, Qt::LeftButton);
    // One click, one call, and each header reaches its own callback and not the other's.
    EXPECT_EQ(myBooks, 1);
    EXPECT_EQ(assignmentsShown, 1);
    testsupport::saveScreenshot(home->view(), "home-assignments-header");
}

TEST_F(HomeScreenTest, TheCardShowsTheFirstBookAndItsUnarchivedAssignments)
{
    // The first book is added before books(3), which then fills up with b1 and b2 and publishes.
    // Its cover is set before that too, so the screen has it when the list arrives.
    auto first = lib.add("b0", "Foundations of Cell Biology");
    first->cover = coverImage(Qt::darkGreen);
    books(3);
    // Of the four records, a3 is archived and a4 belongs to another book, which leaves the 2
    // checked on the badge.
    assign({ assignmentFor("a1", "b0"), assignmentFor("a2", "b0"), assignmentFor("a3", "b0", true),
        assignmentFor("a4", "b1") });
    EXPECT_EQ(home->mostRecentlyReadBook, lib.model_("b0"));
    EXPECT_EQ(home->recentBookTitle->text(), "Foundations of Cell Biology");
    EXPECT_EQ(home->recentBookTitle->toolTip(), "Book Title: Foundations of Cell Biology");
    EXPECT_EQ(home->continueReadingButton->text(), "Download Book");
    EXPECT_EQ(home->recentBookCoverImage->toolTip(), "Download book Foundations of Cell Biology");
    EXPECT_EQ(home->recentBookAssignmentsButton->text(), "2");
    // The blurred cover comes some time after the book, so the test waits for it, at most 2000,
    // and goes on as soon as it is there.
    time.pump([&] { return !home->bookCoverBlurImage.isNull(); }, 2000);
    EXPECT_TRUE(home->recentBookAssignmentsButton->isVisible());
    EXPECT_FALSE(home->bookCoverBlurImage.isNull()) << "a cloud book's cover has a blurred twin";
    {
        // The count is drawn in white on the badge's purple circle.
        const QImage drawn = home->recentBookAssignmentsButton->grab().toImage();
        testsupport::saveScreenshot(home->recentBookAssignmentsButton, "home-assignments-badge");
        // The point lies in the middle column a sixth of the way down, inside the circle but above
        // the digit. In a picture 30 high that is row 5.
        const QColor circle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 6);
        EXPECT_EQ(circle.name(), QColor("#684182").name()) << "the circle is the badge's purple";
        // Counts bright pixels in the middle half of the badge. The purple #684182 has a lightness
        // of (130 + 65) / 2, about 97, so it stays well under the limit of 200 and only the digit
        // can pass it.
        int white = 0;
        for (int y = drawn.height() / 4; y < drawn.height() * 3 / 4; ++y)
            for (int x = drawn.width() / 4; x < drawn.width() * 3 / 4; ++x)
                if (drawn.pixelColor(x, y).lightness() > 200)
                    ++white;
        EXPECT_GT(white, 10) << "no white digit on the circle";
    }

    QTest::mouseClick(home->recentBookAssignmentsButton, Qt::LeftButton);
    QTest::mouseClick(home->recentBookSearchButton, Qt::LeftButton);
    QTest::mouseClick(home->recentBookInfoButton, Qt::LeftButton);
    // The three buttons open the same info panel and differ only in the part they ask for:
    // Assignments for the count, no part for the search and Details for the info button.
    EXPECT_EQ(calls(), QStringList({ "info:b0:Assignments:0:", "info:b0::0:", "info:b0:Details:0:" }));

    // None unarchived: no count.
    assign({ assignmentFor("a3", "b0", true) });
    EXPECT_FALSE(home->recentBookAssignmentsButton->isVisible());
    testsupport::saveScreenshot(home->view(), "home");
}

TEST_F(HomeScreenTest, TheCardFollowsTheDownload)
{
    // With this set, a click that asks for a download also starts one on the book, so the card can
    // be followed through its whole course.
    coordinator->startsDownloads = true;
    auto first = lib.add("b0", "Cells");
    first->cover = coverImage(Qt::darkGreen);
    books(2);
    QTest::mouseClick(home->continueReadingButton, Qt::LeftButton);
    turn();
    EXPECT_EQ(calls(), QStringList({ "downloadOrOpen:b0:0" }));
    // While the book downloads, the ring and the shade replace the reading and info buttons; the
    // two sets of controls must not show together.
    EXPECT_TRUE(home->downloadButton->isVisible()) << "the download look";
    EXPECT_TRUE(home->shadedCover->isVisible());
    EXPECT_FALSE(home->continueReadingButton->isVisible());
    EXPECT_FALSE(home->recentBookInfoButton->isVisible());
    first->progress(0.5f);
    turn();
    testsupport::saveScreenshot(home->view(), "home-downloading");
    {
        // The ring, which has the focus while the book downloads, tells a
        // screen reader what it shows.
        QAccessibleInterface* ring = QAccessible::queryAccessibleInterface(home->downloadButton);
        ASSERT_NE(ring, nullptr);
        // The name is built from the reported progress: 0.5 is read out as 50%.
        EXPECT_EQ(ring->text(QAccessible::Name), "Download progress, 50%");
    }

    // A refused cancel keeps the download.
    coordinator->confirmAnswer = false;
    QTest::mouseClick(home->downloadButton, Qt::LeftButton);
    turn();
    EXPECT_EQ(calls(), QStringList({ "confirmCancel:b0" }));
    // The question was asked, but the running download was not disposed of, so the ring stays
    // where it was.
    EXPECT_EQ(first->disposals, 0);
    EXPECT_TRUE(home->downloadButton->isVisible());

    // The download ends although a cancel was tried before. The card then drops its ring, and both
    // the button and the cover's tooltip change from downloading to opening.
    first->finish();
    turn();
    EXPECT_FALSE(home->downloadButton->isVisible());
    EXPECT_EQ(home->continueReadingButton->text(), "Continue Reading");
    EXPECT_EQ(home->recentBookCoverImage->toolTip(), "Open book Cells");
    EXPECT_TRUE(home->bookCoverBlurImage.isNull()) << "the cover on the device has the device mark";
}

TEST_F(HomeScreenTest, ACancelRemovesOnlyADownloadStillRunning)
{
    // The first round confirms the cancel while the download is running. In the second, the
    // download ends while the question is still open, so the yes comes too late and must not
    // delete the finished copy.
    for (bool endsDuringQuestion : { false, true }) {
        coordinator->startsDownloads = true;
        coordinator->confirmAnswer = true;
        auto book = std::make_shared<librarytest::ScriptedBook>(
            QStringLiteral("c%1").arg(int(endsDuringQuestion)), "Cancelled");
        // Each round replaces the whole library with one new book under its own id, c0 or c1, so
        // the recent book is always the one under test and nothing carries over.
        lib.books = { book };
        lib.publish();
        turn();
        QTest::mouseClick(home->continueReadingButton, Qt::LeftButton);
        turn();
        // The hook runs while the question is being asked, which places the end of the download
        // between the click on the ring and the answer.
        coordinator->duringQuestion = [&] {
            if (endsDuringQuestion) {
                book->finish();
                turn();
            }
        };
        QTest::mouseClick(home->downloadButton, Qt::LeftButton);
        turn();
        // The hook refers to this round's book and flag, so it must be removed before they go out
        // of scope.
        coordinator->duringQuestion = nullptr;
        EXPECT_EQ(book->onDevice, endsDuringQuestion) << "a finished copy stays";
        EXPECT_EQ(book->deletions, endsDuringQuestion ? 0 : 1);
        EXPECT_FALSE(home->downloadButton->isVisible());
        // The result is dropped on purpose: this only empties the record before the next round.
        calls();
    }
}

TEST_F(HomeScreenTest, AFailedDownloadReturnsToTheNormalLook)
{
    coordinator->startsDownloads = true;
    lib.add("b0", "Cells");
    books(1);
    // A click on the cover starts the download just as the button does, so this covers the second
    // way in.
    QTest::mouseClick(home->recentBookCoverImage, Qt::LeftButton);
    turn();
    ASSERT_TRUE(home->downloadButton->isVisible());
    lib.books[0]->fail(1011, "unreadable");
    turn();
    EXPECT_FALSE(home->downloadButton->isVisible());
    // The button offers the download again and is visible, so a failure leaves the user able to
    // retry.
    EXPECT_EQ(home->continueReadingButton->text(), "Download Book");
    EXPECT_TRUE(home->continueReadingButton->isVisible());
}

TEST_F(HomeScreenTest, TheCoverGrowsUnderThePointerAndShrinksBack)
{
    books(2);
    EXPECT_EQ(home->coverSize(), QSize(300, 330));
    QTest::mouseMove(home->recentBookCoverImage, QPoint(20, 20));
    // The growth is animated, so the size is read after 0.4. The cover gains 20 in each direction,
    // from 300 by 330 to 320 by 350.
    turn(0.4);
    EXPECT_EQ(home->coverSize(), QSize(320, 350));
    testsupport::saveScreenshot(home->view(), "home-cover-hover");
    // The offscreen platform sends no leave between widgets of a scroll area.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(home->recentBookCoverView, &leave);
    turn(0.4);
    EXPECT_EQ(home->coverSize(), QSize(300, 330));

    // Not while the info panel shows; shrinking still happens.
    coordinator->panelShowing.accept(true);
    // The leave above was also sent by hand, so the pointer may still count as being inside and a
    // move need not bring an enter event. Sending one makes sure that the open panel is what keeps
    // the cover small.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(home->recentBookCoverView, &enter);
    turn(0.4);
    EXPECT_EQ(home->coverSize(), QSize(300, 330));
}

TEST_F(HomeScreenTest, ScrollButtonsShowUnderThePointerTowardsMoreCards)
{
    books(3);
    QTest::mouseMove(home->myLibraryView, QPoint(300, 200));
    turn();
    EXPECT_FALSE(home->myLibraryScrollLeftButton->isVisible()) << "the cards all fit";
    EXPECT_FALSE(home->myLibraryScrollRightButton->isVisible());

    // books() counts from what is already there, so the list is emptied first and filled again
    // from b0 to b11.
    lib.books.clear();
    books(12);
    // Ten pixels away from the earlier place, so that this is a real move, although the pointer
    // never left the strip.
    QTest::mouseMove(home->myLibraryView, QPoint(310, 200));
    turn();
    home->updateMyLibraryScrollButtons();
    EXPECT_TRUE(home->myLibraryMouseInView);
    EXPECT_FALSE(home->myLibraryScrollLeftButton->isVisible());
    ASSERT_TRUE(home->myLibraryScrollRightButton->isVisible());
    QTest::mouseClick(home->myLibraryScrollRightButton, Qt::LeftButton);
    // The strip glides to its new place, so the position and the buttons are checked once the
    // movement has had time to end.
    turn(1.1);
    EXPECT_GT(home->myLibraryCollectionView->visibleRect().minX(), 0);
    EXPECT_TRUE(home->myLibraryScrollLeftButton->isVisible());
    // Pages to the end with a limit of five clicks. If the end is never reached, the check below
    // fails instead of the test running on for ever.
    for (int i = 0; i < 5; ++i) {
        if (!home->myLibraryScrollRightButton->isVisible())
            break;
        QTest::mouseClick(home->myLibraryScrollRightButton, Qt::LeftButton);
        turn(1.1);
    }
    EXPECT_FALSE(home->myLibraryScrollRightButton->isVisible()) << "at the end only the back button";
    EXPECT_TRUE(home->myLibraryScrollLeftButton->isVisible());
    QTest::mouseClick(home->myLibraryScrollLeftButton, Qt::LeftButton);
    turn(1.1);
    // One page back from the end there are cards to the right again, so that button must return.
    EXPECT_TRUE(home->myLibraryScrollRightButton->isVisible());

    // The pointer leaves: nothing shows.
    QTest::mouseMove(home->recentBookTitle, QPoint(5, 5));
    turn();
    EXPECT_FALSE(home->myLibraryScrollLeftButton->isVisible());
    EXPECT_FALSE(home->myLibraryScrollRightButton->isVisible());
}

// A download ending focuses its book (the library view's focusBook). The
// screen and its strip stay where they are, so that a click aimed before
// lands where it was aimed; a book out of sight leaves the focus alone.
TEST_F(HomeScreenTest, AFocusedBookMovesNeitherTheScreenNorItsStrip)
{
    // The low window makes the content taller than the screen. Without that there would be nothing
    // to scroll and no card could be out of sight.
    window.resize(1200, 400);
    books(10, 10);
    const auto& list = home->allBooksDataSource->bookList;
    ASSERT_GE(list.size(), 9u);
    QScrollBar* screen = home->scrollView->verticalScrollBar();
    ASSERT_GT(screen->maximum(), 0);
    struct Case {
        const char* name;
        int book; // 0: the recent book, else its place in the strip + 1
        bool screenAtBottom;
        double stripX;
        bool focused;
    };
    // Four card steps to the right bring card 5, which is book 6, into sight and push card 1,
    // which is book 2, out on the left. The bottom position shows the strip and hides the recent
    // book; the top position does the reverse.
    const Case cases[] = {
        { "card in sight", 2, true, 0, true },
        { "card in sight, strip paged", 6, true, 4 * (library::swimLaneCardWidth + 10), true },
        { "card left of the strip's sight", 2, true, 4 * (library::swimLaneCardWidth + 10), false },
        { "card below the screen's sight", 2, false, 0, false },
        { "recent book in sight", 0, false, 0, true },
        { "recent book above the screen's sight", 0, true, 0, false },
    };
    for (const Case& c : cases) {
        // Every case starts with the focus on this button, so a focus that was rightly left alone
        // can be told from one that moved. The scroll positions are set afterwards, so that
        // focusing cannot disturb them.
        home->myLibraryHeaderButton->setFocus();
        turn();
        screen->setValue(c.screenAtBottom ? screen->maximum() : 0);
        home->myLibraryCollectionView->scrollPoint({ c.stripX, 0 });
        home->myLibraryCollectionView->layoutItems();
        turn();
        // Both positions are read back instead of being taken from the table, since the scroll
        // range may have limited what was asked for.
        const int screenY = screen->value();
        const double stripX = home->myLibraryCollectionView->visibleRect().minX();
        // The list runs one ahead of the strip: list[2] is the book on card 1. The target below
        // therefore subtracts one.
        home->focusBook(c.book == 0 ? lib.model_("b0") : list[std::size_t(c.book)]);
        turn();
        EXPECT_EQ(screen->value(), screenY) << c.name;
        EXPECT_EQ(home->myLibraryCollectionView->visibleRect().minX(), stripX) << c.name;
        QWidget* focus = home->view()->window()->focusWidget();
        QWidget* target = c.book == 0 ? static_cast<QWidget*>(home->continueReadingButton.data())
                                      : home->myLibraryCollectionView->cardAt(c.book - 1);
        // A card scrolled out of sight may have no view, so a null target counts as not focused.
        // The focus may sit on the card or on a control inside it.
        const bool focused = target && (focus == target || target->isAncestorOf(focus));
        EXPECT_EQ(focused, c.focused) << c.name;
        if (!c.focused) {
            EXPECT_EQ(focus, home->myLibraryHeaderButton.data()) << c.name;
        }
    }
}

// The book list arrives again (a download ended) while a card of the strip
// holds the focus: the strip reuses its views, and the screen stays where
// it was instead of scrolling to wherever the focus would have gone next.
TEST_F(HomeScreenTest, AReloadWhileACardHoldsTheFocusKeepsTheScreenWhereItIs)
{
    // The window is low enough for the screen to scroll, which the assertion on the range
    // confirms; otherwise an unwanted jump could not show.
    window.resize(1200, 560);
    books(6, 6);
    assign({ assignmentFor("a1", "b1"), assignmentFor("a2", "b2") });
    QScrollBar* screen = home->scrollView->verticalScrollBar();
    ASSERT_GT(screen->maximum(), 0);
    screen->setValue(0);
    auto* card = home->myLibraryCollectionView->cardAt(1);
    ASSERT_TRUE(card);
    // The focus goes to a button inside the card, because the card's view is what the strip reuses
    // on a reload and that is when the focus could wander off.
    card->card()->infoButton()->setFocus();
    ASSERT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    const int before = screen->value();
    // The same books are published again, so the reload itself is the sole change.
    lib.publish();
    turn();
    EXPECT_EQ(screen->value(), before);
}

// After several downloads, one ring and one "Open book" veil show: on the
// card that has the keyboard focus, and on none once the focus is elsewhere.
TEST_F(HomeScreenTest, OnlyTheCardThatHasTheFocusShowsItsRing)
{
    books(10, 10);
    const auto& list = home->allBooksDataSource->bookList;
    ASSERT_GE(list.size(), 5u);
    // Lists the cards among the first four that show either sign, a ring or a veil. Two marked
    // cards would read "0,2", so a comparison with a single number also proves that no other of
    // them is marked.
    const auto ringed = [&] {
        QStringList cards;
        for (int i = 0; i < 4; ++i)
            if (auto* card = home->myLibraryCollectionView->cardAt(i);
                card && (card->card()->focusRing() || card->card()->shadedCoverButton()->isVisible()))
                cards << QString::number(i);
        return cards.join(',');
    };
    // Moves forwards and then back, so a ring left behind on either side of the new card would be
    // seen. As the list runs one ahead of the strip, book 1 is expected on card 0.
    for (int book : { 1, 3, 2 }) {
        home->focusBook(list[std::size_t(book)]);
        turn();
        EXPECT_EQ(ringed(), QString::number(book - 1)) << book;
    }
    testsupport::saveScreenshot(home->view()->window(), QStringLiteral("home-one-focus-ring"));
    home->myLibraryHeaderButton->setFocus();
    turn();
    EXPECT_EQ(ringed(), QString());
}

TEST_F(HomeScreenTest, ContinueReadingTakesTheFocusOnlyWithFullKeyboardAccess)
{
    books(2, 2);
    for (bool access : { false, true }) {
        // The focus is put elsewhere before each round. Otherwise a focus kept from earlier could
        // pass for one just taken.
        home->myLibraryHeaderButton->setFocus();
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(access);
        home->focusContinueReadingButton();
        EXPECT_EQ(home->view()->window()->focusWidget() == home->continueReadingButton.data(), access);
    }
}

// Downloads started from the strip's cards and ended one after the other:
// each ending focuses its book's cover, and no other button of any card keeps
// a ring from the walk of the keys.
TEST_F(HomeScreenTest, AfterSeveralDownloadsNoButtonKeepsARingWithoutTheFocus)
{
    coordinator->startsDownloads = true;
    books(6);
    // Looks at the buttons inside the cards, not at the card as a whole. A border wider than 0 on
    // a button without the focus is named by book and button, so a failure tells which one kept
    // its ring. Six books leave five cards in the strip, as the recent one has its own place.
    const auto ringedButtons = [&] {
        QStringList rings;
        for (int i = 0; i < 5; ++i) {
            auto* card = home->myLibraryCollectionView->cardAt(i);
            if (!card)
                continue;
            for (auto* button : card->card()->findChildren<toolkit::BasicButton*>()) {
                auto* ring = button->externalBorder();
                if (ring && ring->presentationValue(QStringLiteral("borderWidth")).toDouble() > 0
                    && !button->hasFocus())
                    rings << card->card()->bookIdentifier().value_or(QString()) + ":" + button->objectName();
            }
        }
        return rings.join(' ');
    };
    int step = 0;
    for (int at : { 0, 3, 1 }) {
        ++step;
        auto* card = home->myLibraryCollectionView->cardAt(at);
        ASSERT_TRUE(card);
        // The book is remembered by its id, since the strip may reuse its views when the list is
        // published again. After that the card pointer may stand for another book.
        const QString id = card->card()->bookIdentifier().value_or(QString());
        auto book = std::find_if(lib.books.begin(), lib.books.end(), [&](auto& b) { return b->id == id; });
        ASSERT_NE(book, lib.books.end());
        QWidget* cover = card->card()->coverImageView();
        QTest::mouseMove(cover);
        turn();
        QTest::mouseClick(cover, Qt::LeftButton);
        turn(0.5);
        // Stops here if the click did not start exactly one download, and prints the recorded
        // calls to show what happened instead.
        ASSERT_EQ((*book)->downloads, 1) << coordinator->take().join(' ').toStdString();
        // Takes the pointer off the card, so that hovering has no part in what is found later.
        QTest::mouseMove(home->myLibraryHeaderButton);
        turn();
        // The download-complete popup is the active window while the download
        // ends and its book takes the focus.
        QWidget popup;
        popup.resize(200, 100);
        popup.show();
        popup.activateWindow();
        QApplication::setActiveWindow(&popup);
        (*book)->finish();
        turn();
        lib.publish();
        turn();
        // The book gets the focus while the popup is still the active window. The popup is closed
        // and the screen activated only afterwards, so the rings are checked once the focus has
        // come back with the window.
        home->focusBook(lib.model_(id));
        turn(1);
        popup.close();
        activate(home);
        turn(1);
        EXPECT_EQ(ringedButtons(), QString()) << step;
    }
}
