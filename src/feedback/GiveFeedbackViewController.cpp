/*
 * Runs the feedback form, which starts as a lone category choice and grows as the user answers:
 * the category decides whether a book, comments, tags and Submit appear, and the window is resized
 * to match. Clicks and keys on the tag chips go through one row subject to the view model, whose
 * signals come back to set the Submit button and redraw the chips. The widgets' own hidden flags
 * are the form's state: layout and height are worked out from them, so resizeWindowToFit has to
 * follow each change. The screen is reused, so resetForm runs at each showing.
 */
#include "feedback/GiveFeedbackViewController.h"

#include "feedback/FeedbackTexts.h"
#include "platform/Localization.h"
#include "platform/Window.h"
#include "popups/Popups.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/TextViews.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <utility>

namespace feedback {
namespace {

constexpr int formWidth = 440;
constexpr int margin = 20;
constexpr int freshHeight = 100;
// The category pop-up ends at 34 + 26 = 60; everything below it is placed from this line, so
// moving it moves the rest of the form.
constexpr int categoryBottom = 64;
constexpr int commentsAreaHeight = 170;
constexpr int tagsFrameHeight = 150;

QLabel* heading(QWidget* parent, const QString& key)
{
    auto* label = new QLabel(platform::localized(key), parent);
    label->setFont(toolkit::systemFont(13, toolkit::SystemFontWeight::Bold));
    label->setStyleSheet(QStringLiteral("color: #1C1C1C;"));
    return label;
}

} // namespace

void GiveFeedbackViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("GiveFeedbackViewController"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor("#FFFFFF"));
    root->setPalette(palette);

    selectCategoryLabel = heading(root, "select_category_label");
    selectCategoryPopup = new QComboBox(root);
    selectCategoryPopup->setObjectName(QStringLiteral("selectCategoryPopup"));
    selectBookLabel = heading(root, "select_affected_book_label");
    selectBookPopup = new QComboBox(root);
    selectBookPopup->setObjectName(QStringLiteral("selectBookPopup"));
    // Each pop-up is labelled by its heading: before a choice it shows no
    // text, and a screen reader would hear only "combo box".
    selectCategoryLabel->setBuddy(selectCategoryPopup);
    selectBookLabel->setBuddy(selectBookPopup);
    // Their names are the headings' too, the open list's included: the
    // choice itself is the pop-up's value.
    for (auto [popup, key] : { std::pair { selectCategoryPopup.data(), "select_category_label" },
             std::pair { selectBookPopup.data(), "select_affected_book_label" } }) {
        popup->setAccessibleName(platform::localized(key));
        popup->view()->setAccessibleName(platform::localized(key));
    }

    commentsScrollView = new QWidget(root);
    commentsTextView = new toolkit::TextViewWithPlaceholder(commentsScrollView);
    commentsTextView->setObjectName(QStringLiteral("commentsTextView"));
    // Tab moves on to the next control and is not typed into the comment, so the form can be
    // worked by keyboard.
    commentsTextView->setTabChangesFocus(true);
    commentsTextView->setBorderType(toolkit::TextView::BorderType::Line);
    auto* commentsLayout = new QVBoxLayout(commentsScrollView);
    commentsLayout->setContentsMargins(0, 0, 0, 0);
    commentsLayout->addWidget(commentsTextView);
    commentsTooLongLabel = new QLabel(commentsScrollView);
    commentsTooLongLabel->setObjectName(QStringLiteral("commentsTooLongLabel"));
    commentsTooLongLabel->setWordWrap(true);
    commentsTooLongLabel->setFont(toolkit::systemFont(12, toolkit::SystemFontWeight::Bold));
    commentsTooLongLabel->setStyleSheet(QStringLiteral("color: #B00020;"));
    // While hidden, the label takes no room in the layout and the text view fills the whole area.
    commentsTooLongLabel->hide();
    commentsLayout->addWidget(commentsTooLongLabel);

