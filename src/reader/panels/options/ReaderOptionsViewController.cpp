/*
 * Builds the popup with a book's page view, zoom, text size, layout and highlighting options, and
 * keeps it in step with the reader. populate starts each showing: it loads the view, reads the
 * page's state into the controls, places the rows and binds the handlers through bindViewModel.
 * User choices leave through the coordinator or the view model, while scale changes come back
 * through _scaleValue. Code moves the sliders as well as the user, so settingSliders_ marks the
 * moves made by code and keeps them from being sent out as choices. The two layout methods work
 * out row tops, which layoutRows turns into geometry.
 */
#include "reader/panels/options/ReaderOptionsViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderViewModel.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/controls/Slider.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QAbstractButton>

#include <algorithm>
#include <cmath>

namespace options {

namespace {

const QColor black { 0x00, 0x00, 0x00 };
const QColor white { 0xFF, 0xFF, 0xFF };
const QColor separator { 0xDA, 0xDA, 0xDA };

constexpr int popupWidth = 320;
constexpr int side = 16;
constexpr int rowHeight = 24;

void titleButton(QAbstractButton* button, const QString& title)
{
    button->setText(platform::localized(title));
    button->setFont(toolkit::systemFont(13));
    QPalette p = button->palette();
    p.setColor(QPalette::WindowText, black);
    p.setColor(QPalette::ButtonText, black);
    button->setPalette(p);
}

void setHeading(QLabel* label, const QString& title)
{
    label->setText(platform::localized(title));
    label->setFont(toolkit::systemFont(13));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, black);
    label->setPalette(p);
    // The heading itself gets no role; for PAGE VIEW, viewDidLoad puts the same text on
    // pageViewBox as its label.
    platform::Accessibility::setRole(label, platform::AccessibilityRole::None);
}

// Besides the tool tip, the text becomes either the accessibility label or the help. The radios
// pass false, because their label is set by updateRadioAccessibility and must not be replaced by
// the longer tip.
void setTip(QWidget* widget, const QString& text, bool asLabel)
{
    widget->setToolTip(platform::localized(text));
    if (asLabel)
        platform::Accessibility::setLabel(widget, platform::localized(text));
    else
        platform::Accessibility::setHelp(widget, platform::localized(text));
}

toolkit::BasicButton* makeStepButton(QWidget* parent, const QString& title)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setFlat(true);
    button->setText(title);
    return button;
}

} // namespace

ReaderOptionsViewController::ReaderOptionsViewController(QObject* parent)
    : platform::ViewController(parent)
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
}

ReaderOptionsViewController::~ReaderOptionsViewController() = default;

void ReaderOptionsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->resize(popupWidth, 339);
    pageViewBox = new QFrame(root);
    pageViewBox->setFrameShape(QFrame::StyledPanel);
    pageViewLabel = new QLabel(root);
    // The three radios share root as their parent, which makes Qt treat them as one exclusive
    // group: checking one unchecks the others, and the code below relies on that instead of
    // clearing them.
    fitWidthButton = new QRadioButton(root);
    fitHeightButton = new QRadioButton(root);
    zoomButton = new QRadioButton(root);
    pageZoomSmallerButton = makeStepButton(root, QStringLiteral("−"));
    pageZoomSlider = new toolkit::CustomSlider(root);
    pageZoomLargerButton = makeStepButton(root, QStringLiteral("+"));
    // A container of its own for the text size row, so that hiding it hides the label, both
    // buttons and the slider at once. Its children are placed in its coordinates, not in the
    // root's.
    textSizeView = new toolkit::ColorView(root);
    textSizeLabel = new QLabel(textSizeView);
    fontSizeSmallerButton = makeStepButton(textSizeView, QStringLiteral("A"));
    fontSizeSlider = new toolkit::CustomSlider(textSizeView);
    fontSizeLargerButton = makeStepButton(textSizeView, QStringLiteral("A"));
    fontSizeLargerButton->setFont(toolkit::systemFont(20));
    facingPagesButton = new QCheckBox(root);
    continuousScrollButton = new QCheckBox(root);
    lineAboveFastHighlights = new QFrame(root);
    lineAboveFastHighlights->setFrameShape(QFrame::NoFrame);
    lineAboveFastHighlights->setAutoFillBackground(true);
    QPalette lp = lineAboveFastHighlights->palette();
    lp.setColor(QPalette::Window, separator);
    lineAboveFastHighlights->setPalette(lp);
    settingsLabel = new QLabel(root);
    fastHighlightingButton = new QCheckBox(root);
    for (auto* slider : { pageZoomSlider.data(), fontSizeSlider.data() })
        slider->setOrientation(Qt::Horizontal);
    setView(root);

    // Connected once for the life of the view, unlike the handlers in bindViewModel, which are
    // replaced at each showing.
    for (QRadioButton* radio : { fitWidthButton.data(), fitHeightButton.data(), zoomButton.data() })
        connect(radio, &QAbstractButton::clicked, this, [this, radio] { radioButton(radio); });
}

