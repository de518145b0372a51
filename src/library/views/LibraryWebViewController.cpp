#include "library/views/LibraryWebViewController.h"

#include "platform/Localization.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace library {

void LibraryWebViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    status_ = new QLabel(platform::localized("Loading..."), view);
    status_->setObjectName("pageStatus");
    status_->setWordWrap(true);
    layout->addWidget(status_);
    layout->addStretch();
    setView(view);
}

void LibraryWebViewController::setViewModel(std::shared_ptr<LibraryWebViewModel> model)
{
    view();
    bag_ = rx::DisposeBag();
    model_ = std::move(model);
    if (!model_)
        return;
    const QPointer<LibraryWebViewController> self(this);
    model_->urls()
        .subscribe([self](const QUrl& url) {
            if (self)
                self->load(url);
        })
        .disposed(bag_);
    model_->_errors.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const ErrorMessage& message) {
            if (self)
                self->status_->setText(message.title + QLatin1Char('\n') + message.description);
        })
        .disposed(bag_);
}

void LibraryWebViewController::load(const QUrl& url)
{
    loaded_.push_back(url);
    // The page itself: shown by its host without its query (it carries a
    // sign-in token).
    status_->setText(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
}

} // namespace library
