/*
 * Edits the questionnaire of a securities owner, with a shared base form and one form each for a
 * legal entity and a natural person. The base builds the common edits and detail lists, and each
 * kind adds its own rows and then calls Prepare. Values live in the fields of the bound data set,
 * while some rules read the edits directly to follow the typing. The tax status drives much of the
 * logic: it decides which fields are enabled, which checks apply and which tax type is stored.
 * SyntaxCheck gathers the errors of the form, its lists and its kind.
 */
#include "directories/items/OwnerAnket.h"

#include "core/Clock.h"
#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"
#include "directories/items/OwnerAnketRules.h"
#include "directories/requisites/PersonKinds.h"
#include "directories/requisites/PersonRegDocs.h"
#include "directories/requisites/Phones.h"
#include "directories/requisites/RequisiteEditRows.h"
#include "directories/requisites/ShareholderDtls.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/FrameBaseTypeF.h"
#include "editing/ports/OwnerDirectory.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kPersonCode_OwnerAnket = QStringLiteral("person_code");
const QString kHolderCode = QStringLiteral("holder_code");
const QString kName_OwnerAnket = QStringLiteral("name");
const QString kShortName = QStringLiteral("short_name");
const QString kTaxCategory = QStringLiteral("tax_category");
const QString kInn = QStringLiteral("inn");
const QString kIin = QStringLiteral("iin");
const QString kOgrn_OwnerAnket = QStringLiteral("ogrn");
const QString kOkpo = QStringLiteral("okpo");
const QString kKpp = QStringLiteral("kpp");
const QString kNonresidentType = QStringLiteral("nonresident_type");
const QString kNationality = QStringLiteral("nationality");
const QString kBirthday = QStringLiteral("birthday");
const QString kGps = QStringLiteral("gps");
const QString kPersonType = QStringLiteral("person_type");
const QString kIndividualType = QStringLiteral("individual_type");
const QString kRegCountry = QStringLiteral("reg_country");
const QString kRegAddress = QStringLiteral("reg_address");
const QString kReceiver = QStringLiteral("receiver");
const QString kPostCountry = QStringLiteral("post_country");
const QString kPostAddress = QStringLiteral("post_address");
const QString kTaxType = QStringLiteral("zq_tax_type");
const QString kOwnerListId = QStringLiteral("owner_list_id");
// The person code of the owners' detail rows.
const QString kOwnerRows = QStringLiteral("DO");

const QString kCountryCaption = QStringLiteral("Код страны");
const QString kAddressCaption = QStringLiteral("Адрес");
const QString kTaxCategoryCaption = QStringLiteral("Статус налогоплательщика");
const QString kHolderCaption = QStringLiteral("Код номинального держателя");
const QString kIinCaption = QStringLiteral("ИИН");
const QString kInnCaption = QStringLiteral("ИНН");

const TDictionaryEditSpec kHolderEdit{"holder_code", 12, "", "Реквизиты клиентов / владельцев ценных бумаг. Юридические лица",
                                      "Код клиента", "Наименование клиента"};
const TDictionaryEditSpec kTaxCategoryEdit{"tax_category", 1, "", "Статус налогоплательщика", "Код", "Наименование"};
const TDictionaryEditSpec kNonresidentEdit{"nonresident_type", 2, "", "Тип нерезидента", "Код", "Наименование"};
const QStringList kTaxCategorySQL{QStringLiteral("SELECT partad_code, display_value"), QStringLiteral("FROM v_partad_dicts"),
                                  QStringLiteral("where partad_dict_id = 'TAXS'"), QStringLiteral("order by display_order")};
const QStringList kNonresidentSQL{QStringLiteral("SELECT partad_code, display_value"), QStringLiteral("FROM v_partad_dicts"),
                                  QStringLiteral("where partad_dict_id = 'NTRP'"), QStringLiteral("order by display_order")};
