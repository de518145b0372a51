// The book card and the list row: their looks along download-state
// sequences, what a click does in each state, the cover cache and reuse.

#include "ViewsTestSupport.h"

#include "library/views/BookCardViewItem.h"
#include "library/views/BookCoverCache.h"
#include "library/views/LibraryListViewItem.h"

#include "support/TestEnvironment.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>

using namespace viewstest;
using library::BookCardViewItem;
using library::DownloadState;

namespace {

// Gives each test a coordinator that records calls as strings, a library whose books the test
// scripts, and time that moves only when the test says so. Tests change a model's state, call
// turn(), and then read the widgets or the recorded calls.
class BookCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is shared by the whole process and is keyed by book and version. Several tests
        // use a book "a", so a cover left by an earlier one would be found here instead of being
        // decoded.
        library::BookCoverCache::shared().clear();
        coordinator->library = lib.model;
    }

    // Builds what a data source would hand to a card. A null book makes the all-assignments card,
    // and a query that is not empty makes a search-result card.
    library::KRSwimLaneDataSourceItem item(
        const std::shared_ptr<library::BookViewModel>& book, int assignments = 0, const QString& query = {})
    {
        library::KRSwimLaneDataSourceItem i;
        i.delegate = coordinator;
        i.viewModel = book;
        i.unarchivedAssignmentCount = assignments;
        i.query = query;
        return i;
    }
    void turn(double seconds = 0) { time.advance(seconds); }

    // Declared first, so it is built before the coordinator and the library and destroyed after
    // them.
    librarytest::VirtualTime time;
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
    ScriptedLibrary lib;
};

// The values are filled in by position, both in lookOf() and in the tables of the tests, so the
// order of the fields must not change without changing those too.
struct CardLook {
    bool cover;
    bool veil;
    bool veilButton;
    bool ring;
    bool downloaded;
    bool info;
    bool error;
    bool onDevice;
};

// Asks isHidden() and not isVisible(): most of these cards are never shown on screen, and a child
// of a window that is not shown is never visible, whatever its own setting.
CardLook lookOf(const BookCardViewItem& card)
{
    return { !card.coverImageView()->isHidden(), !card.shadedCover()->isHidden(),
        !card.shadedCoverButton()->isHidden(), !card.downloadButton()->isHidden(),
        !card.downloadedImage()->isHidden(), !card.infoButton()->isHidden(), !card.errorLabel()->isHidden(),
        card.bookIsOnDevice() };
}

// Looks are compared as text so that a failing step prints each part by name.
std::string describe(const CardLook& l)
{
    return "cover " + std::to_string(l.cover) + " veil " + std::to_string(l.veil) + " veilButton "
        + std::to_string(l.veilButton) + " ring " + std::to_string(l.ring) + " downloaded "
        + std::to_string(l.downloaded) + " info " + std::to_string(l.info) + " error "
        + std::to_string(l.error) + " onDevice " + std::to_string(l.onDevice);
}

TEST_F(BookCardTest, cardLooksFollowTheDownloadStateSequence)
{
    lib.add("a", "Atoms");
    lib.publish();
    auto model = lib.model_("a");
    BookCardViewItem card;
    card.resize(236, 323);
    card.configure(item(model));
    turn();
    // An empty state or hover leaves that side as the step before left it, so the steps build on
    // each other and cannot be reordered freely.
    struct Step {
        std::optional<DownloadState> state;
        std::optional<bool> hover;
        CardLook look;
    };
    const CardLook cloud { true, false, false, false, false, true, false, false };
    const CardLook downloading { false, true, false, true, false, false, false, false };
    const CardLook device { true, false, false, false, true, true, false, true };
    // The hover set during the pending download is not shown then, but it is remembered: when the
    // download fails, the veil and its button appear at once, without the pointer entering again.
    // The next step takes the pointer away and leaves cover, info button and error. On the device,
    // hovering hides the downloaded mark.
    const std::vector<Step> steps {
        { DownloadState::bookInCloud, {}, cloud },
        { {}, true, { true, true, true, false, false, true, false, false } },
        { {}, false, cloud },
        { DownloadState::downloadPending, {}, downloading },
        // Pointer and focus change nothing while the ring shows.
        { {}, true, downloading },
        { DownloadState::downloadActive, {}, downloading },
        { DownloadState::undetermined, {}, downloading },
        { DownloadState::downloadError, {}, { true, true, true, false, false, true, true, false } },
        { {}, false, { true, false, false, false, false, true, true, false } },
        { DownloadState::downloadPending, {}, downloading },
        { DownloadState::bookOnDevice, {}, device },
        { {}, true, { true, true, true, false, false, true, false, true } },
        { {}, false, device },
    };
    int index = 0;
    for (const auto& s : steps) {
        if (s.state)
            model->_downloadState.accept(*s.state);
        if (s.hover)
            *s.hover ? card.onMouseEntered(card.bookView()) : card.onMouseExited(card.bookView(), false);
        turn();
        EXPECT_EQ(describe(lookOf(card)), describe(s.look)) << "step " << index;
        ++index;
    }
    // The last step left the book on the device, so the button offers to open it.
    card.applyMouseOver(true);
    EXPECT_EQ(card.shadedCoverButton()->text(), "Open book");
}

