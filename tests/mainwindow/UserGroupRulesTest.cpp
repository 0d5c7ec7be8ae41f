/*
 * Runs the saving and deleting rules for users and groups against the database and compares both
 * the rows and the journal. An editor model is loaded by id, with -1 for a new row, its groups or
 * users are moved between the members and others lists, and Save either returns a check naming the
 * refusal or throws when the database fails. DeleteUser and DeleteGroup ask through the message
 * service, so a test sets the answer before calling them. Journal entries end in Y or N, and a
 * failed change leaves its N entries behind although its rows are rolled back.
 */
#include "core/Exceptions.h"
#include "mainwindow/admin/UserGroupRules.h"

#include "AdminRightsTestSupport.h"

#include <QSqlQuery>

namespace {

// Adds the lookups shared by the tests of both editors and of deletion.
class UserGroupRulesTest : public AdminRightsTest
{
protected:
    // Counts only rows with status A, so a deleted user, who keeps a row with status D, does not
    // disturb the number.
    int ActiveUsers() { return Scalar(QStringLiteral("select count(*) from s_users where user_status = 'A'")).toInt(); }
    // Returns the ids as one comma-separated string; the ordering makes it comparable with a fixed
    // text.
    QString MembersOf(int group)
    {
        return Column(QStringLiteral("select user_id from s_group_members where group_id = %1 order by user_id").arg(group));
    }
    // Include and Exclude take a position in a list, while the tests know ids. Each move changes
    // both lists, so the position is looked up right before each call and not kept. Returns -1
    // when the id is not in the list.
    int IndexOf(const TListItems& items, int id)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].id == id)
                return i;
        return -1;
    }
};

TEST_F(UserGroupRulesTest, TheUserEditorRefusesWhatItMustAndWritesNothingThen)
{
    AddUser(QStringLiteral("taken"));
    const int gone = AddUser(QStringLiteral("gone"), QStringLiteral("D"));
    // Each refusal names the field at fault along with the message. Spaces alone count as empty,
    // and "TAKEN" collides with the stored "taken", so codes are compared without regard to case.
    const struct
    {
        const char* code;
        const char* name;
        const char* message; // empty: saved
        TEditField field;
    } cases[] = {
        {"  ", "Имя", "Не указан код пользователя", TEditField::Code},
        {"new1", " ", "Не указано имя пользователя", TEditField::Name},
        {"TAKEN", "Другой", "Пользователь с указанным кодом\rуже заведен в системе", TEditField::Code},
        {"gone", "Вернувшийся", "", TEditField::None}, // the code of a deleted user is free again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Taken anew in each pass, so the count must grow by one for the saved case and stay put
        // for the three refused ones.
        const int before = ActiveUsers();
        TEditUserModel user;
        user.SetUserID(-1);
        user.SetCode(QString::fromUtf8(c.code));
        user.SetName(QString::fromUtf8(c.name));
        const TSaveCheck check = user.Save();
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(ActiveUsers(), before + (check.Saved() ? 1 : 0));
        if (check.Saved()) {
            // Reusing the code makes a new row; the deleted user is not brought back to life under
            // the old id.
            EXPECT_NE(user.UserID(), gone);
        }
    }
    // One entry for four attempts: the refused ones leave no trace in the journal.
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("1|Создание новой учетной записи|Новый пользователь||Вернувшийся|Y")});
}

