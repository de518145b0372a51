#pragma once

#include "engine/books/KRBookLocation.h"
#include "rx/Rx.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QAbstractButton;

namespace assignments {
class AssignmentViewModel;
}
namespace platform {
class ViewController;
}

namespace reader {

class ReaderViewModel;

// The reader coordinator of one book tab as its popups, panels and views
// hold it (weakly): the commands they send back to the reader.
class ReaderCoordinatorProtocol {
public:
    virtual ~ReaderCoordinatorProtocol() = default;

    virtual std::shared_ptr<ReaderViewModel> readerViewModel() const = 0;

    // Display options.
    virtual void showViewOptions(QAbstractButton* button, const QImage& image) = 0;
    virtual void showGoToPage() = 0;
    virtual void fitWidth() = 0;
    virtual void fitHeight() = 0;
    virtual void setScale(double scale) = 0;
    // Colours of the chrome for the current content mode.
    virtual void refreshReaderAppearance() = 0;
    // The tool-bar button whose popup is open, and its image when untinted.
    QPointer<QAbstractButton> readerOptionsButton;
    QImage readerOptionsImage;
    // The display-option popups' check boxes send their new states here; the
    // coordinator drives them into its reader view model.
    rx::PublishSubject<bool> _continuousScrollIsOn;
    rx::PublishSubject<bool> _fastHighlightingIsOn;

    // Citations, links, read-aloud, bookmarks, printing.
    virtual void copyCitationToPasteboard(const QString& citation) = 0;
    virtual void copyURLToPasteboard(const QString& url) = 0;
    virtual void readAloud(const KRBookLocation& location) = 0;
    virtual void goToBookmark(const KRBookLocation& location) = 0;
    virtual void printPages(const QString& fromPage, const QString& toPage) = 0;

    // Tool-bar commands.
    virtual void addBookmark() = 0;
    virtual void showCitations(QAbstractButton* button, const QImage& image) = 0;
    virtual void showCopyURL(QAbstractButton* button, const QImage& image) = 0;
    virtual void showPrintPage(QAbstractButton* button, const QImage& image) = 0;
    virtual void showReadAloudSettings(QAbstractButton* button, const QImage& image)
    {
        (void)button;
        (void)image;
    }

    // The book container's notices.
    // The saved scale and fit, applied once the first page has loaded.
    virtual void restorePageView() = 0;
    virtual void readerViewWillDisappear() = 0;
    // A location outside the assignment the page view refused to show.
    virtual void showContinueToFullBook(const KRBookLocation& location) = 0;

    // The highlight menu.
    virtual void positionHighlightMenu() = 0;
    virtual void dismissHighlightMenu() = 0;

    // Assignment reading mode: the panels limited to one reading (or, with
    // none, to all of them), and leaving the assignment (its tab closes).
    virtual void applyAssignmentFilter(
        const std::shared_ptr<assignments::AssignmentViewModel>& assignment, std::optional<int> readingIndex)
    {
        (void)assignment;
        (void)readingIndex;
    }
    virtual void leaveAssignment(bool returnToLibrary) { (void)returnToLibrary; }
    // Where the reader's error alerts are shown.
    virtual platform::ViewController* fatalErrorViewController() const { return nullptr; }
};

} // namespace reader
