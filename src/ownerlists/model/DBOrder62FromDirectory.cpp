// Owners of the directory of owners copied into an owner list: the kind and
// currency of bank requisites the list takes, and the copy of an owner's
// questionnaire, account and requisites into the current shareholder. The
// directory is read here with its own statements, never through the
// directory window's data.
#include "ownerlists/model/DBOrder62.h"

#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "ownerlists/model/DictOrderCopy.h"
#include "ownerlists/model/DisabledFields.h"
#include "ownerlists/model/INNComparator.h"
#include "ownerlists/services/CorpActionQueries.h"

#include <memory>

namespace {

const QString kHolderId = QStringLiteral("ol_shareholder_id");

// Hands back an open query whether or not the code is known, so callers test Eof before they read
// a field. The whole row is selected because it serves both as the source of the copy and as the
// input of DisabledFieldsOfOwner.
std::unique_ptr<TKVBQuery> OwnerByCode(const QString& personCode)
{
    return OpenParamQuery(QStringLiteral("select * from rd_owner_list where person_code = :P0"), {personCode},
                          {ftString});
}

// A column the dataset lacks reads the same as a null or blank one: empty text. Callers that
// compare the result with "Y" therefore take a missing flag as not set.
QString DirectoryRowText(const TDataSet& row, const QString& field)
{
    const TField* found = row.FindField(field);
    return found ? found->AsString().trimmed() : QString();
}

// Empties the named columns of the current row; True when one held a value.
bool ClearRowFields(TDataSet& row, const QStringList& fields)
{
    bool changed = false;
    for (const QString& name : fields) {
        TField* field = row.FindField(name);
        if (!field || field->AsString().isEmpty())
            continue;
        // The row enters edit only once a field with a value is met, so a row with nothing to
        // clear stays in browse; one already in edit or insert is used as it is.
        if (row.State() == dsBrowse)
            row.Edit();
        field->SetValue(QVariant());
        changed = true;
    }
    return changed;
}

// Writes only on a difference, so an equal value neither opens an edit nor counts as a change.
// Empty text is stored as null. The column must exist here, unlike in ClearRowFields, which skips
// absent ones.
bool SetRowText(TDataSet& row, const QString& field, const QString& value)
{
    TField& target = row.FieldByName(field);
    if (target.AsString() == value)
        return false;
    if (row.State() == dsBrowse)
        row.Edit();
    target.SetValue(value.isEmpty() ? QVariant() : QVariant(value));
    return true;
}

// Lets the copy routines finish a row without knowing whether any step opened an edit; a row in
// browse is left alone.
void PostIfEdited(TDataSet& row)
{
    if (row.State() == dsEdit || row.State() == dsInsert)
        row.Post();
}

// The directory's detail rows of an owner, as the owner list keeps them under
// a shareholder.
struct TOwnerDetail
{
    int set;
    int kind;
    // Spliced into the statement text, since a table name cannot be bound as a parameter; it must
    // stay a literal from the list below.
    const char* table;
};
// CopyAnketFromDirectory runs the same select for each entry, so a table added here needs the
// person_type and person_id columns.
const TOwnerDetail kOwnerDetails[] = {
    {o62PersonRegDocs, tkRegDocs, "person_reg_docs"},
    {o62Phones, tkPhones, "phones"},
    {o62Codes, tkCodes, "ol_codes"},
};

} // namespace

TBankPropType TDBOrder62::BankPropType()
{
    if (FRegisterListType == rltRestr08)
        return bptRuble;
    // The corporate action's currency takes precedence over the document's own. Trimming and upper
    // case come before the comparison: " rur " becomes "RUR" and is ruble, "usd" becomes "USD" and
    // is a currency.
    const QString currency =
        (ThereIsCorpAction() ? GetCorpActionCurrencyCode(FCorpActionId) : CurrencyCode()).trimmed().toUpper();
    if (currency.isEmpty() || currency == QLatin1String("RUB") || currency == QLatin1String("RUR"))
        return bptRuble;
    return bptCurrency;
}

QString TDBOrder62::CurrencyCode()
{
    if (FRegisterListType == rltRestr08)
        return QStringLiteral("RUB");
    // An open header is preferred to the table, so a currency entered there but not yet stored
    // already counts.
    if (FOrder62 && FOrder62->Active())
        return DirectoryRowText(*FOrder62, QStringLiteral("currency_code"));
    return GetParamValue(QStringLiteral("select currency_code from ol_order62 where doc_id = :P0"), {FDocId},
                         {ftInteger})
        .toString()
        .trimmed();
}