TEST_F(BookCardTest, theRingFollowsProgressAndStartsAtTheLastValueWhenActive)
{
    lib.add("a", "Atoms");
    lib.publish();
    auto model = lib.model_("a");
    BookCardViewItem card;
    card.configure(item(model));
    model->_downloadState.accept(DownloadState::downloadPending);
    turn();
    EXPECT_NEAR(card.downloadButton()->progressLayer->strokeEnd(), 0, 1e-6);
    // The value must be in place before the state changes, because the ring takes it over on
    // becoming active and no progress event has been sent yet. Were the order reversed, the ring
    // would start from the old value.
    model->lastDownloadProgress = 0.3f;
    model->_downloadState.accept(DownloadState::downloadActive);
    turn();
    EXPECT_NEAR(card.downloadButton()->progressLayer->strokeEnd(), 0.3, 1e-6);
    model->_downloadProgress.accept(0.6f);
    // A later progress value is animated. The test lets 0.3 seconds pass and reads the
    // presentation value, which is what is drawn at that moment, to see that the ring has arrived
    // at 0.6.
    turn(0.3);
    EXPECT_NEAR(card.downloadButton()->progressLayer->presentationValue("strokeEnd").toDouble(), 0.6, 1e-6);
}

TEST_F(BookCardTest, aClickDoesWhatTheCurrentStateAsks)
{
    // One row is one click: the state it meets, the answer given to the question, a state that may
    // arrive while the question is open, and the calls, cancels and deletions that must follow.
    struct Case {
        const char* name;
        DownloadState state;
        bool copyOnDevice;
        bool confirm;
        std::optional<DownloadState> stateDuringQuestion;
        QStringList calls;
        // Cancel and removal each end the running download.
        int cancels;
        int deletions;
    };
    // A click on a running download asks first, and the answer decides. With "no" the question is
    // the only trace, so cancels and deletions stay at 0. With "yes" on an active download there
    // are 2 cancels and 1 deletion. The other states ask nothing and go straight to the
    // coordinator.
    const std::vector<Case> cases {
        { "cloud downloads", DownloadState::bookInCloud, false, true, {}, { "downloadOrOpen:a:0" }, 0, 0 },
        { "device opens", DownloadState::bookOnDevice, true, true, {}, { "open:a" }, 0, 0 },
        { "pending, no", DownloadState::downloadPending, false, false, {}, { "confirmCancel:a" }, 0, 0 },
        { "active, yes", DownloadState::downloadActive, false, true, {}, { "confirmCancel:a" }, 2, 1 },
        { "error downloads again", DownloadState::downloadError, false, true, {}, { "downloadOrOpen:a:0" }, 0,
            0 },
        // The download ended while the question was up: nothing is removed.
        { "finished meanwhile", DownloadState::downloadActive, false, true, DownloadState::bookOnDevice,
            { "confirmCancel:a" }, 0, 0 },
        // An update of a copy on the device is cancelled, not the copy removed.
        { "update of a device copy", DownloadState::downloadActive, true, true, {}, { "confirmCancel:a" }, 2,
            1 },
    };
    for (const auto& k : cases) {
        ScriptedLibrary library;
        auto book = library.add("a", "Atoms", k.copyOnDevice);
        library.publish();
        auto model = library.model_("a");
        coordinator->library = library.model;
        BookCardViewItem card;
        card.configure(item(model));
        turn();
        // The model first passes through the state that fits the copy, and then takes the state
        // under test. This is what makes the last row an update: the card has seen the book on the
        // device before the download becomes active.
        model->_downloadState.accept(
            k.copyOnDevice ? DownloadState::bookOnDevice : DownloadState::bookInCloud);
        turn();
        model->_downloadState.accept(k.state);
        turn();
        int cancels = 0;
        rx::DisposeBag bag;
        // Subscribed only after the states are set, so the count holds nothing but the cancels
        // caused by the click.
        model->downloadCancelSubject.asObservable().subscribe([&](rx::Unit) { ++cancels; }).disposed(bag);
        coordinator->confirmAnswer = k.confirm;
        // Runs while the question is up. It changes the state between the click and the answer, so
        // the card has to look at the state again after the answer and not rely on the one it was
        // clicked in.
        coordinator->duringQuestion = [&] {
            if (k.stateDuringQuestion)
                model->_downloadState.accept(*k.stateDuringQuestion);
        };
        // Empties the record, so that calls made while the card was being set up are not taken for
        // results of the click.
        coordinator->take();
        // The ring takes clicks only while it shows, which is during pending and active; in the
        // other states the card is opened directly.
        if (k.state == DownloadState::downloadPending || k.state == DownloadState::downloadActive)
            QTest::mouseClick(card.downloadButton(), Qt::LeftButton);
        else
            card.open();
        EXPECT_EQ(coordinator->take(), k.calls) << k.name;
        EXPECT_EQ(cancels, k.cancels) << k.name;
        EXPECT_EQ(book->deletions, k.deletions) << k.name;
        // The function refers to this round's model by reference, while the coordinator lives on
        // for the whole test, so it must be dropped before the round ends.
        coordinator->duringQuestion = nullptr;
    }
}

