// Versions 109 to 109.4: categories by code, the action tree, the rights on
// document types and categories, the predefined groups and the rights views.
#include "ChainStepTest.h"

#include "core/startup/Login.h"
#include "updatelib/SqlNames.h"

#include <QSqlDatabase>

// Checks by SQL what the steps 109 to 109.4 leave in a real database. A test seeds rows in the
// layout its fixture starts from, runs a step through RunStep and reads the result back with text,
// count, Column or Scalar. The fixture on 108 stands before the step, so its tests seed old
// columns such as object_id and query new ones such as user_id and group_id. The fixture on 109
// already stands at 109.4, so running a minor step there is a repeated run. Seeding has to come
// before the step whose effect is checked, and whole tables are compared through dump.
extern "C" void UpdateVersion109();
extern "C" void UpdateVersion109_1();
extern "C" void UpdateVersion109_2();
extern "C" void UpdateVersion109_3();
extern "C" void UpdateVersion109_4();

namespace {

// Starts from version 108, where s_permissions still has permission_id and permission_short_name.
// Once UpdateVersion109 has run, the same table is addressed by rec_id, code and name, so a
// statement written for one side of the step does not fit the other.
class UpdateVersion109Test : public ChainStepTest<108>
{
protected:
    // The actions of the old form that the tree places, where the database
    // does not have them yet.
    void addOldActions()
    {
        // Uses the old column names, so this has to run before the step. A row the database
        // already has stays as it is, because a conflict is skipped.
        Exec(QStringLiteral("insert into s_permissions (permission_id, permission_short_name, permission_descr) values "
                            "('DONEEDIT', 'Редактирование', ''), ('SIGNING', 'Подпись', ''), ('CREATE', 'Создание', ''), "
                            "('DELETE', 'Удаление', '') on conflict do nothing"));
    }
};
using UpdateVersion109MinorsTest = ChainStepTest<109>;

// The rights tables of version 109, each in a stable order.
const std::initializer_list<const char*> kRightsTables = {
    "s_permissions", "s_perm_items", "s_groups", "s_group_members", "doc_type_code_reference",
    "s_users_doc_rights", "doc_category_doc_type_codes", "s_users_doc_categories_rights"};

// The sign of the old object_id tells the owner apart: -5 becomes group 5, while 0 becomes user 0.
// The relation kind shows which of two equal rights was kept, since the two rows differ in nothing
// else.
TEST_F(UpdateVersion109Test, OldRightsBecomeUserAndGroupRowsAndADuplicateKeepsItsFirstRow)
{
    // A database whose key did not keep the same right out twice.
    Exec(QStringLiteral("alter table s_perm_items drop constraint pk_s_perm_items"));
    // Clears the rights that came with the database, so the seeded rows are the only old ones the
    // step has to convert.
    Exec(QStringLiteral("delete from s_perm_items"));
    // The first two rows are the same right for group 5 and differ in kind, 7 and then 8. The row
    // of user 12 names DOAGREE, an action the step removes.
    Exec(QStringLiteral("insert into s_perm_items (object_id, permission_id, relation_kind) values "
                        "(-5, 'SHOWREST', 7), (-5, 'SHOWREST', 8), (0, 'IMPORT', 1), (12, 'DOAGREE', 1)"));
    RunStep(&UpdateVersion109);
    EXPECT_EQ(storedVersion(), QStringLiteral("109"));

    // In the condition "and" binds before "or": for group 5 only SHOWREST counts, while for users
    // 0 and 12 any right would show. The expected text has kind 7 and not 8, and nothing for user
    // 12, whose only right went with its action.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(i.user_id::text, '-'), coalesce(i.group_id::text, '-'), "
                                    "p.code, i.relation_kind) from s_perm_items i join s_permissions p on p.rec_id = "
                                    "i.permission_id where i.group_id = 5 and p.code = 'SHOWREST' or i.user_id in (0, 12) "
                                    "order by i.rec_id")),
              QStringLiteral("-|5|SHOWREST|7,0|-|IMPORT|1"));
    // The new unique constraint can only be created once the repeated right is gone, so finding it
    // also shows that the duplicates were removed first.
    EXPECT_EQ(count(QStringLiteral("information_schema.table_constraints where table_schema = current_schema() and "
                                   "table_name = 's_perm_items' and constraint_name = 'uq_s_perm_items'")),
              1);
    EXPECT_FALSE(hasColumn(QStringLiteral("s_perm_items"), QStringLiteral("object_id")));
    // The actions themselves must be gone too, not only the rights that named them.
    EXPECT_EQ(count(QStringLiteral("s_permissions where code in ('AGREMTEXT', 'DOAGREE', 'DOEDIT')")), 0);
}

