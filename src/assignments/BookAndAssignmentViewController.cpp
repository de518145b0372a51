#include "assignments/BookAndAssignmentViewController.h"

#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace assignments {

// ---- one assignment screen ---------------------------------------------------

AssignmentStatusViewController::AssignmentStatusViewController(const QString& identifier, QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(identifier);
}

AssignmentStatusViewController::~AssignmentStatusViewController() = default;

void AssignmentStatusViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(identifier());
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addStretch(1);
    titleLabel = new QLabel(root);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    layout->addWidget(titleLabel);
    progressLabel = new QLabel(root);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(progressLabel);
    buttonArea_ = new QWidget(root);
    auto* buttons = new QVBoxLayout(buttonArea_);
    buttons->setAlignment(Qt::AlignHCenter);
    layout->addWidget(buttonArea_);
    layout->addStretch(2);
    setView(root);
}

void AssignmentStatusViewController::setButtons(
    const std::vector<std::pair<QString, std::function<void()>>>& list)
{
    view();
    for (QPushButton* old : buttons())
        delete old;
    for (const auto& [title, action] : list) {
        auto* button = new QPushButton(title, buttonArea_);
        button->setAccessibleName(title);
        QObject::connect(button, &QPushButton::clicked, this, [action = action] {
            if (action)
                action();
        });
        buttonArea_->layout()->addWidget(button);
    }
}

std::vector<QPushButton*> AssignmentStatusViewController::buttons() const
{
    std::vector<QPushButton*> out;
    if (!buttonArea_)
        return out;
    for (QObject* child : buttonArea_->children())
        if (auto* button = qobject_cast<QPushButton*>(child))
            out.push_back(button);
    return out;
}

// ---- the tab's content --------------------------------------------------------

BookAndAssignmentViewController::BookAndAssignmentViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookAndAssignmentViewController"));
}

BookAndAssignmentViewController::~BookAndAssignmentViewController() = default;

void BookAndAssignmentViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(root);
}

void BookAndAssignmentViewController::setCurrentSubViewController(platform::ViewController* controller)
{
    if (!controller || controller == current_)
        return;
    if (current_ && current_->isViewLoaded())
        current_->view()->hide();
    if (!childControllers().contains(controller))
        addChild(controller);
    view()->layout()->addWidget(controller->view());
    controller->view()->show();
    current_ = controller;
}

QString BookAndAssignmentViewController::progressText(const AssignmentProgress& progress)
{
    return platform::localized(QStringLiteral("%1 of %2 readings complete"))
        .arg(progress.completed)
        .arg(progress.readings);
}

QString BookAndAssignmentViewController::headline() const
{
    const auto shown = assignment.lock();
    return shown ? shown->title : bookTitle;
}

void BookAndAssignmentViewController::fill(AssignmentStatusViewController* screen)
{
    screen->view();
    screen->titleLabel->setText(headline());
    screen->progressLabel->setText(progressText(progress ? progress() : AssignmentProgress()));
}

AssignmentStatusViewController* BookAndAssignmentViewController::fullView()
{
    if (!fullView_)
        fullView_ = new AssignmentStatusViewController(QStringLiteral("AssignmentFullView"), this);
    return fullView_;
}

AssignmentStatusViewController* BookAndAssignmentViewController::inProgressView()
{
    if (!inProgressView_)
        inProgressView_
            = new AssignmentStatusViewController(QStringLiteral("AssignmentInProgressView"), this);
    return inProgressView_;
}

AssignmentStatusViewController* BookAndAssignmentViewController::completedView()
{
    if (!completedView_)
        completedView_ = new AssignmentStatusViewController(QStringLiteral("AssignmentCompletedView"), this);
    return completedView_;
}

void BookAndAssignmentViewController::showAssignmentFullView()
{
    auto* screen = fullView();
    fill(screen);
    std::vector<std::pair<QString, std::function<void()>>> buttons;
    const QPointer<BookAndAssignmentViewController> self(this);
    auto open = [self](int index) {
        if (!self)
            return;
        if (self->selectReading)
            self->selectReading(index);
        self->showBookContainer();
    };
    if (const auto shown = assignment.lock()) {
        for (std::size_t i = 0; i < shown->readings.size(); ++i) {
            const auto& reading = shown->readings[i];
            const QString state = reading.completion > 99
                ? platform::localized(QStringLiteral("Complete"))
                : platform::localized(QStringLiteral("In progress"));
            buttons.emplace_back(reading.desc + QStringLiteral(" (") + state + QLatin1Char(')'),
                [open, index = int(i)] { open(index); });
        }
    }
    buttons.emplace_back(platform::localized(QStringLiteral("Start")), [open] { open(0); });
    screen->setButtons(buttons);
    setCurrentSubViewController(screen);
}

void BookAndAssignmentViewController::showAssignmentInProgressView()
{
    auto* screen = inProgressView();
    fill(screen);
    const QPointer<BookAndAssignmentViewController> self(this);
    screen->setButtons({ { platform::localized(QStringLiteral("Continue")), [self] {
                              if (!self)
                                  return;
                              if (self->goToNextReading)
                                  self->goToNextReading();
                              self->showBookContainer();
                          } } });
    setCurrentSubViewController(screen);
}

void BookAndAssignmentViewController::showAssignmentCompletedView()
{
    auto* screen = completedView();
    fill(screen);
    const QPointer<BookAndAssignmentViewController> self(this);
    screen->setButtons({ { platform::localized(QStringLiteral("Close")),
                             [self] {
                                 if (self && self->leaveAssignment)
                                     self->leaveAssignment();
                             } },
        { platform::localized(QStringLiteral("Read again")), [self] {
             if (!self)
                 return;
             if (self->selectReading)
                 self->selectReading(0);
             self->showBookContainer();
         } } });
    setCurrentSubViewController(screen);
}

void BookAndAssignmentViewController::showBookContainer()
{
    if (bookContainerVC)
        setCurrentSubViewController(bookContainerVC);
}

// ---- leaving the assignment for the full book ---------------------------------

GoToFullBookViewController::GoToFullBookViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("GoToFullBookViewController"));
}

GoToFullBookViewController::~GoToFullBookViewController() = default;

void GoToFullBookViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 20, 20, 20);
    messageLabel = new QLabel(
        platform::localized(QStringLiteral(
            "This page is outside of your assignment. Do you want to continue in the full book?")),
        root);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);
    auto* buttons = new QHBoxLayout();
    stayButton = new QPushButton(platform::localized(QStringLiteral("No, stay in assignment")), root);
    openButton = new QPushButton(platform::localized(QStringLiteral("Yes, open in full book")), root);
    buttons->addWidget(stayButton);
    buttons->addWidget(openButton);
    layout->addLayout(buttons);
    connect(stayButton, &QPushButton::clicked, this, [this] { close(); });
    connect(openButton, &QPushButton::clicked, this, [this] {
        const auto target = location;
        const auto open = openInFullBook;
        close();
        if (target && open)
            open(*target);
    });
    setView(root);
}

void GoToFullBookViewController::close()
{
    if (auto* presenter = presenter_)
        presenter->close();
}

} // namespace assignments
