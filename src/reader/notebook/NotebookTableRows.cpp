/*
 * Builds and runs two kinds of notebook panel row by placing child widgets by hand: a two-segment
 * switch, and a highlight with its date, passage and note. An owner first fills a row through
 * setup or configure, which resets the relays and drops the subscriptions held in the row's bag,
 * so it has to subscribe afterwards. In the highlight row, clicks, keys and focus changes lead to
 * setEditMode, which switches between the shown note and the editor. Finished text leaves through
 * noteTextOutput together with its highlight, while note_ keeps its old value until the owner
 * configures the row again. Row heights are computed apart from the widgets, so the sums in
 * rowHeight and layoutRow have to change together.
 */
#include "reader/notebook/NotebookTableRows.h"

#include "toolkit/palette/Theme.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace notebook {

using reader::HighlightItem;

namespace {

// Space above the passage, taken by the date and the three-dot button. rowHeight and layoutRow
// both start from it.
constexpr double passageTop = 35;
constexpr double editorHeight = 145;
// Has to hold the editor and the buttons under it. layoutRow uses 145 for the editor, a gap of 10
// and 22 for the buttons, 177 in all, which leaves some room below.
constexpr double editingExtra = 200;
constexpr double addNoteExtra = 27;

// The height of a text wrapped at the width, at most the lines.
double textHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    // Wraps the text in a practically endless rectangle, then cuts the result to maxLines line
    // spacings and rounds up, so that no pixel row is lost. With a spacing of 20 and a limit of 2,
    // a text of five lines counts as 40 and not 100.
    const QFontMetricsF metrics(font);
    const double lines = maxLines * metrics.lineSpacing();
    if (text.isEmpty())
        return 0;
    // The width is kept at 1 or more because callers subtract margins, and a row not yet sized
    // would give a negative one.
    const QRectF bounds = metrics.boundingRect(
        QRectF(0, 0, std::max(1.0, width), 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    return std::ceil(std::min(bounds.height(), lines));
}

// The label starts as plain text, but showNote switches the note label to rich text when there is
// a publisher, and back again.
QLabel* plainLabel(QWidget* parent, toolkit::ColorRole color, double size)
{
    auto* label = new QLabel(parent);
    // Passages, notes and names are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(toolkit::systemFont(size));
    toolkit::setTextRole(label, color);
    return label;
}

// Save and Cancel depend on not taking the focus. If they took it, the editor's FocusOut would run
// endEditing before the click arrived, and Cancel would publish the very text it should drop.
QPushButton* linkButton(QWidget* parent, const QString& title)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(toolkit::systemFont(14));
    // A click leaves the keyboard focus in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void styleLink(QPushButton* button, const std::shared_ptr<shell::AppConfiguration>& config, bool centred)
{
    // Without a configuration two fixed colours stand in, so a row can be styled either way.
    const QColor normal = config ? config->themeColorA(6) : QColor(QStringLiteral("#007fad"));
    const QColor hover = config ? config->themeColorA(8) : QColor(QStringLiteral("#005a75"));
    // The brand's link colours by day; at night the link colour that reads on
    // the dark ground.
    const QPointer<QPushButton> target(button);
    // The callback can run again on a later theme change, hence the guarded pointer to the button.
    // The hover colour belongs to the day colour: if link equals normal, #007fad say, hovering
    // gives #005a75, and with another link colour hovering changes nothing.
    toolkit::onThemeColor(
        button, toolkit::ColorRole::Link, normal,
        [target, normal, hover, centred](const QColor& link) {
            if (!target)
                return;
            target->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: %3; }"
                               "QPushButton:hover { color: %2; }")
                    .arg(link.name(), (link == normal ? hover : link).name(),
                        centred ? QStringLiteral("center") : QStringLiteral("left")));
        },
        QStringLiteral("link"));
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    // A frame without a shape draws nothing itself, so the line is visible just through its filled
    // Window colour.
    line->setAutoFillBackground(true);
    toolkit::setRoleColor(line, QPalette::Window, toolkit::ColorRole::Separator);
    return line;
}

} // namespace

// --- Segments ---

SegmentedControlCellView::SegmentedControlCellView(QWidget* parent)
    : PanelCellView(parent)
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
    first_ = new QPushButton(this);
    second_ = new QPushButton(this);
    for (QPushButton* b : { first_.data(), second_.data() })
        b->setCheckable(true);
    // Clicks go through choose, so a click and a call from code follow the same path.
    connect(first_, &QPushButton::clicked, this, [this] { choose(true); });
    connect(second_, &QPushButton::clicked, this, [this] { choose(false); });
    bottomLine_ = separator(this);
    bottomLine_->hide();
}

