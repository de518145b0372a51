// The Manage Highlighters popup, its rows and its two sheets on a real
// highlight store, driven by real mouse clicks and keys.

#include "reader/highlighters/AddHighlighterViewController.h"
#include "reader/highlighters/ManageHighlightersViewController.h"
#include "reader/highlighters/ManageHighlightsCoordinator.h"
#include "reader/highlighters/RemoveHighlighterViewController.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "platform/Alert.h"
#include "platform/Sheet.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Popups.h"
#include "rx/TestScheduler.h"
#include "shell/config/AppConfiguration.h"
#include "support/Contrast.h"
#include "support/NullUser.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace highlighters;

namespace {

// A signed-in user on a real highlight store.
class StoreUser : public testsupport::NullUser {
public:
    explicit StoreUser(std::shared_ptr<engine::HighlightStore> store)
        : store_(std::move(store))
    {
    }
    // The guid comes from the store, so the user the view model asks about is the one whose
    // highlighters the store holds.
    QString anonymousUserGuid() const override { return store_->userGuid(); }
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters() override
    {
        // Forwards the store's own stream, so a highlighter created or removed straight through
        // the store in a test also reaches the open list and sheets.
        return store_->observeHighlighters();
    }
    std::shared_ptr<KRHighlighter> createHighlighter(const QString& name, int color, bool shared) override
    {
        return store_->createHighlighter(name, color, shared);
    }

private:
    std::shared_ptr<engine::HighlightStore> store_;
};

// Colour numbers in these tests index this table from 0: colour 2 is #a1ec80, colour 5 is #ff7979,
// colour 7 is #47e6b4. The getHexColor() expectations depend on this order.
const QStringList lightTable = { "#ffa0ea", "#f4ed75", "#a1ec80", "#80e1fd", "#aca6ff", "#ff7979", "#ffc766",
    "#47e6b4", "#8ac6ff", "#e5be8b" };
// Runs parallel to the light table, ten entries each, so one colour number picks the same place in
// both.
const QStringList darkTable = { "#ce3eae", "#837900", "#338D0C", "#1A83A1", "#635add", "#bc2626", "#A96802",
    "#05835A", "#2372bc", "#9a713c" };

class ManageHighlightersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the store, model and coordinator exist, so that what they put on the
        // main queue waits for turn() instead of real time.
        platform::MainClock::install(&clock);
        // Announcements are kept for the whole process. Without this, announcements().back() could
        // return text left by an earlier test.
        platform::Accessibility::clearAnnouncementsForTesting();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One database file per test name, so tests don't share stored highlighters.
        const QString path
            = QDir(testsupport::scratchDir()).filePath(QStringLiteral("manage-%1.sqlite").arg(info->name()));
        // The empty suffix removes the database itself, the other two its SQLite write-ahead
        // companions, which must not be left lying beside a new database of the same name.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
        app = KRAppDataStore::open(path);
        store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"),
            engine::HighlighterPalette::from(lightTable, darkTable));
        config = std::make_shared<shell::AppConfiguration>();
    }
    void TearDown() override
    {
        // The coordinator goes before the model it works on. The turn() after both lets work they
        // left on the queue run while the test clock is still installed.
        coordinator.reset();
        model.reset();
        turn();
        // processEvents() doesn't carry out deleteLater() when no event loop is running, so the
        // deferred deletions are sent by name. Otherwise windows of this test would live on into
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The clock is a member of the fixture. It has to be uninstalled before the fixture dies,
        // or the global main clock would point to a destroyed object.
        platform::MainClock::install(nullptr);
        QCoreApplication::processEvents();
    }
    // Own highlighters by name and colour, the first active.
    void seed(const std::vector<std::pair<QString, int>>& highlighters)
    {
        // Splits the pairs into two lists whose positions correspond: the name at position i
        // belongs to the colour at position i.
        QStringList names;
        std::vector<KRHighlighterColorEnum> colors;
        for (const auto& [name, color] : highlighters) {
            names << name;
            colors.push_back(color);
        }
        store->ensureDefaultHighlighters(names, colors);
    }
    void open()
    {
        model = std::make_shared<HighlighterListViewModel>(std::make_shared<StoreUser>(store));
        // The factory holds its own reference to the model and returns that same one at each call,
        // so the list and the sheets work on shared state.
        coordinator = std::make_shared<ManageHighlightsCoordinator>(config, [m = model] { return m; });
        turn();
        coordinator->showManageHighlighters(nullptr);
        turn();
    }
    // One turn of the main queue (a millisecond), then Qt's own events.
    void turn()
    {
        // Two rounds, because Qt events handled in the first may queue more main-queue work, which
        // the second then runs. The test clock moves 2 ms per call.
        clock.advanceBy(1);
        QCoreApplication::processEvents();
        clock.advanceBy(1);
        QCoreApplication::processEvents();
    }
    ManageHighlightersViewController* list() { return coordinator->manageHighlightersViewController(); }
    QWidget* listWindow() { return list()->view()->window(); }
    // Raw pointers to the current rows. A change of the highlighters rebuilds the rows, so ask
    // again afterwards instead of keeping a pointer across a turn().
    std::vector<ManageHighlighterItemViewController*> rows() { return list()->rows(); }
    // Null while no sheet is up on the list; the tests use that to tell an open sheet from a
    // closed one.
    QWidget* sheet() { return platform::Sheet::presented(list()); }
    // Ends the sheet's slide: 23 points down over 0.3 s onto the top of the
    // popup window's content, below its title row (its title and close
    // button stay in sight).
    void endSlide()
    {
        // ASSERT_NE leaves this helper only. The calling test goes on even when there is no slide.
        auto* slide = platform::Sheet::slide(sheet());
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(slide->duration(), 300);
        // y grows downwards, so a difference of +23 means that the sheet starts higher and comes
        // down.
        EXPECT_EQ(slide->endValue().toPoint() - slide->startValue().toPoint(), QPoint(0, 23));
        // Jumps straight to the last frame instead of waiting 300 ms. The pointer must not be used
        // after this.
        slide->setCurrentTime(slide->duration()); // the slide deletes itself
        turn();
        // The offset of the list's view inside its window is the height of the title row. With at
        // least 23 points there, the slide's start, titleRow - 23 below the window's top, doesn't
        // lie above the window.
        const int titleRow = list()->view()->mapTo(listWindow(), QPoint(0, 0)).y();
        EXPECT_GE(titleRow, 23);
        EXPECT_EQ(sheet()->geometry().top(), listWindow()->geometry().top() + titleRow);
        EXPECT_TRUE(sheet()->isModal()) << "window-modal";
    }
    void click(QAbstractButton* b)
    {
        // A hidden button stops the helper before the click, so a test can't pass by pressing
        // something the user couldn't see.
        ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
        // A check box takes clicks on its box and its title, at the left.
        const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(8, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
        turn();
    }
    AddHighlighterViewController* add() { return coordinator->addHighlighterViewController(); }
    RemoveHighlighterViewController* remove() { return coordinator->removeHighlighterViewController(); }
    void openRowEditor(int row)
    {
        // at() throws for a row that doesn't exist. The title button, not Remove, opens the sheet
        // for editing, and the slide has to end before the sheet is used.
        click(rows().at(std::size_t(row))->titleButton());
        endSlide();
    }
    QStringList ownLabels()
    {
        // Keeps the store's order without sorting, so the expected lists also check the order:
        // seeded highlighters first, later ones appended.
        QStringList out;
        for (const auto& h : store->highlighters())
            if (!h->isSubscribed())
                out << h->getLabel();
        return out;
    }
    std::shared_ptr<KRHighlighter> named(const QString& label)
    {
        // Exact comparison, upper and lower case and blanks included: "mellow yellow" doesn't find
        // "Mellow Yellow". The first match wins, and null comes back when there is none.
        for (const auto& h : store->highlighters())
            if (h->getLabel() == label)
                return h;
        return nullptr;
    }
    QStringList announcements()
    {
        // Oldest first, so back() is the latest announcement.
        QStringList out;
        for (const auto& a : platform::Accessibility::announcements())
            out << a.text;
        return out;
    }

    // Declared first and therefore destroyed last: the clock outlives the store, model and
    // coordinator below it.
    rx::TestScheduler clock;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<shell::AppConfiguration> config;
    std::shared_ptr<HighlighterListViewModel> model;
    std::shared_ptr<ManageHighlightsCoordinator> coordinator;
    // Collects the alerts shown. SetUp() doesn't renew it, so a test that runs several cases has
    // to clear it itself.
    platform::ScriptedAlertPresenter alerts;
};

} // namespace

