#include "pages/corporate-actions/beneficiary/Order653IntermediaryForm.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/BeneficiaryNames.h"

#include <QGridLayout>

namespace {

const QString kNumber_Order653IntermediaryForm = QStringLiteral("intermediary_number");
const QString kCode_Order653IntermediaryForm = QStringLiteral("intermediary_code");
const QString kName_Order653IntermediaryForm = QStringLiteral("intermediary_name");
const QString kNumberCaption_Order653IntermediaryForm = QStringLiteral("Номер посредника");
const QString kCodeCaption_Order653IntermediaryForm = QStringLiteral("Депозитарный код посредника");
const QString kNameCaption_Order653IntermediaryForm = QStringLiteral("Краткое наименование посредника");

} // namespace

TOrder653IntermediaryForm::TOrder653IntermediaryForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order653IntermediaryForm"));
    setWindowTitle(QStringLiteral("Информация о зарегистрированном с W8QY Посреднике"));
    auto* grid = new QGridLayout();
    IntermediaryNumberComboBox = PageBuilder::ComboBox(pnBody, QStringLiteral("IntermediaryNumberComboBox"),
                                                       kNumber_Order653IntermediaryForm,
                                                       {QString(), QStringLiteral("1"), QStringLiteral("2"),
                                                        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    PageBuilder::TCodeLookup lookup;
    lookup.length = 12;
    lookup.codeField = QStringLiteral("intm_code");
    lookup.nameField = QStringLiteral("intm_name");
    lookup.dialogCaption = QStringLiteral("Посредники");
    lookup.sql = QStringLiteral("select intm_code, intm_name from intermediaries order by intm_code");
    IntermediaryCodeCodeEdit =
        PageBuilder::CodeEdit(pnBody, QStringLiteral("IntermediaryCodeCodeEdit"), kCode_Order653IntermediaryForm, lookup);
    IntermediaryNameEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("IntermediaryNameEdit"), kName_Order653IntermediaryForm, 120);
    IntermediaryNameEdit->setMinimumWidth(360);
    PageBuilder::GridRow(*grid, kNumberCaption_Order653IntermediaryForm, IntermediaryNumberComboBox);
    PageBuilder::GridRow(*grid, kCodeCaption_Order653IntermediaryForm, IntermediaryCodeCodeEdit);
    PageBuilder::GridRow(*grid, kNameCaption_Order653IntermediaryForm, IntermediaryNameEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    IntermediaryCodeCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        IntermediaryCodeCodeEditCodeChange(circumstances);
    };
    Prepare();
}

TOrder653IntermediaryForm::~TOrder653IntermediaryForm()
{
    IntermediaryCodeCodeEdit->OnCodeChange = nullptr;
}

void TOrder653IntermediaryForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kNumber_Order653IntermediaryForm, kNumberCaption_Order653IntermediaryForm);
    AddRequiredCheck(kCode_Order653IntermediaryForm, kCodeCaption_Order653IntermediaryForm);
    SetCheck(kCode_Order653IntermediaryForm, kCodeCaption_Order653IntermediaryForm, ctCodeEditFound);
    AddRequiredCheck(kName_Order653IntermediaryForm, kNameCaption_Order653IntermediaryForm);
    MarkEdits();
}

void TOrder653IntermediaryForm::IntermediaryCodeCodeEditCodeChange(TChangeCircumstances circumstances)
{
    if (circumstances != ccAfterDialog)
        return;
    if (CanTakeFromDirectory(*this))
        TakeFromDirectory(*IntermediaryCodeCodeEdit, *DataSource()->DataSet(), QStringLiteral("intm_name"),
                          kName_Order653IntermediaryForm);
}