void ReaderOptionsViewController::viewDidLoad()
{
    // The cast depends on loadView having installed a ColorView as the root; a root of another
    // type would have to change both places.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColor(white);
    root->setWantsLayer(true);
    static_cast<toolkit::ColorView*>(textSizeView.data())->setWantsLayer(true);
    for (auto* slider : { pageZoomSlider.data(), fontSizeSlider.data() }) {
        slider->knobVisible = true;
        slider->filledColor = QColor(0x00, 0x00, 0xFF);
        slider->emptyColor = white;
    }
    setHeading(pageViewLabel, "PAGE VIEW");
    platform::Accessibility::setLabel(pageViewBox, platform::localized("PAGE VIEW"));
    titleButton(fitWidthButton, "Fit Width");
    setTip(fitWidthButton, "Set page size to fit width", false);
    fitWidthButton->setToolTip(platform::localized("Set page size to fit width"));
    titleButton(fitHeightButton, "Fit Height");
    setTip(fitHeightButton, "Set page size to fit height", false);
    fitHeightButton->setToolTip(platform::localized("Set page size to fit height"));
    titleButton(zoomButton, "Zoom");
    setTip(zoomButton, "Zoom the page size", false);
    zoomButton->setToolTip(platform::localized("Zoom the page size"));
    setTip(pageZoomSlider, "Adjust page size", true);
    setTip(pageZoomLargerButton, "Increase page size", true);
    setTip(pageZoomSmallerButton, "Decrease page size", true);
    setHeading(textSizeLabel, "Text Size");
    setTip(fontSizeSmallerButton, "Decrease text size", true);
    setTip(fontSizeLargerButton, "Increase text size", true);
    setTip(fontSizeSlider, "Adjust text size", true);
    titleButton(facingPagesButton, "Facing Pages");
    setTip(facingPagesButton, "Set page layout to facing pages", true);
    titleButton(continuousScrollButton, "Continuous Scroll");
    setTip(continuousScrollButton,
        "Continuous Scroll allows scrolling to next chapter, rather than using buttons", true);
    setHeading(settingsLabel, "SETTINGS");
    titleButton(fastHighlightingButton, "Fast Highlight");
    setTip(fastHighlightingButton,
        "Fast Highlight enables creation of highlights without using the popup menu", true);
    layoutRows();
}

void ReaderOptionsViewController::setDelegate(popups::PopupsProtocol* presenter)
{
    delegate.set(presenter);
}

// The page the methods here act on comes from the model's navigationProtocol. bookVC, by contrast,
// is only tested for being alive, in continuousScrollChanged. Callers must expect null.
std::shared_ptr<reader::ReaderPageView> ReaderOptionsViewController::pageView() const
{
    const auto vm = model();
    return vm ? vm->navigationProtocol : nullptr;
}

// A missing model, book model or book counts as not side-loaded, so the settings rows then depend
// on the coordinator alone.
bool ReaderOptionsViewController::bookIsSideLoaded() const
{
    const auto vm = model();
    const auto bookModel = vm ? vm->bookViewModel.lock() : nullptr;
    const auto book = bookModel ? bookModel->book() : nullptr;
    return book && book->isSideLoaded();
}

// Yields 0 also when the model, book model or book is missing, and populate and
// continuousScrollChanged treat that like a book of kind 0.
int ReaderOptionsViewController::bookContentKind() const
{
    const auto vm = model();
    const auto bookModel = vm ? vm->bookViewModel.lock() : nullptr;
    const auto book = bookModel ? bookModel->book() : nullptr;
    return book ? book->contentKind() : 0;
}