bool TDBOrder62::CheckCurrencyCode()
{
    if (BankPropType() != bptCurrency)
        return true;
    const TKVBADOClientDataSet& bankProps = tbl(o62BankProps);
    if (bankProps.IsEmpty())
        return true;
    // A requisite row without a currency passes, since it contradicts nothing; "USD" in the row
    // against "EUR" in the document fails.
    const QString currency = DirectoryRowText(bankProps, QStringLiteral("currency_c"));
    return currency.isEmpty() || currency == CurrencyCode();
}

// Copies the owner's row first and then the detail sets of kOwnerDetails, gathering into one flag
// whether any step changed something. The shareholder's row is already posted when the details are
// written.
bool TDBOrder62::CopyAnketFromDirectory(const QString& personCode)
{
    if (personCode.isEmpty())
        return false;
    const std::unique_ptr<TKVBQuery> owner = OwnerByCode(personCode);
    TKVBADOClientDataSet& holders = tblShareholders();
    if (owner->Eof() || holders.IsEmpty())
        return false;
    const QStringList disabled = DisabledFieldsOfOwner(*this, *owner);
    // An edit left open by the caller is settled first, so that the copy begins an edit of its
    // own.
    holders.CheckBrowseMode();
    holders.Edit();
    bool changed = CopyRecordDictToOrder(tkOwner, holders, *owner, disabled);
    // The copy is given the disabled fields to leave out, so values they held before would survive
    // without this clearing. The |= matters: a short-circuit || would skip the clearing whenever
    // the copy had changed something.
    changed |= ClearRowFields(holders, disabled);
    PostIfEdited(holders);
    const int holderId = holders.FieldByName(kHolderId).AsInteger();
    const int ownerId = owner->FieldByName(QStringLiteral("owner_list_id")).AsInteger();
    // The details follow the shareholder by themselves: a forced refilter
    // would also move the shareholders back to their first row.
    for (const TOwnerDetail& detail : kOwnerDetails) {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select * from %1 where person_type = 'DO' and person_id = :P0").arg(QLatin1String(detail.table)),
            {ownerId}, {ftInteger});
        changed |= CopyRecordsDictToOrder(detail.kind, tbl(detail.set), *rows, {}, holderId);
    }
    return changed;
}

// The flag is reset before the owner is looked up, so an unknown code reports False. A shareholder
// changed here stays in edit, and posting is up to the caller.
void TDBOrder62::CopyAddInfoFromDirectory(const QString& personCode, bool& disabledAddInfoField)
{
    disabledAddInfoField = false;
    const std::unique_ptr<TKVBQuery> owner = OwnerByCode(personCode);
    TKVBADOClientDataSet& holders = tblShareholders();
    if (owner->Eof() || holders.IsEmpty())
        return;
    const QString addInfo = QStringLiteral("add_info");
    if (DisabledFieldsOfOwner(*this, *owner).contains(addInfo)) {
        disabledAddInfoField = true;
        // Emptiness is tested before TryEdit, so a shareholder with nothing to clear is not put
        // into edit.
        if (!holders.FieldByName(addInfo).AsString().isEmpty() && TryEdit(holders))
            holders.FieldByName(addInfo).SetValue(QVariant());
    } else if (TryEdit(holders)) {
        holders.FieldByName(addInfo).SetValue(owner->FieldByName(addInfo).Value());
    }
}

