/*
 * Tests the feedback form itself: which parts each category shows, the chips and their keyboard
 * focus, sending, failures and the limit on the comment's length. FormFixture opens the form
 * through the coordinator and remembers the window's first height and top edge, against which
 * later growth is measured. A typical test picks a category with choose, settles, fills in chips
 * or comments and clicks Submit. It then waits for the alert, since the answer comes over a real
 * loopback connection. Some tests use the fixture's scripted server, others publish the address of
 * the real form service and read the report it decoded.
 */
#include "FeedbackTestSupport.h"

#include "engine/service/FeedbackFormService.h"
#include "feedback/FeedbackTexts.h"
#include "platform/accessibility/Accessibility.h"
#include "support/Contrast.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

using namespace feedbacktest;
using feedback::GiveFeedbackViewController;
using testsupport::HttpFixture;

namespace {

struct FormFixture : FlowFixture {
    // This field hides the base fixture's form() function. It is filled by open and stays usable
    // across showings because the coordinator hands out the same form object.
    GiveFeedbackViewController* form = nullptr;
    double freshHeight = 0;
    double top = 0;

    FormFixture() { open(); }
    void open()
    {
        // The sizes are taken after settling and before a category is chosen, so they describe the
        // bare form. Calling open later would move the baseline that grown measures from.
        coordinator->neutralFeedback();
        settle();
        form = coordinator->giveFeedbackViewController();
        freshHeight = frame().height();
        top = frame().maxY();
    }
    // Needs the form to be in a window: the result of windowOf is used without a null check.
    platform::Rect frame() { return windowOf(form)->frame(); }
    double grown() { return frame().height() - freshHeight; }
    // The parts are listed in a fixed order, so a whole state can be compared at once. A visible
    // Submit that cannot be pressed is reported under its own word and cannot pass for a usable
    // one.
    QStringList shownParts()
    {
        QStringList parts;
        if (form->selectBookPopup->isVisible())
            parts << "book";
        if (form->commentsScrollView->isVisible())
            parts << "comments";
        if (form->tagCollectionView->isVisible())
            parts << "chips";
        if (form->submitButton->isVisible())
            parts << (form->submitButton->isEnabled() ? "submit" : "submit(disabled)");
        return parts;
    }
    // The items are fetched from the collection view at each call, so a test does not hold on to
    // chips of a list that a change of category has replaced.
    std::vector<feedback::TagCollectionViewItem*> chips()
    {
        std::vector<feedback::TagCollectionViewItem*> items;
        const int count = form->tagCollectionView->numberOfItemsInSection(0);
        for (int i = 0; i < count; ++i)
            items.push_back(
                qobject_cast<feedback::TagCollectionViewItem*>(form->tagCollectionView->itemAtIndex(i)));
        return items;
    }
    // A click on a chip reaches the form 0.5 s after the button went up.
    void clickChip(int index)
    {
        // at() throws for an index beyond the list instead of reading past its end, so a missing
        // chip ends the test with an error.
        auto* chip = chips().at(std::size_t(index));
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        // Advancing 600 ms passes the half second, so the chip's selection can be checked as soon
        // as this returns.
        account.advance(600);
    }
    // Types the text key by key; letters outside ASCII come as key events
    // that carry their text, as an input method sends them.
    void type(const QString& text)
    {
        // The comments need the focus before the keys arrive. A line break is sent as the Return
        // key, the way a user enters one.
        form->commentsTextView->setFocus();
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(form->commentsTextView, Qt::Key_Return);
            else if (c.unicode() < 128)
                QTest::keyClick(form->commentsTextView, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, form->commentsTextView, Qt::Key_unknown, QString(c), {});
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to the collection view and not to a chip: the form keeps the focused position
        // itself, in focussedItem.
        QTest::keyClick(form->tagCollectionView, key, modifiers);
        QCoreApplication::processEvents();
    }
    void shoot(const QString& state)
    {
        testsupport::saveScreenshot(windowOf(form), "feedback-form-" + state);
    }
};

} // namespace

