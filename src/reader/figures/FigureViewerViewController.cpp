/*
 * Shows one book image at a time in its own window, with zoom, a caption and steps through the
 * book's figure list. populate loads the view and subscribes to the list; openFigure or showImage
 * then picks an image, and showWindow wraps the viewer in a popup. Image bytes arrive later
 * through subscriptions that end in showDecoded, while updateFigureNavigation ties the current
 * location and path to an index in the list. That index, the location and the path are the state
 * which navigation, caption and buttons share. Closing runs through popupWillClose, which puts off
 * the deletion by one turn of the main loop.
 */
#include "reader/figures/FigureViewerViewController.h"

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/views/ButtonTaps.h"
#include "windows/WindowMenu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QNativeGestureEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace figures {

// ---- magnifying scroll view -------------------------------------------------------

MagnifyingScrollView::MagnifyingScrollView(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // relayout sets the content's size itself. With a resizable widget QScrollArea would fit the
    // content to the viewport and undo the magnification.
    setWidgetResizable(false);
    // Matters when the content is smaller than the viewport on one axis, as a wide image at
    // magnification 1 is in height.
    setAlignment(Qt::AlignCenter);
    grabGesture(Qt::PinchGesture);
}

// Zooms about the middle of the visible area, which is what the zoom buttons and the reset to 1
// use; a pinch passes its own anchor.
void MagnifyingScrollView::setMagnification(double magnification)
{
    setMagnification(magnification, QRectF(viewport()->rect()).center());
}

// Keeps the image point under the anchor in place while the size changes. With content 400 wide
// and the anchor over x = 100 in an equally wide viewport, the share is 0.25; going from 1 to 2
// makes the content 800 wide, the point moves to 200, and the bar is set to 200 - 100 = 100.
void MagnifyingScrollView::setMagnification(double magnification, const QPointF& anchor)
{
    const double kept = std::clamp(magnification, minMagnification, maxMagnification);
    // At a limit a further zoom ends here without a signal, so callers that need the buttons
    // refreshed in any case call updateZoomButtons themselves.
    if (kept == magnification_)
        return;
    // Must be read before relayout, since it is measured against the content's old size.
    const QPointF share = shareUnder(anchor);
    magnification_ = kept;
    relayout();
    scrollShareTo(share, anchor);
    emit magnificationChanged(magnification_);
}

// Gives the anchor's place in the content as a fraction of width and height, which stays
// meaningful after a resize where pixels would not. Without usable content it answers the middle.
QPointF MagnifyingScrollView::shareUnder(const QPointF& anchor) const
{
    const QWidget* content = widget();
    if (!content || content->width() <= 0 || content->height() <= 0)
        return { 0.5, 0.5 };
    const QPointF at = content->mapFrom(viewport(), anchor);
    // The anchor can lie in the empty margin beside a centred image, which would give a share
    // below 0 or above 1; the clamp moves it to the nearest edge.
    return { std::clamp(at.x() / content->width(), 0.0, 1.0),
        std::clamp(at.y() / content->height(), 0.0, 1.0) };
}

void MagnifyingScrollView::scrollShareTo(const QPointF& share, const QPointF& anchor)
{
    const QWidget* content = widget();
    if (!content)
        return;
    // The scroll bars' ranges followed the content's resize already.
    const auto place = [](QScrollBar* bar, double point, double anchorAt) {
        // QScrollBar limits the value to its range, so a negative or too large result stops at the
        // end of the bar.
        bar->setValue(int(std::lround(point - anchorAt)));
    };
    place(horizontalScrollBar(), share.x() * content->width(), anchor.x());
    place(verticalScrollBar(), share.y() * content->height(), anchor.y());
}

// Takes the image's own pixel size, used for its proportions only. An empty size makes the content
// fill the viewport at magnification 1.
void MagnifyingScrollView::setContentSize(const QSize& size)
{
    contentSize_ = size;
    relayout();
}

void MagnifyingScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The fitted size depends on the viewport, so it is worked out anew whenever the view changes
    // size; the magnification stays as it was.
    relayout();
}

// Turns viewport, image shape and magnification into the content's size. An image of 1000 x 500 in
// a viewport of 400 x 400 is fitted to 400 x 200, and at magnification 2 the content becomes 800 x
// 400. Small images are scaled up to fit as well.
void MagnifyingScrollView::relayout()
{
    QWidget* content = widget();
    if (!content)
        return;
    // Magnification 1 fits the image into the view, keeping its shape.
    QSize fitted = viewport()->size();
    if (!contentSize_.isEmpty())
        fitted = contentSize_.scaled(viewport()->size(), Qt::KeepAspectRatio);
    // At least one pixel each way, so a very flat image or an empty viewport never gives a content
    // size of zero.
    content->resize(std::max(1, int(fitted.width() * magnification_)),
        std::max(1, int(fitted.height() * magnification_)));
}

