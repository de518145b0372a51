/*
 * Lets reader view model tests run over a real generated book with a scripted screen, speech and
 * analytics. openBook writes and indexes the book, BookModel wraps it, and makeReaderViewModel
 * joins that to a ScriptedPageView and its FakeSpeech. Commands from the model end up in public
 * fields and call lists which the test reads back. In the other direction the test fires the page
 * view's subjects or calls BookModel::load. The view model gets the book model as a weak pointer,
 * so the test has to keep the book model alive itself.
 */
#pragma once

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/storage/KRAppDataStore.h"
#include "platform/ViewController.h"
#include "reader/core/model/ReaderViewModel.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace readertest {

// Content controls that remember what they were told.
class FakeContentControls : public KRBookContentControls {
public:
    // The fields are public so that a test can set a starting state directly, which leaves no
    // entry in calls. The controls start disabled; a test of the enabled path has to switch them
    // on first.
    bool enabled = false;
    int font = 0;
    int mode = 0;
    float lineHeight = 1.0f;
    float margin = 1.0f;
    QStringList calls;

    bool areContentControlsEnabled() const override { return enabled; }
    int getFont() const override { return font; }
    void setFont(int value) override
    {
        font = value;
        // Stored and logged, so a test can check either the final value or the sequence of writes.
        // setFont(3) adds "setFont 3", and setting the same value twice adds two entries.
        calls << QStringLiteral("setFont %1").arg(value);
    }
    int getMode() const override { return mode; }
    void setMode(int value) override
    {
        mode = value;
        calls << QStringLiteral("setMode %1").arg(value);
    }
    float getLineHeight() const override { return lineHeight; }
    void setLineHeight(float value) override
    {
        lineHeight = value;
        // The number is written in its short general form: 1.5 is logged as "setLineHeight 1.5"
        // and 1.0 as "setLineHeight 1", without a decimal part.
        calls << QStringLiteral("setLineHeight %1").arg(value);
    }
    float getPageMargin() const override { return margin; }
    void setPageMargin(float value) override
    {
        margin = value;
        calls << QStringLiteral("setPageMargin %1").arg(value);
    }
    // The arguments come in the order font, line height, margin, mode.
    void setAll(int f, float l, float m, int mo) override
    {
        font = f;
        lineHeight = l;
        margin = m;
        mode = mo;
        // One entry stands for the whole change, with no separate entries from the single setters.
        // setAll(2, 1.5f, 1.0f, 0) is logged as "setAll 2 1.5 1 0".
        calls << QStringLiteral("setAll %1 %2 %3 %4").arg(f).arg(l).arg(m).arg(mo);
    }
    // Only the request is recorded. The fields keep their values, so after setFont(4) and a reset
    // getFont() still answers 4.
    void resetAllToDefault() override { calls << QStringLiteral("reset"); }
};

// A speech controller in a state the test sets.
class FakeSpeech : public SpeechControllerProtocol {
public:
    // speaking and paused are separate flags: pausing leaves speaking on, so paused speech reports
    // true for both. autoScroll starts on, which is the state in which the page follows the
    // speech.
    bool speaking = false;
    bool paused = false;
    bool autoScroll = true;
    bool turningPage = false;
    // Holds the commands in the order they came, repeats included. Queries such as isSpeaking()
    // leave no entry, so tests can compare the whole list.
    QStringList calls;

    float minimumSpeechRate() const override { return 0.5f; }
    float maximumSpeechRate() const override { return 2.0f; }
    bool isPaused() const override { return paused; }
    bool isSpeaking() const override { return speaking; }
    bool isTurningPage() const override { return turningPage; }
    void pauseSpeaking() override
    {
        calls << "pause";
        paused = true;
    }
    // Clears both flags, so no pause is left over for the next start. autoScroll is left alone;
    // turning it on again takes its own call and its own entry.
    void stopSpeaking() override
    {
        calls << "stop";
        speaking = false;
        paused = false;
    }
    void resumeSpeaking() override
    {
        calls << "resume";
        paused = false;
    }
    void playFromScrollLocation() override
    {
        calls << "playFromScrollLocation";
        speaking = true;
    }
    // The location is not kept, and the entry differs from the one of playFromScrollLocation, so a
    // test can tell which way speech was started but not from where.
    void playFromLocation(const KRBookLocation&) override
    {
        calls << "playFromLocation";
        speaking = true;
    }
    // The new rate is left out of the entry. That lets a test remove these settings calls by the
    // plain word "rate" whatever the value was; "altText" works the same way.
    void setSpeechRate(float) override { calls << "rate"; }
    void setIncludeAltText(bool) override { calls << "altText"; }
    void skipBack() override { calls << "skipBack"; }
    void skipForward() override { calls << "skipForward"; }
    void disableAutoScroll() override
    {
        calls << "disableAutoScroll";
        autoScroll = false;
    }
    void enableAutoScroll() override
    {
        calls << "enableAutoScroll";
        autoScroll = true;
    }
    bool isAutoScrolling() const override { return autoScroll; }
    void scrollToHighlight() override { calls << "scrollToHighlight"; }
};

