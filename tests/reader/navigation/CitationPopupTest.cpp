/*
 * Opens the citation and page-link popups by clicking the reader's bottom tool bar, then checks
 * what they show and what their copy buttons leave on the pasteboard. A click does not return
 * until the popup closes, so a test hands its steps to whileShowing, which runs them from a timer
 * once the popup is visible. The pasteboard outlives a single test, so SetUp seeds it anew each
 * time. The last two tests build the view controllers directly, with no book or coordinator.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "platform/Pasteboard.h"
#include "reader/navigation/CitationViewController.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QTimer>

using namespace navtest;
using navigation::CitationViewController;
using navigation::CopyURLViewController;

namespace {

class CitationPopupTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        // open() hands appConfig to the coordinator, so the buttons are set here, before a test
        // opens its book.
        appConfig->readerBottomTabBarButtons = { { "citation", true, "icon_citation", "Citation", "Citation",
                                                     "Cite this page" },
            { "copy_link", true, "icon_copy_link", "Copy Link", "Copy Link", "Copy a link to this page" } };
        platform::Pasteboard::general().clearContents();
        // A known word lets a test prove that a refused copy changed nothing: the pasteboard must
        // still read "kept".
        platform::Pasteboard::general().setString(QStringLiteral("kept"));
    }

    // Clicks a tool bar button; the modal popup runs its own loop, in which
    // the steps run; the last one should close it.
    void whileShowing(const QString& toolbarButton, std::function<void()> steps)
    {
        // container() goes through the coordinator, so open() must have succeeded before this is
        // called.
        auto* button
            = container()->view()->findChild<QAbstractButton*>(QStringLiteral("toolbar_") + toolbarButton);
        ASSERT_TRUE(button) << toolbarButton.toStdString();
        bool ran = false;
        // The steps run once the popup shows, inside its modal loop.
        QTimer poll;
        // A QTimer fires from whichever event loop is running, so it still ticks while mouseClick
        // below is held inside the popup's loop.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Looked up again at each tick, because the controller may not exist until the click
            // has been handled. The cast gives both branches of the conditional one pointer type.
            platform::ViewController* shown = toolbarButton == "citation"
                ? static_cast<platform::ViewController*>(coordinator->citationViewController())
                : coordinator->copyURLViewController();
            if (ran || !shown || !shown->isViewLoaded() || !shown->view()->isVisible())
                return;
            // Set before the steps run: their clicks may process events, and a second tick must
            // not start the steps again in a popup that is already closing.
            ran = true;
            poll.stop();
            steps();
        });
        poll.start();
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
        // Without this check a popup that never became visible would pass, since none of the
        // expectations inside the steps would have run.
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(CitationPopupTest, TheCitationOfThePageIsShownInFourStylesAndCopied)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000005001"))));
    whileShowing("citation", [&] {
        auto* popup = coordinator->citationViewController();
        ASSERT_TRUE(popup);
        // Tabs are numbered from 1. The first showing starts on 1; the loop below ends on 4, which
        // is what the second showing expects.
        EXPECT_EQ(popup->selectedTab(), 1);
        EXPECT_TRUE(popup->citationText()->text().startsWith("Quill, Ada, and Ben Marrow."))
            << popup->citationText()->text().toStdString();
        EXPECT_EQ(popup->checkForAccuracyText()->text(), "Check for accuracy before use.");
        testsupport::saveScreenshot(popup->view()->window(), "citation-mla");
        // The window holds the whole popup: the last tab and the buttons.
        QWidget* window = popup->view()->window();
        for (QWidget* part :
            { static_cast<QWidget*>(popup->tabButton(4)), static_cast<QWidget*>(popup->copyButton()) }) {
            // The part's rectangle is mapped to window coordinates. contains() needs the whole
            // rectangle inside, so a button cut off at the window's edge fails too.
            const QRect inWindow(part->mapTo(window, QPoint(0, 0)), part->size());
            EXPECT_TRUE(window->rect().contains(inWindow)) << part->objectName().toStdString();
        }
        QTest::mouseClick(popup->tabButton(2), Qt::LeftButton);
        EXPECT_EQ(popup->selectedTab(), 2);
        EXPECT_TRUE(popup->citationText()->text().contains(" [" + popup->appTitleAndVersion() + "]."))
            << popup->citationText()->text().toStdString();
        EXPECT_FALSE(popup->citationText()->text().contains("[Korrin Tomebay version]"));
        testsupport::saveScreenshot(popup->view()->window(), "citation-apa");
        // These two styles are only required to give some text. The loop leaves tab 4 selected, so
        // the copy below takes that style's citation.
        for (int tab : { 3, 4 }) {
            QTest::mouseClick(popup->tabButton(tab), Qt::LeftButton);
            EXPECT_FALSE(popup->citationText()->text().isEmpty());
            testsupport::saveScreenshot(
                popup->view()->window(), tab == 3 ? "citation-harvard" : "citation-vancouver");
        }
        QTest::mouseClick(popup->copyButton(), Qt::LeftButton);
        EXPECT_EQ(platform::Pasteboard::general().string(), popup->citationText()->text());
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    });
    // The chosen style is kept for the next showing.
    whileShowing("citation", [&] {
        auto* popup = coordinator->citationViewController();
        EXPECT_EQ(popup->selectedTab(), 4);
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    });
}

TEST_F(CitationPopupTest, AnEmptyAddressCannotBeCopied)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000005002"))));
    whileShowing("copy_link", [&] {
        auto* popup = coordinator->copyURLViewController();
        ASSERT_TRUE(popup);
        // No book-linking host here: the address is empty.
        EXPECT_TRUE(popup->urlTextArea()->text().isEmpty());
        EXPECT_FALSE(popup->copyButton()->isEnabled());
        // The button is disabled, so this click must do nothing; the word seeded in SetUp shows
        // whether it did.
        QTest::mouseClick(popup->copyButton(), Qt::LeftButton);
        EXPECT_EQ(platform::Pasteboard::general().string(), "kept") << "the clipboard stays";
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    });
}

TEST_F(CitationPopupTest, ThePagesAddressIsShownAndCopied)
{
    auto book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000005003"));
    std::optional<KRBookLocation> asked;
    // Recording the location proves that the popup asked the book for the address of a place, and
    // did not make one up itself.
    book->bookUrl = [&](const KRBookLocation& location) {
        asked = location;
        return QStringLiteral("https://books.example.org/book/9780000005003?loc=%1").arg(location.offset());
    };
    ASSERT_TRUE(open(book));
    whileShowing("copy_link", [&] {
        auto* popup = coordinator->copyURLViewController();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(asked);
        // Only the start is compared, because the query that follows holds the offset of wherever
        // the page happens to stand.
        EXPECT_TRUE(popup->urlTextArea()->text().startsWith("https://books.example.org/book/9780000005003"));
        EXPECT_TRUE(popup->copyButton()->isVisible());
        testsupport::saveScreenshot(popup->view()->window(), "page-link-ok");
        QTest::mouseClick(popup->copyButton(), Qt::LeftButton);
        EXPECT_EQ(platform::Pasteboard::general().string(), popup->urlTextArea()->text());
        QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    });
}

TEST(PageLink, WithoutALocationItSaysSo)
{
    CopyURLViewController popup;
    popup.updateURL();
    EXPECT_EQ(popup.urlTextArea()->text(), "Can't get book URL!");
    // isHidden() tells that the button itself was hidden. isVisible() would be false in any case
    // here, as the popup was never shown.
    EXPECT_TRUE(popup.copyButton()->isHidden());
    testsupport::saveScreenshot(popup.view(), "page-link-unavailable");
}

TEST(Citations, AnEmptyCitationCannotBeCopied)
{
    CitationViewController popup;
    // A default configuration and no book or location: there is nothing to cite, so the text stays
    // empty and copying is off.
    popup.configure(std::make_shared<shell::AppConfiguration>());
    popup.updateCitations();
    EXPECT_TRUE(popup.citationText()->text().isEmpty());
    EXPECT_FALSE(popup.copyButton()->isEnabled());
}
