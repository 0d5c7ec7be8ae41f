// The grid viewer's view table "rep.dbf": the source's fields and rows with
// the mode's added fields and values, and its export to DBF.
#include "pages/corporate-actions/reports/ReportViewTable.h"

#include "QStringPrinter.h"
#include "ReportFolderSupport.h"

namespace {

// Each test writes small DBF source tables into a temporary folder, has the view table built from
// them and compares the resulting rep.dbf as text, with the values of a row joined by "|".
// BuildReportViewTable works from the folder of one report, WriteNettoViewTable from a list of
// tables with a report number and document id each, and ExportReportViewToDbf reads a finished
// view table. The comma handed to both builders becomes the decimal separator of text amounts, so
// the expected rows depend on it.
const QString kComma = QStringLiteral(",");

TEST(ReportViewTable, IS401NormalisesATextAmountAndNamesTheSection)
{
    const TempDir dir;
    WriteDbf(dir.path(), QStringLiteral("sttds.dbf"),
             {QStringLiteral("RP_REST_ID;N;10;0"), QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SECTION_ID;C;10;0"),
              QStringLiteral("SEQ_AMO;C;20;0")},
             {{1, QStringLiteral("00"), QStringLiteral("A1"), QStringLiteral("1 234.50")}});
    BuildReportViewTable(dir.path(), rtIS401, kComma);
    const QString view = dir.file(QStringLiteral("rep.dbf"));
    EXPECT_EQ(DbfFields(view).last(), QStringLiteral("SECTION_CD;C;28;0"));
    // The space between thousands goes and the point becomes the comma, so "1 234.50" turns into
    // "1234,50" with its last zero kept. SECTION_CD is the code followed by the section id in
    // brackets.
    EXPECT_EQ(DbfRowsText(view), QStringList{QStringLiteral("1|00|A1|1234,50|00 (A1)")});
}

TEST(ReportViewTable, IS401CopiesANumericAmountAndTheCodeAloneWithoutSectionId)
{
    const TempDir dir;
    WriteDbf(dir.path(), QStringLiteral("sttds.dbf"), {QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("SEQ_AMO;N;18;2")},
             {{QStringLiteral("00"), QStringLiteral("1234.50")}});
    BuildReportViewTable(dir.path(), rtIS401, kComma);
    // An N field holds a number and not text, so the amount keeps its point although a comma is
    // passed. Without a SECTION_ID field the section's name is the bare code, with no empty
    // brackets.
    EXPECT_EQ(DbfRowsText(dir.file(QStringLiteral("rep.dbf"))), QStringList{QStringLiteral("00|1234.50|00")});
}

TEST(ReportViewTable, IS411JoinsTheBasisNameAndOperationDay)
{
    const TempDir dir;
    WriteDbf(dir.path(), QStringLiteral("oprp.dbf"),
             {QStringLiteral("CONTRAGENT;C;20;0"), QStringLiteral("CREATE_DAT;D;8;0"), QStringLiteral("CVIT_CONTR;C;20;0"),
              QStringLiteral("CVIT_CREAT;D;8;0"), QStringLiteral("SHORT_NAME;C;20;0"), QStringLiteral("NAME_ADD_C;C;10;0"),
              QStringLiteral("BALANCE_TU;C;20;0"), QStringLiteral("SECTION_CO;C;10;0"), QStringLiteral("OPERDAY;D;8;0"),
              QStringLiteral("TOPERDAY;C;8;0")},
             {{QStringLiteral("П-1"), QDate(2026, 3, 1), QStringLiteral("В-2"), QDate(2026, 3, 2), QStringLiteral("Банк"),
               QStringLiteral("ф-л"), QStringLiteral("-1 000.5"), QStringLiteral("00"), QDate(2026, 3, 3), QStringLiteral("12:30")},
              {QStringLiteral("П-3"), QDate(2026, 3, 4), QString(), QVariant(), QStringLiteral("Брокер"), QString(),
               QStringLiteral("7"), QStringLiteral("01"), QVariant(), QString()}});
    BuildReportViewTable(dir.path(), rtIS411, kComma);
    const QString view = dir.file(QStringLiteral("rep.dbf"));
    const QStringList fields = DbfFields(view);
    // The added fields come after the source's own, so they are read from the end of the list.
    EXPECT_EQ(fields.mid(fields.size() - 4),
              (QStringList{QStringLiteral("BASE_ON;C;160;0"), QStringLiteral("SNAME;C;35;0"), QStringLiteral("SECTION_CD;C;28;0"),
                           QStringLiteral("OPERDAY_DT;C;20;0")}));
    const QStringList rows = DbfRowsText(view);
    ASSERT_EQ(rows.size(), 2);
    // Contract and date pairs are joined by "; " into BASE_ON, the short name and its addition by
    // a space into SNAME, and the day and time into OPERDAY_DT.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|-1000,5|00|2026-03-03|12:30|П-1 01.03.2026; В-2 02.03.2026|Банк ф-л|00|03.03.2026 12:30")))
        << rows[0].toStdString();
    // Empty parts leave no separator behind: one contract gives no "; ", the name has no trailing
    // space, and a null day with an empty time gives an empty OPERDAY_DT.
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("|7|01|||П-3 04.03.2026|Брокер|01|"))) << rows[1].toStdString();
}

TEST(ReportViewTable, AMissingSourceTableRaisesTheDbfLayersError)
{
    const TempDir dir;
    EXPECT_THROW(BuildReportViewTable(dir.path(), rtIS411, kComma), EDbfError);
    // The failed build must not leave a view table that a later reader could take for a finished
    // one.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("rep.dbf"))));
}

TEST(ReportViewTable, MS140RowsCarryTheirReportAndTheDbfExportDropsOnlyTheNumber)
{
    const TempDir dir;
    const QStringList clirtr = {QStringLiteral("RPCLIR_ID;N;10;0"), QStringLiteral("SEQ_AMO;C;20;0")};
    WriteDbf(dir.path(), QStringLiteral("clirtr.dbf"), clirtr, {{1, QStringLiteral("5.5")}});
    const QString other = WriteDbf(dir.file(QStringLiteral("other")), QStringLiteral("clirtr.dbf"), clirtr,
                                   {{2, QStringLiteral("1 000.25")}});
    WriteNettoViewTable(dir.path(), {{dir.file(QStringLiteral("clirtr.dbf")), QStringLiteral("R-1"), 11}, {other, QStringLiteral("R-2"), 12}},
                        kComma);
    const QString view = dir.file(QStringLiteral("rep.dbf"));
    EXPECT_EQ(DbfFields(view), (clirtr + QStringList{QStringLiteral("REP_NO;C;20;0"), QStringLiteral("DOC_ID;N;12;0")}));
    // Rows follow the order of the list, and each one takes the number and id of the table it came
    // from.
    EXPECT_EQ(DbfRowsText(view), (QStringList{QStringLiteral("1|5,5|R-1|11"), QStringLiteral("2|1000,25|R-2|12")}));
    const QString exported = dir.file(QStringLiteral("out.dbf"));
    ExportReportViewToDbf(view, exported, rtNetto);
    EXPECT_EQ(DbfFields(exported), clirtr + QStringList{QStringLiteral("DOC_ID;N;12;0")});
    // REP_NO is cut out of the middle of the row, so "1|5,5|R-1|11" becomes "1|5,5|11"; the
    // amounts stay normalised.
    EXPECT_EQ(DbfRowsText(exported), (QStringList{QStringLiteral("1|5,5|11"), QStringLiteral("2|1000,25|12")}));
}

} // namespace
