/*
 * Times the launch by watching the application's events and appending a line to a file at each
 * milestone. mark() works without a probe, for the steps before the application object exists;
 * after that, installFromEnvironment() puts a probe on the application as an event filter. Paint
 * events then drive the window, library, answered and page marks through one-time flags, and show
 * events drive the question mark. The probe lets every event through to its receiver.
 */
#include "app/probe/StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace app {

void StartupProbe::installFromEnvironment(Names names)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty() || !QCoreApplication::instance())
        return;
    // The application object is the parent and so deletes the probe; the probe in turn owns its
    // file.
    auto* probe = new StartupProbe(path, std::move(names), QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

std::int64_t StartupProbe::now()
{
    timespec time {};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    // Seconds and nanoseconds are joined into one number: 12 s and 345 ns give 12000000345.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

StartupProbe::StartupProbe(const QString& path, Names names, QObject* parent)
    : QObject(parent)
    , file_(new QFile(path, this))
    , names_(std::move(names))
    , answers_(qEnvironmentVariable(answerVariable) == QLatin1String("default"))
{
    // A file that cannot be opened does not stop the launch; note() then writes nothing.
    // Unbuffered appending keeps the marks made so far if the process ends abruptly, and keeps
    // those mark() wrote earlier.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        qInfo("the start-up marks cannot be written to %s", qPrintable(path));
}

StartupProbe::~StartupProbe() = default;

void StartupProbe::mark(const char* name, std::int64_t at)
{
    // Opens the file for this one line, since there may be no probe yet to hold it open.
    const QByteArray path = qgetenv(variable);
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        file.write(QByteArray(name) + ' ' + QByteArray::number(static_cast<qlonglong>(at)) + '\n');
}

void StartupProbe::note(const char* name)
{
    if (file_->isOpen())
        file_->write(QByteArray(name) + ' ' + QByteArray::number(static_cast<qlonglong>(now())) + '\n');
}

void StartupProbe::giveKeystroke(QWidget* field)
{
    // The events are posted, not sent, so the field handles them after the current paint. The
    // event queue takes ownership and deletes them.
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s"));
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, "s"));
}

void StartupProbe::answer(QObject* watched)
{
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box)
        return;
    // The mark is written even when the probe has not been told to answer the question.
    note("question");
    if (!answers_)
        return;
    // Once the box runs its own loop, as a click would come.
    QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box)] {
        if (box && box->defaultButton())
            box->defaultButton()->click();
    });
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        answer(watched);
        return false;
    }
    // Once both the answer and the page have been seen, no paint can bring a new mark, so the rest
    // is skipped.
    if (event->type() != QEvent::Paint || !watched->isWidgetType() || (answered_ && page_))
        return false;
    // The frame is the one this paint belongs to: the mark follows it.
    auto* widget = static_cast<QWidget*>(watched);
    const QString& name = widget->objectName();
    if (!window_) {
        window_ = true;
        note("window");
    }
    // One paint gives at most one of these three marks, though the window mark may come with it.
    // The answer counts only after the library mark, because that step supplies the keystroke; the
    // page may come at any point.
    if (!library_ && name == names_.field && widget->isVisible()) {
        library_ = true;
        note("library");
        giveKeystroke(widget);
    } else if (library_ && !answered_ && name == names_.answer && widget->isVisible()) {
        answered_ = true;
        note("answered");
    } else if (!page_ && name == names_.page && widget->isVisible()) {
        page_ = true;
        note("page");
    }
    return false;
}

} // namespace app
