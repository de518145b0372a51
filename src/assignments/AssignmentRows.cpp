#include "assignments/AssignmentRows.h"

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
    percent_->setFixedSize(44, 44);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setStyleSheet(QStringLiteral("border: 3px solid #007FAD; border-radius: 22px;"));
    titleButton = new toolkit::BasicButton(root);
    titleButton->setObjectName(QStringLiteral("assignmentTitle"));
    titleButton->setFlat(true);
    titleButton->setFont(toolkit::systemFont(15, toolkit::SystemFontWeight::Semibold));
    titleButton->setStyleSheet(QStringLiteral("text-align: left"));
    top->addWidget(percent_);
    top->addWidget(titleButton, 1);
    layout->addLayout(top);
    readings_ = new QWidget(root);
    new QVBoxLayout(readings_);
    readings_->layout()->setContentsMargins(56, 0, 0, 0);
    layout->addWidget(readings_);
    auto* buttons = new QHBoxLayout;
    startButton = new toolkit::BasicButton(root);
    startButton->setObjectName(QStringLiteral("startAssignment"));
    startButton->setText(localized(QStringLiteral("Start Assignment")));
    actionButton = new toolkit::BasicButton(root);
    actionButton->setObjectName(QStringLiteral("archiveAssignment"));
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(actionButton);
    layout->addLayout(buttons);
    auto uuidOf = [this] {
        return assignment->assignmentRecord ? assignment->assignmentRecord->uuid : assignment->identifier;
    };
    for (auto* opener : { titleButton.data(), startButton.data() })
        connect(opener, &QPushButton::clicked, this, [this, uuidOf] {
            if (auto coordinator = delegate.lock(); coordinator && assignment)
                coordinator->openAssignmentWithIdentifier(uuidOf());
        });
    connect(actionButton, &QPushButton::clicked, this, [this, uuidOf] {
        auto coordinator = delegate.lock();
        if (!coordinator || !assignment)
            return;
        const bool archived = assignment->assignmentRecord && assignment->assignmentRecord->archived;
        coordinator->setAssignmentArchived(!archived, uuidOf());
    });
    setView(root);
}

void InfoPanelAssignmentItem::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    view();
    if (appConfig_)
        percent_->setStyleSheet(QStringLiteral("border: 3px solid %1; border-radius: 22px;")
                                    .arg(appConfig_->themeColorA(6).name()));
}

void InfoPanelAssignmentItem::configure(std::shared_ptr<AssignmentViewModel> assignmentIn,
    std::weak_ptr<library::LibraryCoordinatorProtocol> delegateIn, bool expanded, std::function<void()> focus)
{
    view();
    assignment = std::move(assignmentIn);
    delegate = std::move(delegateIn);
    focusMethod = std::move(focus);
    titleButton->setText(assignment ? assignment->title : QString());
    const int percent = assignment ? assignment->averageCompletion() : 0;
    percent_->setText(QStringLiteral("%1%").arg(percent));
    platform::Accessibility::setLabel(percent_,
        localized(QStringLiteral("%d percent complete"))
            .replace(QStringLiteral("%d"), QString::number(percent)));
    auto* list = readings_->layout();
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
    actionButton->setText(archived ? localized(QStringLiteral("Unarchive this assignment"))
                                   : localized(QStringLiteral("Archive this assignment")));
    titleButton->focusMeDelegate.set(this);
    startButton->focusMeDelegate.set(this);
    actionButton->focusMeDelegate.set(this);
    view()->adjustSize();
}

QStringList InfoPanelAssignmentItem::readingTitles() const
{
    QStringList titles;
    for (auto* label : readings_->findChildren<QLabel*>(QStringLiteral("assignmentReading")))
        titles << label->text();
    return titles;
}

void InfoPanelAssignmentItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod)
        focusMethod();
}

InfoPanelNullItem::InfoPanelNullItem()
{
    setIdentifier(QStringLiteral("InfoPanelNullItem"));
}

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
