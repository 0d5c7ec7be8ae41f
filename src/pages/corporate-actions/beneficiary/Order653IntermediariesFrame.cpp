#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediaryForm.h"

TOrder653IntermediariesFrame::TOrder653IntermediariesFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("Order653IntermediariesFrame"));
    SetLabelCaption(QStringLiteral("Информация о зарегистрированном с W8QY Посреднике"));
    AddColumn(QStringLiteral("intermediary_number"), QStringLiteral("Номер посредника"), ftString, 20);
    AddColumn(QStringLiteral("intermediary_code"), QStringLiteral("Депозитарный код посредника"), ftString, 30);
    AddColumn(QStringLiteral("intermediary_name"), QStringLiteral("Краткое наименование посредника"), ftString, 50);
}

TOrder653IntermediariesFrame::~TOrder653IntermediariesFrame() = default;

void TOrder653IntermediariesFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder653IntermediaryForm>());
    SetIDFieldName(QStringLiteral("beneficiary_order_intermediaries_id"));
    SetCounterId(QStringLiteral("benef_order_intermediaries_id"));
}

bool TOrder653IntermediariesFrame::SyntaxCheck()
{
    const bool rows = TfrmCustomList::SyntaxCheck();
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active())
        return rows;
    QStringList numbers;
    QStringList codes;
    // The base check left the rows on the first; the walk does the same.
    for (d->First(); !d->Eof(); d->Next()) {
        numbers << d->FieldByName(QStringLiteral("intermediary_number")).AsString();
        codes << d->FieldByName(QStringLiteral("intermediary_code")).AsString();
    }
    d->First();
    const TChainFaults faults = IntermediaryChainFaults(numbers, codes);
    if (faults.numbering)
        OrderSyntaxChecker().AddErrorInList(etError, ChainNumberingMessage(), kNoPage, grid);
    if (faults.duplicateCodes)
        OrderSyntaxChecker().AddErrorInList(etError, ChainUniquenessMessage(), kNoPage, grid);
    return rows && !faults.numbering && !faults.duplicateCodes;
}
