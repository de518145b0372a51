#include "platform/Alert.h"

#include "platform/Localization.h"
#include "platform/Window.h"
#include "platform/assets/AssetCatalog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace platform {
namespace {

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Informational:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Alerts are read at the width of a sentence or two: a narrower box wraps a
// two-line text into five.
constexpr int minimumTextWidth = 420;

// The window manager draws a title over every alert: the application's, as
// its main window carries it, not the program's file name.
QString frameTitle(QWidget* parent)
{
    if (parent && !parent->window()->windowTitle().isEmpty())
        return parent->window()->windowTitle();
    const Window* main = Window::mainWindow();
    return main ? main->title() : QString();
}

QMessageBox* makeBox(const Alert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    if (const QString title = frameTitle(parent); !title.isEmpty())
        box->setWindowTitle(title);
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    switch (alert.icon.kind) {
    case AlertIcon::Kind::Application:
        box->setIcon(iconFor(alert.style));
        break;
    case AlertIcon::Kind::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case AlertIcon::Kind::Named: {
        box->setProperty("alertIconName", alert.icon.name);
        const QImage image = AssetCatalog::image(alert.icon.name);
        if (image.isNull()) {
            box->setIcon(iconFor(alert.style));
            break;
        }
        const qreal ratio = box->devicePixelRatio();
        QPixmap pixmap = QPixmap::fromImage(image.scaled(
            QSize(Alert::iconSize, Alert::iconSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        box->setIconPixmap(pixmap);
        break;
    }
    }
    const std::vector<AlertButton> buttons
        = alert.buttons.empty() ? std::vector<AlertButton> { { "OK", {}, {}, {} } } : alert.buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const AlertButton& b = buttons[i];
        auto* button = box->addButton(b.title, i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        button->setToolTip(b.toolTip);
        button->setAccessibleName(b.accessibilityLabel.isEmpty() ? b.title : b.accessibilityLabel);
        button->setAccessibleDescription(b.accessibilityHelp);
        button->setProperty("alertAnswer", Alert::FirstButtonReturn + int(i));
        if (i == 0)
            box->setDefaultButton(button);
        if (int(i) == Alert::cancelButtonIndex(buttons))
            box->setEscapeButton(button);
    }
    // The row of answers reads as the question it answers: a screen reader
    // entering it from a button tells what is asked, not an unnamed panel.
    if (auto* row = box->findChild<QDialogButtonBox*>())
        row->setAccessibleName(alert.messageText);
    // Last: setting the texts and icon lays the box out anew.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

// The button clicked; closing the box any other way (Escape, the window's
// close) counts as its escape button, which QMessageBox reports as clicked.
int answerOf(QMessageBox* box)
{
    if (auto* clicked = box->clickedButton())
        return clicked->property("alertAnswer").toInt();
    if (auto* escape = box->escapeButton())
        return escape->property("alertAnswer").toInt();
    return Alert::FirstButtonReturn;
}

class DialogAlertPresenter final : public AlertPresenter {
public:
    int runModal(const Alert& alert) override
    {
        // The alert belongs to the window that raised it (else the main
        // window), so that the window manager keeps it over that window.
        QWidget* owner = QApplication::activeWindow();
        if (!owner) {
            Window* main = Window::mainWindow();
            owner = main && main->isVisible() ? main : nullptr;
        }
        QPointer<QMessageBox> box(makeBox(alert, owner));
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        // A window closed meanwhile took its alert along: that is no answer.
        if (!box)
            return alert.cancelAnswer();
        const int answer = answerOf(box);
        delete box.data();
        return answer;
    }

    void beginSheet(const Alert& alert, QWidget* window, std::function<void(int)> completion) override
    {
        if (!window) {
            const int answer = runModal(alert);
            if (completion)
                completion(answer);
            return;
        }
        QMessageBox* box = makeBox(alert, window);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, box, [box, completion](int) {
            if (completion)
                completion(answerOf(box));
        });
        box->open();
    }
};

DialogAlertPresenter& dialogPresenter()
{
    static DialogAlertPresenter presenter;
    return presenter;
}

AlertPresenter*& installed()
{
    static AlertPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

int Alert::cancelButtonIndex(const std::vector<AlertButton>& buttons)
{
    if (buttons.empty())
        return 0;
    const QString cancel = localized("Cancel");
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].title == cancel || buttons[i].title == QLatin1String("Cancel"))
            return int(i);
    return int(buttons.size()) - 1;
}

int Alert::cancelAnswer() const
{
    return FirstButtonReturn + cancelButtonIndex(buttons);
}

AlertButton& Alert::addButton(const QString& title)
{
    buttons.push_back({ title, {}, {}, {} });
    return buttons.back();
}

int Alert::runModal() const
{
    return AlertPresenter::current().runModal(*this);
}

void Alert::beginSheetModal(QWidget* window, std::function<void(int)> completion) const
{
    AlertPresenter::current().beginSheet(*this, window, std::move(completion));
}

AlertPresenter& AlertPresenter::current()
{
    AlertPresenter* presenter = installed();
    return presenter ? *presenter : dialogPresenter();
}

void AlertPresenter::install(AlertPresenter* presenter)
{
    installed() = presenter;
}

ScriptedAlertPresenter::ScriptedAlertPresenter()
    : previous_(installed())
{
    AlertPresenter::install(this);
}

ScriptedAlertPresenter::~ScriptedAlertPresenter()
{
    if (installed() == this)
        AlertPresenter::install(previous_);
}

int ScriptedAlertPresenter::nextAnswer()
{
    if (answers_.empty())
        return Alert::FirstButtonReturn;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

int ScriptedAlertPresenter::runModal(const Alert& alert)
{
    shown_.push_back({ alert, false, nullptr });
    return nextAnswer();
}

void ScriptedAlertPresenter::beginSheet(
    const Alert& alert, QWidget* window, std::function<void(int)> completion)
{
    shown_.push_back({ alert, true, window });
    const int answer = nextAnswer();
    if (completion)
        completion(answer);
}

} // namespace platform
