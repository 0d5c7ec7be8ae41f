/*
 * Builds a one-field editor for a report address and checks what was typed in it. The constructor
 * binds the edit to email_name; the length limit and the required flag are handed in from outside.
 * SetChecks turns the flag into a declared check, so the flag has to be set before SetChecks runs.
 * SyntaxCheck adds the verdict of the address pattern to the error list.
 */
#include "pages/orders-operations/requests/OrderEmailForm.h"

#include "core/data/DataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QGridLayout>

namespace {

const QString kEmailName = QStringLiteral("email_name");
const QString kEmailCaption = QStringLiteral("E-mail адрес");

} // namespace

TOrderEmailForm::TOrderEmailForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("OrderEmailForm"));
    setWindowTitle(QStringLiteral("Адреса отправки"));
    auto* grid = new QGridLayout();
    EmailEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("EmailEdit"), kEmailName, 255);
    EmailEdit->setToolTip(QStringLiteral("Адрес отправки"));
    EmailEdit->setMinimumWidth(300);
    PageBuilder::GridRow(*grid, kEmailCaption, EmailEdit);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

TOrderEmailForm::~TOrderEmailForm() = default;

int TOrderEmailForm::EMailMaxLen() const
{
    return EmailEdit->maxLength();
}

void TOrderEmailForm::SetEMailMaxLen(int length)
{
    EmailEdit->setMaxLength(length);
}

void TOrderEmailForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (FEMailIsRequired)
        AddRequiredCheck(kEmailName, kEmailCaption);
    MarkEdits();
    // The edit starts read-only and only declared checks mark it, so an
    // address the page does not require could never be typed.
    EmailEdit->SetReadOnly(ReadOnly());
}

bool TOrderEmailForm::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list may already hold errors from elsewhere, so success means that this call added none,
    // not that the list is empty.
    const int before = checker.ListError().Count();
    TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* d = DataSource()->DataSet();
    if (d && d->Active()) {
        const QString address = d->FieldByName(kEmailName).AsString();
        // An empty string does not match the pattern either, so it is listed as an invalid address
        // whatever the required flag says.
        if (!IsValidEmail(address))
            checker.AddErrorInList(etError, InvalidEmailMessage(address), kNoPage, EmailEdit);
    }
    return checker.ListError().Count() == before;
}
