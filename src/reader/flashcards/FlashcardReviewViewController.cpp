/*
 * Runs a study session over one deck of flashcards, switching a single widget tree between a
 * choice of cards, the card itself, a restart menu, a summary and a note for an empty deck.
 * configure loads the view, takes in the deck and calls reload, which waits for the cards and
 * leads through beginReview and startReview to bindReview. From then on the run object publishes
 * cards, counts and resets, and the subscriptions made in bindReview turn them into screen
 * changes. Buttons, clicks and the Space key feed back into that run or into flipCard. These steps
 * share cardIndex, reviewCount, frontShowing, slidingToNext and faceSerial_, and delayed callbacks
 * check a QPointer before they touch the screen.
 */
#include "reader/flashcards/FlashcardReviewViewController.h"

#include "account/model/UserViewModel.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace flashcards {

namespace {

using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;

// The card keeps one fixed size for text and figures alike. The inset is taken off on both sides,
// so text has 600 - 2 * 24 = 552 pixels of width; showFace measures with the same figure, and the
// two must change together.
constexpr int cardWidth = 600;
constexpr int cardHeight = 340;
constexpr int cardTextInset = 24;

const QColor white(0xFF, 0xFF, 0xFF);
const QColor black(0, 0, 0);
const QColor barColor(0x42, 0x5B, 0xA1);

// Takes a colour with or without the leading '#', as callers pass both "#334A88" and "FED7DA".
// Text that QColor cannot parse gives an invalid colour, not an error.
QColor hex(const char* text)
{
    QString value = QString::fromLatin1(text);
    if (!value.startsWith('#'))
        value.prepend('#');
    return QColor(value);
}

// The number goes in as text made by QString::number, so it carries no digit grouping whatever the
// locale is.
QString numberText(const QString& key, int a)
{
    return platform::localizedFormat(key, QString::number(a));
}

QString numberText(const QString& key, int a, int b)
{
    return platform::localizedFormat(key, QString::number(a), QString::number(b));
}

void setTip(QWidget* widget, const QString& tip)
{
    widget->setToolTip(tip);
}

// Writes the same text to the tool tip, the accessibility label and Qt's accessible name, so what
// is shown and what is read out stay in step when the text changes, as it does for the Next and
// Flip buttons.
void setTipAndLabel(QWidget* widget, const QString& tip)
{
    widget->setToolTip(tip);
    Accessibility::setLabel(widget, tip);
    widget->setAccessibleName(tip);
}

void setTipAndHelp(QWidget* widget, const QString& tip)
{
    widget->setToolTip(tip);
    Accessibility::setHelp(widget, tip);
    widget->setAccessibleDescription(tip);
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Works for any widget type that can be built from a parent alone; loadView also uses it for
// views, the text view and the progress ring.
template <class Button> Button* makeButton(QWidget* parent, const char* name)
{
    auto* button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The palette is copied, changed in one role and set back, which leaves the label's other colours
// as they were.
void colorLabel(QLabel* label, const QColor& color, const QFont& font)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setFont(font);
}

// A square white image with the chevron drawn into it.
QImage arrowImage(const QColor& tint, bool mirrored)
{
    // The chevron is drawn 11 by 20 at (16, 12), which leaves 12 pixels above and below (12 + 20 +
    // 12 = 44) and 16 and 17 at the sides. One asset serves both arrows: the right one is mirrored
    // first and tinted after. When the chevron is null, the result is the plain white square.
    QImage square(44, 44, QImage::Format_ARGB32_Premultiplied);
    square.fill(white);
    QImage chevron = platform::AssetCatalog::image(QStringLiteral("chevron_left_large"));
    if (mirrored)
        chevron = toolkit::mirroredImage(chevron);
    chevron = toolkit::tintedImage(chevron, tint);
    QImage result(44, 44, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(QRectF(0, 0, 44, 44), square);
    if (!chevron.isNull())
        painter.drawImage(QRectF(16, 12, 11, 20), chevron);
    return result;
}

// Gives a choice button its title, its normal and hover colours and its centred image space. The
// font and text colour go in twice, once through setMouseOver and once as textAttributes, and both
// must receive the same values.
void styleChoice(toolkit::ButtonWithImageSpace* button, const QString& title, const QColor& text,
    const QColor& hover, const QFont& font)
{
    toolkit::setMouseOver(button, title, Qt::AlignCenter, font, text, white, hover, white, 4);
    toolkit::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = text;
    button->textAttributes = attributes;
    button->offset = 16;
    button->trailing = false;
    button->centered = true;
}

// The alternative text sits in the side's metadata under key 0. A missing entry gives an empty
// string, which showFace takes as a sign to fall back on its general wording for a figure.
QString altTextOf(const KRFlashcardContentRecord& side)
{
    const auto it = side.metadata().find(0);
    return it == side.metadata().end() ? QString() : it->second;
}

} // namespace

FlashcardReviewViewController::FlashcardReviewViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Flashcard review"));
}

// A star timer may still be pending when the screen is destroyed, so it is cancelled here along
// with the running drift animations.
FlashcardReviewViewController::~FlashcardReviewViewController()
{
    stopTimer();
}

void FlashcardReviewViewController::registerStoryboardScene()
{
    // The once flag lets callers ask for the registration as often as they like, from any thread;
    // the lambda runs a single time.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerOnce<FlashcardReviewViewController>(
            QStringLiteral("Reader"), storyboardIdentifier);
    });
}

// appConfig is empty until configure stores it, yet viewDidLoad already styles the empty screen's
// Close button with this colour. The fixed value covers that stretch, and configure styles the
// button again with the real theme.
QColor FlashcardReviewViewController::themeColor8C() const
{
    return appConfig ? appConfig->themeColorC(8) : hex("#334A88");
}

QColor FlashcardReviewViewController::themeColor9C() const
{
    return appConfig ? appConfig->themeColorC(9) : hex("#24386e");
}

// ---- views ----------------------------------------------------------------

