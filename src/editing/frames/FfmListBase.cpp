/*
 * Carries what the lists of a message share. A derived list gives its dialog class, key field and
 * counter to the constructor, which only stores them; SetDataSet passes them on once a table is
 * bound. New rows take the transit id held here, which is 0 until SetTranzitDocID is called, so
 * the page must set it before rows are added.
 */
#include "editing/frames/FfmListBase.h"

#include "core/data/DataSet.h"
#include "editing/checks/ControlText.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

namespace {

const QString kTranzitDocId_FfmListBase = QStringLiteral("tranzit_doc_id");

} // namespace

void ShowCheckedCode(TCodeEdit& edit)
{
    const QString code = CheckedControlText(&edit);
    // An edit already showing the checked code is left alone rather than set again.
    if (edit.ShownText() != code)
        edit.SetText(code);
}

TFreeFormatMessageList::TFreeFormatMessageList(QWidget* parent, const TDirectoryItemClass& dialogClass,
                                               const QString& keyField, const QString& counterId, bool tellsChanges)
    : TfrmCustomList(parent)
    , m_dialogClass(dialogClass)
    , m_keyField(keyField)
    , m_counterId(counterId)
    , m_tellsChanges(tellsChanges)
{
}

TFreeFormatMessageList::~TFreeFormatMessageList() = default;

void TFreeFormatMessageList::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(m_dialogClass);
    SetIDFieldName(m_keyField);
    SetCounterId(m_counterId);
}

void TFreeFormatMessageList::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    TDataSet* d = ds()->DataSet();
    // With no dataset or no such column nothing is written, and an id already in the row is kept.
    TField* field = d ? d->FindField(kTranzitDocId_FfmListBase) : nullptr;
    if (field && field->IsNull())
        field->SetAsInteger(FTranzitDocID);
}

void TFreeFormatMessageList::AfterChange()
{
    TfrmCustomList::AfterChange();
    if (m_tellsChanges && OnChange)
        OnChange(this);
}
