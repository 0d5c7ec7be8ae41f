/*
 * Translates register lists into a plan of folders and owner nodes, and translates the focused
 * node back into what the commands may do. TreeFolders and TreeNodes supply the content; NodeKind
 * classifies a node by folder and depth, and its result drives OwnerListButtons and EditAction,
 * while DeleteScope and NewAction work from the folder type. No state is kept, and inconsistent
 * lists or an unknown folder raise an Exception.
 */
#include "ownerlists/editor/OwnerTreeRules.h"

#include "core/Exceptions.h"

const QString kListFolderName = QStringLiteral("Список владельцев ценных бумаг");
const QString kAddFolderName = QStringLiteral("Дораскрытие нераскрытого остатка");
const QString kChangeFolderName = QStringLiteral("Изменение данных");
const QString kReplaceFolderName = QStringLiteral("Замена");
const QString kDeleteFolderName = QStringLiteral("Удаление");

QList<TTreeFolder> TreeFolders(TO62Destination destination, TRegisterListType listType)
{
    if (destination == o62dNew || destination == o62dReplace)
        return {{rlcAdd, kListFolderName, itNewFolder}};
    // A destination that is neither new, replacing nor changing has no folders at all.
    if (destination != o62dChange)
        return {};
    // The order of appending is the order of the folders: four for an order 62, and just the added
    // and deleted ones for another list type.
    QList<TTreeFolder> folders{{rlcAdd, kAddFolderName, itNewFolder}};
    // The registrar's list knows no changed or replaced owners.
    if (listType == rltO62) {
        folders.append({rlcChange, kChangeFolderName, itChangeFolder});
        folders.append({rlcReplace, kReplaceFolderName, itChangeFolder});
    }
    folders.append({rlcDelete, kDeleteFolderName, itChangeFolder});
    return folders;
}

namespace {

bool IsDel(const TTreeShareholder& s)
{
    // The whole word must match, in any case: "del" counts, an empty category is neither DEL nor
    // ADD.
    return s.category.compare(QLatin1String("DEL"), Qt::CaseInsensitive) == 0;
}

bool IsAdd(const TTreeShareholder& s)
{
    return s.category.compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0;
}

QString NotFoundText(int registerId)
{
    return QStringLiteral("ShowChangeRegisterList: Не найден регистрируемый клиент [register_id = %1]").arg(registerId);
}

void AddReplacement(const TTreeRegisterList& list, QList<TTreeNodePlan>& nodes)
{
    if (list.shareholders.size() < 2)
        throw Exception(QStringLiteral("ShowReplaceRegisterList: В блоке \"Замены\" [register_id = %1] число описанных "
                                       "клиентов %2, а должно быть больше одного")
                            .arg(list.id)
                            .arg(list.shareholders.size()));
    // The first DEL row becomes the head of the group. The iterator stays valid below because
    // nodes grows, not the shareholder list.
    const auto replaced = std::find_if(list.shareholders.cbegin(), list.shareholders.cend(), IsDel);
    if (replaced == list.shareholders.cend())
        throw Exception(NotFoundText(list.id));
    // The group node precedes its holders, which refer to it by the replaced person's id. For DEL
    // 10, ADD 11 and ADD 12 the plan is 10 under 0, then 11 and 12 under 10.
    nodes.append({rlcReplace, 0, list.id, *replaced, itMinus});
    for (const auto& s : list.shareholders)
        if (IsAdd(s))
            nodes.append({rlcReplace, replaced->id, list.id, s, itPlus});
}

void AddChange(const TTreeRegisterList& list, QList<TTreeNodePlan>& nodes)
{
    // Besides refusing a broken pair, this guarantees that at(0) and at(1) below are in range.
    if (list.shareholders.size() != 2)
        throw Exception(QStringLiteral("ShowChangeRegisterList: В блоке \"Изменения данных\" [register_id = %1] число "
                                       "описанных клиентов %2, а должно быть два")
                            .arg(list.id)
                            .arg(list.shareholders.size()));
    // The registered row is stepped over; the row that follows it must be the new one.
    const auto& first = list.shareholders.at(0);
    // The new row is found in either order: DEL, ADD takes the second, ADD, DEL the first.
    const auto& changed = IsDel(first) ? list.shareholders.at(1) : first;
    if (!IsAdd(changed))
        throw Exception(NotFoundText(list.id));
    // A change shows as one node, and its picture comes from the flags of the ADD row, not of the
    // registered one.
    nodes.append({rlcChange, 0, list.id, changed,
                  GetShareholderIcon(changed.changeAnket, changed.changeBankProp, changed.changeQuantity)});
}

} // namespace

QList<TTreeNodePlan> TreeNodes(const QList<TTreeRegisterList>& lists)
{
    QList<TTreeNodePlan> nodes;
    for (const auto& list : lists) {
        switch (list.category) {
        case rlcReplace:
            AddReplacement(list, nodes);
            break;
        case rlcChange:
            AddChange(list, nodes);
            break;
        // Here the folder follows each person's own category, not that of the list, so one list
        // can feed both the deleted and the added folder. A row with another category gets no
        // node.
        default:
            for (const auto& s : list.shareholders) {
                if (IsDel(s))
                    nodes.append({rlcDelete, 0, list.id, s, itMinus});
                else if (IsAdd(s))
                    nodes.append({rlcAdd, 0, list.id, s, itPlus});
            }
        }
    }
    return nodes;
}

