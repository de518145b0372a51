/*
 * Runs the popover for a text selection or an existing highlight: colour swatches, a note field,
 * and actions such as copy, define and making a flashcard. The controller is reused: configure()
 * stores what is shown and rebuilds the swatches, and showHighlightMenu() puts it on screen. The
 * selected text may arrive later through TextRequest, and updateButtonLayout() then shows the
 * buttons that suit it. A note is saved when its field loses the focus or the popup closes, so the
 * flags for suppressed saving and for a highlight already made have to hold across both paths.
 * Actions the popover cannot finish alone go to the page or the delegate.
 */
#include "reader/highlighters/HighlightViewController.h"

#include "shell/config/AppConfiguration.h"

#include "engine/books/KRBook.h"
#include "engine/pageview/KRBookReaderProtocol.h"
#include "engine/speech/KRBookSpeechController.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/dictionary/DictionaryLookup.h"
#include "platform/popover/Popover.h"
#include "popups/ButtonRows.h"
#include "popups/EscapableWindow.h"
#include "popups/LayoutHelpers.h"
#include "popups/Popups.h"
#include "popups/Storyboards.h"
#include "reader/highlighters/WebSearch.h"
#include "reader/highlighters/model/HighlighterSwatch.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace highlighters {

namespace {

// The width a definition takes beside the popover, with its arrow.
constexpr int definitionRoom = 400;

constexpr int popoverWidth = 230;
// The scroll area is 6 wider than this, which makes 206: exactly the popover's 230 less the
// layout's side margins of 12 each. Changing one of these numbers means changing the others.
constexpr int areaWidth = 200;
constexpr int buttonRowHeight = 38;
constexpr const char* highlighterNameProperty = "highlighterName";

QString ui(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

// Only %1 is filled in here. The names in braces, such as {Ground}, pass through arg() untouched
// and are resolved by themedStyleSheet in themeButton. The default hover colour goes in as
// #eaf7fc.
QString actionButtonStyle(const QColor& hover)
{
    return QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border: none; "
                          "background: {Ground}; color: {StrongText}; font-size: 14px; }"
                          "QPushButton:hover { background: %1; }"
                          "QPushButton:disabled { color: #A0A0A0; }")
        .arg(hover.name());
}

// A button's style sheet in the theme it is drawn in, its hover ground the
// screen's own colour by day and the theme's at night.
void themeButton(QPushButton* button, const QColor& hover, std::function<QString(const QColor&)> sheet)
{
    // The sheet is built again from the colour the callback receives, so the hover ground follows
    // the theme. The function is moved into the callback because it runs again after themeButton
    // has returned.
    toolkit::onThemeColor(
        button, toolkit::ColorRole::HoverGround, hover,
        [button, sheet = std::move(sheet)](const QColor& color) {
            button->setStyleSheet(
                toolkit::themedStyleSheet(sheet(color), toolkit::ThemeScope::themeOf(button)));
        },
        QStringLiteral("buttonStyle"));
}

QPushButton* actionButton(QWidget* parent, const char* title, const char* name)
{
    auto* b = new QPushButton(ui(title), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setAccessibleName(ui(title));
    b->setCursor(Qt::PointingHandCursor);
    themeButton(b, QColor(0xEA, 0xF7, 0xFC), actionButtonStyle);
    return b;
}

} // namespace

// Hands the page view's selected text back to a popover that may be gone,
// and only to the showing that asked.
class HighlightViewController::TextRequest : public KRTaskDelegateForString {
public:
    TextRequest(HighlightViewController* owner, int generation)
        : owner_(owner)
        , generation_(generation)
    {
    }
    // The reply can come after the popover is destroyed, when the QPointer reads as null and the
    // text is dropped. The generation goes along so that onSelectionText can tell an old showing's
    // reply from the current one.
    void onComplete(const QString& text, const KRTaskResult& error) override
    {
        if (owner_)
            owner_->onSelectionText(text, error.noError(), generation_);
    }

private:
    QPointer<HighlightViewController> owner_;
    int generation_;
};

HighlightViewController::HighlightViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("HighlightViewController"));
}

// The popup's delegate is this object, and the popup member is destroyed after this body has run.
// Cutting the link first keeps that late close from calling popupWillClose on a controller that is
// already being torn down.
HighlightViewController::~HighlightViewController()
{
    highlightPopupShowing_ = false;
    if (highlightPopup_)
        highlightPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>();
}

