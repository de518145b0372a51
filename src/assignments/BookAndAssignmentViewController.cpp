/*
 * Switches a reader tab between the book container and the assignment screens, which are made on
 * first use and then kept. Each show method reads the current figures through the callbacks the
 * reader filled in, configures its screen and hands it to setCurrentSubViewController, which swaps
 * the visible child. The screens' buttons come back through callbacks that pick a reading and
 * return to the book container. The assignment is held weakly and locked at each use, so an
 * expired one falls back to the book's own texts.
 */
#include "assignments/BookAndAssignmentViewController.h"
#include "assignments/AllAssignmentsViewController.h"
#include "assignments/AssignmentsDrillDownViewController.h"
#include "assignments/BooksAndAssignmentsViewController.h"

#include "platform/Storyboard.h"
#include "toolkit/palette/Theme.h"

#include <QVBoxLayout>

#include <mutex>

namespace assignments {

// Registering here means the storyboard entries exist before make() asks the "Reader" storyboard
// for a screen.
BookAndAssignmentViewController::BookAndAssignmentViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookAndAssignmentViewController"));
    registerStoryboardScenes();
}

BookAndAssignmentViewController::~BookAndAssignmentViewController() = default;

void BookAndAssignmentViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(root);
}

// Null and the child already showing are ignored. A new child is adopted, given the book's theme
// and placed in the layout; current_ changes last, so until then it names the screen being left.
void BookAndAssignmentViewController::setCurrentSubViewController(platform::ViewController* controller)
{
    if (!controller || controller == current_)
        return;
    if (!childControllers().contains(controller))
        addChild(controller);
    QWidget* shown = controller->view();
    // The assignment screens are drawn in the reading mode of the book they
    // stand for (the container's themed parts follow it).
    if (controller != bookContainerVC && bookContainerVC && bookContainerVC->isViewLoaded())
        if (const auto* scope = bookContainerVC->view()->findChild<toolkit::ThemeScope*>())
            toolkit::ThemeScope::lend(shown, scope->root());
    if (current_ && current_->isViewLoaded())
        current_->view()->hide();
    // A screen shown before is still in the layout, merely hidden, so it is added only the first
    // time.
    if (shown->parentWidget() != view())
        view()->layout()->addWidget(shown);
    shown->setMinimumSize(100, 100);
    shown->show();
    current_ = controller;
}

// The assignment's title, or the book's title when the assignment has expired or carries no
// record.
QString BookAndAssignmentViewController::headline() const
{
    const auto shown = assignment.lock();
    if (shown && shown->assignmentRecord)
        return shown->assignmentRecord->title;
    return bookTitle;
}

// Returns the kept screen, or makes one from the storyboard, with plain construction as the
// fallback when the storyboard yields none. The field is a QPointer, so a screen that was
// destroyed reads as null and is made anew.
template <typename T> T* BookAndAssignmentViewController::make(QPointer<T>& field, const char* identifier)
{
    if (field)
        return field;
    T* made = platform::Storyboard::named(QStringLiteral("Reader"))
                  .instantiateController<T>(QString::fromLatin1(identifier));
    if (!made)
        made = new T;
    made->setParent(this);
    // Called for its effect: the view is loaded before the caller configures the screen.
    made->view();
    if (appConfig)
        made->setAppConfig(appConfig);
    field = made;
    return made;
}

AssignmentFullViewController* BookAndAssignmentViewController::fullView()
{
    return make(fullView_, "AssignmentFullViewController");
}

AssignmentInProgressViewController* BookAndAssignmentViewController::inProgressView()
{
    return make(inProgressView_, "AssignmentInProgressViewController");
}

AssignmentCompletedViewController* BookAndAssignmentViewController::completedView()
{
    return make(completedView_, "AssignmentCompletedViewController");
}

void BookAndAssignmentViewController::showAssignmentFullView()
{
    const AssignmentProgress summary = progress ? progress() : AssignmentProgress();
    const QPointer<BookAndAssignmentViewController> self(this);
    // The arguments go by position as average, completed, readings, while AssignmentProgress
    // declares readings before completed. With 2 of 5 readings done the call passes 2, then 5.
    fullView()->configure(
        summary.average, summary.completed, summary.readings, assignment.lock(),
        selectedReading ? selectedReading() : std::nullopt, bookTitle, bookVersion,
        [self](int index) {
            if (!self)
                return;
            if (self->selectReading)
                self->selectReading(index);
            self->showBookContainer();
        },
        [self] {
            if (!self)
                return;
            if (self->selectReading)
                self->selectReading(0);
            self->showBookContainer();
        });
    // Comes after configure, so the screen appears with its figures already in place. The second
    // fullView() call returns the same object.
    setCurrentSubViewController(fullView());
}

