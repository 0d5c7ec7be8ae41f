/*
 * Shows the encumbrances of one blocked position in a grid and passes the list's settings on to
 * the dialogs that edit them. The format has to come first: SetDocVersion fills a hash of kind
 * codes and names, and SetDataSet refuses to bind rows without a format. Once bound, the name
 * column gets its text by looking up each row's code in that hash. HandOver gives an encumbrance
 * dialog the format, the dictionary flag and the three detail datasets, both when the list edits a
 * row and when it checks syntax.
 */
#include "ownerlists/editor/BlockTypeListFrame.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/BlockTypeForm.h"
#include "ownerlists/editor/RowTextColumns.h"

#include <QModelIndex>

#include <memory>

namespace {

const QString kBlockListCode = QStringLiteral("block_type_code");
// The column that carries the kind's name: the row's key, which the list does not show.
const QString kBlockListNameColumn = QStringLiteral("ol_block_type_id");

} // namespace

TBlockTypeListFrame::TBlockTypeListFrame(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("BlockTypeListFrame"));
    const QString caption = QStringLiteral("Обременения");
    SetLabelCaption(caption);
    AddColumn(kBlockListCode, QStringLiteral("Вид обременения"), ftString, 20);
    AddColumn(kBlockListNameColumn, QStringLiteral("Расшифровка кода обременения"), ftString, 40);
    AddColumn(QStringLiteral("block_type_narrative"), QStringLiteral("Наименование вида обременения"), ftString, 40);
    // The captions are longer than their shares of the dialog: they are shown whole.
    SetColumnsFitCaptions(true);
    SetMinEntries(1);
    SetMinEtriesConstraintViolatedMsg(QStringLiteral("Блок \"%1\" обязателен для заполнения.").arg(caption));
    FTextColumns = new TRowTextColumns(*grid);
    // The text is computed from the code column of the same line, so a row's own value in this
    // column is not what the callback returns.
    FTextColumns->Add(kBlockListNameColumn, [this](const QModelIndex& index) {
        return BlockTypeName(TRowTextColumns::LineText(*grid, index, kBlockListCode));
    });
}

void TBlockTypeListFrame::SetDocVersion(const QString& version)
{
    FDocVersion = version;
    // Emptied before loading, so that codes known only to the previous format do not keep their
    // names.
    FBlockTypeDictionary.clear();
    const std::unique_ptr<TKVBQuery> names = OpenParamQuery(
        QStringLiteral("select partad_code, partad_name from partad_dicts where partad_dict_id = :P0 and version = :P1"),
        {QStringLiteral("BLOK"), version}, {ftString, ftString});
    // A later entry of the same code wins.
    for (names->First(); !names->Eof(); names->Next())
        FBlockTypeDictionary.insert(names->Fields(0).AsString().trimmed(), names->Fields(1).AsString());
}

QString TBlockTypeListFrame::BlockTypeName(const QString& code) const
{
    return FBlockTypeDictionary.value(code.trimmed());
}

void TBlockTypeListFrame::SetDataSet(TDataSet* DataSet)
{
    // Tested before the base binds anything, so a refused call leaves the previous binding as it
    // was.
    if (FDocVersion.isEmpty())
        throw Exception(QStringLiteral("Не указана версия документа"));
    TfrmCustomList::SetDataSet(DataSet);
    FTextColumns->Apply();
}

void TBlockTypeListFrame::HandOver(TfrmDirectoryItemBase& editor) const
{
    // An editor of another class takes none of these settings and is left as it is.
    auto* dialog = qobject_cast<TBlockTypeForm*>(&editor);
    if (!dialog)
        return;
    dialog->SetUsePartadBlockDictionaries(FUsePartadBlockDictionaries);
    dialog->SetDocVersion(FDocVersion);
    dialog->SetIdentDocsDataSet(IdentDocsDataSet);
    dialog->SetPhonesDataSet(PhonesDataSet);
    dialog->SetEmailsDataSet(EmailsDataSet);
}

void TBlockTypeListFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base works on the caller's own pointer and may change it, so the pointer is tested only
    // afterwards.
    TfrmCustomList::UpdateEditDialog(editor);
    if (editor)
        HandOver(*editor);
}

void TBlockTypeListFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    if (!EditDialogForSyntaxCheck)
        return;
    HandOver(*EditDialogForSyntaxCheck);
    // The checks were declared before the dialog knew the list's settings.
    EditDialogForSyntaxCheck->SetChecks(ds()->DataSet());
}
