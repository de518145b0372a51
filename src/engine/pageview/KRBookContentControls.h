#pragma once

// The publisher content controls of a reflowable book: font, line height,
// page margin and colour mode. Every setter relays the book once and keeps
// the shown location on screen.

#include <cstdint>

// `FontName` raw values.
enum class KRFontName : std::int32_t {
    Default = 0, // the book's own fonts
    SansSerif = 1,
    OldStyle = 2,
    Modern = 3,
    Humanist = 4,
    Monospace = 5,
    OpenDyslexic = 6,
};

// `KRBookContentModeEnum` raw values: the page's colours.
enum class KRBookContentModeEnum : std::int32_t {
    Day = 0,
    Night = 1,
    Sepia = 2,
    Cyan = 3,
};

class KRBookContentControls {
public:
    static constexpr float kLineHeights[3] = { 1.0f, 1.5f, 2.0f };
    static constexpr float kPageMargins[3] = { 1.0f, 2.5f, 5.0f };

    virtual ~KRBookContentControls() = default;

    virtual bool areContentControlsEnabled() const = 0;
    // FontName raw 0–6; other values read as 0.
    virtual std::int32_t getFont() const = 0;
    virtual void setFont(std::int32_t font) = 0;
    // KRBookContentModeEnum raw 0–3; other values read as 0.
    virtual std::int32_t getMode() const = 0;
    virtual void setMode(std::int32_t mode) = 0;
    // 1.0, 1.5 or 2.0; other values snap to the nearest.
    virtual float getLineHeight() const = 0;
    virtual void setLineHeight(float lineHeight) = 0;
    // 1.0, 2.5 or 5.0; other values snap to the nearest.
    virtual float getPageMargin() const = 0;
    virtual void setPageMargin(float margin) = 0;
    // `setAll:lineHeight:pageMargin:mode:`: one relayout for the four.
    virtual void setAll(std::int32_t font, float lineHeight, float pageMargin, std::int32_t mode) = 0;
    // The publisher's defaults (font 0, line height 1.0, margin 1.0, mode 0).
    virtual void resetAllToDefault() = 0;
};
