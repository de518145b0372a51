/*
 * Builds the rows of the notebook list: a highlight with its note and inline editor, a chapter
 * that opens onto a nested table, a pair of segments, a recent search and a heading. Each row
 * makes its widgets once in the constructor and is filled by configure, which resets the state
 * left by an earlier use. User actions leave a row through the callbacks given to configure or
 * through the weakly held reader. A row that changes its height first renews its own layout and
 * then has the table around it measure again.
 */
#include "reader/notebook/NotebookCells.h"

#include "toolkit/palette/Theme.h"

#include "toolkit/text/ElidingLabel.h"

#include "platform/Alert.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace notebook {

using reader::HighlightItem;
using reader::HighlightListSection;

namespace {

QLabel* plainLabel(QWidget* parent, toolkit::ColorRole color, double size, bool bold = false)
{
    auto* label = new QLabel(parent);
    // Book passages, notes and names are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(toolkit::systemFont(
        size, bold ? toolkit::SystemFontWeight::Bold : toolkit::SystemFontWeight::Regular));
    toolkit::setTextRole(label, color);
    return label;
}

QPushButton* linkButton(QWidget* parent, const QString& title)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(toolkit::systemFont(14));
    // The colour is the palette's, so that the panel's theme reaches it.
    toolkit::setRoleColor(button, QPalette::ButtonText, toolkit::ColorRole::Link);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"
                                         "QPushButton:focus { text-decoration: underline; }"));
    return button;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    toolkit::setThemedStyleSheet(line, QStringLiteral("background-color: {Separator};"));
    return line;
}

QImage arrowImage(bool up)
{
    const QImage base = platform::AssetCatalog::image(
        up ? QStringLiteral("chevron_up_small") : QStringLiteral("chevron_down_small"));
    return toolkit::tintedImage(base, QColor(QStringLiteral("#007fad")));
}

} // namespace

// --- Passage label ---

class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Empty until the row is configured, hence the test before the call.
    std::function<void()> clicked;

protected:
    // A click counts only when the left button is released inside the label, so dragging off the
    // passage before letting go cancels it. The event is accepted in either case and does not go
    // on to the row.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
        event->accept();
    }
    // Qt hands an ignored press on to the parent widget; accepting it keeps the row and the table
    // from handling it as well.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// --- Highlight row ---

