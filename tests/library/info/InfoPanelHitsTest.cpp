// The info panel's counts and hits against the book's own reader: the footer
// counts a book's highlights and notes, and the info panel and the reader's
// search panel, over one book and one query, list the same hits under the
// same headings; a hit opened from the info panel shows on the page.

#include "InfoPanelTestSupport.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "library/info/ContentMatchItemView.h"
#include "library/info/ViewPanelViewController.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/ButtonRows.h"
#include "popups/StackViewControllers.h"
#include "reader/core/ReaderFactory.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/navigation/TOCCoordinator.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/DrawnButtons.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;
using library::ViewPanelViewController;

namespace {

// Three chapters; the second has two sections. "river" shows in many
// paragraphs, twice in some, and deep enough in to lie pages away.
epubgen::BookSpec riverBook()
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("Rivers and Their Valleys");
    spec.authors = { QStringLiteral("Rhea Brook") };
    spec.isbn = servicetest::kBookA;
    spec.publisher = QStringLiteral("Northgate Academic");
    const auto paragraphs = [](int chapter, int count) {
        QStringList out;
        for (int p = 0; p < count; ++p) {
            QString text
                = QStringLiteral("Paragraph %1 of part %2 tells of stones, sand and the slow work of "
                                 "water on the land over many long years.")
                      .arg(p)
                      .arg(chapter);
            if (p % 7 == 3)
                text += QStringLiteral(" Here the river bends.");
            if (p % 11 == 5)
                text += QStringLiteral(" A river meets another river at the delta.");
            out << text;
        }
        return out;
    };
    for (int c = 1; c <= 3; ++c) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("ch%1").arg(c);
        chapter.title = QStringLiteral("Chapter %1").arg(c);
        chapter.paragraphs = paragraphs(c, 24);
        if (c == 2)
            for (int s = 1; s <= 2; ++s)
                chapter.sections.push_back({ QStringLiteral("ch2s%1").arg(s),
                    QStringLiteral("Section 2.%1").arg(s), paragraphs(20 + s, 24), {} });
        spec.chapters.push_back(chapter);
    }
    return spec;
}

class InfoPanelHitsTest : public infotest::SignedInLibraryTest {
protected:
    InfoPanelHitsTest()
        : SignedInLibraryTest(
            { { QJsonObject { { "id", servicetest::kBookA }, { "file", "book-a.epub" }, { "version", "1" },
                    { "title", "Rivers and Their Valleys" }, { "author", "Rhea Brook" } },
                riverBook() } })
    {
        h.manager->readerFactory = reader::makeReaderFactory(h.manager, h.session);
        book = h.model(servicetest::kBookA);
        book->download(true);
        // Until the download has ended, not only its file is in place: a book
        // opened before its version is recorded is offered as updated.
        EXPECT_TRUE(
            time.pump([&] { return book->_downloadState.value() == library::DownloadState::bookOnDevice; }));
        time.advance(0.1);
    }

    ViewPanelViewController* searchInPanel(const QString& query)
    {
        h.coordinator->showInfoPanel(book, QString(), nullptr, QString(), nullptr);
        time.advance(0.6);
        auto* panel = h.coordinator->viewPanelViewController();
        EXPECT_TRUE(panel);
        if (!panel)
            return nullptr;
        EXPECT_TRUE(time.pump([&] { return panel->flattenedItems.size() >= 3; }));
        auto* field = panel->searchField();
        field->setFocus();
        QTest::keyClicks(field, query);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(time.pump([&] { return panel->rowCount() > 0; }));
        return panel;
    }

    reader::ReaderCoordinator* reader() const
    {
        return dynamic_cast<reader::ReaderCoordinator*>(h.manager->currentReaderCoordinator().get());
    }

    std::shared_ptr<library::BookViewModel> book;
};