// QSlider holds integers, so a position is the scale multiplied by zoomSliderResolution; this
// divides it back, and setZoomValue does the reverse with rounding.
double ReaderOptionsViewController::zoomValue() const
{
    return pageZoomSlider->value() / zoomSliderResolution;
}

// Moves the slider without sending the scale to the coordinator again. The flag ends up false
// whatever it was before, so a call from inside another guarded stretch would end that guard
// early.
void ReaderOptionsViewController::setZoomValue(double scale)
{
    settingSliders_ = true;
    pageZoomSlider->setValue(int(std::lround(scale * zoomSliderResolution)));
    settingSliders_ = false;
}

void ReaderOptionsViewController::populate(toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinator,
    const std::shared_ptr<reader::ReaderPageView>& pageViewToShow)
{
    // Called for its effect: everything below dereferences controls that loadView creates.
    view();
    // Stored before the refresh, because refreshStates and the layouts read it to decide on
    // highlighting, continuous scrolling and the settings rows.
    readerCoordDelegate = std::move(coordinator);
    bookVC = pageViewToShow;
    if (pageViewToShow) {
        refreshStates();
        // A book with a content kind gets only the rows its page supports, closed up without gaps.
        // Kind 0 keeps a nearly fixed set of rows, and updateEnabledStates greys out those that do
        // not apply.
        if (bookContentKind() != 0) {
            layoutForBook();
        } else {
            layoutOptions();
            updateEnabledStates();
        }
    }
    bindViewModel();
}

// Has to follow any change of the checked radio, whether by a click or by setChecked, so that the
// spoken selection matches the shown one.
void ReaderOptionsViewController::updateRadioAccessibility()
{
    const std::pair<QRadioButton*, const char*> radios[]
        = { { fitWidthButton, "Fit Width" }, { fitHeightButton, "Fit Height" }, { zoomButton, "Zoom" } };
    for (const auto& [radio, name] : radios) {
        platform::Accessibility::setSelectionLabel(radio, platform::localized(name));
    }
}

void ReaderOptionsViewController::bindViewModel()
{
    // Replacing the bag drops the subscription and connections of the previous showing. Without
    // this, a second populate would leave two handlers on a button, and one click would step
    // twice.
    disposeBag = std::make_unique<rx::DisposeBag>();
    const auto vm = model();
    const auto page = pageView();
    if (!vm || !page)
        return;
    QPointer<ReaderOptionsViewController> self(this);
    vm->_scaleValue.asObservable()
        .subscribe([self](double scale) {
            // isHidden is true only for a slider that is itself hidden, as the layouts do when the
            // page cannot zoom. isVisible would also be false while the popup is not on screen
            // yet, and the update would be lost.
            if (self && !self->pageZoomSlider->isHidden())
                self->setZoomValue(scale);
        })
        .disposed(*disposeBag);

    settingSliders_ = true;
    // The range precedes the value, here and for the zoom slider, because a slider clamps a new
    // value to the range it has at that moment.
    fontSizeSlider->setRange(page->minTextSize(), page->maxTextSize());
    fontSizeSlider->setValue(page->textSize());
    fontSizeSlider->setTracking(true);
    zoomButton->setEnabled(page->canZoom());
    pageZoomSlider->setRange(int(std::lround(page->minScale() * zoomSliderResolution)),
        int(std::lround(page->maxScale() * zoomSliderResolution)));
    pageZoomSlider->setValue(int(std::lround(page->scale() * zoomSliderResolution)));
    pageZoomSlider->setTracking(true);
    settingSliders_ = false;
    // A step of at least one size, so that the buttons always move the text.
    textStep_ = std::max(1, (page->maxTextSize() - page->minTextSize()) / 10);
    // A tenth of the span between the smallest and the largest scale, in units of scale; stepZoom
    // multiplies it by the resolution again to get slider positions.
    zoomStep_ = (pageZoomSlider->maximum() - pageZoomSlider->minimum()) / zoomSliderResolution / 10;

    // Ties a Qt connection to disposeBag, so that it ends with the bag and not only with the
    // controller.
    const auto connectFor = [this](QMetaObject::Connection connection) {
        disposeBag->add(rx::Disposable([connection] { QObject::disconnect(connection); }));
    };
    connectFor(connect(fontSizeSmallerButton, &QAbstractButton::clicked, this, [this] { stepText(-1); }));
    connectFor(connect(fontSizeLargerButton, &QAbstractButton::clicked, this, [this] { stepText(1); }));
    connectFor(connect(pageZoomSmallerButton, &QAbstractButton::clicked, this, [this] { stepZoom(-1); }));
    connectFor(connect(pageZoomLargerButton, &QAbstractButton::clicked, this, [this] { stepZoom(1); }));
    // Reached with the flag clear when the user moves the slider. With tracking on, this runs
    // throughout a drag, so the page follows the knob.
    connectFor(connect(pageZoomSlider, &QSlider::valueChanged, this, [this](int) {
        if (settingSliders_)
            return;
        // Moving the slider implies the Zoom mode. setChecked does not emit clicked, so
        // radioButton does not run and the scale is sent just once, below.
        zoomButton->setChecked(true);
        updateRadioAccessibility();
        if (auto coordinator = readerCoordDelegate.lock())
            coordinator->setScale(zoomValue());
    }));
    connectFor(connect(fontSizeSlider, &QSlider::valueChanged, this, [this](int) {
        if (!settingSliders_)
            setTextSizeFromSlider();
    }));
    connectFor(connect(fastHighlightingButton, &QAbstractButton::clicked, this, [this] {
        if (auto coordinator = readerCoordDelegate.lock())
            coordinator->_fastHighlightingIsOn.onNext(fastHighlightingButton->isChecked());
    }));
    connectFor(connect(
        continuousScrollButton, &QAbstractButton::clicked, this, [this] { continuousScrollChanged(); }));
    connectFor(connect(facingPagesButton, &QAbstractButton::clicked, this, [this] { facingPagesChanged(); }));
}