const QStringList kCountrySQL{QStringLiteral("select country_code, short_name as russian_name"), QStringLiteral("from countries"),
                              QStringLiteral("order by country_code")};

// A code edit over the countries.
TDBCodeEdit* MakeCountryEdit(const char* field, QWidget* parent, QLineEdit*& nameEdit)
{
    const TDictionaryEditSpec spec{field, 3, "", "Страны", "Код", "Наименование"};
    TDBCodeEdit* edit = MakeDictionaryEdit(spec, parent, nameEdit);
    edit->SetSQL(kCountrySQL);
    return edit;
}

// nameEdit is passed by reference because the caller needs the second edit as well:
// MakeDictionaryEdit sets the pointer, and AddRow or AddEditRow then puts that edit beside the
// code.
TDBCodeEdit* MakeLookupEdit(const TDictionaryEditSpec& spec, const QStringList& sql, QWidget* parent,
                            QLineEdit*& nameEdit)
{
    TDBCodeEdit* edit = MakeDictionaryEdit(spec, parent, nameEdit);
    edit->SetSQL(sql);
    return edit;
}

// An edit named for its field.
TkvbDBEdit* MakeEdit(const QString& field, int maxLength, QWidget* parent, bool upperCase = false)
{
    TkvbDBEdit* edit = PageBuilder::TextEdit(parent, QStringLiteral("ed_") + field, field, maxLength);
    if (upperCase)
        PageBuilder::KeepUpperCase(edit);
    return edit;
}

} // namespace

