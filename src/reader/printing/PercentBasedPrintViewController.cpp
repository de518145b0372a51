/*
 * Runs the page-range print dialog: the user types or steps two page labels and prints that range
 * through the reader coordinator, or prints a range again from a collapsible history. populate()
 * stores the book's labels and subscribes to the history; the first list to arrive reveals the
 * controls. Both ends are kept as positions in pageLabels_, and typed text is matched back to
 * positions before printing. The views are placed by hand: enterPagesLabelHeight_, dividerTop_ and
 * viewHeight_ are the state from which placeViews() works out the geometry and the dialog's size.
 */
#include "reader/printing/PercentBasedPrintViewController.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/AlertPresentable.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/printing/PageStepper.h"
#include "reader/printing/PrintHistoryItemViewController.h"
#include "shell/adapters/BookProtocol.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/ColorView.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace reader::printing {

namespace {

constexpr double margin = 16;
constexpr double enterPagesTop = 12;
constexpr double fieldHeight = 24;
constexpr double headerHeight = 44;
// The delay between two steps of the height animation, about 0.0167. It sets the smoothness and
// not the speed, since each step takes its progress from the clock.
constexpr double frameInterval = 1.0 / 60.0;

void styleBlack(QWidget* widget, double size)
{
    widget->setFont(toolkit::systemFont(size));
    toolkit::setThemedStyleSheet(widget, QStringLiteral("color: {StrongText};"));
}

// Answers -1 when no label matches exactly, and the first position when a label occurs more than
// once. With the labels i, ii, 1, 2 the text "1" gives 2. Callers either check that the label
// exists beforehand or handle -1 themselves.
int firstPosition(const QStringList& labels, const QString& text)
{
    return static_cast<int>(labels.indexOf(text));
}

QString historyItems(std::size_t count)
{
    return QStringLiteral("Print History, %1 items").arg(count);
}

} // namespace

PercentBasedPrintViewController::PercentBasedPrintViewController(QObject* parent)
    : ViewController(parent)
{
    // One tinted chevron, turned two ways, serves as both arrows; with the images kept, a toggle
    // only has to swap them.
    const QImage chevron
        = toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")),
            QColor(QStringLiteral("#007fad")));
    upArrowImage_ = toolkit::rotatedImage(chevron, 270);
    downArrowImage_ = toolkit::rotatedImage(chevron, 90);
}

PercentBasedPrintViewController::~PercentBasedPrintViewController()
{
    cancelAnimation();
    // The fields end their editing as the view goes: nothing of this
    // controller may run then.
    for (QLineEdit* field : { fromTextField_.data(), toTextField_.data() })
        if (field)
            field->disconnect(this);
}

QString PercentBasedPrintViewController::itemName() const
{
    return platform::localized(QStringLiteral("Print History"));
}

// Builds the widgets without a layout on the root, because placeViews() sets their geometry; only
// the history rows are in a layout. setView() comes last, when the members that later code
// dereferences all exist.
void PercentBasedPrintViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("PercentBasedPrintView"));
    enterPagesLabel_ = new QLabel(root);
    enterPagesLabel_->setObjectName(QStringLiteral("enterPagesLabel"));
    enterPagesLabel_->setWordWrap(true);
    enterPagesLabel_->setTextFormat(Qt::RichText);
    toolkit::setTextRole(enterPagesLabel_, toolkit::ColorRole::Text);
    fromTextField_ = new QLineEdit(root);
    fromTextField_->setObjectName(QStringLiteral("fromTextField"));
    fromStepper_ = new PageStepper(root);
    fromStepper_->setObjectName(QStringLiteral("fromStepper"));
    toLabel_ = new QLabel(root);
    toLabel_->setAlignment(Qt::AlignCenter);
    toTextField_ = new QLineEdit(root);
    toTextField_->setObjectName(QStringLiteral("toTextField"));
    toStepper_ = new PageStepper(root);
    toStepper_->setObjectName(QStringLiteral("toStepper"));
    printButton_ = new QPushButton(root);
    printButton_->setObjectName(QStringLiteral("printButton"));
    printButton_->setDefault(true);
    errorLabel_ = new QLabel(root);
    errorLabel_->setObjectName(QStringLiteral("errorLabel"));
    workingSpinner_ = new QProgressBar(root);
    // A minimum and maximum of 0 turn the bar into Qt's busy indicator, which fits a wait of
    // unknown length.
    workingSpinner_->setRange(0, 0);
    workingSpinner_->setTextVisible(false);
    lineAbovePrintHistory_ = new QFrame(root);
    lineAbovePrintHistory_->setFrameShape(QFrame::HLine);
    lineAbovePrintHistory_->setStyleSheet(QStringLiteral("color: #D0D0D0;"));

    printHistoryView_ = new toolkit::BasicView(root);
    printHistoryView_->setObjectName(QStringLiteral("printHistoryView"));
    printHistoryButton_ = new toolkit::BasicButton(printHistoryView_);
    printHistoryButton_->setObjectName(QStringLiteral("printHistoryButton"));
    printHistoryButton_->setBordered(false);
    scrollView_ = new QScrollArea(printHistoryView_);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setWidgetResizable(true);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    itemsView_ = new toolkit::ColorView;
    itemsView_->setObjectName(QStringLiteral("itemsView"));
    itemsStackView_ = new QVBoxLayout(itemsView_);
    itemsStackView_->setContentsMargins(0, 0, 0, 0);
    itemsStackView_->setSpacing(0);
    // The stretch takes up the spare height and so keeps the rows at the top.
    // addPrintHistoryItem() relies on it staying the last item.
    itemsStackView_->addStretch(1);
    scrollView_->setWidget(itemsView_);
    setView(root);
}

