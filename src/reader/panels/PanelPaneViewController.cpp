/*
 * Stacks the views of up to three controllers as header, content and footer, with a loading view
 * that can cover them all. Each setter loads the page, remembers the controller, embeds its view,
 * renews the Tab order and lays the page out again. embed records the header and footer heights,
 * and layoutPage gives the content what they leave. Resizes of the root arrive through an event
 * filter and lead to the same layoutPage.
 */
#include "reader/panels/PanelPaneViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Layer.h"

#include <QEvent>

#include <algorithm>

namespace panels {

namespace {

const QColor white { 0xFF, 0xFF, 0xFF };
constexpr int spinnerSize = 40;

// Gives null for a widget that is not a ColorView, so callers have to check the result.
toolkit::Layer* layerOf(QWidget* view)
{
    if (auto* colorView = qobject_cast<toolkit::ColorView*>(view))
        return colorView->layer();
    return nullptr;
}

void whiteLayer(QWidget* view)
{
    if (auto* colorView = qobject_cast<toolkit::ColorView*>(view)) {
        colorView->setBackgroundColorRole(toolkit::ColorRole::Ground, white);
        // The layer is requested before the next line uses it, as layer() is dereferenced there
        // without a check.
        colorView->setWantsLayer(true);
        colorView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground, white);
    }
}

} // namespace

void embed(platform::ViewController* viewController, QWidget* container, double* heightConstraint)
{
    if (!container)
        return;
    // Old views are hidden and detached, not deleted, so their controllers can show them again
    // later. The loop walks a list findChildren has already built, so detaching a child does not
    // disturb it. isViewLoaded() is tested first so that view() is not called here on a controller
    // whose view is not loaded yet.
    for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!viewController || !viewController->isViewLoaded() || child != viewController->view()) {
            child->hide();
            child->setParent(nullptr);
        }
    }
    if (!viewController) {
        container->hide();
        if (heightConstraint)
            *heightConstraint = 0;
        return;
    }
    QWidget* view = viewController->view();
    view->setParent(container);
    // The height must be read before setGeometry below, which replaces it with the container's. A
    // view 44 high put into a container still 0 high records 44 here, and layoutPage later gives
    // the container that height.
    if (heightConstraint)
        *heightConstraint = view->height();
    container->show();
    view->show();
    view->setGeometry(container->rect());
    toolkit::pinToEdges(view, container);
    // The container takes the view's ground; a view that paints none of its
    // own shows the pane's ground of the reading mode around its controls.
    toolkit::Layer* containerLayer = layerOf(container);
    toolkit::Layer* viewLayer = layerOf(view);
    // If either widget is not a ColorView, the container keeps the background it already has.
    if (containerLayer && viewLayer) {
        if (viewLayer->backgroundColorRole())
            containerLayer->setBackgroundColorRole(
                *viewLayer->backgroundColorRole(), viewLayer->backgroundColor());
        else
            containerLayer->setBackgroundColor(viewLayer->backgroundColor());
    }
}

PanelPaneViewController::PanelPaneViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

PanelPaneViewController::~PanelPaneViewController() = default;

void PanelPaneViewController::loadView()
{
    auto* root = new QWidget;
    root->resize(336, 600);
    headerView = new toolkit::ColorView(root);
    contentView = new toolkit::ColorView(root);
    footerView = new toolkit::ColorView(root);
    loadingView = new toolkit::ColorView(root);
    loadingImageView = new toolkit::ImageView(loadingView);
    // The root is a plain QWidget, so its resizes are caught by this filter and not by an
    // override.
    root->installEventFilter(this);
    setView(root);
}

