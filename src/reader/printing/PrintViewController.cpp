/*
 * Lets the user choose a page range, fetches the images of those pages and hands them to
 * printView_. start() checks the network and loads page labels, either those of the current
 * chapter or those of the whole book; both ways lead to setUpPageEntry(). Continue validates the
 * range and calls callOutToPrintService(), after which downloadImage() and imageDownloaded()
 * alternate until startPrinting(). pageLabels_ is the shared list that the two page indices point
 * into, and a non-empty pngUrls_ marks a download under way. Cancel, failure and success all go
 * through close(), which ends that download.
 */
#include "reader/printing/PrintViewController.h"

#include "engine/net/Reachability.h"
#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/AlertPresentable.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/printing/PageImageFetch.h"
#include "shell/adapters/BookProtocol.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/ColorView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace reader::printing {

namespace {

// The content kind for which loadPrintInfo() offers the labels of the current chapter; any other
// kind gets those of the whole book.
constexpr int epubContentKind = 1;

void styleBlack(QWidget* widget)
{
    widget->setFont(toolkit::systemFont(13));
    widget->setStyleSheet(QStringLiteral("color: #000000;"));
}

void printLine(const QString& text)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(text)), std::fflush(stdout);
}

QString errorText(const rx::Error& error)
{
    // Service errors have a localized description; any other error gives its what() text.
    const auto* coded = error.as<ReactiveTessalyError>();
    return coded ? coded->localizedDescription() : QString::fromStdString(error.what());
}

// The text of a CFI that names its spine document: everything before the
// first "[" (the whole CFI when it has none).
QString documentPart(const QString& cfi)
{
    // "epubcfi(/6/4[ch1]!/4/2)" gives "epubcfi(/6/4", so two places in one spine document yield
    // the same text however deep they lie. chapterPageLabels() compares labels by it.
    const qsizetype bracket = cfi.indexOf(QLatin1Char('['));
    return bracket < 0 ? cfi : cfi.left(bracket);
}

} // namespace

PrintViewController::PrintViewController(QObject* parent)
    : ViewController(parent)
{
}

PrintViewController::~PrintViewController()
{
    // The fields end their editing as the view goes: nothing of this
    // controller may run then.
    for (QLineEdit* field : { fromTextField_.data(), toTextField_.data() })
        if (field)
            field->disconnect(this);
    // Zero means that no retry is waiting; retryAfterDelay() sets the id and its callback clears
    // it.
    if (retryTimer_ != 0)
        platform::MainClock::current().cancel(retryTimer_);
    endPrintJob();
}

void PrintViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("theView"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* range = new QHBoxLayout;
    fromTextField_ = new QLineEdit(root);
    fromTextField_->setObjectName(QStringLiteral("fromTextField"));
    toLabel_ = new QLabel(root);
    toTextField_ = new QLineEdit(root);
    toTextField_->setObjectName(QStringLiteral("toTextField"));
    for (QLineEdit* field : { fromTextField_.data(), toTextField_.data() })
        field->setFixedWidth(80);
    range->addWidget(fromTextField_);
    range->addWidget(toLabel_);
    range->addWidget(toTextField_);
    range->addStretch(1);
    column->addLayout(range);
    limitLabel_ = new QLabel(root);
    limitLabel_->setWordWrap(true);
    column->addWidget(limitLabel_);
    loadingLabel_ = new QLabel(root);
    loadingLabel_->setObjectName(QStringLiteral("loadingLabel"));
    loadingLabel_->setWordWrap(true);
    column->addWidget(loadingLabel_);
    progressBar_ = new QProgressBar(root);
    progressBar_->setTextVisible(false);
    column->addWidget(progressBar_);
    workingSpinner_ = new QProgressBar(root);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator without a value.
    workingSpinner_->setRange(0, 0);
    workingSpinner_->setTextVisible(false);
    workingSpinner_->setFixedHeight(8);
    workingSpinner_->hide();
    column->addWidget(workingSpinner_);
    errorLabel_ = new QLabel(root);
    errorLabel_->setObjectName(QStringLiteral("errorLabel"));
    errorLabel_->setWordWrap(true);
    column->addWidget(errorLabel_);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    continueButton_ = new QPushButton(root);
    continueButton_->setObjectName(QStringLiteral("continueButton"));
    continueButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(continueButton_);
    column->addLayout(buttons);
    root->setFixedSize(380, 230);
    setView(root);
}

