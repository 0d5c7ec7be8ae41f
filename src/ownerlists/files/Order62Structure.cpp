#include "ownerlists/files/Order62Structure.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "core/orm/CoreSerializationAttributes.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"
#include "unloaders/iso/ISOLookups.h"
#include "xml/XMLDocHelper.h"

#include <libxml/tree.h>

#include <vector>

namespace {

// The attributes the descriptions below use most.
TAttr Col(const char* column)
{
    return ColumnAttribute(QString::fromLatin1(column));
}

TAttr Path(const char* path)
{
    return XMLPathAttribute(QString::fromLatin1(path));
}

TAttr Key(const char* column)
{
    return PrimaryKeyAttribute(QString::fromLatin1(column));
}

const TAttr NoColumn = NotMappedAttribute();
const TAttr NoXml = XMLNotMappedAttribute();

QString DateText(const QDateTime& date)
{
    return date.isValid() && date.date() > QDate(1899, 12, 30) ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString YesNo(const QString& flag)
{
    if (flag == QLatin1String("Y"))
        return QStringLiteral("Yes");
    if (flag == QLatin1String("N"))
        return QStringLiteral("No");
    return QString();
}

QString CountryName(const QString& code)
{
    if (code.trimmed().isEmpty())
        return QString();
    return GetParamValue(QStringLiteral("select short_name from countries where country_code = :P0"), {code})
        .toString();
}

// A text of the items an enumerator walks, kept as it is while the view lives.
class TOrder62ItemsEnumerator : public IObjectEnumerator
{
public:
    explicit TOrder62ItemsEnumerator(std::vector<TOrmObject*> items) : FItems(std::move(items)) {}
    bool MoveNext() override { return ++FIndex < int(FItems.size()); }
    void Reset() override { FIndex = -1; }
    TOrmObject* GetCurrent() const override
    {
        return FIndex >= 0 && FIndex < int(FItems.size()) ? FItems[size_t(FIndex)] : nullptr;
    }

private:
    std::vector<TOrmObject*> FItems;
    int FIndex = -1;
};

std::vector<TOrmObject*> Accepted(const TObjectListBase& list, const TFilteredCollection::TPredicate& predicate)
{
    std::vector<TOrmObject*> items;
    for (int i = 0; i < list.Count(); ++i)
        if (TOrmObject* item = list.Item(i); item && predicate(*item))
            items.push_back(item);
    return items;
}

// Every element whose text (its own and its descendants') is empty goes,
// which also takes the elements that only held such elements.
void RemoveEmptyElementsLoop(xmlNodePtr element)
{
    for (xmlNodePtr child = element->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            xmlChar* content = xmlNodeGetContent(child);
            const bool empty = !content || !*content;
            xmlFree(content);
            if (empty) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            } else {
                RemoveEmptyElementsLoop(child);
            }
        }
        child = next;
    }
}

} // namespace

// --- TPartadDictNameGetter ---

QString TPartadDictNameGetter::GetNameByType(const QString& dictionary, const QString& code, int nameType)
{
    if (nameType < 0 || nameType > 3)
        throw Exception(QStringLiteral("GetNameByType: incorrect value of param \"ANameType\""));
    const QString byColumn = nameType < 2 ? QStringLiteral("kvb_code") : QStringLiteral("partad_code");
    const QString nameColumn = nameType % 2 == 0 ? QStringLiteral("display_value") : QStringLiteral("partad_name");
    if (code.trimmed().isEmpty())
        return QString();
    return GetParamValue(QStringLiteral("select %1 from v_partad_dicts_all_version where partad_dict_id = :P0 "
                                        "and %2 = :P1 limit 1")
                             .arg(nameColumn, byColumn),
                         {dictionary, code})
        .toString();
}

QString TPartadDictNameGetter::GetKVBNameByKVBCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 0);
}

QString TPartadDictNameGetter::GetKVBNameByPartadCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 2);
}

QString TPartadDictNameGetter::GetPartadNameByPartadCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 3);
}

// --- the views ---