TEST_F(UserGroupRulesTest, ANewUsersMembershipsAndEntriesAttachToItsOwnRowWhileAnotherWorkstationInsertsOne)
{
    const int group = AddGroup(QStringLiteral("Операторы"));
    // Another workstation's user holds the highest id before ours is read back.
    QSqlQuery other(Other());
    ASSERT_TRUE(other.exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) "
                                          "values (900000, 'elsewhere', 'Чужой', 'A')")));
    TEditUserModel user;
    user.SetUserID(-1);
    EXPECT_EQ(user.Caption(), QStringLiteral("Новый пользователь"));
    // The fields are assigned directly here, not through SetCode and SetName; Save takes the
    // values as they stand.
    user.code = QStringLiteral("ivanov");
    user.name = QStringLiteral("Иванов");
    user.Include(IndexOf(user.others, group));
    ASSERT_TRUE(user.Save().Saved());

    // The id is found by the code, independently of the model, and then compared with what the
    // model and the membership row hold.
    const int own = Scalar(QStringLiteral("select user_id from s_users where user_code = 'ivanov'")).toInt();
    EXPECT_EQ(user.UserID(), own);
    EXPECT_EQ(MembersOf(group), QString::number(own));
    // The account comes first and the membership second, already under the name just given to the
    // user.
    EXPECT_EQ(Journal(), (QStringList{QStringLiteral("1|Создание новой учетной записи|Новый пользователь||Иванов|Y"),
                                      QStringLiteral("4|Добавлена группа пользователю|Иванов||Операторы|Y")}));
}

TEST_F(UserGroupRulesTest, AnExistingUserJournalsOnlyWhatChangedAndMembershipByIdAgainstTheLoadedList)
{
    // The three groups cover the three outcomes: one stays, one is left, one is joined. The user
    // starts as a member of the first two.
    const int user = AddUser(QStringLiteral("petrov"));
    const int kept = AddGroup(QStringLiteral("Оставшаяся"));
    const int left = AddGroup(QStringLiteral("Покинутая"));
    const int joined = AddGroup(QStringLiteral("Новая"));
    AddMember(user, kept);
    AddMember(user, left);

    TEditUserModel model;
    model.SetUserID(user);
    EXPECT_EQ(model.Caption(), QStringLiteral("Пользователь petrov"));
    // Loading fills the fields without counting as a change.
    EXPECT_FALSE(model.modified);
    // Unchanged and saved: nothing journaled.
    ASSERT_TRUE(model.Save().Saved());
    EXPECT_TRUE(Journal().isEmpty());

    // A group moved out and back writes nothing; a renamed user one entry.
    model.Exclude(IndexOf(model.members, kept));
    // Exclude has just moved the group to the other list, so it must be searched for there.
    // Membership is compared by id with the loaded list, and the round trip therefore adds up to
    // no change.
    model.Include(IndexOf(model.others, kept));
    model.Exclude(IndexOf(model.members, left));
    model.Include(IndexOf(model.others, joined));
    model.SetName(QStringLiteral("Петров П."));
    EXPECT_TRUE(model.modified);
    ASSERT_TRUE(model.Save().Saved());
    // The group that stays was created before the joined one, so its id is expected first.
    EXPECT_EQ(Column(QStringLiteral("select group_id from s_group_members where user_id = %1 order by group_id").arg(user)),
              QStringLiteral("%1,%2").arg(kept).arg(joined));
    // The account change comes first, then removals, then additions. The membership entries
    // already carry the new name "Петров П." and not "petrov".
    EXPECT_EQ(Journal(),
              (QStringList{QStringLiteral("2|Изменено значение учетной записи|Имя пользователя|petrov|Петров П.|Y"),
                           QStringLiteral("4|Удалена группа у пользователя|Петров П.|Покинутая||Y"),
                           QStringLiteral("4|Добавлена группа пользователю|Петров П.||Новая|Y")}));
}

