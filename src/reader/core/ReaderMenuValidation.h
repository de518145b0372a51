#pragma once

// What the main menu validates a book tab's items by (enabled, titled,
// checked): the book, the page view and its geometry, the book container's
// jump buttons and read-aloud bar, the reader view model's saved switches,
// and the switches only the coordinator knows.

#include "engine/pageview/KRBookReaderProtocol.h"
#include "reader/core/ReaderPageGeometry.h"
#include "reader/core/model/ReaderBookModel.h"
#include "windows/TabScreens.h"

namespace reader {

class BookContainerViewController;
class ReaderViewModel;

class ReaderMenuValidation {
public:
    // What the coordinator itself holds.
    struct Switches {
        bool tocEnabled = true;
        windows::PanelType openedPanel = windows::PanelType::none;
        bool readAloudOn = false;
        bool assignmentOpen = false;
    };

    // container: none while the tab's views are not made.
    ReaderMenuValidation(const ReaderBookModel& bookModel, KRBookReaderProtocol& pageView,
        const ReaderViewModel& readerViewModel, const BookContainerViewController* container,
        const ReaderPageGeometry& geometry);

    windows::ReaderMenuState state(const Switches& switches) const;

private:
    const ReaderBookModel& bookModel_;
    KRBookReaderProtocol& pageView_;
    const ReaderViewModel& readerViewModel_;
    const BookContainerViewController* container_;
    const ReaderPageGeometry& geometry_;
};

} // namespace reader
