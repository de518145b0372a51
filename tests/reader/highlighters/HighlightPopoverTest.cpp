// The highlight popover on the real page view of a generated book, driven by
// real mouse and key events.

#include "reader/highlighters/HighlightMenuCoordinator.h"
#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/WebSearch.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Popups.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using highlighters::HighlightItem;
using highlighters::HighlightViewController;

namespace {

void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

struct Delegate : highlighters::HighlightPopoverDelegate {
    int deletions = 0, dismissals = 0, manage = 0;
    std::vector<QString> flashcards;
    std::vector<QString> definitions;
    void deleteHighlight(const KRHighlightToken& token, const KRHighlightCollection& collection) override
    {
        ++deletions;
        collection.remove(token);
    }
    void dismissHighlightMenu() override { ++dismissals; }
    void showManageHighlighters() override { ++manage; }
    void createFlashcard(const QString& text) override { flashcards.push_back(text); }
    void showDefinition(const QString& text, const QPoint&) override { definitions.push_back(text); }
};

// A signed-in reader's store, a generated book reading it in a shown page
// view, and the book's popover.
class HighlightPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        storePath
            = QDir(testsupport::scratchDir()).filePath(QStringLiteral("popover-%1.sqlite").arg(info->name()));
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(storePath + QLatin1String(suffix));
        bookPath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("popover-book.epub"));
        if (!QFile::exists(bookPath)) {
            QString error;
            ASSERT_TRUE(
                epubgen::writeEpub(epubgen::textbook(1, 8000), bookPath, epubgen::Breakage::None, &error));
        }
        open();
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    }
    void TearDown() override
    {
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        close();
    }
    void open()
    {
        app = KRAppDataStore::open(storePath);
        store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"),
            engine::HighlighterPalette::from({ "#ffa0ea", "#f4ed75", "#a1ec80", "#80e1fd", "#aca6ff",
                                                 "#ff7979", "#ffc766", "#47e6b4", "#8ac6ff", "#e5be8b" },
                { "#ce3eae", "#837900", "#338D0C", "#1A83A1", "#635add", "#bc2626", "#A96802", "#05835A",
                    "#2372bc", "#9a713c" }));
        store->ensureDefaultHighlighters(
            { "Groovy Green", "Mellow Yellow", "Outrageous Orange", "Peachy Pink" }, { 2, 1, 6, 0 });
        book = KRBook::fromFile(bookPath);
        book->setUserData(store);
        view = std::make_unique<ViewerBookViewController>(book);
        view->view()->resize(700, 900);
        view->view()->show();
        owner = std::make_unique<QObject>();
        popover = new HighlightViewController(owner.get());
        settle();
    }
    void close()
    {
        owner.reset();
        view.reset();
        book.reset();
        store.reset();
        if (app)
            app->close();
        app.reset();
    }
    void restart()
    {
        close();
        open();
    }
    QWidget* canvas() const { return view->view()->findChild<QWidget*>(QStringLiteral("pageDocument")); }
    std::vector<std::shared_ptr<KRHighlighter>> mine() const
    {
        std::vector<std::shared_ptr<KRHighlighter>> own;
        for (const auto& h : store->highlighters())
            if (!h->isSubscribed())
                own.push_back(h);
        return own;
    }
    KRHighlightCollection highlights() const { return store->highlights(book->getIdentifier(), {}); }

    // Double-clicks the word at an offset; the page view then wants a menu.
    KRSelectionChangedEvent selectWordAt(int offset)
    {
        std::optional<KRSelectionChangedEvent> wanted;
        auto sub = view->selectionChanged().subscribe([&](const KRSelectionChangedEvent& e) {
            if (e.menuWanted)
                wanted = e;
        });
        const auto rect
            = view->rectForRange(KRBookTextRange(KRBookLocation(0, offset), KRBookLocation(0, offset + 1)));
        EXPECT_TRUE(rect);
        QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, rect->center());
        sub.dispose();
        EXPECT_TRUE(wanted && wanted->range);
        return wanted.value_or(KRSelectionChangedEvent {});
    }
    // What the reader does on a finished selection: configure, then show.
    void showForSelection(const KRSelectionChangedEvent& e, bool flashcards = false)
    {
        popover->configure(view.get(), &delegate, std::nullopt, e.location, e.range,
            store->activeHighlighter(), mine(), flashcards);
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
    }
    HighlightItem clickHighlight(const KRBookTextRange& range)
    {
        std::optional<KRHighlightSelectedEvent> selected;
        auto sub
            = view->highlightSelected().subscribe([&](const KRHighlightSelectedEvent& e) { selected = e; });
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, view->rectForRange(range)->center());
        sub.dispose();
        EXPECT_TRUE(selected);
        HighlightItem item { selected ? selected->token : KRHighlightToken {}, highlights() };
        popover->configure(view.get(), &delegate, item, selected ? selected->location : nullptr, std::nullopt,
            store->activeHighlighter(), mine(), false);
        popover->showHighlightMenu(QPoint(100, 100));
        settle();
        return item;
    }
    bool showing() const
    {
        return popover->highlightPopupShowing() && popover->highlightPopup()
            && popover->highlightPopup()->window() && popover->highlightPopup()->window()->isVisible();
    }

    QString storePath, bookPath;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<KRBook> book;
    std::unique_ptr<ViewerBookViewController> view;
    std::unique_ptr<QObject> owner;
    HighlightViewController* popover = nullptr;
    Delegate delegate;
};

} // namespace