// Handles the trackpad's native zoom and returns whether the event was used. Other native
// gestures, and every event while allowsMagnification is off, go on to QScrollArea.
bool MagnifyingScrollView::gesture(QEvent* event)
{
    if (event->type() != QEvent::NativeGesture || !allowsMagnification)
        return false;
    auto* native = static_cast<QNativeGestureEvent*>(event);
    switch (native->gestureType()) {
    case Qt::ZoomNativeGesture:
        // The gesture's value is a relative change, so it multiplies: 0.1 at magnification 2 gives
        // 2.2. The global position is mapped to the viewport because the anchor is expected in
        // viewport coordinates.
        setMagnification(
            magnification_ * (1.0 + native->value()), viewport()->mapFromGlobal(native->globalPosition()));
        break;
    case Qt::EndNativeGesture:
        emit didEndLiveMagnify();
        break;
    case Qt::BeginNativeGesture:
        break;
    default:
        return false;
    }
    // Taken here: an event left unaccepted goes on to the scroll view, which
    // would zoom a second time.
    native->accept();
    return true;
}

bool MagnifyingScrollView::event(QEvent* event)
{
    if (gesture(event))
        return true;
    return QScrollArea::event(event);
}

// A gesture can be delivered to the viewport instead of the scroll area itself, so both entry
// points try gesture first.
bool MagnifyingScrollView::viewportEvent(QEvent* event)
{
    if (gesture(event))
        return true;
    return QScrollArea::viewportEvent(event);
}

// ---- figure pane ---------------------------------------------------------------------

FigureViewerScrollView::FigureViewerScrollView(QWidget* parent)
    : toolkit::BasicView(parent)
{
}

// Routes the child's wheel events through eventFilter. The viewer passes the scroll area's
// viewport, which covers this pane and would otherwise take the wheel for scrolling.
void FigureViewerScrollView::watch(QWidget* child)
{
    child->installEventFilter(this);
}

void FigureViewerScrollView::wheelEvent(QWheelEvent* event)
{
    scrollWheel(event);
}

bool FigureViewerScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        scrollWheel(static_cast<QWheelEvent*>(event));
        // Swallowed even if scrollWheel does nothing with it, so the wheel over a watched child
        // turns figures and does not pan a magnified image.
        return true;
    }
    return toolkit::BasicView::eventFilter(watched, event);
}

// Steps one figure per scroll gesture. The later events of the same gesture carry another phase
// and are accepted without effect; otherwise one swipe would run through many figures.
void FigureViewerScrollView::scrollWheel(QWheelEvent* event)
{
    event->accept();
    // Only the beginning of a gesture counts; a classic wheel has no phase.
    if (event->phase() != Qt::ScrollBegin || !scrollDelegate)
        return;
    // Trackpads usually report pixels; the angle is the fallback when there are none. A negative
    // value on either axis means next, so (-3, 0) and (0, -3) go forward and (0, 5) goes back.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (delta.x() < 0 || delta.y() < 0)
        scrollDelegate->showNextFigure();
    else
        scrollDelegate->showPreviousFigure();
}

// ---- viewer ------------------------------------------------------------------------------

namespace {

// A layered view's ground: its own colour by day, the role's at night.
template <typename View> void themedGround(View* view, toolkit::ColorRole role, const QColor& day)
{
    view->setWantsLayer(true);
    toolkit::onThemeColor(
        view, role, day,
        [view](const QColor& ground) {
            view->setBackgroundColor(ground);
            view->layer()->setBackgroundColor(ground);
            view->update();
        },
        QStringLiteral("ground"));
}

// A header button's icon: as drawn (or tinted) by day, the theme's icon
// tint at night; no icon for an empty name.
void themedIcon(toolkit::BasicButton* button, const QString& name, const QColor& dayTint = QColor())
{
    // The picture is looked up once and captured, so a change of theme only tints it again and
    // needs no new lookup.
    const QImage picture = name.isEmpty() ? QImage() : platform::AssetCatalog::image(name);
    toolkit::onThemeColor(
        button, toolkit::ColorRole::IconTint, QColor(),
        [button, picture, dayTint](const QColor& tint) {
            if (picture.isNull()) {
                button->setIcon(QIcon());
                return;
            }
            const bool night = toolkit::ThemeScope::themeOf(button) == toolkit::Theme::Night;
            // The theme's tint counts at night only. By day an invalid dayTint, the default,
            // leaves the picture as drawn.
            const QColor colour = night ? tint : dayTint;
            button->setIcon(QIcon(
                QPixmap::fromImage(colour.isValid() ? toolkit::tintedImage(picture, colour) : picture)));
        },
        QStringLiteral("icon"));
}

toolkit::BasicButton* headerButton(QWidget* parent, const QString& name)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    return button;
}

} // namespace

FigureViewerViewController::FigureViewerViewController(QObject* parent)
    : windows::FigureViewerViewController(parent)
{
}

FigureViewerViewController::~FigureViewerViewController()
{
    // The subscriptions end first, so none of them can deliver to a viewer that is partly
    // destroyed.
    disposeBag_ = rx::DisposeBag();
    lvmDisposeBag_ = rx::DisposeBag();
    uiDisposeBag_ = rx::DisposeBag();
    if (popup_) {
        // Cut before the presenter is let go, so that its closing cannot call popupWillClose on a
        // viewer already being destroyed. deleteLater then leaves the deletion to the event loop.
        popup_->willCloseDelegate.reset();
        popup_.release()->deleteLater();
    }
}