TEST(GiveFeedbackForm, EachStateShowsItsPartsAndGrowsTheWindowWithItsTopEdgeFixed)
{
    FormFixture f;
    EXPECT_EQ(f.shownParts(), QStringList {});
    EXPECT_EQ(itemsOf(f.form->selectCategoryPopup),
        QStringList({ "Kudos", "Book Issues", "Bugs in App", "App Improvements and Ideas" }));
    EXPECT_EQ(f.form->selectCategoryPopup->currentIndex(), -1);
    f.shoot("fresh");

    struct Step {
        std::function<void()> act;
        QStringList parts;
        double grown;
        QString shot;
    };
    // The steps share one form, and each starts from the state the last one left. The heights add
    // up from the parts: comments with Submit take 200, the chips 175 more and the book row 60, so
    // Bugs in App gives 375 and a chosen book 435.
    const Step steps[] = {
        { [&] { choose(f.form->selectCategoryPopup, "Book Issues"); }, { "book" }, 60, "book-issues" },
        { [&] { choose(f.form->selectBookPopup, "Chemistry (chem-2)"); },
            { "book", "comments", "chips", "submit(disabled)" }, 435, "book-chosen" },
        { [&] { choose(f.form->selectCategoryPopup, "Bugs in App"); },
            { "comments", "chips", "submit(disabled)" }, 375, "bugs" },
        { [&] { choose(f.form->selectCategoryPopup, "Kudos"); }, { "comments", "submit" }, 200, "kudos" },
        { [&] { choose(f.form->selectCategoryPopup, "App Improvements and Ideas"); },
            { "comments", "submit" }, 200, "improvements" },
    };
    for (const Step& step : steps) {
        step.act();
        f.settle();
        EXPECT_EQ(f.shownParts(), step.parts) << step.shot.toStdString();
        EXPECT_DOUBLE_EQ(f.grown(), step.grown) << step.shot.toStdString();
        // The top edge is the frame's maxY, so y grows upwards here. A window that gets taller
        // must lower its origin by the same amount to keep this value.
        EXPECT_DOUBLE_EQ(f.frame().maxY(), f.top) << step.shot.toStdString();
        f.shoot(step.shot);
    }
    // The book was picked in the second step and its popup has been hidden since the third, yet
    // the choice must survive the changes of category.
    EXPECT_EQ(f.form->giveFeedbackViewModel->selectedBook, "Chemistry (chem-2)");
}

TEST(GiveFeedbackForm, ChipsWithKeysAndClicksAndSubmitFollowsTheSelection)
{
    FormFixture f;
    // The override applies to the whole process and would otherwise depend on the machine's own
    // setting. The last line of the test hands the decision back.
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    choose(f.form->selectCategoryPopup, "Bugs in App");
    f.settle();
    ASSERT_EQ(f.chips().size(), 11u);
    EXPECT_EQ(f.chips()[0]->name(), "Sign In");
    EXPECT_FALSE(f.form->submitButton->isEnabled());

    f.form->tagCollectionView->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.chips()[0]->focusRing());
    // Shift-Tab on the first chip stays; Tab and the right arrow walk on;
    // up and down do nothing.
    f.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.form->focussedItem, 0);
    f.key(Qt::Key_Tab);
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Down);
    // Starting from chip 0, Tab leads to 1 and the right arrow to 2. Up and Down leave it there.
    EXPECT_EQ(f.form->focussedItem, 2);
    EXPECT_TRUE(f.chips()[2]->focusRing());
    EXPECT_FALSE(f.chips()[0]->focusRing());
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.form->focussedItem, 1);

    // Return and Space both toggle the focused chip. Submit follows at once: enabled while a chip
    // is selected, disabled again when the last one is cleared.
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.chips()[1]->isSelected());
    EXPECT_TRUE(f.form->submitButton->isEnabled());
    f.shoot("chips-focused-selected");
    f.key(Qt::Key_Space);
    EXPECT_FALSE(f.chips()[1]->isSelected());
    EXPECT_FALSE(f.form->submitButton->isEnabled());

    // Clicks toggle once each.
    f.clickChip(3);
    EXPECT_TRUE(f.chips()[3]->isSelected());
    // A click also moves the keyboard focus to the chip, even when it ends up clearing the
    // selection as the next click does.
    EXPECT_EQ(f.form->focussedItem, 3);
    f.clickChip(3);
    EXPECT_FALSE(f.chips()[3]->isSelected());
    f.clickChip(0);
    EXPECT_TRUE(f.form->submitButton->isEnabled());

    // Tab to the last chip and past it: the focus stays on the last one.
    for (int i = 0; i < 15; ++i)
        f.key(Qt::Key_Tab);
    // The click on chip 0 put the focus there, and the list has 11 chips. Ten Tabs reach index 10
    // and the other five change nothing.
    EXPECT_EQ(f.form->focussedItem, 10);

    // The shorter list clamps the focus; Submit follows that list's chips.
    choose(f.form->selectCategoryPopup, "Book Issues");
    f.settle();
    choose(f.form->selectBookPopup, "Biology (bio-1)");
    f.settle();
    ASSERT_EQ(f.chips().size(), 9u);
    // The focus was on index 10, which a list of 9 chips does not have, so it must fall back to
    // the last one, index 8.
    EXPECT_EQ(f.form->focussedItem, 8);
    EXPECT_FALSE(f.form->submitButton->isEnabled());
    // Back to Bugs in App: the chip chosen earlier is still selected and
    // Submit is enabled at once.
    choose(f.form->selectCategoryPopup, "Bugs in App");
    f.settle();
    EXPECT_TRUE(f.chips()[0]->isSelected());
    EXPECT_TRUE(f.form->submitButton->isEnabled());
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
}

