/*
 * Shows a reusable row with a leading number or image, a wrapped main text, a date and time column
 * and a trailing button that may wait for the pointer. For a hover button, configure registers a
 * tracking area tagged with buttonKey; enterEvent and leaveEvent hand the row's areas to
 * mouseEntered and mouseExited, which act on tagged ones only. Entering swaps the date and time
 * for the button after hoverDelay, and leaving swaps them back. A key action opens the bookmark
 * menu from the context, delegate and appConfig that configure stored.
 */
#include "reader/panels/DatedInfoCellView.h"

#include "reader/navigation/model/BookmarkMenuCoordinator.h"
#include "reader/panels/PanelRowSupport.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/DelayedPerform.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/TrackingArea.h"

#include <algorithm>

namespace panels {

namespace {

// With the 8 pixel right margin in layoutRow this makes the 65 that configure reserves beside the
// main text.
constexpr int sideColumnWidth = 57;
constexpr int trailingButtonSize = 30;
constexpr int leadingWidth = 40;

// The cast matches the exact stored type, so the context must hold a shared_ptr to
// BookmarkViewModel itself. An empty context, another type or a stored null pointer all give null.
std::shared_ptr<navigation::BookmarkViewModel> bookmarkOf(const std::any& context)
{
    if (const auto* bookmark = std::any_cast<std::shared_ptr<navigation::BookmarkViewModel>>(&context))
        return *bookmark;
    return nullptr;
}

// Accepts a delegate stored as a WeakRef or as a shared_ptr and returns a WeakRef either way.
// nullopt means that neither type was held; a returned reference says nothing about whether its
// target still exists.
std::optional<toolkit::WeakRef<navigation::BookmarksViewControllerProtocol>> bookmarksDelegateOf(
    const std::any& delegate)
{
    using Protocol = navigation::BookmarksViewControllerProtocol;
    if (const auto* weak = std::any_cast<toolkit::WeakRef<Protocol>>(&delegate))
        return *weak;
    if (const auto* shared = std::any_cast<std::shared_ptr<Protocol>>(&delegate))
        return toolkit::WeakRef<Protocol>(*shared);
    return std::nullopt;
}

} // namespace

DatedInfoCellView::DatedInfoCellView(QWidget* parent)
    : PanelCellView(parent)
    , leadingButton(new toolkit::BasicButton(this))
    , mainTextField(makeRowLabel(this))
    , dateField(makeRowLabel(this))
    , timeField(makeRowLabel(this))
    , trailingButton(new toolkit::BasicButton(this))
    , dividerLine(new QFrame(this))
    , leadingNumber(makeRowLabel(this))
    , bottomLine(new QFrame(this))
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
    leadingButton->setFlat(true);
    trailingButton->setFlat(true);
    leadingNumber->setAlignment(Qt::AlignCenter);
    dateField->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    timeField->setAlignment(Qt::AlignRight | Qt::AlignTop);
    mainTextField->setWordWrap(true);
    styleSeparator(dividerLine);
    styleSeparator(bottomLine);
    dividerLine->hide();
    resize(336, 60);
}

DatedInfoCellView::~DatedInfoCellView() = default;

