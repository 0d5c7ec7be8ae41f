/*
 * Shows an owner list as a tree of folders and owners, and runs the commands that add, change,
 * delete, import and check them. InitializeForm ties the frames to the document's tables, ShowTree
 * builds the nodes, and ShowFocusedNode switches between the panes of one owner and the table of a
 * folder. The frames work on the current row of shared tables, so a command first calls
 * CommitPerson and then locates the row it needs. Commands that alter the list set FModified and
 * rebuild the tree, which makes earlier node pointers useless; owners are therefore found again by
 * id.
 */
#include "ownerlists/editor/O62OwnerList.h"

#include "core/Exceptions.h"
#include "core/ProgressService.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/ZeltLocks.h"
#include "directories/items/Reminder.h"
#include "directories/requisites/PersonRegDocs.h"
#include "directories/requisites/Phones.h"
#include "directories/requisites/ShareholderDtls.h"
#include "editing/checks/SyntaxChecker.h"
#include "ownerlists/DornelAddInfoF.h"
#include "ownerlists/dbfimport/O62ImportDialog.h"
#include "ownerlists/files/Reestr08Blocks.h"
#include "ownerlists/files/Reestr08Unloaders.h"
#include "ownerlists/model/OwnerListFiles.h"
#include "unloaders/UnloaderCollection.h"
#include "xml/docs/DocToXML.h"
#include "documents/ports/FileDialogs.h"
#include "editing/ExtDialog.h"
#include "core/settings/ParamStores.h"
#include "coreui/ColumnFit.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/directory/OwnersFromDirectory.h"
#include "ownerlists/directory/OwnersToDirectory.h"
#include "ownerlists/editor/OlAccount.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlBank.h"
#include "ownerlists/editor/OlErrors.h"
#include "ownerlists/editor/OlSecBalances.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/editor/OlTaxExempt.h"
#include "ownerlists/editor/OwnerListCheckRules.h"
#include "ownerlists/editor/OwnerListImportRules.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/editor/SelectFromRegisteredList.h"
#include "ownerlists/editor/WarningDialog.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/ManualEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Trimming makes a column of blanks read as empty. Callers that go on to toInt get 0 for an empty
// or non-numeric value.
QString Text(TDataSet& rows, const char* field)
{
    return rows.FieldByName(QLatin1String(field)).AsString().trimmed();
}

