/*
 * Edits a counterparty's account and its party identifier, each in a form of its own whose code
 * fields are looked up in dictionaries. The dictionary edits are created without a query and
 * become usable once SetDataSet has set them up: the account form takes the schema type from its
 * combo box, the identifier form from the parameters of the open document. The combo box is not
 * bound to the row, so SetDataSet loads it and FixChanges writes it back. In both forms SetChecks
 * creates one ruler over the identifier fields and refreshes it on later calls.
 */
#include "directories/items/ContragentItems.h"

#include "core/data/DataSet.h"
#include "directories/items/IdTFormRuler.h"
#include "directories/items/ReestrContragents.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/ports/OpenDocParam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// Sets the account's dictionary edits up over the dictionaries of the schema
// type (no schema type: every dictionary set).
void SetupDictionaryEdits(std::initializer_list<std::pair<TDBCodeEdit*, const char*>> edits,
                          const QString& schemaType, const QString& version, TPartadCodeType codeType)
{
    // The length limit and the dialog caption are read from the edit and handed back to the setup,
    // so an edit set up again for another schema type keeps both.
    for (const auto& [edit, dictionary] : edits) {
        const int maxLength = edit->MaxLength();
        SetupPartadCodeEdit(*edit, nullptr, edit->CaptionDialog, QString::fromLatin1(dictionary), 2, schemaType,
                            version, QString(), codeType, false, maxLength);
    }
}

// Whether the value is a code of the edit's dictionary.
bool InDictionary(TDBCodeEdit* edit, const QString& value)
{
    // Found tells the result of the latest lookup, so the lookup has to come right before it. The
    // answer depends on the schema type the edit was last set up for.
    edit->GetInfoWithoutDialogByText(value);
    return edit->Found();
}

// An edit of a code from one of the depository's dictionaries, chosen in a
// dialog of its code and name.
TDBCodeEdit* PartadDictionaryEdit(QWidget* parent, const char* name, const char* field, const char* dialogCaption,
                                  int codeColumns)
{
    // The query is left empty: SetupDictionaryEdits supplies the dictionary later, so the edit
    // must pass through it before any lookup.
    return PageBuilder::DialogCodeEdit(parent, QString::fromLatin1(name), QString::fromLatin1(field),
                                       QString::fromUtf8(dialogCaption), {},
                                       {{"partad_code", "Код"}, {"display_value", "Наименование"}}, codeColumns);
}

} // namespace

TfrmDirectoryItemContrAccounts::TfrmDirectoryItemContrAccounts(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemContrAccounts"));
    setWindowTitle(QStringLiteral("Счет контрагента"));
    auto* grid = new QGridLayout;
    edAccountCode = PageBuilder::TextEdit(pnBody, QStringLiteral("edAccountCode"), QStringLiteral("account_code"), 35);
    edAccountType = PartadDictionaryEdit(pnBody, "edAccountType", "account_type", "Типы счетов", 2);
    edComment = PageBuilder::TextEdit(pnBody, QStringLiteral("edComment"), QStringLiteral("comment"), 120);
    cbSchemaType = new QComboBox(pnBody);
    cbSchemaType->setObjectName(QStringLiteral("cbSchemaType"));
    // The captions are added before the signal is connected below. The first item added to an
    // empty box becomes current, and this way that change does not start a dictionary setup in a
    // half-built form.
    cbSchemaType->addItems(ContragentSchemaCaptions());
    edSecurityCode = PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edSecurityCode"), QStringLiteral("security_c"),
                                                 QStringLiteral("Коды ценных бумаг (КВБ)"),
                                                 QStringLiteral("select * from securities"),
                                                 {{"security_c", "Код ц/б (КВБ)"},
                                                  {"state_regi", "Номер регистрационный / идентификационный"},
                                                  {"short_name", "Наименование"}});
    edStateRegi =
        PageBuilder::DialogCodeEdit(pnBody, QStringLiteral("edStateRegi"), QStringLiteral("state_regi"),
                                    QStringLiteral("Ценные бумаги"), QStringLiteral("select * from securities"),
                                    {{"state_regi", "Номер регистрационный / идентификационный"},
                                     {"short_name", "Наименование"},
                                     {"dc", "Центр распространения данных"}});
    edIdType = PartadDictionaryEdit(pnBody, "edIdType", "id_type", "Типы идентификаторов", 4);
    edOrganization =
        PageBuilder::TextEdit(pnBody, QStringLiteral("edOrganization"), QStringLiteral("organization"), 255);
    edSchemeName = PartadDictionaryEdit(pnBody, "edSchemeName", "scheme_name", "Схемы кодировки", 4);
    PageBuilder::GridRow(*grid, QStringLiteral("Номер счета"), edAccountCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Тип счета"), edAccountType);
    PageBuilder::GridRow(*grid, QStringLiteral("Комментарий"), edComment);
    PageBuilder::GridRow(*grid, QStringLiteral("Для документов"), cbSchemaType);
    PageBuilder::GridRow(*grid, QStringLiteral("Код ц/б (КВБ)"), edSecurityCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Регистрационный номер / идентификационный номер"), edStateRegi);
    PageBuilder::GridRow(*grid, QStringLiteral("Тип идентификатора\r\n(счета)"), edIdType);
    PageBuilder::GridRow(*grid, QStringLiteral("Организация, ведущая\r\nсправочник (счета)"), edOrganization);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование схемы\r\nкодировки (счета)"), edSchemeName);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    connect(cbSchemaType, &QComboBox::currentIndexChanged, this, [this] { SchemaTypeChanged(); });
    // A security chosen brings its registration number; a registration number
    // chosen leaves no security code behind.
    edSecurityCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        TDataSet* row = DataSource()->DataSet();
        TDataSet* chosen = edSecurityCode->DictionarySQL();
        // Only a choice from the dialog counts, so a code typed by hand leaves the registration
        // number as it is. The dictionary must also stand on a record, or there would be no number
        // to copy.
        if (circumstances != ccAfterDialog || !row || !chosen || chosen->IsEmpty())
            return;
        if (row->State() == dsBrowse)
            row->Edit();
        row->FieldByName(QStringLiteral("state_regi")).SetValue(chosen->FieldByName(QStringLiteral("state_regi")).Value());
    };
    edStateRegi->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        TDataSet* row = DataSource()->DataSet();
        if (circumstances != ccAfterDialog || !row)
            return;
        if (row->State() == dsBrowse)
            row->Edit();
        // The code is set to null, since the one left from an earlier choice might belong to
        // another security.
        row->FieldByName(QStringLiteral("security_c")).SetValue(QVariant());
    };
    Prepare();
}

