// Version 85: transit category names, pages per document version, the
// registrar format for collective investments and the bank edition's RDC
// orders; the step commits part-way.
#include "ChainStepTest.h"

// Runs the version 85 step on a PostgreSQL schema at version 84 and checks the pages it spreads
// over document versions, the category names, the reference rows for new formats and orders, and
// the state after a failure. Tests seed old or damaged rows, run the step and compare what the
// tables hold. For the repeat checks the fixture takes a text snapshot of a fixed list of tables
// and names those that differ between two snapshots.
extern "C" void UpdateVersion85();

namespace {


// The position in this list ties a snapshot entry to its table name, so rows() and changed() must
// both walk it in this order. A table missing here is not covered by the repeat checks.
const char* const kStepTables[] = {
    "order_views",   "dtc_desc",    "doc_type_categories", "pg_block_type", "s_counters",  "xml_schema_types",
    "XML_Schemas",   "doc_versions", "rpt_templates",      "rpt_rel_od",    "order_codes", "order_descriptors",
    "xml_templates"};

class UpdateVersion85Fixture : public ChainStepTest<84>
{
protected:
    // The rows of the tables the step writes, one text per table.
    QStringList rows() const
    {
        QStringList all;
        // Casting the whole row to text compares each column without naming any, and sorting by
        // that text makes the result independent of the physical row order.
        for (const char* table : kStepTables)
            all << Column(QStringLiteral("select t::text from %1 t order by 1").arg(QLatin1String(table)));
        return all;
    }
    // Names the tables whose rows differ.
    static QString changed(const QStringList& before, const QStringList& after)
    {
        QStringList names;
        // value(i) gives an empty string past the end of the list, so a shorter second snapshot
        // does not read out of bounds.
        for (int i = 0; i < before.size(); ++i)
            if (before[i] != after.value(i))
                names << QLatin1String(kStepTables[i]);
        // Empty when nothing differs, which the callers compare with QString(); otherwise the
        // failure message shows the table names, such as order_views,dtc_desc.
        return names.join(QLatin1Char(','));
    }
};

using UpdateVersion85Test = UpdateVersion85Fixture;

TEST_F(UpdateVersion85Test, DuplicatePagesBecomeOneOnTheHighestPageForEachVersion)
{
    // The key has to go first, so that two rows for the same descriptor and editor can stand side
    // by side as old data.
    Exec(QStringLiteral("alter table order_views drop constraint order_views$PrimaryKey"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (139, 'dup85', 2), "
                        "(139, 'dup85', 5)"));
    // Read before the step: afterwards the page must exist once for each of these versions,
    // besides the common row marked -1.
    const QString versions = Column(QStringLiteral("select doc_version_id from doc_versions where order_desc_id = 139 order by 1"));
    RunStep(&UpdateVersion85);
    EXPECT_EQ(storedVersion(), QStringLiteral("85"));
    // Of the pages 2 and 5 the higher one is kept, and only one common row remains.
    EXPECT_EQ(Column(QStringLiteral("select page_number from order_views where order_desc_id = 139 and editor_uid = 'dup85' "
                                    "and doc_version_id = -1")),
              QStringLiteral("5"));
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id from order_views where order_desc_id = 139 and editor_uid = 'dup85' "
                                    "and doc_version_id <> -1 order by 1")),
              versions);
    // The copies made for the versions must carry page 5 too; none may come from the dropped row
    // with page 2.
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 139 and editor_uid = 'dup85' and page_number <> 5")), 0);
    // The unique index is what stops such duplicates from coming back once the step has merged
    // them.
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'ux_order_views' and indexdef like 'CREATE UNIQUE%'")), 1);
}

TEST_F(UpdateVersion85Test, ADescriptorWithoutDocumentVersionsKeepsOnlyItsCommonPages)
{
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('T85', 'без версий')"));
    // No row in doc_versions refers to 9851, so there is nothing to copy its pages to. They must
    // still be kept, with their numbers, under -1.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (9851, 'T85', 'Y')"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (9851, 'regform', 0), "
                        "(9851, 'own85', 1)"));
    RunStep(&UpdateVersion85);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', editor_uid, page_number, doc_version_id) from order_views where "
                                    "order_desc_id = 9851 order by page_number")),
              QStringLiteral("regform|0|-1,own85|1|-1"));
}

