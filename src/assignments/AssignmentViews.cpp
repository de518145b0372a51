/*
 * Shows a reader an assignment's progress and carries clicks back to whoever presented the screen:
 * a summary with a list of readings, a step between readings, a completion screen, and a question
 * before leaving for the full book. Each controller builds its widgets in loadView(), gives them
 * texts and fallback colours in viewDidLoad(), and has its theme colours laid over those by
 * setAppConfig(). The setters and configure() call view() first, so that the widgets exist before
 * they are touched. Clicks leave through stored std::function members that are read at the moment
 * of the click, so the connections are made once and the callbacks can be swapped later. The
 * helpers at the top pair a day colour with a theme role, and the three screens and the reading
 * row share them.
 */
#include "assignments/AssignmentViews.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/Layer.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace assignments {

using platform::Accessibility;
using platform::localized;
using toolkit::colorFromHexString;
using toolkit::systemFont;
using toolkit::SystemFontWeight;

namespace {

QColor hex(const char* text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

QFont boldFont(double size)
{
    return systemFont(size, SystemFontWeight::Bold);
}

// A label's text, font, colour (by day; the strong text of the reading
// mode at night) and alignment.
void style(QLabel* label, const QString& text, const QFont& font, const QColor& color, bool centered)
{
    label->setText(text);
    label->setFont(font);
    // Labels are styled again on each configure() or showProgress(), so this runs many times for
    // the same label, under the same "text" key.
    toolkit::onThemeColor(
        label, toolkit::ColorRole::StrongText, color,
        [label](const QColor& shown) {
            // The palette is read afresh on each call and only WindowText is replaced, so other
            // changes made to the label's palette in the meantime survive a change of colour.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, shown);
            label->setPalette(palette);
        },
        QStringLiteral("text"));
    label->setAlignment(centered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

// A screen's or a row's ground: its own colour by day, the role's at night.
void themedGround(toolkit::ColorView* view, toolkit::ColorRole role, const QColor& day)
{
    toolkit::onThemeColor(
        view, role, day,
        [view](const QColor& ground) {
            view->setBackgroundColor(ground);
            view->update();
        },
        QStringLiteral("ground"));
}

// The green of a completed reading: the design's by day, a lighter one at
// night that reads on the dark grounds (at least 4.5:1).
QColor completedGreen(const QWidget* widget)
{
    // The theme is read at the moment of the call, so this has to be called inside a theme
    // callback, as themedRowText() does; a colour worked out once outside would stay at the old
    // theme's green.
    return toolkit::ThemeScope::themeOf(widget) == toolkit::Theme::Night ? hex("#45C445") : hex("#21A921");
}

// A reading row's texts: black, or the completed green, in the mode's form.
void themedRowText(toolkit::BasicButton* button, bool complete)
{
    toolkit::onThemeColor(
        button, toolkit::ColorRole::StrongText, hex("#000000"),
        [button, complete](const QColor& strong) {
            // A completed row ignores the colour handed in and works out its green again. The flag
            // is captured by value, so a row whose completion changes needs another
            // themedRowText() call to change its colour.
            const QColor color = complete ? completedGreen(button) : strong;
            QPalette palette = button->palette();
            for (const auto part : { QPalette::ButtonText, QPalette::WindowText })
                palette.setColor(part, color);
            button->setPalette(palette);
        },
        QStringLiteral("rowText"));
}

// A ring's empty part: the design's light grey by day; at night a grey that
// stands out from the dark ground as a graphic does (at least 3:1).
void themedTrack(toolkit::PercentCircleView* circle)
{
    toolkit::onThemeColor(
        circle, toolkit::ColorRole::BandGround, hex("#ECECEC"),
        [circle](const QColor& band) {
            // The role's colour is used by day only; at night it is replaced by a fixed grey, so
            // the callback has to ask for the theme itself.
            circle->setTrackColor(
                toolkit::ThemeScope::themeOf(circle) == toolkit::Theme::Night ? hex("#8E8E98") : band);
        },
        QStringLiteral("track"));
}

// The width of "Readings Complete" inside a ring: wrapped to two lines
// that lie within the ring's open middle.
constexpr int ringTextWidth = 110;

// The width of a screen's message under its ring: one line for the usual
// texts, wrapping only longer ones.
constexpr int messageWidth = 420;

// The view of the progress and completion screens: the screens' grey, its
// content in a centred column below a stretch, with twice that stretch left
// under it once the content has been added.
std::pair<toolkit::ColorView*, QVBoxLayout*> centredScreen(const QString& name)
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(name);
    root->setWantsLayer(true);
    themedGround(root, toolkit::ColorRole::SunkenGround, hex("#F6F6F6"));
    auto* layout = new QVBoxLayout(root);
    layout->setAlignment(Qt::AlignHCenter);
    // The first of the two stretches. The caller must finish with addStretch(2) after its last
    // widget: spare height is then split one to two, so 300 spare pixels put 100 above the content
    // and 200 below it.
    layout->addStretch(1);
    return { root, layout };
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Wrapping is the default for these labels. The large "3/5" counts turn it off again after
    // creation, since they have to stay on one line.
    label->setWordWrap(true);
    return label;
}

toolkit::BasicButton* makeButton(QWidget* parent, const char* name)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The styled action button of the three screens.
void styleAction(toolkit::BasicButton* button, const QString& title, const QFont& font,
    const QColor& background, const QColor& mouseOver)
{
    // Runs from viewDidLoad() with fixed blues and again from setAppConfig() with the theme's
    // colours, so everything set here must be repeatable on the same button; the later call
    // decides the look.
    toolkit::setMouseOver(
        button, title, Qt::AlignCenter, font, hex("#FFFFFF"), background, hex("#FFFFFF"), mouseOver, 4);
    // The button paints its text with its own font and palette: they carry
    // the title's looks, white on the colour in both states.
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, hex("#FFFFFF"));
    button->setPalette(palette);
    button->setMinimumWidth(200);
    Accessibility::setLabel(button, title);
}

void ring(toolkit::PercentCircleView* circle, int percent, const QColor& inProgress)
{
    // percent is a whole number from 0 to 100, while the circle takes a fraction: 45 gives 0.45.
    // The fill colour is chosen from the whole number, before the division.
    circle->setFillColor(ringColor(percent, inProgress));
    circle->percent = float(percent) / 100.0F;
    circle->setProgress(circle->percent);
}

} // namespace

QString completedOverTotal(int completed, int total)
{
    return QString::number(completed) + QLatin1Char('/') + QString::number(total);
}

QColor ringColor(int percent, const QColor& inProgressColor)
{
    // For whole numbers this means 100 and above: 99 still shows the in-progress colour, 100 the
    // green.
    return percent > 99 ? hex("#21A921") : inProgressColor;
}

// ---- reading row -----------------------------------------------------------------

ReadingsCellView::ReadingsCellView(QWidget* parent)
    : toolkit::ColorView(parent)
{
    setObjectName(QStringLiteral("ReadingsCellView"));
    setFixedHeight(44);
    innerView = new toolkit::ColorView(this);
    innerView->setObjectName(QStringLiteral("innerView"));
    labelButton = makeButton(innerView, "labelButton");
    labelButton->setFlat(true);
    labelButton->setStyleSheet(QStringLiteral("text-align: left;"));
    checkBoxButton = makeButton(innerView, "checkBoxButton");
    checkBoxButton->setFlat(true);
    // A click on either button or on the row itself ends in clicked(); the sender differs, but the
    // context sent along is the same, so the receiver can tell the reading apart without looking
    // at the sender.
    connect(labelButton, &QPushButton::clicked, this, [this] { clicked(labelButton); });
    connect(checkBoxButton, &QPushButton::clicked, this, [this] { clicked(checkBoxButton); });
}

void ReadingsCellView::clicked(QWidget* sender)
{
    // The delegate is looked up at each click. Without one, or with one that doesn't respond to
    // single clicks, the click is dropped.
    if (auto delegate = mouseClickDelegate.lock())
        if (delegate->respondsTo(toolkit::MouseClickProtocol::Selector::SingleClick))
            delegate->onSingleClick(sender, context);
}

void ReadingsCellView::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released elsewhere is no click, and neither is the
    // right button. The two buttons report through their own clicked signals instead.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked(this);
    toolkit::ColorView::mouseReleaseEvent(event);
}

