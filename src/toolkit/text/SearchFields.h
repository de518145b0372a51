#pragma once

#include "toolkit/text/TextFields.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace toolkit {

// The application's search field. It keeps the recent searches under its
// autosave name in the user defaults (newest first, at most maximumRecents,
// one list per name shared by every field of that name) and builds its
// recents menu from a template whose items the tags below mark. Its action
// (searchAction) goes out on every change of the text while it sends
// immediately, and on Return; Return records the text as a recent search
// and ends the editing. The field is being edited from the first change the
// user types until Return, a recent chosen from the menu, or the loss of
// the focus.
//
// Its accessible name is its placeholder (unless it is given one), and
// Alt+Down opens the recents menu under it, as a combo box's list opens.
class SearchField : public TextField {
    Q_OBJECT
public:
    static constexpr int defaultMaximumRecents = 10;
    // The tags of the template items that the field fills.
    enum MenuTag { recentsTitleTag = 1000, recentsTag = 1001, clearRecentsTag = 1002, noRecentsTag = 1003 };

    struct MenuTemplateItem {
        QString title;
        std::optional<int> tag;
        bool separator = false;
    };

    explicit SearchField(QWidget* parent = nullptr);

    // "" = recents are not kept.
    QString recentsAutosaveName() const { return autosaveName_; }
    void setRecentsAutosaveName(const QString& name);
    int maximumRecents() const { return maximumRecents_; }
    void setMaximumRecents(int maximum) { maximumRecents_ = std::max(0, maximum); }
    bool sendsSearchStringImmediately() const { return sendsImmediately_; }
    void setSendsSearchStringImmediately(bool sends) { sendsImmediately_ = sends; }
    bool sendsWholeSearchString() const { return sendsWhole_; }
    void setSendsWholeSearchString(bool sends) { sendsWhole_ = sends; }

    QStringList recentSearches() const;
    void setRecentSearches(const QStringList& searches);
    void addRecentSearch(const QString& search);
    void clearRecentSearches() { setRecentSearches({}); }

    void setSearchMenuTemplate(std::vector<MenuTemplateItem> items) { template_ = std::move(items); }
    const std::vector<MenuTemplateItem>& searchMenuTemplate() const { return template_; }
    // The menu built from the template with the recents now (the title and
    // the clear item only when there are recents, the no-recents item only
    // when there are none); none without a template. Choosing a recent puts
    // it in the field and sends the action.
    QMenu* searchMenu();

    bool isBeingEdited() const { return editing_; }

    // Opens the recents menu under the field, its first item active; false
    // without a template.
    bool popUpSearchMenu();

signals:
    void searchChanged(const QString& text);
    // The field's action: every change (when sending immediately) and Return.
    void searchAction();
    // The user changed the text.
    void textDidChange();

protected:
    bool performCommand(const QString& selector) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void nameAfterPlaceholder();

    QString autosaveName_;
    // The accessible name was taken from the placeholder.
    bool namedByPlaceholder_ = false;
    int maximumRecents_ = defaultMaximumRecents;
    bool sendsImmediately_ = false;
    bool sendsWhole_ = true;
    std::vector<MenuTemplateItem> template_;
    QPointer<QMenu> menu_;
    bool editing_ = false;
};

// Tells its focus delegate after every click into it (after the field's own
// click handling); focus gained by the keyboard is not reported.
class FocusEventSearchField : public SearchField {
    Q_OBJECT
public:
    using SearchField::SearchField;

    WeakRef<FocusProtocol> focusDelegate;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A search field that is an item of the rotors, under its current text.
class BasicSearchField : public SearchField, public RotorItemProtocol {
    Q_OBJECT
public:
    using SearchField::SearchField;

    QString rotorTitle() const override { return stringValue(); }
    QWidget* rotorCell() const override { return const_cast<BasicSearchField*>(this); }
};

// What the library's search field asks of the library's coordinator: close
// the book information panel (it also runs when no panel is showing).
class LibraryCoordinatorProtocol {
public:
    virtual ~LibraryCoordinatorProtocol() = default;
    virtual void closeInfoPanel() = 0;
};

// The library's search field: it closes the book information panel each
// time it takes the focus, before it takes it.
class ClosePanelSearchField : public BasicSearchField {
    Q_OBJECT
public:
    using BasicSearchField::BasicSearchField;

    // Held weakly: the coordinator outlives the screens it shows.
    WeakRef<LibraryCoordinatorProtocol> libraryCoordDelegate;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace toolkit
