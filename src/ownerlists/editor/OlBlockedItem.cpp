/*
 * Edits one blocked row and its encumbrances in one of two layouts, fixed by the document's format
 * when the dialog is built. In the in-place layout a second data source binds the kind panel to
 * the encumbrance table, and SetDataSet adds the encumbrance row if there is none. In the other
 * layout a list frame shows the encumbrances and opens a dialog suited to the format. Both
 * layouts' controls are always created and only one is visible, so later calls may touch either.
 * The checks follow the same choice.
 */
#include "ownerlists/editor/OlBlockedItem.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/BlockTypeRules.h"
#include "ownerlists/editor/BlockTypeVer12_02Form.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"
#include "ownerlists/editor/ChoiceOnlyCodeEdit.h"
#include "ownerlists/model/DBOrder62.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kBlockedId = QStringLiteral("ol_blocked_id");
const QString kBlockedTypeId = QStringLiteral("ol_block_type_id");

// Gives the key of the current blocked row, or -1 when the table is closed, has no row or the key
// is null.
int CurrentBlockedId(TDBOrder62& doc)
{
    TDataSet& blocked = doc.tbl(o62Blocked);
    // A row being inserted counts even if the table still reports itself empty: for the first
    // blocked row of a balance, IsEmpty may be true while the new key is already set.
    const TField* key = blocked.Active() && (!blocked.IsEmpty() || blocked.State() == dsInsert)
        ? blocked.FindField(kBlockedId)
        : nullptr;
    return key && !key->IsNull() ? key->AsInteger() : -1;
}

} // namespace

