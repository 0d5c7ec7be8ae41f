// Version 90: the PARTAD dictionaries kept per format version (tested on the
// chain at 50, with what version 85 gives the table made by hand), and the
// whole step once the earlier steps are in the library.
#include "LaterStepsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/VersionedPartadDicts.h"

// Tests the change that gives partad_dicts one copy of a row per format version, and then step 90
// as a whole. VersionedPartadDictsTest starts from the chain at 50, adds by hand the columns and
// rows the conversion needs, and calls VersionPartadDicts by itself. Its tests cover a first
// conversion, a second one over edited data, and one that fails halfway. UpdateVersion90Test
// starts at 89 and runs the step twice, comparing the registration tables before and after the
// second run.
extern "C" void UpdateVersion90();

namespace {

class VersionedPartadDictsTest : public ChainStepTest<50>
{
protected:
    void SetUp() override
    {
        ChainStepTest<50>::SetUp();
        // A skip or fatal failure in the base SetUp ends that function but not this one. Without
        // the check, the statements below would run with no prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What version 85 gives the dictionaries: the schema type of each row
        // and the collective-investment format.
        Exec(QStringLiteral("alter table xml_schema_types add column if not exists dict_desc varchar(255)"));
        // The column has to hold names such as FRCI_08_02, which is ten characters long.
        Exec(QStringLiteral("alter table xml_schemas alter column version type varchar(12)"));
        Exec(QStringLiteral("insert into xml_schema_types (schema_type, description, dict_desc) values ('PARTAD_RCI', "
                            "'ПАРТАД - формат документов регистратора для рынка коллективных инвестиций', 'только для паев') "
                            "on conflict do nothing"));
        Exec(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (8, 'PARTAD_RCI', "
                            "'FRCI_08_02'), (12, 'PARTAD', 'FRD_11_01') on conflict do nothing"));
        // The default matters twice: rows already in the table become PARTAD, and so do the four
        // rows inserted below without a schema_type. The foreign key also needs the types to be in
        // xml_schema_types by then.
        Exec(QStringLiteral("alter table partad_dicts add column if not exists schema_type varchar(12) not null default 'PARTAD' "
                            "constraint fk_partad_dicts_xml_schema_types references xml_schema_types (schema_type)"));
        // The tests compare complete lists, so rows from the chain must not mix with the four
        // below.
        Exec(QStringLiteral("delete from partad_dicts"));
        // K1 is the plain case. The others differ from it in one deciding point: K2 has the code
        // EOCC, K3 belongs to TAXS, and K4 is not in use.
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, in_use) values "
                            "('SEC', 'K1', 'P1', 'Y'), ('SEC', 'K2', 'EOCC', 'Y'), ('TAXS', 'K3', 'P3', 'Y'), "
                            "('SEC', 'K4', 'P4', 'N')"));
    }

    QString versionsOf(const char* kvbCode) const
    {
        // Gives a sorted list joined with commas, such as "PARTAD:1.0,PARTAD:1.1", so one string
        // comparison finds a missing, extra or doubled copy.
        return Column(QStringLiteral("select schema_type || ':' || version from partad_dicts where kvb_code = '%1' order by 1")
                          .arg(QLatin1String(kvbCode)));
    }
};

TEST_F(VersionedPartadDictsTest, EachRowIsCopiedOncePerDictionaryVersion)
{
    // The plus sign turns the lambda into a plain function pointer, the form in which the other
    // tests hand their steps to RunStep.
    RunStep(+[] { VersionPartadDicts(); });
    // Five PARTAD versions, of which FRD_11_01 comes from the schema row added in SetUp. One
    // source row therefore becomes five, and K1 gets a sixth for PARTAD_RCI.
    const QString partad = QStringLiteral("PARTAD:1.0,PARTAD:1.1,PARTAD:1.2,PARTAD:2.0,PARTAD:FRD_11_01");
    struct Case {
        const char* code;
        QString expected;
    };
    const Case cases[] = {
        {"K1", partad + QStringLiteral(",PARTAD_RCI:FRCI_08_02")},
        {"K2", partad},  // an EOCC code stays out of the collective-investment format
        {"K3", partad},  // so does a TAXS row of the PARTAD format
        {"K4", partad},  // and a row not in use
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionsOf(c.code), c.expected) << c.code;
    // The table now has five PARTAD copies of each code, but the view must go on showing a code
    // once, as its readers expect one row. K4 is left out because it is not in use.
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from v_partad_dicts order by 1")), QStringLiteral("K1,K2,K3"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from v_partad_dicts_rci order by 1")), QStringLiteral("K1"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code || ':' || coalesce(dict_desc, '-') from v_partad_dicts_union order by 1")),
              QStringLiteral("K1:-,K2:-,K3:-"));
    // K1 is the one code present in both formats, so a join of the two leaves just that row.
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from v_partad_dicts_join")), QStringLiteral("K1"));
    // The table holds 6 rows for K1 and 5 each for K2, K3 and K4, 21 in all. The view leaves out
    // the 5 of K4, and 6 + 5 + 5 gives 16.
    EXPECT_EQ(count(QStringLiteral("v_partad_dicts_version")), 16);
    // Lists the primary key columns in key order, not in table order: array_position finds the
    // place of each column number in indkey. The two old key columns come first, followed by type
    // and version.
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 'partad_dicts'::regclass and i.indisprimary "
                                    "order by array_position(i.indkey::int2[], a.attnum)")),
              QStringLiteral("partad_dict_id,kvb_code,schema_type,version"));
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from xml_schemas")), QStringLiteral("Y"));
    // to_regclass gives null for a missing relation where a regclass cast would raise an error, so
    // a lost view shows up as "false".
    EXPECT_EQ(text(QStringLiteral("select to_regclass('v_partad_dict_indv') is not null")), QStringLiteral("true"))
        << "a view of an earlier step over v_partad_dicts is made again";
}

