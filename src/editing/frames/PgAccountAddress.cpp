/*
 * Edits the account and the address of a person in a registrar's transit document, each frame
 * bound to one row. In the account frame the number's lookup is rebuilt on entry from the person
 * code and the account type, and a number found there fills the rest of the row. In the address
 * frame each change of a field recomputes which checks are needed and applies only the difference.
 * Both frames set a change handler on a code edit and must take it off before they are destroyed.
 */
#include "editing/frames/PgAccountAddress.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "directories/items/IdTFormRuler.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfrmPgAccount::TfrmPgAccount(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmPgAccount"));
    edAccountType =
        PageBuilder::BareCodeEdit(this, QStringLiteral("edAccountType"), QStringLiteral("account_type"), 12);
    edAccountTypeName = PageBuilder::NameEdit(this, QStringLiteral("edAccountTypeName"), edAccountType);
    edCode = PageBuilder::BareCodeEdit(this, QStringLiteral("edCode"), QStringLiteral("code"), 35);
    // The dialog's title as the system has always spelt it (a Latin first letter).
    edCode->CaptionDialog = QStringLiteral("Cчета контрагента");
    edCode->SetFieldCode(QStringLiteral("account_code"));
    edCode->SetFieldName(QStringLiteral("account_type"));
    PageBuilder::SetLookupColumns(*edCode, {{"account_code", "Код счета"}, {"account_type", "Тип счета"}}, -50);
    edCodeType = PageBuilder::BareCodeEdit(this, QStringLiteral("edCodeType"), QStringLiteral("code_type"), 4);
    edCodeTypeName = PageBuilder::NameEdit(this, QStringLiteral("edCodeTypeName"), edCodeType);
    edOrganization = PageBuilder::TextEdit(this, QStringLiteral("edOrganization"), QStringLiteral("organization"), 255);
    edSchemeName = PageBuilder::BareCodeEdit(this, QStringLiteral("edSchemeName"), QStringLiteral("scheme_name"), 4);
    edSchemeNameText = PageBuilder::NameEdit(this, QStringLiteral("edSchemeNameText"), edSchemeName);

    lbAccountType =
        PageBuilder::NamedCaption(this, QStringLiteral("lbAccountType"), QStringLiteral("Тип счета"), edAccountType);
    lbCode = PageBuilder::NamedCaption(this, QStringLiteral("lbCode"), QStringLiteral("Номер лицевого счета"), edCode);
    lbCodeType = PageBuilder::NamedCaption(this, QStringLiteral("lbCodeType"),
                                           QStringLiteral("Тип идентификатора\r\n(счета)"), edCodeType);
    lbOrganization =
        PageBuilder::NamedCaption(this, QStringLiteral("lbOrganization"),
                                  QStringLiteral("Организация, ведущая\r\nсправочник (счета)"), edOrganization);
    lbSchemeName = PageBuilder::NamedCaption(this, QStringLiteral("lbSchemeName"),
                                             QStringLiteral("Наименование схемы\r\nкодировки (счета)"), edSchemeName);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    PageBuilder::PlaceRow(*grid, lbAccountType, edAccountType, edAccountTypeName);
    PageBuilder::PlaceRow(*grid, lbCode, edCode);
    PageBuilder::PlaceRow(*grid, lbCodeType, edCodeType, edCodeTypeName);
    PageBuilder::PlaceRow(*grid, lbOrganization, edOrganization);
    PageBuilder::PlaceRow(*grid, lbSchemeName, edSchemeName, edSchemeNameText);
    grid->setColumnStretch(2, 1);

    connect(edCode, &TCodeEdit::Entered, this, &TfrmPgAccount::edCodeEnter);
    // The handler holds a plain pointer to this frame, which is why the destructor takes it off.
    edCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edCodeCodeChange(sender, circumstances);
    };
}

TfrmPgAccount::~TfrmPgAccount()
{
    // The edit is a child widget and is deleted by the QWidget destructor, after this class's part
    // is gone; a code change in between would call into a destroyed frame. The destructor also has
    // to stand in this file, where TIdTFormRuler is a complete type for the unique_ptr.
    edCode->OnCodeChange = nullptr;
}

