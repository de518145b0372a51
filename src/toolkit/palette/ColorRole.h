#pragma once

namespace toolkit {

// The reading mode a part of a window is drawn in, in the order of the
// page's appearance setting (0 Day, 1 Night, 2 Sepia, 3 Cyan). The side
// panels keep their day colours in Sepia and Cyan; only the page differs.
enum class Theme { Day, Night, Sepia, Cyan };

// The theme of a page appearance index; any other index is Day.
Theme themeForReadingMode(int mode);

// What a colour of a screen is for. Screens name the role; the theme
// palette answers the role's colour in each reading mode.
enum class ColorRole {
    StrongText, // the darkest default text (black by day)
    Text, // body text
    DarkText, // dark grey texts of titles and cards
    PanelText, // primary text of the side panels
    SecondaryText, // dates, counts, hints
    IconTint, // tint of grey icons
    Ground, // the panel's own ground
    RaisedGround, // a light band or card on the ground
    SunkenGround, // the toolkit views' default ground
    BandGround, // header bands and empty parts of rings
    HoverGround, // the ground of a row under the pointer
    SelectionGround, // the ground of a current or selected row
    Separator, // lines, thin borders and shadows
    Border, // stronger borders
    Link, // links and plain text buttons
    Page, // the page of the reading mode
    ErrorText, // error messages (red)
};

} // namespace toolkit
