/*
 * Keeps one renderer pointer for the whole program and falls back to a built-in tables renderer
 * while it is null. The pointer is not owned, so an installed renderer must outlive its use.
 */
#include "pages/corporate-actions/reports/ReportFormRenderer.h"

#include "pages/corporate-actions/reports/ReportTablesRenderer.h"

namespace {

IReportFormRenderer*& InstalledRenderer()
{
    static IReportFormRenderer* renderer = nullptr;
    return renderer;
}

} // namespace

IReportFormRenderer& ReportFormRenderer()
{
    static TReportTablesRenderer tables;
    IReportFormRenderer* installed = InstalledRenderer();
    return installed ? *installed : tables;
}

IReportFormRenderer* SetReportFormRenderer(IReportFormRenderer* renderer)
{
    IReportFormRenderer* previous = InstalledRenderer();
    InstalledRenderer() = renderer;
    return previous;
}
