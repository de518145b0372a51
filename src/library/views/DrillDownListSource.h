#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/views/LibraryListViewItem.h"

#include "shell/config/AppConfiguration.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace library {

// A book row of the drill-down's list in the keyboard-navigable table: one
// list row filling the cell. Return and Space on the selected row act as a
// click on the row (open the book, or download it).
class LibraryListCellView : public toolkit::BasicTableCellView,
                            public toolkit::KeyboardPressedProtocol,
                            public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("LibraryListCellView");

    explicit LibraryListCellView(QWidget* parent = nullptr);

    void configure(const std::shared_ptr<BookViewModel>& book,
        std::weak_ptr<LibraryCoordinatorProtocol> delegate,
        std::shared_ptr<shell::AppConfiguration> appConfig);
    LibraryListViewItem* item() const { return item_; }

    bool onSpace(QWidget* sender, const toolkit::Context& context) override;
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<LibraryListViewItem> item_;
};

// The drill-down list's rows: the books in order, 103 points each.
class DrillDownListDataSource : public toolkit::BasicTableViewDataSource,
                                public std::enable_shared_from_this<DrillDownListDataSource> {
public:
    BookViewModelList bookList;
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    // Shows the book list in the table (the source must be shared).
    void reload(toolkit::BasicTableView* table);

    QWidget* rowView(toolkit::BasicTableView* tableView, const toolkit::TableItem& item,
        const std::any& context, bool isLastRow, toolkit::BasicTableViewProtocol* delegate,
        bool firstItemIsTwo) override;
    double estimatedRowHeight(const std::any& context) override;
    double rowHeight(const toolkit::TableItem& item, const std::any& context) override;
};

} // namespace library
