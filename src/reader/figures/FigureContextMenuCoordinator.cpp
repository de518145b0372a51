/*
 * Runs the popup menu of a figure: a first page with "View image" and, where offered, "Add to
 * Flashcard", and a second page that lists the decks. make() builds the first page and its panel
 * once; show() puts that panel in a new popup window beside the figure, and showDeckChooser() and
 * goBack() move between the pages and resize the window. A choice closes the menu and then calls
 * the reader delegate. However the menu ends, the current location must be released and the panel
 * taken out of its window, which popupWillClose() does in the normal case.
 */
#include "reader/figures/FigureContextMenuCoordinator.h"

#include "platform/Geometry.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QStyle>

#include <algorithm>
#include <cmath>

namespace figures {

namespace {

// Without a configuration the fixed colour stands in, so the menu can be built with a null one;
// accent() works the same way.
QColor highlight(const std::shared_ptr<shell::AppConfiguration>& config)
{
    return config ? config->themeColorA(1) : hex("#EAF7FC");
}

QColor accent(const std::shared_ptr<shell::AppConfiguration>& config)
{
    return config ? config->themeColorA(6) : hex("#007fad");
}

// The menu's texts at their sizes in points, as the other menus give them.
QFont menuFont(double size, bool bold = false)
{
    return toolkit::systemFont(
        size, bold ? toolkit::SystemFontWeight::Bold : toolkit::SystemFontWeight::Regular);
}

// A row's title in the text colour of the reading mode (#1C1C1C by day).
void themeRowTitle(popups::SingleButtonViewController* row)
{
    toolkit::applyForeground(row->theButton(), std::nullopt, toolkit::ColorRole::Text,
        { QPalette::ButtonText, QPalette::WindowText });
}

} // namespace

FigureContextMenuCoordinator::FigureContextMenuCoordinator(std::shared_ptr<shell::AppConfiguration> appConfig,
    std::weak_ptr<FiguresReaderDelegate> delegate, bool isSideloaded)
    : delegate_(std::move(delegate))
    , appConfig_(std::move(appConfig))
    , isSideloaded_(isSideloaded)
{
}

// Menus have to be made here: the constructor only stores its arguments, and a coordinator without
// this step has no panel for show() to use.
std::shared_ptr<FigureContextMenuCoordinator> FigureContextMenuCoordinator::make(
    std::shared_ptr<shell::AppConfiguration> appConfig, std::weak_ptr<FiguresReaderDelegate> delegate,
    bool isSideloaded)
{
    // The shared pointer must exist before buildTopMenu() runs, because the row handlers take
    // weak_from_this(), which is empty during construction.
    auto menu = std::make_shared<FigureContextMenuCoordinator>(
        std::move(appConfig), std::move(delegate), isSideloaded);
    // buildTopMenu() puts its rows into topPanel_ and creates panelViewController_, so the first
    // has to be made before it and the second can get its root page only after it.
    menu->topPanel_ = new popups::RoundWrapperViewController;
    menu->topPanel_->view();
    menu->buildTopMenu();
    menu->panelViewController_->setRootViewController(menu->topPanel_);
    return menu;
}

FigureContextMenuCoordinator::~FigureContextMenuCoordinator()
{
    if (currentPopup_) {
        // Cleared before closing so that popupWillClose() is not called on an object being
        // destroyed; the location is released by hand below.
        currentPopup_->willCloseDelegate.reset();
        currentPopup_->close();
    }
    currentPopup_.reset();
    if (currentLoc_)
        currentLoc_->release();
    // Deleting a null pointer does nothing, so a menu whose deck page was never opened needs no
    // check.
    delete panelPaneViewController_.data();
    delete panelViewController_.data();
}

bool FigureContextMenuCoordinator::flashcardsOffered() const
{
    // A missing configuration counts as flashcards being off, and a sideloaded book does not get
    // the row even when they are on.
    return appConfig_ && appConfig_->flashcardsEnabled() && !isSideloaded_;
}

void FigureContextMenuCoordinator::buildTopMenu()
{
    // Called once, from make(). Whether the flashcard row exists is settled here for the life of
    // the menu, and a later change of the configuration does not add or remove it.
    noScrollStackViewController_ = new popups::NoScrollStackViewController;
    noScrollStackViewController_->view();
    noScrollStackViewController_->stackView()->setContentsMargins(0, 10, 0, 10);
    // The handlers hold the coordinator weakly: it keeps the rows, and a shared pointer inside
    // them would keep it alive in a circle.
    const std::weak_ptr<FigureContextMenuCoordinator> weak = weak_from_this();
    viewImageRow_ = new popups::SingleButtonViewController;
    viewImageRow_->view();
    viewImageRow_->setup(
        loc("View image"), hex("#1C1C1C"), highlight(appConfig_), menuFont(16), toolkit::Context(), 16, false,
        QSizeF(161, 30),
        [weak](const toolkit::Context&) {
            // The locked pointer keeps the coordinator alive to the end of the handler, even if
            // closing the menu drops its last other owner.
            auto self = weak.lock();
            if (!self)
                return;
            self->close();
            if (auto reader = self->delegate_.lock())
                reader->showPendingImage();
        },
        nullptr);
    themeRowTitle(viewImageRow_);
    noScrollStackViewController_->addItem(viewImageRow_);
    if (flashcardsOffered()) {
        addToFlashcardRow_ = new popups::OneButtonViewController;
        addToFlashcardRow_->view();
        toolkit::AttributedString text { loc("Add to Flashcard"), {} };
        text.attributes.font = menuFont(16);
        text.attributes.foregroundRole = toolkit::ColorRole::Text;
        const QImage chevron = platform::AssetCatalog::image(QStringLiteral("chevron_right_small"));
        addToFlashcardRow_->setup(
            std::nullopt, std::nullopt, std::nullopt, text, loc("Add to Flashcard"),
            toolkit::tintedImage(chevron, accent(appConfig_)), loc("Add to Flashcard"), highlight(appConfig_),
            popups::OneButtonRowType::menuItem,
            [weak] {
                if (auto self = weak.lock())
                    self->showDeckChooser();
            },
            nullptr, toolkit::Context());
        // The row's text shows whole beside its chevron, never cut to "Add to Flashc…".
        const QPointer<toolkit::BasicButton> trailing = addToFlashcardRow_->trailingButton();
        // The handler keeps the untinted chevron and tints that each time, so one reading mode's
        // colour is not laid over another's.
        if (trailing)
            toolkit::onThemeColor(
                trailing, toolkit::ColorRole::Link, accent(appConfig_),
                [trailing, chevron](const QColor& tint) {
                    if (trailing)
                        trailing->setImage(toolkit::tintedImage(chevron, tint));
                },
                QStringLiteral("chevronTint"));
        QLabel* label = addToFlashcardRow_->mainTextField();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(loc("Add to Flashcard")) + 2);
        noScrollStackViewController_->addItem(addToFlashcardRow_);
    }
    noScrollStackViewController_->fitHeightToItems();
    // The height follows the same test that added the row. show() uses it for the opening size and
    // position, and goBack() to shrink the window again.
    topHeight_ = flashcardsOffered() ? topMenuHeight : topMenuHeightNoFlashcards;
    topPanel_->setContent(noScrollStackViewController_, menuWidth, topHeight_);
    panelViewController_ = new popups::PopupPanelViewController;
    panelViewController_->view();
    // Only a starting size; show() sets the first page's height before the window opens.
    panelViewController_->setContentSize(menuWidth, haveDecksHeight + headerHeight);
    // The menu window is see-through around its pages; painted here, no part
    // of it is left to the window system (black without a compositor).
    QWidget* panel = panelViewController_->view();
    panel->setAttribute(Qt::WA_TranslucentBackground, false);
    panel->setAttribute(Qt::WA_NoSystemBackground, false);
    toolkit::setWindowGround(panel, toolkit::ColorRole::Ground, hex("#FFFFFF"));
    panel->setAutoFillBackground(true);
}

