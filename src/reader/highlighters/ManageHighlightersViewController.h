#pragma once

// The Manage Highlighters popup's content: one row per own, named
// highlighter (swatch and name on a button that edits, and "Remove"), then
// "Add New Highlighter" and "Cancel". Follows the user's own highlighters.

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "reader/highlighters/ManageHighlightersProtocol.h"
#include "rx/DisposeBag.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace shell {
class AppConfiguration;
}
namespace toolkit {
class BasicButton;
}

namespace highlighters {

class ManageHighlighterItemViewController;

class ManageHighlightersViewController : public platform::ViewController,
                                         public popups::PopupsViewController,
                                         public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "ManageHighlightersViewController";
    static constexpr int rowHeight = 36;

    explicit ManageHighlightersViewController(QObject* parent = nullptr);

    std::weak_ptr<ManageHighlightersProtocol> delegate;
    std::weak_ptr<HighlighterListViewModel> highlighterListViewModel;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    // Drops the view; the next view() loads it afresh.
    void reloadView();
    void reloadItems();
    void showHighlighters(const HighlighterList& list);
    void focusFirstItem();
    void scrollToRow(int row);

    const HighlighterList& highlighters() const { return highlighters_; }
    std::vector<ManageHighlighterItemViewController*> rows() const;
    QScrollArea* scrollView() const { return scrollView_; }
    toolkit::BasicButton* addNewButton() const { return addNewButton_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }

    void setDelegate(popups::PopupsProtocol* presenter) override { popupDelegate_ = presenter; }
    // A row's "Remove" button gained focus: scroll it into view.
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    void bindButtons();
    void bindViewModel();
    void configureItem(
        ManageHighlighterItemViewController* item, const std::shared_ptr<KRHighlighter>& h, int row);

    QScrollArea* scrollView_ = nullptr;
    QWidget* itemsView_ = nullptr;
    QVBoxLayout* itemsStackView_ = nullptr;
    toolkit::BasicButton* cancelButton_ = nullptr;
    toolkit::BasicButton* addNewButton_ = nullptr;
    popups::PopupsProtocol* popupDelegate_ = nullptr;
    rx::DisposeBag disposeBag_;
    HighlighterList highlighters_;
};

// One row of the list.
class ManageHighlighterItemViewController : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "ManageHighlighterItemViewController";

    explicit ManageHighlighterItemViewController(QObject* parent = nullptr);

    // Held weakly: a row never keeps the coordinator alive.
    std::weak_ptr<ManageHighlightersProtocol> delegate;
    std::shared_ptr<KRHighlighter> highlighter;
    QPointer<ManageHighlightersViewController> focusMeDelegate;
    int tableRow = 0;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    HighlighterList existingHighlighters;

    void edit();
    void remove();

    toolkit::BasicButton* titleButton() const { return titleButton_; }
    toolkit::BasicButton* deleteButton() const { return deleteButton_; }
    QWidget* bottomLine() const { return bottomLine_; }

    // The "Remove" button's focus: a gain goes to the list with the row.
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    friend class ManageHighlightersViewController;
    toolkit::BasicButton* titleButton_ = nullptr;
    toolkit::BasicButton* deleteButton_ = nullptr;
    QWidget* bottomLine_ = nullptr;
};

} // namespace highlighters
