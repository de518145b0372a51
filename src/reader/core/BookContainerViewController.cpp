/*
 * Hosts a book's page view and surrounds it with a toast line, a read-aloud bar, a navigation bar
 * and, for assignments, a drawer and a bar of their own. loadView builds the widgets and
 * viewDidLoad joins them to the page view and the view models, so bookVC and both models must be
 * set before the view loads. User input goes out through subjects and relays or straight to
 * bookVC, whose events come back to refresh labels, buttons and toasts. In assignment mode
 * selectReading limits the page view to one reading, and turns refused at that limit lead to
 * readingFinished or the assignment's summary.
 */
#include "reader/core/BookContainerViewController.h"

#include "assignments/AssignmentViews.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/AlertPresentable.h"
#include "reader/core/HeightAnimation.h"
#include "reader/core/PageKeyFocus.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace reader {

namespace {

// The container's root view: hands its keys to the controller first.
class ContainerView : public QWidget {
public:
    explicit ContainerView(BookContainerViewController* owner)
        : owner_(owner)
    {
        // A plain QWidget accepts no keyboard focus by default; without this policy the key
        // handlers below would get no events.
        setFocusPolicy(Qt::StrongFocus);
        // Makes the widget paint its palette's Window colour, which refreshAppearance sets to suit
        // the reading mode.
        setAutoFillBackground(true);
    }

protected:
    // A key the controller consumes stops here. Any other goes to QWidget, whose default ignores
    // the event so that it can travel on to the parent widget.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (owner_ && owner_->handleKeyDown(event->key(), event->modifiers()))
            return;
        QWidget::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        // A held key sends a release for each repeat. Only the real release is passed on, so
        // holding an arrow turns a book that acts on key up just once. Presses are not filtered,
        // so a book that acts on key down keeps turning while the key is held.
        if (!event->isAutoRepeat() && owner_ && owner_->handleKeyUp(event->key(), event->modifiers()))
            return;
        QWidget::keyReleaseEvent(event);
    }

private:
    // Cleared by Qt when the controller is destroyed, so a key that arrives later falls through to
    // QWidget.
    QPointer<BookContainerViewController> owner_;
};

// The tip is a localization key whose text becomes both the tooltip and the accessible name. The
// accessible name matters beyond accessibility: code that finds no image for a button uses it as
// the visible caption.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(platform::localized(tip));
    button->setAccessibleName(platform::localized(tip));
    button->setFlat(true);
    return button;
}

// Colour behind the page for a reading mode: 1 is dark, 2 beige, 3 pale blue. Each other number, 0
// included, gives white.
QColor backgroundForMode(int mode)
{
    switch (mode) {
    case 1:
        return QColor(QStringLiteral("#2f2f38"));
    case 2:
        return QColor(QStringLiteral("#e7dcd1"));
    case 3:
        return QColor(QStringLiteral("#d8e8f0"));
    default:
        return QColor(QStringLiteral("#ffffff"));
    }
}

// Second choice of image for a toolbar button whose configured icon cannot be loaded, looked up by
// the button's name and not by its icon. A name without an entry gives a null string.
QString fallbackImage(const QString& name)
{
    if (name == QLatin1String("font_controls"))
        return QStringLiteral("icon_font_controls");
    if (name == QLatin1String("print"))
        return QStringLiteral("icon_print");
    if (name == QLatin1String("citation"))
        return QStringLiteral("icon_citation");
    if (name == QLatin1String("copy_link"))
        return QStringLiteral("icon_copy_link");
    return QString();
}

} // namespace

BookContainerViewController::BookContainerViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookContainerViewController"));
}

BookContainerViewController::~BookContainerViewController() = default;

// The view model is held weakly, so the result is null before one is set and after it is gone.
// Callers must check it each time and not assume an earlier result still holds.
std::shared_ptr<BookProtocol> BookContainerViewController::book() const
{
    auto model = bookViewModel.lock();
    return model ? model->book() : nullptr;
}

// Decides whether arrow keys act on press or on release (see handleKeyDown and handleKeyUp).
// Without a book the answer is false, so the release path is taken.
bool BookContainerViewController::isEpub() const
{
    auto b = book();
    return b && b->contentKind() == 1;
}

// Finds the stored state of this book as a child entity named after the book's identifier. The
// metadata's identifier comes first and the book's own is used only without metadata, so changing
// that choice would look up another entity and lose the stored flags. Null without storage or a
// book.
std::shared_ptr<StorageEntityProtocol> BookContainerViewController::bookState() const
{
    auto b = book();
    if (!userStorageEntity || !b)
        return nullptr;
    const auto metadata = b->metadata();
    const QString id = metadata ? metadata->getBookIdentifier() : b->identifier();
    return userStorageEntity->getOrCreateChild(QStringLiteral("BookStateEntity_") + id);
}

namespace {

// The read-aloud bar's buttons show their images in white on the bar; a
// missing image leaves the button's accessible name as its text.
void setReadAloudImage(QPushButton* button, const char* name)
{
    const QImage image = platform::AssetCatalog::image(QString::fromLatin1(name));
    if (image.isNull()) {
        // A caption that is already there is kept: the Re-Center button gets its short text before
        // its image, and its accessible name is a whole sentence that would not fit.
        if (button->text().isEmpty())
            button->setText(button->accessibleName());
        return;
    }
    button->setIcon(
        QIcon(QPixmap::fromImage(toolkit::tintedImage(image, QColor(QStringLiteral("#FFFFFF"))))));
    button->setIconSize(QSize(22, 22));
}

} // namespace