void PercentBasedPrintViewController::viewDidLoad()
{
    // The cast holds because loadView() makes the root a ColorView.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setBackgroundColorRole(toolkit::ColorRole::SunkenGround);
    root->setWantsLayer(true);
    root->setAutoFillBackground(true);
    toolkit::setRoleColor(root, QPalette::Window, toolkit::ColorRole::SunkenGround);
    itemsView_->setWantsLayer(true);
    itemsView_->setBackgroundColorRole(toolkit::ColorRole::SunkenGround);
    for (QWidget* ground : { static_cast<QWidget*>(scrollView_.data()), scrollView_->viewport(),
             static_cast<QWidget*>(itemsView_.data()), static_cast<QWidget*>(printHistoryView_.data()) })
        toolkit::setRoleColor(ground, QPalette::Window, toolkit::ColorRole::SunkenGround);

    toLabel_->setText(platform::localized(QStringLiteral("to")));
    styleBlack(toLabel_, 13);
    errorLabel_->hide();
    errorLabel_->setFont(toolkit::systemFont(11));
    toolkit::setThemedStyleSheet(errorLabel_, QStringLiteral("color: {ErrorText};"));

    platform::Accessibility::setLabel(fromTextField_, platform::localized(QStringLiteral("From page")));
    platform::Accessibility::setLabel(toTextField_, platform::localized(QStringLiteral("To page")));
    platform::Accessibility::setLabel(fromStepper_, platform::localized(QStringLiteral("Adjust from page")));
    platform::Accessibility::setLabel(toStepper_, platform::localized(QStringLiteral("Adjust to page")));
    // Each arrow of a stepper is a button of its own to a screen reader.
    platform::Accessibility::setLabel(
        fromStepper_->upButton(), platform::localized(QStringLiteral("Increase from page")));
    platform::Accessibility::setLabel(
        fromStepper_->downButton(), platform::localized(QStringLiteral("Decrease from page")));
    platform::Accessibility::setLabel(
        toStepper_->upButton(), platform::localized(QStringLiteral("Increase to page")));
    platform::Accessibility::setLabel(
        toStepper_->downButton(), platform::localized(QStringLiteral("Decrease to page")));
    for (QLineEdit* field : { fromTextField_.data(), toTextField_.data() }) {
        toolkit::setThemedStyleSheet(field, QStringLiteral("background: {Ground}; color: {StrongText};"));
        // textEdited is sent for the user's edits and not for setText(), so the fields can be
        // rewritten by setFromPageIndex() and setToPageIndex() without calling back into this
        // handler.
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    }
    connect(fromTextField_, &QLineEdit::returnPressed, this, [this] { fromPagesChanged(); });
    connect(toTextField_, &QLineEdit::returnPressed, this, [this] { toPagesChanged(); });
    // Return sends editingFinished as well as returnPressed. The focus check leaves that case to
    // the connections above, so this one commits when the field has lost the focus.
    connect(fromTextField_, &QLineEdit::editingFinished, this, [this] {
        if (!fromTextField_->hasFocus())
            fromPagesChanged();
    });
    connect(toTextField_, &QLineEdit::editingFinished, this, [this] {
        if (!toTextField_->hasFocus())
            toPagesChanged();
    });
    connect(fromStepper_, &PageStepper::stepped, this, [this] { fromStepperClicked(); });
    connect(toStepper_, &PageStepper::stepped, this, [this] { toStepperClicked(); });
    platform::Accessibility::setHelp(
        scrollView_, platform::localized(QStringLiteral("Print job history scroll area")));

    // The history header.
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    printHistoryButton_->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    printHistoryButton_->setStyleSheet(
        QStringLiteral("text-align: %1;")
            .arg(rightToLeft ? QStringLiteral("right") : QStringLiteral("left")));
    toolkit::AttributedString title;
    title.string = itemName();
    title.attributes.font = toolkit::systemFont(13);
    title.attributes.foregroundRole = toolkit::ColorRole::StrongText;
    printHistoryButton_->setAttributedTitle(title);
    setHeaderToolTip(platform::localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), itemName()));
    isExpanded_ = false;
    printHistoryButton_->setImage(downArrowImage_);

    printButton_->setText(platform::localized(QStringLiteral("Print")));
    updateLayout();
    clearHistoryRows();
    // The spinner is the one part not hidden here. The others come back when the first history
    // list arrives, except the error line, which waits for showError().
    for (QWidget* hidden :
        std::initializer_list<QWidget*> { enterPagesLabel_, fromTextField_, fromStepper_, toLabel_,
            printButton_, toTextField_, toStepper_, errorLabel_, lineAbovePrintHistory_, printHistoryView_ })
        hidden->hide();
    bindButtons();
}

