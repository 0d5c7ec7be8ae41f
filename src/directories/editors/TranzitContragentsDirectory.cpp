/*
 * Presents the transit participants held by a TDBTranzitContragents object as an editable
 * directory. The directory owns that object and publishes it as the shared one while it lives,
 * putting the previous one back at the end. A new participant is posted with default values first
 * and then goes through the same EditItem as an existing row, being removed again if the edit is
 * not confirmed. Saving, cancelling and deleting are handed to the data object.
 */
#include "directories/editors/TranzitContragentsDirectory.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "directories/editors/DBTranzitContragents.h"
#include "directories/editors/DirectoryItemTrztContragents.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/controls/CodeNameDelegate.h"
#include "editing/controls/FilteredGrid.h"

const QString sTranzitContragentsDirName = QStringLiteral("Участники транзита");
const QString sTranzitContragentEditorMissing =
    QStringLiteral("Редактор участника транзита (TfrmDirectoryItemTrztContragents) не подключен к программе");

namespace {

const QString kId_TranzitContragentsDirectory = QStringLiteral("tranzit_contragent_id");
const QString kEncryptedType = QStringLiteral("encrypted_type");

} // namespace

// Matches the signature the grid's delegate needs: a code in, the text to draw out. The caption is
// filled through a reference argument.
QString TranzitEnvelopeText(const QString& encryptedType)
{
    QString caption;
    EnvelopeTypeCaption(EnvelopeTypeFromCode(encryptedType.trimmed()), caption);
    return caption;
}

TTranzitContragentsDir::TTranzitContragentsDir(const QSqlDatabase& connection, TEditor editor)
    : TDirectory(connection), FData(std::make_unique<TDBTranzitContragents>(connection)), FEditor(std::move(editor))
{
    // The built-in dialog is used when the caller gives no editor. It reports a change only for OK
    // with something modified, so confirming an untouched form does not mark the data.
    if (!FEditor)
        FEditor = [this](TDBTranzitContragents& data, bool& changed) {
            TfrmDirectoryItemTrztContragents form(data, DirectoryForm);
            form.SetDataSet(&data.tblTranzitContragents());
            const bool ok = form.EditItem();
            changed = ok && form.Modified();
            return ok;
        };
    // The former shared object is remembered for the destructor, so directories opened one inside
    // another each restore what they found.
    m_sharedBefore = SetSharedTranzitContragents(FData.get());
}

TTranzitContragentsDir::~TTranzitContragentsDir()
{
    // Goes first, because the drawing's handler captures this directory and must not run once it
    // is gone.
    DropEnvelopeText();
    // If something else has been published since, it is left in place.
    if (SharedTranzitContragents() == FData.get())
        SetSharedTranzitContragents(m_sharedBefore);
}

bool TTranzitContragentsDir::Modified() const { return FData->Modified(); }

bool TTranzitContragentsDir::IsEmpty() const { return FData->tblTranzitContragents().IsEmpty(); }

bool TTranzitContragentsDir::AddItem()
{
    TKVBBatchQuery& participants = FData->tblTranzitContragents();
    participants.Append();
    participants.FieldByName(kId_TranzitContragentsDirectory).SetAsInteger(GetCounterList()->GetNextID(kId_TranzitContragentsDirectory));
    participants.FieldByName(QStringLiteral("check_type_name")).SetAsString(QStringLiteral("1"));
    participants.FieldByName(QStringLiteral("check_type_doc")).SetAsString(QStringLiteral("1"));
    participants.FieldByName(QStringLiteral("person_type")).SetAsString(QStringLiteral("LEGL"));
    participants.FieldByName(kEncryptedType).SetAsString(QStringLiteral("SET"));
    // Posted before the editor opens, so that EditItem finds an ordinary current row with its id
    // and defaults set.
    participants.Post();
    bool confirmed = false;
    try {
        // The argument carries no meaning: EditItem and DeleteItem ignore the key and work on the
        // current row, here the one just appended.
        confirmed = EditItem(0);
    } catch (...) {
        // An editor that failed leaves no half-made participant behind.
        DeleteItem(0);
        throw;
    }
    // A cancelled dialog takes the new row away just as a failed one does.
    if (!confirmed)
        DeleteItem(0);
    return true;
}

bool TTranzitContragentsDir::DeleteItem(const QVariant&)
{
    // With no rows there is no current participant for DeleteTC to act on.
    if (FData->tblTranzitContragents().IsEmpty())
        return false;
    FData->DeleteTC();
    return true;
}

bool TTranzitContragentsDir::EditItem(const QVariant&)
{
    TKVBBatchQuery& participants = FData->tblTranzitContragents();
    if (participants.IsEmpty())
        return false;
    TField& id = participants.FieldByName(kId_TranzitContragentsDirectory);
    // A row whose id reads as 0 gets a real one first, since the index set below is taken from it.
    if (id.AsInteger() == 0) {
        participants.Edit();
        id.SetAsInteger(GetCounterList()->GetNextID(kId_TranzitContragentsDirectory));
    }
    // Set before the editor runs, so that it opens with the index at this participant.
    FData->IndexList().SetIndex(kId_TranzitContragentsDirectory, id.AsInteger());
    bool changed = false;
    const bool ok = FEditor(*FData, changed);
    // The flag is raised here and never lowered, so an unchanged edit does not hide earlier
    // changes.
    if (ok && changed)
        FData->SetModified(true);
    return ok;
}

bool TTranzitContragentsDir::UpdateChange()
{
    FData->UpdateChange();
    return true;
}

bool TTranzitContragentsDir::CancelChange()
{
    FData->CancelChange();
    return true;
}

TDataSet* TTranzitContragentsDir::GetDataSet() { return &FData->tblTranzitContragents(); }

void TTranzitContragentsDir::AddColumnToGrid(TFiltereddxDBGrid* grid)
{
    AddColumn(grid, QStringLiteral("person_code"), QStringLiteral("Код"), 15);
    AddColumn(grid, QStringLiteral("name"), QStringLiteral("Наименование организации"), 55);
    // The grid has one column per field: the envelope's text is drawn over
    // the code in the column of encrypted_type.
    AddColumn(grid, kEncryptedType, QStringLiteral("Способ отправки"), 15);
    // Everything below needs a real grid for the delegate and the signal.
    if (!grid)
        return;
    // A repeated call replaces the earlier drawing and its connection instead of adding a second
    // one.
    DropEnvelopeText();
    auto* envelope = new TCodeNameDelegate(&TranzitEnvelopeText, grid);
    m_envelopeText = envelope;
    auto apply = [this, grid, envelope] {
        SetFieldColumnDelegate(*grid, kEncryptedType, envelope);
        const TDataSetModel* model = grid->DataSetModel();
        // The column is looked up anew on each run; without a model or the field,
        // EncriptedTypeIndex keeps its last value.
        if (const int column = model ? model->ColumnOfField(kEncryptedType) : -1; column >= 0)
            EncriptedTypeIndex = column;
    };
    // The envelope is the context object, so Qt drops the connection when it is destroyed. The
    // direct call that follows covers a grid that is linked already, for which no signal may come.
    QObject::connect(grid, &TFiltereddxDBGrid::DataLinkChanged, envelope, apply);
    apply();
}

// Needs no check before the first grid is set up, since deleting a null pointer does nothing.
void TTranzitContragentsDir::DropEnvelopeText()
{
    // The grid forgets a drawing that is destroyed; its link to the grid's
    // binding, which reaches this directory, goes with it.
    delete m_envelopeText.data();
}