// Builds the widget tree only; colours, texts and connections follow in viewDidLoad, which relies
// on each widget made here. The root has to stay a ColorView, because viewDidLoad casts it to one
// without a check.
void FigureViewerViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("figureViewer"));
    root->resize(640, 560);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    headerView = new QWidget(root);
    headerView->setFixedHeight(44);
    auto* header = new QHBoxLayout(headerView);
    header->setContentsMargins(10, 6, 10, 6);
    zoomLarger = headerButton(headerView, QStringLiteral("zoomIn"));
    zoomSmaller = headerButton(headerView, QStringLiteral("zoomOut"));
    titleTextField = new QLabel(headerView);
    titleTextField->setObjectName(QStringLiteral("viewerTitle"));
    // Captions and alternative texts come from the book, so they are shown literally; QLabel's
    // automatic mode could read them as rich text.
    titleTextField->setTextFormat(Qt::PlainText);
    titleTextField->setMinimumWidth(40);
    // Ignored keeps a long title from widening the header and with it the window; the label takes
    // the width left over by the buttons.
    titleTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    workingSpinner = new QLabel(QStringLiteral("\u231B"), headerView);
    workingSpinner->setObjectName(QStringLiteral("workingSpinner"));
    previousFigure = headerButton(headerView, QStringLiteral("previousFigure"));
    nextFigure = headerButton(headerView, QStringLiteral("nextFigure"));
    viewInBookButton = new QPushButton(headerView);
    viewInBookButton->setObjectName(QStringLiteral("viewInBook"));
    viewInBookButton->setFlat(true);
    header->addWidget(zoomLarger);
    header->addWidget(zoomSmaller);
    header->addWidget(titleTextField, 1);
    header->addWidget(workingSpinner);
    header->addWidget(previousFigure);
    header->addWidget(nextFigure);
    header->addWidget(viewInBookButton);
    column->addWidget(headerView);
    auto* lineBelowTitle = new QFrame(root);
    lineBelowTitle->setFrameShape(QFrame::HLine);
    styleLine(lineBelowTitle, hex("#DADADA"));
    column->addWidget(lineBelowTitle);

    // Qt::Vertical stacks the panes, the figure above and the caption below, with a horizontal
    // divider between them.
    horizontalSplitView = new QSplitter(Qt::Vertical, root);
    horizontalSplitView->setChildrenCollapsible(false);
    figureView = new FigureViewerScrollView;
    figureView->setObjectName(QStringLiteral("figurePane"));
    auto* pane = new QVBoxLayout(figureView);
    pane->setContentsMargins(0, 0, 0, 0);
    figureScrollView = new MagnifyingScrollView(figureView);
    imageView = new toolkit::DragSourceImageView;
    imageView->setObjectName(QStringLiteral("figureImage"));
    figureScrollView->setWidget(imageView);
    pane->addWidget(figureScrollView);
    descriptionView = new toolkit::ColorView;
    descriptionView->setObjectName(QStringLiteral("captionPane"));
    descriptionView->setMinimumHeight(0);
    // The two caption labels are in no layout. layoutDescription places them by hand, so it has to
    // run after a change of the pane's size or of the caption.
    figureTitle = new QLabel(descriptionView);
    figureTitle->setTextFormat(Qt::PlainText);
    figureTitle->setWordWrap(true);
    figureDescription = new QLabel(descriptionView);
    figureDescription->setTextFormat(Qt::PlainText);
    figureDescription->setWordWrap(true);
    figureDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    horizontalSplitView->addWidget(figureView);
    horizontalSplitView->addWidget(descriptionView);
    // Spare height goes to the figure, not to the caption.
    horizontalSplitView->setStretchFactor(0, 1);
    horizontalSplitView->setStretchFactor(1, 0);
    column->addWidget(horizontalSplitView, 1);
    setView(root);
}

