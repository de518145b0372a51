// The book information panel and the library-wide search results in the
// real Library tab over the embedded book service: details, citations,
// copying, the footer, the panel's own search, and the results screen with
// its content rows, all driven by clicks and keys.

#include "InfoPanelTestSupport.h"

#include "../views/ViewsTestSupport.h"
#include "EpubGenerator.h"
#include "assignments/AssignmentRows.h"
#include "library/info/ContentMatchCardViewItem.h"
#include "library/info/ContentMatchItemView.h"
#include "library/info/InfoPanelExpandableItem.h"
#include "library/info/InfoPanelItems.h"
#include "library/info/LibraryContentMatchItem.h"
#include "library/info/LibrarySearchResultsViewController.h"
#include "library/info/ViewPanelViewController.h"
#include "library/views/BookCardViewItem.h"
#include "platform/Pasteboard.h"
#include "platform/accessibility/Accessibility.h"
#include "support/TestEnvironment.h"
#include "toolkit/views/Layer.h"

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QAccessible>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace librarytest;
using library::ViewPanelViewController;

namespace {

// Builds a book whose text fixes the counts the tests rely on. Each chapter holds "water" once, in
// its first paragraph, and "sand" once, in its second, so a search for either word in a
// three-chapter book gives three hits under three headings, six rows in all. A change to these
// sentences changes those numbers.
epubgen::BookSpec waterBook(const QString& isbn, const QString& title, int chapters)
{
    epubgen::BookSpec spec;
    spec.title = title;
    spec.authors = { QStringLiteral("Rhea Brook") };
    spec.isbn = isbn;
    spec.publisher = QStringLiteral("Northgate Academic");
    spec.date = QStringLiteral("2022-08-15");
    // Counts from 1 so that the ids and titles read "ch1" and "Chapter 1", and the number also
    // appears in the chapter's first paragraph.
    for (int i = 1; i <= chapters; ++i) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("ch%1").arg(i);
        chapter.title = QStringLiteral("Chapter %1").arg(i);
        chapter.paragraphs = { QStringLiteral("Rain falls and water runs to the sea in chapter %1.").arg(i),
            QStringLiteral("Stones and sand lie still.") };
        spec.chapters.push_back(chapter);
    }
    return spec;
}

// Signs in to a library of two books and offers the steps the tests share: download a book, find
// its card, open its panel and pick items by type. Book a has three chapters and a publisher and
// date in the catalogue; book b has one chapter and neither of those facts. Neither is on the
// device until a test calls download().
class InfoPanelTest : public infotest::SignedInLibraryTest {
protected:
    InfoPanelTest()
        : SignedInLibraryTest({
            // The catalogue's facts of the two books.
            { QJsonObject { { "id", servicetest::kBookA }, { "file", "book-a.epub" }, { "version", "1.10" },
                  { "title", "Foundations of Cell Biology" }, { "author", "Rhea Brook" },
                  { "publisher", "Northgate Academic" }, { "publicationDate", "2022-08-15" } },
                waterBook(servicetest::kBookA, QStringLiteral("Foundations of Cell Biology"), 3) },
            { QJsonObject { { "id", servicetest::kBookB }, { "file", "book-b.epub" }, { "version", "2" },
                  { "title", "Introduction to Earth Systems" }, { "author", "Ivo Stone" } },
                waterBook(servicetest::kBookB, QStringLiteral("Introduction to Earth Systems"), 1) },
        })
    {
        // The base class has set up the library by the time this body runs, so the view models can
        // be looked up here and shared by every helper.
        a = h.model(servicetest::kBookA);
        b = h.model(servicetest::kBookB);
    }

    // Drives a real download and waits until the book reports that it is on the device. A failed
    // wait returns from this helper alone, because a googletest ASSERT leaves just the function it
    // stands in; the calling test runs on with the failure recorded.
    void download(const std::shared_ptr<library::BookViewModel>& book)
    {
        book->download(true);
        ASSERT_TRUE(time.pump([&] { return book->isOnDevice(); }));
        time.advance(0.1);
        if (auto* popup = h.coordinator->downloadCompletedVC()->currentPopup())
            (void)popup;
    }

    // Compares view models by identity, not by title. A null result is an ordinary outcome: the
    // library's first book may show as the home screen's recent book instead of as a card, and
    // openDetails() then looks there.
    library::BookCardViewItem* cardOf(const std::shared_ptr<library::BookViewModel>& book)
    {
        for (auto* candidate : h.coordinator->libraryViewController()->cards())
            if (candidate->viewModel() == book)
                return candidate;
        return nullptr;
    }

    // Opens the panel the way a user does, by clicking the info button of the book's card or of
    // the recent book box. The result is null when no button is found, so callers assert on it
    // before they use the panel.
    ViewPanelViewController* openDetails(const std::shared_ptr<library::BookViewModel>& book)
    {
        QWidget* info = nullptr;
        if (auto* card = cardOf(book)) {
            info = card->infoButton();
        } else {
            // The library's first book is the home screen's recent book.
            QWidget* root = h.coordinator->libraryViewController()->view();
            // The recent book box shows a single book, so its title is compared first; without
            // that check the click could open the panel of another book.
            auto* title = root->findChild<QLabel*>(QStringLiteral("recentBookTitle"));
            if (title && title->text() == book->title())
                info = root->findChild<QWidget*>(QStringLiteral("recentBookInfoButton"));
        }
        EXPECT_TRUE(info);
        if (!info)
            return nullptr;
        QTest::mouseClick(info, Qt::LeftButton);
        // The panel slides in over time. After 0.6 seconds of virtual time it stands in place, and
        // places, focus and pixels can be checked.
        time.advance(0.6);
        return h.coordinator->viewPanelViewController();
    }

    // Every item of the panel's section of one kind, in order.
    template <typename T> std::vector<T*> itemsOf(ViewPanelViewController* panel)
    {
        // qobject_cast gives null for an item of another class and for an item whose pointer is
        // null, so both are left out. The order of the panel is kept, which lets callers take
        // front() as the topmost item of that kind.
        std::vector<T*> out;
        for (const auto& item : panel->items())
            if (auto* typed = qobject_cast<T*>(item.data()))
                out.push_back(typed);
        return out;
    }

