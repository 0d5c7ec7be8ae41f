/*
 * Shows the address lines as a one-column list with a cap on entries, and opens TISOAddressForm to
 * edit a row.
 */
#include "pages/corporate-actions/meetings/ISOAddressFrame.h"

#include "pages/corporate-actions/meetings/ISOAddressForm.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

TISOAddressFrame::TISOAddressFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("ISOAddressFrame"));
    SetLabelCaption(QStringLiteral("Адрес"));
    // The column shown is the same address field that the dialog edits.
    AddColumn(QStringLiteral("address"), QStringLiteral("Адрес"), ftString, 100);
    SetMaxEntries(kMaxAddressLines);
}

TISOAddressFrame::~TISOAddressFrame() = default;

void TISOAddressFrame::SetDataSet(TDataSet* DataSet)
{
    // The base binds the data set before the dialog class and key field are set on the list.
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TISOAddressForm>());
    SetIDFieldName(QStringLiteral("iso_address_id"));
}

void TISOAddressFrame::RefreshListButtons()
{
    UpdateButtons();
}