void FigureViewerViewController::viewDidLoad()
{
    LOG_DEBUG("FigureViewerViewController::viewDidLoad");
    auto* root = static_cast<toolkit::ColorView*>(view());
    themedGround(root, toolkit::ColorRole::BandGround, hex("#dbdcdb"));
    root->layer()->setCornerRadius(4);
    themedGround(figureView.data(), toolkit::ColorRole::Ground, hex("#FFFFFF"));
    themedGround(descriptionView.data(), toolkit::ColorRole::Ground, hex("#FFFFFF"));
    // File > Close: the menu bar sits in the main window, so its shortcut
    // does not reach this window; the viewer closes itself on it.
    auto* close = new QShortcut(QKeySequence::Close, root, root, [this] { closeViewer(); });
    close->setContext(Qt::WindowShortcut);
    figureView->scrollDelegate = this;
    // figureScrollView must be set as a child of the pane by now; the wheel reaches its viewport
    // first, not the pane.
    figureView->watch(figureScrollView->viewport());
    figureView->installEventFilter(this);
    descriptionView->installEventFilter(this);
    horizontalSplitView->installEventFilter(this);
    // Holds the caption pane to 140 pixels while the divider is dragged: sizes of 300 and 200
    // become 360 and 140. The height is kept in captionHeight_, which eventFilter uses when the
    // window is resized.
    connect(horizontalSplitView, &QSplitter::splitterMoved, this, [this] {
        captionHeight_ = std::min(140, descriptionView->height());
        const QList<int> sizes = horizontalSplitView->sizes();
        if (sizes.size() == 2 && sizes[1] > 140)
            horizontalSplitView->setSizes({ sizes[0] + sizes[1] - 140, 140 });
    });

    viewInBookButton->setText(loc("View in Book"));
    viewInBookButton->setFont(systemFont(13));
    toolkit::onThemeColor(
        viewInBookButton, toolkit::ColorRole::StrongText, hex("#000000"),
        [button = viewInBookButton.data()](const QColor& color) {
            button->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(color.name()));
        },
        QStringLiteral("link"));
    viewInBookButton->setToolTip(loc("View in Book navigates to the figure in the Book"));
    viewInBookButton->setAccessibleName(loc("View in Book navigates to the figure in the Book"));
    nextFigure->setAccessibleName(loc("Next Figure"));
    themedIcon(nextFigure, QString());
    nextFigure->setEnabled(true);
    previousFigure->setAccessibleName(loc("Previous Figure"));
    themedIcon(previousFigure, QString());
    previousFigure->setEnabled(true);

    // The limits are set before the first setMagnification, which clamps against them.
    figureScrollView->allowsMagnification = true;
    figureScrollView->maxMagnification = maxFigureMagnification;
    figureScrollView->minMagnification = minFigureMagnification;
    figureScrollView->setMagnification(1);

    imageView->setImage(QImage());
    // The scroll view's magnification sizes the image view; the image fills it.
    imageView->setImageScaling(toolkit::ImageView::Scaling::ProportionallyUpOrDown);
    imageView->setAccessibleName(QString());
    figureTitle->clear();
    figureDescription->clear();
    titleTextField->clear();
    imageView->setDragImageDelegate(this);

    // Drops tap subscriptions from an earlier run, so that one click cannot step or zoom twice.
    uiDisposeBag_ = rx::DisposeBag();
    // The tap handlers hold a guarded pointer, which reads as null once the viewer is destroyed.
    const QPointer<FigureViewerViewController> self(this);
    uiDisposeBag_.add(toolkit::taps(zoomLarger).subscribe([self](rx::Unit) {
        if (self)
            self->zoomIn();
    }));
    uiDisposeBag_.add(toolkit::taps(zoomSmaller).subscribe([self](rx::Unit) {
        if (self)
            self->zoomOut();
    }));
    uiDisposeBag_.add(toolkit::taps(nextFigure).subscribe([self](rx::Unit) {
        if (self)
            self->showNextFigure();
    }));
    uiDisposeBag_.add(toolkit::taps(previousFigure).subscribe([self](rx::Unit) {
        if (self)
            self->showPreviousFigure();
    }));
    connect(viewInBookButton, &QPushButton::clicked, this, [this] { viewInBook(); });
    connect(
        figureScrollView, &MagnifyingScrollView::didEndLiveMagnify, this, [this] { updateZoomButtons(); });
    // A pinch changes the magnification without passing through zoomIn or zoomOut, so the buttons
    // also follow the view's signal.
    connect(
        figureScrollView, &MagnifyingScrollView::magnificationChanged, this, [this] { updateZoomButtons(); });

    themedIcon(zoomLarger, QStringLiteral("mac_zoomin"));
    themedIcon(zoomSmaller, QStringLiteral("mac_zoomout"), hex("#646464"));
    for (auto* button : { zoomLarger.data(), zoomSmaller.data() }) {
        toolkit::onThemeColor(
            button, toolkit::ColorRole::SunkenGround, hex("#F6F6F6"),
            [button](const QColor& ground) {
                button->setBackgroundColor(ground);
                button->setBorderColor(ground);
                button->update();
            },
            QStringLiteral("ground"));
    }
    zoomLarger->setAccessibleName(loc("Zoom In"));
    zoomSmaller->setAccessibleName(loc("Zoom Out"));
    updateZoomButtons();
}

void FigureViewerViewController::viewDidAppear()
{
    if (platform::Accessibility::isVoiceOverEnabled()) {
        const QString text = loc("%@ window opened").replace(QStringLiteral("%@"), loc("Figure Viewers"));
        // Spoken a second late. The text is captured by value and the viewer not at all, so
        // closing the window in the meantime does no harm.
        platform::mainAfter(1.0, [text] { platform::Accessibility::announce(text); });
    } else if (zoomLarger && zoomLarger->nextInFocusChain()) {
        zoomLarger->nextInFocusChain()->setFocus(Qt::OtherFocusReason);
    }
}

// Watches the figure pane, the caption pane and the splitter for hover and size changes. It only
// reacts to the events and passes them on to the base class, so the widgets still handle them.
bool FigureViewerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == figureView) {
        if (event->type() == QEvent::Enter)
            onMouseEntered(figureView);
        else if (event->type() == QEvent::Leave)
            onMouseExited(figureView, false);
    } else if (watched == descriptionView && event->type() == QEvent::Resize) {
        layoutDescription();
    } else if (watched == horizontalSplitView && event->type() == QEvent::Resize) {
        // The caption pane keeps its height when the window resizes.
        const int total = horizontalSplitView->height() - horizontalSplitView->handleWidth();
        const int caption = std::min(captionHeight_, 140);
        // With a height of 505, a handle of 5 and a kept caption of 100 the panes get 400 and 100.
        // In a window too low for the caption the figure's share stops at 0 instead of going
        // negative.
        horizontalSplitView->setSizes({ std::max(0, total - caption), caption });
    }
    return windows::FigureViewerViewController::eventFilter(watched, event);
}