void PrintViewController::viewDidLoad()
{
    // The cast relies on loadView() installing a ColorView as the root; changing the root's type
    // there means changing this line too.
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setWantsLayer(true);
    toLabel_->setText(platform::localized(QStringLiteral("to")));
    cancelButton_->setText(platform::localized(QStringLiteral("Cancel")));
    continueButton_->setText(platform::localized(QStringLiteral("Continue")));
    for (QWidget* widget : std::initializer_list<QWidget*> { toLabel_, cancelButton_, continueButton_ })
        styleBlack(widget);
    for (QWidget* hidden : std::initializer_list<QWidget*> {
             fromTextField_, toTextField_, toLabel_, limitLabel_, progressBar_, errorLabel_ })
        hidden->hide();
    // Continue stays off until setUpPageEntry() has a range to offer, or until start() turns it
    // into Retry.
    continueButton_->setEnabled(false);
    toolkit::setThemedStyleSheet(errorLabel_, QStringLiteral("color: {ErrorText};"));
    platform::Accessibility::setLabel(fromTextField_, platform::localized(QStringLiteral("From page")));
    platform::Accessibility::setLabel(toTextField_, platform::localized(QStringLiteral("To page")));
    for (QLineEdit* field : { fromTextField_.data(), toTextField_.data() }) {
        platform::Accessibility::setRole(field, platform::AccessibilityRole::None);
        field->setStyleSheet(QStringLiteral("background: #FFFFFF; color: #000000;"));
    }
    // Qt emits editingFinished on Return and when the field loses the focus, so typed text is
    // checked in both cases.
    connect(fromTextField_, &QLineEdit::editingFinished, this, [this] { fromPagesChanged(); });
    connect(toTextField_, &QLineEdit::editingFinished, this, [this] { toPagesChanged(); });
    checkedIfOnline_ = false;
    disposeBag_ = rx::DisposeBag();
    bindButtons();
}

void PrintViewController::setDelegate(popups::PopupsProtocol* presenter)
{
    delegate_ = presenter;
    // The object pointer is kept beside the interface pointer because close() calls the presenter
    // only while both are set. A presenter that is not a QObject gives null here and is not
    // called.
    delegateObject_ = dynamic_cast<QObject*>(presenter);
}

void PrintViewController::endPrintJob()
{
    // The page addresses live as long as the job: once its pages are here,
    // or it failed or its dialog closed, nobody may fetch them, and a fetch
    // still under way is dropped.
    if (book && !pngUrls_.isEmpty())
        book->endPrintJob(std::exchange(pngUrls_, {}));
}

void PrintViewController::close()
{
    // The job ends before the presenter is called, since closing the dialog may lead to this
    // controller being destroyed.
    endPrintJob();
    if (delegate_ && delegateObject_)
        delegate_->close();
}

void PrintViewController::bindButtons()
{
    // The subscriptions live in a bag owned by this controller, so the callbacks hold it weakly
    // instead of keeping it alive.
    QPointer<PrintViewController> weak(this);
    toolkit::taps(cancelButton_)
        .subscribe([weak](const rx::Unit&) {
            if (weak)
                weak->close();
        })
        .disposed(disposeBag_);
    toolkit::taps(continueButton_)
        .subscribe([weak](const rx::Unit&) {
            if (weak)
                weak->continuePressed();
        })
        .disposed(disposeBag_);
}

void PrintViewController::showStatus(const QString& text)
{
    loadingLabel_->setText(text);
    styleBlack(loadingLabel_);
    loadingLabel_->show();
}

// ---- checking and loading -------------------------------------------------------