void ReadingsCellView::resizeEvent(QResizeEvent* event)
{
    toolkit::ColorView::resizeEvent(event);
    // The 2 pixel margin turns the row's 44 pixels into 40, which hold a button of 32 with 4 above
    // and below. Across, a row 560 wide has an inner width of 556: the label runs from 10 to 396
    // and the check box from 406 to 546, which leaves 10 between them and 10 at the right. The
    // max() calls keep a very narrow row from getting negative positions or widths.
    innerView->setGeometry(rect().adjusted(2, 2, -2, -2));
    const int w = innerView->width();
    checkBoxButton->setGeometry(std::max(0, w - 150), 4, 140, 32);
    labelButton->setGeometry(10, 4, std::max(0, w - 170), 32);
}

void ReadingsCellView::configure(const QString& title, bool showCheckBox, bool isChecked,
    const QString& checkBoxTitle, const QString& toolTip, toolkit::MouseClickProtocol* delegate,
    const toolkit::Context& rowContext, const std::shared_ptr<shell::AppConfiguration>&, bool isSelected,
    std::int32_t completion)
{
    // The context is kept untouched and handed back with each click, so its type is an agreement
    // between the caller of configure() and the delegate's onSingleClick().
    context = rowContext;
    mouseClickDelegate.set(delegate);
    themedGround(this, toolkit::ColorRole::SunkenGround, hex("#F6F6F6"));
    themedGround(innerView.data(), toolkit::ColorRole::Ground, hex("#FFFFFF"));
    innerView->setWantsLayer(true);
    innerView->layer()->setCornerRadius(8);
    // A selected row has one fixed border colour in both modes. For other rows the border takes
    // the ground's colour and, below, a width of 0, so it doesn't show.
    if (isSelected)
        innerView->layer()->setBorderColor(hex("#684182"));
    else
        toolkit::onThemeColor(
            innerView, toolkit::ColorRole::Ground, hex("#FFFFFF"),
            [inner = innerView.data()](const QColor& ground) { inner->layer()->setBorderColor(ground); },
            QStringLiteral("border"));
    innerView->layer()->setBorderWidth(isSelected ? 1 : 0);
    // A new effect is made on each configure(). setGraphicsEffect() takes ownership of it and
    // deletes the effect set before.
    auto* shadow = new QGraphicsDropShadowEffect(innerView);
    toolkit::onThemeColor(
        innerView, toolkit::ColorRole::Separator, hex("#DADADA"),
        [shadow = QPointer<QGraphicsDropShadowEffect>(shadow)](const QColor& line) {
            if (shadow)
                shadow->setColor(line);
        },
        QStringLiteral("shadow"));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(1);
    innerView->setGraphicsEffect(shadow);
    const bool complete = completion == 100;
    // The day colour, for the attributed titles. The palette set by themedRowText() carries the
    // colour that follows the reading mode.
    const QColor titleColor = complete ? hex("#21A921") : hex("#000000");
    toolkit::TextAttributes text;
    text.font = systemFont(16);
    text.foregroundColor = titleColor;
    labelButton->setAttributedTitle(toolkit::AttributedString { title, text });
    themedRowText(labelButton, complete);
    labelButton->setText(title);
    labelButton->setToolTip(toolTip);
    // The accessible name is the tool tip, not the title. The summary passes the reading's
    // description for both, so there they agree.
    Accessibility::setLabel(labelButton, toolTip);
    // Without a check box the method ends here, so whatever is added below doesn't apply to such
    // rows.
    if (!showCheckBox) {
        checkBoxButton->hide();
        return;
    }
    checkBoxButton->setEnabled(true);
    // An empty image removes a tick left by an earlier configure() when the reading is no longer
    // checked.
    checkBoxButton->setImage(isChecked
            ? toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("check")), hex("#21A921"))
            : QImage());
    toolkit::TextAttributes box;
    box.font = systemFont(13);
    box.foregroundColor = titleColor;
    checkBoxButton->setAttributedTitle(toolkit::AttributedString { checkBoxTitle, box });
    themedRowText(checkBoxButton, complete);
    checkBoxButton->setText(checkBoxTitle);
    // An unchecked box shows only on a selected row. The summary passes isSelected as false and
    // isChecked for a completion of 100, so its rows show the box with "Complete" and otherwise
    // keep it hidden.
    checkBoxButton->setVisible(isChecked || isSelected);
    checkBoxButton->setToolTip(toolTip);
    Accessibility::setLabel(checkBoxButton, toolTip);
}