// Counts the ancestors of a node: a folder gives 0, an owner directly under it 1, and an owner
// under a replaced owner 2. A null node also gives 0, so a caller has to tell "no node" from
// "folder" by other means.
int Depth(const QStandardItem* node)
{
    int depth = 0;
    for (const QStandardItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

// Reads the document in two passes: the register lists first, then the owners, who are sorted into
// those lists by ol_register_id. Lists and owners keep the order in which the rows are read, and a
// list without owners stays in the result.
QList<TTreeRegisterList> TreeRegisterLists(TDBOrder62& doc)
{
    QList<TTreeRegisterList> lists;
    TDataSetClone& registerLists = doc.tblClone(o62RegisterList);
    // Maps a list's id to its position in the result. With lists 7 and 9 it holds 7 to 0 and 9 to
    // 1, so an owner with ol_register_id 9 is appended to lists[1]. Positions stay valid while the
    // list grows, where pointers to its elements might not.
    QHash<int, int> indexOfList;
    for (registerLists.First(); !registerLists.Eof(); registerLists.Next()) {
        TTreeRegisterList list;
        list.id = Text(registerLists, "ol_register_id").toInt();
        list.category = StrToRegisterListCategory(Text(registerLists, "register_list_category"));
        indexOfList.insert(list.id, int(lists.size()));
        lists.append(list);
    }
    TDataSetClone& holders = doc.tblClone(o62Shareholders);
    for (holders.First(); !holders.Eof(); holders.Next()) {
        const int listId = Text(holders, "ol_register_id").toInt();
        // An owner whose list was not read is left out. Without this test value() would return 0
        // for the unknown id and put the owner into the first list.
        if (!indexOfList.contains(listId))
            continue;
        TTreeShareholder s;
        s.id = Text(holders, "ol_shareholder_id").toInt();
        s.category = Text(holders, "shareholder_category");
        s.shortName = Text(holders, "short_name");
        s.name = Text(holders, "name");
        s.code = Text(holders, "sh_dtl_code");
        s.accountType = Text(holders, "account_type");
        s.accountCode = Text(holders, "account_code");
        s.changeAnket = Text(holders, "change_anket");
        s.changeBankProp = Text(holders, "change_bank_prop");
        s.changeQuantity = Text(holders, "change_quantity");
        lists[indexOfList.value(listId)].shareholders.append(s);
    }
    return lists;
}

TfrmO62_OwnerList::TfrmO62_OwnerList(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmO62_OwnerList"));
    setWindowTitle(kEditorCaption);
    BuildLayout();
    // The reminder is just set up here; FormShow starts it, once there is a window to remind
    // about.
    FReminder = std::make_unique<TReminder>(this);
    FReminder->SetParamName(sReminderShareholdersParam);
    FReminder->SetTextMessage(sReminderShareholdersText);
    FModified = false;
    Prepare();
}

TfrmO62_OwnerList::~TfrmO62_OwnerList()
{
    // Manually edited owners are offered to the directory before the list
    // goes, so that a later refresh from it does not lose them.
    try {
        // The tests run from left to right, so the question comes up last, for a window that was
        // shown and a document with manual edits. CurrentDBOrder62 is used directly because Doc
        // would throw when no list is open.
        if (TDBOrder62* doc = CurrentDBOrder62(); FShown && doc && doc->ManualEdit().IsManualEdit()
            && MsgYesNo(kManualEditCloseQuestion, this, MB_YESNO | MB_ICONWARNING)) {
            // Declared outside the condition so that the lock is still held while the owners are
            // saved. If it cannot be had, nothing is saved and the window closes all the same.
            std::unique_ptr<TLock> lock;
            if (LockDirectoryOfOwners(lock))
                doc->ManualEdit().SaveMakeManualEdit();
        }
    } catch (const Exception& e) {
        // The error is shown here because an exception that leaves a destructor ends the program.
        MsgWarning(e.message(), this);
    }
    if (FReminder)
        FReminder->Stop();
    // The table lets go of its rows while its grid and filter panel are still
    // whole, which they no longer are once the window deletes its children.
    delete frmOlShareholderTable;
    frmOlShareholderTable = nullptr;
}

QAction* TfrmO62_OwnerList::AddButton(QToolBar* bar, const char* name, const QString& caption, const QString& hint)
{
    auto* action = bar->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    return action;
}

void TfrmO62_OwnerList::BuildLayout()
{
    // The form has its own OK and cancel commands in the toolbar, so the bottom panel of the base
    // form is hidden.
    pnBottom->hide();
    resize(1100, 720);
    auto* top = new QWidget(pnBody);
    auto* bars = new QHBoxLayout(top);
    bars->setContentsMargins(0, 0, 0, 0);
    Toolbar972 = new QToolBar(top);
    Toolbar972->setObjectName(QStringLiteral("Toolbar972"));
    ToolbarButton976 = AddButton(Toolbar972, "ToolbarButton976", QStringLiteral("OK"), QStringLiteral("OK"));
    ToolbarButton977 = AddButton(Toolbar972, "ToolbarButton977", QStringLiteral("Отмена"), QStringLiteral("Отмена"));
    Toolbar971 = new QToolBar(top);
    Toolbar971->setObjectName(QStringLiteral("Toolbar971"));
    // name, caption, hint
    const struct
    {
        const char* name;
        const char* caption;
        const char* hint;
        QAction** action;
    } commands[] = {
        {"btNew", "Добавить", "Добавить", &btNew},
        {"btEdit", "Редактировать", "Редактировать", &btEdit},
        {"btDel", "Удалить", "Удалить", &btDel},
        {"btSpellCheck", "Проверка", "Проверка|Проверить правильность заполнения полей", &btSpellCheck},
        {"btnPrev", "Назад", "Предыдущий", &btnPrev},
        {nullptr, nullptr, nullptr, nullptr},
        {"btShowErrors", "Ошибки", "Ошибки, обнаруженные в КВБ в предыдущем распоряжении", &btShowErrors},
    };
    // An entry carries the address of the member that will hold its action, so creating the button
    // also fills the member. The entry with a null name becomes a separator and has no member to
    // fill, which is why the name is tested before the pointer is used.
    for (const auto& c : commands) {
        if (!c.name)
            Toolbar971->addSeparator();
        else
            *c.action = AddButton(Toolbar971, c.name, QString::fromUtf8(c.caption), QString::fromUtf8(c.hint));
    }
    // There is nothing to go back to until ShareholderTableDblClick has opened an owner from the
    // table.
    btnPrev->setEnabled(false);
    Toolbar973 = new QToolBar(QStringLiteral("Перенести данные в справочник"), top);
    Toolbar973->setObjectName(QStringLiteral("Toolbar973"));
    tbPutOwners = AddButton(Toolbar973, "tbPutOwners", QStringLiteral("Перенести данные в справочник"),
                            QStringLiteral("Перенести данные в справочник"));
    tbGetOwners = AddButton(Toolbar973, "tbGetOwners", QStringLiteral("Обновить из справочника"),
                            QStringLiteral("Обновить из справочника"));
    tbImportList = AddButton(Toolbar973, "tbImportList", QStringLiteral("Импорт списка"),
                             QStringLiteral("Импорт списка, сформированного во внешнем ПО"));
    tbEditMode = AddButton(Toolbar973, "tbEditMode", QStringLiteral("Ручное Редактирование"),
                           QStringLiteral("Ручное Редактирование"));
    bars->addWidget(Toolbar972);
    bars->addWidget(Toolbar971);
    bars->addWidget(Toolbar973, 1);
    Body()->addWidget(top);

    auto* split = new QSplitter(Qt::Horizontal, pnBody);
    auto* pnLeft = new QWidget(split);
    pnLeft->setObjectName(QStringLiteral("pnLeft"));
    auto* left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    tlClients = new QTreeView(pnLeft);
    tlClients->setObjectName(QStringLiteral("tlClients"));
    tlClients->setHeaderHidden(true);
    tlClients->setRootIsDecorated(false);
    tlClients->setItemsExpandable(false);
    tlClients->setSelectionMode(QAbstractItemView::SingleSelection);
    tlClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(tlClients, 2);
    // The securities of the list with their totals, for viewing only.
    frmOlSummary = new TfrmOlSummary(pnLeft);
    frmOlSummary->IsShowTotals = true;
    frmOlSummary->SetVisiblePanelKVB(false);
    frmOlSummary->SetOnlyRead(true);
    left->addWidget(frmOlSummary, 1);

    auto* pnlRight = new QSplitter(Qt::Vertical, split);
    pnlRight->setObjectName(QStringLiteral("pnlRightWithQTY"));
    sbPersonInfo = new QScrollArea(pnlRight);
    sbPersonInfo->setObjectName(QStringLiteral("sbPersonInfo"));
    sbPersonInfo->setWidgetResizable(true);
    // Made without a parent, as setWidget below hands it to the scroll area, which owns it from
    // then on.
    auto* person = new QWidget;
    auto* personLayout = new QVBoxLayout(person);
    GB_Bank = new QGroupBox(person);
    GB_Bank->setObjectName(QStringLiteral("GB_Bank"));
    frmOlBank = new TfrmOlBank(GB_Bank);
    (new QVBoxLayout(GB_Bank))->addWidget(frmOlBank);
    gpAccount = new QGroupBox(person);
    gpAccount->setObjectName(QStringLiteral("gpAccount"));
    frmOlAccount = new TfrmOlAccount(gpAccount);
    (new QVBoxLayout(gpAccount))->addWidget(frmOlAccount);
    frmOLAnketa = new TfrmOLAnketa(person);
    FrameDornelAddInfoF1 = new TFrameDornelAddInfoF(person);
    personLayout->addWidget(GB_Bank);
    personLayout->addWidget(gpAccount);
    personLayout->addWidget(frmOLAnketa);
    personLayout->addWidget(FrameDornelAddInfoF1);
    personLayout->addStretch();
    sbPersonInfo->setWidget(person);
    frmOlShareholderTable = new TfrmOlShareholderTable(pnlRight);
    // The folder's table shares the splitter with the two owner panes. It starts hidden, and
    // ShowFocusedNode swaps them according to the focused node.
    frmOlShareholderTable->hide();
    frmOlSecBalances = new TframeOlAllSecBalancesF(pnlRight);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    Body()->addWidget(split, 1);

    // Both closing commands post the pending edits first. What differs is the dialog result, so
    // the caller has to act on Rejected if the changes are not to be kept.
    connect(ToolbarButton976, &QAction::triggered, this, [this] {
        CommitPerson();
        done(QDialog::Accepted);
    });
    connect(ToolbarButton977, &QAction::triggered, this, [this] {
        CommitPerson();
        done(QDialog::Rejected);
    });
    // Wraps a command in a handler that shows an Exception as a message, because an exception must
    // not travel through Qt's event loop. The handler takes no arguments, and Qt drops those a
    // signal offers, so one wrapper serves both triggered and doubleClicked.
    const auto guarded = [this](void (TfrmO62_OwnerList::*command)()) {
        return [this, command] {
            try {
                (this->*command)();
            } catch (const Exception& e) {
                MsgWarning(e.message(), this);
            }
        };
    };
    connect(btNew, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btNewClick));
    connect(btEdit, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btEditClick));
    connect(btDel, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btDelClick));
    connect(btSpellCheck, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btSpellCheckClick));
    connect(btnPrev, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btnPrevClick));
    connect(btShowErrors, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::btShowErrorsClick));
    connect(tbPutOwners, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::tbPutOwnersClick));
    connect(tbGetOwners, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::tbGetOwnersClick));
    connect(tbEditMode, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::tbEditModeClick));
    connect(tbImportList, &QAction::triggered, this, guarded(&TfrmO62_OwnerList::tbImportListClick));
    connect(tlClients, &QTreeView::doubleClicked, this, guarded(&TfrmO62_OwnerList::btEditClick));
    // The tree never collapses.
    connect(tlClients, &QTreeView::collapsed, tlClients, &QTreeView::expand);
}