void FigureContextMenuCoordinator::fitPanel(int contentHeight)
{
    // The panel is sized even when no popup exists; the window follows only if there is one.
    panelViewController_->setContentSize(menuWidth, contentHeight);
    QWidget* window = currentPopup_ ? currentPopup_->window() : nullptr;
    if (!window)
        return;
    const QSize size = panelViewController_->view()->size();
    // Equal limits fix the window at the page's size. They are set before resize(), which Qt holds
    // within the limits, so those of the previous page would otherwise stop the change.
    window->setMinimumSize(size);
    window->setMaximumSize(size);
    window->resize(size);
}

void FigureContextMenuCoordinator::show(const std::shared_ptr<KRPopupMenuLocation>& location,
    std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> decks, const QWidget* themePlace)
{
    // Showing the menu again for the same location must not release it, since it is about to be
    // used.
    if (currentLoc_ && currentLoc_ != location)
        currentLoc_->release();
    currentLoc_ = location;
    decks_ = std::move(decks);
    // Pops without animation until nothing is left to pop, so a menu closed on the deck page opens
    // on its first page again.
    while (panelViewController_->popViewController(false)) { }
    // The window opens at the first page's size; the deck page grows it.
    panelViewController_->setContentSize(menuWidth, topHeight_);
    if (currentPopup_) {
        // currentLoc_ is already the new location here. If the old popup still reported its
        // closing, popupWillClose() would release the new one.
        currentPopup_->willCloseDelegate.reset();
        currentPopup_->close();
    }
    // Done by hand because the old popup no longer reports its closing. It must come before the
    // next assignment, which builds the new popup around the panel and then destroys the old one.
    keepPanel();
    currentPopup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::noTitleBar, panelViewController_, loc("Figure menu"));
    currentPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>(
        std::static_pointer_cast<popups::PopupsWillCloseProtocol>(shared_from_this()));
    // Drawn in the reading mode of the book it opens over.
    if (themePlace)
        toolkit::ThemeScope::lend(panelViewController_->view(), themePlace);
    if (location)
        location->setMenuInteractionDelegate(
            std::static_pointer_cast<KRMenuInteractionDelegate>(shared_from_this()));
    platform::Point origin { 0, 0 };
    QWidget* view = location ? location->view() : nullptr;
    const QRect rect = location ? location->rect() : QRect();
    if (view && view->window()) {
        // Right edge one point right of the image's, just below it (y-up).
        const QRect global(view->mapToGlobal(rect.topLeft()), rect.size());
        // Qt counts screen y downwards and the popup's origin counts it upwards, so the rectangle
        // is converted before the sums; minY() is then the image's lower edge.
        const platform::Rect screen = platform::fromQtScreen(QRectF(global));
        // For an image with minX 500, width 300 and minY 400, the menu's right edge lies at 801
        // and its top at 395, whatever its width and height.
        origin = { screen.minX() + screen.width() + 1 - menuWidth, screen.minY() - topHeight_ - 5 };
    } else {
        // With no view in a window there is nothing to map from, so the rectangle's own numbers
        // are used as they are.
        origin = { rect.center().x() * 1.0, rect.bottom() * 1.0 };
    }
    currentPopup_->show(origin);
    viewImageRow_->focusButtonLater();
    // The delayed call holds only a guarded pointer to the row, so it does nothing if the menu has
    // been destroyed within the two seconds.
    const QPointer<popups::SingleButtonViewController> row = viewImageRow_;
    platform::mainAfter(2.0, [row] {
        if (row)
            row->focusButtonLater();
    });
}

