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

#include <exception>

namespace {

const QString kNoRights = QStringLiteral("У Вас нет прав для совершения этой операции.");

TListItems GroupItems(const QString& sql, const QVariantList& params)
{
    TListItems items;
    for (const QVariantList& row : SelectRows(sql, params))
        items << TListItem{row.value(0).toString(), row.value(1).toInt()};
    return items;
}

TListItems UserItems(const QString& sql, const QVariantList& params)
{
    TListItems items;
    for (const QVariantList& row : SelectRows(sql, params))
        items << TListItem{UserDisplayText(row.value(0).toString(), row.value(2).toString()), row.value(1).toInt()};
    return items;
}

// Runs the statement and writes the entry with its result; a failure raises
// once the entry is written.
void ExecuteJournaled(TAdmAction& record, const QString& sql, const QVariantList& params, TAdmEntry entry)
{
    try {
        ExecuteBound(sql, params);
    } catch (...) {
        entry.ok = false;
        WriteAdmEntry(record, entry);
        throw;
    }
    WriteAdmEntry(record, entry);
}

// The membership statements of both editors: removed ones first, then added
// ones, each journaled as it runs. The loaded list follows every statement
// that succeeded, so that saving again after a failure repeats none of them.
void SaveMembership(TAdmAction& record, int userOrGroupId, bool fromUser, TListItems& loaded,
                    const TListItems& current, const QString& object)
{
    for (const TListItem& item : ItemsMissingFrom(loaded, current)) {
        const int user = fromUser ? userOrGroupId : item.id;
        const int group = fromUser ? item.id : userOrGroupId;
        ExecuteJournaled(record, QStringLiteral("delete from s_group_members where user_id = :P0 and group_id = :P1"),
                         {user, group},
                         {4,
                          fromUser ? QStringLiteral("Удалена группа у пользователя")
                                   : QStringLiteral("Удален пользователь из группы"),
                          object, item.text, QString()});
        loaded.removeAll(item);
    }
    for (const TListItem& item : ItemsMissingFrom(current, loaded)) {
        const int user = fromUser ? userOrGroupId : item.id;
        const int group = fromUser ? item.id : userOrGroupId;
        ExecuteJournaled(record, QStringLiteral("insert into s_group_members (user_id, group_id) values (:P0, :P1)"),
                         {user, group},
                         {4,
                          fromUser ? QStringLiteral("Добавлена группа пользователю")
                                   : QStringLiteral("Группе добавлен пользователь"),
                          object, QString(), item.text});
        loaded << item;
    }
}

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
    TListItems missing;
    for (const TListItem& item : from)
        if (!minus.contains(item))
            missing << item;
    return missing;
}

QString UserDisplayText(const QString& name, const QString& code)
{
    return name + QStringLiteral(" ( ") + code + QStringLiteral(" )");
}

void TMembershipLists::Include(int otherIndex)
{
    if (otherIndex < 0 || otherIndex >= others.size())
        return;
    members << others.takeAt(otherIndex);
    modified = true;
}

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
        others = GroupItems(QStringLiteral("select g.group_name, g.group_id from s_groups g where g.group_id not in "
                                           "(select g.group_id from s_groups g, s_group_members gm "
                                           "where g.group_id = gm.group_id and gm.user_id = :P0) order by g.group_id"),
                            {userId});
    }
    FUserCode = code;
    FUserName = name;
    FOldGroupList = members;
    modified = false;
}

QString TEditUserModel::Caption() const
{
    return FUserID == -1 ? QStringLiteral("Новый пользователь") : QStringLiteral("Пользователь %1").arg(FUserName);
}

