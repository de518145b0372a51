/*
 * Runs a side panel: a title row, optional search and action rows, and a table below them.
 * configure() resets the panel and stores a delegate or a list of row models; the table asks back
 * through the owner methods, which choose the source by delegateMode() and currentRows(). Clicks,
 * taps and typed text go out through the delegate or the relays. Offsets are kept as numbers that
 * layoutPanel() turns into geometry, and reload requests are gathered into one queued run.
 * loadView() makes the widgets, so methods that may be called early call view() first.
 */
#include "reader/panels/PanelViewController.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/KeyEvent.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "reader/panels/PanelRowSupport.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Layer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <utility>

#include <algorithm>

namespace panels {

namespace {

constexpr toolkit::ColorRole searchTextColor = toolkit::ColorRole::PanelText;
constexpr toolkit::ColorRole placeholderColor = toolkit::ColorRole::SecondaryText;
const QColor arrowColor { 0x00, 0x7F, 0xAD };
const QColor gridColor { 0xF6, 0xF6, 0xF6 };
const QColor systemGray { 0x8E, 0x8E, 0x93 };
constexpr toolkit::ColorRole recentHeadingColor = toolkit::ColorRole::PanelText;
constexpr toolkit::ColorRole recentItemColor = toolkit::ColorRole::Text;

constexpr int headerLabelHeight = 36;
constexpr int headerButtonSize = 30;
constexpr int searchRowHeight = 45;
constexpr int actionRowHeight = 38;
constexpr int searchFieldHeight = 28;
constexpr int fieldButtonSize = 20;
constexpr int sideMargin = 16;

enum RecentsMenuTag {
    recentsTitleTag = 1000,
    recentsTag = 1001,
    clearRecentsTag = 1002,
    noRecentsTag = 1003
};

QFrame* makeBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    styleSeparator(bar);
    return bar;
}

toolkit::BasicButton* makeImageButton(QWidget* parent)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setFlat(true);
    return button;
}

void setButtonImage(toolkit::BasicButton* button, const std::optional<QImage>& image)
{
    button->setImage(image.value_or(QImage()));
}

} // namespace

// The arrow starts in the fixed arrowColor until applyBranding() tints it anew. The recent-search
// rows have a bag of their own because showRecentSearches() replaces their subscriptions on each
// rebuild, while disposeBag holds those of the controls.
PanelViewController::PanelViewController(QObject* parent)
    : platform::ViewController(parent)
    , ascendImage(toolkit::tintedImage(platform::AssetCatalog::image("chevron_left_large"), arrowColor))
    , searchPlaceholder(platform::localized("Search book"))
    , recentSearchBag(std::make_unique<rx::DisposeBag>())
{
}

PanelViewController::~PanelViewController() = default;

void PanelViewController::loadView()
{
    theView = new toolkit::ArrowColorView;
    theView->resize(int(width), 600);
    headerLeadingButton = makeImageButton(theView);
    headerLabel = new toolkit::TextField(theView);
    headerLabel->setFrame(false);
    headerLabel->setReadOnly(true);
    headerLabel->setFocusPolicy(Qt::NoFocus);
    headerLabel->setFont(toolkit::systemFont(18, toolkit::SystemFontWeight::Medium));
    // A screen reader's focus on the title is no text selection: the title
    // is never drawn or told as selected text.
    connect(headerLabel, &QLineEdit::selectionChanged, headerLabel, [label = headerLabel.data()] {
        // deselect() emits selectionChanged again; the test ends that second round, where nothing
        // is selected any more.
        if (label->hasSelectedText())
            label->deselect();
    });
    trailingButton1 = makeImageButton(theView);
    trailingButton2 = makeImageButton(theView);
    lineBelowHeader = makeBar(theView);
    informationLabel = new toolkit::MouseClickTextField(theView);
    informationLabel->setFrame(false);
    informationLabel->setReadOnly(true);
    refreshButton = makeImageButton(theView);
    searchField = new toolkit::FocusEventSearchField(theView);
    // Both small buttons are children of the field, so their positions are in the field's
    // coordinates and they vanish with it when it is hidden.
    searchHistoryButton = makeImageButton(searchField);
    inFieldCancelSearchButton = makeImageButton(searchField);
    cancelSearchButton = new toolkit::BasicButton(theView);
    cancelSearchButton->setFlat(true);
    lineBelowSearch = makeBar(theView);
    actionLabel = makeRowLabel(theView);
    action1Button = makeImageButton(theView);
    action2Button = makeImageButton(theView);
    lineBelowAction = makeBar(theView);
    tableView = new PanelTableView(theView);
    setView(theView);
}

