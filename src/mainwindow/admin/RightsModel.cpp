/*
 * Loads subjects, right catalogues and stored rights into memory, lets one selected subject be
 * edited, and saves the differences. Action rights are edited directly as rows of their data set.
 * Category, document-kind and directory rights are edited in lists held by each subject, and
 * SynchronizeList carries them into the data sets on saving. SaveData then compares each data set
 * with its snapshot, writes the four tables in one transaction and journals each difference,
 * whether the transaction succeeded or not. Open comes first, then SelectSubject, then the edits,
 * then Save.
 */
#include "mainwindow/admin/RightsModel.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/admin/AdmObjects.h"
#include "mainwindow/admin/RightsSql.h"

#include <exception>

// The column that names the right in the table of this type; the caller puts it straight into SQL
// text, so it must stay a fixed name.
QString RightsIdColumn(TRightsType type)
{
    switch (type) {
    case rlCategory:
        return QStringLiteral("doc_category_id");
    case rlDocType:
        return QStringLiteral("doc_type_code_rec_id");
    case rlDictionary:
        break;
    }
    return QStringLiteral("dictionary_rec_id");
}

// Joins the owner columns and the right's column with semicolons: rlCategory gives
// "user_id;group_id;doc_category_id".
QString RightsLocateKey(TRightsType type)
{
    return QStringLiteral("user_id;group_id;") + RightsIdColumn(type);
}

// ---------------------------------------------------------------------------

TRightObject& TRightObjectList::Add(int id)
{
    // Each entry is allocated on its own, so the returned reference stays valid while the list
    // grows. Duplicates are not checked here; callers use Find first.
    m_items.push_back(std::make_unique<TRightObject>());
    m_items.back()->Id = id;
    return *m_items.back();
}

TRightObject* TRightObjectList::Find(int id) const
{
    for (const auto& item : m_items)
        if (item->Id == id)
            return item.get();
    return nullptr;
}

// Looks at the first entry with the id only, and gives nullptr when that entry is in another
// state.
TRightObject* TRightObjectList::Find(int id, TRecordState state) const
{
    TRightObject* found = Find(id);
    return found && found->State == state ? found : nullptr;
}

// Reviving an entry marked rsDelete, instead of adding a second one, means that a right taken away
// and given back before a save leaves its stored row untouched.
void TRightObjectList::Activate(int id)
{
    if (TRightObject* found = Find(id))
        found->State = rsActive;
    else
        Add(id);
}

// The entry is marked, not erased: SynchronizeList needs it to know which stored row must go. An
// id the subject has no entry for is ignored.
void TRightObjectList::Remove(int id)
{
    if (TRightObject* found = Find(id))
        found->State = rsDelete;
}

// Returns the list itself, so changes made through the reference are changes to the subject.
TRightObjectList& TUserGroupObject::List(TRightsType type)
{
    switch (type) {
    case rlCategory:
        return CategoryRightList;
    case rlDocType:
        return DocTypeRightList;
    case rlDictionary:
        break;
    }
    return DictionaryRightList;
}

// One of the two ids is 0: user 5 is kept as (5, 0) and group 5 as (0, 5), which keeps equal
// numbers of users and groups apart.
TUserGroupObject& TUserGroupObjectList::Add(int userId, int groupId)
{
    m_items.push_back(std::make_unique<TUserGroupObject>());
    m_items.back()->UserId = userId;
    m_items.back()->GroupId = groupId;
    return *m_items.back();
}

// Both ids must match, so a row that names a user and a group at once, or neither, finds no
// subject.
TUserGroupObject* TUserGroupObjectList::Find(int userId, int groupId) const
{
    for (const auto& item : m_items)
        if (item->UserId == userId && item->GroupId == groupId)
            return item.get();
    return nullptr;
}

// ---------------------------------------------------------------------------

TRightsDataSet::TRightsDataSet(QString table, QString idColumn, bool relationKind)
    : m_table(std::move(table)), m_idColumn(std::move(idColumn)), m_relationKind(relationKind)
{
}

// Reads the table afresh and drops any pending changes. Null owner ids become 0 to match the
// subjects' keys. A table without relation_kind yields the constant 1 in its place, so the rows
// have the same five columns for either sort of table.
void TRightsDataSet::Open()
{
    m_rows.clear();
    m_deleted.clear();
    const QString kind = m_relationKind ? QStringLiteral(", coalesce(relation_kind, 1)") : QStringLiteral(", 1");
    for (const QVariantList& row :
         SelectRows(QStringLiteral("select rec_id, coalesce(user_id, 0), coalesce(group_id, 0), %1%2 from %3 "
                                   "order by group_id, user_id, %1")
                        .arg(m_idColumn, kind, m_table)))
        m_rows << TRightRow{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt(), row.value(3).toInt(),
                            row.value(4).toInt()};
    // The rows as stored, against which SaveData works out what was added and removed.
    m_snapshot = m_rows;
}

