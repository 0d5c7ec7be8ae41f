// Versions 139 to 139.7: formats of the obligation orders 18 and 19, order
// 65/3 with the directory of intermediaries, the common print form 195, the
// repository's format 4.2 and the pages of its questionnaire.
#include "Steps137To148Fixture.h"

// These tests run the update steps 139 to 139.7 against a database and compare the rows they leave
// with literal strings. RunStep executes a step by its address, and the queries that follow read
// back the stored version, the registered formats, the directory rights, the rate flags and the
// editor pages. Where a step must bear repetition, the test changes data between two runs and
// checks what survives. Steps need not follow one another here: 139.4 is run straight on the
// fixture's chain, without 139 to 139.3. The declarations use C linkage, so their names must match
// the definitions exactly.
extern "C" void UpdateVersion139();
extern "C" void UpdateVersion139_1();
extern "C" void UpdateVersion139_2();
extern "C" void UpdateVersion139_3();
extern "C" void UpdateVersion139_4();
extern "C" void UpdateVersion139_5();
extern "C" void UpdateVersion139_6();
extern "C" void UpdateVersion139_7();

namespace {

// Each on the chain through 138.5.
using UpdateVersion139Test = StepsOnChainTest<138>;

// The two runs check different things: the first must register the formats with flag N, the second
// must not undo what a user has switched since.
TEST_F(UpdateVersion139Test, NewFormatsAreStoredInactiveAndASecondRunKeepsThem)
{
    RunStep(&UpdateVersion139_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("139.4"));
    // One string per descriptor holds id, order type, body table and flag, so a wrong value in one
    // of them shows up in the failure message beside its id.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || body_table || ':' || isactive from "
                                    "order_descriptors where order_desc_id in (242, 243, 244, 245, 246, 247, 250) order by 1")),
              QStringLiteral("242:18/4:order18:N,243:18/5:order18:N,244:19/4:order19:N,245:19/5:order19:N,"
                             "246:18/54:order18:N,247:65/3:beneficiary_order:N,250:18/CAR:order18:N"));
    EXPECT_EQ(text(QStringLiteral("select in_use from order_codes where order_type_id = '65/3'")), QStringLiteral("N"));
    // Sorting by page_number makes the expected list check the order of the pages as well as their
    // names.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 247 order by page_number")),
              QStringLiteral("GF652RegForm,653_1,reports,history,files"));
    // The forty formats of the common print form and 18/CAR, each that the
    // database has: descriptor 8 was never registered, so it gets no link.
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 8")), 0);
    // The query returns the ids that lack an active link to form 195. The array holds 41 ids and
    // the answer is 8 alone, so the other 40 are linked and active.
    EXPECT_EQ(Column(QStringLiteral("select d from unnest(array[242, 243, 246, 514, 515, 531, 344, 345, 517, 193, 194, 168, 158, "
                                    "199, 188, 186, 159, 160, 161, 235, 191, 184, 185, 187, 399, 518, 189, 190, 519, 520, 154, "
                                    "155, 8, 179, 180, 181, 503, 533, 244, 245, 250]) d where not exists (select 1 from "
                                    "rpt_rel_od r where r.order_desc_id = d and r.print_form_id = 195 and r.isactive = 'Y')")),
              QStringLiteral("8"));
    // Together with the query above this rules out extras: 40 descriptors have at least one link
    // and the table holds 40 for this form, so none is doubled and none belongs to an unlisted
    // descriptor.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where print_form_id = 195")), 40);

    // A user activates a format; a second run leaves the descriptor as it is.
    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id = 242"));
    // Taken after the update, so the Y of descriptor 242 is part of the expected state. A second
    // run that wrote N again would make the dumps differ.
    const QString before = dump({"order_descriptors", "rpt_rel_od", "order_views", "SQL_descriptors", "dictionaries",
                                 "s_users_dictionaries_rights", "file_types"});
    RunStep(&UpdateVersion139_4);
    EXPECT_EQ(dump({"order_descriptors", "rpt_rel_od", "order_views", "SQL_descriptors", "dictionaries",
                    "s_users_dictionaries_rights", "file_types"}),
              before);
}