// Goes from one usable row to two. With one, Remove is disabled and a click on it must have no
// effect; a second highlighter, created behind the list's back through the store, must enable
// Remove on both rows.
TEST_F(ManageHighlightersTest, TheListShowsOwnNamedHighlightersAndRemoveNeedsTwoRows)
{
    seed({ { "Groovy Green", 2 } });
    // Written straight into the table before open(), so both are present when the list first
    // loads: one shared by another owner, and one of the user's own with an empty label.
    app->database()->exec(
        "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
        "VALUES ('theirs', 'reader', 'Theirs', 3, 0, 1, 'Professor', 50), "
        "('unnamed', 'reader', '', 4, 0, 0, '', 51)");
    open();
    ASSERT_TRUE(listWindow()->isVisible());
    EXPECT_EQ(coordinator->currentPopup()->title(), "Manage Highlighters");
    ASSERT_EQ(rows().size(), 1u) << "no row for a subscribed or an unnamed highlighter";
    auto* only = rows().front();
    EXPECT_EQ(only->titleButton()->text(), "Groovy Green");
    EXPECT_EQ(only->view()->height(), 36);
    EXPECT_FALSE(only->deleteButton()->isEnabled());
    QTest::mouseClick(only->deleteButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(sheet(), nullptr) << "a disabled Remove opens nothing";
    EXPECT_EQ(only->titleButton()->toolTip(), "Green  Highlighter Groovy Green, activate to manage")
        << "a private highlighter: two blanks after the colour";

    // Rebuilds the rows, so the pointer taken from rows().front() above must not be used from here
    // on.
    store->createHighlighter("Exam", 5, true);
    turn();
    ASSERT_EQ(rows().size(), 2u) << "a new highlighter rebuilds the rows";
    EXPECT_TRUE(rows()[0]->deleteButton()->isEnabled());
    EXPECT_TRUE(rows()[1]->deleteButton()->isEnabled());
    // The word "Public" fills the place between colour and "Highlighter" that stays empty for a
    // private one.
    EXPECT_EQ(rows()[1]->titleButton()->toolTip(), "Red Public Highlighter Exam, activate to manage");
    EXPECT_EQ(rows()[1]->deleteButton()->toolTip(), "Remove Red Public Highlighter Exam");
    testsupport::saveScreenshot(listWindow(), QStringLiteral("highlighters-manage-list"));
    click(rows()[1]->deleteButton());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(remove()->confirmationText()->text(), "Permanently delete Exam Highlighter?");
    EXPECT_EQ(announcements().back(), "Remove highlighter panel active");
}

// Covers two ways for the window to go away, being replaced and being cancelled, and then asks the
// coordinator for both sheets while there is no list to carry them.
TEST_F(ManageHighlightersTest, CancelClosesAndAfterwardsNoSheetShows)
{
    seed({ { "Groovy Green", 2 }, { "Rad Red", 5 } });
    open();
    // A QPointer turns null when the widget is deleted, so the check below accepts an old window
    // that is gone as well as one that is merely hidden.
    QPointer<QWidget> first = listWindow();
    coordinator->showManageHighlighters(nullptr);
    turn();
    EXPECT_TRUE(!first || !first->isVisible()) << "opening again replaces the open window";
    ASSERT_TRUE(listWindow()->isVisible());
    click(list()->cancelButton());
    EXPECT_EQ(coordinator->currentPopup(), nullptr);
    coordinator->showAddHighlighter({}, nullptr);
    coordinator->showRemoveHighlighter(named("Rad Red"));
    turn();
    EXPECT_EQ(platform::Sheet::presented(add()), nullptr);
    // Goes through the application's top-level widgets instead of asking one controller, so a
    // stray sheet is found whatever it was opened on.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == "sheetWindow");
}

// One way of filling in and saving the sheet, with its outcome. The loop in SavesOfTheAddSheet
// plays the fields in order: open, pick a colour, type, save.
struct SaveCase {
    // More than a label for failures: the loop compares it to choose the cases with screenshots
    // and the extra Rad Red checks. Renaming a case here means renaming it there too.
    const char* name;
    bool editing; // the row "Groovy Green" (colour 2) is edited
    // A position counted from 0, not a colour number: position 0 is colour 5 and position 1 is
    // colour 3, while 2 and 7 happen to match their colours.
    int button; // colour button position clicked, -1 none
    QString typed; // put into the name field (replacing it)
    // When false the field is left untouched. When true with an empty text the field is cleared,
    // which matters for editing, where it starts with the highlighter's name.
    bool typeIt;
    // Expected: an alert, else the own labels afterwards.
    bool alert;
    // Compared in the alert cases as well, where it is the seeded list unchanged.
    QStringList labels;
};

// Runs each case against a new store holding Groovy Green and Mellow Yellow. Together they fix the
// naming rules: an empty or blank name falls back to the colour's name, a taken name raises an
// alert, and a highlighter may keep its own name.
TEST_F(ManageHighlightersTest, SavesOfTheAddSheet)
{
    // Blanks are ignored only when deciding whether a name is empty: "   " with colour 5 becomes
    // "Rad Red", yet "Mellow Yellow " is saved with its trailing blank and doesn't clash with
    // "Mellow Yellow". Without a colour, a new highlighter isn't created and no alert appears.
    const std::vector<SaveCase> cases = {
        { "no colour chosen", false, -1, "Exam", true, false, { "Groovy Green", "Mellow Yellow" } },
        { "empty name takes the colour's brand name", false, 0, "", false, false,
            { "Groovy Green", "Mellow Yellow", "Rad Red" } },
        { "blanks only count as empty", false, 0, "   ", true, false,
            { "Groovy Green", "Mellow Yellow", "Rad Red" } },
        { "a taken name", false, 0, "Mellow Yellow", true, true, { "Groovy Green", "Mellow Yellow" } },
        { "a name differing in case only", false, 0, "mellow yellow", true, false,
            { "Groovy Green", "Mellow Yellow", "mellow yellow" } },
        { "a trailing blank makes another name", false, 0, "Mellow Yellow ", true, false,
            { "Groovy Green", "Mellow Yellow", "Mellow Yellow " } },
        { "editing under its own name", true, 1, "Groovy Green", true, false,
            { "Groovy Green", "Mellow Yellow" } },
        { "editing an emptied name takes its own colour's name", true, -1, "", true, false,
            { "Groovy Green", "Mellow Yellow" } },
        { "editing into a taken name", true, -1, "Mellow Yellow", true, true,
            { "Groovy Green", "Mellow Yellow" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest sets the fixture up once per test, not per case. Tearing down first ends the
        // previous case, or the fixture gtest has just prepared; the last case is left to gtest's
        // own TearDown().
        TearDown();
        SetUp();
        seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 } });
        open();
        alerts.clear();
        if (c.editing) {
            openRowEditor(0);
            EXPECT_EQ(announcements().back(), "Edit highlighter panel active");
            EXPECT_EQ(add()->nameField()->text(), "Groovy Green");
            EXPECT_EQ(add()->selectedButton(), 2) << "the button of colour 2";
            // The placeholder is the name belonging to colour 2, which here equals the
            // highlighter's own label. Saving an emptied field therefore ends with the same label.
            EXPECT_EQ(add()->nameField()->placeholderText(), "Groovy Green");
        } else {
            click(list()->addNewButton());
            endSlide();
            EXPECT_EQ(announcements().back(), "Create highlighter panel active");
            // The placeholder already names a colour although no button is selected yet.
            EXPECT_EQ(add()->nameField()->placeholderText(), "Peachy Pink");
            EXPECT_FALSE(add()->selectedButton());
        }
        ASSERT_NE(sheet(), nullptr);
        EXPECT_TRUE(add()->nameField()->hasFocus()) << "the name field takes the focus after the slide";
        if (c.button >= 0)
            click(add()->colorButtons().at(std::size_t(c.button)));
        if (QString(c.name) == "a taken name" || QString(c.name) == "editing under its own name")
            testsupport::saveScreenshot(sheet(),
                c.editing ? QStringLiteral("highlighters-manage-edit")
                          : QStringLiteral("highlighters-manage-add"));
        if (c.typeIt) {
            // Clearing and typing go through key events, as from a user. QLineEdit::setText()
            // would not emit textEdited.
            add()->nameField()->selectAll();
            QTest::keyClick(add()->nameField(), Qt::Key_Backspace);
            QTest::keyClicks(add()->nameField(), c.typed);
        }
        click(add()->saveButton());
        turn();
        EXPECT_EQ(alerts.shown().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts.shown().front().alert.messageText, "Add New Highlighter");
            EXPECT_EQ(alerts.shown().front().alert.informativeText,
                "You already have a highlighter with that name.");
            EXPECT_NE(sheet(), nullptr) << "the sheet stays open with its input";
        }
        // Checked for both outcomes: after an alert nothing may have been added or renamed.
        EXPECT_EQ(ownLabels(), c.labels);
        if (QString(c.name) == "empty name takes the colour's brand name") {
            EXPECT_EQ(named("Rad Red")->getHexColor(), "#ff7979");
            EXPECT_EQ(sheet(), nullptr);
        }
        // Position 1 stands for colour 3, and entry 3 of the light table is #80e1fd. The seeded
        // colour 2 would give #a1ec80.
        if (c.editing && c.button == 1) {
            EXPECT_EQ(named("Groovy Green")->getHexColor(), "#80e1fd") << "button 2 is colour 3";
        }
    }
}

