/*
 * Hands lists of widgets to RotorHandler and checks which one it lands on for a filter, a
 * direction and a current item. The kind of widgets in the list decides how they are matched:
 * headings by text or level, buttons and fields by their text, scroll views by their accessibility
 * label. The order of the list is the search order, and a search never wraps around its ends.
 * Entries are std::any, which matches exact types only, so the tests store their widgets as
 * QWidget pointers.
 */
#include "ToolkitTestSupport.h"

#include "toolkit/accessibility/RotorSearch.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"

using namespace toolkit;
using toolkittest::ToolkitTest;
using Direction = platform::RotorSearchParameters::Direction;

namespace {

class RotorSearchTest : public ToolkitTest {
protected:
    // Returns nullopt when the handler finds nothing, which differs from a result whose target is
    // null. Without a current item the parameter stays unset, and the search begins at the first
    // entry going forward or at the last going backward.
    std::optional<QObject*> search(const std::vector<std::any>& list, const QString& filter,
        Direction direction, QObject* current = nullptr)
    {
        platform::RotorSearchParameters p;
        p.filterString = filter;
        p.searchDirection = direction;
        if (current) {
            platform::RotorItemResult item;
            item.targetElement = current;
            p.currentItem = item;
        }
        const auto r = RotorHandler().result(list, p);
        if (!r)
            return std::nullopt;
        return r->targetElement.data();
    }

    HeaderTextField* heading(const char* text, int level)
    {
        auto* h = new HeaderTextField(&parent);
        h->setText(QString::fromLatin1(text));
        h->headingLevel = level;
        return h;
    }

    // Parent of the widgets the tests create, so they are all deleted along with the fixture.
    QWidget parent;
};

TEST_F(RotorSearchTest, headings)
{
    auto* a = heading("Chapter 1", 1);
    auto* b = heading("Part three", 3);
    auto* c = heading("Section 3.2", 2);
    auto* d = heading("Notes", 2);
    const std::vector<std::any> list { static_cast<QWidget*>(a), static_cast<QWidget*>(b),
        static_cast<QWidget*>(c), static_cast<QWidget*>(d) };
    EXPECT_EQ(RotorHandler::searchKind(list), RotorHandler::SearchKind::Heading);
    EXPECT_EQ(search(list, {}, Direction::Next), a);
    EXPECT_EQ(search(list, {}, Direction::Previous), d);
    EXPECT_EQ(search(list, {}, Direction::Next, d), std::nullopt) << "no wrap";
    // "3": the level-3 heading and the heading containing the digit.
    EXPECT_EQ(search(list, QStringLiteral("3"), Direction::Next), b);
    // The filter narrows the list to the level 3 heading and "Section 3.2", and stepping happens
    // within that shorter list, so the second follows the first.
    EXPECT_EQ(search(list, QStringLiteral("3"), Direction::Next, b), c);
    EXPECT_EQ(search(list, QStringLiteral("3"), Direction::Next, c), std::nullopt);
    EXPECT_EQ(search(list, QStringLiteral("zebra"), Direction::Next), std::nullopt);
    // A current item that is not in the filtered list: start from the end.
    EXPECT_EQ(search(list, QStringLiteral("3"), Direction::Previous, a), c);
}

// Titles match regardless of case: "OP" finds "Open" but not "Close". With an empty filter nothing
// is left out, so the search steps on to the second button.
TEST_F(RotorSearchTest, buttonsByTitle)
{
    auto* open = new BasicButton(&parent);
    open->setText(QStringLiteral("Open"));
    auto* close = new BasicButton(&parent);
    close->setText(QStringLiteral("Close"));
    const std::vector<std::any> list { static_cast<QWidget*>(open), static_cast<QWidget*>(close) };
    EXPECT_EQ(search(list, QStringLiteral("OP"), Direction::Next), open);
    EXPECT_EQ(search(list, QStringLiteral("OP"), Direction::Next, open), std::nullopt);
    EXPECT_EQ(search(list, QString(), Direction::Next, open), close);
}

// Both labels contain "lib", so a filtered search steps from the first scroll view over the
// unlabelled widget to the second. The same step without a filter gives nothing.
TEST_F(RotorSearchTest, viewsLandOnGroupsOnly)
{
    auto* scroll = new BasicScrollView(&parent);
    platform::Accessibility::setLabel(scroll, QStringLiteral("Library"));
    auto* plain = new QWidget(&parent);
    auto* scroll2 = new BasicScrollView(&parent);
    platform::Accessibility::setLabel(scroll2, QStringLiteral("Library shelf"));
    const std::vector<std::any> list { static_cast<QWidget*>(scroll), plain, static_cast<QWidget*>(scroll2) };
    EXPECT_EQ(RotorHandler::searchKind(list), RotorHandler::SearchKind::View);
    EXPECT_EQ(search(list, QStringLiteral("lib"), Direction::Next, scroll), scroll2)
        << "the plain view is dropped";
    EXPECT_EQ(search(list, QString(), Direction::Next, scroll), std::nullopt)
        << "reached without filter: none";
}

TEST_F(RotorSearchTest, mixedOrNonViewListsGiveNothing)
{
    auto* button = new BasicButton(&parent);
    button->setText(QStringLiteral("Open"));
    auto* field = new BasicTextField(&parent);
    field->setText(QStringLiteral("Open"));
    // Both widgets carry the same text, but a button and a text field are different kinds, and a
    // mixed list is not searched at all.
    EXPECT_EQ(search({ static_cast<QWidget*>(button), static_cast<QWidget*>(field) }, {}, Direction::Next),
        std::nullopt);
    // An entry that holds no widget, like an empty list, ends in no result.
    EXPECT_EQ(search({ 42 }, {}, Direction::Next), std::nullopt);
    EXPECT_EQ(search({}, {}, Direction::Next), std::nullopt);
    // The text field alone is found, which shows that the mix was the obstacle above. The filter
    // also matches in the middle of a word, here "pe" in "Open".
    EXPECT_EQ(search({ static_cast<QWidget*>(field) }, QStringLiteral("pe"), Direction::Next), field);
}

// Text fields and search fields count as one kind, so unlike a button and a field they can share a
// list.
TEST_F(RotorSearchTest, textAndSearchFieldsAreSearchedTogether)
{
    auto* name = new BasicTextField(&parent);
    name->setText(QStringLiteral("Name"));
    // This local variable hides the fixture's search method, so the calls below need this-> to
    // reach it.
    auto* search = new BasicSearchField(&parent);
    search->setText(QStringLiteral("library"));
    auto* notes = new BasicTextField(&parent);
    notes->setText(QStringLiteral("Notes"));
    const std::vector<std::any> list { static_cast<QWidget*>(name), static_cast<QWidget*>(search),
        static_cast<QWidget*>(notes) };
    EXPECT_EQ(RotorHandler::searchKind(list), RotorHandler::SearchKind::Item);
    EXPECT_EQ(this->search(list, {}, Direction::Next, name), search);
    EXPECT_EQ(this->search(list, {}, Direction::Next, search), notes);
    EXPECT_EQ(this->search(list, QStringLiteral("lib"), Direction::Next), search);
}

} // namespace
