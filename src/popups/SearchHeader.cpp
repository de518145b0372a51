/*
 * Builds a title with a search field below it and maps what happens in the field to the owner's
 * three callbacks. loadView makes the widgets; setup fills them in, stores the callbacks and binds
 * the buttons. Focus reports and text changes go through searchFieldFocused, the field's action
 * through searchFieldAction, and both cancel buttons through cancelSearch. The widgets are placed
 * by hand: showCancelButton picks the space to the right of the field, and layoutHeader turns it
 * into geometry.
 */
#include "popups/SearchHeader.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/UserInput.h"
#include "popups/Bindings.h"
#include "popups/Headers.h"
#include "popups/LayoutHelpers.h"
#include "popups/RowSupport.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"

#include <QEvent>

namespace popups {

using platform::Accessibility;
using platform::AccessibilityRole;

namespace {

constexpr int headerWidth = 300;
constexpr int titleHeight = 36;
constexpr int fieldTop = 44;
constexpr int fieldHeight = 28;
constexpr int headerHeight = 80;
constexpr int inFieldButtonSize = 20;
// The platform's grey.
const QColor systemGray(0x80, 0x80, 0x80);

toolkit::BasicButton* makeFlatButton(QWidget* parent)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setFlat(true);
    return button;
}

} // namespace

HeaderWithSearchViewController::HeaderWithSearchViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

HeaderWithSearchViewController::~HeaderWithSearchViewController()
{
    deleteViewFirst(this);
}

void HeaderWithSearchViewController::loadView()
{
    auto* root = new QWidget;
    headerLabel_ = new QLabel(root);
    headerLabel_->setTextFormat(Qt::PlainText);
    headerLabel_->setContentsMargins(10, 0, 10, 0);
    headerLabel_->setFocusPolicy(Qt::NoFocus);
    lineBelowHeader_ = makeSeparatorLine(root);
    searchField_ = new toolkit::FocusEventSearchField(root);
    searchField_->setClearButtonEnabled(false); // the header has its own cancel button
    // Keeps the text clear of the two buttons inside the field: each is 20 wide and sits 3 from
    // its edge, so it ends at 23, within the margins of 26 on the left and 24 on the right.
    searchField_->setTextMargins(inFieldButtonSize + 6, 0, inFieldButtonSize + 4, 0);
    // A child of the field, not of the root, so layoutHeader places it in the field's own
    // coordinates.
    searchHistoryButton_ = makeFlatButton(searchField_);
    searchHistoryButton_->setIconSize(QSize(16, 16));
    searchHistoryButton_->setFocusPolicy(Qt::NoFocus);
    inFieldCancelSearchButton_ = makeFlatButton(searchField_);
    inFieldCancelSearchButton_->setText(QStringLiteral("\u00D7"));
    inFieldCancelSearchButton_->setFocusPolicy(Qt::NoFocus);
    cancelSearchButton_ = makeFlatButton(root);
    lineBelowSearch_ = makeSeparatorLine(root);
    root->resize(headerWidth, headerHeight);
    // No Qt layout manages these widgets; the filter is what tells eventFilter that the root was
    // resized.
    root->installEventFilter(this);
    connect(searchField_, &toolkit::SearchField::searchAction, this, [this] { searchFieldAction(); });
    // A text change takes the same path as a focus report, so typing also brings up the wide
    // cancel button when the field got the focus without a mouse press.
    connect(searchField_, &toolkit::SearchField::textDidChange, this, [this] { searchFieldFocused(); });
    // layoutHeader reads the root through view(), so the root must be set before it runs.
    setView(root);
    layoutHeader();
}

void HeaderWithSearchViewController::viewDidLoad()
{
    setBackground(headerLabel_, toolkit::ColorRole::Ground);
}

void HeaderWithSearchViewController::viewDidAppear()
{
    applyVoiceOverState();
}

bool HeaderWithSearchViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees the event first, and its answer is returned unchanged: laying out here
    // does not consume the resize.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    if (watched == view() && event->type() == QEvent::Resize)
        layoutHeader();
    return handled;
}

