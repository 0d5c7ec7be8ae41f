/*
 * Puts the currency requisites frame into the shared editor of bank requisites and stops an
 * account from being bound before a currency is known. The add query of the account list asks the
 * row itself for its currency, cancels the add when there is none, warns and moves the focus to
 * the currency box.
 */
#include "directories/items/BankPropCurItem.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"

TfrmBankPropCurItem::TfrmBankPropCurItem(QWidget* parent) : TfrmBankPropItem(parent)
{
    FrmCurrencyReq = new TfrmCurrencyReq2(pnBody);
    FrmCurrencyReq->setObjectName(QStringLiteral("FrmCurrencyReq"));
    SetBankPropFrame(FrmCurrencyReq);
    // Which accounts are free depends on the currency: it comes first.
    frmAccountList->OnAddQuery = [this](QObject*, bool& canAdd) {
        if (!GetCurrencyCode().isEmpty())
            return;
        canAdd = false;
        MsgWarning(QStringLiteral("Сначала необходимо указать валюту банковских реквизитов"), this);
        FrmCurrencyReq->ceCurrencyCode->setFocus();
    };
    Prepare();
}

TfrmBankPropCurItem::~TfrmBankPropCurItem() = default;

QString TfrmBankPropCurItem::GetCurrencyCode()
{
    // An unbound, closed or empty dataset gives an empty string, which the add query takes as no
    // currency.
    const TDataSet* row = DataSource()->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return QString();
    const TField* field = row->FindField(QStringLiteral("currency_c"));
    return field ? field->AsString().trimmed() : QString();
}
