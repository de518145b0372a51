#pragma once

#include "reader/core/model/ReaderPageView.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderCoordinatorProtocol;
class ReaderViewModel;
} // namespace reader

namespace options {

class ContentControlsViewController;
class ReaderOptionsViewController;

// The display-option popup of one open book, ready to show: the "View
// Options" popup for a page view with the publisher's content controls,
// else the reader options. The reader coordinator keeps one maker per book
// and shows what prepare() answers in a modal popup with the title.
class ViewOptionsMaker {
public:
    struct Prepared {
        platform::ViewController* controller = nullptr;
        QString title;
    };

    ViewOptionsMaker();
    ~ViewOptionsMaker();
    ViewOptionsMaker(const ViewOptionsMaker&) = delete;
    ViewOptionsMaker& operator=(const ViewOptionsMaker&) = delete;

    // Makes the controller on first use (its view loaded at once) and fills
    // it from the stored settings for this showing.
    Prepared prepare(const std::shared_ptr<shell::AppConfiguration>& appConfig,
        const std::shared_ptr<reader::ReaderViewModel>& readerViewModel,
        const std::shared_ptr<reader::ReaderPageView>& pageView,
        toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinator);

    ContentControlsViewController* contentControls() const;
    ReaderOptionsViewController* readerOptions() const;

private:
    QPointer<ContentControlsViewController> contentControls_;
    QPointer<ReaderOptionsViewController> readerOptions_;
};

} // namespace options
