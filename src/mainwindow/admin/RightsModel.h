#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// The rights the permissions window edits, held in memory until "OK": the
// category, document-kind and directory rights of every user and group as
// right objects, the action rights as pending rows of their table, and the
// saving that brings the tables in line and journals every right added or
// taken away. No widgets here: the window only binds the trees to it.

enum TRecordState { rsActive, rsDelete };
enum TRightsType { rlCategory, rlDocType, rlDictionary };

// The id column of the type's table ("doc_category_id" ...).
QString RightsIdColumn(TRightsType type);
// The columns its rows are located by ("user_id;group_id;doc_category_id" ...).
QString RightsLocateKey(TRightsType type);

struct TRightObject
{
    int Id = 0;
    TRecordState State = rsActive;
    bool Synchronized = false;
};

class TRightObjectList
{
public:
    TRightObject& Add(int id);
    TRightObject* Find(int id) const;
    TRightObject* Find(int id, TRecordState state) const;
    int Count() const { return int(m_items.size()); }
    TRightObject& Item(int index) const { return *m_items[size_t(index)]; }

    // The right becomes active (added when missing).
    void Activate(int id);
    // The right, when held, becomes one to delete.
    void Remove(int id);
    bool Holds(int id) const { return Find(id, rsActive) != nullptr; }

private:
    std::vector<std::unique_ptr<TRightObject>> m_items;
};

class TUserGroupObject
{
public:
    int UserId = 0;
    int GroupId = 0;
    TRightObjectList CategoryRightList;
    TRightObjectList DocTypeRightList;
    TRightObjectList DictionaryRightList;
    TRightObjectList& List(TRightsType type);
};

class TUserGroupObjectList
{
public:
    TUserGroupObject& Add(int userId, int groupId);
    TUserGroupObject* Find(int userId, int groupId) const;
    int Count() const { return int(m_items.size()); }
    TUserGroupObject& Item(int index) const { return *m_items[size_t(index)]; }

private:
    std::vector<std::unique_ptr<TUserGroupObject>> m_items;
};

// The subject row last selected.
struct TUserGroupNode
{
    QString FullName;
    QVariant UserId;
    QVariant GroupId;
};

// One row of a rights table (ids 0 where the row holds NULL).
struct TRightRow
{
    int recId = 0;
    int userId = 0;
    int groupId = 0;
    int rightId = 0;
    int relationKind = 1;
    bool operator==(const TRightRow& o) const
    {
        return userId == o.userId && groupId == o.groupId && rightId == o.rightId && relationKind == o.relationKind;
    }
};

// A rights table read whole, its inserts and deletes kept until ApplyUpdates
// writes them in one transaction.
class TRightsDataSet
{
public:
    TRightsDataSet(QString table, QString idColumn, bool relationKind = false);
    void Open();
    const QString& Table() const { return m_table; }
    const QString& IdColumn() const { return m_idColumn; }
    // The rows as they are now, and as they were when opened.
    const QList<TRightRow>& Rows() const { return m_rows; }
    const QList<TRightRow>& Snapshot() const { return m_snapshot; }
    // The index of the subject's row for the right; -1 when none.
    int Locate(int userId, int groupId, int rightId) const;
    void Insert(int userId, int groupId, int rightId);
    void Delete(int index);
    bool Modified() const;
    // Writes the pending deletes and inserts; all or nothing.
    void ApplyUpdates();
    // Writes them in the caller's transaction: the new rows' ids by row index,
    // taken over by AcceptUpdates once the transaction is committed.
    QMap<int, int> WriteUpdates() const;
    void AcceptUpdates(const QMap<int, int>& newIds);

private:
    QString m_table;
    QString m_idColumn;
    bool m_relationKind;
    QList<TRightRow> m_rows;
    QList<TRightRow> m_snapshot;
    QList<int> m_deleted;
};

// Brings the dataset in line with the subjects' rights of the type: rows of
// subjects that no longer exist and rights marked for deletion go, rights
// the rows lack come.
void SynchronizeList(TRightsDataSet& dataSet, TRightsType type, TUserGroupObjectList& subjects);

enum class TCheckState { Unchecked, Partial, Checked };

struct TActionNode
{
    int Id = 0;
    QString Name;
    QString Description;
    bool Root = false;
    QList<int> Children;
};