void PrintViewController::start(std::optional<KRBookLocation> location)
{
    // Makes sure the widgets exist, as start() may be the first call that needs them.
    view();
    location_ = std::move(location);
    // A new check starts from nothing: the range of an earlier one goes.
    for (QWidget* hidden : std::initializer_list<QWidget*> {
             fromTextField_, toTextField_, toLabel_, limitLabel_, progressBar_, errorLabel_ })
        hidden->hide();
    checkedIfOnline_ = false;
    // Offline, the Continue button becomes Retry. checkedIfOnline_ stays false, and that is how
    // continuePressed() knows to run the check again rather than print.
    if (!Reachability::shared().isReachable()) {
        showStatus(platform::localized(QStringLiteral(
            "You need to be online to use the Print service. Please connect to a network and try again")));
        continueButton_->setText(platform::localized(QStringLiteral("Retry")));
        continueButton_->setEnabled(true);
        return;
    }
    checkedIfOnline_ = true;
    showStatus(platform::localized(QStringLiteral("Getting Print Information...")));
    continueButton_->setEnabled(false);
    continueButton_->setText(platform::localized(QStringLiteral("Continue")));
    pageLabels_.clear();
    allPageLabels_.clear();
    // -1 stands for no choice yet; setFromPageIndex() and setToPageIndex() bring both indices into
    // range once labels have arrived.
    fromPageIndex_ = -1;
    toPageIndex_ = -1;
    workingSpinner_->show();
    loadPrintInfo();
}

void PrintViewController::retryAfterDelay()
{
    // Turned off during the wait, so a second press cannot set up a second timer.
    continueButton_->setEnabled(false);
    workingSpinner_->show();
    QPointer<PrintViewController> weak(this);
    retryTimer_ = platform::mainAfter(retryDelay, [weak] {
        if (!weak)
            return;
        // The timer has fired, so its id is cleared; otherwise the destructor would try to cancel
        // a timer that has already run.
        weak->retryTimer_ = 0;
        weak->workingSpinner_->hide();
        weak->start(weak->location_);
    });
}

void PrintViewController::loadPrintInfo()
{
    errorLabel_->hide();
    if (book && book->contentKind() == epubContentKind)
        loadChapterPageLabels();
    else
        loadAllPageLabels();
}

void PrintViewController::loadAllPageLabels()
{
    // Replacing the bag drops a load still running from an earlier start(), whose labels would
    // otherwise be mixed into this one.
    pageLabelsDisposeBag_ = rx::DisposeBag();
    // Left empty on this path, so validatePageLabels() reports an unknown label with the plain
    // message.
    allPageLabels_.clear();
    if (!book) {
        setUpPageEntry();
        return;
    }
    QPointer<PrintViewController> weak(this);
    book->loadPageLabels({})
        .subscribe(
            [weak](const std::optional<KRPageLabelCollection>& collection) {
                if (!weak)
                    return;
                weak->pageLabels_.clear();
                if (collection)
                    for (const auto& token : collection->tokens())
                        weak->pageLabels_.append(collection->getPageLabel(token));
                // Without a collection the dialog says so instead of
                // spinning on.
                platform::mainAsync([weak] {
                    if (weak)
                        weak->setUpPageEntry();
                });
            },
            [weak](const rx::Error& error) {
                if (weak)
                    weak->printFailed(errorText(error), QStringLiteral("loadPageLabels returned an error"));
            })
        .disposed(pageLabelsDisposeBag_);
}

