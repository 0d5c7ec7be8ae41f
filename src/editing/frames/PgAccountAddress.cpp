#include "editing/frames/PgAccountAddress.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "directories/items/IdTFormRuler.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

TDBCodeEdit* CodeEdit(QWidget* parent, const char* name, const QString& field, int length)
{
    auto* edit = new TDBCodeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    edit->SetMaxLength(length);
    return edit;
}

QLineEdit* NameEdit(QWidget* parent, const char* name, TDBCodeEdit* edit)
{
    auto* shown = new QLineEdit(parent);
    shown->setObjectName(QString::fromLatin1(name));
    shown->setReadOnly(true);
    edit->SetNameEdit(shown);
    return shown;
}

TkvbDBEdit* TextEdit(QWidget* parent, const char* name, const QString& field, int length)
{
    auto* edit = new TkvbDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(nullptr, field);
    edit->setMaxLength(length);
    return edit;
}

// Label, edit and (when given) name, one row each.
void AddRows(QGridLayout& grid, const std::initializer_list<std::tuple<QLabel*, QWidget*, QWidget*>>& rows)
{
    int row = grid.rowCount();
    for (const auto& [label, edit, name] : rows) {
        grid.addWidget(label, row, 0);
        if (name) {
            grid.addWidget(edit, row, 1);
            grid.addWidget(name, row, 2);
        } else {
            grid.addWidget(edit, row, 1, 1, 2);
        }
        ++row;
    }
    grid.setColumnStretch(2, 1);
}

} // namespace

TfrmPgAccount::TfrmPgAccount(QWidget* parent) : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frmPgAccount"));
    edAccountType = CodeEdit(this, "edAccountType", QStringLiteral("account_type"), 12);
    edAccountTypeName = NameEdit(this, "edAccountTypeName", edAccountType);
    edCode = CodeEdit(this, "edCode", QStringLiteral("code"), 35);
    // The dialog's title as the system has always spelt it (a Latin first letter).
    edCode->CaptionDialog = QStringLiteral("Cчета контрагента");
    edCode->SetFieldCode(QStringLiteral("account_code"));
    edCode->SetFieldName(QStringLiteral("account_type"));
    edCode->Columns.Clear();
    AddCodeEditColumn(*edCode, QStringLiteral("account_code"), QStringLiteral("Код счета"), -50);
    AddCodeEditColumn(*edCode, QStringLiteral("account_type"), QStringLiteral("Тип счета"), -50);
    edCodeType = CodeEdit(this, "edCodeType", QStringLiteral("code_type"), 4);
    edCodeTypeName = NameEdit(this, "edCodeTypeName", edCodeType);
    edOrganization = TextEdit(this, "edOrganization", QStringLiteral("organization"), 255);
    edSchemeName = CodeEdit(this, "edSchemeName", QStringLiteral("scheme_name"), 4);
    edSchemeNameText = NameEdit(this, "edSchemeNameText", edSchemeName);

    lbAccountType = Caption(this, "lbAccountType", QStringLiteral("Тип счета"), edAccountType);
    lbCode = Caption(this, "lbCode", QStringLiteral("Номер лицевого счета"), edCode);
    lbCodeType = Caption(this, "lbCodeType", QStringLiteral("Тип идентификатора\r\n(счета)"), edCodeType);
    lbOrganization =
        Caption(this, "lbOrganization", QStringLiteral("Организация, ведущая\r\nсправочник (счета)"), edOrganization);
    lbSchemeName =
        Caption(this, "lbSchemeName", QStringLiteral("Наименование схемы\r\nкодировки (счета)"), edSchemeName);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    AddRows(*grid, {{lbAccountType, edAccountType, edAccountTypeName},
                    {lbCode, edCode, nullptr},
                    {lbCodeType, edCodeType, edCodeTypeName},
                    {lbOrganization, edOrganization, nullptr},
                    {lbSchemeName, edSchemeName, edSchemeNameText}});

    connect(edCode, &TCodeEdit::Entered, this, &TfrmPgAccount::edCodeEnter);
    edCode->OnCodeChange = [this](QObject* sender, TChangeCircumstances circumstances) {
        edCodeCodeChange(sender, circumstances);
    };
}

TfrmPgAccount::~TfrmPgAccount()
{
    edCode->OnCodeChange = nullptr;
}

