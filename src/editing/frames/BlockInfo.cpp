/*
 * Edits the encumbrance of a transit document, split between the page's body row and a query of
 * pledgee accounts that this frame owns. OpenBodyOrder binds the body row and opens the accounts
 * for its document and the given block type code; the other methods cope with being called before
 * that. The indicator check box governs the rest: it enables the panels, adds or removes the
 * required check on the kind, and clears the dependent data when unset. Account changes stay
 * pending in the batch query until UpdateEdit applies them, while the body row is left to its
 * owner.
 */
#include "editing/frames/BlockInfo.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/frames/DirectoryItemPGAccount.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kTranzitDocId = QStringLiteral("tranzit_doc_id");
const QString kBlockIndicator = QStringLiteral("block_indicator");
const QString kBlockType = QStringLiteral("block_type");
const QString kBlockTypeNarrative = QStringLiteral("block_type_narrative");
const QString kBlockTypeCaption = QStringLiteral("Вид обременения");
const int kNarrativeLength = 255;

// Both conditions have to match the values a new row receives: the document id from the index list
// and the block_type_code from FillOtherFields. A row without them would not be found at the next
// opening.
const QString kAccountsSql = QStringLiteral(
    "select * \r\nfrom pg_account \r\nwhere tranzit_doc_id = :tranzit_doc_id \r\nand block_type_code = :block_type_code ");

} // namespace

// The comparison is exact, so "coli" or an empty kind needs no account.
bool BlockKindNeedsAccounts(const QString& blockType)
{
    return blockType == QLatin1String("COLI") || blockType == QLatin1String("COLO")
        || blockType == QLatin1String("COLT");
}

TfrmBlockInfoAccount::TfrmBlockInfoAccount(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmBlockInfoAccount"));
    SetLabelCaption(QStringLiteral("Информация о лицевых счетах залогодержателей"));
    SetEditDialogClass(DirectoryItemClassOf<TfrmDirectoryItemPGAccount>());
    SetIDFieldName(QStringLiteral("pg_account_id"));
    static const struct
    {
        const char* field;
        const char* caption;
    } columns[] = {
        {"person_code", "Залогодержатель"},
        {"account_type", "Тип счета"},
        {"code", "Номер счета"},
        {"code_type", "Тип идентификатора счета"},
        {"organization", "Организация, ведущая справочник счета"},
        {"scheme_name", "Наименование схемы кодировки счета"},
    };
    // The captions are Cyrillic and need UTF-8 decoding; the field names are plain ASCII, for
    // which Latin-1 is enough.
    for (const auto& c : columns)
        AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), ftString, 16);
}

TfrmBlockInfoAccount::~TfrmBlockInfoAccount() = default;

void TfrmBlockInfoAccount::SetDataSet(TDataSet* DataSet)
{
    SetIDFieldName(QStringLiteral("pg_account_id"));
    TfrmCustomList::SetDataSet(DataSet);
}

void TfrmBlockInfoAccount::FillOtherFields()
{
    // Tested before the base method fills anything, so a refused row gets no values from here.
    if (BlockTypeCode.isEmpty())
        throw Exception(QStringLiteral("Не заполнен тип блока счета!"));
    TfrmCustomList::FillOtherFields();
    // Either the data source or its dataset may be absent; the code is then not written.
    if (TDataSet* rows = ds() ? ds()->DataSet() : nullptr)
        rows->FieldByName(QStringLiteral("block_type_code")).SetAsString(BlockTypeCode);
}

