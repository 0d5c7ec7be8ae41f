// Versions 123 to 124: the report requests with e-mail addresses, order 97,
// the fund-unit applications, the encumbrance types of owner lists and
// transit documents, their schema and counter, and the settlement-place ids.
#include "ChainStepTest.h"

#include "updatelib/steps/EncumbranceTypes.h"

extern "C" void UpdateVersion123();
extern "C" void UpdateVersion123_1();
extern "C" void UpdateVersion123_2();
extern "C" void UpdateVersion123_3();
extern "C" void UpdateVersion123_4();
extern "C" void UpdateVersion123_6();

namespace {

// The steps of version 123 and its minors, each on a database at 122 made by
// the real chain.
class Versions123To124Test : public ChainStepTest<122>
{
protected:
    // The max folds several rows of one counter into a single value. With no row it yields null,
    // which toInt turns into 0, so a missing counter and a counter at zero look alike to the
    // caller.
    int counterValue(const QString& counterId) const
    {
        return Scalar(QStringLiteral("select max(counter_value) from s_counters where counter_id = '%1'").arg(counterId))
            .toInt();
    }

    // Leaves exactly one row for the counter. The delete matters because counterValue takes the
    // maximum: a leftover row with a higher value would hide what the step wrote.
    void setCounter(const QString& counterId, int value)
    {
        Exec(QStringLiteral("delete from s_counters where counter_id = '%1'").arg(counterId));
        Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system) values ('%1', "
                            "date '2020-01-01', %2, 'Y')")
                 .arg(counterId)
                 .arg(value));
    }

    // Runs the move of the encumbrance details by itself, with no version step around it, in a
    // parameterless form whose address RunStep can take.
    static void installEncumbranceTypes() { InstallEncumbranceTypes(); }
};

// Blocks 7 and 12 stand under a counter at 40. Each must arrive with its old id in both id columns
// of ol_block_type, and the new counter must take over 40 rather than the highest copied id, 12.
TEST_F(Versions123To124Test, EncumbranceDetailsMoveToTheirOwnTableUnderTheSameIds)
{
    Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, blocked_category, block_type_code, block_type_narrative) "
                        "values (7, 'PLG', 'PLDG', 'Залог'), (12, 'FRZ', 'ARST', 'Арест')"));
    setCounter(QStringLiteral("OL_BLOCKED_ID"), 40);

    RunStep(&installEncumbranceTypes);

    // The sort is on the joined text, not on the number, which is why 12 stands before 7 in the
    // expected string.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', ol_blocked_id, ol_block_type_id, block_type_code, "
                                    "block_type_narrative) from ol_block_type order by 1")),
              QStringLiteral("12|12|ARST|Арест,7|7|PLDG|Залог"));
    // Once copied, the two detail columns must be gone from ol_blocked, so that the details live
    // in one place; blocked_category is not part of the move.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_blocked"), QStringLiteral("block_type_code")));
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_blocked"), QStringLiteral("block_type_narrative")));
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_blocked"), QStringLiteral("blocked_category")));
    EXPECT_EQ(counterValue(QStringLiteral("OL_BLOCK_TYPE_ID")), 40);
    EXPECT_EQ(text(QStringLiteral("select caption from s_counters where counter_id = 'OL_BLOCK_TYPE_ID'")),
              QStringLiteral("ID вида обременения"));
    // The rows of ol_blocked go to ol_block_type alone; its counterpart for transit documents
    // starts empty.
    EXPECT_EQ(count(QStringLiteral("block_type")), 0);
    EXPECT_TRUE(hasColumn(QStringLiteral("pg_ident_docs"), QStringLiteral("doc_type_name")));
    EXPECT_TRUE(hasColumn(QStringLiteral("pg_InstToDeliver"), QStringLiteral("pif_name")));
}

TEST_F(Versions123To124Test, EncumbranceCounterNeverFallsBelowTheCopiedIds)
{
    // The ids of ol_blocked ran ahead of its counter (or it had none): new
    // encumbrance types must not be given an id that is taken.
    Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, block_type_code) values (55, 'PLDG')"));
    Exec(QStringLiteral("delete from s_counters where counter_id = 'OL_BLOCKED_ID'"));

    RunStep(&installEncumbranceTypes);

    // With the source counter deleted, 55 can come only from the id of the copied row.
    EXPECT_EQ(counterValue(QStringLiteral("OL_BLOCK_TYPE_ID")), 55);
}

// An ol_block_type that is already there makes the script skip the move as a whole: block 3 keeps
// its code in ol_blocked, the column is not dropped, and no row is copied.
TEST_F(Versions123To124Test, ExistingEncumbranceTypeTableLeavesOwnerListBlocksAlone)
{
    // Made with the two id columns only, so a copy of block_type_code would have no column to go
    // into.
    Exec(QStringLiteral("create table ol_block_type (ol_blocked_id integer, ol_block_type_id integer primary key)"));
    Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, block_type_code) values (3, 'PLDG')"));
    const QString before = dump({"ol_blocked"});

    RunStep(&installEncumbranceTypes);

    EXPECT_EQ(dump({"ol_blocked"}), before);
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_blocked"), QStringLiteral("block_type_code")));
    EXPECT_EQ(count(QStringLiteral("ol_block_type")), 0);
}