// The rows of the reader's contents panel as it shows them.
QStringList contentsRows(navigation::TOCCoordinator& toc)
{
    QStringList texts;
    auto* pane = dynamic_cast<panels::PanelPaneViewController*>(toc.panelViewController()->visiblePage());
    auto* stack = pane ? qobject_cast<popups::StackViewController*>(pane->contentVC.data()) : nullptr;
    if (!stack)
        return texts;
    for (const auto& item : stack->itemVCs())
        if (auto* row = qobject_cast<popups::OneButtonViewController*>(item.data()))
            texts << row->mainTextField()->text();
    return texts;
}

// The headings (title and count) of a list of rows.
std::vector<std::pair<QString, int>> headings(const std::vector<reader::SearchResultRow>& rows)
{
    std::vector<std::pair<QString, int>> out;
    for (const auto& row : rows)
        if (row.kind == reader::SearchResultRow::Kind::chapterHeadingRow)
            out.emplace_back(row.title, row.count);
    return out;
}

std::vector<KRBookLocation> locations(const reader::SearchHitList& hits)
{
    std::vector<KRBookLocation> out;
    for (const auto& hit : hits)
        out.push_back(hit->location());
    return out;
}

} // namespace

TEST_F(InfoPanelHitsTest, theFooterCountsTheBooksHighlightsAndNotes)
{
    const auto kr = book->krBook();
    ASSERT_TRUE(kr && kr->userData());
    auto store = kr->userData();
    if (store->highlighters().empty()) {
        ASSERT_TRUE(store->createHighlighter(QStringLiteral("Mine"), KRHighlighterColorEnum(1), false));
    }
    // Twelve highlights over the three chapters, five with notes.
    for (int n = 0; n < 12; ++n) {
        const KRBookLocation start(n % 3, 40 + 60 * n);
        const auto token = store->createHighlight(kr->getIdentifier(),
            KRBookTextRange(start, KRBookLocation(start.spineIndex(), start.offset() + 20)),
            QStringLiteral("passage %1").arg(n));
        ASSERT_TRUE(token) << n;
        if (n < 5) {
            ASSERT_TRUE(store->setNote(token->id, QStringLiteral("note %1").arg(n)));
        }
    }
    h.coordinator->showInfoPanel(book, QStringLiteral("Details"), nullptr, QString(), nullptr);
    time.advance(0.6);
    auto* panel = h.coordinator->viewPanelViewController();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(time.pump([&] { return panel->numberOfHighlights == 12 && panel->numberOfNotes == 5; }))
        << panel->numberOfHighlights << " highlights, " << panel->numberOfNotes << " notes";
    EXPECT_FALSE(panel->footerView()->isHidden());
    EXPECT_EQ(panel->footerButton(0)->text(), "12 Highlights");
    EXPECT_EQ(panel->footerButton(1)->text(), "5 Notes");
    EXPECT_FALSE(panel->footerButton(0)->isHidden());
    EXPECT_FALSE(panel->footerButton(1)->isHidden());
    testsupport::saveScreenshot(panel->view(), "info-footer-counts");
}