// Gives the open list or throws, so callers need no null test. The commands run inside the guarded
// wrapper, which turns the exception into a message.
TDBOrder62& TfrmO62_OwnerList::Doc() const
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        throw Exception(QStringLiteral("Нет открытого списка владельцев"));
    return *doc;
}

void TfrmO62_OwnerList::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    // Made before the connection below: a view has a selection model just when a model is set on
    // it, and this class sets none on the tree itself.
    FManager = std::make_unique<TTreeManager>(tlClients);
    // Carries its own try block, since this signal does not pass through the guarded wrapper of
    // BuildLayout.
    connect(tlClients->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        try {
            ShowFocusedNode();
        } catch (const Exception& e) {
            MsgWarning(e.message(), this);
        }
    });
    TDBOrder62& doc = Doc();
    frmOLAnketa->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62PersonRegDocs), &doc.tbl(o62Phones),
                            &doc.tbl(o62Codes));
    // The same value chooses the group's caption and the way the bank frame is set up, so the two
    // agree. Any type other than bptRuble is captioned as foreign currency.
    const TBankPropType bankPropType = doc.BankPropType();
    GB_Bank->setTitle(QStringLiteral(" Банковские реквизиты в ")
                      + (bankPropType == bptRuble ? QStringLiteral("рублях ") : QStringLiteral("валюте ")));
    frmOlBank->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62BankProps), bankPropType);
    frmOlAccount->SetIndexList(&doc.IndexList());
    frmOlAccount->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62TaxExempts));
    FrameDornelAddInfoF1->SetDataSet(&doc.tblShareholders());
    frmOlSummary->SetDataSet(&doc.tblOrderRest());
    frmOlSecBalances->SetDBOrder62(doc);
    // The frames start view-only. The person panel opens for typing when tbEditModeClick unlocks
    // it.
    frmOlSecBalances->SetViewOnly(true);
    SetPersonPanelReadOnly(true);
    frmOlShareholderTable->InitializeSHTableFrame(
        &doc, true, [this](TDataSet&) {
            // The row moved to: its owner becomes the document's current one.
            const int list = frmOlShareholderTable->RegisterListId();
            const int holder = frmOlShareholderTable->ShareholderID();
            if (Doc().tblRegisterList().Locate(QStringLiteral("ol_register_id"), list))
                Doc().tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), holder);
        },
        [this] { ShareholderTableDblClick(); }, doc.Destination() == o62dChange);
}

void TfrmO62_OwnerList::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    // From here on the destructor may ask about manual edits; a form that was created but not
    // shown closes without the question.
    FShown = true;
    // Needs the tree manager made by InitializeForm, which therefore has to run before the form is
    // shown.
    ShowTree();
    ShowFocusedNode();
    FReminder->Start();
}

void TfrmO62_OwnerList::SetFormReadOnly(bool readOnly)
{
    FFormReadOnly = readOnly;
    // The test for the suffix keeps a second call from adding it to the title again.
    if (readOnly && !windowTitle().endsWith(kReadOnlySuffix))
        setWindowTitle(windowTitle() + kReadOnlySuffix);
    SetButtons();
}

bool TfrmO62_OwnerList::IsDataChanged()
{
    // A read-only form reports no change even if FModified was set, so closing it gives no reason
    // to save.
    if (FFormReadOnly)
        return false;
    // FModified covers changes made by commands, such as an added, deleted or imported owner; the
    // base form is asked about the rest.
    return FModified || TfrmDirectoryItemBase::IsDataChanged();
}

void TfrmO62_OwnerList::FixChanges()
{
    CommitPerson();
}