TFilteredCollection::TFilteredCollection(TObjectListBase& list, TPredicate predicate)
    : FList(list), FPredicate(std::move(predicate))
{
}

std::unique_ptr<IObjectEnumerator> TFilteredCollection::GetEnumerator() const
{
    return std::make_unique<TOrder62ItemsEnumerator>(Accepted(FList, FPredicate));
}

void TFilteredCollection::Clear()
{
    FList.RemoveIf(FPredicate);
}

void TFilteredCollection::Add(std::unique_ptr<TOrmObject> item)
{
    if (item && FPredicate(*item))
        FList.Add(std::move(item));
}

TExpandedCollection::TExpandedCollection(TObjectListBase& list, TPredicate predicate, TOrmObject* first)
    : TFilteredCollection(list, std::move(predicate)), FFirst(first)
{
}

std::unique_ptr<IObjectEnumerator> TExpandedCollection::GetEnumerator() const
{
    std::vector<TOrmObject*> items{FFirst};
    for (TOrmObject* item : Accepted(FList, FPredicate))
        items.push_back(item);
    return std::make_unique<TOrder62ItemsEnumerator>(std::move(items));
}

// --- descriptions ---

const TRttiClass& TObjectLoading::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TObjectLoading>(QStringLiteral("TObjectLoading"));
    return info;
}

const TRttiClass& TPersonDictionary::StaticClass()
{
    static const TRttiClass info = TRttiClassOf<TPersonDictionary>(QStringLiteral("TPersonDictionary"))
                                       .Attributes({TableAttribute(QStringLiteral("persons"))})
                                       .Property("PersonCode", &TPersonDictionary::PersonCode, {Key("person_code")})
                                       .Property("PersonName", &TPersonDictionary::PersonName, {Col("short_name")});
    return info;
}

const TRttiClass& TOrder62Header::StaticClass()
{
    using T = TOrder62Header;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TOrder62Header"))
            .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString())})
            .Property("DocNum", &T::DocNum, {NoColumn, Path("doc_num")})
            .Accessor<QString>("DocDateString", [](const T& o) { return DateText(o.DocDate); }, nullptr,
                               {NoColumn, Path("doc_date/date")})
            .Property("OutDocNum", &T::OutDocNum, {Col("out_doc_num"), Path("link/out_doc_num")})
            .Property("InDocNum", &T::InDocNum, {Col("in_doc_num"), Path("link/in_doc_num")})
            .Accessor<QString>("OutDocDateString", [](const T& o) { return DateText(o.OutDocDate); }, nullptr,
                               {NoColumn, Path("link/out_doc_date/date")})
            .Property("OutDocDate", &T::OutDocDate, {Col("out_doc_date"), NoXml})
            .Accessor<QString>("InRegDateString", [](const T& o) { return DateText(o.InRegDate); }, nullptr,
                               {NoColumn, Path("link/in_reg_date/date")})
            .Property("InRegDate", &T::InRegDate, {Col("in_reg_date"), NoXml});
    return info;
}

const TRttiClass& TIssuerFullBlock::StaticClass()
{
    using T = TIssuerFullBlock;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TIssuerFullBlock"))
                                       .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString())})
                                       .Property("IssuerCode", &T::IssuerCode, {Col("issuer_code"), Path("id/id")})
                                       .Property("Issuer", &T::Issuer, {Col("issuer_issuer"), Path("id/issuer")})
                                       .Property("IssuerScheme", &T::IssuerScheme,
                                                 {Col("issuer_scheme_name"), Path("id/scheme_name")})
                                       .Property("IssuerName", &T::IssuerName, {Col("issuer_name"), Path("name")});
    return info;
}

const TRttiClass& TAccountDtlsBlock::StaticClass()
{
    using T = TAccountDtlsBlock;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TAccountDtlsBlock"))
            .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString())})
            .Property("AccountCode", &T::AccountCode, {Col("account_code"), Path("account_id/id")})
            .Property("AccountIssuer", &T::AccountIssuer, {Col("account_issuer"), Path("account_id/issuer")})
            .Property("AccountScheme", &T::AccountScheme, {Col("account_scheme_name"), Path("account_id/scheme_name")})
            .Property("AccountType", &T::AccountType, {Col("account_type"), Path("account_type")});
    return info;
}