// Builds the fixed part of the popover. Swatches are added later by buildHighlighterButtons, and
// the four buttons in buttonArea_ have no layout of their own: updateButtonLayout gives them their
// geometry. setView comes last, when the widget pointers the other methods use are all set.
void HighlightViewController::loadView()
{
    theView_ = new QWidget;
    theView_->setObjectName(QStringLiteral("highlightPopover"));
    theView_->setAutoFillBackground(true);
    toolkit::setGroundRole(theView_, toolkit::ColorRole::Ground);
    theView_->setFixedWidth(popoverWidth);

    auto* layout = new QVBoxLayout(theView_);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(6);

    highlightersScrollView_ = new QScrollArea(theView_);
    highlightersScrollView_->setObjectName(QStringLiteral("highlightersScrollView"));
    highlightersScrollView_->setAccessibleName(ui("Highlighters"));
    highlightersScrollView_->setFrameShape(QFrame::NoFrame);
    highlightersScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    highlightersScrollView_->setFixedWidth(areaWidth + 6);
    highlightersView_ = new QWidget;
    highlightersView_->setObjectName(QStringLiteral("highlightersView"));
    highlightersView_->setAutoFillBackground(true);
    toolkit::setGroundRole(highlightersView_, toolkit::ColorRole::Ground);
    highlightersView_->setFixedWidth(areaWidth);
    highlightersScrollView_->setWidget(highlightersView_);
    layout->addWidget(highlightersScrollView_);

    colorLabel_ = new QLabel(theView_);
    colorLabel_->setObjectName(QStringLiteral("colorLabel"));
    QFont labelFont = colorLabel_->font();
    labelFont.setPointSize(13);
    labelFont.setWeight(QFont::Medium);
    colorLabel_->setFont(labelFont);
    toolkit::setThemedStyleSheet(colorLabel_, QStringLiteral("color: {PanelText};"));
    layout->addWidget(colorLabel_);

    noteTextView_ = new QPlainTextEdit(theView_);
    noteTextView_->setObjectName(QStringLiteral("noteTextView"));
    noteTextView_->setPlaceholderText(ui("Add Note"));
    noteTextView_->setAccessibleName(ui("Add Note"));
    noteTextView_->setToolTip(ui("Enter a note to add to the highlight"));
    noteTextView_->setAccessibleDescription(ui("Enter a note to add to the highlight"));
    noteTextView_->setFixedHeight(64);
    toolkit::setThemedStyleSheet(noteTextView_,
        QStringLiteral("QPlainTextEdit { color: {StrongText}; background: {Ground}; font-size: 14px; }"));
    toolkit::setRoleColor(noteTextView_, QPalette::PlaceholderText, toolkit::ColorRole::SecondaryText);
    noteTextView_->installEventFilter(this);
    layout->addWidget(noteTextView_);

    buttonArea_ = new QWidget(theView_);
    buttonArea_->setObjectName(QStringLiteral("buttonArea"));
    // The area takes no room until updateButtonLayout knows whether there is text to act on.
    buttonArea_->setFixedHeight(0);
    copyButton_ = actionButton(buttonArea_, "Copy", "copyButton");
    createFlashcardButton_ = actionButton(buttonArea_, "Create Flashcard", "createFlashcardButton");
    lookupButton_ = actionButton(buttonArea_, "Define", "lookupButton");
    wikipediaButton_ = actionButton(buttonArea_, "Search with Wikipedia", "wikipediaButton");
    layout->addWidget(buttonArea_);
    readAloudFromHere_ = actionButton(theView_, "Read aloud from here", "readAloudFromHere");
    readAloudFromHere_->setFixedHeight(34);
    layout->addWidget(readAloudFromHere_);

    connect(copyButton_, &QPushButton::clicked, this, [this] { copy(); });
    connect(lookupButton_, &QPushButton::clicked, this, [this] { define(); });
    connect(wikipediaButton_, &QPushButton::clicked, this, [this] { searchWeb(); });
    connect(readAloudFromHere_, &QPushButton::clicked, this, [this] { readAloud(); });
    connect(createFlashcardButton_, &QPushButton::clicked, this, [this] { createFlashcardTapped(); });
    // Without tracking, Qt sends mouse moves only while a button is held. The event filter needs
    // the hovering pointer's last position to tell in which direction it leaves.
    createFlashcardButton_->setMouseTracking(true);
    createFlashcardButton_->installEventFilter(this);
    setView(theView_);
}

// Prepares the popover for one showing and may be called again for the next. The highlight and the
// active highlighter must be stored before buildHighlighterButtons, which orders the swatches by
// them, and updateContent comes last because it reads nearly everything set here. With neither
// highlight nor range, the popover works on the page's own selection.
void HighlightViewController::configure(KRBookReaderProtocol* bookVC, HighlightPopoverDelegate* delegate,
    std::optional<HighlightItem> highlight, std::shared_ptr<KRPopupMenuLocation> location,
    std::optional<KRBookTextRange> range, std::shared_ptr<KRHighlighter> activeHighlighter,
    std::vector<std::shared_ptr<KRHighlighter>> highlighters, bool flashcardsEnabled, QStringList decks,
    std::shared_ptr<shell::AppConfiguration> appConfig)
{
    // Called for its effect: it makes sure loadView has run, since the steps below use the widgets
    // without checking them.
    view();
    bookVC_ = bookVC;
    delegate_ = delegate;
    highlight_ = std::move(highlight);
    location_ = std::move(location);
    range_ = std::move(range);
    activeHighlighter_ = std::move(activeHighlighter);
    // Both flags belong to one showing. Left set from the last one, the first would stop a new
    // note from being saved and the second would stop a new highlight from being made.
    noteSaveSuppressed_ = false;
    noteHighlightMade_ = false;
    buildHighlighterButtons(highlighters);
    if (appConfig) {
        buttonHighlightColor_ = appConfig->themeColorA(1);
        applyButtonColors();
    }
    // Side-loaded books get no flashcards, whatever the caller asked for.
    flashcardsEnabled_
        = flashcardsEnabled && !(bookVC_ && bookVC_->book() && bookVC_->book()->isSideLoaded());
    decks_ = std::move(decks);
    // With decks the chooser is a list to pick from; without any it is a single card that says how
    // to make one.
    useMenu_ = !decks_.isEmpty();
    selectedFlashcardDeck_.reset();
    updateContent();
}

// The flashcard button is left out of the loop because its resting ground depends on its mark, so
// markFlashcardButton styles it, here as unmarked.
void HighlightViewController::applyButtonColors()
{
    for (QPushButton* button : { copyButton_, lookupButton_, wikipediaButton_, readAloudFromHere_ })
        if (button)
            themeButton(button, buttonHighlightColor_, actionButtonStyle);
    markFlashcardButton(false);
}

std::shared_ptr<KRHighlighter> HighlightViewController::highlightsHighlighter() const
{
    return highlight_ ? highlight_->collection.getHighlighter(highlight_->token) : nullptr;
}

// Highlighters are compared by GUID, not by pointer, so two objects that stand for the same
// highlighter match. A selection has no highlighter of its own, and then nothing is current.
bool HighlightViewController::isCurrent(const std::shared_ptr<KRHighlighter>& h) const
{
    const auto own = highlightsHighlighter();
    return own && h && own->getGUID() == h->getGUID();
}