void PanelPaneViewController::viewDidLoad()
{
    whiteLayer(headerView);
    whiteLayer(contentView);
    whiteLayer(footerView);
    const QImage image = platform::AssetCatalog::image("search_progress");
    loadingImageView->setImage(image);
    const QString wait = platform::localized("Please Wait...");
    loadingImageView->setToolTip(wait);
    platform::Accessibility::setHelp(loadingImageView, wait);
    whiteLayer(loadingView);
    spinner = std::make_unique<toolkit::MySpinner>(
        platform::AssetCatalog::image("search_progress"), loadingImageView);
    spinner->overlayProgressDegrees = 0;
    // Leaves the timer stopped, so that showLoading(true) at the end of this method is what starts
    // the spinner.
    spinner->invalidateTimer();
    headerView->hide();
    contentView->hide();
    footerView->hide();
    loadingView->hide();
    headerHeightConstraint = 0;
    footerHeightConstraint = 0;
    layoutPage();
    showLoading(true);
}

// A controller that already has a parent keeps it. One adopted here stays the page's child even
// after another takes its section, so it can be handed over again.
void PanelPaneViewController::keep(platform::ViewController* viewController)
{
    // The page keeps the controllers nobody else owns.
    if (viewController && !viewController->parent())
        viewController->setParent(this);
}

void PanelPaneViewController::setHeader(platform::ViewController* viewController)
{
    // Loads the page first: the section views must exist for embed, and viewDidLoad sets both
    // heights to 0, which would wipe out a height recorded before it ran. Handing over the current
    // controller again changes nothing, and its height is not read anew.
    view();
    if (headerVC == viewController)
        return;
    headerVC = viewController;
    keep(viewController);
    embed(viewController, headerView, &headerHeightConstraint);
    placeInKeyViewLoop();
    layoutPage();
}

void PanelPaneViewController::setContent(platform::ViewController* viewController)
{
    view();
    if (contentVC == viewController)
        return;
    contentVC = viewController;
    keep(viewController);
    // No height is recorded, because the content takes whatever the header and footer leave.
    embed(viewController, contentView, nullptr);
    placeInKeyViewLoop();
    layoutPage();
}

void PanelPaneViewController::setFooter(platform::ViewController* viewController)
{
    view();
    if (footerVC == viewController)
        return;
    footerVC = viewController;
    keep(viewController);
    embed(viewController, footerView, &footerHeightConstraint);
    placeInKeyViewLoop();
    layoutPage();
}

void PanelPaneViewController::placeInKeyViewLoop()
{
    // Tab reaches a section given later where the pane shows it, not after
    // the window's other views: the header, then the content, then the
    // footer.
    toolkit::placeInKeyViewLoop(headerView);
    toolkit::placeInKeyViewLoop(contentView, headerView);
    toolkit::placeInKeyViewLoop(footerView, contentView);
}

void PanelPaneViewController::showLoading(bool show)
{
    view();
    loadingView->setVisible(show);
    if (show) {
        loadingView->raise();
        // The check keeps a repeated showLoading(true) from starting a timer that is already
        // running.
        if (spinner && !spinner->isTimerValid())
            spinner->start();
    } else if (spinner) {
        spinner->invalidateTimer();
    }
}

bool PanelPaneViewController::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = platform::ViewController::eventFilter(watched, event);
    // isViewLoaded() guards view(), as the filter is installed before loadView calls setView. The
    // base class's result is returned unchanged, so laying out the page does not consume the
    // event.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutPage();
    return handled;
}

void PanelPaneViewController::layoutPage()
{
    if (!isViewLoaded())
        return;
    const int w = view()->width();
    const int h = view()->height();
    const int header = qRound(headerHeightConstraint);
    const int footer = qRound(footerHeightConstraint);
    headerView->setGeometry(0, 0, w, header);
    // In a page 600 high with a header of 44 and a footer of 50, the footer starts at 550 and the
    // content gets 506. At a height of 80 the footer stays below the header at 44 instead of
    // rising to 30, and the content height is held at 0.
    footerView->setGeometry(0, std::max(header, h - footer), w, footer);
    contentView->setGeometry(0, header, w, std::max(0, h - header - footer));
    loadingView->setGeometry(0, 0, w, h);
    // Centred across but placed above the middle: in a page of 336 x 600 the spinner sits at 148,
    // 186.
    loadingImageView->setGeometry((w - spinnerSize) / 2, (h - spinnerSize) / 3, spinnerSize, spinnerSize);
}

} // namespace panels