// Places every widget from the root's width and searchFieldTrailing_. At width 300 with the wide
// cancel button, the field is 300 - 10 - 74 = 216 wide, the button starts at 300 - 74 + 8 = 234
// and is 58 wide. Without it the trailing space is 10 and the field is 280 wide.
void HeaderWithSearchViewController::layoutHeader()
{
    QWidget* root = view();
    const int width = root->width();
    headerLabel_->setGeometry(0, 0, width, titleHeight);
    lineBelowHeader_->setGeometry(0, titleHeight, width, 1);
    // A root narrower than the margins would give a negative width, so it stops at 0.
    const int fieldWidth = std::max(0, width - 10 - int(searchFieldTrailing_));
    searchField_->setGeometry(10, fieldTop, fieldWidth, fieldHeight);
    const int buttonY = (fieldHeight - inFieldButtonSize) / 2;
    searchHistoryButton_->setGeometry(3, buttonY, inFieldButtonSize, inFieldButtonSize);
    inFieldCancelSearchButton_->setGeometry(
        fieldWidth - inFieldButtonSize - 3, buttonY, inFieldButtonSize, inFieldButtonSize);
    cancelSearchButton_->setGeometry(
        width - int(trailingWithCancel) + 8, fieldTop, int(trailingWithCancel) - 16, fieldHeight);
    lineBelowSearch_->setGeometry(0, headerHeight - 1, width, 1);
}

bool HeaderWithSearchViewController::isVoiceOverOn()
{
    return Accessibility::isVoiceOverEnabled();
}

// Reads the VoiceOver state anew at each call. It runs from setup and again when the view appears,
// so a switch made between the two is picked up.
void HeaderWithSearchViewController::applyVoiceOverState()
{
    titleEditable_ = isVoiceOverOn();
    // Under VoiceOver the title can take the focus so it is read; its text
    // never changes (textShouldBeginEditing).
    headerLabel_->setFocusPolicy(titleEditable_ ? Qt::StrongFocus : Qt::NoFocus);
    Accessibility::setRole(headerLabel_, AccessibilityRole::StaticText);
}

bool HeaderWithSearchViewController::textShouldBeginEditing(const QWidget* control) const
{
    return control != headerLabel_;
}

// Can be called again to give the header a new title and new callbacks. The text already in the
// field is kept, and it decides whether the wide cancel button starts out shown.
void HeaderWithSearchViewController::setup(const toolkit::AttributedString& title,
    const QString& titleToolTip, const QString& placeholder, SearchFocusedMethod searchFocusedMethod,
    PerformSearchMethod performSearchMethod, SearchCanceledMethod searchCanceledMethod)
{
    // Called for its side effect: the widgets used below exist only once loadView has run.
    view();
    // A fresh bag for the bindings that bindButtons adds at the end, so those of an earlier setup
    // do not pile up and run a press twice.
    disposeBag_ = rx::DisposeBag();
    searchFocusedMethod_ = std::move(searchFocusedMethod);
    performSearchMethod_ = std::move(performSearchMethod);
    searchCanceledMethod_ = std::move(searchCanceledMethod);

    setAttributedText(headerLabel_, title);
    Accessibility::setHelp(headerLabel_, titleToolTip);
    headerLabel_->setToolTip(titleToolTip);
    searchField_->setPlaceholderText(placeholder);
    applyVoiceOverState();

    Accessibility::setHelp(searchField_, placeholder);
    searchField_->setSendsSearchStringImmediately(true);
    searchField_->setSendsWholeSearchString(false);
    searchField_->setMaximumRecents(maximumRecents);
    searchField_->setRecentsAutosaveName(QString::fromLatin1(recentsAutosaveName));
    showCancelButton(!searchField_->text().isEmpty());
    Accessibility::setRole(searchField_, AccessibilityRole::TextField);
    // Makes the field report its focus to onFocus, which leads to the owner's focus callback.
    searchField_->focusDelegate.set(this);

    searchField_->setSearchMenuTemplate({
        { platform::localized(QStringLiteral("Recent Searches")), toolkit::SearchField::recentsTitleTag,
            false },
        { QString(), toolkit::SearchField::recentsTag, false },
        { platform::localized(QStringLiteral("No Recent Searches")), toolkit::SearchField::noRecentsTag,
            false },
        { QString(), std::nullopt, true },
        { platform::localized(QStringLiteral("Clear Recent Searches")), toolkit::SearchField::clearRecentsTag,
            false },
    });

    searchField_->setFont(toolkit::systemFont14());
    toolkit::setRoleColor(searchField_, QPalette::PlaceholderText, toolkit::ColorRole::SecondaryText);
    toolkit::setRoleColor(searchField_, QPalette::Text, toolkit::ColorRole::PanelText);

    toolkit::AttributedString cancel { platform::localized(QStringLiteral("Cancel")), {} };
    cancel.attributes.font = toolkit::systemFont14();
    cancel.attributes.foregroundRole = toolkit::ColorRole::PanelText;
    setButtonTitle(cancelSearchButton_.data(), cancel);

    const QString history = platform::localized(QStringLiteral("Show Search History"));
    searchHistoryButton_->setToolTip(history);
    Accessibility::setLabel(searchHistoryButton_, history);
    searchHistoryButton_->setImage(
        toolkit::tintedImage(assetImage(QStringLiteral("search_history")), systemGray));

    const QString cancelSearchText = platform::localized(QStringLiteral("Cancel Search"));
    inFieldCancelSearchButton_->setToolTip(cancelSearchText);
    Accessibility::setLabel(inFieldCancelSearchButton_, cancelSearchText);
    inFieldCancelSearchButton_->hide();

    bindButtons();
}