void TfrmPgAccount::SetDataSet(TDataSet* DataSet)
{
    // The schema type and version are read on each call, so a frame bound again gets the
    // dictionaries of the document open at that time.
    TOpenDocParam& params = GetOpenDocParam();
    const QString schemaType = params.GetPBNS(QStringLiteral("SchemaType"));
    const QString version = params.GetPBNS(QStringLiteral("Version"));
    SetupPledgeeAccountCodeEdits(*edAccountType, edAccountTypeName, *edCodeType, edCodeTypeName, *edSchemeName, edSchemeNameText,
                                 schemaType, version);
    TFrameBaseTypeF::SetDataSet(DataSet);
}

void TfrmPgAccount::SetChecks(TDataSet* DataSet)
{
    TFrameBaseTypeF::SetChecks(DataSet);
    AddCheck(QStringLiteral("account_type"), QStringLiteral("Тип счета"), ctRequired);
    // The rule object is made at the first call and kept; it works on this frame's edits and check
    // collection and receives the value ReadOnly() has at that first call.
    if (!FIdTRuler)
        FIdTRuler = std::make_unique<TIdTFormRuler>(edCode, edCodeType, edOrganization, edSchemeName, Checks(), this,
                                                    ReadOnly());
    // Comes last, after the base checks and the rule object, so that the caption reaches a check
    // of the code whichever of them defined it.
    Checks().ChangeCheckCaption(QStringLiteral("code"), QStringLiteral("Номер лицевого счета"));
}

// Nothing is derived at this point; the base version is not called either.
void TfrmPgAccount::FixChanges()
{
}

void TfrmPgAccount::edCodeEnter()
{
    // The person code, the account type and the schema type are bound values.
    SetBoundLookup(*edCode, PledgeeAccountsLookup(PersonCode, edAccountType->Text(),
                                                  GetOpenDocParam().GetPBNS(QStringLiteral("SchemaType"))));
}

void TfrmPgAccount::edCodeCodeChange(QObject*, int circumstances)
{
    // A change made by the fast find, or a code the dictionary does not have, fills nothing: the
    // other fields keep what they hold.
    if (circumstances == ccDueToFastFind || !edCode->Found())
        return;
    const TDataSet* account = edCode->DictionarySQL();
    TDataSet* d = ds()->DataSet();
    if (!account || !d || ReadOnly())
        return;
    // The code goes to its field first; the row must then be in edit before the remaining fields
    // are copied from the account. If it cannot be put into edit, they stay as they are.
    WriteShownCode(*edCode);
    if (!TryEdit(*d))
        return;
    FillFromPledgeeAccount(*account, *d);
}

bool TPgAddressCheck::operator==(const TPgAddressCheck& other) const
{
    // The field names are compared by their text, not by pointer, since the entries come from
    // separate literals. The caption takes no part.
    return QLatin1String(field) == QLatin1String(other.field) && required == other.required;
}

std::vector<TPgAddressCheck> PgAddressChecks(const QString& index, const QString& country, const QString& address,
                                             const QString& kladr)
{
    // One filled field of the three is enough: an index alone makes country and address required
    // and disables KLADR. This is tested first, so when both kinds of address are filled the
    // structured one wins. Blanks count as filled here, hence the caller trims. With all four
    // empty no check is needed.
    const bool structured = !(index + country + address).isEmpty();
    if (structured)
        return {{"partad_country", "Страна", true}, {"partad_address", "Адрес", true}, {"kladr", "Адрес КЛАДР", false}};
    if (!kladr.isEmpty())
        return {{"partad_index", "Индекс", false}, {"partad_country", "Страна", false}, {"partad_address", "Адрес", false}};
    return {};
}

