/*
 * Hosts the library's screens in a stack below a tab bar of up to three tabs, with an info panel
 * that slides in over the current screen. setupTabButtons decides from the coordinator which tabs
 * exist, and tab clicks update the look and accessibility texts here before asking the coordinator
 * to show the content. Screens come in through embed or transition, which keep current_ pointing
 * at the one shown. Everything is placed by hand: resize events lead to placeMainView and
 * placePanel, which read mainViewTop_ and panelOffset_. Many methods call view() first because the
 * widgets exist only after loadView.
 */
#include "library/views/LibraryContainerViewController.h"

#include "engine/net/Reachability.h"

#include "library/views/LibraryViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/DragAndDropView.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>

#include <algorithm>

namespace library {

using platform::Accessibility;
using platform::localized;
using toolkit::colorFromHexString;

namespace {

// Colours the tabs and the background until setAppConfig supplies the theme's colours.
const QColor initialTabColor = colorFromHexString(QStringLiteral("#24386e"));

// A tab of the Library tab bar: its layer colour, the selected image
// stretched over it and the centred title.
class LibraryTabButton : public toolkit::BasicButton {
public:
    using BasicButton::BasicButton;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        // The image is painted first so that the title lands on top of it; with a null image, as
        // on an unselected tab, only the layer colour lies behind the title.
        if (!image().isNull())
            painter.drawImage(rect, image());
        painter.setPen(colorFromHexString(QStringLiteral("#FFFFFF")));
        painter.setFont(toolkit::systemFont(16));
        painter.drawText(rect, Qt::AlignCenter, text());
    }
};

// Switches drag and drop on a screen whose root view is a DragAndDropView and leaves other screens
// alone.
void setDisabledDrop(platform::ViewController* screen, bool disabled)
{
    // Asking for view() on a screen not yet loaded could build it as a side effect, so the loaded
    // state is checked first.
    if (!screen || !screen->isViewLoaded())
        return;
    if (auto* drop = qobject_cast<toolkit::DragAndDropView*>(screen->view()))
        drop->setDisabled(disabled);
}

} // namespace

LibraryContainerViewController::LibraryContainerViewController()
    : buttonUnselectedColor(initialTabColor)
    , buttonSelectedColor(colorFromHexString(QStringLiteral("#002244")))
    , selectedButtonImage(toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("bluebar2")),
          colorFromHexString(QStringLiteral("#91A3D4"))))
{
}

void LibraryContainerViewController::loadView()
{
    theView_ = new toolkit::ColorView;
    theView_->setObjectName("libraryContainer");
    tabBox_ = new toolkit::BasicBox(theView_);
    tabBox_->setObjectName("tabContainerBox");
    tab1_ = new LibraryTabButton(tabBox_);
    tab1_->setObjectName("tabButton1");
    tab2_ = new LibraryTabButton(tabBox_);
    tab2_->setObjectName("tabButton2");
    tab3_ = new LibraryTabButton(tabBox_);
    tab3_->setObjectName("tabButton3");
    topBorder_ = new toolkit::ColorView(theView_);
    topBorder_->setObjectName("topBorderView");
    mainView_ = new QWidget(theView_);
    mainView_->setObjectName("mainView");
    stack_ = new QStackedWidget(mainView_);
    // No Qt layout manages these widgets, so the filters on both views are what keeps tabs, stack
    // and panel in step with the window's size.
    theView_->installEventFilter(this);
    mainView_->installEventFilter(this);
    setView(theView_);
}

void LibraryContainerViewController::viewDidLoad()
{
    theView_->setBackgroundColor(initialTabColor);
    theView_->setWantsLayer(true);
    theView_->layer()->setBackgroundColor(initialTabColor);
    Accessibility::setRole(tabBox_, platform::AccessibilityRole::TabGroup);
    tabBox_->setFrameShape(QFrame::NoFrame);
    Accessibility::setLabel(
        tabBox_, platform::localizedFormat(QStringLiteral("Tab bar, %d tabs"), QString::number(1)));
    styleTab(tab1_, localized(QStringLiteral("My Library")));
    styleTab(tab2_, localized(QStringLiteral("Classes")));
    styleTab(tab3_, localized(QStringLiteral("Explore")));
    topBorder_->setBackgroundColor(colorFromHexString(QStringLiteral("#F6F6F6")));
    topBorder_->setWantsLayer(true);
    tab2_->hide();
    tab3_->hide();
    // Only the first tab is left unhidden here, and a top of 0 gives the bar no height until
    // setupTabButtons finds a second tab.
    mainViewTop_ = 0;
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() })
        Accessibility::setRoleDescription(tab, QStringLiteral("tab"));
    bindTabButtons();
    placeMainView();
}

