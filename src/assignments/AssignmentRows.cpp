/*
 * Draws one assignment as a row that opens to show its readings and an archive button, and
 * provides the picture and text for an empty list. configure() may be called again and again on
 * the same row: it replaces the assignment, reuses the reading rows, binds to the new completion
 * value and sets the open or closed state at once. User clicks take another path,
 * toggleExpanded(), which animates the height and leaves the final state to expansionDidToggle().
 * Opening and archiving are passed to the coordinator, which the row holds only weakly.
 */
#include "assignments/AssignmentRows.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/Expansion.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/Layer.h"

#include <QEvent>
#include <QVBoxLayout>

#include <map>
#include <tuple>

namespace assignments {

using platform::Accessibility;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;
using toolkit::systemFont;

namespace {
QColor hex(const char* text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

// The catalogue's image tinted in the colour and turned by the angle, made
// once: a list of hundreds of rows asks for the same few.
QImage tintedAsset(const QString& name, const QColor& color, int degrees = 0)
{
    // Shared by all rows and kept for the life of the program, with one entry per name, colour and
    // angle. The map has no lock, so calls must stay on one thread. Returning a QImage by value is
    // cheap, as copies share their pixels.
    static std::map<std::tuple<QString, QRgb, int>, QImage> made;
    const auto key = std::make_tuple(name, color.rgba(), degrees);
    const auto found = made.find(key);
    if (found != made.end())
        return found->second;
    QImage image = toolkit::tintedImage(platform::AssetCatalog::image(name), color);
    if (degrees != 0)
        image = toolkit::rotatedImage(image, degrees);
    return made.emplace(key, image).first->second;
}

// The ring at the fraction in the colour at once, without sweeping to it.
void showRing(toolkit::PercentCircleButton* circle, const QColor& color, float fraction)
{
    // Sets the button's own values as well as its layers, so that both agree. Running animations
    // are removed, since one left from an earlier value would go on drawing over the new one.
    circle->percent = fraction;
    circle->fillColor = color;
    circle->myFillColor = color;
    circle->progressLayer->removeAllAnimations();
    circle->progressLayer->setStrokeColor(color);
    circle->progressLayer->setStrokeEnd(fraction);
    circle->progressLayer->setHidden(false);
    circle->progressLineLayer->setHidden(false);
}
} // namespace

InfoPanelAssignmentItem::InfoPanelAssignmentItem()
    : color6A(hex("#007fad"))
    , color8A(hex("#005a75"))
{
    setIdentifier(QStringLiteral("InfoPanelAssignmentItem"));
    // One chevron image serves both states: turned by 270 degrees for an open row and by 90 for a
    // closed one.
    upArrowImage_ = tintedAsset(QStringLiteral("chevron_left_large"), color6A, 270);
    downArrowImage_ = tintedAsset(QStringLiteral("chevron_left_large"), color6A, 90);
}

InfoPanelAssignmentItem::~InfoPanelAssignmentItem() = default;

void InfoPanelAssignmentItem::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(identifier());
    innerView = new toolkit::BasicView(root);
    innerView->setObjectName(QStringLiteral("innerView"));
    titleButton = new toolkit::BasicButton(innerView);
    titleButton->setObjectName(QStringLiteral("titleButton"));
    titleButton->setFlat(true);
    progressCircle = new toolkit::PercentCircleButton(innerView);
    progressCircle->setObjectName(QStringLiteral("progressCircle"));
    // The ring is the circle's look: no button bevel over it.
    progressCircle->setFlat(true);
    readingsScrollView = new QWidget(innerView);
    readingsScrollView->setObjectName(QStringLiteral("readingsScrollView"));
    readingsTableView = new QWidget(readingsScrollView);
    readingsTableView->setObjectName(QStringLiteral("readingsTableView"));
    auto* rows = new QVBoxLayout(readingsTableView);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    actionButton = new toolkit::BasicButton(innerView);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setFlat(true);
    // The children have no layout manager; the resize events of the root, caught by this filter,
    // keep them in place.
    root->installEventFilter(this);
    setView(root);
}

// The filter is installed before setView(), so the first test keeps an early event from asking for
// a view that is not set yet. The event is always passed on to the base class.
bool InfoPanelAssignmentItem::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

// Places the children by hand. At a width of 400 the title runs from 12 to 328 and the circle from
// 340 to 380. The readings begin at the collapsed height, outside a closed row, and the archive
// button sits 4 pixels below the last one. Without an assignment there are zero readings.
void InfoPanelAssignmentItem::layOut()
{
    const int w = view()->width();
    innerView->setGeometry(0, 0, w, view()->height());
    titleButton->setGeometry(12, 12, std::max(40, w - 84), 40);
    progressCircle->setGeometry(w - 60, 12, 40, 40);
    const int readings = assignment ? int(assignment->readings.size()) : 0;
    readingsScrollView->setGeometry(16, viewCollapsedHeight, std::max(0, w - 32), tableItemHeight * readings);
    readingsTableView->setGeometry(readingsScrollView->rect());
    actionButton->setGeometry(16, viewCollapsedHeight + tableItemHeight * readings + 4, 260, 32);
}

void InfoPanelAssignmentItem::viewDidLoad()
{
    innerView->setWantsLayer(true);
    innerView->setBackgroundColor(hex("#FFFFFF"));
    innerView->layer()->setBorderWidth(1);
    innerView->layer()->setBorderColor(hex("#DADADA"));
    innerView->layer()->setCornerRadius(4);
    innerView->focusMeDelegate.set(static_cast<toolkit::FocusMeProtocol*>(this));
    titleButton->setStyleSheet(view()->layoutDirection() == Qt::RightToLeft
            ? QStringLiteral("text-align: right;")
            : QStringLiteral("text-align: left;"));
    // Starts closed; configure() sets the state that is wanted.
    setHeight(viewCollapsedHeight);
    actionButton->hide();
    readingsScrollView->hide();
    titleButton->setImage(isExpanded ? upArrowImage_ : downArrowImage_);
    Accessibility::setHelp(
        readingsScrollView, localized(QStringLiteral("Reading assignments for this book")));
    Accessibility::setLabel(readingsScrollView, localized(QStringLiteral("Readings")));
    Accessibility::setLabel(progressCircle, localized(QStringLiteral("Start Assignment")));
    progressCircle->setToolTip(localized(QStringLiteral("Start Assignment")));
    const QPointer<InfoPanelAssignmentItem> self(this);
    connect(titleButton, &QPushButton::clicked, this, [self] {
        if (self)
            self->toggleExpanded();
    });
    connect(actionButton, &QPushButton::clicked, this, [self] {
        if (!self || !self->assignment || !self->assignment->assignmentRecord)
            return;
        // Asks for the opposite of the present state. The row does not restyle itself here; it
        // shows the new state when it is configured again.
        if (auto coordinator = self->delegate.lock())
            coordinator->setAssignmentArchived(!self->assignment->isArchived(), self->assignment->identifier);
    });
    connect(progressCircle, &QPushButton::clicked, this, [self] {
        // A negative index stands for the assignment as a whole, not one of its readings.
        if (self)
            self->openReading(-1);
    });
}

// Lays out explicitly as well, because a resize event comes only when the size changes: a closed
// row reused for an assignment with more readings keeps its height, yet its children have to move.
void InfoPanelAssignmentItem::setHeight(int height)
{
    viewHeight = height;
    view()->setFixedHeight(height);
    layOut();
}

void InfoPanelAssignmentItem::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    color6A = appConfig_->themeColorA(6);
    color8A = appConfig_->themeColorA(8);
    upArrowImage_ = tintedAsset(QStringLiteral("chevron_left_large"), color6A, 270);
    downArrowImage_ = tintedAsset(QStringLiteral("chevron_left_large"), color6A, 90);
    if (titleButton)
        titleButton->setImage(isExpanded ? upArrowImage_ : downArrowImage_);
    // The button's title depends on the assignment, so without one this is left to configure().
    if (assignment)
        styleActionButton();
}