// The index found holds only until the next Delete, which shifts the rows behind it; -1 means
// there is no such row.
int TRightsDataSet::Locate(int userId, int groupId, int rightId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].userId == userId && m_rows[i].groupId == groupId && m_rows[i].rightId == rightId)
            return i;
    return -1;
}

// A recId of 0 marks a row that is not stored yet; WriteUpdates inserts exactly those. Callers
// check with Locate first, since a duplicate is not refused here.
void TRightsDataSet::Insert(int userId, int groupId, int rightId)
{
    m_rows << TRightRow{0, userId, groupId, rightId, 1};
}

void TRightsDataSet::Delete(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Only a stored row needs a delete statement. One added since the last save just disappears,
    // as though it had never been there.
    if (m_rows[index].recId != 0)
        m_deleted << m_rows[index].recId;
    m_rows.removeAt(index);
}

// Rows are only added or removed, never edited in place, so pending deletions and rows without a
// recId are all there is to look for.
bool TRightsDataSet::Modified() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const TRightRow& row : m_rows)
        if (row.recId == 0)
            return true;
    return false;
}

// Sends the pending changes to the database but leaves the rows in memory as they are, which is
// why it is const. The new ids come back keyed by row index, and the caller passes them to
// AcceptUpdates once the transaction has succeeded. After a rollback the data set therefore still
// holds the same pending changes and can be written again.
QMap<int, int> TRightsDataSet::WriteUpdates() const
{
    QMap<int, int> newIds; // row index -> rec_id
    if (!Modified())
        return newIds;
    // Deletions go first, so a right removed and added again is not stored twice even for a
    // moment.
    for (int recId : m_deleted)
        ExecuteBound(QStringLiteral("delete from %1 where rec_id = :P0").arg(m_table), {recId});
    const QString columns = m_relationKind ? QStringLiteral(", relation_kind") : QString();
    const QString values = m_relationKind ? QStringLiteral(", :P3") : QString();
    // For the permission table this builds "insert into s_perm_items (user_id, group_id,
    // permission_id, relation_kind) values (:P0, :P1, :P2, :P3) returning rec_id"; the other
    // tables end at :P2.
    const QString insert =
        QStringLiteral("insert into %1 (user_id, group_id, %2%3) values (:P0, :P1, :P2%4) returning rec_id")
            .arg(m_table, m_idColumn, columns, values);
    for (int i = 0; i < m_rows.size(); ++i) {
        const TRightRow& row = m_rows[i];
        if (row.recId != 0)
            continue;
        // The 0 used in memory for a missing owner goes back to null: a right of group 7 is sent
        // as (null, 7, right).
        QVariantList params{row.userId ? QVariant(row.userId) : QVariant(),
                            row.groupId ? QVariant(row.groupId) : QVariant(), row.rightId};
        if (m_relationKind)
            params << row.relationKind;
        newIds[i] = GetParamValue(insert, params, {ftInteger, ftInteger, ftInteger, ftInteger}).toInt();
    }
    return newIds;
}

// The keys are row indexes taken by WriteUpdates, so no row may be inserted or deleted between the
// two calls.
void TRightsDataSet::AcceptUpdates(const QMap<int, int>& newIds)
{
    for (auto it = newIds.cbegin(); it != newIds.cend(); ++it)
        m_rows[it.key()].recId = it.value();
    // From here on the stored state and the rows agree, so Modified is false until the next edit.
    m_deleted.clear();
    m_snapshot = m_rows;
}

// Saves this data set alone in its own transaction. If that throws, AcceptUpdates is not reached
// and the changes stay pending.
void TRightsDataSet::ApplyUpdates()
{
    if (!Modified())
        return;
    QMap<int, int> newIds;
    InThreadTransaction([&] { newIds = WriteUpdates(); });
    AcceptUpdates(newIds);
}

// Brings the rows in line with the subjects' lists in two passes: rows first, then the rights that
// met no row. Say user 5 has category 3 active, 4 marked rsDelete and 9 active, with rows for 3
// and 4. The first pass keeps 3 and deletes 4, the second inserts 9. Synchronized must be false on
// entry for the rights to be handled, as Save arranges.
void SynchronizeList(TRightsDataSet& dataSet, TRightsType type, TUserGroupObjectList& subjects)
{
    for (int i = 0; i < dataSet.Rows().size();) {
        // A copy, because Delete removes the row while its values are still in use.
        const TRightRow row = dataSet.Rows()[i];
        TUserGroupObject* subject = subjects.Find(row.userId, row.groupId);
        // A row whose owner is no known subject is dropped. Deleted users are loaded as subjects
        // too, and that is what keeps their rows from being dropped here.
        if (!subject) {
            // The index is not advanced after a deletion, since the next row has moved into this
            // place.
            dataSet.Delete(i);
            continue;
        }
        // A row whose right is missing from the subject's list is left as it is. Repeated rows of
        // one right each pass here, so a removal takes all of them.
        if (TRightObject* right = subject->List(type).Find(row.rightId)) {
            right->Synchronized = true;
            if (right->State == rsDelete) {
                dataSet.Delete(i);
                continue;
            }
        }
        ++i;
    }
    for (int s = 0; s < subjects.Count(); ++s) {
        TUserGroupObject& subject = subjects.Item(s);
        TRightObjectList& list = subject.List(type);
        for (int r = 0; r < list.Count(); ++r) {
            TRightObject& right = list.Item(r);
            if (right.Synchronized)
                continue;
            // Locate guards against inserting a row that already exists.
            const int found = dataSet.Locate(subject.UserId, subject.GroupId, right.Id);
            if (right.State == rsActive && found < 0)
                dataSet.Insert(subject.UserId, subject.GroupId, right.Id);
            else if (right.State == rsDelete && found >= 0)
                dataSet.Delete(found);
            right.Synchronized = true;
        }
    }
}