// A selected chip's box takes the brand's highlight colour and its name
// reads on it as the name of a chip that is not selected reads on white;
// on the shipped brand's light highlight (#E8F1FA) the name stays dark.
TEST(GiveFeedbackForm, ASelectedChipsNameReadsOnItsBox)
{
    FormFixture f;
    choose(f.form->selectCategoryPopup, "Bugs in App");
    f.settle();
    ASSERT_GE(f.chips().size(), 2u);
    f.clickChip(1);
    ASSERT_TRUE(f.chips()[1]->isSelected());
    // Chip 0 is not selected and chip 1 is, and both pass through the same checks, so each name is
    // measured against the box it is really drawn on.
    for (const int index : { 0, 1 }) {
        auto* chip = f.chips()[std::size_t(index)];
        QCoreApplication::processEvents();
        const QImage image = chip->grab().toImage();
        auto* label = chip->findChild<QLabel*>();
        ASSERT_TRUE(label);
        // The label's rectangle is mapped into the chip's coordinates because the image shows the
        // chip. Using it directly on the image assumes one pixel for each widget unit.
        const QRect area(label->mapTo(chip, QPoint(0, 0)), label->size());
        // A point just inside the label's left edge stands for the background. The next check
        // compares it with boxColor, so a sample that hit a letter fails there and does not
        // quietly distort the contrast.
        const QColor box = image.pixelColor(area.left() + 4, area.center().y());
        EXPECT_EQ(box.name(), chip->boxColor().name()) << index;
        const QColor ink = testsupport::inkOf(image.copy(area), box);
        EXPECT_GE(testsupport::contrast(ink, box), 4.5)
            << chip->name().toStdString() << " selected " << index;
    }
    // The fixture paints with theme colours of its own, so the shipped highlight never appears on
    // screen here. It is tested by calling nameColor directly.
    const QColor shipped(QStringLiteral("#E8F1FA"));
    EXPECT_EQ(feedback::TagCollectionViewItem::nameColor(shipped).name(), QStringLiteral("#1c1c1c"));
    EXPECT_GE(testsupport::contrast(feedback::TagCollectionViewItem::nameColor(shipped), shipped), 4.5);
    f.shoot("chip-selected");
}

// Each chip's name shows whole inside its box ("Notes & Highlights", "Table
// of Contents" were cut at both ends).
TEST(GiveFeedbackForm, EveryChipsNameFitsItsChip)
{
    FormFixture f;
    struct Case {
        const char* category;
        const char* book;
    };
    // A null book marks a category whose chips appear at once. Book Issues shows its chips only
    // after a book has been chosen.
    for (const Case& c : { Case { "Bugs in App", nullptr }, Case { "Book Issues", "Biology (bio-1)" } }) {
        choose(f.form->selectCategoryPopup, c.category);
        f.settle();
        if (c.book) {
            choose(f.form->selectBookPopup, c.book);
            f.settle();
        }
        ASSERT_FALSE(f.chips().empty()) << c.category;
        for (auto* chip : f.chips()) {
            auto* label = chip->findChild<QLabel*>();
            ASSERT_TRUE(label);
            // The label's width alone would not show a cut name, so the width the text needs in
            // the label's font is compared with the room the label has for it.
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width())
                << c.category << ": " << chip->name().toStdString();
            // The label's geometry is relative to its parent. Adding the parent's position gives
            // chip coordinates when that parent is a direct child of the chip.
            EXPECT_TRUE(chip->rect().contains(label->geometry().translated(label->parentWidget()->pos())))
                << chip->name().toStdString();
        }
        // The first four letters, "Bugs" and "Book", keep the two screenshots apart.
        f.shoot(QStringLiteral("chips-whole-") + QString::fromLatin1(c.category).left(4));
    }
}