TEST_F(Versions123To124Test, EncumbranceTypesMoveFromAnotherSchemaWithTheirRows)
{
    // The table is placed outside the schema the test works in, while the checks below read
    // ol_block_type without a prefix. They pass only if the step finds it and brings it over.
    Exec(QStringLiteral("create schema old_owner"));
    Exec(QStringLiteral("create table old_owner.ol_block_type (ol_blocked_id integer, ol_block_type_id integer not null "
                        "primary key, block_type_code varchar(4), block_type_narrative varchar(120), restrictions "
                        "varchar(512), code varchar(255), organization varchar(255), account_type varchar(2), "
                        "person_code varchar(12), person_name varchar(255), person_short_name varchar(255), person_ogrn "
                        "varchar(13), country varchar(2), postal_index varchar(16), address varchar(255), "
                        "individual_or_entity varchar(4), narrative varchar(254), pledgee_narrative varchar(255))"));
    // Row 9 leaves person_name and pledgee_narrative null. As concat_ws skips nulls, it is
    // expected below as "9|ARST" with no trailing separators.
    Exec(QStringLiteral("insert into old_owner.ol_block_type (ol_blocked_id, ol_block_type_id, block_type_code, "
                        "person_name, pledgee_narrative) values (4, 4, 'PLDG', 'Банк', 'залогодержатель'), "
                        "(9, 9, 'ARST', null, null)"));

    RunStep(&UpdateVersion123_2);

    EXPECT_EQ(storedVersion(), QStringLiteral("123.2"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', ol_block_type_id, block_type_code, person_name, "
                                    "pledgee_narrative) from ol_block_type order by ol_block_type_id")),
              QStringLiteral("4|PLDG|Банк|залогодержатель,9|ARST"));
    // Nothing may stay behind in old_owner: the table is moved, not copied, so no second set of
    // rows can drift apart from the first.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = 'old_owner'"))
                  .toInt(),
              0);
    EXPECT_EQ(count(QStringLiteral("block_type")), 0);

    // 123.3 runs the same script: it finds both tables here and changes nothing.
    const QString before = dump({"ol_block_type", "block_type"});
    RunStep(&UpdateVersion123_3);
    EXPECT_EQ(dump({"ol_block_type", "block_type"}), before);
}

// 123.4 sets the counter to the highest id found in either table, whatever it held before. That
// can raise it (5 to 30) or lower it (90 to 44), and with both tables empty 17 becomes 0.
TEST_F(Versions123To124Test, EncumbranceCounterFollowsTheHigherOfBothTables)
{
    // Both tables must exist before the loop can clear and fill them.
    RunStep(&UpdateVersion123_2);
    struct Case
    {
        const char* name;
        const char* olBlockTypeIds;
        const char* blockTypeIds;
        int counterBefore;
        int expected;
    };
    const Case cases[] = {
        {"both empty", "", "", 17, 0},
        {"owner lists higher", "(3), (30)", "(12)", 5, 30},
        {"transit documents higher", "(3)", "(12), (44)", 90, 44},
    };
    for (const Case& c : cases) {
        // The cases share one database, so each pass clears the rows of the pass before; otherwise
        // id 30 of the second case would still be there in the third.
        Exec(QStringLiteral("delete from ol_block_type"));
        Exec(QStringLiteral("delete from block_type"));
        // A case without ids skips the insert, since a values list needs at least one row.
        if (*c.olBlockTypeIds)
            Exec(QStringLiteral("insert into ol_block_type (ol_block_type_id) values %1").arg(QLatin1String(c.olBlockTypeIds)));
        if (*c.blockTypeIds)
            Exec(QStringLiteral("insert into block_type (ol_block_type_id) values %1").arg(QLatin1String(c.blockTypeIds)));
        setCounter(QStringLiteral("OL_BLOCK_TYPE_ID"), c.counterBefore);

        RunStep(&UpdateVersion123_4);

        EXPECT_EQ(counterValue(QStringLiteral("OL_BLOCK_TYPE_ID")), c.expected) << c.name;
        EXPECT_EQ(text(QStringLiteral("select caption from s_counters where counter_id = 'OL_BLOCK_TYPE_ID'")),
                  QStringLiteral("ID вида обременения"))
            << c.name;
    }
}