void SegmentedControlCellView::setup(const QString& firstTitle, const QString& secondTitle, bool firstChosen,
    const std::optional<QColor>& backgroundColor, double segmentWidth, double bottomLineLeading,
    const std::shared_ptr<shell::AppConfiguration>& appConfig, bool showBottomLine)
{
    // The old bag goes before the relay is reset, so that subscribers held in it don't receive the
    // empty value as if it were a choice.
    disposeBag = std::make_unique<rx::DisposeBag>();
    first_->setText(platform::localized(firstTitle));
    second_->setText(platform::localized(secondTitle));
    first_->setAccessibleName(first_->text());
    second_->setAccessibleName(second_->text());
    segmentWidth_ = segmentWidth;
    // A behavior relay hands its latest value to each new subscriber. Clearing it keeps a reused
    // row from reporting the choice made in its former use; the starting segment is in
    // firstChosenState.
    _firstChosen.accept(std::nullopt);
    firstChosenState = firstChosen;
    // Without a configuration the colour of the last set-up stays, or the field's default if there
    // was none.
    if (appConfig)
        theme_ = appConfig->themeColorA(6);
    // The panel's ground, or the row's own colour (kept by day).
    const auto role = backgroundColor ? toolkit::ColorRole::SelectionGround : toolkit::ColorRole::Ground;
    setBackgroundColorRole(role, backgroundColor.value_or(QColor()));
    setWantsLayer(true);
    setAutoFillBackground(true);
    toolkit::setRoleColor(this, QPalette::Window, role);
    bottomLineLeading_ = bottomLineLeading;
    bottomLine_->setVisible(showBottomLine);
    showState();
    layoutRow();
}

void SegmentedControlCellView::choose(bool first)
{
    // A checkable button has already flipped its own check mark when clicked arrives, so without
    // showState a click on the chosen segment would leave both unchecked.
    if (first == firstChosenState) {
        // The chosen segment stays chosen.
        showState();
        return;
    }
    // State and look change before the relay fires, so a subscriber that reads firstChosenState
    // sees the new value.
    firstChosenState = first;
    showState();
    _firstChosen.accept(first);
}

void SegmentedControlCellView::showState()
{
    first_->setChecked(firstChosenState);
    second_->setChecked(!firstChosenState);
    // The one arg call fills each %1 with the theme colour, while {Ground} stays in the text for
    // setThemedStyleSheet.
    const QString style = QStringLiteral(
        "QPushButton { border: 1px solid %1; color: %1; background: {Ground}; padding: 2px; }"
        "QPushButton:checked { background: %1; color: #FFFFFF; }")
                              .arg(theme_.name());
    toolkit::setThemedStyleSheet(first_, style);
    toolkit::setThemedStyleSheet(second_, style);
}

// Centres the pair as one block. In a row 400 wide with segments of 146, the total is 292, so the
// first starts at 54 and the second at 200. If the row is narrower than the pair, x stays 0 and
// the second segment runs past the right edge.
void SegmentedControlCellView::layoutRow()
{
    const int w = static_cast<int>(segmentWidth_);
    const int h = 26;
    const int total = 2 * w;
    const int x = std::max(0, (width() - total) / 2);
    const int y = std::max(0, (height() - h) / 2);
    first_->setGeometry(x, y, w, h);
    second_->setGeometry(x + w, y, w, h);
    const int leading = static_cast<int>(bottomLineLeading_);
    bottomLine_->setGeometry(leading, height() - 1, std::max(0, width() - leading), 1);
}

void SegmentedControlCellView::resizeEvent(QResizeEvent* event)
{
    PanelCellView::resizeEvent(event);
    layoutRow();
}

// --- Highlight row ---