// Both cancel buttons share one handler. The handlers hold a weak pointer, so a press that arrives
// after the controller is gone does nothing.
void HeaderWithSearchViewController::bindButtons()
{
    QPointer<HeaderWithSearchViewController> weak(this);
    const auto cancel = [weak] {
        if (weak)
            weak->cancelSearch();
    };
    bindPresses(inFieldCancelSearchButton_, cancel).disposed(disposeBag_);
    bindPresses(cancelSearchButton_, cancel).disposed(disposeBag_);
    bindPresses(searchHistoryButton_, [weak] {
        if (weak)
            weak->showRecentSearches();
    }).disposed(disposeBag_);
}

// An action sent during editing only shows or hides the small cancel button. The search callback
// is queued only when the field no longer counts as being edited, so typing alone does not start a
// search.
void HeaderWithSearchViewController::searchFieldAction()
{
    inFieldCancelSearchButton_->setVisible(!searchField_->text().isEmpty());
    if (searchField_->isBeingEdited())
        return;
    // The queued block keeps what it needs: the callback and the field.
    platform::mainAsync(
        [callback = performSearchMethod_, field = QPointer<toolkit::FocusEventSearchField>(searchField_)] {
            // The text is read when the block runs, not when it is queued, so a change made in
            // between is what gets searched for.
            if (callback && field)
                callback(field->text());
        });
}

void HeaderWithSearchViewController::onFocus(QWidget*, const toolkit::Context&)
{
    searchFieldFocused();
}

// Runs for focus reports and for text changes alike, so the owner's callback can come many times
// during one search and must cope with repeats.
void HeaderWithSearchViewController::searchFieldFocused()
{
    showCancelButton(true);
    platform::mainAsync([callback = searchFocusedMethod_] {
        if (callback)
            callback();
    });
}

// Sets the button's visibility first, then derives the trailing space from it, and lays out last
// because the field's width depends on that space.
void HeaderWithSearchViewController::showCancelButton(bool show)
{
    cancelSearchButton_->setVisible(show);
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // header is not on screen, and the field would then be laid out over the button's place.
    searchFieldTrailing_ = cancelSearchButton_->isHidden() ? trailingWithoutCancel : trailingWithCancel;
    layoutHeader();
}

// Empties the field, ends its editing and returns to the layout without the wide button before
// queueing the owner's callback, so the callback finds the header already reset.
void HeaderWithSearchViewController::cancelSearch()
{
    searchField_->setText(QString());
    inFieldCancelSearchButton_->hide();
    // Hiding and showing the field ends its editing and takes its focus.
    const bool shown = !searchField_->isHidden();
    // Qt passes the focus on to another widget when a focused one is hidden. Clearing it first
    // leaves nothing to pass on.
    searchField_->clearFocus();
    searchField_->hide();
    // Restores the earlier state instead of always showing, so a field that was hidden stays
    // hidden.
    searchField_->setVisible(shown);
    showCancelButton(false);
    platform::mainAsync([callback = searchCanceledMethod_] {
        if (callback)
            callback();
    });
}

// Only the small button follows the new text. The wide cancel button and the field's width stay as
// they are until showCancelButton runs.
void HeaderWithSearchViewController::setSearchText(const QString& text)
{
    view();
    searchField_->setText(text);
    inFieldCancelSearchButton_->setVisible(!searchField_->text().isEmpty());
}

void HeaderWithSearchViewController::showRecentSearches()
{
    QMenu* menu = searchField_->searchMenu();
    if (!menu)
        return;
    shownMenu_ = menu;
    const QList<QAction*> actions = menu->actions();
    // popup returns at once, so a choice arrives later through the actions' signals. Naming the
    // first action puts that entry at the given point, near the lower right of the 20 by 20
    // button.
    menu->popup(
        searchHistoryButton_->mapToGlobal(QPoint(13, 19)), actions.isEmpty() ? nullptr : actions.first());
}

void HeaderWithSearchViewController::focusSearchFieldLater()
{
    // The conditions are tested when the delay ends, not at the call, so a header that was closed
    // or hidden meanwhile does not take the focus.
    platform::focusAfterUnlessUserActs(1.0, [weak = QPointer<HeaderWithSearchViewController>(this)] {
        if (!weak || !weak->isViewLoaded() || !weak->view()->isVisible() || focusIsBelowHeader(weak->view()))
            return;
        if (isVoiceOverOn())
            weak->headerLabel_->setFocus(Qt::OtherFocusReason);
        else
            weak->searchField_->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace popups