void PercentBasedPrintViewController::setDelegate(popups::PopupsProtocol* presenter)
{
    delegate_ = presenter;
    // The same presenter seen as a QObject. The cast gives null for a presenter that isn't one,
    // and printFailed() then doesn't close the popup.
    delegateObject_ = dynamic_cast<QObject*>(presenter);
}

void PercentBasedPrintViewController::bindButtons()
{
    // Replacing the bag disposes of earlier subscriptions, so binding again doesn't make one tap
    // act twice.
    uiDisposeBag_ = rx::DisposeBag();
    QPointer<PercentBasedPrintViewController> weak(this);
    toolkit::taps(printHistoryButton_)
        .subscribe([weak](const rx::Unit&) {
            if (weak)
                weak->toggleHistoryExpanded();
        })
        .disposed(uiDisposeBag_);
    toolkit::taps(printButton_)
        .subscribe([weak](const rx::Unit&) {
            if (weak)
                weak->printPressed();
        })
        .disposed(uiDisposeBag_);
}

// ---- filling ----------------------------------------------------------------

void PercentBasedPrintViewController::populate(std::optional<KRBookLocation> location,
    std::shared_ptr<BookProtocol> book, toolkit::WeakRef<ReaderCoordinatorProtocol> readerDelegate,
    std::weak_ptr<void> bookVC, rx::Observable<std::vector<KRPrintRangeHistoryRecord>> printHistoryRecords,
    QStringList pageLabels)
{
    LOG_DEBUG("PercentBasedPrintViewController:populate()");
    // Loads the view if need be, since the widgets used below are created in loadView().
    view();
    location_ = std::move(location);
    book_ = std::move(book);
    readerDelegate_ = std::move(readerDelegate);
    bookVC_ = std::move(bookVC);
    pageLabels_ = std::move(pageLabels);
    // Makes the next history list count as the first one, so that it sets up the page entry for
    // the new book.
    pageEntryReady_ = false;

    printButton_->setEnabled(false);
    for (QWidget* hidden :
        std::initializer_list<QWidget*> { enterPagesLabel_, fromTextField_, fromStepper_, toLabel_,
            printButton_, toTextField_, toStepper_, errorLabel_, lineAbovePrintHistory_, printHistoryView_ })
        hidden->hide();
    fromPageIndex_ = -1;
    toPageIndex_ = -1;
    workingSpinner_->show();
    clearErrors();

    // The history starts collapsed at every filling.
    cancelAnimation();
    isExpanded_ = false;
    printHistoryButton_->setImage(downArrowImage_);
    setViewHeight(collapsedHeight);
    setHeaderToolTip(platform::localizedFormat(
        QStringLiteral("%@, Collapsed, click to expand"), historyItems(printHistory_.size())));

    fromPageIndex_ = 0;
    toPageIndex_ = 0;
    // This comes last because a subscription can deliver a list during the call itself, and the
    // handler reads the location, book, labels and positions set above.
    bindPrintInfo(std::move(printHistoryRecords));
}

