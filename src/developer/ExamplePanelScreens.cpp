/*
 * Builds two sample panel views, a row that expands and a square tile, and registers both as
 * scenes of the "Panels" storyboard. A caller runs configure(), which first calls view() so that
 * the widgets made in loadView() exist before they are filled in. In the expandable row a click
 * leads to toggleExpanded(), which changes state and size and then reports through
 * sizeChangedMethod. Both views use a RowView as root, and its layer carries the border that
 * focusMe() sets and animates.
 */
#include "developer/ExamplePanelScreens.h"

#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/views/LayerSupport.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <mutex>

namespace developer {
namespace {

constexpr int rowWidth = 320;
constexpr int tileSize = 150;

// A row's root view: white, layer-backed, painting its layer (border
// included) behind its children.
class RowView : public QWidget, public toolkit::LayerBacked {
public:
    RowView()
        : toolkit::LayerBacked(this)
    {
        if (auto* layer = layerSupport_.setWantsLayer(true))
            layer->setBackgroundColor(QColor("#FFFFFF"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        layerSupport_.paint(painter);
    }
};

// QWidget and LayerBacked are unrelated bases that RowView joins, so this is a cross-cast. A view
// of another kind gives null, and so does a null view; callers test the result before touching the
// border.
toolkit::Layer* layerOf(QWidget* view)
{
    auto* backed = dynamic_cast<toolkit::LayerBacked*>(view);
    return backed ? backed->layer() : nullptr;
}

QString sentence()
{
    return platform::localized("Imagine this had real content, perhaps a flashcard deck, or the card itself");
}

} // namespace

// Fades the border from fully transparent to #59A9FF. focusMe() puts the same end colour on the
// layer itself, so change both together or the colour would jump when the fade ends.
toolkit::AnimationGroup focusBorderAnimation()
{
    toolkit::BasicAnimation border;
    border.keyPath = QStringLiteral("borderColor");
    border.fromValue = QColor(0, 0, 0, 0);
    border.toValue = QColor("#59A9FF");
    border.duration = 0.3;
    toolkit::AnimationGroup group;
    group.animations = { border };
    group.duration = 0.3;
    group.timing = toolkit::TimingFunction::EaseInEaseOut;
    return group;
}

// Repeated calls are expected, since the coordinator's constructor and its fromPanels() both make
// one. The flag lets the first call register the factories and turns later ones into no-ops, even
// across threads.
void registerDeveloperScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerController(
            "Panels", "ExampleExpandableViewController", [] { return new ExampleExpandableViewController; });
        platform::Storyboard::registerController(
            "Panels", "ExampleFixedSizeViewController", [] { return new ExampleFixedSizeViewController; });
    });
}

// ExampleExpandableViewController

void ExampleExpandableViewController::loadView()
{
    auto* root = new RowView;
    root->setObjectName(QStringLiteral("ExampleExpandableViewController"));
    mainTextField = new QLabel(root);
    trailingTextField = new QLabel(root);
    trailingButton = new toolkit::BasicButton(root);
    trailingButton->setFocusPolicy(Qt::StrongFocus);
    trailingButton->setFlat(true);
    bottomLine = new QWidget(root);
    debugLabel = new QLabel(root);
    debugLabel->setWordWrap(true);
    // The body stays hidden until toggleExpanded() shows it and gives it a height.
    debugLabel->hide();
    root->resize(rowWidth, int(headerHeight));
    setView(root);
}

void ExampleExpandableViewController::viewDidLoad()
{
    // These arrows carry a fixed tint so that the images exist as soon as the view is loaded;
    // configure() replaces them with ones in the theme colour.
    const QImage chevron = platform::AssetCatalog::image(QStringLiteral("chevron_left_large"));
    upArrowImage = toolkit::rotatedImage(toolkit::tintedImage(chevron, QColor("#007fad")), 270);
    downArrowImage = toolkit::rotatedImage(toolkit::tintedImage(chevron, QColor("#007fad")), 90);
    trailingButton->focusMeDelegate = toolkit::WeakRef<toolkit::FocusMeProtocol>(this);
    // Passing this as the context object ends the connection when the controller is destroyed, so
    // the captured pointer is not used after that.
    connect(trailingButton, &QPushButton::clicked, this, [this] { toggleExpanded(); });
    layoutRow();
}

void ExampleExpandableViewController::configure(const QString& mainText, const QString& trailingText,
    const std::any& context_, const shell::AppConfiguration& appConfig, bool expanded,
    const QString& expandedToolTip_, const QString& collapsedToolTip_, SizeChangedMethod sizeChangedMethod_,
    std::function<void()> focusMethod_, popups::KRStackProtocol* stackDelegate_)
{
    // Called for its side effect: it loads the view, and the labels and button used below are null
    // until loadView() has run.
    view();
    sizeChangedMethod = std::move(sizeChangedMethod_);
    focusMethod = std::move(focusMethod_);
    context = context_;
    stackDelegate = stackDelegate_;
    const QImage chevron = platform::AssetCatalog::image(QStringLiteral("chevron_left_large"));
    upArrowImage = toolkit::rotatedImage(toolkit::tintedImage(chevron, appConfig.themeColorA(6)), 270);
    downArrowImage = toolkit::rotatedImage(toolkit::tintedImage(chevron, appConfig.themeColorA(6)), 90);
    expandedToolTip = expandedToolTip_;
    collapsedToolTip = collapsedToolTip_;
    mainTextField->setText(mainText);
    mainTextField->setToolTip(mainText);
    mainTextField->show();
    trailingTextField->setText(trailingText);
    trailingTextField->setToolTip(mainText);
    trailingTextField->show();
    bottomLine->setStyleSheet(QStringLiteral("background: #DADADA;"));
    bottomLine->show();
    debugLabel->setText(QStringList { sentence(), sentence(), sentence() }.join(QLatin1Char(' ')));
    debugLabelHeight = 0;
    view()->resize(view()->width(), int(debugLabelHeight + headerHeight));
    isExpanded = expanded;
    // Needs both the new images and the new isExpanded, so it comes after they are set.
    showArrow();
    trailingButton->setToolTip(isExpanded ? expandedToolTip : collapsedToolTip);
    trailingButton->setAccessibleDescription(trailingButton->toolTip());
    layoutRow();
}

