#pragma once

#include "ownerlists/editor/TreeManager.h"
#include "ownerlists/model/Order62Kinds.h"

#include <QList>
#include <QString>

#include <memory>

// What the owner-list editor's tree decides, apart from its widgets: the
// folders of a list, where each owner goes and with which picture, the kind
// of the focused node and the buttons it allows, and what a command acts on.

// A shareholder as the tree reads it.
struct TTreeShareholder
{
    int id = 0;
    QString category; // shareholder_category: ADD or DEL
    QString shortName;
    QString name;
    QString code; // sh_dtl_code
    QString accountType;
    QString accountCode;
    QString changeAnket;    // change_anket
    QString changeBankProp; // change_bank_prop
    QString changeQuantity; // change_quantity
};

// A register list with its shareholders in their order.
struct TTreeRegisterList
{
    int id = 0;
    TRegisterListCategory category = rlcUnknown;
    QList<TTreeShareholder> shareholders;
};

// A top-level folder: its type is the register-list category it holds.
struct TTreeFolder
{
    TRegisterListCategory type = rlcUnknown;
    QString name;
    TTVIconType icon = itNotIcon;
};

extern const QString kListFolderName;    // "Список владельцев ценных бумаг"
extern const QString kAddFolderName;     // "Дораскрытие нераскрытого остатка"
extern const QString kChangeFolderName;  // "Изменение данных"
extern const QString kReplaceFolderName; // "Замена"
extern const QString kDeleteFolderName;  // "Удаление"

// The folders of a list, in their order: a new or fully replacing list has
// the one added folder named as the whole list; changes have the added
// folder, for an order 62 the changed and replaced ones, then the deleted one.
QList<TTreeFolder> TreeFolders(TO62Destination destination, TRegisterListType listType);

// A node of an owner: the folder it goes into and, for a new holder of a
// replacement, the replaced shareholder whose group node it hangs under.
struct TTreeNodePlan
{
    TRegisterListCategory folder = rlcUnknown;
    int groupShareholderId = 0; // 0: directly in the folder
    int registerId = 0;
    TTreeShareholder person;
    TTVIconType icon = itNotIcon;
};

// The owner nodes of the register lists, in the order they are added. A
// replacement with fewer than two persons, a change without exactly two, or
// either without its registered (DEL) or newly registered (ADD) person raises
// its text: the lists are inconsistent and nothing of them is shown.
QList<TTreeNodePlan> TreeNodes(const QList<TTreeRegisterList>& lists);

// The picture of a changed owner by the three change flags ("Y"): only the
// questionnaire, only the bank requisites or only the quantity changed have
// their own, any other combination the picture of everything changed.
TTVIconType GetShareholderIcon(const QString& changeAnket, const QString& changeBankProp,
                               const QString& changeQuantity);

// What an owner node carries: the short name, the full one when it is empty.
std::unique_ptr<TPersonInfo> PersonInfoOf(const TTreeShareholder& shareholder, int registerId);

// The kinds of node the buttons are enabled by.
enum TTreeNodeKind {
    nkNone = 0,
    nkOther = 1,
    nkAddFolder = 2,
    nkChangeFolder = 3,
    nkReplaceFolder = 4,
    nkDeleteFolder = 5,
    nkAddPerson = 6,
    nkChangePerson = 7,
    nkReplaceGroup = 8,
    nkReplaceHolder = 9,
    nkDeletePerson = 10
};

// The kind of a node by the type of its top folder and its depth below it
// (0 the folder itself); no node when focused is false.
TTreeNodeKind NodeKind(bool focused, TRegisterListCategory folder, int depth);

// The buttons the editor enables.
struct TOwnerListButtons
{
    bool btNew = false;
    bool btEdit = false;
    bool btDel = false;
    bool tbGetOwners = false;
    bool tbImportList = false;
    bool tbEditMode = false;

    bool operator==(const TOwnerListButtons&) const = default;
};
TOwnerListButtons OwnerListButtons(TTreeNodeKind kind, bool readOnly);

// The folder type of the focused node's top folder (rlcUnknown when the
// focus is outside the folders, which raises "FocusedFolderType:
// неизвестная корневая папка").
TRegisterListCategory CheckedFolderType(TRegisterListCategory folder);

// What "Удалить" removes.
enum TDeleteScope { dsShareholder, dsRegisterList };
// A change goes whole; a replacement goes whole when it has fewer than three
// persons or its replaced person is the one focused; elsewhere the owner.
TDeleteScope DeleteScope(TRegisterListCategory folder, int listShareholderCount, const QString& focusedCategory);

// What "Редактировать" opens.
enum TEditAction { eaNothing, eaClientAllData, eaClientPartData, eaRegisteredPick };
TEditAction EditAction(TTreeNodeKind kind, bool readOnly);

// What "Добавить" does on a folder type: on the replaced folder itself a new
// replacement, inside a replacement group one more new holder.
enum TNewAction { naAddClient, naNewReplacement, naReplaceHolder, naNewChange, naDeleteClient };
TNewAction NewAction(TRegisterListCategory folder, bool onFolderItself);

// The client dialog's caption: "Включение клиента в список", followed for a
// list of changes by ". " and the folder's name.
QString ClientDialogCaption(TO62Destination destination, const QString& folderName);
