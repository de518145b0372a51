#pragma once

// The popover beside a text selection or a highlight of the page view: one
// round button per own highlighter and the gear, the note field, and the
// actions Copy, Create Flashcard, Define, Search with Wikipedia and Read
// aloud from here. One per open book, configured before each showing.

#include "engine/highlights/KRHighlightCollection.h"
#include "engine/highlights/KRHighlighter.h"
#include "platform/ViewController.h"
#include "popups/Menus.h"
#include "popups/PopupsProtocols.h"
#include "popups/StackViewControllers.h" // before Menus.h, whose QPointer needs it
#include "reader/highlighters/HighlightPopoverDelegate.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class KRBookReaderProtocol;
class KRPopupMenuLocation;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace shell {
class AppConfiguration;
}

namespace popups {
class Popups;
class SimpleButtonViewController;
} // namespace popups

namespace highlighters {

// The highlight a popover is for.
struct HighlightItem {
    KRHighlightToken token;
    KRHighlightCollection collection;
};

class HighlightViewController : public platform::ViewController,
                                public popups::PopupsViewController,
                                public popups::PopupsWillCloseProtocol,
                                public popups::RowSelectedProtocol,
                                public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr int highlightDiameter = 35;
    static constexpr int highlightOffset = 8;

    explicit HighlightViewController(QObject* parent = nullptr);
    ~HighlightViewController() override;

    // How far from its window's right edge the pointer may leave Create
    // Flashcard towards the deck chooser.
    static constexpr int chooserEdge = 15;

    // Before each showing. highlighters: the user's own, the active one
    // first; decks: the titles of the book's flashcard decks.
    void configure(KRBookReaderProtocol* bookVC, HighlightPopoverDelegate* delegate,
        std::optional<HighlightItem> highlight, std::shared_ptr<KRPopupMenuLocation> location,
        std::optional<KRBookTextRange> range, std::shared_ptr<KRHighlighter> activeHighlighter,
        std::vector<std::shared_ptr<KRHighlighter>> highlighters, bool flashcardsEnabled,
        QStringList decks = {}, std::shared_ptr<shell::AppConfiguration> appConfig = nullptr);
    // The book's decks arrived or changed while the popover is configured:
    // the chooser lists them from now on (an open chooser at once).
    void updateDecks(QStringList decks);
    // Shows the popover with its top left at a screen point.
    void showHighlightMenu(const QPoint& screenPoint);
    void closePopup();

    void setDelegate(popups::PopupsProtocol* presenter) override { popupDelegate_ = presenter; }
    // A deck of the chooser's menu was chosen.
    void rowSelected(int index) override;
    // The chooser's single button (no decks yet).
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    void popupWillClose(platform::Window* window) override;

    // Read by the reader to place the popover.
    popups::Popups* highlightPopup() const { return highlightPopup_.get(); }
    bool highlightPopupShowing() const { return highlightPopupShowing_; }
    int buttonAreaHeight() const { return buttonAreaHeight_; }
    int highlightersViewHeight() const { return highlightersViewHeight_; }
    int defineTop() const { return defineTop_; }
    bool isReadOnly() const { return readOnly_; }
    // The hover colour of the action buttons and the deck chooser: the
    // brand's themeColor1A once configured with it.
    QColor buttonHighlightColor() const { return buttonHighlightColor_; }
    const QStringList& decks() const { return decks_; }
    std::optional<QString> bookText() const { return bookText_; }

