#pragma once

// The notebook panel's header, its list pages and its "Nothing here!" screen.

#include "platform/ViewController.h"
#include "reader/notebook/NotebookCells.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/text/FocusProtocol.h"
#include "toolkit/text/SearchFields.h"

#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>

#include <QLabel>
#include <QPushButton>

namespace shell {
class AppConfiguration;
}

namespace notebook {

// The top strip: title, search field with its recent searches and "Cancel",
// the count line, Manage Highlighters and the options button. It keeps no
// notebook state; it reports what the user does, always after the event.
class HeaderForNotebookViewController : public platform::ViewController, public toolkit::FocusProtocol {
    Q_OBJECT
public:
    struct Methods {
        std::function<void()> searchFocused;
        std::function<void(const QString&)> performSearch;
        std::function<void()> searchCanceled;
        std::function<void(QPushButton*)> manageHighlighters;
        std::function<void(QPushButton*)> filter;
    };
    static inline const QString recentsName = QStringLiteral("LibraryToolbarSearch");

    explicit HeaderForNotebookViewController(QObject* parent = nullptr);

    void configure(const QString& title, const QString& placeholder, Methods methods);
    void setCount(const QString& text);
    // Puts a text into the field without searching.
    void setSearchText(const QString& text);
    void cancelSearch();
    void showCancelButton(bool show);
    // Asks for the keyboard focus in the field a second later.
    void focusSearchField();

    QLabel* headerLabel() const { return headerLabel_; }
    toolkit::FocusEventSearchField* searchField() const { return searchField_; }
    QPushButton* cancelSearchButton() const { return cancelButton_; }
    QPushButton* inFieldCancelSearchButton() const { return inFieldCancel_; }
    QLabel* countLabel() const { return countLabel_; }
    QPushButton* manageHighlightersButton() const { return manageButton_; }
    QPushButton* filterButton() const { return filterButton_; }

    void onFocus(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;

private:
    void searchFieldChanged();
    void later(std::function<void()> fn);

    QPointer<QLabel> headerLabel_;
    QPointer<toolkit::FocusEventSearchField> searchField_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QPushButton> inFieldCancel_;
    QPointer<QLabel> countLabel_;
    QPointer<QPushButton> manageButton_;
    QPointer<QPushButton> filterButton_;
    Methods methods_;
};

// One list page of the panel: a white page with one table.
class NotebookViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit NotebookViewController(const QString& debugName, QObject* parent = nullptr);
    toolkit::BasicTableView* tableView() const { return table_; }
    QString debugName() const { return debugName_; }

protected:
    void loadView() override;

private:
    QString debugName_;
    QPointer<toolkit::BasicTableView> table_;
};

// "Nothing here!": the note image, a title, instructions, the Highlights /
// Notes segments and the Manage Highlighters button.
class NotebookNullScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit NotebookNullScreenViewController(QObject* parent = nullptr);
    void configure(const QImage& image, const QString& title, const QString& instructions,
        const QString& buttonTitle, bool firstChosen, const QColor& segmentColor,
        const shell::AppConfiguration* configuration, std::function<void()> action,
        std::function<void(bool firstChosen)> segmentChanged);

    QLabel* titleLabel() const { return title_; }
    QLabel* instructionsLabel() const { return instructions_; }
    QPushButton* actionButton() const { return button_; }
    NotebookSegmentedCellView* segments() const { return segments_; }

protected:
    void loadView() override;

private:
    QPointer<QLabel> image_;
    QPointer<QLabel> title_;
    QPointer<QLabel> instructions_;
    QPointer<toolkit::BasicButton> button_;
    QPointer<NotebookSegmentedCellView> segments_;
    std::function<void()> action_;
    // The action button's face, and its face under the pointer.
    QColor buttonNormalColor_ { QStringLiteral("#007fad") };
    QColor buttonHightlightColor_ { QStringLiteral("#005a75") };
};

} // namespace notebook