    std::shared_ptr<library::BookViewModel> a;
    std::shared_ptr<library::BookViewModel> b;
};

} // namespace

// Walks the whole Details segment of a downloaded book from header to footer. The order of the
// expected lists matters: headings, citations and facts are compared in the order in which the
// panel shows them.
TEST_F(InfoPanelTest, theDetailsOfADownloadedBookShowItsFactsCitationsActionsAndCounts)
{
    download(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(h.coordinator->infoPanelShowing);
    EXPECT_EQ(panel->bookTitle()->text(), "Foundations of Cell Biology");
    // The white title stands on the brand's header colour.
    auto* header = panel->view()->findChild<QWidget*>(QStringLiteral("headerView"));
    ASSERT_TRUE(header);
    // Samples one pixel near the header's corner. A white pixel there would leave the white title
    // unreadable, and the second check rules out the palette's cloud2 colour as well.
    EXPECT_NE(header->grab().toImage().pixelColor(4, 4), QColor(Qt::white));
    EXPECT_NE(header->grab().toImage().pixelColor(4, 4), toolkit::cloud2Color());
    EXPECT_EQ(panel->openBookButton()->text(), "Open book");
    ASSERT_EQ(panel->segmentLabels(), (QStringList { "Details", "Assignments" }));
    EXPECT_EQ(panel->mainScrollViewTopConstraint(), 60);
    auto facts = itemsOf<library::InfoPanelFixedItem>(panel);
    ASSERT_EQ(facts.size(), 1u);
    // The texts alternate between a label and its value, so the eight strings are four facts. The
    // format comes out as "EPUB", and the last value is the book's identifier as the catalogue
    // gives it.
    EXPECT_EQ(facts.front()->shownTexts(),
        (QStringList { "Publisher", "Northgate Academic", "Format", "EPUB", "Published", "2022-08-15", "QZID",
            servicetest::kBookA }));
    EXPECT_EQ(panel->headings(), (QStringList { "Copy URL", "Citation" }));
    auto citations = itemsOf<library::InfoPanelExpandableItem>(panel);
    ASSERT_EQ(citations.size(), 4u);
    QStringList names;
    for (auto* citation : citations)
        names << citation->titleButton()->text();
    EXPECT_EQ(names, (QStringList { "APA", "MLA", "HARVARD", "VANCOUVER" }));
    // The citation names the running program by the bundle name from its configuration, so the
    // test compares with the configuration and not with a fixed text.
    EXPECT_TRUE(citations.front()->citationText().contains(h.config->bundleName()));
    auto actions = itemsOf<library::InfoPanelTwoButtonItem>(panel);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions.front()->firstButton()->text(), "Check for Book Updates");
    EXPECT_EQ(actions.front()->secondButton()->text(), "Remove from Device");
    // The deck of the book arrives: one count, 400 wide at 10.
    ASSERT_TRUE(time.pump([&] { return panel->numberOfFlashcardsDecks == 1; }));
    EXPECT_FALSE(panel->footerView()->isHidden());
    EXPECT_EQ(panel->footerButton(2)->text(), "1 Flashcard Decks");
    // A single count takes the wide layout: it starts at 10 and is 400 wide, although it is the
    // third of the three buttons. The two hidden buttons before it take no room.
    EXPECT_EQ(panel->footerPlaces()[2].leading, 10);
    EXPECT_EQ(panel->footerPlaces()[2].width, 400);
    EXPECT_EQ(panel->mainScrollViewBottomConstraint(), 70);
    testsupport::saveScreenshot(&h.window, "info-details");

    // Escape closes it; the button that opened it has the focus again.
    QTest::keyClick(panel->panelInfoView(), Qt::Key_Escape);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
    EXPECT_TRUE(panel->view()->isHidden());
}

// Proves by comparing pixels that the part of the panel's view beside its body is transparent: the
// window is grabbed with the panel and without it, and the strip left of the body must be the same
// in both images.
TEST_F(InfoPanelTest, theLibraryStaysInSightBesideThePanel)
{
    download(a);
    QWidget* library = h.coordinator->libraryViewController()->view();
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(h.coordinator->infoPanelShowing);
    const QImage shown = h.window.grab().toImage();
    // What the library alone shows at the same moment.
    panel->view()->hide();
    // The view was hidden directly and not through the coordinator, so the panel still counts as
    // showing and nothing else in the window reacts. The two images can then differ only by what
    // the panel itself draws.
    const QImage behind = h.window.grab().toImage();
    panel->view()->show();
    ASSERT_EQ(shown.size(), behind.size());
    // Every pixel of the library left of the panel body shows through.
    const QRect area = QRect(library->mapTo(&h.window, QPoint(0, 0)), library->size());
    const QPoint bodyOrigin = panel->panelInfoView()->mapTo(&h.window, QPoint(0, 0));
    // Guards the comparison below: with a strip narrower than 100 pixels the loops would look at
    // little or nothing, and a count of zero differences would prove nothing.
    ASSERT_GT(bodyOrigin.x(), area.left() + 100);
    int differing = 0;
    // Steps by two in both directions, so one pixel in four is compared. The strip ends 30 pixels
    // short of the body, which keeps anything drawn around the body's edge out of the count.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x < bodyOrigin.x() - 30; x += 2)
            differing += shown.pixel(x, y) != behind.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The body itself covers the library.
    EXPECT_NE(shown.pixel(bodyOrigin + QPoint(200, 400)), behind.pixel(bodyOrigin + QPoint(200, 400)));
    testsupport::saveScreenshot(&h.window, "info-panel-over-library");
    // A click beside the body still closes the panel.
    QTest::mouseClick(panel->closeViewView(), Qt::LeftButton, {}, QPoint(50, 300));
    time.advance(0.6);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
}

