#pragma once

#ifndef Q_MOC_RUN // moc cannot read the reactive library's concepts
#include "rx/Rx.h"
#endif
#include "toolkit/views/ColorView.h"

#include <optional>

namespace toolkit {

// The base of the side panels' rows: a row height the panel may follow, and
// border and background colours (both #F6F6F6 at first) copied to the layer
// when the row becomes layer-backed. The side panels derive their own rows
// from it.
class PanelCellView : public ColorView {
    Q_OBJECT
public:
    explicit PanelCellView(QWidget* parent = nullptr);

    const rx::BehaviorRelay<std::optional<double>> _itemHeight { std::nullopt };

    // Return or Space went up while the row was its panel's selected row
    // (window: the key event's window). Answers whether the row handled the
    // key itself; the base does not, and the panel then chooses the row.
    virtual bool handleKeyAction(QWidget* window)
    {
        (void)window;
        return false;
    }
};

// What a side-panel row asks of its panel when it is pressed: tell the
// panel's delegate which row was chosen and deselect it.
class PanelRowActivator {
public:
    virtual ~PanelRowActivator() = default;
    virtual void activateSelectedRow() = 0;
};

} // namespace toolkit