// Parents are compared by code and not by id, because ids are given by each database and may
// differ.
TEST_F(UpdateVersion109Test, ActionsFormATreeUnderFourRoots)
{
    // DONEEDIT and SIGNING are among the cases below, so they have to exist before the step can
    // give them a parent.
    addOldActions();
    RunStep(&UpdateVersion109);
    struct Case {
        const char* code;
        const char* expected; // parent|sort order
    };
    // "rootDocOperations|1" means the first place under that root. The last case is a root itself:
    // it has no parent and order 0, which gives "|0".
    const Case cases[] = {
        {"DONEEDIT", "rootDocOperations|1"}, {"IMPORTFROMCEDRTS", "rootDocOperations|8"},
        {"SIGNING", "rootControl|3"},        {"SHOWLOCKS", "rootAdministration|8"},
        {"REPOARCHIVEINFO", "rootOnline|2"}, {"SHOWREST", "rootOnline|1"},
        {"rootOnline", "|0"},
    };
    // The left join keeps a root in the result although it has no parent. The coalesce is needed
    // because concat_ws skips nulls: without it the root would read "0" instead of "|0".
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', coalesce(parent.code, ''), p.sort_order) from s_permissions p "
                                      "left join s_permissions parent on parent.rec_id = p.parent_id where p.code = '%1'")
                           .arg(QLatin1String(c.code))),
                  QString::fromUtf8(c.expected))
            << c.code;
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', name, description) from s_permissions where code = 'rootOnline'")),
              QStringLiteral("Талв онлайн|Корневой узел \"Талв онлайн\""));
}