TfrmCustomOwnerAnketItem::TfrmCustomOwnerAnketItem(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setWindowTitle(QStringLiteral("Анкета владельца ценных бумаг"));
    pnMain = PageBuilder::GridPanel(pnBody, QString());
    Body()->addWidget(pnMain);
    edPersonCode = MakeEdit(kPersonCode_OwnerAnket, 12, pnMain);
    AddRow(pnMain, QStringLiteral("Код клиента"), edPersonCode);
    edHolderCode = MakeDictionaryEdit(kHolderEdit, pnMain, edHolderName);
    AddRow(pnMain, kHolderCaption, edHolderCode, edHolderName);
    edName = MakeEdit(kName_OwnerAnket, 350, pnMain);
    // Entering and leaving the full name is what updates the short name, see eventFilter.
    edName->installEventFilter(this);
    edShortName = MakeEdit(kShortName, 0, pnMain);
    edTaxCategory = MakeLookupEdit(kTaxCategoryEdit, kTaxCategorySQL, pnMain, edTaxCategoryName);
    // The length is left to the kinds: the legal entity sets 10 and the natural person 12.
    edInn = MakeEdit(kInn, 0, pnMain);
    edIin = MakeEdit(kIin, 6, pnMain);
    AddRow(pnMain, QStringLiteral("Полное \r\nнаименование"), edName);
    AddRow(pnMain, QStringLiteral("Краткое \r\nнаименование"), edShortName);
    AddRow(pnMain, QStringLiteral("Статус налого-\r\nплательщика"), edTaxCategory, edTaxCategoryName);
    AddRow(pnMain, kInnCaption, edInn);
    AddRow(pnMain, kIinCaption, edIin);

    gbRegAddress = new QGroupBox(QStringLiteral(" Адрес место нахождения /регистрации "), pnBody);
    auto* reg = new QGridLayout(gbRegAddress);
    edRegCountry = MakeCountryEdit("reg_country", gbRegAddress, edRegCountryName);
    AddEditRow(*reg, kCountryCaption, edRegCountry, edRegCountryName);
    edRegIndex = MakeEdit(QStringLiteral("reg_index"), 20, gbRegAddress, true);
    AddEditRow(*reg, QStringLiteral("Индекс"), edRegIndex);
    edRegAddress = MakeEdit(kRegAddress, 0, gbRegAddress);
    AddEditRow(*reg, kAddressCaption, edRegAddress);
    Body()->addWidget(gbRegAddress);

    gbReceiver = new QGroupBox(QStringLiteral(" Получатель корреспонденции "), pnBody);
    auto* post = new QGridLayout(gbReceiver);
    edReceiver = MakeEdit(kReceiver, 0, gbReceiver);
    AddEditRow(*post, QStringLiteral("Наименование получателя корреспонденции"), edReceiver);
    edPostCountry = MakeCountryEdit("post_country", gbReceiver, edPostCountryName);
    AddEditRow(*post, kCountryCaption, edPostCountry, edPostCountryName);
    edPostIndex = MakeEdit(QStringLiteral("post_index"), 20, gbReceiver, true);
    AddEditRow(*post, QStringLiteral("Индекс"), edPostIndex);
    edPostAddress = MakeEdit(kPostAddress, 0, gbReceiver);
    AddEditRow(*post, QStringLiteral("Почтовый адрес"), edPostAddress);
    Body()->addWidget(gbReceiver);

    auto* contacts = PageBuilder::GridPanel(pnBody, QString());
    edEMail = MakeEdit(QStringLiteral("e_mail"), 80, contacts);
    AddRow(contacts, QStringLiteral("Адрес электронной почты"), edEMail);
    edAddInfo = MakeEdit(QStringLiteral("add_info"), 254, contacts);
    AddRow(contacts, QStringLiteral("Дополнительная информация"), edAddInfo);
    Body()->addWidget(contacts);

    auto* lists = new QHBoxLayout;
    frmPersonRegDocs = new TfrmPersonRegDocs(pnBody);
    frmPhones = new TfrmPhones(pnBody);
    frmShareholderDtls = new TfrmShareholderDtls(pnBody);
    lists->addWidget(frmPersonRegDocs, 2);
    lists->addWidget(frmPhones, 1);
    Body()->addLayout(lists);
    Body()->addWidget(frmShareholderDtls);

    // These edits and the country below decide together whether the correspondence block is
    // required, so a change in one of them has to test the rule again.
    for (TkvbDBEdit* edit : {edReceiver, edPostAddress})
        connect(edit, &QLineEdit::textChanged, this, [this] { CorrespondenceChanged(); });
    connect(edPostCountry->Edit(), &QLineEdit::textChanged, this, [this] { CorrespondenceChanged(); });
    // The status is handled at two moments. Each change of the text applies the checks at once,
    // but the tax type is written only when the edit is left, so that a half-typed code does not
    // change it.
    connect(edTaxCategory->Edit(), &QLineEdit::textChanged, this, [this] { TaxCategoryChanged(); });
    connect(edTaxCategory, &TCodeEdit::CodeExit, this, [this] { ApplyTaxType(LegalEntity()); });
}

TfrmCustomOwnerAnketItem::~TfrmCustomOwnerAnketItem() = default;

void TfrmCustomOwnerAnketItem::AddRow(QWidget* grid, const QString& caption, QWidget* edit, QWidget* beside)
{
    // The cast is unchecked: the panel must have a QGridLayout, as the code here expects of those
    // made by PageBuilder::GridPanel.
    AddEditRow(*static_cast<QGridLayout*>(grid->layout()), caption, edit, beside);
}