// Cancelling drops the sheet but not the chosen colour. The second sheet opens with button 7
// selected and an empty field, and saving it untouched turns the placeholder into the label.
TEST_F(ManageHighlightersTest, ASecondAddStartsWithTheKeptColourAndItsName)
{
    seed({ { "Groovy Green", 2 } });
    open();
    click(list()->addNewButton());
    endSlide();
    click(add()->colorButtons().at(7)); // colour 7
    click(add()->cancelButton());
    EXPECT_EQ(sheet(), nullptr);
    click(list()->addNewButton());
    endSlide();
    EXPECT_EQ(add()->selectedButton(), 7);
    EXPECT_EQ(add()->nameField()->text(), "");
    EXPECT_EQ(add()->nameField()->placeholderText(), "Tenacious Teal");
    click(add()->saveButton());
    EXPECT_EQ(ownLabels(), (QStringList { "Groovy Green", "Tenacious Teal" }));
    EXPECT_EQ(named("Tenacious Teal")->getHexColor(), "#47e6b4");
}

// Watches the table itself: triggers write the name of each changed column into a log, whose order
// shows the order of the updates.
TEST_F(ManageHighlightersTest, AnEditSendsColourThenNameThenSharingAndOnlyWhatChanged)
{
    seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 } });
    auto db = app->database();
    db->exec("CREATE TABLE edits(what TEXT)");
    // UPDATE OF fires when the column is named in the SET list, even if its value stays the same,
    // so WHEN lets through real changes only. IS NOT also compares NULL properly. arg() replaces
    // every %1, giving one trigger per column.
    for (const char* column : { "color", "label", "shared" })
        db->exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER UPDATE OF %1 ON highlighter WHEN "
                                "old.%1 IS NOT new.%1 BEGIN INSERT INTO edits VALUES ('%1'); END")
                     .arg(QLatin1String(column))
                     .toUtf8()
                     .constData());
    // Reads the log in the order written and then empties it, so each call reports just the
    // changes since the previous one.
    const auto edits = [&] {
        QStringList out;
        db->query("SELECT what FROM edits ORDER BY rowid", {},
            [&](const std::vector<engine::SqlValue>& row) { out << std::get<QString>(row[0]); });
        db->exec("DELETE FROM edits");
        return out;
    };
    open();
    openRowEditor(0);
    click(add()->colorButtons().at(0)); // colour 5
    // Nothing is selected or cleared first, so the keys add to the present name: "Groovy Green"
    // becomes "Groovy Green Exam".
    QTest::keyClicks(add()->nameField(), " Exam");
    click(add()->publicCheckBox());
    click(add()->saveButton());
    EXPECT_EQ(edits(), (QStringList { "color", "label", "shared" }));
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0]->titleButton()->text(), "Groovy Green Exam");

    openRowEditor(1);
    // Row 1 is still private. The box ticked for the first highlighter must not carry over to the
    // next sheet.
    EXPECT_FALSE(add()->publicCheckBox()->isChecked());
    click(add()->saveButton());
    EXPECT_EQ(edits(), QStringList()) << "nothing changed, nothing written";
}

