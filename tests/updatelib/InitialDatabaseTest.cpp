/*
 * Pins down what CreateInitialDatabase leaves in an empty database: a control table at version 1
 * and the tables, keys and view that the version steps build on. The first tests call it
 * themselves and look at its return value and at how it treats a control table that is already
 * there. The tests on InitialTablesTest start from a finished initial database and either read the
 * PostgreSQL catalogs or insert rows and see which are refused. Statements go straight to the
 * connection, without an update context.
 */
#include "UpdateTestSupport.h"

#include "updatelib/InitialDatabase.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

using InitialDatabaseTest = DatabaseTest;

// The return value tells whether the call created the database: true when it was empty, false once
// control exists. The update context must be closed again on return. OWN_CODE is added between the
// calls so that the count of 2, the version row and this one, shows that the second call neither
// rebuilt the table nor added to it.
TEST_F(InitialDatabaseTest, CreatesControlAtVersionOneOnce)
{
    EXPECT_TRUE(CreateInitialDatabase(db()));
    EXPECT_FALSE(UpdateContextActive());
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
                  .toString(),
              QStringLiteral("1"));
    execDirect(db(), QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'OWN_CODE', 'x')"));
    EXPECT_FALSE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from control")).toInt(), 2);
}

TEST_F(InitialDatabaseTest, ControlKeysCompareWithoutRegardToCase)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'sys' and varname = 'Schema_Version'"))
                  .toString(),
              QStringLiteral("1"));
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(QStringLiteral("insert into control (systemid, varname) values ('Sys', 'schema_version')")));
    // 23505 is PostgreSQL's code for a unique violation. Checking it keeps an insert that failed
    // for another reason, such as a misspelt column, from passing as a refused duplicate.
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
    // Cyrillic needs a check of its own: a database with the C locale changes the case of ASCII
    // letters only and would keep ЦБ and цб apart.
    execDirect(db(), QStringLiteral("insert into control (systemid, varname, VarValue) values ('ЦБ', 'ПАРАМЕТР', 'да')"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'цб' and varname = 'параметр'"))
                  .toString(),
              QStringLiteral("да"));
}

// This control table has neither a VarValue column nor a version row, so its mere presence has to
// stop the creation. The count of 0 shows that no version was written into it.
TEST_F(InitialDatabaseTest, LeavesAnExistingControlTableAlone)
{
    execDirect(db(), QStringLiteral("create table control (systemid varchar(10), varname varchar(40))"));
    EXPECT_FALSE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from control")).toInt(), 0);
}