TEST_F(UserGroupRulesTest, AFailingMembershipStatementUndoesTheWholeSaveAndJournalsItAsFailed)
{
    const int user = AddUser(QStringLiteral("sidorov"));
    const int former = AddGroup(QStringLiteral("Прежняя"));
    const int first = AddGroup(QStringLiteral("Первая"));
    const int second = AddGroup(QStringLiteral("Вторая"));
    AddMember(user, former);
    // Only inserts into the membership table are refused. Changing the code and leaving the former
    // group do not touch that rule, so finding both undone afterwards shows that the save is one
    // transaction.
    FailOn(QStringLiteral("s_group_members"), QStringLiteral("insert"));
    TEditUserModel model;
    model.SetUserID(user);
    model.SetCode(QStringLiteral("sidorov2"));
    model.Exclude(IndexOf(model.members, former));
    model.Include(IndexOf(model.others, first));
    model.Include(IndexOf(model.others, second));
    // A broken rule comes back as a check with a message, but a database failure leaves Save as an
    // exception.
    EXPECT_THROW(model.Save(), std::exception);
    // Builds the same four entries for either outcome. With N, all four are expected, including
    // the second group, which follows the failing insert. The entries name the user "sidorov" even
    // on success, because only the code changes and not the name.
    const auto entries = [](const QString& ok) {
        return QStringList{QStringLiteral("2|Изменено значение учетной записи|"
                                          "Пользователь PostgreSQL/Пользователь ОС|sidorov|sidorov2|")
                               + ok,
                           QStringLiteral("4|Удалена группа у пользователя|sidorov|Прежняя||") + ok,
                           QStringLiteral("4|Добавлена группа пользователю|sidorov||Первая|") + ok,
                           QStringLiteral("4|Добавлена группа пользователю|sidorov||Вторая|") + ok};
    };
    EXPECT_EQ(Journal(), entries(QStringLiteral("N")));
    const QString groupsOfUser =
        QStringLiteral("select group_id from s_group_members where user_id = %1 order by group_id").arg(user);
    // The former group is still the only one: neither the removal nor any addition survived.
    EXPECT_EQ(Column(groupsOfUser), QString::number(former));
    EXPECT_EQ(Scalar(QStringLiteral("select user_code from s_users where user_id = %1").arg(user)).toString(),
              QStringLiteral("sidorov"));

    // Saved again once the cause is gone: the whole change is made this time.
    Exec(QStringLiteral("drop trigger t_refuse_s_group_members on s_group_members"));
    // The model still holds the unsaved changes after the exception, so the same object can be
    // saved again without repeating the edits.
    ASSERT_TRUE(model.Save().Saved());
    // The failed entries stay in the journal, and the successful attempt adds its own four after
    // them.
    EXPECT_EQ(Journal(), entries(QStringLiteral("N")) + entries(QStringLiteral("Y")));
    EXPECT_EQ(Column(groupsOfUser), QStringLiteral("%1,%2").arg(first).arg(second));
    EXPECT_EQ(Scalar(QStringLiteral("select user_code from s_users where user_id = %1").arg(user)).toString(),
              QStringLiteral("sidorov2"));
}

TEST_F(UserGroupRulesTest, ANewGroupWhoseMembersCannotBeWrittenIsNotCreated)
{
    const int user = AddUser(QStringLiteral("kuzin"));
    FailOn(QStringLiteral("s_group_members"), QStringLiteral("insert"));
    TEditGroupModel model;
    // Starts a new group that is not preinstalled, so its name may be set.
    model.SetGroupID(-1, false);
    model.SetName(QStringLiteral("Пробная"));
    model.Include(IndexOf(model.others, user));
    EXPECT_THROW(model.Save(), std::exception);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_groups where group_name = 'Пробная'")).toInt(), 0);
    // The id must fall back to -1 along with the rolled back row. Otherwise the next Save would
    // take the group for an existing one and have no row to update.
    EXPECT_EQ(model.GroupID(), -1);
    Exec(QStringLiteral("drop trigger t_refuse_s_group_members on s_group_members"));
    ASSERT_TRUE(model.Save().Saved());
    // The second attempt creates the group and its member together, under the id the model now
    // reports.
    EXPECT_EQ(MembersOf(model.GroupID()), QString::number(user));
}

