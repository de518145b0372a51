/*
 * Searches the window's custom rotors the way an assistive client does and checks which element
 * each one lands on. The fixture connects a controller to a window and installs the rotors; its
 * helpers then build on each other, from finding a rotor, to one search step, to the list of
 * rotors that offer an element. Tests register widgets with addRotorItem() and judge the outcome
 * by searching, not by reading the controller's lists, except where a list is reached directly or
 * no window exists.
 */
#include "platform/Localization.h"
#include "platform/Window.h"
#include "platform/accessibility/CustomRotor.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BaseViews.h"
#include "windows/MainViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::CustomRotor;
using platform::RotorSearchParameters;
using Direction = RotorSearchParameters::Direction;

namespace {

// The enumerators are indexes into the list of platform::customRotors(), so their order has to
// match the order of installation. RotorCount is just the loop bound.
enum Rotor { Headings, TextFields, Links, Buttons, Landmarks, RotorCount };

// A main window whose controller has loaded, so its rotors are installed.
class Rotors : public ::testing::Test {
protected:
    platform::Window window;
    windows::MainViewController* main = new windows::MainViewController;

    Rotors()
    {
        window.setContentViewController(main);
        // The window is connected before the rotors are set up: as RotorsWithoutWindow shows,
        // setCustomRotors() leaves the list empty on a controller that has none.
        main->mainWindow = &window;
        main->setCustomRotors();
    }

    std::shared_ptr<CustomRotor> rotor(Rotor which) const
    {
        const auto rotors = platform::customRotors(&window);
        // An index past the end gives nullptr instead of an invalid read. step() dereferences the
        // result at once, so it needs the rotors to be installed.
        return static_cast<std::size_t>(which) < rotors.size() ? rotors[which] : nullptr;
    }

    // Where the rotor moves from `current` (none = from the start).
    QObject* step(
        Rotor which, Direction direction, QObject* current = nullptr, const QString& filter = {}) const
    {
        RotorSearchParameters parameters;
        parameters.searchDirection = direction;
        parameters.filterString = filter;
        if (current)
            parameters.currentItem = platform::RotorItemResult { current, std::nullopt };
        const auto result = rotor(which)->search(parameters);
        // nullptr stands both for "no result" and for a result without a target, so callers cannot
        // tell the two apart.
        return result ? result->targetElement.data() : nullptr;
    }

    // The rotors that offer the element as their first item.
    std::vector<Rotor> offering(QObject* element) const
    {
        std::vector<Rotor> result;
        // A null element is offered by no rotor. Without that check it would equal the nullptr
        // that step() returns for every empty rotor.
        for (int r = 0; r < RotorCount; ++r)
            if (element && step(static_cast<Rotor>(r), Direction::Next) == element)
                result.push_back(static_cast<Rotor>(r));
        return result;
    }
};

} // namespace

TEST_F(Rotors, TheMainWindowHasFiveRotorsInOrder)
{
    const auto rotors = platform::customRotors(&window);
    // A shorter list has to end the test here, because the lines below index into it.
    ASSERT_EQ(rotors.size(), 5u);
    EXPECT_EQ(rotors[Headings]->type(), CustomRotor::Type::Heading);
    EXPECT_EQ(rotors[TextFields]->type(), CustomRotor::Type::TextField);
    EXPECT_EQ(rotors[Links]->type(), CustomRotor::Type::Link);
    // The button rotor has the general Custom type, so only its localized label tells what it
    // lists.
    EXPECT_EQ(rotors[Buttons]->type(), CustomRotor::Type::Custom);
    EXPECT_EQ(rotors[Buttons]->label(), platform::localized("Buttons"));
    EXPECT_EQ(rotors[Landmarks]->type(), CustomRotor::Type::Landmark);
    EXPECT_EQ(main->accessibilityCustomRotors, rotors);
}

TEST_F(Rotors, EmptyListsAndForeignRotorsYieldNothing)
{
    for (int r = 0; r < RotorCount; ++r) {
        EXPECT_EQ(step(static_cast<Rotor>(r), Direction::Next), nullptr) << r;
        EXPECT_EQ(step(static_cast<Rotor>(r), Direction::Previous), nullptr) << r;
    }
    auto* button = new toolkit::BasicButton(main->view());
    main->addRotorItem(button, false);
    // The button is registered before this rotor is tried, so the missing result comes from the
    // rotor being foreign and not from empty lists. The last check proves that the button was
    // there to be found.
    const CustomRotor other("Controls", nullptr);
    EXPECT_FALSE(main->rotorResult(other, {}).has_value());
    EXPECT_EQ(step(Buttons, Direction::Next), button);
}

struct RegistrationCase {
    const char* name;
    // The element gets the controller's view as its parent, and Qt deletes it along with that
    // parent.
    std::function<QWidget*(QWidget* parent)> make;
    bool isLink;
    std::vector<Rotor> offeredBy;
};

// Rotors already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RotorRegistration : public Rotors, public ::testing::WithParamInterface<RegistrationCase> { };