void TfrmCustomOwnerAnketItem::InitializeForm()
{
    TfrmDirectoryItemBase::InitializeForm();
    // The owner directory supplies the tables for the detail lists. A table may be null, and its
    // list is then left without a data set.
    const TOwnerListTables tables = OwnerDirectory().OwnerListTables();
    frmPersonRegDocs->SetIndexList(tables.IndexList);
    frmPersonRegDocs->SetPersonType(kOwnerRows);
    // A starting value taken from the kind of the form. SetDataSet replaces it with one worked out
    // from the person type and individual type of the bound record.
    frmPersonRegDocs->SetRegDocType(LegalEntity() ? QStringLiteral("LEGL") : QStringLiteral("INDV"));
    frmPhones->SetIndexList(tables.IndexList);
    frmPhones->SetPersonType(kOwnerRows);
    frmPhones->SetMinEntries(0);
    frmShareholderDtls->SetIndexList(tables.IndexList);
    frmShareholderDtls->SetPersonType(kOwnerRows);
    frmShareholderDtls->SetMinEntries(0);
    if (tables.PersonRegDocs)
        frmPersonRegDocs->SetDataSet(tables.PersonRegDocs);
    if (tables.Phones)
        frmPhones->SetDataSet(tables.Phones);
    if (tables.Codes)
        frmShareholderDtls->SetDataSet(tables.Codes);
    // The directory may return no frame, so FrameDornel can stay null and has to be tested before
    // each use, as SyntaxCheck does.
    FrameDornel = OwnerDirectory().CreateAddInfoFrame(pnBody);
    if (FrameDornel) {
        Body()->addWidget(FrameDornel);
        if (tables.Owners)
            FrameDornel->SetDataSet(tables.Owners);
    }
    edHolderCode->SetSQLText(OwnerDirectory().GetHolderCodeSQL());
}

// Reads the stored field, not the edit, so text that has not reached its field is not seen.
// Without a data set, with a closed one or with an unknown field the result is empty, and callers
// that turn an id into a number then get 0.
QString TfrmCustomOwnerAnketItem::FieldText(const QString& field) const
{
    TDataSet* d = DataSource()->DataSet();
    const TField* f = d && d->Active() ? d->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

bool TfrmCustomOwnerAnketItem::NonResident() const
{
    // Takes the status from the edit and not from the field, so the rules follow what the user has
    // just typed.
    return IsTaxNonResident(edTaxCategory->Text());
}

// Stores the tax type that follows from the kind of owner and the residency. OwnerTaxType is also
// given the present value. Nothing happens on a read-only form, a closed data set or a record
// without the field.
void TfrmCustomOwnerAnketItem::ApplyTaxType(bool legalEntity)
{
    TDataSet* d = DataSource()->DataSet();
    TField* field = d && d->Active() && !ReadOnly() ? d->FindField(kTaxType) : nullptr;
    if (!field)
        return;
    const QString value = OwnerTaxType(legalEntity, NonResident(), field->AsString());
    // An unchanged value must stop here: otherwise merely binding a record would switch its data
    // set from browsing to editing.
    if (value == field->AsString())
        return;
    if (d->State() == dsBrowse)
        d->Edit();
    field->SetAsString(value);
}

void TfrmCustomOwnerAnketItem::SetDataSet(TDataSet* DataSet)
{
    // The base goes first, because the lines below read the record through DataSource().
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    frmPersonRegDocs->SetRegDocType(OwnerRegDocType(FieldText(kPersonType), FieldText(kIndividualType)));
    // Bound, the owner's own kind decides; the status edit left, the questionnaire's.
    ApplyTaxType(FieldText(kPersonType).trimmed() == QLatin1String("LEGL"));
}

void TfrmCustomOwnerAnketItem::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    AddRequiredCheck(kRegCountry, kCountryCaption);
    AddRequiredCheck(kRegAddress, kAddressCaption);
    ApplyCorrespondenceRule();
    Checks().AddCECheck(edRegCountry, QStringLiteral("Адрес регистрации: Код страны"));
    Checks().AddCECheck(edPostCountry, QStringLiteral("Получатель корреспонденции: Код страны"));
}

