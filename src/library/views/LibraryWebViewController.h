#pragma once

#include "library/model/LibraryWebViewModel.h"

#include "platform/ViewController.h"
#include "rx/Rx.h"

#include <QUrl>

#include <memory>
#include <vector>

class QLabel;

namespace library {

// The Classes or Explore page: loads every address its model publishes.
class LibraryWebViewController : public platform::ViewController {
    Q_OBJECT
public:
    void setViewModel(std::shared_ptr<LibraryWebViewModel> model);
    const std::shared_ptr<LibraryWebViewModel>& viewModel() const { return model_; }
    // The addresses loaded so far, in order.
    const std::vector<QUrl>& loadedUrls() const { return loaded_; }
    QLabel* statusLabel() const { return status_; }

protected:
    void loadView() override;

private:
    void load(const QUrl& url);

    std::shared_ptr<LibraryWebViewModel> model_;
    std::vector<QUrl> loaded_;
    QLabel* status_ = nullptr;
    rx::DisposeBag bag_;
};

} // namespace library
