#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>

namespace library {

// A white card with a drop shadow for the content matches of one book: the
// cover button, the title and the results label inside a coloured border.
// A click opens the library's information panel on the book's content
// results. The focus ring shows as a thick blue border. The screen that
// places a card fills its labels, results, query and delegate itself.
class ContentMatchCardViewItem : public toolkit::KRCollectionViewItem, public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr double selectedWidth = 5;
    static constexpr double unselectedWidth = 1;
    static constexpr int cardWidth = 236;
    static constexpr int cardHeight = 140;
    static constexpr int shadowMargin = 4;

    explicit ContentMatchCardViewItem(QWidget* parent = nullptr);
    ~ContentMatchCardViewItem() override;

    std::shared_ptr<BookViewModel> viewModel;
    rx::DisposeBag disposeBag;
    bool bookIsOnDevice = false;
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    QGraphicsDropShadowEffect* dropShadow = nullptr;
    bool inErrorState = false;
    const QColor color4A;
    const QColor color6A;
    std::shared_ptr<BookContentSearchResultsViewModel> results;
    QString query;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    // Whether the card is its collection's selected item; the border takes
    // it when the view loads.
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    // Sets the card's look: the white rounded card, its shadow, and the
    // border by the selection. Runs once, at the latest when it first shows.
    void viewDidLoad();
    bool isViewLoaded() const { return loaded_; }
    // The border by the focus ring: 5 points #0000FF on, 1 point color4A off.
    void updateBorder();
    void setFocusRing(bool on) override;
    // Opens the panel on the results, the cover button as sender; nothing
    // without results or delegate.
    void openInfoPanel();

    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }

    toolkit::BasicView* theView() const { return theView_; }
    toolkit::BasicView* borderView() const { return borderView_; }
    QPushButton* coverButton() const { return coverButton_; }
    QWidget* bookView() const { return bookView_; }
    QLabel* resultsLabel() const { return resultsLabel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    // The border constraints (top, left, right, bottom): 0 once loaded.
    std::array<int, 4> borderConstraints() const { return borderInsets_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    bool selected_ = false;
    bool loaded_ = false;
    std::array<int, 4> borderInsets_ { 8, 8, 8, 8 };
    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicView> borderView_;
    QPointer<QPushButton> coverButton_;
    QPointer<QWidget> bookView_;
    QPointer<QLabel> resultsLabel_;
    QPointer<QLabel> titleLabel_;
};

} // namespace library