NotebookItemCellView::NotebookItemCellView(QWidget* parent)
    : BasicTableCellView(parent)
{
    // A plain QWidget subclass paints a style sheet background only with this attribute; configure
    // sets that background.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 10, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(15, 0, 0, 0);
    column->setSpacing(6);
    outer->addLayout(column);

    auto* top = new QHBoxLayout;
    dateLabel_ = plainLabel(this, toolkit::ColorRole::PanelText, 13);
    dateLabel_->setAccessibleName(platform::localized(QStringLiteral("created date")));
    optionsButton_ = new QPushButton(this);
    optionsButton_->setFlat(true);
    optionsButton_->setObjectName(QStringLiteral("optionsButton"));
    optionsButton_->setIcon(QPixmap::fromImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("3-dot_menu")), QColor(QStringLiteral("#757575")))));
    optionsButton_->setToolTip(platform::localized(QStringLiteral("Highlight Menu")));
    optionsButton_->setAccessibleName(optionsButton_->toolTip());
    optionsButton_->setFixedSize(28, 20);
    top->addWidget(dateLabel_, 1);
    top->addWidget(optionsButton_);
    column->addLayout(top);

    passage_ = new ClickableLabel(this);
    passage_->setTextFormat(Qt::PlainText);
    passage_->setWordWrap(true);
    passage_->setFont(toolkit::systemFont(14));
    passage_->setAccessibleName(platform::localized(QStringLiteral("highlighted text")));
    column->addWidget(passage_);

    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    noteImage_ = new QLabel(this);
    noteImage_->setPixmap(QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("note")))
                              .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    noteImage_->setAlignment(Qt::AlignTop);
    // It only marks the note, which the row's own name reads out.
    platform::Accessibility::setElement(noteImage_, false);
    auto* noteColumn = new QVBoxLayout;
    noteColumn->setSpacing(2);
    publisherLabel_ = plainLabel(this, toolkit::ColorRole::Text, 14);
    noteLabel_ = plainLabel(this, toolkit::ColorRole::Text, 14);
    noteLabel_->setWordWrap(true);
    noteEditor_ = new QPlainTextEdit(this);
    noteEditor_->setFont(toolkit::systemFont(14));
    toolkit::setRoleColor(noteEditor_, QPalette::Base, toolkit::ColorRole::Ground);
    // The viewport paints the editor's ground: it follows the mode itself.
    toolkit::setRoleColor(noteEditor_->viewport(), QPalette::Base, toolkit::ColorRole::Ground);
    toolkit::setRoleColor(noteEditor_, QPalette::Text, toolkit::ColorRole::Text);
    toolkit::setRoleColor(noteEditor_, QPalette::PlaceholderText, toolkit::ColorRole::SecondaryText);
    noteEditor_->setFixedHeight(145);
    // The editor would put a tab character into the note. While a note is being edited eventFilter
    // takes the key first and moves the focus instead.
    noteEditor_->setTabChangesFocus(false);
    noteEditor_->setAccessibleName(platform::localized(QStringLiteral("Note")));
    // Lets the row see the editor's keys and focus changes in eventFilter before the editor
    // handles them.
    noteEditor_->installEventFilter(this);
    noteColumn->addWidget(publisherLabel_);
    noteColumn->addWidget(noteLabel_);
    noteColumn->addWidget(noteEditor_);
    noteRow->addWidget(noteImage_, 0, Qt::AlignTop);
    noteRow->addLayout(noteColumn, 1);
    column->addLayout(noteRow);

    auto* buttons = new QHBoxLayout;
    addNoteButton_ = linkButton(this, platform::localized(QStringLiteral("Add Note")));
    addNoteButton_->setToolTip(platform::localized(QStringLiteral("Enter a note to add to the highlight")));
    cancelButton_ = linkButton(this, platform::localized(QStringLiteral("Cancel")));
    saveButton_ = linkButton(this, platform::localized(QStringLiteral("Save")));
    buttons->addWidget(addNoteButton_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);

    lineRow_ = new QHBoxLayout;
    lineRow_->setContentsMargins(0, 6, 0, 0);
    bottomLine_ = separator(this);
    lineRow_->addWidget(bottomLine_);
    outer->addLayout(lineRow_);
    setFocusPolicy(Qt::StrongFocus);
}

NotebookItemCellView::~NotebookItemCellView() = default;

QLabel* NotebookItemCellView::passageLabel() const
{
    return passage_;
}

