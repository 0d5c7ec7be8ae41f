/*
 * Edits one basis document of a tax deduction change in a small dialog. The constructor lays out
 * three edits bound to the row's name, number and date; SetChecks declares them required once a
 * data set is given, and SyntaxCheck adds a test of the name that a declared check does not cover.
 */
#include "pages/corporate-actions/beneficiary/Order653NReferedDocumentsForm.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/TaxDeductionRules.h"

#include <QGridLayout>

namespace {

// The column names are shared by the edits and the checks, so a check and its edit speak of the
// same column.
const QString kName_Order653NReferedDocumentsForm = QStringLiteral("doc_name");
const QString kNumber_Order653NReferedDocumentsForm = QStringLiteral("doc_number");
const QString kDate_Order653NReferedDocumentsForm = QStringLiteral("doc_date");

} // namespace

TOrder653NReferedDocumentsForm::TOrder653NReferedDocumentsForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("Order653NReferedDocumentsForm"));
    setWindowTitle(QStringLiteral("Документ-основание"));
    auto* grid = new QGridLayout();
    DocNameEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("DocNameEdit"), kName_Order653NReferedDocumentsForm, 210);
    DocNameEdit->setMinimumWidth(420);
    DocNumberEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("DocNumberEdit"), kNumber_Order653NReferedDocumentsForm, 25);
    DocDateEdit = PageBuilder::DateEdit(pnBody, QStringLiteral("DocDateEdit"), kDate_Order653NReferedDocumentsForm);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование документа"), DocNameEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер документа"), DocNumberEdit);
    PageBuilder::GridRow(*grid, QStringLiteral("Дата"), DocDateEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

TOrder653NReferedDocumentsForm::~TOrder653NReferedDocumentsForm() = default;

void TOrder653NReferedDocumentsForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kName_Order653NReferedDocumentsForm, QStringLiteral("Наименование документа"));
    AddRequiredCheck(kNumber_Order653NReferedDocumentsForm, QStringLiteral("Номер документа"));
    AddRequiredCheck(kDate_Order653NReferedDocumentsForm, QStringLiteral("Дата"));
    // Marked last, so that the marks take in the three checks just declared.
    MarkEdits();
}

bool TOrder653NReferedDocumentsForm::SyntaxCheck()
{
    // The base result is kept rather than returned at once, so a missing number and a refused name
    // are reported together.
    bool result = TfrmDirectoryItemBase::SyntaxCheck();
    const TDataSet* row = DataSource()->DataSet();
    // Without an open row there is no name to read, and the base result stands.
    if (row && row->Active() && MarketClaimBasis(row->FieldByName(kName_Order653NReferedDocumentsForm).AsString())) {
        OrderSyntaxChecker().AddErrorInList(etError, MarketClaimMessage(), kNoPage, DocNameEdit);
        result = false;
    }
    return result;
}
