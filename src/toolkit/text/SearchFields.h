#pragma once

#include "toolkit/text/TextFields.h"

#include <QStringList>

namespace toolkit {

// The application's search field: it sends its text on every change, and
// keeps the recent searches under its autosave name in the user defaults
// (at most ten, newest first, one list per name shared by every field of
// that name). A search is recorded when Return is pressed on a non-empty
// text.
class SearchField : public TextField {
    Q_OBJECT
public:
    static constexpr int maximumRecents = 10;

    explicit SearchField(QWidget* parent = nullptr);

    // "" = recents are not kept.
    QString recentsAutosaveName() const { return autosaveName_; }
    void setRecentsAutosaveName(const QString& name);

    QStringList recentSearches() const;
    void setRecentSearches(const QStringList& searches);
    void addRecentSearch(const QString& search);
    void clearRecentSearches() { setRecentSearches({}); }

signals:
    void searchChanged(const QString& text);

protected:
    bool performCommand(const QString& selector) override;

private:
    QString autosaveName_;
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
