// The processes of report forms: which form finds which process, and what
// each writes to the answered order from the report's DBF tables (the
// information lines, the status, the abort cause, the operation date, the
// matching row, the report's reference), with the cases that must write nothing.
#include "ImportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"
#include "import/ReportProcesses.h"

#include <QDir>

#include <map>

namespace {

// The exact list also fixes the order in which Forms() answers, so registering another process
// means extending this string. "GS0011" and "MS19" are one character longer and shorter than
// served forms, which shows that a form must match as a whole and not by its beginning.
TEST(ReportProcessRegistry, FindsTheProcessOfEachFormIgnoringCase)
{
    EXPECT_EQ(GetReportProcesses().Forms().join(QLatin1Char(',')),
              QStringLiteral("GS116,MS190,GS001,MS007,MS009,MS035,MS036,MA101,MS194"));
    const struct {
        const char* form;
        const char* served; // "" when no process serves it
    } cases[] = {
        {"GS116", "GS116"}, {"gs116", "GS116"}, {"Ms035", "MS035"}, {"ms194", "MS194"}, {"MA101", "MA101"},
        {"GS036", ""},      {"GS0011", ""},     {"", ""},           {"MS19", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TCustomReportProcess> process;
        const bool found = GetReportProcesses().GetProcess(QLatin1String(c.form), process);
        EXPECT_EQ(found, *c.served != 0) << c.form;
        // When nothing is found the pointer must stay empty; it is then compared as an empty
        // string, which equals the "" of the case.
        EXPECT_EQ(process ? process->OutForm() : QString(), QLatin1String(c.served)) << c.form;
    }
}

// A process keeps the ids and the folder of the report it ran for, so sharing one object would
// carry them into the next report. Both objects are alive at the comparison, so different
// addresses do prove different objects. The ids start at -1, the value that the other tests pass
// for "no order".
TEST(ReportProcessRegistry, HandsOutAFreshProcessEachTime)
{
    std::unique_ptr<TCustomReportProcess> first, second;
    ASSERT_TRUE(GetReportProcesses().GetProcess(QStringLiteral("MS035"), first));
    ASSERT_TRUE(GetReportProcesses().GetProcess(QStringLiteral("MS035"), second));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->DocId(), -1);
    EXPECT_EQ(first->OrderDocId(), -1);
    EXPECT_EQ(first->UnzipPath(), QString());
}

// One DBF table of the unpacked report: field definitions and its rows.
struct Table {
    QStringList fields;
    // Values stand in the order of the field definitions.
    std::vector<QVector<QVariant>> rows;
};
using Tables = std::map<QString, Table>;

// Runs single processes without the importer around them: a test creates the order or report
// document, writes an unpacked report folder, executes the process and reads the rows back as
// text.
class ReportProcesses : public ImporterTest
{
protected:
    void SetUp() override
    {
        ImporterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Old rows are deleted first, so the insert does not depend on what the database held.
        // Type 38 thereby becomes the replacement type, which the GS116 cases rely on: "38" moves
        // to QUITTED where "13/0" keeps its status.
        Exec(QStringLiteral("delete from global_var_values where var_name = 'OT_REPLACE_CODE';"
                            "delete from global_var where var_name = 'OT_REPLACE_CODE';"
                            "insert into global_var (var_name, var_value, in_use) values ('OT_REPLACE_CODE', '38', "
                            "'Y')"));
    }

