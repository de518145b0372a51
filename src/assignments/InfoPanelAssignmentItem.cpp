/*
 * Builds the widgets for one assignment in the information panel, or for a book that has none, and
 * fills them from a view model. loadView creates the widgets and connects the buttons once;
 * configure then replaces the content and can be called again for another assignment. The click
 * handlers read the stored assignment and actions when the click happens, so they follow the
 * latest configure. Nothing here observes the view model: a changed title, percentage or archived
 * flag shows only after another configure.
 */
#include "assignments/InfoPanelAssignmentItem.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/BasicView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace assignments {

using platform::localized;

InfoPanelAssignmentItem::InfoPanelAssignmentItem()
{
    setIdentifier(QStringLiteral("InfoPanelAssignmentItem"));
}

// Creates the widgets without content; the texts that depend on an assignment are set by
// configure. The member pointers are null until this has run.
void InfoPanelAssignmentItem::loadView()
{
    auto* root = new toolkit::BasicView;
    root->setObjectName(QStringLiteral("InfoPanelAssignmentItem"));
    root->setAcceptsFirst(false);
    root->setWantsLayer(true);
    root->setBackgroundColor(toolkit::colorFromHexString(QStringLiteral("#FFFFFF")));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    percent_ = new QLabel(root);
    percent_->setObjectName(QStringLiteral("assignmentPercent"));
    // The 22 pixel radius below is half of this 44 pixel side, which turns the square border into
    // a ring. Change both together.
    percent_->setFixedSize(44, 44);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setStyleSheet(QStringLiteral("border: 3px solid #007FAD; border-radius: 22px;"));
    title_ = new QLabel(root);
    title_->setObjectName(QStringLiteral("assignmentTitle"));
    title_->setWordWrap(true);
    title_->setFont(toolkit::systemFont(15, toolkit::SystemFontWeight::Semibold));
    top->addWidget(percent_);
    // The stretch factor of 1 gives the title the width left over by the fixed ring, so long
    // titles wrap there.
    top->addWidget(title_, 1);
    layout->addLayout(top);
    readings_ = new QWidget(root);
    new QVBoxLayout(readings_);
    // The left margin of 56 exceeds the ring's 44 pixels, so the readings are indented past it.
    readings_->layout()->setContentsMargins(56, 0, 0, 0);
    layout->addWidget(readings_);
    auto* buttons = new QHBoxLayout;
    start_ = new toolkit::BasicButton(root);
    start_->setObjectName(QStringLiteral("startAssignment"));
    start_->setText(localized(QStringLiteral("Start Assignment")));
    archive_ = new toolkit::BasicButton(root);
    archive_->setObjectName(QStringLiteral("archiveAssignment"));
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(archive_);
    layout->addLayout(buttons);
    // An assignment built without a record has no uuid there, so its own identifier is passed
    // instead.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (assignment_ && actions_.start)
            actions_.start(assignment_->assignmentRecord ? assignment_->assignmentRecord->uuid
                                                         : assignment_->identifier);
    });
    connect(archive_, &QPushButton::clicked, this, [this] {
        if (!assignment_ || !actions_.setArchived)
            return;
        // The click asks for the opposite of the present state. Without a record the assignment
        // counts as not archived, so the click asks to archive it.
        const bool archived = assignment_->assignmentRecord && assignment_->assignmentRecord->archived;
        actions_.setArchived(!archived,
            assignment_->assignmentRecord ? assignment_->assignmentRecord->uuid : assignment_->identifier);
    });
    setView(root);
}

void InfoPanelAssignmentItem::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    // The ring label comes into being in loadView, so the view is requested before percent_ is
    // used.
    view();
    // A style sheet is replaced as a whole, so the radius is repeated here with the new colour. A
    // null configuration leaves the present colour.
    if (appConfig_)
        percent_->setStyleSheet(QStringLiteral("border: 3px solid %1; border-radius: 22px;")
                                    .arg(appConfig_->themeColorA(6).name()));
}

// Shows a snapshot of the assignment. A null assignment gives an empty title, 0% and no readings,
// and the buttons then do nothing when clicked.
void InfoPanelAssignmentItem::configure(const std::shared_ptr<AssignmentViewModel>& assignment,
    InfoPanelAssignmentActions actions, bool expanded, std::function<void()> focusMethod)
{
    view();
    assignment_ = assignment;
    actions_ = std::move(actions);
    focusMethod_ = std::move(focusMethod);
    title_->setText(assignment ? assignment->title : QString());
    const int percent = assignment ? assignment->averageCompletion() : 0;
    // Only %1 is a placeholder; the last percent sign stays, so 40 gives "40%".
    percent_->setText(QStringLiteral("%1%").arg(percent));
    // The translated text carries %d, which QString::arg does not fill, so it is replaced by hand:
    // 40 gives "40 percent complete" in English.
    platform::Accessibility::setLabel(percent_,
        localized(QStringLiteral("%d percent complete"))
            .replace(QStringLiteral("%d"), QString::number(percent)));
    auto* list = readings_->layout();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted.
    // Deleting the labels at once also keeps readingTitles from finding rows of the previous
    // assignment.
    while (auto* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (assignment)
        for (const auto& reading : assignment->readings) {
            auto* line = new QLabel(reading.title, readings_);
            line->setObjectName(QStringLiteral("assignmentReading"));
            list->addWidget(line);
        }
    readings_->setVisible(true);
    (void)expanded;
    const bool archived
        = assignment && assignment->assignmentRecord && assignment->assignmentRecord->archived;
    archive_->setText(
        archived ? localized(QStringLiteral("Unarchive")) : localized(QStringLiteral("Archive")));
    start_->focusMeDelegate.set(this);
    archive_->focusMeDelegate.set(this);
    // The number of readings and the wrapped title change the height needed, so the size is
    // adjusted after all content is set.
    view()->adjustSize();
}

// Reads the titles back from the labels that configure named "assignmentReading", in the order
// they were added. The view must have been loaded before.
QStringList InfoPanelAssignmentItem::readingTitles() const
{
    QStringList titles;
    for (auto* label : readings_->findChildren<QLabel*>(QStringLiteral("assignmentReading")))
        titles << label->text();
    return titles;
}

// Passes on only the gain of focus; a loss is ignored, and so is which button sent it.
void InfoPanelAssignmentItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

InfoPanelNullItem::InfoPanelNullItem()
{
    setIdentifier(QStringLiteral("InfoPanelNullItem"));
}

// Holds a single fixed message, so there is nothing to configure.
void InfoPanelNullItem::loadView()
{
    auto* root = new toolkit::BasicView;
    root->setObjectName(QStringLiteral("InfoPanelNullItem"));
    root->setAcceptsFirst(false);
    auto* layout = new QVBoxLayout(root);
    auto* label = new QLabel(localized(QStringLiteral("There are no assignments for this book.")), root);
    label->setObjectName(QStringLiteral("noAssignments"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    root->setFixedHeight(80);
    setView(root);
}

} // namespace assignments
