/*
 * Runs the shell's adapter classes against engine objects: session, user, storage, user data
 * store, study services, book, speech controller and notification centre. The fixture tests reach
 * the engine through one harness and the session adapter built over it, and call h.signIn() before
 * the step that depends on an account. Streams are captured with record(); waitForEnd() has to
 * succeed before their values are judged, except in the notification test, where a post delivers
 * before it returns. The plain TEST cases build their engine objects directly and need no session.
 */
#include "engine/SessionTestSupport.h"

#include "engine/speech/KRBookSpeechController.h"
#include "engine/speech/SpeechVoice.h"
#include "engine/storage/KRUserDataStore.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/NotificationCenterProtocol.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/adapters/SpeechControllerProtocol.h"
#include "shell/adapters/StudyProtocols.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sessiontest;

namespace {

class AdaptersTest : public ::testing::Test {
protected:
    SessionHarness h;
    // Must stay declared after h: members are initialised in order and this one reads h.session.
    KRSessionAdapter session { h.session };
};

// A book that is not the engine's.
class OtherBook : public BookProtocol {
public:
    QString identifier() const override { return "other"; }
    bool isSideLoaded() const override { return false; }
    bool isOnDevice() const override { return false; }
    bool hasPageLabels() const override { return false; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return 1; }
    std::optional<KRBookMetadata> metadata() const override { return std::nullopt; }
    QString version() const override { return ""; }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        return rx::empty<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation&) const override { return ""; }
    QString getChapterTitle(const KRBookLocation&) const override { return ""; }
};

// A source with zero blocks, enough to construct a speech controller without a book or a page.
// Both lookups answer 0 although there is no block 0.
class NoText : public KRSpeechTextSource {
public:
    std::int32_t blockCount() const override { return 0; }
    QString blockText(std::int32_t, bool) const override { return ""; }
    std::int32_t blockAtScrollLocation() const override { return 0; }
    std::int32_t blockAtLocation(const KRBookLocation&) const override { return 0; }
    void scrollToBlock(std::int32_t) override { }
    void highlightBlock(std::int32_t) override { }
};

} // namespace

TEST_F(AdaptersTest, SessionGivesUserAndStorageRoot)
{
    // A user object exists before any sign-in; being signed out shows in its answers, not in a
    // null pointer.
    auto user = session.currentUser();
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->isSignedIn());
    EXPECT_EQ(user->emailAddress(), "");
    auto root = session.appStorageRoot();
    ASSERT_TRUE(root);
    EXPECT_FALSE(session.createLink("file:///tmp/a.epub"));
    EXPECT_TRUE(session.createLink("qzk://library"));
}

TEST_F(AdaptersTest, StorageEntityFlipsArgumentsAndGuardsIntegerWidth)
{
    auto root = session.appStorageRoot();
    auto node = root->getOrCreateChild("AdapterNode");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->setBool(true, "UserHasSeenTTSOnboarding"));
    EXPECT_TRUE(node->getBool("UserHasSeenTTSOnboarding"));
    // The value comes first and the attribute name second. Both are strings here, so swapped
    // arguments would still compile; reading "value" back under "key" is what catches it.
    EXPECT_TRUE(node->setText("value", "key"));
    EXPECT_EQ(node->getText("key"), "value");
    EXPECT_EQ(node->getText("never-written"), "");

    EXPECT_TRUE(node->setInt(-5, "small"));
    EXPECT_EQ(node->getInt("small"), -5);
    EXPECT_TRUE(node->setInt(std::numeric_limits<std::int32_t>::max(), "max"));
    EXPECT_EQ(node->getInt("max"), std::numeric_limits<std::int32_t>::max());
    // 1 << 31 is 2147483648, one more than a 32-bit integer holds. The write must be refused and
    // leave no attribute; a truncating one would have stored -2147483648.
    EXPECT_FALSE(node->setInt(std::int64_t { 1 } << 31, "wide"));
    EXPECT_FALSE(node->hasAttribute("wide"));
    // A refused write keeps the earlier value. The low 32 bits of this minimum are 0, so without
    // the range check "small" would read 0 instead of -5.
    EXPECT_FALSE(node->setInt(std::numeric_limits<std::int64_t>::min(), "small"));
    EXPECT_EQ(node->getInt("small"), -5);

    // 2.5 has an exact binary form, so the comparison holds in single as well as double precision.
    EXPECT_TRUE(node->setFloat(2.5, "f"));
    EXPECT_DOUBLE_EQ(node->getFloat("f"), 2.5);
    EXPECT_TRUE(node->removeAttribute("f"));
    EXPECT_FALSE(node->hasAttribute("f"));

    EXPECT_GE(root->childCount(), 1);
    EXPECT_TRUE(root->getChildByIndex(0));
    // The low 32 bits of 1 << 32 are 0, and index 0 was just shown to exist: an index cut to 32
    // bits would return the first child instead of null.
    EXPECT_FALSE(root->getChildByIndex(std::int64_t { 1 } << 32));
    EXPECT_FALSE(root->getChildByIndex(-1));
    EXPECT_TRUE(root->removeChildByName("AdapterNode"));
    EXPECT_FALSE(root->removeChildByName("AdapterNode"));
}

