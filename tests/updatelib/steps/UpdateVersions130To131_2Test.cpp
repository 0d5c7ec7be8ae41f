// Versions 130 to 131.2: the right and procedures that erase documents, the
// accounts of payment orders, and version 3.6 of the repository schema.
#include "ChainStepTest.h"

// Each test starts from a database at the end of the 129 range and runs 130 first, since the steps
// of 131 build on its rows. Schema 37 shows this: 130 leaves it inactive beside an active 36, and
// 131 swaps the two. The remaining checks cover the new right, its place in the tree, and what a
// repeated run of 130 may and may not touch.
extern "C" void UpdateVersion130();
extern "C" void UpdateVersion131();
extern "C" void UpdateVersion131_1();
extern "C" void UpdateVersion131_2();

namespace {

class UpdateVersion130Test : public ChainStepTest<129>
{
protected:
    // Holds table rows only; the procedures the step recreates are not among them and are counted
    // separately in pg_proc.
    QString stepDump() const
    {
        return dump({"s_permissions", "pay_order_accounts", "xml_schemas", "doc_versions", "rpt_rel_od", "rpt_templates"});
    }
};

TEST_F(UpdateVersion130Test, AddsTheEraseRightOnceUnderAdministration)
{
    RunStep(&UpdateVersion130);
    EXPECT_EQ(storedVersion(), QStringLiteral("130"));
    // The comparison with the greatest sort_order under the same parent comes out as 't' in the
    // joined text, so the right must stand last among its siblings.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', p.name, p.description, r.code, p.sort_order = (select max(c.sort_order) "
                                  "from s_permissions c where c.parent_id = r.rec_id)) from s_permissions p join "
                                  "s_permissions r on r.rec_id = p.parent_id where p.code = 'ERASEDOC'")),
              QStringLiteral("Уничтожение документов|Уничтожение документов без возможности восстановления|"
                             "rootAdministration|t"));
    for (const char* index : {"idx_rpz2_docs_correlation_id", "idx_files_hash"})
        EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = '%1'").arg(QLatin1String(index))), 1) << index;
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || isactive from xml_schemas where xml_schema_id in (36, 37) "
                                    "order by 1")),
              QStringLiteral("36Y,37N"));
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_name = "
                                  "'rpz2_dicts' and column_name = 'dict_name'")),
              QStringLiteral("60"));
}

TEST_F(UpdateVersion130Test, RunningAgainRecreatesTheProceduresAndKeepsTheRest)
{
    RunStep(&UpdateVersion130);
    // A row entered by a user between the runs, which the second run must not lose by making the
    // table anew.
    Exec(QStringLiteral("insert into pay_order_accounts (person_code, account_code, section_code) values ('P', 'A', 'S')"));
    // The second run has to recognise the right in small letters too. If it looked for 'ERASEDOC'
    // exactly, it would add a second row and the dumps would differ.
    Exec(QStringLiteral("update s_permissions set code = 'erasedoc' where code = 'ERASEDOC'"));
    const QString first = stepDump();
    RunStep(&UpdateVersion130);
    EXPECT_EQ(stepDump(), first);
    // An exact count: a procedure lost on the second run gives fewer than 2, one left beside its
    // new form under the same name gives more.
    EXPECT_EQ(count(QStringLiteral("pg_proc where proname in ('p_erase_document', 'p_delete_record_cascade')")), 2);
}

TEST_F(UpdateVersion130Test, SchemaThreeSixBecomesActiveAndCm052OptionsAreRenamed)
{
    RunStep(&UpdateVersion130);
    RunStep(&UpdateVersion131);
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || isactive from xml_schemas where xml_schema_id in (36, 37) "
                                    "order by 1")),
              QStringLiteral("36N,37Y"));
    RunStep(&UpdateVersion131_1);
    // The three codes differ in in_use as well: the Physical one is switched off, the other two
    // stay on.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', code, name, in_use) from rpz2_product_type where "
                                    "order_desc_id = 834 and code in ('Commodity:Option:American', "
                                    "'Commodity:Option:Physical:American', 'Commodity:Option:Weather:American') "
                                    "order by code")),
              QStringLiteral("Commodity:Option:American|Товарный опцион американский|Y,"
                             "Commodity:Option:Physical:American|Поставочный товарный опцион американский|N,"
                             "Commodity:Option:Weather:American|Американский погодный опцион|Y"));
    RunStep(&UpdateVersion131_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("131.2"));
}

} // namespace