// A category the catalog does not know is seeded with rows that depend on it, and beside it a
// document that must outlive it.
TEST_F(UpdateVersion109Test, UnknownCategoriesGoWithTheirColumnsAndFiltersAndTheirDocumentsStay)
{
    // The id is kept because after the step the category is gone and its dependent rows can only
    // be looked for by that number.
    const int id = Scalar(QStringLiteral("insert into doc_categories (caption, sql_str) values ('Чужая категория', "
                                         "'select 1') returning doc_category_id"))
                       .toInt();
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values (%1, 'doc_num', 'Номер')")
             .arg(id));
    // In doc_filters the category id stands in doc_category, not in doc_category_id as in
    // doc_list_columns, so the two checks below use different column names.
    Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'dread')").arg(id));
    // The document below has the status WORK, so the status is put in first, and left alone if it
    // is already there.
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, keep_status) values (990001, 'ORDER', 'WORK')"));
    RunStep(&UpdateVersion109);

    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Чужая категория'")), 0);
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(id)), 0);
    EXPECT_EQ(count(QStringLiteral("doc_filters where doc_category = %1").arg(id)), 0);
    // Categories only group documents for display here: removing one must not take a document
    // along.
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = 990001")), 1);
    // Every category of the catalog is there by its code, under its parent's code.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', caption, parent_code, expandable, tuneable) from doc_categories "
                                  "where code = 'kvbOrders'")),
              QStringLiteral("Поручения|KVBDocFlow|N|Y"));
    EXPECT_EQ(count(QStringLiteral("doc_categories where code = 'edoMarvetRegDocFlow'")), 1);
    // A category without a code would have no identity after this step, so the column has to
    // refuse null.
    EXPECT_EQ(text(QStringLiteral("select is_nullable from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'doc_categories' and column_name = 'code'")),
              QStringLiteral("NO"));
    // The parent is now named by parent_code, and the old link by id must not stay beside it as a
    // second source.
    EXPECT_FALSE(hasColumn(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id")));
}

// The user and the own group are seeded before the step, so the membership and the marks found
// afterwards can only come from the step.
TEST_F(UpdateVersion109Test, EveryUserJoinsTheGroupThatSeesAllCategoriesAndTheGroupsAreMarked)
{
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('ivanov', 'Иванов', 'A')"));
    Exec(QStringLiteral("insert into s_groups (group_name) values ('Своя группа')"));
    // CREATE and DELETE have to exist before the step, since the dealers are expected to hold them
    // at the end.
    addOldActions();
    RunStep(&UpdateVersion109);
    // Exactly one row is expected: none would leave the user without the categories, and two would
    // be a repeated membership.
    EXPECT_EQ(count(QStringLiteral("s_group_members m join s_users u on u.user_id = m.user_id join s_groups g on "
                                   "g.group_id = m.group_id where u.user_code = 'ivanov' and "
                                   "g.group_name = 'Все категории документов'")),
              1);
    // Counts the predefined groups only. The group seeded above must not be among the 11, which
    // the next check confirms by its "N".
    EXPECT_EQ(count(QStringLiteral("s_groups where default_group = 'Y'")), 11);
    EXPECT_EQ(text(QStringLiteral("select default_group from s_groups where group_name = 'Своя группа'")),
              QStringLiteral("N"));
    // The traders see the rests; the dealers do not.
    const QString actionsOf = QStringLiteral("select string_agg(p.code, ',' order by lower(p.code::text)) from s_perm_items i "
                                             "join s_permissions p on p.rec_id = i.permission_id join s_groups g on "
                                             "g.group_id = i.group_id where g.group_name = '%1'");
    EXPECT_EQ(text(actionsOf.arg(QStringLiteral("Трейдеры"))), QStringLiteral("SHOWREST"));
    // The codes are sorted without regard to letter case, so the joined text does not depend on
    // the order in which the rights were added.
    EXPECT_EQ(text(actionsOf.arg(QStringLiteral("Дилеры"))), QStringLiteral("CREATE,DELETE,SENDRECIEVEDOCS"));
    // "Все разрешения" holds every action with a parent.
    EXPECT_EQ(count(QStringLiteral("s_permissions p where p.parent_id is not null and not exists (select 1 from "
                                   "s_perm_items i join s_groups g on g.group_id = i.group_id where i.permission_id = "
                                   "p.rec_id and g.group_name = 'Все разрешения')")),
              0);
}

// Rights are taken away between two runs of the same step. If the second run filled the groups
// again, the dump would show the deleted rows coming back.
TEST_F(UpdateVersion109Test, TheGroupBlockRunsOnceAndASecondRunChangesNoRights)
{
    RunStep(&UpdateVersion109);
    // What an administrator changed after the first run stays changed.
    Exec(QStringLiteral("delete from s_perm_items where group_id = (select group_id from s_groups where group_name = 'Дилеры')"));
    // Rights on document types are removed as well as actions, because the step fills both tables
    // for a predefined group.
    Exec(QStringLiteral("delete from s_users_doc_rights where group_id = (select group_id from s_groups where group_name = "
                        "'Дилеры')"));
    // Taken after the deletions, so the state to be kept is the changed one and not what the first
    // run left.
    const QString before = dump(kRightsTables);
    RunStep(&UpdateVersion109);
    EXPECT_EQ(dump(kRightsTables), before);
    // The second run must also find the existing group instead of adding another one under the
    // same name.
    EXPECT_EQ(count(QStringLiteral("s_groups where group_name = 'Дилеры'")), 1);
}

// The step is made to fail on a foreign key in order to see that it is undone as a whole, the
// version included.
TEST_F(UpdateVersion109Test, AnUncodedCategoryThatRightsStillNameFailsTheStepAndNothingIsLost)
{
    // The first run brings the new layout, in which s_users_doc_categories_rights can refer to a
    // category by id.
    RunStep(&UpdateVersion109);
    // The first run made the code mandatory; this has to be lifted before a category without a
    // code can be inserted.
    Exec(QStringLiteral("alter table doc_categories alter column code drop not null"));
    const int id = Scalar(QStringLiteral("insert into doc_categories (caption) values ('Без кода') returning doc_category_id"))
                       .toInt();
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values (%1, 'doc_num', 'Номер')")
             .arg(id));
    // This right is what stops the step: while it names the category, the foreign key does not let
    // the category be deleted.
    Exec(QStringLiteral("insert into s_users_doc_categories_rights (group_id, doc_category_id) values (1, %1)").arg(id));
    // The first run stored 109. Setting an earlier version makes a failed run visible, because the
    // value must still be 108.1 afterwards.
    Exec(QStringLiteral("update control set VarValue = '108.1' where varname = 'SCHEMA_VERSION'"));

    // The error has to name the foreign key, so that a failure for some other reason does not pass
    // for the expected one.
    EXPECT_TRUE(failureOf(&UpdateVersion109).contains(QStringLiteral("fk_s_users_doc_categories_rights_doc_categories")));
    EXPECT_EQ(storedVersion(), QStringLiteral("108.1"));
    EXPECT_EQ(count(QStringLiteral("doc_categories where doc_category_id = %1").arg(id)), 1);
    // The list column belongs to the same category. It would be missing here if the failed step
    // had kept part of its work.
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(id)), 1);
}