void TEditUserModel::SetCode(const QString& value)
{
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
    const QString newCode = code.trimmed();
    const QString newName = name.trimmed();
    if (newCode.isEmpty())
        return {QStringLiteral("Не указан код пользователя"), TEditField::Code};
    if (newName.isEmpty())
        return {QStringLiteral("Не указано имя пользователя"), TEditField::Name};
    if (!SelectRows(QStringLiteral("select user_id from s_users where user_code = :P0 and user_id <> :P1 "
                                   "and user_status = 'A'"),
                    {newCode, FUserID})
             .isEmpty())
        return {QStringLiteral("Пользователь с указанным кодом\rуже заведен в системе"), TEditField::Code};

    if (FUserID == -1) {
        TAdmEntry created{1, QStringLiteral("Создание новой учетной записи"), QStringLiteral("Новый пользователь"),
                          QString(), newName};
        // The new row's own id: another workstation may insert a user at the same time.
        try {
            FUserID = SelectValue(QStringLiteral("insert into s_users (user_code, user_name, user_status) "
                                                 "values (:P0, :P1, 'A') returning user_id"),
                                  {newCode, newName})
                          .toInt();
        } catch (...) {
            created.ok = false;
            WriteAdmEntry(record, created);
            throw;
        }
        WriteAdmEntry(record, created);
    } else {
        QList<TAdmEntry> changes;
        const QString account = QStringLiteral("Изменено значение учетной записи");
        if (newCode != FUserCode)
            changes << TAdmEntry{2, account, QStringLiteral("Пользователь SQL Server/Пользователь Windows"), FUserCode,
                                 newCode};
        if (newName != FUserName)
            changes << TAdmEntry{2, account, QStringLiteral("Имя пользователя"), FUserName, newName};
        try {
            ExecuteBound(QStringLiteral("update s_users set user_code = :P0, user_name = :P1 where user_id = :P2"),
                         {newCode, newName, FUserID});
        } catch (...) {
            for (TAdmEntry& entry : changes) {
                entry.ok = false;
                WriteAdmEntry(record, entry);
            }
            throw;
        }
        for (const TAdmEntry& entry : changes)
            WriteAdmEntry(record, entry);
    }
    FUserCode = newCode;
    FUserName = newName;
    code = newCode;
    name = newName;

    SaveMembership(record, FUserID, true, FOldGroupList, members, newName);
    modified = false;
    return {};
}

// ---------------------------------------------------------------------------
// Group editor

TEditGroupModel::TEditGroupModel() : FNameAdmAction(std::make_unique<TAdmAction>())
{
}

TEditGroupModel::~TEditGroupModel() = default;

void TEditGroupModel::SetGroupID(int groupId, bool defaultGroup)
{
    FGroupID = groupId;
    FDefaultGroup = defaultGroup;
    const QString active = QStringLiteral(" and u.user_status = 'A' order by u.user_id");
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
        others = UserItems(QStringLiteral("select u.user_name, u.user_id, u.user_code from s_users u where u.user_id "
                                          "not in (select u.user_id from s_users u, s_group_members gm "
                                          "where u.user_id = gm.user_id and gm.group_id = :P0)")
                               + active,
                           {groupId});
    }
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
    if (FDefaultGroup)
        return;
    if (value != name)
        modified = true;
    name = value;
}

TSaveCheck TEditGroupModel::Save()
{
    const QString newName = FDefaultGroup ? FOldName : name.trimmed();
    if (newName.isEmpty())
        return {QStringLiteral("Не указано название группы"), TEditField::Name};
    if (!SelectRows(QStringLiteral("select group_id from s_groups where group_id <> :P0 and group_name = :P1"),
                    {FGroupID, newName})
             .isEmpty())
        return {QStringLiteral("Группа с указанным названием\rуже заведена в системе"), TEditField::Name};

    TAdmEntry entry = FGroupID == -1
                          ? TAdmEntry{1, QStringLiteral("Создана новая группа"),
                                      QStringLiteral("Новая группа пользователей"), QString(), newName}
                          : TAdmEntry{2, QStringLiteral("Изменено наименование группы"),
                                      QStringLiteral("Наименование группы"), FOldName, newName};
    const bool journal = newName != (FGroupID == -1 ? QString() : FOldName);
    try {
        if (FGroupID == -1)
            FGroupID = SelectValue(QStringLiteral("insert into s_groups (group_name) values (:P0) returning group_id"),
                                   {newName})
                           .toInt();
        else if (newName != FOldName)
            ExecuteBound(QStringLiteral("update s_groups set group_name = :P0 where group_id = :P1"),
                         {newName, FGroupID});
    } catch (...) {
        entry.ok = false;
        if (journal)
            WriteAdmEntry(*FNameAdmAction, entry);
        throw;
    }
    if (journal)
        WriteAdmEntry(*FNameAdmAction, entry);
    FOldName = newName;
    name = newName;

    SaveMembership(*FNameAdmAction, FGroupID, false, FOldMembersList, members, newName);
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
    if (params && params->GetPBNID(QStringLiteral("UserID"), 0) == userId) {
        MsgWarning(QStringLiteral("Невозможно удалить \"собственного\" пользователя"));
        return false;
    }
    const TSqlRows user = SelectRows(QStringLiteral("select user_name, user_code from s_users where user_id = :P0"),
                                     {userId});
    if (user.isEmpty())
        return false;
    const QString name = user.first().value(0).toString();
    const QString code = user.first().value(1).toString();
    if (!MsgYesNo(QStringLiteral("Удалить пользователя «%1»?").arg(name)))
        return false;
    TAdmAction record;
    ExecuteJournaled(record, QStringLiteral("update s_users set user_status = 'D' where user_id = :P0"), {userId},
                     {3, QStringLiteral("Удален пользователь"), name,
                      QStringLiteral("Имя пользователя - \"%1\"; Пользователь SQL Server/Пользователь Windows - \"%2\"")
                          .arg(name, code),
                      QString()});
    return true;
}

