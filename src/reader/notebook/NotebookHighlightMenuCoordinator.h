#pragma once

#include "popups/Menus.h"
#include "popups/StackViewControllers.h" // Menus.h needs the complete stack type
#include "reader/notebook/model/NotebookItems.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QPushButton;

namespace popups {
class Popups;
}

namespace notebook {

class NotebookResultCellProtocol;

// The menu of one notebook highlight row: a popover titled "Highlight Menu"
// with "View in Book", "Delete highlight" and "Add Note", or "Delete Note"
// and "Edit Note" when the highlight has a note; a subscribed highlight is
// read-only and offers "View in Book" alone. Only "Delete Note" writes
// itself; the other entries go to the row.
class NotebookHighlightMenuCoordinator
    : public std::enable_shared_from_this<NotebookHighlightMenuCoordinator>,
      public popups::RowSelectedProtocol {
public:
    enum class Entry { viewInBook, deleteHighlight, addNote, deleteNote, editNote };

    explicit NotebookHighlightMenuCoordinator(NotebookResultCellProtocol* row);
    ~NotebookHighlightMenuCoordinator() override;

    // Closes a menu still open, then shows the highlight's menu at the button.
    void showMenu(QPushButton* from, const reader::HighlightItem& highlight, const QColor& untintColor);
    void closePopup();
    // The entries of a highlight, in order.
    static std::vector<Entry> entries(const reader::HighlightItem& highlight);
    static QString title(Entry entry);
    // 32 points per entry.
    double menuHeight() const { return 32.0 * static_cast<double>(entries_.size()); }

    popups::Popups* popup() const { return popup_.get(); }
    popups::SimpleMenuViewController* menu() const { return menu_; }
    const std::vector<Entry>& shownEntries() const { return entries_; }

    void rowSelected(int index) override;

private:
    NotebookResultCellProtocol* row_;
    std::unique_ptr<popups::Popups> popup_;
    QPointer<popups::SimpleMenuViewController> menu_;
    std::optional<reader::HighlightItem> highlight_;
    std::vector<Entry> entries_;
};

} // namespace notebook