// Needs an assignment; both callers test for one first.
void InfoPanelAssignmentItem::styleActionButton()
{
    const QString title = assignment->isArchived() ? localized(QStringLiteral("Unarchive this assignment"))
                                                   : localized(QStringLiteral("Archive this assignment"));
    toolkit::TextAttributes text;
    text.font = systemFont(14);
    text.foregroundColor = color8A;
    actionButton->setAttributedTitle(toolkit::AttributedString { title, text });
    actionButton->setText(title);
}

void InfoPanelAssignmentItem::configure(std::shared_ptr<AssignmentViewModel> shown,
    std::weak_ptr<library::LibraryCoordinatorProtocol> coordinator, bool expanded,
    std::function<void()> focus)
{
    // Loads the view, since the widgets are used directly below.
    view();
    assignment = std::move(shown);
    delegate = std::move(coordinator);
    focusMethod = std::move(focus);
    // With no assignment the old texts stay, but the circle, the readings and the archive button
    // do nothing, as their handlers test for one.
    if (!assignment)
        return;
    const bool archived = assignment->isArchived();
    // The record's title takes precedence over the view model's own.
    itemName = assignment->assignmentRecord ? assignment->assignmentRecord->title : assignment->title;
    toolkit::TextAttributes title;
    title.font = systemFont(16, toolkit::SystemFontWeight::Semibold);
    title.foregroundColor = archived ? hex("#757575") : hex("#000000");
    titleButton->setAttributedTitle(toolkit::AttributedString { itemName, title });
    titleButton->setText(itemName);
    styleActionButton();
    const int readings = int(assignment->readings.size());
    // Must match layOut(): three readings add three times tableItemHeight to the collapsed height,
    // plus the room for the archive button.
    viewExpandedHeight = viewCollapsedHeight + tableItemHeight * readings + archiveButtonHeight;

    // The progress circle, at its value at once.
    if (archived) {
        progressCircle->setImage(tintedAsset(QStringLiteral("check"), hex("#757575")));
        showRing(progressCircle, hex("#21A921"), 1);
    } else {
        // Not animated, so a reused row does not sweep from the previous assignment's value.
        applyProgress(assignment->overallCompletionPercent.value(), false);
    }

    // The readings: the rows already made are set up again.
    auto* rows = static_cast<QVBoxLayout*>(readingsTableView->layout());
    // With five rows made and two readings, rows 2 to 4 are deleted and 0 and 1 are set up again;
    // with two made and four readings, two are added. Deleting at once, not later, keeps
    // readingRows() from returning them again.
    auto made = readingRows();
    for (std::size_t i = std::size_t(readings); i < made.size(); ++i)
        delete made[i];
    for (int i = 0; i < readings; ++i) {
        const auto& reading = assignment->readings[std::size_t(i)];
        toolkit::LabelButtonCellView* row = nullptr;
        if (std::size_t(i) < made.size()) {
            row = made[std::size_t(i)];
        } else {
            row = new toolkit::LabelButtonCellView(readingsTableView);
            row->setFixedHeight(tableItemHeight);
            rows->addWidget(row);
        }
        // The index goes along as the click's context; onSingleClick() reads it back to find the
        // reading.
        row->setup(reading.desc, reading.completion == 100, archived, reading.desc,
            toolkit::WeakRef<toolkit::MouseClickProtocol>(static_cast<toolkit::MouseClickProtocol*>(this)),
            i);
    }

    // Bindings: later completions of this assignment object, live.
    assignmentDisposeBag_ = rx::DisposeBag();
    const QPointer<InfoPanelAssignmentItem> self(this);
    // The first value is the current one, repeated on subscribing and already shown above, so it
    // is skipped. The new bag has ended the binding to the previous assignment, whose changes
    // would otherwise still move this ring.
    assignment->overallCompletionPercent.asObservable()
        .skip(1)
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](std::int32_t value) {
            if (self)
                self->applyProgress(value, true);
        })
        .disposed(assignmentDisposeBag_);

    // A toggle still running would go on changing the height set below. The flag is cleared here
    // too, because toggleExpanded() ignores clicks while it is set.
    toggleAnimator_.stop();
    toggling_ = false;
    titleButton->setImage(expanded ? upArrowImage_ : downArrowImage_);
    actionButton->setVisible(expanded);
    readingsScrollView->setVisible(expanded);
    setHeight(expanded ? viewExpandedHeight : viewCollapsedHeight);
    isExpanded = expanded;
    const QString tip = expanded
        ? localizedFormat(QStringLiteral("%@, Expanded, click to collapse"), itemName)
        : localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), itemName);
    // One role in both states, so a screen reader reads every row as the
    // same control; whether it is open is its expanded state.
    Accessibility::setRole(titleButton, platform::AccessibilityRole::DisclosureTriangle);
    platform::setAccessibleExpanded(titleButton, expanded);
    titleButton->setToolTip(tip);
    Accessibility::setHelp(titleButton, tip);
}

