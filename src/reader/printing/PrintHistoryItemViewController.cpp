/*
 * Builds a row view with a text label and a borderless button, and reports taps on the button with
 * the row's number. configure() is the entry point: it makes sure the view exists, fills in the
 * texts, stores the delegate and number, and ends by calling bindPrintButton(). A tap then reads
 * the delegate and number from the controller at that moment and passes the number to
 * actionChosen().
 */
#include "reader/printing/PrintHistoryItemViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/printing/ActionChooserProtocol.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ButtonTaps.h"

#include <QHBoxLayout>
#include <QLabel>

namespace reader::printing {

namespace {

} // namespace

PrintHistoryItemViewController::PrintHistoryItemViewController(QObject* parent)
    : ViewController(parent)
{
}

void PrintHistoryItemViewController::loadView()
{
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(12, 4, 12, 4);
    printJobTextField_ = new QLabel(root);
    printJobTextField_->setObjectName(QStringLiteral("printJobTextField"));
    printButton_ = new toolkit::BasicButton(root);
    printButton_->setObjectName(QStringLiteral("printButton"));
    printButton_->setBordered(false);
    printButton_->setCursor(Qt::PointingHandCursor);
    row->addWidget(printJobTextField_, 1);
    row->addWidget(printButton_);
    root->setFixedHeight(rowHeight);
    setView(root);
}

void PrintHistoryItemViewController::configure(const QString& text, int itemNumber,
    ActionChooserProtocol* delegate, toolkit::FocusMeProtocol* focusDelegate)
{
    // Asks for the view first, since loadView() creates the label and button that the lines below
    // dereference.
    view();
    // Replacing the bag drops the subscription of an earlier configure(); without this a reused
    // row would report one tap twice.
    disposeBag_ = rx::DisposeBag();
    delegate_.set(delegate);
    itemNumber_ = itemNumber;
    printButton_->focusMeDelegate.set(focusDelegate);

    printJobTextField_->setFont(toolkit::systemFont(13));
    toolkit::setThemedStyleSheet(printJobTextField_, QStringLiteral("color: {StrongText};"));
    printJobTextField_->setText(text);

    // The word reads as a link.
    QFont linkFont = toolkit::systemFont(13);
    linkFont.setUnderline(true);
    toolkit::AttributedString title;
    title.string = platform::localized(QStringLiteral("Print"));
    title.attributes.font = linkFont;
    title.attributes.foregroundRole = toolkit::ColorRole::StrongText;
    printButton_->setAttributedTitle(title);
    // The visible title is the same in every row, so the tooltip and accessibility label carry the
    // range: "Pages 3 - 7" gives "Print Pages 3 - 7 again" in English.
    const QString tip = platform::localizedFormat(QStringLiteral("Print %@ again"), text);
    printButton_->setToolTip(tip);
    platform::Accessibility::setLabel(printButton_, tip);
    bindPrintButton();
}

void PrintHistoryItemViewController::bindPrintButton()
{
    QPointer<PrintHistoryItemViewController> weak(this);
    toolkit::taps(printButton_)
        .subscribe([weak](const rx::Unit&) {
            if (!weak)
                return;
            // The delegate is held weakly, so a tap after it has gone does nothing.
            if (auto delegate = weak->delegate_.lock())
                delegate->actionChosen(weak->itemNumber_);
        })
        .disposed(disposeBag_);
}

} // namespace reader::printing
