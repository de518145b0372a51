/*
 * Builds the two flashcards header bars as widget trees and connects their buttons to callbacks
 * supplied from outside. Each loadView creates labels and buttons under one root, keeps pointers
 * to them in the controller and ends with setView. Each configure calls view() first, then stores
 * the callbacks and fills in the texts. Clicks read the stored callbacks at the moment they
 * happen, and except for the filter they pass through later(), so the action runs after the click
 * handler has returned. The helpers at the top give both headers the same look.
 */
#include "reader/flashcards/FlashcardsHeaders.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/flashcards/FlashcardControls.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/text/ElidingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace flashcards {

namespace {

// The picture is set only inside the theme handler, because which version to show depends on the
// theme in force. The tip serves twice, as tooltip and as accessible description, while name is
// what assistive tools announce.
QToolButton* iconButton(QWidget* parent, const QString& image, const QString& tip, const QString& name)
{
    auto* button = new QToolButton(parent);
    // The icon's own grey by day; at night the theme's icon tint, which
    // reads on the dark ground.
    toolkit::onThemeColor(button, toolkit::ColorRole::IconTint,
        [button, picture = platform::AssetCatalog::image(image)](const QColor& tint) {
            const bool night = toolkit::ThemeScope::themeOf(button) == toolkit::Theme::Night;
            // Tinting starts from the captured original picture, so repeated theme changes never
            // tint an already tinted image.
            button->setIcon(QIcon(QPixmap::fromImage(night ? toolkit::tintedImage(picture, tint) : picture)));
        });
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    button->setAccessibleDescription(tip);
    // A tool button takes focus by Tab alone by default; StrongFocus adds focus by click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Both kinds of label come back as QLabel*, so callers treat them alike. The colour is given as a
// role rather than a fixed value, which leaves the actual colour to the theme.
QLabel* label(QWidget* parent, int points, toolkit::ColorRole color, const char* name, bool eliding = false)
{
    auto* l = eliding ? new toolkit::ElidingLabel(parent) : new QLabel(parent);
    QFont font = l->font();
    font.setPointSizeF(points);
    l->setFont(font);
    toolkit::setTextRole(l, color);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Taps run one turn of the main queue later.
void later(const std::function<void()>& action)
{
    // An unset callback is dropped here, since calling an empty std::function throws
    // std::bad_function_call.
    if (action)
        platform::mainAsync(action);
}

} // namespace

HeaderForFlashcardDecksViewController::HeaderForFlashcardDecksViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("HeaderForFlashcardDecksViewController"));
}

// The root owns the widgets through Qt parenting. The members are QPointers, so they read null
// before this has run and again once the root is deleted.
void HeaderForFlashcardDecksViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("flashcardDecksHeader"));
    // The header paints the panel's ground of the reading theme.
    root->setAutoFillBackground(true);
    toolkit::setGroundRole(root, toolkit::ColorRole::Ground);
    // The 8 pixel margins above and below leave 72 - 16 = 56 pixels for the title, the sync line
    // and the gap between them; larger fonts need a larger height here.
    root->setFixedHeight(72);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(16, 8, 12, 8);
    auto* texts = new QVBoxLayout();
    titleLabel = label(root, 23, toolkit::ColorRole::PanelText, "titleLabel");
    lastSyncedLabel = label(root, 11, toolkit::ColorRole::SecondaryText, "lastSyncedLabel");
    texts->addWidget(titleLabel);
    texts->addWidget(lastSyncedLabel);
    // Stretch 1 gives the text column the spare width, which pushes the button to the right edge.
    row->addLayout(texts, 1);
    addDeckButton = iconButton(root, QStringLiteral("add_deck"),
        platform::localized(QStringLiteral("Create a new flashcard deck")),
        platform::localized(QStringLiteral("Add deck")));
    addDeckButton->setObjectName(QStringLiteral("addDeckButton"));
    row->addWidget(addDeckButton);
    // The lambda looks up addDeckMethod at click time, so a later configure changes the action
    // without a new connection.
    connect(addDeckButton, &QToolButton::clicked, this, [this] { later(addDeckMethod); });
    setView(root);
}

// Can be called again to reuse the header: texts and callback are replaced while the widgets stay.
void HeaderForFlashcardDecksViewController::configure(
    const QString& title, const QString& lastSynced, std::function<void()> method)
{
    // The labels and the button exist only after loadView, so the view has to be there before they
    // are touched below.
    view();
    addDeckMethod = std::move(method);
    titleLabel->setText(title);
    lastSyncedLabel->setText(lastSynced);
    // This happens on each call, not just the first, so code that enables the button must do so
    // after configure.
    addDeckButton->setEnabled(false);
}

