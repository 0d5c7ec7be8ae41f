// Versions 149 to 181.1: the additional parameters and format 12 of orders 35
// to 37, the report selects of orders 90 and 91, the indexes built outside a
// transaction, the retired format versions, order 65/3N, the issuers list, the
// stored files' hash, the certificate cache, the registrars' format FCDR_17_02
// and the Federal Treasury's longer names.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"

// Runs the schema update steps for versions 149 to 181.1 against a PostgreSQL database and
// compares the resulting rows and catalogue entries with fixed strings. A suite starts from a
// database at the version in its template argument; a test plants rows or column widths, calls
// RunStep with the step's function and queries the result. Rows are joined with commas, so the
// order by of a query is part of the expectation. Several tests run a step twice, since a repeated
// run has to leave the first result as it is. The tests of step 168 share a fixture whose planted
// rows make the new ids predictable.
extern "C" void UpdateVersion149();
extern "C" void UpdateVersion150_1();
extern "C" void UpdateVersion153();
extern "C" void UpdateVersion153_1();
extern "C" void UpdateVersion154_1();
extern "C" void UpdateVersion154_3();
extern "C" void UpdateVersion155_1();
extern "C" void UpdateVersion157_1();
extern "C" void UpdateVersion167();
extern "C" void UpdateVersion168();
extern "C" void UpdateVersion181_1();

namespace {

using UpdateVersion149Test = ChainStepTest<148>;
using UpdateVersion150Test = ChainStepTest<150>;
using UpdateVersion153Test = ChainStepTest<153>;
using UpdateVersion153_1Test = ChainStepTest<152>;
using UpdateVersion154Test = ChainStepTest<154>;
using UpdateVersion155Test = ChainStepTest<155>;
using UpdateVersion157Test = ChainStepTest<157>;
using UpdateVersion167Test = ChainStepTest<166>;
using UpdateVersion168Test = ChainStepTest<167>;
using UpdateVersion181Test = ChainStepTest<181>;


// The insert for P1 leaves f_check_swift_symb out and must get 0 by default. The rows for P2 then
// probe the limits on the column values.
TEST_F(UpdateVersion149Test, AParameterWrittenWithoutItsSwiftCheckIsAcceptedAndTheChecksHold)
{
    RunStep(&UpdateVersion149);
    EXPECT_EQ(storedVersion(), QStringLiteral("149"));
    Exec(QStringLiteral("insert into order35_add_param (code, item_name, f_active, param_type, f_multi) "
                        "values ('P1', 'Параметр', '1', '1', '0')"));
    EXPECT_EQ(text(QStringLiteral("select f_check_swift_symb from order35_add_param where code = 'P1'")), QStringLiteral("0"));
    struct Case
    {
        // The last six values of the insert, in the order f_active, param_type, f_multi,
        // f_check_swift_symb, param_value_length, in_use.
        const char* values;
        bool accepted;
    };
    // The accepted row has type 4, multi flag 2 and length 254; refused rows go one past these
    // with 5, 3 and 255, or set f_active to 2. The rest try a Swift flag of N, a length that is no
    // number and an in_use of X.
    const Case cases[] = {
        {"'1', '4', '2', '1', '254', 'Y'", true},  {"'2', '1', '0', '0', null, null", false},
        {"'1', '5', '0', '0', null, null", false}, {"'1', '1', '3', '0', null, null", false},
        {"'1', '1', '0', 'N', null, null", false}, {"'1', '1', '0', '0', '255', null", false},
        {"'1', '1', '0', '0', 'abc', null", false}, {"'1', '1', '0', '0', '0', 'X'", false},
    };
    for (const Case& c : cases) {
        QSqlQuery q(db());
        // The query is run directly, so that a refusal comes back as false and can be compared
        // with the case.
        const bool ok = q.exec(QStringLiteral("insert into order35_add_param (code, item_name, f_active, param_type, f_multi, "
                                              "f_check_swift_symb, param_value_length, in_use) values ('P2', 'x', %1)")
                                   .arg(QLatin1String(c.values)));
        EXPECT_EQ(ok, c.accepted) << c.values;
    }
}

// Two flags move independently here: in_use of the order types goes from N to Y, while isactive of
// the new descriptors 422 to 424 is stored as N.
TEST_F(UpdateVersion149Test, Format12PutsTheOrderTypesInUseWhileItsDescriptorsStayInactive)
{
    // The three types may already be there, so conflicts are skipped and the update below sets N
    // in either case. Without a known N the later Y would prove nothing.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type) values ('35', 'x', 'ORDER'), ('36', 'x', "
                        "'ORDER'), ('37', 'x', 'ORDER') on conflict do nothing"));
    Exec(QStringLiteral("update order_codes set in_use = 'N' where order_type_id in ('35', '36', '37')"));
    // Taken before the step, because the links of 259 are compared with their own earlier state
    // and not with fixed values.
    const int oldLinks = count(QStringLiteral("rpt_rel_od where order_desc_id = 259"));
    const QString linksOf259 = Column(QStringLiteral("select r::text from rpt_rel_od r where order_desc_id = 259 order by 1"));
    RunStep(&UpdateVersion149);
    EXPECT_EQ(Column(QStringLiteral("select order_type_id || ':' || in_use from order_codes where order_type_id in ('35', '36', "
                                    "'37') order by 1")),
              QStringLiteral("35:Y,36:Y,37:Y"));
    // Descriptor 424 for type 37 names order35 as its body table, the same as 422; only 423 names
    // order36.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || body_table || ':' || isactive "
                                    "from order_descriptors where order_desc_id between 422 and 424 order by 1")),
              QStringLiteral("422:35:order35:N,423:36:order36:N,424:37:order35:N"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 423 "
                                    "order by page_number")),
              QStringLiteral("regform:0,36_13:1,reports:2,history:3,files:4"));
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id || ':' || num from sql_descriptors where order_desc_id = 424 "
                                    "order by 1")),
              QStringLiteral("CPY:copy35_v12:0,XML:xml35_v12:0,X_P:report35_v12:0"));
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || isactive from rpt_rel_od where order_desc_id = 422 order by 1")),
              QStringLiteral("195:Y,267:Y"));
    // The old link (259, 0) names no print form: descriptor 259 keeps its links.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 259")), oldLinks);
    EXPECT_EQ(Column(QStringLiteral("select r::text from rpt_rel_od r where order_desc_id = 259 order by 1")), linksOf259);
    // Zero holds both when the link of 187 to form 140 is gone and when it is there with another
    // isactive value.
    EXPECT_EQ(text(QStringLiteral("select count(*) from rpt_rel_od where order_desc_id = 187 and print_form_id = 140 and "
                                  "isactive = 'Y'")),
              QStringLiteral("0"));
}