TTVIconType GetShareholderIcon(const QString& changeAnket, const QString& changeBankProp,
                               const QString& changeQuantity)
{
    // Only a capital "Y" counts as set; "y" or an empty value is a flag not set.
    const auto yes = [](const QString& flag) { return flag == QLatin1String("Y"); };
    // One bit per flag, so a single change gives exactly 1, 2 or 4. Questionnaire and quantity
    // together give 1 + 4 = 5, which falls to the default; so does 0, when no flag is set.
    const int mask = (yes(changeAnket) ? 1 : 0) | (yes(changeBankProp) ? 2 : 0) | (yes(changeQuantity) ? 4 : 0);
    switch (mask) {
    case 1:
        return itChangeAnket;
    case 2:
        return itChangeBankProp;
    case 4:
        return itChangeRest;
    default:
        return itChangeAll;
    }
}

std::unique_ptr<TPersonInfo> PersonInfoOf(const TTreeShareholder& shareholder, int registerId)
{
    auto info = std::make_unique<TPersonInfo>();
    info->id = shareholder.id;
    info->RegisterId = registerId;
    info->ShortName = shareholder.shortName.isEmpty() ? shareholder.name : shareholder.shortName;
    info->PersonCode = shareholder.code;
    info->AccountType = shareholder.accountType;
    info->AccountCode = shareholder.accountCode;
    return info;
}

TTreeNodeKind NodeKind(bool focused, TRegisterListCategory folder, int depth)
{
    if (!focused)
        return nkNone;
    // Replacements have one level more than the other folders: depth 1 is the replaced person
    // heading the group, depth 2 a new holder. Greater depths give nkOther.
    switch (folder) {
    case rlcAdd:
        return depth == 0 ? nkAddFolder : depth == 1 ? nkAddPerson : nkOther;
    case rlcChange:
        return depth == 0 ? nkChangeFolder : depth == 1 ? nkChangePerson : nkOther;
    case rlcReplace:
        return depth == 0 ? nkReplaceFolder : depth == 1 ? nkReplaceGroup : depth == 2 ? nkReplaceHolder : nkOther;
    case rlcDelete:
        return depth == 0 ? nkDeleteFolder : depth == 1 ? nkDeletePerson : nkOther;
    default:
        return nkOther;
    }
}

TOwnerListButtons OwnerListButtons(TTreeNodeKind kind, bool readOnly)
{
    // Relies on the folder kinds being numbered without a gap, 2 to 5; a new kind placed between
    // them would be treated as a folder.
    const bool folder = kind >= nkAddFolder && kind <= nkDeleteFolder;
    TOwnerListButtons b;
    // Does not depend on readOnly, so owners can still be opened for viewing; EditAction decides
    // what is then opened.
    b.btEdit = !folder && kind != nkDeletePerson;
    b.btNew = !readOnly;
    b.btDel = !readOnly && !folder;
    b.tbGetOwners = !readOnly;
    b.tbImportList = !readOnly;
    b.tbEditMode = !readOnly && !folder && kind != nkReplaceGroup && kind != nkDeletePerson;
    return b;
}

TRegisterListCategory CheckedFolderType(TRegisterListCategory folder)
{
    // Returns its argument otherwise, so it can stand directly in a switch, as in NewAction.
    if (folder == rlcUnknown)
        throw Exception(QStringLiteral("FocusedFolderType: неизвестная корневая папка"));
    return folder;
}

TDeleteScope DeleteScope(TRegisterListCategory folder, int listShareholderCount, const QString& focusedCategory)
{
    // A change needs exactly two persons; removing one alone would leave a list that TreeNodes
    // refuses.
    if (folder == rlcChange)
        return dsRegisterList;
    // The same holds for a replacement of two, which would drop to one, and for losing the DEL
    // person who heads the group. With one DEL and two ADD, deleting an ADD leaves a valid pair,
    // so just that person goes.
    if (folder == rlcReplace
        && (listShareholderCount < 3 || focusedCategory.compare(QLatin1String("DEL"), Qt::CaseInsensitive) == 0))
        return dsRegisterList;
    return dsShareholder;
}

TEditAction EditAction(TTreeNodeKind kind, bool readOnly)
{
    switch (kind) {
    case nkAddPerson:
    case nkReplaceHolder:
        return eaClientAllData;
    case nkReplaceGroup:
        // The one kind where readOnly changes the answer; the other kinds open the same dialog
        // either way.
        return readOnly ? eaNothing : eaRegisteredPick;
    case nkChangePerson:
        return eaClientPartData;
    default:
        return eaNothing;
    }
}

TNewAction NewAction(TRegisterListCategory folder, bool onFolderItself)
{
    // An unknown folder raises before any case is chosen, so it cannot slip into the default and
    // add a client.
    switch (CheckedFolderType(folder)) {
    case rlcReplace:
        return onFolderItself ? naNewReplacement : naReplaceHolder;
    case rlcChange:
        return naNewChange;
    case rlcDelete:
        return naDeleteClient;
    default:
        return naAddClient;
    }
}

QString ClientDialogCaption(TO62Destination destination, const QString& folderName)
{
    const QString caption = QStringLiteral("Включение клиента в список");
    if (destination == o62dChange)
        return caption + QStringLiteral(". ") + folderName;
    return caption;
}
