/*
 * Adapts the participant's requisites editor to sets kept under one fixed person code. EditItem
 * puts that code into a row lacking it and then runs the inherited flow, while ShowPersonCode
 * displays it without a query. UpdateBatch goes straight to the base form, bypassing the
 * bank_props table set by the parent class.
 */
#include "directories/editors/DirectoryItemBankPropKVB.h"

#include "core/data/DataSet.h"
#include "directories/editors/DirectoryItemBankPropRules.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"

TfrmDirectoryItemBankPropKVB::TfrmDirectoryItemBankPropKVB(QWidget* parent) : TfrmDirectoryItemBankProp(parent)
{
    setWindowTitle(QStringLiteral("Платежные реквизиты КВБ"));
}

TfrmDirectoryItemBankPropKVB::~TfrmDirectoryItemBankPropKVB() = default;

void TfrmDirectoryItemBankPropKVB::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBankProp::SetDataSet(DataSet);
    // Must follow the inherited call, which sets a two-column key of participant and code.
    FKeyFields = QStringLiteral("proper_cod");
}

bool TfrmDirectoryItemBankPropKVB::EditItem(QObject* Sender)
{
    Prepare();
    TDataSet* row = DataSource()->DataSet();
    const bool hasRow = row && row->CanModify()
                        && (row->State() == dsInsert || row->State() == dsEdit
                            || (row->State() == dsBrowse && !row->IsEmpty()));
    if (hasRow) {
        TField* code = row->FindField(QStringLiteral("person_code"));
        if (code && code->AsString().trimmed().isEmpty()) {
            if (row->State() == dsBrowse)
                row->Edit();
            // A code already present is kept. The inherited EditItem posts an existing row left in
            // edit here.
            code->SetAsString(sKVBPersonCode);
        }
    }
    return TfrmDirectoryItemBankProp::EditItem(Sender);
}

void TfrmDirectoryItemBankPropKVB::ShowPersonCode(TDataSet&)
{
    cePersonCode->SetText(sKVBPersonCode);
}

void TfrmDirectoryItemBankPropKVB::UpdateBatch(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::UpdateBatch(DataSet);
}

void TfrmDirectoryItemBankPropKVB::SetHelpTopic() {}