void TfrmO62_OwnerList::ShowTree()
{
    TDBOrder62& doc = Doc();
    // The folder map and FPrevNode hold plain pointers to nodes of the tree being emptied, so they
    // are cleared together with it. btnPrevClick copes with the null.
    FManager->Clear();
    FFolders.clear();
    FPrevNode = nullptr;
    QHash<TRegisterListCategory, QStandardItem*> roots;
    for (const auto& folder : TreeFolders(doc.Destination(), doc.RegisterListType())) {
        QStandardItem* root = FManager->NewRoot(folder.name, folder.icon);
        roots.insert(folder.type, root);
        FFolders.insert(root, folder.type);
    }
    const auto nodes = TreeNodes(TreeRegisterLists(doc));
    // Holds the nodes of replaced owners by id, so that the owners who take their place can hang
    // below them. A replace node with id 5 and no group is stored under 5; a later node with
    // groupShareholderId 5 finds it as its parent. The parent must therefore come earlier in nodes
    // than its children.
    QHash<int, QStandardItem*> groups;
    for (const auto& node : nodes) {
        QStandardItem* parent = node.groupShareholderId ? groups.value(node.groupShareholderId)
                                                        : roots.value(node.folder);
        // A node whose folder does not exist for this kind of document, or whose group was not
        // built, is left out of the tree.
        if (!parent)
            continue;
        QStandardItem* item = FManager->NewOwner(parent, PersonInfoOf(node.person, node.registerId), node.icon);
        if (node.folder == rlcReplace && !node.groupShareholderId)
            groups.insert(node.person.id, item);
    }
    tlClients->expandAll();
    // The first folder gets the focus when nothing else has it. The test for empty roots also
    // guards first(), which must not be called on an empty list.
    if (!roots.isEmpty() && !FManager->FocusedNode())
        FManager->ActivateNode(roots.value(TreeFolders(doc.Destination(), doc.RegisterListType()).first().type));
    frmOlSummary->CalcTotal();
}

TRegisterListCategory TfrmO62_OwnerList::FocusedFolderType() const
{
    // Without a focused root, or with one not in the map, the lookup yields rlcUnknown, and
    // CheckedFolderType receives that.
    return CheckedFolderType(FFolders.value(FManager->FocusedRoot(), rlcUnknown));
}

TTreeNodeKind TfrmO62_OwnerList::FocusedNodeKind() const
{
    // Works without a manager too, as SetButtons can be called through SetFormReadOnly before
    // InitializeForm. NodeKind then gets no node, an unknown folder and depth 0.
    QStandardItem* node = FManager ? FManager->FocusedNode() : nullptr;
    return NodeKind(node != nullptr, FFolders.value(FManager ? FManager->FocusedRoot() : nullptr, rlcUnknown),
                    Depth(node));
}

TTVIconType TfrmO62_OwnerList::GetShareholderIcon() const
{
    TDataSet& holder = Doc().tblShareholders();
    // The leading colons pick the free function. Without them the member of the same name would
    // hide it, and the member takes no arguments.
    return ::GetShareholderIcon(Text(holder, "change_anket"), Text(holder, "change_bank_prop"),
                                Text(holder, "change_quantity"));
}

void TfrmO62_OwnerList::OpenPage(int PageIndex)
{
    // PageIndex is the id of an owner here, the same value that RebuildAndFocus passes, and not a
    // position in the tree.
    FManager->ActivatePerson(PageIndex);
}

void TfrmO62_OwnerList::SetPersonPanelReadOnly(bool readOnly)
{
    for (TFrameBaseTypeF* frame : {static_cast<TFrameBaseTypeF*>(frmOlBank), static_cast<TFrameBaseTypeF*>(frmOlAccount),
                                   static_cast<TFrameBaseTypeF*>(frmOLAnketa),
                                   static_cast<TFrameBaseTypeF*>(FrameDornelAddInfoF1)})
        frame->SetReadOnly(readOnly);
    // Disables the contents and not the scroll area itself, so that a long owner panel can still
    // be scrolled while it is view-only.
    sbPersonInfo->widget()->setEnabled(!readOnly);
    frmOlAccount->SetViewOnly(readOnly);
    // The frames' flag alone leaves their lists as they were made, view-only:
    // the owner's documents, phones, codes and tax exemptions are edited
    // through those lists' own buttons.
    for (TfrmCustomList* list : {static_cast<TfrmCustomList*>(frmOLAnketa->frmPersonRegDocs),
                                 static_cast<TfrmCustomList*>(frmOLAnketa->frmPhones),
                                 static_cast<TfrmCustomList*>(frmOLAnketa->frmShareholderDtls),
                                 static_cast<TfrmCustomList*>(frmOlAccount->frmOlTaxExempt)})
        list->SetViewOnly(readOnly);
}

// Ends work on the current owner: copies his names and codes from the row to his tree node, posts
// the document and locks the person panel. When an owner is focused, his row is the current one in
// the shareholders table at the time of the post.
void TfrmO62_OwnerList::CommitPerson()
{
    // The closing commands and FixChanges also come here, and before InitializeForm there is
    // neither a tree nor a row to commit.
    if (!FManager)
        return;
    TDBOrder62& doc = Doc();
    if (TPersonInfo* info = FManager->GetPersonInfo(FManager->FocusedNode());
        info && doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), info->id)) {
        TDataSet& holder = doc.tblShareholders();
        TPersonInfo fresh;
        fresh.id = info->id;
        // The node shows the short name, or the full name for an owner who has none.
        fresh.ShortName = Text(holder, "short_name").isEmpty() ? Text(holder, "name") : Text(holder, "short_name");
        fresh.PersonCode = Text(holder, "sh_dtl_code");
        fresh.AccountType = Text(holder, "account_type");
        fresh.AccountCode = Text(holder, "account_code");
        FManager->RefreshPerson(fresh);
    }
    doc.Post();
    // Manual editing lasts until the next commit. Moving to another node or starting a command
    // that commits ends it, and the user has to switch it on again.
    FArmEditMode = false;
    SetPersonPanelReadOnly(true);
}

// Makes the focused owner current in the document, register list first and then shareholder. It
// gives false for a folder, for no focus and for a row that is gone, and ShowFocusedNode takes
// false as the sign to look for a folder.
bool TfrmO62_OwnerList::LocateFocusedPerson()
{
    TPersonInfo* info = FManager->GetPersonInfo(FManager->FocusedNode());
    if (!info)
        return false;
    TDBOrder62& doc = Doc();
    return doc.tblRegisterList().Locate(QStringLiteral("ol_register_id"), info->RegisterId)
           && doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), info->id);
}