// ---- the screens' shared step --------------------------------------------------

void AssignmentScreenViewController::scheduleFocusAndAnnouncement(const QString& title)
{
    // The controller can be gone by the time the delay ends, so the callback holds a QPointer and
    // gives up when it is null. The text is formatted now, with the title of this call; a later
    // call schedules its own announcement and doesn't replace this one.
    const QPointer<AssignmentScreenViewController> self(this);
    const QString text = platform::localizedFormat(announcementFormat(), title);
    platform::mainAfter(focusAndAnnouncementDelay, [self, text] {
        if (!self)
            return;
        // Focus moves only when the view is in a window and visible. The announcement below
        // doesn't depend on that and is spoken as long as the controller exists.
        if (self->isViewLoaded() && self->view()->window() && self->view()->isVisible()) {
            self->view()->window()->activateWindow();
            // The target is chosen after the delay, so it reflects the screen's state at that
            // moment: the summary's rows have been rebuilt by then, and VoiceOver may have been
            // switched on or off.
            QWidget* target
                = Accessibility::isVoiceOverEnabled() ? self->voiceOverFocus() : self->keyboardFocus();
            if (target) {
                // setFocus() works whatever the policy is, but StrongFocus also lets the user come
                // back to the target by Tab or by click, even if it is a kind of widget that
                // normally takes no focus, such as a label.
                target->setFocusPolicy(Qt::StrongFocus);
                target->setFocus(Qt::OtherFocusReason);
            }
        }
        Accessibility::announce(text);
    });
}