// Shared by the slider's handler and the step buttons. The size goes to the view model only while
// there is a coordinator and a page that accepts text sizes; otherwise the slider moves with no
// effect on the book.
void ReaderOptionsViewController::setTextSizeFromSlider()
{
    const auto page = pageView();
    const auto vm = model();
    if (readerCoordDelegate && page && page->canSetTextSize() && vm)
        vm->setTextSize(fontSizeSlider->value());
}

// The guard silences the valueChanged handler, and the explicit call at the end then sends the
// size once. At either end of the range the slider clamps the value, so the limit is sent again.
void ReaderOptionsViewController::stepText(int direction)
{
    settingSliders_ = true;
    fontSizeSlider->setValue(fontSizeSlider->value() + direction * textStep_);
    settingSliders_ = false;
    setTextSizeFromSlider();
}

// Works like stepText: the move is guarded and the scale sent once at the end. The scale is read
// back from the slider, so it is already clamped to the page's range and rounded to a slider
// position.
void ReaderOptionsViewController::stepZoom(int direction)
{
    settingSliders_ = true;
    pageZoomSlider->setValue(
        pageZoomSlider->value() + int(std::lround(direction * zoomStep_ * zoomSliderResolution)));
    settingSliders_ = false;
    zoomButton->setChecked(true);
    updateRadioAccessibility();
    if (auto coordinator = readerCoordDelegate.lock())
        coordinator->setScale(zoomValue());
}

void ReaderOptionsViewController::continuousScrollChanged()
{
    // Saved before the switch is announced, since refreshStates below overwrites the radios with
    // whatever the page reports after it.
    saveViewStates();
    if (auto coordinator = readerCoordDelegate.lock())
        coordinator->_continuousScrollIsOn.onNext(continuousScrollButton->isChecked());
    // Switching may change what the page supports, so the rows are worked out again: visibility
    // for a book with a content kind, enabled states for kind 0.
    if (bookVC.lock()) {
        refreshStates();
        if (bookContentKind() != 0)
            layoutForBook();
        else
            updateEnabledStates();
    }
    restoreViewStates();
}

