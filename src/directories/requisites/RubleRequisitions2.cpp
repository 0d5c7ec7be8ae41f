/*
 * Puts the shared rouble requisite edits on a bank requisites block and checks them, leaving most
 * rules to helpers that take this object as the holder of the edits.
 */
#include "directories/requisites/RubleRequisitions2.h"

#include "directories/requisites/BankRequisiteRules.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/kvbEditReadOnly.h"

TfrmRubleRequisitions2::TfrmRubleRequisitions2(QWidget* parent) : TframeCustomBankRequisition(parent)
{
    setObjectName(QStringLiteral("frmRubleRequisitions2"));
    BuildRubleRequisiteEdits(*this, *this, false);
}

bool TfrmRubleRequisitions2::IsBlockEmpty()
{
    return AllFieldsEmpty([this](const QString& field) { return RowText(field); }, RubleBlockFields());
}

bool TfrmRubleRequisitions2::SyntaxCheck()
{
    bool result = CheckBankRequisites(edBankBIC, edBankCorr, edPayAccoun);
    // The earlier result stands to the right of &&, so this check and those below run and report
    // even after a failure.
    result = TframeCustomBankRequisition::SyntaxCheck() && result;
    result = CheckRuble810(*this) && result;
    result = CheckInnLength(*this) && result;
    return result;
}

void TfrmRubleRequisitions2::SetChecks(TDataSet* DataSet)
{
    TframeCustomBankRequisition::SetChecks(DataSet);
    DeclareRubleRequisiteChecks(*this, MustCheckINN);
}
