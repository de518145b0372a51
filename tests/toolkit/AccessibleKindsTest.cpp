// What a screen reader reads of each kind of toolkit control, through Qt's
// accessibility interfaces.

#include "ToolkitTestSupport.h"

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BasicView.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

// One control and what a screen reader should be told of it. make builds the control as a child of
// the given parent, which then owns it. name ends up in the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct KindCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    QAccessible::Role role;
    QString accessibleName;
};

// A label set on a control wins over its content: the text field holding Photosynthesis is named
// Search. The row and the collection item get no label and are expected to take their name from
// the QLabel inside them.
const KindCase kinds[] = {
    { "BasicButton",
        [](QWidget* p) {
            auto* b = new BasicButton(p);
            b->setText(QStringLiteral("Open"));
            return b;
        },
        QAccessible::Button, QStringLiteral("Open") },
    { "BasicTextField",
        [](QWidget* p) {
            auto* f = new BasicTextField(p);
            f->setText(QStringLiteral("Photosynthesis"));
            platform::Accessibility::setLabel(f, QStringLiteral("Search"));
            return f;
        },
        QAccessible::EditableText, QStringLiteral("Search") },
    { "SegmentedControl",
        [](QWidget* p) {
            // The labels belong to the segments, so the control as a whole is expected to have no
            // name.
            auto* c = new SegmentedControl(p);
            c->setSegmentCount(2);
            c->setLabel(QStringLiteral("Highlights"), 0);
            c->setLabel(QStringLiteral("Notes"), 1);
            return c;
        },
        QAccessible::PageTabList, QString() },
    { "TableRow",
        [](QWidget* p) {
            auto* cell = new BasicTableCellView(p);
            (new QLabel(QStringLiteral("Chapter 1"), cell))->move(4, 4);
            return cell;
        },
        QAccessible::Row, QStringLiteral("Chapter 1") },
    { "CollectionItem",
        [](QWidget* p) {
            auto* item = new KRCollectionViewItem(p);
            (new QLabel(QStringLiteral("Biology"), item))->move(4, 4);
            return item;
        },
        QAccessible::ListItem, QStringLiteral("Biology") },
    { "BasicViewWithLabel",
        [](QWidget* p) {
            // The label names the view but leaves its role at Client, Qt's general role for a
            // widget.
            auto* v = new BasicView(p);
            platform::Accessibility::setLabel(v, QStringLiteral("Panel"));
            return v;
        },
        QAccessible::Client, QStringLiteral("Panel") },
};

// Shows the control of the current case alone in a window, so that its interface is asked in the
// state a user would meet.
class AccessibleKinds : public ToolkitTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown, so the window and its control live
        // wholly within what the base sets up.
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        control = GetParam().make(window.get());
        // Keeps the layout from giving an empty area to a kind that has no size hint of its own.
        control->setMinimumSize(200, 30);
        layout->addWidget(control);
        window->show();
    }
    void TearDown() override
    {
        // Deletes the control as well, since it is a child of the window; control must not be used
        // after this.
        window.reset();
        ToolkitTest::TearDown();
    }
    std::unique_ptr<QWidget> window;
    QWidget* control = nullptr;
};

TEST_P(AccessibleKinds, keepsQtsRoleAndNameUnlessTheViewSetsThem)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), GetParam().role);
    EXPECT_EQ(iface->text(QAccessible::Name), GetParam().accessibleName);
    // The interface has to stand for the control itself and not for a widget inside it.
    EXPECT_EQ(iface->object(), control);
}

// Makes one test per entry, named after it: the first ends in /BasicButton.
INSTANTIATE_TEST_SUITE_P(Kinds, AccessibleKinds, ::testing::ValuesIn(kinds),
    [](const auto& info) { return std::string(info.param.name); });

class AccessibleControls : public ToolkitTest { };