void PrintViewController::loadChapterPageLabels()
{
    pageLabelsDisposeBag_ = rx::DisposeBag();
    allPageLabels_.clear();
    // Both results are cleared together, because chapterLabelsArrived() goes on as soon as both
    // are set; a leftover from an earlier load would be paired with a new one.
    chapterPairs_.reset();
    contents_.reset();
    // Stays empty without a location; pageLabel() then matches no entry and no chapter label is
    // added.
    chapterTitle_ = location_ && book ? book->getChapterTitle(*location_) : QString();
    if (!book) {
        setUpPageEntry();
        return;
    }
    QPointer<PrintViewController> weak(this);
    const auto failed = [weak](const rx::Error& error) {
        if (weak)
            weak->printFailed(errorText(error), QStringLiteral("loadPageLabels returned an error"));
    };
    // The two loads run independently, and each one stores its result and calls
    // chapterLabelsArrived(). Whichever comes last carries the work on, so their order does not
    // matter.
    book->loadTableOfContents()
        .subscribe(
            [weak](const KRTableOfContentsCollection& contents) {
                if (!weak)
                    return;
                weak->contents_ = contents;
                weak->chapterLabelsArrived();
            },
            failed)
        .disposed(pageLabelsDisposeBag_);
    book->loadPageLabels({})
        .subscribe(
            [weak](const std::optional<KRPageLabelCollection>& collection) {
                if (!weak)
                    return;
                std::vector<LabelPair> pairs;
                if (collection)
                    for (const auto& token : collection->tokens()) {
                        pairs.emplace_back(token, *collection);
                        // The book's full list is kept beside the chapter's, so that
                        // validatePageLabels() can tell a page outside the chapter from one the
                        // book does not have.
                        weak->allPageLabels_.append(collection->getPageLabel(token));
                    }
                // Without a collection this is an empty list but still counts as arrived, so the
                // dialog moves on to its failure instead of waiting.
                weak->chapterPairs_ = std::move(pairs);
                weak->chapterLabelsArrived();
            },
            failed)
        .disposed(pageLabelsDisposeBag_);
}

void PrintViewController::chapterLabelsArrived()
{
    // Both the contents and the labels are needed; a book without labels
    // ends at once in its failure.
    if (!contents_ || !chapterPairs_)
        return;
    // The search for the chapter's title begins at token 0 and goes down through its children.
    const std::optional<QString> chapterLabel
        = pageLabel(*contents_, KRTableOfContentsToken(0), chapterTitle_);
    pageLabels_ = chapterPairs_->empty() ? QStringList() : chapterPageLabels(*chapterPairs_, chapterLabel);
    QPointer<PrintViewController> weak(this);
    platform::mainAsync([weak] {
        if (weak)
            weak->setUpPageEntry();
    });
}

std::optional<QString> PrintViewController::pageLabel(const KRTableOfContentsCollection& contents,
    const KRTableOfContentsToken& item, const QString& chapterTitle)
{
    // Searches depth first, so when several entries share the title, the first in contents order
    // wins. An empty title matches nothing and ends in nullopt.
    if (!chapterTitle.isEmpty() && contents.getTitle(item) == chapterTitle)
        return contents.getPageLabel(item);
    for (const auto& child : contents.getChildren(item))
        if (auto found = pageLabel(contents, child, chapterTitle))
            return found;
    return std::nullopt;
}

std::optional<PrintViewController::LabelPair> PrintViewController::currentPageLabelToken(
    const std::vector<LabelPair>& pairs) const
{
    if (!location_ || pairs.empty())
        return std::nullopt;
    // The last label that starts at or before the location holds it; a
    // location before every label belongs to the first.
    std::optional<LabelPair> holding;
    // Expects the pairs in reading order, as the loop stops at the first label that starts after
    // the location. With labels starting at 10, 20 and 30 and a location at 25, 20 is held when 30
    // ends the loop; a location at 5 stops at once with nothing held, and the first label is used.
    // Labels without a start are passed over.
    for (const auto& pair : pairs) {
        const auto start = pair.second.getBookLocation(pair.first);
        if (!start)
            continue;
        if (start->compare(*location_) == 2)
            break;
        holding = pair;
    }
    return holding ? holding : std::optional<LabelPair>(pairs.front());
}