TEST_F(BookCardTest, aBodyClickOpensAfterTheDoubleClickIntervalAndButtonsOpenThePanel)
{
    lib.add("a", "Atoms", true);
    lib.publish();
    auto model = lib.model_("a");
    BookCardViewItem card;
    card.resize(236, 323);
    card.configure(item(model, 3));
    model->_downloadState.accept(DownloadState::bookOnDevice);
    turn();
    // A point on the body of the card, away from its buttons. One click may still turn out to be
    // the first half of a double click, so nothing is opened yet.
    QTest::mouseClick(card.bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    EXPECT_TRUE(coordinator->calls.isEmpty());
    // One second goes past the double-click interval, and the waiting click now opens the book,
    // once.
    turn(1.0);
    EXPECT_EQ(coordinator->take(), QStringList { "open:a" });
    QTest::mouseClick(card.infoButton(), Qt::LeftButton);
    QTest::mouseClick(card.assignmentButton(), Qt::LeftButton);
    QTest::mouseClick(card.searchButton(), Qt::LeftButton);
    EXPECT_EQ(
        coordinator->take(), (QStringList { "info:a:Details:0:", "info:a:Assignments:0:", "info:a::0:" }));
    EXPECT_EQ(card.assignmentButton()->text(), "3");
    ASSERT_TRUE(card.itemsResponders());
    EXPECT_EQ(card.itemsResponders()->size(), 4u);
    // While the panel shows, the pointer does not hover and tool tips go.
    coordinator->panelShowing.accept(true);
    turn();
    EXPECT_TRUE(card.infoButton()->toolTip().isEmpty());
    // The panel is still showing, so entering the body must not start a hover.
    card.onMouseEntered(card.bookView());
    EXPECT_FALSE(card.mouseOver());
    coordinator->panelShowing.accept(false);
    turn();
    EXPECT_EQ(card.infoButton()->toolTip(), "Book information for Atoms");
}

TEST_F(BookCardTest, theAllAssignmentsCardShowsAllAssignments)
{
    BookCardViewItem card;
    // Left without a view model, which is what makes configure() build the all-assignments card.
    // It has no book, so the info button and the blurred cover are hidden.
    library::KRSwimLaneDataSourceItem all;
    all.delegate = coordinator;
    card.configure(all);
    EXPECT_EQ(card.titleLabel()->text(), "All Assignments");
    EXPECT_TRUE(card.infoButton()->isHidden());
    EXPECT_TRUE(card.coverBlurImageView()->isHidden());
    EXPECT_EQ(card.cardHeightNow(), 323);
    ASSERT_TRUE(card.itemsResponders());
    ASSERT_EQ(card.itemsResponders()->size(), 1u);
    // Calls the action directly, as keyboard handling would, and not through a mouse click.
    card.itemsResponders()->front().actionMethod();
    EXPECT_EQ(coordinator->take(), QStringList { "showAllAssignments" });
    card.setFocusRing(true);
    EXPECT_EQ(card.bookView()->layer()->borderWidth(), 2);
}

TEST_F(BookCardTest, searchResultCardsShowTheAuthorAndAnUncutTitle)
{
    auto book = lib.add("a", "A very long title about cells and the many parts that make them work");
    lib.publish();
    BookCardViewItem card;
    card.configure(item(lib.model_("a"), 0, "cells"));
    EXPECT_FALSE(card.authorLabel()->isHidden());
    // Makes sure the title adds some height at all; otherwise the exact check below would also
    // pass with a title height of 0.
    EXPECT_GT(card.cardHeightNow(), 358);
    // A search-result card grows with its title: 358 plus the height of the whole title at a width
    // of 195. The plain card below keeps 323 for the same title and cuts it with an ellipsis
    // instead.
    EXPECT_EQ(card.cardHeightNow(), 358 + BookCardViewItem::titleHeight(book->title, 195, 0));
    BookCardViewItem plain;
    plain.configure(item(lib.model_("a")));
    EXPECT_TRUE(plain.authorLabel()->isHidden());
    EXPECT_EQ(plain.cardHeightNow(), 323);
    EXPECT_TRUE(plain.titleLabel()->text().endsWith(QChar(0x2026)));
}

// A search-result card shows the author on one line under the title: a
// longer one is cut at its end with "…", a short one whole; the tool tip and
// the screen reader get it whole.
TEST_F(BookCardTest, aSearchResultCardCutsALongAuthorAtItsEnd)
{
    struct Case {
        QStringList authors;
        bool cut;
    };
    const std::vector<Case> cases {
        { { "Ann Lee" }, false },
        { { "Maximiliane Wolkenstein-Rodenegg", "Bartholomew Featherstonehaugh" }, true },
    };
    for (const auto& c : cases) {
        // The joined authors also serve as the book's identifier, so each case gets a book of its
        // own.
        const QString whole = c.authors.join(", ");
        auto book = lib.add(whole, "Cells");
        book->authors = c.authors;
        lib.publish();
        BookCardViewItem card;
        // The width is fixed beforehand because it decides where the author is cut.
        card.resize(215, 400);
        card.configure(item(lib.model_(whole), 0, "cells"));
        card.show();
        QLabel* label = card.authorLabel();
        const QString shown = label->text();
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width())
            << whole.toStdString();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        // Without its ellipsis a cut text must be an unchanged beginning of the whole. For a short
        // author nothing is taken off, and the text is compared as it is.
        EXPECT_TRUE(whole.startsWith(shown.chopped(c.cut ? 1 : 0))) << shown.toStdString();
        EXPECT_EQ(label->toolTip(), "Author: " + whole);
        EXPECT_EQ(label->accessibleName(), whole);
    }
}

