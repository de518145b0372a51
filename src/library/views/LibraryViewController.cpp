#include "library/views/LibraryViewController.h"

#include "library/model/BookNotifications.h"

#include "platform/Localization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace library {

using platform::localized;

namespace {
constexpr int kColumns = 4;
}

LibraryViewController::~LibraryViewController() = default;

void LibraryViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* bar = new QHBoxLayout;
    search_ = new QLineEdit(view);
    search_->setObjectName("librarySearch");
    search_->setPlaceholderText(localized("Search"));
    search_->setAccessibleName(localized("Search library"));
    search_->setClearButtonEnabled(true);
    update_ = new QPushButton(localized("Update Library"), view);
    update_->setObjectName("updateLibrary");
    bar->addWidget(search_, 1);
    bar->addWidget(update_);
    downloads_ = new QLabel(view);
    downloads_->setObjectName("downloads");
    downloads_->hide();
    overlay_ = new OverlayView(view);
    auto* scroll = new QScrollArea(view);
    scroll->setWidgetResizable(true);
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(grid_);
    layout->addLayout(bar);
    layout->addWidget(downloads_);
    layout->addWidget(overlay_);
    layout->addWidget(scroll, 1);
    setView(view);
    connect(update_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->updateLibrary();
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { searchChanged(text); });
}

void LibraryViewController::viewDidLayout()
{
    if (auto coordinator = delegate.lock())
        coordinator->libraryViewDidLayout();
}

void LibraryViewController::setLibraryViewModel(std::shared_ptr<LibraryViewModel_V2> library)
{
    view();
    bag_ = rx::DisposeBag();
    library_ = std::move(library);
    if (!library_)
        return;
    const QPointer<LibraryViewController> self(this);
    library_->_books.asObservable()
        .catchErrorComplete()
        .distinctUntilChanged(sameBooks)
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<BookViewModelList>& books) {
            if (!self || !books)
                return;
            self->all_ = *books;
            self->overlay_->setOverlay(QString(), QString());
            if (self->search_->text().trimmed().isEmpty())
                self->showBooks(self->all_);
            else
                self->searchChanged(self->search_->text());
        })
        .disposed(bag_);
    library_->searchAndExecuteAction()
        .elements()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const BookViewModelList& matches) {
            if (self && !self->search_->text().trimmed().isEmpty())
                self->showBooks(matches);
        })
        .disposed(bag_);
    library_->_libraryTerms.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const QString& terms) {
            if (!self || terms.isEmpty())
                return;
            self->search_->setText(terms);
            if (self->showLibraryTab)
                self->showLibraryTab();
        })
        .disposed(bag_);
    requested_ = platform::NotificationObservation(platform::NotificationCenter::defaultCenter(),
        platform::NotificationCenter::defaultCenter().addObserver(
            BookDownloadWasRequestedNotification,
            [self](const platform::Notification& note) {
                if (!self || !self->library_)
                    return;
                const auto* book = std::any_cast<std::shared_ptr<BookProtocol>>(&note.object);
                if (!book || !*book)
                    return;
                const auto found = self->library_->_bookMap.constFind((*book)->identifier());
                if (found != self->library_->_bookMap.cend())
                    self->addDownload(*found);
            },
            nullptr, this));
}

void LibraryViewController::searchChanged(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        showBooks(all_);
        return;
    }
    if (library_)
        library_->searchAndExecuteAction().execute(text);
}

void LibraryViewController::showBooks(const BookViewModelList& books)
{
    for (const auto& card : cards_)
        delete card.data();
    cards_.clear();
    int index = 0;
    for (const auto& book : books) {
        auto* card = new BookCardView(book, delegate, grid_);
        gridLayout_->addWidget(card, index / kColumns, index % kColumns);
        cards_.emplace_back(card);
        ++index;
    }
}

std::vector<BookCardView*> LibraryViewController::cards() const
{
    std::vector<BookCardView*> out;
    for (const auto& card : cards_)
        if (card)
            out.push_back(card);
    return out;
}

void LibraryViewController::setOverlay(const QString& title, const QString& details)
{
    view();
    overlay_->setOverlay(title, details);
}

void LibraryViewController::addDownload(const std::shared_ptr<BookViewModel>& book)
{
    if (std::find(inProgress_.begin(), inProgress_.end(), book) == inProgress_.end())
        inProgress_.push_back(book);
    updateDownloads();
}

void LibraryViewController::removeFromDownloads(const std::shared_ptr<BookViewModel>& book)
{
    std::erase_if(
        inProgress_, [&](const auto& model) { return model && book && model->isEqual(book.get()); });
    updateDownloads();
}

void LibraryViewController::updateDownloads()
{
    view();
    const auto count = static_cast<int>(inProgress_.size());
    downloads_->setVisible(count > 0);
    downloads_->setText(count == 1
            ? localized("%d download in progress...").replace("%d", "1")
            : localized("%d downloads in progress...").replace("%d", QString::number(count)));
}

void LibraryViewController::returnToBooksAndAssignments(bool refresh)
{
    view();
    if (refresh) {
        showBooks(all_);
        return;
    }
    search_->setFocus();
}

} // namespace library
