/*
 * Gives every command an empty body and answers the one query with null, so a test double derived
 * from it overrides just the calls it checks. The class keeps no state, so one instance can serve
 * several models without carrying anything over. Arguments are dropped unread: null buttons and
 * default locations are as good as real ones here.
 */
#pragma once

#include "reader/core/model/ReaderCoordinatorProtocol.h"

namespace readertest {

// The reader coordinator that does nothing when asked; a test overrides the
// commands it records.
class NullReaderCoordinator : public reader::ReaderCoordinatorProtocol {
public:
    // The only member that returns a value. It is null, so code that asks this coordinator for its
    // view model has to test the pointer before using it.
    std::shared_ptr<reader::ReaderViewModel> readerViewModel() const override { return nullptr; }
    void showViewOptions(QAbstractButton*, const QImage&) override { }
    void showGoToPage() override { }
    void fitWidth() override { }
    void fitHeight() override { }
    void setScale(double) override { }
    void refreshReaderAppearance() override { }
    void copyCitationToPasteboard(const QString&) override { }
    void copyURLToPasteboard(const QString&) override { }
    void readAloud(const KRBookLocation&) override { }
    void goToBookmark(const KRBookLocation&) override { }
    void printPages(const QString&, const QString&) override { }
    void addBookmark() override { }
    void showCitations(QAbstractButton*, const QImage&) override { }
    void showCopyURL(QAbstractButton*, const QImage&) override { }
    void showPrintPage(QAbstractButton*, const QImage&) override { }
    void restorePageView() override { }
    void readerViewWillDisappear() override { }
    void showContinueToFullBook(const KRBookLocation&) override { }
    void positionHighlightMenu() override { }
    void dismissHighlightMenu() override { }
};

} // namespace readertest