// ---------------------------------------------------------------------------

TPermissionsModel::TPermissionsModel()
    : m_permissionItems(std::make_unique<TRightsDataSet>(QStringLiteral("s_perm_items"), QStringLiteral("permission_id"), true))
    , m_categoryRights(std::make_unique<TRightsDataSet>(QStringLiteral("s_users_doc_categories_rights"),
                                                        QStringLiteral("doc_category_id")))
    , m_docRights(std::make_unique<TRightsDataSet>(QStringLiteral("s_users_doc_rights"),
                                                   QStringLiteral("doc_type_code_rec_id")))
    , m_dictionaryRights(std::make_unique<TRightsDataSet>(QStringLiteral("s_users_dictionaries_rights"),
                                                          QStringLiteral("dictionary_rec_id")))
{
}

TPermissionsModel::~TPermissionsModel() = default;

// The rights are read twice, into the subjects' lists for editing and into the data sets as the
// rows to be changed.
void TPermissionsModel::Open()
{
    LoadSubjects();
    BuildTrees();
    m_permissionItems->Open();
    m_categoryRights->Open();
    m_docRights->Open();
    m_dictionaryRights->Open();
}

// Fills two lists with different scope: m_subjectObjects holds all users and groups and serves
// editing and saving, while m_subjects holds the rows offered for selection and leaves out users
// who are not active.
void TPermissionsModel::LoadSubjects()
{
    // Every user, deleted ones included, and every group, each with its rights.
    const TSqlRows all = SelectRows(QStringLiteral(
        "select user_type, full_name, user_id, group_id from ("
        "select 1 user_type, user_name full_name, user_id, null::integer group_id from s_users "
        "union all select 0, group_name, null::integer, group_id from s_groups) s order by user_type, full_name"));
    // The pointers stay valid as subjects are added, because each subject is allocated separately.
    // A null id reads as 0, giving the same (id, 0) and (0, id) keys as elsewhere.
    QMap<QPair<int, int>, TUserGroupObject*> byKey;
    for (const QVariantList& row : all) {
        TUserGroupObject& subject = m_subjectObjects.Add(row.value(2).toInt(), row.value(3).toInt());
        byKey.insert({subject.UserId, subject.GroupId}, &subject);
    }
    const struct
    {
        TRightsType type;
        const char* table;
    } tables[] = {{rlCategory, "s_users_doc_categories_rights"},
                  {rlDocType, "s_users_doc_rights"},
                  {rlDictionary, "s_users_dictionaries_rights"}};
    // The where clause admits only rows with exactly one owner, a user or a group.
    for (const auto& t : tables)
        for (const QVariantList& row :
             SelectRows(QStringLiteral("select coalesce(user_id, 0), coalesce(group_id, 0), %1 from %2 "
                                       "where (user_id is null) <> (group_id is null) order by rec_id")
                            .arg(RightsIdColumn(t.type), QString::fromLatin1(t.table)))) {
            TUserGroupObject* subject = byKey.value({row.value(0).toInt(), row.value(1).toInt()});
            // A right stored twice enters the list once, though both rows remain in the data set.
            if (subject && !subject->List(t.type).Find(row.value(2).toInt()))
                subject->List(t.type).Add(row.value(2).toInt());
        }

    // Groups have user_type 0 and so come before users. The "Да"/"Нет" column is the reverse of
    // default_group: 'Y' shows "Нет", while users, fixed at 'N', show "Да".
    m_subjects.clear();
    for (const QVariantList& row : SelectRows(QStringLiteral(
             "select user_type, full_name, user_code, case when default_group = 'Y' then 'Нет' else 'Да' end, "
             "user_id, group_id, default_group from ("
             "select 1 user_type, user_name full_name, user_code::text user_code, user_id, null::integer group_id, "
             "'N' default_group from s_users where user_status = 'A' "
             "union all select 0, group_name, '', null::integer, group_id, coalesce(default_group, 'N') from s_groups) s "
             "order by user_type, full_name")))
        m_subjects << TSubjectRow{row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                                  row.value(3).toString(), row.value(4), row.value(5), row.value(6).toString()};
}