// The second run starts from the result of the first. A step that inserted without regard to
// existing rows would leave extra rows in the second dump or fail on a duplicate key.
TEST_F(UpdateVersion149Test, ASecondRunChangesNothing)
{
    RunStep(&UpdateVersion149);
    // A braced list held in auto is a std::initializer_list whose array lives as long as this
    // variable, so both dumps can read it.
    const auto tables = {"order_descriptors", "order_views", "sql_descriptors", "rpt_rel_od", "xml_templates", "order_codes",
                         "rpt_templates"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion149);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion150Test, Orders90And91ShowOneReportSelectOfTheSixthVersion)
{
    // Gives the step older selects to replace: report91 must give way to report91_v6 and
    // report90_v4 to report90_v6. An old row left beside the new one would appear as a further
    // entry.
    Exec(QStringLiteral("insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (56, 'report91', 'RPT', 0), "
                        "(392, 'report90_v4', 'RPT', 0) on conflict do nothing"));
    RunStep(&UpdateVersion150_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("150.1"));
    // The first column is text, so the rows sort as strings: 178, 392, 56. The 56 comes last
    // because its first character is the highest.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || sql_id || ':' || num from sql_descriptors where sql_type = "
                                    "'RPT' and order_desc_id in (56, 178, 392) order by 1")),
              QStringLiteral("178:report90_v6:0,392:report90_v6:0,56:report91_v6:0"));
}