TfrmOlBlockedItem::TfrmOlBlockedItem(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
    , FIndexList(std::make_unique<TIndexList>())
    , FKindSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmOlBlockedItem"));
    setWindowTitle(QStringLiteral("Указать обременение ЦБ"));
    // Made without an open owner list (as the program's dialog survey makes
    // it), the dialog shows its controls bound to nothing.
    TDBOrder62* doc = CurrentDBOrder62();
    FDocVersion = OpenDocumentBlockFormat();
    if (FDocVersion.isEmpty() && doc)
        FDocVersion = PartadVersionToFormat(doc->XMLVersion());
    FDocPartadVersion = PartadVersionFromText(FDocVersion);

    SecurityPanel = PageBuilder::GridPanel(pnBody, QStringLiteral("SecurityPanel"));
    // The cast is unchecked and relies on GridPanel having given the panel a QGridLayout; the same
    // holds for the other grid panels below.
    auto* securityGrid = static_cast<QGridLayout*>(SecurityPanel->layout());
    SecurityCodeEdit = PageBuilder::Named<QLineEdit>(SecurityPanel, QStringLiteral("SecurityCodeEdit"));
    SecurityNameEdit = PageBuilder::Named<QLineEdit>(SecurityPanel, QStringLiteral("SecurityNameEdit"));
    for (QLineEdit* edit : {SecurityCodeEdit, SecurityNameEdit})
        edit->setReadOnly(true);
    PageBuilder::GridRow(*securityGrid, QStringLiteral("Код ценной бумаги"), SecurityCodeEdit);
    PageBuilder::GridRow(*securityGrid, QStringLiteral("Краткое наименование"), SecurityNameEdit);
    Body()->addWidget(SecurityPanel);

    BlockTypePanel = PageBuilder::GridPanel(pnBody, QStringLiteral("BlockTypePanel"));
    auto* kindGrid = static_cast<QGridLayout*>(BlockTypePanel->layout());
    // The query's column aliases must match codeField and nameField: partad_code comes back as
    // "code", which is what the edit looks for.
    BlockTypeCodeEdit = PageBuilder::CodeEdit(
        BlockTypePanel, QStringLiteral("BlockTypeCodeEdit"), QStringLiteral("block_type_code"),
        {.length = 4,
         .codeField = QStringLiteral("code"),
         .nameField = QStringLiteral("display_value"),
         .dialogCaption = QStringLiteral("Виды обременения"),
         .sql = QStringLiteral(
             "select partad_code as code, display_value from v_partad_dicts where partad_dict_id = 'BLOK'"),
         .notFound = QStringLiteral("Значение в справочнике не найдено")});
    BlockTypeNameEdit = PageBuilder::NameEdit(BlockTypePanel, QStringLiteral("BlockTypeNameEdit"), BlockTypeCodeEdit, 300);
    BlockTypeCodeLabel = PageBuilder::NamedCaption(BlockTypePanel, QStringLiteral("BlockTypeCodeLabel"),
                                                   QStringLiteral("Вид обременения"), BlockTypeCodeEdit);
    PageBuilder::PlaceRow(*kindGrid, BlockTypeCodeLabel, BlockTypeCodeEdit, BlockTypeNameEdit);
    BlockTypeNarrativeEdit = PageBuilder::TextEdit(BlockTypePanel, QStringLiteral("BlockTypeNarrativeEdit"),
                                                   QStringLiteral("block_type_narrative"), 120);
    PageBuilder::GridRow(*kindGrid, QStringLiteral("Наименование вида обременения"), BlockTypeNarrativeEdit);
    MakeChoiceOnly(*BlockTypeCodeEdit, *this);
    Body()->addWidget(BlockTypePanel);

    QuantityPanel = PageBuilder::GridPanel(pnBody, QStringLiteral("QuantityPanel"));
    QuantityEdit = PageBuilder::DecimalEdit(QuantityPanel, QStringLiteral("QuantityEdit"),
                                            QStringLiteral("blocked_quantity"), 32, 14);
    QuantityLabel = PageBuilder::NamedCaption(QuantityPanel, QStringLiteral("QuantityLabel"),
                                              QStringLiteral("Количество"), QuantityEdit);
    PageBuilder::PlaceRow(*static_cast<QGridLayout*>(QuantityPanel->layout()), QuantityLabel, QuantityEdit);
    Body()->addWidget(QuantityPanel);

    BlockTypeListPanel = PageBuilder::ColumnPanel(pnBody, QStringLiteral("BlockTypeListPanel"));
    BlockTypeList = new TBlockTypeListFrame(BlockTypeListPanel);
    BlockTypeList->setMinimumHeight(140);
    BlockTypeListPanel->layout()->addWidget(BlockTypeList);
    Body()->addWidget(BlockTypeListPanel);
    Body()->addStretch();

    // The kind panel edits the blocked row's current encumbrance.
    if (doc) {
        // The kind fields live in the encumbrance table and not in the blocked row, so they get a
        // source of their own. Binding comes after the panel is filled, since it works on the
        // controls found there.
        FKindSource->SetDataSet(&doc->tbl(o62BlockType));
        FKindSource->BindControls(BlockTypePanel);
    }
    // The list layout is handed a pointer to this index below, so the key is set first; -1 stands
    // for no document or no keyed row.
    FIndexList->SetIndex(kBlockedId, doc ? CurrentBlockedId(*doc) : -1);

    const bool inPlace = KindInPlace();
    BlockTypePanel->setVisible(inPlace);
    BlockTypeListPanel->setVisible(!inPlace);
    // The list is bound only when it is the layout in use and a document is open; otherwise its
    // data set stays null, which SyntaxCheck tests for.
    if (!inPlace && doc) {
        BlockTypeList->SetIndexList(FIndexList.get());
        BlockTypeList->SetIDFieldName(kBlockedTypeId);
        // Only the 12_02 dialog kind gets the 12_02 form; any other kind falls to the 13_01 form.
        BlockTypeList->SetEditDialogClass(BlockTypeDialogKindOf(FDocPartadVersion) == btdVer12_02
                                              ? DirectoryItemClassOf<TBlockTypeVer12_02Form>()
                                              : DirectoryItemClassOf<TBlockTypeVer13_01Form>());
        BlockTypeList->SetDocVersion(FDocVersion);
        BlockTypeList->IdentDocsDataSet = &doc->tbl(o62IdentDocs);
        BlockTypeList->PhonesDataSet = &doc->tbl(o62PledgeePhones);
        BlockTypeList->EmailsDataSet = &doc->tbl(o62PledgeeEmails);
        BlockTypeList->SetDataSet(&doc->tbl(o62BlockType));
        // The order 62 flag is read when an encumbrance dialog opens, not now, because
        // SetForOrder62 can only be called after this constructor has ended. The mode is set only
        // for the 13_01 form in exactly the FCDR_13_01 format.
        BlockTypeList->OnUpdateEditDialog = [this](QObject* editor) {
            if (auto* dialog = qobject_cast<TBlockTypeVer13_01Form*>(editor);
                dialog && FForOrder62 && FDocPartadVersion == pvFCDR_13_01)
                dialog->SetRegDocMode(pemForEncumbrance);
        };
    }
    resize(640, inPlace ? 260 : 420);
    Prepare();
}