// A scripted page view: answers what the test set, records what the reader
// asks of it and fires its event streams when the test says so.
class ScriptedPageView : public KRBookReaderProtocol {
public:
    // Without an argument the page view has no book and book() returns null.
    explicit ScriptedPageView(std::shared_ptr<KRBook> pageBook = nullptr)
        : pageBook_(std::move(pageBook))
    {
        // Made here so that makeReaderViewModel always finds a speech object to pass on.
        speech = std::make_shared<FakeSpeech>();
    }
    // The QPointer is null if no controller was ever requested or if something else, such as a
    // parent object, has already destroyed it. Deleting null does nothing, so the controller is
    // not deleted twice.
    ~ScriptedPageView() override { delete controller_.data(); }

    int size = 3;
    int minSize = 1;
    int maxSize = 8;
    bool textSizeSettable = true;
    bool zoomable = false;
    double currentScale = 1.0;
    bool fitWidthPossible = false;
    bool fitHeightPossible = false;
    bool fittingWidth = false;
    bool fittingHeight = false;
    bool facingPossible = true;
    // Empty means that nobody has written the setting yet. The getter reports false both for empty
    // and for a stored false, so a test that must tell "never set" from "set to false" reads the
    // field. The other optional switches below follow the same rule.
    std::optional<bool> preferFacing;
    bool continuousPossible = true;
    std::optional<bool> continuous;
    std::optional<bool> fastHighlight;
    std::optional<bool> vertical;
    // Null until the test assigns controls, which stands for a page view that has none. The page
    // view owns them, and contentControls() lends out a raw pointer.
    std::unique_ptr<FakeContentControls> controls;
    // Holds the locations the reader asked for through navigate(). Moves made with
    // navigateAndReport are not added, so the two sources stay apart.
    std::vector<KRBookLocation> navigated;
    std::vector<int> textSizesSet;
    std::vector<double> scalesSet;
    int fitWidthCount = 0;
    int fitHeightCount = 0;
    std::shared_ptr<FakeSpeech> speech;
    std::optional<KRBookLocation> current;
    bool nextPagePossible = true;
    bool previousPagePossible = true;
    bool nextChapterPossible = true;
    bool previousChapterPossible = true;
    QStringList calls;
    std::optional<KRBookTextRange> limit;
    std::vector<KRBookLocation> backList;
    QStringList searches;
    QStringList highlightsCreated;
    // Weak, so registering does not keep the delegate alive; lock it before use.
    std::weak_ptr<KRBookReaderDelegate> delegate;
    // Counts the setDelegate calls, which shows a second registration even when it passes the same
    // delegate.
    int delegateRegistrations = 0;

    // A publish subject does not replay earlier events. A test has to bind or subscribe first and
    // fire afterwards, or the event is lost.
    rx::PublishSubject<KRSelectionChangedEvent> selectionEvents;
    rx::PublishSubject<KRHighlightSelectedEvent> highlightSelectedEvents;
    rx::PublishSubject<KRHighlightCreatedEvent> highlightCreatedEvents;
    rx::PublishSubject<KRImageSelectedEvent> imageEvents;
    rx::PublishSubject<QUrl> urlEvents;
    rx::PublishSubject<KRBookLocation> scrollEvents;
    rx::PublishSubject<KRBookLocation> navigationEvents;
    rx::PublishSubject<rx::Unit> historyClearedEvents;
    rx::PublishSubject<QPoint> dragBeganEvents;
    rx::PublishSubject<KRScrollDraggingEndedEvent> dragEndedEvents;
    rx::PublishSubject<rx::Unit> loadStartedEvents;
    rx::PublishSubject<rx::Unit> loadFinishedEvents;
    rx::PublishSubject<std::shared_ptr<KRAppearance>> appearanceEvents;
    rx::PublishSubject<KRBookLocation> blockedEvents;
    rx::PublishSubject<KRLayoutChangedEvent> layoutEvents;

    // The page view's own navigation: shows the location and reports it.
    void navigateAndReport(const KRBookLocation& location)
    {
        // Set before the event goes out, so a subscriber that asks currentLocation() inside its
        // handler already sees the new place.
        current = location;
        navigationEvents.onNext(location);
    }