TEST_P(RotorRegistration, AnElementJoinsTheRotorOfItsClass)
{
    const RegistrationCase& c = GetParam();
    QWidget* element = c.make(main->view());
    main->addRotorItem(element, c.isLink);
    main->addRotorItem(element, c.isLink);
    EXPECT_EQ(offering(element), c.offeredBy) << c.name;
    // Registered twice, it is one entry: the next one after it is nothing.
    for (Rotor r : c.offeredBy)
        EXPECT_EQ(step(r, Direction::Next, element), nullptr) << c.name;
    // Removed with the other link flag, a button stays.
    main->removeRotorItem(element, !c.isLink);
    // Links and buttons share a class and only the flag separates their lists, so a removal with
    // the wrong flag must miss. For other classes nothing is checked at this point, and the
    // removal below has to work whether or not this one already took the element out.
    if (dynamic_cast<toolkit::BasicButton*>(element)) {
        EXPECT_EQ(offering(element), c.offeredBy) << c.name;
    }
    main->removeRotorItem(element, c.isLink);
    EXPECT_TRUE(offering(element).empty()) << c.name;
}

// "link" and "button" make the same widget and differ only in the flag. "plain view" belongs to no
// rotor: its empty list makes the loop over offeredBy run zero times.
INSTANTIATE_TEST_SUITE_P(Classes, RotorRegistration,
    ::testing::Values(RegistrationCase { "heading",
                          [](QWidget* p) { return new toolkit::HeaderTextField(p); }, false, { Headings } },
        RegistrationCase {
            "text field", [](QWidget* p) { return new toolkit::BasicTextField(p); }, false, { TextFields } },
        RegistrationCase { "search field", [](QWidget* p) { return new toolkit::BasicSearchField(p); }, false,
            { TextFields } },
        RegistrationCase { "link", [](QWidget* p) { return new toolkit::BasicButton(p); }, true, { Links } },
        RegistrationCase {
            "button", [](QWidget* p) { return new toolkit::BasicButton(p); }, false, { Buttons } },
        RegistrationCase { "box", [](QWidget* p) { return new toolkit::BasicBox(p); }, false, { Landmarks } },
        RegistrationCase {
            "scroll view", [](QWidget* p) { return new toolkit::BasicScrollView(p); }, false, { Landmarks } },
        RegistrationCase {
            "collection", [](QWidget* p) { return new toolkit::KRCollectionView(p); }, false, { Landmarks } },
        RegistrationCase {
            "table", [](QWidget* p) { return new toolkit::BasicTableView(p); }, false, { Landmarks } },
        RegistrationCase { "plain view", [](QWidget* p) { return new QWidget(p); }, false, {} }));

TEST_F(Rotors, StepsThroughTheButtonsBothWaysAndStopsAtTheEnds)
{
    toolkit::BasicButton* buttons[3];
    // The lower-case filter "h" matches Home and Help but not Library, so the filtered search
    // starts at index 1 and goes on to 2, and it has to ignore case.
    const char* titles[] = { "Library", "Home", "Help" };
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new toolkit::BasicButton(main->view());
        buttons[i]->setText(titles[i]);
        main->addRotorItem(buttons[i], false);
    }
    EXPECT_EQ(step(Buttons, Direction::Next), buttons[0]);
    EXPECT_EQ(step(Buttons, Direction::Next, buttons[0]), buttons[1]);
    EXPECT_EQ(step(Buttons, Direction::Next, buttons[2]), nullptr);
    EXPECT_EQ(step(Buttons, Direction::Previous), buttons[2]);
    EXPECT_EQ(step(Buttons, Direction::Previous, buttons[1]), buttons[0]);
    EXPECT_EQ(step(Buttons, Direction::Previous, buttons[0]), nullptr);
    // The filter text narrows the steps to the matching titles.
    EXPECT_EQ(step(Buttons, Direction::Next, nullptr, "h"), buttons[1]);
    EXPECT_EQ(step(Buttons, Direction::Next, buttons[1], "h"), buttons[2]);
}

TEST_F(Rotors, ClearingKeepsTheLandmarksAndHeadingsCanBeTakenOutWhateverTheirClass)
{
    // Each of the three goes to a different rotor, so each is the first item there and offering()
    // can see it.
    auto* box = new toolkit::BasicBox(main->view());
    auto* heading = new toolkit::HeaderTextField(main->view());
    auto* field = new toolkit::BasicTextField(main->view());
    main->addRotorItem(box, false);
    main->addRotorItem(heading, false);
    main->addRotorItem(field, false);
    main->clearCustomRotors();
    EXPECT_EQ(offering(box), std::vector<Rotor> { Landmarks });
    EXPECT_TRUE(offering(heading).empty());
    EXPECT_TRUE(offering(field).empty());

    // The home screen puts its boxes among the headings directly.
    main->rotorHeadingItems.emplace_back(box);
    EXPECT_EQ(main->rotorHeadingItems.size(), 1u);
    main->removeRotorHeadingItem(box);
    EXPECT_TRUE(main->rotorHeadingItems.empty());
    // Only the heading entry is gone; the same box is still registered as a landmark.
    EXPECT_EQ(offering(box), std::vector<Rotor> { Landmarks });
}

TEST(RotorsWithoutWindow, RegistrationStillFillsTheLists)
{
    windows::MainViewController main;
    main.setCustomRotors();
    EXPECT_TRUE(main.accessibilityCustomRotors.empty());
    toolkit::BasicButton button;
    // There is no rotor to search through here, so the link list is read directly.
    main.addRotorItem(&button, true);
    ASSERT_EQ(main.rotorLinkItems.size(), 1u);
    EXPECT_EQ(main.rotorLinkItems[0], &button);
}
