/*
 * Builds a small dialog with a single edit bound to the address column, and makes that column
 * required once a data set's checks are set up.
 */
#include "pages/corporate-actions/meetings/ISOAddressForm.h"

#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/meetings/MeetingInstructionRules.h"

#include <QGridLayout>

TISOAddressForm::TISOAddressForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("ISOAddressForm"));
    setWindowTitle(QStringLiteral("Адрес"));
    auto* grid = new QGridLayout();
    // The edit takes its limit from kAddressLineLength, and its column name must match the one
    // SetChecks requires.
    AddressEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("AddressEdit"), QStringLiteral("address"),
                                        kAddressLineLength);
    AddressEdit->setMinimumWidth(480);
    PageBuilder::GridRow(*grid, QStringLiteral("Адрес"), AddressEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

TISOAddressForm::~TISOAddressForm() = default;

void TISOAddressForm::SetChecks(TDataSet* DataSet)
{
    // The base sets its checks first and the required one is added to them. MarkEdits comes last,
    // when the address check is already in place.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(QStringLiteral("address"), QStringLiteral("Адрес"));
    MarkEdits();
}