// Brings the required checks of the receiver, country and address in line with what the edits hold
// now, and returns true only if it changed them. The three checks are added and removed together,
// so the one on the receiver stands for all of them. Code that adds or drops one alone would break
// that test.
bool TfrmCustomOwnerAnketItem::ApplyCorrespondenceRule()
{
    const bool required = CorrespondenceRequired(edReceiver->text(), edPostCountry->Text(), edPostAddress->text());
    const bool declared = Checks().CheckIsDefine(kReceiver, ctRequired);
    if (required && !declared) {
        AddRequiredCheck(kReceiver, QStringLiteral("Наименование получателя корреспонденции"));
        AddRequiredCheck(kPostCountry, kCountryCaption);
        AddRequiredCheck(kPostAddress, kAddressCaption);
        return true;
    }
    if (!required && declared) {
        // Only the required checks are named here; the code check that SetChecks puts on the
        // country edit is a separate one.
        for (const QString& field : {kReceiver, kPostCountry, kPostAddress})
            Checks().DelChecks(field, ctRequired);
        return true;
    }
    return false;
}

void TfrmCustomOwnerAnketItem::CorrespondenceChanged()
{
    // Text also changes while a record is being loaded or checked in a batch, so the rule is
    // followed only in the ovsPresent state and outside a batch check.
    if (State() != ovsPresent || InBatchSyntaxCheck())
        return;
    // Marks the edits again only when the rule has flipped. Further typing in a block that is
    // already required costs no more than the test.
    if (ApplyCorrespondenceRule())
        MarkEdits();
}

// Runs on each change of the status text in three steps whose order matters: the typed status goes
// into its field, the checks are rebuilt for it, and the edits are marked by the new checks.
void TfrmCustomOwnerAnketItem::TaxCategoryChanged()
{
    if (m_writingStatus || State() != ovsPresent || InBatchSyntaxCheck())
        return;
    // Marking empties the fields the new status forbids, and every edit then
    // shows its field again: the typed status must be in its field by then,
    // or it would be shown back as it was.
    TDataSet* d = DataSource()->DataSet();
    TField* field = d && d->Active() && !ReadOnly() ? d->FindField(kTaxCategory) : nullptr;
    const QString status = edTaxCategory->Text();
    if (field && !field->ReadOnly() && field->AsString() != status) {
        // Writing the field can change the edit's text and so call this method again. The flag
        // makes that inner call return at once, and it is restored at the end of this block,
        // before the checks are rebuilt.
        const QScopedValueRollback<bool> writing(m_writingStatus, true);
        if (d->State() == dsBrowse)
            d->Edit();
        field->SetAsString(status);
    }
    ApplyTaxStatusRule();
    MarkEdits();
}

bool TfrmCustomOwnerAnketItem::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    bool ok = true;
    // Compares the stored tax status with the country that counts for this person type.
    // ResidencyCountry gets both the registration country and the nationality, and an empty text
    // means that there is no error.
    const QString residency =
        TaxResidencyError(FieldText(kTaxCategory),
                          ResidencyCountry(FieldText(kPersonType), FieldText(kRegCountry), FieldText(kNationality)),
                          FieldText(kNonresidentType));
    if (!residency.isEmpty()) {
        // CountryEdit is overridden by the kinds, so the error points at the registration country
        // for a legal entity and at the nationality for a natural person.
        checker.AddErrorInList(etError, residency, -1, CountryEdit());
        ok = false;
    }
    // The call stands before "&& ok" on purpose: with ok already false, the reverse order would
    // skip the check, and the user would not see its errors until the earlier ones were corrected.
    // Keep this order when adding a check.
    ok = frmPersonRegDocs->SyntaxCheck() && ok;
    ok = TfrmDirectoryItemBase::SyntaxCheck() && ok;
    ok = frmPhones->SyntaxCheck() && ok;
    if (FrameDornel)
        ok = FrameDornel->SyntaxCheck() && ok;
    ok = frmShareholderDtls->SyntaxCheck() && ok;
    ok = RequisitesAreUnique() && ok;
    ok = KindSyntaxCheck() && ok;
    return ok;
}

void TfrmCustomOwnerAnketItem::FixChanges()
{
    TfrmDirectoryItemBase::FixChanges();
    // The id is read after the base call, so the directory is told to refresh the owner that the
    // record holds by then.
    OwnerDirectory().RefreshOwnerItem(FieldText(kOwnerListId).toInt());
}