void PanelViewController::viewDidLoad()
{
    theView->setWantsLayer(true);
    theView->setBackgroundColorRole(toolkit::ColorRole::Ground);
    theView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    setSearchCancelVisible(false, false);
    bindControls(disposeBag);

    // Without an owner the table reports no rows. The factories are registered under the
    // identifiers that makePanelRowView() asks for; an item type whose identifier is missing here
    // would give no view.
    tableView->owner = this;
    tableView->setBackgroundColorRole(toolkit::ColorRole::Ground);
    tableView->setSelectionHighlightStyle(-1);
    tableView->setGridColor(gridColor);
    tableView->registerRowView(DatedInfoCellView::identifier, [] { return new DatedInfoCellView; });
    tableView->registerRowView("StateButtonCellView", [] { return new toolkit::StateButtonCellView; });
    tableView->registerRowView(ChapterHeaderCellView::identifier, [] { return new ChapterHeaderCellView; });
    tableView->registerRowView("TextOnlyCellView", [] { return new toolkit::TextOnlyCellView; });
    tableView->registerRowView(NullScreenCellView::identifier, [] { return new NullScreenCellView; });

    // The search field.
    platform::Accessibility::setHelp(searchField, searchPlaceholder);
    searchField->setSendsSearchStringImmediately(true);
    searchField->setSendsWholeSearchString(false);
    searchField->setMaximumRecents(maximumRecents);
    searchField->setRecentsAutosaveName(recentsAutosaveName);
    searchField->setSearchMenuTemplate({
        { platform::localized("Recent Searches"), toolkit::SearchField::recentsTitleTag },
        { QString(), toolkit::SearchField::recentsTag },
        { platform::localized("No Recent Searches"), toolkit::SearchField::noRecentsTag },
        { QString(), std::nullopt, true },
        { platform::localized("Clear Recent Searches"), toolkit::SearchField::clearRecentsTag },
    });
    searchField->setClearButtonEnabled(false);
    toolkit::setRoleColor(searchField, QPalette::Text, searchTextColor);
    toolkit::setRoleColor(searchField, QPalette::PlaceholderText, placeholderColor);
    toolkit::setRoleColor(searchField, QPalette::Base, toolkit::ColorRole::Ground);
    searchField->setFont(toolkit::systemFont(14));
    searchField->setPlaceholderText(searchPlaceholder);
    // The in-field buttons are 20 wide and sit 4 from each end, so they reach 24 points in;
    // margins of 26 keep the text 2 points clear of them.
    searchField->setTextMargins(fieldButtonSize + 6, 0, fieldButtonSize + 6, 0);
    cancelSearchButton->setText(platform::localized("Cancel"));
    cancelSearchButton->setFont(toolkit::systemFont(14));
    toolkit::setRoleColor(cancelSearchButton, QPalette::ButtonText, searchTextColor);
    toolkit::setRoleColor(cancelSearchButton, QPalette::WindowText, searchTextColor);
    cancelSearchButton->setUseBasicFocusMe(false);

    layoutSearchAndActionRows(searchVisible, false);

    QPointer<PanelViewController> self(this);
    // Passes committed queries on with the empty text turned into nullopt, so that listeners to
    // _searchQueryQueries can tell "no search" from a search text.
    _searchQuery.asObservable()
        .subscribe([self](const QString& query) {
            if (self)
                self->_searchQueryQueries.accept(
                    query.isEmpty() ? std::nullopt : std::optional<QString>(query));
        })
        .disposed(disposeBag);
    // What the user types: the text, then the text-change handling; the
    // field's action follows on every change, on Return and for a recent
    // chosen from its menu.
    connect(searchField, &toolkit::SearchField::textDidChange, this, [this] {
        _searchQueryInput.accept(searchField->text());
        controlTextDidChange();
    });
    connect(searchField, &toolkit::SearchField::searchAction, this, [this] { searchFieldAction(); });

    theView->removeEventFilter(this);
    theView->installEventFilter(this);
    observesFrame_ = true;

    const QString history = platform::localized("Show Search History");
    searchHistoryButton->setToolTip(history);
    platform::Accessibility::setLabel(searchHistoryButton, history);
    searchHistoryButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image("search_history"), systemGray));
    const QString cancel = platform::localized("Cancel Search");
    inFieldCancelSearchButton->setToolTip(cancel);
    platform::Accessibility::setLabel(inFieldCancelSearchButton, cancel);
    inFieldCancelSearchButton->setImage(platform::AssetCatalog::image("search_cancel"));
    inFieldCancelSearchButton->hide();
    layoutPanel();
}

void PanelViewController::bindControls(rx::DisposeBag& bag)
{
    // The subscriptions last as long as the bag. Their handlers hold the controller by QPointer
    // and the action by value; bag and onTap may be captured by reference only because those
    // helpers are used up before this method returns.
    QPointer<PanelViewController> self(this);
    // Each button's taps, while this controller exists.
    const auto onTap = [&bag, self](QAbstractButton* button, auto&& act) {
        toolkit::taps(button)
            .subscribe([self, act](const rx::Unit&) {
                if (self)
                    act(*self);
            })
            .disposed(bag);
    };
    // The same, for taps that go on to the delegate.
    const auto onTapTell = [&onTap](QAbstractButton* button, auto&& tell) {
        // The delegate is locked at the moment of the tap, so one set later by configure() is the
        // one told, and a tap without a delegate does nothing.
        onTap(button, [tell](PanelViewController& vc) {
            if (auto d = vc.delegate.lock())
                tell(vc, *d);
        });
    };
    onTap(cancelSearchButton, [](PanelViewController& vc) { vc.cancelSearch(true); });
    onTap(inFieldCancelSearchButton, [](PanelViewController& vc) { vc.cancelSearch(false); });
    onTapTell(refreshButton, [](PanelViewController& vc, auto& d) { d.refreshSelected(vc.delegateContext); });
    onTapTell(action1Button,
        [](PanelViewController& vc, auto& d) { d.action1Selected(vc.delegateContext, vc.action1Button); });
    onTapTell(action2Button,
        [](PanelViewController& vc, auto& d) { d.action2Selected(vc.delegateContext, vc.action2Button); });
    onTapTell(trailingButton1,
        [](PanelViewController& vc, auto& d) { d.trailingButton1Selected(vc.delegateContext); });
    onTapTell(trailingButton2,
        [](PanelViewController& vc, auto& d) { d.trailingButton2Selected(vc.delegateContext); });
    // Many resizes end in one height refresh. The first true starts the delay, and
    // distinctUntilChanged() drops further trues until refreshRowHeights() sends false; without
    // that false the next resize would be swallowed. The false passes through here too and does
    // nothing.
    wantResize.asObservable()
        .distinctUntilChanged()
        .debounce(rowHeightRefreshDelay, rx::MainScheduler::instance())
        .subscribe([self](bool want) {
            if (self && want)
                self->refreshRowHeights();
        })
        .disposed(bag);
    toolkit::taps(searchHistoryButton)
        .subscribe([self](const rx::Unit&) {
            if (!self)
                return;
            if (QMenu* menu = self->searchMenu())
                menu->popup(self->searchHistoryButton->mapToGlobal(QPoint(13, 19)), menu->actions().value(0));
        })
        .disposed(bag);
}

void PanelViewController::applyBranding()
{
    if (!appConfig)
        return;
    ascendImage = toolkit::tintedImage(
        platform::AssetCatalog::image("chevron_left_large"), appConfig->themeColorA(6));
    selectionColor = appConfig->themeColorB(6);
}

void PanelViewController::hideHeaderControls()
{
    view();
    headerLeadingButton->setImage(QImage());
    headerLeadingButton->hide();
    trailingButton1->hide();
    trailingButton2->hide();
    informationLabel->hide();
    refreshButton->hide();
    actionLabel->hide();
    action1Button->hide();
    action2Button->hide();
}