const TRttiClass& TAccountHolderDtlsBlock::StaticClass()
{
    using T = TAccountHolderDtlsBlock;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TAccountHolderDtlsBlock"))
            .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString())})
            .Property("HolderCode", &T::HolderCode,
                      {Col("owner_code"), ForeignKeyAttribute(QStringLiteral("persons"), QStringLiteral("person_code")),
                       Path("id/id")})
            .Property("HolderIssuer", &T::HolderIssuer, {Col("owner_issuer"), Path("id/issuer")})
            .Property("HolderScheme", &T::HolderScheme, {Col("owner_scheme_name"), Path("id/scheme_name")})
            .Property("HolderName", &T::HolderName, {Col("owner_name"), Path("name")})
            .Property("HolderOgrn", &T::HolderOgrn, {Col("owner_ogrn"), Path("ogrn")})
            .Property("HolderCountry", &T::HolderCountry, {Col("country"), Path("address/partad/country")})
            .Property("HolderIndex", &T::HolderIndex, {Col("index"), Path("address/partad/index")})
            .Property("HolderAddress", &T::HolderAddress, {Col("address"), Path("address/partad/address")})
            .Property("HolderAddressPlain", &T::HolderAddressPlain, {Col("plain"), Path("address/plain")})
            .Property("IndividualOrEntity", &T::IndividualOrEntity,
                      {Col("individual_or_entity"), Path("individual_or_entity")})
            .Property("PersonDictionary", &T::PersonDictionary, {NoXml});
    return info;
}

const TRttiClass& TOrder62BodyBlock::StaticClass()
{
    using T = TOrder62BodyBlock;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TOrder62BodyBlock"))
            .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString())})
            .Property("CorpActionCode", &T::CorpActionCode, {Col("corporate_action_code"), Path("corporate_action_code")})
            .Property("CorpActionReference", &T::CorpActionReference,
                      {Col("corporate_action_reference"), Path("corporate_action_reference")})
            .Property("CorpActionReferenceKVB", &T::CorpActionReferenceKVB,
                      {Col("corporate_action_reference_KVB"), Path("corporate_action_reference_KVB")})
            .Accessor<QString>("RecordDateString", [](const T& o) { return DateText(o.RecordDate); }, nullptr,
                               {NoColumn, Path("record_date")})
            .Property("RecordDate", &T::RecordDate, {Col("record_date"), NoXml})
            .Property("MessageFunction", &T::MessageFunction, {Col("message_function"), Path("message_function")})
            .Property("MessageFunctionName", &T::MessageFunctionName, {NoColumn, Path("message_function_name")})
            .Property("Indicator", &T::Indicator, {Col("information_indicator"), Path("information_indicator")})
            .Property("IndicatorName", &T::IndicatorName, {NoColumn, Path("information_indicator_name")})
            .Property("CurrencyCode", &T::CurrencyCode, {Col("currency_code"), NoXml})
            .Accessor<QString>("CurrencyCodeXML", [](const T& o) { return o.CurrencyCodeXML(); }, nullptr,
                               {NoColumn, Path("currency_code")});
    return info;
}

const TRttiClass& TXSLTHeaderPart::StaticClass()
{
    using T = TXSLTHeaderPart;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TXSLTHeaderPart"))
            .Attributes({NodeNameAttribute(QString())})
            .Property("OperationCode", &T::OperationCode, {NoColumn, Path("operation_code")})
            .Property("OperationName", &T::OperationName, {NoColumn, Path("operation_name")})
            .Property("ReceiverCode", &T::ReceiverCode, {NoColumn, Path("receiver_code")})
            .Property("ReceiverName", &T::ReceiverName, {NoColumn, Path("receiver_name")})
            .Property("InitiatorName", &T::InitiatorName, {NoColumn, Path("initiator_name")});
    return info;
}