NotebookResultCellView::NotebookResultCellView(QWidget* parent)
    : PanelCellView(parent)
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
    dateLabel_ = plainLabel(this, toolkit::ColorRole::PanelText, 13);
    optionsButton_ = new QPushButton(this);
    optionsButton_->setFlat(true);
    optionsButton_->setObjectName(QStringLiteral("optionsButton"));
    optionsButton_->setIcon(QPixmap::fromImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("3-dot_menu")), QColor(QStringLiteral("#757575")))));
    optionsButton_->setToolTip(platform::localized(QStringLiteral("Highlight Menu")));
    optionsButton_->setAccessibleName(optionsButton_->toolTip());
    optionsButton_->setFocusPolicy(Qt::NoFocus);
    passage_ = plainLabel(this, toolkit::ColorRole::Text, 14);
    passage_->setWordWrap(true);
    passage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteImage_ = new QLabel(this);
    noteImage_->setPixmap(QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("note")))
                              .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // It only marks the note, which the row's own name reads out.
    platform::Accessibility::setElement(noteImage_, false);
    noteLabel_ = plainLabel(this, toolkit::ColorRole::Text, 14);
    noteLabel_->setWordWrap(true);
    noteLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    editor_ = new QPlainTextEdit(this);
    editor_->setFont(textFont());
    toolkit::setRoleColor(editor_, QPalette::Base, toolkit::ColorRole::Ground);
    toolkit::setRoleColor(editor_, QPalette::Text, toolkit::ColorRole::Text);
    toolkit::setRoleColor(editor_, QPalette::PlaceholderText, toolkit::ColorRole::SecondaryText);
    // Tab moves on instead of typing a tab character. The editor then loses the focus, which ends
    // the editing through endEditing.
    editor_->setTabChangesFocus(true);
    // The filter lets the row see Escape and the focus changes, which the editor would otherwise
    // keep to itself.
    editor_->installEventFilter(this);
    addNoteButton_ = linkButton(this, platform::localized(QStringLiteral("Add Note")));
    addNoteButton_->setToolTip(platform::localized(QStringLiteral("Enter a note to add to the highlight")));
    saveButton_ = linkButton(this, platform::localized(QStringLiteral("Save")));
    cancelButton_ = linkButton(this, platform::localized(QStringLiteral("Cancel")));
    bottomLine_ = separator(this);
    // The list type is spelled out because the pointers guard different widget classes. showNote
    // later decides which of these appear.
    for (QWidget* w : std::initializer_list<QWidget*> {
             editor_, saveButton_, cancelButton_, addNoteButton_, noteImage_, noteLabel_ })
        w->hide();
}

NotebookResultCellView::~NotebookResultCellView() = default;

QFont NotebookResultCellView::textFont()
{
    return toolkit::systemFont(14);
}

// Static, so an owner can size rows that have no widget. Editing wins over a note, and a note over
// the Add Note link. With a passage 40 high the row is 35 + 40 + 8 = 83, plus 200 while editing
// (283), plus 28 for a note 20 high (111), or plus 27 for the link (110). The margins of 50 and 26
// match the label widths in layoutRow.
double NotebookResultCellView::rowHeight(const QString& highlightedText,
    const std::optional<QString>& noteText, bool editing, bool noteEditable, double width)
{
    double height = passageTop + textHeight(highlightedText, textFont(), width - 50, 2) + 8;
    if (editing)
        height += editingExtra;
    else if (noteText && !noteText->isEmpty())
        height += textHeight(*noteText, textFont(), width - 26, 3) + 8;
    else if (noteEditable)
        height += addNoteExtra;
    return height;
}

