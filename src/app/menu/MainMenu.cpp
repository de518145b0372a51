#include "app/menu/MainMenu.h"

#include "app/delegate/AppDelegate.h"
#include "platform/Application.h"

namespace app {
namespace {

QAction* item(QMenu* menu, const QString& title, const char* selector)
{
    QAction* action = menu->addAction(title);
    action->setProperty("selector", QString::fromLatin1(selector));
    return action;
}

} // namespace

void buildMainMenu(QMenuBar* bar, AppDelegate& delegate)
{
    QMenu* application = bar->addMenu("Reading Desk");
    delegate.aboutProduct = item(application, "About", "showAbout:");
    delegate.mainVersion = item(application, "Version", "");
    delegate.mainVersion->setEnabled(false);
    delegate.tessalyVersion = item(application, "Tessaly Version", "");
    delegate.tessalyVersion->setEnabled(false);
    application->addSeparator();
    delegate.hideProduct = item(application, "Hide", "hide:");
    QObject::connect(delegate.hideProduct, &QAction::triggered, bar, [bar] {
        if (QWidget* window = bar->window())
            window->showMinimized();
    });
    delegate.quitProduct = item(application, "Quit", "terminate:");
    delegate.quitProduct->setShortcut(QKeySequence::Quit);
    QObject::connect(delegate.quitProduct, &QAction::triggered, bar, [] {
        if (auto* app = platform::Application::shared())
            app->terminate();
    });

    QMenu* file = bar->addMenu("File");
    delegate.openRecent = new QAction("Open Recent", file);
    delegate.openRecent->setMenu(new QMenu(bar));
    file->addAction(delegate.openRecent);
    delegate.openAll = new QAction("Open All", bar);
    file->addSeparator();
    delegate.signOutUser = item(file, "Sign Out", "signOut:");

    QMenu* view = bar->addMenu("View");
    delegate.showFlashcardsPanel = item(view, "Flashcards", "showFlashcardsPanel:");

    QMenu* window = bar->addMenu("Window");
    delegate.figureViewers = window->addSeparator();

    QMenu* help = bar->addMenu("Help");
    delegate.productHelp = item(help, "Help", "showHelp:");
}

} // namespace app
