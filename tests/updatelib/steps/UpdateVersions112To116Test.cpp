// Versions 112 to 116: format FCDR_13_01, owner-list format 3, orders 35 and
// 36 version 8, the repository questionnaires of every contract kind, order
// 10 version 4, the Federal Treasury extract, directory rights, the
// registrar's free-format message and order 07 version 4.
#include "ChainStepTest.h"

// Runs the update steps 112 to 116 and checks the rows they leave in the registration, product and
// rights tables. Each fixture is ChainStepTest with the version just before the step under test,
// so a test starts by running that step itself; ChainTo116Test names 116 and runs none. A
// recurring pattern is to run a step, dump the tables it writes, run it again and demand an equal
// dump. Other tests change rows between or before the runs, to show which values a step takes
// over, restores or leaves to the users.
extern "C" void UpdateVersion112();
extern "C" void UpdateVersion112_2();
extern "C" void UpdateVersion112_3();
extern "C" void UpdateVersion113();
extern "C" void UpdateVersion113_1();
extern "C" void UpdateVersion113_4();
extern "C" void UpdateVersion114();
extern "C" void UpdateVersion115();
extern "C" void UpdateVersion116();

namespace {

using UpdateVersion112Test = ChainStepTest<111>;
using UpdateVersion113Test = ChainStepTest<112>;
using UpdateVersion115Test = ChainStepTest<114>;
using UpdateVersion116Test = ChainStepTest<115>;
using ChainTo116Test = ChainStepTest<116>;

TEST_F(UpdateVersion112Test, RegistersFormatFcdr1301OnceAndKeepsTheNewFormatsInactive)
{
    RunStep(&UpdateVersion112);
    EXPECT_EQ(storedVersion(), QStringLiteral("112"));
    EXPECT_EQ(text(QStringLiteral("select version from xml_schemas where xml_schema_id = 18")), QStringLiteral("FCDR_13_01"));
    // The three new descriptors are registered but switched off, so they must exist with N rather
    // than be absent.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id in (503, 504, 505) order by 1")),
              QStringLiteral("503:N,504:N,505:N"));
    // Links a descriptor to its version of the format and to its print form.
    struct Case {
        int desc;
        int version;
        int form;
    };
    // Sixteen descriptors in two groups, the first with print form 104 and the second with 106.
    // Version numbers follow no rule from the descriptor, so each pair has to be listed.
    const Case cases[] = {{603, 203, 104}, {604, 204, 104}, {401, 206, 104}, {409, 214, 104}, {419, 215, 104},
                          {413, 216, 104}, {418, 221, 104}, {411, 230, 104}, {420, 231, 104}, {421, 232, 104},
                          {139, 222, 106}, {140, 223, 106}, {141, 224, 106}, {145, 228, 106}, {335, 229, 106},
                          {600, 233, 106}};
    for (const Case& c : cases) {
        // Looked up by version, so the row for 203 must read "603:18": the right descriptor and
        // the new schema together.
        EXPECT_EQ(text(QStringLiteral("select order_desc_id || ':' || xml_schema_id from doc_versions where doc_version_id = %1")
                           .arg(c.version)),
                  QStringLiteral("%1:18").arg(c.desc))
            << c.desc;
        // Column returns all linked forms, so a doubled link would read "104,104" and fail.
        EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = %1 and doc_version_id = %2")
                             .arg(c.desc)
                             .arg(c.version)),
                  QString::number(c.form))
            << c.desc;
    }
    EXPECT_EQ(text(QStringLiteral("select caption from rpt_rel_od where order_desc_id = 139 and print_form_id = 106")),
              QStringLiteral("ПФ 'Передаточное распоряжение'"));
    // Taken after the first run, so it holds the finished links and any row the second run adds
    // shows as a difference.
    const QString links = dump({"doc_versions", "rpt_rel_od", "order_views", "SQL_descriptors", "doc_type_categories",
                                "doc_category_doc_type_codes", "s_users_doc_rights"});
    RunStep(&UpdateVersion112);
    EXPECT_EQ(dump({"doc_versions", "rpt_rel_od", "order_views", "SQL_descriptors", "doc_type_categories",
                    "doc_category_doc_type_codes", "s_users_doc_rights"}),
              links)
        << "a second run adds no link or version";
}

