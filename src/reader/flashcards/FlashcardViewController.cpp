/*
 * Runs one flashcard: a face that flips between front and back, and an editor for both sides in
 * the same tile. configure either loads an existing card or fills in new content and opens the
 * editor. Each side's state lives in a shared CardData, and updateContentViews redraws both modes
 * from it after a change of data, face, mode or width. Whether the save button is hidden decides
 * the mode. endEditing checks the sides and hands records to the delegate, or drops the edits;
 * sizeChangedMethod reports changes of size to the owner.
 */
#include "reader/flashcards/FlashcardViewController.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "rx/Schedulers.h"
#include "toolkit/images/ImageHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace flashcards {

// Turns the side into an empty text side. originalRecord is left as it is: configure sets it and
// loadCard then resets the side again, and saveCard may still need it afterwards.
void CardData::reset()
{
    isText = true;
    text.reset();
    image.reset();
    tooltip.clear();
    figureViewModel.reset();
    imagePath.reset();
    imageLocation.reset();
    altText.reset();
}

// Kind 1 marks an image record. Of the metadata, key 0 holds the alt text, which loadCard reads
// back, and key 1 the caption title, which becomes the tooltip. A picture known only by its path
// has no caption, so keys 1 and 2 stay empty.
KRFlashcardContentRecord contentRecord(const QString& imagePath, const std::optional<QString>& altText)
{
    return KRFlashcardContentRecord(
        1, imagePath, { { 0, altText.value_or(QString()) }, { 1, QString() }, { 2, QString() } });
}

// Uses the same keys as the version for a path, with the figure's caption title under 1 and its
// caption body under 2.
KRFlashcardContentRecord contentRecord(const figures::FigureViewModel& figure)
{
    return KRFlashcardContentRecord(1, figure.imageDataPath(),
        { { 0, figure.altText() }, { 1, figure.captionTitle() }, { 2, figure.captionBody() } });
}

namespace {

QImage tinted(const QString& name, const QColor& color)
{
    QImage image = platform::AssetCatalog::image(name);
    if (image.isNull())
        return image;
    // SourceIn keeps the alpha of the picture and replaces its colour, so the image needs a format
    // with an alpha channel. A null image has left the function by now, as a painter cannot draw
    // on one.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

} // namespace

// The picture a side shows until its real one arrives, or for good if loading or decoding fails.
// It is null when the asset is, and the image labels are then cleared.
QImage placeholderPicture()
{
    QImage image = platform::AssetCatalog::image(QStringLiteral("icon_tab_figures"));
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), QColor(Qt::lightGray));
    return image;
}

namespace {

// One measure shared by all cards. It starts empty, and measureText then uses the font's own
// metrics.
FlashcardViewController::TextMeasure& textMeasure()
{
    static FlashcardViewController::TextMeasure measure;
    return measure;
}

double measureText(const QString& text, const QFont& font, int width)
{
    if (textMeasure())
        return textMeasure()(text, font, width);
    // The rectangle is 1000000 high so that only the width limits how the text wraps.
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, width, 1000000), Qt::TextWordWrap | Qt::AlignCenter, text)
        .height();
}

// The placeholder also serves as the accessible name. Tab leaves the field instead of typing a tab
// character. The starting height of 36 equals the smallest height that grow in loadView gives.
QPlainTextEdit* sideEditor(QWidget* parent, const char* name, const QString& placeholder)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(26 + 10);
    return edit;
}

QLabel* errorLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(platform::localized(QStringLiteral("Text field can't be blank")), parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("color: #FF0000"));
    // Hidden until validate finds its side blank.
    l->hide();
    return l;
}

} // namespace

// Replaces the measure for all cards at once. An empty function brings the font metrics back.
void FlashcardViewController::setTextMeasureForTesting(TextMeasure measure)
{
    textMeasure() = std::move(measure);
}

FlashcardViewController::FlashcardViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("FlashcardViewController"));
}