// The primary key is first given a foreign name and a dependent table, so the step has to look the
// key up instead of assuming its name, and has to keep the reference to it alive.
TEST_F(Versions123To124Test, SettlementPlaceIdsBecomeBigintUnderTheirOwnKeyName)
{
    RunStep(&UpdateVersion123_2);
    const QString oldKey = Scalar(QStringLiteral("select constraint_name from information_schema.table_constraints where "
                                                 "table_schema = current_schema() and table_name = 'settl_places' and "
                                                 "constraint_type = 'PRIMARY KEY'"))
                               .toString();
    // Whether or not the chain gave settl_places a primary key, the test goes on with one called
    // some_other_key.
    if (!oldKey.isEmpty())
        Exec(QStringLiteral("alter table settl_places rename constraint \"%1\" to some_other_key").arg(oldKey));
    else
        Exec(QStringLiteral("alter table settl_places add constraint some_other_key primary key (settl_place_id)"));
    // The largest value a 32-bit integer holds; it must come through the change of type unaltered.
    Exec(QStringLiteral("insert into settl_places (settl_place_id) values (2147483647)"));
    // PostgreSQL refuses to drop a primary key that a foreign key depends on unless the drop
    // cascades, and a cascade takes the foreign key with it. The check for one FOREIGN KEY below
    // covers that loss.
    Exec(QStringLiteral("create table settl_place_users (settl_place_id integer references settl_places (settl_place_id))"));
    Exec(QStringLiteral("insert into settl_place_users values (2147483647)"));

    RunStep(&UpdateVersion123_4);

    EXPECT_EQ(text(QStringLiteral("select data_type from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'settl_places' and column_name = 'settl_place_id'")),
              QStringLiteral("bigint"));
    EXPECT_EQ(text(QStringLiteral("select constraint_name from information_schema.table_constraints where table_schema = "
                                  "current_schema() and table_name = 'settl_places' and constraint_type = 'PRIMARY KEY'")),
              QStringLiteral("pk_settl_places"));
    EXPECT_EQ(count(QStringLiteral("settl_places where settl_place_id = 2147483647")), 1);
    EXPECT_EQ(count(QStringLiteral("information_schema.table_constraints where table_name = 'settl_place_users' and "
                                   "constraint_type = 'FOREIGN KEY'")),
              1);

    // Already bigint: left alone, whatever its key is called.
    Exec(QStringLiteral("alter table settl_places rename constraint pk_settl_places to renamed_again"));
    // The step is repeated on a column that is already bigint. Had it rebuilt the key again, the
    // name would be back to pk_settl_places.
    RunStep(&UpdateVersion123_4);
    EXPECT_EQ(text(QStringLiteral("select constraint_name from information_schema.table_constraints where table_schema = "
                                  "current_schema() and table_name = 'settl_places' and constraint_type = 'PRIMARY KEY'")),
              QStringLiteral("renamed_again"));
}

// Descriptors 518 and 510 start with print forms 90, 91 and 93 linked. The step must drop those
// links and leave one active link each: 518 to 122 and 510 to 114.
TEST_F(Versions123To124Test, PrintFormLinksOfTheUnitOrderAndDescriptor510AreOneEach)
{
    // The chain may already hold these descriptors, hence the conflict clause; the test only needs
    // them to exist.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (518, '35/2', 'N'), "
                        "(510, '18/Y', 'N') on conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (518, 90, 'Y'), "
                        "(518, 91, 'N'), (510, 93, 'Y')"));

    RunStep(&UpdateVersion123_1);

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, print_form_id, isactive) from rpt_rel_od where "
                                    "order_desc_id in (510, 518) order by 1")),
              QStringLiteral("510|114|Y,518|122|Y"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, version_cr) from rpt_templates where "
                                    "print_form_id in (114, 122) order by 1")),
              QStringLiteral("114|11,122|11"));
}

// One query row is present with a text of its own and the other is absent. After the step both
// hold the new text: v1 keeps the description "old", while v2 is created with the step's own
// description.
TEST_F(Versions123To124Test, EarlierOwnerListQueriesReplaceTheTextOnlyOfARowThatIsThere)
{
    // Both rows go first, so that the insert below meets no row left by the chain and v2 is
    // certain to be missing.
    Exec(QStringLiteral("delete from SQLs where SQL_ID in ('rep62_6_v1', 'rep62_6_v2')"));
    Exec(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values ('rep62_6_v1', 'select 1', "
                        "'old', '')"));

    RunStep(&UpdateVersion123_6);

    // Both read the encumbrance's details from its own table; the row that
    // was there keeps its description.
    EXPECT_EQ(text(QStringLiteral("select DESCRIPTION || '|' || (SQL_STR like '%join ol_block_type bt on "
                                  "bt.ol_blocked_id = bl.ol_blocked_id%') from SQLs where SQL_ID = 'rep62_6_v1'")),
              QStringLiteral("old|true"));
    EXPECT_EQ(text(QStringLiteral("select DESCRIPTION || '|' || (SQL_STR like '%join ol_block_type bt on "
                                  "bt.ol_blocked_id = bl.ol_blocked_id%') from SQLs where SQL_ID = 'rep62_6_v2'")),
              QStringLiteral("shhsecin.DBF|true"));
}

} // namespace
