// Versions 72 to 74: the owner-list import columns and format 5 of orders 35
// to 38.
#include "ChainStepTest.h"

// Runs three successive schema steps on PostgreSQL and compares what they leave with literal
// expected text. The number in a fixture alias is the version stored before the tested step, so a
// failed step 73 must still read 72. Tests seed rows, call RunStep, then read back: Column joins
// result rows with commas, text takes a single value, and count takes a table name with an
// optional condition. Step 74 gets the closest look: its new descriptors are compared with those
// they copy, and its stored texts are filled in and executed.
extern "C" void UpdateVersion72();
extern "C" void UpdateVersion73();
extern "C" void UpdateVersion74();

namespace {

using UpdateVersion72Test = ChainStepTest<71>;
using UpdateVersion73Test = ChainStepTest<72>;
using UpdateVersion74Test = ChainStepTest<73>;

TEST_F(UpdateVersion72Test, ImportTableTakesTheTaxExemptionAndARepeatedRunChangesNothing)
{
    RunStep(&UpdateVersion72);
    EXPECT_EQ(storedVersion(), QStringLiteral("72"));
    // PostgreSQL folds unquoted names to lower case, so the catalog is asked for 'ol_tempdbf'
    // although other statements write ol_tempDBF.
    const QString columns = QStringLiteral("select column_name || ' ' || data_type || '(' || character_maximum_length || ')' from "
                                           "information_schema.columns where table_schema = current_schema() and table_name = "
                                           "'ol_tempdbf' and column_name in ('tax_exempt', 'tax_doc') order by 1");
    EXPECT_EQ(Column(columns), QStringLiteral("tax_doc character varying(60),tax_exempt character(1)"));
    // The stored version is already 72 here. Adding a column that exists is an error in
    // PostgreSQL, so the step has to cope with both columns being there.
    RunStep(&UpdateVersion72);
    EXPECT_EQ(Column(columns), QStringLiteral("tax_doc character varying(60),tax_exempt character(1)"));
}

TEST_F(UpdateVersion73Test, QuantityBecomesFixedTextAndTheStagedImportIsEmptied)
{
    Exec(QStringLiteral("insert into ol_tempDBF (ol_tempDBF_id, OwnerID, QUANTITY) values (1, 'A1', 15)"));
    RunStep(&UpdateVersion73);
    EXPECT_EQ(storedVersion(), QStringLiteral("73"));
    EXPECT_EQ(count(QStringLiteral("ol_tempDBF")), 0);
    EXPECT_EQ(text(QStringLiteral("select data_type || '(' || character_maximum_length || ')' from information_schema.columns "
                                  "where table_schema = current_schema() and table_name = 'ol_tempdbf' and column_name = 'quantity'")),
              QStringLiteral("character(34)"));
}

TEST_F(UpdateVersion73Test, WithoutTheQuantityColumnTheStepFailsAndKeepsTheRows)
{
    // Taking the column away makes the step fail. The row and version 72 are checked together, so
    // emptying the table may not outlast a failed run.
    Exec(QStringLiteral("alter table ol_tempDBF drop column QUANTITY"));
    Exec(QStringLiteral("insert into ol_tempDBF (ol_tempDBF_id, OwnerID) values (1, 'A1')"));
    EXPECT_THROW(RunStep(&UpdateVersion73), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("72"));
    EXPECT_EQ(count(QStringLiteral("ol_tempDBF")), 1);
}

TEST_F(UpdateVersion74Test, FormatFiveDescriptorsAreCopiesOfFormatFourWithTheirOwnPagesTemplateAndTexts)
{
    RunStep(&UpdateVersion74);
    EXPECT_EQ(storedVersion(), QStringLiteral("74"));
    struct Case {
        int desc;
        int source;
        const char* row;
        const char* oldPage;
        const char* newPage;
    };
    // The row text holds order type, body table, print form, active flag, template name and
    // format. concat_ws skips nulls, so a descriptor whose left join finds no template would give
    // only '35|order35|63|Y' and fail. The sources do not run parallel to the new ids: 151 copies
    // 135 and 152 copies 134.
    const Case cases[] = {
        {150, 133, "35|order35|63|Y|MF035|5", "35_4", "35_5"},   {151, 135, "35/1|order35|63|Y|MF035|5", "351_4", "351_5"},
        {152, 134, "37|order35|63|Y|MF035|5", "37_4", "37_5"},   {153, 136, "36|order36|64|Y|MF036|5", "36_4", "36_5"},
        {154, 137, "38|order36|64|Y|MF036|5", "38_4", "38_5"},   {155, 138, "38/1|order36|64|Y|MF036|5", "38_4", "38_5"},
    };
    // Turns the new text ids back into those of the source, so that both link lists can be
    // compared directly. 'XML35_v5' is lowered and becomes 'xml35_v3', while XML36 goes back to v2
    // and the report and copy texts go back to 4.
    const QString mapBack = QStringLiteral("replace(replace(replace(replace(replace(replace(lower(sql_id), 'xml35_v5', 'xml35_v3'), "
                                           "'report35_5', 'report35_4'), 'copy35_5', 'copy35_4'), 'xml36_v5', 'xml36_v2'), "
                                           "'report36_5', 'report36_4'), 'copy36_5', 'copy36_4')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.body_table, od.print_form_id, od.isactive, "
                                      "t.xml_template_name, t.xml_version) from order_descriptors od left join xml_templates t on "
                                      "t.xml_template_id = od.xml_template_id where od.order_desc_id = %1")
                           .arg(c.desc)),
                  QString::fromUtf8(c.row));
        EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = %1 and isactive = 'Y'").arg(c.desc)), 1);
        const QString pages = QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = %1 "
                                             "order by page_number, editor_uid");
        QString expectedPages = Column(pages.arg(c.source));
        expectedPages.replace(QLatin1String(c.oldPage), QLatin1String(c.newPage));
        EXPECT_EQ(Column(pages.arg(c.desc)), expectedPages);
        const QString links = QStringLiteral("select %1 || ':' || sql_type || ':' || num from SQL_descriptors where order_desc_id = "
                                             "%2 order by 1");
        // Sorting by the mapped name, not the stored one, keeps the two lists in step.
        EXPECT_EQ(Column(links.arg(mapBack).arg(c.desc)), Column(links.arg(mapBack).arg(c.source)));
        const QString checks = QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from "
                                              "order_checks where order_desc_id = %1 order by 1");
        EXPECT_EQ(Column(checks.arg(c.desc)), Column(checks.arg(c.source)));
    }
    // Comparing the checks with the source would pass if both still had FULL_NAME, so its absence
    // is tested separately for sources and copies.
    EXPECT_EQ(count(QStringLiteral("order_checks where field_name = 'FULL_NAME' and order_desc_id in (133, 136, 137, 138, 150, "
                                   "153, 154, 155)")),
              0);
    // A new descriptor still linked to one of its source's texts would add a name to this distinct
    // list.
    EXPECT_EQ(Column(QStringLiteral("select distinct lower(sql_id) from SQL_descriptors where order_desc_id between 150 and 155 "
                                    "and sql_type in ('XML', 'RPT', 'CPY') order by 1")),
              QStringLiteral("copy35_5,copy36_5,report35_5,report36_5,xml35_v5,xml36_v5"));
}