void FlashcardReviewViewController::loadView()
{
    // Creates the widgets and their layouts; viewDidLoad and configure style them later. The
    // column holds a stretch, the card row, the controls, a second stretch and the bottom bar, so
    // the card and its controls stay centred above a bar fixed to the bottom.
    auto* root = new toolkit::BasicView;
    root->setObjectName(QStringLiteral("theView"));
    root->setAccessibleName(QStringLiteral("Flashcard review"));
    theView = root;
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(16);
    rootLayout->addStretch(1);

    // The card, or the note that there is nothing to study.
    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    flashcardView = makeButton<toolkit::BasicView>(root, "flashcardView");
    flashcardView->setFixedSize(cardWidth, cardHeight);
    flashcardView->setAttribute(Qt::WA_Hover);
    // The card is no stop of its own: Tab goes through its controls only.
    flashcardView->setAcceptsFirst(false);
    auto* cardLayout = new QVBoxLayout(flashcardView);
    cardLayout->setContentsMargins(cardTextInset, cardTextInset, cardTextInset, cardTextInset);
    cardLayout->addStretch(1);
    // This wrapper carries the height of the text: showFace fixes it to the measured height of
    // each side, and the stretches around it in the card's layout keep short text in the vertical
    // middle.
    textScrollView = new QWidget(flashcardView);
    textScrollView->setObjectName(QStringLiteral("textScrollView"));
    auto* textLayout = new QVBoxLayout(textScrollView);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textView = makeButton<toolkit::ClickMeTextView>(textScrollView, "textView");
    // Without a frame or document margin the text gets the whole inner width of the card, which is
    // the width that showFace measures the text with.
    textView->setFrameShape(QFrame::NoFrame);
    textView->document()->setDocumentMargin(0);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textLayout->addWidget(textView);
    // announceFace gives the focus to the wrapper. The proxy passes it on to the text view, which
    // is where eventFilter listens for Space and where Tab commands arise.
    textScrollView->setFocusProxy(textView);
    cardLayout->addWidget(textScrollView);
    imageButton = makeButton<toolkit::BasicButton>(flashcardView, "imageButton");
    imageButton->setFlat(true);
    // The figure may fill 552 by 272 pixels: 340 less two insets of 24, less another 20.
    imageButton->setIconSize(QSize(cardWidth - 2 * cardTextInset, cardHeight - 2 * cardTextInset - 20));
    imageButton->setMinimumHeight(cardHeight - 2 * cardTextInset - 20);
    cardLayout->addWidget(imageButton);
    imageLoadingProgressIndicator = new QProgressBar(flashcardView);
    imageLoadingProgressIndicator->setObjectName(QStringLiteral("imageLoadingProgressIndicator"));
    imageLoadingProgressIndicator->setRange(0, 0);
    cardLayout->addWidget(imageLoadingProgressIndicator, 0, Qt::AlignCenter);

    // The study choice and the restart menu live in the same card layout as the text and the
    // figure. Their order here matters little, because the show functions hide the parts that do
    // not belong to the current state.
    ReviewWeakOrAllView = new QWidget(flashcardView);
    ReviewWeakOrAllView->setObjectName(QStringLiteral("ReviewWeakOrAllView"));
    auto* choiceLayout = new QVBoxLayout(ReviewWeakOrAllView);
    choiceLayout->setSpacing(20);
    reviewAllButton = makeButton<toolkit::ButtonWithImageSpace>(ReviewWeakOrAllView, "reviewAllButton");
    reviewWeakButton = makeButton<toolkit::ButtonWithImageSpace>(ReviewWeakOrAllView, "reviewWeakButton");
    for (auto* button : { reviewAllButton.data(), reviewWeakButton.data() }) {
        button->setMinimumWidth(320);
        choiceLayout->addWidget(button, 0, Qt::AlignCenter);
    }
    cardLayout->addWidget(ReviewWeakOrAllView, 0, Qt::AlignCenter);

    restartView = new QWidget(flashcardView);
    restartView->setObjectName(QStringLiteral("restartView"));
    auto* restartLayout = new QVBoxLayout(restartView);
    restartLayout->setSpacing(12);
    repeatButton = makeButton<toolkit::ButtonWithImageSpace>(restartView, "repeatButton");
    shuffleButton = makeButton<toolkit::ButtonWithImageSpace>(restartView, "shuffleButton");
    resetButton = makeButton<toolkit::ButtonWithImageSpace>(restartView, "resetButton");
    doneButton = makeButton<toolkit::BasicButton>(restartView, "doneButton");
    // The list is spelled out as QWidget* because doneButton has another type than the three
    // buttons before it, and a plain braced list could not settle on one type.
    for (auto* button :
        std::initializer_list<QWidget*> { repeatButton, shuffleButton, resetButton, doneButton }) {
        button->setMinimumWidth(200);
        restartLayout->addWidget(button, 0, Qt::AlignCenter);
    }
    cardLayout->addWidget(restartView, 0, Qt::AlignCenter);
    cardLayout->addStretch(1);
    cardRow->addWidget(flashcardView);

    // The note is a sibling of the card in the same row, between the same two stretches. Whichever
    // of the two is visible is centred, as hidden widgets take no room in a Qt layout.
    emptyView = new QWidget(root);
    emptyView->setObjectName(QStringLiteral("emptyView"));
    auto* emptyLayout = new QVBoxLayout(emptyView);
    emptyLabel = makeLabel(emptyView, "emptyLabel");
    emptyLabel->setText(localized(QStringLiteral("There are no cards to study in this deck.")));
    colorLabel(emptyLabel, black, toolkit::systemFont20());
    toolkit::setTextRole(emptyLabel, toolkit::ColorRole::StrongText);
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyLabel);
    emptyCloseButton = makeButton<toolkit::BasicButton>(emptyView, "emptyCloseButton");
    emptyCloseButton->setMinimumWidth(160);
    emptyLayout->addWidget(emptyCloseButton, 0, Qt::AlignCenter);
    cardRow->addWidget(emptyView);
    cardRow->addStretch(1);
    rootLayout->addLayout(cardRow);

    // Previous, the marks and Flip, Next.
    auto* controls = new QHBoxLayout;
    controls->addStretch(1);
    previousButton = makeButton<toolkit::BasicButton>(root, "previousButton");
    nextButton = makeButton<toolkit::BasicButton>(root, "nextButton");
    dontKnowButton = makeButton<toolkit::ImageTextStateButton>(root, "dontKnowButton");
    knowButton = makeButton<toolkit::ImageTextStateButton>(root, "knowButton");
    flipButton = makeButton<toolkit::BasicButton>(root, "flipButton");
    dontKnowButton->setText(localized(QStringLiteral("I Don't Know it")));
    knowButton->setText(localized(QStringLiteral("I Know it")));
    flipButton->setText(localized(QStringLiteral("Flip")));
    flipButton->setMinimumSize(88, 44);
    for (auto* arrow : { previousButton.data(), nextButton.data() }) {
        arrow->setFixedSize(44, 44);
        arrow->setFlat(true);
        arrow->setIconSize(QSize(44, 44));
    }
    controls->addWidget(previousButton);
    controls->addSpacing(24);
    controls->addWidget(dontKnowButton);
    controls->addWidget(flipButton);
    controls->addWidget(knowButton);
    controls->addSpacing(24);
    controls->addWidget(nextButton);
    controls->addSpacing(24);
    // The progress ring sits at the end of the control row, though its contents are added further
    // down, once the bottom bar has been created.
    auto* ring = new QWidget(root);
    ring->setFixedSize(48, 48);
    controls->addWidget(ring);
    controls->addStretch(1);
    rootLayout->addLayout(controls);
    rootLayout->addStretch(1);

    // The bar under the card: title, progress, shuffle and repeat.
    bottomBarView = makeButton<toolkit::ColorView>(root, "bottomBarView");
    bottomBarView->setFixedHeight(64);
    auto* bar = new QHBoxLayout(bottomBarView);
    bar->setContentsMargins(20, 8, 20, 8);
    deckTitleLabel = makeLabel(bottomBarView, "deckTitleLabel");
    bar->addWidget(deckTitleLabel, 1);
    // Circle, count and check mark share grid cell (0, 0) and lie on top of each other.
    // updateProgress decides which of them are visible, so the count and the check mark do not
    // appear together.
    auto* ringLayout = new QGridLayout(ring);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    percentCircle = makeButton<toolkit::PercentCircleView>(ring, "percentCircle");
    xOfXLabel = makeLabel(ring, "xOfXLabel");
    xOfXLabel->setAlignment(Qt::AlignCenter);
    percentCircleImage = makeLabel(ring, "percentCircleImage");
    percentCircleImage->setAlignment(Qt::AlignCenter);
    ringLayout->addWidget(percentCircle, 0, 0);
    ringLayout->addWidget(xOfXLabel, 0, 0);
    ringLayout->addWidget(percentCircleImage, 0, 0);
    bar->addStretch(1);
    bottomShuffleButton = makeButton<toolkit::BasicButton>(bottomBarView, "bottomShuffleButton");
    bottomRepeatButton = makeButton<toolkit::BasicButton>(bottomBarView, "bottomRepeatButton");
    for (auto* button : { bottomShuffleButton.data(), bottomRepeatButton.data() }) {
        button->setFixedSize(40, 40);
        button->setFlat(true);
        button->setIconSize(QSize(24, 24));
        bar->addWidget(button);
    }
    bottomShuffleButton->setIcon(
        QIcon(QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("icon_shuffle")))));
    bottomRepeatButton->setIcon(
        QIcon(QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("icon_repeat")))));
    rootLayout->addWidget(bottomBarView);

    // The summary lies over everything; the stars over the summary.
    summaryView = makeButton<toolkit::ColorView>(root, "summaryView");
    auto* summaryLayout = new QVBoxLayout(summaryView);
    summaryInnerView = makeButton<toolkit::ColorView>(summaryView, "summaryInnerView");
    auto* inner = new QVBoxLayout(summaryInnerView);
    inner->setSpacing(14);
    summaryTitle = makeLabel(summaryInnerView, "summaryTitle");
    summaryDescription = makeLabel(summaryInnerView, "summaryDescription");
    inner->addWidget(summaryTitle, 0, Qt::AlignCenter);
    inner->addWidget(summaryDescription, 0, Qt::AlignCenter);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(40);
    // Builds one column of the summary, an icon above a number. The two members are passed by
    // reference and filled in here, since fillSummary needs them later.
    auto addCount = [&](QPointer<QLabel>& image, QPointer<QLabel>& count, const char* imageName,
                        const char* countName, const QString& asset) {
        auto* column = new QVBoxLayout;
        image = makeLabel(summaryInnerView, imageName);
        image->setPixmap(QPixmap::fromImage(platform::AssetCatalog::image(asset).scaled(
            32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        image->setAlignment(Qt::AlignCenter);
        count = makeLabel(summaryInnerView, countName);
        count->setAlignment(Qt::AlignCenter);
        colorLabel(count, white, toolkit::systemFont24());
        column->addWidget(image);
        column->addWidget(count);
        counts->addLayout(column);
    };
    addCount(knowImage, knowCount, "knowImage", "knowCount", QStringLiteral("green-selected"));
    addCount(dontKnowImage, dontKnowCount, "dontKnowImage", "dontKnowCount", QStringLiteral("red-selected"));
    addCount(unmarkedImage, unmarkedCount, "unmarkedImage", "unmarkedCount", QStringLiteral("unmarked_card"));
    inner->addLayout(counts);
    closeButton = makeButton<toolkit::BasicButton>(summaryInnerView, "closeButton");
    closeButton->setMinimumWidth(160);
    inner->addWidget(closeButton, 0, Qt::AlignCenter);
    summaryLayout->addStretch(1);
    summaryLayout->addWidget(summaryInnerView, 0, Qt::AlignCenter);
    summaryLayout->addStretch(1);
    const QPixmap star
        = QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("review_star"))
                                 .scaled(11, 11, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The stars are children of root outside any layout, so that they can be moved freely. They
    // let mouse events through; otherwise a star drifting over the Close button would swallow a
    // click on it.
    for (int i = 0; i < starCount; ++i) {
        auto* label = new QLabel(root);
        label->setObjectName(QStringLiteral("star%1").arg(i + 1));
        label->setPixmap(star);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        stars.emplace_back(label);
    }
    // All three go through eventFilter: root for resizes, the card for the pointer entering and
    // leaving, the text for the Space key.
    root->installEventFilter(this);
    flashcardView->installEventFilter(this);
    textView->installEventFilter(this);
    // The finished tree is handed over last, when all the widget members that later code uses have
    // been created.
    setView(root);
}

// Fits the summary to the screen and restores the stacking: the summary above the card and bar,
// then the stars above the summary. Raising them the other way round would hide the stars. It is
// called on each resize of the screen, after loading and when the summary is shown.
void FlashcardReviewViewController::layoutOverlay()
{
    if (!theView || !summaryView)
        return;
    summaryView->setGeometry(theView->rect());
    summaryView->raise();
    for (auto& star : stars)
        if (star)
            star->raise();
}

// Does the styling and wiring that needs no deck, then puts the screen into its blank state. It
// runs while configure's call of view() is still in progress when the view was not loaded before,
// so appConfig may be empty and colours come from the fallbacks.
void FlashcardReviewViewController::viewDidLoad()
{
    auto* root = theView.data();
    // 1. The screen and its clicks.
    root->setWantsLayer(true);
    root->setBackgroundColorRole(toolkit::ColorRole::Ground, white);
    root->setAutoFillBackground(true);
    // The screen follows the book's reading mode (its reader sets it).
    new toolkit::ThemeScope(root);
    // Clicks on the screen, the card and the text all arrive at onSingleClick, which acts on those
    // from the text alone.
    root->mouseClickDelegate.set(this);
    // 2. The card.
    flashcardView->setWantsLayer(true);
    flashcardView->setBackgroundColorRole(toolkit::ColorRole::Ground, white);
    flashcardView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground, white);
    flashcardView->layer()->setCornerRadius(4);
    flashcardView->mouseClickDelegate.set(this);
    // setGraphicsEffect hands the effect over to the card, which deletes it. The radius of 2 is
    // the resting state; cardShadowRadius repeats it, and the mouse handlers move both between 2
    // and 12.
    auto* shadow = new QGraphicsDropShadowEffect(flashcardView);
    shadow->setObjectName(QStringLiteral("cardShadow"));
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(2);
    flashcardView->setGraphicsEffect(shadow);
    cardShadowRadius = 2;
    // 3. The bar and the title.
    bottomBarView->setWantsLayer(true);
    bottomBarView->setBackgroundColor(barColor);
    bottomBarView->layer()->setBackgroundColor(barColor);
    colorLabel(deckTitleLabel, white, toolkit::systemFont16());
    // Stands in for the title until configure sets that of the deck.
    deckTitleLabel->setText(QStringLiteral("..."));
    // 4. The summary.
    for (auto* box : { summaryView.data(), summaryInnerView.data() }) {
        box->setWantsLayer(true);
        box->setBackgroundColor(barColor);
        box->layer()->setBackgroundColor(barColor);
    }
    colorLabel(summaryTitle, white, toolkit::systemFont24());
    summaryTitle->setText(localized(QStringLiteral("Review Complete!")));
    setTip(summaryTitle, summaryTitle->text());
    colorLabel(summaryDescription, white, toolkit::lightSystemFont15());
    summaryDescription->setText(localized(QStringLiteral("Here\u2019s a breakdown of how you did.")));
    setTip(summaryDescription, summaryDescription->text());
    stopTimer();
    scatterStars();
    for (auto* image : { dontKnowImage.data(), unmarkedImage.data(), knowImage.data() })
        Accessibility::setRole(image, AccessibilityRole::None);
    setTip(closeButton, localized(QStringLiteral("Close flashcard review")));
    // 5. The ring and its check mark.
    percentCircle->setupLayers(percentCircle->layer(), QRectF(0, 0, 48, 48), 6, 7, -1.5708);
    percentCircleImage->setPixmap(QPixmap::fromImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("check"))
                                 .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation),
            black)));
    // 6.
    clearCachedImages();
    // 7.
    Accessibility::setRole(percentCircle, AccessibilityRole::None);
    Accessibility::setRole(percentCircleImage, AccessibilityRole::None);
    // 8. Tool tips.
    setTip(repeatButton, localized(QStringLiteral("Start deck over")));
    setTip(shuffleButton, localized(QStringLiteral("Shuffle deck and start over")));
    setTip(resetButton, localized(QStringLiteral("Choose cards to study")));
    setTip(doneButton, localized(QStringLiteral("Proceed to summary")));
    setTip(emptyCloseButton, localized(QStringLiteral("Close flashcard review")));
    setTipAndLabel(bottomRepeatButton, localized(QStringLiteral("Start deck over")));
    setTipAndLabel(bottomShuffleButton, localized(QStringLiteral("Shuffle deck and start over")));
    setTipAndLabel(previousButton, localized(QStringLiteral("Show previous card")));
    setTipAndLabel(nextButton, localized(QStringLiteral("Show next card")));
    setTipAndHelp(knowButton, localized(QStringLiteral("Mark card as I know it")));
    setTipAndHelp(dontKnowButton, localized(QStringLiteral("Mark card as I don't know it")));
    // 9.
    textView->setString(QString());
    imageButton->setIcon(QIcon());
    imageButton->hide();
    Accessibility::setRole(imageButton, AccessibilityRole::Image);
    imageLoadingProgressIndicator->hide();
    // 10. Nothing of a review before a run begins.
    showSummary(false);
    showRestartMenu(false);
    showCard(false);
    showStudyChoice(false);
    showNothingToStudy(false);
    // The controls keep their look until a deck configures them.
    toolkit::setMouseOver(emptyCloseButton, localized(QStringLiteral("Close")), Qt::AlignCenter,
        toolkit::systemFont15(), white, themeColor8C(), white, themeColor9C(), 4);
    // 11.
    bindButtons();
    setUpKeyViewLoop();
    layoutOverlay();
}

