#pragma once

#include "platform/ViewController.h"
#include "toolkit/tables/TableView.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace shell {
class AppConfiguration;
}

namespace popups {

class StackViewController;

// Told which row of a simple menu was chosen (index from 0).
class RowSelectedProtocol {
public:
    virtual ~RowSelectedProtocol() = default;
    virtual void rowSelected(int index) = 0;
};

// Told which page label of a page menu was chosen. The reader's navigation
// bar protocol builds on it.
class GoToPageProtocol {
public:
    virtual ~GoToPageProtocol() = default;
    virtual void goToPage(const QString& page) = 0;
};

// A rounded white panel with an optional title strip and a scrolling list
// of text rows, one focusable button per row. Choosing a row tells the
// delegate the row's index.
class SimpleMenuViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double titleStripHeight = 25;
    static constexpr double rowLeading = 16;
    // The list shows at most this many rows before it scrolls.
    static constexpr int visibleRows = 10;

    explicit SimpleMenuViewController(QObject* parent = nullptr);

    void setup(const QColor& highlightColor, toolkit::WeakRef<RowSelectedProtocol> rowSelectedDelegate,
        const std::optional<QString>& title, const QStringList& items, const std::optional<QString>& header,
        const QString& accessibilityLabel, const QString& accessibilityHelp);
    // The first row's button takes the focus (with full keyboard access).
    virtual void focusFirstItemLater();

    toolkit::BasicView* theView() const { return theView_; }
    toolkit::ColorView* titleView() const { return titleView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* contentView() const { return contentView_; }
    double titleViewHeightConstraint() const { return titleHeight_; }
    QColor buttonHightlightColor() const { return buttonHightlightColor_; }
    StackViewController* contentViewController() const { return contentViewController_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutPanel(int rows);

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::ColorView> titleView_;
    QPointer<QLabel> titleLabel_;
    QPointer<QWidget> contentView_;
    double titleHeight_ = 0;
    QColor buttonHightlightColor_ { 0xEA, 0xF7, 0xFC };
    toolkit::WeakRef<RowSelectedProtocol> rowSelectedDelegate_;
    QPointer<StackViewController> contentViewController_;
};

class PopupMenuViewController;

// The page menu's table: one check-box row per page label.
class PageTableView : public toolkit::TableView {
    Q_OBJECT
public:
    explicit PageTableView(PopupMenuViewController* owner, QWidget* parent = nullptr);

protected:
    int rowCount() const override;
    QWidget* viewForRow(int row) override;
    double heightOfRow(int row) const override;
    void selectionDidChange() override;

private:
    PopupMenuViewController* owner_;
};

// A panel with an arrow around a table of check-box rows, one per string,
// the current one checked. Choosing a row tells the delegate its string;
// the delegate closes the menu.
class PopupMenuViewController : public platform::ViewController, public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr double rowHeight = 32;
    static constexpr double maximumListHeight = 449;
    static constexpr double panelWidth = 200;

    explicit PopupMenuViewController(QObject* parent = nullptr);
    ~PopupMenuViewController() override;

    // Set by the owner after instantiation (the brand configuration).
    const shell::AppConfiguration* appConfig = nullptr;

    void setup(const QStringList& pageStrings, int currentPage, toolkit::WeakRef<GoToPageProtocol> delegate);

    bool respondsTo(Selector selector) const override { return selector == Selector::SingleClick; }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;

    toolkit::ArrowColorView* mainView() const { return mainView_; }
    QScrollArea* pageTableScrollView() const { return pageTable_; }
    toolkit::TableView* pageTable() const { return pageTable_; }
    double scrollViewHeightConstraint() const { return listHeight_; }
    const QStringList& pageStrings() const { return pageStrings_; }
    int currentPage() const { return currentPage_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    friend class PageTableView;
    QWidget* makeRow(int row);
    void layoutPanel();

    QPointer<toolkit::ArrowColorView> mainView_;
    QPointer<PageTableView> pageTable_;
    double listHeight_ = rowHeight;
    QStringList pageStrings_;
    int currentPage_ = 0;
    toolkit::WeakRef<GoToPageProtocol> delegate_;
};

} // namespace popups
