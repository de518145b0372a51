#pragma once

#ifndef Q_MOC_RUN
#include "engine/books/KRBookLocation.h"
#include "popups/PopupsProtocols.h"
#include "reader/figures/FigureChooserCollectionViewItem.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "reader/flashcards/model/FlashcardCardViewModel.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/CollectionView.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/views/Protocols.h"
#endif

#include "platform/ViewController.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <optional>
#include <vector>

namespace flashcards {

// The card side that receives a figure chosen in the picker.
class FlashcardsViewerProtocol {
public:
    virtual ~FlashcardsViewerProtocol() = default;
    // The figure for the front (true) or the back, with the picture the
    // picker already shows for it, if any.
    virtual void setFigure(const std::shared_ptr<figures::FigureViewModel>& figure, bool front,
        const std::optional<QImage>& image)
        = 0;
    // Whether the figure was asked for the front side.
    virtual bool figureForFront() const = 0;
};

// The title above one chapter's figures in the picker.
class FigureChooserHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit FigureChooserHeaderView(QWidget* parent = nullptr);
    QPointer<QLabel> sectionTitle;
};

// The picker's grid: chapters' headers over rows of figure tiles. The
// arrow keys go to the key delegate.
class FigurePickerGrid : public QScrollArea {
    Q_OBJECT
public:
    explicit FigurePickerGrid(QWidget* parent = nullptr);
    toolkit::WeakRef<toolkit::KRCollectionViewProtocol> keyDelegate;
    QWidget* document() const { return document_; }
    // Lays headers and tiles out for the viewport's width.
    std::function<void()> layoutMethod;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* document_;
};

// Chooses one figure of the book for a card side: the book's figures under
// their chapters' titles, one ticked by a click or Space; "Add to Card"
// hands the ticked figure and its thumbnail to the card and closes.
class FlashcardFigurePickerViewController : public platform::ViewController,
                                            public popups::PopupsViewController,
                                            public toolkit::FocusMeProtocol,
                                            public toolkit::KRCollectionViewProtocol,
                                            public toolkit::MouseClickProtocol,
                                            public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    static constexpr double itemSide = 84;
    static constexpr double spacing = 20;
    static constexpr double sideInset = 20;
    static constexpr double headerHeight = 35;
    // How far above a chapter's first figure the grid stops when it scrolls
    // to that chapter.
    static constexpr double chapterScrollOffset = 59;

    explicit FlashcardFigurePickerViewController(QObject* parent = nullptr);
    ~FlashcardFigurePickerViewController() override;

    QPointer<QLabel> tipImageView;
    QPointer<QLabel> tipLabel;
    QPointer<QLabel> errorLabel;
    QPointer<toolkit::BasicButton> cancelButton;
    QPointer<toolkit::BasicButton> addButton;
    QPointer<FigurePickerGrid> collectionView;

    std::shared_ptr<shell::AppConfiguration> appConfig;
    QPointer<QObject> popupsDelegate;
    rx::DisposeBag disposeBag;
    FlashcardsViewerProtocol* delegate = nullptr;
    std::optional<KRBookLocation> location;
    figures::ChapterList figures;
    std::shared_ptr<FlashcardCardViewModel> flashcardCardViewModel;
    std::optional<toolkit::IndexPath> selectedIndexPath;
    std::optional<toolkit::IndexPath> focussedIndexPath;

    // Fills the picker for one showing and scrolls it to the chapter of the
    // location (at once and again after 1 s on the main clock).
    void configure(std::shared_ptr<shell::AppConfiguration> appConfig, FlashcardsViewerProtocol* viewer,
        figures::ChapterList figures, std::optional<KRBookLocation> location,
        std::shared_ptr<FlashcardCardViewModel> card);
    // The chapter to open at: the one holding the location (the last whose
    // start is not after it); none without a location or chapters.
    static std::optional<int> targetChapter(
        const figures::ChapterList& figures, const std::optional<KRBookLocation>& location);

    void reloadData();
    void scrollToChapter(int section);
    void scrollToTop();
    void addFigure();
    void selectFigure(const toolkit::Context& context);
    bool focusNextFigure();
    bool focusPreviousFigure();
    bool focusPreviousChapter();
    bool focusNextChapter();
    std::optional<toolkit::IndexPath> currentFocus();
    void focusItem();

    // The tile of a figure, when it has one.
    figures::FigureChooserCollectionViewItem* tileAt(const toolkit::IndexPath& indexPath) const;
    FigureChooserHeaderView* headerAt(int section) const;
    int numberOfSections() const { return static_cast<int>(figures.size()); }
    int numberOfItems(int section) const;
    // The frame of a figure's tile in the grid's document.
    std::optional<QRect> itemFrame(const toolkit::IndexPath& indexPath) const;

    // PopupsViewController
    void setDelegate(popups::PopupsProtocol* presenter) override;
    // FocusMeProtocol
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    // KRCollectionViewProtocol
    bool onPrevious() override { return focusPreviousFigure(); }
    bool onNext() override { return focusNextFigure(); }
    bool onUpArrow() override { return focusPreviousChapter(); }
    bool onDownArrow() override { return focusNextChapter(); }
    void onActivate() override { }
    void onFocusChanged(bool) override { }
    void onItemClicked(const toolkit::Context&) override { }
    // MouseClickProtocol
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    // KeyboardPressedProtocol
    bool respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const override
    {
        return selector != toolkit::KeyboardPressedProtocol::Selector::Escape;
    }
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;
    bool onTab(QWidget* sender, const toolkit::Context& context) override;
    bool onBackTab(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindButtons();
    void layoutGrid();
    void closePopup();
    bool exists(const toolkit::IndexPath& indexPath) const;
    bool moveFocus(const toolkit::IndexPath& indexPath);

    std::vector<std::vector<QPointer<figures::FigureChooserCollectionViewItem>>> tiles_;
    std::vector<QPointer<FigureChooserHeaderView>> headers_;
    std::shared_ptr<toolkit::MouseClickProtocol> clickDelegate_;
    std::vector<platform::MainClock::TimerId> scrollTimers_;
};

} // namespace flashcards
