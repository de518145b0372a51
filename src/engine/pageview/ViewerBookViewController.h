#pragma once

// The page view of one book: one controller for every content kind, with a
// renderer per kind (reflowable EPUB through QTextDocument, fixed layout as
// scaled page images). Content is read only from the book's own container;
// scripts never run.

#include "engine/pageview/BookOpenError.h"
#include "engine/pageview/KRBookReaderProtocol.h"

#include "platform/ViewController.h"

#include <memory>

class ViewerBookViewController : public platform::ViewController, public KRBookReaderProtocol {
    Q_OBJECT
public:
    // Checks that the book's file is there and of a kind it shows before
    // returning; throws BookOpenError (or another error). An EPUB whose
    // package was read before (the book's content) opens here, checked for
    // its spine; any other has its container, package and navigation read
    // on a worker, and a PDF opens on a worker (its page tree read and
    // bounded first). The placeholder shows meanwhile, the page view
    // answering as a reflowable book while an EPUB opens, and a refused
    // file, or one that takes longer than its bound, is told on
    // didFailToOpen.
    static constexpr double kPdfOpeningSeconds = 30.0;
    static constexpr double kEpubOpeningSeconds = 30.0;
    explicit ViewerBookViewController(std::shared_ptr<KRBook> book, QObject* parent = nullptr);
    ~ViewerBookViewController() override;

    platform::ViewController* viewController() override { return this; }
    std::shared_ptr<KRBook> book() const override;
    QRect frame() const override;

    bool canSetTextSize() const override;
    int textSize() const override;
    void setTextSize(int size) override;
    int minTextSize() const override { return kMinTextSize; }
    int maxTextSize() const override { return kMaxTextSize; }

    bool canZoom() const override;
    double scale() const override;
    void setScale(double scale) override;
    double minScale() const override { return kMinScale; }
    double maxScale() const override { return kMaxScale; }
    bool canFitWidth() const override;
    bool isFittingWidth() const override;
    bool canFitHeight() const override;
    bool isFittingHeight() const override;
    void fitToWidth() override;
    void fitToHeight() override;

    bool canSetFacingPages() const override;
    bool isShowingFacingPages() const override;
    bool preferFacingPages() const override;
    void setPreferFacingPages(bool prefer) override;
    bool canSetContinuousScroll() const override;
    bool continuousScroll() const override;
    void setContinuousScroll(bool on) override;
    bool swipeOrientationVertical() const override;
    void setSwipeOrientationVertical(bool vertical) override;
    bool fastHighlightMode() const override;
    void setFastHighlightMode(bool on) override;

    KRBookContentControls* contentControls() override;

    void navigate(const KRBookLocation& location) override;
    std::optional<KRBookLocation> currentLocation() const override;
    bool hasNextPage() const override;
    bool hasPreviousPage() const override;
    void nextPage() override;
    void previousPage() override;
    bool hasNextChapter() const override;
    bool hasPreviousChapter() const override;
    void nextChapter() override;
    void previousChapter() override;
    void setContentLimit(std::optional<KRBookTextRange> limit) override;
    std::optional<KRBookTextRange> contentLimit() const override;
    void clearNavigationHistoryOnPageTurn(bool clear) override;
    void clearNavigationHistoryOnScroll(bool clear) override;
    std::vector<KRBookLocation> backNavigationList() const override;

    void search(const QString& text) override;
    void clearTextSelection() override;
    void getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> delegate) override;
    void copySelection(std::optional<QString> unused) override;
    void copyHighlight(const KRHighlightToken& token, std::optional<QString> unused) override;
    void createHighlight(const QString& userData) override;
    void createHighlight(const KRBookTextRange& range, const QString& userData) override;
    bool makeUserBookmark() override;

    KRBookSpeechController& speechController() override;

    rx::Disposable setDelegate(std::weak_ptr<KRBookReaderDelegate> delegate) override;

    rx::Observable<KRSelectionChangedEvent> selectionChanged() const override;
    rx::Observable<KRHighlightSelectedEvent> highlightSelected() const override;
    rx::Observable<KRHighlightCreatedEvent> highlightCreated() const override;
    rx::Observable<KRImageSelectedEvent> imageSelected() const override;
    rx::Observable<QUrl> openURL() const override;
    rx::Observable<KRBookLocation> didScroll() const override;
    rx::Observable<KRBookLocation> didNavigate() const override;
    rx::Observable<rx::Unit> onNavigationHistoryCleared() const override;
    rx::Observable<QPoint> willBeginScrollDragging() const override;
    rx::Observable<KRScrollDraggingEndedEvent> didEndScrollDragging() const override;
    rx::Observable<rx::Unit> didStartLoadingPage() const override;
    rx::Observable<rx::Unit> didFinishLoadingPage() const override;
    rx::Observable<std::shared_ptr<KRAppearance>> customizeAppearance() const override;
    rx::Observable<KRBookLocation> didBlockNavigation() const override;
    rx::Observable<BookOpenError> didFailToOpen() const override;
    rx::Observable<KRLayoutChangedEvent> didChangeLayout() const override;

    // Where a range of the shown page is on screen, in the page widget's
    // coordinates; nothing when it is not shown (ours).
    std::optional<QRect> rectForRange(const KRBookTextRange& range);
    // The page widget (the accessible document element).
    QWidget* pageWidget();

    // Pagination under the current settings (ours): the engine offsets where
    // a chapter's pages start, once laid out or tabled on a worker; whether
    // a chapter is laid out, ready to show; whether every chapter's table is.
    std::optional<std::vector<int>> pageStarts(int spineIndex) const;
    bool isChapterLaidOut(int spineIndex) const;
    bool arePageTablesComplete() const;
    // How many times a change of the settings laid the book out anew (ours).
    int layoutCount() const;

    struct State;

protected:
    void loadView() override;

private:
    void openPdf(const QString& path);
    void openEpub();

    std::unique_ptr<State> state_;
};