// The fit or zoom is saved before the view model changes the layout and put back right after it,
// ahead of closing the popup, so the page is already settled when showViewOptions runs later.
void ReaderOptionsViewController::facingPagesChanged()
{
    saveViewStates();
    if (auto vm = model())
        vm->setFacingPages(facingPagesButton->isChecked());
    restoreViewStates();
    if (auto popup = delegate.lock())
        popup->close();
    // The popup opens again with the new layout, unless the reader (or its
    // tab) has gone meanwhile.
    QPointer<ReaderOptionsViewController> self(this);
    // The delayed call gets its own copy of the reference, and locks it only when it runs.
    const auto coordinatorRef = readerCoordDelegate;
    platform::mainAfter(reopenDelay, [self, coordinatorRef] {
        if (!self)
            return;
        auto coordinator = coordinatorRef.lock();
        if (coordinator && coordinator->readerOptionsButton && !coordinator->readerOptionsImage.isNull())
            coordinator->showViewOptions(coordinator->readerOptionsButton, coordinator->readerOptionsImage);
    });
}

// Runs on clicked, which a user's click emits and setChecked does not. The methods that mirror the
// page's state can therefore check a radio without sending a fit or a scale to the coordinator.
void ReaderOptionsViewController::radioButton(QObject* sender)
{
    auto coordinator = readerCoordDelegate.lock();
    if (sender == fitWidthButton) {
        if (coordinator)
            coordinator->fitWidth();
    } else if (sender == fitHeightButton) {
        if (coordinator)
            coordinator->fitHeight();
    } else if (sender == zoomButton) {
        const bool zooming = zoomButton->isChecked();
        pageZoomSlider->setEnabled(zooming);
        pageZoomSmallerButton->setEnabled(zooming);
        pageZoomLargerButton->setEnabled(zooming);
        if (coordinator)
            coordinator->setScale(zoomValue());
    }
    updateRadioAccessibility();
}

// Reads the page into the controls and sends nothing. Fitting the width wins over fitting the
// height, and a page that reports neither shows as Zoom. Without a page the controls keep their
// last state.
void ReaderOptionsViewController::refreshStates()
{
    const auto page = pageView();
    if (!page)
        return;
    if (page->isFittingWidth())
        fitWidthButton->setChecked(true);
    else if (page->isFittingHeight())
        fitHeightButton->setChecked(true);
    else
        zoomButton->setChecked(true);
    facingPagesButton->setChecked(page->isShowingFacingPages());
    const bool zooming = zoomButton->isChecked();
    pageZoomSlider->setEnabled(zooming);
    pageZoomSmallerButton->setEnabled(zooming);
    pageZoomLargerButton->setEnabled(zooming);
    const auto vm = model();
    fastHighlightingButton->setChecked(readerCoordDelegate && vm && vm->savedFastHighlighting());
    // The saved preference shows as on only if this page can scroll continuously, so the box may
    // be clear while the preference is set.
    continuousScrollButton->setChecked(
        page->canSetContinuousScroll() && vm && vm->savedContinuousScrolling());
    updateRadioAccessibility();
}

// Pairs with restoreViewStates around a change that may disturb the page's fit or scale. It reads
// the controls, not the page, so it must run before anything refreshes them.
void ReaderOptionsViewController::saveViewStates()
{
    savedFitWidth = fitWidthButton->isChecked();
    savedFixHieght = fitHeightButton->isChecked();
    savedScale = zoomButton->isChecked();
    savedScaleValue = zoomValue();
}

// Puts the saved mode back if the page still allows it after the change. A mode it no longer
// supports is skipped, leaving the page as the change left it.
void ReaderOptionsViewController::restoreViewStates()
{
    const auto page = pageView();
    const auto vm = model();
    if (!page || !vm)
        return;
    if (savedFitWidth && page->canFitWidth()) {
        vm->fitWidth();
    } else if (savedFixHieght && page->canFitHeight()) {
        vm->fitHeight();
    } else if (savedScale && page->canZoom()) {
        // The slider is set by hand, under its guard, and the page gets the scale directly, so the
        // coordinator receives no setScale from the valueChanged handler.
        setZoomValue(savedScaleValue);
        page->setScale(savedScaleValue);
    }
    // The radios follow what the page reports now, not what was saved, because the saved mode may
    // have been refused above.
    if (page->isFittingWidth())
        fitWidthButton->setChecked(true);
    else if (page->isFittingHeight())
        fitHeightButton->setChecked(true);
    else
        zoomButton->setChecked(true);
    updateRadioAccessibility();
}

