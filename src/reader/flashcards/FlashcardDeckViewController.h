#pragma once

#include "platform/ViewController.h"
#include "reader/flashcards/FlashcardConfidenceViewController.h"
#include "reader/flashcards/FlashcardControls.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

namespace flashcards {

// The ring of a deck's marks: unanswered grey, correct green, incorrect red,
// each its whole percent of the total; an empty ring for no cards.
class ConfidenceRingButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ConfidenceRingButton(QWidget* parent = nullptr);
    void setPercentages(int unanswered, int correct, int incorrect);
    int unansweredPercent() const { return unanswered_; }
    int correctPercent() const { return correct_; }
    int incorrectPercent() const { return incorrect_; }
    QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

signals:
    void hovered(bool inside);

private:
    int unanswered_ = 0;
    int correct_ = 0;
    int incorrect_ = 0;
};

// The percent of the total each count is, truncated; 0 for a total of 0.
int percentOf(int count, int total);

// The body of a tile: clicks, Space and Return, hover and focus.
// The deck tile's face: Space and Return open the deck.
using DeckTileBody = CardFace;

class FlashcardsCoordinatorProtocol {
public:
    virtual ~FlashcardsCoordinatorProtocol() = default;
    virtual void clearPendingCard() = 0;
};

// One deck tile of the deck list: its name, card count and confidence ring;
// delete, rename and review buttons while the mouse is over it or it has
// focus. A tile without a title is the new-deck editor.
class FlashcardDeckViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit FlashcardDeckViewController(QObject* parent = nullptr);
    ~FlashcardDeckViewController() override;

    QPointer<DeckTileBody> innerView;
    QPointer<QToolButton> deleteButton;
    QPointer<QToolButton> editButton;
    QPointer<QToolButton> playButton;
    QPointer<QLineEdit> deckNameTextField;
    QPointer<QLabel> numberOfCardsLabel;
    QPointer<QPushButton> addCardsButton;
    QPointer<ConfidenceRingButton> confidenceLevelButton;
    QPointer<QPushButton> cancelButton;
    QPointer<QPushButton> saveButton;
    // The confidence popover: its panel, made on first use, and the
    // title-less window that shows it beside the ring.
    QPointer<FlashcardConfidenceViewController> popupVC;
    QPointer<QWidget> popup;

    bool haveCards = false;
    int numberUnanswered = 0;
    int numberCorrect = 0;
    int numberIncorrect = 0;
    int numberOfCards = 0;
    FlashcardsCoordinatorProtocol* delegate = nullptr;
    std::function<void()> deleteDeckMethod;
    std::function<void(const QString&)> saveDeckMethod;
    std::function<void()> playDeckMethod;
    std::function<void(bool addingCard)> openDeckMethod;
    std::function<void()> focusMethod;

    void setup(const std::optional<QString>& title, std::optional<int> numberOfCards,
        std::optional<int> numberUnanswered, std::optional<int> numberCorrect,
        std::optional<int> numberIncorrect, FlashcardsCoordinatorProtocol* delegate,
        std::function<void()> deleteDeckMethod, std::function<void(const QString&)> saveDeckMethod,
        std::function<void()> playDeckMethod, std::function<void(bool)> openDeckMethod,
        std::function<void()> focusMethod);

    bool isEditing() const;
    bool isHighlighted() const { return highlighted_; }
    void startEditing();
    // One second later the name field of a tile still being edited takes
    // the focus.
    void focusDeckNameLater();
    void endEditing(bool save);
    void highlightDeck();
    void unhighlightDeck();
    void showConfidenceLevels();
    void closeConfidenceLevels();
    // Where the popover of a size goes: beside the ring, centred on it, and
    // inside the tile's window and its screen where it fits.
    QRect confidencePopoverFrame(const QSize& size) const;

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showActions(bool shown);
    void updateCountViews();

    QString savedTitle_;
    bool highlighted_ = false;
    // The tile's own controls, held as plain objects: the event filter
    // compares with them also while one is being destroyed.
    std::vector<QPointer<QObject>> focusControls_;
    QPointer<QWidget> tileBody_;
};

} // namespace flashcards