void PercentBasedPrintViewController::bindPrintInfo(
    rx::Observable<std::vector<KRPrintRangeHistoryRecord>> printHistoryRecords)
{
    // Ends the subscription of an earlier filling before the rows are cleared, so an old list
    // can't fill them again.
    disposeBag_ = rx::DisposeBag();
    clearHistoryRows();
    printHistory_.clear();
    printHistoryButton_->setEnabled(false);
    QPointer<PercentBasedPrintViewController> weak(this);
    printHistoryRecords
        .subscribe([weak](const std::vector<KRPrintRangeHistoryRecord>& records) {
            if (!weak)
                return;
            auto& self = *weak;
            // A later list (a print job ended) only renews the rows: what
            // the user typed, the positions and the error line stay.
            if (self.pageEntryReady_) {
                self.rebuildPrintHistory(records);
                return;
            }
            for (QWidget* shown :
                std::initializer_list<QWidget*> { self.enterPagesLabel_, self.fromTextField_,
                    self.fromStepper_, self.toLabel_, self.toTextField_, self.toStepper_, self.printButton_ })
                shown->show();
            self.errorLabel_->hide();
            self.updateLayout();
            self.rebuildPrintHistory(records);
            self.setUpPageEntry();
        })
        .disposed(disposeBag_);
}

// Ends the waiting state and opens both ends on the page the reader is at. With the labels i, ii,
// 1, 2 and the current page labelled "1", both positions become 2, a range of one page. A book
// without labels can't be printed by range, so that case goes to printFailed() and pageEntryReady_
// stays false.
void PercentBasedPrintViewController::setUpPageEntry()
{
    workingSpinner_->hide();
    lineAbovePrintHistory_->show();
    printHistoryView_->show();
    if (!pageLabels_.isEmpty()) {
        int start = 0;
        if (location_ && book_) {
            const int found = firstPosition(pageLabels_, book_->getPageLabel(*location_));
            // A page whose label isn't in the list is found at -1, which becomes the first page.
            start = std::max(found, 0);
        }
        setFromPageIndex(start);
        setToPageIndex(std::min(start, static_cast<int>(pageLabels_.size()) - 1));
        printButton_->setEnabled(true);
        pageEntryReady_ = true;
    } else {
        printFailed(platform::localized(QStringLiteral("Cannot print book, it does not have page labels")),
            QString());
    }
    const QString enterPages = platform::localized(QStringLiteral("Enter Pages"));
    const QString advice = platform::localized(
        QStringLiteral("We recommend limiting your print range to no more than 50 pages"));
    // The label shows rich text, so the translated strings are escaped to keep a "<" or "&" in
    // them from being read as markup. Passing all three values to a single arg() call also means
    // that a "%1" inside one of them isn't replaced by another.
    enterPagesLabel_->setText(
        QStringLiteral("<span style=\"font-family:'Helvetica'; font-style:italic; "
                       "font-size:13pt;\"><span style=\"font-family:'%1'; font-style:normal; "
                       "font-weight:bold;\">%2</span> %3</span>")
            .arg(QApplication::font().family(), enterPages.toHtmlEscaped(), advice.toHtmlEscaped()));
    // The same words without markup, which updateLayout() needs to measure the height; the layout
    // is therefore renewed after this.
    enterPagesText_ = enterPages + QLatin1Char(' ') + advice;
    updateLayout();
}

// ---- the two ends -------------------------------------------------------------

void PercentBasedPrintViewController::setFromPageIndex(int index)
{
    if (pageLabels_.isEmpty())
        return;
    const int count = static_cast<int>(pageLabels_.size());
    // A step past either end stays on the outermost label: with 10 labels, 10 becomes 9 and -1
    // becomes 0.
    fromPageIndex_ = std::clamp(index, 0, count - 1);
    fromTextField_->setText(pageLabels_.at(fromPageIndex_));
    // The other end is brought into range and its field is written from its stored position too.
    // After the call both fields show stored positions, and text that wasn't committed is
    // replaced.
    if (toPageIndex_ >= count)
        toPageIndex_ = count - 1;
    if (toPageIndex_ >= 0)
        toTextField_->setText(pageLabels_.at(toPageIndex_));
}

void PercentBasedPrintViewController::setToPageIndex(int index)
{
    if (pageLabels_.isEmpty())
        return;
    const int count = static_cast<int>(pageLabels_.size());
    // Works like setFromPageIndex() with the ends exchanged. Neither method moves the other end to
    // keep the range in order; printPressed() checks that.
    toPageIndex_ = std::clamp(index, 0, count - 1);
    toTextField_->setText(pageLabels_.at(toPageIndex_));
    if (fromPageIndex_ >= count)
        fromPageIndex_ = count - 1;
    if (fromPageIndex_ >= 0)
        fromTextField_->setText(pageLabels_.at(fromPageIndex_));
}