TEST_F(UpdateVersion153Test, IndexesAlreadyThereAreKeptAndTheSixteenOldFormatsAreRetired)
{
    Exec(QStringLiteral("drop index if exists idx_sec_code_isactive"));
    // This index has the name the step looks for but covers security_c alone, which makes it a
    // marker. If the step dropped it and built it again with other columns, the definition read
    // below would differ.
    Exec(QStringLiteral("create index idx_sec_code_isactive on securities (security_c)"));
    // With this index gone the step has at least one to build, so keeping and building are both
    // exercised.
    Exec(QStringLiteral("drop index if exists idx_orders_reg_n_dep_c"));
    // Turns three of the formats on again, so that the later count of zero comes from the step and
    // not from the starting data.
    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_type_id in ('18/4', '19/5', '89')"));
    RunStep(&UpdateVersion153_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("153.1"));
    // PostgreSQL writes the schema name into indexdef, so the current schema is put in for %1.
    EXPECT_EQ(text(QStringLiteral("select indexdef from pg_indexes where schemaname = current_schema() and indexname = "
                                  "'idx_sec_code_isactive'")),
              QStringLiteral("CREATE INDEX idx_sec_code_isactive ON %1.securities USING btree (security_c)")
                  .arg(text(QStringLiteral("select current_schema()"))));
    for (const char* index : {"idx_prsns_code_is_deponent", "idx_orders_reg_n_dep_c", "idx_orders_cntr_d_id_cdate",
                              "idx_doc_type_kstatus_ddate"})
        EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname = '%1'")
                            .arg(QLatin1String(index))),
                  1)
            << index;
    // The types are listed by name. A type without a descriptor adds nothing to the count and so
    // cannot make the check fail.
    EXPECT_EQ(count(QStringLiteral("order_descriptors where isactive = 'Y' and order_type_id in ('18/4', '18/5', '18/54', "
                                   "'18/MARK', '18/BASK', '18/Z', '18/Y', '18/PAR', '18/CAR', '18/GET', '18/X', '18/Q', "
                                   "'18/VAL', '19/4', '19/5', '89')")),
              0);
    EXPECT_TRUE(hasColumn(QStringLiteral("tax_orders"), QStringLiteral("notification_doc_num")));
    EXPECT_TRUE(hasColumn(QStringLiteral("tax_disclosure_reports"), QStringLiteral("total_balance")));
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    // Made again in its latest form: the dictionary name keeps 60 characters.
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'rpz2_dicts' and column_name = 'dict_name'")),
              QStringLiteral("60"));
    // A second run finds every index and builds none again.
    RunStep(&UpdateVersion153_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("153.1"));
}

TEST_F(UpdateVersion153_1Test, AFailingIndexLeavesTheDatabaseAt153)
{
    // This suite starts at 152, so step 153 is run here first. The stamp expected after the
    // failure is the one this call leaves.
    RunStep(&UpdateVersion153);
    // All five indexes are dropped, so that the script has to build them. One found in place could
    // hide a partial result.
    for (const char* index : {"idx_sec_code_isactive", "idx_prsns_code_is_deponent", "idx_orders_reg_n_dep_c",
                              "idx_orders_cntr_d_id_cdate", "idx_doc_type_kstatus_ddate"})
        Exec(QStringLiteral("drop index if exists %1").arg(QLatin1String(index)));
    // Takes away a column the script needs under its old name, which makes step 153.1 fail.
    Exec(QStringLiteral("alter table documents rename column doc_date to doc_date_x"));
    // The helper gives the text <no failure> when the step succeeds, so another text stands for
    // the expected failure.
    EXPECT_NE(failureOf(&UpdateVersion153_1), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("153"));
    // The index script is one statement: none of its indexes is left half made.
    EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname = 'idx_orders_reg_n_dep_c'")),
              0);
}