TEST_F(UpdateVersion139Test, TheDirectoryOfIntermediariesIsAddedOnceUnderTheRootWithThreeGroupsRights)
{
    // The inner join to the parent gives no row when parent_id leads nowhere, so a directory
    // outside the tree would count as missing.
    const QString directory = QStringLiteral("select d.name || ':' || p.code || ':' || d.sort_order from dictionaries d join "
                                             "dictionaries p on p.rec_id = d.parent_id where d.code = 'Intermediaries'");
    const QString rights = QStringLiteral("select g.group_name from s_users_dictionaries_rights r join s_groups g on g.group_id = "
                                          "r.group_id join dictionaries d on d.rec_id = r.dictionary_rec_id where d.code = "
                                          "'Intermediaries' order by 1");
    // Shows that the directory comes from the step and not from the chain, without which the
    // checks below would prove nothing.
    ASSERT_EQ(text(directory), QStringLiteral("<no row>"));
    RunStep(&UpdateVersion139_4);
    RunStep(&UpdateVersion139_4);
    // Column lists all rows separated by commas, so a directory added by both runs would appear
    // twice in this string.
    EXPECT_EQ(Column(directory), QStringLiteral("Посредники:rootAllDictionaries:21"));
    EXPECT_EQ(Column(rights), QStringLiteral("Администраторы,Все разрешения,Все справочники"));

    // Two of the rights taken away: they come back, the third is not doubled.
    Exec(QStringLiteral("delete from s_users_dictionaries_rights r using s_groups g, dictionaries d where g.group_id = r.group_id "
                        "and d.rec_id = r.dictionary_rec_id and d.code = 'Intermediaries' and g.group_name in "
                        "('Администраторы', 'Все разрешения')"));
    // The directory now exists while two of its rights are gone, so the step has to test the
    // rights one by one and not skip them because the directory is there.
    RunStep(&UpdateVersion139_4);
    EXPECT_EQ(Column(directory), QStringLiteral("Посредники:rootAllDictionaries:21"));
    EXPECT_EQ(Column(rights), QStringLiteral("Администраторы,Все разрешения,Все справочники"));
}

// Filling happens once because an empty flag written after the step is data to keep, not a gap to
// close.
TEST_F(UpdateVersion139Test, InterestRateFlagsAreFilledOnlyOnTheFirstRun)
{
    // Rates as version 134 keeps them: the flag may be empty.
    Exec(QStringLiteral("insert into interest_rate_type (code, currency_code, in_use) values ('MOSPRIME', 'RUB', null), "
                        "('LIBOR', 'USD', ''), ('EURIBOR', 'EUR', 'N')"));
    RunStep(&UpdateVersion139_4);
    // Null and the empty string both become Y, while the N of EURIBOR is a real value and stays.
    EXPECT_EQ(Column(QStringLiteral("select code || ':' || in_use from interest_rate_type order by code")),
              QStringLiteral("EURIBOR:N,LIBOR:Y,MOSPRIME:Y"));
    // PostgreSQL reports a default as an expression with its cast, hence the quotes and the type
    // name in the expected text.
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'interest_rate_type' and column_name = 'in_use'")),
              QStringLiteral("'Y'::character varying"));
    // A rate written later without its flag keeps it empty on a second run.
    Exec(QStringLiteral("insert into interest_rate_type (code, currency_code, in_use) values ('SOFR', 'USD', null)"));
    // SOFR was inserted with an explicit null, which bypasses the column default. The second run
    // must leave that null alone.
    RunStep(&UpdateVersion139_4);
    EXPECT_EQ(text(QStringLiteral("select coalesce(in_use, 'null') from interest_rate_type where code = 'SOFR'")),
              QStringLiteral("null"));
    // The check constraint refuses X but lets the null of SOFR stand, since a check whose result
    // is null passes in SQL.
    EXPECT_EQ(serverError(QStringLiteral("update interest_rate_type set in_use = 'X'")),
              QStringLiteral("new row for relation \"interest_rate_type\" violates check constraint "
                             "\"chk_interest_rate_type_in_use\""));
}

TEST_F(UpdateVersion139Test, RepositoryDescriptorsLoseTheirPagesAndTheQuestionnaireGetsItsOwn)
{
    // Holds the part of a select after "from", the form in which count takes its argument.
    const QString repositoryPages = QStringLiteral("order_views ov join order_descriptors od on od.order_desc_id = "
                                                   "ov.order_desc_id join order_codes oc on oc.order_type_id = od.order_type_id "
                                                   "where oc.doc_type in ('REPOZIT', 'REPOZIT2', 'RPZ2PTRN')");
    // Pages must exist beforehand, or the zero after the step would hold without anything having
    // been deleted.
    ASSERT_GT(count(repositoryPages), 0);
    RunStep(&UpdateVersion139_4);
    EXPECT_EQ(count(repositoryPages), 0);
    // The questionnaire's pages are read after all three steps have run, so the expected list is
    // their joint result.
    RunStep(&UpdateVersion139_5);
    RunStep(&UpdateVersion139_6);
    RunStep(&UpdateVersion139_7);
    // The page numbers leave gaps of ten, and the list is exact: a fourth page or a doubled one
    // fails.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 817 "
                                    "order by page_number")),
              QStringLiteral("rpz2_anketa:0,rpz2_docs:10,history:20"));
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
}

TEST_F(UpdateVersion139Test, StampOnlyStepsStoreTheirVersion)
{
    // Pairs each step with the version it must store. The loop runs them in ascending order on one
    // database, and the version in the failure message tells which pair broke.
    const struct
    {
        void (*step)();
        const char* version;
    } cases[] = {{&UpdateVersion139, "139"}, {&UpdateVersion139_1, "139.1"}, {&UpdateVersion139_2, "139.2"},
                 {&UpdateVersion139_3, "139.3"}};
    for (const auto& c : cases) {
        RunStep(c.step);
        EXPECT_EQ(storedVersion(), QLatin1String(c.version)) << c.version;
    }
}

} // namespace
