/*
 * Lists the securities of a selection in three columns and opens TOrder18GETSecurityForm to edit
 * one. The frame keeps the flag that says whether quantities are required and copies it into the
 * editor both when the editor is updated and before a syntax check, so the editor's own default
 * does not decide.
 */
#include "pages/orders-operations/Order18GETSecuritiesFrame.h"

#include "core/data/DataSet.h"
#include "pages/orders-operations/Order18GETSecurityForm.h"

TOrder18GETSecuritiesFrame::TOrder18GETSecuritiesFrame(QWidget* parent) : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("SecuritiesFrame"));
    SetLabelCaption(QStringLiteral("Ценные бумаги"));
    AddColumn(QStringLiteral("security_c"), QStringLiteral("Код ценной бумаги"), ftString, 25);
    AddColumn(QStringLiteral("short_name"), QStringLiteral("Наименование"), ftString, 45);
    AddColumn(QStringLiteral("security_q"), QStringLiteral("Количество / лимит подбора"), ftString, 30);
}

TOrder18GETSecuritiesFrame::~TOrder18GETSecuritiesFrame() = default;

void TOrder18GETSecuritiesFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    SetEditDialogClass(DirectoryItemClassOf<TOrder18GETSecurityForm>());
    SetIDFieldName(QStringLiteral("order18g_sec_id"));
    // Without a data set the editor class and the key field are still set; only the name column's
    // handler has nothing to attach to.
    if (!DataSet)
        return;
    // The name is an expression of the rows' statement: shown, never written.
    if (TField* name = DataSet->FindField(QStringLiteral("short_name")))
        name->OnGetText = [this](const TField& field, bool) {
            // The handler captures this frame, so it must not run after the frame is gone.
            return FNames.GetShortName(field.DataSet().FieldByName(QStringLiteral("security_c")).AsString());
        };
}

void TOrder18GETSecuritiesFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    if (auto* editor = dynamic_cast<TOrder18GETSecurityForm*>(EditDialogForSyntaxCheck))
        editor->SetQuantityRequired(FQuantityRequired);
}

void TOrder18GETSecuritiesFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The pointer comes by reference and the base may change it, so the cast looks at it only
    // afterwards.
    TfrmCustomList::UpdateEditDialog(editor);
    if (auto* form = dynamic_cast<TOrder18GETSecurityForm*>(editor))
        form->SetQuantityRequired(FQuantityRequired);
}
