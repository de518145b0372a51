/*
 * Common ground for the panel tests: small builders for texts, images, contexts and rows, a
 * recording data source, and a fixture with a panel on virtual time. Work the panel queues on the
 * main clock runs only when the fixture advances its scheduler, so a test changes the panel,
 * flushes, and then looks at the table. The data source writes the calls it receives as strings,
 * and the fixture can follow the row relays of a list in the same way.
 */
#pragma once

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/panels/PanelDataProtocol.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"
#include "toolkit/tables/PanelCellView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <ostream>
#include <vector>

// Lets GoogleTest print a QString readably in failure messages. It is found through the argument's
// namespace, and QString is in the global one, so it has to stay outside panelstest.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace panelstest {

inline toolkit::AttributedString text(const QString& string)
{
    return toolkit::AttributedString { string, {} };
}

inline QImage image(const QColor& color = QColor(0x30, 0x60, 0x90))
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The context has to hold a QString exactly, because nameOf looks for that type and no other.
inline std::any contextOf(const QString& name)
{
    return std::any(name);
}

inline QString nameOf(const std::any& context)
{
    const auto* name = std::any_cast<QString>(&context);
    return name ? *name : QStringLiteral("<none>");
}

// A data source that answers from a list of heights and records every call.
class FakePanelData : public QObject, public panels::PanelDataProtocol {
public:
    // One entry per row: the length of the list is the row count. Asking for a row past its end
    // throws from at().
    std::vector<double> heights;
    QStringList calls;
    std::vector<QSizeF> sizes;
    bool makeViews = true;

    int numberOfRows(const std::any&) override { return int(heights.size()); }
    double heightOfRow(const std::any&, int row, panels::PanelTableView*, QSizeF size) override
    {
        sizes.push_back(size);
        return heights.at(std::size_t(row));
    }
    toolkit::PanelCellView* viewForRow(const std::any&, int, panels::PanelTableView*) override
    {
        return makeViews ? new toolkit::PanelCellView : nullptr;
    }
    void itemSelected(const std::any& context, int row) override
    {
        calls << QStringLiteral("itemSelected %1 %2").arg(nameOf(context)).arg(row);
    }
    void refreshSelected(const std::any& context) override
    {
        calls << QStringLiteral("refreshSelected %1").arg(nameOf(context));
    }
    // The button is recorded as 1 when one was passed and 0 for null.
    void action1Selected(const std::any& context, QAbstractButton* button) override
    {
        calls << QStringLiteral("action1Selected %1 %2").arg(nameOf(context)).arg(button != nullptr);
    }
    void action2Selected(const std::any& context, QAbstractButton* button) override
    {
        calls << QStringLiteral("action2Selected %1 %2").arg(nameOf(context)).arg(button != nullptr);
    }
    void trailingButton1Selected(const std::any& context) override
    {
        calls << QStringLiteral("trailingButton1Selected %1").arg(nameOf(context));
    }
    void trailingButton2Selected(const std::any& context) override
    {
        calls << QStringLiteral("trailingButton2Selected %1").arg(nameOf(context));
    }
    void escapeSelected(const std::any& context) override
    {
        calls << QStringLiteral("escapeSelected %1").arg(nameOf(context));
    }
};

// A panel on virtual time, shown offscreen at the panel width.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is in place before the panel is created, so that what the panel schedules
        // lands on the test's scheduler.
        platform::MainClock::install(&scheduler);
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
        panel = std::make_unique<panels::PanelViewController>();
        // Expected positions and widths in the tests are worked out from this 336 by 600 view.
        panel->view()->resize(336, 600);
        panel->hideHeaderControls();
    }
    void TearDown() override
    {
        // The panel goes first, and the flush then runs what it left queued while the scheduler is
        // still installed. Uninstalling the clock earlier would leave that work unrun.
        panel.reset();
        flush();
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        platform::MainClock::install(nullptr);
    }

    // Runs what the panel queued on the main queue.
    void flush() { scheduler.advanceBy(1); }

    // Two queues have to be emptied: Qt's own events, and then the work the panel put on the main
    // clock.
    void show()
    {
        panel->view()->show();
        QApplication::processEvents();
        flush();
    }

    panels::PanelTableView* table() const { return panel->tableView; }
    // Null when the row has no view or its view is of another kind.
    toolkit::PanelCellView* rowView(int row) const
    {
        return qobject_cast<toolkit::PanelCellView*>(table()->viewAtRow(row));
    }

    void clickRow(int row)
    {
        QWidget* view = table()->viewAtRow(row);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(view, nullptr) << "row " << row << " has no view";
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    }

    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The keys go to the table itself, whichever widget has the focus.
        QTest::keyPress(table(), key, modifiers);
        QTest::keyRelease(table(), key, modifiers);
    }

    // Rows of the text-only kind, 40 high.
    static panels::PanelViewModels textRows(const QStringList& names)
    {
        panels::PanelViewModels rows;
        for (const QString& name : names) {
            panels::PanelViewModel::TextOnly values;
            values.mainText = text(name);
            rows.push_back(panels::PanelViewModel::make()->textOnly(values));
        }
        return rows;
    }

    // Records every row index each row's item relay carries (the initial -1
    // included).
    void followItems(const panels::PanelViewModels& rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i]
                ->_itemSelected.asObservable()
                .subscribe([this, i](int row) {
                    // The pair is the position of the followed row in the list and the index its
                    // relay carried, so a correct choice of row 1 reads { 1, 1 }.
                    chosen.push_back({ int(i), row });
                })
                .disposed(bag);
        }
        // Emptied once the subscriptions are made, so the initial values are gone before a test
        // compares the list.
        chosen.clear();
    }

    rx::TestScheduler scheduler;
    std::unique_ptr<panels::PanelViewController> panel;
    std::vector<std::pair<int, int>> chosen;
    // Declared last and so destroyed first, which ends the subscriptions before the list they
    // write to goes away.
    rx::DisposeBag bag;
};

} // namespace panelstest
