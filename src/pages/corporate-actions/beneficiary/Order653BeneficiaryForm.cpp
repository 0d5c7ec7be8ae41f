#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryNames.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"

#include <QGridLayout>

namespace {

const QString kKey_Order653BeneficiaryForm = QStringLiteral("beneficiary_order_beneficiaries_id");
const QString kCode_Order653BeneficiaryForm = QStringLiteral("beneficiary_code");
const QString kName_Order653BeneficiaryForm = QStringLiteral("beneficiary_name");
const QString kQuantity_Order653BeneficiaryForm = QStringLiteral("quantity");
const QString kCodeCaption_Order653BeneficiaryForm =
    QStringLiteral("Депозитарный код зарегистрированного с W8TX бенефициара");
const QString kNameCaption_Order653BeneficiaryForm = QStringLiteral("Наименование бенефициара");
const QString kQuantityCaption_Order653BeneficiaryForm = QStringLiteral("Количество ц/б");

} // namespace

TOrder653BeneficiaryForm::TOrder653BeneficiaryForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent), FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("Order653BeneficiaryForm"));
    setWindowTitle(QStringLiteral("Информация о зарегистрированном с W8TX Бенефициаре"));
    auto* grid = new QGridLayout();
    PageBuilder::TCodeLookup lookup;
    lookup.length = 12;
    lookup.codeField = QStringLiteral("person_code");
    lookup.nameField = QStringLiteral("short_name");
    lookup.dialogCaption = QStringLiteral("Клиенты и инвесторы");
    lookup.sql = QStringLiteral("select person_code, short_name from q_clients order by person_code");
    lookup.codeCaption = QStringLiteral("Код клиента (инвестора)");
    BeneficiaryCodeCodeEdit = PageBuilder::CodeEdit(pnBody, QStringLiteral("BeneficiaryCodeCodeEdit"),
                                                    kCode_Order653BeneficiaryForm, lookup);
    BeneficiaryNameEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("BeneficiaryNameEdit"), kName_Order653BeneficiaryForm, 120);
    BeneficiaryNameEdit->setMinimumWidth(420);
    QuantityEdit = PageBuilder::DecimalEdit(pnBody, QStringLiteral("QuantityEdit"), kQuantity_Order653BeneficiaryForm,
                                            kTotalQuantityDigits, 0);
    QuantityEdit->SetPositiveOnly(true);
    PageBuilder::GridRow(*grid, kCodeCaption_Order653BeneficiaryForm, BeneficiaryCodeCodeEdit);
    PageBuilder::GridRow(*grid, kNameCaption_Order653BeneficiaryForm, BeneficiaryNameEdit);
    PageBuilder::GridRow(*grid, kQuantityCaption_Order653BeneficiaryForm, QuantityEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    IntermediariesFrame = new TOrder653IntermediariesFrame(pnBody);
    IntermediariesFrame->setMinimumHeight(160);
    Body()->addWidget(IntermediariesFrame, 1);
    resize(720, 420);
    BeneficiaryCodeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        BeneficiaryCodeCodeEditCodeChange(circumstances);
    };
    Prepare();
}

TOrder653BeneficiaryForm::~TOrder653BeneficiaryForm()
{
    BeneficiaryCodeCodeEdit->OnCodeChange = nullptr;
}

void TOrder653BeneficiaryForm::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    if (!DataSet || !DataSet->Active() || !FIntermediariesDataSet)
        return;
    const int key = DataSet->FieldByName(kKey_Order653BeneficiaryForm).AsInteger();
    FIndexList->SetIndex(kKey_Order653BeneficiaryForm, key);
    FIndexList->SetIndex(QStringLiteral("doc_id"), DataSet->FieldByName(QStringLiteral("doc_id")).AsInteger());
    FIntermediariesDataSet->SetFiltered(false);
    FIntermediariesDataSet->SetFilter(kKey_Order653BeneficiaryForm + QStringLiteral(" = ") + QString::number(key));
    FIntermediariesDataSet->SetFiltered(true);
    IntermediariesFrame->SetIndexList(FIndexList.get());
    IntermediariesFrame->SetDataSet(FIntermediariesDataSet);
    IntermediariesFrame->SetReadOnly(ReadOnly());
}

void TOrder653BeneficiaryForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kCode_Order653BeneficiaryForm, kCodeCaption_Order653BeneficiaryForm);
    AddRequiredCheck(kName_Order653BeneficiaryForm, kNameCaption_Order653BeneficiaryForm);
    AddRequiredCheck(kQuantity_Order653BeneficiaryForm, kQuantityCaption_Order653BeneficiaryForm);
    MarkEdits();
}

bool TOrder653BeneficiaryForm::SyntaxCheck()
{
    const bool fields = TfrmDirectoryItemBase::SyntaxCheck();
    const bool chain = !FIntermediariesDataSet || IntermediariesFrame->SyntaxCheck();
    return fields && chain;
}

bool TOrder653BeneficiaryForm::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || IntermediariesFrame->Modified();
}

void TOrder653BeneficiaryForm::BeneficiaryCodeCodeEditCodeChange(TChangeCircumstances circumstances)
{
    if (circumstances != ccAfterDialog && circumstances != ccDueToFastFind)
        return;
    if (CanTakeFromDirectory(*this))
        TakeFromDirectory(*BeneficiaryCodeCodeEdit, *DataSource()->DataSet(), QStringLiteral("short_name"),
                          kName_Order653BeneficiaryForm);
}