// The focus starts on the screen itself, not on a control, and is taken only when the view is
// really visible in a window.
void FlashcardReviewViewController::viewDidAppear()
{
    if (theView && theView->window() && theView->isVisible())
        theView->setFocus(Qt::OtherFocusReason);
}

// Ends the drifting of the stars. They stay still until showSummary(true) starts a new timer.
void FlashcardReviewViewController::viewWillDisappear()
{
    stopTimer();
}

void FlashcardReviewViewController::viewDidLayout()
{
    setUpKeyViewLoop();
}

// Returning true for Space keeps the key from the text view. All other events go on to the base
// class, also those that are acted on here, such as the resize.
bool FlashcardReviewViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == theView && event->type() == QEvent::Resize)
        layoutOverlay();
    // The face takes the focus after each turn (to be announced): Space
    // there turns the card, as a click on it does.
    if (watched == textView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so it does not count as a modifier. With Ctrl or Shift
        // held a bit remains, the test fails and the key goes to the text view as usual.
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier)) {
            flipCard();
            return true;
        }
    }
    if (watched == flashcardView) {
        if (event->type() == QEvent::Enter)
            onMouseEntered(flashcardView);
        else if (event->type() == QEvent::Leave)
            onMouseExited(flashcardView, false);
    }
    return platform::ViewController::eventFilter(watched, event);
}

// The order of the Tab stops, read by both setUpKeyViewLoop and doCommandBySelector. Text and
// figure are both listed although one of them is normally hidden; hidden entries are passed over
// when the focus moves.
QList<QWidget*> FlashcardReviewViewController::keyViewLoop() const
{
    return { previousButton, textView, imageButton, flipButton, dontKnowButton, knowButton, nextButton };
}

// Makes Tab leave the card text instead of being typed into it. The search starts behind the text
// view and takes the first control that is visible and enabled: on a text side the figure is
// hidden, so the focus goes to Flip. When no control qualifies the command still counts as
// handled, so the text view is told not to act on it.
bool FlashcardReviewViewController::doCommandBySelector(toolkit::TextView* view, const QString& selector)
{
    if (view != textView.data() || selector != QStringLiteral("insertTab:"))
        return false;
    const auto loop = keyViewLoop();
    for (int i = loop.indexOf(textView.data()) + 1; i < loop.size(); ++i)
        if (loop[i] && loop[i]->isVisibleTo(theView) && loop[i]->isEnabled()) {
            loop[i]->setFocus(Qt::TabFocusReason);
            return true;
        }
    return true;
}

// Links neighbours in pairs, so the seven entries take six calls. Qt builds the chain from these
// pairs, which is why they have to be set in list order. Before the view is loaded the widgets do
// not exist, hence the early return.
void FlashcardReviewViewController::setUpKeyViewLoop()
{
    if (!isViewLoaded())
        return;
    const QList<QWidget*> loop = keyViewLoop();
    for (int i = 0; i + 1 < loop.size(); ++i)
        QWidget::setTabOrder(loop[i], loop[i + 1]);
}

// ---- set-up ---------------------------------------------------------------