// Orders the swatches as the highlight's own highlighter, then the active one, then the rest as
// handed over, each GUID once. With A, B, C, D in the list, C the highlight's own and B active,
// the order is C, B, A, D. The grid is then measured, sized and filled, with the gear as its last
// cell.
void HighlightViewController::buildHighlighterButtons(const std::vector<std::shared_ptr<KRHighlighter>>& list)
{
    // deleteLater waits for the event loop, so a button that is still handling the event that led
    // here is not destroyed under its own handler.
    for (auto* b : highlightButtons_)
        b->deleteLater();
    highlightButtons_.clear();
    highlighters_.clear();
    selectedHighlightNumber_.reset();
    defaultHighlightNumber_.reset();

    // Finds a highlighter's position in the list as handed over, or nothing for null or a
    // highlighter that is not in it. Null entries in the list are skipped.
    const auto indexOf = [&](const std::shared_ptr<KRHighlighter>& h) -> std::optional<int> {
        if (!h)
            return std::nullopt;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->getGUID() == h->getGUID())
                return int(i);
        return std::nullopt;
    };
    const auto own = highlightsHighlighter();
    if (const auto i = indexOf(own)) {
        // For now this is a position in list; the loop that makes the buttons replaces it with the
        // position in highlighters_. In the example with C it is first 2 and then 0.
        selectedHighlightNumber_ = *i;
        highlighters_.push_back(list[std::size_t(*i)]);
    }
    if (const auto i = indexOf(activeHighlighter_)) {
        // This one stays a position in list, where B is 1, although B also happens to be second in
        // highlighters_. It must not be used as an index into highlighters_; the other methods
        // only test whether it is set.
        defaultHighlightNumber_ = *i;
        if (!(own && own->getGUID() == activeHighlighter_->getGUID()))
            highlighters_.push_back(list[std::size_t(*i)]);
    }
    for (const auto& h : list) {
        if (!h)
            continue;
        const bool present = std::any_of(highlighters_.begin(), highlighters_.end(),
            [&](const auto& p) { return p->getGUID() == h->getGUID(); });
        if (!present)
            highlighters_.push_back(h);
    }

    const int W = highlightersView_->width() > 0 ? highlightersView_->width() : areaWidth;
    const int D = highlightDiameter;
    const int O = highlightOffset;
    // Dry run of the grid to count its rows, because the content height has to be known before a
    // button can be placed. A cell that would end past W starts a new row.
    int rows = 1;
    int x = 0;
    for (std::size_t i = 0; i < highlighters_.size(); ++i) {
        if (x + D > W) {
            ++rows;
            x = 0;
        }
        x += D + O;
    }
    // The gear needs a cell after the last swatch, and this may open a row that holds nothing
    // else.
    if (x + D > W)
        ++rows;

    // The visible height stops growing at three rows (37, 83, then 122). From the fourth row on
    // the content scrolls, and the bar is kept in view to show that there is more.
    highlightersScrollView_->setVerticalScrollBarPolicy(
        rows >= 4 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    highlightersViewHeight_ = rows == 1 ? 37 : rows == 2 ? 83 : 122;
    highlightersScrollView_->setFixedHeight(highlightersViewHeight_);
    const int contentHeight = rows * D + (rows - 1) * O;
    highlightersView_->setFixedHeight(contentHeight);

    // Positions are counted upwards from the bottom of the content, as the
    // grid is described; a widget's y is its distance from the top.
    const auto place
        = [&](QPushButton* b, int px, int py) { b->setGeometry(px, contentHeight - py - D, D, D); };
    // The first row has the largest y, as y counts from the bottom. With two rows the content is
    // 2D + O high and y starts at D + O, which place turns into a top of 2D + O - (D + O) - D = 0.
    int y = (D + O) * (rows - 1);
    x = 3;
    for (std::size_t i = 0; i < highlighters_.size(); ++i) {
        const auto& h = highlighters_[i];
        if (x + D > W) {
            y -= D + O;
            x = 3;
        }
        if (isCurrent(h))
            selectedHighlightNumber_ = int(i);
        auto* b = new QPushButton(highlightersView_);
        b->setObjectName(QStringLiteral("highlighter%1").arg(i));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        b->setIconSize(QSize(D, D));
        b->setAccessibleName(h->getLabel());
        b->setProperty(highlighterNameProperty, h->getLabel());
        b->setEnabled(!readOnly_);
        b->installEventFilter(this);
        // The button is passed rather than its index, and highlightSelected looks it up at the
        // time of the click. A click from a button that is no longer in highlightButtons_ is
        // therefore ignored.
        connect(b, &QPushButton::clicked, this, [this, b] { highlightSelected(b); });
        place(b, x, y);
        b->show();
        highlightButtons_.push_back(b);
        x += D + O;
    }
    if (x + D > W) {
        y -= D + O;
        x = 0;
    }
    auto* gear = new QPushButton(highlightersView_);
    gear->setObjectName(QStringLiteral("gearButton"));
    gear->setFlat(true);
    gear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    gear->setIcon(QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("settings"))));
    gear->setIconSize(QSize(D - 8, D - 8));
    gear->setToolTip(ui("Manage Highlighters"));
    gear->setAccessibleName(ui("Manage Highlighters"));
    gear->setAccessibleDescription(ui("Manage Highlighters"));
    gear->setProperty(highlighterNameProperty, ui("Manage Highlighters"));
    gear->installEventFilter(this);
    connect(gear, &QPushButton::clicked, this, [this] {
        // Management opens in the reading mode of the page the popover
        // belongs to, which the popover's own view is drawn in.
        const toolkit::ThemeScope* scope = toolkit::ThemeScope::of(view());
        // Read before the popup closes, while the view still has its scope, and held weakly
        // because closing may have effects on the page.
        const QPointer<QWidget> page = scope ? scope->root() : nullptr;
        closePopup();
        if (delegate_) {
            const ManageHighlightersHandle::ModePlace place(page);
            delegate_->showManageHighlighters();
        }
    });
    place(gear, x, y);
    gear->show();
    // The gear has to be the last entry: button i belongs to highlighters_[i], and
    // setHighlightButtonState, highlightSelected and the focus test in eventFilter all tell the
    // gear by its place at the end.
    highlightButtons_.push_back(gear);

    highlightersScrollView_->verticalScrollBar()->setValue(0);
    setHighlightButtonState();
}