bool TDBOrder62::CopyAccountFromDirectory(const QString& personCode, const QString& accountType,
                                          const QString& accountCode)
{
    if (personCode.isEmpty() || accountType.isEmpty() || accountCode.isEmpty())
        return false;
    const std::unique_ptr<TKVBQuery> owner = OwnerByCode(personCode);
    TKVBADOClientDataSet& holders = tblShareholders();
    // The edit opens before the account is looked up, so a False for an unknown account can also
    // leave the shareholder in edit.
    if (owner->Eof() || !TryEdit(holders) || holders.IsEmpty())
        return false;
    // The subquery puts the owner's name beside the account's columns, so the record copy finds
    // both in one source row.
    const std::unique_ptr<TKVBQuery> account = OpenParamQuery(
        QStringLiteral("select a.*, (select o.name from rd_owner_list o where o.owner_list_id = a.owner_list_id) as name "
                       "from rd_owner_account a where a.owner_list_id = :P0 and a.account_type = :P1 "
                       "and a.account_code = :P2"),
        {owner->FieldByName(QStringLiteral("owner_list_id")).AsInteger(), accountType, accountCode},
        {ftInteger, ftString, ftString});
    if (account->Eof())
        return false;
    bool changed = CopyRecordDictToOrder(tkAccount, holders, *account, DisabledFieldsOfOwner(*this, *owner));
    // Exemptions hang on the account, not on the owner, hence the key from the account row just
    // read.
    const std::unique_ptr<TKVBQuery> exemptions =
        OpenParamQuery(QStringLiteral("select * from rd_tax_exemption where owner_account_id = :P0"),
                       {account->FieldByName(QStringLiteral("owner_account_id")).AsInteger()}, {ftInteger});
    changed |= CopyRecordsDictToOrder(tkTaxExempts, tbl(o62TaxExempts), *exemptions, {},
                                      holders.FieldByName(kHolderId).AsInteger());
    return changed;
}

// Ruble requisites are written into the shareholder's own row, currency ones into a separate row
// of the bank requisites set. Most branches below follow from that difference.
bool TDBOrder62::CopyBankPropFromDirectory(const QString& personCode, const QString& accountType,
                                           const QString& accountCode, TBankPropType bankPropType,
                                           const QString& currencyCode)
{
    if (personCode.isEmpty() || accountType.isEmpty() || accountCode.isEmpty())
        return false;
    // The owner's tax_category and person_type travel with each requisite because this row later
    // stands in for the owner's row in DisabledFieldsOfOwner.
    QString sql = QStringLiteral(
        "select ol.tax_category, ol.person_type, bp.* from (rd_owner_list as ol inner join rd_bank_prop as bp "
        "on ol.owner_list_id = bp.owner_list_id) inner join rd_bank_prop_acc as bpa on bp.bank_prop_id = "
        "bpa.bank_prop_id where ol.person_code = :P0 and bpa.account_type = :P1 and bpa.account_code = :P2 "
        "and bp.bank_prop_type = :P3");
    QVariantList values{personCode, accountType, accountCode, BankPropTypeToCode(bankPropType)};
    // The text and the value list must grow together: the currency is the fifth value and so binds
    // to :P4.
    if (bankPropType != bptRuble) {
        sql += QStringLiteral(" and bp.currency_c = :P4");
        values << currencyCode;
    }
    const std::unique_ptr<TKVBQuery> requisites = OpenParamQuery(sql, values);
    TKVBADOClientDataSet& holders = tblShareholders();
    if (holders.IsEmpty() || !TryEdit(holders))
        return false;
    TKVBADOClientDataSet& bankProps = tbl(o62BankProps);
    bool changed = false;
    // The old rows are replaced before the query result is looked at, so a currency list ends with
    // one row even when the directory has no matching requisites; that row then holds just the
    // link and the two marks set here.
    if (bankPropType == bptCurrency) {
        const int holderId = holders.FieldByName(kHolderId).AsInteger();
        bankProps.CheckBrowseMode();
        if (!bankProps.IsEmpty()) {
            // The set shows only the current shareholder's rows, so emptying it leaves the
            // requisites of others untouched.
            while (!bankProps.IsEmpty()) {
                bankProps.First();
                bankProps.Delete();
            }
            // This field sits on the shareholder but belongs to the requisites just deleted, so it
            // goes with them.
            ClearRowFields(holders, {QStringLiteral("authorization_info")});
        }
        bankProps.Append();
        bankProps.FieldByName(kHolderId).SetValue(holderId);
        bankProps.FieldByName(QStringLiteral("person_type")).SetValue(QStringLiteral("O2"));
        // Set outright, so the row is a currency one whatever CurrencyBankProps gives new rows.
        bankProps.FieldByName(QStringLiteral("prop_curr")).SetValue(QStringLiteral("C"));
    }
    // Without requisites in the directory the shareholder still takes the account's type and code.
    // For the ruble kind the payee fields are emptied too, so that requisites of an earlier
    // account do not remain beside the new one.
    if (requisites->Eof()) {
        SetRowText(holders, QStringLiteral("account_type"), accountType);
        SetRowText(holders, QStringLiteral("account_code"), accountCode);
        if (bankPropType == bptRuble)
            changed = ClearPayeeBankProps(holders);
    } else {
        QStringList disabled = DisabledFieldsOfOwner(*this, *requisites);
        if (bankPropType == bptRuble) {
            changed = CopyRecordDictToOrder(tkBankProps, holders, *requisites, disabled);
        } else {
            // The new row must keep its own key and the "O2" set above; the joined row carries the
            // directory's values under both names.
            disabled << QStringLiteral("bank_prop_id") << QStringLiteral("person_type");
            if (bankProps.State() == dsBrowse && !bankProps.IsEmpty())
                bankProps.Edit();
            changed = CopyRecordDictToOrder(tkBankProps, bankProps, *requisites, disabled);
            changed |= SetRowText(holders, QStringLiteral("authorization_info"),
                               requisites->FieldByName(QStringLiteral("authorization_info")).AsString());
        }
    }
    PostIfEdited(holders);
    if (bankPropType == bptCurrency)
        PostIfEdited(bankProps);
    return changed;
}

