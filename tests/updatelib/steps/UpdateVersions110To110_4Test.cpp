// Versions 110 to 110.4: the rights clean-up, the price calculation and
// acceptance actions, the report routes of the sending program, the status
// history and the pledgee lines of owner lists.
#include "ChainStepTest.h"

#include "core/text/FormatText.h"

#include <QSqlError>
#include <QSqlQuery>

// Checks by SQL what the steps 110 to 110.4 leave in a real database. The fixture on 109 stands
// before version 110, and its tests run the steps themselves. The fixture on 110 already stands at
// 110.4, so its tests seed rows that break a rule and run a minor step again to see it repaired,
// or query the finished database directly. A test of step 110.1 first runs UpdateVersion110,
// because the minor step builds on it. Repeated runs are compared through dumps of whole tables.
extern "C" void UpdateVersion110();
extern "C" void UpdateVersion110_1();
extern "C" void UpdateVersion110_2();
extern "C" void UpdateVersion110_3();
extern "C" void UpdateVersion110_4();

namespace {

using UpdateVersion110Test = ChainStepTest<109>;
using UpdateVersions110MinorsTest = ChainStepTest<110>;

// %1 is the group's name. The codes are sorted without regard to letter case, so expected lists
// can be written in a fixed order; a group without actions, or one that does not exist, gives an
// empty text.
const QString kGroupActions = QStringLiteral("select coalesce(string_agg(p.code, ',' order by lower(p.code::text)), '') from s_perm_items i "
                                             "join s_permissions p on p.rec_id = i.permission_id join s_groups g on "
                                             "g.group_id = i.group_id where g.group_name = '%1'");

TEST_F(UpdateVersions110MinorsTest, TheChainFromAnEmptyDatabaseReaches110_4)
{
    // The argument 110 of the fixture covers the minor versions too: no step is run here, yet the
    // stored version is already 110.4.
    EXPECT_EQ(storedVersion(), QStringLiteral("110.4"));
}

// The new action has to find its parent by the code rootOnline and its groups by their right on
// SHOWREST.
TEST_F(UpdateVersion110Test, PriceCalculationHangsUnderTheOnlineRootFoundByCodeAndGoesToGroupsThatSeeRests)
{
    // Ids differ between databases: the action that happens to hold id 25 is
    // no parent of the new one.
    Exec(QStringLiteral("insert into s_permissions (rec_id, code, name) values (25, 'OTHER25', 'Другое') "
                        "on conflict (rec_id) do nothing"));
    // The traders normally hold SHOWREST. Taking their actions away before the step shows that the
    // group's present rights decide, not its name.
    Exec(QStringLiteral("delete from s_perm_items where group_id = (select group_id from s_groups where group_name = "
                        "'Трейдеры')"));
    RunStep(&UpdateVersion110);
    EXPECT_EQ(storedVersion(), QStringLiteral("110"));
    // The inner join gives no row if the action has no parent, so a lost link fails the comparison
    // too.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', parent.code, p.sort_order, p.name) from s_permissions p join "
                                  "s_permissions parent on parent.rec_id = p.parent_id where p.code = 'SUOCALCPRICE'")),
              QStringLiteral("rootOnline|3|СУО: Расчет цен по доступным остаткам по РЕПО с корзиной"));
    struct Case {
        const char* group;
        bool gets;
    };
    // The first group holds SHOWREST and gets the new action. The traders have just lost it and
    // the dealers do not have it, so both go without.
    const Case cases[] = {{"Все разрешения", true}, {"Трейдеры", false}, {"Дилеры", false}};
    // The group names hold Cyrillic letters and therefore go through fromUtf8; reading them as
    // Latin-1 would match no group.
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(kGroupActions.arg(QString::fromUtf8(c.group))).toString().contains(QStringLiteral("SUOCALCPRICE")),
                  c.gets)
            << c.group;
}

