// The report views behind the document model's port: a report file shown
// modally, docked into the host control or printed; an unknown view mode.
#include "pages/corporate-actions/reports/ReportViewsPort.h"

#include "ErrorOf.h"
#include "QStringPrinter.h"
#include "RecordingRenderer.h"
#include "ReportFolderSupport.h"

#include <QWidget>

namespace {

// Calls the port with one report file and compares what a recording renderer was asked to do, so
// no real preview or printer is involved. The host and the flags pick the way: a modal window, a
// preview embedded in the host widget, or printing. Requests the port refuses are checked by the
// text of their error, which ErrorOf returns.
TEST(ReportViewsPort, AReportFileIsShownDockedOrPrinted)
{
    const TempDir dir;
    const QString report = dir.write(QStringLiteral("form.rpt"), "rpt");
    RecordingRenderer renderer;
    TReportViewsPort port;
    QWidget host;
    port.ShowReportFile(report, QStringLiteral("Т"), QString(), true, nullptr, false, true);
    port.ShowReportFile(report, QStringLiteral("Т"), QString(), true, &host, true, false);
    port.ShowReportFile(report, QStringLiteral("Т"), QString(), false, nullptr, false, false);
    // The last flag of the call comes out as verify, and printing is the one way without the tree.
    EXPECT_EQ(renderer.calls, (QStringList{QStringLiteral("ShowModal form.rpt gen=6 tree=1 verify=1"),
                                           QStringLiteral("PrepareEmbedded form.rpt gen=11 tree=1 verify=0"),
                                           QStringLiteral("Print form.rpt gen=6 tree=0 verify=0")}));
    // The prepared preview fills the host.
    EXPECT_EQ(host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The report file exists, so the refusal concerns the export itself.
    EXPECT_EQ(ErrorOf([&] { port.ExportReportFile(report, dir.file(QStringLiteral("out.xml")), QString(), false, false); }),
              QStringLiteral("Версия Crystal Report не поддерживается!"));
}

TEST(ReportViewsPort, AnUnknownViewModeIsRefused)
{
    TReportViewsPort port;
    // The refused mode's number is part of the message.
    EXPECT_EQ(ErrorOf([&] { port.ShowTradeSessionReport(1, QStringLiteral("/tmp"), 3); }),
              QStringLiteral("Неизвестный вид просмотра отчета: 3"));
}

} // namespace