// Fills the row for one highlight and may be called again for another. Everything tied to the
// former highlight is replaced first: callbacks, edit state and button subscriptions. The contents
// follow, and setEditMode(false) comes last because it derives the visibility of the controls and
// the keyboard stops from what was set before.
void NotebookItemCellView::configure(const Content& content, const HighlightItem& highlight,
    std::weak_ptr<NotebookReaderDelegate> reader, ResizedMethod resized, SaveMethod save)
{
    setupOnGround(
        true, {}, toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this), {}, toolkit::ColorRole::Ground);
    highlight_ = highlight;
    reader_ = std::move(reader);
    resizedMethod_ = std::move(resized);
    saveMethod_ = std::move(save);
    noteEditable_ = content.noteEditable;
    // Any edit left open on the former highlight ends here. As save does nothing outside edit
    // mode, its text cannot end up on the new highlight.
    inEditMode_ = false;
    savedNoteText_.reset();
    // Destroying the old bag ends the subscriptions of the previous configure; without this a
    // reused row would answer one tap several times.
    bag_ = std::make_unique<rx::DisposeBag>();
    // In a Qt style sheet the "::" of a namespaced class is written "--". Naming the class keeps
    // this background off the labels and buttons inside the row.
    toolkit::setThemedStyleSheet(
        this, QStringLiteral("notebook--NotebookItemCellView { background-color: {Ground}; }"));

    dateLabel_->setText(content.date);
    passage_->setText(content.passage);
    passage_->setToolTip(content.passage);
    // Collects the passage's declarations. A background colour brings its own dark text, an
    // underline adds a bottom border, and a passage with an underline alone gets both the border
    // and the themed text colour.
    QString style;
    if (content.passageBackground) {
        // Dark text on the highlighter's colour, in every theme.
        style
            += QStringLiteral("color: #1C1C1C; background-color: %1;").arg(content.passageBackground->name());
    }
    if (content.underlineColor)
        style += QStringLiteral("border-bottom: 2px solid %1;").arg(content.underlineColor->name());
    // Without a highlighter's colour the text is drawn on the panel's own
    // background, in the palette's colour, which follows the panel's theme.
    if (!content.passageBackground)
        style += QStringLiteral("color: {Text};");
    toolkit::setThemedStyleSheet(passage_, QStringLiteral("QLabel { %1 }").arg(style));
    // Set in both directions, so that a row reused for a highlight without an underline loses the
    // one it had.
    QFont font = passage_->font();
    font.setUnderline(content.underlineColor.has_value());
    passage_->setFont(font);
    // The highlight is read at the time of the click, so the label leads to whichever one the row
    // holds then.
    passage_->clicked = [this] { viewInBook(*highlight_); };

    publisherLabel_->setText(content.publisher);
    // The sharer's name in the panel's text colour: a highlighter's light
    // colour does not read on the panel's ground.
    toolkit::setTextRole(publisherLabel_, toolkit::ColorRole::PanelText);
    // Needs both a name and a note. showNote, called next, hides the label again when the note is
    // nothing but white space.
    publisherLabel_->setVisible(!content.publisher.isEmpty() && content.note);
    showNote(content.note);

    QString accessible = content.note
        ? platform::localizedFormat(
            QStringLiteral("Highlight, created on: %@, highlighted text: %@, note text: %@"), content.date,
            content.passage, *content.note)
        : platform::localizedFormat(
            QStringLiteral("Highlight, created on: %@, highlighted text: %@"), content.date, content.passage);
    setAccessibleName(accessible);

    noteEditor_->setReadOnly(!noteEditable_);
    // A tap that arrives after the row is deleted finds a null pointer and does nothing.
    const auto weak = QPointer<NotebookItemCellView>(this);
    bag_->add(toolkit::taps(optionsButton_).subscribe([weak](rx::Unit) {
        if (weak)
            weak->showHighlightMenu();
    }));
    // Only an editable note has its buttons wired. For the others showNote and setEditMode keep
    // Add Note hidden, and addNote and editNote return at once.
    if (noteEditable_) {
        bag_->add(toolkit::taps(saveButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->save();
        }));
        bag_->add(toolkit::taps(cancelButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->cancelEditing();
        }));
        bag_->add(toolkit::taps(addNoteButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->addNote();
        }));
    }
    lineRow_->setContentsMargins(content.bottomLineIndent, 6, 0, 0);
    // The table measures the new row itself.
    const auto resizedLater = std::move(resizedMethod_);
    // setEditMode ends in resized, which reports to the table. The callback is held aside during
    // this call and put back afterwards, so that filling the row does not ask for another
    // measurement.
    setEditMode(false);
    resizedMethod_ = resizedLater;
}

// Takes over the note and sets what depends on it. A note of white space alone counts as none: "
// " leaves the row offering Add Note, while " a " is kept with its spaces. The publisher's name is
// only ever hidden here; showing it is left to configure.
void NotebookItemCellView::showNote(const std::optional<QString>& note)
{
    note_ = note && !note->trimmed().isEmpty() ? note : std::nullopt;
    noteImage_->setVisible(note_.has_value());
    noteLabel_->setVisible(note_.has_value() && !inEditMode_);
    noteLabel_->setText(note_.value_or(QString()));
    noteLabel_->setToolTip(note_.value_or(QString()));
    if (!note_)
        publisherLabel_->setVisible(false);
    addNoteButton_->setVisible(!note_ && noteEditable_ && !inEditMode_);
}