const TRttiClass& TShareholderIdentificationCode::StaticClass()
{
    using T = TShareholderIdentificationCode;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TShareholderIdentificationCode"))
            .Attributes({TableAttribute(QStringLiteral("ol_codes")), NodeNameAttribute(QStringLiteral("id"))})
            .Property("ID", &T::ID, {Key("ol_codes_id"), NoXml})
            .Property("PersonID", &T::PersonID,
                      {Col("person_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id")), NoXml})
            .Property("PersonType", &T::PersonType, {Col("person_type"), NoXml})
            .Property("PartyCode", &T::PartyCode, {Col("id"), Path("id")})
            .Property("PartyIssuer", &T::PartyIssuer, {Col("issuer"), Path("issuer")})
            .Property("PartyScheme", &T::PartyScheme, {Col("scheme_name"), Path("scheme_name")});
    return info;
}

const TRttiClass& TSecurityBalance::StaticClass()
{
    using T = TSecurityBalance;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TSecurityBalance"))
            .Attributes({TableAttribute(QStringLiteral("ol_sec_balances")),
                         NodeNameAttribute(QStringLiteral("security_balances"))})
            .Property("ID", &T::ID, {Key("ol_sec_balance_id"), NoXml})
            .Property("ShareholderID", &T::ShareholderID,
                      {Col("ol_shareholder_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id")), NoXml})
            .Property("Classification", &T::Classification,
                      {Col("security_classification"), Path("security_balance/security/security_classification")})
            .Property("ClassificationName", &T::ClassificationName,
                      {NoColumn, Path("security_balance/security/security_classification_name")})
            .Property("ClassificationCFI", &T::ClassificationCFI,
                      {Col("security_classification_cfi"), Path("security_balance/security/security_classification_cfi")})
            .Property("InstrumentType", &T::InstrumentType,
                      {Col("financial_instrument_type"), Path("security_balance/security/financial_instrument_type")})
            .Property("SecurityCategory", &T::SecurityCategory,
                      {Col("security_category"), Path("security_balance/security/security_category")})
            .Property("SecurityCategoryName", &T::SecurityCategoryName,
                      {NoColumn, Path("security_balance/security/security_category_name")})
            .Property("SecurityType", &T::SecurityType,
                      {Col("security_type"), Path("security_balance/security/security_type")})
            .Property("NominalCurrency", &T::NominalCurrency,
                      {Col("nominal_curency"), Path("security_balance/security/nominal_value/ccy_code")})
            .Property("Amount", &T::Amount, {Col("nominal_value"), Path("security_balance/security/nominal_value/amount")})
            .Property("RegisterNumber", &T::RegisterNumber,
                      {Col("state_reg_num"), Path("security_balance/security/state_reg_num")})
            .Property("RegisterDate", &T::RegisterDate, {Col("state_reg_date"), NoXml})
            .Accessor<QString>("RegisterDateXML", [](const T& o) { return DateText(o.RegisterDate); }, nullptr,
                               {NoColumn, Path("security_balance/security/state_reg_date")})
            .Property("ISIN", &T::ISIN, {Col("isin_identifier"), Path("security_balance/security/isin_identifier")})
            .Property("SecurityCode", &T::SecurityCode,
                      {Col("proprietary_security_code"), Path("security_balance/security/proprietary_security_code/id")})
            .Property("SecurityIssuer", &T::SecurityIssuer,
                      {Col("ps_issuer"), Path("security_balance/security/proprietary_security_code/issuer")})
            .Property("SecurityScheme", &T::SecurityScheme,
                      {Col("ps_scheme_name"), Path("security_balance/security/proprietary_security_code/scheme_name")})
            .Property("TotalQuantity", &T::TotalQuantity, {Col("total_quantity"), Path("security_balance/total/units")})
            .Property("FractionNumerator", &T::FractionNumerator,
                      {Col("fraction_numerator"), Path("security_balance/total/fraction/numerator")})
            .Property("FractionDenominator", &T::FractionDenominator,
                      {Col("fraction_denominator"), Path("security_balance/total/fraction/denominator")});
    return info;
}