void TfrmO62_OwnerList::ShowFocusedNode()
{
    // Runs before the rows are moved, so that edits are posted and the panel is locked before
    // other data is shown in it.
    CommitPerson();
    if (LocateFocusedPerson()) {
        frmOlShareholderTable->hide();
        sbPersonInfo->show();
        frmOlSecBalances->show();
    } else if (QStandardItem* root = FManager->FocusedRoot()) {
        sbPersonInfo->hide();
        frmOlSecBalances->hide();
        frmOlShareholderTable->show();
        // The table is opened for the category of the focused root. FFolders gives rlcUnknown for
        // a root it does not know.
        frmOlShareholderTable->OpenCurrentOL(RegisterListCategoryToStr(FFolders.value(root, rlcUnknown)), QString());
        // Opening the rows lays the columns out anew.
        FitColumnsToCaptions(frmOlShareholderTable->grid->horizontalHeader());
    }
    SetButtons();
}

void TfrmO62_OwnerList::SetButtons()
{
    // One test is enough for the six buttons below, as BuildLayout makes them together. The check,
    // errors, back and put-to-directory commands are not governed here.
    if (!btNew)
        return;
    const TOwnerListButtons b = OwnerListButtons(FocusedNodeKind(), FFormReadOnly);
    btNew->setEnabled(b.btNew);
    btEdit->setEnabled(b.btEdit);
    btDel->setEnabled(b.btDel);
    tbGetOwners->setEnabled(b.tbGetOwners);
    tbImportList->setEnabled(b.tbImportList);
    tbEditMode->setEnabled(b.tbEditMode);
}

void TfrmO62_OwnerList::RebuildAndFocus(int shareholderId)
{
    // The rebuild replaces the nodes, so the owner is focused again by his id. The panes are then
    // refreshed explicitly, which also covers an activation that left the focus where it was.
    ShowTree();
    FManager->ActivatePerson(shareholderId);
    ShowFocusedNode();
}

// Adds an owner in the way the focused folder asks for. A branch creates its rows first and then
// lets a dialog fill them; if the user cancels, the branch removes what it created. At the end
// done tells whether the list has really changed, and person holds the id of the owner to focus.
void TfrmO62_OwnerList::btNewClick()
{
    // Without securities in the list there is nothing an owner could hold, so the command stops
    // before it touches any row.
    if (Doc().tblOrderRest().IsEmpty()) {
        MsgInfo(kNoRestsText, this);
        return;
    }
    CommitPerson();
    TDBOrder62& doc = Doc();
    QStandardItem* kept = FManager->FocusedNode();
    QStandardItem* root = FManager->FocusedRoot();
    const QString caption = ClientDialogCaption(doc.Destination(), root ? root->text() : QString());
    // Taken before rows are added, because NewAction below depends on whether the user stood on a
    // folder or on an owner.
    const TTreeNodeKind kind = FocusedNodeKind();
    const bool onFolder = kind == nkAddFolder || kind == nkChangeFolder || kind == nkReplaceFolder
                          || kind == nkDeleteFolder;
    // The type of the list decides which registered list is offered. The type is read when the
    // dialog is needed, and the pick is stored into the row that is current then.
    const auto pickRegistered = [&doc] {
        return doc.RegisterListType() == rltO62 ? ShowRegisteredListForCorpAction() : ShowRegisteredRESTR08List();
    };
    // Reads the id at the moment of the call, so it must follow the AddShareholder or
    // CopyShareholder whose row is meant.
    const auto currentId = [&doc] {
        return doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    };
    bool done = false;
    int person = 0;
    // A new added owner, his data taken from the directory; False when the
    // user cancelled the choice.
    const auto addedFromDirectory = [&] {
        doc.AddShareholder(scAdd);
        person = currentId();
        return SelectClientFromDirectory(cdtChangeAllData, false, false, caption);
    };
    switch (NewAction(FocusedFolderType(), onFolder)) {
    case naAddClient:
        // The new owner goes into the shared list for added owners, so a cancelled choice removes
        // just the one row and leaves the list.
        doc.LocateToDefaultRegisterList(rlcAdd);
        done = addedFromDirectory();
        if (!done)
            doc.DeleteShareholder();
        break;
    case naNewReplacement:
        // A replacement has its own register list with the registered owner as DEL and the new one
        // as ADD. The second step does not start if the first is cancelled, and deleting the list
        // undoes either state.
        doc.AddRegisterList(rlcReplace);
        doc.AddShareholder(scDel);
        done = pickRegistered() && addedFromDirectory();
        if (!done)
            doc.DeleteOneRegisterList();
        break;
    case naReplaceHolder:
        // Adds a further new owner to the list of the focused one, so that list has to be current
        // first. Leaving here needs no undo, as nothing was added yet.
        if (!LocateFocusedPerson())
            return;
        done = addedFromDirectory();
        if (!done)
            doc.DeleteShareholder();
        break;
    case naNewChange:
        // A change also has its own list: the DEL row takes the picked registered owner, and the
        // ADD row made after it holds the changed data. The directory dialog compares the two, so
        // the registered row has to be created first.
        doc.AddRegisterList(rlcChange);
        doc.AddShareholder(scDel);
        done = pickRegistered();
        if (done) {
            // The changed owner starts as a copy of the registered one.
            doc.ClearDisabledFieldListShareholder();
            // The snapshot is taken while the registered row is current. CopyShareholder then
            // makes the ADD row, and the restore below writes the registered data into it.
            const QVariant registered = doc.SaveShareholder();
            doc.CopyShareholder(scAdd);
            doc.RestoreSavedShareholder(registered);
            doc.ClearDisabledFieldListShareholder();
            // Read after the copy, so that the tree focuses the changed owner and not the
            // registered one.
            person = currentId();
            done = SelectClientFromDirectory(cdtChangePartData, false, false, caption);
        }
        if (!done)
            doc.DeleteOneRegisterList();
        break;
    case naDeleteClient:
        // A removed owner needs one DEL row in the shared list for deletions, filled from the
        // registered list; the directory of owners is not asked.
        doc.LocateToDefaultRegisterList(rlcDelete);
        doc.AddShareholder(scDel);
        person = currentId();
        done = pickRegistered();
        if (!done)
            doc.DeleteShareholder();
        break;
    }
    if (!done) {
        ShowTree();
        if (kept)
            FManager->ActivateNode(kept);
        ShowFocusedNode();
        return;
    }
    // Reached just when a dialog was accepted; the cancelled path above returns without marking
    // the list as changed.
    FModified = true;
    RebuildAndFocus(person);
}

