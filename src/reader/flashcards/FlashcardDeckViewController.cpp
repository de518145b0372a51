/*
 * Runs one deck tile: its name, card count, action buttons, confidence ring and the panel that
 * opens beside the ring. setup is the entry point; it stores the callbacks and counts and puts the
 * tile into its resting state, or straight into editing when there is no title. Hover and focus
 * events lead to highlightDeck and unhighlightDeck, which do nothing during editing. The visible
 * state of the Save button is what tells editing from rest, and endEditing brings the resting
 * views back. The panel is built on first use, then hidden and shown again with fresh counts.
 */
#include "reader/flashcards/FlashcardDeckViewController.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace flashcards {

// Rounds down, so the shares of a deck may add up to less than 100: three counts of 1 give 33
// each, 99 together. Zero or negative input gives 0, which also avoids dividing by zero. The
// product is formed in long long because a count above about 21 million times 100 would not fit an
// int.
int percentOf(int count, int total)
{
    if (count <= 0 || total <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(count) * 100 / total);
}

ConfidenceRingButton::ConfidenceRingButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Takes whole percentages in the order unanswered, correct, incorrect, which is not the order in
// which the arcs are drawn.
void ConfidenceRingButton::setPercentages(int unanswered, int correct, int incorrect)
{
    unanswered_ = unanswered;
    correct_ = correct;
    incorrect_ = incorrect;
    update();
}

void ConfidenceRingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 6 wide and reaches 3 pixels to either side of the line, so an inset of 5 leaves 2
    // pixels free at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setPen(QPen(toolkit::themeColor(toolkit::ColorRole::BandGround, this), 6));
    // The full circle goes down first and shows through wherever the arcs do not add up to 100
    // percent.
    p.drawEllipse(ring);
    // Qt counts arc angles in sixteenths of a degree from three o'clock, so 90 * 16 is the top of
    // the ring.
    int start = 90 * 16;
    auto arc = [&](int percent, const char* color) {
        if (percent <= 0)
            return;
        // A negative span runs clockwise. 25 percent gives -25 * 360 * 16 / 100 = -1440, a quarter
        // turn. Multiplying before dividing keeps the fraction of a degree.
        const int span = -percent * 360 * 16 / 100;
        // A flat cap ends exactly at the angle; the default square cap would run into the
        // neighbouring arc.
        p.setPen(QPen(QColor(QLatin1String(color)), 6, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, start, span);
        // The next arc starts where this one ended, so the calls below decide the order around the
        // ring.
        start += span;
    };
    arc(correct_, "#67be6c");
    arc(incorrect_, "#ed6856");
    arc(unanswered_, "#b3b3b3");
}

void ConfidenceRingButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hovered(true);
}

void ConfidenceRingButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit hovered(false);
}

FlashcardDeckViewController::FlashcardDeckViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("FlashcardDeckViewController"));
}

FlashcardDeckViewController::~FlashcardDeckViewController()
{
    // The panel's window is created without a parent, so no widget tree deletes it.
    if (popup)
        popup->deleteLater();
}