TEST(GiveFeedbackForm, SubmitSendsThenClosesWithThanksAndTheServiceDecodesTheReport)
{
    FormFixture f;
    engine::LoopbackHttpServer pages;
    ASSERT_TRUE(pages.listen());
    engine::FeedbackFormService service;
    service.addRoutes(pages);
    // The fixture has already opened the form with its scripted server's address. The new address
    // is published and settled first, and then the form is shown again.
    f.setLocations(pages.baseUrl().resolved(QUrl("forms/feedback/formResponse")).toString(), "");
    f.settle();
    f.coordinator->neutralFeedback();
    f.settle();

    choose(f.form->selectCategoryPopup, "Bugs in App");
    f.settle();
    // Search is clicked before Sign In, but the report must list "Sign In,Search": the tags follow
    // the order of the chips, not that of the clicks.
    f.clickChip(3); // Search
    f.clickChip(0); // Sign In
    // The comment holds the characters that form encoding has to escape, such as &, = and +, along
    // with a blank, a line break and a two-byte UTF-8 letter. One left unescaped could split the
    // field or change the text on the way.
    f.type(QString::fromUtf8("a&b=c +%\xC3\xA9\ntwo"));
    click(f.form->submitButton);
    // Nothing closes before the service has answered.
    EXPECT_TRUE(f.isShown(f.form));
    EXPECT_TRUE(f.alerts.shown.empty());
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return !f.alerts.shown.empty(); }));
    EXPECT_FALSE(f.isShown(f.form));
    EXPECT_EQ(f.alerts.shown[0].alert.messageText, "Thank you for your feedback!");
    ASSERT_EQ(service.reports().size(), 1u);
    const QJsonObject report = service.reports()[0];
    EXPECT_EQ(report.value("category").toString(), "Bugs in App");
    EXPECT_EQ(report.value("tags").toString(), "Sign In,Search");
    EXPECT_EQ(report.value("comments").toString(),
        QString::fromUtf8("a&b=c +%\xC3\xA9\ntwo") + feedback::feedbackVersionText(*f.config));
    EXPECT_EQ(report.value("emailMe").toString(), "no");

    // A second showing starts fresh; the tag choices stay in the tags.
    f.coordinator->neutralFeedback();
    f.settle();
    // The coordinator shows the same form object again, so these values are empty only if the form
    // clears them at each showing. The window must also be back at the height of the bare form.
    EXPECT_EQ(f.form->selectCategoryPopup->currentIndex(), -1);
    EXPECT_EQ(f.form->selectBookPopup->currentIndex(), -1);
    EXPECT_TRUE(f.form->commentsTextView->string().isEmpty());
    EXPECT_EQ(f.shownParts(), QStringList {});
    EXPECT_DOUBLE_EQ(f.frame().height(), f.freshHeight);
}