void NotebookResultCellView::configure(const Content& content,
    const std::shared_ptr<shell::AppConfiguration>& appConfig, const std::optional<HighlightItem>& context,
    std::weak_ptr<NotebookReaderDelegate> delegate)
{
    setAccessibleName(content.note
            ? platform::localizedFormat(
                QStringLiteral("Highlight, created on: %@, highlighted text: %@, note text: %@"),
                content.date, content.passage, *content.note)
            : platform::localizedFormat(QStringLiteral("Highlight, created on: %@, highlighted text: %@"),
                content.date, content.passage));
    if (!context || delegate.expired())
        return;
    // Replacing the bag drops the button subscriptions of the row's last use; otherwise each reuse
    // would add one more and a single tap would act several times. The owner's subscriptions in it
    // end too, before the relays are reset.
    disposeBag = std::make_unique<rx::DisposeBag>();
    appConfig_ = appConfig;
    highlight_ = context;
    reader_ = std::move(delegate);
    // The relay would otherwise replay the previous highlight's note to the next subscriber.
    noteTextOutput.accept(NoteOutput());
    inEditMode.accept(false);
    editing_ = false;
    addingNote_ = false;
    savedNoteText_.reset();
    noteEditable_ = content.noteEditable;
    bottomLineIndent_ = content.bottomLineIndent;

    dateLabel_->setText(content.date);
    dateLabel_->setToolTip(content.date);
    passage_->setText(content.passage);
    // The label is cut to two lines, so the tooltip carries the whole passage.
    passage_->setToolTip(content.passage);
    QString style;
    if (content.passageBackground)
        style += QStringLiteral("background-color: %1;").arg(content.passageBackground->name());
    if (content.underlineColor)
        style += QStringLiteral("border-bottom: 2px solid %1;").arg(content.underlineColor->name());
    // Dark text on a highlighter's colour in every theme; on the panel's own
    // ground the panel's text colour.
    toolkit::setThemedStyleSheet(passage_,
        QStringLiteral("QLabel { color: %1; %2 }")
            .arg(content.passageBackground ? QStringLiteral("#1C1C1C") : QStringLiteral("{Text}"), style));
    QFont font = textFont();
    font.setUnderline(content.underlineColor.has_value());
    passage_->setFont(font);

    publisher_ = content.publisher;
    publisherColor_ = content.publisherColor;
    // A note of nothing but white space counts as no note, so the row offers Add Note instead. Any
    // other note keeps its outer spaces.
    note_ = content.note && !content.note->trimmed().isEmpty() ? content.note : std::nullopt;
    editor_->setReadOnly(!noteEditable_);
    editor_->setPlainText(note_.value_or(QString()));
    editor_->setToolTip(note_.value_or(QString()));
    styleLink(saveButton_, appConfig_, false);
    styleLink(cancelButton_, appConfig_, false);
    styleLink(addNoteButton_, appConfig_, false);

    // Taps reach the row through a guarded pointer, so one that comes after the row is destroyed
    // does nothing.
    const QPointer<NotebookResultCellView> weak(this);
    disposeBag->add(toolkit::taps(optionsButton_).subscribe([weak](rx::Unit) {
        if (weak)
            weak->showHighlightMenu();
    }));
    if (noteEditable_) {
        disposeBag->add(toolkit::taps(saveButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->save();
        }));
        disposeBag->add(toolkit::taps(cancelButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->cancelEditing();
        }));
        disposeBag->add(toolkit::taps(addNoteButton_).subscribe([weak](rx::Unit) {
            if (weak)
                weak->addNote();
        }));
    }
    // The panel's ground, or the row's own colour (kept by day).
    const auto role
        = content.backgroundColor ? toolkit::ColorRole::SelectionGround : toolkit::ColorRole::Ground;
    setBackgroundColorRole(role, content.backgroundColor.value_or(QColor()));
    setWantsLayer(true);
    setAutoFillBackground(true);
    toolkit::setRoleColor(this, QPalette::Window, role);
    // Comes after the note, publisher and edit state are set, since it chooses the visible widgets
    // from them and lays out the row.
    showNote();
    measuredHeight(width());
}