// The step runs three times: on the old database, after a change that it has to put right, and
// once more to show that nothing piles up.
TEST_F(UpdateVersion110Test, ReportRoutesGetTheirFormAndASecondRunLeavesTheSameRegistrations)
{
    RunStep(&UpdateVersion110);
    const std::initializer_list<const char*> tables = {"order_descriptors", "order_views", "order_checks", "sec_checks",
                                                       "SQL_descriptors", "rpt_rel_od", "SQLs", "xml_templates",
                                                       "o_rep_forms", "vl_cros_reports", "s_permissions", "s_perm_items"};
    // Overwrites every form, so the values found after the second run must have been written by
    // that run and not left by the first.
    Exec(QStringLiteral("update vl_cros_reports set rep_form = 'X'"));
    RunStep(&UpdateVersion110);
    // The codes are trimmed, so padding does not matter. Four routes get the form 1 and E03 gets
    // b; a route registered twice would appear twice in the list.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', trim(dcc_rep), rep_form) from vl_cros_reports where oder_type = "
                                    "'41' order by id")),
              QStringLiteral("DB2|1,E01|1,DB3|1,E02|1,E03|b"));
    // Taken after the second run, because only then are the overwritten forms back. A third run
    // must give exactly the same rows.
    const QString once = dump(tables);
    RunStep(&UpdateVersion110);
    EXPECT_EQ(dump(tables), once);
    // Both forms are registered but switched off: 501 belongs to order 62 and 502 to order 41.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, isactive) from order_descriptors "
                                    "where order_desc_id in (501, 502) order by 1")),
              QStringLiteral("501|62|N,502|41|N"));
}

// Both tests need the same starting data and differ only in whether the clean-up is already marked
// as done, so the preparation is shared here.
class UpdateVersion110_1Test : public UpdateVersion110Test
{
protected:
    // Runs 110 and 110.1 with a new member of the administrators; answers the
    // group's actions, and whether the member is still in it and in the group
    // that holds every permission.
    QString cleanUp(bool alreadyCleaned, bool& stillAdmin, bool& hasEverything)
    {
        // This row in control is the mark that the clean-up was done. Putting it in beforehand
        // makes the step treat the group as already cleaned.
        if (alreadyCleaned)
            Exec(QStringLiteral("insert into control (systemid, varname) values ('FIX', 'ADMIN_GROUP_UPDATED')"));
        // An action of document work held by the administrators, beside their
        // administration action.
        Exec(QStringLiteral("insert into s_permissions (code, name, parent_id, sort_order) select 'EDITDIRECTORY', "
                            "'Справочники', rec_id, 5 from s_permissions where code = 'rootDocOperations' and not exists "
                            "(select 1 from s_permissions where code = 'EDITDIRECTORY')"));
        // The group gets one action to lose and one to keep. SHOWLOCKS may be there already, so a
        // conflict is skipped.
        Exec(QStringLiteral("insert into s_perm_items (group_id, permission_id) select g.group_id, p.rec_id from s_groups g, "
                            "s_permissions p where g.group_name = 'Администраторы' and p.code in ('EDITDIRECTORY', "
                            "'SHOWLOCKS') on conflict do nothing"));
        // A new user has no memberships yet, so what is found at the end goes back to this
        // preparation and the two steps.
        const int user = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('adm', "
                                               "'Админ', 'A') returning user_id"))
                             .toInt();
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select %1, group_id from s_groups where "
                            "group_name = 'Администраторы'")
                 .arg(user));
        // The order matters: 110.1 works on the actions and groups as version 110 leaves them.
        RunStep(&UpdateVersion110);
        RunStep(&UpdateVersion110_1);
        // %1 is the user's id and %2 the group's name; the two chained arg calls fill them in that
        // order.
        const QString member = QStringLiteral("s_group_members m join s_groups g on g.group_id = m.group_id where "
                                              "m.user_id = %1 and g.group_name = '%2'");
        stillAdmin = count(member.arg(user).arg(QStringLiteral("Администраторы"))) == 1;
        hasEverything = count(member.arg(user).arg(QStringLiteral("Все разрешения"))) == 1;
        // Holds for both tests: the step sets the mark when it is missing and does not add a
        // second one when it is there.
        EXPECT_EQ(count(QStringLiteral("control where systemid = 'FIX' and varname = 'ADMIN_GROUP_UPDATED'")), 1);
        return Scalar(kGroupActions.arg(QStringLiteral("Администраторы"))).toString();
    }
};