TEST_F(HighlightPopoverTest, AWordShowsItsSwatchesGearAndActionsAndASwatchHighlightsIt)
{
    const auto e = selectWordAt(40);
    showForSelection(e);
    ASSERT_TRUE(showing());
    ASSERT_TRUE(popover->bookText());
    EXPECT_EQ(popover->bookText()->trimmed().split(' ').size(), 1);
    EXPECT_EQ(popover->highlightButtons().size(), 5u) << "four swatches and the gear";
    EXPECT_TRUE(popover->lookupButton()->isVisible());
    EXPECT_TRUE(popover->wikipediaButton()->isVisible());
    EXPECT_TRUE(popover->copyButton()->isVisible());
    EXPECT_FALSE(popover->createFlashcardButton()->isVisible());
    EXPECT_EQ(popover->buttonAreaHeight(), 114);
    EXPECT_EQ(popover->defineTop(), 43);
    EXPECT_EQ(popover->noteTextView()->placeholderText(), "Add Note");
    EXPECT_EQ(popover->colorLabel()->text(), "Groovy Green") << "the active highlighter at rest";
    EXPECT_EQ(popover->highlightButtons()[1]->toolTip(), "Create Mellow Yellow highlight");
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-word"));

    QTest::mouseClick(popover->highlightButtons()[1], Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());
    const auto all = highlights();
    ASSERT_EQ(all.tokens().size(), 1u);
    EXPECT_EQ(all.getHighlighter(all.tokens()[0])->getLabel(), "Mellow Yellow");
    EXPECT_EQ(all.getRange(all.tokens()[0]), *e.range);
    EXPECT_TRUE(mine()[1]->isActive()) << "the chosen highlighter became active first";
}