TEST_F(UserGroupRulesTest, DeletingAUserAsksAndRefusesWithoutTheRightOrForOneself)
{
    const int user = AddUser(QStringLiteral("kozlov"));
    // The name is made different from the code, so the question and the journal show which of the
    // two each of them uses.
    Exec(QStringLiteral("update s_users set user_name = 'Козлов' where user_id = %1").arg(user));
    // Reads the stored status afresh, so the refusal and the deletion are judged by the row
    // itself.
    const auto status = [&] {
        return Scalar(QStringLiteral("select user_status from s_users where user_id = %1").arg(user)).toString();
    };

    EXPECT_FALSE(DeleteUser(user)); // the tester holds no rights yet
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("У Вас нет прав для совершения этой операции."));

    GrantAll();
    // All rights are granted by now, so this refusal comes only from the user being the tester's
    // own account.
    EXPECT_FALSE(DeleteUser(userId));
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Невозможно удалить \"собственного\" пользователя"));

    // Declining leaves the status as it was and writes nothing to the journal, not even a failed
    // entry.
    messages.Answer(IDNO);
    EXPECT_FALSE(DeleteUser(user));
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Удалить пользователя «Козлов»?"));
    EXPECT_EQ(status(), QStringLiteral("A"));
    EXPECT_TRUE(Journal().isEmpty());

    messages.Answer(IDYES);
    EXPECT_TRUE(DeleteUser(user));
    // Deleting a user changes the status to D and keeps the row.
    EXPECT_EQ(status(), QStringLiteral("D"));
    // The old value gathers both the name and the code into one text, and the new value is empty
    // because nothing replaces them.
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("3|Удален пользователь|Козлов|Имя пользователя - \"Козлов\"; "
                                                    "Пользователь PostgreSQL/Пользователь ОС - \"kozlov\"||Y")});
}

TEST_F(UserGroupRulesTest, TheGroupEditorJournalsANewNameOnlyAndRefusesADuplicate)
{
    const int member = AddUser(QStringLiteral("orlov"));
    AddGroup(QStringLiteral("Бухгалтерия"));
    TEditGroupModel group;
    // The second argument is left out here; the preinstalled group further down passes true for
    // it.
    group.SetGroupID(-1);
    EXPECT_EQ(group.Caption(), QStringLiteral("Новая группа"));
    group.SetName(QStringLiteral(" "));
    EXPECT_EQ(group.Save().message, QStringLiteral("Не указано название группы"));
    // Differs from the stored name only in case, so the comparison must ignore case for Cyrillic
    // letters too.
    group.SetName(QStringLiteral("БУХГАЛТЕРИЯ"));
    EXPECT_EQ(group.Save().message, QStringLiteral("Группа с указанным названием\rуже заведена в системе"));
    // The same model goes on after two refusals; neither of them may leave an entry in the journal
    // checked at the end.
    group.SetName(QStringLiteral("Казначейство"));
    group.Include(IndexOf(group.others, member));
    ASSERT_TRUE(group.Save().Saved());
    const int id = GroupId(QStringLiteral("Казначейство"));
    EXPECT_EQ(group.GroupID(), id);
    EXPECT_EQ(MembersOf(id), QString::number(member));

    TEditGroupModel again;
    // Loaded into a second model, so the comparison starts from the stored name and members and
    // not from the edits above.
    again.SetGroupID(id);
    // A member moved out and back and the unchanged name write nothing.
    again.Exclude(IndexOf(again.members, member));
    again.Include(IndexOf(again.others, member));
    ASSERT_TRUE(again.Save().Saved());
    EXPECT_EQ(MembersOf(id), QString::number(member));
    // Continues on a model that has already been saved once without changes.
    again.SetName(QStringLiteral("Казна"));
    again.Exclude(IndexOf(again.members, member));
    ASSERT_TRUE(again.Save().Saved());
    // The member appears as two texts with one in brackets, both "orlov" here because AddUser gave
    // the user a name equal to the code. The removal is filed under the new group name, "Казна",
    // since the rename comes before it.
    EXPECT_EQ(Journal(), (QStringList{QStringLiteral("1|Создана новая группа|Новая группа пользователей||Казначейство|Y"),
                                      QStringLiteral("4|Группе добавлен пользователь|Казначейство||orlov ( orlov )|Y"),
                                      QStringLiteral("2|Изменено наименование группы|Наименование группы|Казначейство|Казна|Y"),
                                      QStringLiteral("4|Удален пользователь из группы|Казна|orlov ( orlov )||Y")}));
}