bool TSecurityBalance::Printed() const
{
    bool ok = false;
    const double total = TotalQuantity.trimmed().toDouble(&ok);
    return ok && total != 0;
}

void TSecurityBalance::AfterLoading()
{
    ClassificationName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("SCLS"), Classification);
    SecurityCategoryName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("SCAT"), SecurityCategory);
}

const TRttiClass& TBaseShareholder::StaticClass()
{
    // The base writes nothing: each kind declares what it writes and where.
    static const TRttiClass info = TRttiClassOf<TBaseShareholder>(QStringLiteral("TBaseShareholder"));
    return info;
}

namespace {

// The columns of a shareholder row that both kinds read, none of them written.
template <class T>
TRttiClassOf<T>& ShareholderKeys(TRttiClassOf<T>& info)
{
    return info.Attributes({TableAttribute(QStringLiteral("ol_shareholders"))})
        .Property("ID", &T::ID, {Key("ol_shareholder_id"), NoXml})
        .Property("RegisterListID", &T::RegisterListID,
                  {Col("ol_register_id"),
                   ForeignKeyAttribute(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id")), NoXml})
        .Property("Categoty", &T::Categoty, {Col("shareholder_category"), NoXml})
        .Property("IndividualType", &T::IndividualType, {Col("individual_type"), NoXml});
}

} // namespace

const TRttiClass& TDelShareholder::StaticClass()
{
    using T = TDelShareholder;
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TDelShareholder"));
        info.Attributes({NodeNameAttribute(QStringLiteral("shareholder_id"))});
        ShareholderKeys(info)
            .Property("ShareholderCode", &T::ShareholderCode, {Col("shareholder_code"), Path("id")})
            .Property("ShareholderIssuer", &T::ShareholderIssuer, {Col("sh_issuer"), Path("issuer")})
            .Property("ShareholderScheme", &T::ShareholderScheme, {Col("sh_scheme_name"), Path("scheme_name")})
            .Property("IndividualOrEntity", &T::IndividualOrEntity,
                      {Col("individual_or_entity"), Path("individual_or_entity")})
            .Accessor<QString>("IndividualTypeXML", [](const T& o) { return o.IndividualTypeXML(); }, nullptr,
                               {NoColumn, Path("individual_type")});
        return TRttiClass(info);
    }();
    return info;
}

TAddShareholder::TAddShareholder()
    : ShareholderIdentificationCodesFiltered(
          ShareholderIdentificationCodes,
          [](const TOrmObject& code) {
              return static_cast<const TShareholderIdentificationCode&>(code).PersonType == QLatin1String("O2");
          },
          &FirstCode)
    , SecurityBalancesFiltered(SecurityBalances,
                               [](const TOrmObject& balance) { return static_cast<const TSecurityBalance&>(balance).Printed(); })
{
}

void TAddShareholder::AfterLoading()
{
    FirstCode.PartyCode = ShareholderDetailCode;
    FirstCode.PartyIssuer = ShareholderDetailIssuer;
    FirstCode.PartyScheme = ShareholderDetailScheme;
    TaxStatusName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("TAXS"), TaxStatusCode);
    NonresidentTypeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("NTRP"), NonresidentType);
    AccountTypeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("ACCT"), AccountType);
    ShareholderCountryName = CountryName(ShareholderCountry);
    PostalCountryName = CountryName(PostalCountry);
}