    commentRelatesToLabel = heading(root, "comment_relates_to_label");
    tagCollectionBorderScrollView = new QWidget(root);
    tagCollectionBorderScrollView->setObjectName(QStringLiteral("tagCollectionBorderScrollView"));
    tagCollectionBorderScrollView->setStyleSheet(
        QStringLiteral("#tagCollectionBorderScrollView { border: 1px solid #DADADA; border-radius: 4px; }"));
    tagCollectionView = new toolkit::KRCollectionView(tagCollectionBorderScrollView);
    tagCollectionView->setObjectName(QStringLiteral("tagCollectionView"));
    tagCollectionView->setAccessibleName(platform::localized("comment_relates_to_label"));
    auto* tagsLayout = new QVBoxLayout(tagCollectionBorderScrollView);
    tagsLayout->setContentsMargins(6, 6, 6, 6);
    tagsLayout->addWidget(tagCollectionView);

    submitButton = new toolkit::BasicButton(root);
    submitButton->setObjectName(QStringLiteral("submitButton"));
    submitButton->setFocusPolicy(Qt::StrongFocus);

    root->resize(formWidth, freshHeight);
    setView(root);
    // Comes after setView and resize, because layoutForm reads the width from view().
    layoutForm();
}

void GiveFeedbackViewController::viewDidLoad()
{
    // The chips: the form answers their keys, gives their items and sizes.
    tagCollectionView->keyDelegate = toolkit::WeakRef<toolkit::KRCollectionViewProtocol>(this);
    auto* layout = new toolkit::CollectionViewFlowLayout;
    layout->itemSize = { 10, 10 };
    layout->sectionInset = {};
    layout->minimumInteritemSpacing = 4;
    layout->minimumLineSpacing = 8;
    layout->scrollDirection = toolkit::flow::ScrollDirection::Vertical;
    // The layout keeps this callback, so it holds the form weakly and falls back to a tiny size
    // once the form is gone.
    QPointer<GiveFeedbackViewController> self(this);
    layout->sizeForItem = [self](const toolkit::IndexPath& path) {
        return self ? self->sizeForItem(path) : platform::Size { 5, 5 };
    };
    tagCollectionView->setCollectionViewLayout(layout);
    tagCollectionView->dataSource = toolkit::WeakRef<toolkit::CollectionViewDataSource>(this);

    reloadLists();

    toolkit::setMouseOver(submitButton, platform::localized("submit_button_label"), Qt::AlignCenter,
        toolkit::systemFont(18, toolkit::SystemFontWeight::Bold), QColor("#FFFFFF"), QColor("#525252"),
        QColor("#FFFFFF"), QColor("#525252"), 4);
    submitButton->setAccessibleName(platform::localized("submit_button_label"));
    submitButton->setToolTip(platform::localized("submit_button_ax_hint"));
    submitButton->setAccessibleDescription(platform::localized("submit_button_ax_hint"));

    setPlaceholder("enter_comments_placeholder");

    bindTagSelection();
    bindControls();
    // Last on purpose: clearing the comments in there sends textChanged, and the connection made
    // in bindControls then measures the length again.
    resetForm();
}

void GiveFeedbackViewController::viewWillAppear()
{
    resetForm();
}

void GiveFeedbackViewController::reloadLists()
{
    // The lists are read from the view model at every showing, so that a
    // new sign-in or new books show up.
    categories = giveFeedbackViewModel->categoryTitles();
    // A model without books gives an empty list, the same as a user who has none.
    books = giveFeedbackViewModel->books.value_or(QStringList {});
    selectCategoryPopup->clear();
    // A QComboBox that was empty selects its first entry when items are added, so resetForm sets
    // the index to -1 after this.
    selectCategoryPopup->addItems(categories);
    selectBookPopup->clear();
    selectBookPopup->addItems(books);
}

void GiveFeedbackViewController::setPlaceholder(const QString& key)
{
    commentsTextView->placeholderString = platform::localized(key);
    commentsTextView->setFont(toolkit::systemFont(14));
    // The placeholder names the field, for a screen reader as on screen.
    commentsTextView->setAccessibleName(platform::localized(key));
    // The placeholder is assigned as a plain field, so the repaint is asked for here.
    commentsTextView->viewport()->update();
}