TEST_F(BookCardTest, coversAreDecodedOncePerBookAndVersionAndTheCacheIsBounded)
{
    auto book = lib.add("a", "Atoms");
    book->cover = coverImage(Qt::darkBlue);
    lib.publish();
    auto model = lib.model_("a");
    BookCardViewItem first;
    first.configure(item(model));
    ASSERT_TRUE(time.pump([&] { return !first.coverImageView()->image().isNull(); }));
    EXPECT_TRUE(library::BookCoverCache::shared().contains("a", "1"));
    EXPECT_FALSE(first.coverBlurImageView()->image().isNull());
    // A second card takes both images from the cache at once.
    model->_coverImageData.accept(std::nullopt);
    // The model no longer has any cover bytes, so this card cannot decode anything itself. Its
    // image is there without a turn, and the equal cache key shows that both cards share the same
    // pixels and not just equal ones.
    BookCardViewItem second;
    second.configure(item(model));
    EXPECT_EQ(second.coverImageView()->image().cacheKey(), first.coverImageView()->image().cacheKey());

    // With room for two, looking up x makes it the more recently used one. Inserting z therefore
    // drops y and keeps x. The version is part of the key, so version 2 of x is not found although
    // version 1 is.
    library::BookCoverCache cache(2);
    cache.insert("x", "1", {});
    cache.insert("y", "1", {});
    EXPECT_TRUE(cache.find("x", "1"));
    cache.insert("z", "1", {});
    EXPECT_TRUE(cache.contains("x", "1"));
    EXPECT_FALSE(cache.contains("y", "1"));
    EXPECT_FALSE(cache.contains("x", "2"));
    EXPECT_EQ(cache.size(), 2u);
}