void DatedInfoCellView::configure(const Values& v)
{
    // A row shown again for another bookmark keeps no pending hover.
    toolkit::cancelPreviousPerformRequests(this);
    disposeBag = std::make_unique<rx::DisposeBag>();
    context = v.context;
    delegate = v.delegate;
    appConfig = v.appConfig;

    if (v.leadingText) {
        showText(leadingNumber, *v.leadingText);
        if (v.leadingToolTip)
            setToolTipAndHelp(leadingNumber, *v.leadingToolTip);
        leadingNumber->show();
    } else {
        leadingNumber->hide();
    }
    if (v.leadingImage) {
        leadingButton->setImage(*v.leadingImage);
        if (v.leadingToolTip)
            setToolTipAndHelp(leadingButton, *v.leadingToolTip);
        leadingButton->show();
    } else {
        leadingButton->hide();
    }
    // 60 clears the leading column, which starts at 10 and is 40 wide, and leaves a gap of 10.
    textOnlyLeadingConstraint = v.leadingText || v.leadingImage ? 60 : 14;

    showText(mainTextField, v.mainText);
    if (v.mainToolTip)
        setToolTipAndHelp(mainTextField, *v.mainToolTip);
    mainTextField->show();

    // Remembered, as haveTime is below, because showButton hides both fields and hideButton must
    // bring back only those that have a value.
    haveDate = v.date.has_value();
    if (v.date) {
        showText(dateField, *v.date);
        if (v.dateToolTip)
            setToolTipAndHelp(dateField, *v.dateToolTip);
        dateField->show();
    } else {
        dateField->hide();
    }
    haveTime = v.time.has_value();
    if (v.time) {
        showText(timeField, *v.time);
        if (v.timeToolTip)
            setToolTipAndHelp(timeField, *v.timeToolTip);
        timeField->show();
    } else {
        timeField->hide();
    }
    mainTextFieldTrailingConstraint = haveTime || v.trailingImage || haveDate ? 65 : 16;

    hoverDelay = v.hoverDelay;
    highlightColor = v.highlightColor.value_or(RowColors::white);
    // Must be set before paintBackground, which needs it to tell a highlight that was given as
    // white from the white fallback.
    hasOwnHighlight_ = v.highlightColor.has_value();
    paintBackground(highlightColor);

    // Dropping the earlier area first leaves a reused row with at most one tagged area. A row
    // whose button is permanently shown or absent ends up with none, so the hover handlers do not
    // touch it.
    removeButtonTrackingAreas();
    if (v.trailingImage) {
        trailingButton->setImage(*v.trailingImage);
        if (v.trailingImageToolTip)
            setToolTipAndHelp(trailingButton, *v.trailingImageToolTip);
        dividerLine->hide();
        if (v.showOnHover) {
            trailingButton->hide();
            addButtonTrackingArea();
            trailingButton->setAcceptsFirst(false);
            trailingButton->setFocusPolicy(Qt::NoFocus);
        } else {
            trailingButton->show();
            trailingButton->setAcceptsFirst(true);
            trailingButton->setFocusPolicy(Qt::StrongFocus);
        }
    } else {
        trailingButton->setImage(QImage());
        trailingButton->hide();
        dividerLine->hide();
    }

    if (v.hasBottomLine) {
        bottomLineLeadingConstraint = v.bottomLineIndent;
        bottomLine->show();
    } else {
        bottomLine->hide();
    }
    layoutRow();
}

// Picks the colour role from the colour passed in. The hover test comes first, so the hover colour
// wins even over an equal highlight; a row without its own highlight falls through to the plain
// ground.
void DatedInfoCellView::paintBackground(const QColor& color)
{
    if (color == RowColors::hover)
        paintRowBackground(this, toolkit::ColorRole::BandGround, color);
    else if (color == highlightColor && hasOwnHighlight_)
        paintRowBackground(this, toolkit::ColorRole::SelectionGround, color);
    else
        paintRowBackground(this, toolkit::ColorRole::Ground);
    update();
}

// The area covers the whole row, so the button appears wherever the pointer enters. Its rectangle
// is a copy of the current size, which is why layoutRow replaces the area when the row is laid out
// again.
void DatedInfoCellView::addButtonTrackingArea()
{
    toolkit::TrackingArea area;
    area.rect = QRectF(QPointF(0, 0), QSizeF(size()));
    area.options = 641;
    area.userInfo.insert(buttonKey, QVariant::fromValue<QObject*>(trailingButton.data()));
    toolkit::TrackingAreas::add(this, area);
}

// Keeps areas that were added to the row for other purposes: untagged ones are collected, the list
// is cleared, and they are added back in their old order.
void DatedInfoCellView::removeButtonTrackingAreas()
{
    QList<toolkit::TrackingArea> kept;
    for (const auto& area : toolkit::TrackingAreas::of(this)) {
        if (!area.userInfo.contains(buttonKey))
            kept.push_back(area);
    }
    toolkit::TrackingAreas::removeAll(this);
    for (const auto& area : kept)
        toolkit::TrackingAreas::add(this, area);
}

void DatedInfoCellView::showButton()
{
    trailingButton->show();
    dividerLine->show();
    paintBackground(RowColors::hover);
    dateField->hide();
    timeField->hide();
}

