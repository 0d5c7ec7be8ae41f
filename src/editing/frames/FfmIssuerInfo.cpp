/*
 * Edits the issuer rows of a free-format message: a dialog for one row and the list that opens it.
 * Choosing an issuer in the code edit copies its name, and its code if none is there yet, from the
 * dictionary into the row. The coding organization and the scheme name depend on each other, so
 * their checks are rebuilt by UpdateCodingChecks whenever either changes and again before each
 * syntax check. The list shows the same four fields that the dialog edits as text.
 */
#include "editing/frames/FfmIssuerInfo.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/ControlText.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/FfmListRules.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kCode_FfmIssuerInfo = QStringLiteral("code");
const QString kId_FfmIssuerInfo = QStringLiteral("id");
const QString kIssuer_FfmIssuerInfo = QStringLiteral("issuer");
const QString kScheme_FfmIssuerInfo = QStringLiteral("scheme_name");
const QString kName_FfmIssuerInfo = QStringLiteral("name");

const QString kNameCaption_FfmIssuerInfo = QStringLiteral("Наименование эмитента");
const QString kIdCaption_FfmIssuerInfo = QStringLiteral("Код эмитента");
const QString kIssuerCaption_FfmIssuerInfo = QStringLiteral("Организация, присвоившая код");
const QString kSchemeCaption_FfmIssuerInfo = QStringLiteral("Схема кодировки");
// Used both as the input limit of the issuer's code edit and as the limit ValidCheck applies to
// the stored value.
constexpr int kIdLength = 12;

// The value a check of the edit reads: its field's when bound, else its text.
QString EditValue(const TkvbDBEdit* edit)
{
    // The field wins over the text when both exist, so the check sees what the row holds.
    const TField* field = GetControlField(edit);
    return field ? field->AsString() : edit->text();
}

} // namespace

TFreeFormatMessageIssuerInfoForm::TFreeFormatMessageIssuerInfoForm(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("FreeFormatMessageIssuerInfoForm"));
    setWindowTitle(QStringLiteral("Информация об эмитенте"));

    IssuerCodeEdit = new TDBCodeEdit(pnBody);
    IssuerCodeEdit->setObjectName(QStringLiteral("IssuerCodeEdit"));
    IssuerCodeEdit->SetDataSource(nullptr, kCode_FfmIssuerInfo);
    IssuerCodeEdit->SetMaxLength(12);
    // The select renames person_code to code, the field name this edit is bound to. The name and
    // fcsm_code columns are the ones IssuerCodeEditCodeChange reads, so they must stay in the
    // query.
    IssuerCodeEdit->SetSQL({QStringLiteral("select"), QStringLiteral("  person_code as code,"), QStringLiteral("  name,"),
                            QStringLiteral("  fcsm_code"), QStringLiteral("from"), QStringLiteral("  Issuers")});
    IssuerCodeEdit->CaptionDialog = QStringLiteral("Эмитенты");
    IssuerCodeEdit->Columns.FillUp();
    TCodeEditColumn& ogrn = IssuerCodeEdit->Columns.Add();
    ogrn.SetFieldName(QStringLiteral("ogrn"));
    ogrn.SetVisible(false);
    IssuerIdEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("IssuerIdEdit"), kId_FfmIssuerInfo, kIdLength);
    IssuerCodeOrganizationEdit =
        PageBuilder::TextEdit(pnBody, QStringLiteral("IssuerCodeOrganizationEdit"), kIssuer_FfmIssuerInfo, 254);
    SchemeNameEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("SchemeNameEdit"), kScheme_FfmIssuerInfo, 4);
    IssuerNameEdit = PageBuilder::TextEdit(pnBody, QStringLiteral("IssuerNameEdit"), kName_FfmIssuerInfo, 254);
    IssuerNameEdit->setMinimumWidth(360);

    auto* grid = new QGridLayout();
    AddLabelledRow(*grid, QStringLiteral("Эмитент"), IssuerCodeEdit);
    AddLabelledRow(*grid, kIdCaption_FfmIssuerInfo, IssuerIdEdit);
    AddLabelledRow(*grid, kIssuerCaption_FfmIssuerInfo, IssuerCodeOrganizationEdit);
    AddLabelledRow(*grid, kSchemeCaption_FfmIssuerInfo, SchemeNameEdit);
    AddLabelledRow(*grid, kNameCaption_FfmIssuerInfo, IssuerNameEdit);
    Body()->addLayout(grid);

    // The handlers use several edits at once, so they are attached after all the edits have been
    // created; Prepare follows when the form is fully built.
    IssuerCodeEdit->OnCodeChange = [this](QObject*, TChangeCircumstances) { IssuerCodeEditCodeChange(); };
    IssuerCodeOrganizationEdit->SetOnChange([this] { UpdateCodingChecks(); });
    SchemeNameEdit->SetOnChange([this] { UpdateCodingChecks(); });
    Prepare();
}

TFreeFormatMessageIssuerInfoForm::~TFreeFormatMessageIssuerInfoForm()
{
    // The edits are child widgets and outlive this body. Their handlers capture the form, so they
    // are removed before it is gone.
    IssuerCodeEdit->OnCodeChange = nullptr;
    IssuerCodeOrganizationEdit->SetOnChange(nullptr);
    SchemeNameEdit->SetOnChange(nullptr);
}