int FigureViewerViewController::constrainMaxCoordinate() const
{
    return horizontalSplitView ? horizontalSplitView->height() : 0;
}

// Together with constrainMaxCoordinate this gives the divider's range: for a split view 500 high,
// 360 to 500, which leaves the caption between 140 and 0 pixels. Both answer 0 before the view is
// loaded.
int FigureViewerViewController::constrainMinCoordinate() const
{
    return horizontalSplitView ? horizontalSplitView->height() - 140 : 0;
}

// Leaves 12 pixels on either side. The title takes 24 pixels from y = 12; the body starts at 47
// below a title, or at 12 when setCaption found none.
void FigureViewerViewController::layoutDescription()
{
    const int width = descriptionView->width() - 24;
    figureTitle->setGeometry(12, 12, width, 24);
    figureDescription->setGeometry(12, int(figureDescriptionTopConstraint), width,
        std::max(0, descriptionView->height() - int(figureDescriptionTopConstraint)));
}

// Null before showWindow and again once the popup is gone.
platform::Window* FigureViewerViewController::window() const
{
    return popup_ ? popup_->window() : nullptr;
}

// Decides whether this viewer takes part in the Window menu and its commands. It turns false when
// the reader behind the weak delegate is destroyed, so the answer can change while the viewer is
// open.
bool FigureViewerViewController::windowManagerPresent() const
{
    const auto delegate = delegate_.lock();
    return delegate && delegate->canViewInBook();
}

void FigureViewerViewController::startSpinner(bool on)
{
    workingSpinner->setVisible(on);
}

bool FigureViewerViewController::isLoading() const
{
    // isHidden tells whether the spinner itself was hidden. isVisible would also be false while
    // the window is not on screen yet, although loading has begun.
    return workingSpinner && !workingSpinner->isHidden();
}

// Binds the viewer to a book and must come before showWindow if the window is to use the given
// storage entity. It may be called again: the old list subscription is dropped and the current
// image's location, path and index are forgotten.
void FigureViewerViewController::populate(std::shared_ptr<library::BookViewModel> bookViewModel,
    std::shared_ptr<StorageEntityProtocol> userStorageEntity, std::vector<KRBookTextRange> pageFilter,
    std::weak_ptr<FiguresReaderDelegate> delegate)
{
    LOG_DEBUG("FigureViewerViewController::populate");
    // Called for its effect: the widgets have to exist before startSpinner and the list
    // subscription touch them.
    view();
    startSpinner(true);
    bookViewModel_ = bookViewModel;
    userStorageEntity_ = std::move(userStorageEntity);
    pageFilter_ = std::move(pageFilter);
    delegate_ = std::move(delegate);
    figureListViewModel_ = FigureListViewModel::make(bookViewModel ? bookViewModel->krBook() : nullptr,
        bookViewModel ? bookViewModel->userDataStore : nullptr, pageFilter_);
    // Cleared before subscribing, because a list delivered at once runs updateFigureNavigation and
    // would match it against the previous book's image.
    imageLocation_.reset();
    imagePath_.reset();
    figureIndex.reset();
    lvmDisposeBag_ = rx::DisposeBag();
    const QPointer<FigureViewerViewController> self(this);
    lvmDisposeBag_.add(
        figureListViewModel_->_items.asObservable().subscribe([self](const FigureList& figures) {
            if (self)
                self->setFigures(figures);
        }));
    // Activated after subscribing, so a list published on activation is not missed.
    figureListViewModel_->setActive(true);
}

void FigureViewerViewController::setFigures(const FigureList& figures)
{
    // Previous and Next stay inside the current list.
    figureVMs_ = figures;
    // An index beyond the new list is dropped, for instance 4 when three figures remain;
    // updateFigureNavigation then searches for the shown image again.
    if (figureIndex && *figureIndex >= int(figureVMs_.size()))
        figureIndex.reset();
    updateFigureNavigation();
}

void FigureViewerViewController::drawInThemeOf(const QWidget* place)
{
    // The scope's root stays while the tab does; a popup the viewer was
    // opened from may go first.
    const toolkit::ThemeScope* scope = toolkit::ThemeScope::of(place);
    themePlace_ = scope ? scope->root() : nullptr;
}

// Creates the popup on the first call and only brings the existing one forward on later calls.
// Without a theme place set by drawInThemeOf, the widget holding the focus provides it, which has
// to be read before the new window takes the focus.
void FigureViewerViewController::showWindow()
{
    if (!themePlace_)
        drawInThemeOf(QApplication::focusWidget());
    const auto all = platform::Window::windows();
    bool otherViewer = false;
    if (all.size() >= 3)
        for (platform::Window* window : all)
            if (windows::figureViewerOf(window)) {
                window->orderFront();
                otherViewer = true;
            }
    if (!popup_) {
        popups::PopupsOptions options;
        options.minSize = platform::Size { 300, 300 };
        options.maxSize = platform::Size { 0, 0 };
        options.storageEntity
            = userStorageEntity_ ? userStorageEntity_->getOrCreateChild(frameEntityName) : nullptr;
        options.originOffset = platform::Point { 15, -30 };
        // Drawn in the reading mode of the book tab it opens from.
        if (themePlace_)
            toolkit::ThemeScope::lend(view(), themePlace_);
        popup_ = std::make_unique<popups::Popups>(
            popups::PopupStyle::hasOwnTitleBar, this, QString(), std::move(options));
        // A plain pointer to the presenter that popup_ owns, read by the close-all command of
        // other viewers; popupWillClose clears it.
        popup = popup_.get();
        popup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>(this);
        popup_->show();
        // The entry starts with a general title, since setCaption reaches the window and its menu
        // entry only while popup_ exists. The next caption that is not empty replaces it.
        if (popup_->window() && windowManagerPresent())
            windows::addFigureViewerMenuItem(popup_->window(), loc("Untitled Figure Viewer"));
    }
    // Comes after the loop over the other viewers, so this window ends up in front of them.
    if (auto* window = popup_->window())
        window->orderFront();
    (void)otherViewer;
}

