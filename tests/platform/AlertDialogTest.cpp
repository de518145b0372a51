// Alerts as the user gets them: a real message box, answered by a click, the
// Escape key or the window's close button.
#include "platform/Alert.h"
#include "platform/Window.h"
#include "platform/assets/AssetCatalog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using platform::Alert;
using platform::AlertPresenter;

// Puts the real dialog presenter in place for one test.
class DialogAlerts : public ::testing::Test {
protected:
    // The presenter in use must be read before install() replaces it. Only its address is kept, so
    // its owner has to keep it alive until TearDown() puts it back.
    void SetUp() override
    {
        previous_ = &AlertPresenter::current();
        AlertPresenter::install(nullptr);
    }
    void TearDown() override { AlertPresenter::install(previous_); }

    // The order of the titles decides the answers: the first one added answers FirstButtonReturn,
    // the next SecondButtonReturn. An empty list adds no button at all.
    static Alert alertWith(const QStringList& titles)
    {
        Alert alert;
        alert.messageText = "Remove the download?";
        for (const QString& title : titles)
            alert.addButton(title);
        return alert;
    }

    // Shows the alert as a sheet of a real window and gives back its box.
    QMessageBox* showSheet(const Alert& alert, std::optional<int>& answer)
    {
        // Assigning a new window destroys the one from an earlier call together with its child
        // box, so the search below can find only the box of this alert.
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 300);
        window_->show();
        // The callback writes to the caller's variable by reference, so that variable must still
        // exist when the box is answered.
        alert.beginSheetModal(window_.get(), [&answer](int value) { answer = value; });
        // The box stays owned by the window. Null means no box was opened, which callers must
        // check before using it.
        return window_->findChild<QMessageBox*>();
    }

    std::unique_ptr<QWidget> window_;

private:
    AlertPresenter* previous_ = nullptr;
};

enum class Dismissal { Escape, WindowClose };

struct CancelCase {
    QStringList buttons;
    int expected;
};

TEST_F(DialogAlerts, ClosingWithoutAButtonAnswersAsTheCancellingButton)
{
    // A Cancel button wins even when another one follows it, as in the row with Save. Where no
    // title says Cancel, the rows expect the last button: No in a pair, Later among three.
    const std::vector<CancelCase> cases = {
        { {}, Alert::FirstButtonReturn }, // the lone "OK"
        { { "OK" }, Alert::FirstButtonReturn },
        { { "Yes", "No" }, Alert::SecondButtonReturn },
        { { "Sign Out", "Cancel" }, Alert::SecondButtonReturn },
        { { "Save", "Cancel", "Don't Save" }, Alert::SecondButtonReturn },
        { { "Download", "Open", "Later" }, Alert::ThirdButtonReturn },
    };
    for (const Dismissal dismissal : { Dismissal::Escape, Dismissal::WindowClose })
        for (const CancelCase& c : cases) {
            SCOPED_TRACE(
                c.buttons.join(",").toStdString() + (dismissal == Dismissal::Escape ? " Escape" : " close"));
            std::optional<int> answer;
            QMessageBox* box = showSheet(alertWith(c.buttons), answer);
            ASSERT_NE(box, nullptr);
            // The box has to be on screen before it can take the key press.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            if (dismissal == Dismissal::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
            // Lets an answer that arrives through the event loop reach the callback before it is
            // checked.
            QApplication::processEvents();
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(*answer, c.expected);
            // Asks for the same answer without showing a box, so the rule and the dialog cannot
            // drift apart.
            EXPECT_EQ(Alert(alertWith(c.buttons)).cancelAnswer(), c.expected);
        }
}

TEST_F(DialogAlerts, AClickedButtonGivesItsOwnAnswer)
{
    std::optional<int> answer;
    QMessageBox* box = showSheet(alertWith({ "Yes", "No" }), answer);
    ASSERT_NE(box, nullptr);
    QPushButton* yes = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Yes")
            yes = qobject_cast<QPushButton*>(button);
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    QApplication::processEvents();
    // An optional without a value compares unequal to any number, so this also fails when the
    // click gave no answer.
    EXPECT_EQ(answer, Alert::FirstButtonReturn);
}

TEST_F(DialogAlerts, AModalAlertEscapedAnswersNo)
{
    // runModal() blocks until the box is answered, so the key press must be queued beforehand. The
    // timer fires once the modal event loop is running and the box is the active modal widget.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(alertWith({ "Yes", "No" }).runModal(), Alert::SecondButtonReturn);
}

TEST_F(DialogAlerts, ANamedIconShowsTheCataloguesImage)
{
    ASSERT_TRUE(platform::AssetCatalog::hasImage("warning"));
    Alert alert = alertWith({ "OK" });
    alert.icon = platform::AlertIcon::named("warning");
    std::optional<int> answer;
    QMessageBox* box = showSheet(alert, answer);
    ASSERT_NE(box, nullptr);
    const QImage shown = box->iconPixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // Measured in device-independent units, because on a scaled screen the pixmap holds more
    // pixels than the icon size. The expected picture is therefore scaled to the actual pixel
    // size.
    EXPECT_EQ(box->iconPixmap().deviceIndependentSize().toSize(), QSize(Alert::iconSize, Alert::iconSize));
    // The picture is the catalogue's, not one of the style's standard icons.
    const QImage expected = platform::AssetCatalog::image("warning")
                                .scaled(shown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    // Images in different formats compare unequal even when they look alike, so both sides are
    // brought to one format first.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected);
    // Closed while the answer variable is still in scope. The window and its box belong to the
    // fixture and outlive this function's locals.
    box->close();
}

} // namespace

// A question as the window manager shows it: titled as the application's
// main window, and wide enough that two sentences stay two lines or so.
TEST_F(DialogAlerts, AQuestionIsTitledAsTheMainWindowAndReadsAtTheWidthOfASentence)
{
    platform::Window main;
    main.setTitle("Reading Desk");
    main.resize(900, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Alert alert = alertWith({ "Yes", "No" });
    alert.messageText = "Import book";
    alert.informativeText = "File A Closing Page.epub already exists, do you want to overwrite it?";
    std::optional<int> answer;
    alert.beginSheetModal(&main, [&answer](int value) { answer = value; });
    auto* box = main.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_EQ(box->windowTitle(), "Reading Desk");
    EXPECT_GE(box->width(), 420);
    // The box may have been built without the standard No button, in which case button() returns
    // null and rejecting the box has to give the answer.
    box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
    // Keeps the event loop turning until the callback has run, so the local it refers to is not
    // left behind by an open question.
    QTRY_VERIFY(answer.has_value());
}

// A question raised without a window of its own belongs to the main window:
// the window manager keeps it over that window (its transient parent).
TEST_F(DialogAlerts, AModalQuestionBelongsToTheMainWindow)
{
    platform::Window main;
    main.setTitle("Reading Desk");
    main.resize(900, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Filled in while the box is open, because the box exists only during runModal(). The flag
    // records separately that a box was found, so a missing box is not mistaken for a missing
    // parent.
    QWindow* transientParent = nullptr;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = true;
            // A widget has no window handle until its native window is created, hence the check.
            if (box->windowHandle())
                transientParent = box->windowHandle()->transientParent();
            // Answers the box from inside its own event loop; without this runModal() would go on
            // waiting.
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(alertWith({ "Yes", "No" }).runModal(), Alert::SecondButtonReturn);
    ASSERT_TRUE(shown);
    EXPECT_EQ(transientParent, main.windowHandle());
}
