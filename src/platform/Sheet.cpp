/*
 * Shows a controller's view in a child window that slides down over the host's window. The link
 * between the two is a dynamic property on the host window, which present() sets, presented()
 * reads and dismiss() clears. The sheet window owns the layout and the animation, while the view
 * inside is on loan from its controller and has to be taken out before the window is deleted.
 */
#include "platform/Sheet.h"

#include <QGuiApplication>

#include <QVBoxLayout>
#include <algorithm>

namespace platform {
namespace {

constexpr const char* sheetProperty = "_platformSheet";
constexpr const char* slideName = "sheetSlide";

// A view that is not loaded, or a window that is not visible, counts as no host, so present() and
// dismiss() then do nothing.
QWidget* hostWindow(ViewController* host)
{
    if (!host || !host->isViewLoaded())
        return nullptr;
    QWidget* window = host->view()->window();
    return window && window->isVisible() ? window : nullptr;
}

} // namespace

QWidget* Sheet::presented(ViewController* host)
{
    QWidget* window = hostWindow(host);
    if (!window)
        return nullptr;
    return qobject_cast<QWidget*>(window->property(sheetProperty).value<QObject*>());
}

QWidget* Sheet::present(ViewController* host, ViewController* sheet, std::function<void()> didSlide)
{
    QWidget* parent = hostWindow(host);
    if (!parent || !sheet)
        return nullptr;
    // The property holds one window, so the old sheet goes before the new one is built. This also
    // frees the view when the same controller is shown again.
    dismiss(host);

    auto* window = new QWidget(parent, Qt::Sheet | Qt::Dialog | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("sheetWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = sheet->view();
    layout->addWidget(content);
    content->show();
    window->adjustSize();
    parent->setProperty(sheetProperty, QVariant::fromValue(static_cast<QObject*>(window)));

    // Centred on the host's top edge, below its title bar: a window that
    // draws its own title row (and close button) above the host's content
    // keeps it in sight, so the sheet comes out under the row.
    const QRect frame = parent->geometry();
    // With the host window at (200, 100), 800 wide, its view 30 below the top and a sheet 400
    // wide, the sheet rests at (400, 130) and starts at (400, 107).
    const int contentTop = std::max(0, host->view()->mapTo(parent, QPoint(0, 0)).y());
    const QPoint rest(frame.x() + (frame.width() - window->width()) / 2, frame.y() + contentTop);
    window->move(rest - QPoint(0, slideDistance));
    window->show();

    auto* animation = new QPropertyAnimation(window, "pos", window);
    animation->setObjectName(QString::fromLatin1(slideName));
    animation->setDuration(int(slideDuration * 1000));
    animation->setStartValue(window->pos());
    animation->setEndValue(rest);
    const QPointer<QWidget> guard(window);
    // The window is the context of the connection, so a sheet deleted in mid-slide does not call
    // didSlide.
    QObject::connect(animation, &QPropertyAnimation::finished, window, [guard, didSlide] {
        if (!guard)
            return;
        guard->activateWindow();
        if (didSlide)
            didSlide();
    });
    // The animation deletes itself after its end, so slide() then finds none.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return window;
}

void Sheet::dismiss(ViewController* host)
{
    QWidget* parent = hostWindow(host);
    if (!parent)
        return;
    auto* window = qobject_cast<QWidget*>(parent->property(sheetProperty).value<QObject*>());
    // Cleared before the teardown, so that presented() answers none while the old window still
    // waits for its deletion.
    parent->setProperty(sheetProperty, QVariant());
    if (!window)
        return;
    // The content stays with its controller; a click that dismissed the
    // sheet may still be running inside it.
    if (auto* layout = window->layout())
        while (auto* item = layout->takeAt(0)) {
            if (QWidget* content = item->widget()) {
                content->hide();
                // As a child of the window the view would be deleted along with it; without a
                // parent it stays with its controller.
                content->setParent(nullptr);
            }
            // takeAt() hands the item over to the caller; deleting it leaves the widget alone.
            delete item;
        }
    window->hide();
    window->deleteLater();
}

QPropertyAnimation* Sheet::slide(QWidget* sheetWindow)
{
    return sheetWindow ? sheetWindow->findChild<QPropertyAnimation*>(QString::fromLatin1(slideName))
                       : nullptr;
}

} // namespace platform
