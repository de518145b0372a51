#pragma once

#ifndef Q_MOC_RUN // moc cannot read the reactive library's concepts
#include "rx/Rx.h"
#endif
#include "toolkit/views/ColorView.h"

#include <optional>

namespace toolkit {

// The base of the side panels' rows: a row height the panel may follow, and
// border and background colours copied to the layer when the row becomes
// layer-backed. The side panels derive their own rows from it.
class PanelCellView : public ColorView {
    Q_OBJECT
public:
    explicit PanelCellView(QWidget* parent = nullptr);

    const rx::BehaviorRelay<std::optional<double>> _itemHeight { std::nullopt };

    // Whether the row handled a press itself; the base does not.
    virtual bool handlePress() { return false; }
};

// What a side-panel row asks of its panel when it is pressed: tell the
// panel's delegate which row was chosen and deselect it.
class PanelRowActivator {
public:
    virtual ~PanelRowActivator() = default;
    virtual void activateSelectedRow() = 0;
};

} // namespace toolkit