// Redraws swatches, tips and enabled states from the current highlight. It runs at the end of
// buildHighlighterButtons and again from updateContent; the second run counts for the enabled
// states, since readOnly_ is set for the new showing only there.
void HighlightViewController::setHighlightButtonState()
{
    std::optional<KRBookLocation> start;
    if (highlight_)
        start = highlight_->collection.getBookLocation(highlight_->token);
    else if (range_)
        start = range_->start();
    // Reading aloud needs a place to start: the highlight's location or the start of the range.
    // When neither gives one the button is disabled.
    readAloudFromHere_->setEnabled(start.has_value());
    if (highlighters_.empty()) {
        restLabel();
        return;
    }
    selectedHighlightNumber_.reset();
    for (std::size_t i = 0; i < highlighters_.size(); ++i)
        if (isCurrent(highlighters_[i]))
            selectedHighlightNumber_ = int(i);
    colorLabel_->clear();
    for (std::size_t i = 0; i < highlighters_.size() && i < highlightButtons_.size(); ++i) {
        const auto& h = highlighters_[i];
        auto* b = highlightButtons_[i];
        const bool current = isCurrent(h);
        if (current)
            colorLabel_->setText(h->getLabel());
        const QColor light = toolkit::colorFromHexString(h->getHexColor());
        const QColor dark = toolkit::colorFromHexString(h->getDarkHexColor());
        QImage image;
        // The ring marks the active highlighter, counted in the order the
        // reader handed over.
        const bool isDefault
            = defaultHighlightNumber_ && activeHighlighter_ && activeHighlighter_->getGUID() == h->getGUID();
        // The ring appears only when no swatch is the highlight's own. With a highlight in C and B
        // active, C is drawn as current and B like the others; for a plain selection B gets the
        // ring.
        if (!selectedHighlightNumber_ && isDefault) {
            image = highlighterSwatch(dark, dark, light, false, h->isShared());
        } else if (current) {
            QColor shade(Qt::black);
            shade.setAlphaF(0.4f);
            image = highlighterSwatch(dark, dark, shade, true, h->isShared());
        } else {
            image = highlighterSwatch(std::nullopt, dark, light, false, h->isShared());
        }
        b->setIcon(QPixmap::fromImage(image));
        // The tips say what highlightSelected does with a click: the current swatch deletes the
        // highlight, another one changes its colour, and for a selection a swatch creates one.
        const QString tip = current ? ui("Delete highlight")
            : highlight_ ? platform::localized(QStringLiteral("Change to %1 highlight")).arg(h->getLabel())
                         : platform::localized(QStringLiteral("Create %1 highlight")).arg(h->getLabel());
        b->setToolTip(tip);
        b->setAccessibleDescription(tip);
        b->setEnabled(!readOnly_);
    }
    // The loop above covers the swatches but not the gear, which stays usable for a read-only
    // highlight too.
    highlightButtons_.back()->setEnabled(true);
    if (colorLabel_->text().isEmpty())
        restLabel();
}

// The text shown when no swatch is hovered: the highlight's own label, else the active
// highlighter's if it was in the list, else nothing. eventFilter returns to it when the pointer
// leaves a swatch.
void HighlightViewController::restLabel()
{
    if (selectedHighlightNumber_ && *selectedHighlightNumber_ < int(highlighters_.size()))
        colorLabel_->setText(highlighters_[std::size_t(*selectedHighlightNumber_)]->getLabel());
    else if (defaultHighlightNumber_ && activeHighlighter_)
        colorLabel_->setText(activeHighlighter_->getLabel());
    else
        colorLabel_->clear();
}

// Fills the popover for a highlight or for a selection. readOnly_ has to be set before
// setHighlightButtonState, which enables the swatches by it. The text comes last: a highlight's is
// read at once, a selection's is asked of the page and arrives in onSelectionText.
void HighlightViewController::updateContent()
{
    if (highlight_) {
        copyButton_->setToolTip(ui("Copy the highlight to the clipboard"));
        createFlashcardButton_->setToolTip(ui("Create a flashcard using the highlight text"));
        lookupButton_->setToolTip(ui("Get the definition and more of the highlight"));
        wikipediaButton_->setToolTip(ui("Get the definition and more of the highlight"));
        // A highlight from a subscribed collection can be read and copied, but its note and colour
        // cannot be changed here.
        readOnly_ = highlight_->collection.isSubscribed(highlight_->token);
        // A note whose save failed is shown in place of the stored one, so the user finds the
        // typed text again. The id is compared because the controller may now show a different
        // highlight.
        const QString note = unsavedNote_ && unsavedNote_->first == highlight_->token.id
            ? unsavedNote_->second
            : highlight_->collection.getNoteText(highlight_->token);
        noteTextView_->setPlainText(note);
        noteTextView_->setToolTip(note.isEmpty() ? ui("Enter a note to add to the highlight") : note);
        noteTextView_->setReadOnly(readOnly_);
    } else {
        copyButton_->setToolTip(ui("Copy the selected text to the clipboard"));
        createFlashcardButton_->setToolTip(ui("Create a flashcard using the selected text"));
        lookupButton_->setToolTip(ui("Get the definition and more of the selected text"));
        wikipediaButton_->setToolTip(ui("Get the definition and more of the selected text"));
        readOnly_ = false;
        noteTextView_->clear();
        noteTextView_->setReadOnly(false);
        noteTextView_->setToolTip(ui("Enter a note to add to the highlight"));
    }
    createFlashcardButton_->setIcon(
        QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("chevron_right_list"))));
    setHighlightButtonState();
    bookText_.reset();
    // Makes replies to earlier requests stale. If showing 4 asked for its text and showing 5 has
    // begun, the reply marked 4 no longer matches and is dropped.
    ++textGeneration_;
    // Without a location no text is fetched, and the layout hides the four text buttons.
    if (!location_) {
        updateButtonLayout();
    } else if (highlight_) {
        bookText_ = highlight_->collection.getSelectionText(highlight_->token);
        updateButtonLayout();
    } else if (bookVC_) {
        bookVC_->getSelectionTextAsync(std::make_shared<TextRequest>(this, textGeneration_));
    }
}

// Takes the page's reply for a selection. A stale or failed reply leaves bookText_ as it is; after
// a failure it is still empty, so define and searchWeb have nothing to work on.
void HighlightViewController::onSelectionText(const QString& text, bool ok, int generation)
{
    if (generation != textGeneration_ || !ok) {
        if (!ok)
            LOG_WARN("the selected text could not be read");
        return;
    }
    bookText_ = text;
    updateButtonLayout();
}