// Takes over a typed label as the new position of its end. Both fields must hold known labels
// first, so firstPosition() can't answer -1 here. An unchanged position is skipped, which avoids
// rewriting the text, and with it moving the cursor, while the user is typing.
void PercentBasedPrintViewController::commitField(QLineEdit* field)
{
    if (!validatePageLabels())
        return;
    const int position = firstPosition(pageLabels_, field->text());
    if (field == fromTextField_ && position != fromPageIndex_)
        setFromPageIndex(position);
    else if (field == toTextField_ && position != toPageIndex_)
        setToPageIndex(position);
}

void PercentBasedPrintViewController::controlTextDidChange(QLineEdit* field)
{
    // Runs at every edit, so a label typed halfway may show the error line until the text matches
    // a label.
    commitField(field);
}

void PercentBasedPrintViewController::fromPagesChanged()
{
    commitField(fromTextField_);
}

void PercentBasedPrintViewController::toPagesChanged()
{
    commitField(toTextField_);
}

// Moves one end by a single label, in the direction the stepper holds. The value is put back to 0
// before anything else happens, as the stepper doesn't reset itself. From position 4 an up click
// leads to 5 and a down click to 3; the setters clamp the result at both ends of the list. An
// error line can go at once, because the setters fill both fields with existing labels.
void PercentBasedPrintViewController::stepperClicked(PageStepper* stepper, bool from)
{
    const int value = stepper->value();
    stepper->setValue(0);
    clearErrors();
    const int current = from ? fromPageIndex_ : toPageIndex_;
    const int next = value > 0 ? current + 1 : current - 1;
    if (from)
        setFromPageIndex(next);
    else
        setToPageIndex(next);
}

void PercentBasedPrintViewController::fromStepperClicked()
{
    stepperClicked(fromStepper_, true);
}

void PercentBasedPrintViewController::toStepperClicked()
{
    stepperClicked(toStepper_, false);
}

// ---- checking and printing ------------------------------------------------------

bool PercentBasedPrintViewController::validatePageLabels()
{
    // The old message is removed first, so a corrected entry loses it. Both fields are compared as
    // whole strings, including case and spaces: " 12" doesn't match the label "12". A failed check
    // leaves the Print button enabled, and printPressed() runs the check again before it sends a
    // range.
    clearErrors();
    if (!pageLabels_.contains(fromTextField_->text()) || !pageLabels_.contains(toTextField_->text())) {
        showError(platform::localized(QStringLiteral("Page not found")));
        return false;
    }
    printButton_->setEnabled(true);
    clearErrors();
    return true;
}

// Brings the stored positions in line with the two texts, then checks the order and hands the
// range over. The check is repeated after each setter because a setter writes both fields, and the
// next lookup needs texts that are known labels.
void PercentBasedPrintViewController::printPressed()
{
    if (!validatePageLabels())
        return;
    if (const int position = firstPosition(pageLabels_, fromTextField_->text()); position != fromPageIndex_)
        setFromPageIndex(position);
    if (!validatePageLabels())
        return;
    if (const int position = firstPosition(pageLabels_, toTextField_->text()); position != toPageIndex_)
        setToPageIndex(position);
    if (!validatePageLabels())
        return;
    // The order is judged by position, not by the label's text or number. With i, ii, 1, 2 the
    // range "ii" to "1" runs from 1 to 2 and is accepted, while "1" to "ii" is refused. Equal
    // positions print one page.
    if (toPageIndex_ < fromPageIndex_) {
        showError(platform::localized(QStringLiteral("Invalid page range")));
        return;
    }
    // The coordinator receives the labels, not the positions. If it no longer exists, nothing is
    // printed.
    if (auto reader = readerDelegate_.lock())
        reader->printPages(pageLabels_.at(fromPageIndex_), pageLabels_.at(toPageIndex_));
}

void PercentBasedPrintViewController::showError(const QString& text)
{
    errorLabel_->setText(text);
    errorLabel_->show();
    // Moves the divider and the history below it to the position worked out for a visible error
    // line; clearErrors() moves them back.
    dividerTop_ = topConstraint1Error_;
    placeViews();
    platform::Accessibility::announce(text);
}