void TfrmO62_OwnerList::btEditClick()
{
    // A double click on the tree also lands here and does not pass through the action, so the
    // disabled state has to be tested by hand. Folders carry no person info and are left to the
    // tree.
    if (!btEdit->isEnabled() || !FManager->GetPersonInfo(FManager->FocusedNode()))
        return;
    CommitPerson();
    // The action follows from the kind of node and the read-only flag. The same flag goes to the
    // directory dialogs, so that they can open for viewing.
    const TEditAction action = EditAction(FocusedNodeKind(), FFormReadOnly);
    if (action == eaNothing || !LocateFocusedPerson())
        return;
    TDBOrder62& doc = Doc();
    QStandardItem* root = FManager->FocusedRoot();
    const QString caption = ClientDialogCaption(doc.Destination(), root ? root->text() : QString());
    const int person = doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    // The dialogs write straight into the current row, so its state is kept and written back when
    // the user cancels. The id above is kept for focusing the owner after the rebuild.
    const QVariant saved = doc.SaveShareholder();
    bool done = false;
    switch (action) {
    case eaClientAllData:
        done = SelectClientFromDirectory(cdtChangeAllData, false, FFormReadOnly, caption);
        break;
    case eaClientPartData:
        done = SelectClientFromDirectory(cdtChangePartData, false, FFormReadOnly, caption);
        break;
    case eaRegisteredPick:
        done = doc.RegisterListType() == rltO62 ? ShowRegisteredListForCorpAction() : ShowRegisteredRESTR08List();
        break;
    case eaNothing:
        break;
    }
    if (!done) {
        doc.RestoreSavedShareholder(saved);
        return;
    }
    FModified = true;
    RebuildAndFocus(person);
}

void TfrmO62_OwnerList::btDelClick()
{
    CommitPerson();
    // The row is located after the question is answered, so the deletion works on the focused
    // owner. On a folder the lookup fails and nothing is deleted.
    if (!MsgYesNo(kDeleteQuestion, this) || !LocateFocusedPerson())
        return;
    TDBOrder62& doc = Doc();
    const TRegisterListCategory folder = FocusedFolderType();
    // Counts the owners by walking the rows and returns to the bookmark, because the deletions
    // below act on the current row.
    const int count = [&] {
        int n = 0;
        TDataSet& holders = doc.tblShareholders();
        const TBookmark kept = holders.GetBookmark();
        for (holders.First(); !holders.Eof(); holders.Next())
            ++n;
        holders.GotoBookmark(kept);
        return n;
    }();
    // The folder, the number of owners and the category of this one decide whether the whole
    // register list goes or just the owner.
    if (DeleteScope(folder, count, Text(doc.tblShareholders(), "shareholder_category")) == dsRegisterList)
        doc.DeleteOneRegisterList();
    else
        doc.DeleteShareholder();
    FModified = true;
    ShowTree();
    ShowFocusedNode();
}

void TfrmO62_OwnerList::btSpellCheckClick()
{
    CommitPerson();
    CheckAndShowErrors();
}

void TfrmO62_OwnerList::ShareholderTableDblClick()
{
    // Both are read before ActivatePerson, which moves the focus: the signal handler then hides
    // the table, and the focused node is no longer the folder.
    const int holder = frmOlShareholderTable->ShareholderID();
    QStandardItem* folder = FManager->FocusedNode();
    if (FManager->ActivatePerson(holder)) {
        FPrevShareholderID = holder;
        FPrevNode = folder;
        btnPrev->setEnabled(true);
    }
}

void TfrmO62_OwnerList::btnPrevClick()
{
    // Activating the folder brings its table back through ShowFocusedNode, so the row can be
    // located afterwards. After a rebuild FPrevNode is null, and the folder step is skipped.
    if (FPrevNode)
        FManager->ActivateNode(FPrevNode);
    if (TDataSet* rows = frmOlShareholderTable->Tbl())
        rows->Locate(QStringLiteral("ol_shareholder_id"), FPrevShareholderID);
    // One step is remembered, so the button stays off until the next double click in the table.
    btnPrev->setEnabled(false);
}

void TfrmO62_OwnerList::btShowErrorsClick()
{
    if (!LocateFocusedPerson())
        return;
    TDBOrder62& doc = Doc();
    // Earlier errors are looked up by corporate action, old owner code and account code, all taken
    // from the row located above.
    const QString errors = TfrmOlErrors::GetErrors(doc.CorpActionId(), Text(doc.tblShareholders(), "old_shareholder_code"),
                                                   Text(doc.tblShareholders(), "account_code"));
    MsgWarning(PreviousErrorsText(errors), this);
}

void TfrmO62_OwnerList::tbPutOwnersClick()
{
    CommitPerson();
    TDBOrder62& doc = Doc();
    // The transfer works on the same document tables, so the current owner is remembered by id and
    // located again at the end, whether or not the user agreed.
    const QVariant kept = doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).Value();
    const auto nameOf = [this](TRegisterListCategory type) {
        // Looks the map up backwards, from category to node. A folder that this kind of document
        // does not have gives a null node and so an empty name in the question.
        const QStandardItem* root = FFolders.key(type, nullptr);
        return root ? root->text() : QString();
    };
    if (MsgYesNo(PutOwnersQuestion(doc.Destination(), nameOf(rlcAdd), nameOf(rlcReplace)), this))
        PutOwnersToDirectory(doc);
    doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), kept);
}

void TfrmO62_OwnerList::tbGetOwnersClick()
{
    CommitPerson();
    if (!MsgYesNo(kGetOwnersQuestion, this))
        return;
    TDBOrder62& doc = Doc();
    // The owner is kept by id, as the refresh is followed by a new tree and the old node cannot be
    // used.
    const int kept = doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).Value().toInt();
    GetOwnersFromDirectory(doc);
    FModified = true;
    RebuildAndFocus(kept);
}

void TfrmO62_OwnerList::tbEditModeClick()
{
    // The mode is on already, so the warning is not shown again and the document is not told
    // twice.
    if (FArmEditMode)
        return;
    if (TdlgWarningEditArm::ShowWarning()) {
        TdlgWarningEditArm warning(this);
        const bool goOn = warning.exec() == QDialog::Accepted;
        // Stored before the answer is looked at, so the user's choice about the warning is kept
        // even if he declines to go on.
        TdlgWarningEditArm::SetShowWarning(warning.CheckBox1->isChecked());
        if (!goOn)
            return;
    }
    FArmEditMode = true;
    SetPersonPanelReadOnly(false);
    // Tells the document about the manual edit. Its IsManualEdit is what the destructor asks
    // before it offers to save owners to the directory.
    Doc().ManualEdit().MakeManualEdit();
    FModified = true;
}