TfrmPgAddress::TfrmPgAddress(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmPgAddress"));
    edCountry = PageBuilder::BareCodeEdit(this, QStringLiteral("edCountry"), QStringLiteral("partad_country"), 2);
    // The schema keeps a country's name in short_name.
    edCountry->SetSQL({QStringLiteral("select country_code, short_name as russian_name"), QStringLiteral("from countries"),
                       QStringLiteral("order by country_code")});
    edCountry->SetFieldCode(QStringLiteral("country_code"));
    edCountry->SetFieldName(QStringLiteral("russian_name"));
    edCountry->CaptionDialog = QStringLiteral("Страны");
    edCountry->NameNotFoundStr = QStringLiteral("Страна не определена");
    PageBuilder::SetLookupColumns(*edCountry,
                                  {{"country_code", "Код страны", -30}, {"russian_name", "Наименование", -70}});
    edCountyName = PageBuilder::NameEdit(this, QStringLiteral("edCountyName"), edCountry);
    edIndex = PageBuilder::TextEdit(this, QStringLiteral("edIndex"), QStringLiteral("partad_index"), 16);
    edAddress = PageBuilder::TextEdit(this, QStringLiteral("edAddress"), QStringLiteral("partad_address"), 254);
    edAddressKLADR = PageBuilder::TextEdit(this, QStringLiteral("edAddressKLADR"), QStringLiteral("kladr"), 255);

    lbCountry = PageBuilder::NamedCaption(this, QStringLiteral("lbCountry"), QStringLiteral("Страна"), edCountry);
    lbIndex = PageBuilder::NamedCaption(this, QStringLiteral("lbIndex"), QStringLiteral("Индекс"), edIndex);
    lbAddress = PageBuilder::NamedCaption(this, QStringLiteral("lbAddress"), QStringLiteral("Адрес"), edAddress);
    lbAddressKLADR = PageBuilder::NamedCaption(this, QStringLiteral("lbAddressKLADR"), QStringLiteral("Адрес КЛАДР"),
                                               edAddressKLADR);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    PageBuilder::PlaceRow(*grid, lbCountry, edCountry, edCountyName);
    PageBuilder::PlaceRow(*grid, lbIndex, edIndex);
    PageBuilder::PlaceRow(*grid, lbAddress, edAddress);
    PageBuilder::PlaceRow(*grid, lbAddressKLADR, edAddressKLADR);
    grid->setColumnStretch(2, 1);

    // These edits report each change of their text, typed or set by the program; the country
    // reports through its own code change handler below.
    for (TkvbDBEdit* edit : {edIndex, edAddress, edAddressKLADR})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAddressChecks(); });
    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances) { UpdateAddressChecks(); };
}

TfrmPgAddress::~TfrmPgAddress()
{
    // As with the account's code edit, the handler must not outlive this class's part of the
    // frame.
    edCountry->OnCodeChange = nullptr;
}

void TfrmPgAddress::SetChecks(TDataSet* DataSet)
{
    // The base goes first, so that the address checks are compared with the collection as the base
    // left it.
    TFrameBaseTypeF::SetChecks(DataSet);
    UpdateAddressChecks();
}

void TfrmPgAddress::FixChanges()
{
}

void TfrmPgAddress::UpdateAddressChecks()
{
    const std::vector<TPgAddressCheck> needed =
        PgAddressChecks(edIndex->text().trimmed(), edCountry->Text().trimmed(), edAddress->text().trimmed(),
                        edAddressKLADR->text().trimmed());
    bool changed = false;
    // Has to list each check PgAddressChecks can return: one missing here would be added below but
    // never taken away again. Country and address stand twice, once as required and once as
    // disabled.
    const TPgAddressCheck all[] = {{"partad_country", "Страна", true}, {"partad_address", "Адрес", true},
                                   {"kladr", "Адрес КЛАДР", false},    {"partad_index", "Индекс", false},
                                   {"partad_country", "Страна", false}, {"partad_address", "Адрес", false}};
    // First what goes, then what comes: a field whose check changes kind loses the old one.
    for (const TPgAddressCheck& check : all) {
        const QString field = QString::fromLatin1(check.field);
        const TCustomCheckType kind = check.required ? ctRequired : ctDisabled;
        // The comparison includes the kind. When KLADR is cleared and a country typed, the
        // disabled check of partad_country is no longer wanted and goes, and the second loop adds
        // the required one.
        const bool wanted = std::find(needed.begin(), needed.end(), check) != needed.end();
        if (!wanted && Checks().CheckIsDefine(field, kind)) {
            Checks().DelChecks(field, kind);
            changed = true;
        }
    }
    for (const TPgAddressCheck& check : needed) {
        const QString field = QString::fromLatin1(check.field);
        const TCustomCheckType kind = check.required ? ctRequired : ctDisabled;
        // A check already in place is not added again, so repeated calls do not pile up
        // duplicates.
        if (!Checks().CheckIsDefine(field, kind)) {
            AddCheck(field, QString::fromUtf8(check.caption), kind);
            changed = true;
        }
    }
    // Typing a second letter into an address already begun changes no check, so the edits are not
    // marked again at each keystroke.
    if (changed)
        MarkEdits();
}
