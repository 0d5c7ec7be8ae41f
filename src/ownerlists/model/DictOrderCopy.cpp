#include "ownerlists/model/DictOrderCopy.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"

namespace {

// Owner-list column = directory column.
using TPairs = std::initializer_list<const char*>;

struct TKindRule
{
    TPairs map;
    TPairs except;
    const char* orderId; // the id column of new owner-list rows, or nullptr
    const char* dictId;  // the id column of new directory rows, or nullptr
    bool linked;         // new rows get the person kind and the owner's id
    bool link = false;   // new rows get the owner's id (the shareholder's or the account's)
};

const TKindRule kRules[] = {
    // 0 owner
    {{"sh_dtl_code=person_code", "individual_or_entity=person_type", "manager_info=director_name", "inn=inn",
      "iin=iin", "ogrn=ogrn", "kpp=kpp", "okpo=okpo", "ssn=gps", "country=reg_country", "index=reg_index",
      "address=reg_address", "email=e_mail", "post_name=receiver", "post_country=post_country",
      "post_index=post_index", "post_address=post_address", "tax_status_code=tax_category",
      "nonresident_type=nonresident_type"},
     {"ol_shareholder_id", "add_info"},
     nullptr,
     nullptr,
     false},
    // 1 registration documents
    {{}, {"ol_shareholder_id", "person_reg_doc_id", "person_type"}, "person_reg_doc_id", "person_reg_doc_id", true},
    // 2 phones
    {{}, {"ol_shareholder_id", "phone_id", "person_type"}, "phone_id", "phone_id", true},
    // 3 account
    {{"tax_narrative=add_info", "payment_from_nominee=transfer_income"}, {"object_name", "add_info"}, nullptr, nullptr,
     false},
    // 4 tax exemptions
    {{"tax_document_type_code=tax_exemption", "comment=comment", "narrative=tax_exemption_name"},
     {"ol_tax_exempt_id", "tax_exemption_id"},
     "ol_tax_exempt_id",
     "tax_exemption_id",
     false,
     true},
    // 5 bank requisites, mapped case (the equal-names case is chosen below)
    {{"pay_inn=inn", "pay_add_info=addition", "ruic=bank_bic", "bank_corr_code=bank_corr",
      "pay_account_code=pay_accoun"},
     {"account_type", "account_code", "inn"},
     nullptr,
     nullptr,
     false},
    // 6 codes
    {{}, {"ol_shareholder_id", "ol_codes_id", "person_type"}, "ol_codes_id", "ol_codes_id", true},
};

// Currency requisites rows: copied by equal names, one row each.
const TKindRule kCurrencyBankProps{{}, {}, "bank_prop_id", "bank_prop_id", true};

const char kNameTooLong[] =
    "Не произведено добавление к полю \"Полное наименование\" значения \"Название объекта доверительного "
    "управления\"  из - за превышения длины итоговой строки 254 символа";
constexpr int kNameWidth = 254;

QStringList Texts(TPairs pairs)
{
    QStringList texts;
    for (const char* text : pairs)
        texts << QLatin1String(text);
    return texts;
}

QString Text(const TDataSet& dataSet, const char* field)
{
    const TField* found = dataSet.FindField(QLatin1String(field));
    return found ? found->AsString() : QString();
}

// Writes the value when the column is there, not excepted and differs.
bool SetIfDiffers(TDataSet& dest, const char* field, const QVariant& value, const QStringList& except)
{
    TField* target = dest.FindField(QLatin1String(field));
    if (!target || except.contains(QLatin1String(field)))
        return false;
    const QVariant current = target->Value();
    const bool bothEmpty = current.toString().isEmpty() && value.toString().isEmpty();
    if (bothEmpty || (current == value && current.isNull() == value.isNull()))
        return false;
    if (dest.State() == dsBrowse)
        dest.Edit();
    target->SetValue(value);
    return true;
}

QString YesNo(bool yes)
{
    return yes ? QStringLiteral("Y") : QStringLiteral("N");
}

// The rules of the current row that go beyond the column copy.
bool ApplyRowRules(int tableKind, TDataSet& dest, const TDataSet& source, const QStringList& except, bool toOrder)
{
    bool changed = false;
    const bool trust = Text(dest, "account_type") == QLatin1String("03");
    if (tableKind == tkAccount && toOrder) {
        const QString objectName = Text(source, "object_name");
        // Taken over as it is, not counted as a change of the person.
        SetIfDiffers(dest, "object_name", objectName, except);
        changed |= SetIfDiffers(dest, "tax_exempt_indicator", YesNo(Text(source, "tax_concession") == QLatin1String("Y")),
                                except);
        changed |= SetIfDiffers(dest, "payment_from_nominee",
                                YesNo(Text(source, "transfer_income") == QLatin1String("Y")), except);
        if (trust) {
            changed |= SetIfDiffers(dest, "object_name", objectName, except);
            const QString name = Text(source, "name");
            if (Text(dest, "individual_or_entity") == QLatin1String("LEGL") && !objectName.isEmpty() &&
                !name.endsWith(objectName)) {
                const QString extended = name + QLatin1Char(' ') + objectName;
                if (extended.size() > kNameWidth)
                    MsgWarning(QString::fromUtf8(kNameTooLong));
                else
                    changed |= SetIfDiffers(dest, "name", extended, except);
            }
        }
    } else if (tableKind == tkAccount) {
        changed |= SetIfDiffers(dest, "transfer_income", YesNo(Text(source, "payment_from_nominee") == QLatin1String("Y")),
                                except);
        changed |= SetIfDiffers(dest, "tax_concession", YesNo(Text(source, "tax_exempt_indicator") == QLatin1String("Y")),
                                except);
        if (trust)
            changed |= SetIfDiffers(dest, "object_name", Text(source, "object_name"), except);
    } else if (tableKind == tkBankProps && toOrder) {
        const QString objectName = Text(dest, "object_name");
        if (trust && Text(dest, "individual_or_entity") == QLatin1String("LEGL") &&
            Text(dest, "inn") == Text(dest, "pay_inn") && !objectName.isEmpty())
            changed |= SetIfDiffers(dest, "pay_name", Text(dest, "pay_name") + QLatin1Char(' ') + objectName, except);
    }
    return changed;
}

// Replaces the rows dest shows by copies of source's rows.
void CopyAllRows(const TKindRule& rule, TDataSet& dest, TDataSet& source, const QStringList& map,
                 const QStringList& except, int ownerId, bool toOrder, bool currency)
{
    dest.CheckBrowseMode();
    dest.First();
    while (!dest.IsEmpty())
        dest.Delete();
    const char* idColumn = toOrder ? rule.orderId : rule.dictId;
    for (source.First(); !source.Eof(); source.Next()) {
        dest.Append();
        CopyRecordMapped(dest, source, map, except, toOrder, false);
        // After the copy, so that a kind copied by equal names alone does not
        // take over the source's id.
        if (idColumn && dest.FindField(QLatin1String(idColumn)))
            dest.FieldByName(QLatin1String(idColumn)).SetValue(GetCounterList()->GetNextID(QLatin1String(idColumn)));
        // Tax exemptions hang on the shareholder, in the directory on the
        // account: without the link they would be nobody's.
        if (rule.link)
            if (TField* link = dest.FindField(QLatin1String(toOrder ? "ol_shareholder_id" : "owner_account_id")))
                link->SetValue(ownerId);
        if (rule.linked) {
            dest.FieldByName(QStringLiteral("person_type")).SetValue(toOrder ? QStringLiteral("O2") : QStringLiteral("DO"));
            // The directory's shared tables name the owner person_id, its
            // requisites owner_list_id.
            const QString link = toOrder                                  ? QStringLiteral("ol_shareholder_id")
                                 : dest.FindField(QStringLiteral("person_id")) ? QStringLiteral("person_id")
                                                                             : QStringLiteral("owner_list_id");
            dest.FieldByName(link).SetValue(ownerId);
        }
        if (currency)
            dest.FieldByName(QStringLiteral("prop_curr")).SetValue(QStringLiteral("C"));
        dest.Post();
    }
}

} // namespace

