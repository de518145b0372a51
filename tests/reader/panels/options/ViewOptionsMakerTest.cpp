/*
 * Checks which options popup the maker hands out for a book and under what title. One maker serves
 * the whole test while the page view changes: first without content controls, then with controls
 * that are off, then on. Each answer is compared with the maker's own two controllers, so the test
 * covers both the choice and the reuse of the popup.
 */
#include "OptionsTestSupport.h"

#include "reader/panels/options/ContentControlsViewController.h"
#include "reader/panels/options/ReaderOptionsViewController.h"
#include "reader/panels/options/ViewOptionsMaker.h"
#include "shell/config/AppConfiguration.h"

using namespace options;
using namespace optionstest;

namespace {

class ViewOptionsMakerTest : public ReaderFixture { };

TEST_F(ViewOptionsMakerTest, ContentControlsGetTheViewOptionsAndOthersTheReaderOptions)
{
    ViewOptionsMaker maker;
    const auto config = std::make_shared<shell::AppConfiguration>();
    // A weak handle: the fixture keeps the coordinator alive for as long as the maker's popups may
    // reach for it.
    const toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinatorRef(coordinator.get());

    makeModel();
    auto plain = maker.prepare(config, model, pageView, coordinatorRef);
    EXPECT_EQ(plain.controller, maker.readerOptions());
    EXPECT_EQ(plain.title, "Display Options");

    // Installed after the first prepare, so the same maker and page view must give a new answer;
    // the choice cannot be fixed at the first call.
    pageView->controls = std::make_unique<readertest::FakeContentControls>();
    pageView->controls->enabled = false;
    EXPECT_EQ(maker.prepare(config, model, pageView, coordinatorRef).controller, maker.readerOptions())
        << "content controls that are off count as none";
    pageView->controls->enabled = true;
    auto withControls = maker.prepare(config, model, pageView, coordinatorRef);
    EXPECT_EQ(withControls.controller, maker.contentControls());
    EXPECT_EQ(withControls.title, "View Options");
    EXPECT_EQ(maker.prepare(config, model, pageView, coordinatorRef).controller, withControls.controller)
        << "one popup per book, filled again at every showing";
}

} // namespace