TEST_F(VersionedPartadDictsTest, AnAlreadyVersionedTableKeepsItsRows)
{
    RunStep(+[] { VersionPartadDicts(); });
    // K9 exists under one version only. A second conversion that copied rows again would spread it
    // over the other versions, and the dump would differ.
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, in_use, schema_type, version) values "
                        "('SEC', 'K9', 'Y', 'PARTAD', 'FRD_11_01')"));
    // The first run left every schema active. Switching one off shows whether a repeated run
    // overwrites a setting made since.
    Exec(QStringLiteral("update xml_schemas set isactive = 'N' where xml_schema_id = 2"));
    const QString before = dump({"partad_dicts", "xml_schemas"});
    RunStep(+[] { VersionPartadDicts(); });
    EXPECT_EQ(dump({"partad_dicts", "xml_schemas"}), before);
    EXPECT_TRUE(protocol.contains(QString::fromUtf8("Таблица partad_dicts уже хранит версии справочников: строки оставлены как есть.")));
    // K9 was stored under FRD_11_01 alone and still appears, so this is the version v_partad_dicts
    // reads.
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from v_partad_dicts order by 1")), QStringLiteral("K1,K2,K3,K9"));
}

TEST_F(VersionedPartadDictsTest, AFailedConversionLeavesTheTableAsItWas)
{
    // A table that refers to the old key keeps it from being replaced.
    Exec(QStringLiteral("create table partad_dict_user (dict_id varchar(4), code varchar(12), foreign key (dict_id, code) "
                        "references partad_dicts (partad_dict_id, kvb_code))"));
    // The dump is taken after the referring table is made, so the failed conversion is the one
    // thing that could change it.
    const QString before = dump({"partad_dicts"});
    // PostgreSQL does not drop a primary key that a foreign key depends on unless told to cascade,
    // so the conversion stops here. The missing version column below shows that table changes are
    // rolled back along with the rows.
    EXPECT_THROW(RunStep(+[] { VersionPartadDicts(); }), Exception);
    EXPECT_EQ(dump({"partad_dicts"}), before);
    EXPECT_FALSE(hasColumn(QStringLiteral("partad_dicts"), QStringLiteral("version")));
}

// --- the whole step -----------------------------------------------------------

using UpdateVersion90Test = ChainStepTest<89>;

TEST_F(UpdateVersion90Test, RunningTwiceAddsNoSecondPageSet)
{
    // This registrar has no via_ta value. The step must set it to 'Y', and the coalesce in the
    // check below makes a null count as not set.
    Exec(QStringLiteral("insert into persons (person_code, is_registrator, name) values ('REG_TEST', 'Y', 'r')"));
    RunStep(&UpdateVersion90);
    EXPECT_EQ(storedVersion(), QStringLiteral("90"));
    EXPECT_EQ(count(QStringLiteral("persons where is_registrator = 'Y' and coalesce(via_ta, '') <> 'Y'")), 0);
    const QString pages = Column(QStringLiteral("select concat_ws('|', order_desc_id, doc_version_id, editor_uid, page_number) "
                                                "from order_views where doc_version_id in (58, 59, 65) order by order_desc_id, doc_version_id, editor_uid"));
    // Versions 58 to 64 belong to descriptors 139 to 145 in turn, while 65 belongs to 335, the
    // owner list registered by version 87.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, doc_version_id) from doc_versions where "
                                    "doc_version_id between 58 and 65 order by doc_version_id")),
              QStringLiteral("139|58,140|59,141|60,142|61,143|62,144|63,145|64,335|65"));
    EXPECT_EQ(Column(QStringLiteral("select caption from rpt_rel_od where order_desc_id = 139 and print_form_id = 81")),
              QString::fromUtf8("ПФ 'Передаточное распоряжение' редакция КВБ"));
    EXPECT_EQ(Column(QStringLiteral("select isactive from xml_schemas where xml_schema_id in (3, 5, 12) order by xml_schema_id")),
              QStringLiteral("N,N,Y"));
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from order_descriptors where order_desc_id between 341 and 345")),
              QStringLiteral("N"));
    // Whole tables are compared as well as the page list, so a second run that doubles a row or
    // rewrites a value in any of these five is noticed.
    const QString before = dump({"order_views", "rpt_rel_od", "doc_versions", "SQL_descriptors", "partad_dicts"});
    RunStep(&UpdateVersion90);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, doc_version_id, editor_uid, page_number) "
                                    "from order_views where doc_version_id in (58, 59, 65) order by order_desc_id, doc_version_id, editor_uid")),
              pages);
    EXPECT_EQ(dump({"order_views", "rpt_rel_od", "doc_versions", "SQL_descriptors", "partad_dicts"}), before);
}

} // namespace