TEST_F(UpdateVersion110_1Test, TheAdministratorsGroupKeepsOnlyAdministrationAndItsMembersMoveToEveryPermission)
{
    // Both flags start with the opposite of the expected value, so the checks cannot pass unless
    // cleanUp has set them.
    bool stillAdmin = true;
    bool hasEverything = false;
    // The administration actions the group got at version 109 stay; editing
    // directories, a document action, goes.
    EXPECT_EQ(cleanUp(false, stillAdmin, hasEverything),
              QStringLiteral("ARCHIVE,CHANGEUSERS,COMPACT,rootAdministration,SETPERMISSIONS,SETSETTINGS,SHOWLOCKS,"
                             "UNARCHIVE,UNDELETE"));
    // The member is moved, not copied: he leaves the administrators and keeps his rights through
    // the group with every permission.
    EXPECT_FALSE(stillAdmin);
    EXPECT_TRUE(hasEverything);
}

TEST_F(UpdateVersion110_1Test, AnAdministratorsGroupCleanedBeforeKeepsItsMembersAndActions)
{
    // Only this flag starts reversed against the first test, since with the mark in place the
    // member is expected to stay.
    bool stillAdmin = false;
    bool hasEverything = false;
    // With the mark set the list still has EDITDIRECTORY, and it has no rootAdministration, which
    // appears only when the clean-up really runs.
    EXPECT_EQ(cleanUp(true, stillAdmin, hasEverything),
              QStringLiteral("ARCHIVE,CHANGEUSERS,COMPACT,EDITDIRECTORY,SETPERMISSIONS,SETSETTINGS,SHOWLOCKS,UNARCHIVE,"
                             "UNDELETE"));
    EXPECT_TRUE(stillAdmin);
    // The mark does not hold this back: the member is in the group with every permission in both
    // cases.
    EXPECT_TRUE(hasEverything);
}

TEST_F(UpdateVersion110Test, AcceptingAndSendingBelongsToTheExchangeGroupsOnly)
{
    // Runs before the seeding, so the old action and the traders' right below are met by step
    // 110.1 and not by 110.
    RunStep(&UpdateVersion110);
    // Version 109 removed DOAGREE, so it can be inserted here anew. The old name and description
    // show whether the step overwrites an existing row.
    Exec(QStringLiteral("insert into s_permissions (code, name, description) values ('DOAGREE', 'старое', 'старое')"));
    // A right the step has to take away: the traders are not among the groups that exchange
    // documents.
    Exec(QStringLiteral("insert into s_perm_items (group_id, permission_id) select g.group_id, p.rec_id from s_groups g, "
                        "s_permissions p where g.group_name = 'Трейдеры' and p.code = 'DOAGREE'"));
    RunStep(&UpdateVersion110_1);
    // The step must bring the existing row up to date and not merely skip it because its code is
    // already there.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', name, description) from s_permissions where code = 'DOAGREE'")),
              QStringLiteral("Акцептовать и отправить|Разрешение на акцептовать и отправить"));
    // Lists every group holding the action, so one group too many fails as surely as a missing
    // one. The traders are no longer in it.
    EXPECT_EQ(Column(QStringLiteral("select g.group_name from s_perm_items i join s_permissions p on p.rec_id = "
                                    "i.permission_id join s_groups g on g.group_id = i.group_id where p.code = 'DOAGREE' "
                                    "order by 1")),
              QStringLiteral("Все разрешения,Дилеры,Участники клиринга,Участники ЭДО с депозитариями,"
                             "Участники ЭДО с КВБ,Участники ЭДО с регистраторами"));
}