TEST_F(UpdateVersion85Test, CategoryNamesStartFromTheCodesInUse)
{
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('T85C', 'своя категория')"));
    // XYZ is linked to an order code that exists, OLD to one that does not. The first must get a
    // name, while the second must vanish together with its link.
    Exec(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('XYZ', 'T85C'), ('OLD', 'NOCODE85')"));
    RunStep(&UpdateVersion85);
    // A category the step has no text for is named after its own code.
    EXPECT_EQ(text(QStringLiteral("select name from dtc_desc where doc_tc_id = 'XYZ'")), QStringLiteral("XYZ"));
    // The order matters: if names were collected before the orphaned links were deleted, OLD would
    // have got one.
    EXPECT_EQ(count(QStringLiteral("dtc_desc where doc_tc_id = 'OLD'")), 0) << "the orphaned link went before";
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where order_type_id = 'NOCODE85'")), 0);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_tc_id, name) from dtc_desc where doc_tc_id in ('AGR', 'POG', "
                                    "'FMQ', 'RDC') order by 1")),
              QStringLiteral("AGR|Договора купли/продажи,FMQ|Документы по FMQ,"
                             "POG|Документы ПАРТАД для взаимодействия с регистратором,RDC|Документы по RDC"));
    // The same five order types appear in the table of RDC orders in the next test.
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_categories where doc_tc_id = 'RDC' order by 1")),
              QStringLiteral("4CUST01,4CUST10,5CUST03,5CUST04,5CUST06"));
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where doc_tc_id = 'FMQ'")), 10);
}

TEST_F(UpdateVersion85Test, CollectiveInvestmentFormatAndRdcOrders)
{
    RunStep(&UpdateVersion85);
    EXPECT_EQ(count(QStringLiteral("pg_block_type")), 67);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', full_path, comment) from pg_block_type where block_type_code = 'RSAH1'")),
              QStringLiteral("REQUEST_FOR_STATEMENT/account_holder|Сведения о лице, по счету которого запрашивается информация"));
    // The tables must exist and hold no rows yet; the name is printed because the loop hides which
    // one failed.
    for (const char* table : {"pg_id", "pg_address", "pg_contact", "pg_account", "ContragentId"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;
    // The conditions on value and system flag are in the filter, so a counter with a wrong start
    // is missing from the list and does not pass unnoticed.
    EXPECT_EQ(Column(QStringLiteral("select counter_id from s_counters where counter_id in ('pg_account_id', "
                                    "'manager_contact_id', 'contragentid_id', 'pg_id_id', 'pg_address_id', 'pg_contact_id') "
                                    "and counter_value = 0 and system = 'Y' order by 1")),
              QStringLiteral("contragentid_id,manager_contact_id,pg_account_id,pg_address_id,pg_contact_id,pg_id_id"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', schema_type, version) from XML_Schemas where xml_schema_id = 8")),
              QStringLiteral("PARTAD_RCI|FRCI_08_02"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, doc_version_id, caption) from rpt_rel_od where "
                                    "order_desc_id = 139 and print_form_id in (68, 69) order by 1")),
              QStringLiteral("68|34|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "69|34|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ"));
    // Page numbers need not be consecutive: 2, 4 and 5 are free here, and only the order is
    // significant.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', editor_uid, page_number) from order_views where order_desc_id = 140 "
                                    "and doc_version_id = 35 order by page_number")),
              QStringLiteral("trz_stnd|0,Pg_ReqForStatementRCI|1,trz_InfoClientsND|3,history|6,trzfiles|7"));
    // What one RDC descriptor is expected to be linked to: its order type, its XML template and
    // the document version of its print form.
    struct Rdc {
        int desc;
        const char* type;
        const char* templateName;
        int docVersion;
    };
    // Each descriptor has a version of its own, and both run in step: 316 goes with 47 and 320
    // with 51.
    const Rdc rdc[] = {{316, "5CUST03", "STATEMENT_OF_HOLDINGS_DEPO", 47},
                       {317, "5CUST04", "STATEMENT_OF_TRANSACTIONS_DEPO", 48},
                       {318, "4CUST01", "INSTRUCTION_TO_DELIVER_DEPO", 49},
                       {319, "4CUST10", "INSTRUCTION_TO_RECEIVE_DEPO", 50},
                       {320, "5CUST06", "STATEMENT_OF_REJECTED_TRANSACTION_DEPO", 51}};
    for (const Rdc& r : rdc) {
        // The inner joins give no row when the template or the order code is missing, so the
        // comparison covers the links as well as the values.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, od.xml_schema_id, t.xml_template_name, "
                                      "t.xml_version, oc.doc_type) from order_descriptors od join xml_templates t on "
                                      "t.xml_template_id = od.xml_template_id join order_codes oc on oc.order_type_id = "
                                      "od.order_type_id where od.order_desc_id = %1")
                           .arg(r.desc)),
                  QStringLiteral("%1|Y|10|%2|1|TRANZIT").arg(QLatin1String(r.type), QLatin1String(r.templateName)))
            << r.desc;
        // The query does not filter by form, so a second print form on the descriptor would fail
        // the check too.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, isactive, doc_version_id) from rpt_rel_od where "
                                        "order_desc_id = %1")
                             .arg(r.desc)),
                  QStringLiteral("71|Y|%1").arg(r.docVersion))
            << r.desc;
    }
    // The space at the end belongs to the stored name.
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '4CUST01'")),
              QStringLiteral("Поручение на списание ценных бумаг с хранения/учета "));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', description, schema_type, version) from XML_Schemas where "
                                  "xml_schema_id = 10")),
              QStringLiteral("RDCXSD_v1_2|FMQ|1.2CUST"));
}

