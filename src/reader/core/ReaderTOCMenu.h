#pragma once

#include "engine/books/KRBookLocation.h"
#include "reader/core/model/ReaderBookModel.h"
#include "rx/Rx.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace reader {

// The Go menu's Table of Contents submenu of one book: the chapters, each
// with its sections in a submenu filled when it opens; a chosen entry goes
// to its place in the book.
class ReaderTOCMenu : public std::enable_shared_from_this<ReaderTOCMenu> {
public:
    using Navigate = std::function<void(const KRBookLocation&)>;

    ReaderTOCMenu(std::shared_ptr<ReaderBookModel> book, Navigate navigate);

    // Asks for the book's contents (once), so that the menu has them by the
    // time it first opens.
    void load();
    // Builds the menu of the item afresh; false when there is nothing to show
    // (no contents yet, or contents not enabled).
    bool build(QAction* item, bool enabled);
    // Fills a chapter's submenu with its sections when it opens.
    bool fillSubmenu(QAction* item);
    // Goes to the entry of a menu item.
    void handle(QAction* item);

private:
    QAction* addItem(QMenu* menu, const std::shared_ptr<TableOfContentsItemViewModel>& entry);

    std::shared_ptr<ReaderBookModel> book_;
    Navigate navigate_;
    TableOfContentsItemList topLevel_;
    TableOfContentsItemList entries_;
    bool loadRequested_ = false;
    rx::DisposeBag bag_;
};

} // namespace reader