// Builds the deck page from the decks given to the latest show(). The pane is made once and kept,
// while the header, the rows and the wrapper are made anew on each visit.
void FigureContextMenuCoordinator::showDeckChooser()
{
    if (!panelPaneViewController_) {
        panelPaneViewController_ = new panels::PanelPaneViewController;
        panelPaneViewController_->view();
    }
    const std::weak_ptr<FigureContextMenuCoordinator> weak = weak_from_this();
    deckHeader_ = new popups::PopupHeaderViewController(panelPaneViewController_);
    deckHeader_->view();
    toolkit::AttributedString title { loc("Add to Flashcard"), {} };
    title.attributes.font = menuFont(16, true);
    title.attributes.alignment = Qt::AlignHCenter;
    toolkit::AttributedString back { loc("Back"), {} };
    back.attributes.foregroundColor = accent(appConfig_);
    deckHeader_->setup(title, loc("Add to Flashcard"), back,
        loc("Back to %@").replace(QStringLiteral("%@"), loc("Figure menu")), accent(appConfig_), [weak] {
            if (auto self = weak.lock())
                self->goBack();
        });
    // "Back" and its chevron in the brand colour by day, in the link colour
    // of the dark ground at night.
    if (const QPointer<toolkit::BasicButton> backButton = deckHeader_->headerLeadingButton())
        toolkit::onThemeColor(
            backButton, toolkit::ColorRole::Link, accent(appConfig_),
            [backButton, back, chevron = platform::AssetCatalog::image(QStringLiteral("chevron_left_small"))](
                const QColor& tint) {
                if (!backButton)
                    return;
                // Starts from a copy of the original title, so only the colour differs between
                // calls.
                toolkit::AttributedString title = back;
                title.attributes.foregroundColor = tint;
                backButton->setAttributedTitle(title);
                backButton->setImage(toolkit::tintedImage(chevron, tint));
            },
            QStringLiteral("backTint"));
    // "Back" takes the room of its chevron and word, not a push button's
    // least width, so that the title beside it shows whole.
    if (toolkit::BasicButton* backButton = deckHeader_->headerLeadingButton()) {
        // Measured after setup() because it reads the button's text and font. With an icon of 12,
        // a word of 30 and a margin of 6 the width is 12 + 4 + 30 + 12 = 58.
        const int margin = backButton->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, backButton);
        backButton->setFixedWidth(backButton->iconSize().width() + 4
            + backButton->fontMetrics().horizontalAdvance(backButton->text()) + 2 * margin);
    }
    // The title lies on the page's ground in either reading mode.
    toolkit::setWindowGround(deckHeader_->headerLabel(), toolkit::ColorRole::Ground, hex("#FFFFFF"));
    deckHeader_->view()->resize(menuWidth, headerHeight);
    panelPaneViewController_->setHeader(deckHeader_);
    panelPaneViewController_->setFooter(nullptr);
    deckRows_.clear();
    // Both starting heights are fixed. A longer list of decks scrolls within its height, while the
    // hint may raise its own: a wrapped height of 61.2 counts as 62 if that exceeds noDecksHeight.
    int contentHeight = decks_.empty() ? noDecksHeight : haveDecksHeight;
    if (!decks_.empty()) {
        auto* list = popups::StackViewController::instantiate(
            loc("Flashcard decks"), loc("Flashcard decks scroll area"));
        for (const auto& deck : decks_) {
            auto* row = new popups::SingleButtonViewController;
            row->view();
            // The row refers to its deck weakly; decks_ keeps the deck alive until the next show()
            // replaces the list, and by then this page has been popped.
            const std::weak_ptr<flashcards::FlashcardDeckViewModel> chosen = deck;
            // Guarded pointers, since the scroll handler is stored with the row and must not reach
            // a list or row already deleted.
            const QPointer<popups::StackViewController> listPointer(list);
            const QPointer<popups::SingleButtonViewController> rowPointer(row);
            row->setup(
                deck->deck.title, hex("#1C1C1C"), highlight(appConfig_), menuFont(16), toolkit::Context(), 16,
                false, QSizeF(menuWidth, deckRowHeight),
                [weak, chosen](const toolkit::Context&) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->close();
                    if (auto reader = self->delegate_.lock())
                        reader->addPendingImageToFlashcards(chosen.lock());
                },
                [listPointer, rowPointer] {
                    if (listPointer && rowPointer)
                        listPointer->scrollToItem(rowPointer);
                });
            themeRowTitle(row);
            list->addItem(row);
            deckRows_.push_back(row);
        }
        panelPaneViewController_->setContent(list);
    } else {
        // With no decks the page is a single clickable hint. Its click also closes the menu, and
        // the null deck tells the reader that none was chosen.
        auto* row = new popups::SingleButtonViewController;
        row->view();
        row->setup(
            loc("Go to your flashcards panel to create a new deck!") + QStringLiteral("\n"), hex("#1C1C1C"),
            highlight(appConfig_), menuFont(14), toolkit::Context(), 16, false,
            QSizeF(menuWidth, addDeckMsgHeight),
            [weak](const toolkit::Context&) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->close();
                if (auto reader = self->delegate_.lock())
                    reader->addPendingImageToFlashcards(nullptr);
            },
            nullptr);
        themeRowTitle(row);
        deckRows_.push_back(row);
        panelPaneViewController_->setContent(row);
        // The hint takes the lines its words wrap to.
        contentHeight = std::max(contentHeight, int(std::ceil(row->theButtonHeightConstraint())));
    }
    panelPaneViewController_->showLoading(false);
    // The pane, its wrapper and the panel must all get the same total: a header of 40 over content
    // of 180 makes each 220 high.
    panelPaneViewController_->view()->setFixedSize(menuWidth, headerHeight + contentHeight);
    auto* wrapper = new popups::RoundWrapperViewController;
    wrapper->view();
    wrapper->setContent(panelPaneViewController_, menuWidth, headerHeight + contentHeight);
    // The window grows before the page is pushed, so the deck page has its full room while it
    // moves in.
    fitPanel(headerHeight + contentHeight);
    panelViewController_->pushViewController(wrapper, true);
    deckHeader_->focusBackButtonLater();
    const QPointer<popups::PopupHeaderViewController> header = deckHeader_;
    platform::mainAfter(2.0, [header] {
        if (header)
            header->focusBackButtonLater();
    });
}