// Builds the widgets from top to bottom: page area, toast, read-aloud bar, navigation bar, then
// the assignment drawer and bar. Only the page area has a stretch factor, so a bar that is shown
// or hidden takes its height from the page and gives it back. setView comes last, once all members
// are filled.
void BookContainerViewController::loadView()
{
    auto* root = new ContainerView(this);
    root->setObjectName(QStringLiteral("BookContainerView"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    contentsView = new QWidget(root);
    contentsView->setObjectName(QStringLiteral("contentsView"));
    auto* contentsLayout = new QVBoxLayout(contentsView);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contentsView, 1);

    toastTextField = new QLabel(root);
    toastTextField->setObjectName(QStringLiteral("toastTextField"));
    toastTextField->setAlignment(Qt::AlignCenter);
    toastTextField->setStyleSheet(QStringLiteral(
        "QLabel { color: #FFFFFF; background: rgba(26, 28, 31, 217); border-radius: 6px; padding: 4px; }"));
    // A hidden widget takes no room in the layout, so the page uses this space until showToast
    // needs it.
    toastTextField->hide();
    layout->addWidget(toastTextField, 0, Qt::AlignHCenter);

    ttsControlBar = new QWidget(root);
    ttsControlBar->setObjectName(QStringLiteral("ttsControlBar"));
    ttsControlBar->setAutoFillBackground(true);
    QPalette ttsPalette = ttsControlBar->palette();
    ttsPalette.setColor(QPalette::Window, QColor(QStringLiteral("#007fad")));
    ttsPalette.setColor(QPalette::ButtonText, QColor(QStringLiteral("#FFFFFF")));
    ttsControlBar->setPalette(ttsPalette);
    ttsControlBar->setFixedHeight(bottomBarShownSize);
    auto* ttsLayout = new QHBoxLayout(ttsControlBar);
    // This stretch and the equal one after the three playback buttons centre them in the room that
    // the right-hand buttons leave.
    ttsLayout->addStretch(1);
    skipBackButton = makeButton(
        ttsControlBar, QStringLiteral("skipBackButton"), QStringLiteral("Skip back a block of text"));
    playPauseButton = makeButton(
        ttsControlBar, QStringLiteral("playPauseButton"), QStringLiteral("play_read_aloud_hint"));
    skipForwardButton = makeButton(
        ttsControlBar, QStringLiteral("skipForwardButton"), QStringLiteral("Skip this block of text"));
    closeTTSButton = makeButton(
        ttsControlBar, QStringLiteral("closeTTSButton"), QStringLiteral("Close and stop Read Aloud"));
    recenterButton = makeButton(ttsControlBar, QStringLiteral("recenterButton"),
        QStringLiteral("Tap here to re-center your screen with the audio"));
    recenterButton->setText(platform::localized(QStringLiteral("Re-Center")));
    // Shown by observeReadAloud only while the page is not following the speech.
    recenterButton->hide();
    settingsButton = makeButton(
        ttsControlBar, QStringLiteral("settingsButton"), QStringLiteral("read_aloud_settings_screen_title"));
    setReadAloudImage(recenterButton, "recenter");
    setReadAloudImage(settingsButton, "settings");
    setReadAloudImage(skipBackButton, "skip_back");
    setReadAloudImage(playPauseButton, "tts_play");
    setReadAloudImage(skipForwardButton, "skip_forward");
    setReadAloudImage(closeTTSButton, "x_medium_icon");
    for (QWidget* widget :
        std::initializer_list<QWidget*> { skipBackButton, playPauseButton, skipForwardButton })
        ttsLayout->addWidget(widget);
    ttsLayout->addStretch(1);
    ttsLayout->addWidget(recenterButton);
    ttsLayout->addWidget(settingsButton);
    ttsLayout->addWidget(closeTTSButton);
    ttsControlBar->hide();
    layout->addWidget(ttsControlBar);

    bottomNavBar = new QWidget(root);
    bottomNavBar->setObjectName(QStringLiteral("bottomNavBar"));
    bottomNavBar->setAutoFillBackground(true);
    // The bar and its page field are drawn in the book's reading mode.
    barTheme_ = new toolkit::ThemeScope(bottomNavBar);
    // refreshAppearance may run before the view exists and then only stores the mode, so the
    // stored mode is applied here.
    barTheme_->setTheme(toolkit::themeForReadingMode(contentMode));
    toolkit::setRoleColor(bottomNavBar, QPalette::Window, toolkit::ColorRole::BandGround);
    auto* bar = new QHBoxLayout(bottomNavBar);
    bar->setContentsMargins(8, 0, 8, 0);

    navbarButton = makeButton(
        bottomNavBar, QStringLiteral("navbarButton"), QStringLiteral("Collapse Navigation Panel"));
    backButton = makeButton(bottomNavBar, QStringLiteral("backButton"), QStringLiteral("Previous Chapter"));
    previousPageButton
        = makeButton(bottomNavBar, QStringLiteral("previousPageButton"), QStringLiteral("Previous Page"));
    jumpBackButton = makeButton(bottomNavBar, QStringLiteral("jumpBackButton"), QStringLiteral("Back"));
    bookLocationSlider = new QSlider(Qt::Horizontal, bottomNavBar);
    bookLocationSlider->setObjectName(QStringLiteral("bookLocationSlider"));
    // The slider counts in whole steps, while the models work with a fraction: values go out
    // divided by sliderSteps and come in multiplied by it.
    bookLocationSlider->setRange(0, sliderSteps);
    bookLocationSlider->setAccessibleName(platform::localized(QStringLiteral("Book location slider")));
    jumpForwardButton
        = makeButton(bottomNavBar, QStringLiteral("jumpForwardButton"), QStringLiteral("Forward"));
    nextPageButton = makeButton(bottomNavBar, QStringLiteral("nextPageButton"), QStringLiteral("Next Page"));
    forwardButton = makeButton(bottomNavBar, QStringLiteral("forwardButton"), QStringLiteral("Next Chapter"));
    pageLabel = new QLineEdit(bottomNavBar);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    pageLabel->setMaximumWidth(70);
    pageLabel->setAlignment(Qt::AlignCenter);
    pageLabel->setToolTip(platform::localized(QStringLiteral("Page Number")));
    pageLabel->setAccessibleName(platform::localized(QStringLiteral("Page Number")));

    const std::pair<QPushButton*, const char*> images[] = { { navbarButton, "chevron_down_small" },
        { backButton, "chevron_up_small" }, { forwardButton, "chevron_down_small" },
        { previousPageButton, "chevron_left_small" }, { nextPageButton, "chevron_right_small" } };
    // The button pointer and the image are captured by value, so the tint callback does not depend
    // on this loop's variables when it runs later. A button without an image shows its accessible
    // name instead.
    for (const auto& [button, name] : images) {
        const QImage image = platform::AssetCatalog::image(QString::fromLatin1(name));
        if (!image.isNull())
            toolkit::onThemeColor(button, toolkit::ColorRole::DarkText, [button, image](const QColor& tint) {
                button->setIcon(QIcon(QPixmap::fromImage(toolkit::tintedImage(image, tint))));
            });
        else
            button->setText(button->accessibleName());
    }
    // Whether these belong on the bar depends on the page view and on the bar being open. They
    // stay hidden until updatePageButtons has looked at both.
    for (auto* button :
        { backButton.data(), forwardButton.data(), previousPageButton.data(), nextPageButton.data() })
        button->hide();
    // The jump buttons appear once the reader model supplies a title for the place they lead to.
    jumpBackButton->hide();
    jumpForwardButton->hide();

    // The list gives the order from left to right. Only the slider stretches, so it takes up what
    // the buttons and the page field leave. makeToolbarButton later appends the configured buttons
    // to this same layout.
    for (QWidget* widget :
        std::initializer_list<QWidget*> { navbarButton, backButton, previousPageButton, jumpBackButton,
            bookLocationSlider, jumpForwardButton, nextPageButton, forwardButton, pageLabel })
        bar->addWidget(widget, widget == bookLocationSlider ? 1 : 0);
    bar->addStretch(0);
    layout->addWidget(bottomNavBar);
    // Must run before the adoptBar calls below, as it creates assignmentNavBar.
    buildAssignmentViews(root, layout);
    keyFocus_ = new PageKeyFocus(root, this);
    // These are the handlers that the root view calls too, so an arrow key follows the same rules
    // by either path.
    keyFocus_->setArrowHandlers([this](int key, Qt::KeyboardModifiers m) { return handleKeyDown(key, m); },
        [this](int key, Qt::KeyboardModifiers m) { return handleKeyUp(key, m); },
        [this] { return isEpub(); });
    keyFocus_->adoptBar(ttsControlBar);
    keyFocus_->adoptBar(bottomNavBar);
    keyFocus_->adoptBar(assignmentNavBar);
    setView(root);
}

// Needs a loaded view: before loadView there is no key helper and the call has no effect, so the
// page's root must be handed over afterwards.
void BookContainerViewController::pageViewEmbedded(QWidget* pageRoot)
{
    if (keyFocus_)
        keyFocus_->setPage(pageRoot);
}

// The widget that should hold the focus for page keys. Until a page is registered it is the
// container's own view, which handles the arrows itself.
QWidget* BookContainerViewController::pageKeyWidget()
{
    return keyFocus_ && keyFocus_->page() ? keyFocus_->page() : view();
}

void BookContainerViewController::viewDidLoad()
{
    if (bookVC) {
        bookVC->clearNavigationHistoryOnPageTurn(true);
        auto b = book();
        // Content kind 0 is told to keep its jump history while scrolling. The other kinds, and a
        // missing book, have it cleared on scroll.
        bookVC->clearNavigationHistoryOnScroll(!b || b->contentKind() != 0);
    }
    bindReaderViewModel();
    bindPageView();

    connect(navbarButton, &QPushButton::clicked, this, [this] { setNavigationBarOpen(!navBarOpen_, true); });
    connect(nextPageButton, &QPushButton::clicked, this, [this] { goToNextPage(); });
    connect(previousPageButton, &QPushButton::clicked, this, [this] { goToPreviousPage(); });
    connect(forwardButton, &QPushButton::clicked, this, [this] {
        // In an assignment the end of the reading finishes it.
        if (assignment_ && bookVC && !bookVC->hasNextPage()) {
            readingFinished();
            return;
        }
        // observeReadAloud binds the read-aloud model to this subject, which tells it that the
        // user is moving the page. It is sent before the move, as in the other handlers that turn
        // pages.
        userChangedPage.onNext(rx::Unit());
        if (bookVC)
            bookVC->nextChapter();
    });
    connect(backButton, &QPushButton::clicked, this, [this] {
        // Counterpart of the forward button: in an assignment with no page before this one, going
        // back leads to the assignment's full view and no chapter change is tried.
        if (assignment_ && bookVC && !bookVC->hasPreviousPage()) {
            if (bookAndAssignmentDelegate)
                bookAndAssignmentDelegate->showAssignmentFullView();
            return;
        }
        userChangedPage.onNext(rx::Unit());
        if (bookVC)
            bookVC->previousChapter();
    });
    // Both jump buttons share this handler because each goes to the model's one previous location;
    // the model's titles decide which of the two is on show. Without a stored location a click
    // does nothing, and no user page change is sent.
    const auto jump = [this] {
        auto model = readerViewModel.lock();
        if (!model || !model->_previousLocation.value())
            return;
        userChangedPage.onNext(rx::Unit());
        model->_navigationDestination.accept(model->_previousLocation.value());
    };
    connect(jumpBackButton, &QPushButton::clicked, this, jump);
    connect(jumpForwardButton, &QPushButton::clicked, this, jump);
    connect(pageLabel, &QLineEdit::returnPressed, this, [this] { pageLabelChanged(); });
    // The taps go through subjects because the read-aloud model is bound later, in
    // observeReadAloud. The buttons can thus be connected once, whether or not that model is in
    // use yet.
    connect(skipBackButton, &QPushButton::clicked, this, [this] { skipBackTaps_.onNext(rx::Unit()); });
    connect(playPauseButton, &QPushButton::clicked, this, [this] { playPauseTaps_.onNext(rx::Unit()); });
    connect(skipForwardButton, &QPushButton::clicked, this, [this] { skipForwardTaps_.onNext(rx::Unit()); });
    // Closing switches read-aloud off; it never passes through play/pause,
    // which could start the speech again.
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->showReadAloudSettings(
                settingsButton, platform::AssetCatalog::image(QStringLiteral("settings")));
    });
    connect(recenterButton, &QPushButton::clicked, this, [this] { recenterTaps_.onNext(rx::Unit()); });
    connect(closeTTSButton, &QPushButton::clicked, this, [this] {
        if (auto model = readerViewModel.lock())
            model->_ttsIsOn.accept(false);
    });
    // Qt sends sliderMoved only while the handle is held, so these three connections describe a
    // drag, and a setValue made for the model does not come back through them.
    connect(bookLocationSlider, &QSlider::sliderPressed, this, [this] { sliderPressed(); });
    connect(bookLocationSlider, &QSlider::sliderMoved, this, [this](int value) { sliderMoved(value); });
    connect(bookLocationSlider, &QSlider::sliderReleased, this, [this] { sliderReleased(); });
    // Keyboard steps of the slider (not drags, not the view model's updates).
    connect(bookLocationSlider, &QSlider::actionTriggered, this, [this](int action) {
        if (settingSlider_ || bookLocationSlider->isSliderDown() || action == QAbstractSlider::SliderMove)
            return;
        // Qt sends actionTriggered before the slider's value has changed, so reading it here would
        // give the old one. It is read at the next turn of the main loop, by which time the
        // container may be gone, hence the guarded pointer.
        platform::mainAsync([self = QPointer(this)] {
            if (self)
                self->scrub(float(self->bookLocationSlider->value()) / float(sliderSteps));
        });
    });

    // A book without a stored flag starts with the bar open. The flag must be read before
    // setNavigationBarOpen is called, since that writes the state back under the same key.
    bool open = true;
    if (auto state = bookState(); state && state->hasAttribute(navBarOpenKey))
        open = state->getBool(navBarOpenKey);
    setNavigationBarOpen(open);
    updatePageButtons();
    refreshAppearance(contentMode);
}

// Shows one tip at most. A page view with content controls gets the tip about those and never goes
// on to the scrolling tip, even if the first was seen long ago. The scrolling tip is for content
// kind 0 only.
void BookContainerViewController::viewDidAppear()
{
    // Once per container, and each tip at most once per book.
    if (std::exchange(haveShownContentControlHelp_, true))
        return;
    if (bookVC && bookVC->contentControls()) {
        if (storedBool(seenContentControlsKey, false))
            return;
        // Stored before the tip is shown, so it counts as seen however it is closed. Without
        // storage the write is dropped and another container for the book may show the tip again.
        storeBool(true, seenContentControlsKey);
        showContentControlsTip(
            platform::localized(QStringLiteral("We\u2019ve added new features to enhance your reading view. "
                                               "Select the Aa to make adjustments!")));
        return;
    }
    auto b = book();
    if (!b || b->contentKind() != 0 || storedBool(hasSeenContinuousScrollingKey, false))
        return;
    storeBool(true, hasSeenContinuousScrollingKey);
    showContinuousScrollingTip();
}

namespace {

// Reads the button itself, so the menu follows its caption and visibility with no state of its
// own. isHidden is true only for a widget that is itself hidden, so a button whose window is off
// screen still gives a title, which isVisible would not.
std::optional<QString> jumpMenuTitle(const QPushButton* button)
{
    if (!button || button->isHidden())
        return std::nullopt;
    return platform::localizedFormat(QStringLiteral("Jump to: %@"), button->text());
}

} // namespace

