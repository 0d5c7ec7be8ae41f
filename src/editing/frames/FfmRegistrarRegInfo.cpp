/*
 * Edits and lists the registrar's registration documents, which depend on the registrar's person
 * type. The page asks CanChangeRegistrarType and then calls SetRegistrarType on the list; the list
 * keeps the type and passes it to each dialog it opens or uses for checking. The dialog needs it
 * before its type lookup can work, since that lookup is built from the person type and the
 * document's version. An empty type therefore raises an exception when a dialog is prepared, not
 * when it is set on the list.
 */
#include "editing/frames/FfmRegistrarRegInfo.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/FfmListRules.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kType = QStringLiteral("reg_doc_type");
const QString kNum = QStringLiteral("reg_num");
const QString kDate = QStringLiteral("date_of_incorporation");
const QString kOrg_FfmRegistrarRegInfo = QStringLiteral("reg_org");

const QString kTypeCaption_FfmRegistrarRegInfo = QStringLiteral("Тип документа о регистрации");
const QString kNumCaption_FfmRegistrarRegInfo = QStringLiteral("Номер документа о регистрации");
const QString kDateCaption_FfmRegistrarRegInfo = QStringLiteral("Дата регистрации");
const QString kOrgCaption = QStringLiteral("Зарегистрировавший орган");

} // namespace

TFreeFormatMessageRegistrarRegInfoForm::TFreeFormatMessageRegistrarRegInfoForm(QWidget* parent)
    : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("FreeFormatMessageRegistrarRegInfoForm"));
    setWindowTitle(QStringLiteral("Информация о регистрации"));

    RegDocTypeCodeEdit = new TDBCodeEdit(pnBody);
    RegDocTypeCodeEdit->setObjectName(QStringLiteral("RegDocTypeCodeEdit"));
    // The edit gets its column here, but its lookup and dialog caption wait for SetRegistrarType.
    RegDocTypeCodeEdit->SetDataSource(nullptr, kType);
    RegDocTypeCodeEdit->SetMaxLength(12);
    RegDocTypeCodeEdit->setMinimumWidth(120);
    RegDocTypetNameEdit = new QLineEdit(pnBody);
    RegDocTypetNameEdit->setObjectName(QStringLiteral("RegDocTypetNameEdit"));
    RegDocTypetNameEdit->setMinimumWidth(280);
    RegDocTypeCodeEdit->SetNameEdit(RegDocTypetNameEdit);
    RegDocNumEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("RegDocNumEdit"), kNum, 25);
    RegDateEdit = new TkvbDBDateEdit(pnBody);
    RegDateEdit->setObjectName(QStringLiteral("RegDateEdit"));
    RegDateEdit->SetDataSource(nullptr, kDate);
    RegDateEdit->CheckOnExit = true;
    RegDateEdit->setMaximumWidth(160);
    RegOrgNameEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("RegOrgNameEdit"), kOrg_FfmRegistrarRegInfo, 128);

    auto* grid = new QGridLayout();
    RegDocTypeLabel = AddLabelledRow(*grid, kTypeCaption_FfmRegistrarRegInfo, RegDocTypeCodeEdit, RegDocTypetNameEdit);
    AddLabelledRow(*grid, kNumCaption_FfmRegistrarRegInfo, RegDocNumEdit);
    AddLabelledRow(*grid, kDateCaption_FfmRegistrarRegInfo, RegDateEdit);
    AddLabelledRow(*grid, kOrgCaption, RegOrgNameEdit);
    Body()->addLayout(grid);
    Prepare();
}

TFreeFormatMessageRegistrarRegInfoForm::~TFreeFormatMessageRegistrarRegInfoForm() = default;

void TFreeFormatMessageRegistrarRegInfoForm::SetRegistrarType(const QString& value)
{
    // The test stands before any assignment, so a refused empty type leaves the previous type,
    // lookup and caption as they were.
    if (value.isEmpty())
        throw Exception(QStringLiteral("Не задан тип лица."));
    FRegistrarType = StrToRegDocType(value);
    // The lookup takes the text itself, not the converted type, so a code other than "LEGL" or
    // "INDV" still queries its own dictionary, though the caption is then empty.
    SetBoundLookup(*RegDocTypeCodeEdit, RegDocTypeLookup(value, GetOpenDocParam().GetPBNS(QStringLiteral("Version"))));
    RegDocTypeCodeEdit->CaptionDialog = RegDocTypeDialogCaption(value);
}

