/*
 * Loads, checks and saves user accounts and groups together with their memberships, and deletes
 * both. An editor model is filled by SetUserID or SetGroupID, which also keep a copy of what was
 * read; Save compares the edited state with that copy to find the journal entries and the
 * membership rows to write. Saves and deletions go through RunJournaled, which does the database
 * work in one transaction and writes the journal afterwards. After a successful Save the saved
 * state becomes the new copy, so the same model can go on being edited. The deletions first check
 * a permission and ask for confirmation.
 */
#include "mainwindow/admin/UserGroupRules.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/admin/RightsJournal.h"
#include "mainwindow/admin/RightsSql.h"
#include "core/data/ZeltTrans.h"

#include <exception>
#include <functional>

namespace {

const QString kNoRights = QStringLiteral("У Вас нет прав для совершения этой операции.");

// The select passed in must return the text in column 0 and the id in column 1.
TListItems GroupItems(const QString& sql, const QVariantList& params)
{
    TListItems items;
    for (const QVariantList& row : SelectRows(sql, params))
        items << TListItem{row.value(0).toString(), row.value(1).toInt()};
    return items;
}

// The select must return name, id and code in this order: the code is read from column 2, although
// the text shows it right after the name.
TListItems UserItems(const QString& sql, const QVariantList& params)
{
    TListItems items;
    for (const QVariantList& row : SelectRows(sql, params))
        items << TListItem{UserDisplayText(row.value(0).toString(), row.value(2).toString()), row.value(1).toInt()};
    return items;
}

// Runs the work in one transaction, then writes every entry with its outcome:
// the journal has its own connection, so an entry written before a rollback
// would report a change that never happened.
void RunJournaled(TAdmAction& record, const std::function<void()>& work, const QList<TAdmEntry>& entries)
{
    // The exception is held back so that the entries can still be written, marked as failed,
    // before the caller sees it.
    std::exception_ptr failure;
    try {
        InThreadTransaction(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // Each entry is copied, because the list is const and the outcome is known only now. All
    // entries get the same outcome, as the transaction succeeds or fails as a whole.
    for (TAdmEntry entry : entries) {
        entry.ok = !failure;
        WriteAdmEntry(record, entry);
    }
    // Passing the exception on keeps the caller from running what follows its call, where the
    // models take over the new id and values.
    if (failure)
        std::rethrow_exception(failure);
}

// The membership changes of both editors against the loaded list: removed
// ones first, then added ones.
struct TMembershipChange
{
    // The other side of the membership: a group in the user editor, a user in the group editor.
    TListItem item;
    bool added = false;
};

// With A and B loaded and B and C current, the result is A removed, then C added; B gives nothing.
// Only contents count, not positions, so an item moved out and back again leaves no change.
QList<TMembershipChange> MembershipChanges(const TListItems& loaded, const TListItems& current)
{
    QList<TMembershipChange> changes;
    for (const TListItem& item : ItemsMissingFrom(loaded, current))
        changes << TMembershipChange{item, false};
    for (const TListItem& item : ItemsMissingFrom(current, loaded))
        changes << TMembershipChange{item, true};
    return changes;
}

// The last two values are the state before and after: an added item appears only as the new value,
// a removed one only as the old. The object is the name of the user or group being edited.
TAdmEntry MembershipEntry(const TMembershipChange& change, bool fromUser, const QString& object)
{
    if (change.added)
        return {4,
                fromUser ? QStringLiteral("Добавлена группа пользователю") : QStringLiteral("Группе добавлен пользователь"),
                object, QString(), change.item.text};
    return {4,
            fromUser ? QStringLiteral("Удалена группа у пользователя") : QStringLiteral("Удален пользователь из группы"),
            object, change.item.text, QString()};
}

void WriteMembership(const QList<TMembershipChange>& changes, int userOrGroupId, bool fromUser)
{
    // For user 7 in the user editor, a change to group 3 gives user 7 and group 3; in the editor
    // of group 3, a change to user 7 gives the same pair. Both statements take the user first and
    // the group second, so one parameter list serves them.
    for (const TMembershipChange& change : changes) {
        const int user = fromUser ? userOrGroupId : change.item.id;
        const int group = fromUser ? change.item.id : userOrGroupId;
        ExecuteBound(change.added ? QStringLiteral("insert into s_group_members (user_id, group_id) values (:P0, :P1)")
                                  : QStringLiteral("delete from s_group_members where user_id = :P0 and group_id = :P1"),
                     {user, group});
    }
}

// Guards both deletions. The refusal message is issued here, so the callers simply return false.
bool HoldsChangeUsers()
{
    if (HasPermission(QString::fromLatin1(PermissionKey::ChangeUsers)))
        return true;
    LogMsgWarning(kNoRights);
    return false;
}

} // namespace

TListItems ItemsMissingFrom(const TListItems& from, const TListItems& minus)
{
    // The result keeps the order of the first list, which sets the order of the journal entries
    // and of the statements built from it.
    TListItems missing;
    for (const TListItem& item : from)
        if (!minus.contains(item))
            missing << item;
    return missing;
}

// "Operator" with the code "op1" becomes "Operator ( op1 )". This text also goes into the
// membership entries of the group editor.
QString UserDisplayText(const QString& name, const QString& code)
{
    return name + QStringLiteral(" ( ") + code + QStringLiteral(" )");
}

void TMembershipLists::Include(int otherIndex)
{
    // An index outside the list, such as -1 when nothing is selected, changes nothing and leaves
    // the modified flag alone.
    if (otherIndex < 0 || otherIndex >= others.size())
        return;
    // takeAt removes the item as it returns it, so the item never stands in both lists. It goes to
    // the end rather than to its place by id, which does no harm because saving compares contents
    // only.
    members << others.takeAt(otherIndex);
    modified = true;
}

// The reverse of Include. Moving an item out and back leaves the modified flag set, although Save
// then finds no membership change to write.
void TMembershipLists::Exclude(int memberIndex)
{
    if (memberIndex < 0 || memberIndex >= members.size())
        return;
    others << members.takeAt(memberIndex);
    modified = true;
}

// ---------------------------------------------------------------------------
// User editor

void TEditUserModel::SetUserID(int userId)
{
    FUserID = userId;
    // -1 stands for a user not yet in the table: the fields start empty and every group is on
    // offer.
    if (userId == -1) {
        code.clear();
        name.clear();
        members.clear();
        others = GroupItems(QStringLiteral("select g.group_name, g.group_id from s_groups g order by g.group_id"), {});
    } else {
        const TSqlRows user =
            SelectRows(QStringLiteral("select user_code, user_name from s_users where user_id = :P0"), {userId});
        if (user.isEmpty())
            throw Exception(QStringLiteral("Record not found"));
        code = user.first().value(0).toString();
        name = user.first().value(1).toString();
        members = GroupItems(QStringLiteral("select g.group_name, g.group_id from s_groups g, s_group_members gm "
                                            "where gm.user_id = :P0 and gm.group_id = g.group_id order by g.group_id"),
                             {userId});
        // Takes out the groups the select above returns, so no group stands in both lists. The
        // inner select declares its own g, which hides the outer one, so it does not depend on the
        // outer row.
        others = GroupItems(QStringLiteral("select g.group_name, g.group_id from s_groups g where g.group_id not in "
                                           "(select g.group_id from s_groups g, s_group_members gm "
                                           "where g.group_id = gm.group_id and gm.user_id = :P0) order by g.group_id"),
                            {userId});
    }
    // The copy Save compares with. It is taken after both branches, so for a new user it is empty
    // and every group chosen later counts as added.
    FUserCode = code;
    FUserName = name;
    FOldGroupList = members;
    modified = false;
}

// Uses the loaded or last saved name, so the caption does not follow the name while it is being
// typed.
QString TEditUserModel::Caption() const
{
    return FUserID == -1 ? QStringLiteral("Новый пользователь") : QStringLiteral("Пользователь %1").arg(FUserName);
}

void TEditUserModel::SetCode(const QString& value)
{
    // The flag is only raised here: typing the old value back does not clear it. Clearing is left
    // to a load or a successful Save.
    if (value != code)
        modified = true;
    code = value;
}

void TEditUserModel::SetName(const QString& value)
{
    if (value != name)
        modified = true;
    name = value;
}

TSaveCheck TEditUserModel::Save()
{
    TAdmAction record;
    // The checks, the comparison and the statements all use the trimmed values, while the fields
    // keep the typed text until the save succeeds. An input of blanks alone is therefore refused
    // as empty.
    const QString newCode = code.trimmed();
    const QString newName = name.trimmed();
    if (newCode.isEmpty())
        return {QStringLiteral("Не указан код пользователя"), TEditField::Code};
    if (newName.isEmpty())
        return {QStringLiteral("Не указано имя пользователя"), TEditField::Name};
    // The id condition keeps the user's own row from counting as a duplicate. Only rows with
    // status 'A' count, so the code of a deleted user can be given out again.
    if (!SelectRows(QStringLiteral("select user_id from s_users where user_code = :P0 and user_id <> :P1 "
                                   "and user_status = 'A'"),
                    {newCode, FUserID})
             .isEmpty())
        return {QStringLiteral("Пользователь с указанным кодом\rуже заведен в системе"), TEditField::Code};

    // The account and its memberships are written together: a failure leaves
    // the user as it was loaded, and saving again repeats the whole change.
    QList<TAdmEntry> entries;
    // A new account gives one entry; an existing one gives an entry for each changed field. If
    // only memberships changed, nothing is added here, but the update below still runs with the
    // same values.
    if (FUserID == -1) {
        entries << TAdmEntry{1, QStringLiteral("Создание новой учетной записи"), QStringLiteral("Новый пользователь"),
                             QString(), newName};
    } else {
        const QString account = QStringLiteral("Изменено значение учетной записи");
        if (newCode != FUserCode)
            entries << TAdmEntry{2, account, QStringLiteral("Пользователь PostgreSQL/Пользователь ОС"), FUserCode,
                                 newCode};
        if (newName != FUserName)
            entries << TAdmEntry{2, account, QStringLiteral("Имя пользователя"), FUserName, newName};
    }
    const QList<TMembershipChange> changes = MembershipChanges(FOldGroupList, members);
    // The new name is used as the object, so a rename saved together with membership changes is
    // journaled under the new name in all of them.
    for (const TMembershipChange& change : changes)
        entries << MembershipEntry(change, true, newName);
    // The new id goes into this local first. If the insert or a later statement fails, FUserID is
    // still -1 and the next Save inserts again instead of updating a row that was rolled back.
    int userId = FUserID;
    RunJournaled(record,
                 [&] {
                     if (userId == -1)
                         // The new row's own id: another workstation may insert a user at the same time.
                         userId = SelectValue(QStringLiteral("insert into s_users (user_code, user_name, user_status) "
                                                             "values (:P0, :P1, 'A') returning user_id"),
                                              {newCode, newName})
                                      .toInt();
                     else
                         ExecuteBound(QStringLiteral("update s_users set user_code = :P0, user_name = :P1 "
                                                     "where user_id = :P2"),
                                      {newCode, newName, userId});
                     // Must follow the insert, since a new user has no id to put into the
                     // membership rows before it.
                     WriteMembership(changes, userId, true);
                 },
                 entries);
    // Reached only after a successful transaction, because RunJournaled throws otherwise. Taking
    // over the id and values here makes a second Save an update that finds nothing new to journal.
    FUserID = userId;
    FUserCode = newCode;
    FUserName = newName;
    code = newCode;
    name = newName;
    FOldGroupList = members;
    modified = false;
    return {};
}

// ---------------------------------------------------------------------------
// Group editor

TEditGroupModel::TEditGroupModel() : FNameAdmAction(std::make_unique<TAdmAction>())
{
}

// Destroying the unique_ptr needs the complete TAdmAction type, which is available here.
TEditGroupModel::~TEditGroupModel() = default;

void TEditGroupModel::SetGroupID(int groupId, bool defaultGroup)
{
    FGroupID = groupId;
    FDefaultGroup = defaultGroup;
    // The common end of the two selects below. It starts with "and" because both already have a
    // where clause. A deleted user is thus in neither list, and as Save writes only differences
    // between lists, that user's membership rows stay untouched.
    const QString active = QStringLiteral(" and u.user_status = 'A' order by u.user_id");
    // A new group starts with no name and no members, and all active users are on offer.
    if (groupId == -1) {
        name.clear();
        members.clear();
        others = UserItems(QStringLiteral("select u.user_name, u.user_id, u.user_code from s_users u "
                                          "where u.user_status = 'A' order by u.user_id"),
                           {});
    } else {
        const TSqlRows group =
            SelectRows(QStringLiteral("select group_name from s_groups where group_id = :P0"), {groupId});
        if (group.isEmpty())
            throw Exception(QStringLiteral("Record not found"));
        name = group.first().value(0).toString();
        members = UserItems(QStringLiteral("select u.user_name, u.user_id, u.user_code from s_users u, "
                                           "s_group_members gm where gm.group_id = :P0 and gm.user_id = u.user_id")
                                + active,
                            {groupId});
        // The inner select finds the members whatever their status; the status condition at the
        // end applies to the outer rows.
        others = UserItems(QStringLiteral("select u.user_name, u.user_id, u.user_code from s_users u where u.user_id "
                                          "not in (select u.user_id from s_users u, s_group_members gm "
                                          "where u.user_id = gm.user_id and gm.group_id = :P0)")
                               + active,
                           {groupId});
    }
    // The loaded name serves the caption, the comparison in Save and, for a default group, the
    // name that is saved.
    FOldName = name;
    FOldMembersList = members;
    modified = false;
}

QString TEditGroupModel::Caption() const
{
    return FGroupID == -1 ? QStringLiteral("Новая группа") : QStringLiteral("Группа %1").arg(FOldName);
}

void TEditGroupModel::SetName(const QString& value)
{
    // The name of a default group is fixed, so the input is dropped without raising the flag. Its
    // members can still be changed.
    if (FDefaultGroup)
        return;
    if (value != name)
        modified = true;
    name = value;
}

TSaveCheck TEditGroupModel::Save()
{
    // A default group keeps its loaded name exactly, not even trimmed, so the comparisons below
    // find no rename to journal or write.
    const QString newName = FDefaultGroup ? FOldName : name.trimmed();
    if (newName.isEmpty())
        return {QStringLiteral("Не указано название группы"), TEditField::Name};
    // No status condition is needed as for users: DeleteGroup removes the row itself, which frees
    // the name. The id condition lets a group keep its own name.
    if (!SelectRows(QStringLiteral("select group_id from s_groups where group_id <> :P0 and group_name = :P1"),
                    {FGroupID, newName})
             .isEmpty())
        return {QStringLiteral("Группа с указанным названием\rуже заведена в системе"), TEditField::Name};

    QList<TAdmEntry> entries;
    if (FGroupID == -1)
        entries << TAdmEntry{1, QStringLiteral("Создана новая группа"), QStringLiteral("Новая группа пользователей"),
                             QString(), newName};
    else if (newName != FOldName)
        entries << TAdmEntry{2, QStringLiteral("Изменено наименование группы"), QStringLiteral("Наименование группы"),
                             FOldName, newName};
    const QList<TMembershipChange> changes = MembershipChanges(FOldMembersList, members);
    for (const TMembershipChange& change : changes)
        entries << MembershipEntry(change, false, newName);
    // As with users, a local holds the new id, so a failed save leaves the model still describing
    // a new group.
    int groupId = FGroupID;
    // This record belongs to the model and serves each of its saves, while the user editor makes a
    // new one per Save.
    RunJournaled(*FNameAdmAction,
                 [&] {
                     // A group with an unchanged name needs no update; then only the membership
                     // rows are written.
                     if (groupId == -1)
                         groupId = SelectValue(QStringLiteral("insert into s_groups (group_name) values (:P0) "
                                                              "returning group_id"),
                                               {newName})
                                       .toInt();
                     else if (newName != FOldName)
                         ExecuteBound(QStringLiteral("update s_groups set group_name = :P0 where group_id = :P1"),
                                      {newName, groupId});
                     WriteMembership(changes, groupId, false);
                 },
                 entries);
    // From here on the saved state is the one to compare with, so the next Save journals only what
    // is changed after this one.
    FGroupID = groupId;
    FOldName = newName;
    name = newName;
    FOldMembersList = members;
    modified = false;
    return {};
}

// ---------------------------------------------------------------------------
// Deletions

bool DeleteUser(int userId)
{
    if (!HoldsChangeUsers())
        return false;
    const TZELTParamStore* params = ParamStore();
    // The id is compared with the stored UserID, and a match is refused with a message before the
    // user's row is read.
    if (params && params->GetPBNID(QStringLiteral("UserID"), 0) == userId) {
        MsgWarning(QStringLiteral("Невозможно удалить \"собственного\" пользователя"));
        return false;
    }
    // Read before the question, because the question shows the name and the journal entry needs
    // both name and code. A user without a row ends the call without a message.
    const TSqlRows user = SelectRows(QStringLiteral("select user_name, user_code from s_users where user_id = :P0"),
                                     {userId});
    if (user.isEmpty())
        return false;
    const QString name = user.first().value(0).toString();
    const QString code = user.first().value(1).toString();
    if (!MsgYesNo(QStringLiteral("Удалить пользователя «%1»?").arg(name)))
        return false;
    TAdmAction record;
    // The row is kept and only marked 'D'. That takes the user out of the group editor's lists and
    // out of the duplicate check on codes; the membership rows stay as they are.
    RunJournaled(
        record, [&] { ExecuteBound(QStringLiteral("update s_users set user_status = 'D' where user_id = :P0"), {userId}); },
        {{3, QStringLiteral("Удален пользователь"), name,
                      QStringLiteral("Имя пользователя - \"%1\"; Пользователь PostgreSQL/Пользователь ОС - \"%2\"")
                          .arg(name, code),
          QString()}});
    // True means the user was marked as deleted. A database failure does not return false but
    // leaves as an exception, after its entry has been written.
    return true;
}

namespace {

// One kind of the group's rights: the names the journal gives its rows and the
// statement that deletes them.
struct TGroupRightsKind
{
    // Takes the group id as :P0 and returns the journal text of each right in its first column.
    const char* namesSql;
    const char* deleteSql;
    const char* description;
};

// DeleteGroup walks this table twice, first for the entries and then for the deletes, so a kind
// added here is covered by both. Document-kind rights are handled apart, because their description
// carries a category caption, found only when exactly one tunable category holds the kind and
// empty otherwise.
const TGroupRightsKind kGroupRights[] = {
    {"select p.name from s_perm_items i join s_permissions p on p.rec_id = i.permission_id where i.group_id = :P0",
     "delete from s_perm_items where group_id = :P0", "Удалено разрешение"},
    {"select d.name from s_users_dictionaries_rights dr join dictionaries d on d.rec_id = dr.dictionary_rec_id "
     "where dr.group_id = :P0",
     "delete from s_users_dictionaries_rights where group_id = :P0", "Удален доступ к справочнику"},
    {"select dc.caption from s_users_doc_categories_rights dr "
     "join doc_categories dc on dc.doc_category_id = dr.doc_category_id where dr.group_id = :P0",
     "delete from s_users_doc_categories_rights where group_id = :P0", "Удален доступ к категории документов"},
};

} // namespace

bool DeleteGroup(int groupId)
{
    if (!HoldsChangeUsers())
        return false;
    const TSqlRows group =
        SelectRows(QStringLiteral("select group_name, default_group from s_groups where group_id = :P0"), {groupId});
    // A group that is gone and a pre-installed one, marked 'Y', are both refused without a
    // message.
    if (group.isEmpty() || group.first().value(1).toString() == QStringLiteral("Y"))
        return false;
    const QString name = group.first().value(0).toString();
    if (!MsgYesNo(QStringLiteral("Удалить группу «%1»?").arg(name)))
        return false;
    // Members, every kind of right and the group go together: a group half
    // deleted would keep some rights of its members and lose others.
    QList<TAdmEntry> entries;
    // The names are collected before the transaction, as the rows they are read from are deleted
    // in it. There is no status condition, so members already marked as deleted get an entry too.
    for (const QVariantList& member :
         SelectRows(QStringLiteral("select u.user_name from s_group_members gm "
                                   "join s_users u on u.user_id = gm.user_id where gm.group_id = :P0 order by u.user_id"),
                    {groupId}))
        entries << TAdmEntry{4, QStringLiteral("Удален пользователь из группы"), name, member.value(0).toString(),
                             QString()};
    for (const TGroupRightsKind& kind : kGroupRights)
        for (const QVariantList& row : SelectRows(QString::fromUtf8(kind.namesSql), {groupId}))
            entries << TAdmEntry{5, QString::fromUtf8(kind.description), name, row.value(0).toString(), QString()};
    // The document-kind rights go with the group too: left behind, they name a
    // group that no longer exists, and the permissions window cannot journal them.
    for (const QVariantList& row : SelectRows(
             QStringLiteral("select r.order_type_id, (select min(c.caption) from doc_categories c "
                            "join doc_category_doc_type_codes dc on dc.doc_category_id = c.doc_category_id "
                            "where c.tuneable = 'Y' and dc.doc_type_code_rec_id = r.rec_id "
                            "having count(*) = 1) from s_users_doc_rights dr "
                            "join doc_type_code_reference r on r.rec_id = dr.doc_type_code_rec_id where dr.group_id = :P0"),
             {groupId}))
        entries << TAdmEntry{6, QStringLiteral("Из группы разрешений «%1» удалён документ").arg(row.value(1).toString()),
                             name, row.value(0).toString(), QString()};
    // Comes last, so the journal lists what went with the group before the group itself.
    entries << TAdmEntry{3, QStringLiteral("Удалена группа"), name, name, QString()};

    TAdmAction record;
    RunJournaled(record,
                 [&] {
                     // Rows that refer to the group go first and the group's own row last, so at
                     // no step does a membership or right point to a group already removed.
                     ExecuteBound(QStringLiteral("delete from s_group_members where group_id = :P0"), {groupId});
                     for (const TGroupRightsKind& kind : kGroupRights)
                         ExecuteBound(QString::fromUtf8(kind.deleteSql), {groupId});
                     ExecuteBound(QStringLiteral("delete from s_users_doc_rights where group_id = :P0"), {groupId});
                     ExecuteBound(QStringLiteral("delete from s_groups where group_id = :P0"), {groupId});
                 },
                 entries);
    return true;
}