QStringList PrintViewController::chapterPageLabels(
    const std::vector<LabelPair>& pairs, const std::optional<QString>& chapterLabel) const
{
    // Without a location or labels there is no current chapter, and the empty result leads
    // setUpPageEntry() to its failure message.
    const auto current = currentPageLabelToken(pairs);
    if (!current)
        return {};
    const auto currentStart = current->second.getBookLocation(current->first);
    const QString document = currentStart ? documentPart(currentStart->getCFI()) : QString();
    QStringList labels;
    for (const auto& [token, collection] : pairs) {
        const auto start = collection.getBookLocation(token);
        // The same spine document exactly: "/6/4" is not "/6/40".
        if (start && documentPart(start->getCFI()) == document)
            labels.append(collection.getPageLabel(token));
    }
    // A chapter can begin on a page whose label starts in the document before it. With "12" and
    // "13" found here and "11" named by the contents, the list becomes "11", "12", "13"; if the
    // contents name "12", nothing is added.
    if (chapterLabel && !chapterLabel->isEmpty() && !labels.contains(*chapterLabel))
        labels.prepend(*chapterLabel);
    return labels;
}

// ---- the range ----------------------------------------------------------------------

void PrintViewController::setUpPageEntry()
{
    loadingLabel_->hide();
    workingSpinner_->hide();
    // Both loading paths report missing labels here, and the index code below can count on at
    // least one label.
    if (pageLabels_.isEmpty()) {
        printFailed(platform::localized(QStringLiteral("Cannot print book, it does not have page labels")),
            QString());
        return;
    }
    fromTextField_->show();
    toTextField_->show();
    toLabel_->show();
    platform::Accessibility::setRole(fromTextField_, platform::AccessibilityRole::PopUpButton);
    platform::Accessibility::setRole(toTextField_, platform::AccessibilityRole::PopUpButton);
    platform::Accessibility::setRole(toLabel_, platform::AccessibilityRole::None);
    // The range opens at the page being read. indexOf() gives -1 for a label not in the list, and
    // max() turns that into the first entry.
    int start = 0;
    if (location_ && book)
        start = std::max(0, static_cast<int>(pageLabels_.indexOf(book->getPageLabel(*location_))));
    // With ten labels and a start of 4, this call sets from to 4 and raises to from -1 to 4; the
    // next call moves to on to 9, the last entry.
    setFromPageIndex(start);
    setToPageIndex(static_cast<int>(pageLabels_.size()) - 1);
    continueButton_->setEnabled(true);
    limitLabel_->setText(platform::localized(
        QStringLiteral("We recommend limiting your print range to no more than 50 pages")));
    styleBlack(limitLabel_);
    limitLabel_->show();
}

void PrintViewController::setFromPageIndex(int index)
{
    // Keeps the upper bound at 0 for an empty list, since std::clamp needs a lower bound that does
    // not exceed the upper one.
    const int last = std::max(0, static_cast<int>(pageLabels_.size()) - 1);
    fromPageIndex_ = std::clamp(index, 0, last);
    if (!pageLabels_.isEmpty())
        fromTextField_->setText(pageLabels_.at(fromPageIndex_));
    // Keeps from at or before to by moving the other end: with 2 to 5 chosen, a new from of 7
    // gives 7 to 7. The texts are set in code, which does not emit editingFinished, so
    // commitField() is not entered again.
    if (toPageIndex_ < fromPageIndex_)
        toPageIndex_ = fromPageIndex_;
    toPageIndex_ = std::clamp(toPageIndex_, 0, last);
    if (!pageLabels_.isEmpty())
        toTextField_->setText(pageLabels_.at(toPageIndex_));
}

void PrintViewController::setToPageIndex(int index)
{
    const int last = std::max(0, static_cast<int>(pageLabels_.size()) - 1);
    toPageIndex_ = std::clamp(index, 0, last);
    if (!pageLabels_.isEmpty())
        toTextField_->setText(pageLabels_.at(toPageIndex_));
    // The mirror of setFromPageIndex(): with 7 to 9 chosen, a new to of 3 pulls from down, giving
    // 3 to 3.
    if (fromPageIndex_ > toPageIndex_)
        fromPageIndex_ = toPageIndex_;
    fromPageIndex_ = std::clamp(fromPageIndex_, 0, last);
    if (!pageLabels_.isEmpty())
        fromTextField_->setText(pageLabels_.at(fromPageIndex_));
}