void GiveFeedbackViewController::layoutForm()
{
    QWidget* root = view();
    // With a root 440 wide this is 440 - 40 = 400. When everything shows, the comments start at 64
    // + 70 = 134 and end at 304, the tag frame runs from 334 to 484 and Submit sits at 499.
    // Without book and tags the comments run from 75 to 245 and Submit sits at 260.
    const int width = root->width() - 2 * margin;
    selectCategoryLabel->setGeometry(margin, 12, width, 18);
    selectCategoryPopup->setGeometry(margin, 34, width, 26);
    selectBookLabel->setGeometry(margin, categoryBottom + 8, width, 18);
    selectBookPopup->setGeometry(margin, categoryBottom + 30, width, 26);
    const int commentsTop = categoryBottom + commentsVerticalConstraint;
    commentsScrollView->setGeometry(margin, commentsTop, width, commentsAreaHeight);
    const int commentsBottom = commentsTop + commentsAreaHeight;
    commentRelatesToLabel->setGeometry(margin, commentsBottom + 8, width, 18);
    tagCollectionBorderScrollView->setGeometry(margin, commentsBottom + 30, width, tagsFrameHeight);
    submitButton->setGeometry(margin, commentsBottom + submitVerticalConstraint, width, 32);
}

void GiveFeedbackViewController::resizeWindowToFit()
{
    // isHidden tells whether the widget itself was hidden. isVisible would be false for all of
    // them while the window is not on screen yet, and the form would be laid out as if empty.
    commentsVerticalConstraint = selectBookPopup->isHidden() ? 11 : 70;
    submitVerticalConstraint
        = tagCollectionView->isHidden() || tagCollectionBorderScrollView->isHidden() ? 15 : 195;
    layoutForm();
    auto* window = dynamic_cast<platform::Window*>(view()->window());
    // Outside a platform::Window only the positions inside the form are updated.
    if (!window)
        return;
    platform::Rect frame = window->frame();
    // The height of the first window met, before any growth, is the base from then on. Each call
    // adds the shown parts to this base and not to the current height, so calling twice in a row
    // changes nothing the second time.
    if (!initialHeight)
        initialHeight = frame.height();
    double wanted = *initialHeight;
    if (!selectBookPopup->isHidden())
        wanted += bookSelectionHeight;
    if (!commentsScrollView->isHidden())
        wanted += commentsHeight;
    if (!tagCollectionBorderScrollView->isHidden())
        wanted += tagsHeight;
    const double difference = wanted - frame.height();
    // Keeps y + height the same: a frame at y 400 and 100 high that grows to 270 moves to y 230,
    // and both add up to 500.
    frame.origin.y -= difference;
    frame.size.height = wanted;
    // The user cannot resize the popup; the form itself may.
    window->setMinimumSize(QSize(0, 0));
    // The last setFixedSize left both limits at the old size, and they would hold the new frame to
    // it, so they are lifted before setFrame and set again after.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setFrame(frame, true);
    window->setFixedSize(window->size());
    view()->resize(view()->width(), std::max(view()->height(), int(wanted)));
}

void GiveFeedbackViewController::resetForm()
{
    if (selectCategoryPopup->currentIndex() >= 0 || selectCategoryPopup->count() != categories.size())
        selectCategoryPopup->setCurrentIndex(-1);
    reloadLists();
    selectCategoryPopup->setCurrentIndex(-1);
    // Neither pop-up keeps a preselected entry, so the user has to choose and no book is reported
    // by accident.
    selectBookPopup->setCurrentIndex(-1);
    giveFeedbackViewModel->selectedBook = QString();
    giveFeedbackViewModel->comments = QString();
    giveFeedbackViewModel->emailMe = false;
    commentsTextView->clear();
    submitting_ = false;
    // Leaves just the category heading and its pop-up. The other parts come back in
    // categoryChanged and bookChanged.
    for (QWidget* w : { static_cast<QWidget*>(selectBookLabel.data()),
             static_cast<QWidget*>(selectBookPopup.data()), commentsScrollView.data(),
             static_cast<QWidget*>(submitButton.data()), static_cast<QWidget*>(tagCollectionView.data()),
             tagCollectionBorderScrollView.data(), static_cast<QWidget*>(commentRelatesToLabel.data()) })
        w->hide();
    setSubmitEnabled(false);
    resizeWindowToFit();
}