// Removes one highlighter by merging and another by deleting. The merged one owns a highlight with
// a note, and both must survive under the chosen target.
TEST_F(ManageHighlightersTest, TheRemoveSheetDeletesOrMergesItsHighlighter)
{
    seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 }, { "Rad Red", 5 } });
    // Held from before the removal, so that exists() can still be asked once the store has dropped
    // the highlighter.
    const auto green = named("Groovy Green");
    const auto yellow = named("Mellow Yellow");
    // createHighlight() is given no highlighter, so yellow is made the active one first for the
    // new highlight to belong to it.
    store->makeActive(yellow->getGUID());
    const auto token = *store->createHighlight(
        "book", KRBookTextRange(KRBookLocation(0, 0), KRBookLocation(0, 4)), "word");
    store->highlights("book", {}).setNoteText(token, "kept note");
    open();

    click(rows()[1]->deleteButton());
    endSlide();
    EXPECT_EQ(remove()->deleteButton()->text(), "Delete");
    EXPECT_TRUE(remove()->confirmationText()->isVisible());
    EXPECT_FALSE(remove()->mergePopUpButton()->isVisible());
    EXPECT_EQ(remove()->colorImageView()->toolTip(), "Yellow  Highlighter Mellow Yellow");
    testsupport::saveScreenshot(sheet(), QStringLiteral("highlighters-manage-remove-delete"));
    // Both choices share one confirming button: its text changes from Delete to Merge, and the
    // question gives way to the label and pop-up.
    click(remove()->mergeOptionButton());
    testsupport::saveScreenshot(sheet(), QStringLiteral("highlighters-manage-remove-merge"));
    EXPECT_EQ(remove()->deleteButton()->text(), "Merge");
    EXPECT_TRUE(remove()->mergeLabel()->isVisible());
    EXPECT_EQ(remove()->mergeLabel()->text(), "Merge into");
    EXPECT_FALSE(remove()->confirmationText()->isVisible());
    // Three highlighters less the one being removed: Groovy Green at 0, Rad Red at 1.
    ASSERT_EQ(remove()->mergePopUpButton()->count(), 2);
    EXPECT_EQ(remove()->mergePopUpButton()->currentIndex(), 0);
    remove()->mergePopUpButton()->setCurrentIndex(1); // Rad Red
    // Added while the sheet is open, which refills the pop-up. The choice has to survive by
    // highlighter; falling back to entry 0 would merge into Groovy Green.
    store->createHighlighter("Exam", 7, false);
    turn();
    ASSERT_EQ(remove()->mergePopUpButton()->count(), 3) << "the pop-up follows the list";
    EXPECT_EQ(remove()->mergePopUpButton()->currentText(), "Rad Red") << "the chosen target stays chosen";
    click(remove()->deleteButton());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(yellow->exists());
    const auto after = store->highlights("book", {});
    EXPECT_EQ(after.getHighlighter(token), named("Rad Red"));
    EXPECT_EQ(after.getNoteText(token), "kept note");

    // Opened again after choosing Merge: back on the Delete tab; Delete.
    click(rows()[0]->deleteButton());
    endSlide();
    // The previous sheet was confirmed on Merge. If that choice were kept, the click below would
    // merge instead of delete.
    EXPECT_FALSE(remove()->mergeIntoHighlighter());
    EXPECT_EQ(remove()->deleteButton()->text(), "Delete");
    click(remove()->deleteButton());
    EXPECT_FALSE(green->exists());
    EXPECT_EQ(ownLabels(), (QStringList { "Rad Red", "Exam" }));
}