// Rebuilds the three catalogues and the links from categories to document kinds. Actions and
// directories get two levels joined by id; categories get any depth, joined by code.
void TPermissionsModel::BuildTrees()
{
    m_actions.clear();
    m_actionRoots.clear();
    const TSqlRows actions = SelectRows(QStringLiteral(
        "select rec_id, name, description, parent_id from s_permissions order by sort_order, rec_id"));
    // Top nodes go in first, so that a child finds its parent whatever the sort order of the two.
    for (const QVariantList& row : actions)
        if (row.value(3).isNull()) {
            m_actions[row.value(0).toInt()] = {row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                                               true, {}};
            m_actionRoots << row.value(0).toInt();
        }
    // The Root test limits the tree to two levels: with 10 on top, 20 under 10 and 30 under 20,
    // node 30 is left out.
    for (const QVariantList& row : actions)
        if (!row.value(3).isNull() && m_actions.contains(row.value(3).toInt()) && m_actions[row.value(3).toInt()].Root) {
            m_actions[row.value(0).toInt()] = {row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                                               false, {}};
            m_actions[row.value(3).toInt()].Children << row.value(0).toInt();
        }

    m_categories.clear();
    m_categoryRoots.clear();
    QMap<QString, int> byCode;
    const TSqlRows categories = SelectRows(QStringLiteral(
        "select doc_category_id, code, parent_code, caption, tuneable, expandable from doc_categories "
        "order by sort_order, doc_category_id"));
    // The nodes and their codes are collected before linking, because a parent may sort after its
    // child. Codes are compared in upper case, so "Abc" and "ABC" match.
    for (const QVariantList& row : categories) {
        TCategoryNode node{row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                           row.value(3).toString(), row.value(4).toString() == QStringLiteral("Y"),
                           row.value(5).toString() == QStringLiteral("Y"), {}};
        m_categories[node.DocCategoryId] = node;
        byCode.insert(node.Code.toUpper(), node.DocCategoryId);
    }
    for (const QVariantList& row : categories) {
        const int id = row.value(0).toInt();
        // A category whose parent code is unknown keeps its node but hangs nowhere, so walking
        // down from the roots does not reach it.
        if (row.value(2).isNull())
            m_categoryRoots << id;
        else if (byCode.contains(row.value(2).toString().toUpper()))
            m_categories[byCode.value(row.value(2).toString().toUpper())].ChildCategories << id;
    }
    m_categoryKinds.clear();
    for (const QVariantList& row : SelectRows(QStringLiteral(
             "select doc_category_id, doc_type_code_rec_id from doc_category_doc_type_codes "
             "order by doc_category_id, doc_type_code_rec_id")))
        if (!m_categoryKinds[row.value(0).toInt()].contains(row.value(1).toInt()))
            m_categoryKinds[row.value(0).toInt()] << row.value(1).toInt();

    m_dictionaries.clear();
    m_dictionaryRoots.clear();
    // Only visible directories get nodes, and a child of a hidden one is left out too. Rights to
    // such directories are still loaded into the lists and rows, so saving does not drop them.
    const TSqlRows dictionaries = SelectRows(QStringLiteral(
        "select rec_id, name, code, parent_id from dictionaries where visible = 'Y' order by sort_order, rec_id"));
    for (const QVariantList& row : dictionaries)
        if (row.value(3).isNull()) {
            m_dictionaries[row.value(0).toInt()] = {row.value(0).toInt(), row.value(1).toString(),
                                                    row.value(2).toString(), true, {}};
            m_dictionaryRoots << row.value(0).toInt();
        }
    for (const QVariantList& row : dictionaries)
        if (!row.value(3).isNull() && m_dictionaries.contains(row.value(3).toInt())
            && m_dictionaries[row.value(3).toInt()].Root) {
            m_dictionaries[row.value(0).toInt()] = {row.value(0).toInt(), row.value(1).toString(),
                                                    row.value(2).toString(), false, {}};
            m_dictionaries[row.value(3).toInt()].Children << row.value(0).toInt();
        }
}

namespace {

// The node of the id; an empty one for an id the tree does not hold.
template <class T>
const T& NodeOf(const QMap<int, T>& nodes, int id)
{
    // Static, so the reference returned for an unknown id outlives the call.
    static const T none{};
    const auto found = nodes.constFind(id);
    return found == nodes.cend() ? none : found.value();
}

} // namespace

// Like the two lookups below, returns a reference into the map, so it should not be kept across
// BuildTrees.
const TActionNode& TPermissionsModel::ActionNode(int id) const
{
    return NodeOf(m_actions, id);
}

const TCategoryNode& TPermissionsModel::CategoryNode(int id) const
{
    return NodeOf(m_categories, id);
}

const TDictionaryNode& TPermissionsModel::DictionaryNode(int id) const
{
    return NodeOf(m_dictionaries, id);
}