std::optional<QString> BookContainerViewController::jumpBackMenuTitle() const
{
    return jumpMenuTitle(jumpBackButton);
}

std::optional<QString> BookContainerViewController::jumpForwardMenuTitle() const
{
    return jumpMenuTitle(jumpForwardButton);
}

// The default covers three cases alike: no storage, no book, and a book for which this key was
// never written.
bool BookContainerViewController::storedBool(const QString& key, bool defaultValue) const
{
    const auto state = bookState();
    if (!state || !state->hasAttribute(key))
        return defaultValue;
    return state->getBool(key);
}

// Without storage or a book the value is dropped without notice, and a later storedBool returns
// its default.
void BookContainerViewController::storeBool(bool value, const QString& key)
{
    if (auto state = bookState())
        state->setBool(value, key);
}

// Made at the first tip and reused for later ones, with the container as parent. The view is asked
// for straight away, so it is there when showTip fills in the text and looks for the label.
popups::InfoViewController* BookContainerViewController::infoPopupVC()
{
    if (!infoPopupVC_) {
        infoPopupVC_ = new popups::InfoViewController(this);
        infoPopupVC_->isPopup = true;
        infoPopupVC_->view();
    }
    return infoPopupVC_;
}

void BookContainerViewController::showContentControlsTip(const QString& text)
{
    // The word to stress is localized like the sentence, because showTip searches for it in the
    // translated text. A translation that lacks the word gives a plain tip.
    showTip(text, platform::localized(QStringLiteral("Aa")), std::nullopt);
}

void BookContainerViewController::showContinuousScrollingTip()
{
    showTip(platform::localized(
                QStringLiteral("New! We\u2019ve added a continuous scroll setting to your reader options!")),
        platform::localized(QStringLiteral("New!")),
        appConfig_ ? std::optional<QColor>(appConfig_->themeColorB(6)) : std::nullopt);
}

// Fills the shared info controller, marks the first occurrence of the stressed word and opens a
// popup at the view options button. Without a colour the word is only set in a heavier weight.
void BookContainerViewController::showTip(
    const QString& text, const QString& emphasis, const std::optional<QColor>& emphasisColor)
{
    // The old popup must close first, because it shows the same info controller whose text is
    // replaced below.
    if (instructionPopup_)
        instructionPopup_->close();
    QFont semibold = view()->font();
    semibold.setPointSize(13);
    semibold.setWeight(QFont::DemiBold);
    QFont plain = semibold;
    plain.setWeight(QFont::Normal);
    toolkit::AttributedString attributed;
    attributed.string = text;
    attributed.attributes.font = plain;
    attributed.attributes.foregroundColor = QColor(QStringLiteral("#000000"));
    auto* info = infoPopupVC();
    // Up to four lines: at this desktop's point sizes the longest tip needs
    // four at this width, and a tip is never cut.
    info->setText(attributed, semibold, 280, 4);
    // The first occurrence of the word stands out.
    if (QLabel* label = info->label(); label && !emphasis.isEmpty()) {
        // With the text "New! We've added" and the word "New!", the position is 0: nothing goes
        // before the span, and the text from index 4 follows it. A result of -1 leaves the label
        // as setText made it.
        const int at = text.indexOf(emphasis);
        if (at >= 0) {
            const QString style = emphasisColor
                ? QStringLiteral("font-weight:600; color:%1").arg(emphasisColor->name())
                : QStringLiteral("font-weight:600");
            // As rich text, a bare < or & in a translation would be read as markup. The three
            // parts are therefore escaped separately, and only the span put between them stays as
            // a tag.
            label->setTextFormat(Qt::RichText);
            label->setText(text.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"") + style
                + QStringLiteral("\">") + emphasis.toHtmlEscaped() + QStringLiteral("</span>")
                + text.mid(at + emphasis.size()).toHtmlEscaped());
        }
    }
    // The popup needs this button as its anchor. It exists only if the configuration enables
    // font_controls, so without it the prepared tip is not shown.
    if (!fontControlButton)
        return;
    popups::PopupsOptions options;
    options.sourceView = fontControlButton.data();
    options.preferredEdge = platform::RectEdge::MaxY;
    // A tip only tells: the keys and the first click stay the page's.
    options.takesInput = false;
    instructionPopup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::transient, info, platform::localized(QStringLiteral("View Options")), options);
    instructionPopup_->show();
}

void BookContainerViewController::viewWillDisappear()
{
    // A tip belongs to its page: another tab in front takes it away.
    if (instructionPopup_)
        instructionPopup_->close();
    if (auto coordinator = delegate.lock())
        coordinator->readerViewWillDisappear();
}

// ---- bindings ---------------------------------------------------------------

void BookContainerViewController::bindReaderViewModel()
{
    auto model = readerViewModel.lock();
    auto bookModel = bookViewModel.lock();
    if (!model || !bookModel || !bookVC)
        return;
    // goToPage and pageLabelChanged feed this relay, the first with a chosen label and the second
    // with the text typed in the page field.
    model->bindGoToPage(_goToPageRequests.asObservable());

    auto page = bookVC;
    // Held weakly: the stream below is made from the page view's own events, and a strong pointer
    // inside it could keep the page view alive through itself.
    const std::weak_ptr<KRBookReaderProtocol> weakPage = page;
    // The third stream turns each navigation into the list of places to go back to, read at that
    // moment. It sends an empty list once the page view is gone.
    model->bindNavigation(page->didNavigate(), page->onNavigationHistoryCleared(),
        page->didNavigate().map([weakPage](const KRBookLocation&) {
            auto strong = weakPage.lock();
            return strong ? strong->backNavigationList() : std::vector<KRBookLocation>();
        }),
        page->didScroll());
    // The container has no source for the last two inputs, so they are given streams that never
    // send.
    model->bindScrubber(scrubberValue.asObservable(), scrubbing.asObservable(),
        scrubberReleased.asObservable(), rx::never<rx::Unit>(), rx::never<rx::Unit>());

    // The subscriptions capture this guarded pointer instead of this, and each checks it first, so
    // a value that arrives after the container is destroyed is ignored.
    const QPointer<BookContainerViewController> self(this);
    // Positions from the model are ignored while the user holds the handle, which would otherwise
    // jump away under the pointer. The fraction is rounded to the nearest step, not cut down to
    // the one below.
    disposeBag.add(model->_scrubberValue.asObservable().subscribe([self](float value) {
        if (!self || !self->bookLocationSlider || self->bookLocationSlider->isSliderDown())
            return;
        // Raised just around setValue, so that the actionTriggered handler can tell the model's
        // updates from the user's steps.
        self->settingSlider_ = true;
        self->bookLocationSlider->setValue(int(std::lround(double(value) * sliderSteps)));
        self->settingSlider_ = false;
    }));
    // The title is caption and switch in one: none hides the button, and jumpBackMenuTitle, which
    // reads the button, then gives no menu title either.
    disposeBag.add(model->_canGoBack.asObservable().subscribe([self](const std::optional<QString>& title) {
        if (!self || !self->jumpBackButton)
            return;
        self->jumpBackButton->setText(title.value_or(QString()));
        self->jumpBackButton->setVisible(title.has_value());
        if (title) {
            const QString help = platform::localizedFormat(QStringLiteral("Go back to %@"), *title);
            self->jumpBackButton->setToolTip(help);
            self->jumpBackButton->setAccessibleName(*title);
            self->jumpBackButton->setAccessibleDescription(help);
        }
    }));
    disposeBag.add(model->_canGoForward.asObservable().subscribe([self](const std::optional<QString>& title) {
        if (!self || !self->jumpForwardButton)
            return;
        self->jumpForwardButton->setText(title.value_or(QString()));
        self->jumpForwardButton->setVisible(title.has_value());
        if (title) {
            const QString help = platform::localizedFormat(QStringLiteral("Go back to %@"), *title);
            self->jumpForwardButton->setToolTip(help);
            self->jumpForwardButton->setAccessibleName(*title);
            self->jumpForwardButton->setAccessibleDescription(help);
        }
    }));
    // A title "Chapter 2" with label "14" reads "Chapter 2 | Page 14" when the format is not
    // translated. No value takes the toast away.
    disposeBag.add(model->_scrubbingToastText.asObservable().subscribe(
        [self](const std::optional<TitleAndLabel>& toast) {
            if (!self)
                return;
            if (toast)
                self->showToast(toast->first + QStringLiteral(" | ")
                    + platform::localizedFormat(QStringLiteral("Page %@"), toast->second));
            else
                self->hideToast();
        }));
    // The first value is skipped because setNavigationBarOpen asks the model itself when the view
    // loads. Later changes show the field only while the bar is open.
    disposeBag.add(bookModel->observeHasPageLabels().skip(1).subscribe([self](bool has) {
        if (self && self->isViewLoaded() && self->pageLabel)
            self->pageLabel->setVisible(self->navBarOpen_ && has);
    }));
    // Switching between paged and continuous reading decides whether the page buttons are shown at
    // all.
    disposeBag.add(model->continuousScrollingIsOnDriver().subscribe([self](bool) {
        if (self)
            self->updatePageButtons();
    }));
}