namespace {

// Reads the names of the group's rights, deletes the rights and writes one
// entry per name with the delete's result.
void DeleteGroupRights(TAdmAction& record, int groupId, const QString& group, const QString& namesSql, const QString& deleteSql,
                       const QString& description)
{
    const TSqlRows names = SelectRows(namesSql, {groupId});
    std::exception_ptr failure;
    try {
        ExecuteBound(deleteSql, {groupId});
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QVariantList& row : names)
        WriteAdmEntry(record, {5, description, group, row.value(0).toString(), QString(), !failure});
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

bool DeleteGroup(int groupId)
{
    if (!HoldsChangeUsers())
        return false;
    const TSqlRows group =
        SelectRows(QStringLiteral("select group_name, default_group from s_groups where group_id = :P0"), {groupId});
    if (group.isEmpty() || group.first().value(1).toString() == QStringLiteral("Y"))
        return false;
    const QString name = group.first().value(0).toString();
    if (!MsgYesNo(QStringLiteral("Удалить группу «%1»?").arg(name)))
        return false;
    TAdmAction record;

    for (const QVariantList& member :
         SelectRows(QStringLiteral("select u.user_id, u.user_name from s_group_members gm "
                                   "join s_users u on u.user_id = gm.user_id where gm.group_id = :P0 order by u.user_id"),
                    {groupId}))
        ExecuteJournaled(record, QStringLiteral("delete from s_group_members where user_id = :P0 and group_id = :P1"),
                         {member.value(0).toInt(), groupId},
                         {4, QStringLiteral("Удален пользователь из группы"), name, member.value(1).toString(),
                          QString()});
    DeleteGroupRights(record, groupId, name,
                      QStringLiteral("select p.name permission_name from s_perm_items i "
                                     "join s_permissions p on p.rec_id = i.permission_id where i.group_id = :P0"),
                      QStringLiteral("delete from s_perm_items where group_id = :P0"),
                      QStringLiteral("Удалено разрешение"));
    DeleteGroupRights(record, groupId, name,
                      QStringLiteral("select d.name dictionary_name from s_users_dictionaries_rights dr "
                                     "join dictionaries d on d.rec_id = dr.dictionary_rec_id where dr.group_id = :P0"),
                      QStringLiteral("delete from s_users_dictionaries_rights where group_id = :P0"),
                      QStringLiteral("Удален доступ к справочнику"));
    DeleteGroupRights(record, groupId, name,
                      QStringLiteral("select dc.caption category_name from s_users_doc_categories_rights dr "
                                     "join doc_categories dc on dc.doc_category_id = dr.doc_category_id "
                                     "where dr.group_id = :P0"),
                      QStringLiteral("delete from s_users_doc_categories_rights where group_id = :P0"),
                      QStringLiteral("Удален доступ к категории документов"));
    // The document-kind rights go with the group too: left behind, they name a
    // group that no longer exists, and the permissions window cannot journal them.
    {
        const TSqlRows kinds = SelectRows(
            QStringLiteral("select r.order_type_id, (select min(c.caption) from doc_categories c "
                           "join doc_category_doc_type_codes dc on dc.doc_category_id = c.doc_category_id "
                           "where c.tuneable = 'Y' and dc.doc_type_code_rec_id = r.rec_id "
                           "having count(*) = 1) from s_users_doc_rights dr "
                           "join doc_type_code_reference r on r.rec_id = dr.doc_type_code_rec_id where dr.group_id = :P0"),
            {groupId});
        std::exception_ptr failure;
        try {
            ExecuteBound(QStringLiteral("delete from s_users_doc_rights where group_id = :P0"), {groupId});
        } catch (...) {
            failure = std::current_exception();
        }
        for (const QVariantList& row : kinds)
            WriteAdmEntry(record, {6,
                           QStringLiteral("Из группы разрешений «%1» удалён документ").arg(row.value(1).toString()),
                           name, row.value(0).toString(), QString(), !failure});
        if (failure)
            std::rethrow_exception(failure);
    }
    ExecuteJournaled(record, QStringLiteral("delete from s_groups where group_id = :P0"), {groupId},
                     {3, QStringLiteral("Удалена группа"), name, name, QString()});
    return true;
}
