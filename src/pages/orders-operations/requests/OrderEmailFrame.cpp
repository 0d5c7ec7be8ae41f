/*
 * Lists the report addresses of a request and hands the required flag and the length limit to the
 * editor that works on a row. Both the editor about to be shown and the one used for the syntax
 * check go through Tell, so the same limits hold on both paths. Saving is a separate function,
 * which undoes the in-memory changes on failure.
 */
#include "pages/orders-operations/requests/OrderEmailFrame.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/forms/PageRowList.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"

namespace {

void Tell(TfrmDirectoryItemBase* editor, bool required, int maxLength)
{
    // An editor of another class, or a null pointer, fails the cast and is left as it is.
    if (auto* form = dynamic_cast<TOrderEmailForm*>(editor)) {
        form->SetEMailMaxLen(maxLength);
        form->SetEMailIsRequired(required);
    }
}

} // namespace

TOrderEmailFrame::TOrderEmailFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("OrderEmailFrame"));
    SetLabelCaption(QStringLiteral("Адреса отправки"));
    AddColumn(QStringLiteral("email_name"), QStringLiteral("E-mail адрес"), ftString, 60);
}

TOrderEmailFrame::~TOrderEmailFrame() = default;

void TOrderEmailFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrderEmailForm>());
    SetIDFieldName(QStringLiteral("email_id"));
}

void TOrderEmailFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    Tell(editor, FEMailIsRequired, FEMailMaxLen);
    TfrmCustomList::UpdateEditDialog(editor);
}

void TOrderEmailFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    Tell(EditDialogForSyntaxCheck, FEMailIsRequired, FEMailMaxLen);
}

void SaveRequestEmails(TPageRowList& emails, TOrderEmailFrame& frame)
{
    TBatchState pending({&emails.Rows()});
    // Read before Save, so that the catch block can put back the mark as it stood.
    const bool modified = emails.Modified();
    try {
        emails.Save();
    } catch (...) {
        pending.Restore();
        frame.SetModified(modified);
        throw;
    }
}