void LibraryContainerViewController::styleTab(toolkit::BasicButton* button, const QString& title)
{
    button->setBackgroundColor(initialTabColor);
    button->setWantsLayer(true);
    button->layer()->setBackgroundColor(initialTabColor);
    button->setUseBasicFocusMe(false);
    button->setCheckable(true);
    setTabTitle(button, title);
}

void LibraryContainerViewController::setTabTitle(toolkit::BasicButton* button, const QString& title)
{
    toolkit::AttributedString attributed { title, {} };
    attributed.attributes.font = toolkit::systemFont(16);
    attributed.attributes.foregroundColor = colorFromHexString(QStringLiteral("#FFFFFF"));
    attributed.attributes.alignment = Qt::AlignCenter;
    button->setAttributedTitle(attributed);
}

void LibraryContainerViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    // Forces the widgets into existence, since theView_ is used directly a few steps below.
    view();
    selectedButtonImage = toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("bluebar2")), appConfig_->themeColorC(4));
    theView_->setBackgroundColor(appConfig_->themeColorC(9));
    theView_->layer()->setBackgroundColor(appConfig_->themeColorC(9));
    buttonUnselectedColor = appConfig_->themeColorC(9);
    buttonSelectedColor = appConfig_->themeColorC(10);
    // The selected tab already carries the old image and colour, so it is repainted here; at the
    // very first call no tab may have been selected yet.
    if (auto* button = qobject_cast<toolkit::BasicButton*>(lastButton_.data())) {
        button->setImage(selectedButtonImage);
        button->layer()->setBackgroundColor(buttonSelectedColor);
    }
}

// Moves the selected look from the tab in lastButton_ to the given one. It shows no content:
// callers ask the coordinator for that separately.
void LibraryContainerViewController::selectTabButton(QPushButton* button)
{
    view();
    if (auto* last = qobject_cast<toolkit::BasicButton*>(lastButton_.data())) {
        last->setImage(QImage());
        last->setChecked(false);
        last->layer()->setBackgroundColor(buttonUnselectedColor);
    }
    auto* tab = qobject_cast<toolkit::BasicButton*>(button);
    if (!tab)
        return;
    tab->setImage(selectedButtonImage);
    // The descriptions say which tab is selected before the state changes,
    // so that a screen reader told of the change reads them new.
    const int number = tab == tab1_ ? 1 : tab == tab2_ ? 2 : tab == tab3_ ? 3 : 0;
    // A button that is none of the three tabs gets number 0 and leaves the descriptions untouched.
    if (number)
        updateTabDescriptions(number);
    tab->setChecked(true);
    tab->layer()->setBackgroundColor(buttonSelectedColor);
    lastButton_ = tab;
}

void LibraryContainerViewController::updateTabAccessibility(int selectedTab)
{
    // Must come before addRotorItems, because it loads the view and addRotorItems uses tabBox_
    // without checking it.
    updateTabDescriptions(selectedTab);
    addRotorItems();
}

void LibraryContainerViewController::updateTabDescriptions(int selectedTab)
{
    view();
    int shown = 0;
    // isHidden reports only an explicit hide, so tabs count as shown even while the window itself
    // is not yet on screen; isVisible would give 0 then.
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() })
        if (!tab->isHidden())
            ++shown;
    Accessibility::setLabel(
        tabBox_, platform::localizedFormat(QStringLiteral("Tab bar, %d tabs"), QString::number(shown)));
    int number = 1;
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() }) {
        // With two tabs shown and the second selected, the first reads "Tab 1 of 2, not selected"
        // and the second "Tab 2 of 2, selected". Shown tabs are numbered without gaps because the
        // third is shown only together with the second.
        const QString format = number == selectedTab ? QStringLiteral("Tab %d of %d, selected")
                                                     : QStringLiteral("Tab %d of %d, not selected");
        Accessibility::setHelp(
            tab, platform::localizedFormat(format, QString::number(number), QString::number(shown)));
        ++number;
    }
}