// Shows the buttons the text allows and fits the popup to them. Define and the Wikipedia search
// appear only for a selection of a single word. For such a word with flashcards on there are 4
// rows, 4 * 38 = 152 high, with the buttons at 5, 41, 79 and 117; the last ends at 151.
void HighlightViewController::updateButtonLayout()
{
    int rows = 0;
    if (!bookText_) {
        copyButton_->hide();
        createFlashcardButton_->hide();
        lookupButton_->hide();
        wikipediaButton_->hide();
    } else {
        copyButton_->show();
        rows = 1;
        if (flashcardsEnabled_) {
            createFlashcardButton_->show();
            defineTop_ = 79;
            rows = 2;
        } else {
            createFlashcardButton_->hide();
            defineTop_ = 43;
        }
        bool oneWord = false;
        // Splitting at white space counts the words: " whale " gives one part, "white whale" gives
        // two, and blank text gives none. A hyphenated word has no white space in it and counts as
        // one.
        if (!highlight_)
            oneWord = bookText_->trimmed()
                          .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                          .size()
                == 1;
        lookupButton_->setVisible(oneWord);
        wikipediaButton_->setVisible(oneWord);
        if (oneWord)
            rows += 2;
    }
    buttonAreaHeight_ = buttonRowHeight * rows;
    buttonArea_->setFixedHeight(buttonAreaHeight_);
    // The popover's width less the left and right margins of 12.
    const int w = popoverWidth - 24;
    copyButton_->setGeometry(0, 5, w, 34);
    createFlashcardButton_->setGeometry(0, 41, w, 34);
    lookupButton_->setGeometry(0, defineTop_, w, 34);
    wikipediaButton_->setGeometry(0, defineTop_ + 38, w, 34);
    // Applies the area's new height to the layout now. Otherwise the size hint used for the window
    // below could still be the one from before the change.
    if (theView_->layout())
        theView_->layout()->activate();
    theView_->adjustSize();
    if (highlightPopup_ && highlightPopup_->window())
        highlightPopup_->window()->resize(theView_->sizeHint().width(), theView_->sizeHint().height());
    // Asked last, because where the popover fits depends on the size it has just been given.
    if (delegate_)
        delegate_->positionHighlightMenu();
}

// Handles a click on a swatch. With a highlight in the swatch at 0, a click on 0 deletes it and a
// click on 2 changes its colour; for a selection a click makes a highlight. The popover closes
// afterwards in each case.
void HighlightViewController::highlightSelected(QAbstractButton* sender)
{
    const auto it = std::find(highlightButtons_.begin(), highlightButtons_.end(), sender);
    if (it == highlightButtons_.end() || readOnly_)
        return;
    const int k = int(it - highlightButtons_.begin());
    if (k >= int(highlighters_.size()))
        return;
    if (!selectedHighlightNumber_ || *selectedHighlightNumber_ != k) {
        if (highlight_) {
            // An edited note goes with the move.
            const QString note = noteTextView_->toPlainText();
            // The note is stored only when it differs from what the collection holds, so a changed
            // colour alone does not write it. A note the user emptied differs as well and is
            // stored as empty.
            if (note != highlight_->collection.getNoteText(highlight_->token))
                storeNote(note);
            selectHighlighter(k);
        } else {
            makeHighlight(k);
        }
    } else {
        deleteHighlight();
    }
    // Closing runs saveNote through popupWillClose. The field is emptied here, so without this
    // flag the empty text would be taken for an edit and overwrite the highlight's stored note.
    noteSaveSuppressed_ = true;
    noteTextView_->clear();
    closePopup();
}

// Gives the highlight, if there is one, the chosen highlighter, and makes that highlighter the
// active one in either case. For a selection this is the only trace of the choice, and
// makeHighlight relies on it.
void HighlightViewController::selectHighlighter(int index)
{
    if (index < 0 || index >= int(highlighters_.size()))
        return;
    const auto& h = highlighters_[std::size_t(index)];
    if (highlight_)
        highlight_->collection.setHighlighter(highlight_->token, h);
    h->makeActive();
}

// Makes at most one highlight for each showing, as both the note field's loss of focus and the
// closing of the popup can lead here. A note "see ch. 2" is passed on as "NoteToAdd:see ch. 2";
// without a note the user data is a null string.
void HighlightViewController::makeHighlight(int index)
{
    if (noteHighlightMade_)
        return;
    const QString note = noteTextView_->toPlainText();
    const QString userData = note.isEmpty() ? QString() : QStringLiteral("NoteToAdd:") + note;
    // createHighlight is given no highlighter, so the chosen one must have become active before
    // the call.
    selectHighlighter(index);
    if (!bookVC_)
        return;
    // Set before the call, so that a save set off while the highlight is being made finds the flag
    // and does not make a second one.
    noteHighlightMade_ = true;
    if (range_)
        bookVC_->createHighlight(*range_, userData);
    else
        bookVC_->createHighlight(userData);
}

// The delegate decides how to delete and may ask the user first. Without a delegate the highlight
// is removed at once, with no question.
void HighlightViewController::deleteHighlight()
{
    if (!highlight_)
        return;
    if (delegate_)
        delegate_->deleteHighlight(highlight_->token, highlight_->collection);
    else
        highlight_->collection.remove(highlight_->token);
}

// Writes the note of the current highlight; callers have checked that there is one. On failure the
// text is kept with the highlight's id, so updateContent can show it again, and a later save that
// succeeds drops it.
void HighlightViewController::storeNote(const QString& text)
{
    const engine::SqliteDatabase::CallerTellsFailures told;
    if (highlight_->collection.setNoteText(highlight_->token, text)) {
        if (unsavedNote_ && unsavedNote_->first == highlight_->token.id)
            unsavedNote_.reset();
        return;
    }
    unsavedNote_ = { highlight_->token.id, text };
    // Told once the popover has finished what it was doing (it may be
    // closing, which tries the save again): once for the attempts of one
    // action.
    if (noteAlertPending_)
        return;
    noteAlertPending_ = true;
    // The timer is tied to this object, so no alert appears once the controller is gone. The
    // pending flag is cleared before the alert runs, so a failure during the alert can be told in
    // its turn.
    QTimer::singleShot(0, this, [this] {
        noteAlertPending_ = false;
        platform::Alert alert;
        alert.messageText = platform::localized(QStringLiteral("Could Not Save"));
        alert.informativeText = platform::localized(
            QStringLiteral("Your note could not be saved. Free some space on the disk that holds the "
                           "application's data, then save it again; what you typed is kept."));
        alert.runModal();
    });
}

// Runs when the note field loses the focus and again when the popup closes, so it must do no harm
// when repeated: an unchanged note is not written and a highlight is not made twice. A note typed
// for a selection, with no swatch clicked, makes a highlight with the active highlighter, provided
// that one is in the list.
void HighlightViewController::saveNote()
{
    if (readOnly_ || noteSaveSuppressed_)
        return;
    const QString text = noteTextView_->toPlainText();
    if (highlight_) {
        if (text != highlight_->collection.getNoteText(highlight_->token))
            storeNote(text);
        return;
    }
    if (!text.isEmpty() && defaultHighlightNumber_ && !noteHighlightMade_) {
        // The active highlighter is first in the popover's order unless a
        // highlight's own one is.
        for (std::size_t i = 0; i < highlighters_.size(); ++i)
            if (activeHighlighter_ && highlighters_[i]->getGUID() == activeHighlighter_->getGUID()) {
                makeHighlight(int(i));
                return;
            }
    }
}