void TFreeFormatMessageIssuerInfoForm::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    // The name is read-only and required together: the user fills it by choosing an issuer, not by
    // typing.
    SetCheck(kName_FfmIssuerInfo, kNameCaption_FfmIssuerInfo, ctReadOnly);
    AddRequiredCheck(kName_FfmIssuerInfo, kNameCaption_FfmIssuerInfo);
    AddRequiredCheck(kId_FfmIssuerInfo, kIdCaption_FfmIssuerInfo);
    // Comes after the base class has declared its checks, since it replaces those of the coding
    // organization and the scheme.
    UpdateCodingChecks();
}

void TFreeFormatMessageIssuerInfoForm::UpdateCodingChecks()
{
    // The earlier checks of both fields are dropped first; otherwise a field disabled under the
    // previous values would stay disabled after the other one was emptied. Both values are
    // trimmed, so blanks alone count as empty.
    Checks().DelChecks(kIssuer_FfmIssuerInfo, nullptr);
    Checks().DelChecks(kScheme_FfmIssuerInfo, nullptr);
    // The typed text counts before it reaches the row; a list's check reads the row.
    const TIssuerCodingRule rule = IssuerCodingRule(CheckedControlText(IssuerCodeOrganizationEdit).trimmed(),
                                                    CheckedControlText(SchemeNameEdit).trimmed());
    if (rule.schemeDisabled)
        SetCheck(kScheme_FfmIssuerInfo, kSchemeCaption_FfmIssuerInfo, ctDisabled);
    if (rule.issuerDisabled)
        SetCheck(kIssuer_FfmIssuerInfo, kIssuerCaption_FfmIssuerInfo, ctDisabled);
    // Comes last so that the edits are marked by the new set of checks.
    MarkEdits();
}

void TFreeFormatMessageIssuerInfoForm::IssuerCodeEditCodeChange()
{
    TDataSet* row = DataSource()->DataSet();
    TDataSet* issuers = IssuerCodeEdit->DictionarySQL();
    // Nothing is copied when the form is read-only, during a batch check, without an issuer found
    // in the dictionary, or while the edit is not visible. Otherwise merely showing or checking a
    // row could alter it.
    if (ReadOnly() || InBatchSyntaxCheck() || !row || !issuers || !IssuerCodeEdit->Found()
        || !IssuerCodeEdit->isVisible())
        return;
    const QString name = issuers->FieldByName(kName_FfmIssuerInfo).AsString();
    const QString code = issuers->FieldByName(QStringLiteral("fcsm_code")).AsString();
    // The names are compared before TryEdit, so choosing the same issuer again does not put the
    // row into editing.
    if (row->FieldByName(kName_FfmIssuerInfo).AsString() != name && TryEdit(*row))
        row->FieldByName(kName_FfmIssuerInfo).SetAsString(name);
    // Unlike the name, an existing code is never replaced: a row with code "77" keeps it when the
    // chosen issuer has "05", while an empty one becomes "05".
    if (row->FieldByName(kId_FfmIssuerInfo).AsString().isEmpty() && TryEdit(*row))
        row->FieldByName(kId_FfmIssuerInfo).SetAsString(code);
}

QString TFreeFormatMessageIssuerInfoForm::ValidCheck()
{
    // The edit limits what is typed, but a code copied from the dictionary goes straight into the
    // field, so its length is tested here. The message is appended to those of the base class.
    return TfrmDirectoryItemBase::ValidCheck() + FieldTooLongError(EditValue(IssuerIdEdit), kIdCaption_FfmIssuerInfo, kIdLength);
}

bool TFreeFormatMessageIssuerInfoForm::SyntaxCheck()
{
    // A list's check walks its rows under the same declared checks.
    UpdateCodingChecks();
    return TfrmDirectoryItemBase::SyntaxCheck();
}

// Gives the common list its dialog class and key, then adds the columns. Their field names are the
// constants the dialog's edits use, so a column and its edit stay on the same field.
TFrameFreeFormatMessageIssuerInfoList::TFrameFreeFormatMessageIssuerInfoList(QWidget* parent)
    : TFreeFormatMessageList(parent, DirectoryItemClassOf<TFreeFormatMessageIssuerInfoForm>(),
                             QStringLiteral("ffm_issuer_id"), QStringLiteral("FFM_ISSUER_ID"), false)
{
    setObjectName(QStringLiteral("FrameFreeFormatMessageIssuerInfoList"));
    SetLabelCaption(QStringLiteral("Информация о регистрации"));
    lbCaption->hide();
    AddColumn(kName_FfmIssuerInfo, kNameCaption_FfmIssuerInfo, ftString, 25);
    AddColumn(kId_FfmIssuerInfo, kIdCaption_FfmIssuerInfo, ftString, 25);
    AddColumn(kIssuer_FfmIssuerInfo, kIssuerCaption_FfmIssuerInfo, ftString, 25);
    AddColumn(kScheme_FfmIssuerInfo, kSchemeCaption_FfmIssuerInfo, ftString, 25);
}

TFrameFreeFormatMessageIssuerInfoList::~TFrameFreeFormatMessageIssuerInfoList() = default;