TEST_F(UpdateVersion109Test, ReportCodesFallIntoDepoOrdersOrInformationRequestsByTheirText)
{
    // The two flags are independent: a code may belong to both folders, to one or to none.
    struct Case {
        const char* code;
        bool depoOrders;
        bool infoRequests;
    };
    // "4" goes to both folders and "4T1" only to the information requests, so the whole code
    // decides and not its first character. "T01" goes to neither.
    const Case cases[] = {
        {"0T1", true, false}, {"3T1", true, false}, {"4", true, true},    {"4T1", false, true},
        {"5", true, true},    {"8T1", true, false}, {"T01", false, false},
    };
    // A code that already exists is turned into a report code, so each case reaches the step with
    // the type REPORT whatever the database held before.
    for (const Case& c : cases)
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type) values ('%1', 'Отчет', 'REPORT') "
                            "on conflict (order_type_id) do update set doc_type = 'REPORT'")
                 .arg(QLatin1String(c.code)));
    // The report folders as an old database names them: by caption under
    // their parents, to be given their codes by the step.
    const auto category = [this](const QString& caption, int parent) {
        // A parent of 0 stands for the top level. It needs "is null", because comparing a column
        // with null by "=" finds no row.
        const QString where = parent > 0 ? QStringLiteral("parent_category_id = %1").arg(parent)
                                         : QStringLiteral("parent_category_id is null");
        // With no match min gives null, which coalesce turns into 0. With several matches the
        // smallest id is taken.
        const int found = Scalar(QStringLiteral("select coalesce(min(doc_category_id), 0) from doc_categories where "
                                                "caption = %1 and %2")
                                     .arg(SqlLiteral(caption), where))
                              .toInt();
        if (found > 0)
            return found;
        // Only reached when nothing was found, so a folder the database already has is not added
        // twice. The top level is written as a bare null, not as a quoted text.
        return Scalar(QStringLiteral("insert into doc_categories (caption, parent_category_id) values (%1, %2) "
                                     "returning doc_category_id")
                          .arg(SqlLiteral(caption), parent > 0 ? QString::number(parent) : QStringLiteral("null")))
            .toInt();
    };
    // The inner call runs first and gives the id of the top folder, under which the report folder
    // is then found or created.
    const int reports = category(QStringLiteral("Отчеты"), category(QStringLiteral("Документооборот с КВБ"), 0));
    category(QStringLiteral("По поручениям депо"), reports);
    category(QStringLiteral("Информационные запросы"), reports);
    RunStep(&UpdateVersion109);
    // %1 is the folder's code and %2 the report code. The folders were seeded by caption only, so
    // a match also shows that the step gave them their codes.
    const QString linked = QStringLiteral("select count(*) from doc_category_doc_type_codes l join doc_categories c on "
                                          "c.doc_category_id = l.doc_category_id join doc_type_code_reference r on "
                                          "r.rec_id = l.doc_type_code_rec_id where c.code = '%1' and r.doc_type = "
                                          "'REPORT' and r.order_type_id = '%2'");
    for (const Case& c : cases) {
        // Only the presence of a link counts, so the result is compared as a yes or no with the
        // flag of the case.
        EXPECT_EQ(Scalar(linked.arg(QStringLiteral("kvbReportDepoOrders"), QLatin1String(c.code))).toInt() > 0,
                  c.depoOrders)
            << c.code;
        EXPECT_EQ(Scalar(linked.arg(QStringLiteral("kvbReportInfoRequests"), QLatin1String(c.code))).toInt() > 0,
                  c.infoRequests)
            << c.code;
    }
}

