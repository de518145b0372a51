#pragma once

// What the highlight popover asks of the reader that shows it.

#include "engine/highlights/KRHighlightCollection.h"

#include <QString>

#include <optional>

namespace highlighters {

class HighlightPopoverDelegate {
public:
    virtual ~HighlightPopoverDelegate() = default;
    // Deletes a highlight (asking first when it has a note).
    virtual void deleteHighlight(const KRHighlightToken& token, const KRHighlightCollection& collection) = 0;
    // The popover closed without an interaction with the page.
    virtual void dismissHighlightMenu() { }
    // True while the reader hides the popover for a click on the page.
    virtual bool hidingForInteraction() const { return false; }
    // The button area changed height: place the popover again.
    virtual void positionHighlightMenu() { }
    // Read aloud from here: read-aloud starts at the location, through the
    // reader's read-aloud switch (the popover has closed).
    virtual void readAloud(const KRBookLocation& location) { Q_UNUSED(location); }
    // The gear (the popover has closed).
    virtual void showManageHighlighters() { }
    // Create Flashcard with the highlight's or selection's text, in the
    // deck at a position of the list the popover was given, or none.
    virtual void createFlashcard(const QString& text, std::optional<int> deck)
    {
        Q_UNUSED(text);
        Q_UNUSED(deck);
    }
};

} // namespace highlighters