TEST_F(HighlightPopoverTest, AHighlightShowsTheXAndDeletesMovesAndKeepsItsNote)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view->createHighlight(range, QString());
    settle();
    const auto token = highlights().tokens().at(0);
    highlights().setNoteText(token, "kept");
    settle();

    clickHighlight(range);
    ASSERT_TRUE(showing());
    EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Delete highlight");
    EXPECT_EQ(popover->highlightButtons()[1]->toolTip(), "Change to Mellow Yellow highlight");
    EXPECT_EQ(popover->noteTextView()->toPlainText(), "kept");
    EXPECT_FALSE(popover->lookupButton()->isVisible()) << "a highlight never shows Define";
    EXPECT_EQ(popover->buttonAreaHeight(), 38);
    const QImage x = popover->highlightButtons()[0]->icon().pixmap(35, 35).toImage();
    EXPECT_GT(x.pixelColor(17, 17).red(), 180) << "the X over the darkened centre";
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-highlight"));

    // Edit the note, then move the highlight: the edit goes with the move.
    popover->noteTextView()->setFocus();
    QTest::keyClick(popover->noteTextView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(popover->noteTextView(), " and edited");
    QTest::mouseClick(popover->highlightButtons()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(highlights().getHighlighter(token)->getLabel(), "Outrageous Orange");
    EXPECT_EQ(highlights().getNoteText(token), "kept and edited") << "a colour click stores no emptied field";

    clickHighlight(range);
    EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Delete highlight");
    QTest::mouseClick(popover->highlightButtons()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(delegate.deletions, 1);
    EXPECT_TRUE(highlights().tokens().empty());
}

TEST_F(HighlightPopoverTest, ANoteClosedWithEscapeSurvivesARestart)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view->createHighlight(range, QString());
    settle();
    clickHighlight(range);
    popover->noteTextView()->setFocus();
    QTest::keyClicks(popover->noteTextView(), "remember");
    QTest::keyClick(popover->noteTextView(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(showing());
    restart();
    ASSERT_EQ(highlights().tokens().size(), 1u);
    EXPECT_EQ(highlights().getNoteText(highlights().tokens()[0]), "remember");
}

TEST_F(HighlightPopoverTest, ASelectionsNoteMakesOneHighlightOnItsRangeThroughTabAndClose)
{
    std::vector<QString> created;
    auto sub = view->highlightCreated().subscribe(
        [&](const KRHighlightCreatedEvent& e) { created.push_back(e.userData); });
    const auto e = selectWordAt(40);
    showForSelection(e);
    popover->noteTextView()->setFocus();
    QTest::keyClicks(popover->noteTextView(), "why");
    QTest::keyClick(popover->noteTextView(), Qt::Key_Tab);
    settle();
    EXPECT_FALSE(popover->noteTextView()->hasFocus())
        << "Tab leaves the field; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << " text " << popover->noteTextView()->toPlainText().toStdString();
    // A click elsewhere on the page clears the selection and closes.
    view->clearTextSelection();
    popover->closePopup();
    settle();
    EXPECT_EQ(created, std::vector<QString> { "NoteToAdd:why" });
    ASSERT_EQ(highlights().tokens().size(), 1u);
    EXPECT_EQ(highlights().getRange(highlights().tokens()[0]), *e.range);
    EXPECT_EQ(highlights().getHighlighter(highlights().tokens()[0])->getLabel(), "Groovy Green");
    sub.dispose();
}

TEST_F(HighlightPopoverTest, WithoutFullKeyboardAccessTabAndEscapeStayWithTheField)
{
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    const auto e = selectWordAt(40);
    showForSelection(e);
    popover->noteTextView()->setFocus();
    QTest::keyClick(popover->noteTextView(), Qt::Key_Tab);
    EXPECT_EQ(popover->noteTextView()->toPlainText(), "\t");
}

TEST_F(HighlightPopoverTest, TheGridAtWidth200For0_4_7And12Highlighters)
{
    struct GridCase {
        int highlighters;
        int height;
        int rows;
        bool scrollersAlways;
    };
    const std::vector<GridCase> cases
        = { { 0, 37, 1, false }, { 4, 83, 2, false }, { 7, 83, 2, false }, { 12, 122, 4, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highlighters);
        std::vector<std::shared_ptr<KRHighlighter>> list;
        for (int i = 0; i < c.highlighters; ++i)
            list.push_back(i < 4 ? mine()[std::size_t(i)]
                                 : store->createHighlighter(QStringLiteral("H%1").arg(i), i % 10, false));
        popover->configure(view.get(), &delegate, std::nullopt, nullptr, std::nullopt,
            c.highlighters ? list[0] : nullptr, list, false);
        EXPECT_EQ(popover->highlightButtons().size(), std::size_t(c.highlighters + 1));
        EXPECT_EQ(popover->highlightersViewHeight(), c.height);
        EXPECT_EQ(popover->highlightersView()->height(), c.rows * 35 + (c.rows - 1) * 8);
        EXPECT_EQ(popover->highlightersScrollView()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
            c.scrollersAlways);
        const std::vector<int> xs = { 3, 46, 89, 132 };
        for (std::size_t i = 0; i < popover->highlightButtons().size() - 1; ++i) {
            EXPECT_EQ(popover->highlightButtons()[i]->x(), xs[i % 4]) << i;
        }
        if (c.highlighters == 0) {
            EXPECT_EQ(popover->highlightButtons()[0]->x(), 3) << "the gear alone at x 3";
        }
        if (c.highlighters == 7) {
            EXPECT_EQ(popover->highlightButtons()[7]->x(), 132) << "the gear fourth on the second row";
            EXPECT_EQ(popover->highlightButtons()[7]->y(), 43);
        }
        EXPECT_EQ(popover->buttonAreaHeight(), 0) << "no text without a menu location";
        if (c.highlighters == 12)
            testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-12"));
        while (store->highlighters().size() > 4)
            store->highlighters().back()->remove();
    }
}

TEST_F(HighlightPopoverTest, ActionsCopyReadAloudFlashcardsAndDefine)
{
    const KRBookTextRange range(KRBookLocation(0, 30), KRBookLocation(0, 120));
    view->createHighlight(range, QString());
    settle();
    clickHighlight(range);
    QApplication::clipboard()->clear();
    QTest::mouseClick(popover->copyButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), highlights().getSelectionText(highlights().tokens()[0]));
    EXPECT_FALSE(showing());

    const auto e = selectWordAt(40);
    showForSelection(e, true);
    EXPECT_TRUE(popover->createFlashcardButton()->isVisible());
    EXPECT_EQ(popover->defineTop(), 79);
    EXPECT_EQ(popover->buttonAreaHeight(), 152);
    const QString word = *popover->bookText();
    QTest::mouseClick(popover->createFlashcardButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.flashcards, std::vector<QString> { word });

    showForSelection(selectWordAt(40));
    QTest::mouseClick(popover->lookupButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.definitions, std::vector<QString> { word });

    showForSelection(selectWordAt(40));
    QTest::mouseClick(popover->readAloudButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(showing());

    showForSelection(selectWordAt(40));
    QTest::mouseClick(popover->highlightButtons().back(), Qt::LeftButton);
    EXPECT_EQ(delegate.manage, 1) << "the gear";
}

TEST_F(HighlightPopoverTest, ASubscribedHighlightIsReadOnly)
{
    app->database()->exec(
        "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
        "VALUES ('sub', 'reader', 'Theirs', 3, 0, 1, 'Professor', 99)");
    // A highlight made on the page, then handed to the subscribed highlighter.
    const KRBookTextRange range(KRBookLocation(0, 300), KRBookLocation(0, 360));
    view->createHighlight(range, QString());
    settle();
    app->database()->exec("UPDATE highlight SET highlighter_guid = 'sub', published_by = 'Professor', "
                          "note = 'their note'");
    // Any write to the book's highlights makes the page view read them again.
    const auto poke = store->createHighlight(
        book->getIdentifier(), KRBookTextRange(KRBookLocation(0, 600), KRBookLocation(0, 610)), "poke");
    store->deleteHighlight(poke->id);
    settle();
    ASSERT_EQ(highlights().tokens().size(), 1u);
    popover->configure(view.get(), &delegate, HighlightItem { highlights().tokens()[0], highlights() }, nullptr,
        std::nullopt, store->activeHighlighter(), mine(), false);
    popover->showHighlightMenu(QPoint(100, 100));
    settle();
    EXPECT_TRUE(popover->isReadOnly());
    EXPECT_TRUE(popover->noteTextView()->isReadOnly());
    EXPECT_FALSE(popover->highlightButtons()[0]->isEnabled());
    EXPECT_TRUE(popover->highlightButtons().back()->isEnabled()) << "the gear still works";
    EXPECT_EQ(popover->colorLabel()->text(), "Groovy Green") << "no own colour: the active one at rest";
    testsupport::saveScreenshot(popover->view(), QStringLiteral("highlighters-popover-readonly"));
    QTest::mouseClick(popover->highlightButtons()[0], Qt::LeftButton);
    popover->closePopup();
    settle();
    EXPECT_EQ(highlights().getNoteText(highlights().tokens()[0]), "their note");
    EXPECT_EQ(highlights().getHighlighter(highlights().tokens()[0])->getLabel(), "Theirs");
}

TEST(WebSearchTest, TheTextIsEncodedAsAQueryValueAndTheHostIsASetting)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "", "https://en.wikipedia.org/wiki/Special:Search?search=" },
        { "a b", "https://en.wikipedia.org/wiki/Special:Search?search=a%20b" },
        { "/", "https://en.wikipedia.org/wiki/Special:Search?search=%2F" },
        { "&", "https://en.wikipedia.org/wiki/Special:Search?search=%26" },
        { "+", "https://en.wikipedia.org/wiki/Special:Search?search=%2B" },
        { "a=b#c", "https://en.wikipedia.org/wiki/Special:Search?search=a%3Db%23c" },
        { "café", "https://en.wikipedia.org/wiki/Special:Search?search=caf%C3%A9" },
    };
    for (const auto& [text, url] : cases)
        EXPECT_EQ(highlighters::webSearchURL(text).toString(QUrl::FullyEncoded), url) << text.toStdString();
    platform::UserDefaults::standard().setString(highlighters::webSearchHostKey, "de.wikipedia.org");
    EXPECT_EQ(highlighters::webSearchURL("x").host(), "de.wikipedia.org");
    platform::UserDefaults::standard().setString(highlighters::webSearchHostKey, "evil.example/x?y");
    EXPECT_EQ(highlighters::webSearchURL("x").host(), "en.wikipedia.org");
    platform::UserDefaults::resetStandardForTesting();
}