TEST_F(UpdateVersion74Test, OnlyTheFormatFiveDescriptorsAreSwitchedToTheNewTexts)
{
    // Descriptor 700 has order type 35 and the old XML text but is not one of 150 to 155. A step
    // that switched texts by order type or by text id would change it too.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (700, '35', 'N')"));
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (700, 'XML35_v3', 'XML', 0)"));
    RunStep(&UpdateVersion74);
    EXPECT_EQ(Column(QStringLiteral("select sql_id from SQL_descriptors where order_desc_id = 700")), QStringLiteral("XML35_v3"));
    EXPECT_EQ(Column(QStringLiteral("select distinct lower(sql_id) from SQL_descriptors where order_desc_id in (133, 134, 135) and "
                                    "sql_type = 'XML'")),
              QStringLiteral("xml35_v3"));
}

TEST_F(UpdateVersion74Test, StoredTextsRunOnAFilledOrderAndCopyItWithTheClientColumns)
{
    RunStep(&UpdateVersion74);
    const int doc = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', 'EDIT', 'WORK') "
                                          "returning doc_id"))
                        .toInt();
    const int copy = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', 'EDIT', "
                                           "'WORK') returning doc_id"))
                         .toInt();
    for (int d : {doc, copy})
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 150)").arg(d));
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('35', 'Зачисление') on conflict do nothing"));
    Exec(QStringLiteral("insert into order35 (doc_id, client_name, client_bic, client_acc) values (%1, 'Клиент', '044525225', "
                        "'40817810')")
             .arg(doc));
    for (const char* id : {"XML35_v5", "report35_5"}) {
        QString sql = text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = '%1'").arg(QLatin1String(id)));
        // The stored texts are printf-style patterns. The quoted '%s' becomes a dummy literal and
        // %d the document id, after which the text can stand as a subquery and its columns be
        // picked by name.
        sql.replace(QLatin1String("'%s'"), QLatin1String("'x'")).replace(QLatin1String("%d"), QString::number(doc));
        EXPECT_EQ(Column(QStringLiteral("select client_name || '|' || client_bic || '|' || client_acc from (%1) s").arg(sql)),
                  QStringLiteral("Клиент|044525225|40817810"))
            << id;
    }
    QString copySql = text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'copy35_5'"));
    // Both %s and %d occur twice with different meanings, so the words around them are matched
    // too. Replacing a bare %d would give the new row and the searched row the same id.
    copySql.replace(QLatin1String("insert into %s"), QLatin1String("insert into order35"))
        .replace(QLatin1String("%d as DOC_ID"), QString::number(copy) + QLatin1String(" as DOC_ID"))
        .replace(QLatin1String("from %s"), QLatin1String("from order35"))
        .replace(QLatin1String("DOC_ID=%d"), QLatin1String("DOC_ID=") + QString::number(doc));
    Exec(copySql);
    EXPECT_EQ(text(QStringLiteral("select client_name || '|' || client_acc from order35 where doc_id = %1").arg(copy)),
              QStringLiteral("Клиент|40817810"));
}

TEST_F(UpdateVersion74Test, ARepeatedRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion74);
    const auto tables = {"order_descriptors", "order_views", "SQL_descriptors", "order_checks", "sec_checks", "xml_templates",
                         "SQLs", "rpt_rel_od", "rpt_templates"};
    // Taken after the first run, so only what the second run changes can make a difference.
    const QString first = dump(tables);
    RunStep(&UpdateVersion74);
    EXPECT_EQ(dump(tables), first);
}

} // namespace