// The card's shadow is drawn under its box once per size instead of by an
// effect that renders the whole card offscreen at every paint: each kind of
// card looks as it does with the drop-shadow effect on its box.
TEST_F(BookCardTest, theShadowUnderACardLooksAsTheDropShadowEffectDrawsIt)
{
    auto book = lib.add("a", "Atoms");
    book->cover = coverImage(Qt::darkBlue);
    lib.add("l", QStringLiteral("A long title about cells and tissues that takes more than two lines here"));
    lib.publish();
    struct Case {
        const char* name;
        QString id;
        QString query;
        bool hovered;
    };
    // Covers the kinds of card that differ in height or content. The empty identifier in the last
    // row stands for no book.
    const Case cases[] = {
        { "plain", "a", {}, false },
        { "hovered", "a", {}, true },
        { "search result", "l", QStringLiteral("cells"), false },
        { "all assignments", {}, {}, false },
    };
    for (const auto& c : cases) {
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        // Both pictures need the same opaque ground, because a shadow is blended with whatever
        // lies under it.
        palette.setColor(QPalette::Window, QColor(0xF6, 0xF6, 0xF6));
        backdrop.setPalette(palette);
        // The backdrop is the parent and deletes the card at the end of each round.
        auto* card = new BookCardViewItem(&backdrop);
        card->configure(item(c.id.isEmpty() ? nullptr : lib.model_(c.id), 0, c.query));
        card->resize(BookCardViewItem::cardWidth, card->cardHeightNow());
        // Leaves a margin of 10 pixels on each side, so the shadow outside the card's box is in
        // the picture and gets compared.
        backdrop.resize(card->size() + QSize(20, 20));
        card->move(10, 10);
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop)) << c.name;
        // The all-assignments card has no book cover to wait for. For the others a cover arriving
        // between two grabs would count as a difference.
        if (!c.id.isEmpty()) {
            ASSERT_TRUE(time.pump([&] { return !card->coverImageView()->image().isNull(); })) << c.name;
        }
        if (c.hovered)
            card->applyMouseOver(true);
        EXPECT_EQ(card->outerBox()->graphicsEffect(), nullptr) << c.name;
        // Has to be grabbed before grabWith() is first called, since that puts an effect on this
        // same card.
        const QImage drawn = backdrop.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Draws the card with a real drop-shadow effect. The box owns the effect, and setting
        // another one deletes the one before, so the calls can follow each other.
        auto grabWith = [&](double offset, double blur) {
            auto* effect = new QGraphicsDropShadowEffect(card->outerBox());
            effect->setColor(QColor(0xDA, 0xDA, 0xDA));
            effect->setOffset(0, offset);
            effect->setBlurRadius(blur);
            card->outerBox()->setGraphicsEffect(effect);
            return backdrop.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage expected = grabWith(2, 2);
        // With no offset and no blur the shadow lies exactly behind the box. The card still goes
        // through the effect, so this differs from the expected picture only by the shadow itself.
        const QImage unshadowed = grabWith(0, 0);
        ASSERT_EQ(drawn.size(), expected.size()) << c.name;
        // The largest difference in any colour channel of any pixel. Up to 2 of 255 is allowed for
        // rounding; a shadow that is missing or shifted would exceed it.
        int worst = 0;
        int shadowPixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b)) });
                if (b != unshadowed.pixel(x, y))
                    ++shadowPixels;
            }
        EXPECT_LE(worst, 2) << c.name;
        // The shadow shows at all, so that the comparison means something.
        EXPECT_GT(shadowPixels, 0) << c.name;
    }
}

