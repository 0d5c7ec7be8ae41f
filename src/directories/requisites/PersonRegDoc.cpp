/*
 * Edits one identity or registration document of a person, with one panel for a natural person and
 * another for a legal entity, both bound to the same columns of the row. SetDataSet finds the
 * kind, shows its panel, attaches the dictionary of document types and applies the rule for the
 * clarifying type name. The same editor also checks rows in a batch, where marking and the
 * per-edit name rule are skipped and SyntaxCheck tests the name itself. FRegDocType and FMode
 * steer all of this, so the mode should be set before the dataset.
 */
#include "directories/requisites/PersonRegDoc.h"

#include "core/Clock.h"
#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "directories/requisites/PersonRegDocRules.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kDocType = QStringLiteral("doc_type");
const QString kDocTypeName = QStringLiteral("doc_type_name");
const QString kTypeCaption_PersonRegDoc = QStringLiteral("Тип документа");
const QString kTypeNameCaption = QStringLiteral("Наименование типа документа");
const QString kSeriesCaption = QStringLiteral("Серия");
const QString kNumberCaption = QStringLiteral("Номер");
const QString kIssueDateCaption = QStringLiteral("Дата выдачи документа");
const QString kRegDateCaption = QStringLiteral("Дата регистрации");
const QString kIssuerCaption = QStringLiteral("Полное наименование органа, выдавшего документ");
const QString kRegistrarCaption = QStringLiteral("Полное наименование органа, осуществившего регистрацию");
const QString kPlaceCaption = QStringLiteral("Место выдачи документа");
const QString kIndvDialog = QStringLiteral("Типы документов, удостоверяющих личность физического лица");
const QString kLeglDialog = QStringLiteral("Типы документов о регистрации юридического лица");

// The caption of the field replaces %1 in CheckValue, here and in the text for dates.
const QString kCodesRequired = QStringLiteral(
    "Обязательное поле \"%1\" должно быть заполнено конкретным значением либо служебными кодами UKWN – значение не "
    "указано или OPEN – значение не предусмотрено");
const QString kDatesRequired = QStringLiteral(
    "Обязательное поле \"%1\" должно быть заполнено конкретным значением либо служебными датами 01.01.1900 – дата не "
    "указана или 02.02.1900 – дата не предусмотрена");
const QString kFutureIssueDate =
    QStringLiteral("Значение поля \"Дата выдачи документа\" не может быть больше текущей даты");

// The lengths the editor is made with.
constexpr int kTypeNameLength = 60;
constexpr int kOrgLength = 254;
constexpr int kUnlimited = 32767;
constexpr int kIndvTypeLength = 2;
constexpr int kTypeLength = 4;

// The encumbrance parties' identity types: the entries of "IDTP" that are
// natural persons' types as well.
const QString kEncumbranceDictionary = QStringLiteral("IDTP");
const QString kEncumbranceCondition =
    QStringLiteral("and   kvb_code in (select distinct kvb_code from v_partad_dict_indv)");

// Makes the code edit on doc_type and, through the reference, hands back the box that shows the
// name of the chosen type.
TDBCodeEdit* MakeTypeEdit(QWidget* parent, const char* name, int maxLength, QLineEdit*& shown, const char* shownName)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, QString::fromLatin1(name), kDocType, maxLength);
    edit->setMinimumWidth(90);
    shown = PageBuilder::NameEdit(parent, QString::fromLatin1(shownName), edit, 280);
    return edit;
}

// The length, or the one the edit was made with when the mode keeps it.
void SetLength(QLineEdit* edit, int length, int designed)
{
    // Falling back to the designed length, not leaving the edit alone, matters when modes change:
    // a limit of an earlier mode does not linger.
    edit->setMaxLength(length > 0 ? length : designed);
}

} // namespace