// The duplicate gets a right and a link of its own, so deleting it without moving them first would
// lose both.
TEST_F(UpdateVersions110MinorsTest, DuplicateReferenceRowsGoAndTheirLinksAndRightsMoveToTheRowThatStays)
{
    // The constraint refuses a second row with the same type and code, so it has to go before the
    // duplicate can be seeded.
    Exec(QStringLiteral("alter table doc_type_code_reference drop constraint uq_doc_type_code_reference"));
    // Read before the duplicate is added, while the condition still finds a single row. This older
    // row is the one that has to stay.
    const int kept = Scalar(QStringLiteral("select rec_id from doc_type_code_reference where doc_type = 'REPORT' and "
                                           "order_type_id = 'GS001'"))
                         .toInt();
    const int duplicate = Scalar(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values "
                                                "('REPORT', 'GS001') returning rec_id"))
                              .toInt();
    // A new group has no other rights, so a right on the kept row can only have come from the
    // duplicate.
    const int group = Scalar(QStringLiteral("insert into s_groups (group_name) values ('Проверка') returning group_id")).toInt();
    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) values (%1, %2)").arg(group).arg(duplicate));
    const int category = Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbNewsletters'")).toInt();
    Exec(QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) values (%1, %2)")
             .arg(category)
             .arg(duplicate));

    RunStep(&UpdateVersion110_2);
    EXPECT_EQ(Column(QStringLiteral("select rec_id from doc_type_code_reference where doc_type = 'REPORT' and order_type_id = "
                                    "'GS001'")),
              QString::number(kept));
    // The right now points to the id that stayed. Exactly one row is expected, so it was neither
    // lost nor doubled.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights where group_id = %1 and doc_type_code_rec_id = %2").arg(group).arg(kept)), 1);
    // Had the category been linked to the kept row before, moving the second link must not leave
    // the same pair twice.
    EXPECT_EQ(count(QStringLiteral("doc_category_doc_type_codes where doc_category_id = %1 and doc_type_code_rec_id = %2")
                        .arg(category)
                        .arg(kept)),
              1);
    // The step has to put back the constraint dropped above, which is only possible once no
    // duplicates are left.
    EXPECT_EQ(count(QStringLiteral("information_schema.table_constraints where table_schema = current_schema() and "
                                   "constraint_name = 'uq_doc_type_code_reference'")),
              1);
}

// Type and code compare without regard to letter case, and two rows without a
// code are duplicates too: such a pair goes like an exact one.
TEST_F(UpdateVersions110MinorsTest, DuplicatesInOtherLetterCaseOrWithoutCodeGoToo)
{
    // Both fields are pieces of SQL: one is the row to insert, the other the condition that finds
    // the original and its duplicate together.
    struct Case
    {
        const char* duplicate;
        const char* sameRows;
    };
    // The null case has its own condition, because "order_type_id = null" would find nothing,
    // neither the original nor the duplicate.
    const Case cases[] = {
        {"('report', 'gs001')", "doc_type = 'REPORT' and order_type_id = 'GS001'"},
        {"('INFOLET', null)", "doc_type = 'INFOLET' and order_type_id is null"},
    };
    // Each pass drops the constraint again, since the step of the previous pass has put it back.
    for (const Case& c : cases) {
        Exec(QStringLiteral("alter table doc_type_code_reference drop constraint uq_doc_type_code_reference"));
        // Read while only the original is there, so that its id can be told from the duplicate's.
        const QString kept =
            Scalar(QStringLiteral("select rec_id from doc_type_code_reference where %1").arg(QLatin1String(c.sameRows)))
                .toString();
        Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values %1")
                 .arg(QLatin1String(c.duplicate)));

        RunStep(&UpdateVersion110_2);
        // Column joins all rows it finds, so a duplicate left behind would show as a second id
        // after the comma. For the first case this works because 'report' also matches 'REPORT'.
        EXPECT_EQ(Column(QStringLiteral("select rec_id from doc_type_code_reference where %1").arg(QLatin1String(c.sameRows))),
                  kept)
            << c.duplicate;
    }
}

TEST_F(UpdateVersions110MinorsTest, TheMinorStepsRunAgainAndLeaveTheSameRights)
{
    // With control in the list, the marks and the stored version are compared as well as the
    // rights.
    const std::initializer_list<const char*> tables = {"s_permissions", "s_perm_items", "doc_type_code_reference",
                                                       "s_users_doc_rights", "doc_category_doc_type_codes",
                                                       "s_users_doc_categories_rights", "control"};
    const QString before = dump(tables);
    // The last step run is the one the chain ended with, so the stored version in control must
    // also come out as before.
    for (void (*step)() : {&UpdateVersion110_1, &UpdateVersion110_2, &UpdateVersion110_3, &UpdateVersion110_4})
        RunStep(step);
    EXPECT_EQ(dump(tables), before);
    // The orders 42 and 61 are shown under the corporate actions only.
    EXPECT_EQ(Column(QStringLiteral("select distinct c.code from doc_category_doc_type_codes l join doc_categories c on "
                                    "c.doc_category_id = l.doc_category_id join doc_type_code_reference r on r.rec_id = "
                                    "l.doc_type_code_rec_id where r.doc_type = 'ORDER' and r.order_type_id in ('42', '61')")),
              QStringLiteral("kvbCorpActions"));
    // No user or group may hold a right on a document of the type RPZTANKT.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights ur join doc_type_code_reference r on r.rec_id = "
                                   "ur.doc_type_code_rec_id where r.doc_type = 'RPZTANKT'")),
              0);
}

