#include "platform/Alert.h"

#include <QApplication>
#include <QMessageBox>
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

QMessageBox* makeBox(const Alert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    switch (alert.icon.kind) {
    case AlertIcon::Kind::Application:
        box->setIcon(iconFor(alert.style));
        break;
    case AlertIcon::Kind::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case AlertIcon::Kind::Named:
        box->setIcon(iconFor(alert.style));
        box->setProperty("alertIconName", alert.icon.name);
        break;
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
    }
    return box;
}

int answerOf(QMessageBox* box)
{
    if (auto* clicked = box->clickedButton())
        return clicked->property("alertAnswer").toInt();
    return Alert::FirstButtonReturn;
}

class DialogAlertPresenter final : public AlertPresenter {
public:
    int runModal(const Alert& alert) override
    {
        std::unique_ptr<QMessageBox> box(makeBox(alert, nullptr));
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        return answerOf(box.get());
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