// Besides hiding the message this enables the Print button, whatever its state was before.
void PercentBasedPrintViewController::clearErrors()
{
    errorLabel_->hide();
    printButton_->setEnabled(true);
    dividerTop_ = topConstraintNoErrors_;
    placeViews();
}

// Reports a failure that ends the dialog: it is logged, shown in an alert and followed by closing
// the popup. The alert goes through mainAsync and holds this controller only weakly, since the
// controller may be destroyed before the alert's turn comes. Without a coordinator no alert is
// shown.
void PercentBasedPrintViewController::printFailed(const QString& message, const QString& debugReason)
{
    LOG_ERROR("{} - {}", message, debugReason);
    if (readerDelegate_) {
        QPointer<platform::ViewController> presenter(this);
        platform::mainAsync([presenter, message] {
            popups::AlertPresentableProtocol alerts;
            alerts.presentError(presenter, platform::localized(QStringLiteral("Printing failed")), message);
        });
    }
    if (delegate_ && delegateObject_)
        delegate_->close();
}

// ---- the history ----------------------------------------------------------------

void PercentBasedPrintViewController::clearHistoryRows()
{
    // The entries are weak pointers, so a row that was destroyed elsewhere is passed over. A row
    // leaves its parent before it is deleted, and children that aren't in the list are removed
    // after that.
    for (auto& row : printHistoryItemVCs_) {
        if (!row)
            continue;
        row->removeFromParent();
        delete row.data();
    }
    printHistoryItemVCs_.clear();
    for (ViewController* child : childControllers()) {
        child->removeFromParent();
        delete child;
    }
}

// Replaces the stored ranges and the rows together, so that a row's number always equals its index
// in printHistory_; printHistoryItem() depends on that. The header button is disabled during the
// change and stays so for an empty list, which has nothing to unfold.
void PercentBasedPrintViewController::rebuildPrintHistory(
    const std::vector<KRPrintRangeHistoryRecord>& records)
{
    printHistory_.clear();
    clearHistoryRows();
    printHistoryButton_->setEnabled(false);
    for (const auto& record : records)
        printHistory_.emplace_back(record.from, record.to);
    for (std::size_t n = 0; n < printHistory_.size(); ++n)
        addPrintHistoryItem(platform::localizedFormat(QStringLiteral("Pages %@ - %@"), printHistory_[n].first,
                                printHistory_[n].second),
            static_cast<int>(n));
    // The list shows its first rows.
    scrollView_->verticalScrollBar()->setValue(0);
    // The expanded height depends on the number of rows, so an open history is resized at once
    // when the list changes.
    updateLayout();
    const QString state = isExpanded_ ? QStringLiteral("%@, Expanded, click to collapse")
                                      : QStringLiteral("%@, Collapsed, click to expand");
    setHeaderToolTip(platform::localizedFormat(state, historyItems(printHistory_.size())));
    printHistoryButton_->setEnabled(!printHistory_.empty());
}

// Makes one row and puts it below the existing ones. The text is what the user sees, while
// itemNumber is the index under which the range is found again.
void PercentBasedPrintViewController::addPrintHistoryItem(const QString& text, int itemNumber)
{
    auto* row = platform::Storyboard::named(QStringLiteral("Reader"))
                    .instantiateController<PrintHistoryItemViewController>(
                        QString::fromLatin1(PrintHistoryItemViewController::storyboardIdentifier));
    // If the storyboard yields no controller, the row is built directly.
    if (!row)
        row = new PrintHistoryItemViewController;
    // The row's view is loaded before configure() fills it.
    row->view();
    if (row->parentController() != this)
        addChild(row);
    row->configure(text, itemNumber, this, this);
    row->view()->setMinimumWidth(38);
    // The index is one less than the count in order to stay above the final stretch: the first row
    // finds a count of 1 and goes to 0, the third finds 3 and goes to 2.
    itemsStackView_->insertWidget(itemsStackView_->count() - 1, row->view());
    printHistoryItemVCs_.emplace_back(row);
}

void PercentBasedPrintViewController::setHeaderToolTip(const QString& tip)
{
    printHistoryButton_->setToolTip(tip);
    platform::Accessibility::setHelp(printHistoryButton_, tip);
}