// Stacks the supported rows from the top, with h as the next free position. For a page that can
// fit only the width but has all later rows: the box ends at 63, text size starts at 73, facing
// pages at 143, continuous scroll at 173, the settings line at 212, and the view becomes 282 high.
void ReaderOptionsViewController::layoutForBook()
{
    const auto page = pageView();
    if (!page)
        return;
    double h = page->canFitWidth() ? 63 : 10;
    fitWidthButton->setVisible(page->canFitWidth());
    if (page->canFitHeight()) {
        fitHeightButton->show();
        fitHeightTopConstraint = h;
        h += 30;
    } else {
        fitHeightButton->hide();
    }
    const bool zoom = page->canZoom();
    for (QWidget* w :
        { static_cast<QWidget*>(zoomButton.data()), static_cast<QWidget*>(pageZoomSmallerButton.data()),
            static_cast<QWidget*>(pageZoomLargerButton.data()),
            static_cast<QWidget*>(pageZoomSlider.data()) })
        w->setVisible(zoom);
    if (zoom) {
        pageZoomTopConstraint = h;
        h += 27;
    }
    // Each supported page view option raises h above its starting 10, so 10 here means that there
    // is none and the box and heading go away. Changing the starting value means changing this
    // test too.
    if (h != 10) {
        pageViewBox->show();
        pageViewLabel->show();
        pageViewBoxHeightConstraint = h;
        h += 10;
    } else {
        pageViewBox->hide();
        pageViewLabel->hide();
    }
    if (page->canSetTextSize()) {
        textSizeView->show();
        textSizeTopConstraint = h;
        h += 70;
    } else {
        textSizeView->hide();
    }
    if (page->canSetFacingPages()) {
        facingPagesButton->show();
        facingPagesTopConstraint = h;
        h += 30;
    } else {
        facingPagesButton->hide();
    }
    if (readerCoordDelegate && page->canSetContinuousScroll()) {
        continuousScrollButton->show();
        continuousScrollTopConstraint = h;
        h += 35;
    } else {
        continuousScrollButton->hide();
    }
    // Highlighting needs the coordinator to receive the choice and is offered only for books that
    // are not side-loaded.
    const bool settings = readerCoordDelegate && !bookIsSideLoaded();
    fastHighlightingButton->setVisible(settings);
    lineAboveFastHighlights->setVisible(settings);
    settingsLabel->setVisible(settings);
    if (settings) {
        h += 4;
        fastHighlightsTopConstraint = h;
        h += 70;
    }
    view()->resize(view()->width(), int(h));
    layoutRows();
}

// The layout for content kind 0, where only the zoom and text size rows come and go. With both,
// zoom sits at 93, the box ends at 120, text size starts at 130, facing pages at 200, continuous
// scroll at 230 and the settings line at 269, for a height of 339. With neither, the height is
// 242.
void ReaderOptionsViewController::layoutOptions()
{
    const auto page = pageView();
    fitWidthButton->show();
    fitHeightButton->show();
    fitHeightTopConstraint = 63;
    double h = 93;
    const bool zoom = page && page->canZoom();
    for (QWidget* w :
        { static_cast<QWidget*>(zoomButton.data()), static_cast<QWidget*>(pageZoomSmallerButton.data()),
            static_cast<QWidget*>(pageZoomLargerButton.data()),
            static_cast<QWidget*>(pageZoomSlider.data()) })
        w->setVisible(zoom);
    if (zoom) {
        pageZoomTopConstraint = 93;
        h = 120;
    }
    pageViewBox->show();
    pageViewLabel->show();
    pageViewBoxHeightConstraint = h;
    h += 10;
    if (page && page->canSetTextSize()) {
        textSizeView->show();
        textSizeTopConstraint = h;
        h += 70;
    } else {
        textSizeView->hide();
    }
    facingPagesButton->show();
    facingPagesTopConstraint = h;
    continuousScrollButton->show();
    h += 30;
    continuousScrollTopConstraint = h;
    fastHighlightingButton->show();
    lineAboveFastHighlights->show();
    settingsLabel->show();
    h += 35 + 4;
    fastHighlightsTopConstraint = h;
    h += 70;
    view()->resize(view()->width(), int(h));
    layoutRows();
}