void FlashcardReviewViewController::configure(std::weak_ptr<windows::ReaderCoordinatorProtocol> newDelegate,
    std::shared_ptr<shell::AppConfiguration> newAppConfig, std::shared_ptr<FlashcardDeckViewModel> deck,
    std::shared_ptr<account::UserViewModel> newUserViewModel, std::shared_ptr<library::BookViewModel> newBook)
{
    // The view has to be loaded first, as the widgets used below are created by loadView. The call
    // may be repeated with another deck: everything left from the earlier one is cleared before
    // reload starts. A null deck gives an empty title and no view model, and reload then stops
    // without showing a card.
    view();
    // 1–3.
    appConfig = std::move(newAppConfig);
    const QString title = deck ? deck->deck.title : QString();
    deckTitleLabel->setText(title);
    deckTitleLabel->setToolTip(title);
    // Keeps hold of the view model that was passed in, while the filtering below is done on a
    // separate one.
    openedDeckViewModel = deck;
    // The review filters a deck view model of its own: the panel's page
    // keeps its filter and count.
    flashcardDeckViewModel = deck ? FlashcardDeckViewModel::make(deck->flashcards, deck->deck,
                                 rx::just(LibraryFormFactor::phone), deck->book, deck->notificationCenter)
                                  : nullptr;
    delegate = std::move(newDelegate);
    userViewModel = std::move(newUserViewModel);
    bookViewModel = std::move(newBook);
    // 4–6. The square arrow buttons.
    const QColor arrowTint = appConfig ? appConfig->themeColorA(6) : hex("#334A88");
    previousButton->setIcon(QIcon(QPixmap::fromImage(arrowImage(arrowTint, false))));
    nextButton->setIcon(QIcon(QPixmap::fromImage(arrowImage(arrowTint, true))));
    // 7–8. The marks.
    auto setUpMark = [](toolkit::ImageTextStateButton* button, const char* onColor, const QString& selected,
                         const QString& unselected) {
        button->setWantsLayer(true);
        button->setFixedSize(200, 44);
        button->setBordered(true);
        button->setImage(QImage());
        button->buttonColor = white;
        button->onColor = hex(onColor);
        button->selectedImage = platform::AssetCatalog::image(selected);
        button->unselectedImage = platform::AssetCatalog::image(unselected);
        button->textColor = hex("#2f2f39");
        button->update();
    };
    setUpMark(dontKnowButton, "FED7DA", QStringLiteral("red-selected"), QStringLiteral("red-not-selected"));
    setUpMark(knowButton, "C1EBC3", QStringLiteral("green-selected"), QStringLiteral("green-not-selected"));
    // 9. The card text.
    textView->setAlignment(Qt::AlignCenter);
    // Text and background take their colours from theme roles instead of fixed values, so they
    // follow the reading mode. The ground matches that of the card around the text.
    toolkit::setRoleColor(textView, QPalette::Text, toolkit::ColorRole::StrongText);
    toolkit::setRoleColor(textView, QPalette::Base, toolkit::ColorRole::Ground);
    textView->setWordWrapMode(QTextOption::WordWrap);
    // The text view reports in two ways: clicks go to onSingleClick, which turns the card, and
    // editing commands such as Tab go to doCommandBySelector.
    textView->mouseClickDelegate.set(this);
    textView->delegate.set(this);
    // Wipes the face and the cached pictures of an earlier deck, so that nothing of it is visible
    // while the new cards are loading.
    textView->setString(QString());
    // 10. The figure.
    imageButton->setIcon(QIcon());
    imageButton->hide();
    imageLoadingProgressIndicator->hide();
    clearCachedImages();
    // 11. The ring.
    const QColor ringColor = appConfig ? appConfig->themeColorB(5) : hex("#334A88");
    percentCircle->setFillColor(ringColor);
    // 12–13. Repeat, Shuffle, Reset.
    const QFont font20 = toolkit::systemFont20();
    styleChoice(repeatButton, localized(QStringLiteral("Repeat")), themeColor8C(), themeColor9C(), font20);
    styleChoice(shuffleButton, localized(QStringLiteral("Shuffle")), themeColor8C(), themeColor9C(), font20);
    styleChoice(resetButton, localized(QStringLiteral("Reset")), themeColor8C(), themeColor9C(), font20);
    // 14–15. Done and Close.
    const QColor color2C = appConfig ? appConfig->themeColorC(2) : hex("#DADADA");
    toolkit::setMouseOver(doneButton, localized(QStringLiteral("done_label")), Qt::AlignCenter, font20, black,
        color2C, hex("#1C1C1C"), color2C, 4);
    // viewDidLoad has given emptyCloseButton the same look with fallback colours. It is repeated
    // here because appConfig may now be set.
    for (auto* close : { closeButton.data(), emptyCloseButton.data() })
        toolkit::setMouseOver(close, localized(QStringLiteral("Close")), Qt::AlignCenter,
            toolkit::systemFont15(), white, themeColor8C(), white, themeColor9C(), 4);
    flipButton->setText(localized(QStringLiteral("Flip")));
    // 16. The bottom bar's buttons.
    const QColor color5C = appConfig ? appConfig->themeColorC(5) : barColor;
    for (auto* button : { bottomShuffleButton.data(), bottomRepeatButton.data() }) {
        button->setWantsLayer(true);
        button->setBackgroundColor(color5C);
        if (button->layer())
            button->layer()->setBackgroundColor(color5C);
    }
    // 17.
    slidingToNext.reset();
    // Comes last, since the cards may arrive during this call and lead straight to the study menu
    // or the first card, which use the view model, delegate and colours set above.
    reload();
}

void FlashcardReviewViewController::bindButtons()
{
    disposeBag_ = rx::DisposeBag();
    QPointer<FlashcardReviewViewController> self(this);
    // Using this as the connection's context makes Qt drop the connection with the controller. The
    // action captures this as a plain pointer, so the QPointer is tested before the action runs.
    auto on = [this, self](QAbstractButton* button, std::function<void()> action) {
        connect(button, &QAbstractButton::clicked, this, [self, action] {
            if (self)
                action();
        });
    };
    on(reviewAllButton, [this] { startReview(ReviewType::all); });
    on(reviewWeakButton, [this] { startReview(ReviewType::weak); });
    // With the main window's voiceOverEnabled flag set, a click on the figure does not turn the
    // card; the Flip button still does.
    on(imageButton, [this] {
        if (!voiceOverEnabled())
            flipCard();
    });
    on(flipButton, [this] { flipCard(); });
    on(previousButton, [this] { previousCard(); });
    on(nextButton, [this] { nextCard(); });
    // The two buttons exclude each other, so both are set at every press. The levels 100 and 0 are
    // the same ones that summaryCounts looks for. If the store refuses the mark, the
    // proficiencyFailed subscription in bindReview puts the buttons back.
    auto mark = [this](bool know) {
        // The buttons follow the tap at once; the store answers later.
        knowButton->setOn(know);
        dontKnowButton->setOn(!know);
        if (flashcardCardReviewViewModel)
            flashcardCardReviewViewModel->addProficiency(know ? 100 : 0);
    };
    on(dontKnowButton, [mark] { mark(false); });
    on(knowButton, [mark] { mark(true); });
    // The cached pictures belong to the card on screen and are dropped before the run is asked to
    // move on. The button in the restart menu and the one in the bottom bar share this action.
    auto shuffle = [this] {
        clearCachedImages();
        if (flashcardDeckReviewViewModel)
            flashcardDeckReviewViewModel->shuffle();
    };
    auto repeat = [this] {
        clearCachedImages();
        if (flashcardDeckReviewViewModel)
            flashcardDeckReviewViewModel->repeatReview();
    };
    on(shuffleButton, shuffle);
    on(bottomShuffleButton, shuffle);
    on(repeatButton, repeat);
    on(bottomRepeatButton, repeat);
    on(resetButton, [this] {
        clearCachedImages();
        if (flashcardDeckReviewViewModel)
            flashcardDeckReviewViewModel->reloadDeck();
    });
    // The other states are hidden before the summary is shown, so that nothing of the card or its
    // menus remains underneath the summary.
    on(doneButton, [this] {
        showStudyChoice(false);
        showCard(false);
        showRestartMenu(false);
        showSummary(true);
    });
    on(closeButton, [this] { closeReview(); });
    on(emptyCloseButton, [this] { closeReview(); });
}

// Asks the window manager to close the tab of this book. When the reader, its manager or the book
// is gone, the call does nothing.
void FlashcardReviewViewController::closeReview()
{
    auto reader = delegate.lock();
    auto manager = reader ? reader->windowManagerDelegate() : nullptr;
    if (!manager || !bookViewModel)
        return;
    // Closing the tab may drop the reader: hold the book to the end.
    const auto book = bookViewModel;
    manager->closeFlashcardReview(book);
}

// Follows the chain from reader to window manager to main view controller. A link that is missing
// means false, so the figure can then be clicked to turn the card.
bool FlashcardReviewViewController::voiceOverEnabled() const
{
    auto reader = delegate.lock();
    auto manager = reader ? reader->windowManagerDelegate() : nullptr;
    auto* main = manager ? manager->mainViewController() : nullptr;
    return main && main->voiceOverEnabled;
}