// Defined here, where the ruler's type is complete. As a member, the ruler is destroyed before
// QObject deletes the child widgets, so the edits it was given still exist at that moment.
TfrmDirectoryItemContrAccounts::~TfrmDirectoryItemContrAccounts() = default;

void TfrmDirectoryItemContrAccounts::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    const TField* schema = DataSet ? DataSet->FindField(QStringLiteral("schema_type")) : nullptr;
    // Without a dataset or a schema_type field the index is -1, which leaves the box with nothing
    // selected.
    const int index = schema ? ContragentSchemaTypeIndex(schema->AsString()) : -1;
    // Setting a combo box to the index it already has emits no signal, so the setup is called
    // directly in that case. A new form stands at index 0; a row whose schema type is also at 0
    // would otherwise be left with edits that have no dictionary.
    if (cbSchemaType->currentIndex() == index)
        SchemaTypeChanged();
    else
        cbSchemaType->setCurrentIndex(index);
}

void TfrmDirectoryItemContrAccounts::SchemaTypeChanged()
{
    // All three edits are set up again together, because SyntaxCheck tests their values against
    // the dictionaries of the type now selected. The values in the row are not changed here, so a
    // code picked under the previous type stays until that check.
    SetupDictionaryEdits({{edAccountType, "ACCT"}, {edIdType, "IDTP"}, {edSchemeName, "SCHM"}},
                         ContragentSchemaTypeOfIndex(cbSchemaType->currentIndex()), QString(), pctBoth);
}

bool TfrmDirectoryItemContrAccounts::SyntaxCheck()
{
    bool ok = TfrmDirectoryItemBase::SyntaxCheck();
    TDataSet* row = DataSource()->DataSet();
    if (!row)
        return ok;
    // Each entry joins an edit with its field, its message and whether an empty value is accepted.
    // The account type may not skip the lookup when empty; the other two may.
    const struct
    {
        TDBCodeEdit* edit;
        const char* field;
        bool emptyPasses;
        const char* text;
    } lookups[] = {
        {edAccountType, "account_type", false, "тип счета не совпадает с выбранным типом документа"},
        {edIdType, "id_type", true, "тип идентификатора не совпадает с выбранным типом документа"},
        {edSchemeName, "scheme_name", true, "Наименование схемы кодировки не совпадает с выбранным типом документа"},
    };
    for (const auto& lookup : lookups) {
        // Blanks are trimmed first, so an identifier type of blanks only passes as empty. A value
        // that is not found adds its error to its own edit and the loop goes on, so up to three
        // errors can come from one call.
        const QString value = row->FieldByName(QString::fromLatin1(lookup.field)).AsString().trimmed();
        if ((value.isEmpty() && lookup.emptyPasses) || InDictionary(lookup.edit, value))
            continue;
        OrderSyntaxChecker().AddErrorInList(etError, QString::fromUtf8(lookup.text), -1, lookup.edit);
        ok = false;
    }
    return ok;
}

