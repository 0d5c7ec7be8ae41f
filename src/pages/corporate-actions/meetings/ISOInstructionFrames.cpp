/*
 * Shows the instructions of a meeting page in three variants and keeps their nested rows in step.
 * The list passes its meeting, ISIN and page datasets to the editor both for interactive editing
 * and for the syntax check. The editor works directly on those shared datasets, so EditItem saves
 * their state beforehand and restores it when nothing was confirmed. Adding an instruction to the
 * voting list also creates its voting rows, and deleting one removes its nested rows before the
 * instruction itself.
 */
#include "pages/corporate-actions/meetings/ISOInstructionFrames.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DataSource.h"
#include "pages/corporate-actions/meetings/ISOInstructionEditors.h"
#include "pages/corporate-actions/meetings/ISORightsHoldersFrame.h"
#include "unloaders/iso/ISOLookups.h"

#include <memory>

namespace {

const QString kInstructionKey = QStringLiteral("instructions_id");

struct TListLook
{
    const char* objectName;
    const char* caption;
};

TListLook LookOf(TInstructionList kind)
{
    switch (kind) {
    case TInstructionList::Instructions:
        return {"ISOInstructionsFrame", "Инструкции"};
    case TInstructionList::NotVotedOwners:
        return {"ISONotVotedOwnersFrame", "Не голосовавшие владельцы"};
    case TInstructionList::UnopenedList:
        break;
    }
    return {"ISOUnopenedListFrame", "Нераскрывшиеся НД"};
}

// Has to agree with the kind each editor class passes to its base: the list fills columns and
// voting rows by its own kind, the editor builds its controls by the other.
TDirectoryItemClass EditorOf(TInstructionList kind)
{
    switch (kind) {
    case TInstructionList::Instructions:
        return DirectoryItemClassOf<TISOInstructionForm>();
    case TInstructionList::NotVotedOwners:
        return DirectoryItemClassOf<TISONotVotedOwnersForm>();
    case TInstructionList::UnopenedList:
        break;
    }
    return DirectoryItemClassOf<TISOUnopenedListForm>();
}

// Translates only for display. When the text is asked for otherwise, the raw Y or N is returned,
// so the words never get into the data; a value that is neither is shown as it stands.
QString YesNoText(const TField& field, bool displayText)
{
    const QString value = field.AsString();
    if (!displayText)
        return value;
    if (value == QLatin1String("Y"))
        return QStringLiteral("Да");
    if (value == QLatin1String("N"))
        return QStringLiteral("Нет");
    return value;
}

} // namespace

TISOInstructionListFrame::TISOInstructionListFrame(TInstructionList kind, QWidget* parent)
    : TfrmCustomList(parent), FKind(kind)
{
    const TListLook look = LookOf(kind);
    setObjectName(QLatin1String(look.objectName));
    SetLabelCaption(QString::fromUtf8(look.caption));
    // Long captions: the list scrolls rather than cut them.
    SetColumnsFitCaptions(true);
    AddColumn(QStringLiteral("instruction_ident"), QStringLiteral("Идентификатор инструкции"), ftString, 22);
    AddColumn(QStringLiteral("execution_confirm"), QStringLiteral("Подтверждение исполнения голосования"), ftString, 16);
    AddColumn(QStringLiteral("account_ident"), QStringLiteral("Идентификатор счета депо"), ftString, 18);
    // The voting list shows whose account it is, the other two where the securities are stored.
    if (kind == TInstructionList::Instructions) {
        AddColumn(QStringLiteral("security_count"), QStringLiteral("Количество ценных бумаг"), ftInteger, 18);
        AddColumn(QStringLiteral("owner_ident"), QStringLiteral("Идентификатор владельца счета"), ftString, 26);
    } else {
        AddColumn(QStringLiteral("security_count"), QStringLiteral("Количество ценных бумаг (в шт.)"), ftInteger, 16);
        AddColumn(QStringLiteral("storage_code"), QStringLiteral("Код места хранения"), ftString, 12);
        AddColumn(QStringLiteral("storage_bic"), QStringLiteral("BIC места хранения"), ftString, 16);
    }
}

TISOInstructionListFrame::~TISOInstructionListFrame() = default;

void TISOInstructionListFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(EditorOf(FKind));
    SetIDFieldName(kInstructionKey);
    // The display hook sits on the field object, so it needs an open dataset and is set again with
    // each binding. A dataset without the field is accepted.
    if (DataSet && DataSet->Active())
        if (TField* confirm = DataSet->FindField(QStringLiteral("execution_confirm")))
            confirm->OnGetText = YesNoText;
}