void LibraryContainerViewController::addRotorItems()
{
    // Nothing is registered without a rotor registrar or while the bar is hidden, as it is when
    // the library has no further tabs.
    if (!rotors || tabBox_->isHidden())
        return;
    rotors.add(tabBox_);
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() })
        if (!tab->isHidden())
            rotors.add(tab);
}

void LibraryContainerViewController::viewWillDisappear()
{
    if (!rotors)
        return;
    // All three tabs are removed, hidden or not, because a tab registered earlier may have been
    // hidden since.
    rotors.remove(tabBox_);
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() })
        rotors.remove(tab);
}

// Rebuilds the bar from what the coordinator offers and then chooses the starting tab. The second
// tab is Classes or Explore depending on what exists; the third is used only when both do.
void LibraryContainerViewController::setupTabButtons(bool libraryIsEmpty)
{
    view();
    selectTabButton(tab1_);
    tab2_->hide();
    tab3_->hide();
    auto coordinator = delegate.lock();
    // A coordinator that is gone counts as offering neither, which leaves no bar at all.
    const bool classes = coordinator && coordinator->hasClasses();
    const bool explore = coordinator && coordinator->hasExplore();
    if (classes && explore) {
        setTabTitle(tab2_, localized(QStringLiteral("Classes")));
        tab2_->show();
        tab3_->show();
    } else if (explore) {
        // With Explore alone, the second tab takes its title, so the shown tabs stay adjacent and
        // selectSecondTab opens the matching page.
        setTabTitle(tab2_, localized(QStringLiteral("Explore")));
        tab2_->show();
    } else if (classes) {
        setTabTitle(tab2_, localized(QStringLiteral("Classes")));
        tab2_->show();
    }
    const bool bar = !tab2_->isHidden() || !tab3_->isHidden();
    mainViewTop_ = bar ? tabBarHeight : 0;
    tab1_->setVisible(bar);
    tabBox_->setVisible(bar);
    placeMainView();
    int selected = 1;
    // A bar implies that classes or explore was true, hence that coordinator is not null, which is
    // why the calls below do not check it.
    if (bar) {
        // Offline the web pages cannot open: the library, empty or not.
        if (!libraryIsEmpty || !Reachability::shared().isReachable()) {
            selectTabButton(tab1_);
            coordinator->showLibraryTab();
        } else if (classes && explore) {
            // An empty library online starts on Explore: the third tab when Classes exists too,
            // otherwise the second tab, which opens whichever page there is.
            selectTabButton(tab3_);
            selected = 3;
            coordinator->showExplore();
        } else {
            selectSecondTab();
            selected = 2;
        }
    }
    updateTabAccessibility(selected);
}

void LibraryContainerViewController::selectSecondTab()
{
    selectTabButton(tab2_);
    updateTabAccessibility(2);
    auto coordinator = delegate.lock();
    if (!coordinator)
        return;
    // Classes is asked for first, in line with the titles set in setupTabButtons: the second tab
    // means Explore only when there are no classes.
    if (coordinator->hasClasses())
        coordinator->showClasses();
    else if (coordinator->hasExplore())
        coordinator->showExplore();
}