// Derives what is visible from note_, editing_ and noteEditable_. The label and the editor are
// never shown together, and Add Note needs an editable row with no note that isn't being edited.
void NotebookResultCellView::showNote()
{
    const bool hasNote = note_.has_value();
    noteImage_->setVisible(hasNote || editing_);
    noteLabel_->setVisible(hasNote && !editing_);
    QString shown = note_.value_or(QString());
    if (hasNote && !publisher_.isEmpty()) {
        // The publisher's name, then the note, in the label's colour (a
        // highlighter's light colour does not read on the panel); both stay
        // plain text.
        noteLabel_->setTextFormat(Qt::RichText);
        // Escaping comes before the line breaks are inserted, or the br tags would be escaped as
        // well: "a<b", a new line and "c" become "a&lt;b<br>c". Both values go into one arg call,
        // so a "%2" inside the publisher's name stays as it is.
        noteLabel_->setText(
            QStringLiteral("<span>%1</span> %2")
                .arg(publisher_.toHtmlEscaped(),
                    note_->toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        shown = publisher_ + QLatin1Char(' ') + *note_;
    } else {
        // A reused row may still be set to rich text from an earlier publisher, which would make a
        // plain note read as markup.
        noteLabel_->setTextFormat(Qt::PlainText);
        noteLabel_->setText(shown);
    }
    // Holds the whole text, as the label shows at most three lines.
    noteLabel_->setToolTip(shown);
    addNoteButton_->setVisible(!hasNote && noteEditable_ && !editing_);
    editor_->setVisible(editing_);
    saveButton_->setVisible(editing_);
    cancelButton_->setVisible(editing_);
    layoutRow();
}

// Measures the same joined text the label shows: publisher "Lab" and note "Read this" count as
// "Lab Read this". showNote and layoutRow join the two in the same way, and all three have to
// agree or the note gets cut off.
double NotebookResultCellView::measuredHeight(double width)
{
    lastWidth_ = width;
    const QString note
        = note_ ? (publisher_.isEmpty() ? *note_ : publisher_ + QLatin1Char(' ') + *note_) : QString();
    return rowHeight(passage_->text(), note_ ? std::optional<QString>(note) : std::nullopt, editing_,
        noteEditable_, width);
}

// With a passage 40 high, the passage sits at 31 and y is 35 + 40 + 4 = 79. While editing, the
// editor takes 79 to 224 and the buttons 234 to 256, within the 283 that rowHeight gives. The
// horizontal sums are floored at 0 for rows not yet sized.
void NotebookResultCellView::layoutRow()
{
    const int w = width();
    dateLabel_->setGeometry(15, 8, std::max(0, w - 55), 20);
    optionsButton_->setGeometry(std::max(0, w - 38), 6, 28, 22);
    const int passageHeight = static_cast<int>(textHeight(passage_->text(), textFont(), w - 50, 2));
    passage_->setGeometry(15, static_cast<int>(passageTop) - 4, std::max(0, w - 50), passageHeight);
    int y = static_cast<int>(passageTop) + passageHeight + 4;
    noteImage_->setGeometry(4, y + 2, 14, 14);
    if (editing_) {
        editor_->setGeometry(20, y, std::max(0, w - 35), static_cast<int>(editorHeight));
        cancelButton_->setGeometry(std::max(0, w - 130), y + static_cast<int>(editorHeight) + 10, 55, 22);
        saveButton_->setGeometry(std::max(0, w - 65), y + static_cast<int>(editorHeight) + 10, 50, 22);
    } else if (note_) {
        const QString note = publisher_.isEmpty() ? *note_ : publisher_ + QLatin1Char(' ') + *note_;
        noteLabel_->setGeometry(
            20, y, std::max(0, w - 26), static_cast<int>(textHeight(note, textFont(), w - 26, 3)));
    } else {
        addNoteButton_->setGeometry(15, y, 120, 22);
    }
    bottomLine_->setGeometry(bottomLineIndent_, height() - 1, std::max(0, w - bottomLineIndent_), 1);
}

void NotebookResultCellView::resizeEvent(QResizeEvent* event)
{
    PanelCellView::resizeEvent(event);
    layoutRow();
}

void NotebookResultCellView::setEditMode(bool editing)
{
    // Set before any widget is shown or hidden. Hiding an editor that has the focus sends it a
    // FocusOut, and eventFilter would take that for the end of an edit if editing_ were still
    // true.
    editing_ = editing;
    editor_->setStyleSheet(
        editing ? QStringLiteral("QPlainTextEdit { border: 1px solid #DADADA; }") : QString());
    if (!editing)
        addingNote_ = false;
    noteImage_->setVisible(note_.has_value() || editing);
    noteLabel_->setVisible(note_.has_value() && !editing);
    editor_->setVisible(editing);
    saveButton_->setVisible(editing);
    cancelButton_->setVisible(editing);
    // Leaving edit mode doesn't bring the link back. Callers that need it call showNote
    // afterwards.
    if (editing)
        addNoteButton_->hide();
    layoutRow();
    // Published after the layout, so subscribers find the row already in its new state.
    inEditMode.accept(editing);
    measuredHeight(lastWidth_);
}

void NotebookResultCellView::addNote()
{
    if (!noteEditable_)
        return;
    // An empty starting text marks the note as new, and by it save recognises one left blank. It
    // differs from no value, with which endEditing closes the editor without publishing.
    savedNoteText_ = QString();
    addingNote_ = true;
    editor_->setPlainText(QString());
    editor_->setPlaceholderText(platform::localized(QStringLiteral("Add Note")));
    editor_->setAccessibleDescription(editor_->placeholderText());
    addNoteButton_->hide();
    setEditMode(true);
}

void NotebookResultCellView::editNote()
{
    if (!noteEditable_)
        return;
    // Kept so that cancelling can restore it and endEditing can tell whether anything changed.
    savedNoteText_ = note_.value_or(QString());
    editor_->setPlainText(*savedNoteText_);
    setEditMode(true);
}

// Resets the row's own copy and closes the editor without publishing a note. showNote then offers
// Add Note again if the row is editable.
void NotebookResultCellView::noteDeleted()
{
    note_.reset();
    savedNoteText_.reset();
    editor_->setPlainText(QString());
    setEditMode(false);
    showNote();
}

void NotebookResultCellView::save()
{
    if (!editing_ || !highlight_)
        return;
    const QString text = editor_->toPlainText();
    // Blank text is dropped only where there was no text before. If the note was "abc" and the
    // editor is now empty, the empty text is published, so the owner learns that the note was
    // cleared.
    if (text.trimmed().isEmpty() && savedNoteText_.value_or(QString()).isEmpty()) {
        // A new note left empty: nothing to keep.
        savedNoteText_.reset();
        setEditMode(false);
        showNote();
        return;
    }
    savedNoteText_.reset();
    setEditMode(false);
    editor_->setToolTip(text);
    // Publishes the untrimmed text even when it equals the old note, unlike endEditing. It goes
    // last, so a subscriber that configures the row at once isn't overwritten by later steps here.
    noteTextOutput.accept(NoteOutput(text, highlight_));
}

void NotebookResultCellView::cancelEditing()
{
    if (!editing_)
        return;
    // Goes back to the text from the start of the edit, or to the current note if none was kept.
    // Nothing is sent on noteTextOutput.
    editor_->setPlainText(savedNoteText_.value_or(note_.value_or(QString())));
    savedNoteText_.reset();
    setEditMode(false);
    showNote();
}

void NotebookResultCellView::endEditing()
{
    // The focus left the open editor (a click elsewhere).
    if (!editing_)
        return;
    // No starting text means that setEditMode was called directly, so there is nothing to compare
    // with and nothing is published.
    if (!savedNoteText_) {
        setEditMode(false);
        return;
    }
    // Read before the editor is put back to its old text. If "abc" was changed to "abcd", the
    // editor and the label return to "abc" and "abcd" goes out on the relay.
    const QString text = editor_->toPlainText();
    const QString before = *savedNoteText_;
    editor_->setPlainText(before);
    editor_->setToolTip(before);
    if (text == before) {
        setEditMode(false);
        showNote();
        return;
    }
    savedNoteText_.reset();
    setEditMode(false);
    showNote();
    // Sent after the row has closed its editor, so a subscriber may configure it again straight
    // away.
    if (highlight_)
        noteTextOutput.accept(NoteOutput(text, highlight_));
}

bool NotebookResultCellView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && editing_) {
                // Escape is consumed here, so it closes the editor without also reaching whatever
                // surrounds the row.
                cancelEditing();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && noteEditable_ && !editing_ && editor_->isVisible()) {
            LOG_DEBUG("note editing begins");
            savedNoteText_ = editor_->toPlainText();
            setEditMode(true);
        } else if (event->type() == QEvent::FocusOut && editing_) {
            // Opening the editor's context menu, for example, gives the popup reason, and ending
            // the edit there would take the editor away from under its menu. Tab or a click on
            // another focusable widget does end it.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A window switch or a popup keeps the editor open.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                endEditing();
        }
    }
    return PanelCellView::eventFilter(watched, event);
}