void DatedInfoCellView::hideButton()
{
    trailingButton->hide();
    dividerLine->hide();
    paintBackground(highlightColor);
    dateField->setVisible(haveDate);
    timeField->setVisible(haveTime);
}

// An area without the key yields a null object, fails the cast and is ignored.
void DatedInfoCellView::mouseEntered(const QVariantMap& userInfo)
{
    if (!qobject_cast<QAbstractButton*>(userInfo.value(buttonKey).value<QObject*>()))
        return;
    // The row may be destroyed during the delay; the QPointer is then null and the call does
    // nothing.
    QPointer<DatedInfoCellView> self(this);
    toolkit::performAfterDelay(this, hoverDelay, [self] {
        if (self)
            self->showButton();
    });
}

void DatedInfoCellView::mouseExited(const QVariantMap& userInfo)
{
    if (!qobject_cast<QAbstractButton*>(userInfo.value(buttonKey).value<QObject*>()))
        return;
    // Cancelling comes before hiding, so that a pointer which leaves before hoverDelay has passed
    // does not make the button appear afterwards.
    toolkit::cancelPreviousPerformRequests(this);
    hideButton();
}

void DatedInfoCellView::enterEvent(QEnterEvent* event)
{
    PanelCellView::enterEvent(event);
    for (const auto& area : toolkit::TrackingAreas::of(this))
        mouseEntered(area.userInfo);
}

void DatedInfoCellView::leaveEvent(QEvent* event)
{
    PanelCellView::leaveEvent(event);
    for (const auto& area : toolkit::TrackingAreas::of(this))
        mouseExited(area.userInfo);
}

bool DatedInfoCellView::handleKeyAction(QWidget*)
{
    const auto bookmark = bookmarkOf(context);
    if (!bookmark)
        return false;
    const auto bookmarksDelegate = bookmarksDelegateOf(delegate);
    if (!bookmarksDelegate)
        return false;
    if (!appConfig)
        return false;
    // The coordinator is created on first use and kept in the row. Its delegate and configuration
    // are set again before each menu, since configure may have changed them in between.
    if (!bookmarkMenu_)
        bookmarkMenu_ = std::make_shared<navigation::BookmarkMenuCoordinator>();
    bookmarkMenu_->delegate = *bookmarksDelegate;
    bookmarkMenu_->appConfig = appConfig;
    bookmarkMenu_->showMenu(this, bookmark);
    return true;
}

void DatedInfoCellView::resizeEvent(QResizeEvent* event)
{
    PanelCellView::resizeEvent(event);
    layoutRow();
}

void DatedInfoCellView::layoutRow()
{
    const int w = width();
    const int h = height();
    leadingNumber->setGeometry(10, 0, leadingWidth, h);
    leadingButton->setGeometry(10, (h - trailingButtonSize) / 2, leadingWidth, trailingButtonSize);
    const int textX = qRound(textOnlyLeadingConstraint);
    // At width 336 with a leading number and a date, the text starts at 60 and is 336 - 60 - 65 =
    // 211 wide, so it ends at 271, exactly where the date column begins.
    mainTextField->setGeometry(
        textX, 4, std::max(0, w - textX - qRound(mainTextFieldTrailingConstraint)), std::max(0, h - 8));
    const int columnX = w - sideColumnWidth - 8;
    dateField->setGeometry(columnX, 0, sideColumnWidth, h / 2);
    // Taking h - h / 2 gives the odd pixel to the time: a height of 61 splits into 30 and 31 with
    // no gap.
    timeField->setGeometry(columnX, h / 2, sideColumnWidth, h - h / 2);
    trailingButton->setGeometry(
        w - trailingButtonSize - 16, (h - trailingButtonSize) / 2, trailingButtonSize, trailingButtonSize);
    dividerLine->setGeometry(trailingButton->x() - 8, 8, 1, std::max(0, h - 16));
    placeSeparator(bottomLine, this, bottomLineLeadingConstraint);
    // Renews a hover area at the new size, and only if one exists, so rows without a hover button
    // gain none. The break is needed because the row's areas have just been replaced and the loop
    // must not go on over them.
    for (auto& area : toolkit::TrackingAreas::of(this)) {
        if (area.userInfo.contains(buttonKey)) {
            removeButtonTrackingAreas();
            addButtonTrackingArea();
            break;
        }
    }
}

} // namespace panels