// Opens or closes the history. The arrow changes at once, but isExpanded_ and the spoken state
// follow when the movement has finished, so a tap during the movement is ignored; it would
// otherwise start from a state that is about to flip.
void PercentBasedPrintViewController::toggleHistoryExpanded()
{
    if (isAnimating())
        return;
    const bool opening = !isExpanded_;
    printHistoryButton_->setImage(opening ? upArrowImage_ : downArrowImage_);
    QPointer<PercentBasedPrintViewController> weak(this);
    animateHistoryHeight(opening ? expandedHeight_ : collapsedHeight, [weak] {
        if (!weak)
            return;
        auto& self = *weak;
        self.isExpanded_ = !self.isExpanded_;
        const QString tip = self.isExpanded_
            ? platform::localizedFormat(QStringLiteral("%@, Expanded, click to collapse"), self.itemName())
            : platform::localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), self.itemName());
        self.printHistoryButton_->setToolTip(tip);
        platform::Accessibility::announce(self.isExpanded_
                ? platform::localizedFormat(QStringLiteral("Expanded the %@ section"), self.itemName())
                : platform::localizedFormat(QStringLiteral("Collapsed the %@ section"), self.itemName()));
        platform::Accessibility::setHelp(self.printHistoryButton_, tip);
        // The movement resized the window, so assistive technology is told that its bounds
        // changed. A view that is its own window is left out, as in placeViews().
        if (QWidget* window = self.view()->window(); window && window != self.view()) {
            QAccessibleEvent changed(window, QAccessible::LocationChanged);
            QAccessible::updateAccessibility(&changed);
        }
    });
}

// Moves viewHeight_ evenly from its present value to the target and then calls completion.
// Progress is elapsed time divided by animationDuration, capped at 1, so late frames skip ahead
// instead of lengthening the movement. Going from 50 to 150, a quarter of the duration gives 50 +
// 100 * 0.25 = 75. A movement that is cancelled never calls its completion.
void PercentBasedPrintViewController::animateHistoryHeight(double target, std::function<void()> completion)
{
    cancelAnimation();
    const double from = viewHeight_;
    const double start = platform::MainClock::current().now();
    auto frame = std::make_shared<std::function<void()>>();
    QPointer<PercentBasedPrintViewController> weak(this);
    *frame = [weak, frame, from, target, start, completion] {
        if (!weak)
            return;
        const double t = std::min(1.0, (platform::MainClock::current().now() - start) / animationDuration);
        weak->setViewHeight(from + (target - from) * t);
        if (t < 1.0) {
            // The clock gets a copy of the function, and the copy holds the shared pointer that
            // the next frame needs. The new timer's number is stored so that cancelAnimation() can
            // stop the chain at any frame.
            weak->animationTimer_ = platform::mainAfter(frameInterval, *frame);
            return;
        }
        // The last timer has fired, so its number is forgotten before completion runs.
        weak->animationTimer_ = 0;
        // The frame function owns itself while it runs; let it go.
        auto keep = *frame;
        *frame = nullptr;
        completion();
    };
    animationTimer_ = platform::mainAfter(frameInterval, *frame);
}

void PercentBasedPrintViewController::cancelAnimation()
{
    // 0 stands for no pending frame. The height stays where the last frame left it.
    if (animationTimer_ != 0)
        platform::MainClock::current().cancel(animationTimer_);
    animationTimer_ = 0;
}

// Scrolls the history just far enough to show the row that contains the focused widget, so
// keyboard users can reach rows outside the visible part. A sender outside the rows, or a null
// one, changes nothing.
void PercentBasedPrintViewController::focusMe(QWidget* sender, const toolkit::Context&, bool)
{
    for (const auto& row : printHistoryItemVCs_)
        if (row && sender && row->view()->isAncestorOf(sender)) {
            scrollView_->ensureWidgetVisible(row->view(), 0, 0);
            return;
        }
}

// Prints an earlier range again, with the labels as they were recorded and without touching the
// two fields. A number outside the current list is ignored.
void PercentBasedPrintViewController::printHistoryItem(int position)
{
    if (position < 0 || position >= static_cast<int>(printHistory_.size()))
        return;
    auto reader = readerDelegate_.lock();
    if (!reader)
        return;
    // The pair is copied, so it remains valid even if printHistory_ is rebuilt during the call
    // below.
    const auto range = printHistory_[static_cast<std::size_t>(position)];
    reader->printPages(range.first, range.second);
}

// ---- layout ---------------------------------------------------------------------