void GiveFeedbackViewController::bindTagSelection()
{
    // This subscription is put in the model's own bag, so the model is held weakly; a shared
    // pointer could make it keep itself alive.
    std::weak_ptr<GiveFeedbackViewModel> model = giveFeedbackViewModel;
    _tagCollectionViewSelectedRow.asObservable()
        .subscribe([model](const toolkit::IndexPath& path) {
            if (auto m = model.lock())
                m->toggleTag(path.item);
        })
        .disposed(giveFeedbackViewModel->disposeBag);
    QPointer<GiveFeedbackViewController> self(this);
    // The model signals after a toggle, and the list of the matching category is read afresh.
    // These subscriptions belong to the model present at loading, so its fields may change later
    // but the object must stay the same.
    giveFeedbackViewModel->bugTagSelected.asObservable()
        .subscribe([self](const rx::Unit&) {
            if (self)
                self->updateSubmitFromTags(self->giveFeedbackViewModel->_bugTags.value());
        })
        .disposed(disposeBag_);
    giveFeedbackViewModel->bookIssueTagSelected.asObservable()
        .subscribe([self](const rx::Unit&) {
            if (self)
                self->updateSubmitFromTags(self->giveFeedbackViewModel->_bookIssueTags.value());
        })
        .disposed(disposeBag_);
}

void GiveFeedbackViewController::updateSubmitFromTags(const std::vector<TagPtr>& tags)
{
    // At least one selected tag is needed; an empty list leaves Submit off.
    const bool any = std::any_of(tags.begin(), tags.end(), [](const TagPtr& t) { return t->selected; });
    setSubmitEnabled(any);
    reloadChips();
}

void GiveFeedbackViewController::bindControls()
{
    // activated is sent for the user's choice, not for setCurrentIndex or clear, so resetting the
    // form does not run these handlers.
    connect(selectCategoryPopup, &QComboBox::activated, this, [this](int) { categoryChanged(); });
    connect(selectBookPopup, &QComboBox::activated, this, [this](int) { bookChanged(); });
    connect(submitButton, &QPushButton::clicked, this, [this] { submit(); });
    connect(commentsTextView, &QTextEdit::textChanged, this, [this] { updateCommentsBound(); });
}

void GiveFeedbackViewController::updateCommentsBound()
{
    const QString typed = commentsTextView->string();
    // Measures what submit() will send, the typed text plus the version suffix. Without a
    // configuration there is no suffix to add and the length is not checked.
    const int over = appConfig
        ? giveFeedbackViewModel->commentsCharactersOver(typed + feedbackVersionText(*appConfig))
        : 0;
    const bool tooLong = over > 0;
    if (tooLong) {
        // Names the length the typed text may have. If the limit were 1000 and the suffix 60, then
        // 950 typed characters would be 10 over and the message would say 940. The lower bound of
        // 0 covers a suffix that alone exceeds the limit.
        const QString word = platform::localizedFormat(
            "feedback_comment_too_long", QLocale().toString(std::max(0, int(typed.size()) - over)));
        commentsTooLongLabel->setText(word);
        commentsTooLongLabel->setAccessibleName(word);
    }
    commentsTooLongLabel->setVisible(tooLong);
    // Restyles the button just when the state flips and not at each keystroke. submitEnabled_ is
    // passed back in, so the form's own wish is kept.
    if (tooLong != commentsTooLong_) {
        commentsTooLong_ = tooLong;
        setSubmitEnabled(submitEnabled_);
    }
}