// Children are listed in the order they were made, and configure() only appends rows or deletes
// from the end, so position i belongs to reading i.
std::vector<toolkit::LabelButtonCellView*> InfoPanelAssignmentItem::readingRows() const
{
    std::vector<toolkit::LabelButtonCellView*> out;
    if (!readingsTableView)
        return out;
    for (QObject* child : readingsTableView->children())
        if (auto* row = qobject_cast<toolkit::LabelButtonCellView*>(child))
            out.push_back(row);
    return out;
}

// An archived assignment keeps the full ring and grey check that configure() gave it, whatever
// values still arrive.
void InfoPanelAssignmentItem::applyProgress(std::int32_t value, bool animated)
{
    if (!assignment || assignment->isArchived())
        return;
    // 45 gives a ring of 0.45 with the play image; 100 or more gives the check image and the green
    // ring.
    const bool complete = value >= 100;
    const QColor fill
        = complete ? hex("#21A921") : (appConfig_ ? appConfig_->themeColorB(6) : hex("#ca500f"));
    progressCircle->setImage(complete ? tintedAsset(QStringLiteral("check"), hex("#21A921"))
                                      : tintedAsset(QStringLiteral("tts_play_web"), hex("#757575")));
    const float fraction = float(value) / 100.0F;
    if (!animated) {
        showRing(progressCircle, fill, fraction);
        return;
    }
    progressCircle->setFillColor(fill);
    progressCircle->percent = fraction;
    progressCircle->setProgress(progressCircle->percent);
}

