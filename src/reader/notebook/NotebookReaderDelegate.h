#pragma once

#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlightCollection.h"

class QWidget;

namespace notebook {

// What the notebook asks of the open book's reader.
class NotebookReaderDelegate {
public:
    virtual ~NotebookReaderDelegate() = default;
    // Turns the page view to the location.
    virtual void notebookGoTo(const KRBookLocation& location) = 0;
    // Deletes a highlight (the reader asks first when it has a note).
    virtual void notebookDeleteHighlight(
        const KRHighlightToken& token, const KRHighlightCollection& collection)
        = 0;
    // Clears the page's selection and shows Manage Highlighters, anchored at
    // the view when one is given.
    virtual void notebookManageHighlighters(QWidget* anchor) = 0;
};

} // namespace notebook