// ---- the flow -------------------------------------------------------------

void FlashcardReviewViewController::reload()
{
    // Starts over with the whole deck, as an earlier run may have left the view model filtered to
    // the weak cards. A fresh bag then ends the previous subscription before a new one is made.
    if (flashcardDeckViewModel)
        flashcardDeckViewModel->filter(ViewByConfidenceOptions::all);
    deckDisposeBag_ = rx::DisposeBag();
    if (!flashcardDeckViewModel)
        return;
    // The review begins with the first list of cards that arrives; an empty optional means not
    // loaded yet and is skipped. Lists that come later are ignored, or a change in the filter
    // could throw the user back to the start.
    waitingForCards = true;
    QPointer<FlashcardReviewViewController> self(this);
    deckDisposeBag_.add(flashcardDeckViewModel->_cards.asObservable().subscribe(
        [self](const std::optional<std::vector<std::shared_ptr<FlashcardCardViewModel>>>& cards) {
            if (!self || !cards || !self->waitingForCards)
                return;
            // Cleared before beginReview is called, because that leads to further calls of filter
            // and loadCards on the same view model. Should they publish cards at once, this
            // subscription must already be closed to them.
            self->waitingForCards = false;
            if (!cards->empty()) {
                self->beginReview();
                return;
            }
            // A deck without cards ends the earlier run.
            self->flashcardDeckReviewDisposeBag_ = rx::DisposeBag();
            self->cardDisposeBag_ = rx::DisposeBag();
            self->flashcardDeckReviewViewModel.reset();
            self->flashcardCardReviewViewModel.reset();
            self->showNothingToStudy(true);
        }));
    // Activated after the subscription is in place, so that cards delivered at once are not
    // missed.
    flashcardDeckViewModel->setActive(true);
}

// Offers a choice when it makes a difference, that is when some but not all cards are known. With
// 3 of 10 known the menu appears; with 0 of 10 or 10 of 10 the review goes directly to all cards.
// It is reached from reload and again when the run reports a reset.
void FlashcardReviewViewController::beginReview()
{
    clearCachedImages();
    if (!flashcardDeckViewModel)
        return;
    const int known = flashcardDeckViewModel->count(ProficiencyType::iKnowIt);
    const int cardCount = flashcardDeckViewModel->deck.cardCount;
    if (known >= 1 && known != cardCount)
        showStudyMenu(known, cardCount);
    else
        startReview(ReviewType::all);
}

void FlashcardReviewViewController::showStudyMenu(int knownCount, int cardCount)
{
    // The other states are hidden first and the choice is shown last, because they share the card,
    // the bottom bar and the title, which a later hide would take away again.
    showSummary(false);
    showRestartMenu(false);
    showCard(false);
    showNothingToStudy(false);
    showStudyChoice(true);
    const QFont font20 = toolkit::systemFont20();
    const QString all = numberText(QStringLiteral("Study all cards (%d)"), cardCount);
    // The weak number is everything not known, including cards without a mark: 10 cards with 3
    // known give "Study weak cards (7)".
    const QString weak = numberText(QStringLiteral("Study weak cards (%d)"), cardCount - knownCount);
    styleChoice(reviewAllButton, all, themeColor8C(), themeColor9C(), font20);
    styleChoice(reviewWeakButton, weak, themeColor8C(), themeColor9C(), font20);
    reviewAllButton->setToolTip(all);
    reviewWeakButton->setToolTip(weak);
    reviewAllButton->setImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("flashcards_icon")), themeColor8C()));
    reviewWeakButton->setImage(platform::AssetCatalog::image(QStringLiteral("sad")));
    focusAndAnnounce(reviewAllButton, QStringLiteral("Study all or weak menu shown"));
}

void FlashcardReviewViewController::startReview(ReviewType type)
{
    // The run needs the book behind the adapter. dynamic_cast gives null for another kind of book
    // and for a missing one, and the test below then leaves the screen as it is.
    const auto* adapter
        = bookViewModel ? dynamic_cast<const KRBookAdapter*>(bookViewModel->book.get()) : nullptr;
    const auto book = adapter ? adapter->krBook() : nullptr;
    if (!flashcardDeckViewModel || !userViewModel || !book)
        return;
    // The new run is built in a local variable and stored only when it exists, so a failure leaves
    // an earlier run and its subscriptions untouched. The notification centre is the deck's own
    // when it has one, otherwise the default.
    auto run
        = FlashcardDeckReviewViewModel::make(flashcardDeckViewModel->deck, type, userViewModel->user, false,
            flashcardDeckViewModel->notificationCenter ? *flashcardDeckViewModel->notificationCenter
                                                       : platform::NotificationCenter::defaultCenter(),
            book);
    if (!run) {
        LOG_WARN("no flashcards service: the review cannot start");
        return;
    }
    reviewType = type;
    flashcardDeckReviewViewModel = std::move(run);
    // bindReview works on the member set one line above, so the order of the two is fixed. The
    // first card is shown at the end, when filter and caches are ready.
    bindReview();
    flashcardDeckViewModel->filter(
        type == ReviewType::weak ? ViewByConfidenceOptions::iDontKnowIt : ViewByConfidenceOptions::all);
    clearCachedImages();
    showFirstCard();
}

void FlashcardReviewViewController::bindReview()
{
    // Replacing the bag and the observation first cuts the ties to the previous run; without this,
    // two runs could drive the same screen.
    flashcardDeckReviewDisposeBag_ = rx::DisposeBag();
    proficiencyObservation_.reset();
    auto run = flashcardDeckReviewViewModel;
    if (!run)
        return;
    QPointer<FlashcardReviewViewController> self(this);
    auto& bag = flashcardDeckReviewDisposeBag_;
    bag.add(run->repeatTheReview.asObservable().subscribe([self](rx::Unit) {
        if (!self)
            return;
        self->clearCachedImages();
        self->showFirstCard();
    }));
    // The length of the run may arrive after the first card is up, so the ring is drawn again:
    // with cardIndex 0, a count of 5 turns the hidden ring into "1/5" at 20 percent.
    bag.add(run->_reviewCount.asObservable().subscribe([self](int count) {
        if (!self)
            return;
        self->reviewCount = count;
        self->updateProgress(true, false);
        // The first card is shown before the run knows its length.
        self->updateNextButtonTip();
    }));
    // skip(1) passes over the first value that this subscription receives, so a card counts from
    // the next one published. previousCard and nextCard publish here too, which makes this the one
    // place where the current card is replaced.
    bag.add(run->_currentReviewedFlashcard.asObservable().skip(1).subscribe(
        [self](const std::shared_ptr<FlashcardCardReviewViewModel>& card) {
            if (!self || !card)
                return;
            // The member is replaced first, because showFront and the comparison in the failure
            // handler below both read it.
            self->flashcardCardReviewViewModel = card;
            self->clearCachedImages();
            // A refused or cancelled mark puts the buttons back at once.
            self->cardDisposeBag_ = rx::DisposeBag();
            // The handler is stored in a subscription to the card's own signal. A strong pointer
            // in it could keep the card alive through itself, so the card is held weakly and
            // locked when the signal fires.
            std::weak_ptr<FlashcardCardReviewViewModel> weakCard = card;
            self->cardDisposeBag_.add(
                card->proficiencyFailed.asObservable().subscribe([self, weakCard](rx::Unit) {
                    auto shown = weakCard.lock();
                    if (self && shown && shown == self->flashcardCardReviewViewModel)
                        self->showMarks(shown->currentProficiency());
                }));
            // An empty slidingToNext means that the card came from the run, as after a repeat, and
            // it appears without movement. A value means Previous or Next was pressed and gives
            // the direction.
            if (!self->slidingToNext)
                self->showFront();
            else
                self->slideToCard(*self->slidingToNext);
        }));
    bag.add(run->_setPage.asObservable().subscribe([self](const std::optional<int>& page) {
        if (!self || !page)
            return;
        self->cardIndex = *page;
        self->updateNextButtonTip();
    }));
    bag.add(run->_reset.asObservable().subscribe([self](const std::optional<bool>& reset) {
        if (self && reset)
            self->beginReview();
    }));
    // Once the run has built its list, an empty one replaces the card screen with the note. The
    // run is held weakly here, as the subscription hangs on a signal of the run itself.
    bag.add(run->runBuilt.asObservable().subscribe([self, weakRun = std::weak_ptr(run)](rx::Unit) {
        auto current = weakRun.lock();
        if (self && current && current->_filteredReviewCards.value().empty())
            self->showNothingToStudy(true);
    }));
    auto* center
        = run->notificationCenter ? run->notificationCenter : &platform::NotificationCenter::defaultCenter();
    const auto id
        = center->addObserver(ProficiencyAddedNotification, [self](const platform::Notification& note) {
              // any_cast on a pointer gives null when the notification carries another type, so
              // such notes are ignored. Cards are compared by identity, not by content.
              const auto* card = std::any_cast<std::shared_ptr<FlashcardCardReviewViewModel>>(&note.object);
              // Only the card on screen moves the buttons.
              if (self && card && *card && *card == self->flashcardCardReviewViewModel)
                  self->showMarks((*card)->currentProficiency());
          });
    // The observation is kept in a member so that it lasts as long as the run is bound; the next
    // bindReview resets it before adding another.
    proficiencyObservation_ = platform::NotificationObservation(*center, id);
    // The run is set going when all subscriptions and the observer are in place, so what it
    // publishes from here on is received.
    run->setActive(true);
}