// Four log entries are seeded and three are expected, since the view leaves out the one whose user
// does not exist.
TEST_F(UpdateVersions110MinorsTest, TheStatusHistoryShowsReadMarksAndSkipsUnknownUsers)
{
    const int user = Scalar(QStringLiteral("insert into s_users (user_code, user_name) values ('reader', 'Читатель') "
                                           "returning user_id"))
                         .toInt();
    // Y and N are the known marks and X is one without a meaning. User 999999 has no row in
    // s_users.
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id, p1) values (77, %1, 'CHNGDOCREAD', 'Y'), "
                        "(77, %1, 'CHNGDOCREAD', 'N'), (77, %1, 'CHNGDOCREAD', 'X'), (77, 999999, 'CHNGDOCREAD', 'Y')")
             .arg(user));
    // Descending order gives Y, X, N. A read mark has no earlier status, shown here as "-", and
    // the unknown mark X is still listed, with the text "Неизвестно".
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(from_doc_status_code, '-'), to_doc_status_code, "
                                    "to_doc_status_desc, user_code) from v_ui_doc_status_history where doc_id = 77 order by "
                                    "to_doc_status_code desc")),
              QStringLiteral("-|Y|Прочтено|reader,-|X|Неизвестно|reader,-|N|Не прочтено|reader"));
}

// The lines of a pledgee row: a line that cannot be made is left out, the
// others stay (a missing value never empties the whole text).
TEST_F(UpdateVersions110MinorsTest, PledgeeLinesSkipALineWithAMissingValueInsteadOfLosingAll)
{
    // The dictionary turns the codes TMOB and TINN into the words expected below. ZZZZ and OTHR
    // are not added here.
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, in_use, "
                        "schema_type, version) values ('PHNE', 'TMOB', 'TMOB', 'Мобильный', 'Y', 'PARTAD', 'FRD_11_01'), "
                        "('IDTP', 'TINN', 'TINN', 'ИНН', 'Y', 'PARTAD', 'FRD_11_01') on conflict do nothing"));
    // The address in the middle is null. Joining a null to a text gives null, so a careless
    // function would lose the two good addresses as well.
    Exec(QStringLiteral("insert into pg_emails (ol_blocked_id, email_id, email) values (1, 1, 'a@depo.ru'), (1, 2, null), "
                        "(1, 3, 'b@depo.ru')"));
    // TINN takes its description from the dictionary and OTHR from the narrative. The third row
    // has no narrative and the fourth an unknown type, so neither can make a line.
    Exec(QStringLiteral("insert into pg_ident_docs (ol_blocked_id, ident_doc_id, doc_id, id_type, narrative) values "
                        "(1, 1, '7701', 'TINN', null), (1, 2, '55', 'OTHR', 'Паспорт'), (1, 3, '66', 'OTHR', null), "
                        "(1, 4, '88', 'ZZZZ', null)"));
    // Of the three phones only the first is expected: the second has a type without a dictionary
    // entry and the third belongs to another person type.
    Exec(QStringLiteral("insert into phones (phone_id, person_id, person_type, phone_type, phone_num) values "
                        "(990001, 1, 'PL', 'TMOB', '+7 900'), (990002, 1, 'PL', 'ZZZZ', '+7 901'), "
                        "(990003, 1, 'O2', 'TMOB', '+7 902')"));
    struct Case {
        const char* call;
        const char* expected;
    };
    // Document 55 comes before 7701 although its ident_doc_id is higher, so the lines do not
    // follow that id. The calls for id 2 have no rows and give an empty text.
    const Case cases[] = {
        {"f_get_emails_to_row(1)", "a@depo.ru\nb@depo.ru\n"},
        {"f_get_emails_to_row(2)", ""},
        {"f_get_ident_docs_to_row(1)",
         "Идентификатор лица: 55\nТип идентификатора: OTHR- Паспорт\n"
         "Идентификатор лица: 7701\nТип идентификатора: TINN- ИНН\n"},
        {"f_get_ident_docs_to_row(2)", ""},
        {"f_get_phones_to_row(1)", "+7 900 (Мобильный)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select %1").arg(QLatin1String(c.call))), QString::fromUtf8(c.expected)) << c.call;
    // The report text for the pledgees also has to be registered, once, as number 6 of form 501.
    EXPECT_EQ(count(QStringLiteral("SQL_descriptors where order_desc_id = 501 and SQL_ID = 'rep62_6_v2' and SQL_TYPE = 'RPT' "
                                   "and NUM = 6")),
              1);
}

