#pragma once

#include "account/model/UserViewModel.h"
#include "feedback/FeedbackProtocols.h"
#include "popups/AlertPresentable.h"
#include "shell/config/AppConfiguration.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace popups {
class Popups;
}

namespace feedback {

class FeedbackViewController;
class UnhappyFeedbackViewController;
class GiveFeedbackViewController;
class GiveFeedbackViewModel;

// The feedback flow: the chooser, then the thanks and an automatic report,
// the "Tell Us More" form or the unhappy screen, one popup at a time.
class FeedbackCoordinator : public QObject,
                            public popups::AlertPresentableProtocol,
                            public FeedbackViewControllerProtocol,
                            public UnhappyFeedbackViewControllerDelegate,
                            public GiveFeedbackViewControllerProtocol {
    Q_OBJECT
public:
    // The support page when the locations give none (a user default of the
    // same name overrides it).
    static constexpr const char* defaultSupportUrlKey = "DefaultSupportURL";
    static constexpr const char* defaultSupportUrl = "https://support.readingdesk.example/hc/en-us";
    // The signed-in user's books, each "title (identifier)".
    using BookTitles = std::function<QStringList()>;

    FeedbackCoordinator(std::shared_ptr<account::UserViewModel> userViewModel,
        std::shared_ptr<shell::AppConfiguration> appConfig, BookTitles bookTitles = {});
    ~FeedbackCoordinator() override;

    void start();

    void happyFeedback() override;
    void neutralFeedback() override;
    void unhappyFeedback() override;
    void tellUsMore() override;
    void help() override;
    popups::Popups* currentPopup() const override { return currentPopup_.get(); }

    const std::optional<KRNetworkLocations>& locations() const { return *locations_; }

    // The screens, made on first use and kept.
    FeedbackViewController* feedbackViewController();
    UnhappyFeedbackViewController* unhappyFeedbackViewController();
    GiveFeedbackViewController* giveFeedbackViewController();

    // Where reports go: the user default, else the locations' form address.
    QString feedbackFormUrl() const;
    // The support page Help opens: the locations' http(s) address, else the
    // default.
    QUrl supportUrl() const;

private:
    void show(platform::ViewController* screen, const QString& title);
    void closeCurrentPopup();
    std::function<void()> restarter();
    std::optional<QString> userEmail() const;
    QStringList bookTitles() const;
    // A new view model with the current user's address, books and form.
    std::shared_ptr<GiveFeedbackViewModel> makeViewModel() const;

    std::unique_ptr<popups::Popups> currentPopup_;
    std::shared_ptr<std::optional<KRNetworkLocations>> locations_;
    std::shared_ptr<account::UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    BookTitles bookTitles_;
    rx::DisposeBag disposeBag_;
    QPointer<FeedbackViewController> feedbackViewController_;
    QPointer<UnhappyFeedbackViewController> unhappyFeedbackViewController_;
    QPointer<GiveFeedbackViewController> giveFeedbackViewController_;
};

// Makes the "Feedback" storyboard's scenes known (once).
void registerFeedbackScenes();

} // namespace feedback