// Puts the view mode's widgets and the editor into one column under the delete and edit buttons;
// the two modes take turns by hiding each other's widgets. The signal handlers work on the members
// as they are at the time of the call, which matters because swapSides exchanges the two CardData
// pointers.
void FlashcardViewController::loadView()
{
    auto* outer = new ShadowTile(8);
    outer->setObjectName(QStringLiteral("cardTile"));
    auto* outerLayout = new QVBoxLayout(outer);
    // Half of cardMargin goes above the body and half below, and updateCardHeight adds a whole
    // cardMargin to the tile's height to match.
    outerLayout->setContentsMargins(
        14, static_cast<int>(cardMargin / 2), 13, static_cast<int>(cardMargin / 2));
    innerView = new CardBody(outer);
    innerView->setObjectName(QStringLiteral("cardBody"));
    toolkit::setThemedStyleSheet(innerView,
        QStringLiteral(
            "#cardBody { background: {Ground}; border: 1px solid {Separator}; border-radius: 8px; }"));
    outer->setBody(innerView);
    outerLayout->addWidget(innerView);

    auto* row = new QHBoxLayout(innerView);
    row->setContentsMargins(4, 6, 8, 8);
    confidenceGraphic = new QLabel(innerView);
    confidenceGraphic->setObjectName(QStringLiteral("confidenceGraphic"));
    confidenceGraphic->setFixedWidth(6);
    row->addWidget(confidenceGraphic);
    auto* column = new QVBoxLayout();
    row->addLayout(column, 1);

    auto* actions = new QHBoxLayout();
    deleteButton = iconButton(innerView, "deleteButton", platform::localized(QStringLiteral("Delete card")));
    editButton = iconButton(innerView, "editButton", platform::localized(QStringLiteral("Edit card")));
    actions->addWidget(deleteButton);
    actions->addStretch(1);
    actions->addWidget(editButton);
    column->addLayout(actions);
    // This is registered before the editor's widgets are made, so the callback checks for them
    // before it touches the figure buttons. The guarded pointer covers a colour change that comes
    // after the controller is gone.
    toolkit::onThemeColor(innerView, toolkit::ColorRole::IconTint,
        [self = QPointer<FlashcardViewController>(this)](const QColor&) {
            if (!self || !self->deleteButton || !self->editButton)
                return;
            self->refreshActionIcons();
            if (self->frontCardData && self->backCardData && self->frontTextInsertFigure
                && self->backTextInsertFigure && self->frontTextView && self->backTextView)
                self->updateFigureButtons();
        });

    viewOnlyTextLabel = new QLabel(innerView);
    viewOnlyTextLabel->setObjectName(QStringLiteral("viewOnlyTextLabel"));
    viewOnlyTextLabel->setWordWrap(true);
    viewOnlyTextLabel->setAlignment(Qt::AlignCenter);
    toolkit::setThemedStyleSheet(viewOnlyTextLabel, QStringLiteral("color: {DarkText}"));
    QFont textFont = viewOnlyTextLabel->font();
    textFont.setPointSizeF(17);
    viewOnlyTextLabel->setFont(textFont);
    column->addWidget(viewOnlyTextLabel);
    viewOnlyImageView = new QLabel(innerView);
    viewOnlyImageView->setObjectName(QStringLiteral("viewOnlyImageView"));
    viewOnlyImageView->setAlignment(Qt::AlignCenter);
    column->addWidget(viewOnlyImageView);
    moreButton = new QPushButton(platform::localized(QStringLiteral("more")), innerView);
    moreButton->setObjectName(QStringLiteral("moreButton"));
    moreButton->setFlat(true);
    column->addWidget(moreButton, 0, Qt::AlignRight);

    editArea = new QWidget(innerView);
    editArea->setObjectName(QStringLiteral("editArea"));
    auto* edit = new QVBoxLayout(editArea);
    edit->setContentsMargins(0, 0, 0, 0);
    frontTextView
        = sideEditor(editArea, "frontTextView", platform::localized(QStringLiteral("Front of card")));
    frontTextImageView = new QLabel(editArea);
    frontTextImageView->setObjectName(QStringLiteral("frontTextImageView"));
    frontImageDelete = iconButton(
        editArea, "frontImageDelete", platform::localized(QStringLiteral("Delete the front card's figure")));
    frontImageDelete->setIcon(assetIcon(QStringLiteral("remove_image")));
    frontErrorLabel = errorLabel(editArea, "frontErrorLabel");
    frontTextInsertFigure = iconButton(editArea, "frontTextInsertFigure",
        platform::localized(QStringLiteral("Insert a figure on the front")));
    backTextInsertFigure = iconButton(
        editArea, "backTextInsertFigure", platform::localized(QStringLiteral("Insert a figure on the back")));
    // Hidden at first; updateFigureButtons shows them on text sides once configure has found that
    // the book has figures.
    frontTextInsertFigure->hide();
    backTextInsertFigure->hide();
    backTextView = sideEditor(editArea, "backTextView", platform::localized(QStringLiteral("Back of card")));
    backTextImageView = new QLabel(editArea);
    backTextImageView->setObjectName(QStringLiteral("backTextImageView"));
    backImageDelete = iconButton(
        editArea, "backImageDelete", platform::localized(QStringLiteral("Delete the back card's figure")));
    backImageDelete->setIcon(assetIcon(QStringLiteral("remove_image")));
    backErrorLabel = errorLabel(editArea, "backErrorLabel");
    // Each side gets both a text row and an image row. updateContentViews shows the widgets of the
    // one that fits the side's kind.
    auto imageRow = [&](QLabel* image, QToolButton* remove) {
        auto* r = new QHBoxLayout();
        r->addWidget(image, 1, Qt::AlignCenter);
        r->addWidget(remove, 0, Qt::AlignTop);
        edit->addLayout(r);
    };
    auto textRow = [&](QPlainTextEdit* text, QToolButton* insert) {
        auto* r = new QHBoxLayout();
        r->addWidget(text, 1);
        r->addWidget(insert, 0, Qt::AlignTop);
        edit->addLayout(r);
    };
    textRow(frontTextView, frontTextInsertFigure);
    imageRow(frontTextImageView, frontImageDelete);
    edit->addWidget(frontErrorLabel);
    textRow(backTextView, backTextInsertFigure);
    imageRow(backTextImageView, backImageDelete);
    edit->addWidget(backErrorLabel);
    auto* buttons = new QHBoxLayout();
    swapButton = new QPushButton(
        assetIcon(QStringLiteral("swap")), platform::localized(QStringLiteral("Swap")), editArea);
    swapButton->setObjectName(QStringLiteral("swapButton"));
    swapButton->setToolTip(platform::localized(QStringLiteral("Swap the front and back cards")));
    cancelButton = new QPushButton(platform::localized(QStringLiteral("Cancel")), editArea);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    saveButton = new QPushButton(platform::localized(QStringLiteral("Save")), editArea);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #334A88; color: #FFFFFF; border-radius: 4px; "
                       "padding: 6px 14px; } QPushButton:hover { background: #24386e; }"));
    buttons->addWidget(swapButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    edit->addLayout(buttons);
    column->addWidget(editArea);
    // Both are hidden by hand, because hiding a parent does not set the child's own hidden flag,
    // and isEditing reads that flag from the save button.
    editArea->hide();
    saveButton->hide();

    frontTextView->installEventFilter(this);
    backTextView->installEventFilter(this);
    innerView->installEventFilter(this);
    // A plain text document gives its height in lines, not pixels. The field grows with them up to
    // maxLines: with a line spacing of 20, one line gives max(26, 20) + 10 = 36 pixels.
    auto grow = [](QPlainTextEdit* e) {
        const int lines = std::clamp(static_cast<int>(e->document()->size().height()), 1, maxLines);
        e->setFixedHeight(std::max(26, QFontMetrics(e->font()).lineSpacing() * lines) + 10);
    };
    // Runs for typing and also when updateContentViews fills the field. An emptied field is stored
    // as no text, which focusFirstField relies on. The field must grow before editorResized, since
    // the card's height is added up from the heights of the fields.
    connect(frontTextView, &QPlainTextEdit::textChanged, this, [this, grow] {
        const QString t = frontTextView->toPlainText();
        frontCardData->text = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        frontErrorLabel->hide();
        backErrorLabel->hide();
        grow(frontTextView);
        updateFigureButtons();
        editorResized();
    });
    connect(backTextView, &QPlainTextEdit::textChanged, this, [this, grow] {
        const QString t = backTextView->toPlainText();
        backCardData->text = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        frontErrorLabel->hide();
        backErrorLabel->hide();
        grow(backTextView);
        updateFigureButtons();
        editorResized();
    });
    connect(innerView, &CardBody::clicked, this, [this] {
        if (!isEditing())
            flip();
    });
    connect(innerView, &CardBody::activated, this, [this] {
        if (!isEditing())
            flip();
    });
    // Pointer and keyboard focus both raise the card. Each handler also asks about the other, so
    // the card stays raised when the pointer leaves but the focus remains, and the other way
    // round.
    connect(innerView, &CardBody::hoverChanged, this,
        [this](bool inside) { setHover(inside || innerView->hasFocus()); });
    connect(innerView, &CardBody::focusChanged, this, [this](bool focused) {
        if (focused && focusMethod)
            focusMethod();
        setHover(focused || innerView->underMouse());
    });
    // The redraw settles the new height before the owner is told that the size has changed.
    connect(moreButton, &QPushButton::clicked, this, [this] {
        expanded = !expanded;
        updateContentViews();
        if (sizeChangedMethod)
            sizeChangedMethod();
    });
    // refreshActionIcons takes the icons away while the card is not hovered and during editing. A
    // button without an icon looks absent, so its click does nothing; the delete button follows
    // the same rule.
    connect(editButton, &QToolButton::clicked, this, [this] {
        if (!editButton->icon().isNull())
            startEditing();
    });
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        if (!deleteButton->icon().isNull() && delegate)
            delegate->deleteCard(card);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { endEditing(true); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { endEditing(false); });
    connect(swapButton, &QPushButton::clicked, this, [this] { swapSides(); });
    connect(frontImageDelete, &QToolButton::clicked, this, [this] { removeImage(true); });
    connect(backImageDelete, &QToolButton::clicked, this, [this] { removeImage(false); });
    connect(frontTextInsertFigure, &QToolButton::clicked, this, [this] { insertFigure(true); });
    connect(backTextInsertFigure, &QToolButton::clicked, this, [this] { insertFigure(false); });
    setView(outer);
}

