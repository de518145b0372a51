/*
 * Holds one process-wide handle and one current mode place, each in a function-local static that
 * is created on first use.
 */
#include "reader/highlighters/model/ManageHighlightersHandle.h"

#include <QPointer>
#include <QWidget>

namespace highlighters {

namespace {

ManageHighlightersHandle& installed()
{
    static ManageHighlightersHandle handle;
    return handle;
}

} // namespace

void ManageHighlightersHandle::install(ManageHighlightersHandle handle)
{
    installed() = std::move(handle);
}

bool ManageHighlightersHandle::showManageHighlighters(QWidget* from)
{
    // A copy: showing may install another handle.
    const ManageHighlightersHandle handle = installed();
    // Both functions are tested before signedIn is called, since calling an empty std::function
    // throws.
    if (!handle.show || !handle.signedIn || !handle.signedIn())
        return false;
    handle.show(from);
    return true;
}

namespace {
// A QPointer, so a view destroyed during the request reads as null.
QPointer<QWidget>& modePlace()
{
    static QPointer<QWidget> place;
    return place;
}
} // namespace

ManageHighlightersHandle::ModePlace::ModePlace(QWidget* place)
{
    modePlace() = place;
}

ManageHighlightersHandle::ModePlace::~ModePlace()
{
    // Clears the place and does not bring back an earlier one, so only one request can hold it at
    // a time.
    modePlace() = nullptr;
}

QWidget* ManageHighlightersHandle::ModePlace::current()
{
    return modePlace().data();
}

} // namespace highlighters
