/*
 * Edits and lists the registrar's e-mail addresses. The list names the form as its item dialog, so
 * a row is shown in the list's single column and edited in the form's single field. The edit, the
 * required check and the column all use the same field name constant, which keeps them on one
 * table column.
 */
#include "editing/frames/FfmRegistrarEmail.h"

#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>

namespace {

const QString kEmail = QStringLiteral("e_mail");

} // namespace

TFreeFormatMessageRegistrarEmailForm::TFreeFormatMessageRegistrarEmailForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("FreeFormatMessageRegistrarEmailForm"));
    setWindowTitle(QStringLiteral("Электронная почта"));
    EmailEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("EmailEdit"), kEmail, 80);
    EmailEdit->setMinimumWidth(300);
    auto* grid = new QGridLayout();
    AddLabelledRow(*grid, QStringLiteral("Адрес электронной почты"), EmailEdit);
    Body()->addLayout(grid);
    // Called last, when the edit exists and stands in the body's layout.
    Prepare();
}

TFreeFormatMessageRegistrarEmailForm::~TFreeFormatMessageRegistrarEmailForm() = default;

void TFreeFormatMessageRegistrarEmailForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kEmail, QStringLiteral("Адрес электронной почты"));
}

// The final true makes the base call OnChange after each change of the rows.
TFrameFreeFormatMessageRegistrarEmailList::TFrameFreeFormatMessageRegistrarEmailList(QWidget* parent)
    : TFreeFormatMessageList(parent, DirectoryItemClassOf<TFreeFormatMessageRegistrarEmailForm>(),
                             QStringLiteral("ffm_email_id"), QStringLiteral("FFM_EMAIL_ID"), true)
{
    setObjectName(QStringLiteral("FrameFreeFormatMessageRegistrarEmailList"));
    SetLabelCaption(QStringLiteral("Электронная почта"));
    AddColumn(kEmail, QStringLiteral("Электронная почта"), ftString, 100);
}

TFrameFreeFormatMessageRegistrarEmailList::~TFrameFreeFormatMessageRegistrarEmailList() = default;