void InfoPanelAssignmentItem::openReading(int index)
{
    auto coordinator = delegate.lock();
    if (!coordinator || !assignment)
        return;
    // Guards only the upper end, because negative indexes have a meaning here.
    if (index >= int(assignment->readings.size()))
        return;
    // Opening at a certain reading is an extra ability of some coordinators. For others only the
    // assignment's identifier is passed on and the chosen reading is dropped.
    auto* opener = dynamic_cast<AssignmentOpeningProtocol*>(coordinator.get());
    if (!opener) {
        coordinator->openAssignmentWithIdentifier(assignment->identifier);
        return;
    }
    if (index < 0)
        opener->openAssignment(assignment, std::nullopt, std::nullopt);
    else
        opener->openAssignment(assignment, assignment->readings[std::size_t(index)], index);
}

// The pointer form of any_cast yields null for a context of another type, where the other form
// would throw. Negative indexes are refused here, since openReading() would take them for the
// whole assignment.
void InfoPanelAssignmentItem::onSingleClick(QWidget*, const toolkit::Context& context)
{
    const auto* index = std::any_cast<int>(&context);
    if (!index || !assignment || *index < 0 || *index >= int(assignment->readings.size()))
        return;
    openReading(*index);
}

// Gaining focus calls the owner's callback, with which the list scrolls the row into view; losing
// it does nothing.
void InfoPanelAssignmentItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod)
        focusMethod();
}