TEST_F(UpdateVersion154Test, Order653NIsRegisteredAndAnIntermediaryNeedsNoBeneficiary)
{
    RunStep(&UpdateVersion154_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("154.1"));
    // A column that accepts null is what lets an intermediary be stored without the id of a
    // beneficiary.
    EXPECT_EQ(text(QStringLiteral("select is_nullable from information_schema.columns where table_schema = current_schema() and "
                                  "table_name = 'beneficiary_order_intermediaries' and column_name = "
                                  "'beneficiary_order_beneficiaries_id'")),
              QStringLiteral("YES"));
    EXPECT_EQ(text(QStringLiteral("select order_name || ':' || hde_max_period || ':' || in_use from order_codes where "
                                  "order_type_id = '65/3N'")),
              QStringLiteral("Поручение на изменение ранее предоставленного налогового вычета:90:Y"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 1147 order by page_number")),
              QStringLiteral("GF652RegForm,653N_1,reports,history,files"));
    // The inner join returns a row only if descriptor 1147 points to a template that exists, so
    // this checks the reference as well as the two texts.
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_template from order_descriptors d join "
                                  "xml_templates t on t.xml_template_id = d.xml_template_id where d.order_desc_id = 1147")),
              QStringLiteral("CA334:doc_unloader"));
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where doc_type = 'REPORT' and order_type_id = 'CA343'")), 1);
    EXPECT_EQ(count(QStringLiteral("xml_schemas where xml_schema_id = 24 and version = '5.0'")), 1);
    for (const char* table : {"tax_deduction_change_order", "tax_deduction_change_order_docs", "deponent_clients"})
        EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_schema = current_schema() and table_name = '%1'")
                            .arg(QLatin1String(table))),
                  1)
            << table;
    // Dumped after the first run. Registering the order again in the second run would add or
    // change rows in one of these tables.
    const QString first = dump({"order_codes", "order_descriptors", "order_views", "rpt_rel_od", "doc_type_code_reference"});
    RunStep(&UpdateVersion154_1);
    EXPECT_EQ(dump({"order_codes", "order_descriptors", "order_views", "rpt_rel_od", "doc_type_code_reference"}), first);
}

// The view draws on two tables. ISS1 is in both and gives two rows, both with code B-2. ISS2 comes
// only from Issuers and ISS3 only from ta_Issuers, while ISS4 is left out because its in_use is N.
TEST_F(UpdateVersion154Test, TheIssuersListNumbersEveryIssuerAndShowsAContractIssuerTwice)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('ISS1', 'Эмитент'), ('REG1', 'Регистратор') "
                        "on conflict do nothing"));
    // The whole view is compared, so rows already in ta_Issuers would add entries and shift the
    // numbers.
    Exec(QStringLiteral("delete from ta_Issuers"));
    Exec(QStringLiteral("insert into Issuers (person_code, fcsm_code, short_name, name, ogrn) values "
                        "('ISS1', 'B-2', 'Эмитент', 'ПАО Эмитент', '123'), ('ISS2', '', 'Без кода', 'Без кода', '')"));
    // SEC1 and SEC2 share the issuer ISS1 and the registrar REG1, yet the view must fold them into
    // one row.
    Exec(QStringLiteral("insert into securities (security_c, issuer_code, registrator_code) values ('SEC1', 'ISS1', 'REG1'), "
                        "('SEC2', 'ISS1', 'REG1'), ('SEC3', 'ISS2', 'REG1')"));
    Exec(QStringLiteral("insert into ta_Issuers (person_code, fcsm_code, issuer_full_name, in_use) values "
                        "('ISS1', 'B-2', 'ПАО Эмитент', 'Y'), ('ISS3', 'A-1', 'АО Другой', 'Y'), ('ISS4', 'C-3', 'Старый', 'N')"));
    // Step 154.3 is run straight on 154, without 154.1 before it.
    RunStep(&UpdateVersion154_3);
    // Numbers follow fcsm_code: the empty code of ISS2 is 1, A-1 is 2 and the two B-2 rows take 3
    // and 4. Which B-2 row comes first is left open, as both read alike here.
    EXPECT_EQ(Column(QStringLiteral("select row || ':' || fcsm_code from v_issuer_union order by row")),
              QStringLiteral("1:,2:A-1,3:B-2,4:B-2"));
    // The person shown depends on the source: the issuer itself for rows marked Да, the registrar
    // of its securities for rows marked Нет. So ISS2 appears as an empty code with REG1.
    EXPECT_EQ(Column(QStringLiteral("select fcsm_code || ':' || ta_doc || ':' || person_code from v_issuer_union order by 1")),
              QStringLiteral(":Нет:REG1,A-1:Да:ISS3,B-2:Да:ISS1,B-2:Нет:REG1"));
}

TEST_F(UpdateVersion155Test, StoredFilesKeepTheHashOfTheirDecryptedContent)
{
    RunStep(&UpdateVersion155_1);
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'files' and column_name = 'decr_hash'")),
              QStringLiteral("64"));
    EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname = 'idx_files_decr_hash'")), 1);
    // The second run meets the column and the index that the first one made. A plain attempt to
    // add either again would be an error in PostgreSQL.
    RunStep(&UpdateVersion155_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("155.1"));
}