    // All orders bear the number 77, so checks go by the returned document id. The abort cause
    // starts as 'прежняя', which lets a test tell a cause left alone from one overwritten with
    // NULL.
    int Order(const QString& status, const QString& type)
    {
        const int docId = CreateDocument(QDateTime::currentDateTime(), dtOrder, QStringLiteral("77"),
                                         DocStatusFromCode(status), true, true);
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, abort_cause) values (:P0, :P1, "
                                    "'прежняя')"),
                     {docId, GetActiveOrderDescId(type)}, {ftInteger, ftInteger});
        return docId;
    }
    int Report()
    {
        const int docId = CreateDocument(QDateTime::currentDateTime(), dtReport, QStringLiteral("R-1"),
                                         TDocStatus::dsRCVD, false, false);
        // The reference column is not filled here, so a value found in it later was written by the
        // process.
        ExecParamSQL(QStringLiteral("insert into reports (doc_id, report_id, out_form) values (:P0, 1, 'MA101')"),
                     {docId}, {ftInteger});
        return docId;
    }
    // The header "reporth.dbf" (named as the depository names it) and the
    // form's tables, written into a fresh unpack folder.
    QString Unpacked(const QString& form, const QString& orderType, const QString& regTime, const Tables& tables)
    {
        // A new folder for each call keeps tables of an earlier case from being found by a later
        // one.
        const QString folder = unpacked.file(QStringLiteral("r%1").arg(++m_reports));
        QDir().mkpath(folder);
        Tables all = tables;
        // emplace adds the header only when the case brings no table under exactly this key, so a
        // case could supply its own. REG_NO and REG_DATE are fixed and reappear in the expected
        // matching rows and information lines.
        all.emplace(QStringLiteral("ReportH.dbf"),
                    Table{{QStringLiteral("ORD_TYPE_I;C;10;0"), QStringLiteral("OUT_FORM;C;10;0"),
                           QStringLiteral("REG_NO;C;20;0"), QStringLiteral("REG_DATE;D;8;0"),
                           QStringLiteral("TREG_DATE;C;8;0")},
                          {{orderType, form, QStringLiteral("РЕГ-5"), QDate(2026, 12, 11), regTime}}});
        for (const auto& [name, table] : all) {
            TDbfCreate create;
            create.CreateFields() = table.fields;
            create.CreateTable(folder + QLatin1Char('/') + name, false, table.rows);
        }
        return folder;
    }
    // Runs the form's process as the report importer does; answers the
    // number of times it asked for the operation day.
    int Run(const QString& form, int reportId, int orderId, const QString& folder)
    {
        std::unique_ptr<TCustomReportProcess> process;
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded and -1 returned, a count that no case expects.
        EXPECT_TRUE(GetReportProcesses().GetProcess(form, process)) << form.toStdString();
        if (!process)
            return -1;
        int operDays = 0;
        // The callback writes to a local variable by reference, which is sound because the count
        // is read only after Execute has returned.
        process->Execute({reportId, orderId, folder, [&operDays] { ++operDays; }});
        return operDays;
    }
    QString InfoLines(int docId) const
    {
        return Column(QStringLiteral("select info_type || ':' || info_text || '@' || "
                                     "to_char(info_date, 'DD.MM.YYYY HH24:MI:SS') from docs_info where doc_id = %1 "
                                     "order by 1")
                          .arg(docId));
    }
    QString OrderRow(int docId) const
    {
        // In SQL a NULL operand turns the whole joined text into NULL, so the nullable columns are
        // replaced by the word 'NULL' first. An untouched accepted order gives
        // "ACCEPT|прежняя|NULL".
        return Column(QStringLiteral("select d.doc_status || '|' || coalesce(o.abort_cause, 'NULL') || '|' || "
                                     "coalesce(to_char(o.oper_date, 'DD.MM.YYYY'), 'NULL') from documents d join "
                                     "orders o on o.doc_id = d.doc_id where d.doc_id = %1")
                          .arg(docId));
    }
    QString Matching(int docId) const
    {
        // The parts are the counter order, the report's registration number, the form and the
        // report document, as in "ВСТР-1|РЕГ-5|GS116|900". An order without a matching row gives
        // an empty result.
        return Column(QStringLiteral("select coalesce(counter_ord_reg, '-') || '|' || coalesce(report_number, '-') "
                                     "|| '|' || coalesce(report_form, '-') || '|' || report_doc_id from matching "
                                     "where doc_id = %1")
                          .arg(docId));
    }

    TempDir unpacked;

private:
    int m_reports = 0;
};

// The end of each expected information line: REG_DATE from Unpacked joined with the time 09:30:15
// that the cases pass as regTime.
const QString kRep = QStringLiteral("@11.12.2026 09:30:15");