void FigureContextMenuCoordinator::goBack()
{
    // The reverse order of opening: the page is popped first and the window then shrinks to the
    // first page. decks_ is kept, so the deck page can be built again.
    panelViewController_->popViewController(true);
    fitPanel(topHeight_);
    viewImageRow_->focusButtonLater();
    const QPointer<popups::SingleButtonViewController> row = viewImageRow_;
    platform::mainAfter(2.0, [row] {
        if (row)
            row->focusButtonLater();
    });
}

void FigureContextMenuCoordinator::close()
{
    // Only asks the window to close; the release of the location follows in popupWillClose(). The
    // popup object itself stays until the next show() or the destructor, and without one the call
    // does nothing.
    if (currentPopup_)
        currentPopup_->close();
}

void FigureContextMenuCoordinator::keepPanel()
{
    // The menu's pages are made once and shown again at each click on a
    // figure: a window, deleted once closed, must not take them with it.
    if (!panelViewController_)
        return;
    // The controller and its widget have separate parents, so both must be detached.
    panelViewController_->setParent(nullptr);
    // Checked first because view() is the call that loads a view, and there is no use in making
    // one here.
    if (panelViewController_->isViewLoaded()) {
        QWidget* panel = panelViewController_->view();
        // In Qt a widget without a parent is a window of its own, so the panel is hidden before it
        // is detached.
        panel->hide();
        panel->setParent(nullptr);
    }
}

void FigureContextMenuCoordinator::popupWillClose(platform::Window*)
{
    // Has to happen while the window still exists, before its deletion could reach the panel.
    keepPanel();
    if (currentLoc_) {
        currentLoc_->release();
        // Forgetting the location after its release keeps the next show() and the destructor from
        // releasing it a second time.
        currentLoc_.reset();
    }
}

} // namespace figures
