// The trust managers' holdings view: a missing aggregate leaves its grid
// empty; each export writes its own grid under its own heading.
#include "core/text/CodePages.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReportViewIS4A1.h"

#include "../documents/fakes/FakeFileDialogs.h"
#include "QStringPrinter.h"
#include "RecordingRenderer.h"
#include "ReportFolderSupport.h"

#include <QLabel>

namespace {

// Opens the holdings view over a folder of DBF tables and checks its two grids, their exports and
// the print form. The tables must be in the folder before the view is built, since the constructor
// takes the folder and the tests look at the grids straight afterwards. Both the holdings and the
// aggregate table use the fields below, so only the issuer names and amounts tell one from the
// other.
const QStringList kFields = {QStringLiteral("ISSUER_NM;C;30;0"), QStringLiteral("ST_REG_NUM;C;20;0"),
                             QStringLiteral("DU_CODE;C;12;0"), QStringLiteral("REST;N;15;0")};

TEST(ReportViewIS4A1, AnArchiveWithoutTheAggregateOpensWithAnEmptyLowerGrid)
{
    const TempDir dir;
    WriteDbf(dir.path(), QStringLiteral("GHKH_REPORT.dbf"), kFields,
             {{QStringLiteral("Эмитент А"), QStringLiteral("1-01-00001-A"), QStringLiteral("DU01"), 10},
              {QStringLiteral("Эмитент Б"), QStringLiteral("1-02-00002-B"), QStringLiteral("DU02"), 20}});
    TfrmReportViewIS4A1 view(dir.path());
    EXPECT_EQ(view.windowTitle(), QStringLiteral(" Отчет об остатках ценных бумаг на счетах депо доверительных управляющих"));
    ASSERT_NE(view.Table1(), nullptr);
    EXPECT_EQ(view.Table2(), nullptr);
    // The grid still has a model when Table2 is null; the model just has no rows.
    EXPECT_EQ(view.grdAggregate->model()->rowCount(), 0);
    // Grouped by the registration number, newest first: a head before each row.
    ASSERT_EQ(view.grdHoldings->model()->rowCount(), 4);
    // The four grid rows are head, record, head, record. Newest first puts 1-02-00002-B, data row
    // 1, at grid row 1, and 1-01-00001-A, data row 0, at grid row 3.
    EXPECT_EQ(view.grdHoldings->DataSetRow(1), 1);
    EXPECT_EQ(view.grdHoldings->DataSetRow(3), 0);
}

TEST(ReportViewIS4A1, EachExportWritesItsOwnGridUnderItsOwnHeading)
{
    const TempDir dir;
    WriteDbf(dir.path(), QStringLiteral("GHKH_REPORT.dbf"), kFields,
             {{QStringLiteral("Эмитент А"), QStringLiteral("1-01-00001-A"), QStringLiteral("DU01"), 10}});
    // The issuer name differs from the holdings table so that each file shows which grid it came
    // from. DU01 is kept the same, so its absence from the aggregate's file means a hidden column
    // and not missing data.
    WriteDbf(dir.path(), QStringLiteral("GHKH_REPORT_AGR.dbf"), kFields,
             {{QStringLiteral("Эмитент Итого"), QStringLiteral("1-01-00001-A"), QStringLiteral("DU01"), 777}});
    TfrmReportViewIS4A1 view(dir.path());
    FakeFileDialogs dialogs;
    // The fake answers the save dialog with this name, so it has to be set before each trigger.
    dialogs.saveName = dir.file(QStringLiteral("holdings.xls"));
    view.miHoldings->trigger();
    dialogs.saveName = dir.file(QStringLiteral("aggregate.xls"));
    view.miAggregate->trigger();
    const QByteArray holdings = FileBytes(dir.file(QStringLiteral("holdings.xls")));
    const QByteArray aggregate = FileBytes(dir.file(QStringLiteral("aggregate.xls")));
    // The exported file is searched as bytes, with the expected text put into the Windows page
    // first.
    EXPECT_TRUE(holdings.contains(UnicodeToAnsi(view.windowTitle())));
    EXPECT_TRUE(holdings.contains(UnicodeToAnsi(QStringLiteral("Эмитент А"))));
    EXPECT_FALSE(holdings.contains(UnicodeToAnsi(QStringLiteral("Эмитент Итого"))));
    EXPECT_TRUE(aggregate.contains(UnicodeToAnsi(QStringLiteral("Агрегированные данные по выпускам ценных бумаг"))));
    EXPECT_TRUE(aggregate.contains(UnicodeToAnsi(QStringLiteral("Эмитент Итого"))));
    EXPECT_FALSE(aggregate.contains(UnicodeToAnsi(view.windowTitle())));
    // The aggregate hides the trust manager's code.
    EXPECT_FALSE(aggregate.contains("DU01"));
    // Created only now, as the exports above do not need it. The folder has no reporth.dbf, which
    // fits the expected gen=6.
    RecordingRenderer renderer;
    view.acShowReport->trigger();
    EXPECT_EQ(renderer.calls, QStringList{QStringLiteral("ShowModal ghkh_report.rpt gen=6 tree=1 verify=0")});
}

} // namespace