TEST_F(UserGroupRulesTest, APreinstalledGroupKeepsItsNameAndCannotBeDeletedButItsMembersChange)
{
    GrantAll();
    const int member = AddUser(QStringLiteral("belov"));
    // The Y marks the stored group as preinstalled; the model is told the same by the second
    // argument of SetGroupID.
    const int id = AddGroup(QStringLiteral("Встроенная"), QStringLiteral("Y"));
    TEditGroupModel group;
    group.SetGroupID(id, true);
    group.SetName(QStringLiteral("Переименованная"));
    group.Include(IndexOf(group.others, member));
    // A new name for a preinstalled group is dropped without a refusal: Save succeeds and writes
    // the member, and the stored name stays.
    ASSERT_TRUE(group.Save().Saved());
    EXPECT_EQ(Scalar(QStringLiteral("select group_name from s_groups where group_id = %1").arg(id)).toString(),
              QStringLiteral("Встроенная"));
    EXPECT_EQ(MembersOf(id), QString::number(member));

    // The rights are granted and the answer would be Yes, so only the preinstalled mark can stop
    // the deletion.
    messages.Answer(IDYES);
    EXPECT_FALSE(DeleteGroup(id));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_groups where group_id = %1").arg(id)).toInt(), 1);
    // The added member is the only entry; neither the dropped rename nor the refused deletion is
    // journaled.
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("4|Группе добавлен пользователь|Встроенная||belov ( belov )|Y")});
}

// Supplies a group that owns a row in every table its deletion has to clear, and the names under
// which the journal mentions them.
class GroupDeletionTest : public UserGroupRulesTest
{
protected:
    // A group with a member and one right of each of the four kinds.
    int GroupWithRights()
    {
        const int group = AddGroup(QStringLiteral("Удаляемая"));
        member = AddUser(QStringLiteral("frolov"));
        AddMember(member, group);
        // The marker %1 occurs in each statement, and one arg() call fills them all with the group
        // id. Where several rows could match, min() fixes the choice, so that Category() and
        // Kind() can find the same row again.
        Exec(QStringLiteral("insert into s_perm_items (group_id, permission_id, relation_kind) "
                            "select %1, rec_id, 1 from s_permissions where code = 'SIGNING';"
                            "insert into s_users_dictionaries_rights (group_id, dictionary_rec_id) "
                            "select %1, rec_id from dictionaries where code = 'Clients';"
                            "insert into s_users_doc_categories_rights (group_id, doc_category_id) "
                            "select %1, min(doc_category_id) from doc_categories where tuneable = 'Y';"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) "
                            "select %1, min(dc.doc_type_code_rec_id) from doc_category_doc_type_codes dc "
                            "join doc_categories c on c.doc_category_id = dc.doc_category_id where c.tuneable = 'Y'")
                 .arg(group));
        return group;
    }
    // Adds up the rows of five tables. GroupWithRights puts one in each, so an untouched group
    // gives 1+1+1+1+1 = 5 and a fully deleted one 0.
    int RightsRows(int group)
    {
        return Scalar(QStringLiteral("select (select count(*) from s_perm_items where group_id = %1) + "
                                     "(select count(*) from s_users_dictionaries_rights where group_id = %1) + "
                                     "(select count(*) from s_users_doc_categories_rights where group_id = %1) + "
                                     "(select count(*) from s_users_doc_rights where group_id = %1) + "
                                     "(select count(*) from s_group_members where group_id = %1)")
                          .arg(group))
            .toInt();
    }
    // The names the journal gives the four rights.
    QString Named(const QString& sql) { return Scalar(sql).toString(); }
    QString Permission() { return Named(QStringLiteral("select name from s_permissions where code = 'SIGNING'")); }
    QString Directory() { return Named(QStringLiteral("select name from dictionaries where code = 'Clients'")); }
    // Repeats the min() choice made in GroupWithRights and so names the category that was actually
    // granted.
    QString Category()
    {
        return Named(QStringLiteral("select caption from doc_categories where doc_category_id = "
                                    "(select min(doc_category_id) from doc_categories where tuneable = 'Y')"));
    }
    // Goes by the same joined min() as the insert; a different choice here would name another
    // document kind than the one granted.
    QString Kind()
    {
        return Named(QStringLiteral("select order_type_id from doc_type_code_reference where rec_id = "
                                    "(select min(dc.doc_type_code_rec_id) from doc_category_doc_type_codes dc "
                                    "join doc_categories c on c.doc_category_id = dc.doc_category_id where c.tuneable = 'Y')"));
    }
    // Filled by GroupWithRights; zero until then.
    int member = 0;
};

