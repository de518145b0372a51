#pragma once

#ifndef Q_MOC_RUN
#include "engine/books/KRBook.h"
#endif
#ifndef Q_MOC_RUN
#include "engine/books/KRBookLocation.h"
#endif
#include "platform/ViewController.h"
#include "reader/flashcards/FlashcardControls.h"
#ifndef Q_MOC_RUN
#include "reader/flashcards/FlashcardFigurePickerViewController.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/model/FlashcardCardViewModel.h"
#endif
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

namespace flashcards {

// One side of a card as the card view holds it.
class CardData {
public:
    bool isText = true;
    std::optional<QString> text;
    std::optional<QImage> image;
    QString tooltip;
    std::shared_ptr<figures::FigureViewModel> figureViewModel;
    std::optional<QString> imagePath;
    std::optional<KRBookLocation> imageLocation;
    std::optional<QString> altText;
    std::optional<KRFlashcardContentRecord> originalRecord;

    // An empty text side; the original record stays.
    void reset();
};

// A side's content record for an image in the book.
KRFlashcardContentRecord contentRecord(const QString& imagePath, const std::optional<QString>& altText);
// A side's content record for one of the book's figures: its image path,
// alternative text, caption title and body.
KRFlashcardContentRecord contentRecord(const figures::FigureViewModel& figure);
// The placeholder of an image side whose picture is not (or cannot be) shown.
QImage placeholderPicture();

// What the card view asks of its coordinator.
class FlashcardCardViewDelegate {
public:
    virtual ~FlashcardCardViewDelegate() = default;
    virtual void saveCard(const std::shared_ptr<FlashcardCardViewModel>& card,
        const KRFlashcardContentRecord& front, const KRFlashcardContentRecord& back)
        = 0;
    // True when a new card's editor went away.
    virtual bool cancelCardEditing() = 0;
    virtual void deleteCard(const std::shared_ptr<FlashcardCardViewModel>& card) = 0;
    // Opens the figure picker for the card (none for a new one); the chosen
    // figure comes back through the viewer.
    virtual void showFigurePicker(
        const std::shared_ptr<FlashcardCardViewModel>& card, FlashcardsViewerProtocol* viewer)
    {
        (void)card, (void)viewer;
    }
};

// The body of a card: clicks, Space, hover and focus.
using CardBody = CardFace;

// One card of an open deck: in view mode one side at a time (a click or
// Space turns it), a confidence bar, delete and edit buttons while hovered
// or focused; in edit mode the card editor with both sides.
class FlashcardViewController : public platform::ViewController, public FlashcardsViewerProtocol {
    Q_OBJECT
public:
    explicit FlashcardViewController(QObject* parent = nullptr);

    static constexpr int maxLines = 5;
    // Card panel heights in view mode, in points.
    static constexpr double viewingCardHeight = 165;
    static constexpr double hoverGrowth = 5;
    // The editor's card panel without its two text areas.
    static constexpr double editingCardHeight = 125;
    // The view around the card panel is this much higher.
    static constexpr double cardMargin = 8;

    // Measures a text's height for a width (no line limit); tests replace
    // it to give exact heights. An empty function restores the real one.
    using TextMeasure = std::function<double(const QString& text, const QFont& font, int width)>;
    static void setTextMeasureForTesting(TextMeasure measure);

    QPointer<CardBody> innerView;
    QPointer<QLabel> confidenceGraphic;
    QPointer<QToolButton> deleteButton;
    QPointer<QToolButton> editButton;
    QPointer<QLabel> viewOnlyTextLabel;
    QPointer<QLabel> viewOnlyImageView;
    QPointer<QPushButton> moreButton;
    QPointer<QWidget> editArea;
    QPointer<QPlainTextEdit> frontTextView;
    QPointer<QPlainTextEdit> backTextView;
    QPointer<QLabel> frontTextImageView;
    QPointer<QLabel> backTextImageView;
    QPointer<QToolButton> frontImageDelete;
    QPointer<QToolButton> backImageDelete;
    QPointer<QToolButton> frontTextInsertFigure;
    QPointer<QToolButton> backTextInsertFigure;
    QPointer<QLabel> frontErrorLabel;
    QPointer<QLabel> backErrorLabel;
    QPointer<QPushButton> swapButton;
    QPointer<QPushButton> cancelButton;
    QPointer<QPushButton> saveButton;

    std::shared_ptr<FlashcardCardViewModel> card;
    FlashcardCardViewDelegate* delegate = nullptr;
    bool showConfidence = false;
    bool showingFront = true;
    bool expanded = false;
    // The book has figures: the editor offers the insert-figure buttons.
    bool hasFigures = false;
    std::shared_ptr<CardData> frontCardData = std::make_shared<CardData>();
    std::shared_ptr<CardData> backCardData = std::make_shared<CardData>();
    std::shared_ptr<KRBook> book;
    std::function<void()> sizeChangedMethod;
    std::function<void()> focusMethod;

    void configure(std::shared_ptr<FlashcardCardViewModel> card, FlashcardCardViewDelegate* delegate,
        bool showConfidence, const std::optional<QString>& text, const std::optional<QString>& imagePath,
        const std::optional<KRBookLocation>& imageLocation, const std::optional<QString>& altText,
        std::shared_ptr<KRBook> book, std::function<void()> sizeChangedMethod,
        std::function<void()> focusMethod);

    bool isEditing() const;
    void flip();
    void startEditing();
    // Validates and saves (true) or cancels; answers whether editing ended.
    bool endEditing(bool save);
    void swapSides();
    void removeImage(bool front);
    // Asks the coordinator for the figure picker for a side.
    void insertFigure(bool front);
    // FlashcardsViewerProtocol
    void setFigure(const std::shared_ptr<figures::FigureViewModel>& figure, bool front,
        const std::optional<QImage>& image) override;
    bool figureForFront() const override { return figureForFront_; }
    void loadCard();
    void setNewCardContent(const std::optional<QString>& text, const std::optional<QString>& imagePath,
        const std::optional<KRBookLocation>& imageLocation, const std::optional<QString>& altText);
    void updateContentViews();

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHover(bool on);
    // The delete and edit icons, shown while hovered or focused, in the
    // card's reading mode.
    void refreshActionIcons();
    bool validate();
    void saveCard();
    void loadSideImage(
        const std::shared_ptr<CardData>& side, const std::shared_ptr<library::ImageLoadable>& loader);
    QString confidenceImageName() const;
    // The confidence bar's tool tip and accessibility label (not localised).
    QString confidenceDescription() const;

    void updateFigureButtons();
    void updateCardHeight();
    // The editor's height again; the stack hears when it changed.
    void editorResized();
    void focusFirstField();

    rx::DisposeBag cardDisposeBag_;
    rx::DisposeBag figureDisposeBag_;
    bool figureForFront_ = true;
    bool hovered_ = false;
    // The height the showing side's content asks for, and whether it is
    // opened by "more".
    double contentHeight_ = 0;
    bool open_ = false;
};

} // namespace flashcards