bool _CopyRecordDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId, bool allRows, bool toOrder)
{
    if (tableKind < tkOwner || tableKind > tkCodes)
        throw Exception(QStringLiteral("Указан неизвестный TableKind в _CopyRecordDictToOrder"));
    // Currency requisites rows (a requisites row on both sides) against the
    // shareholder's own ruble columns, which have no requisites key.
    const bool currency = tableKind == tkBankProps && dest.FindField(QStringLiteral("bank_prop_id")) &&
                          source.FindField(QStringLiteral("bank_prop_id"));
    const TKindRule& rule = currency ? kCurrencyBankProps : kRules[tableKind];
    const QStringList map = Texts(rule.map);
    // The kind's own exceptions keep columns out of the column copy; the
    // rules below handle some of those columns themselves and skip only what
    // the caller excepts.
    QStringList callerExcept;
    for (const QString& name : exceptFields)
        callerExcept << name.toLower();
    const QStringList except = Texts(rule.except) + callerExcept;
    // The map reads "owner list = directory": into the owner list it is read
    // from right to left.
    if (allRows) {
        if (DataSetsEqual(dest, source, map, except, toOrder)) {
            dest.CheckBrowseMode();
            return false;
        }
        CopyAllRows(rule, dest, source, map, except, ownerId, toOrder, currency);
        return true;
    }
    bool changed = CopyRecordMapped(dest, source, map, except, toOrder, false);
    if (!currency)
        changed |= ApplyRowRules(tableKind, dest, source, callerExcept, toOrder);
    return changed;
}

bool CopyRecordDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields)
{
    return _CopyRecordDictToOrder(tableKind, dest, source, exceptFields, 0, false, true);
}

bool CopyRecordOrderToDict(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields)
{
    return _CopyRecordDictToOrder(tableKind, dest, source, exceptFields, 0, false, false);
}

bool CopyRecordsDictToOrder(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId)
{
    return _CopyRecordDictToOrder(tableKind, dest, source, exceptFields, ownerId, true, true);
}

bool CopyRecordsOrderToDict(int tableKind, TDataSet& dest, TDataSet& source, const QStringList& exceptFields,
                            int ownerId)
{
    return _CopyRecordDictToOrder(tableKind, dest, source, exceptFields, ownerId, true, false);
}

bool ClearPayeeBankProps(TDataSet& dataSet)
{
    static const char* const kColumns[] = {"pay_name", "bank_name",      "bank_city",        "pay_inn",
                                           "pay_add_info", "ruic", "bank_corr_code", "pay_account_code",
                                           "authorization_info"};
    bool changed = false;
    for (const char* column : kColumns)
        changed |= SetIfDiffers(dataSet, column, QVariant(), {});
    return changed;
}
