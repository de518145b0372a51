/*
 * Gives a page view's display options the KRBookContentControls interface. Getters read the shared
 * state, and each single setter passes its new value along with the current other three to setAll,
 * which checks them and applies them through the state's relayout.
 */
#include "engine/pageview/ViewerBookContentControls.h"

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

namespace {

class ViewerBookContentControls : public KRBookContentControls {
public:
    explicit ViewerBookContentControls(ViewerBookViewController::State* state)
        : state_(state)
    {
    }
    bool areContentControlsEnabled() const override { return true; }
    std::int32_t getFont() const override { return state_->font; }
    void setFont(std::int32_t font) override
    {
        setAll(font, state_->lineHeight, state_->margin, state_->mode);
    }
    std::int32_t getMode() const override { return state_->mode; }
    void setMode(std::int32_t mode) override
    {
        setAll(state_->font, state_->lineHeight, state_->margin, mode);
    }
    float getLineHeight() const override { return state_->lineHeight; }
    void setLineHeight(float lineHeight) override
    {
        setAll(state_->font, lineHeight, state_->margin, state_->mode);
    }
    float getPageMargin() const override { return state_->margin; }
    void setPageMargin(float margin) override
    {
        setAll(state_->font, state_->lineHeight, margin, state_->mode);
    }
    void setAll(std::int32_t font, float lineHeight, float pageMargin, std::int32_t mode) override
    {
        // An out-of-range font or mode falls back to 0 rather than the nearest limit: font 7 and
        // font -1 both become 0.
        font = font >= 0 && font <= 6 ? font : 0;
        mode = mode >= 0 && mode <= 3 ? mode : 0;
        lineHeight = snap(lineHeight, kLineHeights);
        pageMargin = snap(pageMargin, kPageMargins);
        // Compared after the checks, so asking for font 9 while font 0 is set counts as no change
        // and lays nothing out.
        if (font == state_->font && mode == state_->mode && lineHeight == state_->lineHeight
            && pageMargin == state_->margin)
            return;
        // Taken before relayout, whose callback overwrites the old mode.
        const bool modeChanged = mode != state_->mode;
        // Font wins when several options change in one call.
        const auto cause
            = font != state_->font ? KRLayoutChangedEvent::Cause::Font : KRLayoutChangedEvent::Cause::Display;
        // The callback captures locals by reference, so it must run before setAll returns.
        state_->relayout(cause, [&] {
            state_->font = font;
            state_->mode = mode;
            state_->lineHeight = lineHeight;
            state_->margin = pageMargin;
        });
        if (modeChanged)
            state_->askAppearance();
    }
    void resetAllToDefault() override { setAll(0, 1.0f, 1.0f, 0); }

private:
    // Not owned; the state must outlive these controls.
    ViewerBookViewController::State* state_;
};

} // namespace

std::unique_ptr<KRBookContentControls> makeViewerBookContentControls(ViewerBookViewController::State* state)
{
    return std::make_unique<ViewerBookContentControls>(state);
}