const TRttiClass& TAddShareholder::StaticClass()
{
    using T = TAddShareholder;
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TAddShareholder"));
        info.Attributes({NodeNameAttribute(QStringLiteral("shareholder"))});
        ShareholderKeys(info)
            .Property("ShareholderCode", &T::ShareholderCode, {Col("shareholder_code"), Path("shareholder_id/id")})
            .Property("ShareholderIssuer", &T::ShareholderIssuer, {Col("sh_issuer"), Path("shareholder_id/issuer")})
            .Property("ShareholderScheme", &T::ShareholderScheme,
                      {Col("sh_scheme_name"), Path("shareholder_id/scheme_name")})
            .Property("AccountCode", &T::AccountCode, {Col("account_code"), Path("account_dtls/account_id/id")})
            .Property("AccountIssuer", &T::AccountIssuer, {Col("acc_issuer"), Path("account_dtls/account_id/issuer")})
            .Property("AccountScheme", &T::AccountScheme,
                      {Col("acc_scheme_name"), Path("account_dtls/account_id/scheme_name")})
            .Property("AccountType", &T::AccountType, {Col("account_type"), Path("account_dtls/account_type")})
            .Property("AccountTypeName", &T::AccountTypeName, {NoColumn, Path("account_dtls/account_type_name")})
            .Property("ShareholderDetailCode", &T::ShareholderDetailCode, {Col("sh_dtl_code"), NoXml})
            .Property("ShareholderDetailIssuer", &T::ShareholderDetailIssuer, {Col("sh_dtl_issuer"), NoXml})
            .Property("ShareholderDetailScheme", &T::ShareholderDetailScheme, {Col("sh_dtl_scheme_name"), NoXml})
            .Property("ShareholderIdentificationCodes", &T::ShareholderIdentificationCodes, {NoXml})
            .Property("ShareholderIdentificationCodesFiltered", &T::ShareholderIdentificationCodesFiltered,
                      {NoColumn, Path("shareholder_info/shareholder_dtls")})
            .Property("ShareholderDetailName", &T::ShareholderDetailName,
                      {Col("name"), Path("shareholder_info/shareholder_dtls/name")})
            .Property("ShareholderDetailOgrn", &T::ShareholderDetailOgrn,
                      {Col("ogrn"), Path("shareholder_info/shareholder_dtls/ogrn")})
            .Property("ShareholderCountry", &T::ShareholderCountry,
                      {Col("country"), Path("shareholder_info/shareholder_dtls/address/partad/country")})
            .Property("ShareholderCountryName", &T::ShareholderCountryName,
                      {NoColumn, Path("shareholder_info/shareholder_dtls/address/partad/country_name")})
            .Property("ShareholderIndex", &T::ShareholderIndex,
                      {Col("index"), Path("shareholder_info/shareholder_dtls/address/partad/index")})
            .Property("ShareholderAddress", &T::ShareholderAddress,
                      {Col("address"), Path("shareholder_info/shareholder_dtls/address/partad/address")})
            .Property("ShareholderAddressPlain", &T::ShareholderAddressPlain,
                      {Col("plain"), Path("shareholder_info/shareholder_dtls/address/plain")})
            .Property("IndividualOrEntity", &T::IndividualOrEntity,
                      {Col("individual_or_entity"), Path("shareholder_info/shareholder_dtls/individual_or_entity")})
            .Accessor<QString>("IndividualTypeXML", [](const T& o) { return o.IndividualTypeXML(); }, nullptr,
                               {NoColumn, Path("shareholder_info/shareholder_dtls/individual_type")})
            .Property("ManagerInfo", &T::ManagerInfo, {Col("manager_info"), Path("shareholder_info/manager_info")})
            .Property("INN", &T::INN, {Col("inn"), Path("shareholder_info/inn")})
            .Property("KPP", &T::KPP, {Col("kpp"), Path("shareholder_info/kpp")})
            .Property("OKPO", &T::OKPO, {Col("okpo"), Path("shareholder_info/okpo")})
            .Property("OKVED", &T::OKVED, {Col("okved"), Path("shareholder_info/okved")})
            .Property("Birthday", &T::Birthday, {Col("birthday"), NoXml})
            .Accessor<QString>("BirthdayXML", [](const T& o) { return DateText(o.Birthday); }, nullptr,
                               {NoColumn, Path("shareholder_info/birthday")})
            .Property("Nationality", &T::Nationality, {Col("nationality"), Path("shareholder_info/nationality")})
            .Property("AddInfo", &T::AddInfo, {Col("add_info"), Path("shareholder_info/add_info")})
            .Property("PostalReceiverName", &T::PostalReceiverName,
                      {Col("post_name"), Path("shareholder_info/postal_name/name")})
            .Property("PostalCountry", &T::PostalCountry,
                      {Col("post_country"), Path("shareholder_info/postal_name/address/partad/country")})
            .Property("PostalCountryName", &T::PostalCountryName,
                      {NoColumn, Path("shareholder_info/postal_name/address/partad/country_name")})
            .Property("PostalIndex", &T::PostalIndex,
                      {Col("post_index"), Path("shareholder_info/postal_name/address/partad/index")})
            .Property("PostalAddress", &T::PostalAddress,
                      {Col("post_address"), Path("shareholder_info/postal_name/address/partad/address")})
            .Property("PostalAddressPlain", &T::PostalAddressPlain,
                      {Col("post_plain"), Path("shareholder_info/postal_name/address/plain")})
            .Property("Email", &T::Email, {Col("email"), Path("shareholder_contacts/e_mail")})
            .Property("TaxStatusCode", &T::TaxStatusCode, {Col("tax_status_code"), Path("tax_category/tax_status_code")})
            .Property("TaxStatusName", &T::TaxStatusName, {NoColumn, Path("tax_category/tax_status_name")})
            .Property("NonresidentType", &T::NonresidentType,
                      {Col("nonresident_type"), Path("tax_category/nonresident_type")})
            .Property("NonresidentTypeName", &T::NonresidentTypeName,
                      {NoColumn, Path("tax_category/nonresident_type_name")})
            .Property("TaxExemptionIndicator", &T::TaxExemptionIndicator, {Col("tax_exempt_indicator"), NoXml})
            .Accessor<QString>("TaxExemptionIndicatorXML", [](const T& o) { return YesNo(o.TaxExemptionIndicator); },
                               nullptr, {NoColumn, Path("tax_category/tax_exempt_indicator")})
            .Property("TaxNarrative", &T::TaxNarrative, {Col("tax_narrative"), Path("tax_category/narrative")})
            .Property("AuthorizationInfo", &T::AuthorizationInfo,
                      {Col("authorization_info"), Path("authorization_info")})
            .Property("PaymentFromNominee", &T::PaymentFromNominee, {Col("payment_from_nominee"), NoXml})
            .Accessor<QString>("PaymentFromNomineeXML", [](const T& o) { return YesNo(o.PaymentFromNominee); }, nullptr,
                               {NoColumn, Path("payment_from_nominee")})
            .Property("SecurityBalances", &T::SecurityBalances, {NoXml})
            .Property("SecurityBalancesFiltered", &T::SecurityBalancesFiltered, {NoColumn});
        return TRttiClass(info);
    }();
    return info;
}