TEST_F(UpdateVersion157Test, TheCertificateCacheIsEmptiedAndKeyedOnce)
{
    // A row to be cleared: with an empty table the count of zero after the step would prove
    // nothing.
    Exec(QStringLiteral("insert into certificates (key_id, person_code) values ('K1', 'P1')"));
    RunStep(&UpdateVersion157_1);
    EXPECT_EQ(count(QStringLiteral("certificates")), 0);
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'certificates' and column_name = 'key_id'")),
              QStringLiteral("32"));
    // The conkey array holds the key's column numbers in key order, and unnest with ordinality
    // keeps that order. The check therefore fails for person_code,key_id as well as for a missing
    // column.
    EXPECT_EQ(text(QStringLiteral("select string_agg(a.attname, ',' order by k.ord) from pg_constraint c cross join lateral "
                                  "unnest(c.conkey) with ordinality k(attnum, ord) join pg_attribute a on a.attrelid = c.conrelid "
                                  "and a.attnum = k.attnum where c.conrelid = 'certificates'::regclass and c.contype = 'p' and "
                                  "c.conname = 'pk_certificates'")),
              QStringLiteral("key_id,person_code"));
    // The oid identifies this very constraint. Dropping and adding the key would give a new oid
    // even with the same name and columns.
    const QString key = text(QStringLiteral("select oid from pg_constraint where conname = 'pk_certificates' and conrelid = "
                                            "'certificates'::regclass"));
    // A key_id of exactly 32 characters fills the column to its limit. The second run has to
    // remove this row although it leaves the primary key alone.
    Exec(QStringLiteral("insert into certificates (key_id, person_code) values ('%1', 'P1')").arg(QString(32, QLatin1Char('A'))));
    RunStep(&UpdateVersion157_1);
    EXPECT_EQ(count(QStringLiteral("certificates")), 0);
    // With 32 characters already the key is not made again.
    EXPECT_EQ(text(QStringLiteral("select oid from pg_constraint where conname = 'pk_certificates' and conrelid = "
                                  "'certificates'::regclass")),
              key);
}

TEST_F(UpdateVersion167Test, ABaseDocumentNumberGrowsTo35AndALongerOneKeepsItsLength)
{
    struct Case
    {
        int before;
        int after;
    };
    // The widths are set in turn on the same column and the step runs after each: 20 is below 35
    // and grows, 35 stays, and 40 is above and must not be cut back.
    for (const Case c : {Case{20, 35}, Case{35, 35}, Case{40, 40}}) {
        Exec(QStringLiteral("alter table order_doc_bases alter column ddoc_num type varchar(%1)").arg(c.before));
        // From the second pass on, the step runs on a database it has already updated, so it has
        // to go by the width of the column it finds.
        RunStep(&UpdateVersion167);
        EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                      "current_schema() and table_name = 'order_doc_bases' and column_name = 'ddoc_num'")),
                  QString::number(c.after))
            << c.before;
    }
}