void FlashcardReviewViewController::showFirstCard()
{
    // Set before showCard, which draws the progress from it; otherwise the ring would briefly show
    // the position of the earlier run.
    cardIndex = 0;
    showSummary(false);
    showRestartMenu(false);
    showStudyChoice(false);
    showNothingToStudy(false);
    // Comes after the calls that hide, since those also hide the card and the bar. It shows the
    // text view and the figure together, and showFront then leaves the one that fits the card.
    showCard(true);
    clearCachedImages();
    if (!flashcardDeckReviewViewModel)
        return;
    if (flashcardDeckReviewViewModel->deck.cardCount != 0) {
        frontShowing = true;
        // The first card has nothing before it, so Previous is hidden. showCard has made the arrow
        // keep its room, so the other controls do not shift.
        previousButton->setHidden(true);
        nextButton->setHidden(false);
        showFront();
        updateNextButtonTip();
    } else {
        previousButton->setHidden(true);
        nextButton->setHidden(true);
    }
}

// ---- the states -----------------------------------------------------------

void FlashcardReviewViewController::showStudyChoice(bool show)
{
    // The card, the bottom bar and the title also belong to showCard and showRestartMenu.
    // Whichever of the three runs last decides about them, so callers hide the other states first
    // and show the wanted one at the end.
    for (QWidget* view : std::initializer_list<QWidget*> { flashcardView, reviewAllButton, reviewWeakButton,
             ReviewWeakOrAllView, bottomBarView, deckTitleLabel })
        view->setHidden(!show);
}

void FlashcardReviewViewController::showCard(bool show)
{
    for (QWidget* view : std::initializer_list<QWidget*> { flashcardView, textView, textScrollView,
             imageButton, bottomBarView, deckTitleLabel, previousButton, nextButton, dontKnowButton,
             knowButton, flipButton, bottomShuffleButton, bottomRepeatButton })
        view->setHidden(!show);
    // While a card shows, a hidden arrow keeps its room, so the marks and
    // Flip stay in place; the other screens centre what they show.
    for (QWidget* arrow : { previousButton.data(), nextButton.data() }) {
        QSizePolicy policy = arrow->sizePolicy();
        policy.setRetainSizeWhenHidden(show);
        arrow->setSizePolicy(policy);
    }
    // The ring follows the card. As hiding the card also hides the ring, showRestartMenu(true) has
    // to come after showCard(false) to get its full circle.
    updateProgress(show, false);
}

void FlashcardReviewViewController::showRestartMenu(bool show)
{
    for (QWidget* view :
        std::initializer_list<QWidget*> { flashcardView, bottomBarView, deckTitleLabel, restartView,
            repeatButton, shuffleButton, resetButton, doneButton, bottomShuffleButton, bottomRepeatButton })
        view->setHidden(!show);
    // Here the whole run counts as done: the ring is full and carries the check mark instead of a
    // count.
    updateProgress(show, true);
    if (show)
        focusAndAnnounce(doneButton, QStringLiteral("Summary menu shown"));
}

void FlashcardReviewViewController::showNothingToStudy(bool show)
{
    // When shown, this clears the other states itself, so callers need no hiding of their own.
    // When hidden, it touches its own three widgets alone.
    if (show) {
        showSummary(false);
        showRestartMenu(false);
        showStudyChoice(false);
        showCard(false);
    }
    emptyView->setHidden(!show);
    emptyLabel->setHidden(!show);
    emptyCloseButton->setHidden(!show);
    if (show)
        focusAndAnnounce(emptyCloseButton, QStringLiteral("There are no cards to study in this deck."));
}

// Three cases, tested in this order: hidden, complete, and a position in the run. The complete
// case comes before the check of reviewCount, so the restart menu has its full ring even when the
// count is 0.
void FlashcardReviewViewController::updateProgress(bool visible, bool complete)
{
    if (!visible) {
        xOfXLabel->hide();
        percentCircle->hide();
        percentCircleImage->hide();
        return;
    }
    if (complete) {
        percentCircle->show();
        xOfXLabel->hide();
        percentCircleImage->show();
        percentCircle->percent = 1;
        percentCircle->setProgress(1);
        return;
    }
    // Without a known length there is nothing to draw, and the division below would have 0 as its
    // divisor.
    if (reviewCount <= 0) {
        xOfXLabel->hide();
        percentCircle->hide();
        percentCircleImage->hide();
        return;
    }
    percentCircle->show();
    xOfXLabel->show();
    percentCircleImage->hide();
    // The percentage is cut down to a whole number. The third of 7 cards has cardIndex 2: 3 / 7 *
    // 100 = 42.86 becomes 42, the ring is set to 0.42 and the label reads "3/7". On the last card
    // 7 / 7 gives exactly 100.
    const int p = static_cast<int>(double(cardIndex + 1) / reviewCount * 100);
    percentCircle->percent = float(p) / 100.0f;
    percentCircle->setProgress(percentCircle->percent);
    xOfXLabel->setToolTip(numberText(QStringLiteral("Card %d of %d"), cardIndex + 1, reviewCount));
    xOfXLabel->setText(QStringLiteral("%1/%2").arg(cardIndex + 1).arg(reviewCount));
    colorLabel(xOfXLabel, themeColor8C(), toolkit::systemFont18());
    // The brand's colour by day; at night the link colour that reads on the
    // dark ground.
    toolkit::onThemeColor(
        xOfXLabel, toolkit::ColorRole::Link, themeColor8C(),
        [label = QPointer<QLabel>(xOfXLabel)](const QColor& color) {
            if (!label)
                return;
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, color);
            label->setPalette(palette);
        },
        QStringLiteral("count"));
}

// Uses the same test as nextCard, so the tip tells what a press will do. In a run of 5 the cards 0
// to 3 say "Show next card" and card 4 says "Show summary menu". It has to run whenever cardIndex
// or reviewCount changes.
void FlashcardReviewViewController::updateNextButtonTip()
{
    const QString tip = cardIndex < reviewCount - 1 ? localized(QStringLiteral("Show next card"))
                                                    : localized(QStringLiteral("Show summary menu"));
    setTipAndLabel(nextButton, tip);
}

// ---- faces ----------------------------------------------------------------

void FlashcardReviewViewController::showFront()
{
    showFace(true);
}

void FlashcardReviewViewController::showBack()
{
    showFace(false);
}

// The two pictures carry no note of the card they belong to, so they must be dropped whenever the
// card changes; otherwise showFace would put the old picture on the new card.
void FlashcardReviewViewController::clearCachedImages()
{
    cachedFrontImage.reset();
    cachedBackImage.reset();
}