TEST_F(AccessibleControls, aButtonKeepsItsPressAction)
{
    BasicButton button;
    button.setText(QStringLiteral("Open"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    // An interface can exist without an action part, so both are checked before the pointer is
    // used.
    ASSERT_TRUE(iface && iface->actionInterface());
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Qt presses the button visibly: the click comes when the press ends.
    EXPECT_TRUE(clicked.count() == 1 || clicked.wait(2000));
    // wait() returns at the first click; the count then rules out a second one.
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(AccessibleControls, aTextFieldExposesItsText)
{
    BasicTextField field;
    field.setText(QStringLiteral("Photosynthesis"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&field);
    ASSERT_TRUE(iface && iface->textInterface());
    // The end offset is exclusive, so 0 to characterCount(), 14 for this word, covers the whole
    // text.
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
        QStringLiteral("Photosynthesis"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Photosynthesis"));
}

TEST_F(AccessibleControls, aSegmentedControlHasOneChildPerSegment)
{
    SegmentedControl control;
    control.resize(200, 24);
    control.setSegmentCount(2);
    control.setLabel(QStringLiteral("Highlights"), 0);
    control.setLabel(QStringLiteral("Notes"), 1);
    // Selecting 0 first gives the press below a change to make. It comes before the connection, so
    // nothing it might emit lands in actions.
    control.setSelectedSegment(0);
    std::vector<int> actions;
    QObject::connect(&control, &SegmentedControl::action, [&](int s) { actions.push_back(s); });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* notes = iface->child(1);
    EXPECT_EQ(notes->text(QAccessible::Name), QStringLiteral("Notes"));
    EXPECT_EQ(notes->role(), QAccessible::PageTab);
    // Parent and index have to agree in both directions, since a reader walks down to a child and
    // back up again.
    EXPECT_EQ(notes->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(notes), 1);
    EXPECT_TRUE(iface->child(0)->state().selected);
    EXPECT_FALSE(notes->state().selected);
    notes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control.selectedSegment(), 1);
    // The press by way of accessibility moves the selection and emits action once, with the index
    // of the segment.
    EXPECT_EQ(actions, std::vector<int> { 1 });
    // The interface fetched before the press is asked again: its state has to follow the control
    // and not stay as it was at creation.
    EXPECT_TRUE(notes->state().selected);
}

TEST_F(AccessibleControls, aHiddenElementIsInvisibleButKeepsItsInterface)
{
    BasicButton button;
    button.setText(QStringLiteral("Close"));
    // No longer an element of its own for a reader, the button still answers queries: the state
    // says invisible and the name stays.
    platform::Accessibility::setElement(&button, false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    EXPECT_TRUE(iface->state().invisible);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Close"));
}

} // namespace

namespace {

// Rows with one label each.
class LabelledRows : public QObject, public toolkit::BasicTableViewDataSource {
public:
    // Items arrive as std::any and any_cast throws for another type, so the table may be filled
    // with ints only. Item 2 gives a row that reads "Chapter 2".
    QWidget* rowView(toolkit::BasicTableView*, const toolkit::TableItem& item, const std::any&, bool,
        toolkit::BasicTableViewProtocol*, bool) override
    {
        auto* cell = new toolkit::BasicTableCellView;
        (new QLabel(QStringLiteral("Chapter %1").arg(std::any_cast<int>(item)), cell))->move(4, 4);
        return cell;
    }
    double estimatedRowHeight(const std::any&) override { return 30; }
    double rowHeight(const toolkit::TableItem&, const std::any&) override { return 30; }
};

// Walks the accessibility tree depth first and appends the name of each element with the role,
// parents before children; a match does not end the descent. A null interface ends its branch.
// Depth starts at 0 and stops past 8, so at most nine levels are visited and a tree that loops
// back cannot recurse for ever.
void collect(QAccessibleInterface* iface, QAccessible::Role role, QStringList& names, int depth = 0)
{
    if (!iface || depth > 8)
        return;
    if (iface->role() == role)
        names.append(iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), role, names, depth + 1);
}

TEST_F(AccessibleControls, aTableExposesItsRowsWithNames)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new toolkit::BasicTableView(&window);
    layout->addWidget(table);
    // The table gets this source as a WeakRef only, so the test itself keeps it alive while rows
    // are asked for.
    LabelledRows rows;
    table->configure(
        0, toolkit::WeakRef<toolkit::BasicTableViewProtocol>(table), QStringLiteral("a11y"), {}, {});
    table->setItems(toolkit::TableItems { 1, 2 }, QStringLiteral("rows"),
        toolkit::WeakRef<toolkit::BasicTableViewDataSource>(&rows));
    // Two rows of 30 px take 60 of the 200, so both are in view and neither depends on scrolling
    // to be built.
    window.resize(300, 200);
    window.show();
    QStringList names;
    collect(QAccessible::queryAccessibleInterface(table), QAccessible::Row, names);
    // Names come in the order of the children, so this checks the order of the rows as well.
    EXPECT_EQ(names, (QStringList { "Chapter 1", "Chapter 2" }));
}

} // namespace