// Switches between showing and editing the note. Visibility is worked out from note_,
// noteEditable_ and the new mode, so the call is also right when the mode stays the same and only
// the note has changed.
void NotebookItemCellView::setEditMode(bool editing)
{
    // Set before the editor gets the focus: the FocusIn event passes through eventFilter, which
    // would start editNote again if the row still counted as not editing.
    inEditMode_ = editing;
    noteEditor_->setVisible(editing);
    saveButton_->setVisible(editing);
    cancelButton_->setVisible(editing);
    noteLabel_->setVisible(note_.has_value() && !editing);
    noteImage_->setVisible(note_.has_value() || editing);
    addNoteButton_->setVisible(!note_ && noteEditable_ && !editing);
    if (editing) {
        // Comes after setVisible, since a hidden widget cannot take the focus at once.
        noteEditor_->setFocus(Qt::OtherFocusReason);
        noteEditor_->moveCursor(QTextCursor::End);
    }
    // Must follow the visibility changes, because the stops are chosen by what is visible.
    updateResponders();
    resized();
}

// The layout's cached sizes are dropped before the callback runs, so that a table measuring the
// row in response gets the new height rather than the old one.
void NotebookItemCellView::resized()
{
    layout()->invalidate();
    updateGeometry();
    if (resizedMethod_)
        resizedMethod_(this);
}

// Rebuilds the keyboard stops in the order they are visited. While editing these are the options
// button, the editor, Cancel and Save; for an editable highlight without a note, the options
// button and Add Note; otherwise the options button alone. The current stop is forgotten, as it
// may no longer be in the list.
void NotebookItemCellView::updateResponders()
{
    QList<QPointer<QWidget>> items { optionsButton_.data() };
    // isVisibleTo asks whether the button would show along with the row. isVisible would be false
    // for a row that is filled before it is on screen, and the stop would be missing.
    if (addNoteButton_->isVisibleTo(this))
        items.push_back(addNoteButton_.data());
    if (noteEditor_->isVisibleTo(this))
        items.push_back(noteEditor_.data());
    if (cancelButton_->isVisibleTo(this))
        items.push_back(cancelButton_.data());
    if (saveButton_->isVisibleTo(this))
        items.push_back(saveButton_.data());
    itemsResponders = items;
    currentResponder.reset();
}

// The reader is held weakly; once it is gone the click has no effect.
void NotebookItemCellView::viewInBook(const HighlightItem& item)
{
    if (auto reader = reader_.lock())
        reader->notebookGoTo(reader::collectionOf(item).getBookLocation(reader::tokenOf(item)));
}

// Only passes the request to the reader; the row keeps its contents, and removing it is up to
// whoever owns the list.
void NotebookItemCellView::deleteHighlight(const HighlightItem& item)
{
    if (auto reader = reader_.lock())
        reader->notebookDeleteHighlight(reader::tokenOf(item), reader::collectionOf(item));
}

void NotebookItemCellView::addNote()
{
    if (!noteEditable_)
        return;
    // The text the edit started from. An empty string stands for a new note, while no value at all
    // means that no edit is open. save and leaveEditor compare against it to tell whether anything
    // was typed.
    savedNoteText_ = QString();
    noteEditor_->setPlainText(QString());
    noteEditor_->setPlaceholderText(platform::localized(QStringLiteral("Add Note")));
    setEditMode(true);
}

// Opens the editor on the present note. The text is kept aside as well, so that cancelEditing can
// put it back.
void NotebookItemCellView::editNote()
{
    if (!noteEditable_)
        return;
    savedNoteText_ = note_.value_or(QString());
    noteEditor_->setPlainText(*savedNoteText_);
    setEditMode(true);
}

// Brings the row to its state without a note. It does not call saveMethod_, so it changes the
// display only and stores nothing.
void NotebookItemCellView::noteDeleted()
{
    noteEditor_->setPlainText(QString());
    savedNoteText_.reset();
    inEditMode_ = false;
    showNote(std::nullopt);
    setEditMode(false);
}

