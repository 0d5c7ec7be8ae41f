// Version 49: the owner-list order 62 completed — the module installed once
// more, the report print form and the SQL texts that fill the DBF tables of
// its report, and the views of individual shareholders' documents and of the
// individual document kinds.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/OwnerListModule.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Ties a stored SQL text to order descriptor 146 as report text number num. TextToSQL supplies the
// quotes, so %1 stands bare in the statement.
void linkReportSql(const QString& sqlId, int num)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) "
                                         "values (146, %1, 'RPT', %2)")
                              .arg(TextToSQL(sqlId))
                              .arg(num),
                          QString());
}

// One row drives several things: sqlId is both the key in SQLs and the script's file name,
// dbfTable goes into DESCRIPTION, num is the place in the report. The first row reads
// steps/v49/rep62_3_v1.sql and links it as number 3.
struct ReportTable {
    int num;
    const char* sqlId;
    const char* dbfTable;
};

// The DBF tables of the order-62 report beyond the first two, by their place.
const ReportTable kReportTables[] = {
    {3, "rep62_3_v1", "shhlegin.dbf"}, {4, "rep62_4_v1", "shhcodin.dbf"}, {5, "rep62_5_v1", "shhemlin.DBF"},
    {6, "rep62_6_v1", "shhsecin.DBF"}, {7, "rep62_7_v1", "shhsecit.DBF"}, {8, "rep62_8_v1", "shhtaxin.DBF"},
    {9, "rep62_9_v1", "shhtelin.DBF"},
};

} // namespace

ZELT_VERSION_STEP(49)
{
    SetSchemaVersion(QStringLiteral("49"), true);
    CreateXmlPathRelFieldTable();
    InstallOwnerListModule();
    FillOrder62XmlPathMapping();

    // Form 59 goes into rpt_templates before rpt_rel_od names it for descriptor 146.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (59)"), QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (146, 59, 'Y')"),
                          QString());

    // Texts 1 and 2 come through the catalog helper, which is why kReportTables starts at 3.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_1_v1"));
    linkReportSql(QStringLiteral("rep62_1_v1"), 1);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_2_v1"));
    linkReportSql(QStringLiteral("rep62_2_v1"), 2);

    for (const ReportTable& t : kReportTables) {
        const QString id = QString::fromLatin1(t.sqlId);
        // simplified() folds the script into one line, so a -- comment in it would swallow the
        // rest of the statement.
        const QString text =
            TextToSQL(LoadScriptResource(QStringLiteral("steps/v49/%1.sql").arg(id)).simplified());
        // The values go in through one arg() call, so a %1 inside the script text is not taken for
        // a marker. The update renews SQL_STR and leaves DESCRIPTION alone.
        ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, %3, '')")
                                  .arg(TextToSQL(id), text, TextToSQL(QString::fromLatin1(t.dbfTable))),
                              QStringLiteral("update SQLs set SQL_STR = %2 where SQL_ID = %1").arg(TextToSQL(id), text));
        linkReportSql(id, t.num);
    }

    // Dropped first, since a create that yields to an existing view would keep the old definition.
    ExecuteTolerant(QStringLiteral("drop view v_person_reg_docs_indv"));
    ExecuteIfNotExists(QStringLiteral(
        "create view v_person_reg_docs_indv as SELECT pr.* FROM person_reg_docs AS pr INNER JOIN ol_shareholders AS sh2 "
        "ON (pr.person_id = sh2.ol_shareholder_id and pr.person_type = 'O2') WHERE sh2.individual_or_entity = 'INDV'"));
    ExecuteTolerant(QStringLiteral("drop view v_partad_dict_indv"));
    ExecuteIfNotExists(QStringLiteral(
        "create view v_partad_dict_indv as SELECT * FROM v_partad_dicts WHERE v_partad_dicts.partad_dict_id = 'INDV'"));
}