// Handles keys in the two text fields and width changes of the body. Return in the front field
// moves to the back, and in the back field it saves; with Shift it passes through and breaks the
// line. Shift+Tab in the front field goes round to the save button. Handled keys return true so
// that the field does not act on them too.
bool FlashcardViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A new width wraps the text anew, so its height is measured again.
    if (event->type() == QEvent::Resize && watched == innerView) {
        // Only the width is compared, because updateContentViews sets the height of this same
        // widget, and reacting to that resize would start another redraw.
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().width() != resize->size().width())
            updateContentViews();
    }
    if (event->type() == QEvent::KeyPress && (watched == frontTextView || watched == backTextView)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            if (watched == frontTextView)
                backTextView->setFocus(Qt::TabFocusReason);
            else
                endEditing(true);
            return true;
        }
        if (key->key() == Qt::Key_Backtab && watched == frontTextView) {
            saveButton->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Makes the view ready for a card, whatever it showed before. With a card it shows the front in
// view mode; without one it fills a new card from text or picture and opens the editor. The book
// has to be stored before setNewCardContent, which builds the picture's loader from it.
void FlashcardViewController::configure(std::shared_ptr<FlashcardCardViewModel> cardViewModel,
    FlashcardCardViewDelegate* coordinator, bool confidence, const std::optional<QString>& text,
    const std::optional<QString>& imagePath, const std::optional<KRBookLocation>& imageLocation,
    const std::optional<QString>& altText, std::shared_ptr<KRBook> bookOfCard,
    std::function<void()> sizeChanged, std::function<void()> focus)
{
    view();
    card = std::move(cardViewModel);
    delegate = coordinator;
    showConfidence = confidence;
    book = std::move(bookOfCard);
    hasFigures = book && book->hasFigures();
    // Lets go of the subscriptions to figures picked for the previous card.
    figureDisposeBag_ = rx::DisposeBag();
    sizeChangedMethod = std::move(sizeChanged);
    focusMethod = std::move(focus);
    showingFront = true;
    expanded = false;
    frontCardData->reset();
    backCardData->reset();
    // Set after the reset and kept through the one in loadCard. saveCard sends this record back
    // for an image side whose picture was not replaced.
    frontCardData->originalRecord = card ? std::optional(card->card.front) : std::nullopt;
    backCardData->originalRecord = card ? std::optional(card->card.back) : std::nullopt;
    if (card) {
        // A view handed on from an editor leaves edit mode before it draws
        // the card's face.
        saveButton->hide();
        editArea->hide();
        frontErrorLabel->hide();
        backErrorLabel->hide();
        loadCard();
    } else {
        setNewCardContent(text, imagePath, imageLocation, altText);
        startEditing();
    }
}

// Shows the placeholder at once, then the thumbnail when it comes. Without a loader the
// placeholder stays. The callback holds the CardData itself and not "front" or "back", so the
// picture reaches the right side even after swapSides.
void FlashcardViewController::loadSideImage(
    const std::shared_ptr<CardData>& side, const std::shared_ptr<library::ImageLoadable>& loader)
{
    side->image = placeholderPicture();
    if (!loader)
        return;
    QPointer<FlashcardViewController> self(this);
    // The picture comes from whichever run of the loader is under way: a
    // card configured again while its first load runs is refused a run of
    // its own, and the first one's answer is what it waits for.
    const auto& action = loader->loadThumbnailAction();
    cardDisposeBag_.add(action.elements().subscribe([self, side](const std::shared_ptr<KRImage>& image) {
        if (!self || !image)
            return;
        side->image = image->image();
        self->updateContentViews();
    }));
    // Started only after the subscription above, so that an answer given at once is not missed.
    // Result and error are both ignored here: the picture comes through elements(), and a failure
    // leaves the placeholder in place.
    cardDisposeBag_.add(
        action.execute().subscribe([](const std::shared_ptr<KRImage>&) {}, [](const rx::Error&) {}));
}

// Fills both sides from the card's display records and drops the loads still pending from before.
// Cancelling an edit uses it too, as reading the records again overwrites what was typed.
void FlashcardViewController::loadCard()
{
    cardDisposeBag_ = rx::DisposeBag();
    frontCardData->reset();
    backCardData->reset();
    if (card) {
        auto fill = [&](const std::shared_ptr<CardData>& side, const KRFlashcardContentRecord& record,
                        const std::shared_ptr<library::ImageLoadable>& loader) {
            // Kind 0 is text, and other kinds are treated as pictures. For those the caption title
            // under key 1 becomes the tooltip and key 0 the alt text; a missing key gives an empty
            // string.
            if (record.kind() == 0) {
                side->isText = true;
                side->text = record.value();
                side->tooltip = record.value();
            } else {
                side->isText = false;
                const auto caption = record.metadata().find(1);
                side->tooltip = caption == record.metadata().end() ? QString() : caption->second;
                const auto alt = record.metadata().find(0);
                side->altText = alt == record.metadata().end() ? QString() : alt->second;
                loadSideImage(side, loader);
            }
        };
        fill(frontCardData, card->_frontDisplay.value(), card->frontImageLoader);
        fill(backCardData, card->_backDisplay.value(), card->backImageLoader);
    }
    updateContentViews();
}

// Only the front is filled, and the back starts blank. Text wins if both text and a picture are
// given; with neither, the front is an empty text side. Without a book the path is still kept for
// saveCard, but no picture is loaded.
void FlashcardViewController::setNewCardContent(const std::optional<QString>& text,
    const std::optional<QString>& imagePath, const std::optional<KRBookLocation>& imageLocation,
    const std::optional<QString>& altText)
{
    cardDisposeBag_ = rx::DisposeBag();
    frontCardData->reset();
    backCardData->reset();
    if (text) {
        frontCardData->text = *text;
        frontCardData->tooltip = *text;
    } else if (imagePath) {
        frontCardData->isText = false;
        frontCardData->tooltip = altText.value_or(QString());
        frontCardData->imagePath = *imagePath;
        frontCardData->imageLocation = imageLocation;
        frontCardData->altText = altText.value_or(QString());
        if (book)
            loadSideImage(frontCardData, std::make_shared<library::BookImageModel>(book, *imagePath));
    }
    updateContentViews();
}

// The name serves both as the asset to draw and as the graphic's object name. It is empty without
// a card, which hides the bar.
QString FlashcardViewController::confidenceImageName() const
{
    if (!card)
        return {};
    switch (card->_currentProficiency.value()) {
    case ProficiencyType::iKnowIt:
        return QStringLiteral("green bar");
    case ProficiencyType::iDontKnowIt:
        return QStringLiteral("red bar");
    case ProficiencyType::unknown:
        return QStringLiteral("gray bar");
    }
    return {};
}

// A card not yet saved counts as unmarked.
QString FlashcardViewController::confidenceDescription() const
{
    const auto level = card ? card->_currentProficiency.value() : ProficiencyType::unknown;
    switch (level) {
    case ProficiencyType::iKnowIt:
        return QStringLiteral("Card marked as: I Know it");
    case ProficiencyType::iDontKnowIt:
        return QStringLiteral("Card marked as: I Don't Know it");
    case ProficiencyType::unknown:
        break;
    }
    return QStringLiteral("Card not marked as I know or Don't know");
}

// Brings all widgets in line with the two CardData, the face shown and the mode. The order counts:
// contentHeight_ and open_ are worked out before updateCardHeight reads them, and the fields are
// filled before updateFigureButtons looks at their text.
void FlashcardViewController::updateContentViews()
{
    const auto& side = showingFront ? frontCardData : backCardData;
    // View mode.
    const bool editing = isEditing();
    viewOnlyTextLabel->setVisible(!editing && side->isText);
    viewOnlyImageView->setVisible(!editing && !side->isText);
    QString shown = side->text.value_or(QString());
    // The back reads in the light face, the front in the regular one.
    QFont textFont = viewOnlyTextLabel->font();
    textFont.setWeight(showingFront ? QFont::Normal : QFont::Light);
    viewOnlyTextLabel->setFont(textFont);
    // The 40 leaves room for what surrounds the text. The lower limit of 100 covers a body that
    // has not been laid out yet: a width of 300 gives 260, and one of 120 gives 100 instead of 80.
    const int width = std::max(100, innerView->width() - 40);
    // A text side asks for its text's height plus 50; an image side for
    // 149. From the panel's own height on, "more" opens the rest.
    contentHeight_ = side->isText ? measureText(shown, textFont, width) + 50 : 149;
    // A text 200 high has a contentHeight_ of 250, and is long if viewingCardHeight is no more
    // than that. open_ needs both conditions, so a text that has become short, say after widening,
    // does not stay open.
    const bool long_ = side->isText && contentHeight_ >= viewingCardHeight;
    open_ = long_ && expanded;
    moreButton->setVisible(!editing && long_);
    moreButton->setText(platform::localized(expanded ? QStringLiteral("less") : QStringLiteral("more")));
    const QFontMetrics metrics(textFont);
    // An open text gets its full height, a closed long one is cut after maxLines lines, and a
    // short one has no limit.
    viewOnlyTextLabel->setMaximumHeight(open_ ? static_cast<int>(contentHeight_)
                                              : (long_ ? metrics.lineSpacing() * maxLines : QWIDGETSIZE_MAX));
    viewOnlyTextLabel->setText(shown);
    viewOnlyTextLabel->setToolTip(side->tooltip);
    viewOnlyImageView->setToolTip(side->tooltip);
    viewOnlyImageView->setAccessibleName(side->altText.value_or(side->tooltip));
    // The picture is fitted into 240 by 160 with its proportions kept, so one of 480 by 160 is
    // drawn at 240 by 80.
    if (side->image && !side->image->isNull())
        viewOnlyImageView->setPixmap(
            QPixmap::fromImage(side->image->scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        viewOnlyImageView->clear();
    innerView->setAccessibleName(
        platform::localized(showingFront ? QStringLiteral("Front of card") : QStringLiteral("Back of card")));
    innerView->setAccessibleDescription(platform::localized(
        showingFront ? QStringLiteral("Show back of card") : QStringLiteral("Show front of card")));
    const QString bar = showConfidence ? confidenceImageName() : QString();
    confidenceGraphic->setVisible(!bar.isEmpty() && !editing);
    if (!bar.isEmpty())
        confidenceGraphic->setPixmap(QPixmap::fromImage(platform::AssetCatalog::image(bar)));
    const QString marked = platform::localized(confidenceDescription());
    confidenceGraphic->setToolTip(bar.isEmpty() ? QString() : marked);
    confidenceGraphic->setAccessibleName(bar.isEmpty() ? QString() : marked);
    // The object name follows the bar, so a search for "confidenceGraphic" finds the label only
    // while there is no bar.
    confidenceGraphic->setObjectName(bar.isEmpty() ? QStringLiteral("confidenceGraphic") : bar);
    // Edit mode.
    auto fillEditor = [](const std::shared_ptr<CardData>& data, QPlainTextEdit* text, QLabel* image,
                          QToolButton* remove) {
        text->setVisible(data->isText);
        image->setVisible(!data->isText);
        remove->setVisible(!data->isText);
        if (data->isText) {
            const QString value = data->text.value_or(QString());
            // Setting the text again would move the cursor to the start and clear the undo
            // history, so a field that already matches is left alone.
            if (text->toPlainText() != value)
                text->setPlainText(value);
        } else if (data->image) {
            image->setPixmap(QPixmap::fromImage(
                data->image->scaled(200, 116, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } else {
            image->clear();
        }
    };
    fillEditor(frontCardData, frontTextView, frontTextImageView, frontImageDelete);
    fillEditor(backCardData, backTextView, backTextImageView, backImageDelete);
    updateFigureButtons();
    updateCardHeight();
}

// Gives the body and the tile fixed heights for the current mode. It depends on the fields'
// heights when editing, and otherwise on open_, contentHeight_ and hovered_, so those must be up
// to date.
void FlashcardViewController::updateCardHeight()
{
    if (!innerView || !view())
        return;
    if (isEditing()) {
        // The editor grows with its text areas and makes room for the
        // messages under them.
        const int areas = (frontCardData->isText ? frontTextView->height() : 116)
            + (backCardData->isText ? backTextView->height() : 116);
        // The layout caches its sizes. Without this, the minimum read next could miss an error
        // message that has just been shown.
        innerView->layout()->invalidate();
        // A one-line front field of 36 and a back picture of 116 give editingCardHeight + 152 + 5.
        // The layout's own minimum wins if it is larger, for instance when messages are showing.
        const int target = std::max(
            static_cast<int>(editingCardHeight) + areas + 5, innerView->layout()->minimumSize().height());
        innerView->setFixedHeight(target);
        view()->setFixedHeight(target + static_cast<int>(cardMargin));
        return;
    }
    // An open card with a contentHeight_ of 250 is 250 - 80 = 170 higher than a closed one.
    // Hovering adds hoverGrowth on top in both cases.
    const double card = open_ ? viewingCardHeight + contentHeight_ - 80 : viewingCardHeight;
    const double target = card + (hovered_ ? hoverGrowth : 0);
    innerView->setFixedHeight(static_cast<int>(target));
    view()->setFixedHeight(static_cast<int>(target + cardMargin));
}

// The owner hears of a change only if the height really differs, so typing within a line does not
// make it arrange its cards again.
void FlashcardViewController::editorResized()
{
    if (!isEditing())
        return;
    const int before = view()->height();
    updateCardHeight();
    if (view()->height() != before && sizeChangedMethod)
        sizeChangedMethod();
}

void FlashcardViewController::updateFigureButtons()
{
    // The two day images are tinted once and shared by all cards. The night image is made on each
    // call from the theme's link colour.
    static const QImage disabledImage = tinted(QStringLiteral("icon_tab_figures"), QColor("#757575"));
    static const QImage enabledImage = tinted(QStringLiteral("icon_tab_figures"), QColor("#334A88"));
    // At night the offered figure takes the link colour of the dark card.
    const bool night = toolkit::ThemeScope::themeOf(innerView) == toolkit::Theme::Night;
    const QImage offered = night ? tinted(QStringLiteral("icon_tab_figures"),
                               toolkit::themeColor(toolkit::ColorRole::Link, toolkit::Theme::Night))
                                 : enabledImage;
    auto apply = [&](QToolButton* button, const CardData& side, QPlainTextEdit* text) {
        button->setVisible(side.isText && hasFigures);
        // A side holds either text or a figure, and setFigure clears the side it fills. The button
        // is therefore off while the field has text, so that picking a figure cannot wipe it.
        const bool filled = !text->toPlainText().isEmpty();
        button->setEnabled(!filled);
        button->setIcon(QIcon(QPixmap::fromImage(filled ? disabledImage : offered)));
    };
    apply(frontTextInsertFigure, *frontCardData, frontTextView);
    apply(backTextInsertFigure, *backCardData, backTextView);
}

void FlashcardViewController::insertFigure(bool front)
{
    frontErrorLabel->hide();
    backErrorLabel->hide();
    // Noted before the picker is requested, so the side is already known while the delegate
    // handles the call.
    figureForFront_ = front;
    if (delegate)
        delegate->showFigurePicker(card, this);
}

// Puts a picked figure on one side and opens the editor, or keeps it open. A null figure changes
// nothing. A ready image is shown as it is; otherwise the placeholder stands in until the figure's
// data arrives and can be decoded.
void FlashcardViewController::setFigure(
    const std::shared_ptr<figures::FigureViewModel>& figure, bool front, const std::optional<QImage>& image)
{
    if (!figure)
        return;
    const auto side = front ? frontCardData : backCardData;
    side->reset();
    side->isText = false;
    side->figureViewModel = figure;
    side->image = image;
    side->altText = figure->altText();
    if (image && !image->isNull()) {
        updateContentViews();
        startEditing();
        return;
    }
    side->image = placeholderPicture();
    updateContentViews();
    startEditing();
    if (!figure->_figureImageData.value())
        figure->loadImageIfNeeded();
    QPointer<FlashcardViewController> self(this);
    // The weak pointer follows the CardData through swapSides without keeping it alive. The figure
    // is compared when data arrives, so a late answer is dropped if the side was cleared or given
    // another figure in the meantime.
    const std::weak_ptr<CardData> weakSide = side;
    figureDisposeBag_.add(figure->_figureImageData.asObservable().subscribe(
        [self, weakSide, figure](const std::optional<QByteArray>& data) {
            const auto target = weakSide.lock();
            if (!self || !target || !data || target->figureViewModel != figure)
                return;
            const QImage decoded = figure->decode(*data);
            if (decoded.isNull())
                return;
            target->image = decoded;
            self->updateContentViews();
            if (self->isEditing())
                self->startEditing();
        }));
}

// Reads the button's own hidden flag and not isVisible(), which would be false for an editor
// opened before its window is shown. Before loadView there is no button, and the answer is false.
bool FlashcardViewController::isEditing() const
{
    return saveButton && !saveButton->isHidden();
}

// Gives the delete and edit buttons their icons while the card is hovered, and empty ones
// otherwise. The space stays reserved, and the empty icon also tells the click handlers to do
// nothing.
void FlashcardViewController::refreshActionIcons()
{
    // The icons' own dark grey by day; at night the theme's icon tint, which
    // reads on the dark card.
    const bool night = toolkit::ThemeScope::themeOf(innerView) == toolkit::Theme::Night;
    const auto icon = [this, night](const QString& name) {
        if (!hovered_)
            return QIcon();
        if (!night)
            return assetIcon(name);
        return QIcon(QPixmap::fromImage(toolkit::tintedImage(platform::AssetCatalog::image(name),
            toolkit::themeColor(toolkit::ColorRole::IconTint, toolkit::Theme::Night))));
    };
    deleteButton->setIcon(icon(QStringLiteral("delete_card")));
    editButton->setIcon(icon(QStringLiteral("edit")));
}

// hovered_ has to be set first, because the icons and the card's height are both worked out from
// it. During editing it stays false whatever is passed in, so the editor neither grows nor shows
// the action icons.
void FlashcardViewController::setHover(bool on)
{
    hovered_ = on && !isEditing();
    // The card lifts in view mode only; the editor keeps the flat shadow.
    if (isEditing())
        animateShadowRadius(innerView, 2, 0);
    else
        animateShadowRadius(innerView, on ? 8 : 2);
    refreshActionIcons();
    updateCardHeight();
}

// The other face starts closed even if this one was open, so the height may change and the owner
// is told. The announcement names the new face for screen readers.
void FlashcardViewController::flip()
{
    showingFront = !showingFront;
    expanded = false;
    updateContentViews();
    platform::Accessibility::announce(
        platform::localized(showingFront ? QStringLiteral("Front of card") : QStringLiteral("Back of card")));
    if (sizeChangedMethod)
        sizeChangedMethod();
}

// Opens the editor, or refreshes it when it is already open, as setFigure does. The save button is
// shown first because setHover and updateContentViews both ask isEditing.
void FlashcardViewController::startEditing()
{
    view();
    saveButton->show();
    editArea->show();
    setHover(false);
    frontErrorLabel->hide();
    backErrorLabel->hide();
    updateContentViews();
    focusFirstField();
    if (sizeChangedMethod)
        sizeChangedMethod();
    // A new card's editor is set up before the stack shows it: its field
    // takes the focus once it is in the window.
    QPointer<FlashcardViewController> self(this);
    // Does nothing if the controller is gone, the editor has been closed or the view is not
    // visible yet. If the focus is already somewhere in the editor it stays there, so a user who
    // has moved on to another field is not pulled back.
    auto focusLater = [self] {
        if (!self || !self->isEditing() || !self->view()->isVisible())
            return;
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || !self->editArea->isAncestorOf(focus))
            self->focusFirstField();
    };
    // Tried twice: once soon, and once after a delay for a view that was not yet visible the first
    // time.
    platform::mainAsync(focusLater);
    platform::focusAfterUnlessUserActs(1.0, focusLater);
}

// An empty front text side takes the focus itself. If the front has text or a picture, the next
// thing to fill in is the back, so the focus goes there.
void FlashcardViewController::focusFirstField()
{
    // The back when the front already holds text, else the front.
    QWidget* target = frontCardData->isText ? static_cast<QWidget*>(frontTextView) : backTextView;
    if (frontCardData->text)
        target = backTextView;
    // Keyboard focus only takes effect in the active window, so a window that is visible but
    // inactive is activated first.
    if (target->window()->isVisible() && !target->window()->isActiveWindow())
        target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

// Checks both sides before answering, so two blank sides get both messages at once. A picture
// counts as filled, and so does a text made of spaces. Typing in either field hides both messages
// again.
bool FlashcardViewController::validate()
{
    auto empty = [](const CardData& side) {
        return side.isText ? !side.text.has_value() || side.text->isEmpty() : false;
    };
    const bool frontEmpty = empty(*frontCardData);
    const bool backEmpty = empty(*backCardData);
    frontErrorLabel->setVisible(frontEmpty);
    backErrorLabel->setVisible(backEmpty);
    const QString blank = platform::localized(QStringLiteral("Text field can't be blank"));
    if (frontEmpty)
        platform::Accessibility::announce(
            platform::localized(QStringLiteral("Card front text is invalid")) + ", " + blank);
    if (backEmpty)
        platform::Accessibility::announce(
            platform::localized(QStringLiteral("Card back text is invalid")) + ", " + blank);
    return !frontEmpty && !backEmpty;
}

// Builds a record for each side and passes them on with the card, which is null for a new one. A
// picture comes from the first source that is set: a figure picked in the editor, the path of a
// new card, then the original record. That record travels with its CardData, so a swapped picture
// is saved on its new side.
void FlashcardViewController::saveCard()
{
    auto record = [](const CardData& side) {
        KRFlashcardContentRecord text(0, side.text.value_or(QString()));
        if (side.isText)
            return text;
        if (side.figureViewModel)
            return contentRecord(*side.figureViewModel);
        if (side.imagePath)
            return contentRecord(*side.imagePath, side.altText);
        if (side.originalRecord)
            return *side.originalRecord;
        return text;
    };
    if (delegate)
        delegate->saveCard(card, record(*frontCardData), record(*backCardData));
}

// Returns true once the editor has closed, and false if it was not open or a side is blank. After
// a failed check the card is measured again, because the messages need room.
bool FlashcardViewController::endEditing(bool save)
{
    if (!isEditing())
        return false;
    if (save) {
        if (!validate()) {
            editorResized();
            return false;
        }
        // The mode ends before the delegate is called, so isEditing is already false for whatever
        // the delegate does in response.
        saveButton->hide();
        editArea->hide();
        saveCard();
    } else {
        saveButton->hide();
        editArea->hide();
        // An existing card is read again from its records. A new one has nothing to go back to, so
        // its sides are emptied, the delegate is told, and the method returns without a redraw or
        // a size report.
        if (card)
            loadCard();
        else {
            frontCardData->reset();
            backCardData->reset();
            if (delegate)
                delegate->cancelCardEditing();
            return true;
        }
    }
    // The card returns to its front whichever face was showing when the edit began.
    showingFront = true;
    updateContentViews();
    if (sizeChangedMethod)
        sizeChangedMethod();
    return true;
}

// Only the pointers change places, so text, pictures, original records and pending loads move
// together. The redraw then refills the fields from their new sides.
void FlashcardViewController::swapSides()
{
    std::swap(frontCardData, backCardData);
    updateContentViews();
}

// Leaves an empty text side, which validate refuses until it is filled again. originalRecord is
// cleared separately because reset keeps it.
void FlashcardViewController::removeImage(bool front)
{
    auto& side = front ? frontCardData : backCardData;
    side->reset();
    side->originalRecord.reset();
    // The redraw makes the text field visible again, which it must be before it can take the
    // focus.
    updateContentViews();
    (front ? frontTextView : backTextView)->setFocus(Qt::OtherFocusReason);
}

} // namespace flashcards