    platform::ViewController* viewController() override
    {
        // Made on the first request, so tests that never need a controller create none. If the
        // controller has been destroyed elsewhere the QPointer is null again and a new one is
        // made.
        if (!controller_)
            controller_ = new platform::ViewController();
        return controller_;
    }
    std::shared_ptr<KRBook> book() const override { return pageBook_; }
    QRect frame() const override { return QRect(0, 0, 800, 600); }

    bool canSetTextSize() const override { return textSizeSettable; }
    int textSize() const override { return size; }
    // The value is not held to the minSize and maxSize range. With maxSize 8, setTextSize(12)
    // makes textSize() answer 12, so a test sees exactly what the reader asked for.
    void setTextSize(int value) override
    {
        size = value;
        textSizesSet.push_back(value);
    }
    int minTextSize() const override { return minSize; }
    int maxTextSize() const override { return maxSize; }
    bool canZoom() const override { return zoomable; }
    double scale() const override { return currentScale; }
    // Also stored without a range check. The two fitting flags stay as they are; a test that needs
    // them off clears them itself.
    void setScale(double value) override
    {
        currentScale = value;
        scalesSet.push_back(value);
    }
    double minScale() const override { return 0.5; }
    double maxScale() const override { return 3.0; }
    bool canFitWidth() const override { return fitWidthPossible; }
    bool isFittingWidth() const override { return fittingWidth; }
    bool canFitHeight() const override { return fitHeightPossible; }
    bool isFittingHeight() const override { return fittingHeight; }
    // Fitting the width ends fitting the height, and the other way round, so these two commands
    // never leave both flags on. Whether fitting is possible is not checked; the count shows that
    // the command came.
    void fitToWidth() override
    {
        ++fitWidthCount;
        fittingWidth = true;
        fittingHeight = false;
    }
    void fitToHeight() override
    {
        ++fitHeightCount;
        fittingHeight = true;
        fittingWidth = false;
    }
    bool canSetFacingPages() const override { return facingPossible; }
    // Needs both the ability and the wish. With facingPossible false and preferFacing true, this
    // answers false while preferFacingPages() still answers true.
    bool isShowingFacingPages() const override { return facingPossible && preferFacing.value_or(false); }
    bool preferFacingPages() const override { return preferFacing.value_or(false); }
    void setPreferFacingPages(bool prefer) override { preferFacing = prefer; }
    bool canSetContinuousScroll() const override { return continuousPossible; }
    bool continuousScroll() const override { return continuous.value_or(false); }
    void setContinuousScroll(bool on) override { continuous = on; }
    bool swipeOrientationVertical() const override { return vertical.value_or(false); }
    void setSwipeOrientationVertical(bool on) override { vertical = on; }
    bool fastHighlightMode() const override { return fastHighlight.value_or(false); }
    void setFastHighlightMode(bool on) override { fastHighlight = on; }
    KRBookContentControls* contentControls() override { return controls.get(); }

    // Moves without firing navigationEvents. A test that wants the report as well sends it itself,
    // and so decides when the model hears of the move.
    void navigate(const KRBookLocation& location) override
    {
        navigated.push_back(location);
        current = location;
    }
    std::optional<KRBookLocation> currentLocation() const override { return current; }
    bool hasNextPage() const override { return nextPagePossible; }
    bool hasPreviousPage() const override { return previousPagePossible; }
    // Page and chapter turns are only logged: the current location stays, no event is fired, and
    // hasNextPage() is not consulted.
    void nextPage() override { calls << "nextPage"; }
    void previousPage() override { calls << "previousPage"; }
    bool hasNextChapter() const override { return nextChapterPossible; }
    bool hasPreviousChapter() const override { return previousChapterPossible; }
    void nextChapter() override { calls << "nextChapter"; }
    void previousChapter() override { calls << "previousChapter"; }
    void setContentLimit(std::optional<KRBookTextRange> value) override { limit = value; }
    std::optional<KRBookTextRange> contentLimit() const override { return limit; }
    void clearNavigationHistoryOnPageTurn(bool clear) override
    {
        // The flag is written as a number: true gives "clearOnPageTurn 1" and false
        // "clearOnPageTurn 0".
        calls << QStringLiteral("clearOnPageTurn %1").arg(clear);
    }
    void clearNavigationHistoryOnScroll(bool clear) override
    {
        calls << QStringLiteral("clearOnScroll %1").arg(clear);
    }
    std::vector<KRBookLocation> backNavigationList() const override { return backList; }