// Ends the edit and stores the text if it changed. With "abc" as the starting text, "abc" closes
// the editor without a call and "abcd" is passed to saveMethod_. Clearing the text passes an empty
// string, after which the row offers Add Note again. The text is handed over untrimmed. When
// saveMethod_ returns false the row stays in edit mode.
void NotebookItemCellView::save()
{
    if (!inEditMode_ || !highlight_)
        return;
    const QString text = noteEditor_->toPlainText();
    const QString before = savedNoteText_.value_or(QString());
    savedNoteText_.reset();
    if (text.trimmed().isEmpty() && before.isEmpty()) {
        // An empty new note: nothing to keep.
        setEditMode(false);
        return;
    }
    if (text != before && saveMethod_ && !saveMethod_(text, *highlight_)) {
        // Nothing of what was typed is lost: the editor keeps it until it
        // is saved or the user discards it.
        savedNoteText_ = before;
        // The starting text is back in place by now, so a later Cancel still returns to the stored
        // note, and leaving the editor still notices the change.
        platform::Alert alert;
        alert.messageText = platform::localized(QStringLiteral("Could Not Save"));
        alert.informativeText = platform::localized(
            QStringLiteral("Your note could not be saved. Free some space on the disk that holds the "
                           "application's data, then save it again; what you typed is kept."));
        alert.beginSheetModal(window(), [](int) {});
        return;
    }
    // Cleared before showNote, which reads the mode to decide whether the note's label is shown.
    inEditMode_ = false;
    showNote(text);
    setEditMode(false);
}

// Puts the starting text back and closes the editor without asking. It does nothing when no edit
// is open, so callers need not check.
void NotebookItemCellView::cancelEditing()
{
    if (!inEditMode_)
        return;
    if (savedNoteText_)
        noteEditor_->setPlainText(*savedNoteText_);
    savedNoteText_.reset();
    setEditMode(false);
}

// Ends the edit when the focus leaves the editor by keyboard. Unchanged text closes it silently; a
// changed one is put to the user, and any answer but the first button, Save, discards it. The
// focus moves only afterwards, since closing the editor changes which widgets can take it.
void NotebookItemCellView::leaveEditor(bool forward)
{
    const QString text = noteEditor_->toPlainText();
    const bool changed = text != savedNoteText_.value_or(QString());
    if (changed) {
        platform::Alert alert;
        alert.messageText = platform::localized(QStringLiteral("The Note has been changed"));
        alert.informativeText
            = platform::localized(QStringLiteral("Would you like to save your changes, or discard them?"));
        alert.addButton(platform::localized(QStringLiteral("Save")));
        alert.addButton(platform::localized(QStringLiteral("Discard")));
        if (alert.runModal() == platform::Alert::FirstButtonReturn)
            save();
        else
            cancelEditing();
    } else {
        cancelEditing();
    }
    if (forward)
        focusNextChild();
    else
        optionsButton_->setFocus(Qt::BacktabFocusReason);
}

// Handles Escape, Tab and focus for the note editor. Returning true keeps a key from the editor;
// everything else goes on to the base class.
bool NotebookItemCellView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == noteEditor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape discards the edit without a question, unlike Shift+Tab. The focus goes to the
        // options button, because the editor that held it is now hidden.
        if (key->key() == Qt::Key_Escape) {
            cancelEditing();
            optionsButton_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Qt usually reports Shift+Tab as Key_Backtab, but a Tab that carries the Shift
            // modifier is taken as backwards too.
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            // Tab goes on to the editor's own Cancel and Save, the note still
            // being edited; only leaving the editor backwards asks about it.
            if (inEditMode_ && forward && cancelButton_->isVisibleTo(this)) {
                cancelButton_->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (inEditMode_) {
                leaveEditor(forward);
                return true;
            }
        }
    }
    // An editor that gains the focus while visible but not yet in edit mode starts an edit, so
    // that its text always has a starting text to be compared with. The event still reaches the
    // editor.
    if (watched == noteEditor_ && event->type() == QEvent::FocusIn && noteEditable_ && !inEditMode_
        && noteEditor_->isVisible())
        editNote();
    return BasicTableCellView::eventFilter(watched, event);
}

bool NotebookItemCellView::onSpace(QWidget*, const toolkit::Context&)
{
    showHighlightMenu();
    return true;
}

// Reports the key as handled even when no edit was open.
bool NotebookItemCellView::onEscape(QWidget*, const toolkit::Context&)
{
    cancelEditing();
    return true;
}

void NotebookItemCellView::showHighlightMenu()
{
    if (!highlight_)
        return;
    // Made on first use and kept for the life of the row. The highlight is passed with each call,
    // so a reused row opens the menu for its present one.
    if (!menu_)
        menu_ = std::make_shared<NotebookHighlightMenuCoordinator>(this);
    menu_->showMenu(optionsButton_, *highlight_, QColor(QStringLiteral("#757575")));
}