void BookContainerViewController::bindPageView()
{
    if (!bookVC)
        return;
    const QPointer<BookContainerViewController> self(this);
    // A navigation can change what lies before and after the page, so the buttons are refreshed as
    // well as the label. Plain scrolling, below, updates the label only.
    disposeBag.add(bookVC->didNavigate().subscribe([self](const KRBookLocation& location) {
        if (!self)
            return;
        self->updatePageButtons();
        self->updatePageLabel(location);
    }));
    disposeBag.add(bookVC->didScroll().subscribe([self](const KRBookLocation& location) {
        if (self)
            self->updatePageLabel(location);
    }));
    // A new layout (text size, font, window size, …) may add or remove the
    // pages after the shown one.
    disposeBag.add(bookVC->didChangeLayout().subscribe([self](const KRLayoutChangedEvent&) {
        if (self)
            self->updatePageButtons();
    }));
    // While the page is dragged in continuous scrolling the toast names the
    // page passing by.
    disposeBag.add(bookVC->willBeginScrollDragging().subscribe([self](const QPoint&) {
        if (!self)
            return;
        // Limits the pageToastValue handler below to drags. Without it each page change from a
        // button or a link would raise a toast in continuous scrolling.
        self->scrolledByUser_ = true;
        // Subscribers run inside this call and may bring about the end of the container, which is
        // why self is checked again right after it.
        self->userScrolledPage.onNext(rx::Unit());
        if (!self)
            return;
        // Names the page that is already in view when the drag starts. Pages reached during the
        // drag come through pageToastValue instead.
        if (self->bookVC->continuousScroll() && !self->pageToastValue.value().isEmpty())
            self->showToast(
                platform::localizedFormat(QStringLiteral("Page %@"), self->pageToastValue.value()));
    }));
    disposeBag.add(bookVC->didEndScrollDragging().subscribe([self](const KRScrollDraggingEndedEvent&) {
        if (!self)
            return;
        self->scrolledByUser_ = false;
        self->hideToast();
    }));
    // updatePageLabel sends a label for each scroll event; distinctUntilChanged lets it through
    // only when the page's name changes, so the toast is not set again and again within one page.
    disposeBag.add(
        pageToastValue.asObservable().distinctUntilChanged().subscribe([self](const QString& label) {
            if (self && self->scrolledByUser_ && self->bookVC->continuousScroll() && !label.isEmpty())
                self->showToast(platform::localizedFormat(QStringLiteral("Page %@"), label));
        }));
    disposeBag.add(bookVC->didFinishLoadingPage().subscribe([self](rx::Unit) {
        if (self)
            self->didFinishLoadingPage();
    }));
    // The appearance is changed in place through the shared pointer, so the handler has nothing to
    // return. It needs no access to the container and captures nothing.
    disposeBag.add(
        bookVC->customizeAppearance().subscribe([](const std::shared_ptr<KRAppearance>& appearance) {
            if (appearance)
                appearance->setColor(QStringLiteral("#FFFF00"), KRAppearance::kSearchMatch);
        }));
    // Only a page outside the open assignment's range, once it applies.
    disposeBag.add(bookVC->didBlockNavigation().subscribe([self](const KRBookLocation& location) {
        if (!self || !self->assignment_)
            return;
        // A page turn of the user's ran into the range's end.
        if (self->turningPage) {
            // The refusal is left to turnRefused, which reads this flag as soon as the turn
            // returns. Its callers then end the reading or show the summary, so the offer of the
            // full book is not made for a page turn.
            self->turnBlocked = true;
            return;
        }
        // While a new range is still taking hold, the page view may refuse places without the user
        // having asked for them. Such refusals are dropped until didFinishLoadingPage marks the
        // range as applied.
        if (!self->pageRangeApplied)
            return;
        if (auto coordinator = self->delegate.lock())
            coordinator->showContinueToFullBook(location);
    }));
}

void BookContainerViewController::didFinishLoadingPage()
{
    // The first page shown before any navigation names its page too.
    if (pageLabel && pageLabel->text().isEmpty() && bookVC)
        if (const auto shown = bookVC->currentLocation())
            updatePageLabel(*shown);
    // A range set by setPagePopupContentsAndPageRange counts as applied once a page has finished
    // loading after it.
    if (pageRangeSet)
        pageRangeApplied = true;
    if (defaultSizeSet_)
        return;
    // Raised before the coordinator is called, so that a page load caused by the restore does not
    // ask for another restore.
    defaultSizeSet_ = true;
    if (auto coordinator = delegate.lock())
        coordinator->restorePageView();
}

// The one place from which the shown page's name spreads: to the page field, the slider's
// accessible name, the toast relay and the assignment's page selection. It runs on navigation, on
// scrolling and for the first loaded page, and does nothing without a book.
void BookContainerViewController::updatePageLabel(const KRBookLocation& location)
{
    auto b = book();
    if (!b || !pageLabel)
        return;
    const QString label = b->getPageLabel(location);
    LOG_DEBUG("didNavigate to page: {}", label.toStdString());
    pageLabel->setText(label);
    // For label "12" the untranslated name is "Book location slider, Page 12". An empty label
    // leaves just the first part.
    bookLocationSlider->setAccessibleName(label.isEmpty()
            ? platform::localized(QStringLiteral("Book location slider"))
            : platform::localized(QStringLiteral("Book location slider")) + QStringLiteral(", ")
                + platform::localizedFormat(QStringLiteral("Page %@"), label));
    pageToastValue.accept(label);
    pageLabel->setAccessibleName(platform::localizedFormat(QStringLiteral("Page %@"), label));
    // The assignment's page list follows the page shown.
    int found = -1;
    // Pages are compared by label, not by location, and the first match wins: if a label occurs
    // twice in the reading, the earlier entry is selected.
    for (std::size_t i = 0; i < assignmentPageLabels.size(); ++i) {
        const auto& item = assignmentPageLabels[i];
        if (item.collection.getPageLabel(item.token) == label) {
            found = int(i);
            break;
        }
    }
    // A page that is not in the list selects the first entry: found is still -1, and max(-1, 0)
    // gives 0.
    selectedReadingPageNumber = std::max(found, 0);
    if (assignmentPageButton) {
        // With no list loaded the button shows the current page's own label. With a list that
        // lacks the page it shows the first entry's label, which keeps it in step with the index 0
        // chosen above.
        if (found >= 0 || assignmentPageLabels.empty())
            assignmentPageButton->setText(label);
        else
            assignmentPageButton->setText(
                assignmentPageLabels.front().collection.getPageLabel(assignmentPageLabels.front().token));
    }
}

// Works out visibility and enabling afresh from the page view each time, so it can be called after
// any change without regard to what was shown before. Page buttons depend on paging, chapter
// buttons on the bar being open.
void BookContainerViewController::updatePageButtons()
{
    if (!bookVC || !nextPageButton)
        return;
    // Paged books turn pages; chapters are always reachable.
    const bool paged = !bookVC->continuousScroll();
    nextPageButton->setVisible(paged);
    previousPageButton->setVisible(paged);
    nextPageButton->setEnabled(bookVC->hasNextPage());
    previousPageButton->setEnabled(bookVC->hasPreviousPage());
    forwardButton->setVisible(navBarOpen_);
    backButton->setVisible(navBarOpen_);
    forwardButton->setEnabled(bookVC->hasNextChapter());
    backButton->setEnabled(bookVC->hasPreviousChapter());
}

// ---- configuration and tool bar ---------------------------------------------

void BookContainerViewController::configure(const std::shared_ptr<shell::AppConfiguration>& appConfig)
{
    appConfig_ = appConfig;
    if (!appConfig_)
        return;
    // The calls below use the buttons and the bar, so the view has to be loaded first, even if it
    // is not on screen yet.
    view();
    const QColor jumpColor = appConfig_->themeColorA(7);
    for (auto* button : { jumpBackButton.data(), jumpForwardButton.data() }) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, jumpColor);
        button->setPalette(palette);
    }
    // configure is meant for one call per container, since buildToolbar appends its buttons to the
    // bar and removes none.
    buildToolbar();
    // Applied again with the same state, so that the buttons just added are shown or hidden along
    // with the rest of the bar.
    setNavigationBarOpen(navBarOpen_);
}

// Turns the configuration's list into buttons in the same order. The first one made goes to
// firstButton and the others to expandableButtons; setNavigationBarOpen shows and hides both.
// appConfig_ must be set, as it is not checked here.
void BookContainerViewController::buildToolbar()
{
    auto b = book();
    const bool sideLoaded = b && b->isSideLoaded();
    for (const auto& branded : appConfig_->readerBottomTabBarButtons) {
        // Disabled entries are skipped, and a side-loaded book gets no copy_link button at all.
        if (!branded.enabled || (sideLoaded && branded.name == QLatin1String("copy_link")))
            continue;
        QAbstractButton* button = makeToolbarButton(branded);
        if (!firstButton)
            firstButton = button;
        else
            expandableButtons.emplace_back(button);
    }
    // loadView adopted the bar before these buttons existed, so it is adopted once more to take
    // them in.
    if (keyFocus_)
        keyFocus_->adoptBar(bottomNavBar);
}

// An entry whose icon can be loaded becomes an icon button; otherwise its title is the caption. In
// both cases the longer label is the accessible name and the hint the tooltip. The button is
// appended to the navigation bar and returned for buildToolbar to file.
QAbstractButton* BookContainerViewController::makeToolbarButton(const shell::BrandedButton& branded)
{
    auto* button = new QPushButton(bottomNavBar);
    button->setObjectName(QStringLiteral("toolbar_") + branded.name);
    button->setFlat(true);
    const QImage image = platform::AssetCatalog::image(branded.icon);
    if (!image.isNull()) {
        // Grey by day; the icon tint of the reading mode at night.
        toolkit::onThemeColor(
            button, toolkit::ColorRole::IconTint, QColor(QStringLiteral("#757575")),
            [button, image](const QColor& tint) {
                button->setIcon(QIcon(QPixmap::fromImage(toolkit::tintedImage(image, tint))));
            },
            QStringLiteral("icon"));
        // The icon is at least 24 each way and larger if the image is: an image of 16 by 32 gives
        // 24 by 32.
        button->setIconSize(QSize(std::max(24, image.width()), std::max(24, image.height())));
        button->setAccessibleName(platform::localized(branded.label));
    } else {
        button->setText(platform::localized(branded.title));
        button->setAccessibleName(platform::localized(branded.label));
    }
    button->setToolTip(platform::localized(branded.hint));
    if (branded.name == QLatin1String("tts_controls"))
        ttsButton = button;
    else if (branded.name == QLatin1String("font_controls"))
        fontControlButton = button;
    else if (branded.name == QLatin1String("print"))
        printButton = button;
    auto b = book();
    // For a side-loaded book the bookmark button keeps its place but cannot be clicked, unlike
    // copy_link, which buildToolbar leaves out.
    if (b && b->isSideLoaded() && branded.name == QLatin1String("make_bookmark"))
        button->setEnabled(false);
    // The entry is captured by copy, so the click handler does not depend on the configuration's
    // list staying as it is.
    connect(button, &QPushButton::clicked, this,
        [this, branded, button] { toolbarButtonTapped(branded, button); });
    bottomNavBar->layout()->addWidget(button);
    return button;
}