// The one-row table of GS116. A counter order in the first field makes the report say "matched";
// with that field empty and a sort order of 1 the expected line is "not matched".
Table NoCvitor(const QString& counterOrder, const QString& sortOrder)
{
    return {{QStringLiteral("DEPO_OPER_;C;20;0"), QStringLiteral("SORT_ORDER;C;10;0")}, {{counterOrder, sortOrder}}};
}

// The date is a QVariant so that a case can also write an empty date, as the refused order does.
Table HblTrans(const QVariant& operDate, const QString& partSettl)
{
    return {{QStringLiteral("OPER_DATE;D;8;0"), QStringLiteral("PART_SETTL;C;5;0")}, {{operDate, partSettl}}};
}

// One report form run against one order, with everything it is expected to leave behind. An empty
// tables member means that just the header is written.
struct ProcessCase {
    const char* name;
    const char* form;
    const char* orderType;
    const char* status;
    const char* regTime;
    Tables tables;
    // When false the order is still created and checked, but the process gets -1 in its place, so
    // the case proves that the order is not touched.
    bool withOrder;
    const char* order;    // status|abort_cause|oper_date afterwards
    QString info;         // the order's information lines
    int operDays;         // times the operation day was written
    // Ends with "|" where a row is expected, because the loop appends the report id.
    QString matching;     // the order's matching rows
};

