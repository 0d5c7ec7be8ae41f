/*
 * Builds the dialog for the free-text pledgee by placing three lists in the areas the base form
 * provides: identity codes in one, phones and e-mails in the other. The lists are created once and
 * share the base form's row key. Each SetDataSet binds them to the detail datasets, which the
 * caller must have handed over beforehand. SyntaxCheck joins the base form's result with those of
 * the phone and identity lists, then demands an identity document whenever pledgee data are
 * present.
 */
#include "ownerlists/editor/BlockTypeVer12_02Form.h"

#include "core/data/DataSet.h"
#include "directories/requisites/CustomList.h"
#include "directories/requisites/Phones.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/EmailEdit.h"
#include "ownerlists/editor/PgIdenDocsEdit.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

namespace {

const QString kPledgeePersonType = QStringLiteral("PL");

} // namespace

TBlockTypeVer12_02Form::TBlockTypeVer12_02Form(QWidget* parent)
    : TBlockTypeForm(parent)
{
    setObjectName(QStringLiteral("BlockTypeVer12_02Form"));
    IdentDocsFrame = new TfrmCustomList(IdentDocsArea);
    IdentDocsFrame->setObjectName(QStringLiteral("IdentDocsFrame"));
    IdentDocsFrame->SetLabelCaption(QStringLiteral("Коды удостоверяющих документов"));
    IdentDocsFrame->SetIDFieldName(QStringLiteral("IDENT_DOC_ID"));
    IdentDocsFrame->SetEditDialogClass(DirectoryItemClassOf<TfrmPgIdenDocsEdit>());
    IdentDocsFrame->AddColumn(QStringLiteral("Doc_Id"), QStringLiteral("Идентификатор"), ftString, 40);
    IdentDocsFrame->AddColumn(QStringLiteral("id_type"), QStringLiteral("Тип идентификатора"), ftString, 40);
    IdentDocsFrame->AddColumn(QStringLiteral("narrative"), QStringLiteral("Описание типа идентификатора"), ftString, 40);
    IdentDocsFrame->setMinimumHeight(100);
    IdentDocsArea->layout()->addWidget(IdentDocsFrame);

    PhonesFrame = new TfrmPhones(ContactsArea);
    PhonesFrame->setObjectName(QStringLiteral("PhonesFrame"));
    PhonesFrame->SetLabelCaption(QStringLiteral("Контактная информация"));
    PhonesFrame->SetIDFieldName(QStringLiteral("phone_id"));
    // New phones are the pledgee's.
    PhonesFrame->SetPersonType(kPledgeePersonType);
    // A pledgee may be kept without any phone.
    PhonesFrame->SetMinEntries(0);
    PhonesFrame->setMinimumHeight(100);
    EmailsFrame = new TfrmCustomList(ContactsArea);
    EmailsFrame->setObjectName(QStringLiteral("EmailsFrame"));
    EmailsFrame->SetLabelCaption(QString());
    EmailsFrame->SetIDFieldName(QStringLiteral("email_id"));
    EmailsFrame->SetEditDialogClass(DirectoryItemClassOf<TfrmEmailEdit>());
    EmailsFrame->AddColumn(QStringLiteral("Email"), QStringLiteral("Электронная почта"), ftString, 100);
    EmailsFrame->setMinimumHeight(100);
    ContactsArea->layout()->addWidget(PhonesFrame);
    ContactsArea->layout()->addWidget(EmailsFrame);
    ContactsArea->show();
    // The cast gives the braced list a single element type, without which the loop would not
    // compile. The shared key ties rows added in these lists to the encumbrance being edited.
    for (TfrmCustomList* list : {IdentDocsFrame, static_cast<TfrmCustomList*>(PhonesFrame), EmailsFrame})
        list->SetIndexList(&IndexList());
    resize(760, 720);
    Prepare();
}

void TBlockTypeVer12_02Form::SetDataSet(TDataSet* DataSet)
{
    // The base comes first because it binds the row and keeps its key, which the inner lists use.
    TBlockTypeForm::SetDataSet(DataSet);
    // Bound in a batch check too: the lists check the rows of the row at hand.
    IdentDocsFrame->SetDataSet(IdentDocsDataSet());
    PhonesFrame->SetDataSet(PhonesDataSet());
    PhonesFrame->SetColumnWidthPercent(QStringLiteral("phone_type"), 50);
    PhonesFrame->SetColumnWidthPercent(QStringLiteral("phone_num"), 100);
    EmailsFrame->SetDataSet(EmailsDataSet());
    // Read after the base call and passed on, so the inner lists cannot be edited while the dialog
    // is read-only.
    const bool readOnly = ReadOnly();
    for (TfrmCustomList* list : {IdentDocsFrame, static_cast<TfrmCustomList*>(PhonesFrame), EmailsFrame})
        list->SetReadOnly(readOnly);
}

bool TBlockTypeVer12_02Form::SyntaxCheck()
{
    // Each result is stored before they are combined, so a failure in one check does not stop the
    // others from reporting theirs. A list without a dataset counts as passed.
    const bool own = TBlockTypeForm::SyntaxCheck();
    const bool phones = !PhonesDataSet() || PhonesFrame->SyntaxCheck();
    const bool docs = !IdentDocsDataSet() || IdentDocsFrame->SyntaxCheck();
    bool result = own && phones && docs;
    const TDataSet* idents = IdentDocsDataSet();
    // A row with a person name but no identity code fails here even when the three checks above
    // passed; a missing or closed dataset counts as having no codes. A row without pledgee data
    // needs none.
    if (PledgeeDataPresent() && (!idents || !idents->Active() || idents->IsEmpty())) {
        OrderSyntaxChecker().AddErrorInList(
            etError, QStringLiteral("Обязательный блок \"Коды удостоверяющих документов\" должен быть заполнен"), kNoPage,
            IdentDocsFrame->GetGrid());
        result = false;
    }
    return result;
}