// Puts the configured popover on screen, replacing a popup that is still there.
void HighlightViewController::showHighlightMenu(const QPoint& screenPoint)
{
    view();
    highlightPopupShowing_ = true;
    if (highlightPopup_) {
        // The old popup is cut off before it is closed. Otherwise its closing would reach
        // popupWillClose, which would save the note, clear the selection and report a dismissal
        // while the new popup is being made.
        highlightPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>();
        highlightPopup_->close();
    }
    highlightPopup_
        = std::make_unique<popups::Popups>(popups::PopupStyle::noTitleBar, this, ui("Highlight Menu"));
    highlightPopup_->willCloseDelegate = static_cast<popups::PopupsWillCloseProtocol*>(this);
    // The point is the window's top-left corner on the screen; the popup
    // takes its window's origin in the desktop convention (bottom-left, y up).
    const QSize size = popups::preferredViewSize(view());
    // The whole rectangle is converted, not just the point, because the bottom-left corner depends
    // on the height: a popup 300 high with its top at 200 has its bottom at 500 in Qt's
    // coordinates.
    highlightPopup_->show(platform::fromQtScreen(QRectF(QPointF(screenPoint), QSizeF(size))).origin);
    // The window may be wider than the popover's content for a moment: white,
    // as the popover.
    if (QWidget* window = highlightPopup_->window()) {
        window->setAutoFillBackground(true);
        toolkit::onThemeColor(
            theView_, toolkit::ColorRole::Ground, QColor(0xFF, 0xFF, 0xFF),
            [window = QPointer<QWidget>(window)](const QColor& ground) {
                if (!window)
                    return;
                QPalette pal = window->palette();
                pal.setColor(QPalette::Window, ground);
                window->setPalette(pal);
            },
            QStringLiteral("popupWindow"));
    }
}

// popupDelegate_ comes first when there is one. Otherwise the popup made by showHighlightMenu is
// closed, and with neither the call does nothing.
void HighlightViewController::closePopup()
{
    if (popupDelegate_)
        popupDelegate_->close();
    else if (highlightPopup_)
        highlightPopup_->close();
}

void HighlightViewController::popupWillClose(platform::Window*)
{
    closeFlashcardChooser();
    // The note is saved before the selection is cleared: when no range was given, makeHighlight
    // leaves it to the page to know which text is meant.
    saveNote();
    // Only the first close of a showing goes on to the page and the delegate, so a repeated close
    // does not report a second dismissal.
    if (!highlightPopupShowing_)
        return;
    highlightPopupShowing_ = false;
    // When a click on the page hides the popover, the selection is left alone and no dismissal is
    // reported.
    if (!(delegate_ && delegate_->hidingForInteraction())) {
        if (bookVC_)
            bookVC_->clearTextSelection();
        if (delegate_)
            delegate_->dismissHighlightMenu();
    }
}