bool NotebookResultCellView::handleKeyAction(QWidget*)
{
    // False reports the key as unhandled when the row has no highlight to show a menu for.
    if (!highlight_)
        return false;
    showHighlightMenu();
    return true;
}

void NotebookResultCellView::showHighlightMenu()
{
    if (!highlight_)
        return;
    // Created on first use and then kept. The highlight is passed at each opening, so a reused row
    // shows the menu for its current one.
    if (!menu_)
        menu_ = std::make_shared<NotebookHighlightMenuCoordinator>(this);
    menu_->showMenu(optionsButton_, *highlight_, QColor(QStringLiteral("#DADADA")));
}

void NotebookResultCellView::viewInBook(const HighlightItem& item)
{
    // Does nothing once the reader is gone, as the row holds it weakly. The local variable doesn't
    // hide the namespace of the same name, because a name before :: is looked up among namespaces
    // and types alone.
    if (auto reader = reader_.lock())
        reader->notebookGoTo(reader::collectionOf(item).getBookLocation(reader::tokenOf(item)));
}

void NotebookResultCellView::deleteHighlight(const HighlightItem& item)
{
    // Passes the request on and leaves the row as it is.
    if (auto reader = reader_.lock())
        reader->notebookDeleteHighlight(reader::tokenOf(item), reader::collectionOf(item));
}

} // namespace notebook