// Puts the panel into a fresh state for new content: the relays are cleared, the title,
// information and search rows are set and laid out, and the row source is stored before the reload
// that reads it. The action row is dropped here, so setActionRow() has to follow configure(), not
// precede it.
void PanelViewController::configure(const Configuration& c)
{
    view();
    _searchQuery.accept(QString());
    _cancelSelected.accept(false);
    _panelPopped.accept(0);

    headerLeadingButton->setImage(QImage());
    headerLeadingButton->hide();
    headerLeadingButton->setEnabled(false);
    headerLabelLeadingConstraint = 16;

    const auto setTrailing = [](toolkit::BasicButton* button, const std::optional<QImage>& image,
                                 const std::optional<QString>& toolTip) {
        button->setVisible(image.has_value());
        setButtonImage(button, image);
        button->setToolTip(toolTip.value_or(QString()));
        button->setEnabled(image.has_value());
    };
    setTrailing(trailingButton1, c.trailingButton1Image, c.trailingButton1ToolTip);
    setTrailing(trailingButton2, c.trailingButton2Image, c.trailingButton2ToolTip);

    toolkit::setRoleColor(informationLabel, QPalette::Text, placeholderColor);
    informationLabel->hide();
    informationLabel->setFont(toolkit::systemFont(12, toolkit::SystemFontWeight::Light));
    refreshButton->hide();
    informationLabel->mouseClickDelegate = toolkit::WeakRef<toolkit::MouseClickProtocol>(this);

    // Room kept free to the right of the title. The second button starts 16 + 2 * 30 + 10 = 86
    // from the edge and the first 16 + 30 = 46, so 95 and 55 leave 9 points between title and
    // button. Without buttons the plain margin of 16 remains.
    headerLabelTrailingConstraint = c.trailingButton2Image ? 95 : c.trailingButton1Image ? 55 : 16;

    if (c.title) {
        headerLabel->setText(c.title->string);
        if (c.title->attributes.font)
            headerLabel->setFont(*c.title->attributes.font);
        toolkit::setRoleColor(headerLabel, QPalette::Base, toolkit::ColorRole::Ground);
        toolkit::applyForeground(headerLabel, c.title->attributes.foregroundColor,
            c.title->attributes.foregroundRole, { QPalette::Text });
        // A shown title row ends at 14 + 36 + 13 = 63: the label's top offset, its height and its
        // bottom offset. The information label spans 66 to 110, so with it the rows below start at
        // 118.
        topOfTable = 63;
        if (c.information) {
            topOfTable = 118;
            informationLabel->setText(*c.information);
            informationLabel->show();
        }
        platform::Accessibility::setLabel(tableView, c.title->string);
    } else {
        headerLabel->setText(QString());
        topOfTable = 0;
    }
    platform::Accessibility::setRole(headerLabel, platform::AccessibilityRole::None);
    bottomBorderConstraint = c.bottomBorder ? 8 : 0;
    searchFieldTopConstraint = c.title ? 64 + (c.information ? 24 : 0) : 8;

    haveAction = false;
    actionLabel->hide();
    action1Button->hide();
    action2Button->hide();
    action1Button->setImage(QImage());
    action2Button->setImage(QImage());

    showBarUnderSearch = c.showBarUnderSearch;
    searchVisible = c.showSearch;
    layoutSearchAndActionRows(searchVisible, haveAction);

    showBarUnderTitle = c.showBarUnderTitle;
    if (!c.title)
        titleVisible = false;
    layoutTitleRow(titleVisible);

    context = c.context;
    layoutSearchAndActionRows(searchVisible, haveAction);
    setSearchCancelVisible(searchCancelVisible, false);

    tableView->setGridColor(RowColors::white);

    // With a delegate set, delegateMode() hides the items, so a configuration that gives both
    // shows the delegate's rows. A reload already asked for by setSearchCancelVisible() above is
    // merged with the one requested below.
    delegate = c.delegate;
    delegateContext = c.context;
    panelViewItems = c.items;
    recentSearchShowing = false;
    reloadData(true);
}

// Shows or drops the action row. layoutSearchAndActionRows() decides by the image whether a button
// shows, so clearing the image is part of hiding it. searchVisible changes only when a text is
// given; a row without text leaves the search row as it was.
void PanelViewController::setActionRow(const ActionRow& row)
{
    view();
    if (row.text) {
        haveAction = true;
        showText(actionLabel, *row.text);
        actionLabel->setToolTip(row.toolTip.value_or(QString()));
        const auto place = [](toolkit::BasicButton* button, const std::optional<QImage>& image,
                               const std::optional<QString>& toolTip) {
            if (image) {
                button->setImage(*image);
                button->setToolTip(toolTip.value_or(QString()));
                button->show();
            } else {
                button->hide();
                button->setImage(QImage());
            }
        };
        place(action1Button, row.action1Image, row.action1ToolTip);
        place(action2Button, row.action2Image, row.action2ToolTip);
        searchVisible = row.showSearch;
    } else {
        haveAction = false;
        actionLabel->hide();
        action1Button->hide();
        action2Button->hide();
        action1Button->setImage(QImage());
        action2Button->setImage(QImage());
    }
    layoutSearchAndActionRows(searchVisible, haveAction);
}

void PanelViewController::layoutTitleRow(bool visible)
{
    if (visible) {
        headerLabel->show();
        const QString help = platform::localizedFormat("%@ Panel", headerLabel->text());
        platform::Accessibility::setHelp(headerLabel, help);
        // The title reads as its text when it takes a screen reader's focus.
        platform::Accessibility::setLabel(headerLabel, headerLabel->text());
        headerLabel->setToolTip(help);
        lineBelowHeader->setVisible(showBarUnderTitle);
        headerLabelTopConstraint = 14;
        headerLabelBottomConstraint = 13;
        // The title accepts the focus only while VoiceOver is on; otherwise the keyboard passes it
        // by. viewDidAppear() asks again, since the setting may have changed in between.
        headerLabelEditable_ = platform::Accessibility::isVoiceOverEnabled();
        headerLabel->setFocusPolicy(headerLabelEditable_ ? Qt::StrongFocus : Qt::NoFocus);
        platform::Accessibility::setRole(headerLabel, platform::AccessibilityRole::StaticText);
    } else {
        headerLabel->hide();
        lineBelowHeader->hide();
        headerLabelTopConstraint = 0;
        headerLabelBottomConstraint = 0;
        platform::Accessibility::setRole(headerLabel, platform::AccessibilityRole::None);
    }
    layoutPanel();
}