// The chosen tab of the remove sheet stands on the blue bar; the other tab
// shows none. Looked at in the tabs' own pictures.
TEST_F(ManageHighlightersTest, TheRemoveSheetsChosenTabShowsItsBar)
{
    seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 } });
    open();
    coordinator->showRemoveHighlighter(named("Groovy Green"));
    endSlide();
    ASSERT_NE(sheet(), nullptr);
    // Counts pure blue pixels in the lowest quarter of the tab and asks for more than one full row
    // of them. For a picture of 100 by 40 that is rows 30 to 39 and at least 101 pixels, so a thin
    // line or some blue specks don't count as the bar.
    const auto barred = [](QWidget* tab) {
        const QImage image = tab->grab().toImage();
        int blue = 0;
        for (int y = image.height() * 3 / 4; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0x00, 0x00, 0xFF))
                    ++blue;
        return blue > image.width();
    };
    EXPECT_TRUE(barred(remove()->deleteOptionButton()));
    EXPECT_FALSE(barred(remove()->mergeOptionButton()));
    click(remove()->mergeOptionButton());
    EXPECT_FALSE(barred(remove()->deleteOptionButton()));
    EXPECT_TRUE(barred(remove()->mergeOptionButton()));
    testsupport::saveScreenshot(sheet(), QStringLiteral("highlighters-remove-merge-tab"));
    click(remove()->deleteOptionButton());
    EXPECT_TRUE(barred(remove()->deleteOptionButton()));
    EXPECT_FALSE(barred(remove()->mergeOptionButton()));
}