HeaderForFlashcardsViewController::HeaderForFlashcardsViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("HeaderForFlashcardsViewController"));
}

// Same construction as the deck list header, with a back button to the left of the texts and three
// buttons to their right.
void HeaderForFlashcardsViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("flashcardsHeader"));
    // The header paints the panel's ground of the reading theme.
    root->setAutoFillBackground(true);
    toolkit::setGroundRole(root, toolkit::ColorRole::Ground);
    // The margins leave 104 - 16 = 88 pixels for three labels and their gaps, including any extra
    // lines of the wrapping sync text.
    root->setFixedHeight(104);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(6, 8, 12, 8);
    backButton = iconButton(root, QStringLiteral("chevron_left_large"),
        platform::localized(QStringLiteral("Back to decks")),
        platform::localized(QStringLiteral("Back to decks")));
    backButton->setObjectName(QStringLiteral("backButton"));
    // Top alignment keeps the button level with the title instead of centring it against the whole
    // text column.
    row->addWidget(backButton, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    // A long deck title ends in "…" within the header.
    titleLabel = label(root, 23, toolkit::ColorRole::PanelText, "titleLabel", true);
    countLabel = label(root, 13, toolkit::ColorRole::Text, "countLabel");
    lastSyncedLabel = label(root, 11, toolkit::ColorRole::SecondaryText, "lastSyncedLabel");
    lastSyncedLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(countLabel);
    texts->addWidget(lastSyncedLabel);
    row->addLayout(texts, 1);
    filterButton = iconButton(root, QStringLiteral("filter"),
        platform::localized(QStringLiteral("VIEW BY CONFIDENCE")),
        platform::localized(QStringLiteral("VIEW BY CONFIDENCE")));
    filterButton->setObjectName(QStringLiteral("filterButton"));
    addCardButton = iconButton(root, QStringLiteral("add_card"),
        platform::localized(QStringLiteral("Create a new flashcard")),
        platform::localized(QStringLiteral("Add card")));
    addCardButton->setObjectName(QStringLiteral("addCardButton"));
    playDeckButton = iconButton(root, QStringLiteral("play_card"),
        platform::localized(QStringLiteral("Review the cards in the flashcard deck")),
        platform::localized(QStringLiteral("Review deck")));
    playDeckButton->setObjectName(QStringLiteral("playDeckButton"));
    // The order of this list is the order on screen, left to right.
    for (auto* b : { filterButton.data(), addCardButton.data(), playDeckButton.data() })
        row->addWidget(b, 0, Qt::AlignTop);
    connect(backButton, &QToolButton::clicked, this, [this] { later(ascendMethod); });
    // Unlike the other buttons, the filter runs its callback inside the click and passes the
    // button along. It bypasses later(), so it needs its own check for an unset callback.
    connect(filterButton, &QToolButton::clicked, this, [this] {
        if (filterMethod)
            filterMethod(filterButton);
    });
    connect(addCardButton, &QToolButton::clicked, this, [this] { later(addCardMethod); });
    connect(playDeckButton, &QToolButton::clicked, this, [this] { later(playDeckMethod); });
    setView(root);
}

// The callbacks are replaced as a set: one passed empty clears the earlier one, and its button
// then does nothing when clicked.
void HeaderForFlashcardsViewController::configure(const QString& title, const QString& lastSynced,
    const QString& count, std::function<void()> ascend, std::function<void(QToolButton*)> filter,
    std::function<void()> addCard, std::function<void()> playDeck)
{
    view();
    ascendMethod = std::move(ascend);
    filterMethod = std::move(filter);
    addCardMethod = std::move(addCard);
    playDeckMethod = std::move(playDeck);
    titleLabel->setText(title);
    // The label may cut a long title short, so the tooltip carries the full text.
    titleLabel->setToolTip(title);
    lastSyncedLabel->setText(lastSynced);
    countLabel->setText(count);
    // Clears a tooltip that other code may have put on the public countLabel for the previous
    // content.
    countLabel->setToolTip(QString());
    // Only these two are reset on each call; the back and filter buttons keep the enabled state
    // they had.
    addCardButton->setEnabled(false);
    playDeckButton->setEnabled(false);
}

} // namespace flashcards