void GiveFeedbackViewController::setSubmitEnabled(bool enabled)
{
    // Remembers what the form wants apart from what the button may do, so that Submit comes back
    // by itself once a comment that was too long is shortened.
    submitEnabled_ = enabled;
    const bool sendable = enabled && !commentsTooLong_;
    // A report under way disables the button but does not count in sendable, so the colours are
    // not turned grey for it.
    submitButton->setEnabled(sendable && !submitting_);
    const QColor background = sendable && appConfig ? appConfig->themeColorA(6) : QColor("#525252");
    const QColor hover = sendable && appConfig ? appConfig->themeColorA(8) : QColor("#525252");
    toolkit::setMouseOver(submitButton, platform::localized("submit_button_label"), Qt::AlignCenter,
        toolkit::systemFont(18, toolkit::SystemFontWeight::Bold), QColor("#FFFFFF"), background,
        QColor("#FFFFFF"), hover, 4);
}

// For the categories without tags this does nothing; categoryChanged empties the chips for them
// itself.
void GiveFeedbackViewController::bindTags()
{
    if (giveFeedbackViewModel->selectedCategory == FeedbackCategory::bookIssues)
        bindTags(FeedbackCategory::bookIssues);
    else if (giveFeedbackViewModel->selectedCategory == FeedbackCategory::bugsInApp)
        bindTags(FeedbackCategory::bugsInApp);
}

void GiveFeedbackViewController::bindTags(FeedbackCategory category)
{
    // The lists are never replaced, so the current one is all there is.
    rebuildChips(category == FeedbackCategory::bookIssues ? giveFeedbackViewModel->_bookIssueTags.value()
                                                          : giveFeedbackViewModel->_bugTags.value());
}

void GiveFeedbackViewController::rebuildChips(const std::vector<TagPtr>& tags)
{
    std::vector<KRTagCollectionDataSourceItem> items;
    for (std::size_t i = 0; i < tags.size(); ++i)
        items.emplace_back(
            tags[i], appConfig, toolkit::WeakRef<toolkit::KRCollectionViewProtocol>(this), int(i));
    // The focus keeps naming a chip when a shorter list comes in.
    focussedItem = items.empty() ? 0 : std::clamp(focussedItem, 0, int(items.size()) - 1);
    const bool ringOn = tagCollectionView->hasFocus();
    // The new items start from the list's present focus, as no focus event comes when the chips
    // are merely replaced.
    if (ringOn && !items.empty())
        items[std::size_t(focussedItem)].hasFocusRing = true;
    theItems = std::move(items);
    reloadChipList();
}

void GiveFeedbackViewController::reloadChips()
{
    // Only the chips' looks change here: each shown chip is configured anew
    // in place, so that a click waiting for its delay still reaches the chip
    // it was made on.
    const int count = theItems ? int(theItems->size()) : 0;
    // Configuring in place works only if the view already has a chip for each item. After a change
    // in number the whole list is loaded again.
    if (tagCollectionView->numberOfItemsInSection(0) != count) {
        reloadChipList();
        return;
    }
    for (int i = 0; i < count; ++i)
        if (auto* chip = qobject_cast<TagCollectionViewItem*>(tagCollectionView->itemAtIndex(i, false)))
            chip->configure((*theItems)[std::size_t(i)]);
}

void GiveFeedbackViewController::reloadChipList()
{
    tagCollectionView->reloadData();
    tagCollectionView->layoutItems();
}

void GiveFeedbackViewController::showBookSelection()
{
    selectBookLabel->show();
    selectBookPopup->show();
    // Drops an earlier choice, so the user picks a book again and bookChanged can open the rest of
    // the form.
    if (selectBookPopup->currentIndex() >= 0)
        selectBookPopup->setCurrentIndex(-1);
    resizeWindowToFit();
}

void GiveFeedbackViewController::hideBookSelection()
{
    selectBookLabel->hide();
    selectBookPopup->hide();
    resizeWindowToFit();
}

void GiveFeedbackViewController::showComments()
{
    commentsScrollView->show();
    resizeWindowToFit();
}