TEST_F(UpdateVersion112Test, Order36TakesItsPrintQueryFromDescriptor347Only)
{
    // Takes away the print query that descriptor 504 would get its own from.
    Exec(QStringLiteral("delete from SQL_descriptors where order_desc_id = 347 and sql_type = 'RPT'"));
    RunStep(&UpdateVersion112);
    // With no source on 347 there must be no print query at all, rather than one taken from
    // another descriptor.
    EXPECT_EQ(count(QStringLiteral("SQL_descriptors where order_desc_id = 504 and sql_type = 'RPT'")), 0);
    // The copy query does not depend on the deleted row and is still registered.
    EXPECT_EQ(Column(QStringLiteral("select sql_id from SQL_descriptors where order_desc_id = 504 and sql_type = 'CPY'")),
              QStringLiteral("copy36_8"));
}

TEST_F(UpdateVersion112Test, TheMissingDummyCountryIsNoError)
{
    // The row is removed before either step, so both meet a countries table without it and must
    // still finish and store their version.
    Exec(QStringLiteral("delete from countries where country_code = '--'"));
    RunStep(&UpdateVersion112);
    RunStep(&UpdateVersion112_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("112.2"));
}

TEST_F(UpdateVersion113Test, AShorterProductListMarksTheDroppedCodesUnused)
{
    RunStep(&UpdateVersion113);
    // A code that left the list stays in the table with N instead of being deleted, as
    // NonDeliverable shows. The sort is on the joined text, so the short "FXSwap:Y" comes last,
    // after the codes that go on with ":C" and ":N".
    EXPECT_EQ(Column(QStringLiteral("select code || ':' || in_use from rpz2_product_type where order_desc_id = 801 order by 1")),
              QStringLiteral("ForeignExchange:FXSwap:Cash:Y,ForeignExchange:FXSwap:NonDeliverable:N,"
                             "ForeignExchange:FXSwap:NonDerivative:Y,ForeignExchange:FXSwap:Y"));
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 820 and in_use = 'Y'")), 9);
    // All nine are switched off by hand, so the next step has to turn them on again and not merely
    // find them present.
    Exec(QStringLiteral("update rpz2_product_type set in_use = 'N' where order_desc_id = 820"));
    // A code outside the list. If it counted as in use after the step, the total would be 10 and
    // not 9.
    Exec(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values (820, 'Old:Code', 'старый')"));
    RunStep(&UpdateVersion113_1);
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 820 and in_use = 'Y'")), 9)
        << "the listed codes are in use again";
    // The stray code is kept but marked, in the same way as a code dropped from the list.
    EXPECT_EQ(text(QStringLiteral("select in_use from rpz2_product_type where order_desc_id = 820 and code = 'Old:Code'")),
              QStringLiteral("N"));
}

TEST_F(UpdateVersion113Test, Order10Version4IsInactiveAndTakesTheTextsOfItsSources)
{
    RunStep(&UpdateVersion113);
    // Three descriptors for three order types, 16, 16/1 and 10, all switched off.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id between 506 and 508 order by 1")),
              QStringLiteral("506:16:N,507:16/1:N,508:10:N"));
    // Descriptor 507 must have the texts of 329, with three ids replaced by their new versions and
    // the others shared. The case expression makes that translation; upper lets it match whatever
    // the letter case of the stored id. Both sides sort after the translation, so the lists line
    // up.
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id from SQL_descriptors where order_desc_id = 507 order by 1")),
              Column(QStringLiteral("select sql_type || ':' || case upper(sql_id) when 'XML10_V2' then 'XML10_v4' "
                                    "when 'REPORT10_3' then 'report10_4' when 'COPY10_2' then 'copy10_4' else sql_id end "
                                    "from SQL_descriptors where order_desc_id = 329 order by 1")));
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    // The questionnaire type RPZTANK2 must have its ten statuses by this version.
    EXPECT_EQ(count(QStringLiteral("doc_type2status where doc_type = 'RPZTANK2'")), 10);
}