// Clears the old choice before looking at the row, so a row out of range or without a name leaves
// no subject: states then read as unchecked and changes are refused.
void TPermissionsModel::SelectSubject(int row)
{
    m_current = nullptr;
    m_defaultGroup = false;
    m_selected = {};
    if (row < 0 || row >= m_subjects.size() || m_subjects[row].fullName.isEmpty())
        return;
    const TSubjectRow& subject = m_subjects[row];
    m_selected = {subject.fullName, subject.userId, subject.groupId};
    // The id that does not apply is passed as 0, matching the keys given in LoadSubjects.
    m_current = subject.userType == 0 ? m_subjectObjects.Find(0, subject.groupId.toInt())
                                      : m_subjectObjects.Find(subject.userId.toInt(), 0);
    m_defaultGroup = subject.defaultGroup == QStringLiteral("Y");
}

// ---------------------------------------------------------------------------
// Actions

TCheckState TPermissionsModel::ActionState(int id) const
{
    // With no subject selected, or an id outside the tree, nothing counts as held.
    if (!m_current || !m_actions.contains(id))
        return TCheckState::Unchecked;
    const TActionNode& node = ActionNode(id);
    // A top node with children has no state of its own. Of three children, none held gives
    // Unchecked, three give Checked, and one or two give Partial.
    if (node.Root && !node.Children.isEmpty()) {
        int held = 0;
        for (int child : node.Children)
            held += ActionState(child) == TCheckState::Checked ? 1 : 0;
        return held == 0 ? TCheckState::Unchecked
                         : held == node.Children.size() ? TCheckState::Checked : TCheckState::Partial;
    }
    // Actions are looked up in the rows themselves, so an edit shows here at once, before any
    // save.
    return m_permissionItems->Locate(m_current->UserId, m_current->GroupId, id) >= 0 ? TCheckState::Checked
                                                                                    : TCheckState::Unchecked;
}