void BookContainerViewController::toolbarButtonTapped(
    const shell::BrandedButton& branded, QAbstractButton* button)
{
    // Loaded afresh because the button holds a tinted icon, while the coordinator is given the
    // image as it is in the catalogue. If the configured icon is missing, the image named after
    // the button is tried.
    QImage image = platform::AssetCatalog::image(branded.icon);
    if (image.isNull())
        image = platform::AssetCatalog::image(fallbackImage(branded.name));
    auto coordinator = delegate.lock();
    if (!coordinator)
        return;
    // The action is chosen by the configured name alone. A name that is not listed below does
    // nothing, so a new kind of button needs a branch here.
    const QString& name = branded.name;
    if (name == QLatin1String("make_bookmark"))
        coordinator->addBookmark();
    else if (name == QLatin1String("font_controls"))
        coordinator->showViewOptions(button, image);
    else if (name == QLatin1String("print"))
        coordinator->showPrintPage(button, image);
    else if (name == QLatin1String("tts_controls")) {
        // Only the model's switch is flipped. The bar itself is shown and hidden by
        // showReadAloudControls and hideReadAloudControls.
        if (auto model = readerViewModel.lock())
            model->_ttsIsOn.accept(!model->_ttsIsOn.value());
    } else if (name == QLatin1String("citation"))
        coordinator->showCitations(button, image);
    else if (name == QLatin1String("copy_link"))
        coordinator->showCopyURL(button, image);
}

// The drawer and the navigation bar take the mode through their theme scopes, while the root view
// gets its background colour through its palette. Before the view is loaded the mode is only
// remembered.
void BookContainerViewController::refreshAppearance(int mode)
{
    contentMode = mode;
    if (drawerTheme_)
        drawerTheme_->setTheme(toolkit::themeForReadingMode(mode));
    if (barTheme_)
        barTheme_->setTheme(toolkit::themeForReadingMode(mode));
    if (!isViewLoaded())
        return;
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, backgroundForMode(mode));
    view()->setPalette(palette);
}

// Opens or collapses the bar and stores the choice for the book. Before the view is loaded only
// navBarOpen_ changes and nothing is stored. Afterwards each call writes the state, including the
// collapse made by setAssignment and the opening made by showReadAloudControls.
void BookContainerViewController::setNavigationBarOpen(bool open, bool animated)
{
    navBarOpen_ = open;
    if (!isViewLoaded())
        return;
    // The collapsed bar keeps some height, so that navbarButton stays within reach to open it
    // again.
    const int height = open ? bottomBarShownSize : bottomBarCollapsedSize + 24;
    // A running animation is stopped before the height is set again; otherwise two of them would
    // pull the same bar towards different heights.
    if (navBarAnimation_)
        navBarAnimation_->stop();
    navBarAnimation_.reset();
    // A bar that is not on screen is resized at once, since nobody would see it move.
    if (animated && bottomNavBar->isVisible()) {
        navBarAnimation_ = HeightAnimation::run(
            bottomNavBar, height, navigationBarAnimationDuration, [self = QPointer(this)] {
                if (self)
                    self->updatePageButtons();
            });
    } else {
        bottomNavBar->setFixedHeight(height);
    }
    const QString image = open ? QStringLiteral("chevron_down_small") : QStringLiteral("chevron_up_small");
    navbarButton->setAccessibleName(platform::localized(
        open ? QStringLiteral("Collapse Navigation Panel") : QStringLiteral("Expand Navigation Panel")));
    navbarButton->setToolTip(navbarButton->accessibleName());
    const QImage icon = platform::AssetCatalog::image(image);
    if (!icon.isNull())
        toolkit::onThemeColor(
            navbarButton, toolkit::ColorRole::DarkText, QColor(),
            [button = navbarButton.data(), icon](const QColor& tint) {
                button->setIcon(QIcon(QPixmap::fromImage(toolkit::tintedImage(icon, tint))));
            },
            QStringLiteral("icon"));
    bookLocationSlider->setVisible(open);
    // Books without page labels have no page number to show or type.
    const auto bookModel = bookViewModel.lock();
    pageLabel->setVisible(open && bookModel && bookModel->hasPageLabels());
    if (firstButton)
        firstButton->setVisible(open);
    for (const auto& button : expandableButtons)
        if (button)
            button->setVisible(open);
    if (!open) {
        // Only a shown read-aloud bar switches the speech off, so a plain collapse does not send a
        // value to the read-aloud relay.
        if (ttsBarShown_)
            if (auto model = readerViewModel.lock())
                model->_ttsIsOn.accept(false);
        // Collapsing hides the jump buttons although the model still has their titles. Opening
        // therefore reads the current titles back from the model, as it may not send them again.
        jumpBackButton->hide();
        jumpForwardButton->hide();
    } else if (auto model = readerViewModel.lock()) {
        jumpBackButton->setVisible(model->_canGoBack.value().has_value());
        jumpForwardButton->setVisible(model->_canGoForward.value().has_value());
    }
    updatePageButtons();
    if (auto state = bookState())
        state->setBool(open, navBarOpenKey);
}

// ---- read-aloud bar ----------------------------------------------------------

void BookContainerViewController::observeReadAloud()
{
    auto model = readerViewModel.lock();
    if (!model || ttsBound_)
        return;
    // Binds once per container, since a second round would handle each event twice. The flag is
    // raised only after a model was found, so a call that comes too early can be repeated later.
    ttsBound_ = true;
    auto tts = model->ttsViewModel();
    tts->bindControls(skipBackTaps_.asObservable(), playPauseTaps_.asObservable(),
        skipForwardTaps_.asObservable(), rx::never<rx::Unit>(), rx::never<rx::Unit>());
    const QPointer<BookContainerViewController> self(this);
    // Re-centring and user page events are offered by this class only. Any other implementation
    // gets just the play and skip controls, and the Re-Center button stays hidden as loadView left
    // it.
    if (auto model = std::dynamic_pointer_cast<TTSViewModel>(tts)) {
        model->bindRecenter(recenterTaps_.asObservable());
        model->bindUserPageEvents(userChangedPage.asObservable(), userScrolledPage.asObservable());
        // The page left where the user put it: Re-Center brings it back.
        observingTTSBag_.add(model->_ttsAutoscrollEnabled.asObservable().subscribe([self](bool following) {
            if (self && self->recenterButton)
                self->recenterButton->setVisible(!following);
        }));
    }
    // The button offers the opposite of the current state: the pause image while reading and the
    // play image otherwise. Tooltip and accessible name are changed along with it, so that they
    // describe what a click will do.
    observingTTSBag_.add(tts->_ttsIsActivelyReading.asObservable().subscribe([self](bool reading) {
        if (!self)
            return;
        self->readAloudPaused = !reading;
        setReadAloudImage(self->playPauseButton, reading ? "tts_pause" : "tts_play");
        const QString hint
            = reading ? QStringLiteral("pause_read_aloud_hint") : QStringLiteral("play_read_aloud_hint");
        self->playPauseButton->setToolTip(platform::localized(hint));
        self->playPauseButton->setAccessibleName(platform::localized(
            reading ? QStringLiteral("pause_read_aloud_label") : QStringLiteral("play_read_aloud_label")));
    }));
    // Read-aloud reaching the end of an assignment's reading finishes it.
    observingTTSBag_.add(tts->_ttsFinishedReading.asObservable().subscribe([self](bool finished) {
        if (self && finished && self->assignment_)
            self->readingFinished();
    }));
    observingTTSBag_.add(tts->_ttsShouldAllowSkipping.asObservable().subscribe([self](bool allowed) {
        if (!self)
            return;
        self->skipBackButton->setEnabled(allowed);
        self->skipForwardButton->setEnabled(allowed);
    }));
}

void BookContainerViewController::showReadAloudControls()
{
    if (!isViewLoaded())
        return;
    observeReadAloud();
    setNavigationBarOpen(true);
    ttsBarShown_ = true;
    ttsControlBar->show();
    // Collapsing the navigation bar while this bar is shown would switch read-aloud off, so the
    // button for it is taken away until the bar is hidden again.
    navbarButton->hide();
}

// The flag is cleared even without a view, because the assignment's read-aloud button and
// setNavigationBarOpen go by the flag and not by the bar's visibility.
void BookContainerViewController::hideReadAloudControls()
{
    ttsBarShown_ = false;
    if (!isViewLoaded())
        return;
    ttsControlBar->hide();
    navbarButton->show();
}

// ---- moving in the book -----------------------------------------------------

void BookContainerViewController::goToNextPage()
{
    if (!bookVC)
        return;
    // With no further page in the book there is nothing to turn, so the reading counts as finished
    // straight away and no user page change is sent.
    if (assignment_ && !bookVC->hasNextPage()) {
        readingFinished();
        return;
    }
    userChangedPage.onNext(rx::Unit());
    // The page view may offer a page the reading's range refuses: turning
    // there is going past the reading's end.
    if (turnRefused([this] { bookVC->nextPage(); }))
        readingFinished();
}

// Runs a page turn and tells whether the reading's range refused it. This relies on
// didBlockNavigation arriving while turn() runs: its handler sets turnBlocked only as long as
// turningPage is up. Outside an assignment, or before a range is set, the turn is made and never
// counts as refused.
bool BookContainerViewController::turnRefused(const std::function<void()>& turn)
{
    if (!assignment_ || !pageRangeSet) {
        turn();
        return false;
    }
    turningPage = true;
    turnBlocked = false;
    turn();
    turningPage = false;
    // Returns the flag and clears it in one step, so a refusal is counted for one turn only.
    return std::exchange(turnBlocked, false);
}

// Counterpart of goToNextPage. Running off the front opens the assignment's full view and, unlike
// the end, reports no progress.
void BookContainerViewController::goToPreviousPage()
{
    if (!bookVC)
        return;
    if (assignment_ && !bookVC->hasPreviousPage()) {
        if (bookAndAssignmentDelegate)
            bookAndAssignmentDelegate->showAssignmentFullView();
        return;
    }
    userChangedPage.onNext(rx::Unit());
    // Before the reading's first page: its summary, as at the book's start.
    if (turnRefused([this] { bookVC->previousPage(); }) && bookAndAssignmentDelegate)
        bookAndAssignmentDelegate->showAssignmentFullView();
}

// The bar may never have been shown, so the read-aloud model is bound first; otherwise this tap
// would not reach it.
void BookContainerViewController::playPause()
{
    observeReadAloud();
    playPauseTaps_.onNext(rx::Unit());
}

// The page popup closes in each case, even for an empty label, which then moves nowhere. The label
// goes to the reader model, which bindReaderViewModel has tied to this relay.
void BookContainerViewController::goToPage(const QString& label)
{
    if (assignmentPageSelectPopup_)
        assignmentPageSelectPopup_->close();
    if (label.isEmpty())
        return;
    userChangedPage.onNext(rx::Unit());
    _goToPageRequests.accept(label);
}

