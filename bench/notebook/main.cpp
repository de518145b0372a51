// The notebook panel on a generated 100-chapter book with 10,000 highlights
// (10 highlighters, one of them subscribed; a third noted; one chapter of
// 2,000): from the input event to the first rows painted, less the panel's
// 200 ms quiet period (virtual time here), beside a floor measured in the
// same run.
//
//   rd-bench-notebook [--older]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightSeeds.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "platform/MainClock.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/NotebookCoordinatorOld.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "reader/notebook/NotebookReaderDelegate.h"
#include "reader/notebook/NotebookViews.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/SearchFields.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int chapterCount = 100;
constexpr int highlightCount = 10'000;
constexpr int bigChapter = 1; // the second chapter holds 2,000
// The first 2,000 indices in seed() go to the big chapter; the other 8,000 cycle through the
// chapter starts.
constexpr int bigChapterCount = 2'000;
constexpr int repeats = 5;
// Virtual milliseconds that settle() advances in one step. It must stay above the panel's 200 ms
// quiet period, or the measured action would end before the delayed work ran.
constexpr int quietMs = 250;
const QString user = QStringLiteral("bench-user");
const QString bookId = QStringLiteral("9780000000999");
const QString sharedGuid = QStringLiteral("bench-shared");

// The panel's requests to navigate, delete or manage highlighters end here and do nothing, so no
// benchmark action changes the seeded data through the delegate.
class Reader : public notebook::NotebookReaderDelegate {
public:
    void notebookGoTo(const KRBookLocation&) override { }
    void notebookDeleteHighlight(const KRHighlightToken&, const KRHighlightCollection&) override { }
    void notebookManageHighlighters(QWidget*) override { }
};

// The fixture shared by every measurement: the virtual clock, a generated EPUB and a seeded store
// in a temporary folder. Members are destroyed in reverse order, so the stores and adapters let go
// of the database before the folder is removed, and the clock goes last.
struct Book {
    rx::TestScheduler clock;
    QTemporaryDir dir;
    std::shared_ptr<KRBook> book;
    reader::TableOfContentsItemList tocItems;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<StorageEntityProtocol> root;
    std::shared_ptr<UserDataStoreProtocol> recents;
    // One entry per highlight, in seeding order: the passage, a newline, then the note, which may
    // be empty. The floors scan and paint these texts without going through the store.
    std::vector<QString> texts;

    Book()
    {
        // Installed before anything else is built, so that later users of the main clock get
        // virtual time. The clock is registered by address, so main() has to uninstall it while
        // this object still exists.
        platform::MainClock::install(&clock);
        const QString path = dir.filePath(QStringLiteral("book.epub"));
        epubgen::writeEpub(epubgen::textbook(chapterCount, 2ll * 1024 * 1024), path);
        book = KRBook::fromFile(path, QString(), true);
        book->index().get();
        tocItems = reader::TableOfContentsItemViewModel::flattened(
            reader::TableOfContentsItemViewModel::topLevelItems(book->tableOfContents()));
        app = KRAppDataStore::open(dir.filePath(QStringLiteral("app.sqlite")));
        store = engine::HighlightStore::create(app->database(), user);
        QStringList names;
        std::vector<KRHighlighterColorEnum> colors;
        // Nine highlighters with colours 0 to 8; the subscribed one seeded below makes the tenth.
        for (int i = 0; i < 9; ++i) {
            names << QStringLiteral("Highlighter %1").arg(i + 1);
            colors.push_back(i);
        }
        store->ensureDefaultHighlighters(names, colors);
        engine::seedSubscribedHighlighter(*app->database(), user, sharedGuid, QStringLiteral("Class notes"),
            9, QStringLiteral("Prof. Lee"));
        root = KRStorageEntityAdapter::wrap(app->getRoot());
        recents = KRUserDataStoreAdapter::wrap(app->userDataStore(user));
        seed();
        // Lets work already due on the virtual clock run now, so that it does not fall into the
        // first timed opening.
        clock.advanceBy(1);
    }

    // Table of contents entries without a location are skipped, so an index into the result can
    // differ from one into tocItems. The seeding needs at least two starts, because it indexes the
    // second and divides by the count.
    std::vector<KRBookLocation> chapterStarts() const
    {
        std::vector<KRBookLocation> starts;
        for (const auto& item : tocItems)
            if (const auto location = item->location())
                starts.push_back(*location);
        return starts;
    }

