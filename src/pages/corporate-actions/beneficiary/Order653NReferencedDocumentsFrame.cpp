/*
 * Shows the basis documents in a list of three columns. The constructor sets the columns; binding
 * a data set also names the item editor, the key field and the counter for its new values.
 */
#include "pages/corporate-actions/beneficiary/Order653NReferencedDocumentsFrame.h"

#include "pages/corporate-actions/beneficiary/Order653NReferedDocumentsForm.h"

TOrder653NReferencedDocumentsFrame::TOrder653NReferencedDocumentsFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("Order653NReferencedDocumentsFrame"));
    SetLabelCaption(QStringLiteral("Документы-основания"));
    AddColumn(QStringLiteral("doc_name"), QStringLiteral("Наименование документа"), ftString, 60);
    AddColumn(QStringLiteral("doc_number"), QStringLiteral("Номер документа"), ftString, 25);
    AddColumn(QStringLiteral("doc_date"), QStringLiteral("Дата"), ftDateTime, 15);
}

TOrder653NReferencedDocumentsFrame::~TOrder653NReferencedDocumentsFrame() = default;

void TOrder653NReferencedDocumentsFrame::SetDataSet(TDataSet* DataSet)
{
    // The base binding comes first; the settings below are made on a list that already has its
    // rows.
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder653NReferedDocumentsForm>());
    SetIDFieldName(QStringLiteral("refered_doc_id"));
    SetCounterId(QStringLiteral("tax_deduction_docs_id"));
}