// ---- summary ----------------------------------------------------------------------

AssignmentFullViewController::AssignmentFullViewController()
{
    setIdentifier(QStringLiteral("AssignmentFullViewController"));
}

AssignmentFullViewController::~AssignmentFullViewController() = default;

void AssignmentFullViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(identifier());
    fullViewProgressCircle = new toolkit::PercentCircleView(root);
    fullViewProgressCircle->setObjectName(QStringLiteral("fullViewProgressCircle"));
    fullViewXofXLabel = makeLabel(root, "fullViewXofXLabel");
    // One line: the digits lie in the middle of the line, inside the ring.
    fullViewXofXLabel->setWordWrap(false);
    fullViewCompletedLabel = makeLabel(root, "fullViewCompletedLabel");
    fullViewAssignmentLabel = makeLabel(root, "fullViewAssignmentLabel");
    fullViewBookTitle = makeLabel(root, "fullViewBookTitle");
    fullViewBookVersion = makeLabel(root, "fullViewBookVersion");
    fullViewReadingsLabel = makeLabel(root, "fullViewReadingsLabel");
    tableScrollView = new QScrollArea(root);
    tableScrollView->setObjectName(QStringLiteral("tableScrollView"));
    tableScrollView->setFrameShape(QFrame::NoFrame);
    // The scroll area keeps tableView as wide as the viewport, so the rows fill the column and
    // follow its width.
    tableScrollView->setWidgetResizable(true);
    tableView = new QWidget;
    tableView->setObjectName(QStringLiteral("tableView"));
    auto* rows = new QVBoxLayout(tableView);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // This stretch has to stay the last item: configure() inserts rows by index in front of it,
    // and it pushes a short list to the top.
    rows->addStretch(1);
    tableScrollView->setWidget(tableView);
    // The list's ground is the screen's, in the reading mode too.
    for (QWidget* ground : { tableScrollView->viewport(), tableView.data() }) {
        ground->setAutoFillBackground(true);
        toolkit::setGroundRole(ground, toolkit::ColorRole::SunkenGround);
    }
    fullViewStartButton = makeButton(root, "fullViewStartButton");
    // The root has no layout manager; its children are placed by hand in layOut(), which this
    // filter runs on each resize.
    root->installEventFilter(this);
    setView(root);
}