TfrmBlockInfo::TfrmBlockInfo(QWidget* parent)
    : TFrameBaseTypeF(parent), FAccounts(std::make_unique<TKVBBatchQuery>()), FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("frmBlockInfo"));
    FAccounts->SetName(QStringLiteral("qBlockInfoAccount"));
    // Edited account rows are held back in the query, which is why IsModified asks for pending
    // changes and UpdateEdit has to apply them.
    FAccounts->SetLockType(ltBatchOptimistic);
    FAccounts->SetKeyFields(QStringLiteral("pg_account_id"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnlBlockIndicator = new QWidget(this);
    pnlBlockIndicator->setObjectName(QStringLiteral("pnlBlockIndicator"));
    auto* indicatorLayout = new QHBoxLayout(pnlBlockIndicator);
    indicatorLayout->setContentsMargins(0, 0, 0, 0);
    cbBlockIndicator = new TDBCheckBox(pnlBlockIndicator);
    cbBlockIndicator->setObjectName(QStringLiteral("cbBlockIndicator"));
    cbBlockIndicator->setText(QStringLiteral("Признак наличия обременения"));
    cbBlockIndicator->ValueChecked = QStringLiteral("Yes");
    cbBlockIndicator->ValueUnchecked = QStringLiteral("No");
    cbBlockIndicator->SetDataSource(nullptr, kBlockIndicator);
    indicatorLayout->addWidget(cbBlockIndicator);
    indicatorLayout->addStretch(1);
    layout->addWidget(pnlBlockIndicator);

    pnlBlockInfo = new QWidget(this);
    pnlBlockInfo->setObjectName(QStringLiteral("pnlBlockInfo"));
    auto* grid = new QGridLayout(pnlBlockInfo);
    grid->setContentsMargins(0, 0, 0, 0);
    edBlockType = new TDBCodeEdit(pnlBlockInfo);
    edBlockType->setObjectName(QStringLiteral("edBlockType"));
    edBlockType->SetDataSource(nullptr, kBlockType);
    edBlockType->SetMaxLength(12);
    edBlockType->SetSQL({QStringLiteral("SELECT partad_code, display_value"), QStringLiteral("FROM v_partad_dicts"),
                         QStringLiteral("where partad_dict_id = 'BLOK'"), QStringLiteral("order by display_order")});
    edBlockType->SetFieldCode(QStringLiteral("partad_code"));
    edBlockType->SetFieldName(QStringLiteral("display_value"));
    edBlockType->CaptionDialog = QStringLiteral("Тип счета");
    edBlockTypeName = new QLineEdit(pnlBlockInfo);
    edBlockTypeName->setObjectName(QStringLiteral("edBlockTypeName"));
    edBlockTypeName->setReadOnly(true);
    edBlockType->SetNameEdit(edBlockTypeName);
    edBlockTypeNarrative = new TDBMemo(pnlBlockInfo);
    edBlockTypeNarrative->setObjectName(QStringLiteral("edBlockTypeNarrative"));
    edBlockTypeNarrative->SetDataSource(nullptr, kBlockTypeNarrative);
    edBlockTypeNarrative->setMaximumHeight(60);
    // One line of at most 255 characters: what is typed beyond is dropped.
    connect(edBlockTypeNarrative, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edBlockTypeNarrative->toPlainText();
        QString kept = text;
        // Line breaks become spaces before the cut, so they count towards the 255 characters:
        // "a\r\nb" turns into "a b", three characters long.
        kept.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        kept.truncate(kNarrativeLength);
        // setPlainText raises textChanged again. The second pass finds the text already in its
        // final form and stops here; without the comparison the handler would call itself
        // endlessly.
        if (kept != text) {
            edBlockTypeNarrative->setPlainText(kept);
            // Replacing the text puts the cursor at the start, so it is moved to the end to let
            // typing go on.
            edBlockTypeNarrative->moveCursor(QTextCursor::End);
        }
    });
    lbBlockType = PageBuilder::Caption(pnlBlockInfo, kBlockTypeCaption, edBlockType);
    lbBlockTypeNarrative =
        PageBuilder::Caption(pnlBlockInfo, QStringLiteral("Текстовое описание"), edBlockTypeNarrative);
    grid->addWidget(lbBlockType, 0, 0);
    grid->addWidget(edBlockType, 0, 1);
    grid->addWidget(edBlockTypeName, 0, 2);
    grid->addWidget(lbBlockTypeNarrative, 1, 0, Qt::AlignTop);
    grid->addWidget(edBlockTypeNarrative, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(pnlBlockInfo);

    pnlAccountInfo = new QWidget(this);
    pnlAccountInfo->setObjectName(QStringLiteral("pnlAccountInfo"));
    auto* accountLayout = new QVBoxLayout(pnlAccountInfo);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    frmBlockInfoAccount = new TfrmBlockInfoAccount(pnlAccountInfo);
    accountLayout->addWidget(frmBlockInfoAccount);
    layout->addWidget(pnlAccountInfo, 1);

    // The clicked signal comes from the user's action, not from a state set by code, so loading a
    // row does not run the handler; OpenBodyOrder calls it explicitly.
    connect(cbBlockIndicator, &QCheckBox::clicked, this, [this] { cbBlockIndicatorClick(); });
}

TfrmBlockInfo::~TfrmBlockInfo()
{
    // FAccounts is a member and dies before the base class deletes the child list, so the list
    // must let go of the query first.
    frmBlockInfoAccount->SetDataSet(nullptr);
}

// DataSet must not be null: its tranzit_doc_id is read at once. The frame keeps the pointer
// without owning it, so the body row must outlive its use here.
void TfrmBlockInfo::OpenBodyOrder(TDataSet* DataSet, bool ReadOnly, const QString& BlockTypeCode)
{
    SetReadOnly(ReadOnly);
    FBody = DataSet;
    FIndexList->SetIndex(kTranzitDocId, DataSet->FieldByName(kTranzitDocId).AsInteger());
    SetDataSet(DataSet);

    // The frame may be opened again for another row; the previous result is closed before the
    // connection, text and parameters change.
    FAccounts->Close();
    FAccounts->SetConnection(ThreadDU().prior());
    FAccounts->SetSQLText(kAccountsSql);
    FAccounts->ParamByName(QStringLiteral("tranzit_doc_id")).Value = DataSet->FieldByName(kTranzitDocId).AsInteger();
    FAccounts->ParamByName(QStringLiteral("block_type_code")).Value = BlockTypeCode;
    FAccounts->Open();

    frmBlockInfoAccount->SetReadOnly(ReadOnly);
    frmBlockInfoAccount->SetIndexList(FIndexList.get());
    // Set before the rows are bound, since FillOtherFields refuses a new row while this code is
    // empty.
    frmBlockInfoAccount->BlockTypeCode = BlockTypeCode;
    frmBlockInfoAccount->SetDataSet(FAccounts.get());
    if (ReadOnly)
        MarkEdits();
    // Brings the panels and the required check in line with the loaded row. If that row is already
    // being edited or inserted and the box is not checked, the clearing of kind, description and
    // accounts happens here too.
    cbBlockIndicatorClick();
}

void TfrmBlockInfo::UpdateEdit()
{
    if (FAccounts->Active())
        ApplyUpdatesInOrder({FAccounts.get()});
}

bool TfrmBlockInfo::IsModified() const
{
    if (FAccounts->Active() && FAccounts->HasPendingChanges())
        return true;
    if (!FBody)
        return false;
    // A batch query can hold changes that are posted but not yet applied, and its state no longer
    // shows them. For other datasets only the state below can tell.
    if (auto* batch = dynamic_cast<TKVBBatchQuery*>(FBody); batch && batch->HasPendingChanges())
        return true;
    return FBody->State() == dsEdit || FBody->State() == dsInsert;
}

void TfrmBlockInfo::SetChecks(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetChecks(DataSet);
    // The check on block_type is not added here because it depends on the indicator;
    // cbBlockIndicatorClick adds and removes it.
    AddCheck(kBlockIndicator, QStringLiteral("Признак наличия обременения"), ctRequired);
}

bool TfrmBlockInfo::SyntaxCheck()
{
    const bool needsAccounts = FBody && BlockKindNeedsAccounts(FBody->FieldByName(kBlockType).AsString());
    // Set on each check, in both directions: the list keeps its last limit, so after a change from
    // "COLI" to a kind without accounts the minimum has to return to 0.
    frmBlockInfoAccount->SetMinEntries(needsAccounts ? 1 : 0);
    frmBlockInfoAccount->SetMinEtriesConstraintViolatedMsg(
        needsAccounts ? QStringLiteral("Для выбранного вида обременения обязательно заполнение информации о счетах "
                                       "залогодержателей")
                      : QString());
    // Both results are taken into variables first; joining the calls with && would skip the base
    // checks whenever the list fails.
    const bool listOk = frmBlockInfoAccount->SyntaxCheck();
    const bool baseOk = TFrameBaseTypeF::SyntaxCheck();
    return listOk && baseOk;
}

void TfrmBlockInfo::FixChanges()
{
}

void TfrmBlockInfo::cbBlockIndicatorClick()
{
    // A partly checked box counts as not checked.
    const bool checked = cbBlockIndicator->checkState() == Qt::Checked;
    pnlBlockInfo->setEnabled(checked);
    pnlAccountInfo->setEnabled(checked);
    if (checked)
        AddCheck(kBlockType, kBlockTypeCaption, ctRequired);
    else
        DeleteChecksOfFields({kBlockType});

    // A row merely being viewed is left alone; the values are cleared only while it is in edit or
    // insert state.
    if (FBody && !checked && (FBody->State() == dsEdit || FBody->State() == dsInsert)) {
        FBody->FieldByName(kBlockTypeNarrative).Clear();
        FBody->FieldByName(kBlockType).Clear();
        if (FAccounts->Active() && !FAccounts->IsEmpty()) {
            // The message only informs: it offers no choice, and the deletion follows. It is
            // skipped when there are no accounts to lose.
            MsgInfo(QStringLiteral("Информация о счетах залогодержателей будет удалена!"));
            DeleteAllRecords(*FAccounts);
        }
    }
    MarkEdits();
}