// Follows one citation through open, copy and close, and checks at each step the three things that
// must agree: the height of the item, what assistive technology is told, and the wording of the
// tool tip.
TEST_F(InfoPanelTest, aCitationExpandsAndCopiesWhatItShows)
{
    download(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    auto citations = itemsOf<library::InfoPanelExpandableItem>(panel);
    ASSERT_EQ(citations.size(), 4u);
    auto* apa = citations.front();
    EXPECT_EQ(apa->viewHeight(), 53);
    // What a screen reader is told of the citation's text: shown only while
    // the section is open.
    auto textShows = [&] {
        // Asks for the accessible interface afresh on each call, so the answer reflects the
        // present state. A missing interface also gives false, which is why the loop below first
        // asserts that each citation has one.
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(apa->topTextField());
        return text && !text->state().invisible;
    };
    for (auto* citation : citations) {
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(citation->topTextField());
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->state().invisible) << citation->itemName().toStdString();
    }
    QTest::mouseClick(apa->titleButton(), Qt::LeftButton);
    // The copy button and the arrow change with the click itself, while the height needs the
    // animation: it is read after 0.35 seconds, when it has grown from 53 to 225.
    EXPECT_FALSE(apa->actionButton()->isHidden());
    EXPECT_TRUE(apa->showsUpArrow());
    time.advance(0.35);
    EXPECT_EQ(apa->viewHeight(), 225);
    EXPECT_TRUE(apa->isExpanded());
    EXPECT_TRUE(textShows());
    EXPECT_EQ(apa->titleButton()->toolTip(), "APA Citation, Expanded, click to collapse");
    const auto& announced = platform::Accessibility::announcements();
    // Calling back() on an empty list is undefined behaviour, so the test stops here if nothing
    // was announced.
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back().text, "Expanded the APA Citation section");
    QTest::mouseClick(apa->actionButton(), Qt::LeftButton);
    // The clipboard must hold exactly the text the item shows, so both sides are read from the
    // running program and the citation's wording can change without touching this test.
    EXPECT_EQ(platform::Pasteboard::general().string(), apa->citationText());
    EXPECT_TRUE(h.notificationTitles().contains("Copy Citation"));
    // The window says it too, as for Copy URL below.
    auto* citationToast = h.coordinator->popupToastVC();
    ASSERT_TRUE(
        time.pump([&] { return citationToast->currentPopup() && citationToast->label()->isVisible(); }));
    EXPECT_EQ(citationToast->label()->text(), "Copied citation '" + apa->citationText() + "' to clipboard");
    EXPECT_TRUE(citationToast->label()->window()->isVisible());
    QTest::mouseClick(apa->titleButton(), Qt::LeftButton);
    time.advance(0.35);
    EXPECT_EQ(apa->viewHeight(), 53);
    EXPECT_FALSE(textShows());
    EXPECT_EQ(apa->titleButton()->toolTip(), "APA Citation, Collapsed, click to expand");
    EXPECT_EQ(platform::Accessibility::announcements().back().text, "Collapsed the APA Citation section");

    // Copy URL puts the shown address on the clipboard.
    auto copies = itemsOf<library::InfoPanelCopyItem>(panel);
    // One copy item is expected, and its address must not be empty; otherwise the clipboard
    // comparison below would also pass with two empty strings.
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_FALSE(copies.front()->urlText().isEmpty());
    QTest::mouseClick(copies.front()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(platform::Pasteboard::general().string(), copies.front()->urlText());
    EXPECT_TRUE(h.notificationTitles().contains("Copy URL"));
    // The window says it too: a desktop without a notification service
    // shows nothing of the notification.
    auto* toast = h.coordinator->popupToastVC();
    ASSERT_TRUE(time.pump([&] { return toast->currentPopup() && toast->label()->isVisible(); }));
    EXPECT_EQ(toast->label()->text(), "URL '" + copies.front()->urlText() + "' copied to clipboard");
    EXPECT_TRUE(toast->label()->window()->isVisible());
}

// Book b is left in the cloud, so the main button offers the download. Checking for updates and
// removing from the device make sense for a stored book, hence both kinds of action item must be
// absent.
TEST_F(InfoPanelTest, aBookInTheCloudOffersTheDownloadAndNoActions)
{
    auto* panel = openDetails(b);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->openBookButton()->text(), "Download Book");
    EXPECT_TRUE(itemsOf<library::InfoPanelTwoButtonItem>(panel).empty());
    EXPECT_TRUE(itemsOf<library::InfoPanelButtonItem>(panel).empty());
    // The close button closes it.
    QTest::mouseClick(panel->closeViewButton(), Qt::LeftButton);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
}

TEST_F(InfoPanelTest, theAssignmentsSegmentListsTheBooksAssignmentAndAClickSwitchesBack)
{
    download(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    auto list = h.user->assignmentListViewModel();
    // The assignments load in the background. Waiting for the list before switching segments means
    // the count below is that of a filled list and not of an early, empty one.
    ASSERT_TRUE(time.pump([&] { return !list->_assignments.value().empty(); }));
    // Clicking the segment control goes to the other segment.
    auto* segments = panel->segmentedControl();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentFrame(1).center().toPoint());
    // The click is the segment's, not one on the panel body that closes it.
    time.advance(1.0);
    ASSERT_TRUE(h.coordinator->infoPanelShowing);
    auto items = itemsOf<assignments::InfoPanelAssignmentItem>(panel);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->titleButton->text(), "Read chapter one");
    EXPECT_TRUE(panel->footerView()->isHidden());
    // A count that arrives late (the decks load on a worker) keeps it hidden.
    panel->numberOfFlashcardsDecks = 2;
    // Repeats what a late answer does: the field is set and the counts are worked out again. A
    // count of 2 would bring the footer up on Details, so a hidden footer here shows that the
    // segment has the last word.
    panel->updateCounts();
    EXPECT_TRUE(panel->footerView()->isHidden());
    // This is the same point as in the first click, on the segment already chosen, and yet Details
    // comes back. With two segments a click anywhere on the control moves to the other one.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentFrame(1).center().toPoint());
    EXPECT_EQ(itemsOf<library::InfoPanelFixedItem>(panel).size(), 1u);
}