    void seed()
    {
        const auto starts = chapterStarts();
        const auto highlighters = store->highlighters();
        // One transaction holds all 10,000 inserts; in SQLite, separate ones would each pay for
        // their own commit.
        app->database()->transaction([&] {
            for (int i = 0; i < highlightCount; ++i) {
                // 2,000 in the big chapter, the rest spread over the others.
                const int chapter = i < bigChapterCount
                    ? bigChapter
                    : static_cast<int>((i - bigChapterCount) % starts.size());
                const KRBookLocation base = starts[static_cast<std::size_t>(chapter)];
                // Integer division gives each run of starts.size() indices the same offset and
                // moves the next run on by 4. Ranges are 3 long, so different runs in a chapter do
                // not overlap. With 100 starts, i = 2,350 gives 1 + 23 * 4 = 93, a range from 93
                // to 96 past the chapter's start.
                const int offset = 1 + (i / static_cast<int>(starts.size())) * 4;
                engine::SeededHighlight h;
                h.bookId = bookId;
                h.range = KRBookTextRange(KRBookLocation(base.spineIndex(), base.offset() + offset),
                    KRBookLocation(base.spineIndex(), base.offset() + offset + 3));
                QString text = QStringLiteral("Passage %1 on the cell").arg(i);
                // Every third passage mentions the membrane, 3,334 of them, which makes it the
                // search with many hits.
                if (i % 3 == 0)
                    text += QStringLiteral(" and its membrane");
                // Only i = 7, 2007, 4007, 6007 and 8007 match, so this word is the search with few
                // hits.
                if (i % 2000 == 7)
                    text += QStringLiteral(" near the mitochondrion");
                h.selectionText = text;
                // The remainder 1 marks the noted third, 3,333 highlights. The partition floor in
                // main() repeats this test, so the two must change together.
                h.note = i % 3 == 1 ? QStringLiteral("A note on passage %1").arg(i) : QString();
                const bool subscribed = i % 10 == 9;
                h.highlighterGuid = subscribed
                    ? sharedGuid
                    : highlighters[static_cast<std::size_t>(i % highlighters.size())]->getGUID();
                h.publishedBy = subscribed ? QStringLiteral("Prof. Lee") : QString();
                // Each highlight is a minute later than the one before, so no two share a
                // modification time and an order by it has no ties.
                h.modified = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i * 60);
                engine::seedHighlight(*app->database(), user, h);
                texts.push_back(text + QLatin1Char('\n') + h.note);
            }
            return true;
        });
    }

    // Builds fresh inputs for each panel over the same stores. The highlights callback holds its
    // own shared pointer to the store, so it does not depend on this object's address.
    reader::NotebookViewModel2::Inputs inputs() const
    {
        reader::NotebookViewModel2::Inputs in;
        in.highlights = [s = store](const std::vector<KRBookTextRange>& ranges) {
            return s->observeHighlights(bookId, ranges);
        };
        in.userDataStore = recents;
        in.storageEntity = root;
        in.tocItems = rx::just(tocItems);
        in.highlighters = store->observeHighlighters();
        return in;
    }
};

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The quiet period passes in virtual time; the work it lets run is measured.
void settle(rx::TestScheduler& clock, QWidget* window)
{
    // Clock steps alternate with Qt's event loop because each can queue work for the other: an
    // event may schedule a task, and a task may post an event. One pass over either would leave
    // such follow-up work undone.
    for (int i = 0; i < 3; ++i) {
        clock.advanceBy(1);
        QApplication::processEvents();
    }
    // Costs no real waiting: the elapsed timer sees just the work that becomes due in these 250
    // virtual milliseconds.
    clock.advanceBy(quietMs);
    QApplication::processEvents();
    clock.advanceBy(1);
    QApplication::processEvents();
    // repaint() paints a visible widget at once, where update() would only queue it, so the
    // painting falls inside the caller's timing.
    window->repaint();
}

double median(std::vector<double> samples)
{
    return bench::quantile(std::move(samples), 0.5);
}