// The add and remove sheets are drawn in the reading mode of the list they
// come from: a dark ground at night, white by day, and every text on them
// reads against it.
TEST_F(ManageHighlightersTest, TheSheetsReadInTheListsReadingMode)
{
    seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 } });
    // Builds the same parts as open() but doesn't show the list yet, because it must be shown
    // inside a ModePlace and once per theme.
    model = std::make_shared<HighlighterListViewModel>(std::make_shared<StoreUser>(store));
    coordinator = std::make_shared<ManageHighlightsCoordinator>(config, [m = model] { return m; });
    turn();
    QWidget place;
    auto* scope = new toolkit::ThemeScope(&place);
    // Checks the whole sheet's ground first, then each text against the ground right behind it,
    // since a field or button may have a fill of its own. The texts must be visible on the tab
    // currently chosen.
    const auto readsOn = [&](bool night, const std::vector<QWidget*>& texts) {
        ASSERT_NE(sheet(), nullptr);
        const QImage shot = sheet()->grab().toImage();
        const QColor ground = testsupport::groundOf(shot);
        // Ties brightness to the mode in both directions: below 0.2 at night, and not below it by
        // day.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << ground.name().toStdString();
        if (!night) {
            EXPECT_EQ(ground, QColor(0xFF, 0xFF, 0xFF));
        }
        for (QWidget* text : texts) {
            ASSERT_TRUE(text->isVisible()) << text->objectName().toStdString();
            // Inside the frame of the field or button: its own ground and
            // its text.
            const QImage part
                = shot.copy(QRect(text->mapTo(sheet(), QPoint(0, 0)), text->size()).adjusted(4, 4, -4, -4));
            const QColor back = testsupport::groundOf(part);
            const QColor ink = testsupport::inkOf(part, back);
            EXPECT_GE(testsupport::contrast(ink, back), 4.5)
                << text->objectName().toStdString() << ": " << ink.name().toStdString() << " on "
                << back.name().toStdString();
        }
    };
    // Both modes run on one coordinator, so the Day pass also shows that nothing of the Night pass
    // sticks to the sheets.
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = theme == toolkit::Theme::Night;
        SCOPED_TRACE(night ? "Night" : "Day");
        scope->setTheme(theme);
        {
            // As the highlight popover's gear asks: no view, the page's mode.
            const ManageHighlightersHandle::ModePlace page(&place);
            // The ModePlace ends with this block, before the sheets open. The list has to take up
            // the mode during this call, and the sheets get theirs from the list.
            coordinator->showManageHighlighters(nullptr);
        }
        turn();
        coordinator->showAddHighlighter({}, nullptr);
        endSlide();
        add()->nameField()->setText(QStringLiteral("Exam"));
        // Without the focus no text cursor is drawn, so the picture holds just the text and the
        // field's ground.
        add()->nameField()->clearFocus();
        readsOn(night,
            { add()->nameField(), add()->publicCheckBox(), add()->cancelButton(), add()->saveButton() });
        testsupport::saveScreenshot(sheet(), night ? "highlighters-add-night" : "highlighters-add-day");
        click(add()->cancelButton());
        coordinator->showRemoveHighlighter(named("Groovy Green"));
        endSlide();
        readsOn(night,
            { remove()->deleteOptionButton(), remove()->mergeOptionButton(), remove()->confirmationText(),
                remove()->cancelButton(), remove()->deleteButton() });
        // The label and pop-up are hidden on the Delete tab, so they can be measured only after
        // switching.
        click(remove()->mergeOptionButton());
        readsOn(night, { remove()->mergeLabel(), remove()->mergePopUpButton() });
        testsupport::saveScreenshot(sheet(), night ? "highlighters-remove-night" : "highlighters-remove-day");
        click(remove()->cancelButton());
        listWindow()->close();
        turn();
    }
}

