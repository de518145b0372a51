/*
 * Fills the row views of lists and side panels and passes their clicks and keys to weakly held
 * delegates. In list cells currentResponder marks the place in itemsResponders, and a false answer
 * from a focus step tells the table to go on to another row. The checkbox and label-button rows
 * replace their dispose bag at each setup, which ends the earlier tap subscription. Panel rows
 * keep their insets as shared state: setup stores them and resizeEvent places the children from
 * them, so setup ends by calling resizeEvent directly.
 */
#include "toolkit/tables/TableCells.h"

#include "toolkit/palette/Theme.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/LineElision.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/DelayedPerform.h"
#include "toolkit/views/ResponderMessages.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace toolkit {
namespace {

// The whole text of a label that may show it cut.
constexpr const char* fullTextProperty = "rdFullText";

// A one-line label whose text does not fit ends it with "…".
void elideToWidth(QLabel* label)
{
    // A wrapping label shows its text over several lines and is left alone.
    if (!label || label->wordWrap())
        return;
    // The whole text comes from the property, not from the label, whose text may already be cut.
    // This way a label that grows wider gets its words back.
    const QString full = label->property(fullTextProperty).toString();
    label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, label->width())));
}

QImage checkImage()
{
    return platform::AssetCatalog::image(QStringLiteral("check"));
}

void showAttributed(QLabel* label, const AttributedString& text)
{
    // elideToWidth reads this property, so it has to be set whenever the label's text is replaced.
    label->setProperty(fullTextProperty, text.string);
    label->setText(text.string);
    label->setFont(text.attributes.effectiveFont());
    applyForeground(
        label, text.attributes.foregroundColor, text.attributes.foregroundRole, { QPalette::WindowText });
}

void setToolTipAndHelp(QWidget* w, const QString& text)
{
    w->setToolTip(text);
    platform::Accessibility::setHelp(w, text);
}

} // namespace

const QString& TabScrubberItemIdentifier()
{
    // The string is built at the first call and then shared, so callers may keep the reference.
    static const QString identifier = QStringLiteral("com.example.readingdesk.TabScrubber");
    return identifier;
}

// BasicTableCellView

BasicTableCellView::BasicTableCellView(QWidget* parent)
    : ColorView(parent)
{
    installToolkitAccessibility();
    // A double click acts once, at its second release.
    new FixedDelayClicks(
        this, this, [this] { takeAction(); }, [this] { takeAction(); });
}

void BasicTableCellView::setup(bool useFocusMe, const Context& ctx, WeakRef<KeyboardPressedProtocol> keyboard,
    WeakRef<MouseClickProtocol> mouse, const QColor& background)
{
    useBasicFocusMe = useFocusMe;
    context = ctx;
    keyboardPressedDelegate = std::move(keyboard);
    mouseClickDelegate = std::move(mouse);
    // The layer is requested before it is coloured. The colour goes to both view and layer, and
    // the check covers a layer that does not exist.
    setWantsLayer(true);
    setBackgroundColor(background);
    if (Layer* l = layer())
        l->setBackgroundColor(background);
}

void BasicTableCellView::setupOnGround(bool useFocusMe, const Context& ctx,
    WeakRef<KeyboardPressedProtocol> keyboard, WeakRef<MouseClickProtocol> mouse, ColorRole background)
{
    // The plain setup leaves a fixed Day colour on the view and its layer, so the role is set
    // after it; in the other order the fixed colour would be the last one set.
    setup(useFocusMe, ctx, std::move(keyboard), std::move(mouse), themeColor(background, Theme::Day));
    setBackgroundColorRole(background);
    if (Layer* l = layer())
        l->setBackgroundColorRole(background);
}

// Clicks on the cell and the table's release of Return or Space both end here. Without a delegate
// that takes single clicks nothing happens.
void BasicTableCellView::takeAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
        d->onSingleClick(this, context);
}