// The fixture has already run these steps, so the loop is their second run and the dump must come
// out the same.
TEST_F(UpdateVersion109MinorsTest, TheMinorStepsRunAgainWithoutChangingTheRights)
{
    EXPECT_EQ(storedVersion(), QStringLiteral("109.4"));
    const QString before = dump(kRightsTables);
    // The steps run in ascending order, as in the chain, since a later step may rely on what an
    // earlier one left.
    for (void (*step)() : {&UpdateVersion109_1, &UpdateVersion109_2, &UpdateVersion109_3, &UpdateVersion109_4})
        RunStep(step);
    EXPECT_EQ(dump(kRightsTables), before);
    // Roots only hold the tree together: at this version no user or group may have a right on an
    // action without a parent.
    EXPECT_EQ(count(QStringLiteral("s_perm_items i join s_permissions p on p.rec_id = i.permission_id where p.parent_id is "
                                   "null")),
              0);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where doc_type = 'REPORT' and order_type_id in ('GS101', "
                                   "'MA101', 'IS40A')")),
              3);
}

TEST_F(UpdateVersion109MinorsTest, CodesThatAreNotShownOnTheirOwnAreRemovedWithTheirLinksAndRights)
{
    // Without this the constraint could refuse the second OWNREQ row seeded below.
    Exec(QStringLiteral("alter table doc_type_code_reference drop constraint uq_doc_type_code_reference"));
    Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('CORPACT', null), "
                        "('REPORT', 'ФайлK'), ('REPORT', 'N/A'), ('OWNREQ', null)"));
    // Group 1 gets rights on the rows that are to go, so the step has to deal with the rights as
    // well as with the codes.
    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select 1, rec_id from "
                        "doc_type_code_reference where order_type_id in ('ФайлK', 'N/A') or doc_type = 'CORPACT'"));
    // Remembered before the step, because the one OWNREQ row left at the end must not be the one
    // with the smallest id.
    const int firstOwnreq = Scalar(QStringLiteral("select min(rec_id) from doc_type_code_reference where doc_type = 'OWNREQ'")).toInt();
    RunStep(&UpdateVersion109_3);
    // "and" binds before "or": CORPACT only counts without a code, while the other two codes count
    // under any document type.
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where doc_type = 'CORPACT' and order_type_id is null "
                                   "or order_type_id in ('ФайлK', 'N/A')")),
              0);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where doc_type = 'OWNREQ'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where rec_id = %1").arg(firstOwnreq)), 0);
}