void LibraryContainerViewController::bindTabButtons()
{
    const QPointer<LibraryContainerViewController> self(this);
    connect(tab1_, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        self->selectTabButton(self->tab1_);
        self->updateTabAccessibility(1);
        if (auto coordinator = self->delegate.lock())
            coordinator->showLibraryTab();
    });
    // Returns true when the coordinator reports being offline, after putting the first tab and the
    // library back; the caller must then stop. It dereferences self unchecked, so callers test
    // self beforehand.
    auto offline = [self](toolkit::BasicButton* button) {
        auto coordinator = self->delegate.lock();
        if (!coordinator || !coordinator->notifyIfOffline(button->text()))
            return false;
        self->selectTabButton(self->tab1_);
        self->updateTabAccessibility(1);
        coordinator->showLibraryTab();
        return true;
    };
    connect(tab2_, &QPushButton::clicked, this, [self, offline] {
        if (!self)
            return;
        if (self->delegate.lock() && offline(self->tab2_))
            return;
        self->selectSecondTab();
    });
    connect(tab3_, &QPushButton::clicked, this, [self, offline] {
        if (!self)
            return;
        if (self->delegate.lock() && offline(self->tab3_))
            return;
        self->selectTabButton(self->tab3_);
        self->updateTabAccessibility(3);
        if (auto coordinator = self->delegate.lock(); coordinator && coordinator->hasExplore())
            coordinator->showExplore();
    });
    // Clicks select at once; the tab's checked look is the container's.
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() })
        connect(tab, &QPushButton::toggled, this, [self, tab](bool) {
            if (self)
                tab->setChecked(self->lastButton_ == tab);
        });
}

// Lays out bar, tabs, border, main view and stack from the current size and mainViewTop_. Run it
// after changing which tabs are shown or the bar's height.
void LibraryContainerViewController::placeMainView()
{
    if (!theView_)
        return;
    const int width = theView_->width();
    const int height = theView_->height();
    tabBox_->setGeometry(0, 0, width, mainViewTop_);
    int x = 0;
    const int tabWidth = 160;
    for (auto* tab : { tab1_.data(), tab2_.data(), tab3_.data() }) {
        if (tab->isHidden())
            continue;
        // Hidden tabs take no space: three shown tabs start at x = 0, 160 and 320.
        tab->setGeometry(x, 0, tabWidth, mainViewTop_);
        x += tabWidth;
    }
    topBorder_->setGeometry(0, mainViewTop_, width, 1);
    // The height is held at 0 or more for a window shorter than the bar.
    mainView_->setGeometry(0, mainViewTop_, width, std::max(0, height - mainViewTop_));
    stack_->setGeometry(QRect(QPoint(0, 0), mainView_->size()));
    placePanel(panelOffset_);
}