// Works out where the table begins and which search and action controls show. With a title the
// base is 63; a search row adds 45 and an action row 38, so both give 63 + 45 + 38 = 146.
// topOfTable must be up to date before the call, as it is the base of that sum.
void PanelViewController::layoutSearchAndActionRows(bool showSearch, bool withAction)
{
    if (!showSearch && !withAction) {
        tableViewTopConstraint = topOfTable;
        searchField->hide();
        searchHistoryButton->hide();
        cancelSearchButton->hide();
        platform::Accessibility::setRole(searchField, platform::AccessibilityRole::None);
        lineBelowSearch->hide();
        setSearchCancelVisible(false, false);
        actionLabel->hide();
        lineBelowAction->hide();
        action1Button->hide();
        action2Button->hide();
        // A hidden field must not report focus, since onFocus() would bring up Cancel and the
        // recent searches.
        searchField->focusDelegate.reset();
        layoutPanel();
        return;
    }
    double actionHeight = 0;
    if (withAction) {
        actionLabel->show();
        lineBelowAction->show();
        action1Button->setVisible(!action1Button->image().isNull());
        action2Button->setVisible(!action2Button->image().isNull());
        actionHeight = actionRowHeight;
    }
    if (showSearch) {
        actionLabelTopConstraint = 46;
        tableViewTopConstraint = topOfTable + searchRowHeight + actionHeight;
        searchField->show();
        searchHistoryButton->show();
        cancelSearchButton->setVisible(!searchField->text().isEmpty());
        platform::Accessibility::setRole(searchField, platform::AccessibilityRole::TextField);
        lineBelowSearch->setVisible(showBarUnderSearch);
        searchField->focusDelegate = toolkit::WeakRef<toolkit::FocusProtocol>(this);
    } else {
        actionLabelTopConstraint = 37;
        // Comes before the hiding below, because this call may show the field and its history
        // button again.
        setSearchCancelVisible(false, false);
        tableViewTopConstraint = topOfTable + actionHeight;
        searchField->hide();
        searchHistoryButton->hide();
        cancelSearchButton->hide();
        platform::Accessibility::setRole(searchField, platform::AccessibilityRole::None);
        lineBelowSearch->hide();
        searchField->focusDelegate.reset();
    }
    layoutPanel();
}

// Turns the stored offsets and the visibility of the controls into geometry. It changes none of
// the panel's own state, so it can be repeated after each change. Order counts in two places:
// cancelSearchButton reads the y of searchField, and actionLabel the x of action2Button, so those
// two are placed first.
void PanelViewController::layoutPanel()
{
    if (!theView)
        return;
    const int w = theView->width();
    const int h = theView->height();
    const int headerTop = qRound(headerLabelTopConstraint);
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the panel's window is not yet shown, and the title would then get no height.
    const int headerHeight = headerLabel->isHidden() ? 0 : headerLabelHeight;
    headerLeadingButton->setGeometry(
        8, headerTop + 3, qRound(headerLeadingButtonWidthConstraint), headerButtonSize);
    const int labelX = qRound(headerLabelLeadingConstraint);
    headerLabel->setGeometry(
        labelX, headerTop, std::max(0, w - labelX - qRound(headerLabelTrailingConstraint)), headerHeight);
    trailingButton1->setGeometry(
        w - sideMargin - headerButtonSize, headerTop + 3, headerButtonSize, headerButtonSize);
    trailingButton2->setGeometry(
        w - sideMargin - 2 * headerButtonSize - 10, headerTop + 3, headerButtonSize, headerButtonSize);
    const int headerBottom = qRound(topOfTable);
    informationLabel->setGeometry(labelX, 66, std::max(0, w - 2 * labelX - headerButtonSize), 44);
    refreshButton->setGeometry(w - sideMargin - headerButtonSize, 70, headerButtonSize, headerButtonSize);
    lineBelowHeader->setGeometry(0, std::max(0, headerBottom - 1), w, 1);

    const int searchTop = headerBottom;
    const int fieldX = sideMargin;
    // In a panel 300 wide with Cancel shown, the field is 300 - 16 - 74 = 210 wide and ends at
    // 226; Cancel starts at 232 and, being 60 wide, ends 8 before the edge. With a space of 10 the
    // field grows to 274.
    const int fieldWidth = std::max(0, w - fieldX - qRound(searchFieldSpaceConstraint));
    searchField->setGeometry(
        fieldX, searchTop + (searchRowHeight - searchFieldHeight) / 2, fieldWidth, searchFieldHeight);
    searchHistoryButton->setGeometry(
        4, (searchFieldHeight - fieldButtonSize) / 2, fieldButtonSize, fieldButtonSize);
    inFieldCancelSearchButton->setGeometry(fieldWidth - fieldButtonSize - 4,
        (searchFieldHeight - fieldButtonSize) / 2, fieldButtonSize, fieldButtonSize);
    cancelSearchButton->setGeometry(fieldX + fieldWidth + 6, searchField->y(), 60, searchFieldHeight);
    lineBelowSearch->setGeometry(0, searchTop + searchRowHeight - 1, w, 1);

    const int actionTop = searchField->isHidden() ? headerBottom : headerBottom + searchRowHeight;
    action1Button->setGeometry(
        w - sideMargin - headerButtonSize, actionTop + 4, headerButtonSize, headerButtonSize);
    action2Button->setGeometry(
        w - sideMargin - 2 * headerButtonSize - 6, actionTop + 4, headerButtonSize, headerButtonSize);
    // The label stops at the second button's place even when that button is hidden: at a width of
    // 300 the button starts at 218 and the label is 202 wide.
    actionLabel->setGeometry(
        sideMargin, actionTop, std::max(0, action2Button->x() - sideMargin), actionRowHeight);
    lineBelowAction->setGeometry(0, actionTop + actionRowHeight - 1, w, 1);

    const int tableTop = qRound(tableViewTopConstraint);
    tableView->setGeometry(0, tableTop, w, std::max(0, h - tableTop - qRound(bottomBorderConstraint)));
}