void BookContainerViewController::pageLabelChanged()
{
    // The text is passed on as typed, and an empty field is ignored. When the page view has moved,
    // updatePageLabel replaces the text with the label of the page it reached.
    const QString text = pageLabel->text();
    if (text.isEmpty())
        return;
    userChangedPage.onNext(rx::Unit());
    LOG_DEBUG("pageLabelChanged to: {}", text.toStdString());
    _goToPageRequests.accept(text);
}

// Plays a whole drag in one call for a keyboard step: scrubbing on, value, scrubbing off,
// released. The value has to go out while scrubbing is on and the release last, which is also the
// order a real drag produces.
void BookContainerViewController::scrub(float value)
{
    scrubbing.accept(true);
    scrubberReleased.accept(false);
    scrubberValue.accept(value);
    scrubbing.accept(false);
    scrubberReleased.accept(true);
}

// scrubberReleased is lowered at the start of the drag, so that raising it at the end is a real
// change from false to true.
void BookContainerViewController::sliderPressed()
{
    userChangedPage.onNext(rx::Unit());
    scrubbing.accept(true);
    scrubberReleased.accept(false);
}

void BookContainerViewController::sliderMoved(int value)
{
    // Both numbers are made float before dividing. Whole-number division would give 0 for each
    // position below the last; a quarter of sliderSteps gives 0.25 as it should.
    scrubberValue.accept(float(value) / float(sliderSteps));
}

void BookContainerViewController::sliderReleased()
{
    // Read now and not in the delayed task: once the handle is released, the model's updates may
    // move the slider again before the task runs.
    const float value = float(bookLocationSlider->value()) / float(sliderSteps);
    // The final value goes out before scrubbing ends and the release is announced, so listeners to
    // the release already have the position to go to.
    platform::mainAsync([self = QPointer(this), value] {
        if (!self)
            return;
        self->scrubberValue.accept(value);
        self->scrubbing.accept(false);
        self->scrubberReleased.accept(true);
    });
}

// Needs a loaded view. No timer runs here: the text stays until hideToast is called or another
// text replaces it.
void BookContainerViewController::showToast(const QString& text)
{
    toastTextField->setText(text);
    toastTextField->show();
}

void BookContainerViewController::hideToast()
{
    if (toastTextField)
        toastTextField->hide();
}

// ---- keys -------------------------------------------------------------------

bool BookContainerViewController::handleKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Reflowable books turn on key down; other kinds on key up.
        if (isEpub()) {
            if (key == Qt::Key_Left)
                goToPreviousPage();
            else
                goToNextPage();
        }
        // The press is consumed for each kind of book, also when the turn waits for the release,
        // so that it does not travel on to the parent widget.
        return true;
    }
    return false;
}

bool BookContainerViewController::handleKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // An arrow released with Shift held is not consumed and turns nothing. handleKeyDown ignores
    // the modifiers, so this concerns books that turn on release.
    if (modifiers & Qt::ShiftModifier)
        return false;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (!isEpub()) {
            if (key == Qt::Key_Left)
                goToPreviousPage();
            else
                goToNextPage();
        }
        // For an EPUB the release is consumed without a turn, because the press has already made
        // it.
        return true;
    }
    return false;
}

// ---- assignment reading mode ------------------------------------------------

void BookContainerViewController::buildAssignmentViews(QWidget* root, QVBoxLayout* layout)
{
    // The drawer and the bar are built with the other widgets but start hidden: setAssignment
    // shows the bar, and toggleAssignmentDrawer the drawer. A book opened without an assignment
    // never needs them on screen.
    assignmentDrawerView = new QWidget(root);
    assignmentDrawerView->setObjectName(QStringLiteral("assignmentDrawerView"));
    assignmentDrawerView->setAutoFillBackground(true);
    toolkit::setRoleColor(assignmentDrawerView, QPalette::Window, toolkit::ColorRole::SunkenGround);
    // The drawer follows the page's reading mode, as the side panels do.
    drawerTheme_ = new toolkit::ThemeScope(assignmentDrawerView);
    drawerTheme_->setTheme(toolkit::themeForReadingMode(contentMode));
    // Open, the drawer is 445 high: the assignment, the book and the ring
    // of the average completion with the count of finished readings on the
    // left, the readings on the right.
    assignmentDrawerView->setFixedHeight(drawerOpenHeight);
    auto* drawer = new QHBoxLayout(assignmentDrawerView);
    drawer->setContentsMargins(20, 14, 20, 14);
    drawer->setSpacing(24);
    auto* summary = new QVBoxLayout;
    summary->setSpacing(4);
    drawerViewAssignmentLabel = new QLabel(assignmentDrawerView);
    drawerViewAssignmentLabel->setObjectName(QStringLiteral("drawerViewAssignmentLabel"));
    QFont bold = drawerViewAssignmentLabel->font();
    bold.setBold(true);
    bold.setPointSize(16);
    drawerViewAssignmentLabel->setFont(bold);
    drawerViewBookTitle = new QLabel(assignmentDrawerView);
    drawerViewBookTitle->setObjectName(QStringLiteral("drawerViewBookTitle"));
    QFont title = bold;
    title.setPointSize(24);
    drawerViewBookTitle->setFont(title);
    drawerViewBookVersion = new QLabel(assignmentDrawerView);
    drawerViewBookVersion->setObjectName(QStringLiteral("drawerViewBookVersion"));
    QFont version = drawerViewBookVersion->font();
    version.setPointSize(18);
    drawerViewBookVersion->setFont(version);
    for (QLabel* label :
        { drawerViewAssignmentLabel.data(), drawerViewBookTitle.data(), drawerViewBookVersion.data() }) {
        label->setWordWrap(true);
        toolkit::setTextRole(label, toolkit::ColorRole::StrongText);
        summary->addWidget(label);
    }
    auto* ring = new QWidget(assignmentDrawerView);
    ring->setObjectName(QStringLiteral("drawerViewRing"));
    ring->setFixedSize(drawerRingSide, drawerRingSide);
    auto* ringLayout = new QGridLayout(ring);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    drawerViewProgressCircle = new toolkit::PercentCircleView(ring);
    drawerViewProgressCircle->setObjectName(QStringLiteral("drawerViewProgressCircle"));
    drawerViewProgressCircle->setAccessibleName(platform::localized(QStringLiteral("Assignment progress")));
    // Lets the keyboard reach the circle, so that its accessible name can be read out.
    drawerViewProgressCircle->setFocusPolicy(Qt::StrongFocus);
    drawerViewXofXLabel = new QLabel(ring);
    drawerViewXofXLabel->setObjectName(QStringLiteral("drawerViewXofXLabel"));
    drawerViewXofXLabel->setAlignment(Qt::AlignCenter);
    QFont big = drawerViewXofXLabel->font();
    big.setPointSize(40);
    drawerViewXofXLabel->setFont(big);
    toolkit::setTextRole(drawerViewXofXLabel, toolkit::ColorRole::StrongText);
    // Both widgets share cell 0, 0, so the count lies over the circle. The label was created later
    // and is therefore drawn on top.
    ringLayout->addWidget(drawerViewProgressCircle, 0, 0);
    ringLayout->addWidget(drawerViewXofXLabel, 0, 0);
    summary->addSpacing(10);
    summary->addWidget(ring, 0, Qt::AlignHCenter);
    summary->addStretch(1);
    // Stretch 2 here and 3 for the readings divide the width at about 40 to 60, as far as the
    // minimum sizes allow.
    drawer->addLayout(summary, 2);
    auto* readings = new QVBoxLayout;
    auto* readingsLabel = new QLabel(platform::localized(QStringLiteral("Readings")), assignmentDrawerView);
    QFont readingsFont = bold;
    readingsFont.setPointSize(16);
    readingsLabel->setFont(readingsFont);
    drawerViewReadingsTable = new QListWidget(assignmentDrawerView);
    drawerViewReadingsTable->setObjectName(QStringLiteral("drawerViewReadingsTable"));
    drawerViewReadingsTable->setAccessibleName(platform::localized(QStringLiteral("Readings")));
    readings->addWidget(readingsLabel);
    readings->addWidget(drawerViewReadingsTable, 1);
    drawer->addLayout(readings, 3);
    assignmentDrawerView->hide();
    layout->addWidget(assignmentDrawerView);
    // Rows are added in the order of the assignment's readings, so the row number is the reading's
    // index. A click reported by a row's own widget comes through onSingleClick instead.
    connect(drawerViewReadingsTable, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { selectReading(drawerViewReadingsTable->row(item)); });

    assignmentNavBar = new QWidget(root);
    assignmentNavBar->setObjectName(QStringLiteral("assignmentNavBar"));
    assignmentNavBar->setAutoFillBackground(true);
    QPalette barPalette = assignmentNavBar->palette();
    barPalette.setColor(QPalette::Window, QColor(QStringLiteral("#684182")));
    barPalette.setColor(QPalette::ButtonText, QColor(QStringLiteral("#FFFFFF")));
    assignmentNavBar->setPalette(barPalette);
    assignmentNavBar->setFixedHeight(bottomBarShownSize);
    auto* bar = new QHBoxLayout(assignmentNavBar);
    assignmentNavBarShowDrawerButton = makeButton(assignmentNavBar,
        QStringLiteral("assignmentNavBarShowDrawerButton"), QStringLiteral("Show the assignment's readings"));
    auto* previous = makeButton(
        assignmentNavBar, QStringLiteral("assignmentPreviousButton"), QStringLiteral("Previous Page"));
    previous->setText(QStringLiteral("\u2039"));
    assignmentPageButton = makeButton(
        assignmentNavBar, QStringLiteral("assignmentPageButton"), QStringLiteral("Go to Page..."));
    auto* next
        = makeButton(assignmentNavBar, QStringLiteral("assignmentNextButton"), QStringLiteral("Next Page"));
    next->setText(QStringLiteral("\u203A"));
    assignmentBookmarkButton = makeButton(
        assignmentNavBar, QStringLiteral("assignmentBookmarkButton"), QStringLiteral("Bookmark"));
    assignmentReadAloudButton = makeButton(
        assignmentNavBar, QStringLiteral("assignmentReadAloudButton"), QStringLiteral("Read aloud"));
    assignmentReaderOptions = makeButton(
        assignmentNavBar, QStringLiteral("assignmentReaderOptions"), QStringLiteral("View options"));
    const std::pair<QPushButton*, const char*> icons[] = { { assignmentBookmarkButton, "icon_make_bookmark" },
        { assignmentReadAloudButton, "icon_tts_controls" },
        { assignmentReaderOptions, "icon_font_controls" } };
    // These icons are painted in fixed white and are not tied to a theme, since the assignment bar
    // keeps its own colour in each reading mode.
    for (const auto& [button, name] : icons) {
        const QImage image = platform::AssetCatalog::image(QString::fromLatin1(name));
        if (!image.isNull())
            button->setIcon(
                QIcon(QPixmap::fromImage(toolkit::tintedImage(image, QColor(QStringLiteral("#FFFFFF"))))));
        else
            button->setText(button->accessibleName());
    }
    bar->addWidget(assignmentNavBarShowDrawerButton);
    // This stretch and the one after the next button keep the page controls between the drawer
    // button on the left and the tools on the right.
    bar->addStretch(1);
    bar->addWidget(previous);
    bar->addWidget(assignmentPageButton);
    bar->addWidget(next);
    bar->addStretch(1);
    for (QWidget* widget : std::initializer_list<QWidget*> {
             assignmentBookmarkButton, assignmentReadAloudButton, assignmentReaderOptions })
        bar->addWidget(widget);
    assignmentNavBar->hide();
    layout->addWidget(assignmentNavBar);

    connect(
        assignmentNavBarShowDrawerButton, &QPushButton::clicked, this, [this] { toggleAssignmentDrawer(); });
    connect(previous, &QPushButton::clicked, this, [this] { goToPreviousPage(); });
    connect(next, &QPushButton::clicked, this, [this] { goToNextPage(); });
    connect(assignmentPageButton, &QPushButton::clicked, this, [this] { showAssignmentPagePopup(); });
    connect(assignmentBookmarkButton, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->addBookmark();
    });
    connect(assignmentReadAloudButton, &QPushButton::clicked, this, [this] {
        // The new value comes from the bar's state and not from the model's: a shown bar means
        // switch off, a hidden one switch on.
        if (auto model = readerViewModel.lock())
            model->_ttsIsOn.accept(!ttsBarShown_);
    });
    connect(assignmentReaderOptions, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->showViewOptions(
                assignmentReaderOptions, platform::AssetCatalog::image(QStringLiteral("icon_font_controls")));
    });
}