    void search(const QString& text) override { searches << text; }
    void clearTextSelection() override { calls << "clearTextSelection"; }
    // Completes before it returns, with an empty string and a default result, so callers need no
    // waiting. A null task is ignored.
    void getSelectionTextAsync(std::shared_ptr<KRTaskDelegateForString> task) override
    {
        if (task)
            task->onComplete(QString(), KRTaskResult());
    }
    void copySelection(std::optional<QString>) override { calls << "copySelection"; }
    void copyHighlight(const KRHighlightToken&, std::optional<QString>) override { calls << "copyHighlight"; }
    void createHighlight(const QString& userData) override { highlightsCreated << userData; }
    // Adds to the same list as the overload without a range. The range is dropped, so a test sees
    // the user data but not which overload was called.
    void createHighlight(const KRBookTextRange&, const QString& userData) override
    {
        highlightsCreated << userData;
    }
    bool makeUserBookmark() override
    {
        calls << "makeUserBookmark";
        return true;
    }

    // The return type is a reference, so there is no null to answer with. A call ends the whole
    // test process, not just the running test.
    KRBookSpeechController& speechController() override
    {
        // The scripted page view speaks through FakeSpeech; see
        // ReaderViewModel::speechControllerSource.
        std::abort();
    }

    // Keeps only the latest delegate. The returned Disposable is default-made and has no link to
    // the stored pointer, so disposing of it does not clear delegate.
    rx::Disposable setDelegate(std::weak_ptr<KRBookReaderDelegate> value) override
    {
        delegate = std::move(value);
        ++delegateRegistrations;
        return rx::Disposable();
    }

    // Readers of the stream get an observable, while the subject stays a public field for the test
    // to fire. The other event getters are built the same way.
    rx::Observable<KRSelectionChangedEvent> selectionChanged() const override
    {
        return selectionEvents.asObservable();
    }
    rx::Observable<KRHighlightSelectedEvent> highlightSelected() const override
    {
        return highlightSelectedEvents.asObservable();
    }
    rx::Observable<KRHighlightCreatedEvent> highlightCreated() const override
    {
        return highlightCreatedEvents.asObservable();
    }
    rx::Observable<KRImageSelectedEvent> imageSelected() const override { return imageEvents.asObservable(); }
    rx::Observable<QUrl> openURL() const override { return urlEvents.asObservable(); }
    rx::Observable<KRBookLocation> didScroll() const override { return scrollEvents.asObservable(); }
    rx::Observable<KRBookLocation> didNavigate() const override { return navigationEvents.asObservable(); }
    rx::Observable<rx::Unit> onNavigationHistoryCleared() const override
    {
        return historyClearedEvents.asObservable();
    }
    rx::Observable<QPoint> willBeginScrollDragging() const override { return dragBeganEvents.asObservable(); }
    rx::Observable<KRScrollDraggingEndedEvent> didEndScrollDragging() const override
    {
        return dragEndedEvents.asObservable();
    }
    rx::Observable<rx::Unit> didStartLoadingPage() const override { return loadStartedEvents.asObservable(); }
    rx::Observable<rx::Unit> didFinishLoadingPage() const override
    {
        return loadFinishedEvents.asObservable();
    }
    rx::Observable<std::shared_ptr<KRAppearance>> customizeAppearance() const override
    {
        return appearanceEvents.asObservable();
    }
    rx::Observable<KRBookLocation> didBlockNavigation() const override
    {
        return blockedEvents.asObservable();
    }
    rx::Observable<KRLayoutChangedEvent> didChangeLayout() const override
    {
        return layoutEvents.asObservable();
    }

private:
    std::shared_ptr<KRBook> pageBook_;
    // Does not own the controller but turns null when it is destroyed; viewController() and the
    // destructor both rely on that.
    QPointer<platform::ViewController> controller_;
};

// A reader view model over a scripted page view that speaks through its
// FakeSpeech.
inline std::shared_ptr<reader::ReaderViewModel> makeReaderViewModel(
    std::weak_ptr<reader::ReaderBookModel> book, const std::shared_ptr<ScriptedPageView>& page,
    std::shared_ptr<StorageEntityProtocol> root, const QString& user)
{
    auto model = reader::ReaderViewModel::make(std::move(book), page, std::move(root), user);
    // Has to be set before anything asks the model for speech. The lambda holds its own shared
    // pointer, taken now: the speech object outlives the page view if need be, and assigning
    // page->speech later does not change what the model uses.
    model->speechControllerSource = [speech = page->speech] { return speech; };
    return model;
}