// Builds both panels once; later calls only choose between them. The place of issue exists on the
// natural person's panel alone. Prepare comes last, when the edits are in place.
TfrmPersonRegDoc::TfrmPersonRegDoc(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Удостоверяющий документ"));

    pIndv = new QWidget(pnBody);
    pIndv->setObjectName(QStringLiteral("pIndv"));
    auto* indv = new QGridLayout(pIndv);
    indv->setContentsMargins(0, 0, 0, 0);
    edIndvDocType = MakeTypeEdit(pIndv, "edIndvDocType", kIndvTypeLength, lbIndvDocType, "lbIndvDocType");
    AddEditRow(*indv, kTypeCaption_PersonRegDoc, edIndvDocType, lbIndvDocType);
    edDocTypeNameIndv =
        PageBuilder::TextEdit(pIndv, QStringLiteral("edDocTypeNameIndv"), kDocTypeName, kTypeNameLength);
    AddEditRow(*indv, kTypeNameCaption, edDocTypeNameIndv);
    edDocSerIndv = PageBuilder::TextEdit(pIndv, QStringLiteral("edDocSerIndv"), QStringLiteral("doc_ser"));
    AddEditRow(*indv, kSeriesCaption, edDocSerIndv);
    edDocNumberIndv = PageBuilder::TextEdit(pIndv, QStringLiteral("edDocNumberIndv"), QStringLiteral("doc_num"));
    AddEditRow(*indv, kNumberCaption, edDocNumberIndv);
    edDocDateIndv = PageBuilder::DateEdit(pIndv, QStringLiteral("edDocDateIndv"), QStringLiteral("doc_date"));
    AddEditRow(*indv, kIssueDateCaption, edDocDateIndv);
    edOrgIndv = PageBuilder::TextEdit(pIndv, QStringLiteral("edOrgIndv"), QStringLiteral("org"), kOrgLength);
    AddEditRow(*indv, kIssuerCaption, edOrgIndv);
    edPlace = PageBuilder::TextEdit(pIndv, QStringLiteral("edPlace"), QStringLiteral("doc_place"));
    AddEditRow(*indv, kPlaceCaption, edPlace);

    pLegl = new QWidget(pnBody);
    pLegl->setObjectName(QStringLiteral("pLegl"));
    auto* legl = new QGridLayout(pLegl);
    legl->setContentsMargins(0, 0, 0, 0);
    edLeglDocType = MakeTypeEdit(pLegl, "edLeglDocType", kTypeLength, edLeglDocTypeStr, "edLeglDocTypeStr");
    AddEditRow(*legl, kTypeCaption_PersonRegDoc, edLeglDocType, edLeglDocTypeStr);
    edLeglDocTypeName =
        PageBuilder::TextEdit(pLegl, QStringLiteral("edLeglDocTypeName"), kDocTypeName, kTypeNameLength);
    AddEditRow(*legl, kTypeNameCaption, edLeglDocTypeName);
    edDocSerLegl = PageBuilder::TextEdit(pLegl, QStringLiteral("edDocSerLegl"), QStringLiteral("doc_ser"));
    AddEditRow(*legl, kSeriesCaption, edDocSerLegl);
    edDocNumberLegl = PageBuilder::TextEdit(pLegl, QStringLiteral("edDocNumberLegl"), QStringLiteral("doc_num"));
    AddEditRow(*legl, kNumberCaption, edDocNumberLegl);
    edDocDateLegl = PageBuilder::DateEdit(pLegl, QStringLiteral("edDocDateLegl"), QStringLiteral("doc_date"));
    AddEditRow(*legl, kRegDateCaption, edDocDateLegl);
    edOrgLegl = PageBuilder::TextEdit(pLegl, QStringLiteral("edOrgLegl"), QStringLiteral("org"), kOrgLength);
    AddEditRow(*legl, kRegistrarCaption, edOrgLegl);

    // The clarifying name's required message names it by its hint.
    for (QWidget* name : {static_cast<QWidget*>(edDocTypeNameIndv), static_cast<QWidget*>(edLeglDocTypeName)})
        name->setToolTip(kTypeNameCaption);
    for (QWidget* edit : {static_cast<QWidget*>(edDocDateIndv), static_cast<QWidget*>(edDocDateLegl)})
        static_cast<TkvbDBDateEdit*>(edit)->SetRequired(true);

    Body()->addWidget(pIndv);
    Body()->addWidget(pLegl);
    // Neither kind is shown until SetDataSet knows the row's.
    pIndv->hide();
    pLegl->hide();
    Prepare();
}

// Gathers the controls and captions of one kind, so the checks are written once for both. Any kind
// but rdtIndv gives the legal entity's panel, so callers leave before this when the kind is
// unknown. The series and the place are absent because no check here needs them.
TfrmPersonRegDoc::TPanel TfrmPersonRegDoc::Panel(TRegDocType kind) const
{
    if (kind == rdtIndv)
        return {pIndv, edIndvDocType, lbIndvDocType, edDocTypeNameIndv, edDocNumberIndv, edDocDateIndv, edOrgIndv,
                kIssueDateCaption, kIssuerCaption};
    return {pLegl, edLeglDocType, edLeglDocTypeStr, edLeglDocTypeName, edDocNumberLegl, edDocDateLegl, edOrgLegl,
            kRegDateCaption, kRegistrarCaption};
}

