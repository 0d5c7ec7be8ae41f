#include "editing/ports/HelpFiles.h"

#include "core/Exceptions.h"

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
    if (!viewer)
        throw Exception(QStringLiteral("Просмотр подсказки недоступен"));
    viewer(helpId);
}
