/*
 * Builds the editor of a personal account from two bound edits, account_code and reestr_code, and
 * narrows the syntax check to the account code.
 */
#include "directories/items/FacialAccounts.h"

#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

TfrmFacialAccounts::TfrmFacialAccounts(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmFacialAccounts"));
    setWindowTitle(QStringLiteral("Лицевой счет"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edAccountCode = new TkvbDBEdit(pnBody);
    edAccountCode->setObjectName(QStringLiteral("edAccountCode"));
    // Bound by field name alone, with no data source yet.
    edAccountCode->SetDataSource(nullptr, QStringLiteral("account_code"));
    edAccountCode->SetRequired(true);
    edReestrCode = new TkvbDBEdit(pnBody);
    edReestrCode->setObjectName(QStringLiteral("edReestrCode"));
    edReestrCode->SetDataSource(nullptr, QStringLiteral("reestr_code"));
    AddEditRow(*rows, QStringLiteral("Лицевой счет"), edAccountCode);
    AddEditRow(*rows, QStringLiteral("Код реестра"), edReestrCode);
    Prepare();
}

TfrmFacialAccounts::~TfrmFacialAccounts() = default;

bool TfrmFacialAccounts::SyntaxCheck()
{
    CheckRequiredControl(edAccountCode, QStringLiteral("Лицевой счет"));
    // Calls TfrmBaseDialog directly and so passes over the version of TfrmDirectoryItemBase;
    // calling the nearer base instead would change which checks run.
    return TfrmBaseDialog::SyntaxCheck();
}
