#pragma once

#include <any>

namespace figures {

// What the figures views ask of the panel's coordinator.
class FiguresCoordinatorProtocol {
public:
    virtual ~FiguresCoordinatorProtocol() = default;
    // Opens a new figure viewer window on a figure.
    virtual void openFigureViewer(const std::any& context) = 0;
    // A figure moves the reader to its place, a chapter opens its page.
    virtual void handleItemAction(const std::any& context) = 0;
    // The sort options' answer.
    virtual void sortOptionSelected(bool firstToLast, bool searchResults, bool subChapter) = 0;
};

} // namespace figures