// The old index is dropped so that updateFigureNavigation looks for the new figure. That call has
// to follow show, which sets the location and path it searches by.
void FigureViewerViewController::openFigure(const std::shared_ptr<FigureViewModel>& figure)
{
    figureIndex.reset();
    show(figure);
    updateFigureNavigation();
}

// Each new image starts fitted to the view. The buttons are updated by hand because
// setMagnification emits nothing when the magnification was 1 already.
void FigureViewerViewController::showDecoded(const QImage& image)
{
    figureScrollView->setMagnification(1);
    updateZoomButtons();
    imageView->setImage(image);
    figureScrollView->setContentSize(image.size());
}

// Loads a figure from the list, reached from openFigure and the previous and next steps. It leaves
// figureIndex to its callers.
void FigureViewerViewController::show(const std::shared_ptr<FigureViewModel>& figure)
{
    // Ends the subscriptions of the figure shown before, so an image that arrives late cannot
    // replace the new one. This happens for a null figure too, which otherwise changes nothing.
    disposeBag_ = rx::DisposeBag();
    if (!figure)
        return;
    startSpinner(true);
    imageLocation_ = figure->bookLocation();
    imagePath_ = figure->imageDataPath();
    // The caption is the new figure's at once; the image follows.
    setCaption(figure->captionTitle(), figure->captionBody());
    figure->loadImageIfNeeded();
    const QPointer<FigureViewerViewController> self(this);
    // Weak, because the handler is held by a subscription to the figure's own data; a strong
    // pointer there could keep the figure alive as long as the subscription.
    const std::weak_ptr<FigureViewModel> weak = figure;
    disposeBag_.add(
        figure->figureImageAction.elements().subscribe([self](const std::shared_ptr<KRImage>& image) {
            // An absent image stops the spinner and leaves no old image behind.
            if (self && !image) {
                self->imageView->setImage(QImage());
                self->startSpinner(false);
            }
        }));
    disposeBag_.add(figure->_figureImageData.asObservable().subscribe(
        [self, weak](const std::optional<QByteArray>& bytes) {
            auto model = weak.lock();
            // No bytes means nothing to decode yet, so the spinner goes on turning.
            if (!self || !bytes || !model)
                return;
            const QImage image = model->decode(*bytes);
            // Bytes that cannot be decoded end like an absent image: empty view, spinner off.
            if (image.isNull()) {
                self->imageView->setImage(QImage());
                self->startSpinner(false);
                return;
            }
            self->showDecoded(image);
            // Set a second time because the window may have been opened since the first, and only
            // then can the caption reach its title and menu entry.
            self->setCaption(model->captionTitle(), model->captionBody());
            self->updateFigureNavigation();
            self->startSpinner(false);
        }));
}

// Shows an image known by location and path only, with the alternative text as its caption. If
// updateFigureNavigation finds it in the figure list, the list's caption takes over and the
// previous and next steps work from there.
void FigureViewerViewController::showImage(const std::shared_ptr<KRBook>& book,
    const KRBookLocation& location, const QString& path, const QString& altText)
{
    disposeBag_ = rx::DisposeBag();
    figureIndex.reset();
    startSpinner(true);
    imageLocation_ = location;
    imagePath_ = path;
    setCaption(altText, QString());
    const QPointer<FigureViewerViewController> self(this);
    if (book) {
        // A failed load is turned into a null image, so failure, absence and undecodable data all
        // take the one branch that empties the view.
        disposeBag_.add(book->loadImage(path)
                            .catchErrorJustReturn(std::shared_ptr<KRImage>())
                            .subscribe([self, altText](const std::shared_ptr<KRImage>& image) {
                                if (!self)
                                    return;
                                QImage decoded;
                                if (image)
                                    decoded.loadFromData(image->getPNGData());
                                if (decoded.isNull()) {
                                    // Nothing to show: no spinner, no old image.
                                    self->imageView->setImage(QImage());
                                    self->startSpinner(false);
                                    return;
                                }
                                self->showDecoded(decoded);
                                // By now the image may have been matched with a figure in the
                                // list; its caption must not be replaced by the alternative text.
                                if (!self->figureIndex)
                                    self->setCaption(altText, QString());
                                self->updateFigureNavigation();
                                self->startSpinner(false);
                            }));
    } else {
        imageView->setImage(QImage());
        startSpinner(false);
    }
    updateFigureNavigation();
}