// Serves four kinds of watched objects: the note field, the flashcard button, the chooser window,
// and the swatches with the gear. The flashcard button is a QPushButton too, so its branch has to
// come before the general one, which would treat it as a swatch. Apart from the handled keys,
// events go on to the base class.
bool HighlightViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == noteTextView_) {
        if (event->type() == QEvent::FocusOut) {
            // A press on a colour button takes the focus before its click
            // makes the highlight in that colour with the note: saving now
            // would make it in the active colour first. Were the press let
            // go elsewhere, the popover's closing saves the note.
            const auto* focusOut = static_cast<QFocusEvent*>(event);
            // Qt has already moved the focus when it delivers FocusOut, so this is the widget that
            // receives it. The gear, last in the list, does not count as a colour: pressing it
            // saves the note.
            const QWidget* next = QApplication::focusWidget();
            const bool toColour = focusOut->reason() == Qt::MouseFocusReason && next
                && !highlightButtons_.empty() && next != highlightButtons_.back()
                && std::find(highlightButtons_.begin(), highlightButtons_.end(), next)
                    != highlightButtons_.end();
            if (!toColour)
                saveNote();
        } else if (event->type() == QEvent::KeyPress
            && platform::Accessibility::isFullKeyboardAccessEnabled()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier. Both keys are
            // consumed, so they move the focus instead of putting a tab into the note.
            const bool back = key->key() == Qt::Key_Backtab
                || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
            if (key->key() == Qt::Key_Tab || back) {
                moveFocus(!back);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                if (highlightPopupShowing_)
                    closePopup();
                return true;
            }
        }
    } else if (watched == createFlashcardButton_) {
        if (event->type() == QEvent::MouseMove)
            lastPointerX_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x();
        if (event->type() == QEvent::Enter) {
            if (auto* enter = static_cast<QEnterEvent*>(event))
                lastPointerX_ = enter->globalPosition().toPoint().x();
            markFlashcardButton(true);
            // A chooser that is already open is left as it is, so coming back to the button does
            // not build it again.
            if (!flashcardChooser())
                showFlashcardDeckMenu();
        } else if (event->type() == QEvent::Leave) {
            const QWidget* window = createFlashcardButton_->window();
            const int rightEdge = window ? window->mapToGlobal(QPoint(window->width(), 0)).x() : 0;
            // Leaving towards the chooser keeps it and the mark.
            const int x = std::max(lastPointerX_, QCursor::pos().x());
            if (!(window && x >= rightEdge - chooserEdge)) {
                markFlashcardButton(false);
                // A chooser opened or kept by a click stays when the pointer leaves the button;
                // one opened by hovering alone closes.
                if (!buttonLaunchedMenu_)
                    closeFlashcardChooser();
            }
        }
    } else if (chooserWindow_ && watched == chooserWindow_) {
        if (event->type() == QEvent::Enter) {
            markFlashcardButton(true);
        } else if (event->type() == QEvent::Leave) {
            markFlashcardButton(false);
            // Closing inside the window's own event: on the next turn.
            const QPointer<HighlightViewController> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self)
                        self->closeFlashcardChooser();
                },
                Qt::QueuedConnection);
        }
    } else if (auto* b = qobject_cast<QPushButton*>(watched)) {
        // Hovering shows the swatch's name, or the gear's, in the label under the grid.
        if (event->type() == QEvent::Enter)
            colorLabel_->setText(b->property(highlighterNameProperty).toString());
        else if (event->type() == QEvent::Leave)
            restLabel();
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Moves the focus from the note field to the next control that is visible and enabled, going round
// at the ends. The search always starts at the note field, since it is that field's keys that lead
// here.
void HighlightViewController::moveFocus(bool forward)
{
    // The popover's controls in reading order.
    std::vector<QWidget*> order(highlightButtons_.begin(), highlightButtons_.end());
    for (QWidget* w : { static_cast<QWidget*>(noteTextView_), static_cast<QWidget*>(copyButton_),
             static_cast<QWidget*>(createFlashcardButton_), static_cast<QWidget*>(lookupButton_),
             static_cast<QWidget*>(wikipediaButton_), static_cast<QWidget*>(readAloudFromHere_) })
        order.push_back(w);
    const auto self = std::find(order.begin(), order.end(), noteTextView_);
    const int n = int(order.size());
    const int at = int(self - order.begin());
    for (int step = 1; step < n; ++step) {
        // Adding n keeps the index from going negative. With three swatches and the gear the note
        // is at 4 of 10 controls: one step back gives 3, the gear, and five steps back give (-1 +
        // 10) % 10 = 9, read aloud.
        QWidget* w = order[std::size_t(((at + (forward ? step : -step)) % n + n) % n)];
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void HighlightViewController::copy()
{
    if (!bookVC_)
        return;
    if (highlight_)
        bookVC_->copyHighlight(highlight_->token, std::nullopt);
    else
        bookVC_->copySelection(std::nullopt);
    // Closed only after copying, because closing can clear the selection that is being copied.
    closePopup();
}

void HighlightViewController::define()
{
    if (!bookText_ || !location_ || !location_->view())
        return;
    // Beside this popover, which stays open with its swatches and note
    // field in reach; at the corner (minimum x, maximum y) of the text's
    // rectangle when the popover does not show.
    // Beside the popover's window, after it (before it when the screen has
    // no room there); below or above it, where the screen has more room,
    // when neither side has room for the definition.
    if (isViewLoaded() && view()->isVisible()) {
        QWidget* popover = view()->window();
        const QRect frame = popover->frameGeometry();
        const QRect screen = popover->screen() ? popover->screen()->availableGeometry() : QRect();
        // The larger of the free widths at the two sides. On a screen from 0 to 1439, a popover
        // from 600 to 829 has 610 and 600 free, so the definition goes to a side. On one from 0 to
        // 799, a popover from 300 to 529 has 270 and 300, both under 400, so it goes below or
        // above.
        const int room = std::max(screen.right() - frame.right(), frame.left() - screen.left());
        platform::RectEdge edge = platform::RectEdge::MaxX;
        if (screen.isValid() && room < definitionRoom)
            edge = screen.bottom() - frame.bottom() >= frame.top() - screen.top() ? platform::RectEdge::MaxY
                                                                                  : platform::RectEdge::MinY;
        platform::DictionaryLookup::show(*bookText_, popover, popover->rect(), edge);
        drawDefinitionInReadingMode();
        return;
    }
    const QRect rect = location_->rect();
    platform::DictionaryLookup::show(*bookText_, location_->view(), QPoint(rect.left(), rect.bottom()));
    drawDefinitionInReadingMode();
}

void HighlightViewController::drawDefinitionInReadingMode()
{
    // The definition is drawn in the reading mode this popover is lent, as
    // the reader's other popups are: its texts on the mode's palette, its
    // ground (and arrow) the mode's.
    platform::Popover* shown = platform::DictionaryLookup::shown();
    // The lookup may have put nothing on screen, and then there is nothing to colour.
    if (!shown || !shown->contentViewController() || !isViewLoaded())
        return;
    QWidget* content = shown->contentViewController()->view();
    toolkit::ThemeScope::lend(content, view());
    toolkit::onThemeColor(
        content, toolkit::ColorRole::Ground, QColor(0xFF, 0xFF, 0xFF),
        [popover = QPointer<platform::Popover>(shown)](const QColor& ground) {
            if (popover)
                popover->setBackgroundColor(ground);
        },
        QStringLiteral("definitionGround"));
}

// Opens the search outside the application and leaves the popover open. Without text, or when no
// valid address results, nothing is opened.
void HighlightViewController::searchWeb()
{
    if (!bookText_)
        return;
    // The text goes into the address as it was selected.
    const QUrl url = webSearchURL(*bookText_);
    if (url.isValid())
        platform::Workspace::shared().openURL(url);
}

void HighlightViewController::readAloud()
{
    std::optional<KRBookLocation> start;
    if (highlight_)
        start = highlight_->collection.getBookLocation(highlight_->token);
    else if (range_)
        start = range_->start();
    // The start is taken before closing, so whatever the closing changes in the selection or the
    // highlight no longer matters to it.
    closePopup();
    if (start && delegate_)
        delegate_->readAloud(*start);
}

void HighlightViewController::createFlashcardTapped()
{
    if (!flashcardsEnabled_)
        return;
    // A click keeps the chooser open (the pointer's hover may have opened
    // it already); a second click closes it. The flag is cleared whenever
    // the chooser closes, so a closed chooser always opens.
    if (buttonLaunchedMenu_ && flashcardChooser()) {
        closeFlashcardChooser();
        return;
    }
    if (!flashcardChooser())
        showFlashcardDeckMenu();
    // Set from what is really on screen: showFlashcardDeckMenu can return without opening
    // anything, and the flag must not claim a chooser that does not exist.
    buttonLaunchedMenu_ = flashcardChooser() != nullptr;
}

// Made at first use and then kept, with this controller as its parent and owner. Asking for the
// view at once has it loaded before setup fills it. flashcardButtonVC works the same way.
popups::SimpleMenuViewController* HighlightViewController::flashcardMenuVC()
{
    if (!flashcardMenuVC_) {
        flashcardMenuVC_ = popups::instantiateController<popups::SimpleMenuViewController>(
            "Reader", "SimpleMenuViewController");
        flashcardMenuVC_->setParent(this);
        flashcardMenuVC_->view();
    }
    return flashcardMenuVC_;
}

popups::SimpleButtonViewController* HighlightViewController::flashcardButtonVC()
{
    if (!flashcardButtonVC_) {
        flashcardButtonVC_ = popups::instantiateController<popups::SimpleButtonViewController>(
            "Reader", "SimpleButtonViewController");
        flashcardButtonVC_->setParent(this);
        flashcardButtonVC_->view();
    }
    return flashcardButtonVC_;
}

// A chooser window that exists but is hidden counts as closed, so callers that find null here may
// open a new one.
QWidget* HighlightViewController::flashcardChooser() const
{
    return chooserWindow_ && chooserWindow_->isVisible() ? chooserWindow_.data() : nullptr;
}

// Opens the deck list or the single card beside the popover, replacing a chooser that is open.
// Rows report to rowSelected and the card to onSingleClick. It needs the popover's window, both
// for the position and as the parent of the child window.
void HighlightViewController::showFlashcardDeckMenu()
{
    if (!createFlashcardButton_->isEnabled() || !highlightPopup_ || !highlightPopup_->window())
        return;
    selectedFlashcardDeck_.reset();
    // The chooser is filled for each showing: its view may have gone with
    // the window that showed it last.
    platform::ViewController* chooser = nullptr;
    if (useMenu_) {
        auto* menu = flashcardMenuVC();
        menu->setup(buttonHighlightColor_, static_cast<popups::RowSelectedProtocol*>(this),
            ui("Choose a Deck"), decks_, std::nullopt, ui("FLASHCARD DECKS"),
            ui("Flashcard decks scroll area"));
        chooser = menu;
    } else {
        auto* single = flashcardButtonVC();
        single->setup(buttonHighlightColor_, static_cast<toolkit::MouseClickProtocol*>(this),
            ui("Go to your flashcards panel to create a new deck!"), std::nullopt);
        chooser = single;
    }
    QWidget* popupWindow = highlightPopup_->window();
    const QWidget* content = chooser->view();
    // A widget without a layout has no valid size hint, and then its present height is used.
    const int h = content->sizeHint().height() > 0 ? content->sizeHint().height() : content->height();
    // Desktop coordinates: the chooser's top lines up with the button's top,
    // at the popover window's right edge.
    const platform::Rect windowFrame = highlightPopup_->window()->frame();
    const QRect button(createFlashcardButton_->mapToGlobal(QPoint(0, 0)), createFlashcardButton_->size());
    const platform::Rect buttonFrame = platform::fromQtScreen(QRectF(button));
    // In desktop coordinates y grows upwards, so a frame's maxY is its top and the origin is the
    // chooser's bottom. With the button's top at 500 and a chooser 180 high the origin is at 320,
    // which puts both tops at 500.
    const platform::Point origin { windowFrame.maxX(),
        createFlashcardButton_->window() ? buttonFrame.maxY() - h : windowFrame.midY() - h / 2.0 };
    highlightPopup_->closeChildWindows();
    auto* window = popups::Popups::makeChildWindow(chooser, origin);
    if (!window)
        return;
    // A screen reader names the chooser by what it offers: the deck list,
    // or the card that tells how to make a first deck.
    window->setAccessibleName(useMenu_ ? ui("Choose a Deck") : ui("Create Flashcard"));
    // Lets eventFilter see the pointer enter and leave the chooser, which keeps the button marked
    // and closes the chooser.
    window->installEventFilter(this);
    // Like a child panel: the popover's window stays key (it closes when it
    // stops being key).
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    static_cast<popups::EscapableWindow*>(popupWindow)->addChildWindow(window);
    window->show();
    chooserWindow_ = window;
    if (useMenu_)
        flashcardMenuVC()->focusFirstItemLater();
    else
        flashcardButtonVC()->focusButtonLater();
}

// Takes a changed deck list while the popover may be showing. An open chooser is filled again,
// which also turns the card into the list when the first deck appears; a closed one gets the new
// decks at its next opening.
void HighlightViewController::updateDecks(QStringList decks)
{
    if (decks == decks_)
        return;
    decks_ = std::move(decks);
    useMenu_ = !decks_.isEmpty();
    if (flashcardChooser())
        showFlashcardDeckMenu();
}

void HighlightViewController::closeFlashcardChooser()
{
    buttonLaunchedMenu_ = false;
    // The filter goes first, so that events the window sends while closing do not come back into
    // eventFilter and start another close.
    if (chooserWindow_)
        chooserWindow_->removeEventFilter(this);
    chooserWindow_ = nullptr;
    if (highlightPopup_)
        highlightPopup_->closeChildWindows();
}

// Keeps the button looking hovered while the pointer is in the chooser. Marked, its resting ground
// is the hover colour; unmarked, it is the text {Ground}, which themeButton resolves afterwards in
// the theme.
void HighlightViewController::markFlashcardButton(bool marked)
{
    createFlashcardButton_->setProperty("marked", marked);
    themeButton(createFlashcardButton_, buttonHighlightColor_, [marked](const QColor& hover) {
        return QStringLiteral(
            "QPushButton { text-align: left; padding-left: 12px; border: none; background: %1; "
            "color: {StrongText}; font-size: 14px; } QPushButton:hover { background: %2; }")
            .arg(marked ? hover.name() : QStringLiteral("{Ground}"), hover.name());
    });
}

// A deck was picked in the list. Chooser and popover close before the delegate is asked for the
// flashcard. The index is a position in decks_: with three decks, 2 is the last one, while 3 or a
// negative index gives a flashcard with no deck.
void HighlightViewController::rowSelected(int index)
{
    closeFlashcardChooser();
    closePopup();
    selectedFlashcardDeck_.reset();
    if (index >= 0 && index < decks_.size())
        selectedFlashcardDeck_ = index;
    if (bookText_)
        createFlashcard(*bookText_);
}

// The card shown when there are no decks was clicked: a flashcard is still made from the text,
// with no deck chosen.
void HighlightViewController::onSingleClick(QWidget*, const toolkit::Context&)
{
    closeFlashcardChooser();
    closePopup();
    selectedFlashcardDeck_.reset();
    if (bookText_)
        createFlashcard(*bookText_);
}

void HighlightViewController::createFlashcard(const QString& text)
{
    if (delegate_)
        delegate_->createFlashcard(text, selectedFlashcardDeck_);
}

} // namespace highlighters