// Every case compares all four results, so a process that writes more than its form allows fails
// as surely as one that writes too little.
TEST_F(ReportProcesses, EachFormWritesWhatItsReportSays)
{
    const QDate settled(2026, 12, 9);
    // GS116 moves an accepted replacement order to QUITTED and adds a matching row; an executed
    // one keeps its status but still gets the row, and another type gets only the information
    // line. A missing or malformed time leaves out the line, and for GS116 the status and the row
    // as well. MS035 always stores the date in the accepted cases, but a part mark, in either
    // letter case, holds back execution for types 35 and 37 and not for 36. MS194 executes on leg
    // 2, whether the field is numeric or text.
    const ProcessCase cases[] = {
        {"matched, replacement type", "GS116", "38", "ACCEPT", "09:30:15",
         {{QStringLiteral("nocvitor.dbf"), NoCvitor(QStringLiteral("ВСТР-1"), QString())}}, true,
         "QUITTED|прежняя|NULL", QStringLiteral("REP:Сквитовано") + kRep, 0, QStringLiteral("ВСТР-1|РЕГ-5|GS116|")},
        {"matched, executed replacement", "GS116", "38", "EXECUTE", "09:30:15",
         {{QStringLiteral("nocvitor.dbf"), NoCvitor(QStringLiteral("ВСТР-2"), QString())}}, true,
         "EXECUTE|прежняя|NULL", QStringLiteral("REP:Сквитовано") + kRep, 0, QStringLiteral("ВСТР-2|РЕГ-5|GS116|")},
        {"matched, other type", "GS116", "13/0", "ACCEPT", "09:30:15",
         {{QStringLiteral("NOCVITOR.DBF"), NoCvitor(QStringLiteral("ВСТР-3"), QString())}}, true,
         "ACCEPT|прежняя|NULL", QStringLiteral("REP:Сквитовано") + kRep, 0, QString()},
        {"not matched", "GS116", "38", "ACCEPT", "09:30:15",
         {{QStringLiteral("nocvitor.dbf"), NoCvitor(QString(), QStringLiteral("1"))}}, true, "ACCEPT|прежняя|NULL",
         QStringLiteral("REP:Несквитовано") + kRep, 0, QString()},
        {"matched without a time", "GS116", "38", "ACCEPT", "",
         {{QStringLiteral("nocvitor.dbf"), NoCvitor(QStringLiteral("ВСТР-4"), QString())}}, true,
         "ACCEPT|прежняя|NULL", QString(), 0, QString()},
        {"matched, no order", "GS116", "38", "ACCEPT", "09:30:15",
         {{QStringLiteral("nocvitor.dbf"), NoCvitor(QStringLiteral("ВСТР-5"), QString())}}, false,
         "ACCEPT|прежняя|NULL", QString(), 0, QString()},
        {"executed", "MS190", "13/0", "ACCEPT", "09:30:15", {}, true, "ACCEPT|прежняя|NULL",
         QStringLiteral("REP:Исполнено") + kRep, 0, QString()},
        {"executed, time malformed", "ms190", "13/0", "ACCEPT", "9:3", {}, true, "ACCEPT|прежняя|NULL", QString(), 0,
         QString()},
        {"matched report", "MS007", "13/0", "ACCEPT", "09:30:15", {}, true, "ACCEPT|прежняя|NULL",
         QStringLiteral("REP:Сквитовано") + kRep, 0, QString()},
        {"cash executed", "MS009", "13/0", "ACCEPT", "09:30:15", {}, true, "ACCEPT|прежняя|NULL",
         QStringLiteral("REP:Исполнено") + kRep, 0, QString()},
        {"cancelled with a cause", "GS001", "13/0", "NEXECUTE", "09:30:15",
         {{QStringLiteral("abort.dbf"),
           {{QStringLiteral("ABORT_CAUS;C;254;0")}, {{QStringLiteral("Нет бумаг у д'Артаньяна")}}}}},
         true, "NEXECUTE|Нет бумаг у д'Артаньяна|NULL", QStringLiteral("REP:Отменено") + kRep, 0, QString()},
        {"cancelled, cause empty", "GS001", "13/0", "NEXECUTE", "",
         {{QStringLiteral("abort.dbf"), {{QStringLiteral("ABORT_CAUS;C;254;0")}, {{QString()}}}}}, true,
         "NEXECUTE|NULL|NULL", QString(), 0, QString()},
        {"cancelled, no order", "GS001", "13/0", "NEXECUTE", "09:30:15",
         {{QStringLiteral("abort.dbf"), {{QStringLiteral("ABORT_CAUS;C;254;0")}, {{QStringLiteral("Причина")}}}}},
         false, "NEXECUTE|прежняя|NULL", QString(), 0, QString()},
        {"settled", "MS035", "35", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QStringLiteral("нет"))}}, true,
         "EXECUTE|прежняя|09.12.2026", QString(), 1, QString()},
        {"settled in part", "MS035", "35", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QStringLiteral("да"))}}, true,
         "ACCEPT|прежняя|09.12.2026", QString(), 0, QString()},
        {"settled in part, type 37", "MS035", "37", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QStringLiteral("ДА"))}}, true,
         "ACCEPT|прежняя|09.12.2026", QString(), 0, QString()},
        {"part mark on another type", "MS035", "36", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QStringLiteral("да"))}}, true,
         "EXECUTE|прежняя|09.12.2026", QString(), 1, QString()},
        {"settled, order refused", "MS035", "35", "NEXECUTE", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(QVariant(), QString())}}, true, "NEXECUTE|прежняя|NULL",
         QString(), 0, QString()},
        {"settled, no order", "MS035", "35", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QString())}}, false, "ACCEPT|прежняя|NULL", QString(), 0,
         QString()},
        {"settlement date", "MS036", "36", "ACCEPT", "09:30:15",
         {{QStringLiteral("hbltrans.dbf"), HblTrans(settled, QString())}}, true, "ACCEPT|прежняя|09.12.2026",
         QString(), 0, QString()},
        {"second leg", "MS194", "13/0", "ACCEPT", "09:30:15",
         {{QStringLiteral("dealinfo.dbf"), {{QStringLiteral("DEAL_LEG;N;1;0")}, {{2}}}}}, true,
         "EXECUTE|прежняя|NULL", QString(), 1, QString()},
        {"first leg", "MS194", "13/0", "ACCEPT", "09:30:15",
         {{QStringLiteral("dealinfo.dbf"), {{QStringLiteral("DEAL_LEG;N;1;0")}, {{1}}}}}, true,
         "ACCEPT|прежняя|NULL", QString(), 0, QString()},
        {"second leg, executed", "MS194", "13/0", "EXECUTE", "09:30:15",
         {{QStringLiteral("dealinfo.dbf"), {{QStringLiteral("DEAL_LEG;C;2;0")}, {{QStringLiteral("2")}}}}}, true,
         "EXECUTE|прежняя|NULL", QString(), 0, QString()},
        {"deal without a leg", "MS194", "13/0", "ACCEPT", "09:30:15",
         {{QStringLiteral("dealinfo.dbf"), {{QStringLiteral("DEAL_NUM;C;2;0")}, {{QStringLiteral("2")}}}}}, true,
         "ACCEPT|прежняя|NULL", QString(), 0, QString()},
    };
    for (const ProcessCase& c : cases) {
        // A new order for each case, so the lines and rows of one case cannot add up with those of
        // another.
        const int order = Order(QLatin1String(c.status), QLatin1String(c.orderType));
        const QString folder =
            Unpacked(QLatin1String(c.form), QLatin1String(c.orderType), QLatin1String(c.regTime), c.tables);

        // 900 is just an id handed to the process; no report document is created for it.
        const int operDays = Run(QLatin1String(c.form), 900, c.withOrder ? order : -1, folder);

        EXPECT_EQ(OrderRow(order), QString::fromUtf8(c.order)) << c.name;
        EXPECT_EQ(InfoLines(order), c.info) << c.name;
        // The operation day is expected once exactly where the run itself moves the order to
        // EXECUTE: an MS194 order that is already executed gives 0.
        EXPECT_EQ(operDays, c.operDays) << c.name;
        EXPECT_EQ(Matching(order), c.matching.isEmpty() ? QString() : c.matching + QStringLiteral("900")) << c.name;
    }
}

