#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/SwimLaneDataSources.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QLabel>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace library {

// One card of the library's book grids: the cover over its blurred copy,
// the title (and the author in search results), the downloaded mark, the
// "Error" label after a failed download, and the information, content
// search and assignments buttons. While the book downloads the blurred
// cover shows under a veil with the progress ring; hovered or focused, the
// veil shows "Download Book" or "Open book". Without a book view model it is
// the "All Assignments" card.
class BookCardViewItem : public toolkit::KRCollectionViewItem,
                         public toolkit::TrackingProtocol,
                         public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr int cardWidth = 236;
    static constexpr int cardHeight = 323;
    static constexpr int searchCardBaseHeight = 358;
    static constexpr int titleWidth = 195;
    static constexpr double selectedWidth = 2;
    static constexpr double unselectedWidth = 0;

    explicit BookCardViewItem(QWidget* parent = nullptr);
    ~BookCardViewItem() override;

    // Resets the whole card and shows the item's book (or the "All
    // Assignments" card).
    void configure(const KRSwimLaneDataSourceItem& item);
    void configureAllAssignmentsCard(const KRSwimLaneDataSourceItem& item);

    void setupItemsResponders();
    void setupDownloadItemsResponders();
    void showBookInCloud();
    void showBookOnDevice();
    void showDownloadInProgress();
    void hideDownloadInProgress();
    void applyMouseOver(bool on);
    void showShadedCover(bool shown);
    // A book on the device opens; any other starts or cancels its download;
    // the "All Assignments" card shows all assignments.
    void open();
    void downloadButtonAction();

    void setFocusRing(bool on) override;
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    // The height of a title in the card's font at a width (no line limit
    // with maxLines 0).
    static int titleHeight(const QString& title, int width, int maxLines);

    // What the card shows, for its owners and tests.
    const std::shared_ptr<BookViewModel>& viewModel() const { return viewModel_; }
    bool bookIsOnDevice() const { return bookIsOnDevice_; }
    bool inErrorState() const { return inErrorState_; }
    bool mouseOver() const { return mouseOver_; }
    const QString& query() const { return query_; }
    int cardHeightNow() const { return height_; }
    std::optional<QString> bookIdentifier() const { return bookIdentifier_; }

    toolkit::BasicBox* outerBox() const { return outerBox_; }
    toolkit::BasicView* bookView() const { return bookView_; }
    toolkit::ImageView* coverImageView() const { return coverImageView_; }
    toolkit::ImageView* coverBlurImageView() const { return coverBlurImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* authorLabel() const { return authorLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }
    toolkit::ImageView* downloadedImage() const { return downloadedImage_; }
    toolkit::BasicButton* infoButton() const { return infoButton_; }
    toolkit::BasicButton* searchButton() const { return searchButton_; }
    toolkit::BasicButton* assignmentButton() const { return assignmentButton_; }
    toolkit::BasicButton* shadedCoverButton() const { return shadedCoverButton_; }
    toolkit::ColorView* shadedCover() const { return shadedCover_; }
    toolkit::DownloadProgressButton* downloadButton() const { return downloadButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The card's shadow, under its box.
    void paintEvent(QPaintEvent* event) override;

private:
    void setupAppearance();
    void bindViewModel(const std::shared_ptr<BookViewModel>& model);
    void bindButtons();
    void showCover(const QImage& image, const QImage& blurred);
    void layOut();
    void setToolTips(bool shown);
    QString title() const;
    void showInfoPanel(const QString& segment, QWidget* sender);

    std::shared_ptr<BookViewModel> viewModel_;
    std::weak_ptr<LibraryCoordinatorProtocol> delegate_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<BookContentSearchResultsViewModel> contentSearchresults_;
    std::optional<QString> bookIdentifier_;
    QString bookVersion_;
    QString query_;
    int unarchivedAssignmentCount_ = 0;
    bool bookIsOnDevice_ = false;
    bool inErrorState_ = false;
    bool mouseOver_ = false;
    bool mouseOverByMouse_ = false;
    int height_ = cardHeight;
    int titleHeight_ = 0;
    // Counts the configurations, for the workers too: a cover is neither
    // decoded nor shown for an earlier one.
    std::shared_ptr<std::atomic<std::uint64_t>> coverRequests_
        = std::make_shared<std::atomic<std::uint64_t>>(0);
    QString titleLabelToolTip_, authorLabelToolTip_, infoButtonToolTip_, searchButtonToolTip_,
        shadedCoverButtonToolTip_, downloadButtonToolTip_;
    rx::DisposeBag disposeBag_;

    QPointer<toolkit::BasicBox> outerBox_;
    QPointer<toolkit::BasicView> bookView_;
    QPointer<toolkit::ImageView> coverBlurImageView_;
    QPointer<toolkit::ImageView> coverImageView_;
    QPointer<toolkit::ColorView> shadedCover_;
    QPointer<toolkit::BasicButton> shadedCoverButton_;
    QPointer<toolkit::DownloadProgressButton> downloadButton_;
    QPointer<toolkit::ImageView> downloadedImage_;
    QPointer<QLabel> errorLabel_;
    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> authorLabel_;
    QPointer<toolkit::BasicButton> infoButton_;
    QPointer<toolkit::BasicButton> searchButton_;
    QPointer<toolkit::BasicButton> assignmentButton_;
    QPointer<toolkit::BasicButton> nonBookButton_;
    QPointer<toolkit::BasicButton> resourcesButton_;
};

// The collection item of the library's grids: one book card in a box,
// 236 wide and 323 high (358 plus the title with a search query).
class BookCardWrapperViewItem : public toolkit::KRCollectionViewItem {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("BookCardWrapperViewItem");

    explicit BookCardWrapperViewItem(QWidget* parent = nullptr);

    void configure(const KRSwimLaneDataSourceItem& item);
    void setFocusRing(bool on) override;
    void focusCoverButton();
    void prepareForReuse() override;

    BookCardViewItem* card() const { return card_; }

private:
    BookCardViewItem* card_;
};

} // namespace library
