/*
 * Fills a panel row in place from a bundle of values, one builder per row kind, and returns the
 * same row so that making and filling fit in one expression. Fields a builder does not name keep
 * what they held, so a row refilled as another kind still carries values from the earlier fill.
 */
#include "reader/panels/PanelViewModel.h"

namespace panels {

std::shared_ptr<PanelViewModel> PanelViewModel::datedInfo(const DatedInfo& v)
{
    itemType = PanelViewModelItemType::datedInfo;
    highlightColor = v.highlightColor;
    mainText = v.mainText;
    mainToolTip = v.mainToolTip;
    date = v.date;
    dateToolTip = v.dateToolTip;
    time = v.time;
    timeToolTip = v.timeToolTip;
    leadingText = v.leadingText;
    leadingImage = v.leadingImage;
    leadingToolTip = v.leadingToolTip;
    trailingImage = v.trailingImage;
    trailingImageToolTip = v.trailingImageToolTip;
    showOnHover = v.showOnHover;
    context = v.context;
    delegate = v.delegate;
    hasBottomLine = v.hasBottomLine;
    bottomLineIndent = v.bottomLineIndent.value_or(0);
    rowHeight = v.rowHeight;
    // The row must already be owned by a shared_ptr, as make() arranges; otherwise
    // shared_from_this() throws std::bad_weak_ptr.
    return shared_from_this();
}

std::shared_ptr<PanelViewModel> PanelViewModel::textOnly(const TextOnly& v)
{
    itemType = PanelViewModelItemType::textOnly;
    highlightColor = v.highlightColor;
    mainText = v.mainText;
    mainTextIndent = v.mainTextIndent.value_or(8);
    hasBottomLine = v.hasBottomLine;
    bottomLineIndent = v.bottomLineIndent.value_or(0);
    rowHeight = v.rowHeight;
    return shared_from_this();
}

std::shared_ptr<PanelViewModel> PanelViewModel::nullScreen(const NullScreen& v)
{
    itemType = PanelViewModelItemType::nullScreen;
    highlightColor = v.highlightColor;
    leadingImage = v.leadingImage;
    leadingToolTip = v.leadingToolTip;
    leadingText = v.leadingText;
    // The row's main text is not optional, so a missing one becomes empty text and replaces any
    // earlier text.
    mainText = v.mainText.value_or(toolkit::AttributedString {});
    rowHeight = v.rowHeight;
    return shared_from_this();
}

} // namespace panels