// A book's shared view model over a real book: its labels and contents
// arrive when the test pushes them.
class BookModel : public reader::ReaderBookModel {
public:
    // The book must not be null, since hasPageLabels() and load() use it unchecked.
    explicit BookModel(std::shared_ptr<BookProtocol> book)
        : book_(std::move(book))
    {
    }

    std::shared_ptr<BookProtocol> book() const override { return book_; }
    bool hasPageLabels() const override { return book_->hasPageLabels(); }
    rx::Observable<std::optional<KRPageLabelCollection>> pageLabels() override
    {
        return labels.asObservable();
    }
    rx::Observable<reader::TableOfContentsItemList> flattenedTableOfContents() override
    {
        return contents.asObservable();
    }

    // Pushes the book's own labels and contents.
    void load()
    {
        // The cast is unchecked, so the book has to be a KRBookAdapter, which is what openBook
        // returns. Another BookProtocol implementation would be undefined behaviour here.
        const auto& krBook = static_cast<KRBookAdapter&>(*book_).book();
        // Without page labels the relay keeps its nullopt and sends nothing. With them, the labels
        // go out before the contents, so subscribers see a moment with new labels and old
        // contents.
        if (book_->hasPageLabels())
            labels.accept(krBook->pageLabels());
        contents.accept(reader::TableOfContentsItemViewModel::flattened(
            reader::TableOfContentsItemViewModel::topLevelItems(krBook->tableOfContents())));
    }

    // Relays hold a current value and give it to each new subscriber. Subscribing before load()
    // therefore yields nullopt and an empty list first, and subscribing after it yields the loaded
    // values at once.
    rx::BehaviorRelay<std::optional<KRPageLabelCollection>> labels { std::nullopt };
    rx::BehaviorRelay<reader::TableOfContentsItemList> contents { reader::TableOfContentsItemList() };

private:
    std::shared_ptr<BookProtocol> book_;
};

// Usage events as the active back end receives them.
class RecordingAnalytics : public shell::AnalyticsLoggerType {
public:
    std::vector<std::pair<QString, shell::AnalyticsParameters>> events;
    // Keeps the order of logging and any repeats, so a test can compare the whole list and notice
    // an event sent twice.
    QStringList names() const
    {
        QStringList out;
        for (const auto& [name, parameters] : events)
            out << name;
        return out;
    }
    void setUserID(const QString&) override { }
    void setUserProperty(const QString&, const QString&) override { }
    void logEvent(shell::AnalyticsEvent event, const shell::AnalyticsParameters& parameters) override
    {
        // The event is stored under its text name, so tests compare with strings such as
        // "scrubber_change".
        events.emplace_back(shell::rawValue(event), parameters);
    }
    void setCrashContext(const QString&, const QString&) override { }
    void setCrashContext(bool, const QString&) override { }
    void setCrashLog(shell::CrashLogMessage) override { }
    void logNonFatalException(const QString&) override { }
};

// Writes a book once per process and opens it.
inline std::shared_ptr<BookProtocol> openBook(
    bool withPageLabels, const QString& identifier = "9780000000017")
{
    auto spec = epubgen::sampleBook();
    spec.pageList = withPageLabels;
    // The label flag is part of the name, as 1 or 0, so both variants of one identifier can exist
    // side by side: reader-9780000000017-1.epub has labels, reader-9780000000017-0.epub has none.
    const QString path
        = QDir(testsupport::scratchDir())
              .filePath(QStringLiteral("reader-%1-%2.epub").arg(identifier).arg(withPageLabels));
    if (!QFile::exists(path)) {
        QString error;
        // An EXPECT is used because the ASSERT macros need a function that returns void. A failed
        // write is reported with its error text and the function carries on.
        EXPECT_TRUE(epubgen::writeEpub(spec, path, epubgen::Breakage::None, &error)) << error.toStdString();
    }
    // The book is opened anew on each call, even when the file is already there, so tests share
    // the file but not the book object.
    auto book = KRBook::fromFile(path, identifier);
    // The engine indexes the book in the background.
    book->index().wait();
    return KRBookAdapter::wrap(book);
}

// A fresh storage file with its root.
struct Storage {
    // A random id in the file name gives each instance its own database, so nothing one test
    // stores is visible to another. Id128 is the id without braces and hyphens.
    Storage()
    {
        store = KRAppDataStore::open(
            QDir(testsupport::scratchDir())
                .filePath(QStringLiteral("store-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128))));
        root = KRStorageEntityAdapter::wrap(store->getRoot());
    }
    // Declared before root, so that root is released first: members are destroyed in reverse
    // order.
    std::shared_ptr<KRAppDataStore> store;
    std::shared_ptr<StorageEntityProtocol> root;
};

} // namespace readertest