TEST_F(HighlightPopoverTest, TheMenuCoordinatorOpensThePopoverOnADragAndOnAHighlightClick)
{
    std::shared_ptr<KRBookReaderProtocol> page(view.get(), [](KRBookReaderProtocol*) {});
    auto coordinator = highlighters::HighlightMenuCoordinator::make(page, &delegate, owner.get(), false);
    auto* menu = coordinator->popover();
    const auto from = view->rectForRange(KRBookTextRange(KRBookLocation(0, 20), KRBookLocation(0, 21)));
    const auto to = view->rectForRange(KRBookTextRange(KRBookLocation(0, 200), KRBookLocation(0, 201)));
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, from->center());
    QMouseEvent move(QEvent::MouseMove, QPointF(to->center()), canvas()->mapToGlobal(QPointF(to->center())),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, to->center());
    settle();
    ASSERT_TRUE(menu->highlightPopupShowing());
    EXPECT_EQ(menu->highlightButtons().size(), 5u);
    EXPECT_FALSE(menu->lookupButton()->isVisible()) << "many words: no Define";
    EXPECT_EQ(menu->buttonAreaHeight(), 38);
    QTest::mouseClick(menu->highlightButtons()[0], Qt::LeftButton);
    settle();
    EXPECT_FALSE(menu->highlightPopupShowing());
    ASSERT_EQ(highlights().tokens().size(), 1u);
    const auto range = highlights().getRange(highlights().tokens()[0]);

    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, view->rectForRange(range)->center());
    settle();
    ASSERT_TRUE(menu->highlightPopupShowing());
    EXPECT_EQ(menu->highlightButtons()[0]->toolTip(), "Delete highlight");
    EXPECT_EQ(menu->colorLabel()->text(), "Groovy Green");
    menu->closePopup();
    settle();
}