// Configures and shows the screen between readings, then follows the assignment's percent to keep
// the figures current while it stays up.
void BookAndAssignmentViewController::showAssignmentInProgressView()
{
    const AssignmentProgress summary = progress ? progress() : AssignmentProgress();
    const QPointer<BookAndAssignmentViewController> self(this);
    inProgressView()->configure(headline(), summary.average, summary.completed, summary.readings, [self] {
        if (!self)
            return;
        if (self->goToNextReading)
            self->goToNextReading();
        // The next-reading step may have shown the summary instead.
        if (self->current_ == self->inProgressView_)
            self->showBookContainer();
    });
    setCurrentSubViewController(inProgressView());
    // Replacing the bag ends the subscription of an earlier call; otherwise each visit would add
    // another listener. The subscription is not ended when a different screen comes up, so the
    // callback checks current_ and stays idle then.
    progressBag_ = rx::DisposeBag();
    if (const auto shown = assignment.lock())
        shown->overallCompletionPercent.asObservable()
            .skip(1)
            .subscribe([self](std::int32_t) {
                if (!self || self->current_ != self->inProgressView_)
                    return;
                // The emitted percent serves only as a signal: the figures are read afresh through
                // progress, so average and counts belong together.
                const AssignmentProgress now = self->progress ? self->progress() : AssignmentProgress();
                self->inProgressView_->showProgress(now.average, now.completed, now.readings);
            })
            .disposed(progressBag_);
}

// Both callbacks are set again on each call. Leaving is handed to the reader, while starting again
// selects reading 0 before the container shows.
void BookAndAssignmentViewController::showAssignmentCompletedView()
{
    auto* screen = completedView();
    const QPointer<BookAndAssignmentViewController> self(this);
    screen->closeAssignment = [self] {
        if (self && self->leaveAssignment)
            self->leaveAssignment();
    };
    screen->startReadingAgain = [self] {
        if (!self)
            return;
        if (self->selectReading)
            self->selectReading(0);
        self->showBookContainer();
    };
    screen->scheduleFocusAndAnnouncement(headline());
    setCurrentSubViewController(screen);
}

// Does nothing once the container is gone. If it is already the current child the swap is skipped,
// but the page still takes the focus when it is visible.
void BookAndAssignmentViewController::showBookContainer()
{
    if (!bookContainerVC)
        return;
    setCurrentSubViewController(bookContainerVC);
    // The page takes the keys at once, as when a book opens: the button
    // that led here has gone with its screen.
    if (QWidget* page = bookContainerVC->view(); page->isVisible())
        page->setFocus(Qt::OtherFocusReason);
}

// Every BookAndAssignmentViewController constructor calls this; the once flag lets the first call
// register and turns later ones into no-ops, also across threads.
void registerStoryboardScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::Storyboard;
        Storyboard::registerOnce<BookAndAssignmentViewController>(
            "Reader", "BookAndAssignmentViewController");
        Storyboard::registerOnce<AssignmentFullViewController>("Reader", "AssignmentFullViewController");
        Storyboard::registerOnce<AssignmentInProgressViewController>(
            "Reader", "AssignmentInProgressViewController");
        Storyboard::registerOnce<AssignmentCompletedViewController>(
            "Reader", "AssignmentCompletedViewController");
        Storyboard::registerOnce<GoToFullBookViewController>("Reader", "GoToFullBookViewController");
        Storyboard::registerOnce<AllAssignmentsViewController>("Library", "AllAssignmentsViewController");
        Storyboard::registerOnce<InfoPanelAssignmentItem>("Library", "InfoPanelAssignmentItem");
        Storyboard::registerOnce<InfoPanelNullItem>("Library", "InfoPanelNullItem");
        // The home screen replaces the library's plain one.
        Storyboard::registerController("Library", "BooksAndAssignmentsViewController",
            [] { return new BooksAndAssignmentsViewController; });
        Storyboard::registerController("Library", "AssignmentsDrillDownViewController",
            [] { return new AssignmentsDrillDownViewController; });
    });
}

} // namespace assignments
