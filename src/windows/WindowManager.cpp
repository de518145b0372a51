#include "windows/WindowManager.h"

#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "log/Log.h"
#include "platform/UserDefaults.h"
#include "windows/TransitionViewController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace windows {
namespace {

bool readDirtyExit()
{
    auto& defaults = platform::UserDefaults::standard();
    const bool dirty = defaults.boolForKey("AppDirtyExit");
    LOG_VERBOSE("appDirtyExit {}", dirty ? "true" : "false");
    defaults.setBool("AppDirtyExit", true);
    return dirty;
}

// The library tab until the library screens take its place: the titles of
// the user's books.
class LibraryTabViewController final : public platform::ViewController {
public:
    QListWidget* list = nullptr;

protected:
    void loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        list = new QListWidget(view);
        list->setAccessibleName("Library");
        layout->addWidget(list);
        setView(view);
    }
};

} // namespace

WindowManager::WindowManager(TransitionViewController* parentController, std::shared_ptr<SessionProtocol> session,
                             std::shared_ptr<account::UserViewModel> userViewModel,
                             std::shared_ptr<shell::AppConfiguration> appConfig,
                             std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate)
    : appDirtyExit(readDirtyExit())
    , parentController_(parentController)
    , session_(std::move(session))
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
    , appCoordDelegate_(std::move(appCoordDelegate))
{
}

WindowManager::~WindowManager() = default;

std::shared_ptr<WindowManagerProtocol> WindowManager::startSession()
{
    if (!parentController_ || !userViewModel_)
        return nullptr;
    signedIn = true;
    auto* tab = new LibraryTabViewController;
    parentController_->embed(tab);
    libraryList_ = tab->list;
    if (auto library = userViewModel_->user->getLibrary()) {
        const std::weak_ptr<WindowManager> weak = weak_from_this();
        library->refresh().subscribe(nullptr, [](const rx::Error& error) {
            LOG_ERROR("the library could not be refreshed: {}", error.what());
        }).disposed(disposeBag_);
        library->getList(nullptr, 0, 0)
            .observeOn(rx::MainScheduler::instance())
            .subscribe(rx::weakly(weak, [](WindowManager& self, const std::vector<std::shared_ptr<KRBook>>& books) {
                if (!self.libraryList_)
                    return;
                self.libraryList_->clear();
                for (const auto& book : books)
                    if (book)
                        self.libraryList_->addItem(book->info().title);
            }))
            .disposed(disposeBag_);
    }
    return shared_from_this();
}

QStringList WindowManager::libraryTitles() const
{
    QStringList titles;
    if (libraryList_)
        for (int i = 0; i < libraryList_->count(); ++i)
            titles << libraryList_->item(i)->text();
    return titles;
}

void WindowManager::importSideLoadedBooks(const std::vector<QUrl>& urls)
{
    if (!appConfig_)
        return;
    const QString folder = appConfig_->sideLoadFolderPath();
    QDir().mkpath(folder);
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString source = url.toLocalFile();
        const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
        const QString temporary = target + ".part";
        QFile::remove(temporary);
        if (!QFile::copy(source, temporary)) {
            LOG_ERROR("could not copy {} into the side-load folder", source);
            continue;
        }
        // Replaces an older copy in one step, so a failure keeps it.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            LOG_ERROR("could not place {} in the side-load folder", target);
            QFile::remove(temporary);
        }
    }
    if (auto library = userViewModel_ ? userViewModel_->user->getLibrary() : nullptr)
        library->scanForSideLoadedBooks();
}

} // namespace windows