// Sets the lengths on both panels, as the kind may not be known yet. The dictionary of types does
// not change here; the next SetDataSet sees the new mode and attaches it.
void TfrmPersonRegDoc::SetMode(TPersonEditMode mode)
{
    FMode = mode;
    const TRegDocLengths lengths = RegDocLengths(mode);
    SetLength(edPlace, lengths.place, kUnlimited);
    SetLength(edOrgIndv, lengths.indvOrg, kOrgLength);
    SetLength(edOrgLegl, lengths.leglOrg, kOrgLength);
    SetLength(edDocNumberIndv, lengths.indvNumber, kUnlimited);
    SetLength(edDocSerIndv, lengths.indvSeries, kUnlimited);
    SetLength(edDocNumberLegl, lengths.leglNumber, kUnlimited);
    SetLength(edDocSerLegl, lengths.leglSeries, kUnlimited);
    SetLength(edDocTypeNameIndv, lengths.typeName, kTypeNameLength);
    SetLength(edLeglDocTypeName, lengths.typeName, kTypeNameLength);
}

QString TfrmPersonRegDoc::TypeDictionary() const
{
    // A legal entity has the same dictionary in every mode; the encumbrance mode changes only the
    // natural person's.
    if (FRegDocType == rdtLegl)
        return QStringLiteral("LEGL");
    return FMode == pemForEncumbrance ? kEncumbranceDictionary : QStringLiteral("INDV");
}

void TfrmPersonRegDoc::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    const TRegDocType kind = StrToRegDocType(FRegDocTypeStr);
    // A text that names no kind leaves the earlier kind standing. If there was none either, the
    // method stops below and both panels stay as they were, hidden from the constructor on.
    if (kind != rdtUnknow)
        FRegDocType = kind;
    if (FRegDocType == rdtUnknow)
        return;
    SetupPanel();
    ApplyNameRule();
    // A batch check needs the panel and the dictionary but not the look of the edits, so the
    // marking is left out.
    if (InBatchSyntaxCheck())
        return;
    MarkEdits();
    // Marking the checks makes the edits editable again.
    if (FViewOnly)
        SetControlListReadOnly({pIndv, pLegl}, true, true, true);
}

void TfrmPersonRegDoc::SetupPanel()
{
    const TPanel shown = Panel(FRegDocType);
    const TPanel hidden = Panel(FRegDocType == rdtIndv ? rdtLegl : rdtIndv);
    hidden.panel->hide();
    shown.panel->show();
    if (!InBatchSyntaxCheck()) {
        // Both type edits are bound to doc_type, so a change of the row can reach the hidden one
        // too; only the shown edit may trigger the name rule.
        hidden.type->OnCodeChange = nullptr;
        shown.type->OnCodeChange = [this](QObject*, TChangeCircumstances) { TypeChanged(); };
        adjustSize();
    }
    // The dictionary is read once per kind and mode: a list's check sets the
    // editor up for every row.
    if (m_setupKind == FRegDocType && m_setupMode == FMode)
        return;
    m_setupKind = FRegDocType;
    m_setupMode = FMode;
    const QString version = GetOpenDocParam().GetPBNS(QStringLiteral("Version"));
    const TCodeEditUtilBase& util = CodeEditUtil();
    // The encumbrance parties choose from the entries that also satisfy the extra condition, and
    // the lookup shows the PARTAD code and name as its columns. The other cases take a dictionary
    // whole, without naming columns.
    if (FRegDocType == rdtIndv && FMode == pemForEncumbrance) {
        util.InitializePartadCodeEdit(Checks(), *shown.type, kTypeCaption_PersonRegDoc, kEncumbranceDictionary, kIndvDialog,
                                      shown.typeShown, {QStringLiteral("partad_code"), QStringLiteral("partad_name")},
                                      {QStringLiteral("Код ПАРТАД"), QStringLiteral("Наименование")}, nullptr,
                                      version, kEncumbranceCondition, pctKvbCode, true);
    } else {
        util.InitializePartadCodeEdit(Checks(), *shown.type, kTypeCaption_PersonRegDoc, TypeDictionary(),
                                      FRegDocType == rdtIndv ? kIndvDialog : kLeglDialog, shown.typeShown, nullptr,
                                      version);
    }
    // The natural person's edit was made for 2 characters; once the dictionary is attached both
    // kinds accept codes of up to 4.
    shown.type->SetMaxLength(kTypeLength);
}