TEST_F(UpdateVersion113Test, TheCancellationAndTheQuestionnairesGetTheirRights)
{
    RunStep(&UpdateVersion113);
    // Each code must be linked to both categories, hence 2 per code. A double link to one and none
    // to the other would also give 2, so the names in the filter are what matters when categories
    // change.
    for (const char* code : {"CM003", "CM022", "CM081"})
        EXPECT_EQ(count(QStringLiteral("doc_category_doc_type_codes l join doc_type_code_reference r on r.rec_id = "
                                       "l.doc_type_code_rec_id join doc_categories c on c.doc_category_id = l.doc_category_id "
                                       "where r.doc_type = 'REPOZIT2' and r.order_type_id = '%1' and c.code in ('rpzDocs', "
                                       "'RPZDocFlow')")
                            .arg(QLatin1String(code))),
                  2)
            << code;
    // Listed by model id. Five models hang on this one descriptor, among them the pair trade and
    // amendment.
    EXPECT_EQ(Column(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m on m.id = "
                                    "r.events_model_id where r.order_desc_id = 842 order by m.id")),
              QStringLiteral("trade,amendment,kvbext:masterAgreementTermination,kvbext:transfersAndExecution,"
                             "kvbext:executionStatus"));
}

TEST_F(UpdateVersion115Test, RegistersTheTreasuryExtractOnce)
{
    RunStep(&UpdateVersion115);
    // concat_ws leaves nulls out, so an unset print form or schema would shorten the text and fail
    // the comparison.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, print_form_id, isactive, xml_schema_id) "
                                  "from order_descriptors where order_desc_id = 605")),
              QStringLiteral("4FKOTCH|110|Y|31"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 605 "
                                    "order by page_number")),
              QStringLiteral("trz_FKextract:0,history:1,trzfiles:2"));
    // Includes the rights tables, so a second grant of the same right would show as well as a
    // second descriptor or view.
    const QString before = dump({"order_descriptors", "order_views", "rpt_rel_od", "doc_type_code_reference",
                                 "s_users_doc_rights", "doc_category_doc_type_codes"});
    RunStep(&UpdateVersion115);
    EXPECT_EQ(dump({"order_descriptors", "order_views", "rpt_rel_od", "doc_type_code_reference", "s_users_doc_rights",
                    "doc_category_doc_type_codes"}),
              before);
}

TEST_F(UpdateVersion116Test, DirectoryRightsSetByUsersSurviveASecondRun)
{
    RunStep(&UpdateVersion116);
    EXPECT_EQ(count(QStringLiteral("dictionaries")), 30);
    // The root entry is checked by its fixed id 1 and sort order 10.
    EXPECT_EQ(text(QStringLiteral("select rec_id || ':' || sort_order from dictionaries where code = 'rootAllDictionaries'")),
              QStringLiteral("1:10"));
    // This user is created after the first run and so stands for one added by an administrator
    // later.
    Exec(QStringLiteral("insert into s_users (user_code) values ('ivanov')"));
    // The cross join is narrowed to one user and one directory, which gives a single personal
    // right.
    Exec(QStringLiteral("insert into s_users_dictionaries_rights (user_id, dictionary_rec_id) select u.user_id, d.rec_id "
                        "from s_users u, dictionaries d where u.user_code = 'ivanov' and d.code = 'Securities'"));
    // The opposite change: a default right of the group is withdrawn. The second run must neither
    // remove the added right nor bring this one back.
    Exec(QStringLiteral("delete from s_users_dictionaries_rights where group_id = (select group_id from s_groups "
                        "where group_name = 'Все справочники') and dictionary_rec_id = (select rec_id from dictionaries "
                        "where code = 'Clients')"));
    // Taken after both changes, so the comparison protects them and not the defaults.
    const QString before = dump({"dictionaries", "s_users_dictionaries_rights", "s_group_members"});
    RunStep(&UpdateVersion116);
    EXPECT_EQ(dump({"dictionaries", "s_users_dictionaries_rights", "s_group_members"}), before);
    EXPECT_EQ(count(QStringLiteral("s_group_members m join s_users u on u.user_id = m.user_id where u.user_code = 'ivanov'")), 0)
        << "a user made after version 116 is not made a member";
}

