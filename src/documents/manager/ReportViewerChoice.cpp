/*
 * Compares the output form, ignoring case, first with the table of dedicated views and then with
 * the list of HTML forms, and the first match decides; a form found in neither gets the file walk.
 */
#include "documents/manager/ReportViewerChoice.h"

#include <QStringList>

namespace {

struct TDedicatedView
{
    const char* OutForm;
    TReportViewer Viewer;
};

const TDedicatedView kDedicatedViews[] = {
    {"IS401", TReportViewer::TradeSession0},
    {"IS411", TReportViewer::TradeSession1},
    {"MS140", TReportViewer::TradeSession2},
    {"IS4A1", TReportViewer::IS4A1},
};

// The forms whose archive is an XML report with its stylesheet.
const QStringList kHtmlForms = {
    "AM021", "CA011", "CA012", "CA013", "CA014", "CA021", "CA045", "CA061", "CA081", "CA082", "ND005",
    "CA311", "CA312", "CA313", "CA321", "CA341", "CA342", "CA351", "CA361", "CA391", "CA411", "GS642",
    "GS651", "GS652", "ND002", "SM141", "SM151", "SN041", "AC024", "NFX35", "NFX36", "MSCLM", "CA343",
};

} // namespace

TReportViewer ChooseReportViewer(const QString& outForm, bool useReportViews, bool hasRepXml)
{
    // With useReportViews, "ms140" gives TradeSession2; without it the same form is in no later
    // test and ends at FileWalk.
    if (useReportViews)
        for (const TDedicatedView& view : kDedicatedViews)
            if (outForm.compare(QLatin1String(view.OutForm), Qt::CaseInsensitive) == 0)
                return view.Viewer;
    // A listed form gets the preview whatever hasRepXml says; GS037 alone depends on it.
    if (kHtmlForms.contains(outForm, Qt::CaseInsensitive)
        || (outForm.compare(QLatin1String("GS037"), Qt::CaseInsensitive) == 0 && hasRepXml))
        return TReportViewer::HtmlPreview;
    return TReportViewer::FileWalk;
}