// Reads a header column and gives an empty text for a missing, closed or empty header and for an
// unknown column. Callers can thus treat "not filled in" and "not there" alike.
QString TfrmO62_OwnerList::HeaderText(const char* field) const
{
    TDataSet* header = Doc().tblOrder62();
    if (!header || !header->Active() || header->IsEmpty() || !header->FindField(QLatin1String(field)))
        return QString();
    return header->FieldByName(QLatin1String(field)).AsString().trimmed();
}

void TfrmO62_OwnerList::tbImportListClick()
{
    CommitPerson();
    TDBOrder62& doc = Doc();
    const TRegisterListType type = doc.RegisterListType();
    if (type == rltO62) {
        if (ShowExtMessage(ImportIntroText(doc.ShareHolderExists()), ImportDetailsText(),
                           MB_OKCANCEL | MB_ICONINFORMATION, true, false)
            != IDOK)
            return;
        // The record date is required before a file is chosen, so that the user does not pick one
        // for nothing.
        if (HeaderText("record_date").isEmpty()) {
            MsgWarning(kNoRecordDateText, this);
            return;
        }
    }
    // The settings may be absent. The file dialog then starts with no directory, and the choice is
    // not remembered.
    TZELTParamStore* params = ParamStore();
    const QStringList files =
        FileDialogs().OpenFiles(ImportFilter(type), params ? params->GetPBNS(QStringLiteral("LastDir")) : QString(), false);
    if (files.isEmpty())
        return;
    const QString fileName = files.first();
    // The directory is stored before the import starts, so it is remembered even when the file
    // turns out to be unusable.
    if (params)
        params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(fileName).absolutePath());
    // The list type and the file name decide the route. XML for an O62 list is refused with a
    // message, and the other two routes do their own checks.
    switch (ImportRoute(type, fileName)) {
    case irDbf:
        ImportDbf(fileName);
        break;
    case irReestr08Xml:
        MergeRegistrarFile(fileName);
        break;
    case irO62XmlRefused:
        MsgWarning(kO62XmlRefusedText, this);
        break;
    }
}

void TfrmO62_OwnerList::ImportDbf(const QString& fileName)
{
    // Asked here as well, because tbImportListClick checks the date just for lists of type rltO62.
    if (HeaderText("record_date").isEmpty()) {
        MsgWarning(kNoRecordDateText, this);
        return;
    }
    TDBOrder62& doc = Doc();
    // The reminder waits while the wizard runs.
    FReminder->Stop();
    TfrmO62_ImportDialog wizard(this, doc.CurrencyCode(), doc.BankPropType(), &doc);
    wizard.SetContragC(FContragC);
    wizard.SetFileName(fileName);
    const bool loaded = wizard.exec() == QDialog::Accepted;
    // Restarted before the result is looked at, so a cancelled wizard does not leave the reminder
    // off. A hidden form has no need of it.
    if (isVisible())
        FReminder->Start();
    if (!loaded)
        return;
    // Takes the row that is current after the wizard, so that its owner gets the focus in the
    // rebuilt tree.
    const int current = doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger();
    FModified = true;
    RebuildAndFocus(current);
}

void TfrmO62_OwnerList::MergeRegistrarFile(const QString& fileName)
{
    TDBOrder62& doc = Doc();
    std::unique_ptr<TREESTR08v2_0Unloder> unloader;
    // A file that refers to a corporate action gets its reader directly. For other files the
    // version is checked and the reader is looked up by the file itself.
    if (FileHasCorpActionReference(fileName)) {
        unloader = std::make_unique<TORDER62v1toRESTR08v2_0Unloder>();
    } else {
        if (!AcceptedRegistrarFileVersion(GetRegisterOfShareholdersFileVersion(fileName))) {
            MsgWarning(kWrongXmlFormatText, this);
            return;
        }
        std::unique_ptr<TCustomDocUnloader> found;
        // The dynamic cast proves the class of the reader found, and just then may the static cast
        // below take it over. A reader of another class is destroyed with found when the method
        // returns.
        if (!DocToXMLUnloaders().FindByFile(fileName, found) || !dynamic_cast<TREESTR08v2_0Unloder*>(found.get())) {
            MsgWarning(kNoUnloaderText, this);
            return;
        }
        unloader.reset(static_cast<TREESTR08v2_0Unloder*>(found.release()));
    }
    bool fillHeader = false;
    // The question is asked depending on the issuer code and record date already in the header;
    // without it the header is not to be filled.
    if (AsksToFillHeader(HeaderText("issuer_code"), HeaderText("record_date")))
        fillHeader = MsgYesNo(kFillHeaderQuestion, this);
    // Turns the answer and the presence of securities in the list into the two switches of the
    // merge: whether the header is kept and whether balances are loaded.
    const TMergeSwitches switches = MergeSwitches(fillHeader, !doc.tblOrderRest().IsEmpty());
    try {
        unloader->LoadIntoOwnerList(fileName, switches.keepHeader, switches.loadRests);
    } catch (const ESecBalanceBlockImportError&) {
        // Known by its class, whatever the reader added to its text; the
        // merge left the list as it was.
        MsgWarning(SecBalanceMismatchText(), this);
        return;
    }
    // Owners the reader left out are reported after a successful merge, so the user knows the list
    // is shorter than the file.
    if (unloader->DeletedShareholdersSkipped())
        MsgInfo(kDeletedNotLoadedText, this);
    FModified = true;
    ShowTree();
    ShowFocusedNode();
}

// Ties the issues found for one owner to him: they point to his tree node, and his code and
// account are put before the text. If the list held 3 issues before his check and holds 5 after
// it, first is 3 and items 3 and 4 are renamed. It must run before the next owner is checked, or
// his issues would get the wrong name.
void TfrmO62_OwnerList::NameClientIssues(int first, int shareholderId, const QString& code, const QString& account)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.ChangeResponsibleControl(first, tlClients, shareholderId);
    for (int i = first; i < checker.ListError().Count(); ++i) {
        TErrorInfo& error = checker.ListError().GetItem(i);
        error.Description = ClientIssuePrefix(code, account) + error.Description;
    }
}