// The panel is first opened on book b and then shown for book a with a segment name that does not
// exist. It must fall back to Details and be rebuilt for the new book.
TEST_F(InfoPanelTest, aSegmentNameThatMatchesNoLabelBuildsDetails)
{
    download(a);
    auto* panel = openDetails(b);
    ASSERT_TRUE(panel);
    h.coordinator->showInfoPanel(a, "Nonsense", nullptr, QString(), nullptr);
    time.advance(0.6);
    EXPECT_EQ(panel->bookTitle()->text(), "Foundations of Cell Biology");
    EXPECT_EQ(itemsOf<library::InfoPanelFixedItem>(panel).size(), 1u);
    // A two-button item belongs to a book on the device, and b is not downloaded. Finding one here
    // therefore shows that the items were built for a and are not left over from b.
    EXPECT_EQ(itemsOf<library::InfoPanelTwoButtonItem>(panel).size(), 1u);
}

TEST(InfoPanelFooter, countButtonsStandAsTheirNumberAsks)
{
    // One row of the table: the three counts that go in, and the leading edge and width that each
    // footer button must get, in the order highlights, notes, decks.
    struct Case {
        int highlights, notes, decks;
        std::array<int, 3> leading, width;
    };
    // Width depends on how many counts are not zero: 120 for three, 180 for two, 400 for one. Each
    // visible button pushes the next by its width and a gap of 20: with three, 10 + 120 + 20 = 150
    // and 150 + 120 + 20 = 290. A zero count has width 0 and adds no gap, so in the second row
    // notes and decks both start at 20 + 180 + 20 = 220.
    const Case cases[] = {
        { 3, 2, 1, { 10, 150, 290 }, { 120, 120, 120 } },
        { 2, 0, 1, { 20, 220, 220 }, { 180, 0, 180 } },
        { 0, 1, 0, { 10, 10, 430 }, { 0, 400, 0 } },
    };
    for (const auto& c : cases) {
        // A fresh panel for each row keeps the places of one case from carrying over into the
        // next. No library is needed, since the counts are plain fields that updateCounts() turns
        // into places.
        ViewPanelViewController panel;
        panel.view()->resize(900, 700);
        panel.numberOfHighlights = c.highlights;
        panel.numberOfNotes = c.notes;
        panel.numberOfFlashcardsDecks = c.decks;
        panel.updateCounts();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel.footerPlaces()[std::size_t(i)].leading, c.leading[std::size_t(i)]) << i;
            EXPECT_EQ(panel.footerPlaces()[std::size_t(i)].width, c.width[std::size_t(i)]) << i;
        }
        EXPECT_EQ(panel.mainScrollViewBottomConstraint(), 70);
    }
    ViewPanelViewController none;
    // Loads the view, so that the footer exists before updateCounts() sets it.
    none.view();
    none.updateCounts();
    EXPECT_TRUE(none.footerView()->isHidden());
    // Without a count the footer goes and the 70 that the scroll view kept free for it falls to 0,
    // so the items reach the bottom.
    EXPECT_EQ(none.mainScrollViewBottomConstraint(), 0);
}

// Keyboard order in the footer follows the visible buttons. The same panel is used twice with
// different counts, so the order has to be worked out again and not remembered.
TEST(InfoPanelFooter, theNoteCountAloneLeadsNowhereAndHighlightsLeadToDecks)
{
    ViewPanelViewController panel;
    panel.view();
    panel.numberOfNotes = 4;
    panel.updateCounts();
    EXPECT_EQ(panel.footerFirstKeyView(), panel.footerButton(1));
    // Null marks the end of the footer's chain: no other count is shown after the notes.
    EXPECT_EQ(panel.footerNextKeyView(1), nullptr);
    panel.numberOfNotes = 0;
    panel.numberOfHighlights = 2;
    panel.numberOfFlashcardsDecks = 1;
    panel.updateCounts();
    EXPECT_EQ(panel.footerFirstKeyView(), panel.footerButton(0));
    // Starting at highlights (0), the next stop is decks (2), because the notes button between
    // them has a zero count and is skipped.
    EXPECT_EQ(panel.footerNextKeyView(0), panel.footerButton(2));
}

TEST(InfoPanelCitation, eachStyleRewritesOnlyItsOwnPhrases)
{
    using library::InfoPanelExpandableItem;
    // Holds three phrases that a style might rewrite, so a change to one that the style should
    // leave alone shows up in the comparison.
    const QString raw = QStringLiteral("Book [Korrin Tomebay version]. Retrieved from x. Available from: y");
    // The program's name and version follow the title in brackets: the title
    // does not run on into the program's name.
    EXPECT_EQ(InfoPanelExpandableItem::citation(raw, 2, "Reading Desk 1.0"),
        "Book [Reading Desk 1.0]. Retrieved from x. Available from: y");
    // With an empty program name the brackets go together with the space before them. The result
    // reads "Book." and not "Book []." or "Book .".
    EXPECT_EQ(InfoPanelExpandableItem::citation(raw, 2, ""), "Book. Retrieved from x. Available from: y");
    // Style 1 has nothing to replace in this text, so even with a program name given the citation
    // comes back unchanged.
    EXPECT_EQ(InfoPanelExpandableItem::citation(raw, 1, "v"), raw);
    EXPECT_EQ(InfoPanelExpandableItem::itemNameFor(0), InfoPanelExpandableItem::itemNameFor(2));
    // The panel lists four citations, so 7 lies beyond them; such a number gets the APA name and
    // not an empty one.
    EXPECT_EQ(InfoPanelExpandableItem::itemNameFor(7), "APA Citation");
    EXPECT_EQ(InfoPanelExpandableItem::itemNameFor(3), "HARVARD Citation");
}

TEST(InfoPanelFacts, formatTextsByContentKind)
{
    using library::InfoPanelFixedItem;
    EXPECT_EQ(InfoPanelFixedItem::formatText(0), "PDF");
    EXPECT_EQ(InfoPanelFixedItem::formatText(1), "EPUB");
    EXPECT_EQ(InfoPanelFixedItem::formatText(2), "Other");
    EXPECT_EQ(InfoPanelFixedItem::formatText(3), "Deprecated");
    // A kind without a text of its own gives an empty string, so the Format line shows no
    // misleading value.
    EXPECT_EQ(InfoPanelFixedItem::formatText(4), "");
    InfoPanelFixedItem empty;
    empty.view();
    // With a null first argument the item shows no facts at all and shrinks to a height of 18. The
    // view is loaded first, as configure() fills it.
    empty.configure(nullptr, {});
    EXPECT_EQ(empty.viewHeight(), 18);
    EXPECT_TRUE(empty.shownTexts().isEmpty());
}