// The table calls this when a mouse click selects the row. False means that no delegate took it or
// that the delegate declined.
bool BasicTableCellView::sendSpace()
{
    auto d = keyboardPressedDelegate.lock();
    if (d && d->respondsTo(KeyboardPressedProtocol::Selector::Space))
        return d->onSpace(this, context);
    return false;
}

void BasicTableCellView::prepareForReuse()
{
    keyboardPressedDelegate.reset();
    mouseClickDelegate.reset();
    context.reset();
    currentResponder.reset();
    itemsResponders.reset();
    myPreviousKeyView = nullptr;
    // Delayed calls still waiting belong to the row's earlier content and must not act on the
    // next.
    cancelPreviousPerformRequests(this);
    clearFocusRing(layer());
}

int BasicTableCellView::elementCount() const
{
    return itemsResponders ? static_cast<int>(itemsResponders->size()) : 0;
}

// Needs an existing list and an index within it; the callers check elementCount first.
void BasicTableCellView::focusElement(int index)
{
    makeFirstResponder(itemsResponders->at(index));
}

void BasicTableCellView::focusFirstItem()
{
    if (elementCount() == 0)
        return;
    // The place is recorded before the focus moves, so a focus handler that runs during the move
    // already sees the new one.
    currentResponder = 0;
    focusElement(0);
}

// With three elements and no current one, skipFirst starts at index 1, the next call gives 2 and
// the one after answers false. A single element is not skipped. The place stays at the last
// element on false, and the table resets it when it leaves the row.
bool BasicTableCellView::focusNextItem(bool skipFirst)
{
    const int n = elementCount();
    if (n == 0) {
        currentResponder.reset();
        return false;
    }
    if (!currentResponder) {
        const int start = skipFirst && n > 1 ? 1 : 0;
        currentResponder = start;
        focusElement(start);
        return true;
    }
    const int i = *currentResponder;
    if (i >= n - 1)
        return false;
    currentResponder = i + 1;
    focusElement(i + 1);
    return true;
}

bool BasicTableCellView::focusPreviousItem()
{
    const int n = elementCount();
    if (n == 0) {
        currentResponder.reset();
        return false;
    }
    // Without a current element the walk starts at the first one, not the last, so the next step
    // back already leaves the row.
    if (!currentResponder) {
        currentResponder = 0;
        focusElement(0);
        return true;
    }
    const int i = *currentResponder;
    if (i == 0)
        return false;
    currentResponder = i - 1;
    focusElement(i - 1);
    return true;
}

void BasicTableCellView::focusInEvent(QFocusEvent* event)
{
    // Cells set up without useBasicFocusMe leave the ring to other code, and focusOutEvent makes
    // the same check before clearing it.
    if (useBasicFocusMe)
        animateFocusRing(layer(), true);
    ColorView::focusInEvent(event);
}