// Closes what the prepare calls in SyntaxCheck opened, for the same five frames, and lets the
// reminder run again. SyntaxCheck calls it on the normal path and after an exception.
void TfrmO62_OwnerList::FinishFramesCheck()
{
    frmOlAccount->FinishSytaxCheck();
    frmOlSecBalances->frmOlSecBalances->FinishSytaxCheck();
    frmOlBank->FinishSytaxCheck();
    frmOLAnketa->FinishSytaxCheck();
    FrameDornelAddInfoF1->FinishSyntaxCheck();
    if (isVisible())
        FReminder->Start();
}

bool TfrmO62_OwnerList::SyntaxCheck()
{
    TDBOrder62& doc = Doc();
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    bool passed = true;
    TOwnerListState state;
    state.visible = isVisible();
    state.listType = doc.RegisterListType();
    state.hasCorpAction = doc.ThereIsCorpAction();
    state.hasShareholders = doc.ShareHolderExists();
    const auto lists = TreeRegisterLists(doc);
    for (const auto& issue : ListIssues(state)) {
        checker.AddErrorInList(issue.warning ? etWarning : etError, issue.text, -1, tlClients);
        // A warning is listed but does not fail the check: with issue.warning true the earlier
        // result stands, with false it becomes false.
        passed = passed && issue.warning;
    }
    // The securities of the list, as the user sees them.
    if (state.visible)
        passed = frmOlSummary->SyntaxCheck() && passed;
    bool anyAdded = false;

    // Every owner is checked in the frames that show him and by the dialog
    // that puts such an owner into the list, his issues named after him.
    // The dialogs are never shown: they only check the current row.
    TfrmO62SelectFromDirectory directoryChecker(cdtChangeAllData, true, this);
    TfrmO62SelectFromRegisteredList registeredChecker(this, true, -1, QString());
    registeredChecker.SetDBOrder62(&doc, true);
    // Stopped for the length of the check; FinishFramesCheck starts it again if the form is
    // visible.
    FReminder->Stop();
    ScopedProgressWindow progress;
    frmOlAccount->PrepareToSytaxCheck();
    frmOlSecBalances->frmOlSecBalances->PrepareToSytaxCheck();
    frmOlBank->PrepareToSytaxCheck();
    frmOLAnketa->PrepareToSytaxCheck();
    FrameDornelAddInfoF1->PrepareToSyntaxCheck();
    // Owners are counted over all lists beforehand, so that progress can be shown as a share of
    // the whole.
    int total = 0;
    for (const auto& list : lists)
        total += int(list.shareholders.size());
    int index = 0;
    const QVariant kept = doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).Value();
    try {
        for (const auto& list : lists) {
            for (const auto& holder : list.shareholders) {
                // The percentage uses the number of owners already dealt with. With 250 owners and
                // index 50 it is 50 * 100 / 250 = 20, and the last owner shows 99.
                if (ShowsCheckProgress(index))
                    ShowProgressWindow(total ? index * 100 / total : 0, kCheckProgressText);
                ++index;
                const bool added = holder.category.compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0;
                const bool removed = holder.category.compare(QLatin1String("DEL"), Qt::CaseInsensitive) == 0;
                anyAdded = anyAdded || added;
                // Skips an owner of another category and one whose row cannot be located. The
                // frames and dialogs check the current row, so going on without it would report
                // someone else's data.
                if ((!added && !removed) || !doc.tblRegisterList().Locate(QStringLiteral("ol_register_id"), list.id)
                    || !doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), holder.id))
                    continue;
                // Remembers where this owner's issues begin, for NameClientIssues.
                const int first = checker.ListError().Count();
                if (removed) {
                    // An owner to be removed is checked just by the dialog for registered owners;
                    // the frame and directory checks apply to added ones.
                    const bool holderPassed = registeredChecker.SyntaxCheck();
                    NameClientIssues(first, holder.id, holder.code, holder.accountCode);
                    passed = passed && holderPassed;
                    continue;
                }
                // The row has been moved since the last owner, so this is called before the
                // account frame is checked.
                frmOlAccount->RefreshNoDBAwareEdits();
                bool holderPassed = frmOLAnketa->SyntaxCheck();
                holderPassed = frmOlBank->SyntaxCheck() && holderPassed;
                holderPassed = frmOlAccount->SyntaxCheck() && holderPassed;
                holderPassed = FrameDornelAddInfoF1->SyntaxCheck() && holderPassed;
                holderPassed = frmOlSecBalances->SyntaxCheck() && holderPassed;
                // Compares data across the frames, which no single frame does: the INN for ruble
                // requisites here, the currency code for foreign ones below. A list has one type,
                // so one of the two tests applies.
                if (doc.BankPropType() == bptRuble && !doc.CheckInnIsEqual()) {
                    checker.AddErrorInList(etError, kInnNotOwnerText, holder.id, frmOlBank);
                    holderPassed = false;
                }
                if (doc.BankPropType() == bptCurrency && !doc.CheckCurrencyCode()) {
                    checker.AddErrorInList(
                        etError,
                        CurrencyMismatchText(doc.tbl(o62BankProps).FieldByName(QStringLiteral("currency_c")).AsString(),
                                             holder.code, doc.CurrencyCode()),
                        holder.id, frmOlBank);
                    holderPassed = false;
                }
                holderPassed = directoryChecker.SyntaxCheck() && holderPassed;
                NameClientIssues(first, holder.id, holder.code, holder.accountCode);
                passed = passed && holderPassed;
            }
        }
    } catch (...) {
        // Puts the current owner back and closes the frame checks before the error goes on, so
        // that a failed check leaves the form usable.
        doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), kept);
        FinishFramesCheck();
        throw;
    }
    doc.tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), kept);
    FinishFramesCheck();

    // Asked after the loop, because the answer depends on whether an added owner was met. Any
    // issue given here is an error and fails the check.
    for (const auto& issue : DisclosureIssues(anyAdded)) {
        checker.AddErrorInList(etError, issue.text, -1, tlClients);
        passed = false;
    }
    checker.SetErrorListWindowType(elwtWithCheckBox, QString::number(doc.DocId()));
    return passed;
}