TEST_F(UpdateVersion85Test, ASecondRunChangesNothing)
{
    RunStep(&UpdateVersion85);
    // The snapshot follows the first run, whose changes are wanted; any difference after the
    // second one is a fault of repetition.
    const QStringList first = rows();
    RunStep(&UpdateVersion85);
    EXPECT_EQ(changed(first, rows()), QString());
}

TEST_F(UpdateVersion85Test, AFailureAfterTheFirstCommitLeaves84AndARerunIsClean)
{
    // A marker for the first commit: the step deletes this orphaned link early, so its absence
    // after the failure shows that the deletion was committed.
    Exec(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('ORPH', 'GONE85')"));
    // The securities view cannot be made while the column is away.
    Exec(QStringLiteral("alter table securities rename column isactive to isactive_85"));
    // Only the fact of a failure is checked, not its text.
    EXPECT_NE(failureOf(&UpdateVersion85), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("84"));
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where doc_tc_id = 'ORPH'")), 0) << "the first commit stays";
    EXPECT_TRUE(hasColumn(QStringLiteral("dtc_desc"), QStringLiteral("name"))) << "so do the category names";
    EXPECT_FALSE(hasColumn(QStringLiteral("order_views"), QStringLiteral("doc_version_id")))
        << "the page versions were not committed yet";
    // Puts the column back, so that the rerun can get past the point of failure from a
    // half-updated database.
    Exec(QStringLiteral("alter table securities rename column isactive_85 to isactive"));
    RunStep(&UpdateVersion85);
    EXPECT_EQ(storedVersion(), QStringLiteral("85"));
    // The same number as after an undisturbed run, so the interrupted one left neither gaps nor
    // doubles.
    EXPECT_EQ(count(QStringLiteral("pg_block_type")), 67);
    const QStringList once = rows();
    // A third run shows that the recovered database is as stable under repetition as one updated
    // in a single go.
    RunStep(&UpdateVersion85);
    EXPECT_EQ(changed(once, rows()), QString());
}

} // namespace
