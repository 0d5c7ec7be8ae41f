/*
 * Builds the rouble editor around a requisites frame, unbinding and hiding its KPP before the base
 * form takes the frame over. The INN flag is held both here and in the frame, so it has to be
 * changed through SetMustCheckINN to keep them equal.
 */
#include "directories/items/BankPropRurItem.h"

#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QLabel>

TfrmBankPropRurItem::TfrmBankPropRurItem(QWidget* parent) : TfrmBankPropItem(parent)
{
    frmRubleRequisitions = new TfrmRubleRequisitions2(pnBody);
    frmRubleRequisitions->setObjectName(QStringLiteral("frmRubleRequisitions"));
    // An owner's rouble requisites have no KPP.
    frmRubleRequisitions->edKpp->SetDataSource(nullptr, QString());
    frmRubleRequisitions->edKpp->setVisible(false);
    // The KPP caption is found by its buddy; hiding the edit alone would leave it on screen.
    for (QLabel* label : frmRubleRequisitions->findChildren<QLabel*>())
        if (label->buddy() == frmRubleRequisitions->edKpp)
            label->setVisible(false);
    frmRubleRequisitions->MustCheckINN = FMustCheckINN;
    SetBankPropFrame(frmRubleRequisitions);
    Prepare();
}

TfrmBankPropRurItem::~TfrmBankPropRurItem() = default;

void TfrmBankPropRurItem::SetMustCheckINN(bool value)
{
    FMustCheckINN = value;
    frmRubleRequisitions->MustCheckINN = value;
}