TEST(ResultCounts, oneResultAndGroupedNumbers)
{
    // The thousands separator comes from the default locale, so it is fixed here; on a machine
    // with another locale 1,234 could be written differently. The setting holds for the whole
    // process and stays in force after this test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Exactly one takes the singular, with a capital letter; zero takes the plural like any larger
    // number.
    EXPECT_EQ(library::ContentMatchItemView::resultCountText(1), "1 Result");
    EXPECT_EQ(library::ContentMatchItemView::resultCountText(2), "2 results");
    EXPECT_EQ(library::ContentMatchItemView::resultCountText(0), "0 results");
    EXPECT_EQ(library::ContentMatchItemView::resultCountText(1234), "1,234 results");
}

// Follows a search of the whole library from the field to the info panel. Both books are
// downloaded because the content results cover downloaded books, and both contain "water", which
// gives the two rows expected below.
TEST_F(InfoPanelTest, theLibrarySearchShowsContentFirstAndARowOpensThePanelOnItsHits)
{
    download(a);
    download(b);
    auto* library = h.coordinator->libraryViewController();
    auto* field = library->searchField();
    field->setFocus();
    QTest::keyClicks(field, "water");
    QTest::keyClick(field, Qt::Key_Return);
    // The three conditions are tested in this order because each needs the one before: the
    // controller must exist, be the screen on show, and have taken over the new query.
    ASSERT_TRUE(time.pump([&] {
        auto* results = library->librarySearchResultsViewController();
        return results && library->currentSubViewController() == results && results->query() == "water";
    }));
    auto* results = library->librarySearchResultsViewController();
    EXPECT_EQ(results->resultsLabel()->text(), "Results for \"water\"");
    EXPECT_EQ(results->segmentedControl()->selectedSegment(), 1);
    EXPECT_EQ(results->resultsHeader()->text(), "Content results in downloaded books");
    EXPECT_EQ(results->resultsCountLabel()->text(), "2 results");
    ASSERT_EQ(results->contentRowCount(), 2);
    testsupport::saveScreenshot(results->view(), "search-results-content");
    // Books: nothing matched the titles. The two segments share the
    // control's width.
    auto* segments = results->segmentedControl();
    // The control is shared equally, less 4 for each segment. A click at the centre of a frame
    // therefore lands inside that segment at any window width.
    EXPECT_EQ(segments->segmentFrame(0).width(), segments->width() / 2.0 - 4);
    EXPECT_GT(segments->segmentFrame(1).left(), segments->width() / 3.0);
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentFrame(0).center().toPoint());
    EXPECT_EQ(results->noResultsInSegmentHeader()->text(), "No book results");
    EXPECT_FALSE(results->noResultsInSegmentHeader()->isHidden());
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentFrame(1).center().toPoint());

    // A click on a row acts after half a second.
    auto* row = results->contentRow(0);
    ASSERT_TRUE(row);
    QTest::mouseClick(row->innerView(), Qt::LeftButton, {}, QPoint(200, 80));
    // Splits the wait around the half second: at 0.3 the panel must still be closed, and at 0.6
    // the click has acted. The separate 0.6 that follows is for the slide.
    time.advance(0.3);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
    time.advance(0.3);
    time.advance(0.6);
    ASSERT_TRUE(h.coordinator->infoPanelShowing);
    auto* panel = h.coordinator->viewPanelViewController();
    // A row leads to the panel's results view with the query already entered and its hits listed,
    // not to Details; no second search has to be typed.
    EXPECT_EQ(panel->panelType, ViewPanelViewController::PanelType::contentResults);
    EXPECT_EQ(panel->searchField()->text(), "water");
    EXPECT_GT(panel->rowCount(), 0);
    // While the panel shows, the rows lose their tool tips.
    EXPECT_TRUE(row->coverButton()->toolTip().isEmpty());
    QTest::mouseClick(panel->closeViewButton(), Qt::LeftButton);
    EXPECT_FALSE(row->coverButton()->toolTip().isEmpty());

    // Cancel returns to the screen the search started from.
    QTest::mouseClick(results->cancelButton(), Qt::LeftButton);
    EXPECT_NE(library->currentSubViewController(), results);
}

TEST_F(InfoPanelTest, thePanelSearchRunsOnReturnAndListsHitsUnderTheirChapters)
{
    download(a);
    h.coordinator->showInfoPanel(a, QString(), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    ASSERT_TRUE(panel);
    // The book's chapters arrive once its index is ready, without asking
    // again.
    ASSERT_TRUE(time.pump([&] { return panel->flattenedItems.size() >= 2; }));
    auto* field = panel->searchField();
    ASSERT_FALSE(field->isHidden());
    field->setFocus();
    QTest::keyClicks(field, "water");
    // Typing only shows the cancel button.
    EXPECT_FALSE(panel->cancelSearchButton()->isHidden());
    EXPECT_TRUE(panel->searchingView()->isHidden());
    QTest::keyClick(field, Qt::Key_Return);
    // The sign of a running search appears with the key press itself, before any time passes. It
    // is checked ahead of the pump because the answer takes it away again.
    EXPECT_FALSE(panel->searchingView()->isHidden());
    ASSERT_TRUE(time.pump([&] { return panel->rowCount() > 0; }));
    // Three chapters: a heading before each chapter's hit.
    ASSERT_EQ(panel->rowCount(), 6);
    EXPECT_TRUE(panel->rowView(0)->isHeading());
    EXPECT_EQ(panel->rowView(0)->trailingTextField()->text(), "1 Result");
    EXPECT_FALSE(panel->rowView(1)->isHeading());
    testsupport::saveScreenshot(panel->view(), "panel-search-results");
    // Arrows move through the rows; Return opens the book at the hit.
    auto* table = panel->contentMatchTable();
    table->setFocus();
    // No row is current at first, so the first Down stops on the heading in row 0 and the second
    // on its hit in row 1. Headings are stops for the arrow keys too.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(panel->currentRow(), 1);
    // Makes sure that the book has no tab yet; otherwise the last check would pass without Return
    // having done anything.
    EXPECT_FALSE(h.manager->indexOfBookTab(a).has_value());
    QTest::keyClick(table, Qt::Key_Return);
    time.advance(1.0);
    EXPECT_TRUE(h.manager->indexOfBookTab(a).has_value());
}

TEST_F(InfoPanelTest, aQueryThatFindsNothingShowsNothingHereWithTheQueryKept)
{
    download(a);
    h.coordinator->showInfoPanel(a, QString(), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    auto* field = panel->searchField();
    field->setFocus();
    // A word that stands nowhere in the book's text, so the search ends normally with no hits.
    // This is a different view from the one for a failed search.
    QTest::keyClicks(field, "zebra");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] { return !panel->noResultsView()->isHidden(); }));
    EXPECT_EQ(panel->noResultsTitle()->text(), "Nothing Here!");
    EXPECT_EQ(field->text(), "zebra");
    // The cancel button empties the field and keeps the view.
    QTest::mouseClick(panel->cancelSearchButton(), Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(panel->noResultsView()->isHidden());
}