void TFreeFormatMessageRegistrarRegInfoForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kType, kTypeCaption_FfmRegistrarRegInfo);
    AddRequiredCheck(kNum, kNumCaption_FfmRegistrarRegInfo);
    AddRequiredCheck(kDate, kDateCaption_FfmRegistrarRegInfo);
    AddRequiredCheck(kOrg_FfmRegistrarRegInfo, kOrgCaption);
}

bool TFreeFormatMessageRegistrarRegInfoForm::SyntaxCheck()
{
    // In a batch check the controls do not follow the rows, so without this the lookup would judge
    // the code left in the edit.
    if (InBatchSyntaxCheck())
        ShowCheckedCode(*RegDocTypeCodeEdit);
    // Kept in a variable so that the base check runs even when the type is not found; the form
    // passes only if both succeed.
    const bool found = CheckCodeEditFound(RegDocTypeCodeEdit, RegDocTypeLabel);
    return TfrmDirectoryItemBase::SyntaxCheck() && found;
}

TFrameFreeFormatMessageRegistrarRegInfoList::TFrameFreeFormatMessageRegistrarRegInfoList(QWidget* parent)
    : TFreeFormatMessageList(parent, DirectoryItemClassOf<TFreeFormatMessageRegistrarRegInfoForm>(),
                             QStringLiteral("ffmerd_id"), QStringLiteral("FFMERD_ID"), true)
{
    setObjectName(QStringLiteral("FrameFreeFormatMessageRegistrarRegInfoList"));
    SetLabelCaption(QStringLiteral("Информация о регистрации"));
    // The type column shows the stored code, as no name delegate is set on it.
    AddColumn(kType, kTypeCaption_FfmRegistrarRegInfo, ftString, 25);
    AddColumn(kNum, kNumCaption_FfmRegistrarRegInfo, ftString, 25);
    AddColumn(kDate, kDateCaption_FfmRegistrarRegInfo, ftDateTime, 25);
    AddColumn(kOrg_FfmRegistrarRegInfo, kOrgCaption, ftString, 25);
}

TFrameFreeFormatMessageRegistrarRegInfoList::~TFrameFreeFormatMessageRegistrarRegInfoList() = default;

void TFrameFreeFormatMessageRegistrarRegInfoList::SetRegistrarType(const QString& value)
{
    // Setting the same type again must return here, or it would delete the rows.
    if (value == FRegistrarType)
        return;
    // The first type given to a list without one keeps the rows, so those already stored survive
    // opening. Going from "LEGL" to "INDV" empties the list and then limits it to one row; going
    // to an empty type also empties it.
    if (!FRegistrarType.isEmpty())
        ClearList();
    FRegistrarType = value;
    SetMaxEntries(RegDocMaxEntries(value));
}

// Only asks and changes nothing: the rows go when SetRegistrarType is called with the new type.
bool TFrameFreeFormatMessageRegistrarRegInfoList::CanChangeRegistrarType(const QString& newType)
{
    if (ReadOnly() || newType == FRegistrarType)
        return false;
    if (Empty())
        return true;
    // The second button, No, is the default, so pressing Enter at once keeps the documents.
    return MsgYesNo(QStringLiteral("Изменение типа лица приведет к удалению информации обо всех регистрационных "
                                   "документах.\r\nИзменить тип лица?"),
                    this, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

void TFrameFreeFormatMessageRegistrarRegInfoList::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The base goes first because it receives the pointer by reference and may set it; the cast
    // then tests the resulting dialog, and a null or other dialog is passed over.
    TFreeFormatMessageList::UpdateEditDialog(editor);
    if (auto* dialog = dynamic_cast<TFreeFormatMessageRegistrarRegInfoForm*>(editor))
        dialog->SetRegistrarType(FRegistrarType);
}

void TFrameFreeFormatMessageRegistrarRegInfoList::PrepareToSytaxCheck()
{
    TFreeFormatMessageList::PrepareToSytaxCheck();
    try {
        // An empty person type throws here, after the base has already begun the check, which is
        // why the handler has to end it.
        if (auto* dialog = dynamic_cast<TFreeFormatMessageRegistrarRegInfoForm*>(EditDialogForSyntaxCheck))
            dialog->SetRegistrarType(FRegistrarType);
    } catch (...) {
        // The list follows its rows again and the checking dialog goes.
        FinishSytaxCheck();
        // Passes the same exception on, so the caller still learns why the check did not start.
        throw;
    }
}
