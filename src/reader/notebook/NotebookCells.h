#pragma once

// The rows of the notebook lists: a chapter with its own list of
// highlights, a highlight with its note, the search-scope segments, a recent
// search and the "Recent Searches" heading.

#include "reader/notebook/NotebookReaderDelegate.h"
#include "reader/notebook/model/NotebookItems.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/Protocols.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace notebook {

class NotebookHighlightMenuCoordinator;

// What the highlight menu asks of the row that opened it.
class NotebookResultCellProtocol {
public:
    virtual ~NotebookResultCellProtocol() = default;
    virtual void viewInBook(const reader::HighlightItem& item) = 0;
    virtual void deleteHighlight(const reader::HighlightItem& item) = 0;
    virtual void addNote() = 0;
    virtual void editNote() = 0;
    virtual void noteDeleted() = 0;
};

// A label that reports clicks (the passage of a highlight row).
class ClickableLabel;

// One highlight: date, passage, note (with the publisher's name for a
// subscribed highlight), the three-dot menu and the note editor.
class NotebookItemCellView : public toolkit::BasicTableCellView,
                             public NotebookResultCellProtocol,
                             public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    // False when the note could not be stored: the editor stays open with the
    // typed text and the user is told.
    using SaveMethod = std::function<bool(const QString& note, const reader::HighlightItem& item)>;
    using ResizedMethod = std::function<void(NotebookItemCellView* cell)>;

    struct Content {
        QString date;
        QString passage;
        // The highlighter's colour behind an own passage; none for a
        // subscribed one, which is underlined instead.
        std::optional<QColor> passageBackground;
        std::optional<QColor> underlineColor;
        // A subscribed highlight's publisher, drawn in the highlighter's colour
        // before the note.
        QString publisher;
        QColor publisherColor;
        // None: the highlight has no note.
        std::optional<QString> note;
        bool noteEditable = true;
        int bottomLineIndent = 15;
    };

    explicit NotebookItemCellView(QWidget* parent = nullptr);
    ~NotebookItemCellView() override;

    void configure(const Content& content, const reader::HighlightItem& highlight,
        std::weak_ptr<NotebookReaderDelegate> reader, ResizedMethod resized, SaveMethod save);

    // NotebookResultCellProtocol
    void viewInBook(const reader::HighlightItem& item) override;
    void deleteHighlight(const reader::HighlightItem& item) override;
    void addNote() override;
    void editNote() override;
    void noteDeleted() override;

    // KeyboardPressedProtocol: Return/Space open the menu, Escape cancels the
    // note being edited.
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;
    bool onEscape(QWidget* sender, const toolkit::Context& context) override;

    void showHighlightMenu();
    void setEditMode(bool editing);
    void cancelEditing();
    void save();
    bool inEditMode() const { return inEditMode_; }
    const std::optional<reader::HighlightItem>& highlight() const { return highlight_; }
    NotebookHighlightMenuCoordinator* menuCoordinator() const { return menu_.get(); }

    QPushButton* optionsButton() const { return optionsButton_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QLabel* passageLabel() const;
    QLabel* publisherLabel() const { return publisherLabel_; }
    QLabel* noteLabel() const { return noteLabel_; }
    QPlainTextEdit* noteEditor() const { return noteEditor_; }
    QPushButton* addNoteButton() const { return addNoteButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QFrame* bottomLine() const { return bottomLine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNote(const std::optional<QString>& note);
    void updateResponders();
    void resized();
    // Tab out of the editor: asks when the note changed.
    void leaveEditor(bool forward);

    QPointer<QPushButton> optionsButton_;
    QPointer<QLabel> dateLabel_;
    QPointer<ClickableLabel> passage_;
    QPointer<QLabel> noteImage_;
    QPointer<QLabel> publisherLabel_;
    QPointer<QLabel> noteLabel_;
    QPointer<QPlainTextEdit> noteEditor_;
    QPointer<QPushButton> addNoteButton_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QFrame> bottomLine_;
    QHBoxLayout* lineRow_ = nullptr;

    std::optional<reader::HighlightItem> highlight_;
    std::weak_ptr<NotebookReaderDelegate> reader_;
    std::optional<QString> note_;
    // The note when editing began: the reference for "changed" and Cancel.
    std::optional<QString> savedNoteText_;
    bool noteEditable_ = false;
    bool inEditMode_ = false;
    ResizedMethod resizedMethod_;
    SaveMethod saveMethod_;
    std::unique_ptr<rx::DisposeBag> bag_;
    std::shared_ptr<NotebookHighlightMenuCoordinator> menu_;
};

// One chapter: title, "(count)", the arrow, and while open its own list of
// highlight rows.
class NotebookChapterCellView : public toolkit::BasicTableCellView,
                                public toolkit::NotebookChapterRow,
                                public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    using ExpandingMethod
        = std::function<void(NotebookChapterCellView* cell, const reader::HighlightListSection& section)>;
    using SizeChangedMethod = std::function<void(NotebookChapterCellView* cell, bool expanded)>;

    explicit NotebookChapterCellView(QWidget* parent = nullptr);

    void configure(const reader::HighlightListSection& section, bool expanded,
        toolkit::BasicTableView* parentTable, ExpandingMethod expanding, SizeChangedMethod sizeChanged);
    void toggleExpanded();

    // NotebookChapterRow
    QLabel* trailingTextField() const override { return countLabel_; }
    bool isExpanded() const override { return expanded_; }
    toolkit::BasicTableView* nestedTableView() const override { return table_; }

    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

    QLabel* titleLabel() const { return titleLabel_; }
    QPushButton* arrowButton() const { return arrow_; }
    const std::optional<reader::HighlightListSection>& section() const { return section_; }
    QString expandedToolTip() const { return expandedToolTip_; }
    QString collapsedToolTip() const { return collapsedToolTip_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void elideTitle();

    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> countLabel_;
    QPointer<QPushButton> arrow_;
    QPointer<QFrame> bottomLine_;
    QPointer<toolkit::BasicTableView> table_;
    QPointer<toolkit::BasicTableView> parentTable_;
    std::optional<reader::HighlightListSection> section_;
    bool expanded_ = false;
    QString expandedToolTip_;
    QString collapsedToolTip_;
    ExpandingMethod expanding_;
    SizeChangedMethod sizeChanged_;
};

// Two segments, "Highlights" and "Notes". A click chooses the clicked
// segment; a click on the chosen one changes nothing.
class NotebookSegmentedCellView : public toolkit::BasicTableCellView {
    Q_OBJECT
public:
    using SegmentChanged = std::function<void(bool firstChosen)>;

    explicit NotebookSegmentedCellView(QWidget* parent = nullptr);
    void configure(const QString& first, const QString& second, bool firstChosen, const QColor& themeColor,
        SegmentChanged changed);
    bool firstChosen() const { return firstChosen_; }
    QPushButton* segment(int index) const { return index == 0 ? first_ : second_; }
    void choose(bool first);

private:
    void showState();

    QPointer<QPushButton> first_;
    QPointer<QPushButton> second_;
    QColor theme_;
    bool firstChosen_ = true;
    SegmentChanged changed_;
};

// One recent search.
class NotebookSearchResultsCellView : public toolkit::BasicTableCellView,
                                      public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    explicit NotebookSearchResultsCellView(QWidget* parent = nullptr);
    void configure(const QString& title, std::function<void(const QString&)> action);
    QPushButton* button() const { return button_; }
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

private:
    QPointer<QPushButton> button_;
    QString title_;
    std::function<void(const QString&)> action_;
};

// A heading ("Recent Searches").
class NotebookHeaderCellView : public toolkit::BasicTableCellView {
    Q_OBJECT
public:
    explicit NotebookHeaderCellView(QWidget* parent = nullptr);
    void configure(const QString& text);
    QLabel* label() const { return label_; }

private:
    QPointer<QLabel> label_;
};

} // namespace notebook