TEST_F(InfoPanelTest, aDoubleClickOnAContentRowOpensThePanelAtOnceAndOnce)
{
    download(a);
    auto* library = h.coordinator->libraryViewController();
    auto* field = library->searchField();
    field->setFocus();
    QTest::keyClicks(field, "water");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] {
        auto* results = library->librarySearchResultsViewController();
        return results && library->currentSubViewController() == results && results->contentRowCount() == 1;
    }));
    auto* results = library->librarySearchResultsViewController();
    // Book b stays in the cloud and its text is not searched, so there is one row and the singular
    // form of the count.
    EXPECT_EQ(results->resultsCountLabel()->text(), "1 Result");
    auto* row = results->contentRow(0);
    // Counts how often the panel is reported as shown; a false value adds nothing. The bag is
    // declared after the counter and so is destroyed before it, which ends the subscription while
    // the counter still exists.
    int opened = 0;
    rx::DisposeBag bag;
    h.coordinator->_infoPanelShown.asObservable()
        .subscribe([&](bool shown) { opened += shown ? 1 : 0; })
        .disposed(bag);
    // The simulated double click also delivers an ordinary first click. The row has to drop the
    // delayed opening that this click started, or the panel would be opened a second time.
    QTest::mouseDClick(row->innerView(), Qt::LeftButton, {}, QPoint(200, 80));
    // The panel starts sliding in at once, without waiting for the single
    // click's half second.
    ASSERT_TRUE(h.coordinator->viewPanelViewController());
    EXPECT_TRUE(h.coordinator->viewPanelViewController()->view()->isVisible());
    time.advance(0.55);
    EXPECT_TRUE(h.coordinator->infoPanelShowing);
    // Runs well past the half second of a single click. If the delayed opening were still pending
    // it would fire in this time and raise the counter to 2.
    time.advance(1.0);
    EXPECT_EQ(opened, 1);
    // While it shows, the row does not light up under the pointer.
    QEvent enter(QEvent::Enter);
    // Sends the enter event straight to the row, so the result does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(row->innerView(), &enter);
    EXPECT_FALSE(row->isHighlighted());
}

TEST(ContentMatchCard, theBorderFollowsTheFocusRingWhateverTheSelection)
{
    const QColor blue("#0000FF");
    const QColor color4A("#00A7DB");
    for (const bool selected : { false, true }) {
        library::ContentMatchCardViewItem card;
        // The selection is set before show(), while the view is not loaded yet. The card has to
        // keep it and apply it on loading, which the width of 5 or 1 below shows.
        card.setSelected(selected);
        card.show();
        ASSERT_TRUE(card.isViewLoaded());
        auto* border = card.borderView()->layer();
        ASSERT_TRUE(border);
        // The selection sets the border when the view loads.
        EXPECT_EQ(border->borderWidth(), selected ? 5 : 1);
        EXPECT_EQ(border->borderColor(), selected ? blue : color4A);
        EXPECT_EQ(card.borderConstraints(), (std::array<int, 4> { 0, 0, 0, 0 }));
        EXPECT_EQ(card.theView()->layer()->cornerRadius(), 4);
        EXPECT_EQ(card.theView()->layer()->backgroundColor(), QColor(Qt::white));
        // With the ring on, both passes of the loop must give 5 and blue. With it off, both must
        // give 1 and the lighter colour, even for the selected card: the focus ring overrides what
        // the selection set.
        card.setFocusRing(true);
        EXPECT_EQ(border->borderWidth(), 5);
        EXPECT_EQ(border->borderColor(), blue);
        card.setFocusRing(false);
        EXPECT_EQ(border->borderWidth(), 1);
        EXPECT_EQ(border->borderColor(), color4A);
        // The border shows in what the card draws.
        card.setFocusRing(true);
        const QImage drawn = card.grab().toImage();
        // Two pixels in from the left lies within the border of 5, and half the height keeps clear
        // of the rounded corners. The point is mapped to the card because the image is of the
        // whole card.
        const QPoint edge = card.borderView()->mapTo(&card, QPoint(2, card.borderView()->height() / 2));
        EXPECT_EQ(drawn.pixelColor(edge), blue);
        testsupport::saveScreenshot(&card, selected ? "content-match-card-selected" : "content-match-card");
    }
}