bool PanelViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees the event first, but its answer does not stop the work here. A key taken
    // by keyDown() or keyUp() returns true, so theView does not handle it as well; otherwise the
    // base's answer is returned.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    if (watched == theView && observesFrame_ && event->type() == QEvent::Resize) {
        layoutPanel();
        wantResize.accept(true);
    }
    if (watched == theView && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto key = platform::KeyEvent::fromQt(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyPress ? keyDown(key) : keyUp(key))
            return true;
    }
    return handled;
}

void PanelViewController::viewWillAppear()
{
    reloadData(true);
    focusHeaderLabelLater();
}

void PanelViewController::viewDidAppear()
{
    wantResize.accept(true);
    if (searchFocusPending && theView->window())
        toolkit::selectKeyViewFollowing(trailingButton1);
    if (!headerLabel->isHidden()) {
        headerLabelEditable_ = platform::Accessibility::isVoiceOverEnabled();
        headerLabel->setFocusPolicy(headerLabelEditable_ ? Qt::StrongFocus : Qt::NoFocus);
    }
    platform::Accessibility::setRole(headerLabel, platform::AccessibilityRole::StaticText);
}

void PanelViewController::viewWillDisappear()
{
    observesFrame_ = false;
}

void PanelViewController::focusHeaderLabelLater()
{
    QPointer<PanelViewController> self(this);
    // The conditions are tested after the delay, not before it, since the controller or its label
    // may be gone by then, VoiceOver may be off, or the focus may already have landed inside the
    // panel.
    platform::mainAfter(headerFocusDelay, [self] {
        if (!self || !self->headerLabel || !platform::Accessibility::isVoiceOverEnabled())
            return;
        // The keys stay where the opening put them: in the search field
        // after a Find, on the panel's first control after its button.
        const QWidget* focused = QApplication::focusWidget();
        if (self->searchFocusPending || (focused && self->theView->isAncestorOf(focused)))
            return;
        if (self->theView->isVisible())
            self->headerLabel->setFocus(Qt::OtherFocusReason);
    });
}

// Rows

bool PanelViewController::delegateMode() const
{
    // Recent searches win over the delegate: while they show, the rows come from
    // recentSearchPanel, though the delegate stays set and supplies the rows again afterwards.
    return delegate && !recentSearchShowing;
}

const PanelViewModels* PanelViewController::currentRows() const
{
    // Null means that no list applies: either the delegate supplies the rows or no items were
    // given. A non-null result points into a member, so it must not be kept across a call that
    // replaces the items or rebuilds the recent searches.
    if (delegateMode())
        return nullptr;
    if (recentSearchShowing)
        return &recentSearchPanel;
    return panelViewItems ? &*panelViewItems : nullptr;
}

int PanelViewController::rowsInDelegateOrList() const
{
    if (delegateMode()) {
        auto d = delegate.lock();
        return d ? d->numberOfRows(delegateContext) : 0;
    }
    const PanelViewModels* rows = currentRows();
    return rows ? int(rows->size()) : 0;
}

int PanelViewController::numberOfRowsInTableView(PanelTableView*)
{
    return rowsInDelegateOrList();
}

double PanelViewController::tableViewHeightOfRow(PanelTableView* table, int row)
{
    if (delegateMode()) {
        auto d = delegate.lock();
        const QSizeF room(table->viewport()->width(), table->viewport()->height());
        const double height = d ? d->heightOfRow(delegateContext, row, table, room) : 0;
        // A height of 0 becomes 10, the same value the table uses when it has no owner, so that no
        // row collapses to nothing. The list rows below follow the same rule.
        return height == 0 ? 10 : height;
    }
    const PanelViewModels* rows = currentRows();
    if (!rows || row < 0 || row >= int(rows->size()))
        return 10;
    const auto& model = (*rows)[std::size_t(row)];
    // A null screen that is the only row fills the table: a rowHeight of 200 in a viewport 500
    // high gives 500, while a rowHeight of 600 stays 600. Among other rows it keeps its own
    // height.
    if (rows->size() == 1 && model->itemType == PanelViewModelItemType::nullScreen) {
        const double height = std::max(model->rowHeight, double(table->viewport()->height()));
        return height == 0 ? 10 : height;
    }
    return model->rowHeight == 0 ? 10 : model->rowHeight;
}

QWidget* PanelViewController::tableViewViewForRow(PanelTableView* table, int row)
{
    return makePanelRowView(table, row);
}