bool TfrmCustomOwnerAnketItem::IsDataChanged()
{
    return TfrmDirectoryItemBase::IsDataChanged() || frmPersonRegDocs->Modified() || frmPhones->Modified();
}

QWidget* TfrmCustomOwnerAnketItem::CountryEdit() const
{
    return edRegCountry;
}

bool TfrmCustomOwnerAnketItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edName && !ReadOnly()) {
        if (event->type() == QEvent::FocusIn) {
            // Decided on entry, while both names are still as they were. Once the full name has
            // been edited, the two can no longer be compared to tell whether the short name was
            // following it.
            AutoChangeShortName = ShortNameFollowsName(LegalEntity(), edShortName->text(), edName->text());
        } else if (event->type() == QEvent::FocusOut && AutoChangeShortName) {
            TDataSet* d = DataSource()->DataSet();
            TField* field = d && d->Active() ? d->FindField(kShortName) : nullptr;
            TField* name = field ? d->FindField(kName_OwnerAnket) : nullptr;
            const QString fullName = edName->text();
            const QString shortName = DerivedShortName(LegalEntity(), fullName);
            // Leaving the field without a change in the derived name writes nothing, so tabbing
            // through does not start an edit of the record.
            if (field && field->AsString() != shortName) {
                if (d->State() == dsBrowse)
                    d->Edit();
                // The new short name shows the row again in every edit: the
                // typed full name goes into its field first, or it is lost.
                if (name && edName->isModified()) {
                    name->SetText(fullName);
                    // The text is in its field now, so the edit no longer counts as holding typed
                    // text of its own.
                    edName->setModified(false);
                }
                field->SetAsString(shortName);
            }
        }
    }
    return TfrmDirectoryItemBase::eventFilter(watched, event);
}

// The legal entity.

TfrmOwnerAnketJItem::TfrmOwnerAnketJItem(QWidget* parent) : TfrmCustomOwnerAnketItem(parent)
{
    setWindowTitle(QStringLiteral("Анкета клиента - юридическое лицо"));
    // The same length as the check on this field in SetChecks. The OGRN, KPP and OKPO edits below
    // pair with their checks in the same way, so change both places together.
    edInn->setMaxLength(10);
    edNonresidentType = MakeLookupEdit(kNonresidentEdit, kNonresidentSQL, pnMain, edNonresidentTypeName);
    AddRow(pnMain, QStringLiteral("Тип нерезидента"), edNonresidentType, edNonresidentTypeName);
    edOgrn = MakeEdit(kOgrn_OwnerAnket, 13, pnMain);
    AddRow(pnMain, QStringLiteral("ОГРН"), edOgrn);
    edKpp = MakeEdit(kKpp, 9, pnMain);
    AddRow(pnMain, QStringLiteral("КПП"), edKpp);
    edOkpo = MakeEdit(kOkpo, 8, pnMain);
    AddRow(pnMain, QStringLiteral("ОКПО"), edOkpo);
    edOkved = MakeEdit(QStringLiteral("okved"), 0, pnMain);
    AddRow(pnMain, QStringLiteral("ОКВЭД"), edOkved);
    edDirectorName = MakeEdit(QStringLiteral("director_name"), 254, pnMain);
    AddRow(pnMain, QStringLiteral("Ф.И.О. руководителя"), edDirectorName);
    // Called at the end of this constructor and not in the base one: by now the edits of this kind
    // exist, and virtual calls reach the overrides of this class, which they would not do while
    // the base is being built.
    Prepare();
}

