/*
 * Checks how LibraryWebViewModel gets from a kind of page to an address it may load. The test's
 * user notes each address it is asked to redirect and hands back a subject, so a test plays the
 * answers itself. The request is made in make(); the answers then come out of urls(), while
 * refused or failed ones come out of _errors.
 */
#include "library/LibraryTestSupport.h"

#include "library/model/LibraryWebViewModel.h"

#include "engine/session/KRUser.h"
#include "support/NullUser.h"

#include <gtest/gtest.h>

using namespace librarytest;
using library::LibraryWebViewModel;

namespace {

// A user whose redirects are the test's.
class RedirectingUser : public testsupport::NullUser {
public:
    // Each call returns the same subject, so one onNext answers every redirect asked for so far.
    rx::Observable<QString> getRedirect(const QString& url) override
    {
        asked << url;
        return redirects.asObservable();
    }

    QStringList asked;
    rx::PublishSubject<QString> redirects;
};

// The explore address already has a query and the classes address has none, so the locale must
// join the first with & and the second with ?.
KRNetworkLocations locations()
{
    KRNetworkLocations::Urls urls;
    urls.classes = "https://service.example.org/classes";
    urls.explore = "https://service.example.org/explore?view=explore";
    return KRNetworkLocations(urls);
}

} // namespace

TEST(LibraryWebViewModel, TheLocaleJoinsTheQueryEncoded)
{
    struct Case {
        QString address;
        QString locale;
        QString expected;
    };
    // In the last row & and = belong to the locale itself. Unencoded, they would split it into
    // locale=x and a second parameter y=z.
    const std::vector<Case> cases {
        { "https://a.example/p", "en_US", "https://a.example/p?locale=en_US" },
        { "https://a.example/p?view=1", "de_DE", "https://a.example/p?view=1&locale=de_DE" },
        { "https://a.example/p", "x&y=z", "https://a.example/p?locale=x%26y%3Dz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryWebViewModel::addLocale(c.address, c.locale), c.expected) << c.address.toStdString();
}

TEST(LibraryWebViewModel, OnlyWebAddressesLoadAndAFailedRedirectIsReported)
{
    VirtualTime time;
    auto user = std::make_shared<RedirectingUser>();
    auto model = LibraryWebViewModel::make(LibraryWebViewModel::Kind::explore, user, locations(), "qzk");
    EXPECT_EQ(model->brandedProtocol, "qzk://");
    ASSERT_EQ(user->asked.size(), 1);
    EXPECT_TRUE(user->asked.front().startsWith("https://service.example.org/explore?view=explore&locale="));
    std::vector<QUrl> loaded;
    std::vector<ErrorMessage> errors;
    rx::DisposeBag bag;
    model->urls().subscribe([&](const QUrl& url) { loaded.push_back(url); }).disposed(bag);
    model->_errors.asObservable()
        .subscribe([&](const ErrorMessage& e) { errors.push_back(e); })
        .disposed(bag);
    // Not a web address, so it becomes the first error and is not loaded: three answers give two
    // loads and one error.
    user->redirects.onNext("javascript:alert(1)");
    user->redirects.onNext("https://service.example.org/explore?session=1");
    user->redirects.onNext("https://service.example.org/explore?session=2");
    time.advance(0);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.back().query(), "session=2");
    EXPECT_EQ(errors.size(), 1u);
    // An error ends the subject, so it has to follow the last onNext.
    user->redirects.onError(rx::Error(std::runtime_error("offline")));
    EXPECT_EQ(errors.size(), 2u);
}

TEST(LibraryWebViewModel, WithoutLocationsOrUserNothingLoads)
{
    auto user = std::make_shared<RedirectingUser>();
    auto none = LibraryWebViewModel::make(LibraryWebViewModel::Kind::classes, user, std::nullopt, "qzk");
    auto nobody = LibraryWebViewModel::make(LibraryWebViewModel::Kind::classes, nullptr, locations(), "qzk");
    EXPECT_TRUE(user->asked.isEmpty());
    // The only model here with both a user and locations, hence a single request in the whole
    // test.
    auto classes = LibraryWebViewModel::make(LibraryWebViewModel::Kind::classes, user, locations(), "qzk");
    ASSERT_EQ(user->asked.size(), 1);
    EXPECT_TRUE(user->asked.front().startsWith("https://service.example.org/classes?locale="));
}