bool AssignmentFullViewController::eventFilter(QObject* watched, QEvent* event)
{
    // isViewLoaded() comes first because the filter is installed before setView(), so events can
    // arrive while the view is still being built, when view() must not be asked for. On a Resize
    // event the widget already has its new size, so layOut() can read the width directly.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

void AssignmentFullViewController::layOut()
{
    const int w = view()->width();
    // The column is the width less 80, held between 200 and 560, and centred: a width of 800 gives
    // a column of 560 at x 120, a width of 400 gives 320 at x 40, and a width of 250 gives 200 at
    // x 25.
    const int column = std::min(560, std::max(200, w - 80));
    const int x = (w - column) / 2;
    int y = 30;
    fullViewProgressCircle->setGeometry((w - 160) / 2, y, 160, 160);
    // Both texts lie inside the ring's open middle: "Readings Complete"
    // wraps to two lines under the count.
    fullViewXofXLabel->setGeometry((w - 160) / 2, y + 22, 160, 70);
    fullViewCompletedLabel->setGeometry((w - ringTextWidth) / 2, y + 88, ringTextWidth, 42);
    y += 180;
    fullViewAssignmentLabel->setGeometry(x, y, column, 24);
    y += 28;
    fullViewBookTitle->setGeometry(x, y, column, 34);
    y += 36;
    fullViewBookVersion->setGeometry(x, y, column, 24);
    y += 36;
    fullViewReadingsLabel->setGeometry(x, y, column, 24);
    y += 28;
    // The list starts at y 338 (30 + 180 + 28 + 36 + 36 + 28). With the full list height of 180
    // the button follows at 538, with a single reading at 418.
    tableScrollView->setGeometry(x, y, column, fullViewReadingsHeight);
    y += fullViewReadingsHeight + 20;
    fullViewStartButton->setGeometry(x + (column - 240) / 2, y, 240, 32);
}

void AssignmentFullViewController::viewDidLoad()
{
    // The cast holds because loadView() makes the root a ColorView; a change of the root's type
    // there has to be carried over here.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setWantsLayer(true);
    themedGround(root, toolkit::ColorRole::SunkenGround, hex("#F6F6F6"));
    fullViewProgressCircle->setImage(QImage());
    themedTrack(fullViewProgressCircle);
    style(fullViewCompletedLabel, localized(QStringLiteral("Readings Complete")), systemFont(16),
        hex("#000000"), true);
    style(fullViewReadingsLabel, localized(QStringLiteral("Readings")), boldFont(16), hex("#000000"), false);
    styleAction(fullViewStartButton, localized(QStringLiteral("Start Assignment")), systemFont(16),
        hex("#007fad"), hex("#005a75"));
    Accessibility::setLabel(tableScrollView, localized(QStringLiteral("Readings")));
    // What these labels say is spoken elsewhere: the scroll area is labelled "Readings", and
    // configure() puts the full count on the ring.
    for (QWidget* plain : { static_cast<QWidget*>(fullViewReadingsLabel),
             static_cast<QWidget*>(fullViewXofXLabel), static_cast<QWidget*>(fullViewCompletedLabel) })
        Accessibility::setRole(plain, platform::AccessibilityRole::None);
    Accessibility::setLabel(fullViewBookTitle, localized(QStringLiteral("Book Title")));
    Accessibility::setLabel(fullViewBookVersion, localized(QStringLiteral("Book Version")));
    Accessibility::setLabel(fullViewAssignmentLabel, localized(QStringLiteral("Assignment Title")));
    const QPointer<AssignmentFullViewController> self(this);
    connect(fullViewStartButton, &QPushButton::clicked, this, [self] {
        if (self && self->startFirstReading)
            self->startFirstReading();
    });
    // A count of 0 gives the default height of 180, so the screen has a sensible layout before
    // configure() brings the real number.
    setReadingsHeight(0);
}

void AssignmentFullViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    // Belongs before configure(), which takes the ring's colour and the rows' configuration from
    // appConfig. Called afterwards it would overwrite the fill that ring() chose, including the
    // green of a finished assignment.
    appConfig = std::move(config);
    view();
    if (!appConfig)
        return;
    fullViewProgressCircle->setFillColor(appConfig->themeColorB(6));
    styleAction(fullViewStartButton, localized(QStringLiteral("Start Assignment")), boldFont(16),
        appConfig->themeColorA(6), appConfig->themeColorA(8));
}

void AssignmentFullViewController::setReadingsHeight(int count)
{
    // One to three readings get 60 each; zero or more than three get 180. A row is 44 high, so
    // four rows (176) still fit without scrolling and five (220) scroll.
    fullViewReadingsHeight = count >= 1 && count <= 3 ? 60 * count : 180;
    if (isViewLoaded())
        layOut();
}

std::vector<ReadingsCellView*> AssignmentFullViewController::readingRows() const
{
    std::vector<ReadingsCellView*> out;
    if (!tableView)
        return out;
    // The children include the layout, so the cast picks out the rows. They come in the order of
    // creation, which is the order of the readings, because configure() creates them in sequence;
    // keyboardFocus() relies on this to find the first reading.
    for (QObject* child : tableView->children())
        if (auto* row = qobject_cast<ReadingsCellView*>(child))
            out.push_back(row);
    return out;
}

QWidget* AssignmentFullViewController::keyboardFocus() const
{
    const auto rows = readingRows();
    // With no readings to go to, the start button takes the focus.
    return rows.empty() ? static_cast<QWidget*>(fullViewStartButton)
                        : static_cast<QWidget*>(rows.front()->labelButton);
}