// Draws one side of the current card, as text or as a figure, together with the marks, the tips
// and a delayed announcement. Without a current card it returns before changing anything.
void FlashcardReviewViewController::showFace(bool front)
{
    const auto card = flashcardCardReviewViewModel;
    if (!card)
        return;
    frontShowing = front;
    // Every face drawn gets a new number. Image loads and announcements remember the number they
    // started with and give up when it has moved on.
    ++faceSerial_;
    // A load still running for another face or card never lands.
    imageDisposeBag_ = rx::DisposeBag();
    const KRFlashcardContentRecord& side = front ? card->card.front : card->card.back;
    const QString figureText
        = localized(front ? QStringLiteral("Front card figure") : QStringLiteral("Back card figure"));
    // Kind 0 is a text side; any other kind is treated as a figure.
    if (side.kind() != 0) {
        textView->hide();
        textScrollView->hide();
        const QString alt = altTextOf(side);
        if (!alt.isEmpty()) {
            imageButton->setToolTip(alt);
            Accessibility::setHelp(imageButton, alt);
        } else {
            // The help text is emptied for a figure without alternative text, or it would still
            // describe the figure shown before.
            imageButton->setToolTip(figureText);
            Accessibility::setHelp(imageButton, QString());
        }
        const auto& cached = front ? cachedFrontImage : cachedBackImage;
        // A picture already loaded for this side is used directly, so turning the card to and fro
        // does not load it again. flipCard leaves the cache alone for this reason.
        if (cached) {
            imageButton->setIcon(QIcon(QPixmap::fromImage(*cached)));
            imageButton->show();
            imageLoadingProgressIndicator->hide();
        } else if (const auto loader = front ? card->frontImageLoader : card->backImageLoader) {
            // The icon is emptied before loading starts, so that the previous picture is not seen
            // on this card in the meantime.
            imageButton->setIcon(QIcon());
            imageButton->show();
            loadFaceImage(front, card);
        }
    } else {
        const QFont font = front ? toolkit::mediumSystemFont30() : toolkit::lightSystemFont22();
        textView->setFont(font);
        textView->setString(side.value());
        // In a Qt text document the alignment belongs to the paragraph, so it is set again after
        // the new string.
        textView->setAlignment(Qt::AlignCenter);
        textView->setToolTip(side.value());
        toolkit::AttributedString text;
        text.string = side.value();
        const double width = cardWidth - 2 * cardTextInset;
        textViewScrollViewHeightConstraint = toolkit::heightForWidth(text, width, font, maxTextLines);
        // Rounded up, because cutting off part of a pixel could clip the last line or bring up the
        // scroll bar. Text that is taller than the view scrolls.
        textScrollView->setFixedHeight(static_cast<int>(std::ceil(textViewScrollViewHeightConstraint)));
        textView->show();
        textScrollView->show();
        imageButton->hide();
        imageLoadingProgressIndicator->hide();
        Accessibility::setLabel(textView, QString());
        Accessibility::setHelp(textView, QString());
    }
    showMarks(card->currentProficiency());
    // The tip names the side that the next press will bring, the opposite of the one just drawn.
    setTipAndLabel(flipButton,
        localized(front ? QStringLiteral("Show back of card") : QStringLiteral("Show front of card")));
    Accessibility::setLabel(imageButton, figureText);
    imageButton->setAccessibleName(figureText);
    QPointer<FlashcardReviewViewController> self(this);
    const QString message
        = front ? QStringLiteral("Front of card shown") : QStringLiteral("Back of card shown");
    // Copied into the callback, so that a turn of the card before the delay ends makes the two
    // numbers differ and the old message is dropped.
    const auto serial = faceSerial_;
    // Only the face still shown is announced; a user who has pressed a key
    // or clicked since keeps the focus.
    platform::mainAfter(focusDelay, [self, message, serial, asked = platform::userInputCount()] {
        if (self && self->faceSerial_ == serial)
            self->announceFace(message, platform::userInputCount() == asked);
    });
    setUpKeyViewLoop();
}

// Loads the picture of one side and puts it on the button and into the cache. showFace calls it
// after checking that the loader exists, and this function uses it without another test. The
// subscription sits in imageDisposeBag_, which showFace replaces for each new face.
void FlashcardReviewViewController::loadFaceImage(
    bool front, const std::shared_ptr<FlashcardCardReviewViewModel>& card)
{
    const auto loader = front ? card->frontImageLoader : card->backImageLoader;
    QPointer<FlashcardReviewViewController> self(this);
    const auto serial = faceSerial_;
    std::weak_ptr<FlashcardCardReviewViewModel> weakCard = card;
    imageDisposeBag_.add(
        loader->loadImageAction()
            .execute()
            .filter([](const std::shared_ptr<KRImage>& image) { return image != nullptr; })
            .observeOn(rx::MainScheduler::instance())
            .catchErrorJustReturn(std::shared_ptr<KRImage>())
            .subscribe([self, serial, weakCard, front](const std::shared_ptr<KRImage>& image) {
                // The result is used if the same face is still on screen and the card is still the
                // current one. The card is held weakly, so waiting for a picture does not keep it
                // alive.
                const auto shown = weakCard.lock();
                if (!self || serial != self->faceSerial_ || !shown
                    || shown != self->flashcardCardReviewViewModel)
                    return;
                self->imageLoadingProgressIndicator->hide();
                if (!image) {
                    self->imageButton->setIcon(QIcon());
                    return;
                }
                QImage picture;
                picture.loadFromData(image->getPNGData(), "PNG");
                // The PNG data is tried first; when it cannot be decoded, the image object's own
                // picture is taken.
                if (picture.isNull())
                    picture = image->image();
                self->imageButton->setIcon(QIcon(QPixmap::fromImage(picture)));
                (front ? self->cachedFrontImage : self->cachedBackImage) = picture;
            }));
}

void FlashcardReviewViewController::showMarks(ProficiencyType proficiency)
{
    // Each button is compared on its own, so a card that is neither known nor unknown switches
    // both off.
    dontKnowButton->setOn(proficiency == ProficiencyType::iDontKnowIt);
    knowButton->setOn(proficiency == ProficiencyType::iKnowIt);
    // The label follows the mark whenever it changes (a tap marks at once).
    auto label = [](toolkit::ImageTextStateButton* button, const QString& name) {
        Accessibility::setSelectionLabel(button, localized(name));
    };
    label(dontKnowButton, QStringLiteral("I Don't Know it"));
    label(knowButton, QStringLiteral("I Know it"));
}

void FlashcardReviewViewController::announceFace(const QString& message, bool takeFocus)
{
    // showFace has hidden the figure button on a text side, so its hidden flag tells which of the
    // two faces is up. In a window that is not visible nothing is focused or announced.
    QWidget* target = imageButton->isHidden() ? static_cast<QWidget*>(textScrollView) : imageButton.data();
    QWidget* window = theView ? theView->window() : nullptr;
    if (!window || !window->isVisible() || !target)
        return;
    // Only the focus depends on takeFocus; the message is spoken in either case.
    if (takeFocus) {
        window->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
    toolkit::announce(localized(message));
}

// Moves the focus to a button after a short wait and reads out a message. Controller, button and
// window are looked at when the wait is over, as each may be gone or hidden by then. The input
// count taken at the time of the call is compared with the one at the end: if it is 12 and then
// 13, the user has acted and the focus stays where it is.
void FlashcardReviewViewController::focusAndAnnounce(QWidget* target, const QString& message)
{
    QPointer<FlashcardReviewViewController> self(this);
    QPointer<QWidget> button(target);
    // A user who has pressed a key or clicked since keeps the focus; the
    // message is told all the same.
    platform::mainAfter(focusDelay, [self, button, message, asked = platform::userInputCount()] {
        if (!self || !button || !self->theView)
            return;
        QWidget* window = self->theView->window();
        if (!window || !window->isVisible())
            return;
        if (platform::userInputCount() == asked) {
            window->activateWindow();
            button->setFocus(Qt::OtherFocusReason);
        }
        toolkit::announce(localized(message));
    });
}

// ---- moving through the run -----------------------------------------------

void FlashcardReviewViewController::previousCard()
{
    // Steps back one card; on the first card, or without a run, it does nothing. The index, the
    // direction and the progress are set before the card is published, since the subscriber in
    // bindReview reads slidingToNext when the card arrives.
    auto run = flashcardDeckReviewViewModel;
    if (cardIndex <= 0 || !run)
        return;
    --cardIndex;
    previousButton->setHidden(cardIndex == 0);
    frontShowing = true;
    // false means a slide backwards and differs from an empty value, which means no slide at all.
    slidingToNext = false;
    updateProgress(true, false);
    clearCachedImages();
    const auto cards = run->_filteredReviewCards.value();
    // The index is checked against the list as it is now, so a list shorter than the count does
    // not lead to a read past its end.
    if (cardIndex < static_cast<int>(cards.size()))
        run->_currentReviewedFlashcard.accept(cards[static_cast<std::size_t>(cardIndex)]);
    updateNextButtonTip();
}

void FlashcardReviewViewController::nextCard()
{
    auto run = flashcardDeckReviewViewModel;
    if (!run)
        return;
    // In a run of 5, a press at cardIndex 3 moves to 4, the last card; a press there fails 4 < 4
    // and opens the restart menu. A reviewCount of 0 also goes directly to the menu.
    if (cardIndex < reviewCount - 1) {
        ++cardIndex;
        previousButton->setHidden(cardIndex == 0);
        frontShowing = true;
        slidingToNext = true;
        updateProgress(true, false);
        clearCachedImages();
        const auto cards = run->_filteredReviewCards.value();
        if (cardIndex < static_cast<int>(cards.size()))
            run->_currentReviewedFlashcard.accept(cards[static_cast<std::size_t>(cardIndex)]);
        updateNextButtonTip();
        return;
    }
    // The menu is shown last because showCard(false) and showStudyChoice(false) hide the card
    // frame, the bar and the ring that the menu uses.
    showSummary(false);
    showStudyChoice(false);
    showCard(false);
    showRestartMenu(true);
}

void FlashcardReviewViewController::slideToCard(bool toNext)
{
    // The direction holds for one card. Emptied here, it cannot make a later card slide that comes
    // from a shuffle or a repeat. The parameter is a copy, so resetting the member does not affect
    // it.
    slidingToNext.reset();
    toolkit::swipeAnimation(flashcardView->layer(), flashcardView->width(), toNext, slideDuration);
    QPointer<FlashcardReviewViewController> self(this);
    // The face is replaced after slideCardDelay instead of at once, so the old content is still on
    // the card when the slide starts.
    platform::mainAfter(slideCardDelay, [self] {
        if (self)
            self->showFront();
    });
}

void FlashcardReviewViewController::flipCard()
{
    auto run = flashcardDeckReviewViewModel;
    if (knowButton->isHidden() || !run || cardIndex < 0
        || cardIndex >= static_cast<int>(run->_filteredReviewCards.value().size()))
        return;
    frontShowing = !frontShowing;
    if (QWidget* window = theView->window(); window && window->isVisible()) {
        window->activateWindow();
        flipButton->setFocus(Qt::OtherFocusReason);
    }
    toolkit::flipAnimation(flashcardView->layer(), flashcardView->width(), flipDuration);
    QPointer<FlashcardReviewViewController> self(this);
    // frontShowing is changed at once but read when the delay ends. If the card is turned twice
    // within that time, it goes from front to back to front, both callbacks find true and the card
    // ends on its front, as it should after two turns.
    platform::mainAfter(faceDelay, [self] {
        if (!self)
            return;
        if (self->frontShowing)
            self->showFront();
        else
            self->showBack();
    });
}

// The screen and the card frame send their clicks here too, but a turn needs a click on the text.
// The figure has its own connection in bindButtons.
void FlashcardReviewViewController::onSingleClick(QWidget* sender, const toolkit::Context&)
{
    if (sender && sender == textView.data())
        flipCard();
}

void FlashcardReviewViewController::onMouseEntered(QWidget* view)
{
    if (view != flashcardView.data())
        return;
    // The layer animates the shadow radius from 2 to 12, while the member and the Qt effect take
    // the final value immediately. onMouseExited runs the same steps the other way, so the end
    // values of the two must match.
    toolkit::AnimationGroup group;
    group.duration = hoverDuration;
    group.animations.push_back({ QStringLiteral("shadowRadius"), 2.0, 12.0, hoverDuration, 0, false });
    flashcardView->layer()->addAnimation(group, QStringLiteral("shadowRadius"));
    cardShadowRadius = 12;
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(flashcardView->graphicsEffect()))
        shadow->setBlurRadius(cardShadowRadius);
}

