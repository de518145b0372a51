/*
 * Collects a page range from two text fields and their steppers, and offers earlier ranges for
 * printing again from a history area that opens and closes. populate() supplies the book, the page
 * labels and a stream of history records; the range itself is held as two integer indexes beside
 * the label list. A history row reports back through the action interface, which forwards its
 * number to printHistoryItem(). Layout state, such as the history height and the divider position,
 * is kept as plain numbers next to the widgets. The widgets are held through guarded pointers that
 * start out null, so the view has to be loaded before their accessors return anything usable.
 */
#pragma once

// The reader's print dialog: a range of the open book's pages by their page
// labels (two fields with steppers), Print, and below them the collapsible
// history of the ranges printed before, each with a link that prints it
// again. One dialog per open book; the reader fills it for every print
// command and shows it in a modal popup. Printing leaves it open.

#include "engine/books/KRBook.h"
#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "reader/printing/ActionChooserProtocol.h"
#include "reader/printing/PageStepper.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BookProtocol;

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderCoordinatorProtocol;
}

namespace reader::printing {

class PrintHistoryItemViewController;

// The QObject-derived base has to stay first in this list, because Qt's meta-object compiler
// requires it when a class with Q_OBJECT inherits from several bases.
class PercentBasedPrintViewController : public platform::ViewController,
                                        public popups::PopupsViewController,
                                        public toolkit::FocusMeProtocol,
                                        public ActionChooserProtocol {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "PercentBasedPrintViewController";
    static constexpr double viewWidth = 380;
    static constexpr double topConstraintJustInputsSize = 56;
    static constexpr double topConstraint1ErrorSize = 16;
    // The three heights are 90, 125 and 158, so the steps between them are 35 and 33. They don't
    // follow from one fixed row height, and changing one leaves the others as they are.
    static constexpr double heightFor1Row = 90;
    static constexpr double heightFor2Rows = 125;
    static constexpr double heightFor3Rows = 158;
    static constexpr double collapsedHeight = 48;
    static constexpr double animationDuration = 0.3;

    explicit PercentBasedPrintViewController(QObject* parent = nullptr);
    ~PercentBasedPrintViewController() override;

    // Null until someone assigns it; neither the constructor nor populate() takes a configuration
    // as a parameter.
    std::shared_ptr<shell::AppConfiguration> appConfig;

    // The same controller is filled repeatedly, so the member initialisers below describe only the
    // state before the first call; on later calls the members can still hold values from the
    // previous one. The location may be empty, and bookVC is passed weakly, so the dialog doesn't
    // keep its target alive through it.
    void populate(std::optional<KRBookLocation> location, std::shared_ptr<BookProtocol> book,
        toolkit::WeakRef<ReaderCoordinatorProtocol> readerDelegate, std::weak_ptr<void> bookVC,
        rx::Observable<std::vector<KRPrintRangeHistoryRecord>> printHistoryRecords, QStringList pageLabels);

    // popups::PopupsViewController
    void setDelegate(popups::PopupsProtocol* presenter) override;
    // toolkit::FocusMeProtocol: a row's Print link took or lost the focus.
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    // ActionChooserProtocol: a row's Print link.
    void actionChosen(int itemNumber) override { printHistoryItem(itemNumber); }
    // Takes the number that actionChosen() receives, unchanged: a row created with item number 2
    // arrives here as position 2. The numbering given to rows and the lookup done here must
    // therefore stay in step.
    void printHistoryItem(int position);

    // The storyboard actions.
    virtual void fromPagesChanged();
    virtual void fromStepperClicked();
    virtual void toPagesChanged();
    virtual void toStepperClicked();
    // The fields' text delegate: every edit.
    void controlTextDidChange(QLineEdit* field);

    // Calls to these virtual methods reach a subclass's override, except while this class's
    // constructor or destructor is running, when the versions here are used.
    virtual void updateLayout();
    virtual void addPrintHistoryItem(const QString& text, int itemNumber);
    virtual void bindButtons();
    virtual void toggleHistoryExpanded();
    virtual void printFailed(const QString& message, const QString& debugReason);
    // Takes an index, not the number printed on the page. With labels i, ii, iii, 1, the page
    // labelled 1 has index 3.
    virtual void setFromPageIndex(int index);
    virtual void setToPageIndex(int index);
    virtual void clearErrors();
    virtual void showError(const QString& text);
    virtual bool validatePageLabels();
    virtual void rebuildPrintHistory(const std::vector<KRPrintRangeHistoryRecord>& records);
    virtual void setUpPageEntry();
    virtual void bindPrintInfo(rx::Observable<std::vector<KRPrintRangeHistoryRecord>> printHistoryRecords);

    // Read by tests and by the reader.
    QLabel* enterPagesLabel() const { return enterPagesLabel_; }
    QLineEdit* fromTextField() const { return fromTextField_; }
    PageStepper* fromStepper() const { return fromStepper_; }
    QLabel* toLabel() const { return toLabel_; }
    QLineEdit* toTextField() const { return toTextField_; }
    PageStepper* toStepper() const { return toStepper_; }
    QPushButton* printButton() const { return printButton_; }
    QLabel* errorLabel() const { return errorLabel_; }
    toolkit::BasicView* printHistoryView() const { return printHistoryView_; }
    toolkit::BasicButton* printHistoryButton() const { return printHistoryButton_; }
    QScrollArea* scrollView() const { return scrollView_; }
    QFrame* lineAbovePrintHistory() const { return lineAbovePrintHistory_; }
    QProgressBar* workingSpinner() const { return workingSpinner_; }
    // Returns a reference to the live list, so a caller shouldn't iterate it across a rebuild of
    // the history. Entries are guarded pointers: one whose row has been destroyed reads as null
    // but still counts towards the size.
    const std::vector<QPointer<PrintHistoryItemViewController>>& printHistoryItemVCs() const
    {
        return printHistoryItemVCs_;
    }
    const std::vector<std::pair<QString, QString>>& printHistory() const { return printHistory_; }
    const QStringList& pageLabels() const { return pageLabels_; }
    int fromPageIndex() const { return fromPageIndex_; }
    int toPageIndex() const { return toPageIndex_; }
    bool isExpanded() const { return isExpanded_; }
    // Zero means that no animation is running. Whatever ends an animation has to put 0 back, or
    // this keeps answering true.
    bool isAnimating() const { return animationTimer_ != 0; }
    double expandedHeight() const { return expandedHeight_; }
    // The history area's height constraint and the divider's top.
    double historyHeight() const { return viewHeight_; }
    double dividerTop() const { return dividerTop_; }
    double topConstraintNoErrors() const { return topConstraintNoErrors_; }
    const QImage& upArrowImage() const { return upArrowImage_; }
    const QImage& downArrowImage() const { return downArrowImage_; }
    QString itemName() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void printPressed();
    void stepperClicked(PageStepper* stepper, bool from);
    void commitField(QLineEdit* field);
    void setHeaderToolTip(const QString& tip);
    void setViewHeight(double height);
    // The completion is an ordinary std::function, so anything it captures must still be alive
    // when it runs.
    void animateHistoryHeight(double target, std::function<void()> completion);
    void cancelAnimation();
    void placeViews();
    void clearHistoryRows();

    QPointer<QLabel> enterPagesLabel_;
    QPointer<QLineEdit> fromTextField_;
    QPointer<PageStepper> fromStepper_;
    QPointer<QLabel> toLabel_;
    QPointer<QLineEdit> toTextField_;
    QPointer<PageStepper> toStepper_;
    QPointer<QPushButton> printButton_;
    QPointer<QLabel> errorLabel_;
    QPointer<toolkit::BasicView> printHistoryView_;
    QPointer<toolkit::BasicButton> printHistoryButton_;
    QPointer<QScrollArea> scrollView_;
    QPointer<toolkit::ColorView> itemsView_;
    QPointer<QVBoxLayout> itemsStackView_;
    QPointer<QProgressBar> workingSpinner_;
    QPointer<QFrame> lineAbovePrintHistory_;

    std::shared_ptr<BookProtocol> book_;
    toolkit::WeakRef<ReaderCoordinatorProtocol> readerDelegate_;
    std::weak_ptr<void> bookVC_;
    QPointer<QObject> delegateObject_;
    // A raw pointer isn't cleared when its target is destroyed, unlike the QPointer declared just
    // above it.
    popups::PopupsProtocol* delegate_ = nullptr;
    // Two separate bags let one group of subscriptions be dropped while the other stays active.
    rx::DisposeBag disposeBag_;
    rx::DisposeBag uiDisposeBag_;
    QStringList pageLabels_;
    std::optional<KRBookLocation> location_;
    // -1 lies outside the label list, whose indexes start at 0, so it marks an end of the range
    // that hasn't been set. Check for it before indexing pageLabels_.
    int fromPageIndex_ = -1;
    int toPageIndex_ = -1;
    bool pageEntryReady_ = false;

    std::vector<QPointer<PrintHistoryItemViewController>> printHistoryItemVCs_;
    QImage upArrowImage_;
    QImage downArrowImage_;
    bool isExpanded_ = false;
    // Holds pairs of text, not page indexes, so an entry can't be used directly to index
    // pageLabels_.
    std::vector<std::pair<QString, QString>> printHistory_;
    // Starts at the three-row height of 158 while viewHeight_ starts at the collapsed 48, a
    // difference of 110.
    double expandedHeight_ = heightFor3Rows;

    QString enterPagesText_;
    double enterPagesLabelHeight_ = 17;
    // Starts equal to topConstraintNoErrors_, so the initial layout is the one without an error
    // message.
    double dividerTop_ = 79;
    double topConstraintNoErrors_ = 79;
    double topConstraint1Error_ = 242;
    double viewHeight_ = collapsedHeight;
    std::uint64_t animationTimer_ = 0;
};

} // namespace reader::printing
