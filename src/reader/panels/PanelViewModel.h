#pragma once

#ifndef Q_MOC_RUN // moc cannot read the reactive library's concepts
#include "rx/Rx.h"
#endif
#include "toolkit/views/AttributedString.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>

#include <any>
#include <memory>
#include <optional>
#include <utility>

namespace panels {

// Which row view shows a panel row.
enum class PanelViewModelItemType { datedInfo, stateButton, chapterHeader, textOnly, nullScreen };

// A row index and the button that was clicked or made for it; -1 = no row.
using PanelRowButton = std::pair<int, QPointer<QAbstractButton>>;

// One row of a side panel in list mode: what the row shows, and four relays
// through which the panel and its row views report clicks to whoever built
// the row. Rows are made with make() and filled by one of the builders, or
// field by field; a builder sets exactly the fields it names.
class PanelViewModel : public rx::ReactiveViewModel, public std::enable_shared_from_this<PanelViewModel> {
public:
    struct DatedInfo {
        std::optional<QColor> highlightColor;
        toolkit::AttributedString mainText;
        std::optional<QString> mainToolTip;
        std::optional<toolkit::AttributedString> date;
        std::optional<QString> dateToolTip;
        std::optional<toolkit::AttributedString> time;
        std::optional<QString> timeToolTip;
        std::optional<toolkit::AttributedString> leadingText;
        std::optional<QImage> leadingImage;
        std::optional<QString> leadingToolTip;
        std::optional<QImage> trailingImage;
        std::optional<QString> trailingImageToolTip;
        std::optional<bool> showOnHover;
        std::any context;
        std::any delegate;
        bool hasBottomLine = true;
        std::optional<double> bottomLineIndent;
        double rowHeight = 40;
    };
    struct TextOnly {
        std::optional<QColor> highlightColor;
        toolkit::AttributedString mainText;
        std::optional<double> mainTextIndent;
        bool hasBottomLine = true;
        std::optional<double> bottomLineIndent;
        double rowHeight = 40;
    };
    struct NullScreen {
        std::optional<QColor> highlightColor;
        std::optional<QImage> leadingImage;
        std::optional<QString> leadingToolTip;
        std::optional<toolkit::AttributedString> leadingText;
        std::optional<toolkit::AttributedString> mainText;
        double rowHeight = 40;
    };

    static std::shared_ptr<PanelViewModel> make() { return std::make_shared<PanelViewModel>(); }

    // Fill the row for one kind and answer the same row.
    std::shared_ptr<PanelViewModel> datedInfo(const DatedInfo& values);
    std::shared_ptr<PanelViewModel> textOnly(const TextOnly& values);
    std::shared_ptr<PanelViewModel> nullScreen(const NullScreen& values);

    PanelViewModelItemType itemType = PanelViewModelItemType::textOnly;
    // Points; 0 shows as 10.
    double rowHeight = 40;
    // None gives a white row.
    std::optional<QColor> highlightColor;
    std::optional<QImage> leadingImage;
    std::optional<toolkit::AttributedString> leadingText;
    std::optional<QString> leadingToolTip;
    toolkit::AttributedString mainText;
    std::optional<QString> mainToolTip;
    std::optional<toolkit::AttributedString> date;
    std::optional<QString> dateToolTip;
    std::optional<toolkit::AttributedString> time;
    std::optional<QString> timeToolTip;
    std::optional<QImage> trailingImage;
    std::optional<QString> trailingImageToolTip;
    std::optional<QImage> alternateTrailingImage;
    // None counts as false.
    std::optional<bool> showOnHover;
    // None leaves the trailing button's state as it is.
    std::optional<bool> trailingButtonState;
    // None counts as enabled.
    std::optional<bool> trailingButtonEnabled;
    std::optional<toolkit::AttributedString> trailingText;
    bool alwaysIndentTrailingText = false;
    // Dated-info rows: the bookmark the row shows, and the receiver of the
    // bookmark menu's commands (a toolkit::WeakRef of it).
    std::any context;
    std::any delegate;
    double mainTextIndent = 8;
    double bottomLineIndent = 0;
    bool hasBottomLine = true;

    // The row's outward interface; -1 stands for no row.
    const rx::BehaviorRelay<PanelRowButton> _leadingButtonSelected { PanelRowButton { -1, nullptr } };
    const rx::BehaviorRelay<int> _itemSelected { -1 };
    const rx::BehaviorRelay<PanelRowButton> _trailingButtonSelected { PanelRowButton { -1, nullptr } };
    const rx::BehaviorRelay<PanelRowButton> _trailingButtonBindable { PanelRowButton { -1, nullptr } };
};

using PanelViewModels = std::vector<std::shared_ptr<PanelViewModel>>;

} // namespace panels