    // The colour buttons in the popover's order, then the gear.
    const std::vector<QPushButton*>& highlightButtons() const { return highlightButtons_; }
    const std::vector<std::shared_ptr<KRHighlighter>>& orderedHighlighters() const { return highlighters_; }
    QWidget* highlightersView() const { return highlightersView_; }
    QScrollArea* highlightersScrollView() const { return highlightersScrollView_; }
    QLabel* colorLabel() const { return colorLabel_; }
    QPlainTextEdit* noteTextView() const { return noteTextView_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* createFlashcardButton() const { return createFlashcardButton_; }
    QPushButton* lookupButton() const { return lookupButton_; }
    QPushButton* wikipediaButton() const { return wikipediaButton_; }
    QPushButton* readAloudButton() const { return readAloudFromHere_; }
    // The deck chooser while it is shown, and the controllers it shows.
    QWidget* flashcardChooser() const;
    bool buttonLaunchedMenu() const { return buttonLaunchedMenu_; }
    popups::SimpleMenuViewController* flashcardMenuVC();
    popups::SimpleButtonViewController* flashcardButtonVC();

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TextRequest;

    void buildHighlighterButtons(const std::vector<std::shared_ptr<KRHighlighter>>& list);
    void setHighlightButtonState();
    void updateContent();
    void updateButtonLayout();
    void applyButtonColors();
    void onSelectionText(const QString& text, bool ok, int generation);
    void highlightSelected(QAbstractButton* sender);
    void selectHighlighter(int index);
    void makeHighlight(int index);
    void deleteHighlight();
    void saveNote();
    void restLabel();
    // Tab and Shift-Tab in the note field: the next or previous control.
    void moveFocus(bool forward);
    void copy();
    void define();
    void drawDefinitionInReadingMode();
    void searchWeb();
    void readAloud();
    void createFlashcardTapped();
    void showFlashcardDeckMenu();
    void closeFlashcardChooser();
    void createFlashcard(const QString& text);
    void markFlashcardButton(bool marked);
    std::shared_ptr<KRHighlighter> highlightsHighlighter() const;
    bool isCurrent(const std::shared_ptr<KRHighlighter>& h) const;

    QWidget* theView_ = nullptr;
    QScrollArea* highlightersScrollView_ = nullptr;
    QWidget* highlightersView_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    QPlainTextEdit* noteTextView_ = nullptr;
    QWidget* buttonArea_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* createFlashcardButton_ = nullptr;
    QPushButton* lookupButton_ = nullptr;
    QPushButton* wikipediaButton_ = nullptr;
    QPushButton* readAloudFromHere_ = nullptr;

    KRBookReaderProtocol* bookVC_ = nullptr;
    HighlightPopoverDelegate* delegate_ = nullptr;
    popups::PopupsProtocol* popupDelegate_ = nullptr;
    std::optional<HighlightItem> highlight_;
    std::shared_ptr<KRPopupMenuLocation> location_;
    std::optional<KRBookTextRange> range_;
    std::shared_ptr<KRHighlighter> activeHighlighter_;
    std::vector<std::shared_ptr<KRHighlighter>> highlighters_;
    std::vector<QPushButton*> highlightButtons_;
    std::optional<int> selectedHighlightNumber_;
    std::optional<int> defaultHighlightNumber_;
    std::optional<QString> bookText_;
    bool readOnly_ = false;
    bool flashcardsEnabled_ = false;
    int buttonAreaHeight_ = 0;
    int highlightersViewHeight_ = 37;
    int defineTop_ = 43;
    int textGeneration_ = 0;
    std::unique_ptr<popups::Popups> highlightPopup_;
    bool highlightPopupShowing_ = false;
    // A colour click has just emptied the note field: the save while closing
    // writes nothing.
    bool noteSaveSuppressed_ = false;
    // The note of a selection already made its highlight in this showing.
    bool noteHighlightMade_ = false;
    // A note the store could not keep (highlight id, text): shown again in
    // the field for that highlight until it is saved.
    std::optional<std::pair<std::int32_t, QString>> unsavedNote_;
    bool noteAlertPending_ = false;
    // Stores the note of the shown highlight; a failure is told and the
    // text kept.
    void storeNote(const QString& text);
    QColor buttonHighlightColor_ { 0xEA, 0xF7, 0xFC };
    QStringList decks_;
    std::optional<int> selectedFlashcardDeck_;
    // The chooser is open because Create Flashcard was clicked.
    bool buttonLaunchedMenu_ = false;
    bool useMenu_ = false;
    QPointer<popups::SimpleMenuViewController> flashcardMenuVC_;
    QPointer<popups::SimpleButtonViewController> flashcardButtonVC_;
    QPointer<QWidget> chooserWindow_;
    // Where the pointer last was over Create Flashcard (global x).
    int lastPointerX_ = -1;
};

} // namespace highlighters
