#pragma once

#include "popups/PopupsProtocols.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "rx/Rx.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <QPushButton>

namespace panels {
class PanelViewController2;
}

namespace popups {
class Popups;
}

namespace platform {
class ViewController;
}

namespace notebook {

// The "Notebook Options" popover: the created-by, view and sort groups with
// check marks, and the chapter and highlighter pages with one toggle per
// entry and one for all. Every choice goes to the notebook view model the
// coordinator is pointed at.
class NotebookOptionsCoordinator : public QObject, public popups::PopupsWillCloseProtocol {
    Q_OBJECT
public:
    static inline const QStringList createdByTitles { "All", "Me", "Others" };
    static inline const QStringList viewTitles { "Notes & Highlights", "Notes", "Highlights" };
    static inline const QStringList sortTitles { "Book Order (First to Last)", "Book Order (Last to First)",
        "Recent Activity" };

    explicit NotebookOptionsCoordinator(
        std::shared_ptr<reader::NotebookViewModel2> model, QObject* parent = nullptr);
    ~NotebookOptionsCoordinator() override;

    // The panel switched to another view model (an assignment's, or back).
    void setNotebookViewModel(std::shared_ptr<reader::NotebookViewModel2> model);
    const std::shared_ptr<reader::NotebookViewModel2>& notebookViewModel() const { return model_; }

    void showNotebookOptions(QPushButton* from);
    void showChapterPage();
    void showHighlighterPage();
    void close();

    panels::PanelViewController2* panelViewController();
    popups::Popups* popup() const { return popup_.get(); }
    // The page on top of the popover.
    QWidget* visiblePage() const;

    void popupWillClose(platform::Window* window) override;

private:
    void buildRootPage();
    // Gives the first option the keyboard once the page holding it shows.
    void focusFirstOptionSoon();
    platform::ViewController* makeSubPage(const QString& title,
        const std::vector<reader::NotebookFilterOptionsSection>& sections, bool highlighters);

    std::shared_ptr<reader::NotebookViewModel2> model_;
    rx::BehaviorRelay<std::pair<int, int>> optionSelected_ { { -1, -1 } };
    QPointer<panels::PanelViewController2> panel_;
    std::unique_ptr<popups::Popups> popup_;
    std::unique_ptr<rx::DisposeBag> popupBag_;
    std::unique_ptr<rx::DisposeBag> subPageBag_;
    // The sub-page now shown, replaced by each update.
    QPointer<platform::ViewController> subPage_;
    // Set from the popover's opening until its first option has the focus.
    bool focusFirstOption_ = false;
};

} // namespace notebook