// Who the user is comes from the login of the workstation's connection.
TEST_F(UpdateVersion109MinorsTest, TwoUsersOnTwoConnectionsSeeTheirOwnRightsThroughTheSameView)
{
    // This user gets a right of his own and the next one gets his through a group, so the view is
    // tested on both ways.
    const int ivanov = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('ivanov', "
                                             "'Иванов', 'A') returning user_id"))
                           .toInt();
    const int petrov = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('petrov', "
                                             "'Петров', 'A') returning user_id"))
                           .toInt();
    const int group = Scalar(QStringLiteral("insert into s_groups (group_name) values ('Проверка') returning group_id")).toInt();
    Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2)").arg(petrov).arg(group));
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select %1, rec_id from "
                        "doc_type_code_reference where doc_type = 'REPORT' and order_type_id = 'GS001'")
             .arg(ivanov));
    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select %1, rec_id from "
                        "doc_type_code_reference where doc_type = 'ORDER' and order_type_id = '61'")
             .arg(group));

    // Each connection is a database session of its own, so the user set on one must not be seen on
    // the other.
    QSqlDatabase first = database().openAnother(QStringLiteral("rights_first"));
    QSqlDatabase second = database().openAnother(QStringLiteral("rights_second"));
    // The first login carries a domain before the name and the second does not; both users must be
    // recognized.
    ApplySessionUser(first, ivanov, QStringLiteral("DEPO\\ivanov"));
    ApplySessionUser(second, petrov, QStringLiteral("petrov"));
    // With no rights string_agg gives null, which coalesce turns into an empty text, so a missing
    // right shows as a plain difference.
    const QString rights = QStringLiteral("select coalesce(string_agg(doc_type || '/' || coalesce(order_type_id, ''), ',' "
                                          "order by doc_type, order_type_id), '') from v_users_doc_rights");
    EXPECT_EQ(DatabaseTest::Scalar(first, rights).toString(), QStringLiteral("REPORT/GS001"));
    EXPECT_EQ(DatabaseTest::Scalar(second, rights).toString(), QStringLiteral("ORDER/61"));
    // The order folders come with a right on an order type.
    const QString folders = QStringLiteral("select count(*) from v_users_doc_categories_rights v join doc_categories c on "
                                           "c.doc_category_id = v.doc_category_id where c.code = 'kvbOrders'");
    // The right on REPORT/GS001 does not open the order folder, while ORDER/61, held through the
    // group, does.
    EXPECT_EQ(DatabaseTest::Scalar(first, folders).toInt(), 0);
    EXPECT_EQ(DatabaseTest::Scalar(second, folders).toInt(), 1);

    // Outside the workstation the database login stands for the user.
    QSqlDatabase plain = database().openAnother(QStringLiteral("rights_plain"));
    // Memberships of the login's own user are removed, so that rights from groups do not mix with
    // the single right given below.
    Exec(QStringLiteral("delete from s_group_members where user_id in (select user_id from s_users where user_code = "
                        "current_user)"));
    const int own = DatabaseTest::Scalar(plain, QStringLiteral("insert into s_users (user_code, user_name, user_status) "
                                                               "values (current_user, 'Сервер', 'A') returning user_id"))
                        .toInt();
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select %1, rec_id from "
                        "doc_type_code_reference where doc_type = 'REPORT' and order_type_id = 'MS007'")
             .arg(own));
    // No ApplySessionUser was called on this connection, so the user can only be found by
    // current_user.
    EXPECT_EQ(DatabaseTest::Scalar(plain, rights).toString(), QStringLiteral("REPORT/MS007"));
}

} // namespace