void TfrmOwnerAnketJItem::SetChecks(TDataSet* DataSet)
{
    TfrmCustomOwnerAnketItem::SetChecks(DataSet);
    AddRequiredCheck(kPersonCode_OwnerAnket, QStringLiteral("Код клиента"));
    AddRequiredCheck(kName_OwnerAnket, QStringLiteral("Полное наименование"));
    AddRequiredCheck(kTaxCategory, kTaxCategoryCaption);
    Checks().AddCheck(kInn, kInnCaption, 10);
    Checks().AddCheck(QStringLiteral("okpo"), QStringLiteral("ОКПО"), 8);
    Checks().AddCheck(kOgrn_OwnerAnket, QStringLiteral("ОГРН"), 13);
    Checks().AddCheck(kKpp, QStringLiteral("КПП"), 9);
    SetCheck(kInn, kInnCaption, ctOnlyNumerals);
    SetCheck(kKpp, QStringLiteral("КПП"), ctOnlyNumerals);
    // The holders' lookup is only there to be checked once the dialog is up.
    if (isVisible())
        Checks().AddCECheck(edHolderCode, kHolderCaption);
    Checks().AddCECheck(edTaxCategory, kTaxCategoryCaption);
    // Adds the checks that depend on the tax status. They are kept apart from the fixed ones above
    // because TaxCategoryChanged has to redo them alone.
    ApplyTaxStatusRule();
}

// Sets up the IIN and the type of nonresident, which a legal entity may fill in only as a
// nonresident. It runs on each change of status, so it first drops the old checks of both fields;
// otherwise enabled and disabled checks would pile up on the same field.
void TfrmOwnerAnketJItem::ApplyTaxStatusRule()
{
    for (const QString& field : {kIin, kNonresidentType})
        Checks().DelChecks(field, nullptr);
    const bool nonResident = NonResident();
    if (nonResident) {
        SetCheck(kIin, kIinCaption, ctOnlyNumerals);
        SetCheck(kIin, kIinCaption, ctEnabled);
        // The same 6 as the maximum length given to the IIN edit in the base constructor.
        Checks().AddCheck(kIin, kIinCaption, 6);
        SetCheck(kNonresidentType, QStringLiteral("Тип нерезидента"), ctEnabled);
        Checks().AddCECheck(edNonresidentType, QStringLiteral("Тип нерезидента"));
    } else {
        SetCheck(kIin, kIinCaption, ctDisabled);
        SetCheck(kNonresidentType, QStringLiteral("Тип нерезидента"), ctDisabled);
    }
    // The registration documents follow the status too: the OGRN check is requested for a resident
    // and withdrawn for a nonresident.
    frmPersonRegDocs->SetCheckForOGRN(!nonResident);
}

QWidget* TfrmOwnerAnketJItem::CountryEdit() const
{
    return edRegCountry;
}

bool TfrmOwnerAnketJItem::RequisitesAreUnique()
{
    // The list of documents may have no data source, and a null data set is then passed on.
    TDataSet* docs = frmPersonRegDocs->ds() ? frmPersonRegDocs->ds()->DataSet() : nullptr;
    return OwnerDirectory().RequisitesAreUnique(FieldText(kOwnerListId).toInt(), RegDocTypeToStr(rdtLegl), edInn, docs,
                                                frmPersonRegDocs->GetGrid(), edOgrn, edIin);
}

// The natural person.

TfrmOwnerAnketIItem::TfrmOwnerAnketIItem(QWidget* parent) : TfrmCustomOwnerAnketItem(parent)
{
    setWindowTitle(QStringLiteral("Анкета клиента - физическое лицо / ПБОЮЛ"));
    // The base has already made these rows with the captions of an organisation, so the labels are
    // looked up through their edits and given new text.
    for (QLabel* label : LabelsOfControl(edName))
        label->setText(QStringLiteral("ФИО:"));
    edShortName->setMaxLength(254);
    for (QLabel* label : LabelsOfControl(edShortName))
        label->setText(QStringLiteral("Краткое имя:"));
    edInn->setMaxLength(12);
    edNationality = MakeCountryEdit("nationality", pnMain, edNationalityName);
    AddRow(pnMain, QStringLiteral("Гражданство"), edNationality, edNationalityName);
    // Made by hand and not by MakeEdit, so the object name and the field are set here. The name
    // follows the same "ed_" pattern, and no data source is given at this point.
    edBirthday = new TkvbDBDateEdit(pnMain);
    edBirthday->setObjectName(QStringLiteral("ed_birthday"));
    edBirthday->SetDataSource(nullptr, kBirthday);
    AddRow(pnMain, QStringLiteral("Дата \r\nрождения"), edBirthday);
    edGps = MakeEdit(kGps, 11, pnMain);
    AddRow(pnMain, QStringLiteral("Номер страхового \r\nсвидетельства ГПС"), edGps);
    Prepare();
}

