#pragma once

#include <QList>
#include <QString>

#include <memory>

class TAdmAction;

// What the user and group windows decide and write, apart from their widgets:
// the editors' lists, validation and saving, and the deletions of the two
// lists, each change journaled. Values are bound, never formatted into SQL.

// An entry of the editors' two lists: the text shown and the id behind it.
struct TListItem
{
    QString text;
    int id = 0;
    bool operator==(const TListItem& other) const { return id == other.id; }
};
using TListItems = QList<TListItem>;

// The items of `from` whose id is not in `minus`, in the order of `from`.
TListItems ItemsMissingFrom(const TListItems& from, const TListItems& minus);

// The field a failed validation points at.
enum class TEditField { None, Code, Name };

// The outcome of a save: an empty message when saved; otherwise the warning
// and the field to focus, nothing written.
struct TSaveCheck
{
    QString message;
    TEditField field = TEditField::None;
    bool Saved() const { return message.isEmpty(); }
};

// The membership part of both editors: the member list, the other list, and
// moves between them; moved records the change.
class TMembershipLists
{
public:
    TListItems members;
    TListItems others;
    bool modified = false;

    // Moves the other list's item at the index into the members ("<").
    void Include(int otherIndex);
    // Moves the member at the index back into the other list (">").
    void Exclude(int memberIndex);
};

// The user editor's data (`TfrmEditUser`).
class TEditUserModel : public TMembershipLists
{
public:
    // Loads the user (-1: a new one) as setting `UserID` does.
    void SetUserID(int userId);
    int UserID() const { return FUserID; }
    QString Caption() const;

    QString code;
    QString name;
    void SetCode(const QString& value);
    void SetName(const QString& value);

    // Validates and writes, journaling every statement; raises the database
    // error of a failed statement after journaling it with result "N".
    TSaveCheck Save();

private:
    int FUserID = -1;
    QString FUserCode;
    QString FUserName;
    TListItems FOldGroupList;
};

// The group editor's data (`TfrmEditGroup`).
class TEditGroupModel : public TMembershipLists
{
public:
    TEditGroupModel();
    ~TEditGroupModel();

    // Loads the group (-1: a new one) as setting `GroupID` does; a
    // pre-installed group keeps its name whatever is typed.
    void SetGroupID(int groupId, bool defaultGroup = false);
    int GroupID() const { return FGroupID; }
    bool DefaultGroup() const { return FDefaultGroup; }
    QString Caption() const;

    QString name;
    void SetName(const QString& value);

    TSaveCheck Save();

private:
    int FGroupID = -1;
    bool FDefaultGroup = false;
    // The editor's journal record, kept as long as the editor.
    std::unique_ptr<TAdmAction> FNameAdmAction;
    QString FOldName;
    TListItems FOldMembersList;
};

// A user shown in the group editor: the name, " ( ", the code and " )".
QString UserDisplayText(const QString& name, const QString& code);

// "Удалить" of the user list for the row's user: the right, the own-user
// check, the question, then the user marked deleted and journaled. True when
// the user was deleted.
bool DeleteUser(int userId);
// "Удалить" of the group list: the right, the question, then the members,
// the action, directory, category and document-kind rights and the group
// deleted in that order, each journaled; the first failure raises and stops
// the rest. A pre-installed group is never deleted. True when it was.
bool DeleteGroup(int groupId);
