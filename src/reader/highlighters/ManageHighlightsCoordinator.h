#pragma once

// Runs the management of the user's highlighters: the Manage Highlighters
// popup, the add-or-edit and remove sheets over it, and the changes they
// ask for. One per library coordinator; reached while a user is signed in.

#include "popups/AlertPresentable.h"
#include "popups/PopupsProtocols.h"
#include "reader/highlighters/ManageHighlightersProtocol.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace popups {
class Popups;
}
namespace shell {
class AppConfiguration;
}

namespace highlighters {

class AddHighlighterViewController;
class ManageHighlightersViewController;
class RemoveHighlighterViewController;

class ManageHighlightsCoordinator : public ManageHighlightersProtocol,
                                    public popups::AlertPresentableProtocol,
                                    public popups::PopupsWillCloseProtocol,
                                    public std::enable_shared_from_this<ManageHighlightsCoordinator> {
public:
    // The signed-in user's list model, made on first use by its owner.
    using ListModelSource = std::function<std::shared_ptr<HighlighterListViewModel>()>;

    ManageHighlightsCoordinator(
        std::shared_ptr<shell::AppConfiguration> appConfig, ListModelSource listModel);
    ~ManageHighlightsCoordinator() override;

    void start() { }
    // Opens the popup (closing one already open). from: the view that asked,
    // or none.
    void showManageHighlighters(QWidget* from = nullptr);

    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    ManageHighlightersViewController* manageHighlightersViewController();
    AddHighlighterViewController* addHighlighterViewController();
    RemoveHighlighterViewController* removeHighlighterViewController();

    // ManageHighlightersProtocol
    void showAddHighlighter(const HighlighterList& existing, std::shared_ptr<KRHighlighter> editing) override;
    void showRemoveHighlighter(std::shared_ptr<KRHighlighter> highlighter) override;
    void dismissAddHighlighter() override;
    void addHighlighter(const QString& label, KRHighlighterColorEnum color, bool shared) override;
    void updateHighlighter(std::shared_ptr<KRHighlighter> highlighter, KRHighlighterColorEnum color,
        const QString& label, bool shared) override;
    void showDuplicateNameAlert() override;
    void dismissRemoveHighlighter() override;
    void removeHighlighter(
        std::shared_ptr<KRHighlighter> highlighter, std::shared_ptr<KRHighlighter> target) override;

    void popupWillClose(platform::Window* window) override;

private:
    // Presents a sheet over the open list; nothing while the popup is closed.
    void presentSheet(platform::ViewController* sheet, std::function<void()> didSlide);

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    ListModelSource listModel_;
    std::unique_ptr<popups::Popups> currentPopup_;
    QPointer<ManageHighlightersViewController> list_;
    QPointer<AddHighlighterViewController> add_;
    QPointer<RemoveHighlighterViewController> remove_;
};

} // namespace highlighters
