/*
 * Copies a client record into two sets of tables: the shareholder rows of an owner list (the
 * Order62 methods) and the client directory (the OwnerList methods). Both first copy fields by
 * name through a mapping, then overwrite or fill the columns that need a translated code. The
 * client or shareholder row must exist with its key before the phone, document and bank methods
 * run, as they read the key from it. Columns missing on either side are skipped, so differing file
 * layouts pass without an error. Nothing here opens a transaction; that is left to the caller.
 */
#include "directories/requisites/import/ImportDbfToZelt.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "core/text/StrUtils.h"
#include "documents/reference/TextUtils.h"
#include "editing/LogViewer.h"
#include "editing/ports/OpenDocParam.h"


namespace {

// Under this transit type the test of the payee is overridden: bank requisites are written even
// when BENEFIC passes IsValidOrgName.
const QString kDbfTranzitRestr08 = QStringLiteral("4RESTR08");

// The source field's text, trimmed; empty when the source has no such field.
QString DbfSourceText(const TDataSet& source, const char* name)
{
    const TField* field = source.FindField(QLatin1String(name));
    return field ? field->AsString().trimmed() : QString();
}

// A value already typed as a date is taken directly. Anything else must be text such as
// "01.07.2002"; another format gives an invalid date, which callers have to test for.
QDate DbfSourceDate(const TDataSet& source, const char* name)
{
    const TField* field = source.FindField(QLatin1String(name));
    if (!field || field->IsNull())
        return {};
    const QVariant value = field->Value();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    return QDate::fromString(field->AsString().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// A value into the row's column when it has one, a text cut to its width.
void SetDbfColumn(TDataSet& row, const QString& column, const QVariant& value)
{
    TField* field = row.FindField(column);
    if (!field)
        return;
    // With a column of width 6, "1234567" is stored as "123456". Values that are not strings, and
    // columns reporting no width, are passed on uncut.
    if (value.typeId() == QMetaType::QString && IsStringFieldType(field->DataType()) && field->Size() > 0)
        field->SetValue(value.toString().left(field->Size()));
    else
        field->SetValue(value);
}

// Reads back a column of the row being built. It sees the value after any cut to width, and gives
// empty text when the row has no such column.
QString DbfColumnText(const TDataSet& row, const char* column)
{
    const TField* field = row.FindField(QLatin1String(column));
    return field ? field->AsString().trimmed() : QString();
}

// A row just appended is already open and must stay an insert, so Edit is called only when the row
// is in neither state.
void EnsureDbfRowEditing(TDataSet& row)
{
    if (row.State() != dsEdit && row.State() != dsInsert)
        row.Edit();
}

int NextDbfRowId(const char* counter)
{
    return GetCounterList()->GetNextID(QLatin1String(counter));
}

// Each pair is source name, then target name; a null target keeps the source name, so {"Birthday",
// nullptr} copies Birthday to Birthday.
TFieldMappingCollection DbfFieldPairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    TFieldMappingCollection map;
    for (const auto& [source, target] : pairs)
        map.Add(QLatin1String(source), QLatin1String(target ? target : source));
    return map;
}

// Whose phone or document a row is: the key column, its value and the kind
// of person ("O2" a shareholder of an owner list, "DO" a directory client).
struct TDbfPersonKey
{
    QString column;
    QVariant value;
    QString personType;
};

// A client without a phone gets no row, and the test comes before the counter so that no phone_id
// is taken for him. The person key lets the same code serve both sets of tables.
void AppendDbfPhone(const TDataSet& source, TDataSet& phones, const TDbfPersonKey& person)
{
    const QString phone = DbfSourceText(source, "Phone");
    if (phone.isEmpty())
        return;
    phones.Append();
    SetDbfColumn(phones, QStringLiteral("phone_id"), NextDbfRowId("phone_id"));
    SetDbfColumn(phones, person.column, person.value);
    SetDbfColumn(phones, QStringLiteral("person_type"), person.personType);
    SetDbfColumn(phones, QStringLiteral("phone_type"), QStringLiteral("BIZZ"));
    SetDbfColumn(phones, QStringLiteral("phone_num"), phone);
    phones.Post();
}

void AppendDbfRegDoc(const TDataSet& source, TDataSet& regDocs, const TDbfPersonKey& person)
{
    const QString number = DbfSourceText(source, "NNDoc");
    const QString org = DbfSourceText(source, "Where2");
    const QString place = DbfSourceText(source, "Reg_place");
    const QString series = DbfSourceText(source, "Ser");
    const QDate issued = DbfSourceDate(source, "Where1");
    // The date is tested as text, not as the parsed value: a date that can't be read still counts
    // as data and yields a row without doc_date. A document kind in docum with nothing else filled
    // in yields no row.
    if (number.isEmpty() && org.isEmpty() && place.isEmpty() && series.isEmpty() && DbfSourceText(source, "Where1").isEmpty())
        return;
    const QString docum = DbfSourceText(source, "docum");
    // Country goes in as the file's three-letter code, since the check inside compares it with
    // "RUS"; the translated "RU" would never match.
    const QString docType =
        DbfCodes::DocTypeCodeFromDbf(docum, DbfSourceText(source, "Type"), DbfSourceText(source, "Country"),
                                     DbfSourceText(source, "Tax_type"), series, number, issued);
    regDocs.Append();
    SetDbfColumn(regDocs, QStringLiteral("person_reg_doc_id"), NextDbfRowId("person_reg_doc_id"));
    SetDbfColumn(regDocs, person.column, person.value);
    SetDbfColumn(regDocs, QStringLiteral("person_type"), person.personType);
    SetDbfColumn(regDocs, QStringLiteral("doc_type"), docType);
    if (issued.isValid())
        SetDbfColumn(regDocs, QStringLiteral("doc_date"), issued);
    SetDbfColumn(regDocs, QStringLiteral("org"), org);
    SetDbfColumn(regDocs, QStringLiteral("doc_place"), place);
    SetDbfColumn(regDocs, QStringLiteral("doc_num"), number);
    SetDbfColumn(regDocs, QStringLiteral("doc_ser"), series);
    // The name depends on both the file's kind and the code worked out above: docum "3" with "00"
    // gets the military card's name, while a specific code leaves the name empty.
    SetDbfColumn(regDocs, QStringLiteral("doc_type_name"), DbfCodes::DocTypeNameFromDbf(docum, docType));
    regDocs.Post();
}

// The identity number has room for 6 characters: a longer one is cut, and the
// protocol says whose.
void WarnIfIdentNoCut(const TDataSet& source, const QString& code)
{
    // This only writes the warning. The cut itself happens in SetDbfColumn and follows the
    // column's width, so the 6 here has to agree with the width of the iin column.
    if (DbfSourceText(source, "ident_no").size() > 6)
        AddToActionLog(QStringLiteral("[Предупреждение]У клиента\"%1\" поле ИИН будет обрезано до 6 символов").arg(code));
}

} // namespace

// Copies values untrimmed, and blank ones too, so a blank source field can replace what the target
// held. The target row must already be open for editing. Where two pairs name the same target, the
// later one wins.
void CopyMappedFields(const TFieldMappingCollection& map, const TDataSet& source, TDataSet& target)
{
    for (const TFieldMappingItem& item : map) {
        const TField* field = source.FindField(item.Source);
        if (field && target.FindField(item.Target))
            SetDbfColumn(target, item.Target, field->Value());
    }
}

// Case is ignored in the name looked up. The sort order makes the choice repeatable when several
// rows match, and no match gives an empty string.
QString FindCompareField(const QString& etalonField)
{
    return GetParamValue(QStringLiteral("select find_field from compare_field where upper(etalon_field) = upper(:P0) "
                                        "order by find_field"),
                         {etalonField})
        .toString();
}

// The result tells whether the source has the exemption fields at all, not whether this client is
// exempt: a client without "Y" still returns true. The shareholder row is left open for the caller
// to post.
bool TTaxExemptImporter::DbfTaxExemptToOrder62(const TDataSet& source, TDataSet& taxExempts, TDataSet& shareholder)
{
    // A negative value means the source has not been looked at yet. The answer is then kept for
    // later records, so one importer must stay with sources of the same layout.
    if (FHasFields < 0)
        FHasFields = source.FindField(QStringLiteral("tax_exempt")) && source.FindField(QStringLiteral("tax_doc")) ? 1 : 0;
    if (FHasFields == 0)
        return false;
    if (DbfSourceText(source, "tax_exempt") != QLatin1String("Y"))
        return true;
    EnsureDbfRowEditing(shareholder);
    SetDbfColumn(shareholder, QStringLiteral("tax_exempt_indicator"), QStringLiteral("Y"));
    const QString document = DbfSourceText(source, "tax_doc");
    // Without a document the shareholder is still marked exempt, but no exemption row is added.
    if (!document.isEmpty()) {
        const QVariant holder = shareholder.FieldByName(QStringLiteral("ol_shareholder_id")).Value();
        taxExempts.Append();
        SetDbfColumn(taxExempts, QStringLiteral("ol_shareholder_id"), holder);
        SetDbfColumn(taxExempts, QStringLiteral("ol_tax_exempt_id"), NextDbfRowId("ol_tax_exempt_id"));
        SetDbfColumn(taxExempts, QStringLiteral("tax_document_type_code"), QStringLiteral("OTHR"));
        SetDbfColumn(taxExempts, QStringLiteral("narrative"), document);
        taxExempts.Post();
    }
    return true;
}

// Builds the mappings once per object. The source names on the left belong to the client file, and
// the same field can go to different columns: JIndeks becomes reg_index in the directory but index
// for a shareholder, and BENEF_INN becomes inn or pay_inn. When a column is added to one mapping,
// check whether its counterpart needs it under another name.
TImportDbfToZelt::TImportDbfToZelt()
    : FMapAnketaOwnerList(DbfFieldPairs({{"OwnerID", "person_code"},
                                 {"INN", "inn"},
                                 {"Ident_No", "iin"},
                                 {"Birthday", nullptr},
                                 {"JIndeks", "reg_index"},
                                 {"Country", "country"},
                                 {"PCOUNTRY", "post_country"},
                                 {"Indeks", "post_index"},
                                 {"JAdres", "reg_address"},
                                 {"Adres", "post_address"},
                                 {"name", nullptr}})),
      FMapAnketaOrder62(DbfFieldPairs({{"inn", nullptr},
                               {"Ident_NO", "iin"},
                               {"Birthday", nullptr},
                               {"JAdres", "address"},
                               {"Adres", "post_address"},
                               {"JIndeks", "index"},
                               {"Indeks", "post_index"},
                               {"name", nullptr},
                               {"AUTH_INF", "authorization_info"}})),
      FMapBanksOwnerList(DbfFieldPairs({{"BANK_NAME", "bank_name"},
                                {"Bank_Town", "bank_city"},
                                {"BANK_BIK", "bank_bic"},
                                {"CORR_ACC", "bank_corr"},
                                {"BENEF_INN", "inn"},
                                {"Bank_ACC", "pay_accoun"},
                                {"Oper_ACC", "addition"},
                                {"BENEFIC", "pay_name"}})),
      FMapBanksOrder62(DbfFieldPairs({{"BANK_NAME", "bank_name"},
                              {"BENEFIC", "pay_name"},
                              {"BENEF_INN", "pay_inn"},
                              {"CORR_ACC", "bank_corr_code"},
                              {"Bank_ACC", "pay_account_code"},
                              {"Bank_BIK", "ruic"},
                              {"Bank_Town", "bank_city"},
                              {"OPER_ACC", "pay_add_info"}})),
      FMapCurrencyBanksOrder62(DbfFieldPairs({{"currency_c", nullptr}, {"ow_acc_n1", nullptr}, {"ow_acc_n2", nullptr},
                                      {"ow_addr1", nullptr},   {"ow_addr2", nullptr},  {"ow_acc", nullptr},
                                      {"ow_swift", nullptr},   {"ow_bn_n1", nullptr},  {"ow_bn_n2", nullptr},
                                      {"ow_bn_a1", nullptr},   {"ow_bn_a2", nullptr},  {"ow_b_swift", nullptr},
                                      {"bank_acc_c", nullptr}, {"md_bn_n1", nullptr},  {"md_bn_n2", nullptr},
                                      {"md_bn_a1", nullptr},   {"md_bn_a2", nullptr},  {"md_b_swift", nullptr},
                                      {"add_info", "bp_add_info"}}))
{
}

// A type set on the object takes precedence; otherwise the parameter is read anew on each call, so
// a change to it takes effect without a new object.
QString TImportDbfToZelt::TranzitType()
{
    if (!FTranzitTypeSet)
        return GetOpenDocParam().GetPBNS(QStringLiteral("TranzitType"));
    return FTranzitType;
}

// The caller must have the shareholder row open and sh_dtl_code filled in, because the mapping
// does not supply it and the account code is built from it. The row is not posted here, so the
// caller can go on filling it.
void TImportDbfToZelt::DbfAnketaToOrder62(const TDataSet& source, TDataSet& shareholder)
{
    CopyMappedFields(FMapAnketaOrder62, source, shareholder);
    const QString code = DbfColumnText(shareholder, "sh_dtl_code").toUpper();
    WarnIfIdentNoCut(source, code);
    SetDbfColumn(shareholder, QStringLiteral("sh_dtl_code"), code);
    const QString type = DbfSourceText(source, "Type");
    const QString taxType = DbfSourceText(source, "TAX_TYPE");
    const QString personType = DbfCodes::PersonTypeFromDbf(type);
    const QString name = DbfSourceText(source, "name");
    SetDbfColumn(shareholder, QStringLiteral("individual_or_entity"), personType);
    SetDbfColumn(shareholder, QStringLiteral("short_name"),
              personType == QLatin1String("LEGL") ? AbbreviateLegalForms(name) : name);
    const QString country = CountryFromDbf(DbfSourceText(source, "Country"));
    SetDbfColumn(shareholder, QStringLiteral("nationality"), country);
    SetDbfColumn(shareholder, QStringLiteral("country"), country);
    // Only an empty postal country falls back to the country of registration. One that is given
    // but not found in the countries table leaves post_country empty.
    const QString postCountry = DbfSourceText(source, "PCOUNTRY");
    SetDbfColumn(shareholder, QStringLiteral("post_country"),
              postCountry.isEmpty() ? country : CountryFromDbf(postCountry));
    const QString accountType = DbfCodes::AccountTypeFromDbf(DbfSourceText(source, "Depo_Type"));
    SetDbfColumn(shareholder, QStringLiteral("account_type"), accountType);
    SetDbfColumn(shareholder, QStringLiteral("tax_status_code"), DbfCodes::TaxCategoryFromDbf(taxType, type));
    // Filled only when empty, so a "Y" already set by DbfTaxExemptToOrder62 is kept.
    if (DbfColumnText(shareholder, "tax_exempt_indicator").isEmpty())
        SetDbfColumn(shareholder, QStringLiteral("tax_exempt_indicator"), QStringLiteral("N"));
    SetDbfColumn(shareholder, QStringLiteral("payment_from_nominee"), QStringLiteral("N"));
    SetDbfColumn(shareholder, QStringLiteral("nonresident_type"), DbfCodes::NonresidentTypeFromDbf(taxType, type));
    // For code "A1" and Depo_Type "1" the account type is "02" and the account code "A1_02".
    SetDbfColumn(shareholder, QStringLiteral("account_code"), code + QLatin1Char('_') + accountType);
    // Looks at the finished columns, not at the file. As post_country may have come from the
    // country of registration, a recognised country alone is enough to fill post_name.
    if (!DbfColumnText(shareholder, "post_country").isEmpty() || !DbfColumnText(shareholder, "post_index").isEmpty() ||
        !DbfColumnText(shareholder, "post_address").isEmpty())
        SetDbfColumn(shareholder, QStringLiteral("post_name"), name);
    const std::pair<const char*, QString> questionnaire[] = {
        {"ZQ_OWN_STATUS", DbfCodes::OwnStatusFromDbf(type)},
        {"ZQ_TAX_TYPE", DbfCodes::TaxTypeFromDbf(type, taxType)},
        {"ZQ_PAY_TYPE", DbfCodes::PayTypeFromDbf(type)},
        {"ZQ_ACC_TYPE", QStringLiteral("1")},
    };
    // Only empty columns are filled, so values already in the row win; DbfAnketaToOwnerList, by
    // contrast, sets the same four columns outright.
    for (const auto& [column, value] : questionnaire)
        if (DbfColumnText(shareholder, column).isEmpty())
            SetDbfColumn(shareholder, QLatin1String(column), value);
}

// The shareholder row must already hold its ol_shareholder_id, which becomes the phone's link to
// the person.
void TImportDbfToZelt::DbfPhoneToOrder62(const TDataSet& source, TDataSet& phones, const TDataSet& shareholder)
{
    AppendDbfPhone(source, phones, {QStringLiteral("ol_shareholder_id"),
                                    shareholder.FieldByName(QStringLiteral("ol_shareholder_id")).Value(),
                                    QStringLiteral("O2")});
}

void TImportDbfToZelt::DbfPersonRegDocToOrder62(const TDataSet& source, TDataSet& regDocs, const TDataSet& shareholder)
{
    AppendDbfRegDoc(source, regDocs, {QStringLiteral("ol_shareholder_id"),
                                      shareholder.FieldByName(QStringLiteral("ol_shareholder_id")).Value(),
                                      QStringLiteral("O2")});
}

// Keeps a payee name that is already there and otherwise takes the client's: "Client" with
// OPER_NAME "Branch 5" becomes "Client, Branch 5". The branch is added on each call, so call it
// once per row. The row is left open, and the caller has to post it.
void TImportDbfToZelt::FillPayName(const TDataSet& source, TDataSet& row)
{
    EnsureDbfRowEditing(row);
    if (DbfColumnText(row, "pay_name").isEmpty())
        SetDbfColumn(row, QStringLiteral("pay_name"), DbfSourceText(source, "NAME"));
    const QString branch = DbfSourceText(source, "OPER_NAME");
    if (!branch.isEmpty())
        SetDbfColumn(row, QStringLiteral("pay_name"), DbfColumnText(row, "pay_name") + QStringLiteral(", ") + branch);
}

// Has three outcomes: income paid through the nominee sets a flag and copies no requisites,
// currency requisites go into a bank row of their own, and ruble ones go into the shareholder row
// itself. Only the ruble path posts the shareholder; the other two leave that row in edit state.
void TImportDbfToZelt::DbfBanksToOrder62(const TDataSet& source, TDataSet& shareholder, TDataSet& bankProps)
{
    EnsureDbfRowEditing(shareholder);
    if (TranzitType() != kDbfTranzitRestr08 && IsValidOrgName(DbfSourceText(source, "BENEFIC"))) {
        SetDbfColumn(shareholder, QStringLiteral("payment_from_nominee"), QStringLiteral("Y"));
        return;
    }
    // Any kind of requisites other than ruble takes this path. It writes to bankProps and leaves
    // the shareholder's own bank columns as they were.
    if (FBankPropType != bptRuble) {
        const QVariant holder = shareholder.FieldByName(QStringLiteral("ol_shareholder_id")).Value();
        bankProps.Append();
        SetDbfColumn(bankProps, QStringLiteral("ol_shareholder_id"), holder);
        SetDbfColumn(bankProps, QStringLiteral("person_type"), QStringLiteral("O2"));
        SetDbfColumn(bankProps, QStringLiteral("prop_curr"), QStringLiteral("C"));
        CopyMappedFields(FMapCurrencyBanksOrder62, source, bankProps);
        bankProps.Post();
        return;
    }
    CopyMappedFields(FMapBanksOrder62, source, shareholder);
    // Must follow the mapping, which may bring a pay_name from BENEFIC: the client's name is used
    // only if that is still empty.
    if (FSubstitutePayName)
        FillPayName(source, shareholder);
    shareholder.Post();
}

// The importer is a member, so its check for the exemption fields is made once for the life of
// this object.
bool TImportDbfToZelt::DbfTaxExemptToOrder62(const TDataSet& source, TDataSet& taxExempts, TDataSet& shareholder)
{
    return FTaxExemptImporter.DbfTaxExemptToOrder62(source, taxExempts, shareholder);
}

// Completes and posts the owner row. The caller has set owner_list_id before this, and the other
// OwnerList methods read it from the posted row.
void TImportDbfToZelt::DbfAnketaToOwnerList(const TDataSet& source, TDataSet& owner)
{
    EnsureDbfRowEditing(owner);
    // Copied first because the steps below refine it: person_code is put into capitals, and the
    // raw postal country code is replaced by its two-letter form.
    CopyMappedFields(FMapAnketaOwnerList, source, owner);
    WarnIfIdentNoCut(source, DbfColumnText(owner, "person_code"));
    SetDbfColumn(owner, QStringLiteral("person_code"), DbfColumnText(owner, "person_code").toUpper());
    const QString type = DbfSourceText(source, "Type");
    const QString taxType = DbfSourceText(source, "TAX_TYPE");
    const QString personType = DbfCodes::PersonTypeFromDbf(type);
    const QString name = DbfSourceText(source, "name");
    SetDbfColumn(owner, QStringLiteral("person_type"), personType);
    SetDbfColumn(owner, QStringLiteral("short_name"),
                 personType == QLatin1String("LEGL") ? AbbreviateLegalForms(name) : name);
    const QString country = CountryFromDbf(DbfSourceText(source, "Country"));
    SetDbfColumn(owner, QStringLiteral("reg_country"), country);
    SetDbfColumn(owner, QStringLiteral("nationality"), country);
    const QString postCountry = DbfSourceText(source, "PCOUNTRY");
    SetDbfColumn(owner, QStringLiteral("post_country"), postCountry.isEmpty() ? country : CountryFromDbf(postCountry));
    SetDbfColumn(owner, QStringLiteral("nonresident_type"), DbfCodes::NonresidentTypeFromDbf(taxType, type));
    SetDbfColumn(owner, QStringLiteral("tax_category"), DbfCodes::TaxCategoryFromDbf(taxType, type));
    SetDbfColumn(owner, QStringLiteral("ZQ_OWN_STATUS"), DbfCodes::OwnStatusFromDbf(type));
    SetDbfColumn(owner, QStringLiteral("ZQ_TAX_TYPE"), DbfCodes::TaxTypeFromDbf(type, taxType));
    SetDbfColumn(owner, QStringLiteral("ZQ_PAY_TYPE"), DbfCodes::PayTypeFromDbf(type));
    SetDbfColumn(owner, QStringLiteral("ZQ_ACC_TYPE"), QStringLiteral("1"));
    // Tested after post_country has been settled, so a country taken over from the registration
    // address also brings in the receiver's name.
    if (!DbfColumnText(owner, "post_country").isEmpty() || !DbfColumnText(owner, "post_index").isEmpty() ||
        !DbfColumnText(owner, "post_address").isEmpty())
        SetDbfColumn(owner, QStringLiteral("receiver"), name);
    owner.Post();
}

void TImportDbfToZelt::DbfPhoneToOwnerList(const TDataSet& source, TDataSet& phones, const TDataSet& owner)
{
    AppendDbfPhone(source, phones, {QStringLiteral("person_id"),
                                    owner.FieldByName(QStringLiteral("owner_list_id")).Value(), QStringLiteral("DO")});
}

void TImportDbfToZelt::DbfPersonRegDocToOwnerList(const TDataSet& source, TDataSet& regDocs, const TDataSet& owner)
{
    AppendDbfRegDoc(source, regDocs, {QStringLiteral("person_id"),
                                      owner.FieldByName(QStringLiteral("owner_list_id")).Value(), QStringLiteral("DO")});
}

// Adds and posts one bank row for the client. It stays the current row, which
// DbfAccountToOwnerList relies on when it links the row to the account.
void TImportDbfToZelt::DbfBanksToOwnerList(const TDataSet& source, TDataSet& bankProps, const TDataSet& owner)
{
    const QVariant ownerId = owner.FieldByName(QStringLiteral("owner_list_id")).Value();
    bankProps.Append();
    SetDbfColumn(bankProps, QStringLiteral("bank_prop_id"), NextDbfRowId("bank_prop_id"));
    SetDbfColumn(bankProps, QStringLiteral("owner_list_id"), ownerId);
    CopyMappedFields(FMapBanksOwnerList, source, bankProps);
    bankProps.Post();
}

// Writes the account, then the bank requisites, then the row linking the two, in that order
// because the link takes its values from both. The account type here is fixed at "01" and
// Depo_Type is not read, so OwnerID "A1" gives account "A1_01".
void TImportDbfToZelt::DbfAccountToOwnerList(const TDataSet& source, TDataSet& accounts, const TDataSet& owner,
                                             TDataSet& bankPropAccounts, TDataSet& bankProps)
{
    const bool payeeIsDepository = IsValidOrgName(DbfSourceText(source, "BENEFIC"));
    const QString accountType = QStringLiteral("01");
    const QString accountCode = DbfSourceText(source, "OwnerID") + QStringLiteral("_01");
    accounts.Append();
    SetDbfColumn(accounts, QStringLiteral("owner_list_id"), owner.FieldByName(QStringLiteral("owner_list_id")).Value());
    SetDbfColumn(accounts, QStringLiteral("owner_account_id"), NextDbfRowId("owner_account_id"));
    SetDbfColumn(accounts, QStringLiteral("account_code"), accountCode);
    SetDbfColumn(accounts, QStringLiteral("account_type"), accountType);
    // When the payee passes the test, income transfer is switched on here and authorizat_receipt
    // is set just below; otherwise that second column is not touched.
    SetDbfColumn(accounts, QStringLiteral("transfer_income"), payeeIsDepository ? QStringLiteral("Y") : QStringLiteral("N"));
    SetDbfColumn(accounts, QStringLiteral("tax_concession"), QStringLiteral("N"));
    if (payeeIsDepository)
        SetDbfColumn(accounts, QStringLiteral("authorizat_receipt"), QStringLiteral("Y"));
    accounts.Post();
    // Income paid to the depository needs no requisites of the client's own.
    if (payeeIsDepository && TranzitType() != kDbfTranzitRestr08)
        return;
    DbfBanksToOwnerList(source, bankProps, owner);
    bankPropAccounts.Append();
    SetDbfColumn(bankPropAccounts, QStringLiteral("bank_prop_acc_id"), NextDbfRowId("bank_prop_acc_id"));
    // The values are read back from the current rows of both tables, so neither may be moved to
    // another record between its Post and this point.
    SetDbfColumn(bankPropAccounts, QStringLiteral("bank_prop_id"), bankProps.FieldByName(QStringLiteral("bank_prop_id")).Value());
    SetDbfColumn(bankPropAccounts, QStringLiteral("account_type"), accounts.FieldByName(QStringLiteral("account_type")).Value());
    SetDbfColumn(bankPropAccounts, QStringLiteral("account_code"), accounts.FieldByName(QStringLiteral("account_code")).Value());
    if (FSubstitutePayName) {
        // The bank row was already posted by DbfBanksToOwnerList. FillPayName opens it again for
        // editing, which is why it needs the second Post.
        FillPayName(source, bankProps);
        bankProps.Post();
    }
    bankPropAccounts.Post();
}
