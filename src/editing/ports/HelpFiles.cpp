/*
 * Keeps one process-wide help viewer that OpenHelpPage looks up at each call, so a change by
 * SetHelpFileViewer applies from the next page on.
 */
#include "editing/ports/HelpFiles.h"

#include "documents/reference/HelpFiles.h"

namespace {

THelpFileViewer& Installed()
{
    static THelpFileViewer viewer;
    return viewer;
}

} // namespace

THelpFileViewer SetHelpFileViewer(THelpFileViewer viewer)
{
    std::swap(Installed(), viewer);
    return viewer;
}

void OpenHelpPage(const QString& helpId)
{
    const THelpFileViewer& viewer = Installed();
    if (viewer)
        viewer(helpId);
    else
        ShowHelpFile(helpId);
}