// Supplies the view of one row. In list mode it takes a spare or new view for the model's item
// type, fills it and wires its buttons; in delegate mode the delegate supplies the view and no
// wiring is done here. Both ways end in the shared part that sets the ring, the border colour and
// selectedItemView. A list row out of range, or a view of another class, gives null.
QWidget* PanelViewController::makePanelRowView(PanelTableView* table, int row)
{
    const bool selected = table->selectedRow() == row;
    if (selected)
        currentlySelectedRow = row;
    const bool focused = selected && table->isFirstResponder;

    toolkit::PanelCellView* view = nullptr;
    if (delegateMode()) {
        if (auto d = delegate.lock())
            view = d->viewForRow(delegateContext, row, table);
    } else {
        const PanelViewModels* rows = currentRows();
        if (!rows || row < 0 || row >= int(rows->size()))
            return nullptr;
        const std::shared_ptr<PanelViewModel> model = (*rows)[std::size_t(row)];
        // The button handlers hold the model weakly, so a row view waiting for reuse does not keep
        // a replaced model alive.
        const std::weak_ptr<PanelViewModel> weakModel = model;
        QAbstractButton* leading = nullptr;
        QAbstractButton* trailing = nullptr;
        switch (model->itemType) {
        case PanelViewModelItemType::datedInfo: {
            auto* cell = qobject_cast<DatedInfoCellView*>(
                table->makeViewWithIdentifier(DatedInfoCellView::identifier));
            if (!cell)
                return nullptr;
            cell->configure({ .leadingText = model->leadingText,
                .leadingImage = model->leadingImage,
                .leadingToolTip = model->leadingToolTip,
                .mainText = model->mainText,
                .mainToolTip = model->mainToolTip,
                .hoverDelay = 0,
                .bottomLineIndent = model->bottomLineIndent,
                .date = model->date,
                .dateToolTip = model->dateToolTip,
                .time = model->time,
                .timeToolTip = model->timeToolTip,
                .trailingImage = model->trailingImage,
                .trailingImageToolTip = model->trailingImageToolTip,
                .showOnHover = model->showOnHover.value_or(false),
                .highlightColor = model->highlightColor,
                .context = model->context,
                .delegate = model->delegate,
                .appConfig = appConfig,
                .hasBottomLine = model->hasBottomLine });
            leading = cell->leadingButton;
            trailing = cell->trailingButton;
            view = cell;
            break;
        }
        case PanelViewModelItemType::stateButton: {
            auto* cell = qobject_cast<toolkit::StateButtonCellView*>(
                table->makeViewWithIdentifier("StateButtonCellView"));
            if (!cell)
                return nullptr;
            cell->setup(model->highlightColor, model->mainText, model->trailingButtonState,
                model->leadingImage, model->leadingToolTip, model->mainTextIndent, model->bottomLineIndent,
                model->trailingImage, model->trailingImageToolTip, model->alternateTrailingImage,
                model->trailingButtonEnabled, model->hasBottomLine);
            leading = cell->leadingButton;
            trailing = cell->trailingButton;
            view = cell;
            break;
        }
        case PanelViewModelItemType::chapterHeader: {
            auto* cell = qobject_cast<ChapterHeaderCellView*>(
                table->makeViewWithIdentifier(ChapterHeaderCellView::identifier));
            if (!cell)
                return nullptr;
            cell->configure({ .mainText = model->mainText,
                .trailingText = model->trailingText,
                .trailingImage = model->trailingImage,
                .trailingImageToolTip = model->trailingImageToolTip,
                .highlightColor = model->highlightColor,
                .mainTextIndent = model->mainTextIndent,
                .bottomLineIndent = model->bottomLineIndent,
                .alwaysIndentTrailingText = model->alwaysIndentTrailingText,
                .hasBottomLine = model->hasBottomLine,
                .appConfig = appConfig });
            trailing = cell->trailingButton;
            view = cell;
            break;
        }
        case PanelViewModelItemType::textOnly: {
            auto* cell
                = qobject_cast<toolkit::TextOnlyCellView*>(table->makeViewWithIdentifier("TextOnlyCellView"));
            if (!cell)
                return nullptr;
            cell->setup(model->mainText, model->highlightColor, model->hasBottomLine,
                toolkit::WeakRef<toolkit::PanelRowActivator>(this), model->rowHeight, model->mainTextIndent,
                model->bottomLineIndent);
            view = cell;
            break;
        }
        case PanelViewModelItemType::nullScreen: {
            auto* cell = qobject_cast<NullScreenCellView*>(
                table->makeViewWithIdentifier(NullScreenCellView::identifier));
            if (!cell)
                return nullptr;
            cell->configure(model->leadingImage, model->leadingToolTip, model->leadingText, model->mainText,
                model->highlightColor, std::nullopt, nullptr);
            view = cell;
            break;
        }
        }
        // The connections live as long as the view's current fill: a view
        // handed out again drops those of its previous row.
        delete view->findChild<QObject*>(QStringLiteral("panelRowConnections"), Qt::FindDirectChildrenOnly);
        // Being the context of both connections, this object takes them along when it is deleted.
        // Without that, a view filled for row 2 and later for row 7 would report both rows on one
        // click.
        auto* connections = new QObject(view);
        connections->setObjectName(QStringLiteral("panelRowConnections"));
        // A button is wired only when the model has an image for it. The row index is fixed at
        // this moment, so rows that move need their views filled again.
        if (model->leadingImage && leading) {
            QPointer<QAbstractButton> button(leading);
            QObject::connect(leading, &QAbstractButton::clicked, connections, [weakModel, row, button] {
                if (auto m = weakModel.lock())
                    m->_leadingButtonSelected.accept({ row, button });
            });
        }
        if (model->trailingImage && trailing) {
            QPointer<QAbstractButton> button(trailing);
            QObject::connect(trailing, &QAbstractButton::clicked, connections, [weakModel, row, button] {
                if (auto m = weakModel.lock())
                    m->_trailingButtonSelected.accept({ row, button });
            });
            // Sent at each fill, because the button that stands for this model can be a different
            // one after a reload.
            model->_trailingButtonBindable.accept({ row, button });
        }
    }
    if (!view)
        return nullptr;
    // Called with false as well, so that a reused view loses the ring of the row it showed before.
    toolkit::animateFocusRing(view->layer(), focused);
    view->setBorderColor(selectionColor);
    if (view->layer())
        view->layer()->setBorderColor(selectionColor);
    if (table->selectedRow() == row)
        table->selectedItemView = view;
    return view;
}

// Moves the ring from the old row to the new one and, for a click, activates the row. A change by
// keyboard stops after the ring; keyUp() does the activating on Return or Space.
void PanelViewController::tableViewSelectionDidChange(PanelTableView* table, bool byClick)
{
    // The table may have shrunk since the row was noted: a noted row 5 in a table of 3 rows is
    // skipped.
    if (currentlySelectedRow && *currentlySelectedRow < table->numberOfRows()) {
        if (auto* previous
            = qobject_cast<toolkit::PanelCellView*>(table->viewAtRow(*currentlySelectedRow, false))) {
            if (previous->layer() && platform::Accessibility::isFullKeyboardAccessEnabled()) {
                previous->layer()->setBorderColor(RowColors::ringOff);
                previous->layer()->setBorderWidth(0);
            }
        }
    }
    currentlySelectedRow.reset();
    table->selectedItemView = nullptr;

    const int row = table->selectedRow();
    if (row < 0)
        return;
    // The source may already have fewer rows than the table while a reload is still queued, so the
    // selected row is checked against the source.
    if (row >= rowsInDelegateOrList())
        return;
    if (auto* view = qobject_cast<toolkit::PanelCellView*>(table->viewAtRow(row, false))) {
        if (table->isFirstResponder)
            toolkit::animateFocusRing(view->layer(), true);
        table->selectedItemView = view;
        table->showFocusOnSelectedRow();
        currentlySelectedRow = row;
    }
    if (!byClick)
        return;
    if (delegateMode()) {
        if (auto d = delegate.lock())
            d->itemSelected(delegateContext, row);
    } else if (const PanelViewModels* rows = currentRows(); rows && row < int(rows->size())) {
        (*rows)[std::size_t(row)]->_itemSelected.accept(row);
    }
    // Clearing the selection lets a second click on the same row count as a change again. If this
    // leads back into the method, that call ends at the test for a negative row.
    table->deselectRow(row);
}