struct TCategoryNode
{
    int DocCategoryId = 0;
    QString Code;
    QString ParentCode;
    QString Caption;
    bool Tuneable = false;
    bool Expandable = false;
    QList<int> ChildCategories;
};

struct TDictionaryNode
{
    int Id = 0;
    QString Name;
    QString Code;
    bool Root = false;
    QList<int> Children;
};

// A row of the subject grid.
struct TSubjectRow
{
    int userType = 0; // 0 group, 1 user
    QString fullName;
    QString userCode;
    QString isChangesAllowed;
    QVariant userId;
    QVariant groupId;
    QString defaultGroup;
};

// A row of the document-kind dialog.
struct TDocKindRow
{
    int recId = 0;
    QString docType;
    QString orderTypeId;
    QString description;
    bool checked = false;
};

class TPermissionsModel
{
public:
    TPermissionsModel();
    ~TPermissionsModel();

    // Reads the subjects with their rights, the three catalogues and the
    // rights tables, and takes the snapshots the journal compares with.
    void Open();

    // Active users and all groups, groups first, by name.
    const QList<TSubjectRow>& Subjects() const { return m_subjects; }
    // Makes the row's subject the one the trees show and change.
    void SelectSubject(int row);
    const TUserGroupNode& SelectedNode() const { return m_selected; }
    TUserGroupObject* Current() const { return m_current; }
    // True while the subject is a pre-installed group: nothing may change.
    bool DefaultGroup() const { return m_defaultGroup; }
    TUserGroupObjectList& UserGroupList() { return m_subjectObjects; }

    // Action tree: top nodes in order, and every node by id.
    const QList<int>& ActionRoots() const { return m_actionRoots; }
    const TActionNode& ActionNode(int id) const;
    TCheckState ActionState(int id) const;
    // Records the change; false when refused.
    bool SetActionChecked(int id, bool checked);

    // Category tree: the shown top categories and every category by id.
    const QList<int>& CategoryRoots() const { return m_categoryRoots; }
    const TCategoryNode& CategoryNode(int id) const;
    TCheckState CategoryState(int id) const;
    // The question a change of the selected tunable category asks first; empty for none.
    QString CategoryQuestion(int id, TCheckState state) const;
    bool SetCategoryState(int id, TCheckState state);
    // The document kinds of the category.
    QList<int> KindsOfCategory(int id) const { return m_categoryKinds.value(id); }
    // The dialog's rows: the category's kinds (every kind when it has none), checked where held.
    QList<TDocKindRow> DocKindRows(int categoryId) const;
    // "OK" of the dialog: the checked kinds held, the others not, and the
    // category set to match.
    void ApplyDocKinds(int categoryId, const QSet<int>& checkedKinds);

    // Directory tree.
    const QList<int>& DictionaryRoots() const { return m_dictionaryRoots; }
    const TDictionaryNode& DictionaryNode(int id) const;
    TCheckState DictionaryState(int id) const;
    bool SetDictionaryChecked(int id, bool checked);

    // "OK": synchronises the three datasets of the objects and saves all four
    // in one transaction, then journals their entries; a failure leaves every
    // table as it was and raises after journaling every entry with result "N".
    void Save();

    TRightsDataSet& ActionRights() { return *m_permissionItems; }
    TRightsDataSet& CategoryRights() { return *m_categoryRights; }
    TRightsDataSet& DocRights() { return *m_docRights; }
    TRightsDataSet& DictionaryRights() { return *m_dictionaryRights; }

private:
    void LoadSubjects();
    void BuildTrees();
    void SetCategoryStateOf(int id, TCheckState state);
    void SaveData();

    QList<TSubjectRow> m_subjects;
    TUserGroupObjectList m_subjectObjects;
    TUserGroupNode m_selected;
    TUserGroupObject* m_current = nullptr;
    bool m_defaultGroup = false;

    QMap<int, TActionNode> m_actions;
    QList<int> m_actionRoots;
    QMap<int, TCategoryNode> m_categories;
    QList<int> m_categoryRoots;
    QMap<int, QList<int>> m_categoryKinds;
    QMap<int, TDictionaryNode> m_dictionaries;
    QList<int> m_dictionaryRoots;

    std::unique_ptr<TRightsDataSet> m_permissionItems;
    std::unique_ptr<TRightsDataSet> m_categoryRights;
    std::unique_ptr<TRightsDataSet> m_docRights;
    std::unique_ptr<TRightsDataSet> m_dictionaryRights;
};
