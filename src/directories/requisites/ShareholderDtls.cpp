/*
 * Lists the identification codes of a party and edits one of them, where the coding scheme and the
 * issuer exclude each other. SetChecks decides from the current contents which of the two is
 * disabled. While the dialog is used, CodeChanged stores a typed code in its field and has the
 * checks declared again; while the list checks its rows, SyntaxCheck declares them for each row
 * instead. The list's AfterChange writes the person code into the changed row and posts it.
 */
#include "directories/requisites/ShareholderDtls.h"

#include "directories/requisites/RequisiteEditRows.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kCodesId = QStringLiteral("ol_codes_id");
const QString kId_ShareholderDtls = QStringLiteral("id");
const QString kSchemeName = QStringLiteral("scheme_name");
const QString kIssuer = QStringLiteral("issuer");
const QString kPersonType_ShareholderDtls = QStringLiteral("person_type");
const QString kIdCaption = QStringLiteral("Идентификатор");
const QString kSchemeCaption = QStringLiteral("Наименование схемы кодировки");
const QString kIssuerCaption_ShareholderDtls = QStringLiteral("Организация, ведущая справочник/Тип идентификатора");

const TDictionaryEditSpec kSchemeEdit{
    "scheme_name", 4, "select partad_code, display_value from v_partad_dicts where partad_dict_id = 'SCHM'",
    "Наименование схемы кодировки", "Код", "Наименование"};

// The issuers are a fixed list of three codes.
const TDictionaryEditSpec kIssuerEdit{
    "issuer", 12,
    "select code, name from (values "
    "('TXID', 'Идентификатор налогоплательщика  в стране регистрации'), "
    "('BICS', 'Код для акционера-иностранного банка'), "
    "('LEI', 'Международный код идентификации юридического лица по стандарту ISO 17442')) as issuers (code, name)",
    "Организация, ведущая справочник/Тип идентификатора", "Код", "Наименование"};

// The edit's text, or its field's in a check that holds the controls still.
bool HoldsText(const QWidget* edit)
{
    // Trimming makes a field of blanks count as empty, so blanks alone do not disable the other
    // field.
    return !GetTextFromComponent(edit).trimmed().isEmpty();
}

} // namespace

TfrmShareholderDtls::TfrmShareholderDtls(QWidget* parent) : TfrmCustomList(parent)
{
    SetLabelCaption(QStringLiteral("Идентификация сторон (коды)"));
    AddColumn(kId_ShareholderDtls, kIdCaption, ftString, 30);
    AddColumn(kSchemeName, kSchemeCaption, ftString, 30);
    AddColumn(kIssuer, kIssuerCaption_ShareholderDtls, ftString, 40);
}

void TfrmShareholderDtls::SetDataSet(TDataSet* DataSet)
{
    SetHeaderMinRowCount(1);
    SetEditDialogClass(DirectoryItemClassOf<TfrmShareholderDtlsItem>());
    SetIDFieldName(kCodesId);
    TfrmCustomList::SetDataSet(DataSet);
}

void TfrmShareholderDtls::AfterChange()
{
    TDataSet* d = ds()->DataSet();
    if (d && (d->State() == dsEdit || d->State() == dsInsert) && d->CanModify()) {
        // The person code must be set before Post, which ends the edit state and stores the row as
        // it stands.
        d->FieldByName(kPersonType_ShareholderDtls).SetAsString(FPersonType);
        d->Post();
    }
}

TfrmShareholderDtlsItem::TfrmShareholderDtlsItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Идентификация стороны (код)"));
    auto* rows = new QGridLayout;
    Body()->addLayout(rows);
    edID = new TkvbDBEdit(pnBody);
    edID->SetDataSource(nullptr, kId_ShareholderDtls);
    AddEditRow(*rows, kIdCaption, edID);
    edSchemeName = MakeDictionaryEdit(kSchemeEdit, pnBody, edSchemeNameName);
    AddEditRow(*rows, kSchemeCaption, edSchemeName, edSchemeNameName);
    edIssuer = MakeDictionaryEdit(kIssuerEdit, pnBody, edIssuerName);
    AddEditRow(*rows, kIssuerCaption_ShareholderDtls, edIssuer, edIssuerName);
    // Both edits share one handler, which is told whose code changed; the checks that follow look
    // at both.
    edSchemeName->OnCodeChange = [this](QObject*, TChangeCircumstances) { CodeChanged(edSchemeName); };
    edIssuer->OnCodeChange = [this](QObject*, TChangeCircumstances) { CodeChanged(edIssuer); };
    Prepare();
}

void TfrmShareholderDtlsItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kId_ShareholderDtls, kIdCaption);
    // With the issuer "LEI" and no scheme, scheme_name is disabled here and the branch below is
    // passed over. With a scheme alone, only the branch below applies. With neither filled, just
    // the identifier's check is added.
    if (HoldsText(edIssuer))
        SetCheck(kSchemeName, kSchemeCaption, ctDisabled);
    if (HoldsText(edSchemeName)) {
        SetCheck(kSchemeName, kSchemeCaption, ctCodeEditFound);
        SetCheck(kIssuer, kIssuerCaption_ShareholderDtls, ctDisabled);
    }
}

bool TfrmShareholderDtlsItem::SyntaxCheck()
{
    // CodeChanged returns early during the list's check, so nothing else would renew the checks as
    // the rows pass. After a row with an issuer, a row with a scheme would still be held to a
    // disabled scheme_name.
    if (InBatchSyntaxCheck())
        SetChecks(DataSource()->DataSet());
    return TfrmDirectoryItemBase::SyntaxCheck();
}

void TfrmShareholderDtlsItem::CodeChanged(TDBCodeEdit* edit)
{
    // The rows a list's check walks change the edits too: they are only read then.
    if (m_writing || State() != ovsPresent || InBatchSyntaxCheck())
        return;
    // Clearing the other field shows the row again in every edit: the typed
    // code must be in its field by then, or it would be lost.
    TDataSet* d = DataSource()->DataSet();
    // A browsing dataset without rows has no record to put into edit state, so no field is taken
    // from it; one that is inserting its first row does give its field.
    TField* field = d && d->Active() && (d->State() != dsBrowse || !d->IsEmpty()) ? d->FindField(edit->DataField())
                                                                                  : nullptr;
    const QString code = edit->Text();
    // An unchanged code is not written, so the row does not enter edit state for nothing. A
    // read-only field or editor is never written, yet the checks are still refreshed below.
    if (field && field->AsString() != code && !field->ReadOnly() && !ReadOnly()) {
        // Writing the field can change the edits and so call this method again; the flag makes
        // that inner call return at once. The flag is restored at the end of this block, before
        // the checks are refreshed, because the other edit's clearing has to get through.
        const QScopedValueRollback<bool> writing(m_writing, true);
        // The field accepts a value only in edit or insert state; a row already being edited or
        // inserted keeps its state.
        if (d->State() == dsBrowse)
            d->Edit();
        field->SetAsString(code);
    }
    // The other edit's clearing comes back here and declares the checks for
    // what is left; that marking takes over from this one.
    RefreshChecks();
}