// Finds the shown image in the list if its index is unknown, then sets the arrow buttons. It has
// to run after each change of the list, the location or the index.
void FigureViewerViewController::updateFigureNavigation()
{
    // Without a location there is no place in the book to go to.
    viewInBookButton->setHidden(!imageLocation_);
    if (figureVMs_.empty() || !imageLocation_) {
        previousFigure->setEnabled(false);
        nextFigure->setEnabled(false);
        return;
    }
    // The search runs only without an index, so stepping through the list keeps the index it has
    // just set. Locations are tried over the whole list first and paths second; the first match
    // wins if an image occurs twice.
    if (!figureIndex) {
        for (std::size_t i = 0; i < figureVMs_.size() && !figureIndex; ++i) {
            const auto location = figureVMs_[i]->bookLocation();
            if (location && location->compare(*imageLocation_) == 1)
                figureIndex = int(i);
        }
        if (!figureIndex && imagePath_)
            for (std::size_t i = 0; i < figureVMs_.size() && !figureIndex; ++i)
                if (figureVMs_[i]->imageDataPath() == *imagePath_)
                    figureIndex = int(i);
        if (figureIndex) {
            const auto& figure = figureVMs_[std::size_t(*figureIndex)];
            setCaption(figure->captionTitle(), figure->captionBody());
        }
    }
    if (!figureIndex) {
        previousFigure->setEnabled(false);
        nextFigure->setEnabled(false);
        return;
    }
    // With five figures, index 0 allows only next and index 4 only previous. A single figure
    // disables both.
    nextFigure->setEnabled(*figureIndex < int(figureVMs_.size()) - 1);
    previousFigure->setEnabled(*figureIndex > 0);
}

void FigureViewerViewController::showNextFigure()
{
    // Checked here although the button would be disabled, because the scroll gesture calls this
    // directly. At the last figure it stops and does not wrap round.
    if (!figureIndex || figureVMs_.empty() || *figureIndex >= int(figureVMs_.size()) - 1)
        return;
    // Set before updateFigureNavigation, which would otherwise search for the figure by location
    // and path.
    figureIndex = *figureIndex + 1;
    show(figureVMs_[std::size_t(*figureIndex)]);
    updateFigureNavigation();
}

void FigureViewerViewController::showPreviousFigure()
{
    if (!figureIndex || *figureIndex <= 0 || figureVMs_.empty())
        return;
    // The index is limited to the list's size before the step, so the result is a valid position:
    // 2 gives 1, and 7 in a list of three would give 2.
    figureIndex = std::min(*figureIndex, int(figureVMs_.size())) - 1;
    show(figureVMs_[std::size_t(*figureIndex)]);
    updateFigureNavigation();
}

// Spreads one caption over the pane, the header, the tool tips, the accessible names, the window
// title and the Window menu. Callable before the window exists; the window's parts are then left
// out.
void FigureViewerViewController::setCaption(const QString& title, const QString& body)
{
    figureTitle->setText(title);
    styleLabel(figureTitle, toolkit::ColorRole::StrongText, hex("#000000"), systemFont(16, true));
    figureTitle->setToolTip(title);
    figureTitle->setAccessibleName(title);
    // A figure without a title is named by its body text, and the body moves up to 12 since the
    // title's line is hidden.
    const QString shown = title.isEmpty() ? body : title;
    figureDescriptionTopConstraint = title.isEmpty() ? 12 : 47;
    figureTitle->setVisible(!title.isEmpty());
    imageView->setToolTip(shown);
    imageView->setAccessibleName(shown);
    titleTextField->setToolTip(shown);
    titleTextField->setText(shown);
    styleLabel(titleTextField, toolkit::ColorRole::StrongText, hex("#000000"), systemFont(14));
    if (popup_ && popup_->window()) {
        popup_->window()->setWindowTitle(shown);
        // An empty caption leaves the menu entry as it was, so the entry is not left without a
        // name.
        if (windowManagerPresent() && !shown.isEmpty())
            windows::updateFigureViewerMenuItem(popup_->window(), shown);
    }
    figureDescription->setText(body);
    styleLabel(figureDescription, toolkit::ColorRole::StrongText, hex("#000000"), systemFont(16));
    figureDescription->setToolTip(body);
    figureDescription->setAccessibleName(body);
    // Last, because it reads the top offset chosen above.
    layoutDescription();
}

void FigureViewerViewController::updateZoomButtons()
{
    const double magnification = figureScrollView->magnification();
    // The limits are reached exactly, since setMagnification clamps to them, so a strict
    // comparison is enough to switch a button off at its end.
    const bool larger = magnification < maxFigureMagnification;
    const bool smaller = magnification > minFigureMagnification;
    // A zoom button that disables itself under the keyboard focus hands the
    // focus to the other one; left to Qt it would go on to the next button in
    // the chain, the figure arrows, which show no icon until hovered.
    if (!larger && zoomLarger->hasFocus() && smaller)
        zoomSmaller->setFocus(Qt::OtherFocusReason);
    if (!smaller && zoomSmaller->hasFocus() && larger)
        zoomLarger->setFocus(Qt::OtherFocusReason);
    zoomLarger->setEnabled(larger);
    zoomSmaller->setEnabled(smaller);
}

void FigureViewerViewController::zoomIn()
{
    // The buttons add a fixed step where the pinch multiplies. A step past the limit is clamped by
    // the scroll view.
    figureScrollView->setMagnification(figureScrollView->magnification() + figureMagnificationStep);
    updateZoomButtons();
}