void TfrmOwnerAnketIItem::SetChecks(TDataSet* DataSet)
{
    TfrmCustomOwnerAnketItem::SetChecks(DataSet);
    AddRequiredCheck(kPersonCode_OwnerAnket, QStringLiteral("Код клиента"));
    AddRequiredCheck(kName_OwnerAnket, QStringLiteral("ФИО"));
    AddRequiredCheck(kTaxCategory, kTaxCategoryCaption);
    SetCheck(kIin, kIinCaption, ctOnlyNumerals);
    if (isVisible())
        Checks().AddCECheck(edHolderCode, kHolderCaption);
    Checks().AddCECheck(edNationality, QStringLiteral("Гражданство"));
    Checks().AddCECheck(edTaxCategory, kTaxCategoryCaption);
    ApplyTaxStatusRule();
}

// Swaps two fields by residency. A resident has the IIN disabled and the GPS number enabled with
// 11 as its length and numerals only; a nonresident has the GPS number disabled and the IIN
// enabled with a length of 6. The old checks of both are dropped first, since the method runs
// again whenever the status changes.
void TfrmOwnerAnketIItem::ApplyTaxStatusRule()
{
    const QString gpsCaption = QStringLiteral("Номер страхового свидетельства ГПС");
    for (const QString& field : {kIin, kGps})
        Checks().DelChecks(field, nullptr);
    SetCheck(kInn, kInnCaption, ctOnlyNumerals);
    if (!NonResident()) {
        SetCheck(kIin, kIinCaption, ctDisabled);
        SetCheck(kGps, gpsCaption, ctEnabled);
        Checks().AddCheck(kGps, gpsCaption, 11);
        SetCheck(kGps, gpsCaption, ctOnlyNumerals);
    } else {
        SetCheck(kIin, kIinCaption, ctEnabled);
        Checks().AddCheck(kIin, kIinCaption, 6);
        SetCheck(kGps, gpsCaption, ctDisabled);
    }
}

QWidget* TfrmOwnerAnketIItem::CountryEdit() const
{
    // A natural person's residency error is shown at the nationality, not at the registration
    // country that the base returns.
    return edNationality;
}

bool TfrmOwnerAnketIItem::RequisitesAreUnique()
{
    TDataSet* docs = frmPersonRegDocs->ds() ? frmPersonRegDocs->ds()->DataSet() : nullptr;
    // Unlike the legal entity, this form has no OGRN edit, so null is passed in its place, and the
    // documents are compared under the type for individuals.
    return OwnerDirectory().RequisitesAreUnique(FieldText(kOwnerListId).toInt(), RegDocTypeToStr(rdtIndv), edInn, docs,
                                                frmPersonRegDocs->GetGrid(), nullptr, edIin);
}

// The last step of SyntaxCheck. The birth date is judged against the current date without the time
// of day, and an empty text from BirthDateError means that it is accepted.
bool TfrmOwnerAnketIItem::KindSyntaxCheck()
{
    const QString text = BirthDateError(edBirthday->Date(), Clock::now().date());
    if (text.isEmpty())
        return true;
    OrderSyntaxChecker().AddErrorInList(etError, text, -1, edBirthday);
    return false;
}