bool LibraryContainerViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The outer view's resize redoes the whole layout, while the main view's own resize only
    // refits the stack. Both move the panel, whose place depends on the main view's size.
    if (event->type() == QEvent::Resize && (watched == theView_ || watched == mainView_)) {
        if (watched == theView_)
            placeMainView();
        else
            stack_->setGeometry(QRect(QPoint(0, 0), mainView_->size()));
        placePanel(panelOffset_);
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Makes the child the current page. Embedding a child already present adds it neither to the
// controllers nor to the stack again, and only brings it to the front.
void LibraryContainerViewController::embed(platform::ViewController* child)
{
    view();
    if (!child)
        return;
    if (!childControllers().contains(child))
        addChild(child);
    QWidget* screen = child->view();
    screen->setMinimumSize(100, 100);
    if (stack_->indexOf(screen) < 0)
        stack_->addWidget(screen);
    stack_->setCurrentWidget(screen);
    current_ = child;
}

void LibraryContainerViewController::transition(platform::ViewController* to)
{
    view();
    if (!to)
        return;
    // Read before embed, which overwrites current_.
    platform::ViewController* old = current_;
    embed(to);
    if (old && old != to) {
        old->removeFromParent();
        // QStackedWidget::removeWidget neither deletes the page nor clears its parent, so the view
        // is detached and hidden separately. The new page is already current by then, so the stack
        // does not pass through an empty state.
        stack_->removeWidget(old->view());
        old->view()->setParent(nullptr);
        old->view()->hide();
    }
    if (qobject_cast<LibraryViewController*>(to)) {
        selectTabButton(tab1_);
        updateTabAccessibility(1);
    }
}

void LibraryContainerViewController::placePanel(double offset)
{
    // A panel that is not visible is skipped, so showInfoPanel has to call show() before placing
    // it.
    if (!panelView_ || !mainView_ || !panelView_->isVisible())
        return;
    // A panel whose view covers the library (its outside area closes it)
    // spans the whole width; others stand at the right.
    if (panelView_->property("coversContainer").toBool()) {
        panelView_->setGeometry(static_cast<int>(offset), 0, mainView_->width(), mainView_->height());
        return;
    }
    // In a main view narrower than infoPanelWidth the panel shrinks to fit. At offset 0 its right
    // edge meets the main view's right edge, and a positive offset pushes it to the right.
    const int width = std::min(infoPanelWidth, mainView_->width());
    panelView_->setGeometry(
        mainView_->width() - width + static_cast<int>(offset), 0, width, mainView_->height());
}

void LibraryContainerViewController::showInfoPanel(
    platform::ViewController* panel, std::function<void()> completion)
{
    view();
    // While a panel is up, the screen beneath accepts no drops and is taken out of accessibility;
    // hideInfoPanel reverses both.
    setDisabledDrop(current_, true);
    // The previous panel's view is hidden only when another one replaces it, so showing the same
    // panel again does not hide it first.
    if (panelView_ && (!panel || panel->view() != panelView_))
        panelView_->hide();
    if (panel_ && panel_ != panel)
        panel_->removeFromParent();
    panel_ = panel;
    if (!panel)
        return;
    if (!childControllers().contains(panel))
        addChild(panel);
    panelView_ = panel->view();
    panelView_->setParent(mainView_);
    panelView_->show();
    panelView_->raise();
    if (auto* library = qobject_cast<LibraryViewController*>(current_.data()))
        library->hideContentFromAccessibility();
    else if (current_ && current_->isViewLoaded())
        Accessibility::setElement(current_->view(), false);
    // Slides in from the right on the main clock.
    panelOffset_ = infoPanelWidth;
    // Placed before the first tick so that the panel does not flash at its final position. For a
    // panel standing at the right, this offset puts its left edge at or past the main view's right
    // edge.
    placePanel(panelOffset_);
    // Each slide remembers its own number, and a tick that finds a newer one stops. A second
    // showInfoPanel or a hideInfoPanel thus cancels a running slide, and the cancelled slide's
    // completion is not called.
    const int generation = ++slideGeneration_;
    const double start = platform::MainClock::current().now();
    const QPointer<LibraryContainerViewController> self(this);
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    // The step function holds a shared pointer to itself so that it can schedule its next run.
    // That cycle would keep it alive forever, so both the cancelled and the finished path set
    // *tick to null; a new exit has to do the same.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [self, generation, start, done, tick] {
        if (!self || self->slideGeneration_ != generation) {
            *tick = nullptr;
            return;
        }
        const double elapsed = platform::MainClock::current().now() - start;
        // Progress follows the clock and not the number of ticks, so late ticks make the motion
        // coarser but not longer. A quarter of the way through the slide, the offset is still
        // three quarters of infoPanelWidth.
        const double fraction = std::clamp(elapsed / infoPanelSlideSeconds, 0.0, 1.0);
        self->panelOffset_ = infoPanelWidth * (1.0 - fraction);
        self->placePanel(self->panelOffset_);
        if (fraction < 1.0) {
            platform::mainAfter(1.0 / 60.0, *tick);
            return;
        }
        *tick = nullptr;
        // The layout change is announced only once the panel has come to rest, and the completion
        // runs after it, provided the view still exists and a completion was given.
        if (self->panelView_ && self->panelView_->window()) {
            Accessibility::postLayoutChanged(self->panelView_);
            if (*done)
                (*done)();
        }
    };
    platform::mainAfter(1.0 / 60.0, *tick);
}

void LibraryContainerViewController::hideInfoPanel()
{
    // Stops a slide in progress first, so that no later tick moves the panel or runs its
    // completion.
    ++slideGeneration_;
    // The view is hidden but stays a child of the main view, and panel_ keeps its value;
    // showInfoPanel can add the same panel back later.
    if (panelView_)
        panelView_->hide();
    if (panel_)
        panel_->removeFromParent();
    panelOffset_ = 0;
    setDisabledDrop(current_, false);
    if (auto* library = qobject_cast<LibraryViewController*>(current_.data()))
        library->restoreContentAccessibility();
    else if (current_ && current_->isViewLoaded())
        Accessibility::setElement(current_->view(), true);
}

} // namespace library