TEST_F(UpdateVersions110MinorsTest, CertificateAndSignatureColumnsAreWideAndAWiderOneIsNotShortened)
{
    struct Case {
        const char* table;
        const char* column;
    };
    // One column for each kind of table the step widens; s_change_log.p5 is also the one made
    // wider by hand below.
    const Case cases[] = {{"certificates", "subj"}, {"sig_keys", "key_id"}, {"imp_files_signs", "key_id"}, {"s_change_log", "p5"}};
    // Already wider than the 2000 characters the test asks for, so a step that set one fixed
    // length without looking would cut it back.
    Exec(QStringLiteral("alter table s_change_log alter column p5 type varchar(3000)"));
    RunStep(&UpdateVersion110_2);
    for (const Case& c : cases) {
        // A column without a limit has null as its maximum length. It is read as -1, which the
        // check accepts as wide enough.
        const int length = Scalar(QStringLiteral("select coalesce(character_maximum_length, -1) from information_schema.columns "
                                                 "where table_schema = current_schema() and table_name = '%1' and "
                                                 "column_name = '%2'")
                                      .arg(QLatin1String(c.table), QLatin1String(c.column)))
                               .toInt();
        EXPECT_TRUE(length == -1 || length >= 2000) << c.table << "." << c.column << " " << length;
    }
    // The loop above would also accept 2000 for this column; only the exact value shows that it
    // was not shortened.
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 's_change_log' and column_name = 'p5'")),
              QStringLiteral("3000"));
}

// The stored print and copy texts run on the database they were written for,
// filled as the workstation fills them.
TEST_F(UpdateVersions110MinorsTest, ThePrintAndCopyTextsOfBothNewFormatsRunOnTheirTables)
{
    // Copies the columns of order40 without any rows, so that the copy text has a table to work
    // on. A temporary table lives only as long as its connection.
    Exec(QStringLiteral("create temporary table tmp_order40 as select * from order40 where false"));
    struct Case {
        const char* sqlId;
        QVariantList args;
    };
    // The arguments fill the placeholders of each stored text in order. Most need one number, two
    // texts also take two strings before it, and the copy text takes table names as well.
    const Case cases[] = {
        {"rep62_1_v2", {QString(), QString(), 0}}, {"rep62_2_v2", {0}}, {"rep62_3_v2", {0}}, {"rep62_4_v2", {0}},
        {"rep62_5_v2", {0}}, {"rep62_6_v2", {0}}, {"rep62_7_v2", {0}}, {"rep62_8_v2", {0}}, {"rep62_9_v2", {0}},
        {"xml41_4", {0}}, {"report41_5", {QString(), QString(), 0}},
        {"order41_cpy6", {QStringLiteral("tmp_order40"), 0, QStringLiteral("order40"), 0}},
    };
    for (const Case& c : cases) {
        const QString stored = text(QStringLiteral("select SQL_str from SQLs where SQL_ID = '%1'").arg(QLatin1String(c.sqlId)));
        // Stops the test at once, since running a text that holds only this marker would just give
        // a confusing SQL error.
        ASSERT_FALSE(stored.contains(QStringLiteral("@NOT_WRITTEN_YET@"))) << c.sqlId;
        const QString sql = FormatText(stored, c.args);
        // The query is run directly and not through Exec, so that a failure can be reported with
        // the database's error and the filled text.
        QSqlQuery q(db());
        // Only success counts, not the rows: a missing table or column or a wrong number of
        // placeholders makes the database refuse the text even when it finds no data.
        EXPECT_TRUE(q.exec(sql)) << c.sqlId << ": " << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }
}

} // namespace
