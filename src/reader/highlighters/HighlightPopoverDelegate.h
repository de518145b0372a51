#pragma once

// What the highlight popover asks of the reader that shows it.

#include "engine/highlights/KRHighlightCollection.h"

#include <QString>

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
    // The gear.
    virtual void showManageHighlighters() { }
    // Create Flashcard with the highlight's or selection's text.
    virtual void createFlashcard(const QString& text) { Q_UNUSED(text); }
    // Define: looks the text up at a point of the popover (global).
    virtual void showDefinition(const QString& text, const QPoint& globalPoint)
    {
        Q_UNUSED(text);
        Q_UNUSED(globalPoint);
    }
};

} // namespace highlighters
