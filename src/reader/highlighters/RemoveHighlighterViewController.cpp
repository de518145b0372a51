/*
 * Builds the sheet that deletes a highlighter or merges it into another, and reports the choice to
 * its delegate without changing any highlighter itself. Loading the view creates the widgets,
 * selects the Delete tab and subscribes to the user's own highlighters. Each list that arrives
 * goes through showTargets, which keeps highlighters_ and the pop-up in the same order, so that
 * the pop-up's index also finds the target. The tab last selected decides what confirm asks for. A
 * new highlighter has to be set before loadHighlighter and bindHighlighters are called, since both
 * read it.
 */
#include "reader/highlighters/RemoveHighlighterViewController.h"

#include "engine/highlights/KRHighlighter.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/highlighters/SheetGround.h"
#include "reader/highlighters/model/HighlighterSwatch.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace highlighters {

namespace {

// The mark of the chosen tab.
const QColor selectedButtonColor(0x00, 0x00, 0xFF);

QString ui(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

} // namespace

RemoveHighlighterViewController::RemoveHighlighterViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QString::fromLatin1(storyboardIdentifier));
}

// Dropping the view makes the next view() run loadView again with new widgets. A view that was
// never loaded is left alone, as there is nothing to drop.
void RemoveHighlighterViewController::reloadView()
{
    if (isViewLoaded())
        setView(nullptr);
}

void RemoveHighlighterViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("removeHighlighter"));
    root->setAutoFillBackground(true);
    drawSheetGround(root);
    root->setMinimumWidth(340);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(10);

    tabContainerBox_ = new QWidget(root);
    tabContainerBox_->setObjectName(QStringLiteral("tabContainerBox"));
    platform::Accessibility::setRole(tabContainerBox_, platform::AccessibilityRole::TabGroup);
    // The 2 here and the one in selectOption's help text state the number of tab buttons, so they
    // have to change together with the loop below.
    tabContainerBox_->setAccessibleName(
        platform::localizedFormat(QStringLiteral("Tab bar, %d tabs"), QString::number(2)));
    auto* tabs = new QHBoxLayout(tabContainerBox_);
    tabs->setContentsMargins(0, 0, 0, 0);
    deleteOptionButton_ = new toolkit::BasicButton(tabContainerBox_);
    deleteOptionButton_->setObjectName(QStringLiteral("deleteOptionButton"));
    mergeOptionButton_ = new toolkit::BasicButton(tabContainerBox_);
    mergeOptionButton_->setObjectName(QStringLiteral("mergeOptionButton"));
    for (auto [b, title] :
        { std::pair { deleteOptionButton_, "Delete" }, std::pair { mergeOptionButton_, "Merge" } }) {
        b->setText(ui(title));
        b->setCheckable(true);
        // Only %1 is filled in here, with the colour's name, giving "border-bottom-color:
        // #0000ff"; {StrongText} is left for the theme to replace. The unchecked tab has a
        // transparent border of the same 4px, so the text does not move when the choice changes.
        b->setFlat(true);
        // The chosen tab stands on the blue bar, the other on none.
        toolkit::setThemedStyleSheet(b,
            QStringLiteral("QPushButton { color: {StrongText}; font-size: 16px; border: none; "
                           "border-bottom: 4px solid transparent; background: transparent; "
                           "padding: 4px 18px; }"
                           "QPushButton:checked { border-bottom-color: %1; }")
                .arg(selectedButtonColor.name()));
        platform::Accessibility::setRoleDescription(b, ui("tab"));
        tabs->addWidget(b, 1);
    }
    layout->addWidget(tabContainerBox_);

    auto* subject = new QHBoxLayout;
    colorImageView_ = new QLabel(root);
    colorImageView_->setObjectName(QStringLiteral("colorImageView"));
    colorImageView_->setFixedSize(35, 35);
    subject->addWidget(colorImageView_);
    confirmationText_ = new QLabel(root);
    confirmationText_->setObjectName(QStringLiteral("confirmationText"));
    confirmationText_->setWordWrap(true);
    subject->addWidget(confirmationText_, 1);
    mergeLabel_ = new QLabel(ui("Merge into"), root);
    mergeLabel_->setObjectName(QStringLiteral("mergeLabel"));
    subject->addWidget(mergeLabel_);
    for (QLabel* text : { confirmationText_, mergeLabel_ })
        toolkit::setTextRole(text, toolkit::ColorRole::StrongText);
    mergePopUpButton_ = new QComboBox(root);
    mergePopUpButton_->setObjectName(QStringLiteral("mergePopUpButton"));
    // The label, not the item chosen (which a screen reader reads as the
    // pop-up's value), names the pop-up: set before anything asks for its
    // accessible element.
    platform::Accessibility::setLabel(mergePopUpButton_, mergeLabel_->text());
    platform::Accessibility::setRole(mergePopUpButton_, platform::AccessibilityRole::PopUpButton);
    toolkit::setTextRole(mergePopUpButton_, toolkit::ColorRole::StrongText);
    toolkit::setRoleColor(mergePopUpButton_, QPalette::Button, toolkit::ColorRole::SunkenGround);
    toolkit::setRoleColor(mergePopUpButton_, QPalette::Base, toolkit::ColorRole::Ground);
    subject->addWidget(mergePopUpButton_, 1);
    layout->addLayout(subject);

    auto* buttons = new QHBoxLayout;
    cancelButton_ = new toolkit::BasicButton(root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setText(ui("Cancel"));
    deleteButton_ = new toolkit::BasicButton(root);
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    for (auto* b : { cancelButton_, deleteButton_ }) {
        toolkit::setRoleColor(b, QPalette::Button, toolkit::ColorRole::SunkenGround);
        toolkit::setThemedStyleSheet(
            b, QStringLiteral("QPushButton { color: {StrongText}; font-size: 13px; padding: 3px 14px; }"));
    }
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(deleteButton_);
    layout->addLayout(buttons);
    // The root is set before selectOption runs, because selectOption calls view() and would
    // otherwise ask for a view that is still being loaded.
    setView(root);

    selectOption(true);
    loadHighlighter();
    // loadHighlighter returns early without a highlighter, so the swatch, question and tooltip are
    // blanked here.
    if (!highlighter) {
        colorImageView_->clear();
        confirmationText_->clear();
        colorImageView_->setToolTip(QString());
    }
    mergePopUpButton_->clear();
    platform::Accessibility::setRole(mergePopUpButton_, platform::AccessibilityRole::PopUpButton);

    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(deleteOptionButton_, &QPushButton::clicked, this, [this] { selectOption(true); });
    connect(mergeOptionButton_, &QPushButton::clicked, this, [this] { selectOption(false); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { confirm(); });
    // Comes last, because a list may arrive during the subscription itself and showTargets needs
    // the pop-up to exist.
    bindHighlighters();
}

// Loads the view if need be, so it can be called before the sheet has been shown. Delete shows the
// question and hides the pop-up with its label; Merge does the reverse. The button that confirms
// takes the name of the tab.
void RemoveHighlighterViewController::selectOption(bool deleteOption)
{
    view();
    const bool merge = !deleteOption;
    mergeIntoHighlighter_ = merge;
    auto* selected = merge ? mergeOptionButton_ : deleteOptionButton_;
    auto* other = merge ? deleteOptionButton_ : mergeOptionButton_;
    // A checkable button flips its own state when clicked, so clicking the tab already chosen
    // would switch it off; setting both states puts that right and keeps exactly one tab checked.
    selected->setChecked(true);
    other->setChecked(false);
    deleteButton_->setText(merge ? ui("Merge") : ui("Delete"));
    mergeLabel_->setVisible(merge);
    mergePopUpButton_->setVisible(merge);
    if (merge)
        platform::Accessibility::setRole(mergePopUpButton_, platform::AccessibilityRole::PopUpButton);
    confirmationText_->setVisible(!merge);
    // Tabs are counted from 1: with Delete chosen the texts are "Tab 1 of 2, selected" and "Tab 2
    // of 2, not selected".
    const auto help = [](int tab, bool on) {
        return platform::localizedFormat(
            on ? QStringLiteral("Tab %d of %d, selected") : QStringLiteral("Tab %d of %d, not selected"),
            QString::number(tab), QString::number(2));
    };
    platform::Accessibility::setHelp(deleteOptionButton_, help(1, !merge));
    platform::Accessibility::setHelp(mergeOptionButton_, help(2, merge));
}

// Does nothing before the view is first loaded or while no highlighter is set, leaving the widgets
// as they are. For a highlighter labelled Study the question reads "Permanently delete Study
// Highlighter?".
void RemoveHighlighterViewController::loadHighlighter()
{
    if (!highlighter || !colorImageView_)
        return;
    colorImageView_->setPixmap(QPixmap::fromImage(highlighterSwatch(highlighter)));
    confirmationText_->setText(platform::localizedFormat(
        QStringLiteral("Permanently delete %@ Highlighter?"), highlighter->getLabel()));
    colorImageView_->setToolTip(highlighterDescription(*highlighter));
}

// Adds a subscription without ending an earlier one, so whoever binds again puts a new bag in
// place first, as the coordinator does.
void RemoveHighlighterViewController::bindHighlighters()
{
    if (!highlighterListViewModel)
        return;
    // The callback holds a guarded pointer, so a list that arrives after the controller is deleted
    // is ignored.
    const QPointer<RemoveHighlighterViewController> self(this);
    highlightDisposeBag.add(highlighterListViewModel->_myHighlighters.asObservable().subscribe(
        [self](const HighlighterList& list) {
            if (self)
                self->showTargets(list);
        }));
}

void RemoveHighlighterViewController::showTargets(const HighlighterList& own)
{
    if (!mergePopUpButton_)
        return;
    // A refresh keeps the target the user chose while it is still offered.
    const int chosen = mergePopUpButton_->currentIndex();
    // Read before highlighters_ is rebuilt, since the index refers to the old order. An empty
    // pop-up has index -1, which gives no kept target.
    const auto kept
        = chosen >= 0 && chosen < int(highlighters_.size()) ? highlighters_[std::size_t(chosen)] : nullptr;
    highlighters_.clear();
    // A highlighter cannot be merged into itself, so the one being removed is left out, as are
    // null entries. The comparison is by pointer, not by label, so another highlighter with the
    // same label stays.
    for (const auto& h : own)
        if (h && h != highlighter)
            highlighters_.push_back(h);
    mergePopUpButton_->clear();
    // Starts at the first target, or at -1 when there are none. With targets A, B, C and C chosen,
    // a new list A, C, D selects index 1, where C now stands; if C is gone, index 0 is selected.
    int select = highlighters_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < highlighters_.size(); ++i) {
        mergePopUpButton_->addItem(highlighters_[i]->getLabel());
        if (kept && highlighters_[i] == kept)
            select = int(i);
    }
    mergePopUpButton_->setCurrentIndex(select);
}

