#pragma once

// The rows of the table-based notebook panel: the Highlights / Notes switch
// and a highlight with its note. Both report to their owner only through
// their relays.

#include "reader/notebook/NotebookCells.h"
#include "reader/notebook/NotebookReaderDelegate.h"
#include "reader/notebook/model/NotebookItems.h"
#include "toolkit/tables/PanelCellView.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shell {
class AppConfiguration;
}

namespace notebook {

class NotebookHighlightMenuCoordinator;

// Two segments in a panel row. A click chooses the clicked segment and
// publishes the choice; a click on the chosen one changes nothing.
class SegmentedControlCellView : public toolkit::PanelCellView {
    Q_OBJECT
public:
    static constexpr const char* identifier = "SegmentedControlCellView";

    explicit SegmentedControlCellView(QWidget* parent = nullptr);

    // True: the first segment; none: nothing chosen since the last set-up.
    const rx::BehaviorRelay<std::optional<bool>> _firstChosen { std::optional<bool>(true) };
    bool firstChosenState = true;
    std::unique_ptr<rx::DisposeBag> disposeBag;

    void setup(const QString& firstTitle, const QString& secondTitle, bool firstChosen,
        const std::optional<QColor>& backgroundColor, double segmentWidth, double bottomLineLeading,
        const std::shared_ptr<shell::AppConfiguration>& appConfig, bool showBottomLine);
    void choose(bool first);

    QPushButton* segment(int index) const { return index == 0 ? first_ : second_; }
    QFrame* bottomLine() const { return bottomLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void layoutRow();

    QPointer<QPushButton> first_;
    QPointer<QPushButton> second_;
    QPointer<QFrame> bottomLine_;
    QColor theme_ { 0x00, 0x7F, 0xAD };
    double segmentWidth_ = 146;
    double bottomLineLeading_ = 0;
};

// One highlight of the table-based panel: date, passage, note, the
// three-dot menu and the note editor. Committed notes and the edit state go
// out on the relays; the row stores nothing itself.
class NotebookResultCellView : public toolkit::PanelCellView, public NotebookResultCellProtocol {
    Q_OBJECT
public:
    static constexpr const char* identifier = "NotebookResultCellView";
    using NoteOutput = std::pair<std::optional<QString>, std::optional<reader::HighlightItem>>;

    struct Content {
        QString date;
        QString passage;
        // The highlighter's colour behind an own passage.
        std::optional<QColor> passageBackground;
        // A subscribed passage is underlined in this colour instead.
        std::optional<QColor> underlineColor;
        // A subscribed highlight's publisher, before the note, in this colour.
        QString publisher;
        QColor publisherColor;
        std::optional<QString> note;
        bool noteEditable = true;
        std::optional<QColor> backgroundColor;
        int bottomLineIndent = 15;
    };

    explicit NotebookResultCellView(QWidget* parent = nullptr);
    ~NotebookResultCellView() override;

    const rx::BehaviorRelay<NoteOutput> noteTextOutput { NoteOutput() };
    const rx::BehaviorRelay<bool> inEditMode { false };
    std::unique_ptr<rx::DisposeBag> disposeBag;

    // Without a highlight or a reader only the accessibility label is set.
    void configure(const Content& content, const std::shared_ptr<shell::AppConfiguration>& appConfig,
        const std::optional<reader::HighlightItem>& context, std::weak_ptr<NotebookReaderDelegate> delegate);

    // Height of a row that is not on screen.
    static double rowHeight(const QString& highlightedText, const std::optional<QString>& noteText,
        bool inEditMode, bool noteEditable, double width);
    static QFont textFont();
    double measuredHeight(double width);

    void setEditMode(bool editing);
    void cancelEditing();
    void save();
    void showHighlightMenu();

    // NotebookResultCellProtocol
    void viewInBook(const reader::HighlightItem& item) override;
    void deleteHighlight(const reader::HighlightItem& item) override;
    void addNote() override;
    void editNote() override;
    void noteDeleted() override;

    // Return or Space on the selected row opens the highlight menu.
    bool handleKeyAction(QWidget* window) override;

    const std::optional<reader::HighlightItem>& highlight() const { return highlight_; }
    bool editing() const { return editing_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QLabel* passageLabel() const { return passage_; }
    QLabel* noteLabel() const { return noteLabel_; }
    QPlainTextEdit* noteEditor() const { return editor_; }
    QPushButton* optionsButton() const { return optionsButton_; }
    QPushButton* addNoteButton() const { return addNoteButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QFrame* bottomLine() const { return bottomLine_; }
    NotebookHighlightMenuCoordinator* menuCoordinator() const { return menu_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNote();
    void layoutRow();
    void endEditing();

    QPointer<QLabel> dateLabel_;
    QPointer<QPushButton> optionsButton_;
    QPointer<QLabel> passage_;
    QPointer<QLabel> noteImage_;
    QPointer<QLabel> noteLabel_;
    QPointer<QPlainTextEdit> editor_;
    QPointer<QPushButton> addNoteButton_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QFrame> bottomLine_;

    std::optional<reader::HighlightItem> highlight_;
    std::weak_ptr<NotebookReaderDelegate> reader_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    // The note shown, with the publisher's name before it when subscribed.
    std::optional<QString> note_;
    QString publisher_;
    QColor publisherColor_;
    // The note when editing began.
    std::optional<QString> savedNoteText_;
    bool noteEditable_ = false;
    bool editing_ = false;
    bool addingNote_ = false;
    int bottomLineIndent_ = 15;
    double lastWidth_ = 0;
    std::shared_ptr<NotebookHighlightMenuCoordinator> menu_;
};

} // namespace notebook