void PanelViewController::activateSelectedRow()
{
    const int row = tableView->selectedRow();
    if (delegateMode()) {
        if (auto d = delegate.lock())
            d->itemSelected(delegateContext, row);
        tableView->deselectRow(row);
        return;
    }
    const PanelViewModels* rows = currentRows();
    if (!rows || row < 0 || row >= int(rows->size()))
        return;
    // The copied shared pointer keeps the model alive even if a listener replaces the rows during
    // accept().
    const auto model = (*rows)[std::size_t(row)];
    model->_itemSelected.accept(row);
    tableView->deselectRow(row);
}

std::optional<int> PanelViewController::selectedRow(bool selectFirst)
{
    const int row = tableView->selectedRow();
    if (row >= 0)
        return row;
    if (!selectFirst)
        return std::nullopt;
    // Reached only when nothing is selected. The selection is read back instead of assumed, since
    // an empty table has no row 0 to take.
    tableView->selectRow(0);
    const int first = tableView->selectedRow();
    return first >= 0 ? std::optional<int>(first) : std::nullopt;
}

// Moves one row down and returns false at the last row, which lets Tab leave the table. With
// nothing selected, row 0 is selected first and the step goes on to row 1, which fits the ring
// that becomeFirstResponder() may already have put on row 0. In a table of one row, row 0 is
// selected and the result is false.
bool PanelViewController::selectNextRow()
{
    const auto row = selectedRow(true);
    if (!row || *row >= tableView->numberOfRows() - 1)
        return false;
    tableView->selectRow(*row + 1);
    tableView->scrollRowToVisible(*row + 1);
    return true;
}

bool PanelViewController::selectPreviousRow()
{
    // With nothing selected this selects row 0, and the result is then false, as there is no row
    // above it.
    const auto row = selectedRow(true);
    if (!row || *row <= 0)
        return false;
    tableView->selectRow(*row - 1);
    tableView->scrollRowToVisible(*row - 1);
    return true;
}

// Gathers requests into one queued reload. A wish to scroll to the top is kept until it runs:
// reloadData(true) followed by reloadData(false) gives one reload that scrolls up. The noted row
// and its view are dropped at once, since they may not match the new data.
void PanelViewController::reloadData(bool scrollToTop)
{
    currentlySelectedRow.reset();
    if (tableView)
        tableView->selectedItemView = nullptr;
    reloadScrollsToTop_ = reloadScrollsToTop_ || scrollToTop;
    if (reloadQueued_)
        return;
    reloadQueued_ = true;
    QPointer<PanelViewController> self(this);
    platform::mainAsync([self] {
        if (!self)
            return;
        // Both flags are reset before the table reloads, so a request made during the reload
        // queues another run instead of being lost.
        self->reloadQueued_ = false;
        const bool toTop = std::exchange(self->reloadScrollsToTop_, false);
        if (!self->tableView)
            return;
        self->tableView->reloadData();
        if (toTop)
            self->tableView->scrollToPoint(QPointF(0, 0));
    });
}

void PanelViewController::noteHeightChanged(int row)
{
    if (row >= tableView->numberOfRows())
        return;
    QPointer<PanelViewController> self(this);
    platform::mainAsync([self, row] {
        if (self && self->tableView)
            self->tableView->noteHeightOfRowChanged(row);
    });
}

void PanelViewController::refreshRowHeights()
{
    wantResize.accept(false);
    int count = 0;
    if (delegateMode()) {
        count = rowsInDelegateOrList();
    } else {
        const PanelViewModels* rows = currentRows();
        if (!rows)
            return;
        // List and table can differ in length while a reload is queued; the smaller count keeps
        // each index valid in both.
        count = std::min(int(rows->size()), tableView->numberOfRows());
    }
    for (int row = 0; row < count; ++row)
        tableView->noteHeightOfRowChanged(row);
}

void PanelViewController::setPanelViewItems(const std::optional<PanelViewModels>& items)
{
    panelViewItems = items;
    // The delegate has to go, because delegateMode() would otherwise hide the new items. With
    // nullopt it stays set and goes on supplying the rows.
    if (items) {
        delegate.reset();
        delegateContext.reset();
    }
    recentSearchShowing = false;
    reloadData(false);
}

// Keys

bool PanelViewController::keyDown(const platform::KeyEvent& event)
{
    const auto code = event.keyCode;
    const bool taken = code == VK_Return || code == VK_Tab || code == VK_Space || code == VK_Escape
        || code == VK_LeftArrow || code == VK_RightArrow;
    // Shift is accepted together with Tab alone, so Shift-Return, for instance, is not taken. A
    // taken key is only noted here; its work is done in keyUp().
    if (!taken || (event.hasShift() && code != VK_Tab))
        return false;
    haveKeyDown = true;
    // The key-up of Shift-Tab comes without Shift when Shift was let go
    // first: the direction is the key-down's.
    tabDownWithShift = code == VK_Tab && event.hasShift();
    return true;
}

bool PanelViewController::keyUp(const platform::KeyEvent& event)
{
    // Only the key-up of a key this panel took answers the key-down: Shift
    // let go before Tab comes first and leaves the Tab's key-up owed.
    const auto code = event.keyCode;
    const bool taken = code == VK_Return || code == VK_Tab || code == VK_Space || code == VK_Escape
        || code == VK_LeftArrow || code == VK_RightArrow;
    // A key-up without a noted key-down is ignored: a Return pressed in another control that then
    // moved the focus here does not activate a row.
    if (!haveKeyDown || !taken)
        return false;
    haveKeyDown = false;
    switch (event.keyCode) {
    case VK_Return:
    case VK_Space: {
        if (!tableView->selectedItemView)
            return true;
        // The row's view may act on the key itself; the model is told only if it does not. In
        // delegate mode the view is the only one asked, and itemSelected() is not called from
        // here.
        if (tableView->selectedItemView->handleKeyAction(tableView->window()))
            return true;
        if (delegateMode())
            return true;
        const int row = tableView->selectedRow();
        // The ringed row need not be selected, as becomeFirstResponder() can ring the first view
        // without selecting its row; selectedRow() may then be negative.
        if (const PanelViewModels* rows = currentRows(); rows && row >= 0 && row < int(rows->size()))
            (*rows)[std::size_t(row)]->_itemSelected.accept(row);
        return true;
    }
    case VK_Tab:
        // Tab walks the rows and leaves the table at either end: with 3 rows, Tab on row 2 goes to
        // the next key view and Shift-Tab on row 0 to the one before. The arrow keys take the same
        // steps but stay in the table at its ends.
        if (tabDownWithShift) {
            if (!selectPreviousRow())
                selectKeyView(false);
        } else if (!selectNextRow()) {
            selectKeyView(true);
        }
        return true;
    case VK_Escape:
        if (auto d = delegate.lock())
            d->escapeSelected(context);
        return true;
    case VK_LeftArrow:
        selectPreviousRow();
        return true;
    case VK_RightArrow:
        selectNextRow();
        return true;
    default:
        return false;
    }
}

