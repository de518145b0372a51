#include "windows/TabScreens.h"

#include "engine/pageview/ViewerBookViewController.h"
#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/menu/Responder.h"
#include "popups/Popups.h"
#include "shell/adapters/BookProtocol.h"
#include "windows/WindowManager.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace windows {
namespace {

platform::ViewController* makeTitleScreen(const QString& title, const QString& accessibleName)
{
    auto* controller = new platform::ViewController;
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(title, view);
    label->setObjectName("title");
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(accessibleName);
    layout->addWidget(label);
    controller->setView(view);
    controller->setTitle(title);
    return controller;
}

// The library container: the titles of the books; it tells its coordinator
// of each layout.
class LibraryContainerViewController final : public platform::ViewController {
public:
    std::function<void()> didLayout;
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
    void viewDidLayout() override
    {
        if (didLayout)
            didLayout();
    }
};

} // namespace

ReaderCoordinator::ReaderCoordinator(std::shared_ptr<BookViewModel> bookViewModel)
    : bookViewModel(std::move(bookViewModel))
{
    if (this->bookViewModel && this->bookViewModel->book)
        state.isSideLoaded = this->bookViewModel->book->isSideLoaded();
    if (this->bookViewModel && this->bookViewModel->book)
        state.contentKind = this->bookViewModel->book->contentKind();
}

ReaderCoordinator::~ReaderCoordinator()
{
    // The tab view owns the views; the controllers go with the reader.
    delete contents_.data();
    delete review_.data();
}

platform::ViewController* ReaderCoordinator::bookTabContentsViewController()
{
    if (contents_)
        return contents_;
    // The book's pages, when the engine can open it; else its title.
    const auto* adapter
        = bookViewModel ? dynamic_cast<const KRBookAdapter*>(bookViewModel->book.get()) : nullptr;
    if (adapter && adapter->krBook()) {
        try {
            contents_ = new ViewerBookViewController(adapter->krBook());
            return contents_;
        } catch (const std::exception& e) {
            LOG_WARN("The page view cannot open {}: {}", bookViewModel->title(), e.what());
        }
    }
    contents_ = makeTitleScreen(bookViewModel ? bookViewModel->title() : QString(), "Book");
    return contents_;
}

platform::ViewController* ReaderCoordinator::flashcardReviewViewController()
{
    if (!review_)
        review_ = makeTitleScreen(bookViewModel ? bookViewModel->title() : QString(), "Flashcard review");
    return review_;
}

void ReaderCoordinator::navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
    std::optional<QString> searchQuery, std::optional<PanelType> panel)
{
    QString call = "navigate";
    if (link)
        call += " link";
    else if (location)
        call += " location";
    else if (searchQuery)
        call += " search";
    if (searchQuery)
        call += " " + *searchQuery;
    if (panel)
        state.openedPanel = *panel;
    calls << call;
}

void ReaderCoordinator::openAssignment(std::shared_ptr<AssignmentViewModel> newAssignment,
    std::optional<AssignmentReadingViewModel>, std::optional<int>)
{
    assignment = std::move(newAssignment);
    state.assignmentOpen = assignment != nullptr;
    calls << "openAssignment";
}

void ReaderCoordinator::configureFlashcardReview(std::shared_ptr<FlashcardDeckViewModel> newDeck)
{
    deck = std::move(newDeck);
    calls << "configureFlashcardReview";
}

void ReaderCoordinator::performMenuAction(const QString& selector, QObject*)
{
    calls << selector;
}

LibraryCoordinator::LibraryCoordinator(
    std::weak_ptr<WindowManager> windowManager, std::shared_ptr<LibraryViewModel> library)
    : windowManagerDelegate(std::move(windowManager))
    , library_(std::move(library))
{
}

LibraryCoordinator::~LibraryCoordinator()
{
    QObject::disconnect(activation_);
}

void LibraryCoordinator::start()
{
    auto* container = new LibraryContainerViewController;
    container->setTitle("Library");
    container->view();
    list_ = container->list;
    container->didLayout = [this] { libraryViewDidLayout(); };
    container_ = container;
    if (!library_)
        return;
    library_->_booksInLicense.asObservable()
        .catchErrorComplete()
        .subscribe([list = list_](const std::optional<BookViewModelList>& books) {
            if (!list || !books)
                return;
            list->clear();
            for (const auto& book : *books)
                list->addItem(book->title());
        })
        .disposed(disposeBag);
    // Activating a row (Return or a double click) opens a book on the device.
    activation_ = QObject::connect(list_, &QListWidget::itemActivated, list_, [this](QListWidgetItem* item) {
        const auto books = library_ ? library_->_booksInLicense.value() : std::nullopt;
        const int row = list_ ? list_->row(item) : -1;
        if (!books || row < 0 || row >= int(books->size()))
            return;
        selectedBookViewModel = (*books)[std::size_t(row)];
        downloadOrOpenBook(selectedBookViewModel, false);
    });
}

QStringList LibraryCoordinator::titles() const
{
    QStringList result;
    if (list_)
        for (int i = 0; i < list_->count(); ++i)
            result << list_->item(i)->text();
    return result;
}

void LibraryCoordinator::downloadOrOpenBook(const std::shared_ptr<BookViewModel>& book, bool)
{
    calls << "downloadOrOpenBook";
    if (auto manager = windowManagerDelegate.lock(); manager && book && book->isOnDevice())
        manager->openBook(book);
}

bool LibraryCoordinator::validateLibraryMenuItem(QAction* item) const
{
    const QString selector = platform::selectorOf(item);
    const auto& book = selectedBookViewModel;
    if (selector == "copyURLWithSender:")
        return book && book->book && !book->book->isSideLoaded();
    if (selector == "removeDownloadWithSender:")
        return book && book->isOnDevice();
    if (selector == "downloadOrOpenBookWithSender:") {
        if (book)
            item->setText(book->isOnDevice() ? "Open book" : "Download Book");
        return book != nullptr;
    }
    return selector == "librarySearchWithSender:" || selector == "find:";
}

void LibraryCoordinator::libraryViewDidLayout()
{
    if (laidOut_)
        return;
    laidOut_ = true;
    auto manager = windowManagerDelegate.lock();
    if (!manager)
        return;
    if (!manager->saveWindowResizes) {
        manager->restoreWindowFrame();
        manager->saveWindowResizes = true;
    }
    const std::weak_ptr<WindowManager> weak = manager;
    platform::mainAfter(1.0, [weak] {
        if (auto self = weak.lock())
            self->reopenBooks(self->currentBookList());
    });
}

} // namespace windows