void InfoPanelAssignmentItem::toggleExpanded()
{
    // A second click during the animation is ignored. isExpanded changes only at its end, so until
    // then it still describes the old state.
    if (toggling_)
        return;
    toggling_ = true;
    // The arrow and the visibility change to the coming state at once. An opening row thus
    // uncovers its readings as it grows, and a closing one shrinks without them.
    titleButton->setImage(isExpanded ? downArrowImage_ : upArrowImage_);
    actionButton->setHidden(isExpanded);
    readingsScrollView->setHidden(isExpanded);
    const int from = viewHeight;
    const int to = isExpanded ? viewCollapsedHeight : viewExpandedHeight;
    setHeight(from);
    const QPointer<InfoPanelAssignmentItem> self(this);
    toggleAnimator_.run(
        this, toggleSeconds,
        [self, from, to](double t) {
            // Moves evenly between the two heights and drops fractions: from 60 to 200, t = 0.5
            // gives 130.
            if (self)
                self->setHeight(int(from + (to - from) * t));
        },
        [self] {
            if (!self)
                return;
            self->toggling_ = false;
            self->expansionDidToggle();
        });
}

void InfoPanelAssignmentItem::expansionDidToggle()
{
    // Flipped first, because the texts and the accessible state below describe the new state.
    isExpanded = !isExpanded;
    const QString tip = isExpanded
        ? localizedFormat(QStringLiteral("%@, Expanded, click to collapse"), itemName)
        : localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), itemName);
    titleButton->setToolTip(tip);
    // Spoken only after a click; configure() sets the same help and state silently, so rebuilding
    // a long list does not announce every row.
    Accessibility::announce(isExpanded
            ? localizedFormat(QStringLiteral("Expanded the %@ section"), itemName)
            : localizedFormat(QStringLiteral("Collapsed the %@ section"), itemName));
    Accessibility::setHelp(titleButton, tip);
    platform::setAccessibleExpanded(titleButton, isExpanded);
    if (view()->window()) {
        Accessibility::postLayoutChanged(view()->window());
        // Called once the final height is set, so that the list can scroll to the whole opened
        // row.
        if (focusMethod)
            focusMethod();
    }
}

// ---- empty state -------------------------------------------------------------------

InfoPanelNullItem::InfoPanelNullItem()
{
    setIdentifier(QStringLiteral("InfoPanelNullItem"));
}

// Builds a fixed picture with a sentence below it. Both labels are children of the root and are
// deleted with it.
void InfoPanelNullItem::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(identifier());
    root->setBackgroundColor(hex("#F6F6F6"));
    auto* layout = new QVBoxLayout(root);
    nullImageView = new QLabel(root);
    nullImageView->setObjectName(QStringLiteral("nullImageView"));
    nullImageView->setAlignment(Qt::AlignCenter);
    nullImageView->setPixmap(
        QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("assignments_null"))));
    helpTextField = new QLabel(
        localized(
            QStringLiteral("Add reading assignments to your book by chapters, page ranges, or snippets!")),
        root);
    helpTextField->setObjectName(QStringLiteral("helpTextField"));
    helpTextField->setAlignment(Qt::AlignCenter);
    // Lets the sentence take several lines in a narrow panel.
    helpTextField->setWordWrap(true);
    helpTextField->setFont(systemFont(18));
    layout->addWidget(nullImageView);
    layout->addWidget(helpTextField);
    setView(root);
}

} // namespace assignments