void FlashcardReviewViewController::onMouseExited(QWidget* view, bool)
{
    if (view != flashcardView.data())
        return;
    toolkit::AnimationGroup group;
    group.duration = hoverDuration;
    group.animations.push_back({ QStringLiteral("shadowRadius"), 12.0, 2.0, hoverDuration, 0, false });
    flashcardView->layer()->addAnimation(group, QStringLiteral("shadowRadius"));
    cardShadowRadius = 2;
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(flashcardView->graphicsEffect()))
        shadow->setBlurRadius(cardShadowRadius);
}

// ---- the summary ----------------------------------------------------------

FlashcardReviewViewController::SummaryCounts FlashcardReviewViewController::summaryCounts() const
{
    // Counts the deck's latest marks: level 100 is known, level 0 is not known, and any other
    // level falls under unmarked. With 10 cards, 4 at 100 and 3 at 0, unmarked is 3. Without a
    // deck the counts are returned as they were constructed.
    SummaryCounts counts;
    if (!flashcardDeckViewModel)
        return counts;
    const auto& deck = flashcardDeckViewModel->deck;
    for (const auto& mark : deck.latestProficiencies) {
        if (mark.level() == 100)
            ++counts.know;
        else if (mark.level() == 0)
            ++counts.dontKnow;
    }
    // More marks than cards would give a negative number: 5 cards with 6 marks come to -1, which
    // is raised to 0.
    counts.unmarked = std::max(0, deck.cardCount - counts.know - counts.dontKnow);
    return counts;
}

void FlashcardReviewViewController::fillSummary()
{
    // Reads the counts afresh at each call, so it can be repeated. showSummary calls it at once
    // with what is known and again when the reloaded records arrive. The text of each tip is also
    // the label read out for the number, which by itself would say little.
    const auto counts = summaryCounts();
    auto fill = [](QLabel* count, QLabel* image, int value, const QString& key) {
        count->setText(QString::number(value));
        const QString tip = numberText(key, value);
        count->setToolTip(tip);
        Accessibility::setLabel(count, tip);
        count->setAccessibleName(tip);
        image->setToolTip(tip);
    };
    fill(knowCount, knowImage, counts.know, QStringLiteral("%d cards you know"));
    fill(dontKnowCount, dontKnowImage, counts.dontKnow, QStringLiteral("%d cards you don't know"));
    fill(unmarkedCount, unmarkedImage, counts.unmarked, QStringLiteral("%d cards you didn't mark"));
}

// Shows or hides the summary with its stars. The deck is reloaded and the counts are filled in
// both cases, also when hiding. Replacing the bag ends the subscription of an earlier showing, so
// hidden summaries are not filled by it any more.
void FlashcardReviewViewController::showSummary(bool show)
{
    for (QWidget* view :
        std::initializer_list<QWidget*> { summaryView, summaryInnerView, summaryTitle, summaryDescription,
            dontKnowImage, unmarkedImage, knowImage, dontKnowCount, unmarkedCount, knowCount, closeButton })
        view->setHidden(!show);
    summaryDisposeBag_ = rx::DisposeBag();
    if (flashcardDeckViewModel) {
        flashcardDeckViewModel->loadCards();
        fillSummary();
        if (show) {
            // The reloaded deck, when it lands, brings the marks of the run.
            QPointer<FlashcardReviewViewController> self(this);
            // skip(1) passes over the first value given to this subscription, as fillSummary has
            // just used the present records.
            summaryDisposeBag_.add(flashcardDeckViewModel->_cardRecords.asObservable().skip(1).subscribe(
                [self](const std::vector<KRFlashcardCardRecord>&) {
                    if (self)
                        self->fillSummary();
                }));
        }
    }
    if (show) {
        // The overlay is fitted first. scatterStars hides the stars as it places them, so they
        // have to be made visible after it, in the loop below.
        layoutOverlay();
        scatterStars();
    }
    for (auto& star : stars)
        if (star)
            star->setHidden(!show);
    // Cancels a timer from an earlier showing before a new one is started, so that at most one is
    // pending. When hiding, this is also what ends the drift.
    stopTimer();
    if (show) {
        QPointer<FlashcardReviewViewController> self(this);
        timer_ = platform::mainAfter(1.0, [self] {
            if (!self)
                return;
            // The timer has fired, so its number is cleared before moveStars leads to stopTimer,
            // which would otherwise cancel a timer that no longer exists.
            self->timer_ = 0;
            self->moveStars();
        });
        focusAndAnnounce(closeButton, QStringLiteral("Flashcard review summary shown"));
    }
}

// Gives each star a random place within the screen and leaves it hidden. The positions are
// relative to root, the stars' parent. When the width or height is 0, that coordinate is set to 0
// without a random draw.
void FlashcardReviewViewController::scatterStars()
{
    const double width = theView ? theView->width() : 0;
    const double height = theView ? theView->height() : 0;
    auto& generator = reviewRandomGenerator();
    for (auto& star : stars) {
        if (!star)
            continue;
        star->hide();
        Accessibility::setRole(star, AccessibilityRole::None);
        star->resize(11, 11);
        const double x = width > 0 ? std::uniform_real_distribution<double>(0, width)(generator) : 0;
        const double y = height > 0 ? std::uniform_real_distribution<double>(0, height)(generator) : 0;
        star->move(static_cast<int>(x), static_cast<int>(y));
    }
}

// The timers call this function, and driftStars sets the next timer, so the two keep the stars
// moving until stopTimer breaks the circle.
void FlashcardReviewViewController::moveStars()
{
    driftStars();
}

void FlashcardReviewViewController::driftStars()
{
    // Ends the previous round first: a star then has no older animation working against the new
    // one, and its current position is a fixed starting point.
    stopTimer();
    for (auto& star : stars) {
        if (!star)
            continue;
        // Taking off 30 lets a star go either way on each axis: a draw of 45 moves it by 15, a
        // draw of 10 by -20.
        const int dx = static_cast<int>(reviewRandomBelow(60)) - 30;
        const int dy = static_cast<int>(reviewRandomBelow(60)) - 30;
        // The star is the parent of its animation, and the object name "drift" is what stopTimer
        // searches for among the star's children. The animation deletes itself when it ends or is
        // stopped.
        auto* animation = new QPropertyAnimation(star, "pos", star);
        animation->setObjectName(QStringLiteral("drift"));
        animation->setDuration(static_cast<int>(animationDuration * 1000));
        animation->setStartValue(star->pos());
        animation->setEndValue(star->pos() + QPoint(dx, dy));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<FlashcardReviewViewController> self(this);
    // The next round is due when this one ends, as the animations last the same animationDuration,
    // there converted from seconds to milliseconds.
    timer_ = platform::mainAfter(animationDuration, [self] {
        if (!self)
            return;
        self->timer_ = 0;
        self->moveStars();
    });
}

// Cancels the pending timer and stops the running animations, leaving each star where it is at
// that moment. 0 stands for no timer, so the function can be called at any time and more than
// once.
void FlashcardReviewViewController::stopTimer()
{
    if (timer_ != 0)
        platform::MainClock::current().cancel(timer_);
    timer_ = 0;
    for (auto& star : stars)
        if (star)
            for (auto* animation : star->findChildren<QPropertyAnimation*>(QStringLiteral("drift")))
                animation->stop();
}

} // namespace flashcards