// --- Chapter row ---

NotebookChapterCellView::NotebookChapterCellView(QWidget* parent)
    : BasicTableCellView(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    // mouseReleaseEvent uses the same 32 to tell a click on the header from one in the list, so
    // the two must change together.
    header->setFixedHeight(32);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(15, 0, 10, 0);
    // A long title ends in "…" at whatever width the row gives it.
    titleLabel_ = new toolkit::ElidingLabel(header);
    titleLabel_->setFont(toolkit::systemFont(16, toolkit::SystemFontWeight::Bold));
    toolkit::setTextRole(titleLabel_, toolkit::ColorRole::Text);
    titleLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    titleLabel_->setMinimumWidth(40);
    // The width the title asks for is ignored, so a long one cannot widen the row or push out the
    // count and the arrow; the minimum of 40 still holds.
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    countLabel_ = plainLabel(header, toolkit::ColorRole::SecondaryText, 16);
    arrow_ = new QPushButton(header);
    arrow_->setFlat(true);
    arrow_->setObjectName(QStringLiteral("chapterArrow"));
    arrow_->setFixedSize(24, 24);
    // The row is the chapter's stop (Space on it opens or closes it, as the
    // chevron does); Tab goes from it into the chapter's highlights.
    arrow_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(titleLabel_, 1);
    row->addWidget(countLabel_);
    row->addWidget(arrow_);
    column->addWidget(header);
    table_ = new toolkit::BasicTableView(this);
    table_->setUsesAutomaticRowHeights(true);
    // The nested table does not scroll by itself. It is made as high as its rows, and the page
    // around it does the scrolling; until it reports a height it takes no room.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setFixedHeight(0);
    column->addWidget(table_);
    bottomLine_ = separator(this);
    column->addWidget(bottomLine_);
    connect(arrow_, &QPushButton::clicked, this, [this] { toggleExpanded(); });
    setFocusPolicy(Qt::StrongFocus);
}

// Fills the row for one chapter and starts it with an empty list. expanding_ is not called here,
// so a chapter configured as expanded shows no highlights until rows are put into its table.
void NotebookChapterCellView::configure(const HighlightListSection& section, bool expanded,
    toolkit::BasicTableView* parentTable, ExpandingMethod expanding, SizeChangedMethod sizeChanged)
{
    setupOnGround(
        true, {}, toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this), {}, toolkit::ColorRole::Ground);
    section_ = section;
    parentTable_ = parentTable;
    expanding_ = std::move(expanding);
    sizeChanged_ = std::move(sizeChanged);
    const int count = static_cast<int>(section.items.size());
    expandedToolTip_
        = QStringLiteral("Chapter %1, %2 items, Expanded, click to collapse").arg(section.header).arg(count);
    collapsedToolTip_
        = QStringLiteral("Chapter %1, %2 items, Collapsed, click to expand").arg(section.header).arg(count);
    titleLabel_->setText(section.header);
    titleLabel_->setToolTip(section.header);
    // The row is named by its chapter; its highlights are rows of their own.
    platform::Accessibility::setLabel(this, section.header);
    elideTitle();
    countLabel_->setText(QStringLiteral("(%1)").arg(count));
    countLabel_->setToolTip(section.header);
    const QPointer<NotebookChapterCellView> weak(this);
    // The table gets two callbacks, one for its height and one for a cell that should be brought
    // into sight. Both hold the row weakly, as either may come after the row is gone.
    table_->configure(
        toolkit::Context {}, toolkit::WeakRef<toolkit::BasicTableViewProtocol>(table_.data()),
        QStringLiteral("NotebookChapterCellView"),
        [weak](const toolkit::Context&, std::optional<double>, std::optional<double> height) {
            if (!weak || !height)
                return;
            const int h = static_cast<int>(*height);
            // Only a real change goes on to the page. Without the test, a measurement that gives
            // the same height would set off another one. Heights are cut to whole pixels first, so
            // 120.7 and 120.2 both count as 120.
            if (weak->table_->height() != h) {
                weak->table_->setFixedHeight(h);
                weak->layout()->invalidate();
                weak->updateGeometry();
                // Rows measured as they come into sight change the height
                // too: the page re-measures the chapter without moving to it.
                if (weak->parentTable_)
                    weak->parentTable_->noteHeightOfRowChanged(weak->parentTable_->rowForView(weak));
            }
        },
        [weak](const toolkit::Context&, QWidget* cell) {
            // The page knows this chapter as a single row, so the cell's place is given within it:
            // a cell 40 below the top of the table lies 72 below the top of the row, with the
            // header's 32 added. mapTo needs the row to be an ancestor of the cell, which is
            // tested first.
            if (weak && weak->parentTable_ && cell && weak->isAncestorOf(cell))
                weak->parentTable_->scrollToShow(weak, QRectF(cell->mapTo(weak, QPoint(0, 0)), cell->size()));
        });
    // Rows of a long chapter get views only while the page shows them.
    table_->setEnclosingScrollArea(parentTable);
    table_->removeAllItems();
    table_->setFixedHeight(0);
    expanded_ = expanded;
    currentResponder.reset();
    showState();
}