void TfrmDirectoryItemContrAccounts::SetChecks(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    AddRequiredCheck(QStringLiteral("account_type"), QStringLiteral("Тип счета"));
    // The box has no field behind it, so the control itself is checked, while the account type
    // above is checked by field name.
    AddEditCheck(cbSchemaType, QStringLiteral("Для документов"), ctRequired);
    // The ruler is created once and takes ReadOnly() as it stands at that moment; later calls only
    // refresh its checks. Without a dataset the method has already returned, so no ruler is made
    // then.
    if (!FIdRuler)
        FIdRuler = std::make_unique<TIdTFormRuler>(edAccountCode, edIdType, edOrganization, edSchemeName, Checks(), this,
                                                   ReadOnly());
    else
        FIdRuler->UpdateChecks();
}

void TfrmDirectoryItemContrAccounts::FixChanges()
{
    TfrmDirectoryItemBase::FixChanges();
    TDataSet* row = DataSource()->DataSet();
    TField* schema = row ? row->FindField(QStringLiteral("schema_type")) : nullptr;
    // A table without a schema_type column is accepted: the choice then only selects the
    // dictionaries and is not stored.
    if (!schema)
        return;
    const QString value = ContragentSchemaTypeOfIndex(cbSchemaType->currentIndex());
    // An unchanged choice ends here, so a browsed row is not put into edit mode for nothing. This
    // also leaves a null schema type as null when nothing is selected.
    if (schema->AsString() == value)
        return;
    if (row->State() == dsBrowse)
        row->Edit();
    // No choice is stored as null, not as an empty string.
    if (value.isEmpty())
        schema->SetValue(QVariant());
    else
        schema->SetAsString(value);
}

TfrmDirectoryItemContragentId::TfrmDirectoryItemContragentId(QWidget* parent) : TfrmDirectoryItemBase(parent)
{
    setObjectName(QStringLiteral("frmDirectoryItemContragentId"));
    setWindowTitle(QStringLiteral("Идентификатор стороны"));
    auto* grid = new QGridLayout;
    edCode = PageBuilder::TextEdit(pnBody, QStringLiteral("edCode"), QStringLiteral("code"), 255);
    // Both dictionary edits get their dictionaries in SetDataSet; the identifier and the
    // organization are plain text.
    edCodeType = PartadDictionaryEdit(pnBody, "edCodeType", "code_type", "Типы идентификаторов", 4);
    edOrganization =
        PageBuilder::TextEdit(pnBody, QStringLiteral("edOrganization"), QStringLiteral("organization"), 255);
    edSchemeName = PartadDictionaryEdit(pnBody, "edSchemeName", "scheme_name", "Схемы кодировки", 4);
    PageBuilder::GridRow(*grid, QStringLiteral("Идентификатор"), edCode);
    PageBuilder::GridRow(*grid, QStringLiteral("Тип идентификатора"), edCodeType);
    PageBuilder::GridRow(*grid, QStringLiteral("Организация,\r\nведущая справочник"), edOrganization);
    PageBuilder::GridRow(*grid, QStringLiteral("Наименование\r\nсхемы кодировки"), edSchemeName);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Prepare();
}

// The ruler is released here under the same conditions as in the account editor.
TfrmDirectoryItemContragentId::~TfrmDirectoryItemContragentId() = default;

void TfrmDirectoryItemContragentId::SetDataSet(TDataSet* DataSet)
{
    TfrmDirectoryItemBase::SetDataSet(DataSet);
    // The parameters are read at each binding, so a document opened with another schema type or
    // version takes effect the next time a row is set. Unlike the account editor, this one passes
    // a version and asks for pctPartadCode instead of pctBoth.
    TOpenDocParam& params = GetOpenDocParam();
    SetupDictionaryEdits({{edCodeType, "IDTP"}, {edSchemeName, "SCHM"}}, params.GetPBNS(QStringLiteral("SchemaType")),
                         params.GetPBNS(QStringLiteral("Version")), pctPartadCode);
}

void TfrmDirectoryItemContragentId::SetChecks(TDataSet* DataSet)
{
    // The base call runs even for a null dataset; only the ruler needs a row.
    TfrmDirectoryItemBase::SetChecks(DataSet);
    if (!DataSet)
        return;
    // The identifier's own code takes the place that the account number has in the account editor;
    // the other three edits play the same parts. This class adds no required checks itself and
    // leaves the dependencies between the four fields to the ruler.
    if (!FIdRuler)
        FIdRuler = std::make_unique<TIdTFormRuler>(edCode, edCodeType, edOrganization, edSchemeName, Checks(), this,
                                                   ReadOnly());
    else
        FIdRuler->UpdateChecks();
}
