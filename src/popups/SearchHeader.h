#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/views/AttributedString.h"

#include <QLabel>
#include <QPointer>

#include <functional>

namespace popups {

// The header of a side-panel page that can be searched: a title, a search
// field with a menu of recent searches, a button that opens that menu, a
// small cancel button inside the field and a "Cancel" button beside it. The
// owner's three callbacks always run on a later turn of the main queue.
class HeaderWithSearchViewController : public platform::ViewController, public toolkit::FocusProtocol {
    Q_OBJECT
public:
    using SearchFocusedMethod = std::function<void()>;
    using PerformSearchMethod = std::function<void(const QString&)>;
    using SearchCanceledMethod = std::function<void()>;

    // Shared by every search field of the application.
    static constexpr const char* recentsAutosaveName = "LibraryToolbarSearch";
    static constexpr int maximumRecents = 10;
    static constexpr double trailingWithoutCancel = 10;
    static constexpr double trailingWithCancel = 74;

    explicit HeaderWithSearchViewController(QObject* parent = nullptr);
    ~HeaderWithSearchViewController() override;

    virtual void setup(const toolkit::AttributedString& title, const QString& titleToolTip,
        const QString& placeholder, SearchFocusedMethod searchFocusedMethod,
        PerformSearchMethod performSearchMethod, SearchCanceledMethod searchCanceledMethod);
    // The field's action: on every change and on Return.
    virtual void searchFieldAction();
    // 1.0 s later the title label (under VoiceOver) or the field takes the
    // focus, when the header is still shown.
    virtual void focusSearchFieldLater();
    virtual void showCancelButton(bool show);
    virtual void cancelSearch();
    virtual void bindButtons();

    // Puts a text into the field without searching.
    void setSearchText(const QString& text);
    // Pops the field's recents menu up at the history button.
    void showRecentSearches();
    void searchFieldFocused();
    // The text-field delegate: the title label never begins editing.
    bool textShouldBeginEditing(const QWidget* control) const;

    static bool isVoiceOverOn();

    void onFocus(QWidget* sender, const toolkit::Context& context) override;

    QLabel* headerLabel() const { return headerLabel_; }
    QWidget* lineBelowHeader() const { return lineBelowHeader_; }
    toolkit::FocusEventSearchField* searchField() const { return searchField_; }
    double searchFieldTrailingConstraint() const { return searchFieldTrailing_; }
    toolkit::BasicButton* searchHistoryButton() const { return searchHistoryButton_; }
    toolkit::BasicButton* inFieldCancelSearchButton() const { return inFieldCancelSearchButton_; }
    toolkit::BasicButton* cancelSearchButton() const { return cancelSearchButton_; }
    QWidget* lineBelowSearch() const { return lineBelowSearch_; }
    // The menu the history button popped up last.
    QMenu* recentSearchesMenu() const { return shownMenu_; }
    // Whether the title label can take the focus (only under VoiceOver), and
    // whether this header is its delegate then.
    bool titleEditable() const { return titleEditable_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyVoiceOverState();
    void layoutHeader();

    QPointer<QLabel> headerLabel_;
    QPointer<QWidget> lineBelowHeader_;
    QPointer<toolkit::FocusEventSearchField> searchField_;
    double searchFieldTrailing_ = trailingWithoutCancel;
    QPointer<toolkit::BasicButton> searchHistoryButton_;
    QPointer<toolkit::BasicButton> inFieldCancelSearchButton_;
    QPointer<toolkit::BasicButton> cancelSearchButton_;
    QPointer<QWidget> lineBelowSearch_;
    QPointer<QMenu> shownMenu_;
    rx::DisposeBag disposeBag_;
    SearchFocusedMethod searchFocusedMethod_;
    PerformSearchMethod performSearchMethod_;
    SearchCanceledMethod searchCanceledMethod_;
    bool titleEditable_ = false;
};

} // namespace popups