void NotebookChapterCellView::elideTitle()
{
    // A resize can arrive before the first configure, when there is no title yet.
    if (!section_)
        return;
    // The label cuts the title to its own width when it draws.
    titleLabel_->setText(section_->header);
}

void NotebookChapterCellView::resizeEvent(QResizeEvent* event)
{
    BasicTableCellView::resizeEvent(event);
    elideTitle();
}

// Makes the arrow, its texts, the list and the bottom line agree with expanded_. The nested table
// is a keyboard stop only while it is open; a closed chapter has no stops inside.
void NotebookChapterCellView::showState()
{
    arrow_->setIcon(QPixmap::fromImage(arrowImage(expanded_)));
    arrow_->setToolTip(expanded_ ? expandedToolTip_ : collapsedToolTip_);
    // The chevron is told by its text, as it shows in its tool tip.
    arrow_->setAccessibleName(arrow_->toolTip());
    arrow_->setAccessibleDescription(arrow_->toolTip());
    // The arrow has no title: a screen reader names it by what it does.
    arrow_->setAccessibleName(arrow_->toolTip());
    table_->setVisible(expanded_);
    bottomLine_->setVisible(!expanded_);
    if (expanded_)
        itemsResponders = QList<QPointer<QWidget>> { table_.data() };
    else
        itemsResponders.reset();
}

// Opens or closes the chapter, from the arrow, the header or Space. On opening, expanding_ runs
// before the table is shown, so that it can supply the rows; on closing, the rows are removed and
// the height returns to 0. The listeners hear of it last, when the row's own state and layout are
// up to date.
void NotebookChapterCellView::toggleExpanded()
{
    expanded_ = !expanded_;
    if (expanded_ && expanding_ && section_)
        expanding_(this, *section_);
    if (!expanded_) {
        table_->removeAllItems();
        table_->setFixedHeight(0);
    }
    showState();
    layout()->invalidate();
    updateGeometry();
    if (sizeChanged_)
        sizeChanged_(this, expanded_);
    // Comes after the layout is invalidated, so that the page measures the row in its new state.
    if (parentTable_)
        parentTable_->noteHeightChanged(this);
}

bool NotebookChapterCellView::onSpace(QWidget*, const toolkit::Context&)
{
    toggleExpanded();
    return true;
}

void NotebookChapterCellView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the header toggles; clicks inside the open list are the
    // highlight rows' own.
    if (event->button() == Qt::LeftButton && event->position().y() <= 32) {
        toggleExpanded();
        event->accept();
        return;
    }
    BasicTableCellView::mouseReleaseEvent(event);
}

// --- Segments ---

NotebookSegmentedCellView::NotebookSegmentedCellView(QWidget* parent)
    : BasicTableCellView(parent)
{
    // Two segments of 146 centred in the row: a side panel narrower than
    // the segments and side margins together keeps them whole.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(0);
    row->addStretch(1);
    first_ = new QPushButton(this);
    second_ = new QPushButton(this);
    for (QPushButton* b : { first_.data(), second_.data() }) {
        // A checkable button flips its own state when clicked. showState sets both again from
        // firstChosen_, so clicking the chosen segment a second time does not leave the pair
        // without a choice.
        b->setCheckable(true);
        b->setFixedSize(146, 26);
        row->addWidget(b);
    }
    row->addStretch(1);
    connect(first_, &QPushButton::clicked, this, [this] { choose(true); });
    connect(second_, &QPushButton::clicked, this, [this] { choose(false); });
}