TEST_F(GroupDeletionTest, DeletesMembersAndEveryKindOfRightInOrderEachJournaled)
{
    GrantAll();
    const int group = GroupWithRights();
    messages.Answer(IDYES);
    EXPECT_TRUE(DeleteGroup(group));
    EXPECT_EQ(MessageTexts().last(), QStringLiteral("Удалить группу «Удаляемая»?"));
    EXPECT_EQ(RightsRows(group), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_groups where group_id = %1").arg(group)).toInt(), 0);
    const QStringList journal = Journal();
    // One member, four rights and the group itself make six. The assertion stops the test before
    // the indexing below could run past a shorter list.
    ASSERT_EQ(journal.size(), 6) << journal.join('\n').toStdString();
    EXPECT_EQ(journal[0], QStringLiteral("4|Удален пользователь из группы|Удаляемая|frolov||Y"));
    EXPECT_EQ(journal[1], QStringLiteral("5|Удалено разрешение|Удаляемая|%1||Y").arg(Permission()));
    EXPECT_EQ(journal[2], QStringLiteral("5|Удален доступ к справочнику|Удаляемая|%1||Y").arg(Directory()));
    EXPECT_EQ(journal[3], QStringLiteral("5|Удален доступ к категории документов|Удаляемая|%1||Y").arg(Category()));
    // Only the beginning and the end are compared; the text between the quotation marks is left
    // open.
    EXPECT_TRUE(journal[4].startsWith(QStringLiteral("6|Из группы разрешений «"))) << journal[4].toStdString();
    EXPECT_TRUE(journal[4].endsWith(QStringLiteral("» удалён документ|Удаляемая|%1||Y").arg(Kind())))
        << journal[4].toStdString();
    // The group goes last, after everything that refers to it, and its name stands both as the
    // object and as the old value.
    EXPECT_EQ(journal[5], QStringLiteral("3|Удалена группа|Удаляемая|Удаляемая||Y"));
}

TEST_F(GroupDeletionTest, AFailingStepLeavesTheGroupWholeAndJournalsEveryStepAsFailed)
{
    GrantAll();
    const int group = GroupWithRights();
    // In the order journaled by a successful deletion, this is the third of six steps. The member
    // and the permission come before it, so their rows survive only if the whole deletion is
    // rolled back.
    FailOn(QStringLiteral("s_users_dictionaries_rights"), QStringLiteral("delete"));
    messages.Answer(IDYES);
    EXPECT_THROW(DeleteGroup(group), std::exception);
    const QStringList journal = Journal();
    ASSERT_EQ(journal.size(), 6) << journal.join('\n').toStdString();
    // Steps before and after the failing one are marked N alike, since none of them took effect.
    for (const QString& entry : journal)
        EXPECT_TRUE(entry.endsWith(QStringLiteral("|N"))) << entry.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_groups where group_id = %1").arg(group)).toInt(), 1);
    EXPECT_EQ(RightsRows(group), 5); // members and every right stay with it
}

TEST_F(GroupDeletionTest, WithoutTheRightNothingIsAskedOrDeleted)
{
    const int group = GroupWithRights();
    EXPECT_FALSE(DeleteGroup(group));
    // The whole list is compared, not just its last message, which proves that no question came
    // before the refusal.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("У Вас нет прав для совершения этой операции.")});
    EXPECT_EQ(RightsRows(group), 5);
}

} // namespace