// Covers are decoded on a worker: a card reused for another book while the
// earlier book's cover decodes shows the new book's cover, whichever ends
// first.
TEST_F(BookCardTest, aCoverDecodedForTheEarlierBookOfAReusedCardIsNotShown)
{
    auto slow = lib.add("r", "Red");
    // Twelve million pixels take far longer to decode than the small blue cover, so the red one is
    // still at work when the card moves on.
    slow->cover = coverImage(Qt::red, 3000, 4000);
    auto quick = lib.add("b", "Blue");
    quick->cover = coverImage(Qt::blue);
    lib.publish();
    BookCardViewItem card;
    card.configure(item(lib.model_("r")));
    // Waits for the bytes only, not for the decoded image; the card must be reused between these
    // two moments.
    ASSERT_TRUE(time.pump([&] { return lib.model_("r")->_coverImageData.value().has_value(); }));
    // The red bytes reach the card, which hands them to a worker.
    turn();
    card.configure(item(lib.model_("b")));
    ASSERT_TRUE(time.pump([&] { return library::BookCoverCache::shared().contains("b", "1"); }));
    // The red cover, begun first, ends last.
    QThreadPool::globalInstance()->waitForDone();
    // The worker has finished, but its result still has to be delivered. Without this turn the
    // test would pass even if a late red cover replaced the blue one.
    turn();
    // The outdated result is not put into the cache either.
    EXPECT_FALSE(library::BookCoverCache::shared().contains("r", "1"));
    const QImage shown = card.coverImageView()->image();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
    EXPECT_EQ(shown.cacheKey(), library::BookCoverCache::shared().find("b", "1")->image.cacheKey());
}

// A side-loaded book without a cover image shows the brand's default cover,
// not a blank card.
TEST_F(BookCardTest, aBookWithoutACoverShowsTheBrandsDefaultCover)
{
    lib.add("n", "No Cover", true);
    lib.publish();
    auto model = lib.model_("n");
    auto config = std::make_shared<shell::AppConfiguration>();
    config->libraryDefaultBookCover = coverImage(Qt::darkRed, 60, 80);
    // The second round has no configuration and so no brand cover; the card must still show some
    // image, and a blurred one as well.
    for (const bool branded : { true, false }) {
        // Both rounds use the same book, so the second would otherwise find the cover of the
        // first.
        library::BookCoverCache::shared().clear();
        auto entry = item(model);
        if (branded)
            entry.appConfig = config;
        BookCardViewItem card;
        card.configure(entry);
        ASSERT_TRUE(time.pump([&] { return !card.coverImageView()->image().isNull(); })) << branded;
        if (branded) {
            // The default cover measures 60 by 80, so this is its centre.
            EXPECT_EQ(card.coverImageView()->image().pixelColor(30, 40), QColor(Qt::darkRed));
        }
        EXPECT_FALSE(card.coverBlurImageView()->image().isNull()) << branded;
    }
}

TEST_F(BookCardTest, aReusedCardOrRowForgetsTheEarlierBook)
{
    lib.add("d", "Device", true);
    lib.add("c", "Cloud");
    lib.publish();
    auto device = lib.model_("d");
    auto cloud = lib.model_("c");
    device->_downloadState.accept(DownloadState::bookOnDevice);
    cloud->_downloadState.accept(DownloadState::bookInCloud);
    BookCardViewItem card;
    card.configure(item(device));
    turn();
    EXPECT_TRUE(card.bookIsOnDevice());
    // The card is given the next book directly, with no call in between, so configure() itself
    // must let go of the earlier one. Until the turn has passed, nothing is asked about the new
    // state.
    card.configure(item(cloud));
    turn();
    EXPECT_FALSE(card.bookIsOnDevice());
    card.open();
    EXPECT_EQ(coordinator->take(), QStringList { "downloadOrOpen:c:0" });
    // The earlier book's states no longer reach the card.
    device->_downloadState.accept(DownloadState::downloadPending);
    turn();
    EXPECT_TRUE(card.downloadButton()->isHidden());

    library::LibraryListViewItem row;
    row.resize(800, 103);
    row.configure(device, coordinator, nullptr, {}, nullptr);
    // The check above left this model pending, so it is put back on the device before the row is
    // tested.
    device->_downloadState.accept(DownloadState::bookOnDevice);
    turn();
    EXPECT_TRUE(row.bookIsOnDevice());
    // Rows are reset by a call of their own before they take the next book, unlike the card above.
    row.prepareForReuse();
    row.configure(cloud, coordinator, nullptr, {}, nullptr);
    turn();
    EXPECT_FALSE(row.bookIsOnDevice());
    row.open();
    EXPECT_EQ(coordinator->take(), QStringList { "downloadOrOpen:c:0" });
}