void PanelViewController::selectKeyView(bool following)
{
    if (following)
        toolkit::selectKeyViewFollowing(tableView);
    else
        toolkit::selectKeyViewPreceding(tableView);
}

bool PanelViewController::tableViewKeyDown(const platform::KeyEvent& event)
{
    return keyDown(event);
}

bool PanelViewController::tableViewKeyUp(const platform::KeyEvent& event)
{
    return keyUp(event);
}

// Search

void PanelViewController::setSearchText(const QString& text)
{
    // Sets a text from code or from a chosen recent search and commits it at once:
    // _searchQueryInput gets it like typed text, then _searchQuery as a finished query, which the
    // subscription in viewDidLoad() passes on to _searchQueryQueries.
    view();
    _searchQueryInput.accept(text);
    searchField->setText(text);
    if (!searchField->isHidden())
        inFieldCancelSearchButton->setVisible(!text.isEmpty());
    _searchQuery.accept(text);
}

void PanelViewController::controlTextDidChange()
{
    _searchQueryInput.accept(searchField->text());
    setSearchCancelVisible(true, true);
}

void PanelViewController::searchFieldAction()
{
    if (!searchField->isHidden())
        inFieldCancelSearchButton->setVisible(!searchField->text().isEmpty());
    // Only an ended editing (Return, a recent from the menu) commits.
    if (!searchField->isBeingEdited())
        _searchQuery.accept(searchField->text());
}

void PanelViewController::onFocus(QWidget*, const toolkit::Context&)
{
    // Focus alone brings up Cancel and the recent searches, before a letter is typed.
    _searchQueryInput.accept(searchField->text());
    setSearchCancelVisible(true, true);
}

// Ends the search and puts the field back to its wide, empty form. With clearQueries, nullopt goes
// straight to _searchQueryQueries without passing through _searchQuery; the button inside the
// field leaves this step out.
void PanelViewController::cancelSearch(bool clearQueries)
{
    setSearchCancelVisible(false, false);
    _cancelSelected.accept(true);
    _searchQueryInput.accept(QString());
    searchField->setText(QString());
    inFieldCancelSearchButton->hide();
    if (clearQueries)
        _searchQueryQueries.accept(std::nullopt);
}

// Switches the field between its narrow form with Cancel and its wide one without. Hiding Cancel
// also empties the field and, if recent searches are showing, brings the normal rows back.
// showRecents counts only when recentSearchItems has entries; the rows then come from
// recentSearchPanel, so showRecentSearches() must have filled it.
void PanelViewController::setSearchCancelVisible(bool visible, bool showRecents)
{
    if (visible) {
        // The 74 points hold a gap of 6, the 60 of the Cancel button and 8 to the panel's edge.
        searchFieldSpaceConstraint = 74;
        cancelSearchButton->show();
    } else {
        searchFieldSpaceConstraint = 10;
        cancelSearchButton->hide();
        searchField->setText(QString());
        inFieldCancelSearchButton->hide();
        if (!searchField->isHidden()) {
            searchField->hide();
            searchField->show();
        }
        searchHistoryButton->setVisible(!searchField->isHidden());
        if (recentSearchShowing) {
            recentSearchShowing = false;
            reloadData(true);
        }
    }
    if (showRecents && !recentSearchShowing && !recentSearchItems.isEmpty()) {
        recentSearchShowing = true;
        reloadData(true);
    }
    layoutPanel();
}

void PanelViewController::showRecentSearches()
{
    // Replacing the bag ends the subscriptions of the old rows before those rows are dropped.
    // Without recent searches the list stays empty. This method only builds the rows;
    // setSearchCancelVisible() decides when they show.
    recentSearchBag = std::make_unique<rx::DisposeBag>();
    recentSearchPanel.clear();
    if (recentSearchItems.isEmpty())
        return;
    PanelViewModel::TextOnly heading;
    heading.mainText = { platform::localized("Recent Searches"), {} };
    heading.mainText.attributes.font = toolkit::systemFont(13);
    heading.mainText.attributes.foregroundRole = recentHeadingColor;
    heading.mainTextIndent = 8;
    // The heading gets no subscription, so choosing it sets no search text.
    recentSearchPanel.push_back(PanelViewModel::make()->textOnly(heading));
    QPointer<PanelViewController> self(this);
    for (const QString& item : recentSearchItems) {
        PanelViewModel::TextOnly values;
        values.mainText = { item, {} };
        values.mainText.attributes.font = toolkit::systemFont(15);
        values.mainText.attributes.foregroundRole = recentItemColor;
        values.mainTextIndent = 8;
        values.bottomLineIndent = 0;
        auto row = PanelViewModel::make()->textOnly(values);
        // The handler keeps its own copy of the text, because the loop variable refers into
        // recentSearchItems, which may change before the row is chosen. An index of -1 is ignored.
        row->_itemSelected.asObservable()
            .subscribe([self, item](int index) {
                if (self && index != -1)
                    self->setSearchText(item);
            })
            .disposed(*recentSearchBag);
        recentSearchPanel.push_back(row);
    }
}

QMenu* PanelViewController::searchMenu()
{
    view();
    return searchField->searchMenu();
}

// Information label

void PanelViewController::onSingleClick(QWidget*, const toolkit::Context&) { }

// A double click on the information label asks for a refresh as the refresh button does, but hands
// the delegate the click's own context instead of delegateContext.
void PanelViewController::onDoubleClick(QWidget*, const toolkit::Context& clickContext)
{
    if (auto d = delegate.lock())
        d->refreshSelected(clickContext);
}

void PanelViewController::onRightClick(QWidget*, const toolkit::Context&) { }

} // namespace panels
