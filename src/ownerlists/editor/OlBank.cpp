/*
 * Shows the ground for income together with at most one of two requisites frames, both created up
 * front and hidden. SetDataSet picks the frame from the requisites type, binds it to the
 * shareholder's row or to the separate requisites set, and remembers it in FBankPropFrame. The
 * check and the prepare and finish methods then work on this frame and on the chosen one, skipping
 * the latter when it is null.
 */
#include "ownerlists/editor/OlBank.h"

#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "ownerlists/editor/AccountRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmOlBank::TfrmOlBank(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmOlBank"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new QHBoxLayout;
    ground->addWidget(new QLabel(QStringLiteral("Основание для получения \r\nдохода"), this));
    mmAuthorizationInfo = new TDBMemo(this);
    mmAuthorizationInfo->setObjectName(QStringLiteral("mmAuthorizationInfo"));
    mmAuthorizationInfo->SetDataSource(nullptr, QStringLiteral("authorization_info"));
    mmAuthorizationInfo->setMaximumHeight(50);
    ground->addWidget(mmAuthorizationInfo, 1);
    outer->addLayout(ground);

    frmRubleRequisitions = new TfrmRubleRequisitions2(this);
    frmRubleRequisitions->setObjectName(QStringLiteral("frmRubleRequisitions"));
    // The shareholder's row keeps the ruble requisites under its own names;
    // its KPP is the shareholder's, not the payee's.
    frmRubleRequisitions->edBankBIC->SetDataSource(nullptr, QStringLiteral("ruic"));
    frmRubleRequisitions->edBankCorr->SetDataSource(nullptr, QStringLiteral("bank_corr_code"));
    frmRubleRequisitions->edINN->SetDataSource(nullptr, QStringLiteral("pay_inn"));
    frmRubleRequisitions->edPayAccoun->SetDataSource(nullptr, QStringLiteral("pay_account_code"));
    frmRubleRequisitions->edAddition->SetDataSource(nullptr, QStringLiteral("pay_add_info"));
    frmRubleRequisitions->edKpp->SetDataSource(nullptr, QString());
    frmRubleRequisitions->edKpp->setVisible(false);
    // The caption is reached through its buddy link to the KPP edit; a label without that link
    // would stay on screen beside nothing.
    for (QLabel* caption : frmRubleRequisitions->findChildren<QLabel*>())
        if (caption->buddy() == frmRubleRequisitions->edKpp)
            caption->setVisible(false);
    frmRubleRequisitions->setVisible(false);
    outer->addWidget(frmRubleRequisitions);
    frmCurrencyRequisitions = new TfrmCurrencyReq2(this);
    frmCurrencyRequisitions->setObjectName(QStringLiteral("frmCurrencyRequisitions"));
    frmCurrencyRequisitions->setVisible(false);
    outer->addWidget(frmCurrencyRequisitions);
    outer->addStretch();
}

// BankPropDS is used for currency requisites only; ruble ones are read from ShareholderDS.
void TfrmOlBank::SetDataSet(TDataSet* ShareholderDS, TDataSet* BankPropDS, TBankPropType BankPropType)
{
    TFrameBaseTypeF::SetDataSet(ShareholderDS);
    // Both frames are hidden and the pointer cleared before the choice, so a frame left from an
    // earlier call neither shows nor takes part in checks.
    frmRubleRequisitions->setVisible(false);
    frmCurrencyRequisitions->setVisible(false);
    FBankPropFrame = nullptr;
    switch (OlBankFrameFor(BankPropType)) {
    case TOlBankFrame::Ruble:
        FBankPropFrame = frmRubleRequisitions;
        frmRubleRequisitions->SetDataSet(ShareholderDS);
        break;
    case TOlBankFrame::Currency:
        FBankPropFrame = frmCurrencyRequisitions;
        frmCurrencyRequisitions->SetDataSet(BankPropDS);
        break;
    // Leaves before the calls below, which need a non-null frame.
    case TOlBankFrame::None:
        return;
    }
    FBankPropFrame->setVisible(true);
    // The owner list's format gives the requisites their checks.
    FBankPropFrame->ClearChecks(true);
}

bool TfrmOlBank::SyntaxCheck()
{
    // The requisites are checked first and the result kept, so a failure there does not stop the
    // frame's own check from running and both can report.
    bool result = FBankPropFrame ? FBankPropFrame->SyntaxCheck() : true;
    return TFrameBaseTypeF::SyntaxCheck() && result;
}

void TfrmOlBank::PrepareToSytaxCheck()
{
    // The chosen frame has a data source of its own, so both are switched off. SetDataSet must not
    // change the choice before FinishSytaxCheck, or the earlier frame's source would stay
    // disabled.
    ds()->SetEnabled(false);
    if (FBankPropFrame)
        FBankPropFrame->ds()->SetEnabled(false);
}

void TfrmOlBank::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
    if (FBankPropFrame)
        FBankPropFrame->ds()->SetEnabled(true);
}