void GiveFeedbackViewController::hideFormBelowCategory()
{
    hideBookSelection();
    commentsScrollView->hide();
    tagCollectionView->hide();
    tagCollectionBorderScrollView->hide();
    commentRelatesToLabel->hide();
    submitButton->hide();
    resizeWindowToFit();
}

void GiveFeedbackViewController::showCommentsAndTags()
{
    commentsScrollView->show();
    tagCollectionView->show();
    tagCollectionBorderScrollView->show();
    commentRelatesToLabel->show();
    submitButton->show();
    resizeWindowToFit();
    // Brings the chips up to date with theItems now that their list is shown.
    reloadChips();
}

void GiveFeedbackViewController::categoryChanged()
{
    // Everything below the category is switched off and hidden first, so each case has to show its
    // own parts and nothing of the former category stays.
    setSubmitEnabled(false);
    hideFormBelowCategory();
    const int index = selectCategoryPopup->currentIndex();
    if (index < 0)
        return;
    const FeedbackCategory category = giveFeedbackViewModel->category(index);
    // Stored before the switch, because bindTags() without an argument reads it from the model.
    giveFeedbackViewModel->selectedCategory = category;
    switch (category) {
    case FeedbackCategory::bookIssues:
        setPlaceholder("book_issues_placeholder");
        bindTags();
        // Tags may still be selected from an earlier visit to this category, so Submit follows
        // their state and is not simply left off.
        updateSubmitFromTags(giveFeedbackViewModel->_bookIssueTags.value());
        // Comments, tags and Submit wait for bookChanged: a book issue needs a book.
        showBookSelection();
        break;
    case FeedbackCategory::bugsInApp:
        setPlaceholder("bugs_in_app_placeholder");
        bindTags();
        updateSubmitFromTags(giveFeedbackViewModel->_bugTags.value());
        showCommentsAndTags();
        break;
    case FeedbackCategory::kudos:
    case FeedbackCategory::appImprovementsAndIdeas:
        showComments();
        submitButton->show();
        setPlaceholder("enter_comments_placeholder");
        // An empty list also makes the key and click handlers return early, so no hidden tag can
        // be toggled.
        theItems = std::vector<KRTagCollectionDataSourceItem> {};
        reloadChips();
        // There is no tag to wait for here, so Submit is on at once, even with no comment typed.
        setSubmitEnabled(true);
        break;
    }
}

void GiveFeedbackViewController::bookChanged()
{
    const int index = selectBookPopup->currentIndex();
    // books is the list the pop-up was filled from in reloadLists, so both share the same indexes.
    if (index < 0 || index >= books.size())
        return;
    giveFeedbackViewModel->selectedBook = books[index];
    showCommentsAndTags();
}

void GiveFeedbackViewController::submit()
{
    // A second press while a report is under way is ignored, so the same text is not sent twice.
    if (submitting_)
        return;
    // Checked once more right before sending, so the decision rests on the text as it is now.
    updateCommentsBound();
    if (commentsTooLong_)
        return;
    submitting_ = true;
    submitButton->setEnabled(false);
    giveFeedbackViewModel->comments = commentsTextView->string() + feedbackVersionText(*appConfig);
    giveFeedbackViewModel->emailMe = false;
    // The answer may come after the screen is gone; it is then dropped without an alert.
    QPointer<GiveFeedbackViewController> self(this);
    giveFeedbackViewModel->submitFeedback([self](const FeedbackResult& result) {
        if (!self)
            return;
        self->submitting_ = false;
        if (result.delivered) {
            // The form closes before the thanks alert, which blocks until it is dismissed and
            // would otherwise leave the sent form standing behind it.
            if (auto d = self->delegate.lock())
                if (auto* popup = d->currentPopup())
                    popup->close();
            showThanksAlert(*self->appConfig, false);
            return;
        }
        // The form stays with what the user wrote; Submit can be pressed
        // again.
        self->setSubmitEnabled(self->submitEnabled_);
        // Shown after the button is usable again, since the alert holds this callback until it is
        // dismissed.
        showFailureAlert(result);
    });
}