// Must run before the editor's SetDataSet, which builds the owners' lookup and binds the nested
// lists from these values. The datasets are passed as pointers and stay the page's. A null editor
// or one of another class fails the cast and is skipped.
void TISOInstructionListFrame::GiveContext(TfrmDirectoryItemBase* editor) const
{
    if (auto* instruction = dynamic_cast<TISOInstructionEditor*>(editor)) {
        instruction->ActionIdent = ActionIdent;
        instruction->SecurityISIN = SecurityISIN;
        instruction->RightsHolderDataSet = RightsHolderDataSet;
        instruction->AddressDataSet = AddressDataSet;
        instruction->VotingDetailsDataSet = VotingDetailsDataSet;
    }
}

void TISOInstructionListFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    GiveContext(editor);
}

// The syntax check uses an editor of its own, which needs the same context as the interactive one.
void TISOInstructionListFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    GiveContext(EditDialogForSyntaxCheck);
}

// The editor changes the nested datasets in place, so cancelling it would not undo their rows by
// itself. A snapshot is taken before the dialog and put back if the base reports no change.
bool TISOInstructionListFrame::EditItem()
{
    std::vector<TKVBBatchQuery*> children;
    // Only open batch queries can be saved. The cast of a null pointer gives null, so a dataset
    // the page did not set drops out here too.
    for (TDataSet* child : {RightsHolderDataSet, AddressDataSet, VotingDetailsDataSet})
        if (auto* batch = dynamic_cast<TKVBBatchQuery*>(child); batch && batch->Active())
            children.push_back(batch);
    std::unique_ptr<TBatchState> before;
    if (!children.empty())
        before = std::make_unique<TBatchState>(children);
    const bool changed = TfrmCustomList::EditItem();
    // Not confirmed, or confirmed without a change: the children as they were.
    if (!changed && before)
        before->Restore();
    return changed;
}

// Completes a new row: unconfirmed at first, and in the voting list with voting rows under its id.
void TISOInstructionListFrame::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    TDataSet* rows = ds() ? ds()->DataSet() : nullptr;
    if (!rows)
        return;
    rows->FieldByName(QStringLiteral("execution_confirm")).SetAsString(QStringLiteral("N"));
    if (FKind != TInstructionList::Instructions || !VotingDetailsDataSet || !VotingDetailsDataSet->Active())
        return;
    // The filter is moved to the new id before the rows are appended, so the dataset no longer
    // shows those of the instruction viewed before.
    const int id = rows->FieldByName(kInstructionKey).AsInteger();
    VotingDetailsDataSet->SetFiltered(false);
    VotingDetailsDataSet->SetFilter(kInstructionKey + QStringLiteral(" = ") + QString::number(id));
    VotingDetailsDataSet->SetFiltered(true);
    AppendVotingDetails(*VotingDetailsDataSet, rows->FieldByName(QStringLiteral("doc_id")).AsInteger(), id,
                        ActionIdent);
}

// Removes the nested rows first, because their key is read from the instruction's row, which is
// gone after the base call.
void TISOInstructionListFrame::DeleteRecord()
{
    TDataSet* rows = ds()->DataSet();
    if (rows && rows->Active() && !rows->IsEmpty()) {
        const QString id = QString::number(rows->FieldByName(kInstructionKey).AsInteger());
        if (RightsHolderDataSet && RightsHolderDataSet->Active()) {
            QStringList holders;
            // Collects the ids of the deleted holders, since address lines hang on the holder and
            // not on the instruction. If instruction 7 had holders 21 and 22, the loop below
            // deletes the lines of 21 and then of 22.
            DeleteDetailDatasetRecords(RightsHolderDataSet, kInstructionKey, id, holders,
                                       QStringLiteral("rights_holder_id"));
            for (const QString& holder : holders)
                DeleteAddressLines(AddressDataSet, holder.toInt());
        }
        if (VotingDetailsDataSet && VotingDetailsDataSet->Active()) {
            QStringList details;
            DeleteDetailDatasetRecords(VotingDetailsDataSet, kInstructionKey, id, details);
        }
    }
    TfrmCustomList::DeleteRecord();
}

TISOInstructionsFrame::TISOInstructionsFrame(QWidget* parent)
    : TISOInstructionListFrame(TInstructionList::Instructions, parent)
{
}

TISONotVotedOwnersFrame::TISONotVotedOwnersFrame(QWidget* parent)
    : TISOInstructionListFrame(TInstructionList::NotVotedOwners, parent)
{
}

TISOUnopenedListFrame::TISOUnopenedListFrame(QWidget* parent)
    : TISOInstructionListFrame(TInstructionList::UnopenedList, parent)
{
}