TEST_F(BookCardTest, listRowsFollowStatesAndTheirClicks)
{
    auto book = lib.add("a", "Atoms");
    lib.publish();
    auto model = lib.model_("a");
    library::LibraryListViewItem row;
    row.resize(800, 103);
    row.configure(model, coordinator, nullptr, {}, nullptr);
    struct Step {
        DownloadState state;
        bool ring;
        bool veil;
        bool downloaded;
        bool error;
    };
    // In a row the veil comes and goes with the ring, during pending and active only. The error
    // shows without a veil.
    const std::vector<Step> steps {
        { DownloadState::bookInCloud, false, false, false, false },
        { DownloadState::downloadPending, true, true, false, false },
        { DownloadState::downloadActive, true, true, false, false },
        { DownloadState::downloadError, false, false, false, true },
        { DownloadState::bookOnDevice, false, false, true, false },
    };
    for (const auto& s : steps) {
        model->_downloadState.accept(s.state);
        turn();
        const std::string name = library::nameOf(s.state).toStdString();
        EXPECT_EQ(!row.downloadButton()->isHidden(), s.ring) << name;
        EXPECT_EQ(!row.shadedCover()->isHidden(), s.veil) << name;
        EXPECT_EQ(!row.downloadedImage()->isHidden(), s.downloaded) << name;
        EXPECT_EQ(!row.errorLabel()->isHidden(), s.error) << name;
    }
    // A double click outside the body opens once.
    QTest::mouseDClick(&row, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(3, 100));
    // Waits past the double-click interval, so that a single click still pending would add a
    // second "open:a" and fail the check. The last step left the book on the device, hence open
    // and not download.
    turn(1.0);
    EXPECT_EQ(coordinator->take(), QStringList { "open:a" });
    // Space opens the panel on its details.
    EXPECT_TRUE(row.onSpace(row.innerView(), {}));
    EXPECT_EQ(coordinator->take(), QStringList { "info:a:Details:0:" });
    // Cancelling while active removes only what is still arriving.
    model->_downloadState.accept(DownloadState::downloadActive);
    turn();
    coordinator->confirmAnswer = true;
    QTest::mouseClick(row.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), QStringList { "confirmCancel:a" });
    EXPECT_EQ(book->deletions, 1);
    // Checked without another turn: the ring has to go as soon as the cancel is confirmed.
    EXPECT_TRUE(row.downloadButton()->isHidden());
}

TEST_F(BookCardTest, cardAndRowLooksScreenshots)
{
    struct Look {
        QString name;
        DownloadState state;
        bool hover;
    };
    // Each entry gives two pictures, one of a card and one of a row. They are saved and not
    // compared; the only check is that the cover arrives.
    const std::vector<Look> looks { { "cloud", DownloadState::bookInCloud, false },
        { "cloud-hover", DownloadState::bookInCloud, true },
        { "downloading", DownloadState::downloadActive, false },
        { "error", DownloadState::downloadError, false }, { "device", DownloadState::bookOnDevice, false },
        { "device-hover", DownloadState::bookOnDevice, true } };
    int n = 0;
    for (const auto& look : looks) {
        const QString id = QString("b%1").arg(n++);
        auto book
            = lib.add(id, "Cells and Tissues of Living Things", look.state == DownloadState::bookOnDevice);
        // n has already been counted up, so the hues run from 50 to 300. An eighth entry would
        // give 400, past the 359 that a hue may have.
        book->cover = coverImage(QColor::fromHsv(n * 50, 160, 200));
        lib.publish();
        auto model = lib.model_(id);
        BookCardViewItem card;
        card.resize(236, 323);
        card.configure(item(model, 2));
        ASSERT_TRUE(time.pump([&] { return !card.coverImageView()->image().isNull(); }));
        // Set ahead of the state, so that the ring of the downloading look starts at 0.45.
        model->lastDownloadProgress = 0.45f;
        model->_downloadState.accept(look.state);
        turn();
        if (look.hover)
            card.onMouseEntered(card.bookView());
        // Gives the animations time to end, so the picture shows a settled look. Only the card is
        // hovered; the row is drawn without the pointer in every look.
        turn(0.3);
        card.show();
        testsupport::saveScreenshot(&card, "book-card-" + look.name);
        library::LibraryListViewItem row;
        row.resize(700, 103);
        row.configure(model, coordinator, nullptr, {}, nullptr);
        turn(0.3);
        row.show();
        testsupport::saveScreenshot(&row, "list-row-" + look.name);
    }
}

} // namespace