void TfrmPgAccount::SetDataSet(TDataSet* DataSet)
{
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
    if (!FIdTRuler)
        FIdTRuler = std::make_unique<TIdTFormRuler>(edCode, edCodeType, edOrganization, edSchemeName, Checks(), this,
                                                    ReadOnly());
    Checks().ChangeCheckCaption(QStringLiteral("code"), QStringLiteral("Номер лицевого счета"));
}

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
    if (circumstances == ccDueToFastFind || !edCode->Found())
        return;
    const TDataSet* account = edCode->DictionarySQL();
    TDataSet* d = ds()->DataSet();
    if (!account || !d || ReadOnly())
        return;
    WriteShownCode(*edCode);
    if (!TryEdit(*d))
        return;
    FillFromPledgeeAccount(*account, *d);
}

bool TPgAddressCheck::operator==(const TPgAddressCheck& other) const
{
    return QLatin1String(field) == QLatin1String(other.field) && required == other.required;
}

std::vector<TPgAddressCheck> PgAddressChecks(const QString& index, const QString& country, const QString& address,
                                             const QString& kladr)
{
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
    edCountry = CodeEdit(this, "edCountry", QStringLiteral("partad_country"), 2);
    // The schema keeps a country's name in short_name.
    edCountry->SetSQL({QStringLiteral("select country_code, short_name as russian_name"), QStringLiteral("from countries"),
                       QStringLiteral("order by country_code")});
    edCountry->SetFieldCode(QStringLiteral("country_code"));
    edCountry->SetFieldName(QStringLiteral("russian_name"));
    edCountry->CaptionDialog = QStringLiteral("Страны");
    edCountry->NameNotFoundStr = QStringLiteral("Страна не определена");
    edCountry->Columns.Clear();
    AddCodeEditColumn(*edCountry, QStringLiteral("country_code"), QStringLiteral("Код страны"), -30);
    AddCodeEditColumn(*edCountry, QStringLiteral("russian_name"), QStringLiteral("Наименование"), -70);
    edCountyName = NameEdit(this, "edCountyName", edCountry);
    edIndex = TextEdit(this, "edIndex", QStringLiteral("partad_index"), 16);
    edAddress = TextEdit(this, "edAddress", QStringLiteral("partad_address"), 254);
    edAddressKLADR = TextEdit(this, "edAddressKLADR", QStringLiteral("kladr"), 255);

    lbCountry = Caption(this, "lbCountry", QStringLiteral("Страна"), edCountry);
    lbIndex = Caption(this, "lbIndex", QStringLiteral("Индекс"), edIndex);
    lbAddress = Caption(this, "lbAddress", QStringLiteral("Адрес"), edAddress);
    lbAddressKLADR = Caption(this, "lbAddressKLADR", QStringLiteral("Адрес КЛАДР"), edAddressKLADR);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    AddRows(*grid, {{lbCountry, edCountry, edCountyName},
                    {lbIndex, edIndex, nullptr},
                    {lbAddress, edAddress, nullptr},
                    {lbAddressKLADR, edAddressKLADR, nullptr}});

    for (TkvbDBEdit* edit : {edIndex, edAddress, edAddressKLADR})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAddressChecks(); });
    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances) { UpdateAddressChecks(); };
}

TfrmPgAddress::~TfrmPgAddress()
{
    edCountry->OnCodeChange = nullptr;
}

void TfrmPgAddress::SetChecks(TDataSet* DataSet)
{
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
    const TPgAddressCheck all[] = {{"partad_country", "Страна", true}, {"partad_address", "Адрес", true},
                                   {"kladr", "Адрес КЛАДР", false},    {"partad_index", "Индекс", false},
                                   {"partad_country", "Страна", false}, {"partad_address", "Адрес", false}};
    // First what goes, then what comes: a field whose check changes kind loses the old one.
    for (const TPgAddressCheck& check : all) {
        const QString field = QString::fromLatin1(check.field);
        const TCustomCheckType kind = check.required ? ctRequired : ctDisabled;
        const bool wanted = std::find(needed.begin(), needed.end(), check) != needed.end();
        if (!wanted && Checks().CheckIsDefine(field, kind)) {
            Checks().DelChecks(field, kind);
            changed = true;
        }
    }
    for (const TPgAddressCheck& check : needed) {
        const QString field = QString::fromLatin1(check.field);
        const TCustomCheckType kind = check.required ? ctRequired : ctDisabled;
        if (!Checks().CheckIsDefine(field, kind)) {
            AddCheck(field, QString::fromUtf8(check.caption), kind);
            changed = true;
        }
    }
    if (changed)
        MarkEdits();
}
