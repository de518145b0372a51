/*
 * Tests the contents side panel with clicks and keys: drilling down and back, the marked entry,
 * title search and recent searches, a failed load, focus and colors. The fixture reads the panel
 * as a stack of row controllers inside the page on top. Its helpers look up the pane and rows at
 * each call, because moving between panes, searching and rebuilding all change what is there. A
 * typical test opens a scripted book, clicks the contents tab, acts on a row found by its text,
 * and compares the row texts or marks.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "engine/storage/KRUserDataStore.h"
#include "popups/ButtonRows.h"
#include "popups/Headers.h"
#include "popups/SearchHeader.h"
#include "popups/StackViewControllers.h"
#include "popups/TextRows.h"
#include "reader/navigation/TOCCoordinator.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QLabel>

#include <cmath>
#include <utility>

using namespace navtest;
using navigation::TOCCoordinator;

using testsupport::contrast;
using testsupport::inkOf;
using testsupport::luminance;

namespace {

class ContentsPanelTest : public ReaderTabFixture {
protected:
    TOCCoordinator& toc() { return panels().contents(); }

    panels::PanelPaneViewController* topPane()
    {
        // Null when the page on top is of another type. shownStack() copes with that; tests that
        // use the pane directly rely on one being there.
        return dynamic_cast<panels::PanelPaneViewController*>(toc().panelViewController()->visiblePage());
    }
    popups::StackViewController* shownStack()
    {
        auto* pane = topPane();
        // Also null while the pane shows something other than a stack, such as the screen for a
        // search without hits. The row helpers then give an empty list or null.
        return pane ? qobject_cast<popups::StackViewController*>(pane->contentVC.data()) : nullptr;
    }
    QStringList rowTexts()
    {
        QStringList texts;
        auto* stack = shownStack();
        if (!stack)
            return texts;
        // Text-only rows are put in brackets, so a heading such as "[1 Result]" cannot be taken
        // for an entry. Items of other types are skipped.
        for (const auto& item : stack->itemVCs()) {
            if (auto* row = qobject_cast<popups::OneButtonViewController*>(item.data()))
                texts << row->mainTextField()->text();
            else if (auto* text = qobject_cast<popups::TextOnlyViewController*>(item.data()))
                texts << QStringLiteral("[%1]").arg(text->mainTextField()->text());
        }
        return texts;
    }
    popups::OneButtonViewController* row(const QString& text)
    {
        auto* stack = shownStack();
        if (!stack)
            return nullptr;
        // The text must match exactly and the first match wins. Text-only headings are never
        // returned, since they cannot be cast to a button row.
        for (const auto& item : stack->itemVCs())
            if (auto* r = qobject_cast<popups::OneButtonViewController*>(item.data());
                r && r->mainTextField()->text() == text)
                return r;
        return nullptr;
    }
    void clickEntry(const QString& text)
    {
        auto* entry = row(text);
        // A failure here leaves only this helper, not the calling test; the message lists the rows
        // that were shown instead.
        ASSERT_TRUE(entry) << text.toStdString() << " among " << rowTexts().join(" | ").toStdString();
        clickRow(entry->theView());
        pump(0.6); // the pane slides in
    }
    QStringList marked()
    {
        QStringList out;
        auto* stack = shownStack();
        if (!stack)
            return out;
        // A row counts as marked by the color role of its layer, not by painted pixels, so the
        // answer does not depend on the reading mode. A row without a layer counts as unmarked.
        for (const auto& item : stack->itemVCs())
            if (auto* r = qobject_cast<popups::OneButtonViewController*>(item.data()); r
                && r->innerView()->layer()
                && r->innerView()->layer()->backgroundColorRole() == toolkit::ColorRole::SelectionGround)
                out << r->mainTextField()->text();
        return out;
    }
    toolkit::FocusEventSearchField* searchField() { return toc().topHeaderViewController()->searchField(); }
    void typeSearch(const QString& text)
    {
        auto* field = searchField();
        // The click comes first so that the field is focused as it would be for a user. The old
        // text is then removed by key, so the field sees ordinary editing. For an empty text
        // keyClicks sends nothing, and the call amounts to clearing the field and pressing Return.
        QTest::mouseClick(field, Qt::LeftButton);
        pump();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pump(0.1);
    }
    std::optional<KRBookLocation> entryStart(const QString& title)
    {
        // The flattened list holds nested entries too, so a chapter inside a part is found
        // whichever pane is open. With equal titles the first one counts, and no match gives
        // nullopt.
        for (const auto& item : panels().contentsModel()->_flattenedItems.value())
            if (item->title() == title)
                return item->location();
        return std::nullopt;
    }
};

} // namespace

// The side panel follows the page's reading mode: in Night its background is
// the night page's and its text light, readable on it; back in Day it is
// white with dark text again.
TEST_F(ContentsPanelTest, InNightModeThePanelIsDarkWithLightTextAndInDayWhiteWithDark)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002001"))));
    clickTab("contents");
    const QString entry = QStringLiteral("Part I: Small Matter");
    ASSERT_TRUE(row(entry));
    // Takes the colors from a picture of the panel, so the test judges what is really painted. The
    // row is looked up by its text each time, as a change of mode may have replaced it.
    const auto look = [this, entry] {
        QWidget* side = container()->panelSide();
        const QImage image = side->grab().toImage();
        QLabel* label = row(entry)->mainTextField();
        const QRect area(label->mapTo(side, QPoint(0, 0)), label->size());
        // The row's ground, right of its text.
        QWidget* rowView = row(entry)->theView();
        const QPoint ground = rowView->mapTo(side, QPoint(rowView->width() - 4, rowView->height() / 2));
        const QColor background = image.pixelColor(ground);
        return std::make_pair(background, inkOf(image.copy(area), background));
    };
    const auto chooseMode = [this](int mode) {
        // rx::just supplies one fixed mode. The view model gets it first and the appearance is
        // refreshed after that, with a pump after each so that queued work is done before the next
        // picture is taken.
        coordinator->readerViewModel()->bindMode(rx::just(mode));
        pump();
        coordinator->refreshReaderAppearance();
        pump();
    };

    auto [background, ink] = look();
    EXPECT_EQ(background, QColor(Qt::white));
    EXPECT_LT(luminance(ink), luminance(background));
    EXPECT_GE(contrast(ink, background), 4.5);

    chooseMode(1);
    std::tie(background, ink) = look();
    EXPECT_EQ(background, toolkit::nightPageColor());
    EXPECT_GT(luminance(ink), luminance(background)) << "light text on the dark ground";
    EXPECT_GE(contrast(ink, background), 4.5);
    testsupport::saveScreenshot(window.get(), "contents-night");

    // Going back to Day catches colors that were set for Night and then not restored.
    chooseMode(0);
    std::tie(background, ink) = look();
    EXPECT_EQ(background, QColor(Qt::white));
    EXPECT_LT(luminance(ink), luminance(background));
    EXPECT_GE(contrast(ink, background), 4.5);
}

TEST_F(ContentsPanelTest, TheContentsDrillDownAndGoToAnEntry)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002001"))));
    clickTab("contents");
    EXPECT_EQ(container()->sidePanel(), toc().panelViewController());
    // Kept to compare with after going back and after reopening: both must show exactly these rows
    // again.
    const QStringList root = rowTexts();
    ASSERT_GE(root.size(), 2) << root.join(" | ").toStdString();
    EXPECT_EQ(root.front(), "Preface");
    EXPECT_TRUE(root.contains("Part I: Small Matter")) << root.join(" | ").toStdString();
    EXPECT_EQ(row("Preface")->mainTextField()->toolTip().isEmpty(), false);
    testsupport::saveScreenshot(window.get(), "contents-root");

    clickEntry("Part I: Small Matter");
    // The header is kept because its back button is clicked later, after the pane opened on top of
    // this one has been left.
    auto* header = qobject_cast<popups::HeaderWithBackViewController*>(topPane()->headerVC.data());
    ASSERT_TRUE(header) << "a pane of its own";
    EXPECT_EQ(header->headerLabel()->text(), "Part I: Small Matter");
    const QStringList part = rowTexts();
    ASSERT_GE(part.size(), 2);
    // A click on the part's own row opens this pane and does not move the page, so the pane starts
    // with a row that goes to the part itself.
    EXPECT_EQ(part.front(), "Go to Part I: Small Matter");
    EXPECT_TRUE(part.contains("Chapter 1: Grains of Sand"));
    testsupport::saveScreenshot(window.get(), "contents-drill-down");

    clickEntry("Chapter 1: Grains of Sand");
    auto* inner = qobject_cast<popups::HeaderWithBackViewController*>(topPane()->headerVC.data());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->headerLeadingButton()->toolTip(), "Back to Part I: Small Matter");
    ASSERT_TRUE(row("1.2 What sand is made of"));

    // A leaf entry moves the page there; the pane stays.
    clickRow(row("1.2 What sand is made of")->theView());
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    auto* pane = topPane();
    // The same header object as before means that no new pane was pushed for the leaf entry.
    EXPECT_EQ(qobject_cast<popups::HeaderWithBackViewController*>(pane->headerVC.data()), inner);
    EXPECT_EQ(marked(), QStringList { "1.2 What sand is made of" });

    // Back, twice, by the back buttons.
    QTest::mouseClick(inner->headerLeadingButton(), Qt::LeftButton);
    pump(0.6);
    EXPECT_TRUE(rowTexts().contains("Chapter 1: Grains of Sand"));
    EXPECT_EQ(marked(), QStringList { "Chapter 1: Grains of Sand" });
    QTest::mouseClick(header->headerLeadingButton(), Qt::LeftButton);
    pump(0.6);
    EXPECT_EQ(rowTexts(), root);
    EXPECT_EQ(marked(), QStringList { "Part I: Small Matter" });

    // Opening the panel again shows the root pane.
    clickEntry("Part I: Small Matter");
    clickTab("contents");
    clickTab("contents");
    EXPECT_EQ(rowTexts(), root);
}

TEST_F(ContentsPanelTest, TheLastEntryIsMarkedWhenNothingStartsAfterTheLocation)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(false, "9780000002002"))));
    clickTab("contents");
    const QStringList root = rowTexts();
    ASSERT_GE(root.size(), 2);
    const auto& flat = panels().contentsModel()->_flattenedItems.value();
    ASSERT_FALSE(flat.empty());
    auto last = flat.back()->location();
    ASSERT_TRUE(last);
    // Three past the start of the last entry, so an entry at offset 100 gives 103. No later entry
    // exists to bound the search for the current one.
    coordinator->bookVC()->navigate(KRBookLocation(last->spineIndex(), last->offset() + 3));
    pump();
    // The last root row is either that last entry itself or the one that holds it, so it must
    // carry the mark.
    EXPECT_EQ(marked(), QStringList { root.back() });
}

TEST_F(ContentsPanelTest, TheSearchFindsTitlesAndKeepsRecents)
{
    // Set before open(), which passes the store on to the book view model. It wraps the engine's
    // store on the test's database, under the same user name that open() gives the reader.
    userDataStore = KRUserDataStoreAdapter::wrap(
        std::make_shared<KRUserDataStore>(storage.store->database(), QStringLiteral("navigation-user")));
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002003"))));
    clickTab("contents");
    const QStringList root = rowTexts();

    typeSearch("sand");
    EXPECT_EQ(rowTexts(), (QStringList { "[1 Result]", "Chapter 1: Grains of Sand" }));
    EXPECT_FALSE(topPane()->loadingView->isVisible());
    testsupport::saveScreenshot(window.get(), "contents-results");
    clickRow(row("Chapter 1: Grains of Sand")->theView());
    const auto start = entryStart("Chapter 1: Grains of Sand");
    ASSERT_TRUE(start);
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    // Only the spine index is compared, so the exact offset at which the page settles does not
    // matter.
    EXPECT_EQ(shown->spineIndex(), start->spineIndex());

    typeSearch("chapter");
    EXPECT_EQ(rowTexts().front(), "[3 Results]") << rowTexts().join(" | ").toStdString();

    typeSearch("zebra");
    // Without hits the pane's content is replaced by the null screen. There is no stack then, so
    // rowTexts() would only give an empty list.
    EXPECT_EQ(topPane()->contentVC.data(), toc().nullScreenViewController());
    EXPECT_EQ(toc().nullScreenViewController()->titleTextField()->text(), "Nothing here!");
    testsupport::saveScreenshot(window.get(), "contents-empty");

    // An empty search shows the entries, with no spinner left.
    typeSearch("");
    EXPECT_EQ(rowTexts(), root);
    EXPECT_FALSE(topPane()->loadingView->isVisible());

    // Focusing the field again shows the recent searches, newest first.
    QTest::mouseClick(searchField(), Qt::LeftButton);
    pump();
    // "zebra" is kept although it found nothing, while the empty search left no entry.
    EXPECT_EQ(rowTexts(), (QStringList { "[Recent Searches]", "zebra", "chapter", "sand" }));
    testsupport::saveScreenshot(window.get(), "contents-recents");
    // Choosing a recent search both fills the field and runs the search, with no Return needed.
    clickRow(row("sand")->theView());
    EXPECT_EQ(searchField()->text(), "sand");
    EXPECT_EQ(rowTexts(), (QStringList { "[1 Result]", "Chapter 1: Grains of Sand" }));

    // Escape in the field cancels: the entries come back.
    toc().searchCanceled();
    EXPECT_EQ(rowTexts(), root);
}

TEST_F(ContentsPanelTest, AFailedLoadIsSaidAndTriedAgainAtTheNextOpening)
{
    auto book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002004"));
    // The reader reads the contents too (its contents menu): only the
    // panel's own loads count here, the first of them failing.
    int loads = 0;
    // Zero matches no load, because the counter is already at least 1 when it is compared. The
    // real number is set once the book is open.
    int failingLoad = 0;
    // The engine's book is taken out of its adapter so that the script below can give the true
    // contents for the loads that should succeed.
    auto real = static_cast<KRBookAdapter&>(*book->real()).book();
    book->contents = [&loads, &failingLoad, real] {
        ++loads;
        if (loads == failingLoad)
            return rx::error<KRTableOfContentsCollection>(rx::Error(std::runtime_error("unreadable")));
        return rx::just(real->tableOfContents());
    };
    ASSERT_TRUE(open(book));
    pump();
    const int readersLoads = loads;
    // If opening the reader took one load, this is 2: the panel's first load fails and its next
    // one, the third, succeeds.
    failingLoad = readersLoads + 1;
    clickTab("contents");
    EXPECT_EQ(loads, readersLoads + 1);
    auto* screen = qobject_cast<popups::NullScreenViewController*>(topPane()->contentVC.data());
    ASSERT_TRUE(screen) << "not an empty list";
    EXPECT_EQ(screen->titleTextField()->text(), "The contents could not be loaded.");

    // Closes the panel and opens it again. Exactly one more load must follow, which shows that the
    // failure was not kept as the answer.
    clickTab("contents");
    clickTab("contents");
    EXPECT_EQ(loads, readersLoads + 2);
    EXPECT_EQ(rowTexts().front(), "Preface");
}

TEST_F(ContentsPanelTest, TheFocusedRowKeepsTheFocusWhenTheRowsAreMadeAnew)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002001"))));
    // Qt reports a focus widget only for an active window, so the focus checks need this wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickTab("contents");
    const QStringList root = rowTexts();
    ASSERT_GE(root.size(), 2);
    row(root[1])->theView()->setFocus(Qt::TabFocusReason);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), row(root[1])->theView());

    // The book learns late that it has page labels: the rows are made again.
    auto* before = row(root[1]);
    // Setting the flag to true and then false changes it at least once, whatever it was at the
    // start.
    toc().setHasPageLabels(true);
    pump();
    toc().setHasPageLabels(false);
    pump();
    // The old pointer is only compared, never followed, as its row may be gone. If the rows were
    // the same objects, the focus check below would prove nothing.
    ASSERT_NE(row(root[1]), before) << "the rows were made anew";
    EXPECT_EQ(QApplication::focusWidget(), row(root[1])->theView())
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// A drill-down pane's title that is wider than the header is cut short with
// "…" at its end, as the label shows it, not clipped mid-letter.
TEST_F(ContentsPanelTest, ALongDrillDownTitleEndsWithAnEllipsis)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000002001"))));
    clickTab("contents");
    clickEntry("Part I: Small Matter");
    clickEntry("Chapter 1: Grains of Sand");
    auto* header = qobject_cast<popups::HeaderWithBackViewController*>(topPane()->headerVC.data());
    ASSERT_TRUE(header);
    QLabel* title = header->headerLabel();
    const QString full = QStringLiteral("Chapter 1: Grains of Sand");
    ASSERT_EQ(title->text(), full);
    const int room = title->contentsRect().width();
    // The premise of the test: with a title that fits, the elided text would equal the full one
    // and the comparison below would pass without a cut.
    ASSERT_GT(title->fontMetrics().horizontalAdvance(full), room)
        << "the title fits its header: nothing to cut";

    // What shows is what a label of the same font shows for the title cut
    // short at the same width.
    QLabel expected(title->fontMetrics().elidedText(full, Qt::ElideRight, room));
    // Font, palette, ground, alignment and size must all match, because the two labels are
    // compared pixel by pixel.
    expected.setFont(title->font());
    expected.setPalette(title->palette());
    expected.setAutoFillBackground(title->autoFillBackground());
    expected.setAlignment(title->alignment());
    expected.setFixedSize(title->size());
    EXPECT_TRUE(expected.text().endsWith(QChar(0x2026))) << expected.text().toStdString();
    // The label's text() stays the full title, as checked above, so the cut can be seen only in
    // what is painted.
    EXPECT_EQ(title->grab().toImage(), expected.grab().toImage())
        << "the header shows the title clipped, not cut short with \"…\"";
    testsupport::saveScreenshot(window.get(), "contents-long-title");
}