void AssignmentFullViewController::configure(int percent, int completed, int total,
    std::shared_ptr<AssignmentViewModel> shown, std::optional<int> selected, const QString& bookTitle,
    const QString& bookVersion, std::function<void(int)> show, std::function<void()> start)
{
    view();
    assignment = std::move(shown);
    selectedReading = selected;
    showReading = std::move(show);
    startFirstReading = std::move(start);
    ring(fullViewProgressCircle, percent, appConfig ? appConfig->themeColorB(5) : hex("#E06107"));
    style(fullViewXofXLabel, completedOverTotal(completed, total), systemFont(64), hex("#000000"), true);
    // A missing assignment or a missing record gives an empty title.
    const QString assignmentTitle
        = assignment && assignment->assignmentRecord ? assignment->assignmentRecord->title : QString();
    style(fullViewAssignmentLabel, assignmentTitle, boldFont(16), hex("#000000"), false);
    style(fullViewBookTitle, bookTitle, boldFont(24), hex("#000000"), false);
    style(fullViewBookVersion, bookVersion, systemFont(18), hex("#000000"), false);
    // The list's height follows the total passed in, while the rows come from the assignment's
    // readings, so the caller has to keep the two in step.
    setReadingsHeight(total);
    Accessibility::setLabel(fullViewBookTitle, localized(QStringLiteral("Book Title")));
    Accessibility::setLabel(fullViewBookVersion, localized(QStringLiteral("Book Version")));
    Accessibility::setLabel(fullViewProgressCircle,
        platform::localizedFormat(QStringLiteral("%d of %d readings complete!"), QString::number(completed),
            QString::number(total)));
    // The readings, rebuilt.
    for (ReadingsCellView* old : readingRows())
        delete old;
    auto* rows = static_cast<QVBoxLayout*>(tableView->layout());
    if (assignment) {
        int index = 0;
        for (const auto& reading : assignment->readings) {
            auto* row = new ReadingsCellView(tableView);
            // The index travels as the row's context and comes back in onSingleClick(). It has to
            // stay an int, since any_cast matches the exact type: an index stored as std::size_t
            // would not be recognised there.
            row->configure(reading.desc, true, reading.completion == 100,
                reading.completion > 99 ? localized(QStringLiteral("Complete"))
                                        : localized(QStringLiteral("In progress")),
                reading.desc, this, index, appConfig, false, reading.completion);
            rows->insertWidget(index, row);
            ++index;
        }
    }
    // The book's title is announced only when there is no assignment at all; an assignment without
    // a title is announced with an empty one.
    scheduleFocusAndAnnouncement(assignmentTitle.isEmpty() && !assignment ? bookTitle : assignmentTitle);
}

void AssignmentFullViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    if (!showReading)
        return;
    // Two kinds of context are understood: a reading's index, as the rows of this screen send, or
    // the reading itself, which is looked up in the assignment. Any other type is ignored.
    if (const auto* index = std::any_cast<int>(&context)) {
        // Guards against an index outside the current readings: with three readings 2 is passed on
        // and 3 is dropped. Without an assignment there is no upper limit to check against.
        if (*index >= 0 && (!assignment || std::size_t(*index) < assignment->readings.size()))
            showReading(*index);
        return;
    }
    if (const auto* reading = std::any_cast<AssignmentReadingViewModel>(&context); reading && assignment)
        if (const auto index = assignment->indexOfReading(*reading))
            showReading(*index);
}

// ---- between readings ----------------------------------------------------------------

AssignmentInProgressViewController::AssignmentInProgressViewController()
{
    setIdentifier(QStringLiteral("AssignmentInProgressViewController"));
}

AssignmentInProgressViewController::~AssignmentInProgressViewController() = default;

void AssignmentInProgressViewController::loadView()
{
    auto [root, layout] = centredScreen(identifier());
    fullViewIPProgressCircle = new toolkit::PercentCircleView(root);
    fullViewIPProgressCircle->setObjectName(QStringLiteral("fullViewIPProgressCircle"));
    fullViewIPProgressCircle->setFixedSize(160, 160);
    // The count and its caption are children of the ring and laid out inside it, so they move with
    // it when the screen is resized.
    auto* ringLayout = new QVBoxLayout(fullViewIPProgressCircle);
    // The count and "Readings Complete" (wrapped to two lines) lie inside
    // the ring's open middle.
    ringLayout->setContentsMargins(0, 24, 0, 0);
    ringLayout->setSpacing(0);
    fullViewIPXofXLabel = makeLabel(fullViewIPProgressCircle, "fullViewIPXofXLabel");
    // One line, as in the summary: the digits lie in the middle of the line.
    fullViewIPXofXLabel->setWordWrap(false);
    fullViewIPXofXLabel->setFixedHeight(70);
    ringLayout->addWidget(fullViewIPXofXLabel);
    fullViewIPCompletedLabel = makeLabel(fullViewIPProgressCircle, "fullViewIPCompletedLabel");
    fullViewIPCompletedLabel->setFixedWidth(ringTextWidth);
    ringLayout->addWidget(fullViewIPCompletedLabel, 0, Qt::AlignHCenter);
    ringLayout->addStretch(1);
    layout->addWidget(fullViewIPProgressCircle, 0, Qt::AlignHCenter);
    fullViewIPAssignmentsLabel = makeLabel(root, "fullViewIPAssignmentsLabel");
    fullViewIPAssignmentsLabel->setMinimumWidth(messageWidth);
    layout->addWidget(fullViewIPAssignmentsLabel);
    fullViewIPNextReadingButton = makeButton(root, "fullViewIPNextReadingButton");
    layout->addWidget(fullViewIPNextReadingButton, 0, Qt::AlignHCenter);
    // The second half of the centring begun in centredScreen(); it has to come after the last
    // widget.
    layout->addStretch(2);
    setView(root);
}

