/*
 * Builds the content of a book tab: a strip of tab buttons made from the brand's list, and a
 * splitter with a side pane and the reader. Taps leave through one relay that is handed to the
 * reader view model; the answer comes back on the model's status stream, which recolours the
 * buttons and collapses the pane when a panel closes. An open status sets no width: that takes a
 * call to setPanelWidth, and the panel's view comes in through showSidePanel. The model has to be
 * set before the view loads, because the status is bound in viewDidLoad.
 */
#include "reader/navigation/BookTabContentsViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/core/model/ReaderViewModel.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "shell/fatal/PresentFatalError.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Layer.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace reader {

namespace {

// The 40 wide buttons sit at x = 10, which leaves 10 on both sides of the strip. A step of 55
// leaves 15 between them, so they start at y = 15, 70, 125.
constexpr int buttonBoxWidth = 60;
constexpr int firstButtonY = 15;
constexpr int buttonSpacing = 55;
constexpr int buttonSize = 40;
const QColor paneColor { 0xFF, 0xFF, 0xFF };

// The match is exact. An unknown name gives none, and buildTabButtons still makes an enabled
// button for it, whose tap sends none.
SplitViewControllerMasterVCType panelTypeForButton(const QString& name)
{
    using T = SplitViewControllerMasterVCType;
    if (name == QLatin1String("search"))
        return T::search;
    if (name == QLatin1String("contents"))
        return T::toc;
    if (name == QLatin1String("flashcards"))
        return T::flashcards;
    if (name == QLatin1String("notebook"))
        return T::notebook;
    if (name == QLatin1String("bookmarks"))
        return T::bookmarks;
    if (name == QLatin1String("figures"))
        return T::figures;
    return T::none;
}

} // namespace

// ---- the split view -----------------------------------------------------------

MySplitView::MySplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("splitView"));
    setChildrenCollapsible(false);
    setHandleWidth(1);
}

void MySplitView::setDividerHidden(bool hidden)
{
    // The flag is stored even before both panes are in, because constrainDividerPosition reads it.
    // Handle 1 lies between the two panes and needs both.
    dividerHidden_ = hidden;
    if (count() < 2)
        return;
    handle(1)->setVisible(!hidden);
    // The panes' minimum widths keep a shown divider inside its limits.
    widget(0)->setMinimumWidth(hidden ? 0 : minimumPaneWidth);
    widget(1)->setMinimumWidth(hidden ? 0 : minimumPaneWidth);
}

// In a width of 1000 a shown divider is kept between 200 and 800. In a width of 300 the upper
// limit would be 100, so max lifts it to 200 and the answer is 200 for every proposal; std::clamp
// needs bounds in order.
int MySplitView::constrainDividerPosition(int proposed) const
{
    if (dividerHidden_)
        return std::clamp(proposed, 0, width());
    const int high = std::max(minimumPaneWidth, width() - minimumPaneWidth);
    return std::clamp(proposed, minimumPaneWidth, high);
}

void MySplitView::resizeEvent(QResizeEvent* event)
{
    // The side pane keeps its width and the reader takes the change: the
    // reader pane alone stretches.
    QSplitter::resizeEvent(event);
}

// ---- the container --------------------------------------------------------------

BookTabContentsViewController::BookTabContentsViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookTabContentsViewController"));
}

BookTabContentsViewController::~BookTabContentsViewController()
{
    // The side panel's view stays with its coordinator.
    clearPanel();
}

void BookTabContentsViewController::loadView()
{
    auto* root = new toolkit::ColorView();
    root->setObjectName(QStringLiteral("theView"));
    root->setBackgroundColor(unselectedButtonColorValue);
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buttonGroup_ = new toolkit::ColorView(root);
    buttonGroup_->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup_->setBackgroundColor(unselectedButtonColorValue);
    buttonGroup_->setFixedWidth(buttonBoxWidth);
    buttonGroup_->setAutoFillBackground(true);
    QPalette boxPalette = buttonGroup_->palette();
    boxPalette.setColor(QPalette::Window, unselectedButtonColorValue);
    buttonGroup_->setPalette(boxPalette);
    layout->addWidget(buttonGroup_);

    splitView_ = new MySplitView(root);
    panelSide_ = new toolkit::ColorView(splitView_);
    panelSide_->setObjectName(QStringLiteral("panelSide"));
    readerSide_ = new toolkit::ColorView(splitView_);
    readerSide_->setObjectName(QStringLiteral("readerSide"));
    for (QWidget* pane : { panelSide_.data(), readerSide_.data() }) {
        static_cast<toolkit::ColorView*>(pane)->setBackgroundColorRole(toolkit::ColorRole::Ground, paneColor);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->setSpacing(0);
    }
    panelTheme_ = new toolkit::ThemeScope(panelSide_);
    // The order fixes the indexes: 0 is the side pane, 1 the reader. Stretch factors, minimum
    // widths and setSizes count on it.
    splitView_->addWidget(panelSide_);
    splitView_->addWidget(readerSide_);
    splitView_->setStretchFactor(0, 0);
    splitView_->setStretchFactor(1, 1);
    layout->addWidget(splitView_, 1);
    setView(root);
    setContentMode(contentMode_);
}