TEST_F(AdaptersTest, UserDataStoreIgnoresBooksOfOtherKinds)
{
    ASSERT_TRUE(h.signIn());
    auto store = KRUserDataStoreAdapter::wrap(session.currentUser()->userDataStore());
    ASSERT_TRUE(store);
    OtherBook other;
    // The store takes a book through BookProtocol, so one with no KRBook behind it can arrive
    // here. The insert must drop the search and the query must answer an empty list.
    store->insertBookSearch("cells", other);
    EXPECT_TRUE(store->recentBookSearches(10, other).isEmpty());

    KRBookInfo info;
    info.identifier = "9780000000017";
    // The same calls with the engine's adapter do round-trip, which shows that the empty list
    // above comes from the kind of book and not from a store that keeps nothing.
    KRBookAdapter book(std::make_shared<KRBook>(info));
    store->insertBookSearch("atoms", book);
    EXPECT_EQ(store->recentBookSearches(10, book), QStringList { "atoms" });
    store->insertTocSearch("chapter");
    EXPECT_EQ(store->recentTocSearches(10), QStringList { "chapter" });
}

TEST_F(AdaptersTest, MaybeValuesEmitOrCompleteEmpty)
{
    auto user = session.currentUser();
    // The empty form of a maybe value: a link whose token is not accepted ends the stream
    // normally, with no item.
    auto invalid = record(user->validateSSOLink(session.createLink("qzk://sso?token=x.y")));
    ASSERT_TRUE(waitForEnd(invalid));
    EXPECT_TRUE(invalid->completed);
    EXPECT_TRUE(invalid->values.empty());

    ASSERT_TRUE(h.signIn());
    // The other form: one unit value, then completion. The user object fetched before the sign-in
    // still serves to sign out.
    auto out = record(user->signOut());
    ASSERT_TRUE(waitForEnd(out));
    EXPECT_TRUE(out->completed);
    EXPECT_EQ(out->values.size(), 1u);
}

TEST_F(AdaptersTest, StudyServicesForward)
{
    ASSERT_TRUE(h.signIn());
    auto user = session.currentUser();
    auto decks = record(
        KRFlashcardsAdapter::wrap(user->getFlashcards())->getDeckList({ { "isbn", servicetest::kBookB } }));
    ASSERT_TRUE(waitForEnd(decks));
    // values has one element per emission, so this counts lists and the next line counts decks.
    // The assertion also guards the index.
    ASSERT_EQ(decks->values.size(), 1u);
    EXPECT_EQ(decks->values[0].size(), 1u);
    auto assignments
        = record(KRAssignmentServiceAdapter::wrap(user->getAssignmentService())->getAssignmentList());
    ASSERT_TRUE(waitForEnd(assignments));
    EXPECT_TRUE(assignments->completed);
}

TEST(Adapters, EmptyBookAnswersNothing)
{
    // No KRBookInfo was given, so the adapter has to fall back to empty strings, false and 0.
    KRBookAdapter book(std::make_shared<KRBook>());
    EXPECT_EQ(book.identifier(), "");
    EXPECT_FALSE(book.isOnDevice());
    EXPECT_EQ(book.contentKind(), 0);
    EXPECT_EQ(book.version(), "");
}

TEST(Adapters, SpeechAutoScrollSwitch)
{
    auto controller = std::make_shared<KRBookSpeechController>(
        std::make_shared<NoText>(), engine::SpeechVoice::makeSilent());
    KRBookSpeechControllerAdapter speech(controller);
    EXPECT_TRUE(speech.isAutoScrolling());
    speech.disableAutoScroll();
    EXPECT_FALSE(speech.isAutoScrolling());
    speech.enableAutoScroll();
    EXPECT_TRUE(speech.isAutoScrolling());
    EXPECT_FLOAT_EQ(speech.minimumSpeechRate(), -1.0f);
    EXPECT_FLOAT_EQ(speech.maximumSpeechRate(), 1.0f);
    // 5.0 is above the maximum and is clamped to 1.0, not ignored. Reading the rate from the
    // controller shows that the clamped value reached the engine.
    speech.setSpeechRate(5.0f);
    EXPECT_FLOAT_EQ(controller->getSpeechRate(), 1.0f);
}

TEST(Adapters, ObserveListensToTheDefaultCentre)
{
    platform::NotificationCenter other;
    NotificationCenterAdapter adapter(other);
    auto seen = record(adapter.observe("AdapterTestNotification"));
    platform::NotificationCenter::defaultCenter().post("AdapterTestNotification", QString("x"));
    ASSERT_EQ(seen->values.size(), 1u);
    // any_cast throws unless the held type is exactly QString, hence the QString("x") in the post
    // instead of a bare literal.
    EXPECT_EQ(std::any_cast<QString>(seen->values[0].object), "x");
    other.post("AdapterTestNotification");
    EXPECT_EQ(seen->values.size(), 1u);
    seen->subscription.dispose();
    platform::NotificationCenter::defaultCenter().post("AdapterTestNotification");
    EXPECT_EQ(seen->values.size(), 1u);
}