void NotebookSegmentedCellView::configure(const QString& first, const QString& second, bool firstChosen,
    const QColor& themeColor, SegmentChanged changed)
{
    setupOnGround(true, {}, {}, {}, toolkit::ColorRole::Ground);
    first_->setText(first);
    second_->setText(second);
    theme_ = themeColor;
    firstChosen_ = firstChosen;
    changed_ = std::move(changed);
    itemsResponders = QList<QPointer<QWidget>> { first_.data(), second_.data() };
    // Shows the given choice without calling changed_; only a click reports one.
    showState();
}

void NotebookSegmentedCellView::choose(bool first)
{
    // Compared before firstChosen_ is overwritten. Clicking the segment already chosen redraws the
    // pair but calls nobody.
    const bool changed = first != firstChosen_;
    firstChosen_ = first;
    showState();
    if (changed && changed_)
        changed_(first);
}

void NotebookSegmentedCellView::showState()
{
    const QString on = QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; }")
                           .arg(theme_.name());
    // Only %1 is filled in here; {Ground} is left for setThemedStyleSheet, so the unchosen segment
    // follows the theme while its text and border keep the given colour.
    const QString off
        = QStringLiteral("QPushButton { background: {Ground}; color: %1; border: 1px solid %1; }")
              .arg(theme_.name());
    first_->setChecked(firstChosen_);
    second_->setChecked(!firstChosen_);
    toolkit::setThemedStyleSheet(first_, firstChosen_ ? on : off);
    toolkit::setThemedStyleSheet(second_, firstChosen_ ? off : on);
}

// --- Recent search and heading ---

NotebookSearchResultsCellView::NotebookSearchResultsCellView(QWidget* parent)
    : BasicTableCellView(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 0, 0, 0);
    column->setSpacing(0);
    button_ = new QPushButton(this);
    button_->setFlat(true);
    button_->setFixedHeight(36);
    toolkit::setThemedStyleSheet(button_,
        QStringLiteral("QPushButton { text-align: left; color: {Text}; border: none; }"
                       "QPushButton:hover, QPushButton:focus { background: {SelectionGround}; }"));
    button_->setFont(toolkit::systemFont(13));
    column->addWidget(button_);
    column->addWidget(separator(this));
    // Connected once, and the title and action are read at the time of the click. Connecting in
    // configure instead would add another call each time the row is reused.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (action_)
            action_(title_);
    });
}

void NotebookSearchResultsCellView::configure(
    const QString& title, std::function<void(const QString&)> action)
{
    setupOnGround(
        true, {}, toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this), {}, toolkit::ColorRole::Ground);
    title_ = title;
    action_ = std::move(action);
    // QPushButton treats "&" as a mnemonic; the title is shown as typed.
    QString shown = title;
    // "Q&A" is set as "Q&&A" and drawn as "Q&A". Only the button's text is doubled; the action
    // receives title_ unchanged.
    button_->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    button_->setToolTip(title);
    button_->setAccessibleDescription(title);
    itemsResponders = QList<QPointer<QWidget>> { button_.data() };
}

// Does the same as a click on the button, for when the row itself has the keyboard.
bool NotebookSearchResultsCellView::onSpace(QWidget*, const toolkit::Context&)
{
    if (action_)
        action_(title_);
    return true;
}

NotebookHeaderCellView::NotebookHeaderCellView(QWidget* parent)
    : BasicTableCellView(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 0, 0);
    label_ = plainLabel(this, toolkit::ColorRole::PanelText, 13);
    column->addWidget(label_);
    column->addWidget(separator(this));
}

// Sets no keyboard stops, as a heading has nothing to act on.
void NotebookHeaderCellView::configure(const QString& text)
{
    setupOnGround(true, {}, {}, {}, toolkit::ColorRole::Ground);
    label_->setText(text);
}

} // namespace notebook