void BookContainerViewController::leaveAssignmentWithAlert()
{
    // Not while the container's own caller is on the stack: the tab closes
    // at the next turn of the main loop.
    platform::mainAsync([coordinator = delegate] {
        // Only the weak coordinator is captured, so the task does not need the container, which
        // may be gone when it runs. Without a coordinator there is no tab to leave and no alert.
        auto strong = coordinator.lock();
        if (!strong)
            return;
        // Asked for before leaveAssignment, which may change what the coordinator has to offer.
        // The alert is then shown from this controller.
        auto* from = strong->fatalErrorViewController();
        strong->leaveAssignment(true);
        popups::AlertPresentableProtocol alerts;
        alerts.presentError(from, platform::localized(QStringLiteral("Assignments")),
            platform::localized(QStringLiteral("Assignment is invalid.")));
    });
}

void BookContainerViewController::setAssignment(
    const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
    std::optional<assignments::AssignmentReadingViewModel> reading)
{
    // Without readings there is nothing to select or to limit the pages to, so the tab is left
    // before any state is changed.
    if (!assignment || assignment->readings.empty()) {
        leaveAssignmentWithAlert();
        return;
    }
    view();
    // Set before the subscription below, because its handler draws from assignment_ and a value
    // may arrive as soon as it subscribes.
    assignment_ = assignment;
    reading_ = std::move(reading);

    // Replacing the bag ends the subscription to an assignment set earlier, whose percentages
    // would otherwise still redraw the drawer.
    assignmentDisposeBag_ = rx::DisposeBag();
    const QPointer<BookContainerViewController> self(this);
    assignmentDisposeBag_.add(
        assignment->overallCompletionPercent.asObservable().subscribe([self](std::int32_t) {
            if (self)
                self->updateAssignmentDrawer();
        }));

    auto b = book();
    const auto metadata = b ? b->metadata() : std::nullopt;
    drawerViewAssignmentLabel->setText(
        assignment->assignmentRecord ? assignment->assignmentRecord->title : assignment->title);
    drawerViewBookTitle->setText(metadata ? metadata->getTitle() : QString());
    drawerViewBookVersion->setText(b ? b->version() : QString());

    // The assignment bar replaces the navigation bar for the tab's life.
    setNavigationBarOpen(false);
    navbarButton->hide();
    bottomNavBar->hide();
    assignmentNavBar->show();
    updatePageButtons();
    // No range is in force until selectReading sets one. With both flags down, turnRefused treats
    // turns as unlimited and the offer of the full book is held back.
    pageRangeApplied = false;
    pageRangeSet = false;

    const std::int32_t average = updateAssignmentDrawer();
    // Decided when the assignment is opened, from the average at that moment. In this mode
    // nextReadingIndex also steps through readings that are already complete, which it would
    // otherwise pass over.
    readAgainMode = average >= 100;
    // An average of 0 opens the full view and 1 to 99 the in-progress view. At 100 neither is
    // shown, and the first reading opens below unless a certain one was asked for.
    if (average == 0) {
        if (bookAndAssignmentDelegate)
            bookAndAssignmentDelegate->showAssignmentFullView();
    } else if (average < 100 && bookAndAssignmentDelegate) {
        bookAndAssignmentDelegate->showAssignmentInProgressView();
    }

    // A reading passed in by the caller wins, and one that is not found in the assignment falls
    // back to the first. Without one, a finished assignment starts at its first reading, while an
    // unfinished one selects nothing and leaves the choice to the full view.
    if (reading_) {
        selectReading(assignment->indexOfReading(*reading_).value_or(0));
    } else if (readAgainMode) {
        selectReading(0);
    } else if (bookAndAssignmentDelegate) {
        bookAndAssignmentDelegate->showAssignmentFullView();
    }
}

// Only a completion of exactly 100 counts as finished: readings at 100, 50 and 0 give 1 of 3,
// which the drawer shows as "1/3". Without readings the default result is returned and no average
// is asked for.
assignments::AssignmentProgress BookContainerViewController::assignmentProgress() const
{
    assignments::AssignmentProgress progress;
    if (!assignment_ || assignment_->readings.empty())
        return progress;
    progress.readings = int(assignment_->readings.size());
    for (const auto& reading : assignment_->readings)
        if (reading.completion == 100)
            ++progress.completed;
    progress.average = assignment_->averageCompletion();
    return progress;
}

// A complete assignment gets the fixed green in each case. Otherwise the colour comes from the
// configuration, or is orange if there is none.
void BookContainerViewController::setDrawerCircle(std::int32_t average, bool complete)
{
    const QColor color = complete ? QColor(QStringLiteral("#21A921"))
        : appConfig_              ? appConfig_->themeColorB(5)
                                  : QColor(QStringLiteral("#E06107"));
    // The percentage is clamped before it becomes a fraction: 130 is drawn as 1.0 and -5 as 0.0.
    drawerViewProgressCircle->percent = float(std::clamp<int>(average, 0, 100)) / 100.0f;
    drawerViewProgressCircle->setFillColor(color);
    drawerViewProgressCircle->setProgress(drawerViewProgressCircle->percent);
}

// Redraws the count, the list, the bar's title and the circle from the readings. It returns the
// average as well, so that setAssignment chooses its view from the same figure that is on screen.
// Without an assignment it changes nothing and returns 0.
std::int32_t BookContainerViewController::updateAssignmentDrawer()
{
    if (!assignment_)
        return 0;
    const auto progress = assignmentProgress();
    drawerViewXofXLabel->setText(QStringLiteral("%1/%2").arg(progress.completed).arg(progress.readings));
    // The list owns its items and the widgets placed on them, so clearing it disposes of both
    // before new rows are made. Pointers to old rows must not be kept across this call.
    drawerViewReadingsTable->clear();
    for (const auto& reading : assignment_->readings) {
        auto* item = new QListWidgetItem(drawerViewReadingsTable);
        item->setToolTip(reading.desc);
        auto* row = new assignments::ReadingsCellView;
        row->configure(reading.desc, true, reading.completion == 100,
            reading.completion > 99 ? platform::localized(QStringLiteral("Complete"))
                                    : platform::localized(QStringLiteral("In progress")),
            reading.desc, this, reading, appConfig_, false, reading.completion);
        row->setAccessibleName(reading.desc);
        // The list does not take an item's height from the widget placed on it, so the height has
        // to be given here. The width of 0 asks for no room of its own.
        item->setSizeHint(QSize(0, row->minimumHeight()));
        drawerViewReadingsTable->setItemWidget(item, row);
    }
    // Without a selection the button names the first reading. A negative index becomes a huge
    // number in this cast and fails the bounds check, which leaves the text alone.
    const std::size_t shown = std::size_t(selectedReading.value_or(0));
    if (shown < assignment_->readings.size())
        assignmentNavBarShowDrawerButton->setText(assignment_->readings[shown].desc);
    setDrawerCircle(progress.average, progress.average > 99);
    return progress.average;
}

void BookContainerViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    if (!assignment_)
        return;
    // The pointer form of any_cast gives null for another type instead of throwing, so a click
    // with a different context is ignored. The index is looked up from the reading, and one that
    // is no longer in the assignment selects nothing.
    if (const auto* reading = std::any_cast<assignments::AssignmentReadingViewModel>(&context))
        if (const auto index = assignment_->indexOfReading(*reading))
            selectReading(*index);
}

// Switches to one reading. selectedReading has to be set before setPagePopupContentsAndPageRange,
// which reads it to find the range. The index is not checked here: one outside the record's
// readings yields no range, and the assignment is then left with an alert.
void BookContainerViewController::selectReading(int index)
{
    closeAssignmentDrawer();
    selectedReading = index;
    if (assignment_)
        if (auto coordinator = delegate.lock())
            coordinator->applyAssignmentFilter(assignment_, index);
    selectedReadingPageNumber = 0;
    assignmentPageLabels.clear();
    setPagePopupContentsAndPageRange();
    if (assignment_ && index >= 0 && std::size_t(index) < assignment_->readings.size())
        assignmentNavBarShowDrawerButton->setText(assignment_->readings[std::size_t(index)].desc);
}