// The merge pop-up is named by its label; the highlighter chosen is its
// value.
TEST_F(ManageHighlightersTest, TheMergePopUpIsNamedMergeInto)
{
    seed({ { "Groovy Green", 2 }, { "Mellow Yellow", 1 }, { "Rad Red", 5 } });
    open();
    coordinator->showRemoveHighlighter(named("Groovy Green"));
    endSlide();
    click(remove()->mergeOptionButton());
    // Qt owns this interface, so it isn't deleted here. It is kept across the change of index to
    // show that the same object reports the new value while its name stays.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(remove()->mergePopUpButton());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), "Merge into");
    EXPECT_EQ(face->text(QAccessible::Value), "Mellow Yellow");
    remove()->mergePopUpButton()->setCurrentIndex(1);
    EXPECT_EQ(face->text(QAccessible::Name), "Merge into");
    EXPECT_EQ(face->text(QAccessible::Value), "Rad Red");
}

// A single row has its Remove disabled, so the sheet is opened through the coordinator. With the
// only highlighter being removed there is no target left, and Merge must neither delete it nor
// close the sheet.
TEST_F(ManageHighlightersTest, MergeWithAnEmptyPopUpDoesNothing)
{
    seed({ { "Groovy Green", 2 } });
    open();
    coordinator->showRemoveHighlighter(named("Groovy Green"));
    endSlide();
    ASSERT_NE(sheet(), nullptr);
    click(remove()->mergeOptionButton());
    EXPECT_EQ(remove()->mergePopUpButton()->count(), 0);
    click(remove()->deleteButton());
    EXPECT_NE(sheet(), nullptr) << "the sheet stays open";
    EXPECT_EQ(ownLabels(), QStringList { "Groovy Green" });
    click(remove()->cancelButton());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(ManageHighlightersTest, TabbingOntoARowsRemoveScrollsItIntoView)
{
    std::vector<std::pair<QString, int>> many;
    // Twelve rows overfill the list; i % 10 keeps the colour within the ten entries of the tables.
    for (int i = 0; i < 12; ++i)
        many.emplace_back(QStringLiteral("Highlighter %1").arg(i), i % 10);
    seed(many);
    open();
    // Gives timed work started by opening the window a chance to run before the focus is read.
    clock.advanceBy(500); // milliseconds
    QCoreApplication::processEvents();
    // Stops here when nothing has the focus, because the failure message below dereferences the
    // focused widget.
    ASSERT_NE(listWindow()->focusWidget(), nullptr);
    EXPECT_EQ(listWindow()->focusWidget(), rows().front()->deleteButton())
        << "the first row takes the focus, not " << listWindow()->focusWidget()->objectName().toStdString();
    auto* scroll = list()->scrollView();
    const int documentHeight = scroll->widget()->height();
    rows()[2]->deleteButton()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The document's point y = height - 72 is its visible top: 72 from the top.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), std::min(72, scroll->verticalScrollBar()->maximum()));
    EXPECT_GT(documentHeight, 36 * 12 - 1);
}

// The focus ring drawn around a row's Remove button shows whole: it is not
// cut off by the edge of its row.
TEST_F(ManageHighlightersTest, TheFocusRingAroundRemoveShowsWhole)
{
    // A short and a long name: the long one takes up the row's width, where the ring would most
    // easily run out of room.
    seed({ { QStringLiteral("Groovy Green"), 2 },
        { QStringLiteral("A name long enough to fill the row"), 1 } });
    open();
    clock.advanceBy(500); // milliseconds
    QCoreApplication::processEvents();
    // With no rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(rows().empty());
    for (auto* row : rows()) {
        auto* remove = row->deleteButton();
        remove->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(remove->hasFocus());
        ASSERT_TRUE(remove->externalBorder());
        // The ring's frame is in the button's coordinates; adding the button's position turns it
        // into the row's. toAlignedRect() rounds outwards, so a left edge of 7.5 counts as 7 and a
        // partly covered pixel must fit too.
        const QRect ring
            = remove->externalBorder()->frame().translated(QPointF(remove->pos())).toAlignedRect();
        EXPECT_TRUE(remove->parentWidget()->rect().contains(ring))
            << "ring " << ring.x() << "," << ring.y() << " " << ring.width() << "x" << ring.height()
            << " in a row of " << remove->parentWidget()->width() << "x" << remove->parentWidget()->height();
    }
}