// Plants formats of schema 18 with versions, pages and links. 9001 and 9002 are to get a version
// of schema 44, and 9003, of type 4RESTR08, must not. The planted version ids of 9001 and 9002 run
// against the descriptor order, so a test can tell which of the two orders the step follows.
class UpdateVersion168Fixture : public UpdateVersion168Test
{
protected:
    void SetUp() override
    {
        // The base class prepares the database first; the inserts below need its tables.
        UpdateVersion168Test::SetUp();
        // Two formats with schema 18 and one registrar order that keeps its format.
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type) values ('T1', 'Один', 'ORDER'), "
                            "('T2', 'Два', 'ORDER') on conflict do nothing"));
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, xml_template_id, isactive) "
                            "values (9002, 'T2', -1, -1, 'Y'), (9001, 'T1', -1, -1, 'Y') on conflict do nothing"));
        // Adds 9003 only where the database already holds the order code 4RESTR08, which this
        // fixture does not create itself.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, xml_template_id, isactive) "
                            "select 9003, '4RESTR08', -1, -1, 'Y' where exists (select 1 from order_codes where order_type_id = "
                            "'4RESTR08')"));
        // The 100 leaves a gap below the planted ids. With a highest id of 500, maxBefore is 600,
        // and 9002, 9001 and 9003 get 598, 599 and 600. New ids must then start at 601 and not in
        // the gap at 501.
        maxBefore = Scalar(QStringLiteral("select coalesce(max(doc_version_id), 0) from doc_versions")).toInt() + 100;
        Exec(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, 9002, 18), "
                            "(%2, 9001, 18), (%3, 9003, 18)")
                 .arg(maxBefore - 2)
                 .arg(maxBefore - 1)
                 .arg(maxBefore));
        // One call of arg fills every %1, so both pages of 9001 get maxBefore - 1, and the next
        // call fills %2 for 9003. The page numbers 0 and 3 leave a hole that the copied pages have
        // to keep.
        Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values "
                            "(9001, 'page_a', 0, %1), (9001, 'page_b', 3, %1), (9003, 'page_a', 0, %2)")
                 .arg(maxBefore - 1)
                 .arg(maxBefore));
        // On conflict the name is overwritten, because a test compares the name derived from it.
        // Another name already stored under 104 would spoil that result.
        Exec(QStringLiteral("insert into rpt_templates (print_form_id, print_form) values (104, 'RESTR_FORMS_vFCDR_13_01') "
                            "on conflict (print_form_id) do update set print_form = excluded.print_form"));
        Exec(QStringLiteral("insert into rpt_templates (print_form_id, print_form) values (106, 'RESTR_FORMS_27_vFCDR_13_01') "
                            "on conflict (print_form_id) do update set print_form = excluded.print_form"));
        // Both 9001 and 9003 link to form 104, but only the link of 9001 is to be carried over to
        // form 304.
        Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) values "
                            "(9001, 104, 'Y', 'Форма', %1), (9003, 104, 'Y', 'Форма', %2)")
                 .arg(maxBefore - 1)
                 .arg(maxBefore));
    }

    // Highest doc_version_id once SetUp is done, which is the id given to 9003. New versions are
    // expected from maxBefore + 1 on.
    int maxBefore = 0;
};

TEST_F(UpdateVersion168Fixture, NewDocumentVersionsFollowTheHighestIdInDescriptorOrder)
{
    RunStep(&UpdateVersion168);
    // Consecutive ids above the highest, in ascending descriptor order; the
    // two new formats come last, as their descriptors are the highest.
    const QStringList added = Column(QStringLiteral("select order_desc_id || ':' || doc_version_id from doc_versions where "
                                                    "xml_schema_id = 44 order by order_desc_id"))
                                  .split(QLatin1Char(','));
    // The position in the list gives the expected id. A gap, a repeated id or numbering in another
    // order breaks the match at that entry.
    for (int i = 0; i < added.size(); ++i)
        EXPECT_EQ(added.at(i).section(QLatin1Char(':'), 1).toInt(), maxBefore + 1 + i) << added.at(i).toStdString();
    // Stops the test on a short list, because the read at size - 2 would be out of range.
    ASSERT_GE(added.size(), 2);
    EXPECT_EQ(added.at(added.size() - 2).section(QLatin1Char(':'), 0, 0), QStringLiteral("9001"));
    EXPECT_EQ(added.last().section(QLatin1Char(':'), 0, 0), QStringLiteral("9002"));
    // 9001 is the last but one. With maxBefore 600 and five entries the ids run from 601 to 605,
    // so 9001 has 600 + 5 - 1 = 604.
    const int version9001 = maxBefore + added.size() - 1;
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number || ':' || doc_version_id from order_views where "
                                    "order_desc_id = 9001 and doc_version_id = %1 order by 1")
                         .arg(version9001)),
              QStringLiteral("page_a:0:%1,page_b:3:%1").arg(version9001));
    // The new forms are numbered 200 above the old ones, and FCDR_13_01 in the name becomes
    // FCDR_17_02.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || print_form from rpt_templates where print_form_id in (304, 306) "
                                    "order by 1")),
              QStringLiteral("304:RESTR_FORMS_vFCDR_17_02,306:RESTR_FORMS_27_vFCDR_17_02"));
    // The link is looked up by the new version id. Form 104 must have become 304, while isactive
    // and caption are carried over as they were.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || isactive || ':' || caption from "
                                    "rpt_rel_od where doc_version_id = %1")
                         .arg(version9001)),
              QStringLiteral("9001:304:Y:Форма"));
    // The registrar's order keeps its format: no version, page or link of schema 44.
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 9003 and xml_schema_id = 44")), 0);
    EXPECT_EQ(count(QStringLiteral("xml_schemas where xml_schema_id = 44 and version = 'FCDR_17_02' and schema_type = 'PARTAD' "
                                   "and description = 'PARTADXSD_vFCDR_2017_02'")),
              1);
}