std::optional<int> BookContainerViewController::nextReadingIndex() const
{
    if (!assignment_)
        return std::nullopt;
    const auto& readings = assignment_->readings;
    const int count = int(readings.size());
    // Looks after the selected reading first. In read-again mode the very next one is taken
    // whatever its completion; otherwise readings at 100 are passed over.
    if (selectedReading) {
        for (int i = *selectedReading + 1; i < count; ++i) {
            if (readAgainMode)
                return i;
            if (readings[std::size_t(i)].completion < 100)
                return i;
        }
    }
    // Then starts again from the front. With completions 100, 40, 100, 20 and index 3 selected,
    // nothing follows, so this loop returns 1. It can also return the selected reading itself
    // while that is below 100.
    for (int i = 0; i < count; ++i)
        if (readings[std::size_t(i)].completion < 100)
            return i;
    return std::nullopt;
}

void BookContainerViewController::goToNextReading()
{
    if (const auto next = nextReadingIndex()) {
        selectReading(*next);
        return;
    }
    // Nothing is left to read, so the circle is drawn full and green at once, without waiting for
    // the model's figures to say so.
    setDrawerCircle(100, true);
    if (bookAndAssignmentDelegate)
        bookAndAssignmentDelegate->showAssignmentFullView();
}

void BookContainerViewController::readingFinished()
{
    // When reading again, these readings were complete before, so as long as another one follows
    // nothing is reported and only the in-progress view is shown.
    if (readAgainMode && nextReadingIndex()) {
        if (bookAndAssignmentDelegate)
            bookAndAssignmentDelegate->showAssignmentInProgressView();
        return;
    }
    if (!assignment_ || !selectedReading || *selectedReading < 0
        || std::size_t(*selectedReading) >= assignment_->readings.size())
        return;
    // The callable may be unset or return no list. Then no progress is reported, but the drawer
    // and the views below are still updated.
    if (auto list = assignmentListViewModel ? assignmentListViewModel() : nullptr) {
        // One subscription per list: finishing several readings against the same list must not add
        // a handler each time, or one failure would be shown several times. A different list
        // replaces the old subscription.
        if (progressFailuresList_.lock() != list) {
            // A report the service refused is named on the page; the reading
            // stays unfinished and is reported again at its end.
            progressFailuresBag_ = rx::DisposeBag();
            progressFailuresList_ = list;
            const QPointer<BookContainerViewController> self(this);
            list->_progressFailures.asObservable()
                .subscribe([self](const QString& text) {
                    if (!self)
                        return;
                    self->showToast(text);
                    self->updateAssignmentDrawer();
                })
                .disposed(progressFailuresBag_);
        }
        list->setReadingProgress(assignment_, *selectedReading, 100);
    }
    updateAssignmentDrawer();
    // The service answers later: the finished reading counts as complete
    // already, so finishing the last one shows the completed view.
    std::int32_t sum = 0;
    // With readings at 100, 30 and 60 and the third just finished, the sum is 100 + 30 + 100 = 230
    // and the average 76, so the in-progress view is shown.
    for (std::size_t i = 0; i < assignment_->readings.size(); ++i)
        sum += i == std::size_t(*selectedReading) ? 100 : assignment_->readings[i].completion;
    // Whole-number division rounds down: 299 over 3 readings gives 99, so with completions up to
    // 100 the completed view needs each reading to count as 100.
    const std::int32_t average = sum / std::int32_t(assignment_->readings.size());
    if (!bookAndAssignmentDelegate)
        return;
    if (average == 0)
        bookAndAssignmentDelegate->showAssignmentFullView();
    else if (average >= 100)
        bookAndAssignmentDelegate->showAssignmentCompletedView();
    else
        bookAndAssignmentDelegate->showAssignmentInProgressView();
}

// Moves the keyboard along with the drawer. While it is open the page view is disabled and the
// buttons and page area refuse focus, so keys go to the list of readings. Closing undoes this and
// puts the focus on the button that opened it.
void BookContainerViewController::toggleAssignmentDrawer()
{
    const bool opening = !drawerOpen_;
    drawerOpen_ = opening;
    assignmentDrawerView->setVisible(opening);
    for (QWidget* control : std::initializer_list<QWidget*> {
             backButton, forwardButton, nextPageButton, previousPageButton, contentsView })
        control->setFocusPolicy(opening ? Qt::NoFocus : Qt::StrongFocus);
    if (bookVC)
        bookVC->viewController()->view()->setEnabled(!opening);
    if (opening)
        drawerViewReadingsTable->setFocus(Qt::OtherFocusReason);
    else
        assignmentNavBarShowDrawerButton->setFocus(Qt::OtherFocusReason);
}

// Checks the flag first, so selectReading can call it with the drawer closed without opening it or
// moving the focus.
void BookContainerViewController::closeAssignmentDrawer()
{
    if (drawerOpen_)
        toggleAssignmentDrawer();
}

// Takes start and end from the assignment record's readings, while the drawer lists the view
// model's. Both lists must therefore be in the same order for one index to mean the same reading.
// No record, an index outside the list or no book gives no range, which the caller treats as an
// invalid assignment.
std::optional<KRBookTextRange> BookContainerViewController::assignmentTextRange(int readingIndex) const
{
    if (!assignment_ || !assignment_->assignmentRecord || readingIndex < 0)
        return std::nullopt;
    const auto& readings = assignment_->assignmentRecord->readings;
    if (std::size_t(readingIndex) >= readings.size())
        return std::nullopt;
    const auto b = book();
    if (!b)
        return std::nullopt;
    const auto& reading = readings[std::size_t(readingIndex)];
    return b->createRange(reading.start, reading.end, reading.rangeKind, reading.exclusive);
}

void BookContainerViewController::setPagePopupContentsAndPageRange()
{
    // All traces of the previous reading are cleared first, so that none remain if one of the
    // early returns below is taken.
    pageRangeApplied = false;
    pageRangeSet = false;
    assignmentPageButton->setText(QString());
    // A new bag also ends a label load still running for the previous reading, whose late answer
    // would otherwise fill the list with the wrong pages.
    assignmentPageLabelsDisposeBag_ = rx::DisposeBag();
    assignmentPageLabels.clear();
    if (!assignment_)
        return;
    const std::size_t titled = std::size_t(selectedReading.value_or(0));
    if (titled < assignment_->readings.size())
        assignmentNavBarShowDrawerButton->setText(assignment_->readings[titled].desc);
    if (!selectedReading)
        return;
    const auto range = assignmentTextRange(*selectedReading);
    if (!range) {
        LOG_DEBUG("Invalid assignment (pageRange):");
        if (assignment_->assignmentRecord && !assignment_->assignmentRecord->readings.empty()) {
            const auto& first = assignment_->assignmentRecord->readings.front();
            static const char* const kinds[] = { "CFI", "PAGELABEL", "PAGEINDEX" };
            LOG_DEBUG("start: {}", first.start.toStdString());
            LOG_DEBUG("end: {}", first.end.toStdString());
            // The check keeps the index within the three names of the table; other kinds are
            // logged as unknown.
            LOG_DEBUG("kind: {}",
                first.rangeKind >= 0 && first.rangeKind <= 2 ? kinds[first.rangeKind] : "unknown default");
            LOG_DEBUG("exclusive: {}", first.exclusive ? "true" : "false");
        }
        leaveAssignmentWithAlert();
        return;
    }
    if (bookVC)
        bookVC->setContentLimit(*range);
    // From here on turnRefused counts blocked turns as the end or start of the reading.
    // pageRangeApplied follows only when a page has finished loading.
    pageRangeSet = true;
    auto b = book();
    if (!b)
        return;
    const QPointer<BookContainerViewController> self(this);
    assignmentPageLabelsDisposeBag_.add(
        b->loadPageLabels({ *range })
            .subscribe(
                [self](const std::optional<KRPageLabelCollection>& labels) {
                    // Without a collection the page list stays empty, and showAssignmentPagePopup
                    // then opens nothing.
                    if (!self || !labels)
                        return;
                    self->assignmentPageLabels = pageLabelItems(*labels);
                    LOG_DEBUG("loadPageLabels count: {}", self->assignmentPageLabels.size());
                    // The jump is put off to the next turn of the main loop, so it is not made
                    // from inside the load's own callback. The container is checked again, as it
                    // may be gone by then.
                    platform::mainAsync([self] {
                        if (self)
                            self->goToSelectedAssignmentPage();
                    });
                },
                [](const rx::Error&) {}));
}

// The title is blank while the list is empty or the selected index lies past its end, so no label
// of another reading is left standing.
void BookContainerViewController::updateAssignmentPageButtonTitle()
{
    assignmentPageButton->setText(QString());
    selectedReadingPageNumber = std::max(selectedReadingPageNumber, 0);
    if (std::size_t(selectedReadingPageNumber) < assignmentPageLabels.size()) {
        const auto& item = assignmentPageLabels[std::size_t(selectedReadingPageNumber)];
        assignmentPageButton->setText(item.collection.getPageLabel(item.token));
    }
}

void BookContainerViewController::goToSelectedAssignmentPage()
{
    updateAssignmentPageButtonTitle();
    // The first entry, index 0, causes no jump; only a later entry that is really in the list
    // does. The button's title has been brought up to date in either case.
    if (assignmentPageLabels.empty() || selectedReadingPageNumber <= 0
        || std::size_t(selectedReadingPageNumber) >= assignmentPageLabels.size() || !bookVC)
        return;
    const auto& item = assignmentPageLabels[std::size_t(selectedReadingPageNumber)];
    if (const auto location = item.collection.getBookLocation(item.token))
        bookVC->navigate(*location);
}

void BookContainerViewController::showAssignmentPagePopup()
{
    if (assignmentPageSelectPopup_)
        assignmentPageSelectPopup_->close();
    if (assignmentPageLabels.empty())
        return;
    // The menu controller is made once and reused; setup gives it the current labels and selection
    // each time the popup is opened.
    if (!popupMenuVC_) {
        popupMenuVC_ = new popups::PopupMenuViewController(this);
        popupMenuVC_->appConfig = appConfig_.get();
    }
    // The labels keep the order of assignmentPageLabels, so selectedReadingPageNumber marks the
    // right row.
    QStringList labels;
    for (const auto& item : assignmentPageLabels)
        labels << item.collection.getPageLabel(item.token);
    // The menu reports the choice through GoToPageProtocol. It gets a weak reference, since the
    // container that receives the call is also the menu's parent.
    popupMenuVC_->setup(labels, selectedReadingPageNumber, toolkit::WeakRef<popups::GoToPageProtocol>(this));
    popups::PopupsOptions options;
    options.sourceView = assignmentPageButton.data();
    options.preferredEdge = platform::RectEdge::MaxY;
    assignmentPageSelectPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, popupMenuVC_,
        platform::localized(QStringLiteral("Go to Page...")), options);
    assignmentPageSelectPopup_->show();
}

} // namespace reader