void BasicTableCellView::focusOutEvent(QFocusEvent* event)
{
    if (useBasicFocusMe && layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(layer());
    ColorView::focusOutEvent(event);
}

// CheckboxCellView

CheckboxCellView::CheckboxCellView(QWidget* parent)
    : BasicTableCellView(parent)
    , checkBoxButton(new QCheckBox(this))
{
    checkBoxButton->move(8, 4);
}

void CheckboxCellView::setup(const QString& title, bool checked, const QString& toolTip,
    WeakRef<MouseClickProtocol> mouse, const Context& ctx)
{
    // Replacing the bag ends the subscription of an earlier setup; without this a reused cell
    // would answer one tap several times.
    disposeBag_ = std::make_unique<rx::DisposeBag>();
    // The cell gets the same mouse delegate as the box. A click on the cell names the cell as its
    // sender, and a tap on the box names the box.
    BasicTableCellView::setup(true, ctx, {}, mouse, cloud2Color());
    QPointer<CheckboxCellView> self(this);
    QPointer<QCheckBox> box = checkBoxButton;
    taps(checkBoxButton)
        .subscribe([self, box, mouse, ctx](const rx::Unit&) {
            auto d = mouse.lock();
            if (self && d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
                d->onSingleClick(box, ctx);
        })
        .disposed(*disposeBag_);
    checkBoxButton->setChecked(checked);
    checkBoxButton->setIcon(
        checked ? QIcon(QPixmap::fromImage(tintedImage(checkImage(), neutral3GColor()))) : QIcon());
    checkBoxButton->setText(title);
    // The size is taken only after text and icon are in place, as both affect it.
    checkBoxButton->adjustSize();
    checkBoxButton->setToolTip(toolTip);
    platform::Accessibility::setLabel(checkBoxButton, toolTip);
}

// LabelButtonCellView

LabelButtonCellView::LabelButtonCellView(QWidget* parent)
    : ColorView(parent)
    , labelButton(new QPushButton(this))
    , checkBoxImage(new ImageView(this))
{
    labelButton->setFlat(true);
    labelButton->move(8, 4);
}

void LabelButtonCellView::setup(const QString& title, bool checked, bool greyed, const QString& toolTip,
    WeakRef<MouseClickProtocol> mouse, const Context& ctx)
{
    disposeBag_ = std::make_unique<rx::DisposeBag>();
    mouseClickDelegate = std::move(mouse);
    context = ctx;
    labelButton->setText(title);
    labelButton->setFont(systemFont16());
    QPalette p = labelButton->palette();
    p.setColor(QPalette::ButtonText, greyed ? cloud6Color() : blackOrWhiteColor());
    labelButton->setPalette(p);
    labelButton->adjustSize();
    QPointer<LabelButtonCellView> self(this);
    QPointer<QPushButton> button = labelButton;
    taps(labelButton)
        .subscribe([self, button](const rx::Unit&) {
            if (!self)
                return;
            // Delegate and context are read from the cell at the time of the tap, not captured at
            // setup as in the checkbox row.
            auto d = self->mouseClickDelegate.lock();
            if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
                d->onSingleClick(button, self->context);
        })
        .disposed(*disposeBag_);
    labelButton->setToolTip(toolTip);
    platform::Accessibility::setLabel(labelButton, toolTip);
    checkBoxImage->setImage(tintedImage(checkImage(), labelButtonIconTintColor()));
    checkBoxImage->setVisible(checked);
    checkBoxImage->setToolTip(toolTip);
    platform::Accessibility::setLabel(checkBoxImage, toolTip);
    // Uses the button's size after adjustSize. QRect::right() is the last pixel inside, so a
    // button at 8 with width 100 ends at 107 and the image starts at 115.
    checkBoxImage->setGeometry(labelButton->geometry().right() + 8, 4, 16, 16);
}

// Side-panel rows

void configureBottomLine(QFrame* line, bool show, double lineLeading, PanelRowInsets& insets)
{
    if (!line)
        return;
    // A hidden line returns before the inset is stored, so the earlier inset stays in place.
    if (!show) {
        line->hide();
        return;
    }
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    setRoleColor(line, QPalette::Window, ColorRole::Separator);
    insets.bottomLineLeading = lineLeading;
    // Only the left edge and the height of 1 are settled here; placeBottomLine gives the final y
    // and width.
    line->setGeometry(qRound(lineLeading), line->y(), line->width(), 1);
    line->show();
}

namespace {

// A row of 300 by 40 with a leading of 12 gets a line at x 12, y 39, 288 wide. The width stops at
// 0 when the row is narrower than the inset.
void placeBottomLine(QFrame* line, const QWidget* row, const PanelRowInsets& insets)
{
    if (line)
        line->setGeometry(qRound(insets.bottomLineLeading), row->height() - 1,
            std::max(0, row->width() - qRound(insets.bottomLineLeading)), 1);
}

void applyPanelBackground(PanelCellView* row, const std::optional<QColor>& color)
{
    row->setWantsLayer(true);
    // A row without a colour of its own lies on the panel's ground, which
    // follows the reading mode.
    if (color) {
        row->setBackgroundColor(*color);
        if (Layer* l = row->layer())
            l->setBackgroundColor(*color);
    } else {
        row->setBackgroundColorRole(ColorRole::Ground);
        if (Layer* l = row->layer())
            l->setBackgroundColorRole(ColorRole::Ground);
    }
}

} // namespace

StateButtonCellView::StateButtonCellView(QWidget* parent)
    : PanelCellView(parent)
    , leadingButton(new QPushButton(this))
    , mainTextField(new QLabel(this))
    , trailingButton(new QPushButton(this))
    , bottomLine(new QFrame(this))
{
    leadingButton->setFlat(true);
    trailingButton->setFlat(true);
}

void StateButtonCellView::setup(const std::optional<QColor>& background,
    const std::optional<AttributedString>& text, std::optional<bool> state,
    const std::optional<QImage>& leadingImage, const std::optional<QString>& leadingToolTip,
    double textLeading, double lineLeading, const std::optional<QImage>& alternateImage,
    const std::optional<QString>& trailingToolTip, const std::optional<QImage>& image,
    std::optional<bool> enabled, bool showBottomLine)
{
    disposeBag_ = std::make_unique<rx::DisposeBag>();
    if (text) {
        showAttributed(mainTextField, *text);
        setToolTipAndHelp(mainTextField, text->string);
        mainTextField->show();
    } else {
        mainTextField->hide();
    }
    if (leadingImage) {
        leadingButton->setIcon(QIcon(QPixmap::fromImage(*leadingImage)));
        if (leadingToolTip)
            setToolTipAndHelp(leadingButton, *leadingToolTip);
        leadingButton->show();
    } else {
        leadingButton->hide();
    }
    insets.mainTextLeading = textLeading;
    // The alternate image decides whether the trailing button is shown; the normal image alone
    // does not bring it up.
    if (alternateImage) {
        if (trailingToolTip)
            setToolTipAndHelp(trailingButton, *trailingToolTip);
        trailingButton->show();
    } else {
        trailingButton->hide();
    }
    trailingAlternateImage_ = alternateImage.value_or(QImage());
    trailingImage_ = image.value_or(QImage());
    trailingButton->setCheckable(true);
    if (state)
        trailingButton->setChecked(*state);
    // The toggle shows its other image whenever it flips.
    const auto showState = [this] {
        // A checked button without an alternate image falls back to the normal one. The images are
        // read from the members at each flip, so the handler follows the latest setup.
        trailingButton->setIcon(QIcon(QPixmap::fromImage(
            trailingButton->isChecked() && !trailingAlternateImage_.isNull() ? trailingAlternateImage_
                                                                             : trailingImage_)));
    };
    // Called once by hand, because toggled is sent only when the checked state changes and the
    // images may be new while the state is not.
    showState();
    // Drops the handler of an earlier setup, since each connect would otherwise add one more.
    QObject::disconnect(trailingButton, &QAbstractButton::toggled, this, nullptr);
    connect(trailingButton, &QAbstractButton::toggled, this, showState);
    trailingButton->setEnabled(enabled.value_or(true));
    applyPanelBackground(this, background);
    configureBottomLine(bottomLine, showBottomLine, lineLeading, insets);
    placeBottomLine(bottomLine, this, insets);
    // New insets have to take effect even if the row keeps its size and gets no resize event. The
    // handler does not use its argument, so null will do.
    resizeEvent(nullptr);
}

void StateButtonCellView::resizeEvent(QResizeEvent*)
{
    const int h = height();
    leadingButton->setGeometry(4, 0, 24, h);
    const int trailingWidth = 24;
    trailingButton->setGeometry(width() - trailingWidth - 4, 0, trailingWidth, h);
    const int x = qRound(insets.mainTextLeading);
    // The text ends where the trailing button begins, even if that button is hidden. In a row 300
    // wide the button starts at 272, so text with a leading of 32 is 240 wide. The cut to width
    // follows, as it measures the label.
    mainTextField->setGeometry(x, 0, std::max(0, trailingButton->x() - x), h);
    elideToWidth(mainTextField);
    placeBottomLine(bottomLine, this, insets);
}

TextOnlyCellView::TextOnlyCellView(QWidget* parent)
    : PanelCellView(parent)
    , mainTextField(new QLabel(this))
    , bottomLine(new QFrame(this))
{
}

void TextOnlyCellView::setup(const std::optional<AttributedString>& text,
    const std::optional<QColor>& background, bool showBottomLine, WeakRef<PanelRowActivator> panel,
    double rowHeight, double textLeading, double lineLeading)
{
    panelViewController = std::move(panel);
    platform::Accessibility::setRole(mainTextField, platform::AccessibilityRole::Button);
    // Rich text of an earlier use is dropped first; otherwise the resizeEvent call at the end
    // would put it back over the new text. The label's format is reset for the same reason.
    wrappedRichText_.clear();
    fittedTo_ = QSize();
    wrappedTextLayouts_ = 0;
    mainTextField->setTextFormat(Qt::AutoText);
    if (text) {
        showAttributed(mainTextField, *text);
        // Rows lower than wrappingRowHeight show one line cut at its end, and rows of that height
        // or more wrap.
        truncatesTail_ = rowHeight < wrappingRowHeight;
        mainTextField->setWordWrap(!truncatesTail_);
        mainTextField->show();
    } else {
        mainTextField->hide();
    }
    applyPanelBackground(this, background);
    configureBottomLine(bottomLine, showBottomLine, lineLeading, insets);
    insets.mainTextLeading = textLeading;
    resizeEvent(nullptr);
}

bool TextOnlyCellView::handleKeyAction(QWidget*)
{
    auto panel = panelViewController.lock();
    // With the panel gone the key counts as not handled.
    if (!panel)
        return false;
    panel->activateSelectedRow();
    return true;
}

// Call it after setup, which clears the rich text. Forgetting the fitted size forces a new layout
// even when the room is unchanged.
void TextOnlyCellView::setWrappedRichText(const QString& html)
{
    wrappedRichText_ = html;
    fittedTo_ = QSize();
    mainTextField->setTextFormat(Qt::RichText);
    mainTextField->setWordWrap(true);
    // The label is placed for the row's size now (a hidden row gets its
    // resize event only when it shows), and the text fitted to it.
    resizeEvent(nullptr);
}

void TextOnlyCellView::fitWrappedRichText()
{
    if (wrappedRichText_.isEmpty())
        return;
    // A label 50 high with a line spacing of 18 has room for 2 lines, and one 10 high still gets
    // 1. The inner limit prevents a division by zero.
    const int lines
        = std::max(1, mainTextField->height() / std::max(1, mainTextField->fontMetrics().lineSpacing()));
    // The text is laid out again only when the room it has changes.
    const QSize room(mainTextField->width(), lines);
    // The height is compared in whole lines: growing from 50 to 53 at that spacing still gives 2
    // lines and no new layout, while 54 gives 3.
    if (room == fittedTo_)
        return;
    fittedTo_ = room;
    ++wrappedTextLayouts_;
    mainTextField->setText(
        elideRichTextToLines(wrappedRichText_, mainTextField->font(), mainTextField->width(), lines));
}

void TextOnlyCellView::resizeEvent(QResizeEvent*)
{
    const int x = qRound(insets.mainTextLeading);
    // The label is placed first because both steps below measure it. Only one of them changes the
    // text: elideToWidth skips wrapping labels, and fitWrappedRichText does nothing without rich
    // text.
    mainTextField->setGeometry(x, 0, std::max(0, width() - x - 8), height());
    elideToWidth(mainTextField);
    fitWrappedRichText();
    placeBottomLine(bottomLine, this, insets);
}

LoadingScreenCellView::LoadingScreenCellView(QWidget* parent)
    : PanelCellView(parent)
    , loadingImageView(new ImageView(this))
{
}

LoadingScreenCellView::~LoadingScreenCellView() = default;

void LoadingScreenCellView::hideEvent(QHideEvent* event)
{
    // The spinner's timer is stopped when the row is hidden, so it does not go on running for a
    // row out of sight. A row may have no spinner.
    if (spinner)
        spinner->invalidateTimer();
    PanelCellView::hideEvent(event);
}

} // namespace toolkit
