/*
 * Runs printing for one book tab, from the dialog to the finished job. start follows the page
 * labels and loads the print history; filledDialog hands both to the one reused dialog, and print
 * starts a job with its own toast. When a job ends, printJobFinished reloads the history and lets
 * the toast go. The object must be owned by a shared pointer before start or print is called,
 * because both take a pointer to it from itself.
 */
#include "reader/core/ReaderPrinting.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/Window.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "reader/printing/PrintToastViewController.h"
#include "reader/printing/Storyboards.h"
#include "shell/adapters/SessionProtocol.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace reader {

ReaderPrinting::ReaderPrinting(Arguments arguments)
    : args_(std::move(arguments))
{
}

ReaderPrinting::~ReaderPrinting()
{
    // Subscriptions end first, so that no label or history update arrives during the teardown. The
    // dialog and toasts are held by QPointer, which turns null if one was destroyed elsewhere, and
    // deleting null does nothing.
    bag_ = rx::DisposeBag();
    for (auto& toast : toasts_)
        delete toast.data();
    delete dialog_.data();
}

void ReaderPrinting::start()
{
    bag_.add(args_.bookModel->pageLabels().subscribe(rx::weakly(
        weak_from_this(), [](ReaderPrinting& self, const std::optional<KRPageLabelCollection>& collection) {
            // Each update replaces the whole list, and an absent collection empties it, which
            // makes canPrint false again.
            QStringList labels;
            if (collection)
                for (const auto& token : collection->tokens())
                    labels.append(collection->getPageLabel(token));
            self.pageLabels_ = labels;
        })));
    loadPrintHistory();
}

bool ReaderPrinting::canPrint() const
{
    return args_.bookModel->book() && args_.bookModel->hasPageLabels() && !pageLabels_.isEmpty();
}

void ReaderPrinting::loadPrintHistory()
{
    auto book = args_.bookModel->book();
    if (!book)
        return;
    // The callback keeps a copy of the relay and not this. Only a successful load is passed on, so
    // after an error the earlier records stay.
    auto relay = printHistory_;
    bag_.add(book->getPrintHistory().subscribe(
        [relay](const std::vector<KRPrintRangeHistoryRecord>& records) { relay.accept(records); },
        [](const rx::Error& error) {
            std::fprintf(stdout, "getPrintHistory - error: %s\n", error.what().c_str());
            std::fflush(stdout);
        }));
}

reader::printing::PercentBasedPrintViewController* ReaderPrinting::dialog()
{
    // The QPointer is tested, not a flag, so a dialog destroyed elsewhere is made anew. The scenes
    // are registered before the storyboard is asked for one.
    if (!dialog_) {
        reader::printing::registerStoryboardScenes();
        dialog_ = platform::Storyboard::named(QStringLiteral("Reader"))
                      .instantiateController<reader::printing::PercentBasedPrintViewController>(
                          QString::fromLatin1(
                              reader::printing::PercentBasedPrintViewController::storyboardIdentifier));
        dialog_->view();
        dialog_->appConfig = args_.appConfig;
    }
    return dialog_;
}

reader::printing::PercentBasedPrintViewController* ReaderPrinting::filledDialog(
    std::optional<KRBookLocation> location, toolkit::WeakRef<ReaderCoordinatorProtocol> reader,
    std::weak_ptr<void> pageView)
{
    auto* filled = dialog();
    filled->view();
    // The history goes in as an observable, so records that load later can still reach the dialog,
    // while the page labels go in as a plain list.
    filled->populate(location, args_.bookModel->book(), std::move(reader), std::move(pageView),
        printHistory_.asObservable(), pageLabels_);
    return filled;
}

void ReaderPrinting::keepDialog()
{
    if (dialog_ && dialog_->parentController())
        dialog_->removeFromParent();
    // Tested again because leaving the parent may have destroyed the dialog.
    if (!dialog_)
        return;
    dialog_->setParent(args_.tabContents ? args_.tabContents() : nullptr);
    if (dialog_->isViewLoaded()) {
        QWidget* kept = dialog_->view();
        kept->hide();
        // A Qt parent widget deletes its children, so the view is detached or it would go with the
        // popup.
        kept->setParent(nullptr);
    }
}

void ReaderPrinting::print(const QString& fromPage, const QString& toPage)
{
    LOG_DEBUG("ReaderCoordinator:printPages()");
    const auto user = args_.session ? args_.session->currentUser() : nullptr;
    const QString name = user ? user->getFirstName() + QLatin1Char(' ') + user->getLastName() : QString();
    const QString disclaimer = platform::localizedFormat(
        QStringLiteral("PrintDisclaimer"), name, user ? user->emailAddress() : QString());
    reader::printing::registerStoryboardScenes();
    auto* toast = platform::Storyboard::named(QStringLiteral("Reader"))
                      .instantiateController<reader::printing::PrintToastViewController>(QString::fromLatin1(
                          reader::printing::PrintToastViewController::storyboardIdentifier));
    if (!toast)
        return;
    toast->view();
    // Listed before the job starts, so that printJobFinished finds the toast even if the job ends
    // during the call below. The toast also travels as the context, under exactly the pointer type
    // that any_cast asks for later.
    toasts_.emplace_back(toast);
    toast->startPrintJob(fromPage, toPage, 0, 0, args_.bookModel->book(), disclaimer,
        std::static_pointer_cast<reader::printing::PrintJobDelegate>(shared_from_this()), std::any(toast));
}

platform::ViewController* ReaderPrinting::printAlertPresenter()
{
    return dialog();
}

platform::Window* ReaderPrinting::printToastWindow()
{
    auto* tab = args_.tabContents ? args_.tabContents() : nullptr;
    // Asks only a view that is already loaded, so looking for the window never loads one; the
    // result is null without a tab, a loaded view or a platform window.
    QWidget* shown = tab && tab->isViewLoaded() ? tab->view() : nullptr;
    return shown ? qobject_cast<platform::Window*>(shown->window()) : nullptr;
}

void ReaderPrinting::printJobFinished(const std::any& context)
{
    // Comes before the checks, so the history is refreshed even if the context holds no known
    // toast.
    loadPrintHistory();
    const auto* toast = std::any_cast<reader::printing::PrintToastViewController*>(&context);
    if (!toast)
        return;
    const auto found = std::find(toasts_.begin(), toasts_.end(), *toast);
    if (found == toasts_.end())
        return;
    // Erasing drops only the list's entry. The pointer used below lies in the context, so it stays
    // valid.
    toasts_.erase(found);
    // The toast is still finishing its job on the stack.
    (*toast)->deleteLater();
}

} // namespace reader