// The primary key of a table as its column names in key order, empty when the
// table has none.
QString primaryKeyOf(const QSqlDatabase& db, const QString& table)
{
    // indkey holds the column numbers in key order, and array_position sorts the names by it, so
    // regions gives region_code,country_code whatever the order of its columns. Without a primary
    // key string_agg has no rows and yields NULL, which coalesce turns into an empty text. An
    // unknown table ends the same way, because to_regclass gives NULL for it.
    return valueDirect(db, QStringLiteral("select coalesce(string_agg(a.attname, ',' order by array_position(i.indkey::int2[], a.attnum)), '') "
                                          "from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                          "where i.indrelid = to_regclass('%1') and i.indisprimary")
                                   .arg(table))
        .toString();
}

struct TableKeyCase
{
    const char* table;
    // Written in lower case, as PostgreSQL folds unquoted column names. The table names may keep
    // their capitals, since to_regclass folds them too.
    const char* key; // "" for a table without a primary key
};

// The tables that the version steps read, write or alter but never create,
// with the keys that make a repeated registration stay once.
const TableKeyCase kInitialTables[] = {
    {"control", "systemid,varname"},
    {"s_users", "user_id"},
    {"user_props", "prop_id"},
    {"order_codes", "order_type_id"},
    {"order_descriptors", "order_desc_id"},
    {"order_views", "order_desc_id,editor_uid"},
    {"order_checks", "order_desc_id,variant,field_name"},
    {"sec_checks", "order_desc_id,variant,field_name"},
    {"SQL_descriptors", "order_desc_id,sql_type,num,sql_id"},
    {"SQLs", "sql_id"},
    {"doc_categories", "doc_category_id"},
    {"doc_list_columns", "doc_category_id,field_name"},
    {"dbf_templates", "template_id"},
    {"rpt_templates", "print_form_id"},
    {"doc_types", "doc_type"},
    {"doc_status", "doc_status"},
    {"doc_keep_status", "keep_status"},
    {"documents", "doc_id"},
    {"s_change_log", "log_id"},
    {"file_types", "file_type"},
    {"df_rel_types", "relation_type"},
    {"files", "file_id"},
    {"doc_file", "doc_id,file_id,relation_type"},
    {"reports", "doc_id"},
    {"ed_lists", "doc_id"},
    {"terminal_reports", ""},
    {"sig_keys", "key_id,person_code"},
    {"s_counters", "counter_id,counter_date"},
    {"s_update_log", "update_id"},
    {"s_permissions", "permission_id"},
    {"s_perm_items", "object_id,permission_id"},
    {"person_types", "person_type"},
    {"persons", "person_id"},
    {"contragents", "person_code"},
    {"account_types", "account_type"},
    {"section_types", "section_type"},
    {"accounts", "account_code"},
    {"sections", "section_id"},
    {"securities", "security_id"},
    {"currencies", "currency_code"},
    {"countries", "country_code"},
    {"regions", "region_code,country_code"},
    {"o_serv_place", "servplace"},
    {"bases", "base"},
    {"client_types", "client_type"},
    {"display_values", "group_id,field_name,field_value"},
    {"o_dest_types", "dest_type_id"},
    {"o_account_type", "account_type"},
    {"o_sec_list", "sec_list"},
    {"o_rep_forms", "rep_form,order_type"},
    {"orders", "doc_id"},
    {"order_sec", ""},
    {"ankets", "doc_id,anket_id"},
    {"order01", "doc_id"},
    {"order02", "doc_id"},
    {"order03", "doc_id"},
    {"order05", "doc_id"},
    {"order06", "doc_id"},
    {"order07", "doc_id"},
    {"o07_payment_req", "doc_id,pay_req_id"},
    {"o07_pay_req_sec", "doc_id,pay_req_id,pay_req_sec_id"},
    {"order10", "doc_id"},
    {"order35", "doc_id"},
    {"order36", "doc_id"},
    {"order40", "doc_id"},
    {"order4C", "doc_id"},
    {"order70", "doc_id"},
    {"order90", "doc_id"},
    {"o90_sections", "doc_id,section_id"},
    {"order142", "doc_id"},
    {"order170", "doc_id"},
    {"order174", "doc_id"},
};

class InitialTablesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the creation needs its connection. A fatal failure in
        // SetUp makes GoogleTest skip the test body, so no test runs against a database that was
        // not created.
        DatabaseTest::SetUp();
        ASSERT_TRUE(CreateInitialDatabase(db()));
    }
};

TEST_F(InitialTablesTest, EveryTableTheStepsNeedExistsWithItsKey)
{
    for (const TableKeyCase& c : kInitialTables) {
        const QString table = QString::fromLatin1(c.table);
        // A missing table has to be caught here, because primaryKeyOf would answer with an empty
        // text, just what terminal_reports and order_sec expect. The ASSERT ends the test at the
        // first missing table, whereas a wrong key is reported and the loop goes on.
        ASSERT_TRUE(valueDirect(db(), QStringLiteral("select to_regclass('%1') is not null").arg(table)).toBool()) << c.table;
        EXPECT_EQ(primaryKeyOf(db(), table), QString::fromLatin1(c.key)) << c.table;
    }
}

TEST_F(InitialTablesTest, ColumnsThatTheStepsAddAreNotThereYet)
{
    // A step that adds one of these with a plain ALTER would fail on a column
    // the initial database already had.
    const struct
    {
        // Both names have to be in lower case: information_schema holds the folded names and they
        // are compared as plain text, hence order4c here and order4C in the key list.
        const char* table;
        const char* column;
    } added[] = {
        {"files", "archived"},      {"files", "hash"},           {"order142", "trade_date"},
        {"order170", "sen_bic"},    {"order170", "add_info"},    {"order40", "make_trans"},
        {"order35", "reestr_bic"},  {"order36", "oper_date"},    {"order_sec", "section_code"},
        {"order_sec", "sec_id"},    {"securities", "rts_code"},  {"securities", "isactive"},
        {"persons", "rts_code"},    {"persons", "kpp"},          {"persons", "full_latin_name"},
        {"ankets", "ogrn_code"},    {"order07", "fixing_date"},  {"o07_payment_req", "kpp"},
        {"order4c", "third_person"}, {"display_values", "is_active"}, {"o_dest_types", "use_dest"},
        {"o_rep_forms", "version"}, {"contragents", "f_or_p"},   {"s_update_log", "release_date"},
        {"doc_list_columns", "orderby"},
    };
    for (const auto& c : added) {
        // A missing or mistyped table would also count 0. The names used here all stand in
        // kInitialTables too, so the key test vouches for their existence.
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from information_schema.columns "
                                                   "where table_name = '%1' and column_name = '%2'")
                                        .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column)))
                      .toInt(),
                  0)
            << c.table << "." << c.column;
    }
}