TEST(GiveFeedbackForm, AFailedSubmitKeepsTheFormAndItsCommentsAndCanBeRepeated)
{
    struct Row {
        QString name;
        std::function<void(FormFixture&)> arrange;
    };
    const Row rows[] = {
        { "500",
            [](FormFixture& f) {
                // The server takes the request and answers with an error status, unlike the next
                // row, where it refuses to take one.
                f.server.script({ 500, "no", false });
            } },
        { "refused", [](FormFixture& f) { f.server.refuse(); } },
        { "timeout",
            [](FormFixture& f) {
                // The last value makes the server hold the answer back. Its status would mean
                // success, so the failure alert in this row has to come from the time limit.
                f.server.script({ 200, {}, true });
            } },
    };
    for (const Row& row : rows) {
        FormFixture f;
        row.arrange(f);
        choose(f.form->selectCategoryPopup, "Kudos");
        f.settle();
        f.type("Great book reader");
        click(f.form->submitButton);
        // Submit is disabled while the request is under way, which keeps a second click from
        // sending the comment twice. It must be enabled again once the failure is known.
        EXPECT_FALSE(f.form->submitButton->isEnabled()) << row.name.toStdString();
        if (row.name == "timeout") {
            // The server must have the request before the virtual clock moves. After 59,000 ms
            // nothing may have happened; another 1,100 ms brings the total to 60,100, and by then
            // the form must have given up.
            ASSERT_TRUE(HttpFixture::spinUntil([&] { return f.server.heldCount() == 1; }));
            f.account.advance(59'000);
            EXPECT_TRUE(f.alerts.shown.empty());
            f.account.advance(1'100);
        }
        ASSERT_TRUE(HttpFixture::spinUntil([&] { return !f.alerts.shown.empty(); }))
            << row.name.toStdString();
        EXPECT_EQ(f.alerts.shown[0].alert.messageText, "Your feedback could not be sent")
            << row.name.toStdString();
        EXPECT_TRUE(f.isShown(f.form)) << row.name.toStdString();
        EXPECT_EQ(f.form->commentsTextView->string(), "Great book reader");
        EXPECT_TRUE(f.form->submitButton->isEnabled());
        if (row.name == "500")
            f.shoot("failure");
    }
    // A later press goes through.
    FormFixture f;
    // Only the first answer is scripted as a failure. The second press meets the server's normal
    // answer, and the count of two requests shows that each press sent exactly one.
    f.server.script({ 500, {}, false });
    choose(f.form->selectCategoryPopup, "Kudos");
    f.settle();
    click(f.form->submitButton);
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return f.alerts.shown.size() == 1; }));
    click(f.form->submitButton);
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return f.alerts.shown.size() == 2; }));
    EXPECT_EQ(f.alerts.shown[1].alert.messageText, "Thank you for your feedback!");
    EXPECT_EQ(f.server.requests().size(), 2u);
    EXPECT_FALSE(f.isShown(f.form));
}

TEST(GiveFeedbackForm, TheBookListIsReadAtEveryShowing)
{
    FormFixture f;
    EXPECT_EQ(itemsOf(f.form->selectBookPopup).size(), 4);
    f.coordinator->start();
    f.settle();
    // Someone else signs in: their books, never the previous user's.
    f.books = { "Geology (geo-9)" };
    // The fixture's book function reads the changed list when it is called, so the new titles
    // appear only if the form asks again at this showing.
    f.coordinator->neutralFeedback();
    f.settle();
    EXPECT_EQ(itemsOf(f.form->selectBookPopup), QStringList { "Geology (geo-9)" });
    // Signed out: no books, and no Book Issues.
    f.account.session->user->signedIn = false;
    // The form is still open here, so the lists must be renewed even when it is asked for while
    // already visible.
    f.coordinator->neutralFeedback();
    f.settle();
    EXPECT_TRUE(itemsOf(f.form->selectBookPopup).isEmpty());
    EXPECT_EQ(itemsOf(f.form->selectCategoryPopup),
        QStringList({ "Kudos", "Bugs in App", "App Improvements and Ideas" }));
    // The form object outlives the change of user, so the address of the one who signed out must
    // be cleared and not just left unused.
    EXPECT_FALSE(f.form->giveFeedbackViewModel->userEmail.has_value());
    choose(f.form->selectCategoryPopup, "Bugs in App");
    f.settle();
    EXPECT_EQ(f.chips().size(), 11u);
}