// Here the delegate is set and the results are missing, so the click has no book to open and the
// recording coordinator must stay untouched. The opposite case, results without a delegate, is
// part of the next test.
TEST(ContentMatchCard, aClickWithoutResultsOrDelegateDoesNothing)
{
    auto coordinator = std::make_shared<viewstest::RecordingCoordinator>();
    library::ContentMatchCardViewItem card;
    card.show();
    card.delegate = coordinator;
    QTest::mouseClick(card.coverButton(), Qt::LeftButton);
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST_F(InfoPanelTest, aClickOnAContentMatchCardOpensThePanelOnTheBooksResults)
{
    download(a);
    auto* library = h.coordinator->libraryViewController();
    auto* field = library->searchField();
    field->setFocus();
    QTest::keyClicks(field, "water");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] {
        auto* results = library->librarySearchResultsViewController();
        return results && library->currentSubViewController() == results && results->contentRowCount() == 1;
    }));
    auto* row = library->librarySearchResultsViewController()->contentRow(0);
    // The card below stands alone and borrows its results from this row, so they must be real ones
    // from a finished search.
    ASSERT_TRUE(row && row->results());

    library::ContentMatchCardViewItem card;
    card.results = row->results();
    card.query = QStringLiteral("water");
    card.show();
    // Without a delegate nothing opens.
    QTest::mouseClick(card.coverButton(), Qt::LeftButton);
    // Waits as long as the successful click below does. A shorter wait could miss a panel that
    // opens late.
    time.advance(0.6);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
    card.delegate = h.coordinator;
    QTest::mouseClick(card.coverButton(), Qt::LeftButton);
    time.advance(0.6);
    ASSERT_TRUE(h.coordinator->infoPanelShowing);
    auto* panel = h.coordinator->viewPanelViewController();
    EXPECT_EQ(panel->panelType, ViewPanelViewController::PanelType::contentResults);
    EXPECT_EQ(panel->bookTitle()->text(), "Foundations of Cell Biology");
    EXPECT_EQ(panel->searchField()->text(), "water");
    EXPECT_GT(panel->rowCount(), 0);
    // A click on the card's body opens it as well (after the double-click
    // interval).
    QTest::mouseClick(panel->closeViewButton(), Qt::LeftButton);
    ASSERT_FALSE(h.coordinator->infoPanelShowing);
    QTest::mouseClick(card.borderView(), Qt::LeftButton, {}, QPoint(150, 100));
    // Covers two waits in a row: the time in which a second click could still follow, and then the
    // 0.6 seconds in which the panel slides in.
    time.advance(1.2);
    EXPECT_TRUE(h.coordinator->infoPanelShowing);
}