void PercentBasedPrintViewController::updateLayout()
{
    // One and two rows have heights of their own; other counts share heightFor3Rows, and a longer
    // list scrolls inside that space.
    const std::size_t count = printHistory_.size();
    expandedHeight_ = count == 1 ? heightFor1Row : count == 2 ? heightFor2Rows : heightFor3Rows;
    // During a movement the frames set viewHeight_, and writing it here would make the history
    // jump.
    if (!isAnimating())
        viewHeight_ = isExpanded_ ? expandedHeight_ : collapsedHeight;

    const double labelWidth = viewWidth - 2 * margin;
    toolkit::AttributedString text;
    text.string = enterPagesText_;
    // Rounded up so that the last line of text isn't cut off.
    enterPagesLabelHeight_ = std::ceil(toolkit::heightForWidth(text, labelWidth, toolkit::systemFont(13), 2));
    // The line is set in Helvetica with a bold run: it may need more room
    // than the system font measures.
    if (!enterPagesText_.isEmpty())
        enterPagesLabelHeight_
            = std::max(enterPagesLabelHeight_, double(enterPagesLabel_->heightForWidth(int(labelWidth))));
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while the dialog isn't on screen yet.
    const bool errorShowing = !errorLabel_->isHidden();
    // Both divider positions follow the height of the advice text, so a translation that wraps
    // onto more lines pushes everything below it down. showError() and clearErrors() later pick
    // one of the two without measuring again.
    topConstraintNoErrors_ = enterPagesLabelHeight_ + topConstraintJustInputsSize;
    topConstraint1Error_ = topConstraintNoErrors_ + topConstraint1ErrorSize;
    dividerTop_ = errorShowing ? topConstraint1Error_ : topConstraintNoErrors_;
    placeViews();
}

void PercentBasedPrintViewController::setViewHeight(double height)
{
    viewHeight_ = height;
    placeViews();
}

// Turns the stored heights into the geometry of each widget and then into the size of the root and
// its window. Code that changes enterPagesLabelHeight_, dividerTop_ or viewHeight_ has to call
// this for the change to be seen.
void PercentBasedPrintViewController::placeViews()
{
    if (!isViewLoaded())
        return;
    const int width = static_cast<int>(viewWidth);
    const int labelHeight = static_cast<int>(std::ceil(enterPagesLabelHeight_));
    enterPagesLabel_->setGeometry(int(margin), int(enterPagesTop), width - 2 * int(margin), labelHeight);
    // With an advice text 32 high the input row starts at 12 + 32 + 8 = 52, and the error line at
    // 52 + 24 + 6 = 82.
    const int row = int(enterPagesTop) + labelHeight + 8;
    fromTextField_->setGeometry(int(margin), row, 76, int(fieldHeight));
    fromStepper_->move(int(margin) + 78, row + 1);
    toLabel_->setGeometry(int(margin) + 98, row, 28, int(fieldHeight));
    toTextField_->setGeometry(int(margin) + 128, row, 76, int(fieldHeight));
    toStepper_->move(int(margin) + 206, row + 1);
    // Four taller than the fields and raised by two, which centres the button on their row.
    printButton_->setGeometry(width - int(margin) - 90, row - 2, 90, int(fieldHeight) + 4);
    workingSpinner_->setGeometry(width / 2 - 40, row + 6, 80, 12);
    errorLabel_->setGeometry(int(margin), row + int(fieldHeight) + 6, width - 2 * int(margin), 16);
    const int divider = static_cast<int>(std::lround(dividerTop_));
    lineAbovePrintHistory_->setGeometry(0, divider, width, 1);
    const int history = static_cast<int>(std::lround(viewHeight_));
    printHistoryView_->setGeometry(0, divider + 1, width, history);
    printHistoryButton_->setGeometry(int(margin) - 4, 4, width - 2 * int(margin) + 8, int(headerHeight) - 8);
    // The scroll area gets what the header leaves. In a collapsed history that may be less than
    // nothing, so the height is held at 0 or above.
    scrollView_->setGeometry(0, int(headerHeight), width, std::max(0, history - int(headerHeight) - 2));

    // The dialog (and its window) follow the history area's height.
    QWidget* root = view();
    // The divider's position, its one-pixel line and the history add up to the height: 90 + 1 + 44
    // gives 135.
    const QSize size(width, divider + 1 + history);
    // Many calls only move widgets inside an unchanged size; the window is then left alone.
    if (root->size() == size)
        return;
    const QSize old = root->size();
    root->setFixedSize(size);
    QWidget* window = root->window();
    // A surrounding window grows or shrinks by the same difference as the root, which preserves
    // the room it has around the view. If the root goes from 135 to 235, a window 160 high becomes
    // 260. A window that isn't visible yet isn't resized here.
    if (window && window != root && window->isVisible() && old.isValid()) {
        const QSize grown = window->size() + (size - old);
        window->setFixedSize(grown);
    }
}

} // namespace reader::printing
