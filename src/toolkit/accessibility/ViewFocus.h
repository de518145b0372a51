#pragma once

class QWidget;

namespace toolkit {

// The keyboard focus of a view that is put away and shown again (a tab's
// content when another tab comes to the front). A view that hands its focus
// on by itself (through a focus proxy: a book's page) takes it as it is;
// otherwise the focus goes back to the widget inside the view that had it
// when the view was put away, else to the view's first Tab stop, so that the
// focus is always on a named element and never on the view's bare holder.
// The bus is told of the element that reads as focused (a collection's
// current card rather than the collection).
class ViewFocus {
public:
    // Notes the widget inside view that has the keyboard focus now.
    static void remember(QWidget* view);
    // Gives the keyboard focus to the view as above.
    static void giveTo(QWidget* view);
    // The widget giveTo would focus.
    static QWidget* target(QWidget* view);
};

} // namespace toolkit