TfrmOlBlockedItem::~TfrmOlBlockedItem()
{
    // The table belongs to the document and not to the dialog, so the source lets go of it before
    // the dialog's members are destroyed.
    FKindSource->SetDataSet(nullptr);
}

bool TfrmOlBlockedItem::KindInPlace() const
{
    return BlockKindEditedInPlace(FDocPartadVersion);
}

void TfrmOlBlockedItem::SetSecurityCode(const QString& code)
{
    SecurityCodeEdit->setText(code);
}

void TfrmOlBlockedItem::SetSecurityName(const QString& name)
{
    SecurityNameEdit->setText(name);
}

// The list frame takes the opposite value: true here turns its PARTAD dictionaries off. It exists
// in both layouts, so the call needs no test. SetChecks also reads the flag, so it should be set
// before the checks are.
void TfrmOlBlockedItem::SetForOrder62(bool value)
{
    FForOrder62 = value;
    BlockTypeList->SetUsePartadBlockDictionaries(!value);
}

void TfrmOlBlockedItem::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    TDBOrder62* current = CurrentDBOrder62();
    // No row is added when the dialog only shows data or runs in a batch check, so neither changes
    // the document.
    if (!current || !KindInPlace() || ReadOnly() || InBatchSyntaxCheck())
        return;
    TDBOrder62& doc = *current;
    // The constructor's key may be out of date by now, so it is read again for the row just bound.
    FIndexList->SetIndex(kBlockedId, CurrentBlockedId(doc));
    TDataSet& kinds = doc.tbl(o62BlockType);
    // A row already being inserted is not yet counted as present, so the state is tested too;
    // otherwise a second encumbrance would be appended.
    if (kinds.IsEmpty() && kinds.State() != dsInsert) {
        // One encumbrance a blocked row in these formats: it exists from the start.
        kinds.Append();
        // The new row is tied to its blocked row by key: for blocked row 7 it gets ol_blocked_id 7
        // and the next free ol_block_type_id from the counter. It is left unposted here.
        kinds.FieldByName(kBlockedId).SetAsInteger(CurrentBlockedId(doc));
        kinds.FieldByName(kBlockedTypeId).SetAsInteger(GetCounterList()->GetNextID(kBlockedTypeId));
    }
}

void TfrmOlBlockedItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (KindInPlace()) {
        // The kind is required here only when it is edited in place; in the list layout the list's
        // own check covers the encumbrances.
        AddEditCheck(BlockTypeCodeEdit, QStringLiteral("Вид обременения"), ctRequired);
        // An order 62 keeps just the required check and the lookup set up in the constructor,
        // without the dictionary rules tied to the format.
        if (!FForOrder62)
            GetCodeEditUtil().InitializePartadCodeEdit(Checks(), *BlockTypeCodeEdit, QStringLiteral("Вид обременения"),
                                                       QStringLiteral("BLOK"), QStringLiteral("Виды обременения"),
                                                       BlockTypeNameEdit, BlockTypeNarrativeEdit, FDocVersion);
    }
    AddRequiredCheck(QStringLiteral("blocked_quantity"), QStringLiteral("Количество"));
    if (!InBatchSyntaxCheck())
        MarkEdits();
}

bool TfrmOlBlockedItem::SyntaxCheck()
{
    // Both results are taken before they are joined, so a failure in the dialog's own fields does
    // not hide errors in the list.
    const bool own = TfrmDirectoryItemBase::SyntaxCheck();
    // The list passes unchecked when the kind is edited in place or when it was never bound.
    const bool list = KindInPlace() || !BlockTypeList->ds()->DataSet() || BlockTypeList->SyntaxCheck();
    return own && list;
}

QString TfrmOlBlockedItem::ValidCheck()
{
    QString message = TfrmDirectoryItemBase::ValidCheck();
    // The quantity's message is added to whatever the base has already found, so the user gets
    // them together.
    AppendRequiredMessage(message, QuantityEdit, QStringLiteral("Количество"));
    return message;
}