// A comment longer than the service takes is told under the comments before
// anything is sent, with the length to shorten it to, and Submit waits; at
// that length the real service takes the report. A 413 from a service says
// the comment is too long, not to try again later.
TEST(GiveFeedbackForm, ACommentTooLongForTheServiceIsToldBeforeSendingAndA413SaysSo)
{
    FormFixture f;
    engine::LoopbackHttpServer pages;
    ASSERT_TRUE(pages.listen());
    engine::FeedbackFormService service;
    service.addRoutes(pages);
    f.setLocations(pages.baseUrl().resolved(QUrl("forms/feedback/formResponse")).toString(), "");
    f.settle();
    f.coordinator->neutralFeedback();
    f.settle();
    choose(f.form->selectCategoryPopup, "Kudos");
    f.settle();
    // The label is found by its object name. The null check waits until after the first paste,
    // when the label has to be visible as well.
    auto* word = f.form->view()->findChild<QLabel*>("commentsTooLongLabel");

    // Pasted as a user pastes: the clipboard and Ctrl+V in the comments.
    auto paste = [&](const QString& text) {
        f.form->commentsTextView->setFocus();
        // Selecting the whole text first makes the paste replace it, so the comment has exactly
        // the length of the pasted string.
        QTest::keyClick(f.form->commentsTextView, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(f.form->commentsTextView, Qt::Key_V, Qt::ControlModifier);
        f.settle();
    };
    paste(QString(70'000, QLatin1Char('a')));
    ASSERT_TRUE(word);
    ASSERT_TRUE(word->isVisible()) << "nothing tells the comment is too long";
    // The number may carry group separators. It is captured as text and read back through QLocale
    // below, so the test follows the limit the form announces and does not repeat it as a
    // constant.
    const QRegularExpression said(
        "^Your comment is too long to send: please shorten it to ([0-9,]+) characters\\.$");
    const auto match = said.match(word->text());
    ASSERT_TRUE(match.hasMatch()) << word->text().toStdString();
    EXPECT_FALSE(f.form->submitButton->isEnabled());
    // The accessible name must equal the visible text, so a screen reader tells the same length.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(word)->text(QAccessible::Name), word->text());
    f.shoot("comment-too-long");
    // Clicking the disabled button must have no effect: neither a report nor an alert may follow.
    click(f.form->submitButton);
    f.settle();
    EXPECT_TRUE(service.reports().empty());
    EXPECT_TRUE(f.alerts.shown.empty());

    // toInt gives 0 for a text it cannot read, so the comparison also catches a number in an
    // unexpected format.
    const int fits = QLocale().toInt(match.captured(1));
    ASSERT_GT(fits, 60'000);
    // Both sides of the limit are tried: one character more keeps the message, exactly the
    // announced length removes it. The letter differs from the first paste, so the report checked
    // below can only come from this text.
    paste(QString(fits + 1, QLatin1Char('b')));
    EXPECT_TRUE(word->isVisible()) << "one more than the length told";
    paste(QString(fits, QLatin1Char('b')));
    EXPECT_FALSE(word->isVisible());
    ASSERT_TRUE(f.form->submitButton->isEnabled());
    click(f.form->submitButton);
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return !f.alerts.shown.empty(); }));
    EXPECT_EQ(f.alerts.shown[0].alert.messageText, "Thank you for your feedback!");
    ASSERT_EQ(service.reports().size(), 1u);
    // Only the start is compared because the version text follows the comment. The service has to
    // accept both together, so the announced length must leave room for the addition.
    EXPECT_TRUE(
        service.reports()[0].value("comments").toString().startsWith(QString(fits, QLatin1Char('b'))));

    // A service that takes less answers 413: the alert says why.
    FormFixture small;
    // This second fixture has installed its own alert presenter in place of the first one's, so
    // from here on the alerts are recorded in small.alerts.
    small.server.script({ 413, "report too large\n", false });
    choose(small.form->selectCategoryPopup, "Kudos");
    small.settle();
    small.type("A long story");
    click(small.form->submitButton);
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return !small.alerts.shown.empty(); }));
    EXPECT_EQ(small.alerts.shown[0].alert.messageText, "Your feedback could not be sent");
    // The title is the same as for other failures. The status 413 shows only in this explanation,
    // which asks for a shorter comment.
    EXPECT_EQ(small.alerts.shown[0].alert.informativeText,
        "Your comment is too long for the feedback service. Nothing was lost: your comments are still in the "
        "form. Please shorten them and submit again.");
    // The short text is within the form's own limit, so it was sent and then turned down. It must
    // stay in the form, with Submit ready for another try.
    EXPECT_EQ(small.form->commentsTextView->string(), "A long story");
    EXPECT_TRUE(small.form->submitButton->isEnabled());
}