TEST_F(UpdateVersion168Fixture, ASecondRunAddsNothingAndAWiderPrintFormTableStillCopies)
{
    // A column the step has no knowledge of: a copy that relied on a fixed number of columns in
    // rpt_templates would fail here.
    Exec(QStringLiteral("alter table rpt_templates add column extra_note varchar(10)"));
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, in_use, schema_type, version) "
                        "select 'D1', 'K1', 'P1', 'Y', 'PARTAD', 'FCDR_13_01' where exists (select 1 from xml_schema_types "
                        "where schema_type = 'PARTAD')"));
    RunStep(&UpdateVersion168);
    const auto tables = {"doc_versions", "order_views", "rpt_templates", "rpt_rel_od", "partad_dicts"};
    const QString first = dump(tables);
    // Comparing the two counts works whether or not the row above was inserted: as many entries
    // must exist for the new version as for the old one.
    EXPECT_EQ(count(QStringLiteral("partad_dicts where version = 'FCDR_17_02'")),
              count(QStringLiteral("partad_dicts where version = 'FCDR_13_01'")));
    RunStep(&UpdateVersion168);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion168Test, WithoutSchema18VersionsOnlyTheSchemaAndThePrintFormsAreAdded)
{
    // Links and pages go before the versions, because they are found through doc_versions. Once
    // the versions were deleted, these subselects would return nothing.
    Exec(QStringLiteral("delete from rpt_rel_od where doc_version_id in (select doc_version_id from doc_versions where "
                        "xml_schema_id = 18)"));
    Exec(QStringLiteral("delete from order_views where doc_version_id in (select doc_version_id from doc_versions where "
                        "xml_schema_id = 18)"));
    Exec(QStringLiteral("delete from doc_versions where xml_schema_id = 18"));
    // Only the number of new forms is checked at the end, so names already stored under 104 and
    // 106 may stay.
    Exec(QStringLiteral("insert into rpt_templates (print_form_id, print_form) values (104, 'F_13_01'), (106, 'G_13_01') "
                        "on conflict do nothing"));
    // Totals of the whole tables: with no version of schema 18 to copy from, neither table may
    // grow.
    const int versions = count(QStringLiteral("doc_versions"));
    const int links = count(QStringLiteral("rpt_rel_od"));
    RunStep(&UpdateVersion168);
    EXPECT_EQ(count(QStringLiteral("doc_versions")), versions);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od")), links);
    EXPECT_EQ(count(QStringLiteral("xml_schemas where xml_schema_id = 44")), 1);
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id in (304, 306)")), 2);
}

TEST_F(UpdateVersion181Test, EveryTreasuryNameShorterThan150GrowsTo150)
{
    struct Case
    {
        int before;
        int after;
    };
    // 149 is the last width that still grows, and 200 shows that a wider column is not cut back.
    // Both columns get the same starting width, since arg fills both places marked %1.
    for (const Case c : {Case{40, 150}, Case{60, 150}, Case{149, 150}, Case{200, 200}}) {
        Exec(QStringLiteral("alter table tranzit_4fkotch alter column sender_name type varchar(%1), alter column receiver_name "
                            "type varchar(%1)")
                 .arg(c.before));
        RunStep(&UpdateVersion181_1);
        // Each column is read on its own, so a step that widened only one of the two would be
        // noticed.
        for (const char* column : {"sender_name", "receiver_name"})
            EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                          "current_schema() and table_name = 'tranzit_4fkotch' and column_name = '%1'")
                               .arg(QLatin1String(column))),
                      QString::number(c.after))
                << c.before << column;
    }
    EXPECT_EQ(storedVersion(), QStringLiteral("181.1"));
}

} // namespace