void AssignmentInProgressViewController::viewDidLoad()
{
    fullViewIPProgressCircle->setImage(QImage());
    themedTrack(fullViewIPProgressCircle);
    // A placeholder with zeros, until showProgress() puts in the real numbers.
    style(fullViewIPAssignmentsLabel,
        platform::localizedFormat(
            QStringLiteral("%d of %d readings complete!"), QStringLiteral("0"), QStringLiteral("0")),
        systemFont(18), hex("#000000"), true);
    style(fullViewIPCompletedLabel, localized(QStringLiteral("Readings Complete")), systemFont(16),
        hex("#000000"), true);
    // Has to follow style(): the height is measured from the text and font set there, wrapped at
    // the ring text's width. Measured earlier, it would be the height of an empty label.
    fullViewIPCompletedLabel->setFixedHeight(fullViewIPCompletedLabel->heightForWidth(ringTextWidth));
    styleAction(fullViewIPNextReadingButton, localized(QStringLiteral("Next Reading")), boldFont(16),
        hex("#007fad"), hex("#005a75"));
    Accessibility::setRole(fullViewIPXofXLabel, platform::AccessibilityRole::None);
    Accessibility::setRole(fullViewIPCompletedLabel, platform::AccessibilityRole::None);
    const QPointer<AssignmentInProgressViewController> self(this);
    connect(fullViewIPNextReadingButton, &QPushButton::clicked, this, [self] {
        if (self && self->nextReading)
            self->nextReading();
    });
}

void AssignmentInProgressViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig = std::move(config);
    view();
    // Without a configuration the button keeps the look it has. The ring isn't recoloured here; it
    // picks up the theme at the next showProgress().
    if (appConfig)
        styleAction(fullViewIPNextReadingButton, localized(QStringLiteral("Next Reading")), boldFont(16),
            appConfig->themeColorA(6), appConfig->themeColorA(8));
}

void AssignmentInProgressViewController::configure(
    const QString& title, int percent, int completed, int total, std::function<void()> next)
{
    view();
    nextReading = std::move(next);
    // showProgress() can also be called alone, to refresh the numbers without moving the focus or
    // speaking an announcement.
    showProgress(percent, completed, total);
    scheduleFocusAndAnnouncement(title);
}

void AssignmentInProgressViewController::showProgress(int percent, int completed, int total)
{
    view();
    // The ring goes by percent and the texts by the two counts, and nothing here compares them: 99
    // percent with "3/3" would keep the in-progress colour, so the caller has to pass matching
    // values.
    ring(fullViewIPProgressCircle, percent, appConfig ? appConfig->themeColorB(5) : hex("#E06107"));
    style(fullViewIPXofXLabel, completedOverTotal(completed, total), systemFont(64), hex("#000000"), true);
    const QString count = platform::localizedFormat(
        QStringLiteral("%d of %d readings complete!"), QString::number(completed), QString::number(total));
    style(fullViewIPAssignmentsLabel, count, systemFont(18), hex("#000000"), true);
    // The ring speaks the same sentence that is shown below it, because its inner labels have
    // their accessibility role set to None.
    Accessibility::setLabel(fullViewIPProgressCircle, count);
}

// ---- completion ------------------------------------------------------------------------

AssignmentCompletedViewController::AssignmentCompletedViewController()
{
    setIdentifier(QStringLiteral("AssignmentCompletedViewController"));
}

AssignmentCompletedViewController::~AssignmentCompletedViewController() = default;