void ExampleExpandableViewController::showArrow()
{
    trailingButton->setIcon(QPixmap::fromImage(isExpanded ? upArrowImage : downArrowImage));
}

void ExampleExpandableViewController::layoutRow()
{
    // At the initial width of 320 the main text spans 12 to 222, the trailing text 228 to 268 and
    // the button 272 to 304. The button's top is int(26.5) - 16 = 10, which centres its 32 points
    // in the 53-point header. The line sits at 52, the header's last row, and the body starts at
    // 53.
    const int width = view()->width();
    mainTextField->setGeometry(12, 0, width - 110, int(headerHeight));
    trailingTextField->setGeometry(width - 92, 0, 40, int(headerHeight));
    trailingButton->setGeometry(width - 48, int(headerHeight / 2) - 16, 32, 32);
    bottomLine->setGeometry(0, int(headerHeight) - 1, width, 1);
    debugLabel->setGeometry(12, int(headerHeight), width - 24, int(debugLabelHeight));
}

void ExampleExpandableViewController::toggleExpanded()
{
    isExpanded = !isExpanded;
    showArrow();
    // Taken before any resize, because sizeChangedMethod is handed the old geometry as its last
    // argument.
    const QRectF before = view()->geometry();
    if (isExpanded)
        debugLabel->show();
    bottomLine->setVisible(!isExpanded);
    if (isExpanded) {
        trailingButton->setToolTip(expandedToolTip);
        platform::Accessibility::announce(expandedToolTip);
        debugLabelHeight = expandedBodyHeight;
    } else {
        trailingButton->setToolTip(collapsedToolTip);
        platform::Accessibility::announce(collapsedToolTip);
        debugLabel->hide();
        debugLabelHeight = 0;
    }
    // Collapsed, the height is 0 + 53 = 53; expanded, it is 80 + 53 = 133. The resize and
    // layoutRow() come before the callback, so a stack that measures the row there finds its new
    // size.
    view()->resize(view()->width(), int(debugLabelHeight + headerHeight));
    trailingButton->setAccessibleDescription(trailingButton->toolTip());
    layoutRow();
    if (sizeChangedMethod)
        sizeChangedMethod(stackDelegate, context, isExpanded, before);
    // A view without a parent window is its own window; the layout notice is posted just when the
    // row sits inside another one.
    if (trailingButton->window() && trailingButton->window() != view())
        platform::Accessibility::postLayoutChanged(trailingButton->window());
}

void ExampleExpandableViewController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (!focused)
        return;
    // Runs whether or not full keyboard access is on; the border below depends on that setting.
    if (focusMethod)
        focusMethod();
    if (platform::Accessibility::isFullKeyboardAccessEnabled())
        if (auto* layer = layerOf(view())) {
            // The layer gets its final values first, and the animation then plays over them.
            layer->setBorderWidth(2);
            layer->setBorderColor(QColor("#59A9FF"));
            layer->addAnimation(focusBorderAnimation(), QStringLiteral("focus"));
        }
}

// ExampleFixedSizeViewController

void ExampleFixedSizeViewController::loadView()
{
    auto* root = new RowView;
    root->setObjectName(QStringLiteral("ExampleFixedSizeViewController"));
    debugLabel = new QLabel(root);
    debugLabel->setWordWrap(true);
    // With a tile of 150 the caption covers 8 to 102 vertically and the button 110 to 142, which
    // leaves 8 points between them and 8 below.
    debugLabel->setGeometry(8, 8, tileSize - 16, tileSize - 56);
    debugButton = new toolkit::BasicButton(root);
    debugButton->setFocusPolicy(Qt::StrongFocus);
    debugButton->setText(QStringLiteral("…"));
    debugButton->setGeometry(8, tileSize - 40, tileSize - 16, 32);
    root->resize(tileSize, tileSize);
    setView(root);
}

void ExampleFixedSizeViewController::viewDidLoad()
{
    // White on RowView's white background, so a border does not stand out before focusMe()
    // recolours it.
    if (auto* layer = layerOf(view()))
        layer->setBorderColor(QColor("#FFFFFF"));
    debugButton->focusMeDelegate = toolkit::WeakRef<toolkit::FocusMeProtocol>(this);
}

void ExampleFixedSizeViewController::configure(
    int number, popups::KRStackProtocol* stackDelegate_, std::function<void()> focusMethod_)
{
    // Loads the view first, since debugLabel is null until loadView() has run.
    view();
    focusMethod = std::move(focusMethod_);
    stackDelegate = stackDelegate_;
    debugLabel->setText(
        QString::number(number) + QStringLiteral(" Imagine this had real content, perhaps a figure"));
}

void ExampleFixedSizeViewController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (!focused)
        return;
    if (focusMethod)
        focusMethod();
    // Same border and fade as in the expandable row, again after focusMethod has run.
    if (platform::Accessibility::isFullKeyboardAccessEnabled())
        if (auto* layer = layerOf(view())) {
            layer->setBorderWidth(2);
            layer->setBorderColor(QColor("#59A9FF"));
            layer->addAnimation(focusBorderAnimation(), QStringLiteral("focus"));
        }
}

} // namespace developer