platform::Size GiveFeedbackViewController::sizeForItem(const toolkit::IndexPath& indexPath) const
{
    // An index without an item, or a tag without a name, gets a small placeholder size, so the
    // layout still has something to work with.
    if (!theItems || indexPath.item < 0 || indexPath.item >= int(theItems->size()))
        return { 5, 5 };
    const auto& tag = (*theItems)[std::size_t(indexPath.item)].tag;
    if (!tag || !tag->name)
        return { 5, 5 };
    const QFontMetricsF metrics(toolkit::systemFont(13));
    // The text width is rounded up so the name is not cut, then 26 is added: a name 60.2 wide
    // gives 61 + 26 = 87. The height is the same for all named chips.
    return { std::ceil(metrics.horizontalAdvance(*tag->name)) + 26, 29 };
}

int GiveFeedbackViewController::numberOfItems(toolkit::CollectionView*, int)
{
    return theItems ? int(theItems->size()) : 0;
}

QWidget* GiveFeedbackViewController::itemForIndexPath(
    toolkit::CollectionView* view, const toolkit::IndexPath& indexPath)
{
    auto* item = qobject_cast<TagCollectionViewItem*>(
        view->makeItem(QString::fromLatin1(TagCollectionViewItem::identifier)));
    // A new item is made when the view hands back none or one of another type.
    if (!item)
        item = new TagCollectionViewItem;
    // Clears what a recycled chip still carries. With an index out of range, configure is skipped
    // and the chip stays blank.
    item->prepareForReuse();
    if (theItems && indexPath.item >= 0 && indexPath.item < int(theItems->size()))
        item->configure((*theItems)[std::size_t(indexPath.item)]);
    return item;
}

void GiveFeedbackViewController::setRing(int index, bool on)
{
    // Changes just the item's data, so the caller has to run reloadChips to show it. An index
    // outside the list is ignored.
    if (theItems && index >= 0 && index < int(theItems->size()))
        (*theItems)[std::size_t(index)].hasFocusRing = on;
}

bool GiveFeedbackViewController::onPrevious()
{
    if (!theItems || theItems->empty())
        return false;
    setRing(focussedItem, false);
    // Stops at the first chip without wrapping round. The result is still true there; false is
    // returned only when there are no chips.
    if (focussedItem > 0)
        --focussedItem;
    setRing(focussedItem, true);
    reloadChips();
    return true;
}

bool GiveFeedbackViewController::onNext()
{
    if (!theItems || theItems->empty())
        return false;
    setRing(focussedItem, false);
    // With 4 chips the focus stops at index 3.
    if (focussedItem < int(theItems->size()) - 1)
        ++focussedItem;
    setRing(focussedItem, true);
    reloadChips();
    return true;
}

void GiveFeedbackViewController::onActivate()
{
    if (!theItems || theItems->empty())
        return;
    // Takes the same way as a click, through the subscription in bindTagSelection, which reads
    // just the item of the path.
    _tagCollectionViewSelectedRow.accept({ 1, focussedItem });
    reloadChips();
}

void GiveFeedbackViewController::onFocusChanged(bool focused)
{
    if (!theItems || theItems->empty())
        return;
    // The ring shows only while the list has the keyboard focus. focussedItem is kept, so coming
    // back lands on the same chip.
    setRing(focussedItem, focused);
    reloadChips();
}

void GiveFeedbackViewController::onItemClicked(const toolkit::Context& context)
{
    // The pointer form of any_cast gives null and does not throw when the context holds something
    // other than an int; such a click is ignored.
    const int* index = std::any_cast<int>(&context);
    if (!index || !theItems || theItems->empty())
        return;
    setRing(focussedItem, false);
    if (*index < 0 || *index >= int(theItems->size()))
        return;
    // The clicked chip becomes the focussed one, so the arrow keys go on from there.
    focussedItem = *index;
    setRing(focussedItem, tagCollectionView->hasFocus());
    _tagCollectionViewSelectedRow.accept({ 1, focussedItem });
    reloadChips();
}

} // namespace feedback
