/*
 * Lets library tests decide when a download moves, what a version check answers and how fast time
 * passes. A test wraps a scripted book in a view model with makeModel(), lets the code under test
 * subscribe to the download, then pushes events into that stream and reads the book's counters.
 * Notifications posted meanwhile are kept in order for later comparison. The virtual clock
 * replaces the main clock for its lifetime, and pump() joins it to the real event loop when engine
 * work runs in the background.
 */
#pragma once

// Doubles and helpers of the library's tests: a scripted book (downloads
// that wait, progress, fail or end; version records), notification
// recording and virtual time.

#include "library/model/BookViewModel.h"

#include "engine/service/ServiceErrors.h"
#include "platform/MainClock.h"
#include "platform/NotificationCenter.h"
#include "rx/Rx.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/BookProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace librarytest {

// A book whose device copy the test drives: each download waits until the
// test emits progress, completes it (putting the copy on the device) or fails
// it; disposal is seen.
class ScriptedBook : public BookProtocol {
public:
    ScriptedBook(QString id, QString title, bool onDevice = false, bool sideLoaded = false)
        : id(std::move(id))
        , title(std::move(title))
        , onDevice(onDevice)
        , sideLoaded(sideLoaded)
    {
    }

    QString identifier() const override { return id; }
    bool isSideLoaded() const override { return sideLoaded; }
    bool isOnDevice() const override { return onDevice; }
    bool hasPageLabels() const override { return pageLabels; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return 1; }
    // Built afresh from the public fields on each call, so a test may change the title or authors
    // at any time. Clearing hasMetadata imitates a book whose metadata is not known.
    std::optional<KRBookMetadata> metadata() const override
    {
        if (!hasMetadata)
            return std::nullopt;
        KRBookInfo info;
        info.identifier = id;
        info.title = title;
        info.authors = authors;
        return KRBookMetadata(info);
    }
    QString version() const override { return "1"; }
    // Each call starts a new stream and replaces `current`, so progress(), finish() and fail()
    // reach the latest download only. The dispose hook writes to this book, which must therefore
    // outlive the subscription.
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        ++downloads;
        auto subject = rx::PublishSubject<std::pair<float, bool>>();
        current = subject;
        return subject.asObservable().doOnDispose([this] { ++disposals; });
    }
    void deleteFromDevice() override
    {
        ++deletions;
        onDevice = false;
    }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        ++versionChecks;
        // A set versionError takes precedence over remoteIsNewer, and the check then ends in that
        // error without a record.
        if (versionError)
            return rx::error<KRBookVersionRecord>(rx::Error(*versionError));
        return rx::just(KRBookVersionRecord { remoteIsNewer });
    }
    QString getPageLabel(const KRBookLocation&) const override { return {}; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }
    rx::Observable<std::shared_ptr<KRImage>> loadCoverImage() override
    {
        // A missing cover is a successful load that emits a null pointer, not an error.
        return rx::just(cover ? std::make_shared<KRImage>(*cover) : std::shared_ptr<KRImage>());
    }

    rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const override
    {
        ++contentsLoads;
        return rx::just(KRTableOfContentsCollection());
    }

    // Needs an earlier download(), because `current` is empty until then; finish() and fail() have
    // the same precondition.
    void progress(float value) const { current->onNext({ value, false }); }
    // The download ends; with `installed` the copy is on the device first.
    void finish(bool installed = true)
    {
        // Set before the events go out, so a subscriber that asks isOnDevice() on the last event
        // already sees the copy. finish(false) sends the same events but leaves the flag as it
        // was.
        if (installed)
            onDevice = true;
        // The second value marks the end of the download: progress() sends false, even for 1.0.
        current->onNext({ 1.0f, true });
        current->onCompleted();
    }
    void fail(std::int32_t code, const QString& message) const
    {
        current->onError(rx::Error(ReactiveTessalyError(code, message)));
    }

    QString id;
    QString title;
    QStringList authors;
    bool onDevice;
    bool sideLoaded;
    bool hasMetadata = true;
    bool pageLabels = false;
    bool remoteIsNewer = false;
    std::optional<ReactiveTessalyError> versionError;
    std::optional<QImage> cover;
    int downloads = 0;
    int disposals = 0;
    int deletions = 0;
    int versionChecks = 0;
    // Mutable because loadTableOfContents() is const and still has to count its calls.
    mutable int contentsLoads = 0;
    std::optional<rx::PublishSubject<std::pair<float, bool>>> current;
};

// Records the book notifications with what they were posted about.
class BookNotificationLog {
public:
    struct Entry {
        QString name;
        // Holds a copy of what was posted. A shared_ptr in it keeps its target alive, so an
        // address from objectAt() stays comparable.
        std::any object;
    };

    // The callbacks capture this log's address, so it has to stay where it was built while it
    // observes.
    explicit BookNotificationLog(const QStringList& names)
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const QString& name : names)
            observations_.emplace_back(
                center, center.addObserver(name, [this](const platform::Notification& n) {
                    entries.push_back({ n.name, n.object });
                }));
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto& e : entries)
            out << e.name;
        return out;
    }
    // Gives the bare address for identity checks. any_cast matches the exact type, so an object
    // posted as a shared_ptr to a derived class, such as ScriptedBook, gives nullptr. An index
    // past the end throws.
    const void* objectAt(std::size_t i) const
    {
        const std::any& o = entries.at(i).object;
        if (const auto* book = std::any_cast<std::shared_ptr<BookProtocol>>(&o))
            return book->get();
        if (const auto* model = std::any_cast<std::shared_ptr<library::BookViewModel>>(&o))
            return model->get();
        return nullptr;
    }

    std::vector<Entry> entries;

private:
    // Declared after the entries and so destroyed before them: the observations go first, then the
    // list their callbacks write to.
    std::vector<platform::NotificationObservation> observations_;
};

// Virtual time for the main clock while it lives.
struct VirtualTime {
    rx::TestScheduler clock;
    VirtualTime() { platform::MainClock::install(&clock); }
    ~VirtualTime() { platform::MainClock::install(nullptr); }
    // The main clock keeps a pointer to this object's clock, so a copy would uninstall it while
    // the first is still in use.
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;
    // A tick is a millisecond: 1.5 seconds advance the clock by 1500, and fractions of a tick are
    // cut off.
    void advance(double seconds) { clock.advanceBy(static_cast<rx::Tick>(seconds * 1000)); }
    // Lets real background work (the engine's) reach the main thread.
    bool pump(const std::function<bool()>& done, int ms = 8000)
    {
        // The limit is measured in real time, since virtual time stands still while the loop
        // waits.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Advancing by zero runs work that is already due without moving virtual time, so
            // timers set for later do not fire.
            clock.advanceBy(0);
        }
        return done();
    }
};

// The model gets no services and an empty highlighter list, which suits tests that exercise the
// book alone.
inline std::shared_ptr<library::BookViewModel> makeModel(std::shared_ptr<BookProtocol> book)
{
    return library::BookViewModel::make(
        std::move(book), nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
}

} // namespace librarytest