// Edits the permission rows directly, without the mark-and-synchronize step of the other rights. A
// click on a top node is carried out on its children. False means refused: no subject, a
// pre-installed group or an unknown id.
bool TPermissionsModel::SetActionChecked(int id, bool checked)
{
    if (!m_current || m_defaultGroup || !m_actions.contains(id))
        return false;
    const TActionNode& node = ActionNode(id);
    // A copy, so that appending the node's own id does not alter the tree.
    QList<int> nodes = node.Children;
    // A top node stands for its children; only its own stray row goes.
    if (!node.Root || !checked)
        nodes << id;
    // Each node is located anew, because a deletion in an earlier turn shifts the indexes. The
    // Root test keeps a top node from ever getting a row here.
    for (int n : nodes) {
        const int found = m_permissionItems->Locate(m_current->UserId, m_current->GroupId, n);
        if (!checked && found >= 0)
            m_permissionItems->Delete(found);
        else if (checked && found < 0 && !ActionNode(n).Root)
            m_permissionItems->Insert(m_current->UserId, m_current->GroupId, n);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Categories

TCheckState TPermissionsModel::CategoryState(int id) const
{
    // For a tunable category the held document kinds decide, and its own right counts only when no
    // kind is held.
    if (!m_current || !m_categories.contains(id))
        return TCheckState::Unchecked;
    const bool category = m_current->CategoryRightList.Holds(id);
    if (!CategoryNode(id).Tuneable)
        return category ? TCheckState::Checked : TCheckState::Unchecked;
    const QList<int> kinds = m_categoryKinds.value(id);
    int held = 0;
    for (int kind : kinds)
        held += m_current->DocTypeRightList.Holds(kind) ? 1 : 0;
    // Tested before the comparison with the kinds' count: a category without linked kinds has 0 of
    // 0 held and would otherwise read as Checked. With four kinds, one held gives Partial and four
    // give Checked, while none held falls back to the category's own right.
    if (held == 0)
        return category ? TCheckState::Checked : TCheckState::Unchecked;
    return held == kinds.size() ? TCheckState::Checked : TCheckState::Partial;
}

// An empty text means that no confirmation is needed. Only tunable categories ask, because the
// change then reaches their document kinds as well.
QString TPermissionsModel::CategoryQuestion(int id, TCheckState state) const
{
    if (!m_categories.contains(id) || !CategoryNode(id).Tuneable)
        return {};
    if (state == TCheckState::Checked)
        return QStringLiteral("Выбрать все разрешения этого узла?");
    if (state == TCheckState::Unchecked)
        return QStringLiteral("Убрать все разрешения этого узла?");
    return {};
}

// Does the checks once for the whole branch; SetCategoryStateOf relies on them and uses m_current
// without testing it.
bool TPermissionsModel::SetCategoryState(int id, TCheckState state)
{
    if (!m_current || m_defaultGroup || !m_categories.contains(id))
        return false;
    SetCategoryStateOf(id, state);
    return true;
}

// Applies the state to the category, its document kinds and, by recursion, all categories below
// it, including those the tree does not show. Kinds are held per subject and not per category, so
// clearing a kind linked to two categories changes the mark of both.
void TPermissionsModel::SetCategoryStateOf(int id, TCheckState state)
{
    // Partial grants the category's own right and stops there, because the kinds have already been
    // set one by one and must not be overwritten.
    if (state == TCheckState::Partial) {
        m_current->CategoryRightList.Activate(id);
        return;
    }
    const bool on = state == TCheckState::Checked;
    if (on)
        m_current->CategoryRightList.Activate(id);
    else
        m_current->CategoryRightList.Remove(id);
    for (int kind : m_categoryKinds.value(id))
        if (on)
            m_current->DocTypeRightList.Activate(kind);
        else
            m_current->DocTypeRightList.Remove(kind);
    for (int child : CategoryNode(id).ChildCategories)
        SetCategoryStateOf(child, state);
}

// Lists the document kinds of a category with their names and whether the subject holds them.
// REPORT kinds take their name from doc_types, the others from order_codes, and a kind without a
// name shows its order_type_id.
QList<TDocKindRow> TPermissionsModel::DocKindRows(int categoryId) const
{
    const QList<int> kinds = m_categoryKinds.value(categoryId);
    QString sql = QStringLiteral(
        "select doc_type_code_reference.rec_id, doc_type_code_reference.doc_type, doc_type_code_reference.order_type_id, "
        "case when doc_type_code_reference.doc_type = 'REPORT' then coalesce(doc_types.description, "
        "doc_type_code_reference.order_type_id) else coalesce(order_codes.order_name, "
        "doc_type_code_reference.order_type_id) end order_type_id_description "
        "from doc_type_code_reference "
        "left join doc_types on doc_types.doc_type = doc_type_code_reference.doc_type "
        "left join order_codes on order_codes.doc_type = doc_type_code_reference.doc_type "
        "and order_codes.order_type_id = doc_type_code_reference.order_type_id");
    QVariantList params;
    // An empty list would give "in ()", which is not valid SQL, so the condition is then left out
    // and the query returns all kinds.
    if (!kinds.isEmpty()) {
        QStringList marks;
        for (int kind : kinds) {
            // The number of parameters so far numbers the next mark: kinds 4 and 9 become ":P0,
            // :P1".
            marks << QStringLiteral(":P%1").arg(params.size());
            params << kind;
        }
        sql += QStringLiteral("\r\nwhere doc_type_code_reference.rec_id in (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral("\r\n order by doc_type_code_reference.doc_type, doc_type_code_reference.order_type_id");
    QList<TDocKindRow> rows;
    for (const QVariantList& row : SelectRows(sql, params))
        rows << TDocKindRow{row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                            row.value(3).toString(), m_current && m_current->DocTypeRightList.Holds(row.value(0).toInt())};
    return rows;
}

// Takes over the ticks of the document-kind dialog. Ids in checkedKinds that are not among the
// category's rows have no effect.
void TPermissionsModel::ApplyDocKinds(int categoryId, const QSet<int>& checkedKinds)
{
    if (!m_current || m_defaultGroup)
        return;
    const QList<TDocKindRow> rows = DocKindRows(categoryId);
    for (const TDocKindRow& row : rows)
        if (checkedKinds.contains(row.recId))
            m_current->DocTypeRightList.Activate(row.recId);
        else
            m_current->DocTypeRightList.Remove(row.recId);
    // The category's state follows from the ticks: of five rows, two ticked give Partial, five
    // Checked and none Unchecked.
    int held = 0;
    for (const TDocKindRow& row : rows)
        held += checkedKinds.contains(row.recId) ? 1 : 0;
    const TCheckState state = held == 0             ? TCheckState::Unchecked
                              : held == rows.size() ? TCheckState::Checked
                                                    : TCheckState::Partial;
    // Comes after the kinds are set, since Partial leaves them as they are. Checked and Unchecked
    // also pass down to the categories below this one.
    SetCategoryStateOf(categoryId, state);
}

// ---------------------------------------------------------------------------
// Directories

TCheckState TPermissionsModel::DictionaryState(int id) const
{
    if (!m_current || !m_dictionaries.contains(id))
        return TCheckState::Unchecked;
    const TDictionaryNode& node = DictionaryNode(id);
    // A top directory with children shows the sum of its children's rights; a right of its own
    // does not count towards the mark.
    if (node.Root && !node.Children.isEmpty()) {
        int held = 0;
        for (int child : node.Children)
            held += m_current->DictionaryRightList.Holds(child) ? 1 : 0;
        return held == 0 ? TCheckState::Unchecked
                         : held == node.Children.size() ? TCheckState::Checked : TCheckState::Partial;
    }
    return m_current->DictionaryRightList.Holds(id) ? TCheckState::Checked : TCheckState::Unchecked;
}

// Changes the directory together with its children. Unlike a top action, a top directory normally
// gets a right of its own, except for the two gathering nodes picked out by code below.
bool TPermissionsModel::SetDictionaryChecked(int id, bool checked)
{
    if (!m_current || m_defaultGroup || !m_dictionaries.contains(id))
        return false;
    const TDictionaryNode& node = DictionaryNode(id);
    QList<int> nodes = node.Children;
    // The two top nodes that gather directories stand for their children only.
    if (!(node.Root && (node.Code == QStringLiteral("rootAllDictionaries")
                        || node.Code == QStringLiteral("rootHiddenDictionaries"))))
        nodes << id;
    for (int n : nodes)
        if (checked)
            m_current->DictionaryRightList.Activate(n);
        else
            m_current->DictionaryRightList.Remove(n);
    // True says the change was accepted, even if every node already had the wanted state.
    return true;
}

// ---------------------------------------------------------------------------
// Saving

void TPermissionsModel::Save()
{
    // Objects changed again after a save that failed are brought in line anew.
    for (int s = 0; s < m_subjectObjects.Count(); ++s)
        for (TRightsType type : {rlCategory, rlDocType, rlDictionary}) {
            // Marks left by an earlier save would make SynchronizeList skip these rights. Going
            // through them again adds no duplicates, because rows already in the data set are
            // recognised.
            TRightObjectList& list = m_subjectObjects.Item(s).List(type);
            for (int r = 0; r < list.Count(); ++r)
                list.Item(r).Synchronized = false;
        }
    // Action rights are missing here on purpose: SetActionChecked has already changed their rows.
    SynchronizeList(*m_categoryRights, rlCategory, m_subjectObjects);
    SynchronizeList(*m_docRights, rlDocType, m_subjectObjects);
    SynchronizeList(*m_dictionaryRights, rlDictionary, m_subjectObjects);
    SaveData();
}

namespace {

// Tells which of the four sorts of right a row belongs to; this selects the lookup of its name and
// the type and wording of its journal row.
enum class TJournaled { Dictionary, Action, Category, DocKind };

// The one row the lookup must find ("Record not found", "Too many records").
QString RequiredName(const QString& sql, int id)
{
    return GetParamValue(sql, {id}, {ftInteger}, true, true).toString();
}

// Names looked up before the tables change and kept until the journal is written.
struct TNamedRight
{
    QString subject;
    QString right;
    QString category; // document kinds: the tunable category holding the kind
};

// The names of the row's subject and right. A row left behind by a user or
// group that no longer exists has no subject to name: its removal is
// journaled with an empty object rather than stopping every later save.
TNamedRight NameOf(const TRightRow& row, TJournaled kind, bool subjectExists)
{
    TNamedRight named;
    if (subjectExists)
        named.subject = row.userId
                            ? RequiredName(QStringLiteral("select user_name from s_users where user_id = :P0"), row.userId)
                            : RequiredName(QStringLiteral("select group_name from s_groups where group_id = :P0"),
                                           row.groupId);
    switch (kind) {
    case TJournaled::Dictionary:
        named.right = RequiredName(QStringLiteral("select d.name from dictionaries d where d.rec_id = :P0"), row.rightId);
        break;
    case TJournaled::Action:
        named.right = RequiredName(QStringLiteral("select name from s_permissions where rec_id = :P0"), row.rightId);
        break;
    case TJournaled::Category:
        named.right = RequiredName(
            QStringLiteral("select c.caption from doc_categories c where c.doc_category_id = :P0"), row.rightId);
        break;
    case TJournaled::DocKind: {
        named.right = RequiredName(QStringLiteral("select order_type_id from doc_type_code_reference where rec_id = :P0"),
                                   row.rightId);
        const TSqlRows captions = SelectRows(
            QStringLiteral("select c.caption from doc_categories c left join doc_category_doc_type_codes dc "
                           "on dc.doc_category_id = c.doc_category_id "
                           "where c.tuneable = 'Y' and dc.doc_type_code_rec_id = :P0"),
            {row.rightId});
        // The category is named only when exactly one tunable category holds the kind; with none
        // or several it stays empty.
        named.category = captions.size() == 1 ? captions.first().value(0).toString() : QString();
        break;
    }
    }
    return named;
}

// Writes the journal row of one right added or taken away, through the
// permission subject of its kind, which checks the type and description.
void WriteRightEntry(TAdmAction& record, const TRightRow& row, const TNamedRight& named, TJournaled kind, bool added,
                     bool ok)
{
    // The same record serves all entries, so values of the previous one are wiped first.
    record.Clear();
    std::unique_ptr<TPermission> subject;
    switch (kind) {
    case TJournaled::Dictionary: {
        auto right = std::make_unique<TDictPermission>();
        right->DictRecID = row.rightId;
        right->DictName = named.right;
        subject = std::move(right);
        record.SetTypeID(7);
        record.SetDescription(added ? QStringLiteral("Добавлен доступ к справочнику")
                                    : QStringLiteral("Удален доступ к справочнику"));
        break;
    }
    case TJournaled::Action: {
        auto right = std::make_unique<TActPermission>();
        right->RelationKind = row.relationKind;
        right->PermissionID = row.rightId;
        right->PermissionName = named.right;
        subject = std::move(right);
        record.SetTypeID(5);
        record.SetDescription(added ? QStringLiteral("Добавлено разрешение") : QStringLiteral("Удалено разрешение"));
        break;
    }
    case TJournaled::Category: {
        auto right = std::make_unique<TDocCategoryPermission>();
        right->DocCategoryID = row.rightId;
        right->DocCategoryName = named.right;
        subject = std::move(right);
        record.SetTypeID(6);
        record.SetDescription(added ? QStringLiteral("Добавлен доступ к категории документов")
                                    : QStringLiteral("Удален доступ к категории документов"));
        break;
    }
    case TJournaled::DocKind: {
        auto right = std::make_unique<TDocTypePermission>();
        right->DocTypeID = row.rightId;
        right->DocTypeName = named.right;
        right->DocCategoryName = named.category;
        subject = std::move(right);
        // Document kinds share type 6 with categories; the description tells them apart.
        record.SetTypeID(6);
        // The subject puts the category's caption in place of "%s".
        record.SetDescription(added ? QStringLiteral("В группу разрешений «%s» добавлен документ")
                                    : QStringLiteral("Из группы разрешений «%s» удалён документ"));
        break;
    }
    }
    // An added right has no recId yet, because its row was copied before the insert, so it is
    // journaled with a null id.
    subject->RecID = row.recId ? QVariant(row.recId) : QVariant();
    // One owner id is null, and the name goes to the user or the group field to match the id that
    // is set.
    subject->UserID = row.userId ? QVariant(row.userId) : QVariant();
    subject->GroupID = row.groupId ? QVariant(row.groupId) : QVariant();
    (row.userId ? subject->UserName : subject->GroupName) = named.subject;
    // Comes after the type and description, which the subject checks and completes.
    record.Assign(*subject);
    record.SetActionResult(ok ? QStringLiteral("Y") : QStringLiteral("N"));
    record.Write();
}

} // namespace

// Works in four stages whose order matters: collect and name the changes, write the tables in one
// transaction, accept the new ids, then journal. A name that cannot be found ends the save before
// any table is touched.
void TPermissionsModel::SaveData()
{
    TAdmAction record; // one record for every entry of the save
    // The order here is also the order of writing and journaling, and it ties each entry of newIds
    // to its data set.
    const struct
    {
        TRightsDataSet* dataSet;
        TJournaled kind;
    } steps[] = {{m_dictionaryRights.get(), TJournaled::Dictionary},
                 {m_permissionItems.get(), TJournaled::Action},
                 {m_categoryRights.get(), TJournaled::Category},
                 {m_docRights.get(), TJournaled::DocKind}};
    struct TChange
    {
        TRightRow row;
        TNamedRight named;
        TJournaled kind;
        bool added;
    };
    // The entries are named while the rows they name are still there.
    QList<TChange> changes;
    for (const auto& step : steps) {
        QList<TRightRow> removed;
        QList<TRightRow> added;
        // Compares the rows with the snapshot in both directions. A right added and removed again
        // since the last save is in neither, so it leaves no journal row.
        for (const TRightRow& row : step.dataSet->Snapshot())
            if (!step.dataSet->Rows().contains(row))
                removed << row;
        for (const TRightRow& row : step.dataSet->Rows())
            if (!step.dataSet->Snapshot().contains(row))
                added << row;
        // Removed rows may belong to a vanished user or group, so the owner is checked. Added rows
        // always come from a loaded subject.
        for (const TRightRow& row : removed)
            changes << TChange{row, NameOf(row, step.kind, m_subjectObjects.Find(row.userId, row.groupId) != nullptr),
                               step.kind, false};
        for (const TRightRow& row : added)
            changes << TChange{row, NameOf(row, step.kind, true), step.kind, true};
    }
    // The four tables change together or not at all: a save that fails half-way
    // must not leave a subject with some of its new rights and without others.
    QList<QMap<int, int>> newIds;
    // The exception is held back so that the failed attempt can be journaled before the caller
    // learns of it.
    std::exception_ptr failure;
    try {
        InThreadTransaction([&] {
            // Adds one map per data set, an empty one where nothing changed, so that the indexes
            // match those of steps.
            for (const auto& step : steps)
                newIds << step.dataSet->WriteUpdates();
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // Only after the transaction has succeeded. After a failure the data sets keep their pending
    // changes, and the next Save tries them again.
    if (!failure)
        for (int i = 0; i < int(std::size(steps)); ++i)
            steps[i].dataSet->AcceptUpdates(newIds[i]);
    // Each change is journaled with the outcome of the whole transaction: after a failure all get
    // "N", even those whose own statement had gone through.
    for (const TChange& change : changes)
        WriteRightEntry(record, change.row, change.named, change.kind, change.added, !failure);
    if (failure)
        std::rethrow_exception(failure);
}
