#pragma once

class QWidget;

namespace toolkit {

// What the collections ask of the library home screen, whose two strips of
// cards (My Library and Assignments) are collection views: bring a strip
// into sight, and show a strip's scroll buttons only where its cards extend
// beyond the visible part. The home screen's controller implements it.
class HomeScreenStripsProtocol {
public:
    virtual ~HomeScreenStripsProtocol() = default;
    virtual void scrollToCollectionView(QWidget* collectionView) = 0;
    virtual void updateMyLibraryScrollButtons() = 0;
    virtual void updateAssignmentsScrollButtons() = 0;
};

// The layouts of the strips tell the home screen through this name.
using PagedItemsFlowLayoutProtocol = HomeScreenStripsProtocol;

} // namespace toolkit
