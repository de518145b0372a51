#include "reader/highlighters/model/ManageHighlightersHandle.h"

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
    if (!handle.show || !handle.signedIn || !handle.signedIn())
        return false;
    handle.show(from);
    return true;
}

} // namespace highlighters