// MA101 writes to the report document and not to an order, hence a real report id and -1 for the
// order. The apostrophe in the code checks that the value reaches the database intact.
TEST_F(ReportProcesses, CorporateActionReportTakesItsReference)
{
    const int report = Report();
    const QString folder =
        Unpacked(QStringLiteral("MA101"), QString(), QString(),
                 {{QStringLiteral("general.dbf"), {{QStringLiteral("CA_CODE;C;20;0")}, {{QStringLiteral("КД'01")}}}}});
    Run(QStringLiteral("MA101"), report, -1, folder);
    EXPECT_EQ(Column(QStringLiteral("select reference from reports where doc_id = %1").arg(report)),
              QStringLiteral("КД'01"));
}

// The first two cases lack the form's table and the last two have it without the field that is
// read. Each must end in an exception and not in a silent default.
TEST_F(ReportProcesses, AMissingTableOrFieldFailsTheProcess)
{
    const struct {
        const char* form;
        Tables tables;
    } cases[] = {
        {"MS035", {}},
        {"GS116", {}},
        {"GS001", {{QStringLiteral("abort.dbf"), {{QStringLiteral("CAUSE;C;20;0")}, {{QStringLiteral("x")}}}}}},
        {"MA101", {{QStringLiteral("general.dbf"), {{QStringLiteral("CODE;C;20;0")}, {{QStringLiteral("x")}}}}}},
    };
    for (const auto& c : cases) {
        // An accepted order of type 35 is one that MS035 would move to EXECUTE if its table were
        // there, so the unchanged row below shows that the failure came before any lasting write.
        const int order = Order(QStringLiteral("ACCEPT"), QStringLiteral("35"));
        const QString folder = Unpacked(QLatin1String(c.form), QStringLiteral("35"), QStringLiteral("09:30:15"),
                                        c.tables);
        std::unique_ptr<TCustomReportProcess> process;
        ASSERT_TRUE(GetReportProcesses().GetProcess(QLatin1String(c.form), process));
        // A real report document is passed, so MA101 cannot fail merely because its target is
        // absent.
        EXPECT_THROW(process->Execute({Report(), order, folder, {}}), std::exception) << c.form;
        EXPECT_EQ(OrderRow(order), QStringLiteral("ACCEPT|прежняя|NULL")) << c.form;
    }
}

} // namespace
