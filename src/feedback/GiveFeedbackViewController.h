#pragma once

#include "feedback/FeedbackProtocols.h"
#include "feedback/GiveFeedbackViewModel.h"
#include "feedback/TagCollectionViewItem.h"
#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace toolkit {
class BasicButton;
class TextViewWithPlaceholder;
} // namespace toolkit

namespace feedback {

// The "Tell Us More" form: a category, for book problems the book, tag
// chips and comments. It grows its window as parts appear (the top edge
// stays), sends the view model's report on Submit and closes its popup with
// thanks once the service has taken it; a failure keeps the form open.
class GiveFeedbackViewController : public platform::ViewController,
                                   public FeedbackMenuResponder,
                                   public toolkit::KRCollectionViewProtocol,
                                   public toolkit::CollectionViewDataSource {
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.2;
    static constexpr int bookSelectionHeight = 60;
    static constexpr int commentsHeight = 200;
    static constexpr int tagsHeight = 175;

    GiveFeedbackViewController() = default;

    QPointer<QLabel> commentRelatesToLabel;
    QPointer<QLabel> selectCategoryLabel;
    QPointer<QComboBox> selectCategoryPopup;
    QPointer<QLabel> selectBookLabel;
    QPointer<QComboBox> selectBookPopup;
    QPointer<QWidget> commentsScrollView;
    QPointer<toolkit::TextViewWithPlaceholder> commentsTextView;
    // Shown under the comments while they are too long for the service.
    QPointer<QLabel> commentsTooLongLabel;
    QPointer<toolkit::BasicButton> submitButton;
    QPointer<toolkit::KRCollectionView> tagCollectionView;
    QPointer<QWidget> tagCollectionBorderScrollView;
    int commentsVerticalConstraint = 11;
    int submitVerticalConstraint = 15;

    const rx::BehaviorRelay<toolkit::IndexPath> _tagCollectionViewSelectedRow { toolkit::IndexPath {
        -1, -1 } };
    QStringList categories;
    QStringList books;
    std::optional<std::vector<KRTagCollectionDataSourceItem>> theItems;
    int focussedItem = 0;
    std::optional<double> initialHeight;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::shared_ptr<GiveFeedbackViewModel> giveFeedbackViewModel;
    toolkit::WeakRef<GiveFeedbackViewControllerProtocol> delegate;

    void resizeWindowToFit();
    void resetForm();
    void setSubmitEnabled(bool enabled);
    void showBookSelection();
    void hideBookSelection();
    void showComments();
    void hideFormBelowCategory();
    void showCommentsAndTags();
    void categoryChanged();
    void bookChanged();
    void submit();
    // Tells, under the comments, when they are too long to send, and holds
    // Submit back meanwhile.
    void updateCommentsBound();

    bool isSubmitting() const { return submitting_; }

    // The chip collection's key delegate.
    bool onPrevious() override;
    bool onNext() override;
    bool onUpArrow() override { return false; }
    bool onDownArrow() override { return false; }
    void onActivate() override;
    void onFocusChanged(bool focused) override;
    void onItemClicked(const toolkit::Context& context) override;

    // The chip collection's data source.
    int numberOfItems(toolkit::CollectionView* view, int section) override;
    QWidget* itemForIndexPath(toolkit::CollectionView* view, const toolkit::IndexPath& indexPath) override;
    platform::Size sizeForItem(const toolkit::IndexPath& indexPath) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void bindTagSelection();
    void bindControls();
    void bindTags();
    void bindTags(FeedbackCategory category);
    void rebuildChips(const std::vector<TagPtr>& tags);
    void updateSubmitFromTags(const std::vector<TagPtr>& tags);
    void reloadChips();
    void reloadChipList();
    void reloadLists();
    void setPlaceholder(const QString& key);
    void layoutForm();
    void setRing(int index, bool on);

    rx::DisposeBag disposeBag_;
    bool submitting_ = false;
    bool submitEnabled_ = false;
    bool commentsTooLong_ = false;
};

} // namespace feedback
