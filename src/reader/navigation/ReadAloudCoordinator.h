#pragma once

#include "engine/books/KRBookLocation.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderViewModel;
class TTSViewModel;
} // namespace reader

namespace navigation {

class TTSViewController;

// Read-aloud of one book tab as the reader starts it: reading from a chosen
// place always goes through the tab's read-aloud switch, and the settings
// popup is made once per tab.
class ReadAloudCoordinator {
public:
    ReadAloudCoordinator(std::weak_ptr<reader::ReaderViewModel> readerViewModel,
        std::shared_ptr<shell::AppConfiguration> appConfig, QObject* owner);
    ~ReadAloudCoordinator();

    // Switches read-aloud off and on again (a fresh start that shows the
    // read-aloud bar), then reads from the location.
    void readAloud(const KRBookLocation& location);
    // The tab's read-aloud model; none without a reader view model.
    std::shared_ptr<reader::TTSViewModel> ttsViewModel() const;
    // The settings popup's content, made on first use with its view loaded.
    TTSViewController* ttsViewController();

private:
    std::weak_ptr<reader::ReaderViewModel> readerViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QPointer<QObject> owner_;
    QPointer<TTSViewController> ttsVC_;
};

} // namespace navigation