TEST_F(InfoPanelHitsTest, bothPanelsAgreeOnTheHitsAndAHitOpensOnItsPage)
{
    auto* panel = searchInPanel(QStringLiteral("river"));
    ASSERT_TRUE(panel);
    const auto panelHeadings = headings(panel->interLeavedSearchResults);
    const auto panelHits = locations(panel->hits_);
    ASSERT_EQ(panelHeadings.size(), 3u) << "the three chapters";
    // A paragraph that names the river twice gives two hits.
    ASSERT_GT(panelHits.size(), 10u);

    // Open the last hit of the second chapter, pages into it.
    int row = -1;
    bool inChapter = false;
    for (int r = 0; r < panel->rowCount(); ++r) {
        const auto& entry = panel->interLeavedSearchResults[std::size_t(r)];
        if (entry.kind == reader::SearchResultRow::Kind::chapterHeadingRow)
            inChapter = entry.title == QStringLiteral("Chapter 2");
        else if (inChapter)
            row = r;
    }
    ASSERT_GE(row, 0);
    const auto& chosen = panel->interLeavedSearchResults[std::size_t(row)];
    const auto hit = panel->hits_[std::size_t(chosen.resultIndex)];
    const KRBookLocation target = hit->location();
    auto* table = panel->contentMatchTable();
    table->setFocus();
    for (int r = 0; r <= row; ++r)
        QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(panel->currentRow(), row);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(
        time.pump([&] { return reader() && reader()->bookVC() && reader()->bookVC()->currentLocation(); }));
    auto* page = dynamic_cast<ViewerBookViewController*>(reader()->bookVC().get());
    ASSERT_TRUE(page);
    // The page shows the hit.
    const KRBookTextRange hitRange(target, KRBookLocation(target.spineIndex(), target.offset() + 5));
    ASSERT_TRUE(time.pump([&] {
        time.advance(0.1);
        return page->rectForRange(hitRange).has_value();
    })) << "shown at "
        << page->currentLocation()->offset() << " in " << page->currentLocation()->spineIndex() << ", hit at "
        << target.offset() << " in " << target.spineIndex();

    // The reader's search panel ran the same query: the same hits under the
    // same headings with the same counts.
    auto* panels = reader()->sidePanels();
    ASSERT_TRUE(panels);
    auto& search = panels->search();
    ASSERT_TRUE(time.pump([&] {
        time.advance(0.1);
        return !search.hits().empty();
    }));
    EXPECT_EQ(headings(search.interLeavedSearchResults()), panelHeadings);
    EXPECT_EQ(locations(search.hits()), panelHits);

    // Its row of the same hit lands on the same page.
    page->navigate(KRBookLocation(0, 0));
    ASSERT_FALSE(page->rectForRange(hitRange).has_value());
    search.selectSearchResult(row);
    EXPECT_TRUE(page->rectForRange(hitRange).has_value());
}

// The info panel and the reader's panels of one book share its contents,
// search and notebook, whichever of them shows first: the contents panel
// lists the chapters under which the info panel places its hits, as the
// very same entries.
class InfoPanelAndReaderTest : public InfoPanelHitsTest, public ::testing::WithParamInterface<bool> { };

TEST_P(InfoPanelAndReaderTest, shareTheBooksContentsSearchAndNotebookWhicheverShowsFirst)
{
    const bool infoPanelFirst = GetParam();
    ViewPanelViewController* panel = nullptr;
    const auto showInfo = [&] {
        h.coordinator->showInfoPanel(book, QString(), nullptr, QString(), nullptr);
        time.advance(0.6);
        panel = h.coordinator->viewPanelViewController();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(time.pump([&] { return panel->flattenedItems.size() >= 3; }))
            << panel->flattenedItems.size();
    };
    if (infoPanelFirst)
        showInfo();
    h.manager->openBook(book);
    ASSERT_TRUE(time.pump([&] { return reader() && reader()->sidePanels(); }));
    // The book's reader, held: the info panel shown next may make the
    // library the current tab.
    reader::ReaderCoordinator* opened = reader();
    auto* panels = opened->sidePanels();
    auto& toc = panels->contents();
    ASSERT_TRUE(time.pump([&] {
        time.advance(0.1);
        return contentsRows(toc).size() == 3;
    })) << contentsRows(toc).join(" | ").toStdString();
    EXPECT_EQ(contentsRows(toc), (QStringList { "Chapter 1", "Chapter 2", "Chapter 3" }));
    if (!infoPanelFirst)
        showInfo();
    ASSERT_TRUE(panel);

    const auto entries = panels->contentsModel()->_flattenedItems.value();
    ASSERT_EQ(entries.size(), panel->flattenedItems.size());
    for (std::size_t n = 0; n < entries.size(); ++n)
        EXPECT_EQ(entries[n].get(), panel->flattenedItems[n].get()) << "entry " << n << " is one object";
    EXPECT_EQ(panels->contentsModel(), book->tableOfContentsViewModel());
    EXPECT_EQ(panels->searchModel(), book->bookSearchViewModel());
    EXPECT_EQ(opened->notebookViewModel(), book->notebookViewModel());
}

INSTANTIATE_TEST_SUITE_P(InfoPanelFirstOrReaderFirst, InfoPanelAndReaderTest, ::testing::Bool());
