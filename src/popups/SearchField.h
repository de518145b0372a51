#pragma once

#include "toolkit/text/FocusProtocol.h"
#include "toolkit/views/WeakRef.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <vector>

namespace popups {

// A search field that keeps recent search strings under an autosave name in
// the user defaults (one list per name, shared by every field of that name)
// and builds its recents menu from a template, and that tells a focus
// delegate about mouse-downs in it.
//
// The field sends its action on every change of its text while it sends
// immediately, and on Return; Return ends the editing and records the text
// as a recent search. The field is being edited from the first change the
// user types until Return or until it loses the focus.
class RecentsSearchField : public QLineEdit {
    Q_OBJECT
public:
    // The tags of the template items that the field fills.
    enum MenuTag { recentsTitleTag = 1000, recentsTag = 1001, clearRecentsTag = 1002, noRecentsTag = 1003 };

    struct MenuTemplateItem {
        QString title;
        std::optional<int> tag;
        bool separator = false;
    };

    explicit RecentsSearchField(QWidget* parent = nullptr);

    toolkit::WeakRef<toolkit::FocusProtocol> focusDelegate;

    bool sendsSearchStringImmediately() const { return sendsImmediately_; }
    void setSendsSearchStringImmediately(bool sends) { sendsImmediately_ = sends; }
    bool sendsWholeSearchString() const { return sendsWhole_; }
    void setSendsWholeSearchString(bool sends) { sendsWhole_ = sends; }
    int maximumRecents() const { return maximumRecents_; }
    void setMaximumRecents(int maximum) { maximumRecents_ = maximum; }
    QString recentsAutosaveName() const { return autosaveName_; }
    void setRecentsAutosaveName(const QString& name) { autosaveName_ = name; }

    // The stored list (newest first), at most maximumRecents long.
    QStringList recentSearches() const;
    void setRecentSearches(const QStringList& recents);

    void setSearchMenuTemplate(std::vector<MenuTemplateItem> items) { template_ = std::move(items); }
    const std::vector<MenuTemplateItem>& searchMenuTemplate() const { return template_; }
    // The menu built from the template with the recents now; none without a
    // template. Choosing a recent puts it in the field and sends the action.
    QMenu* searchMenu();

    bool isBeingEdited() const { return editing_; }

signals:
    // The field's action: every change (when sending immediately) and Return.
    void searchAction();
    // The user changed the text.
    void textDidChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void recordRecent(const QString& text);

    bool sendsImmediately_ = false;
    bool sendsWhole_ = true;
    int maximumRecents_ = 10;
    QString autosaveName_;
    std::vector<MenuTemplateItem> template_;
    QPointer<QMenu> menu_;
    bool editing_ = false;
};

} // namespace popups