void FigureViewerViewController::zoomOut()
{
    figureScrollView->setMagnification(figureScrollView->magnification() - figureMagnificationStep);
    updateZoomButtons();
}

void FigureViewerViewController::viewInBook()
{
    // The reader may be gone while its viewer is still open, so the weak delegate is locked and
    // asked again at the moment of the click.
    const auto delegate = delegate_.lock();
    if (imageLocation_ && delegate && delegate->canViewInBook())
        delegate->viewInBook(*imageLocation_);
}

// Shows the arrows while the pointer is over the figure pane. Only the icons change here; whether
// the buttons are enabled is decided in updateFigureNavigation.
void FigureViewerViewController::onMouseEntered(QWidget*)
{
    themedIcon(nextFigure, QStringLiteral("arrow_r"));
    themedIcon(previousFigure, QStringLiteral("arrow_l"));
}

void FigureViewerViewController::onMouseExited(QWidget*, bool)
{
    themedIcon(nextFigure, QString());
    themedIcon(previousFigure, QString());
}

// Called by the popup as it closes. The menu entry goes at once, while the window it is registered
// under still exists.
void FigureViewerViewController::popupWillClose(platform::Window* window)
{
    if (window && windowManagerPresent())
        windows::removeFigureViewerMenuItem(window);
    // The presenter goes after this turn; with it the window and the viewer.
    const QPointer<FigureViewerViewController> self(this);
    // Deleting the presenter right here would destroy it in the middle of its own call. If the
    // viewer is gone or the popup was already released, the delayed step does nothing.
    platform::mainAsync([self] {
        if (!self || !self->popup_)
            return;
        self->popup = nullptr;
        // Released before the deletion, so popup_ is null when the viewer's destructor runs and
        // the presenter is not deleted a second time. The viewer may be gone after the delete, so
        // nothing may use self past it.
        auto* presenter = self->popup_.release();
        presenter->willCloseDelegate.reset();
        delete presenter;
    });
}

// Only asks the popup to close; the clean-up follows in popupWillClose. Does nothing while no
// window is open.
void FigureViewerViewController::closeViewer()
{
    if (popup_)
        popup_->close();
}

bool FigureViewerViewController::respondsToSelector(const QString& selector) const
{
    static const QStringList selectors { QStringLiteral("closeBook:"),
        QStringLiteral("openFigureViewerSubmenu:"), QStringLiteral("closeAll:"),
        QStringLiteral("closeAllFigureViewers:"), QStringLiteral("bringAllFigureViewersToFront:"),
        QStringLiteral("cascadeFigureViewers:"), QStringLiteral("stackFigureViewers:"),
        QStringLiteral("selectFigureViewer:") };
    return selectors.contains(selector);
}

// Carries out the menu commands. Those that act on all viewers need windowManagerPresent, while
// closing this viewer or selecting one does not.
void FigureViewerViewController::performSelector(const QString& selector, QObject* sender)
{
    if (selector == QLatin1String("closeBook:")) {
        closeViewer();
    } else if (selector == QLatin1String("closeAllFigureViewers:")) {
        if (!windowManagerPresent())
            return;
        for (platform::Window* window : platform::Window::allWindows())
            if (auto* viewer = windows::figureViewerOf(window)) {
                if (viewer->popup)
                    viewer->popup->close();
                // Removed here as well, because popupWillClose does so only while the closed
                // viewer's own reader is present.
                windows::removeFigureViewerMenuItem(window);
            }
    } else if (selector == QLatin1String("bringAllFigureViewersToFront:")) {
        if (windowManagerPresent())
            windows::bringAllFigureViewersToFront();
    } else if (selector == QLatin1String("cascadeFigureViewers:")) {
        if (windowManagerPresent())
            windows::cascadeFigureViewers();
    } else if (selector == QLatin1String("stackFigureViewers:")) {
        if (windowManagerPresent())
            windows::stackFigureViewers();
    } else if (selector == QLatin1String("selectFigureViewer:")) {
        const auto* item = qobject_cast<QAction*>(sender);
        // The menu item carries the window number as an int. Other data is refused, since toInt
        // turns what it cannot convert into 0, which would then be compared as a window number.
        if (!item || item->data().typeId() != QMetaType::Int)
            return;
        for (platform::Window* window : platform::Window::allWindows())
            if (window->windowNumber() == item->data().toInt()) {
                window->orderFront();
                return;
            }
    }
}

// Decides which menu items are enabled while the viewer handles them; a selector not named here is
// disabled.
bool FigureViewerViewController::validateMenuItem(QAction* item)
{
    const QString selector = platform::selectorOf(item);
    // While the viewer is key, File > Close closes it and the Window menu
    // lists the viewers.
    if (selector == QLatin1String("selectFigureViewer:") || selector == QLatin1String("closeBook:")
        || selector == QLatin1String("openFigureViewerSubmenu:"))
        return true;
    // The commands for all viewers also need at least one viewer entry in the Window menu to act
    // on.
    if (selector == QLatin1String("closeAllFigureViewers:")
        || selector == QLatin1String("bringAllFigureViewersToFront:")
        || selector == QLatin1String("cascadeFigureViewers:")
        || selector == QLatin1String("stackFigureViewers:"))
        return windowManagerPresent() && windows::hasFigureViewerMenuItems();
    return false;
}

} // namespace figures