void BookTabContentsViewController::setContentMode(int mode)
{
    // The mode is kept when there is no theme scope yet; loadView applies it once the scope is
    // made.
    contentMode_ = mode;
    if (panelTheme_)
        panelTheme_->setTheme(toolkit::themeForReadingMode(mode));
}

void BookTabContentsViewController::viewDidLoad()
{
    isRTL = splitView_->layoutDirection() == Qt::RightToLeft;
    setPanelWidth(0);
    platform::Accessibility::setLabel(buttonGroup_, platform::localized(QStringLiteral("Book Reader Tools")));
    bindViewModel();
}

void BookTabContentsViewController::configure(std::shared_ptr<shell::AppConfiguration> configuration)
{
    appConfig = std::move(configuration);
    if (!appConfig)
        shell::presentFatalError(platform::localized(QStringLiteral("Fatal Error")),
            platform::localized(QStringLiteral("Can't create views")));
    selectedButtonColor = appConfig->themeColorB(6);
    buildTabButtons(false);
}

void BookTabContentsViewController::bindViewModel()
{
    // A fresh bag ends the former subscription, so binding again does not deliver each status
    // twice.
    disposeBag_ = rx::DisposeBag();
    if (auto model = readerViewModel.lock()) {
        QPointer<BookTabContentsViewController> weak(this);
        disposeBag_.add(
            model->_splitVCStatus.asObservable().subscribe([weak](const SplitViewControllerStatus& status) {
                if (weak)
                    weak->updateTabButtons(status);
            }));
    }
    resetTabButtons();
}

QString BookTabContentsViewController::buttonTitle(const ButtonWithVCType& entry)
{
    return entry.button ? entry.button->property("tabTitle").toString() : QString();
}

// With the title Notebook, a selected tab says Close Notebook Panel and an unselected one Open
// Notebook Panel. This replaces the label and tool tip makeTabButton gave.
void BookTabContentsViewController::setButtonLook(const ButtonWithVCType& entry, bool selected)
{
    if (!entry.button)
        return;
    const QColor color = selected ? selectedButtonColor : unselectedButtonColor;
    entry.button->setBackgroundColor(color);
    if (auto* layer = entry.button->layer())
        layer->setBackgroundColor(color);
    const QString text = platform::localizedFormat(
        selected ? QStringLiteral("Close %@ Panel") : QStringLiteral("Open %@ Panel"), buttonTitle(entry));
    platform::Accessibility::setLabel(entry.button, text);
    entry.button->setToolTip(text);
    entry.button->update();
}

void BookTabContentsViewController::resetTabButtons()
{
    for (const auto& entry : buttons_)
        setButtonLook(entry, false);
}