TEST_F(InfoPanelTest, withFullKeyboardAccessTheCloseButtonTakesTheFocusAndTabWalksThePanel)
{
    // Has to come before the panel opens, because the panel picks its first focus while opening.
    // Without this setting the book cover gets the focus, as the next test shows.
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    download(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    auto* close = panel->closeViewButton();
    EXPECT_EQ(QApplication::focusWidget(), close);
    EXPECT_EQ(close->toolTip(), "Close Panel");
    EXPECT_FALSE(close->image().isNull());
    // The announcement comes a second after the focus.
    const auto announced = [] {
        const auto& all = platform::Accessibility::announcements();
        return !all.empty() && all.back().text == "Showing book information for Foundations of Cell Biology";
    };
    // openDetails() has used 0.6 seconds, so the announcement is still to come; with one more
    // second, 1.6 in total, it is due. An announcement made at once would fail here.
    EXPECT_FALSE(announced());
    time.advance(1.0);
    EXPECT_TRUE(announced());
    // Tab walks the header, the segments, the items and the footer's counts,
    // all inside the panel.
    ASSERT_TRUE(time.pump([&] { return !panel->footerButton(2)->isHidden(); }));
    // The deck count was awaited first, since a hidden button takes no part in the Tab order and
    // the walk below could never reach it.
    QTest::keyClick(close, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->openBookButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->segmentedControl());
    bool reachedFooter = false;
    // The limit of 40 ends the test with a failure if Tab goes round in a circle that leaves out
    // the footer; without it the loop would not stop.
    for (int i = 0; i < 40 && !reachedFooter; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // Checked after every Tab: focus that slips to the library behind the panel fails at that
        // step, and the message names the widget that took it.
        ASSERT_TRUE(panel->view()->isAncestorOf(focused)) << focused->objectName().toStdString();
        reachedFooter = focused == panel->footerButton(2);
    }
    EXPECT_TRUE(reachedFooter);
    // Escape from the panel body closes it.
    QTest::keyClick(panel->panelInfoView(), Qt::Key_Escape);
    EXPECT_FALSE(h.coordinator->infoPanelShowing);
}

TEST_F(InfoPanelTest, withoutFullKeyboardAccessTheCoverTakesTheFocus)
{
    download(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    // The counterpart of the test above: the focus goes to the cover and the close button has no
    // tool tip. The announcement is made in both modes.
    EXPECT_EQ(QApplication::focusWidget(), panel->bookCover());
    EXPECT_TRUE(panel->closeViewButton()->toolTip().isEmpty());
    time.advance(1.0);
    ASSERT_FALSE(platform::Accessibility::announcements().empty());
    EXPECT_EQ(platform::Accessibility::announcements().back().text,
        "Showing book information for Foundations of Cell Biology");
}

TEST_F(InfoPanelTest, aSecondQueryEnteredWhileTheFirstRunsIsTheOneShown)
{
    download(a);
    h.coordinator->showInfoPanel(a, QString(), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(time.pump([&] { return panel->flattenedItems.size() >= 2; }));
    auto* field = panel->searchField();
    field->setFocus();
    QTest::keyClicks(field, "water");
    QTest::keyClick(field, Qt::Key_Return);
    // Selects the old text so that "sand" replaces "water" and is not added to it. Nothing waits
    // for the first search in between, so its answer may arrive after the second query was
    // entered.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "sand");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] { return panel->rowCount() > 0; }));
    // Let any late answer to the first query arrive.
    time.pump([] { return false; }, 300);
    EXPECT_EQ(panel->query, "sand");
    EXPECT_EQ(field->text(), "sand");
    // Three chapters with one "sand" each: every hit row shows "sand".
    ASSERT_EQ(panel->rowCount(), 6);
    // The row count cannot tell the two queries apart, since "water" would also give three
    // headings and three hits. The text can: no paragraph holds both words, so a hit left over
    // from the first query lacks "sand".
    for (int row = 0; row < panel->rowCount(); ++row) {
        auto* view = panel->rowView(row);
        ASSERT_TRUE(view);
        if (!view->isHeading()) {
            EXPECT_TRUE(view->textField()->text().contains("sand", Qt::CaseInsensitive)) << row;
        }
    }
}

// Makes the search itself fail, not just find nothing, and then checks that the panel recovers
// without the query being typed again.
TEST_F(InfoPanelTest, aFailedPanelSearchShowsTheFailureWithTheQueryKept)
{
    download(a);
    h.coordinator->showInfoPanel(a, QString(), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    ASSERT_TRUE(panel);
    // The search index cannot be opened: a folder stands where its file goes.
    const QDir users(QDir(h.storageRoot).filePath("Engine/users"));
    const QStringList folders = users.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // There must be exactly one user folder, so that the first entry is surely the one whose index
    // the search will open.
    ASSERT_EQ(folders.size(), 1);
    const QString index = QDir(users.filePath(folders.front())).filePath("BookText.sqlite");
    // The index must not exist yet, which also shows that the download has not made it. With a
    // file in this place mkpath() could not create the folder and the search would not fail.
    ASSERT_FALSE(QFileInfo::exists(index));
    // SQLite cannot open a folder as a database, so this blocks the index on every system without
    // touching file permissions.
    ASSERT_TRUE(QDir().mkpath(index));
    auto* field = panel->searchField();
    field->setFocus();
    QTest::keyClicks(field, "water");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] { return !panel->failureView()->isHidden(); }));
    EXPECT_TRUE(panel->searchingView()->isHidden());
    EXPECT_FALSE(panel->failureDescription()->text().isEmpty());
    EXPECT_EQ(field->text(), "water");
    EXPECT_EQ(panel->rowCount(), 0);
    testsupport::saveScreenshot(panel->view(), "panel-search-failed");
    // Once the index can be made, Return runs the query again.
    ASSERT_TRUE(QDir(index).removeRecursively());
    // The field still holds "water" from the failed attempt, so Return alone is enough to repeat
    // the search.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] { return panel->rowCount() > 0; }));
    EXPECT_TRUE(panel->failureView()->isHidden());
}

TEST_F(InfoPanelTest, afterClosingTheOpenerHasTheFocusUnlessTheUserMovesOn)
{
    download(a);
    // The window reopens the books of the last session first.
    time.advance(1.0);
    auto* card = cardOf(a);
    auto* panel = openDetails(a);
    ASSERT_TRUE(panel);
    // Makes the same choice as openDetails(), card first and recent book second, so that the focus
    // is compared with the very button that was clicked.
    QWidget* opener = card ? static_cast<QWidget*>(card->infoButton())
                           : h.coordinator->libraryViewController()->view()->findChild<QWidget*>(
                               QStringLiteral("recentBookInfoButton"));
    ASSERT_TRUE(opener);
    QTest::keyClick(panel->panelInfoView(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), opener);
    // The user moves on to another control: the second return of the focus
    // a second later leaves the focus there.
    QWidget* other = h.coordinator->libraryViewController()->searchHistoryButton();
    other->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), other);
    // The focus is given back twice, at once and again a second after closing. 1.1 seconds take
    // the test past the second time, which must notice that the user has chosen another control.
    time.advance(1.1);
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(InfoPanelTest, twoHitsOfOneParagraphShowSnippetsFromTheirOwnTerms)
{
    download(b);
    h.coordinator->showInfoPanel(b, QString(), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    ASSERT_TRUE(panel);
    auto* field = panel->searchField();
    field->setFocus();
    // "Rain falls and water runs to the sea in chapter 1.": two hits.
    QTest::keyClicks(field, "r");
    // The single letter matches the beginnings of words: "Rain" and "runs" count, the r inside
    // "water" does not, and the second paragraph has no such word. That makes two hits in one
    // paragraph.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(time.pump([&] { return panel->rowCount() > 0; }));
    QStringList snippets;
    // Skips the chapter heading, so the list holds the two hits in text order. The tool tip is
    // read because it holds the whole snippet, while the label may be shortened.
    for (int row = 0; row < panel->rowCount(); ++row)
        if (!panel->rowView(row)->isHeading())
            snippets << panel->rowView(row)->textField()->toolTip();
    ASSERT_EQ(snippets.size(), 2);
    EXPECT_TRUE(snippets[0].startsWith("Rain falls")) << snippets[0].toStdString();
    EXPECT_TRUE(snippets[1].contains("runs to the sea")) << snippets[1].toStdString();
    // Both hits share a paragraph, so a snippet always cut from its start would begin with "Rain"
    // twice. The second must begin further on, near its own word.
    EXPECT_FALSE(snippets[1].startsWith("Rain")) << snippets[1].toStdString();
}

// A hit's snippet longer than its two lines shows the lines that fit, the
// last ending in "…": none of it is cut off at the row's edge.
TEST(ContentMatchItemViewTest, aSnippetLongerThanItsLinesEndsWithAnEllipsis)
{
    const QString passage = QStringLiteral(
        "Sand is made of small grains of rock and mineral, worn from mountains by rain and frost, carried by "
        "rivers to the sea and rolled by the waves until the sharp edges are gone and only the hardest parts "
        "remain on the beach for anyone to see.");
    // Marks the first word as a hit would be marked. "Sand" has four letters, so mid(4) goes on
    // right after it and the visible text stays equal to the passage.
    const QString html = QStringLiteral("<b>Sand</b>") + passage.mid(4);
    for (const int width : { 260, 360, 480 }) {
        library::ContentMatchItemView view;
        view.resize(width, 60);
        const QFont font = toolkit::systemFont(13);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        // Gives the snippet room for exactly two lines, measured with the same font as the width
        // check below.
        view.configure(html, passage, QStringLiteral("12"), 2 * lineHeight, 15);
        view.show();
        QLabel* shown = view.textField();
        // Makes sure that the passage is really too long: at more than 2.5 label widths it cannot
        // fit on two lines however the words break. Without this a wide label could show it whole
        // and there would be nothing to shorten.
        ASSERT_GT(QFontMetricsF(font).horizontalAdvance(passage), 2.5 * shown->width()) << width;
        // All that the label lays out fits its height.
        EXPECT_LE(shown->heightForWidth(shown->width()), shown->height())
            << "the snippet is cut at the row's edge at width " << width << ": "
            << shown->heightForWidth(shown->width()) << " > " << shown->height();
        // The label holds marked-up text, so its last characters may belong to a tag. The document
        // turns it into the plain text a reader sees, and the ending is checked on that.
        QTextDocument text;
        text.setHtml(shown->text());
        EXPECT_TRUE(text.toPlainText().endsWith(QChar(0x2026))) << text.toPlainText().toStdString();
        EXPECT_EQ(shown->toolTip(), passage) << "the tool tip keeps the whole snippet";
    }
}