void TfrmPersonRegDoc::ApplyNameRule()
{
    const TPanel shown = Panel(FRegDocType);
    shown.type->SetMaxLength(kTypeLength);
    // Removed before the early return, so a batch check or a view-only editor does not keep a
    // doc_type check from an earlier row.
    Checks().DelChecks(kDocType, nullptr);
    // A check, like a read-only list's editor, only reads the row: whether
    // the name is wanted is asked by the check itself.
    if (InBatchSyntaxCheck() || FViewOnly)
        return;
    // Lets the chosen code decide about the clarifying name edit, which is why this is repeated
    // each time the type changes.
    CodeEditUtil().OnChangePartadNameEnable(Checks(), *shown.type, TypeDictionary(), shown.typeName, QString(),
                                               pctKvbCode);
}

void TfrmPersonRegDoc::TypeChanged()
{
    // Changes that come while the row is still being loaded are ignored, since SetDataSet applies
    // the rule itself once the panel is ready.
    if (State() != ovsPresent || InBatchSyntaxCheck() || FRegDocType == rdtUnknow)
        return;
    ApplyNameRule();
}

// The dictionary setup, the name rule and the batch test of the name all get their helper here, so
// they follow the same rules for codes.
const TCodeEditUtilBase& TfrmPersonRegDoc::CodeEditUtil() const
{
    return GetCodeEditUtil();
}

void TfrmPersonRegDoc::FormShow()
{
    TfrmDirectoryItemBase::FormShow();
    // Covers the required edits of both panels, whichever is shown. The clarifying names are not
    // in the list, as their state depends on the chosen type and belongs to ApplyNameRule.
    SetControlsEnabled({edIndvDocType, edDocNumberIndv, edDocDateIndv, edOrgIndv, edLeglDocType, edDocNumberLegl,
                        edDocDateLegl, edOrgLegl},
                       true, true, ReadOnly() || FViewOnly);
}

// Each check stands to the left of "&& result", so it runs even after an earlier one failed and
// the user gets the whole list of errors at once. With the order reversed, the first failure would
// silence the rest.
bool TfrmPersonRegDoc::SyntaxCheck()
{
    bool result = TfrmDirectoryItemBase::SyntaxCheck();
    if (FRegDocType == rdtUnknow)
        return result;
    const TPanel shown = Panel(FRegDocType);
    // In a batch ApplyNameRule returns before it sets the rule on the edit, so the name is tested
    // directly against the row here.
    if (InBatchSyntaxCheck())
        result = CheckClarifyingName() && result;
    result = CheckRequiredControl(shown.type, kTypeCaption_PersonRegDoc) && result;
    result = CheckValue(shown.number, kNumberCaption, kCodesRequired) && result;
    result = CheckValue(shown.date, shown.dateCaption, kDatesRequired) && result;
    result = CheckValue(shown.org, shown.orgCaption, kCodesRequired) && result;
    if (FRegDocType == rdtIndv)
        result = CheckIssueDate() && result;
    return result;
}

// Reports an empty clarifying name when the dictionary demands one for the row's code. A name that
// is filled in, or an edit without a field, passes before the dictionary is asked.
bool TfrmPersonRegDoc::CheckClarifyingName()
{
    const TPanel shown = Panel(FRegDocType);
    const TField* type = GetControlField(shown.type);
    const TField* name = GetControlField(shown.typeName);
    if (!type || !name || !name->AsString().trimmed().isEmpty())
        return true;
    const QString code = type->AsString().trimmed();
    if (!CodeEditUtil().IsPartadNameMandatory(TypeDictionary(), code, QString(), pctKvbCode))
        return true;
    OrderSyntaxChecker().AddErrorInList(etError,
                                        QStringLiteral("Для кода ") + code + QStringLiteral(" поле \"")
                                            + kTypeNameCaption + QStringLiteral("\" обязательно к заполнению"),
                                        kNoPage, shown.typeName);
    return false;
}

// Requires some value, without judging it. The service codes UKWN and OPEN and the service dates
// named in the messages pass as ordinary values, while a text of spaces fails like an empty one.
// An edit without a field counts as empty.
bool TfrmPersonRegDoc::CheckValue(QWidget* edit, const QString& caption, const QString& errorFormat)
{
    const TField* field = GetControlField(edit);
    if (field && !field->IsNull() && !field->AsString().trimmed().isEmpty())
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, errorFormat.arg(caption), kNoPage, edit);
    return false;
}

bool TfrmPersonRegDoc::CheckIssueDate()
{
    const TField* date = GetControlField(edDocDateIndv);
    // Compares whole days, so a document issued today passes whatever the hour and one dated
    // tomorrow does not. An empty date passes here because CheckValue has already reported it.
    if (!date || date->IsNull() || date->AsDateTime().date() <= Clock::now().date())
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, kFutureIssueDate, kNoPage, edDocDateIndv);
    return false;
}