// An unknown code leaves all three flags False. anketaProcessed tells that the owner was found,
// even when a change list skips the questionnaire; accountProcessed tells that the directory has
// the account, even when nothing in it differed.
void TDBOrder62::CopyOnePersonIntoDocumentAndUpdateAccounts(const QString& personCode, bool& sameFldChanged,
                                                            bool& anketaProcessed, bool& accountProcessed)
{
    accountProcessed = false;
    anketaProcessed = true;
    sameFldChanged = false;
    const std::unique_ptr<TKVBQuery> owner = OwnerByCode(personCode);
    if (owner->Eof()) {
        anketaProcessed = false;
        return;
    }
    TKVBADOClientDataSet& holders = tblShareholders();
    // A change list carries only what the shareholder's change asks for.
    const bool changeList = CurrentRegisterListCategory() == rlcChange;
    // In a change list with change_anket "N" and change_bank_prop "Y", only the requisites are
    // copied. The first flag also governs the account data further down, not just the
    // questionnaire.
    const bool anket = !changeList || DirectoryRowText(holders, QStringLiteral("change_anket")) == QLatin1String("Y");
    const bool bankProp = !changeList || DirectoryRowText(holders, QStringLiteral("change_bank_prop")) == QLatin1String("Y");
    if (anket)
        sameFldChanged = CopyAnketFromDirectory(personCode);
    // Read after the questionnaire copy, so the lookup uses the account as the shareholder's row
    // holds it by then.
    const QString accountType = DirectoryRowText(holders, QStringLiteral("account_type"));
    const QString accountCode = DirectoryRowText(holders, QStringLiteral("account_code"));
    if (accountType.isEmpty() || accountCode.isEmpty())
        return;
    const QVariant account = GetParamValue(
        QStringLiteral("select owner_account_id from rd_owner_account where owner_list_id = :P0 "
                       "and account_type = :P1 and account_code = :P2"),
        {owner->FieldByName(QStringLiteral("owner_list_id")).AsInteger(), accountType, accountCode},
        {ftInteger, ftString, ftString});
    if (account.isNull())
        return;
    accountProcessed = true;
    if (anket && CopyAccountFromDirectory(personCode, accountType, accountCode))
        sameFldChanged = true;
    if (bankProp && CopyBankPropFromDirectory(personCode, accountType, accountCode, BankPropType(), CurrencyCode()))
        sameFldChanged = true;
    // CopyAccountFromDirectory leaves the shareholder in edit, and when requisites are not asked
    // for nothing else would post it.
    PostIfEdited(holders);
}

void TDBOrder62::CopyOnePersonIntoDocumentAndUpdateAccounts(const QString& personCode)
{
    bool changed = false;
    bool anketa = false;
    bool account = false;
    CopyOnePersonIntoDocumentAndUpdateAccounts(personCode, changed, anketa, account);
}

// The comparator is kept between calls for one corporate action at a time: calls under ids 5, 5
// and 7 build it twice. Without a corporate action there is nothing to compare with and the answer
// is True.
bool TDBOrder62::CheckInnIsEqual()
{
    if (!ThereIsCorpAction())
        return true;
    // Made anew when the list was moved to another corporate action.
    if (!FINNComparator || FINNComparator->CorpActionId() != FCorpActionId)
        FINNComparator = std::make_unique<TINNComparator>(FCorpActionId, tblShareholders());
    return FINNComparator->InnIsEqual();
}