// Two buttons of one type, such as two unknown names that both map to none, give null rather than
// the last one found.
toolkit::BasicButton* BookTabContentsViewController::buttonFor(SplitViewControllerMasterVCType type) const
{
    toolkit::BasicButton* found = nullptr;
    int count = 0;
    for (const auto& entry : buttons_) {
        if (entry.vctype == type) {
            found = entry.button;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

bool BookTabContentsViewController::focusTabButton(SplitViewControllerMasterVCType type)
{
    auto* button = buttonFor(type);
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->setFocus(Qt::TabFocusReason);
    return true;
}

void BookTabContentsViewController::updateTabButtons(const SplitViewControllerStatus& status)
{
    const auto type = status.masterVCType;
    if (!status.isOpen()) {
        // The width has to be saved before setPanelWidth(0) hides the pane. A pane closed at 420
        // stores 420; a second closed status finds it hidden, reads 0 and leaves the 420.
        if (const double shown = panelSide_ && !panelSide_->isHidden() ? panelSide_->width() : 0; shown > 0)
            lastVisibleSize = shown;
        setPanelWidth(0);
        // A closed status with none resets all the buttons; one that names a type resets that
        // button alone.
        if (type == SplitViewControllerMasterVCType::none) {
            resetTabButtons();
            return;
        }
        if (auto* button = buttonFor(type))
            setButtonLook({ button, type }, false);
        return;
    }
    // When an open status follows another open one, the former tab would stay marked without this
    // reset.
    resetTabButtons();
    if (auto* button = buttonFor(type))
        setButtonLook({ button, type }, true);
}

// The width is cut to a whole number, so anything below 1 collapses the pane. For 336 in a
// splitter of 1000 with a handle of 1, the side gets 336 and the reader 663.
void BookTabContentsViewController::setPanelWidth(double width)
{
    view();
    const int w = std::max(0, int(width));
    if (w == 0) {
        splitView_->setDividerHidden(true);
        panelSide_->hide();
        return;
    }
    panelSide_->show();
    // Comes before the position is worked out: for a hidden divider constrainDividerPosition
    // allows anything from 0 to the full width.
    splitView_->setDividerHidden(false);
    const int total = splitView_->width();
    const int handle = splitView_->handleWidth();
    // Before the first layout the total may be 0. Constraining against that would turn every width
    // into 200, so the asked width is passed on.
    const int side = total > 0 ? splitView_->constrainDividerPosition(w) : w;
    splitView_->setSizes({ side, std::max(0, total - handle - side) });
}

double BookTabContentsViewController::panelWidth() const
{
    if (panelSide_ && !panelSide_->isHidden() && panelSide_->width() > 0)
        return panelSide_->width();
    return lastVisibleSize;
}

toolkit::BasicButton* BookTabContentsViewController::makeTabButton(const shell::BrandedButton& branded, int y)
{
    auto* button = new toolkit::BasicButton(buttonGroup_);
    button->setObjectName(QStringLiteral("tab_") + branded.name);
    button->setGeometry(10, y, buttonSize, buttonSize);
    const QString title = platform::localized(branded.title);
    button->setProperty("tabTitle", title);
    if (platform::AssetCatalog::hasImage(branded.icon)) {
        const QImage image
            = toolkit::tintedImage(platform::AssetCatalog::image(branded.icon), enabledIconColor);
        button->setImage(image);
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(QSize(24, 24));
        button->setProperty("imageDescription", platform::localized(branded.label));
    } else {
        button->setText(title);
    }
    button->setToolTip(platform::localized(branded.hint));
    button->setBordered(false);
    button->setWantsLayer(true);
    if (auto* layer = button->layer())
        layer->setCornerRadius(4);
    platform::Accessibility::setLabel(button,
        platform::localizedFormat(QStringLiteral("Open %@ Panel"), platform::localized(branded.hint)));
    // A child added to a parent that is already on screen stays hidden until shown, which matters
    // when the tabs are rebuilt.
    button->show();
    return button;
}

void BookTabContentsViewController::buildTabButtons(bool hideContents)
{
    view();
    // The focus stays on the tab it was on when that tab is rebuilt.
    std::optional<SplitViewControllerMasterVCType> focused;
    for (auto& entry : buttons_)
        if (entry.button && entry.button->hasFocus())
            focused = entry.vctype;
    for (auto& entry : buttons_)
        delete entry.button.data();
    buttons_.clear();
    if (!appConfig)
        return;
    hideContents_ = hideContents;
    const bool sideLoaded = book && book->isSideLoaded();
    const bool hasFigures = book && book->hasFigures();
    // waitingForIndex_ stays set, so further rebuilds start no second wait. If loading fails, the
    // figures tab stays disabled.
    if (book && !hasFigures && !waitingForIndex_) {
        // Until the book's index is built it tells of no figures: the tabs
        // are built again once it is in, when it holds some.
        waitingForIndex_ = true;
        QPointer<BookTabContentsViewController> weak(this);
        indexWait_.add(book->loadTableOfContents().subscribe(
            [weak](const KRTableOfContentsCollection&) {
                // Uses hideContents_ as it is by then, so a contents tab hidden during the wait
                // stays hidden.
                if (weak && weak->book && weak->book->hasFigures())
                    weak->buildTabButtons(weak->hideContents_);
            },
            [](const rx::Error&) {}));
    }
    int y = firstButtonY;
    for (const auto& branded : appConfig->readerLeftTabBarButtons) {
        if (!branded.enabled || (hideContents && branded.name == QLatin1String("contents")))
            continue;
        auto* button = makeTabButton(branded, y);
        y += buttonSpacing;
        const auto type = panelTypeForButton(branded.name);
        bool disabled = false;
        using T = SplitViewControllerMasterVCType;
        // Side-loaded books lose flashcards, notebook and bookmarks. Flashcards also have to be
        // enabled in the configuration, and figures need a book that has some, so without a book
        // that tab is disabled. Other types stay enabled.
        switch (type) {
        case T::flashcards:
            disabled = !appConfig->flashcardsEnabled() || sideLoaded;
            break;
        case T::notebook:
        case T::bookmarks:
            disabled = sideLoaded;
            break;
        case T::figures:
            disabled = !hasFigures;
            break;
        default:
            break;
        }
        if (disabled) {
            button->setEnabled(false);
            QImage image;
            if (platform::AssetCatalog::hasImage(branded.icon))
                image = toolkit::tintedImage(platform::AssetCatalog::image(branded.icon), disabledIconColor);
            button->setImage(image);
            button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        }
        buttons_.push_back({ button, type });
        auto taps = taps_;
        QObject::connect(button, &QAbstractButton::clicked, button, [taps, type] { taps.accept(type); });
    }
    // The tap stream is handed over here and nowhere else, so a model set after a build gets no
    // taps until the next one.
    if (auto model = readerViewModel.lock())
        model->bindTabSelection(taps_.asObservable());
    resetTabButtons();
    // The tab that had the focus may be left out or disabled now; the first tab is then asked to
    // take it.
    if (focused && !focusTabButton(*focused) && !buttons_.empty() && buttons_.front().button)
        buttons_.front().button->setFocus(Qt::TabFocusReason);
}

void BookTabContentsViewController::embedPanel(platform::ViewController* controller)
{
    if (!controller)
        return;
    view();
    if (!childControllers().contains(controller))
        addChild(controller);
    readerSide_->layout()->addWidget(controller->view());
}

void BookTabContentsViewController::showSidePanel(platform::ViewController* controller)
{
    view();
    // The parent is checked as well, because the view may have left the pane while the controller
    // stayed the same.
    if (controller == sidePanel_ && controller && controller->view()->parentWidget() == panelSide_)
        return;
    // Has to come before the assignment, since clearPanel sets sidePanel_ to null.
    clearPanel();
    sidePanel_ = controller;
    if (!controller)
        return;
    QWidget* panelView = controller->view();
    panelSide_->layout()->addWidget(panelView);
    // Tab reaches the panel between the panel buttons and the page, not
    // after the window's other views.
    toolkit::placeInKeyViewLoop(panelView, buttonGroup_);
    // clearPanel hides a view it takes out, and such a view stays hidden until it is shown again.
    panelView->show();
}

// Takes out every direct child widget, not just the view of sidePanel_. findChildren returns a
// list of its own, so changing parents in the loop does not disturb it.
void BookTabContentsViewController::clearPanel()
{
    if (!panelSide_)
        return;
    // The panels belong to their coordinators: their views leave the pane
    // but are not deleted.
    const auto children = panelSide_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        panelSide_->layout()->removeWidget(child);
        child->hide();
        child->setParent(nullptr);
    }
    sidePanel_ = nullptr;
}

void BookTabContentsViewController::reopenLastPanel()
{
    if (lastOpened == SplitViewControllerMasterVCType::none)
        return;
    // Cleared before the status goes out: opening a panel can cause another layout, which calls
    // this again and must find none. If the model is gone, the remembered panel is dropped too.
    const auto panel = std::exchange(lastOpened, SplitViewControllerMasterVCType::none);
    if (auto model = readerViewModel.lock()) {
        QPointer<BookTabContentsViewController> self(this);
        reopening_ = true;
        model->_splitVCStatus.accept(SplitViewControllerStatus::open(panel));
        // An observer may destroy the container during the delivery, so the flag is touched only
        // if it still exists.
        if (self)
            reopening_ = false;
    }
}

} // namespace reader