void AssignmentCompletedViewController::loadView()
{
    auto [root, layout] = centredScreen(identifier());
    // A label serves as the image's holder; viewDidLoad() gives it the pixmap and, as a picture
    // has no text to read out, an accessible name.
    completedImage = makeLabel(root, "completedImage");
    completedImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(completedImage);
    fullViewAssigmentCompletedLabel = makeLabel(root, "fullViewAssigmentCompletedLabel");
    fullViewAssigmentCompletedLabel->setMinimumWidth(messageWidth);
    layout->addWidget(fullViewAssigmentCompletedLabel);
    fullViewCompletedButton = makeButton(root, "fullViewCompletedButton");
    layout->addWidget(fullViewCompletedButton, 0, Qt::AlignHCenter);
    fullViewReadAgainButton = makeButton(root, "fullViewReadAgainButton");
    fullViewReadAgainButton->setFlat(true);
    layout->addWidget(fullViewReadAgainButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    setView(root);
}

void AssignmentCompletedViewController::viewDidLoad()
{
    // The image is drawn in its own colours: a green disc with a white tick.
    completedImage->setPixmap(QPixmap::fromImage(
        toolkit::resizedImage(platform::AssetCatalog::image(QStringLiteral("checkmark_filled")), 96, 96)));
    styleAction(fullViewCompletedButton, localized(QStringLiteral("done_label")), boldFont(16),
        hex("#007fad"), hex("#005a75"));
    // Shown as written, not localised.
    style(fullViewAssigmentCompletedLabel, QStringLiteral("Your assignment is complete! Great job!"),
        systemFont(18), hex("#000000"), true);
    toolkit::TextAttributes again;
    again.font = systemFont(14);
    again.foregroundColor = hex("#006C94");
    const QString readAgain = localized(QStringLiteral("Read again"));
    fullViewReadAgainButton->setAttributedTitle(toolkit::AttributedString { readAgain, again });
    fullViewReadAgainButton->setText(readAgain);
    Accessibility::setLabel(completedImage, localized(QStringLiteral("Assignment completed")));
    completedImage->setToolTip(localized(QStringLiteral("Assignment completed")));
    const QPointer<AssignmentCompletedViewController> self(this);
    // The functions may be set after this runs, as they are looked up at the click; while one is
    // empty its button does nothing.
    connect(fullViewCompletedButton, &QPushButton::clicked, this, [self] {
        if (self && self->closeAssignment)
            self->closeAssignment();
    });
    connect(fullViewReadAgainButton, &QPushButton::clicked, this, [self] {
        if (self && self->startReadingAgain)
            self->startReadingAgain();
    });
}

void AssignmentCompletedViewController::setAppConfig(const std::shared_ptr<shell::AppConfiguration>& config)
{
    // Loading comes first, so that viewDidLoad() can't run later and put the fallback colours back
    // over the theme's. The configuration is read here and not kept, so a change of theme needs
    // another call.
    view();
    if (!config)
        return;
    styleAction(fullViewCompletedButton, localized(QStringLiteral("done_label")), boldFont(16),
        config->themeColorA(6), config->themeColorA(8));
    toolkit::TextAttributes again;
    again.font = systemFont(14);
    again.foregroundColor = config->themeColorA(7);
    fullViewReadAgainButton->setAttributedTitle(
        toolkit::AttributedString { localized(QStringLiteral("Read again")), again });
}

// ---- leaving the assignment for the full book ---------------------------------

GoToFullBookViewController::GoToFullBookViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("GoToFullBookViewController"));
}

GoToFullBookViewController::~GoToFullBookViewController() = default;

void GoToFullBookViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 20, 20, 20);
    question = new QLabel(
        platform::localized(QStringLiteral("This directs outside of the assignment. Open in full book.")),
        root);
    question->setObjectName(QStringLiteral("question"));
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelButton = new QPushButton(platform::localized(QStringLiteral("Cancel")), root);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setToolTip(platform::localized(QStringLiteral("No, stay in assignment")));
    okButton = new QPushButton(platform::localized(QStringLiteral("OK")), root);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setToolTip(platform::localized(QStringLiteral("Yes, open in full book")));
    // In a dialog, Enter then presses OK when no other button has the focus.
    okButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOK(); });
    setView(root);
}

void GoToFullBookViewController::onOK()
{
    // Without a location there is nowhere to go, so OK does nothing and the question stays open.
    if (!location)
        return;
    // Both are copied to locals before close(), because closing may release this controller; after
    // it, no member is read.
    const auto target = *location;
    const auto open = openInFullBook;
    // The question closes first: its modal run ends before the book's tab
    // takes over.
    close();
    if (open)
        open(target);
}

void GoToFullBookViewController::onCancel()
{
    // Closes without calling openInFullBook, so the reader stays in the assignment.
    close();
}

void GoToFullBookViewController::close()
{
    // Without a presenter this does nothing, and onOK() still goes on to open the book.
    if (auto* presenter = presenter_)
        presenter->close();
}

} // namespace assignments