TRegisterList::TRegisterList()
    : DelShareholdersFiltered(DelShareholders,
                              [](const TOrmObject& s) {
                                  return static_cast<const TBaseShareholder&>(s).Categoty == QLatin1String("DEL");
                              })
    , AddShareholdersFiltered(AddShareholders, [](const TOrmObject& s) {
        return static_cast<const TBaseShareholder&>(s).Categoty == QLatin1String("ADD");
    })
{
}

const TRttiClass& TRegisterList::StaticClass()
{
    using T = TRegisterList;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TRegisterList"))
            .Attributes({TableAttribute(QStringLiteral("ol_register_list")),
                         NodeNameAttribute(QStringLiteral("register_list"))})
            .Property("ID", &T::ID, {Key("ol_register_id"), NoXml})
            .Property("DocID", &T::DocID,
                      {Col("doc_id"), ForeignKeyAttribute(QStringLiteral("ol_order62"), QStringLiteral("doc_id")), NoXml})
            .Property("ListCategory", &T::ListCategory, {Col("register_list_category"), Path("register_list_category")})
            .Property("DelShareholders", &T::DelShareholders, {NoXml})
            .Property("DelShareholdersFiltered", &T::DelShareholdersFiltered, {NoColumn})
            .Property("AddShareholders", &T::AddShareholders, {NoXml})
            .Property("AddShareholdersFiltered", &T::AddShareholdersFiltered, {NoColumn});
    return info;
}