void PrintViewController::showError(const QString& text)
{
    errorLabel_->setText(text);
    errorLabel_->show();
    // Announced as well as shown, because the text appears away from the field that has the focus.
    platform::Accessibility::announce(text);
}

bool PrintViewController::validatePageLabels()
{
    // Continue is turned off first and comes back only when both labels are in pageLabels_, so it
    // cannot stay on beside an error.
    continueButton_->setEnabled(false);
    const QString from = fromTextField_->text();
    const QString to = toTextField_->text();
    if (pageLabels_.contains(from) && pageLabels_.contains(to)) {
        continueButton_->setEnabled(true);
        errorLabel_->hide();
        return true;
    }
    // One label is reported at a time, and from comes first when both are wrong. A label found in
    // allPageLabels_ exists in the book but lies outside the offered chapter, and gets a message
    // of its own.
    const QString wrong = pageLabels_.contains(from) ? to : from;
    showError(
        platform::localizedFormat(allPageLabels_.contains(wrong) ? QStringLiteral("UnknownDashPageLabel")
                                                                 : QStringLiteral("UnknownPageLabel"),
            wrong));
    return false;
}

void PrintViewController::commitField(QLineEdit* field, bool from)
{
    if (!validatePageLabels())
        return;
    // Validation has just found the text in the list, so indexOf() cannot give -1. A label that
    // occurs more than once resolves to its first position.
    const int position = static_cast<int>(pageLabels_.indexOf(field->text()));
    if (from && position != fromPageIndex_)
        setFromPageIndex(position);
    else if (!from && position != toPageIndex_)
        setToPageIndex(position);
}

void PrintViewController::fromPagesChanged()
{
    // Hiding a field that has the focus makes it emit editingFinished. Without this check,
    // callOutToPrintService() hiding the fields would run the validation and turn Continue on
    // again during the job.
    if (!fromTextField_->isHidden())
        commitField(fromTextField_, true);
}

void PrintViewController::toPagesChanged()
{
    if (!toTextField_->isHidden())
        commitField(toTextField_, false);
}

void PrintViewController::continuePressed()
{
    // The button reads Retry in this state, and there are no labels to validate yet.
    if (!checkedIfOnline_) {
        retryAfterDelay();
        return;
    }
    if (!validatePageLabels())
        return;
    // Brings the indices in line with the texts before they are used below. Committing one field
    // can rewrite the other to keep the range in order, hence the validation after each step.
    commitField(fromTextField_, true);
    if (!validatePageLabels())
        return;
    commitField(toTextField_, false);
    if (!validatePageLabels())
        return;
    callOutToPrintService(pageLabels_.at(fromPageIndex_), pageLabels_.at(toPageIndex_));
}

// ---- printing -----------------------------------------------------------------------

void PrintViewController::callOutToPrintService(const QString& fromPage, const QString& toPage)
{
    // Turned off for the whole job, so a second press cannot send the request again.
    continueButton_->setEnabled(false);
    for (QWidget* hidden :
        std::initializer_list<QWidget*> { limitLabel_, fromTextField_, toTextField_, toLabel_ })
        hidden->hide();
    showStatus(platform::localized(QStringLiteral("Getting page information from the Print Service...")));
    workingSpinner_->show();
    // Drops the subscription of an earlier request, so its answer can no longer start a download.
    printServiceDisposeBag_ = rx::DisposeBag();
    if (!book)
        return;
    const auto metadata = book->metadata();
    const QString title = metadata ? metadata->getTitle() : QString();
    const QString identifier = metadata ? metadata->getBookIdentifier() : QString();
    printLine(title + QLatin1Char(' ') + identifier + QStringLiteral(" asking for pages ") + fromPage
        + QStringLiteral(" to ") + toPage);
    QPointer<PrintViewController> weak(this);
    book->loadPrintData(fromPage, toPage)
        .subscribe(
            [weak](const std::vector<KRPrintPageRecord>& records) {
                if (!weak)
                    return;
                QStringList urls;
                for (const auto& record : records)
                    urls.append(record.url);
                weak->startPageDownload(urls);
            },
            [weak](const rx::Error& error) {
                if (weak)
                    weak->printFailed(
                        platform::localized(QStringLiteral(
                            "The print failed, try your network connection or try to print fewer pages.")),
                        QStringLiteral("loadPrintData returned an error: ") + errorText(error));
            })
        .disposed(printServiceDisposeBag_);
}

