/*
 * Lays out the editor of one currency row, a thin layer over the base directory editor. Its three
 * line edits get their columns in the constructor and their data when SetDataSet passes the row
 * on; the code, at most three characters long, is the key and the one value SyntaxCheck asks for.
 */
#include "directories/editors/DirectoryItemCurrency.h"

#include "directories/editors/SimpleItemEdits.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

namespace {

const QString kCodeCaption_DirectoryItemCurrency = QStringLiteral("Код валюты");

} // namespace

TfrmDirectoryItemCurrency::TfrmDirectoryItemCurrency(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemCurrency"));
    setWindowTitle(QStringLiteral("Валюта"));
    auto* grid = new QGridLayout;
    edCurrencyCode = MakeItemEdit(pnBody, "edCurrencyCode", "currency_code", 3);
    edName = MakeItemEdit(pnBody, "edName", "name", 60);
    edCentralBankCode = MakeItemEdit(pnBody, "edCentralBankCode", "central_bank_code", 3);
    AddItemRow(*grid, kCodeCaption_DirectoryItemCurrency, edCurrencyCode);
    AddItemRow(*grid, QStringLiteral("Название"), edName);
    AddItemRow(*grid, QStringLiteral("Цифровой код по ОКВ"), edCentralBankCode);
    Body()->addLayout(grid);
    FKeyFields = QStringLiteral("currency_code");
    Prepare();
}

TfrmDirectoryItemCurrency::~TfrmDirectoryItemCurrency() = default;

void TfrmDirectoryItemCurrency::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // Runs after the base call, so the edits are marked with the new dataset already in place.
    MarkItemEdits(*this);
}

bool TfrmDirectoryItemCurrency::SyntaxCheck()
{
    return CheckRequiredControl(edCurrencyCode, kCodeCaption_DirectoryItemCurrency);
}