const TRttiClass& TOrder62Document::StaticClass()
{
    using T = TOrder62Document;
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TOrder62Document"))
            .Attributes({TableAttribute(QStringLiteral("ol_order62")),
                         NodeNameAttribute(QStringLiteral("REGISTER_OF_SHAREHOLDERS"))})
            .Property("ID", &T::ID, {Key("doc_id"), NoXml})
            .Property("Version", &T::Version, {NoColumn, Path("version")})
            .Property("Order62Header", &T::Order62Header, {Path("header")})
            .Property("IssuerFullBlock", &T::IssuerFullBlock, {Path("issuer")})
            .Property("AccountDtlsBlock", &T::AccountDtlsBlock, {Path("account_dtls")})
            .Property("AccountHolderDtlsBlock", &T::AccountHolderDtlsBlock, {Path("account_holder")})
            .Property("Order62BodyBlock", &T::Order62BodyBlock)
            .Property("RegisterLists", &T::RegisterLists)
            .Property("AddInfo", &T::AddInfo, {Col("add_info"), Path("add_info")})
            .Property("XSLTHeaderPart", &T::XSLTHeaderPart, {NoColumn, Path("XSLT_PART")});
    return info;
}

void TOrder62Document::AfterLoading()
{
    const QVariantList document =
        GetParamRecord(QStringLiteral("select d.doc_num, d.doc_date, o.deposit_c from documents d left join orders o "
                                      "on o.doc_id = d.doc_id where d.doc_id = :P0"),
                       {ID})
            .toList();
    if (document.size() >= 3) {
        Order62Header.DocNum = document.at(0).toString();
        Order62Header.DocDate = document.at(1).toDateTime();
        XSLTHeaderPart.ReceiverCode = document.at(2).toString().trimmed();
    }
    // The account id of the printed list is the account alone.
    const qsizetype section = AccountDtlsBlock.AccountCode.indexOf(QLatin1Char('/'));
    if (section >= 0)
        AccountDtlsBlock.AccountCode = AccountDtlsBlock.AccountCode.left(section);
    Order62BodyBlock.MessageFunctionName =
        TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("MESF"), Order62BodyBlock.MessageFunction);
    Order62BodyBlock.IndicatorName =
        TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("INFR"), Order62BodyBlock.Indicator);
    XSLTHeaderPart.OperationName =
        GetParamValue(QStringLiteral("select order_name from order_codes where order_type_id = :P0"),
                      {XSLTHeaderPart.OperationCode})
            .toString();
    if (!XSLTHeaderPart.ReceiverCode.isEmpty())
        XSLTHeaderPart.ReceiverName =
            GetParamValue(QStringLiteral("select short_name from persons where person_code = :P0"),
                          {XSLTHeaderPart.ReceiverCode})
                .toString();
    XSLTHeaderPart.InitiatorName = AccountHolderDtlsBlock.InitiatorName();
}

std::unique_ptr<TOrder62Document> FindOrder62Document(TRepository& repository, const TDBCommandFilters& filters)
{
    return repository.First<TOrder62Document>(filters);
}

bool WriteOrder62PrintXml(int docId, const QString& fileName)
{
    TRepository repository(ThreadDU().prior());
    const std::unique_ptr<TOrder62Document> document =
        FindOrder62Document(repository, TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), docId));
    if (!document)
        return false;
    TXmlDomDocument dom;
    TXMLSerializer(dom).Serialize(*document);
    if (xmlNodePtr root = xmlDocGetRootElement(static_cast<xmlDocPtr>(dom.Handle())))
        RemoveEmptyElementsLoop(root);
    TXMLDocHelper xml;
    xml.LoadFromString(QString::fromUtf8(dom.XmlText()));
    SaveXMLDocWin1251(xml, fileName);
    return true;
}