TEST_F(UpdateVersion116Test, TheGroupOfAllDirectoriesGetsItsDefaultRights)
{
    RunStep(&UpdateVersion116);
    // The group has 28 rights against the 30 entries in dictionaries, so it is not granted
    // everything.
    EXPECT_EQ(count(QStringLiteral("s_users_dictionaries_rights r join s_groups g on g.group_id = r.group_id "
                                   "where g.group_name = 'Все справочники'")),
              28);
    // These two groups must have no right on an entry whose code begins with "root".
    EXPECT_EQ(count(QStringLiteral("s_users_dictionaries_rights r join dictionaries d on d.rec_id = r.dictionary_rec_id "
                                   "join s_groups g on g.group_id = r.group_id where g.group_name in ('Администраторы', "
                                   "'Все разрешения') and d.code like 'root%'")),
              0);
    // Counts users outside the group; zero means that all users present when the step ran were
    // made members.
    EXPECT_EQ(count(QStringLiteral("s_users u where not exists (select 1 from s_group_members m join s_groups g on "
                                   "g.group_id = m.group_id where m.user_id = u.user_id and g.group_name = 'Все справочники')")),
              0);
}

TEST_F(UpdateVersion116Test, Order07Version4KeepsATextStoredUnderItsNewId)
{
    // The insert covers a database without this id and the update one that already has it, so the
    // text is "select 1" in both cases.
    Exec(QStringLiteral("insert into SQLs (sql_id, sql_str) values ('xml07_4', 'select 1') on conflict do nothing"));
    Exec(QStringLiteral("update SQLs set sql_str = 'select 1' where sql_id = 'xml07_4'"));
    RunStep(&UpdateVersion116);
    // The step registers order 07 version 4 but must not overwrite a text already stored under the
    // id.
    EXPECT_EQ(text(QStringLiteral("select sql_str from SQLs where sql_id = 'xml07_4'")), QStringLiteral("select 1"));
    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 606")), QStringLiteral("N"));
    // Descriptor 409 with version 214 is the pair registered by version 112. Its pages are sorted
    // by number, with gaps between them: 0, 3, 6, 9.
    EXPECT_EQ(Column(QStringLiteral("select page_number || ':' || doc_version_id || ':' || editor_uid from order_views "
                                    "where order_desc_id = 409 and doc_version_id = 214 order by page_number")),
              QStringLiteral("0:214:trz_stnd,3:214:Pg_FreeFormatMessage,6:214:history,9:214:trzfiles"));
}

TEST_F(ChainTo116Test, TheChainFromTheInitialDatabaseReachesVersion116)
{
    // No step is run here: the fixture's own argument is 116, so the version is read as the chain
    // left it.
    EXPECT_EQ(storedVersion(), QStringLiteral("116"));
    // Holding the version number is not enough. None of the main versions from 111 on may be
    // listed as a gap in the chain.
    const QStringList gaps = ChainGaps();
    for (const char* version : {"111", "112", "113", "114", "115", "116"})
        EXPECT_FALSE(gaps.contains(QLatin1String(version))) << version;
    // The dictionary table must be empty at the end of the whole chain too, not only after the
    // single steps.
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
}

} // namespace
