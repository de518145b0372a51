/*
 * Declares the row controller, whose widgets come from loadView() and whose content and tap target
 * come from configure().
 */
#pragma once

// One row of the print history: "Pages i - 2" and a "Print" link that asks
// the dialog to print that range again.

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/WeakRef.h"

#include <QLabel>
#include <QPointer>

namespace reader::printing {

class ActionChooserProtocol;

class PrintHistoryItemViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "PrintHistoryItemViewController";
    static constexpr int rowHeight = 32;

    explicit PrintHistoryItemViewController(QObject* parent = nullptr);

    // Null until loadView() has run, as is printButton().
    QLabel* printJobTextField() const { return printJobTextField_; }
    toolkit::BasicButton* printButton() const { return printButton_; }
    int itemNumber() const { return itemNumber_; }

    virtual void configure(const QString& text, int itemNumber, ActionChooserProtocol* delegate,
        toolkit::FocusMeProtocol* focusDelegate);
    virtual void bindPrintButton();

protected:
    void loadView() override;

private:
    QPointer<QLabel> printJobTextField_;
    QPointer<toolkit::BasicButton> printButton_;
    // Weak, because the row does not own whoever handles its taps.
    toolkit::WeakRef<ActionChooserProtocol> delegate_;
    // Holds the tap subscription; configure() replaces it before binding again.
    rx::DisposeBag disposeBag_;
    // Stays -1 until configure() sets it; the value is handed back unchanged in actionChosen().
    int itemNumber_ = -1;
};

} // namespace reader::printing