// person_code is looked up in other letters and doc_status is inserted again in other letters, so
// both the plain comparison and the unique key are shown to ignore the case of Cyrillic text.
TEST_F(InitialTablesTest, CyrillicCodesCompareWithoutRegardToCase)
{
    execDirect(db(), QStringLiteral("insert into persons (person_code, short_name) values ('КВБ000000001', 'Депозитарий')"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select short_name from persons where person_code = 'квб000000001'")).toString(),
              QStringLiteral("Депозитарий"));
    execDirect(db(), QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('ПОЛУЧЕНО', 'Получено', 1)"));
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(QStringLiteral("insert into doc_status (doc_status, description) values ('получено', 'x')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
}

// A NULL order type stands for every order type. An ordinary unique constraint takes NULLs as
// different from one another and would let the second NULL row in, so the refusal shows that this
// table counts them as equal. The same form under type 16 is a registration of its own and is
// accepted.
TEST_F(InitialTablesTest, AReportFormForEveryOrderTypeIsRegisteredOnce)
{
    execDirect(db(), QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'MS012')"));
    execDirect(db(), QStringLiteral("insert into terminal_reports (order_type_id, report_form) values ('16', 'MS012')"));
    QSqlQuery q(db());
    // Without a column list the values go to the first columns of the table, so this insert relies
    // on order_type_id and report_form leading it. The form differs from the stored one in case
    // only.
    EXPECT_FALSE(q.exec(QStringLiteral("insert into terminal_reports values (null, 'ms012')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from terminal_reports")).toInt(), 2);
}

TEST_F(InitialTablesTest, OwnCodeViewShowsTheControlVariable)
{
    // A new control table holds the version row alone, so the view has no code to show until
    // OWN_CODE is inserted.
    EXPECT_FALSE(valueDirect(db(), QStringLiteral("select own_code from q_own_code")).isValid());
    execDirect(db(), QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'OWN_CODE', 'ЦБ0000000001')"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select own_code from q_own_code")).toString(), QStringLiteral("ЦБ0000000001"));
}

// FULL is a reserved word in PostgreSQL; without the quotes both the insert and the select would
// end in a syntax error.
TEST_F(InitialTablesTest, TheReservedColumnOfOrder40IsReachedQuoted)
{
    execDirect(db(), QStringLiteral("insert into order40 (doc_id, \"full\", open_close) values (7, 'Y', 0)"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select \"full\" from order40 where doc_id = 7")).toString(), QStringLiteral("Y"));
}

// Two CH2 checks may share number 0, but only one DBF select may. The primary key includes sql_id
// and would admit order35 beside order35_2, so that refusal has to come from a further unique
// rule. The other two rows repeat a stored key with only the case of statement and type changed.
TEST_F(InitialTablesTest, OneStatementPerPurposeAndNumberButSeveralChecks)
{
    execDirect(db(), QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values"
                                    " (79, 'o35_reestr', 'CH2', 0), (79, 'o35_nreestr', 'CH2', 0), (79, 'order35_2', 'DBF', 0)"));
    const struct
    {
        const char* values;
        const char* why;
    } refused[] = {
        {"(79, 'O35_REESTR', 'ch2', 0)", "the same check again"},
        {"(79, 'order35', 'DBF', 0)", "a second body select of the same number"},
        {"(79, 'ORDER35_2', 'dbf', 0)", "the same link in other letters"},
    };
    for (const auto& c : refused) {
        QSqlQuery q(db());
        EXPECT_FALSE(q.exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values %1")
                                .arg(QString::fromUtf8(c.values))))
            << c.why;
        EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505")) << c.why;
    }
    // The rows of the first insert have to be all that is left, none replaced or added by the
    // refused ones.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 79")).toInt(), 3);
}

} // namespace