void PrintViewController::setProgress(int value)
{
    progressBar_->setValue(value);
    // Keeps each value in order; a download of three pages leaves 0, 1, 2, 3.
    progressSteps_.push_back(value);
}

void PrintViewController::startPageDownload(const QStringList& urls)
{
    workingSpinner_->hide();
    showStatus(platform::localized(QStringLiteral("Downloading page images...")));
    // Checked before front() is called below, which needs at least one address.
    if (urls.isEmpty()) {
        printFailed(platform::localized(QStringLiteral("The Print Service returned zero pages")),
            QStringLiteral("url count is zero"));
        return;
    }
    const auto metadata = book ? book->metadata() : std::nullopt;
    QStringList shown;
    for (const QString& url : urls)
        shown.append(QLatin1Char('"') + withoutToken(url) + QLatin1Char('"'));
    printLine((metadata ? metadata->getTitle() : QString()) + QLatin1Char(' ')
        + (metadata ? metadata->getBookIdentifier() : QString())
        + QStringLiteral(" URLS from print service: [") + shown.join(QStringLiteral(", "))
        + QLatin1Char(']'));
    // Cleared before setProgress(0), so the recorded steps of each download begin with 0.
    progressSteps_.clear();
    progressBar_->setRange(0, static_cast<int>(urls.size()));
    setProgress(0);
    progressBar_->show();
    pngUrls_ = urls;
    // The number of images is also the index of the next address, so the count has to start at
    // zero.
    images_.clear();
    downloadImage(pngUrls_.front());
}

void PrintViewController::downloadImage(const QString& urlText)
{
    QPointer<PrintViewController> weak(this);
    fetchPageImage(urlText, [weak](const PageImage& page) {
        // An empty list means the job was ended by close() while this fetch was running. Letting
        // the result through would put one image against zero addresses, which imageDownloaded()
        // takes as complete, and a cancelled job would print.
        if (!weak || weak->pngUrls_.isEmpty())
            return;
        if (page.ok)
            weak->imageDownloaded(page.bytes);
        else
            weak->printFailed(page.message, page.debugReason);
    });
}

void PrintViewController::imageDownloaded(QByteArray image)
{
    images_.push_back(std::move(image));
    setProgress(static_cast<int>(images_.size()));
    // With three addresses, the first image makes the count 1 and fetches at(1); the third makes
    // it 3 and starts printing. Fetching one after another keeps the images in page order.
    if (images_.size() >= static_cast<std::size_t>(pngUrls_.size()))
        startPrinting();
    else
        downloadImage(pngUrls_.at(static_cast<int>(images_.size())));
}

void PrintViewController::startPrinting()
{
    // Closes the dialog and gives the addresses back before print() is called. endPrintJob() does
    // not touch images_, so the pages are still there to move.
    close();
    printView_.images = std::move(images_);
    images_.clear();
    printView_.disclaimer = disclaimer;
    printView_.currentPage = 0;
    printView_.print();
}

void PrintViewController::printFailed(const QString& message, const QString& debugReason)
{
    LOG_ERROR("{} - {}", message, debugReason);
    workingSpinner_->hide();
    // The alert is shown only when a reader is attached; the log line above is written either way.
    if (readerDelegate) {
        QPointer<platform::ViewController> presenter(this);
        // Deferred to a later turn, so close() below runs before the alert. The QPointer turns
        // null if the controller is destroyed in between.
        platform::mainAsync([presenter, message] {
            popups::AlertPresentableProtocol alerts;
            alerts.presentError(presenter, platform::localized(QStringLiteral("Printing failed")), message);
        });
    }
    close();
}

} // namespace reader::printing