// Builds the widgets from the outside in and connects them. Nothing here depends on a particular
// deck: the titles, counts and visible states come from setup, and the connected lambdas read the
// callbacks at the time of the event.
void FlashcardDeckViewController::loadView()
{
    auto* outer = new ShadowTile(4);
    outer->setObjectName(QStringLiteral("deckTile"));
    auto* outerLayout = new QVBoxLayout(outer);
    // The margins leave the outer tile room to paint the shadow around the body.
    outerLayout->setContentsMargins(14, 6, 13, 6);
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    innerView = new DeckTileBody(outer, { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter });
    innerView->setObjectName(QStringLiteral("deckTileBody"));
    innerView->setTileColorRoles(toolkit::ColorRole::Ground, toolkit::ColorRole::Separator, 4);
    // Installs the shadow effect on the body; animateShadowRadius does nothing on a widget without
    // one.
    outer->setBody(innerView);
    outerLayout->addWidget(innerView);

    // The stack gives a tile its height; everything fits in it.
    auto* body = new QVBoxLayout(innerView);
    body->setContentsMargins(10, 6, 10, 6);
    body->setSpacing(2);
    auto* actions = new QHBoxLayout();
    deleteButton = iconButton(
        innerView, "deleteButton", platform::localized(QStringLiteral("Delete deck")), Qt::StrongFocus);
    editButton = iconButton(
        innerView, "editButton", platform::localized(QStringLiteral("Edit deck title")), Qt::StrongFocus);
    playButton = iconButton(
        innerView, "playButton", platform::localized(QStringLiteral("Review deck")), Qt::StrongFocus);
    actions->addWidget(deleteButton);
    actions->addStretch(1);
    actions->addWidget(editButton);
    actions->addWidget(playButton);
    body->addLayout(actions);

    deckNameTextField = new QLineEdit(innerView);
    deckNameTextField->setObjectName(QStringLiteral("deckNameTextField"));
    deckNameTextField->setAlignment(Qt::AlignCenter);
    QFont nameFont = deckNameTextField->font();
    nameFont.setPointSizeF(17);
    deckNameTextField->setFont(nameFont);
    setTextColor(deckNameTextField, toolkit::ColorRole::DarkText);
    toolkit::setRoleColor(deckNameTextField, QPalette::Base, toolkit::ColorRole::Ground);
    // For Escape, which cancels editing; Return arrives through the field's own signal.
    deckNameTextField->installEventFilter(this);
    body->addWidget(deckNameTextField);

    numberOfCardsLabel = new QLabel(innerView);
    numberOfCardsLabel->setObjectName(QStringLiteral("numberOfCardsLabel"));
    numberOfCardsLabel->setAlignment(Qt::AlignCenter);
    setTextColor(numberOfCardsLabel, toolkit::ColorRole::DarkText);
    body->addWidget(numberOfCardsLabel);
    addCardsButton = new QPushButton(platform::localized(QStringLiteral("Add cards")), innerView);
    addCardsButton->setObjectName(QStringLiteral("addCardsButton"));
    addCardsButton->setFlat(true);
    body->addWidget(addCardsButton, 0, Qt::AlignHCenter);

    auto* bottom = new QHBoxLayout();
    confidenceLevelButton = new ConfidenceRingButton(innerView);
    confidenceLevelButton->setObjectName(QStringLiteral("confidenceLevelButton"));
    confidenceLevelButton->setAccessibleName(platform::localized(QStringLiteral("Confidence")));
    confidenceLevelButton->setAccessibleDescription(
        platform::localized(QStringLiteral("Show confidence levels")));
    bottom->addStretch(1);
    bottom->addWidget(confidenceLevelButton);
    bottom->addStretch(1);
    body->addLayout(bottom);

    auto* editRow = new QHBoxLayout();
    cancelButton = new QPushButton(platform::localized(QStringLiteral("Cancel")), innerView);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    saveButton = new QPushButton(platform::localized(QStringLiteral("Save")), innerView);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #334A88; color: #FFFFFF; border-radius: 4px; "
                       "padding: 6px 14px; } QPushButton:hover { background: #24386e; }"));
    editRow->addStretch(1);
    editRow->addWidget(cancelButton);
    editRow->addWidget(saveButton);
    body->addLayout(editRow);

    connect(innerView, &DeckTileBody::clicked, this, [this] {
        // The argument tells the two ways of opening apart: false from the tile's face, true from
        // the Add cards button. During editing a click on the face must not leave the deck.
        if (!isEditing() && openDeckMethod)
            openDeckMethod(false);
    });
    connect(innerView, &DeckTileBody::activated, this, [this] {
        if (!isEditing() && openDeckMethod)
            openDeckMethod(false);
    });
    // The highlight has two holders, the pointer and the keyboard focus. When the pointer leaves,
    // the tile stays highlighted as long as the focus is on the body or on a control inside it.
    connect(innerView, &DeckTileBody::hoverChanged, this, [this](bool inside) {
        if (inside)
            highlightDeck();
        else if (!innerView->hasFocus() && !innerView->isAncestorOf(QApplication::focusWidget()))
            unhighlightDeck();
    });
    connect(innerView, &DeckTileBody::focusChanged, this, [this](bool focused) {
        if (focused) {
            if (focusMethod)
                focusMethod();
            highlightDeck();
        } else if (!innerView->underMouse() && !innerView->isAncestorOf(QApplication::focusWidget())) {
            // The focus moving to one of the tile's own buttons keeps its
            // actions shown.
            unhighlightDeck();
        }
    });
    // The focus on one of the tile's own controls (reached by Tab or
    // Shift+Tab from outside) shows the tile's actions as the tile's own
    // focus does, so that each of them is a stop.
    for (QWidget* control : std::initializer_list<QWidget*> {
             deleteButton, editButton, playButton, addCardsButton, confidenceLevelButton }) {
        control->installEventFilter(this);
        focusControls_.emplace_back(control);
    }
    tileBody_ = innerView.data();
    // The button stays in the layout while the actions are not shown, only without its icon.
    // Checking the icon keeps a click on that blank spot from deleting the deck.
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        if (!deleteButton->icon().isNull() && deleteDeckMethod)
            deleteDeckMethod();
    });
    connect(playButton, &QToolButton::clicked, this, [this] {
        if (!playButton->icon().isNull() && haveCards && playDeckMethod)
            playDeckMethod();
    });
    connect(editButton, &QToolButton::clicked, this, [this] {
        if (!editButton->icon().isNull())
            startEditing();
    });
    connect(addCardsButton, &QPushButton::clicked, this, [this] {
        if (openDeckMethod)
            openDeckMethod(true);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { endEditing(true); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { endEditing(false); });
    connect(deckNameTextField, &QLineEdit::returnPressed, this, [this] { endEditing(true); });
    // Clicking does the same as hovering, so the keyboard can open the panel too.
    connect(confidenceLevelButton, &QAbstractButton::clicked, this, [this] { showConfidenceLevels(); });
    connect(confidenceLevelButton, &ConfidenceRingButton::hovered, this, [this](bool inside) {
        if (inside)
            showConfidenceLevels();
        else
            closeConfidenceLevels();
    });
    setView(outer);
}

// Serves two purposes: focus changes on the tile's controls drive the highlight, and Escape in the
// name field cancels editing. Focus events are passed on to the base class; the Escape that ends
// editing is consumed.
bool FlashcardDeckViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: a control being destroyed is no longer one
    // of its kind (a pointer to its kind would cast it).
    const QEvent::Type type = event->type();
    const bool control = (type == QEvent::FocusIn || type == QEvent::FocusOut)
        && std::any_of(focusControls_.begin(), focusControls_.end(),
            [watched](const QPointer<QObject>& c) { return c.data() == watched; });
    if (control && event->type() == QEvent::FocusIn) {
        highlightDeck();
    } else if (control && event->type() == QEvent::FocusOut) {
        // Looked at once the event is over: the control losing the focus
        // may be one being destroyed, with the tile around it.
        QTimer::singleShot(0, this, [this] {
            QWidget* now = QApplication::focusWidget();
            // The highlight goes only when the focus is neither on the body nor inside it and the
            // pointer is elsewhere. Moving by Tab from Edit to Play therefore changes nothing.
            if (tileBody_ && now != tileBody_ && !tileBody_->isAncestorOf(now) && !tileBody_->underMouse())
                unhighlightDeck();
        });
    }
    // The type first: a field being destroyed is no longer a line edit.
    if (event->type() == QEvent::KeyPress && watched == deckNameTextField
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isEditing()) {
        endEditing(false);
        return true;
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Fills the tile for one deck and may be called again for another, since it sets the resting state
// explicitly. Missing or negative counts become 0. No title means a new deck, which opens in
// editing.
void FlashcardDeckViewController::setup(const std::optional<QString>& title, std::optional<int> cards,
    std::optional<int> unanswered, std::optional<int> correct, std::optional<int> incorrect,
    FlashcardsCoordinatorProtocol* coordinator, std::function<void()> deleteDeck,
    std::function<void(const QString&)> saveDeck, std::function<void()> playDeck,
    std::function<void(bool)> openDeck, std::function<void()> focus)
{
    // Makes sure the widgets exist before they are used below.
    view();
    deleteDeckMethod = std::move(deleteDeck);
    saveDeckMethod = std::move(saveDeck);
    playDeckMethod = std::move(playDeck);
    openDeckMethod = std::move(openDeck);
    focusMethod = std::move(focus);
    numberUnanswered = std::max(0, unanswered.value_or(0));
    numberCorrect = std::max(0, correct.value_or(0));
    numberIncorrect = std::max(0, incorrect.value_or(0));
    numberOfCards = std::max(0, cards.value_or(0));
    delegate = coordinator;

    // The text that cancelling puts back into the field.
    savedTitle_ = title.value_or(QString());
    deckNameTextField->setText(savedTitle_);
    deckNameTextField->setToolTip(title ? *title : platform::localized(QStringLiteral("Type a deck name")));
    deckNameTextField->setReadOnly(true);
    deckNameTextField->setFrame(false);
    deckNameTextField->setPlaceholderText(QString());
    deckNameTextField->setFocusPolicy(Qt::NoFocus);
    // At rest the name is part of the tile's face: a click on it opens the deck.
    deckNameTextField->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (title) {
        deckNameTextField->setAccessibleName(QStringLiteral("Deck title %1").arg(*title));
        innerView->setAccessibleName(QStringLiteral("Deck title %1").arg(*title));
        innerView->setAccessibleDescription(QStringLiteral("Deck %1, click to open").arg(*title));
    }
    // Set before updateCountViews and showActions, which both read it.
    haveCards = numberOfCards > 0;
    updateCountViews();
    // Hiding Save is also what makes isEditing return false from here on.
    saveButton->hide();
    cancelButton->hide();
    showActions(false);
    // A deck with no card marked correct or wrong has no ring, even if it holds unanswered cards.
    confidenceLevelButton->setVisible(numberCorrect + numberIncorrect > 0);
    // The shares are taken of the sum of the three counts, not of numberOfCards, so they fit each
    // other even if the card count differs. Unanswered 5, correct 3 and incorrect 2 give 50, 30
    // and 20.
    const int total = numberUnanswered + numberCorrect + numberIncorrect;
    confidenceLevelButton->setPercentages(percentOf(numberUnanswered, total), percentOf(numberCorrect, total),
        percentOf(numberIncorrect, total));
    // Comes last, because startEditing shows and hides buttons that the lines above have just set
    // to rest.
    if (!title) {
        addCardsButton->hide();
        startEditing();
    }
}

// Shows either the card count or the Add cards button, never both. Also called by endEditing to
// bring back the one that editing had hidden.
void FlashcardDeckViewController::updateCountViews()
{
    numberOfCardsLabel->setVisible(haveCards);
    addCardsButton->setVisible(!haveCards);
    numberOfCardsLabel->setText(numberOfCards == 1
            ? platform::localized(QStringLiteral("1 card"))
            : platform::localizedFormat(QStringLiteral("%d cards"), QString::number(numberOfCards)));
    playButton->setEnabled(haveCards);
}

// Uses isHidden, not isVisible: a tile that is not on screen yet has no visible children, but an
// explicit show() already counts here. The pointer check covers the time before the view is
// loaded.
bool FlashcardDeckViewController::isEditing() const
{
    return saveButton && !saveButton->isHidden();
}

// Delete and Edit only gain or lose their icons, so the row keeps its shape, and their click
// handlers read the icon as the sign that they are active. Play is hidden as well, and stays so
// for a deck without cards.
void FlashcardDeckViewController::showActions(bool shown)
{
    deleteButton->setIcon(shown ? assetIcon(QStringLiteral("delete_card")) : QIcon());
    editButton->setIcon(shown ? assetIcon(QStringLiteral("edit")) : QIcon());
    playButton->setIcon(shown && haveCards ? assetIcon(QStringLiteral("play_card")) : QIcon());
    playButton->setVisible(shown && haveCards);
    playButton->setEnabled(haveCards);
}

// Showing Save comes first and switches the tile to editing. From then on the focus changes caused
// below cannot alter the highlight, because highlightDeck and unhighlightDeck return early.
void FlashcardDeckViewController::startEditing()
{
    view();
    saveButton->show();
    cancelButton->show();
    showActions(false);
    deleteButton->hide();
    editButton->hide();
    deckNameTextField->setReadOnly(false);
    deckNameTextField->setFrame(true);
    deckNameTextField->setFocusPolicy(Qt::StrongFocus);
    deckNameTextField->setPlaceholderText(platform::localized(QStringLiteral("Type a deck name")));
    // A new deck's field has no title to be named by: its prompt names it.
    if (deckNameTextField->accessibleName().isEmpty())
        deckNameTextField->setAccessibleName(platform::localized(QStringLiteral("Type a deck name")));
    numberOfCardsLabel->hide();
    addCardsButton->hide();
    // Undoes the resting state, in which clicks pass through to the tile, so the mouse can place
    // the cursor and select text.
    deckNameTextField->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    deckNameTextField->setFocus(Qt::OtherFocusReason);
    deckNameTextField->selectAll();
    focusDeckNameLater();
}

void FlashcardDeckViewController::focusDeckNameLater()
{
    // A new tile is set up before the stack shows it: the field can take the
    // focus only once it is in the window.
    QPointer<FlashcardDeckViewController> self(this);
    platform::focusAfterUnlessUserActs(1.0, [self] {
        // By the time this runs the controller may be gone, editing may have ended or the field
        // may not be on screen; in each case the focus stays where it is.
        if (!self || !self->isEditing() || !self->deckNameTextField->isVisible())
            return;
        self->deckNameTextField->setFocus(Qt::OtherFocusReason);
    });
}

// Leaves editing, keeping the typed name or restoring the saved one. The read-only flag serves as
// the guard: a second call, or one without editing, returns before any callback runs.
void FlashcardDeckViewController::endEditing(bool save)
{
    if (deckNameTextField->isReadOnly())
        return;
    if (!save)
        deckNameTextField->setText(savedTitle_);
    deckNameTextField->setReadOnly(true);
    deckNameTextField->setFrame(false);
    deckNameTextField->setPlaceholderText(QString());
    deckNameTextField->setFocusPolicy(Qt::NoFocus);
    deckNameTextField->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    saveButton->hide();
    cancelButton->hide();
    // Editing hid the count label and the Add cards button; this picks the right one again.
    updateCountViews();
    deleteButton->show();
    editButton->show();
    if (save) {
        deckNameTextField->setToolTip(deckNameTextField->text());
        if (saveDeckMethod)
            saveDeckMethod(deckNameTextField->text());
    } else if (delegate) {
        // Runs for a cancelled rename as well as for a new deck given up before it was saved.
        delegate->clearPendingCard();
    }
    // The flag kept its value from before editing, as neither highlight method changes it
    // meanwhile, so a tile that was highlighted gets its actions back.
    if (highlighted_)
        showActions(true);
}

void FlashcardDeckViewController::highlightDeck()
{
    if (isEditing())
        return;
    highlighted_ = true;
    // Above the resting radius, so the tile's blur effect comes on as the shadow grows.
    animateShadowRadius(innerView, 8);
    showActions(true);
}

void FlashcardDeckViewController::unhighlightDeck()
{
    if (isEditing())
        return;
    highlighted_ = false;
    // Equal to ShadowTile's resting radius. Ending any higher would leave the blur effect running
    // on a tile at rest.
    animateShadowRadius(innerView, 2);
    showActions(false);
}

// Called on hover and on click, so it may run while the panel is already open. It closes first, so
// that the early return below leaves no old panel behind.
void FlashcardDeckViewController::showConfidenceLevels()
{
    closeConfidenceLevels();
    if (!confidenceLevelButton || !confidenceLevelButton->window()->isVisible())
        return;
    if (!popupVC) {
        popupVC = new FlashcardConfidenceViewController(this);
        popupVC->view();
    }
    // The order here is correct, unanswered, wrong, unlike in setPercentages.
    popupVC->configure(numberCorrect, numberUnanswered, numberIncorrect);
    if (!popup) {
        // A title-less window that neither takes the focus nor the clicks:
        // the mouse stays on the ring that opened it.
        popup = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        popup->setObjectName(QStringLiteral("confidencePopoverWindow"));
        popup->setAttribute(Qt::WA_ShowWithoutActivating);
        popup->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(popup);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the view to the layout makes the popup window its parent.
        layout->addWidget(popupVC->view());
    }
    popup->adjustSize();
    // Measured after configure, since the width depends on the numbers shown.
    popup->setGeometry(confidencePopoverFrame(popup->sizeHint()));
    popup->show();
    popup->raise();
}

// Places the panel to the right of the ring, centred on its height, then pushes it back inside the
// bounds. A 44-pixel ring at (1000, 500) and a panel of 120 by 80 give a top left corner of (1044,
// 481). If the bounds end at x = 1100, the panel's right edge moves from 1163 to 1100 and its left
// edge to 981, over the ring.
QRect FlashcardDeckViewController::confidencePopoverFrame(const QSize& size) const
{
    const QRect ring(confidenceLevelButton->mapToGlobal(QPoint(0, 0)), confidenceLevelButton->size());
    // QRect's right() is the last pixel inside, so adding 1 makes the panel touch the ring without
    // covering it.
    QRect frame(QPoint(ring.right() + 1, ring.center().y() - size.height() / 2), size);
    const QScreen* screen = confidenceLevelButton->screen();
    QRect bounds = screen ? screen->availableGeometry() : QRect();
    if (const QWidget* window = confidenceLevelButton->window(); window && !bounds.isEmpty()) {
        const QRect inWindow = window->geometry().intersected(bounds);
        // The window's visible part is preferred as the bounds, but only if the whole panel fits
        // in it; otherwise the screen's available area counts.
        if (inWindow.height() >= size.height() && inWindow.width() >= size.width())
            bounds = inWindow;
    }
    if (bounds.isEmpty())
        return frame;
    // Right and bottom are corrected before left and top, so a panel larger than the bounds keeps
    // its top left corner in view.
    if (frame.right() > bounds.right())
        frame.moveRight(bounds.right());
    if (frame.left() < bounds.left())
        frame.moveLeft(bounds.left());
    if (frame.bottom() > bounds.bottom())
        frame.moveBottom(bounds.bottom());
    if (frame.top() < bounds.top())
        frame.moveTop(bounds.top());
    return frame;
}

void FlashcardDeckViewController::closeConfidenceLevels()
{
    // Hidden, not deleted: the next call of showConfidenceLevels uses the same window again.
    if (popup)
        popup->hide();
}

} // namespace flashcards