// Greys out what the page cannot do, for the layout that keeps such rows visible. It runs after
// refreshStates in both callers, so for the zoom controls canZoom has the last word here.
void ReaderOptionsViewController::updateEnabledStates()
{
    const auto page = pageView();
    if (!page)
        return;
    fitWidthButton->setEnabled(page->canFitWidth());
    fitHeightButton->setEnabled(page->canFitHeight());
    for (QWidget* w :
        { static_cast<QWidget*>(zoomButton.data()), static_cast<QWidget*>(pageZoomSmallerButton.data()),
            static_cast<QWidget*>(pageZoomLargerButton.data()),
            static_cast<QWidget*>(pageZoomSlider.data()) })
        w->setEnabled(page->canZoom());
    for (QWidget* w :
        { static_cast<QWidget*>(textSizeLabel.data()), static_cast<QWidget*>(fontSizeSmallerButton.data()),
            static_cast<QWidget*>(fontSizeLargerButton.data()),
            static_cast<QWidget*>(fontSizeSlider.data()) })
        w->setEnabled(page->canSetTextSize());
    facingPagesButton->setEnabled(page->canSetFacingPages());
    continuousScrollButton->setEnabled(readerCoordDelegate && page->canSetContinuousScroll());
    const bool settings = readerCoordDelegate && !bookIsSideLoaded();
    settingsLabel->setEnabled(settings);
    fastHighlightingButton->setEnabled(settings);
}

// Applies the computed tops to the widgets; call it after changing a top or the view's width.
// Hidden rows are placed too, with whatever top they had last, which does not show.
void ReaderOptionsViewController::layoutRows()
{
    const int w = view()->width();
    // The height constraint is measured from the top of the view, so the box, starting at 4, is 4
    // shorter: a constraint of 120 gives a height of 116 and a bottom edge at 120.
    pageViewBox->setGeometry(8, 4, w - 16, int(pageViewBoxHeightConstraint) - 4);
    pageViewLabel->setGeometry(side, 8, w - 2 * side, 20);
    fitWidthButton->setGeometry(side + 4, 33, w - 2 * side, rowHeight);
    fitHeightButton->setGeometry(side + 4, int(fitHeightTopConstraint), w - 2 * side, rowHeight);
    const int zoomY = int(pageZoomTopConstraint);
    zoomButton->setGeometry(side + 4, zoomY, 70, rowHeight);
    pageZoomSmallerButton->setGeometry(side + 78, zoomY, 24, rowHeight);
    // The slider fills what the fixed parts leave: at a width of 320 it runs from 120 to 278, and
    // the larger button starts at 280.
    pageZoomSlider->setGeometry(side + 104, zoomY, w - side * 2 - 104 - 26, rowHeight);
    pageZoomLargerButton->setGeometry(w - side - 24, zoomY, 24, rowHeight);
    textSizeView->setGeometry(0, int(textSizeTopConstraint), w, 70);
    textSizeLabel->setGeometry(side, 6, w - 2 * side, 20);
    fontSizeSmallerButton->setGeometry(side, 32, 28, 28);
    // Relative to textSizeView, like the label and buttons around it, so moving the row means
    // changing only textSizeTopConstraint. At a width of 320 the slider spans 48 to 272, between
    // buttons that end at 44 and start at 276.
    fontSizeSlider->setGeometry(side + 32, 34, w - 2 * side - 64, rowHeight);
    fontSizeLargerButton->setGeometry(w - side - 28, 32, 28, 28);
    facingPagesButton->setGeometry(side, int(facingPagesTopConstraint), w - 2 * side, rowHeight);
    continuousScrollButton->setGeometry(side, int(continuousScrollTopConstraint), w - 2 * side, rowHeight);
    const int settingsY = int(fastHighlightsTopConstraint);
    lineAboveFastHighlights->setGeometry(0, settingsY, w, 1);
    settingsLabel->setGeometry(side, settingsY + 8, w - 2 * side, 20);
    fastHighlightingButton->setGeometry(side, settingsY + 36, w - 2 * side, rowHeight);
}

} // namespace options