// Hands the decision over once: the highlighter is cleared before the delegate is called, so a
// second click finds none and returns. The sheet does not close itself; the delegate dismisses it.
void RemoveHighlighterViewController::confirm()
{
    if (!highlighter)
        return;
    auto d = delegate.lock();
    if (mergeIntoHighlighter_) {
        const int index = mergePopUpButton_ ? mergePopUpButton_->currentIndex() : -1;
        // Without a valid target or a delegate nothing happens, and the highlighter stays set so
        // that the user can still choose again or cancel.
        if (index < 0 || index >= int(highlighters_.size()) || !d)
            return;
        // Both are copied into locals, which keep them alive through the call even if a list
        // update rebuilds highlighters_ meanwhile.
        const auto subject = highlighter;
        const auto target = highlighters_[std::size_t(index)];
        highlighter.reset();
        d->removeHighlighter(subject, target);
        return;
    }
    if (!d)
        return;
    const auto subject = highlighter;
    highlighter.reset();
    // The null target is what tells the delegate to delete and not to merge.
    d->removeHighlighter(subject, nullptr);
}

// Leaves the highlighter set and only asks for the sheet to be dismissed; if the delegate is gone,
// nothing happens.
void RemoveHighlighterViewController::cancel()
{
    if (auto d = delegate.lock())
        d->dismissRemoveHighlighter();
}

} // namespace highlighters