// Gives two figures, the median and, under the suffix _max, the maximum. The slowest sample and
// the slowest floor are picked separately and may come from different rounds. Both vectors must
// hold at least one value, since the maximum is dereferenced.
void report(const QString& figure, const std::vector<double>& samples, const std::vector<double>& floors,
    const QString& floorIs)
{
    bench::report(figure, median(samples), QStringLiteral("ms"), median(floors), floorIs);
    bench::report(figure + QStringLiteral("_max"), *std::max_element(samples.begin(), samples.end()),
        QStringLiteral("ms"), *std::max_element(floors.begin(), floors.end()), floorIs);
}

// Painting the first rows as plain labels.
double paintLabels(const QStringList& lines)
{
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    // The same size as the panel in openPanel(), so that both paint a comparable area.
    window.resize(336, 760);
    auto* column = new QVBoxLayout(&window);
    for (const auto& line : lines) {
        auto* label = new QLabel(line, &window);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    window.show();
    window.repaint();
    // The time is read before the window and the labels it owns are destroyed, so tearing them
    // down is not counted. An empty list still costs showing and painting a bare window.
    return msSince(timer);
}

QStringList firstLines(const Book& book, int n)
{
    QStringList lines;
    for (int i = 0; i < n && i < static_cast<int>(book.texts.size()); ++i)
        lines << book.texts[static_cast<std::size_t>(i)];
    return lines;
}

// One panel, the newer or the older, behind the same few actions.
struct Panel {
    std::unique_ptr<notebook::NotebookCoordinator> newer;
    std::unique_ptr<notebook::NotebookCoordinatorOld> older;
    std::shared_ptr<reader::NotebookViewModel2> model;

    QWidget* view() const
    {
        return newer ? newer->panelViewController()->view() : older->panelViewController()->view();
    }
    QLineEdit* searchField() const
    {
        return newer ? static_cast<QLineEdit*>(newer->header()->searchField())
                     : static_cast<QLineEdit*>(older->panelViewController()->searchField.data());
    }
    // Opens (or closes) the big chapter by its chevron.
    void toggleBigChapter() const
    {
        if (newer) {
            auto* table = newer->contentsNotebookViewController()->tableView();
            // Here the chapter's index serves directly as its row number. If the row has no view
            // of this type, nothing is clicked.
            if (auto* row = qobject_cast<notebook::NotebookChapterCellView*>(table->viewAtRow(bigChapter)))
                QTest::mouseClick(row->arrowButton(), Qt::LeftButton);
            return;
        }
        auto* table = older->panelViewController()->tableView.data();
        // The older table is searched by title instead. The text test would also accept "Chapter
        // 20", so the loop relies on Chapter 2 coming first and stops at the first match.
        for (int i = 0; i < table->numberOfRows(); ++i) {
            auto* row = qobject_cast<panels::ChapterHeaderCellView*>(table->viewAtRow(i));
            if (row && row->mainTextField
                && row->mainTextField->text().contains(QStringLiteral("Chapter 2"))) {
                QTest::mouseClick(row->trailingButton.data(), Qt::LeftButton);
                return;
            }
        }
    }
};

// Returns only after settle(), so a caller that times this function measures everything from
// building the model to the first painted rows.
Panel openPanel(Book& book, bool older, const std::shared_ptr<Reader>& reader)
{
    Panel panel;
    panel.model = reader::NotebookViewModel2::make(book.inputs());
    notebook::NotebookCoordinator::Arguments args;
    args.notebookViewModel = panel.model;
    args.reader = reader;
    args.appConfig = std::make_shared<shell::AppConfiguration>();
    if (older)
        panel.older = std::make_unique<notebook::NotebookCoordinatorOld>(args);
    else
        panel.newer = std::make_unique<notebook::NotebookCoordinator>(args);
    // Sized before it is shown, so the first layout already has the final width and height.
    panel.view()->resize(336, 760);
    panel.view()->show();
    settle(book.clock, panel.view());
    return panel;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool older = app.arguments().contains(QStringLiteral("--older"));
    // The prefix keeps the figures of the two panels apart in the reports.
    const QString prefix = older ? QStringLiteral("notebook_older_") : QStringLiteral("notebook_");
    Book book;
    auto reader = std::make_shared<Reader>();

    // Opening: the tab's click makes the notebook and its panel.
    std::vector<double> open, openFloor;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        Panel panel = openPanel(book, older, reader);
        // Read while the panel is still alive; it is destroyed at the end of the round, outside
        // the timing.
        open.push_back(msSince(timer));
        timer.restart();
        // The floor's query runs against the same seeded store; its result is kept in a variable
        // only until the round ends.
        const auto all = book.store->highlights(bookId, {});
        const double query = msSince(timer);
        openFloor.push_back(query + paintLabels(firstLines(book, 12)));
        (void)all;
    }
    report(prefix + QStringLiteral("open_first_rows_ms"), open, openFloor,
        QStringLiteral("the store's query of the 10,000 plus the first rows as plain labels"));

    Panel panel = openPanel(book, older, reader);
    const auto model = panel.model;
    // Times an action together with the settling it needs, on the one panel left open. The steps
    // below that undo a change also go through it, for the settling, and drop the result.
    const auto time = [&](const std::function<void()>& action) {
        QElapsedTimer timer;
        timer.start();
        action();
        settle(book.clock, panel.view());
        return msSince(timer);
    };
    const auto partitionFloor = [&] {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::pair<int, bool>> ids;
        ids.reserve(book.texts.size());
        for (int i = 0; i < static_cast<int>(book.texts.size()); ++i)
            ids.emplace_back(i, i % 3 == 1);
        // Moves the noted ids to the front and keeps the order within each group: 0, 1, 2, 3, 4
        // becomes 1, 4, 0, 2, 3. Building the list is inside the timing too.
        std::stable_partition(ids.begin(), ids.end(), [](const auto& id) { return id.second; });
        return msSince(timer) + paintLabels(firstLines(book, 12));
    };

    std::vector<double> filter, filterFloor;
    // Each round takes four samples, each with its own floor, and undoes every change before the
    // next, so that filters do not pile up. Five rounds give 20 samples.
    for (int r = 0; r < repeats; ++r) {
        filter.push_back(time([&] { model->_collectionType.accept(1); }));
        filterFloor.push_back(partitionFloor());
        time([&] { model->_collectionType.accept(0); });
        filter.push_back(time([&] { model->setHighlighter(false, 0); }));
        filterFloor.push_back(partitionFloor());
        time([&] { model->setHighlighter(true, 0); });
        filter.push_back(time([&] { model->_sortBy.accept(2); }));
        filterFloor.push_back(partitionFloor());
        time([&] { model->_sortBy.accept(0); });
        // This one goes through a real mouse click on the chevron, unlike the three above, which
        // set the model directly.
        filter.push_back(time([&] { panel.toggleBigChapter(); }));
        filterFloor.push_back(partitionFloor());
        time([&] { panel.toggleBigChapter(); });
    }
    report(prefix + QStringLiteral("filter_first_rows_ms"), filter, filterFloor,
        QStringLiteral("partitioning the ids by a ready flag, plus painting"));

    std::vector<double> search, searchFloor;
    for (int r = 0; r < repeats; ++r) {
        // The three words cover 5 hits, 3,334 hits and none, so the combined median and maximum
        // span very different result sizes.
        for (const QString& word :
            { QStringLiteral("mitochondrion"), QStringLiteral("membrane"), QStringLiteral("zebra") }) {
            QLineEdit* field = panel.searchField();
            field->setFocus();
            // The text is set outside the timing. The virtual clock stands still until the timed
            // Return key and its settling, so work delayed on that clock cannot start early.
            field->setText(word);
            search.push_back(time([&] { QTest::keyClick(field, Qt::Key_Return); }));
            QElapsedTimer timer;
            timer.start();
            QStringList hits;
            for (const auto& text : book.texts)
                if (text.contains(word, Qt::CaseInsensitive) && hits.size() < 12)
                    hits << text;
            searchFloor.push_back(msSince(timer) + paintLabels(hits));
        }
    }
    report(prefix + QStringLiteral("search_first_rows_ms"), search, searchFloor,
        QStringLiteral("a case-insensitive scan of the texts and notes, plus painting"));
    // Uninstalls the clock before the book that owns it is destroyed at the end of main(), so the
    // global clock does not keep a dangling pointer.
    platform::MainClock::install(nullptr);
    return 0;
}
