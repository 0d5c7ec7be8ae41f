/*
 * Describes an order 62 with its lists of shareholders as a tree of objects and writes that tree
 * as an XML file for printing. Each StaticClass builds a description that ties members to table
 * columns and to element paths, so one description serves both reading and writing. The
 * AfterLoading methods then fill what no column gives, such as dictionary names. Filtered views
 * stand between the child lists and the XML and let through only rows of the right kind.
 * WriteOrder62PrintXml drives it all: load, serialise, prune empty elements, save.
 */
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
    // Col, Path and Key shorten the descriptions: Col names a table column, Path the element a
    // value is written to, with slashes between nested elements, and Key a column of the primary
    // key. The names go through fromLatin1, so they must be plain Latin text.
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

// A member with NoColumn is not read from the table, one with NoXml is not written, and one with
// both lives in memory only. Both constants are set during static initialisation, while the
// descriptions are built at the first StaticClass call, so a static object of another translation
// unit should not ask for a description in its constructor.
const TAttr NoColumn = NotMappedAttribute();
const TAttr NoXml = XMLNotMappedAttribute();

QString DateText(const QDateTime& date)
{
    // An invalid date and one up to 30 December 1899 give an empty text, so the element ends up
    // empty and RemoveEmptyElementsLoop takes it out. The time of day is dropped: 5 March 2024,
    // 14:30 becomes 2024-03-05.
    return date.isValid() && date.date() > QDate(1899, 12, 30) ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString YesNo(const QString& flag)
{
    // The flag must be exactly Y or N; lower case, blanks around it or anything else gives an
    // empty text, and with it no element in the printed file.
    if (flag == QLatin1String("Y"))
        return QStringLiteral("Yes");
    if (flag == QLatin1String("N"))
        return QStringLiteral("No");
    return QString();
}

// The short name of a country of the countries' directory; empty when unknown.
QString CountryName(const QString& code)
{
    if (code.trimmed().isEmpty())
        return QString();
    TRepository repository(ThreadDU().prior());
    const std::unique_ptr<TCountryDictionary> country =
        repository.First<TCountryDictionary>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("country_code"), code));
    return country ? country->CountryName : QString();
}

// Blanks around the value do not matter, upper and lower case do: "PL " equals PL, "pl" does not.
// Filters below use it for the codes that tell rows of a shared table apart.
bool Same(const QString& value, const char* text)
{
    return value.trimmed() == QLatin1String(text);
}

// A text of the items an enumerator walks, kept as it is while the view lives.
class TOrder62ItemsEnumerator : public IObjectEnumerator
{
public:
    // Holds plain pointers, so the list behind the view keeps owning the items and must not drop
    // them while the enumerator is in use.
    explicit TOrder62ItemsEnumerator(std::vector<TOrmObject*> items) : FItems(std::move(items)) {}
    // The index starts at -1, so MoveNext comes before the first GetCurrent. With two items three
    // calls give true, true and false, and GetCurrent then gives null, as it does before the first
    // step.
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

// Tests each item of the list at the moment of the call and gathers those that pass, in list
// order; null entries are skipped. The predicates read members such as PersonType, so an
// enumerator made before the rows are loaded would see other results.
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
        // Taken before the child can be freed, as its next pointer is gone after that.
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            xmlChar* content = xmlNodeGetContent(child);
            // The content is the joined text of the element and what is below it. Attributes do
            // not count, so an element with attributes but no text goes too; a single blank is
            // text and keeps it.
            const bool empty = !content || !*content;
            xmlFree(content);
            // If link holds just an empty out_doc_num, the content of link is empty and the whole
            // branch goes at once. If in_doc_num beside it has text, link stays and the recursion
            // removes out_doc_num alone. The element passed in at the top is itself never removed.
            if (empty) {
                // xmlFreeNode does not detach a node, so it must be unlinked first or the parent
                // would keep a pointer to freed memory.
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
    // The type is two choices in one number: 0 and 1 search by kvb_code, 2 and 3 by partad_code;
    // even numbers return display_value, odd ones partad_name. So 2 finds a partad_code and gives
    // its display_value. A type outside 0 to 3 throws even when the code is blank, because this
    // test comes first.
    if (nameType < 0 || nameType > 3)
        throw Exception(QStringLiteral("GetNameByType: incorrect value of param \"ANameType\""));
    const QString byColumn = nameType < 2 ? QStringLiteral("kvb_code") : QStringLiteral("partad_code");
    const QString nameColumn = nameType % 2 == 0 ? QStringLiteral("display_value") : QStringLiteral("partad_name");
    if (code.trimmed().isEmpty())
        return QString();
    // Column names cannot be bound as parameters, so they are put into the text from the fixed
    // choices above, while dictionary and code are bound as :P0 and :P1.
    return GetParamValue(QStringLiteral("select %1 from v_partad_dicts_all_version where partad_dict_id = :P0 "
                                        "and %2 = :P1 limit 1")
                             .arg(nameColumn, byColumn),
                         {dictionary, code})
        .toString();
}

// Type 0, KVB code to KVB name, is used for phone types, tax documents, the message function and
// the indicator.
QString TPartadDictNameGetter::GetKVBNameByKVBCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 0);
}

QString TPartadDictNameGetter::GetKVBNameByPartadCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 2);
}

// Type 3 gives the Partad name for a Partad code; a class that calls this one must hold codes of
// that kind, since a KVB code would be searched in the wrong column.
QString TPartadDictNameGetter::GetPartadNameByPartadCode(const QString& dictionary, const QString& code)
{
    return GetNameByType(dictionary, code, 3);
}

// --- the views ---

TFilteredCollection::TFilteredCollection(TObjectListBase& list, TPredicate predicate)
    : FList(list), FPredicate(std::move(predicate))
{
}

// The selection is fixed when the enumerator is made; a row added or changed afterwards shows up
// only in a new enumerator.
std::unique_ptr<IObjectEnumerator> TFilteredCollection::GetEnumerator() const
{
    return std::make_unique<TOrder62ItemsEnumerator>(Accepted(FList, FPredicate));
}

void TFilteredCollection::Clear()
{
    // Takes only the accepted rows out of the shared list; rows the predicate refuses, such as
    // those of another person type, stay.
    FList.RemoveIf(FPredicate);
}

void TFilteredCollection::Add(std::unique_ptr<TOrmObject> item)
{
    // A refused item is not added and is destroyed on return, as the view has taken ownership of
    // it. Null is ignored.
    if (item && FPredicate(*item))
        FList.Add(std::move(item));
}

TExpandedCollection::TExpandedCollection(TObjectListBase& list, TPredicate predicate, TOrmObject* first)
    : TFilteredCollection(list, std::move(predicate)), FFirst(first)
{
}

std::unique_ptr<IObjectEnumerator> TExpandedCollection::GetEnumerator() const
{
    // The extra item stands first, untested by the predicate and not part of the list, so it comes
    // out even when the list is empty. It is held by pointer and must live as long as the view.
    std::vector<TOrmObject*> items{FFirst};
    for (TOrmObject* item : Accepted(FList, FPredicate))
        items.push_back(item);
    return std::make_unique<TOrder62ItemsEnumerator>(std::move(items));
}

// --- descriptions ---

const TRttiClass& TObjectLoading::StaticClass()
{
    // Built at the first call and kept to the end of the program; the static in the function makes
    // that happen once, even with several threads. The other StaticClass methods rest on the same
    // pattern, so callers may keep the reference.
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

const TRttiClass& TPartadDictionaryAll::StaticClass()
{
    using T = TPartadDictionaryAll;
    // Two Key columns make up the primary key: a dictionary and a KVB code in it.
    // FindPartadDictionaryEntry searches by partad_code instead, which is an ordinary column here.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TPartadDictionaryAll"))
                                       .Attributes({TableAttribute(QStringLiteral("v_partad_dicts_all_version"))})
                                       .Property("DictionaryCode", &T::DictionaryCode, {Key("partad_dict_id")})
                                       .Property("KVBCode", &T::KVBCode, {Key("kvb_code")})
                                       .Property("PartadCode", &T::PartadCode, {Col("partad_code")})
                                       .Property("KVBName", &T::KVBName, {Col("display_value")})
                                       .Property("PartadName", &T::PartadName, {Col("partad_name")})
                                       .Property("FixedName", &T::FixedName, {Col("fixed_name")});
    return info;
}

std::unique_ptr<TPartadDictionaryAll> FindPartadDictionaryEntry(const QString& dictionary, const QString& partadCode)
{
    // A blank code has no entry, so the table is not asked; callers must expect null both for this
    // and for a code the dictionary lacks.
    if (partadCode.trimmed().isEmpty())
        return nullptr;
    TRepository repository(ThreadDU().prior());
    // Names and values pair up by position: partad_dict_id with the dictionary, partad_code with
    // the code. Changing the order of one list means changing the other's.
    return repository.First<TPartadDictionaryAll>(TDBCommandFilter::MakeEqualityFilters(
        QStringList{QStringLiteral("partad_dict_id"), QStringLiteral("partad_code")}, QVariantList{dictionary, partadCode}));
}

const TRttiClass& TCountryDictionary::StaticClass()
{
    using T = TCountryDictionary;
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TCountryDictionary"))
                                       .Attributes({TableAttribute(QStringLiteral("countries"))})
                                       .Property("CountryCode", &T::CountryCode, {Key("country_code")})
                                       .Property("CountryName", &T::CountryName, {Col("short_name")});
    return info;
}

const TRttiClass& TSecurityDictionary::StaticClass()
{
    using T = TSecurityDictionary;
    // IssueType, IssueCategory and ISIN are the fallbacks that TSecurityBalance::AfterLoading
    // takes when a balance leaves its own classification, category or ISIN blank.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TSecurityDictionary"))
                                       .Attributes({TableAttribute(QStringLiteral("securities"))})
                                       .Property("SecurityCode", &T::SecurityCode, {Key("security_c")})
                                       .Property("RegisterNumber", &T::RegisterNumber, {Col("state_regi")})
                                       .Property("ShortName", &T::ShortName, {Col("short_name")})
                                       .Property("ISIN", &T::ISIN, {Col("isin_code")})
                                       .Property("RegisterDate", &T::RegisterDate, {Col("state_reg_date")})
                                       .Property("IssuerCode", &T::IssuerCode, {Col("issuer_code")})
                                       .Property("IssueType", &T::IssueType, {Col("issue_type")})
                                       .Property("IssueCategory", &T::IssueCategory, {Col("issue_category")});
    return info;
}

const TRttiClass& TOrderNames::StaticClass()
{
    using T = TOrderNames;
    // The order's name is written as operation_name; the type id only serves the search that
    // TOrder62Document makes with the operation code.
    static const TRttiClass info = TRttiClassOf<T>(QStringLiteral("TOrderNames"))
                                       .Attributes({NodeNameAttribute(QString())})
                                       .Property("OrderTypeID", &T::OrderTypeID, {Key("order_type_id"), NoXml})
                                       .Property("OrderName", &T::OrderName, {Col("order_name"), Path("operation_name")});
    return info;
}

const TRttiClass& TOrder62Header::StaticClass()
{
    using T = TOrder62Header;
    // Dates come as pairs: the QDateTime member is read from its column and hidden from the XML,
    // and a read-only accessor, with nullptr in place of a setter, writes it as text through
    // DateText. DocNum and DocDate have no column of their own; SetDocument fills them. The
    // properties stand in the order of their elements, so a new one belongs where its element is
    // due.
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

// Takes over the order document and copies its number and date into the members that are written.
// A null document, or one without its Document part, is accepted and leaves DocNum and DocDate as
// they were.
void TOrder62Header::SetDocument(std::unique_ptr<TKVBOrderDocument> document)
{
    m_document = std::move(document);
    if (m_document && m_document->Document) {
        DocNum = m_document->Document->Number;
        DocDate = m_document->Document->DateTime;
    }
}

const TRttiClass& TIssuerFullBlock::StaticClass()
{
    using T = TIssuerFullBlock;
    // The code goes out with an issuer and a scheme name under id, a triple that returns for
    // accounts, holders, shareholders and securities. Issuer, written to id/issuer, is the column
    // issuer_issuer, not issuer_code or issuer_name.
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
    // AccountCode is read whole, but TOrder62Document::AfterLoading cuts it at the first slash.
    // After that the member may differ from its column and should not be used to search for the
    // account.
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
    // owner_code refers to persons.person_code, and PersonDictionary is kept out of the XML. The
    // address has two forms, its parts under address/partad and a plain text under address/plain;
    // whichever is empty in the table leaves no element after pruning.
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
    // MessageFunction and Indicator have columns, while their two names have none and are looked
    // up in TOrder62Document::AfterLoading. RecordDate and CurrencyCode are read but written only
    // through their accessors, so a change to how they print belongs in DateText or
    // CurrencyCodeXML.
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
    // Nothing here comes from a column of the order: the members carry NoColumn and live in
    // memory, the receiver, the order's name and the initiator's name being set by
    // TOrder62Document::AfterLoading. InitiatorCode carries both marks and so is neither read nor
    // written.
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TXSLTHeaderPart"))
            .Attributes({NodeNameAttribute(QString())})
            .Property("OperationCode", &T::OperationCode, {NoColumn, Path("operation_code")})
            .Property("OrderNames", &T::OrderNames, {NoColumn})
            .Property("ReceiverCode", &T::ReceiverCode, {NoColumn, Path("receiver_code")})
            .Property("ReceiverName", &T::ReceiverName, {NoColumn, Path("receiver_name")})
            .Property("InitiatorCode", &T::InitiatorCode, {NoColumn, NoXml})
            .Property("InitiatorName", &T::InitiatorName, {NoColumn, Path("initiator_name")});
    return info;
}

// A base whose kinds declare every column and path themselves, in the
// order their elements take.
#define ORDER62_DESCRIBED_BY_KINDS(Class)                                                                    \
    const TRttiClass& Class::StaticClass()                                                                   \
    {                                                                                                        \
        static const TRttiClass info = TRttiClassOf<Class>(QStringLiteral(#Class));                          \
        return info;                                                                                         \
    }

// These descriptions stay bare; the helpers below, such as PhoneClass, RegDocumentKeys and
// BlockedKeys, list the base's members anew for each kind. A member added to a base is therefore
// neither read nor written until the helper or the kind names it.
ORDER62_DESCRIBED_BY_KINDS(TBaseIdentificationCode)
ORDER62_DESCRIBED_BY_KINDS(TBasePhone)
ORDER62_DESCRIBED_BY_KINDS(TBaseRegDocument)
ORDER62_DESCRIBED_BY_KINDS(TBaseEntityRegDocument)
ORDER62_DESCRIBED_BY_KINDS(TBaseBlockedSecurity)

const TRttiClass& TShareholderIdentificationCode::StaticClass()
{
    using T = TShareholderIdentificationCode;
    // The column called id is the party's code here, not the key, which is ol_codes_id. person_id
    // refers to a shareholder, and PersonType lets the view in TAddShareholder pick the rows
    // marked O2. The three party members are also what TAddShareholder fills in its FirstCode,
    // which comes from no row of this table.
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

namespace {

// Phones of shareholders and of pledgees share the table phones, and person_id points to a
// different table for each. The kind therefore passes in the table and key its person_id refers
// to. Since the two tables may hold the same id, PersonType is read as well, and the views use it
// to keep one owner's phones from the other's.
template <class T>
TRttiClass PhoneClass(const char* name, const char* ownerTable, const char* ownerKey)
{
    TRttiClassOf<T> info(QString::fromLatin1(name));
    info.Attributes({TableAttribute(QStringLiteral("phones")), NodeNameAttribute(QStringLiteral("phone_or_fax"))})
        .Property("ID", &T::ID, {Key("phone_id"), NoXml})
        .Property("PersonID", &T::PersonID,
                  {Col("person_id"), ForeignKeyAttribute(QString::fromLatin1(ownerTable), QString::fromLatin1(ownerKey)),
                   NoXml})
        .Property("PersonType", &T::PersonType, {Col("person_type"), NoXml})
        .Property("PhoneNumber", &T::PhoneNumber, {Col("phone_num"), Path("phone_num")})
        .Property("PhoneType", &T::PhoneType, {Col("phone_type"), Path("phone_type")})
        .Property("PhoneTypeName", &T::PhoneTypeName, {NoColumn, Path("phone_type_name")});
    return TRttiClass(info);
}

// The columns of a registration document that no kind writes.
template <class T>
TRttiClassOf<T>& RegDocumentKeys(TRttiClassOf<T>& info)
{
    // Returns the builder so that each kind can go on with its own properties. This call adds the
    // table to the element name the kind has set before. DocDate is read here but written by the
    // kinds, under different paths, and PartadDictionary is filled by
    // TBaseRegDocument::AfterLoading.
    return info.Attributes({TableAttribute(QStringLiteral("person_reg_docs"))})
        .Property("ID", &T::ID, {Key("person_reg_doc_id"), NoXml})
        .Property("ShareholderID", &T::ShareholderID,
                  {Col("person_id"),
                   ForeignKeyAttribute(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id")), NoXml})
        .Property("PersonType", &T::PersonType, {Col("person_type"), NoXml})
        .Property("DocDate", &T::DocDate, {Col("doc_date"), NoXml})
        .Property("PartadDictionary", &T::PartadDictionary, {NoColumn, NoXml});
}

// One layout for two kinds of registration document whose descriptions differ in class and element
// name only; a change of a column or path here changes both.
template <class T>
TRttiClass EntityRegDocumentClass(const char* name, const char* element)
{
    TRttiClassOf<T> info(QString::fromLatin1(name));
    info.Attributes({NodeNameAttribute(QString::fromLatin1(element))});
    // The type RegDocumentKeys returns depends on T, so the call of Accessor further down needs
    // the word template; without it the angle bracket would be read as less-than. Place gets both
    // marks, as this layout has no column or element for it.
    RegDocumentKeys(info)
        .Property("DocTypeCode", &T::DocTypeCode, {Col("doc_type"), Path("reg_doc_type/entity_reg_doc_type_code")})
        .Property("DocTypeCodeName", &T::DocTypeCodeName,
                  {NoColumn, Path("reg_doc_type/entity_reg_doc_type_code_name")})
        .Property("DocTypeName", &T::DocTypeName, {Col("doc_type_name"), Path("reg_doc_type/narrative")})
        .Property("DocNumber", &T::DocNumber, {Col("doc_num"), Path("reg_num")})
        .Property("DocSeries", &T::DocSeries, {Col("doc_ser"), Path("reg_doc_part")})
        .template Accessor<QString>("DocDateXML", [](const T& o) { return DateText(o.DocDate); }, nullptr,
                                    {NoColumn, Path("date_of_incorporation")})
        .Property("RegistrationAuthority", &T::RegistrationAuthority, {Col("org"), Path("reg_org")})
        .Property("Place", &T::Place, {NoColumn, NoXml});
    return TRttiClass(info);
}

// The columns of an ol_blocked row that no kind writes, and its quantity.
template <class T>
TRttiClassOf<T>& BlockedKeys(TRttiClassOf<T>& info)
{
    // Blocked, frozen and storage-place rows share the table ol_blocked and the link to their
    // balance; blocked_category tells them apart and is read for the filters in TSecurityBalance,
    // not written.
    return info.Attributes({TableAttribute(QStringLiteral("ol_blocked"))})
        .Property("ID", &T::ID, {Key("ol_blocked_id"), NoXml})
        .Property("SecurityBalanceID", &T::SecurityBalanceID,
                  {Col("ol_sec_balance_id"),
                   ForeignKeyAttribute(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id")), NoXml})
        .Property("BlockedCategory", &T::BlockedCategory, {Col("blocked_category"), NoXml});
}

template <class T>
TRttiClassOf<T>& QuantityOfBlocked(TRttiClassOf<T>& info)
{
    // Kept apart from BlockedKeys because the place of the quantity differs: TStoragePlaceBalance
    // has to put its storage_place elements before it. Whole units and the fraction's numerator
    // and denominator go to separate elements under quantity.
    return info.Property("BlockedQuantity", &T::BlockedQuantity, {Col("blocked_quantity"), Path("quantity/units")})
        .Property("FractionNumerator", &T::FractionNumerator,
                  {Col("fraction_numerator"), Path("quantity/fraction/numerator")})
        .Property("FractionDenominator", &T::FractionDenominator,
                  {Col("fraction_denominator"), Path("quantity/fraction/denominator")});
}

} // namespace

const TRttiClass& TShareholderPhone::StaticClass()
{
    static const TRttiClass info =
        PhoneClass<TShareholderPhone>("TShareholderPhone", "ol_shareholders", "ol_shareholder_id");
    return info;
}

const TRttiClass& TPledgeeHolderPhone::StaticClass()
{
    // Its person_id is the id of a block type row, not of a person; TSecurityBlockType shows the
    // phones marked PL.
    static const TRttiClass info =
        PhoneClass<TPledgeeHolderPhone>("TPledgeeHolderPhone", "ol_block_type", "ol_block_type_id");
    return info;
}

void TBasePhone::AfterLoading()
{
    // The type is searched as a KVB code; the name exists in memory only and must be set again
    // when PhoneType changes.
    PhoneTypeName = TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("PHNE"), PhoneType);
}

const TRttiClass& TTaxExemption::StaticClass()
{
    using T = TTaxExemption;
    // Written as tax_exempt elements inside the shareholder's tax_category. The type's name has no
    // column and comes from AfterLoading; the code and the narrative are read from the row.
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TTaxExemption"))
            .Attributes({TableAttribute(QStringLiteral("ol_tax_exempts")), NodeNameAttribute(QStringLiteral("tax_exempt"))})
            .Property("ID", &T::ID, {Key("ol_tax_exempt_id"), NoXml})
            .Property("ShareholderID", &T::ShareholderID,
                      {Col("ol_shareholder_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id")), NoXml})
            .Property("DocTypeCode", &T::DocTypeCode,
                      {Col("tax_document_type_code"), Path("tax_document/tax_document_type_code")})
            .Property("DocTypeName", &T::DocTypeName, {NoColumn, Path("tax_document/tax_document_type_name")})
            .Property("DocNarrative", &T::DocNarrative, {Col("narrative"), Path("tax_document/narrative")})
            .Property("Comment", &T::Comment, {Col("comment"), Path("comment")});
    return info;
}

void TTaxExemption::AfterLoading()
{
    DocTypeName = TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("TAXD"), DocTypeCode);
}

const TRttiClass& TCurrencyProperty::StaticClass()
{
    using T = TCurrencyProperty;
    // A lambda builds the description because the loop below cannot stand in a single chained
    // expression; it still runs once, as it initialises a static. The info inside is the builder,
    // the one outside the finished class.
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TCurrencyProperty"));
        info.Attributes({TableAttribute(QStringLiteral("bank_props")), NodeNameAttribute(QStringLiteral("bank_prop_curr"))})
            .Property("ID", &T::ID, {Key("bank_prop_id"), NoXml})
            .Property("ShareholderID", &T::ShareholderID,
                      {Col("person_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id")), NoXml})
            .Property("PersonType", &T::PersonType, {Col("person_type"), NoXml})
            .Property("CurrencyCode", &T::CurrencyCode, {Col("currency_c"), Path("ccy_code")});
        // Each written under its column's name.
        const struct
        {
            const char* name;
            // A pointer to member names a field without an object, so the loop can hand it to
            // Property just as a chained call would.
            QString T::*member;
            // Serves twice, as the column and as the element name: ow_acc is read from ow_acc and
            // written to ow_acc. A field whose two names differ cannot go into this table.
            const char* column;
        } columns[] = {
            {"OwnerAccount", &T::OwnerAccount, "ow_acc"},
            {"OwnerSWIFT", &T::OwnerSWIFT, "ow_swift"},
            {"OwnerName1", &T::OwnerName1, "ow_acc_n1"},
            {"OwnerName2", &T::OwnerName2, "ow_acc_n2"},
            {"OwnerAddress1", &T::OwnerAddress1, "ow_addr1"},
            {"OwnerAddress2", &T::OwnerAddress2, "ow_addr2"},
            {"BeneficiaryAccount", &T::BeneficiaryAccount, "bank_acc_c"},
            {"BeneficiarySWIFT", &T::BeneficiarySWIFT, "ow_b_swift"},
            {"BeneficiaryAccountName1", &T::BeneficiaryAccountName1, "ow_bn_n1"},
            {"BeneficiaryAccountName2", &T::BeneficiaryAccountName2, "ow_bn_n2"},
            {"BeneficiaryAddress1", &T::BeneficiaryAddress1, "ow_bn_a1"},
            {"BeneficiaryAddress2", &T::BeneficiaryAddress2, "ow_bn_a2"},
            {"MediatorSWIFT", &T::MediatorSWIFT, "md_b_swift"},
            {"MediatorName1", &T::MediatorName1, "md_bn_n1"},
            {"MediatorName2", &T::MediatorName2, "md_bn_n2"},
            {"MediatorAddress1", &T::MediatorAddress1, "md_bn_a1"},
            {"MediatorAddress2", &T::MediatorAddress2, "md_bn_a2"},
        };
        for (const auto& column : columns)
            info.Property(QString::fromLatin1(column.name), column.member, {Col(column.column), Path(column.column)});
        // Outside the table above because bp_add_info is written as add_info.
        info.Property("AddInfo", &T::AddInfo, {Col("bp_add_info"), Path("add_info")});
        return TRttiClass(info);
    }();
    return info;
}

void TBaseRegDocument::AfterLoading()
{
    // The kind names its dictionary through DictionaryCode, and the type is searched there as a
    // Partad code, yet the name shown is the KVB one. An unknown or blank code leaves the pointer
    // null and the name empty, so the name's element is pruned later, while a code that is not
    // blank is still written.
    PartadDictionary = FindPartadDictionaryEntry(DictionaryCode(), DocTypeCode);
    DocTypeCodeName = PartadDictionary ? PartadDictionary->KVBName : QString();
}

const TRttiClass& TIndividualEntityRegDocument::StaticClass()
{
    static const TRttiClass info =
        EntityRegDocumentClass<TIndividualEntityRegDocument>("TIndividualEntityRegDocument", "individual_reg_dtls");
    return info;
}

const TRttiClass& TEntityRegDocument::StaticClass()
{
    static const TRttiClass info = EntityRegDocumentClass<TEntityRegDocument>("TEntityRegDocument", "entity_reg_dtls");
    return info;
}

const TRttiClass& TIndividualRegDocument::StaticClass()
{
    using T = TIndividualRegDocument;
    // Differs from the entity documents in more than the element names: the series comes before
    // the number, the date goes to doc_date, and the place is both read from doc_place and
    // written. The series is written as doc_ser, where an entity document writes the same column
    // as reg_doc_part.
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TIndividualRegDocument"));
        info.Attributes({NodeNameAttribute(QStringLiteral("individual_document"))});
        RegDocumentKeys(info)
            .Property("DocTypeCode", &T::DocTypeCode, {Col("doc_type"), Path("doc_type/individual_document_type_code")})
            .Property("DocTypeCodeName", &T::DocTypeCodeName,
                      {NoColumn, Path("doc_type/individual_document_type_code_name")})
            .Property("DocTypeName", &T::DocTypeName, {Col("doc_type_name"), Path("doc_type/narrative")})
            .Property("DocSeries", &T::DocSeries, {Col("doc_ser"), Path("doc_ser")})
            .Property("DocNumber", &T::DocNumber, {Col("doc_num"), Path("doc_num")})
            .Accessor<QString>("DocDateXML", [](const T& o) { return DateText(o.DocDate); }, nullptr,
                               {NoColumn, Path("doc_date")})
            .Property("RegistrationAuthority", &T::RegistrationAuthority, {Col("org"), Path("org")})
            .Property("Place", &T::Place, {Col("doc_place"), Path("place")});
        return TRttiClass(info);
    }();
    return info;
}

const TRttiClass& TPledgeeIdentDocument::StaticClass()
{
    using T = TPledgeeIdentDocument;
    // The column ol_blocked_id holds the id of an ol_block_type row here, as the foreign key says,
    // not one of ol_blocked. A join written by its name alone would hit the wrong table.
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TPledgeeIdentDocument"))
            .Attributes({TableAttribute(QStringLiteral("pg_ident_docs")), NodeNameAttribute(QStringLiteral("id_2"))})
            .Property("ID", &T::ID, {Key("ident_doc_id"), NoXml})
            .Property("SecurityBlockTypeID", &T::SecurityBlockTypeID,
                      {Col("ol_blocked_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_block_type"), QStringLiteral("ol_block_type_id")), NoXml})
            .Property("PledgeeDocNumber", &T::PledgeeDocNumber, {Col("doc_id"), Path("id")})
            .Property("PledgeeDocType", &T::PledgeeDocType, {Col("id_type"), Path("id_type")})
            .Property("PledgeeDocNarrative", &T::PledgeeDocNarrative, {Col("narrative"), Path("narrative")});
    return info;
}

const TRttiClass& TPledgeeHolderEmail::StaticClass()
{
    using T = TPledgeeHolderEmail;
    // As with the identity documents, ol_blocked_id refers to ol_block_type. The ids carry NoXml,
    // so the address alone is written.
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TPledgeeHolderEmail"))
            .Attributes({TableAttribute(QStringLiteral("pg_emails")), NodeNameAttribute(QStringLiteral("e_mail"))})
            .Property("ID", &T::ID, {Key("email_id"), NoXml})
            .Property("BlockTypeID", &T::BlockTypeID,
                      {Col("ol_blocked_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_block_type"), QStringLiteral("ol_block_type_id")), NoXml})
            .Property("Email", &T::Email, {Col("email")});
    return info;
}

// Lets through the phones marked PL. The cast relies on PledgeeHolderPhones holding phones only;
// with items of another class its behaviour would be undefined. The view is made before any row is
// loaded, which is fine because its test runs when it is walked.
TSecurityBlockType::TSecurityBlockType()
    : PledgeeHolderPhonesFiltered(PledgeeHolderPhones, [](const TOrmObject& phone) {
        return Same(static_cast<const TBasePhone&>(phone).PersonType, "PL");
    })
{
}

const TRttiClass& TSecurityBlockType::StaticClass()
{
    using T = TSecurityBlockType;
    // PledgeeHolderPhones is read but not written, PledgeeHolderPhonesFiltered is written but not
    // read, so the table fills the whole list and the XML gets the filtered phones. Two narratives
    // are easy to mix up: Narrative is the column block_type_narrative, the account type's
    // narrative the column narrative. The identity documents stand before the holder's name, as
    // both go into account_holder_v02 in this order.
    static const TRttiClass info =
        TRttiClassOf<T>(QStringLiteral("TSecurityBlockType"))
            .Attributes({TableAttribute(QStringLiteral("ol_block_type")), NodeNameAttribute(QStringLiteral("block_type"))})
            .Property("ID", &T::ID, {Key("ol_block_type_id"), NoXml})
            .Property("BlockedID", &T::BlockedID,
                      {Col("ol_blocked_id"),
                       ForeignKeyAttribute(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")), NoXml})
            .Property("BlockTypeCode", &T::BlockTypeCode, {Col("block_type_code"), Path("block_type_code")})
            .Property("BlockTypeCodeName", &T::BlockTypeCodeName, {NoColumn, Path("block_type_code_name")})
            .Property("Narrative", &T::Narrative, {Col("block_type_narrative"), Path("narrative")})
            .Property("Restrictions", &T::Restrictions, {Col("restrictions"), Path("restrictions")})
            .Property("PledgeeAccountCode", &T::PledgeeAccountCode,
                      {Col("code"), Path("pledgee/account_dtls_v02/account_id/id")})
            .Property("PledgeeOrganization", &T::PledgeeOrganization,
                      {Col("organization"), Path("pledgee/account_dtls_v02/account_id/issuer")})
            .Property("PledgeeAccountType", &T::PledgeeAccountType,
                      {Col("account_type"), Path("pledgee/account_dtls_v02/account_type/account_type_code")})
            .Property("PledgeeAccountTypeName", &T::PledgeeAccountTypeName,
                      {NoColumn, Path("pledgee/account_dtls_v02/account_type/account_type_code_name")})
            .Property("PledgeeAccountTypeNarrative", &T::PledgeeAccountTypeNarrative,
                      {Col("narrative"), Path("pledgee/account_dtls_v02/account_type/narrative")})
            .Property("PledgeeIdentDocs", &T::PledgeeIdentDocs, {Path("pledgee/account_holder_v02")})
            .Property("PledgeeHolderName", &T::PledgeeHolderName,
                      {Col("person_name"), Path("pledgee/account_holder_v02/name")})
            .Property("PledgeeHolderCountry", &T::PledgeeHolderCountry,
                      {Col("country"), Path("pledgee/account_holder_v02/postal_address/partad/country")})
            .Property("PledgeeHolderPostalIndex", &T::PledgeeHolderPostalIndex,
                      {Col("postal_index"), Path("pledgee/account_holder_v02/postal_address/partad/index")})
            .Property("PledgeeHolderAddress", &T::PledgeeHolderAddress,
                      {Col("address"), Path("pledgee/account_holder_v02/postal_address/partad/address")})
            .Property("PledgeeHolderPhones", &T::PledgeeHolderPhones, {NoXml})
            .Property("PledgeeHolderPhonesFiltered", &T::PledgeeHolderPhonesFiltered,
                      {NoColumn, Path("pledgee/account_holder_v02/party_contacts")})
            .Property("PledgeeHolderEmails", &T::PledgeeHolderEmails,
                      {Path("pledgee/account_holder_v02/party_contacts")});
    return info;
}

void TSecurityBlockType::AfterLoading()
{
    // Both codes are searched as Partad codes, but two different names are asked for: the Partad
    // name of the block type and the KVB name of the account type. TAddShareholder shows the
    // Partad name from the same dictionary ACCT, so the two places may print different texts for
    // one code.
    BlockTypeCodeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("BLOK"), BlockTypeCode);
    PledgeeAccountTypeName = TPartadDictNameGetter::GetKVBNameByPartadCode(QStringLiteral("ACCT"), PledgeeAccountType);
}

const TRttiClass& TBlockedSecurity::StaticClass()
{
    using T = TBlockedSecurity;
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TBlockedSecurity"));
        info.Attributes({NodeNameAttribute(QStringLiteral("blocked"))});
        // BlockedKeys brings the table and the links, QuantityOfBlocked the amounts; the nested
        // block types follow last, after quantity.
        QuantityOfBlocked(BlockedKeys(info)).Property("SecurityBlockTypes", &T::SecurityBlockTypes);
        return TRttiClass(info);
    }();
    return info;
}

const TRttiClass& TFrozenSecurity::StaticClass()
{
    using T = TFrozenSecurity;
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TFrozenSecurity"));
        info.Attributes({NodeNameAttribute(QStringLiteral("frozen"))});
        QuantityOfBlocked(BlockedKeys(info)).Property("DocNumber", &T::DocNumber, {Col("order_reg_num"), Path("in_doc_num")});
        return TRttiClass(info);
    }();
    return info;
}

const TRttiClass& TStoragePlaceBalance::StaticClass()
{
    using T = TStoragePlaceBalance;
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TStoragePlaceBalance"));
        info.Attributes({NodeNameAttribute(QStringLiteral("storage_place_balance"))});
        // The place is declared before the quantity, the reverse of the frozen kind, where the
        // extra member follows it. Chaining the calls in the manner of the other two kinds would
        // move storage_place behind quantity.
        BlockedKeys(info)
            .Property("PlaceCode", &T::PlaceCode, {Col("spb_code"), Path("storage_place/id")})
            .Property("PlaceIssuer", &T::PlaceIssuer, {Col("spb_issuer"), Path("storage_place/issuer")})
            .Property("PlaceScheme", &T::PlaceScheme, {Col("spb_scheme_name"), Path("storage_place/scheme_name")});
        QuantityOfBlocked(info);
        return TRttiClass(info);
    }();
    return info;
}

// Three lists are read from the one table ol_blocked by the same balance id, and nothing in their
// descriptions asks for a category. The views do that: BLK for blocked, FRZ for frozen, SPB for
// storage places. Without them a frozen row could also come out as a blocked one.
TSecurityBalance::TSecurityBalance()
    : BlockedSecuritiesFiltered(BlockedSecurities,
                                [](const TOrmObject& row) {
                                    return Same(static_cast<const TBaseBlockedSecurity&>(row).BlockedCategory, "BLK");
                                })
    , FrozenSecuritiesFiltered(FrozenSecurities,
                               [](const TOrmObject& row) {
                                   return Same(static_cast<const TBaseBlockedSecurity&>(row).BlockedCategory, "FRZ");
                               })
    , StoragePlaceBalancesFiltered(StoragePlaceBalances, [](const TOrmObject& row) {
        return Same(static_cast<const TBaseBlockedSecurity&>(row).BlockedCategory, "SPB");
    })
{
}

const TRttiClass& TSecurityBalance::StaticClass()
{
    using T = TSecurityBalance;
    // Two columns link to securities: state_reg_num to state_regi and proprietary_security_code to
    // security_c. The three raw lists are read and kept out of the XML; the three views are
    // written in their place after the totals, blocked first, then frozen, then storage places.
    // SecurityDictionary serves AfterLoading and is not written.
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
                      {Col("state_reg_num"), ForeignKeyAttribute(QStringLiteral("securities"), QStringLiteral("state_regi")),
                       Path("security_balance/security/state_reg_num")})
            .Property("RegisterDate", &T::RegisterDate, {Col("state_reg_date"), NoXml})
            .Accessor<QString>("RegisterDateXML", [](const T& o) { return DateText(o.RegisterDate); }, nullptr,
                               {NoColumn, Path("security_balance/security/state_reg_date")})
            .Property("ISIN", &T::ISIN, {Col("isin_identifier"), Path("security_balance/security/isin_identifier")})
            .Property("SecurityCode", &T::SecurityCode,
                      {Col("proprietary_security_code"),
                       ForeignKeyAttribute(QStringLiteral("securities"), QStringLiteral("security_c")),
                       Path("security_balance/security/proprietary_security_code/id")})
            .Property("SecurityIssuer", &T::SecurityIssuer,
                      {Col("ps_issuer"), Path("security_balance/security/proprietary_security_code/issuer")})
            .Property("SecurityScheme", &T::SecurityScheme,
                      {Col("ps_scheme_name"), Path("security_balance/security/proprietary_security_code/scheme_name")})
            .Property("TotalQuantity", &T::TotalQuantity, {Col("total_quantity"), Path("security_balance/total/units")})
            .Property("FractionNumerator", &T::FractionNumerator,
                      {Col("fraction_numerator"), Path("security_balance/total/fraction/numerator")})
            .Property("FractionDenominator", &T::FractionDenominator,
                      {Col("fraction_denominator"), Path("security_balance/total/fraction/denominator")})
            .Property("BlockedSecurities", &T::BlockedSecurities, {NoXml})
            .Property("FrozenSecurities", &T::FrozenSecurities, {NoXml})
            .Property("StoragePlaceBalances", &T::StoragePlaceBalances, {NoXml})
            .Property("BlockedSecuritiesFiltered", &T::BlockedSecuritiesFiltered, {NoColumn, Path("security_balance")})
            .Property("FrozenSecuritiesFiltered", &T::FrozenSecuritiesFiltered, {NoColumn, Path("security_balance")})
            .Property("StoragePlaceBalancesFiltered", &T::StoragePlaceBalancesFiltered,
                      {NoColumn, Path("security_balance")})
            .Property("SecurityDictionary", &T::SecurityDictionary, {NoXml});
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
    // The balance's own values win; the directory fills only what is blank. Without a directory
    // record the blanks stay.
    if (SecurityDictionary) {
        if (Classification.trimmed().isEmpty())
            Classification = SecurityDictionary->IssueType;
        if (SecurityCategory.trimmed().isEmpty())
            SecurityCategory = SecurityDictionary->IssueCategory;
        if (ISIN.trimmed().isEmpty())
            ISIN = SecurityDictionary->ISIN;
    }
    // Must follow the fallbacks above: a classification taken from the directory gets its name
    // only because the search comes after it. Both codes are searched as Partad codes.
    ClassificationName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("SCLS"), Classification);
    SecurityCategoryName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("SCAT"), SecurityCategory);
}

// The lambdas hold this, because the test needs the shareholder's IndividualOrEntity as well as
// the document's own fields. After a copy or a move they would go on pointing at the first object,
// so a shareholder has to stay where it was built. An individual's documents must be marked O2 and
// pass TypeInDictionary; an entity's need LEGL and the O2 mark only, so one with an unknown type
// code is still written.
TBaseShareholder::TBaseShareholder()
    : IndividualEntityRegDocsFiltered(IndividualEntityRegDocs,
                                      [this](const TOrmObject& document) {
                                          const auto& d = static_cast<const TBaseRegDocument&>(document);
                                          return Same(IndividualOrEntity, "INDV") && Same(d.PersonType, "O2") &&
                                                 d.TypeInDictionary();
                                      })
    , IndividualRegDocumentsFiltered(IndividualRegDocuments,
                                     [this](const TOrmObject& document) {
                                         const auto& d = static_cast<const TBaseRegDocument&>(document);
                                         return Same(IndividualOrEntity, "INDV") && Same(d.PersonType, "O2") &&
                                                d.TypeInDictionary();
                                     })
    , EntityRegDocumentsFiltered(EntityRegDocuments, [this](const TOrmObject& document) {
        return Same(IndividualOrEntity, "LEGL") && Same(static_cast<const TBaseRegDocument&>(document).PersonType, "O2");
    })
{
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
    // Categoty sorts the row into DEL or ADD in TRegisterList, and IndividualType reaches the XML
    // only through IndividualTypeXML in the kinds. The three document lists are read whole here
    // and written through the views that RegDocumentViews adds.
    return info.Attributes({TableAttribute(QStringLiteral("ol_shareholders"))})
        .Property("ID", &T::ID, {Key("ol_shareholder_id"), NoXml})
        .Property("RegisterListID", &T::RegisterListID,
                  {Col("ol_register_id"),
                   ForeignKeyAttribute(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id")), NoXml})
        .Property("Categoty", &T::Categoty, {Col("shareholder_category"), NoXml})
        .Property("IndividualType", &T::IndividualType, {Col("individual_type"), NoXml})
        .Property("IndividualEntityRegDocs", &T::IndividualEntityRegDocs, {NoXml})
        .Property("EntityRegDocuments", &T::EntityRegDocuments, {NoXml})
        .Property("IndividualRegDocuments", &T::IndividualRegDocuments, {NoXml});
}

// The three views of a shareholder's documents, written where the path says.
template <class T>
TRttiClassOf<T>& RegDocumentViews(TRttiClassOf<T>& info, const char* path)
{
    // Each kind calls this at the point among its own properties where the documents are due. For
    // a shareholder marked INDV the third view is empty, for LEGL the first two are, and for
    // another mark all three, so the calls need no test of their own.
    return info.Property("IndividualEntityRegDocsFiltered", &T::IndividualEntityRegDocsFiltered, {NoColumn, Path(path)})
        .Property("IndividualRegDocumentsFiltered", &T::IndividualRegDocumentsFiltered, {NoColumn, Path(path)})
        .Property("EntityRegDocumentsFiltered", &T::EntityRegDocumentsFiltered, {NoColumn, Path(path)});
}

} // namespace

const TRttiClass& TDelShareholder::StaticClass()
{
    using T = TDelShareholder;
    // Reads the same table as TAddShareholder with far fewer columns and other paths: the code
    // sits directly in shareholder_id, the element of the row, instead of one level down. The kind
    // of person and the documents follow it.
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
        RegDocumentViews(info, "");
        return TRttiClass(info);
    }();
    return info;
}

// Phones, currency requisites and identification codes are let through when marked O2. The codes
// are compared as they stand, without the trimming that Same does. FirstCode goes in front of the
// codes by its address, which works before AfterLoading has filled it, as the view is read only
// when it is walked. Balances pass when Printed finds a quantity other than 0.
TAddShareholder::TAddShareholder()
    : ShareholderPhonesFiltered(ShareholderPhones,
                                [](const TOrmObject& phone) {
                                    return Same(static_cast<const TBasePhone&>(phone).PersonType, "O2");
                                })
    , CurrencyPropertiesFiltered(CurrencyProperties,
                                 [](const TOrmObject& requisites) {
                                     return Same(static_cast<const TCurrencyProperty&>(requisites).PersonType, "O2");
                                 })
    , ShareholderIdentificationCodesFiltered(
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
    // The shareholder's own detail code, kept in its row and not in ol_codes, becomes the first of
    // the identification codes written; the rows of the table follow it.
    FirstCode.PartyCode = ShareholderDetailCode;
    FirstCode.PartyIssuer = ShareholderDetailIssuer;
    FirstCode.PartyScheme = ShareholderDetailScheme;
    // These four codes are searched as Partad codes and shown by their Partad names. The names are
    // not columns, so they reflect the codes as they stood when this ran.
    TaxStatusName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("TAXS"), TaxStatusCode);
    NonresidentTypeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("NTRP"), NonresidentType);
    AccountTypeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("ACCT"), AccountType);
    DornelTaxTypeName = TPartadDictNameGetter::GetPartadNameByPartadCode(QStringLiteral("ZTAX"), DornelTaxType);
    ShareholderCountryName = CountryName(ShareholderCountry);
    PostalCountryName = CountryName(PostalCountry);
}

const TRttiClass& TAddShareholder::StaticClass()
{
    using T = TAddShareholder;
    // One description covers the whole shareholder element, so order matters throughout: each
    // property must stand where its element is due, next to those with the same parent path.
    static const TRttiClass info = [] {
        TRttiClassOf<T> info(QStringLiteral("TAddShareholder"));
        info.Attributes({NodeNameAttribute(QStringLiteral("shareholder"))});
        ShareholderKeys(info);
        // The three sh_dtl columns are read but marked NoXml: AfterLoading copies them into
        // FirstCode, and they are written with the identification codes inside shareholder_dtls,
        // ahead of the name. Giving them paths here would write them twice.
        info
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
                               {NoColumn, Path("shareholder_info/shareholder_dtls/individual_type")});
        // The documents come after the kind of person and before manager_info because they belong
        // inside shareholder_dtls, which ends here. Further down, tax_exempt_indicator and
        // payment_from_nominee are read raw and written as Yes or No by YesNo, while the currency
        // requisites and balances go out through their views. The column short_name is written as
        // dornel_add_info/sec_name; the name in shareholder_dtls is the column name.
        RegDocumentViews(info, "shareholder_info/shareholder_dtls")
            .Property("ManagerInfo", &T::ManagerInfo, {Col("manager_info"), Path("shareholder_info/manager_info")})
            .Property("INN", &T::INN, {Col("inn"), Path("shareholder_info/inn")})
            .Property("IIN", &T::IIN, {Col("iin"), Path("shareholder_info/iin")})
            .Property("SocialSecurityNumber", &T::SocialSecurityNumber, {Col("ssn"), Path("shareholder_info/ssn")})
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
            .Property("ShareholderPhones", &T::ShareholderPhones, {NoXml})
            .Property("ShareholderPhonesFiltered", &T::ShareholderPhonesFiltered, {NoColumn, Path("shareholder_contacts")})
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
            .Property("TaxExemptions", &T::TaxExemptions, {Path("tax_category")})
            .Property("RubPropertyReceiver", &T::RubPropertyReceiver, {Col("pay_name"), Path("bank_prop_rub/pay_name")})
            .Property("RubPropertyINN", &T::RubPropertyINN, {Col("pay_inn"), Path("bank_prop_rub/inn")})
            .Property("RubPropertyAccount", &T::RubPropertyAccount,
                      {Col("pay_account_code"), Path("bank_prop_rub/cash_rub_dtls/account/id")})
            .Property("RubPropertyIssuer", &T::RubPropertyIssuer,
                      {Col("pacc_issuer"), Path("bank_prop_rub/cash_rub_dtls/account/issuer")})
            .Property("RubPropertyScheme", &T::RubPropertyScheme,
                      {Col("pacc_scheme_name"), Path("bank_prop_rub/cash_rub_dtls/account/scheme_name")})
            .Property("RubPropertyBankName", &T::RubPropertyBankName,
                      {Col("bank_name"), Path("bank_prop_rub/cash_rub_dtls/bank_name")})
            .Property("RubPropertyBankCity", &T::RubPropertyBankCity,
                      {Col("bank_city"), Path("bank_prop_rub/cash_rub_dtls/bank_city")})
            .Property("RubPropertyRUIC", &T::RubPropertyRUIC, {Col("ruic"), Path("bank_prop_rub/cash_rub_dtls/ruic")})
            .Property("RubPropertyCorrAccount", &T::RubPropertyCorrAccount,
                      {Col("bank_corr_code"), Path("bank_prop_rub/cash_rub_dtls/bank_corr/id")})
            .Property("RubPropertyCorrIssuer", &T::RubPropertyCorrIssuer,
                      {Col("bc_issuer"), Path("bank_prop_rub/cash_rub_dtls/bank_corr/issuer")})
            .Property("RubPropertyCorrScheme", &T::RubPropertyCorrScheme,
                      {Col("bc_scheme_name"), Path("bank_prop_rub/cash_rub_dtls/bank_corr/scheme_name")})
            .Property("RubPropertyAddInfo", &T::RubPropertyAddInfo, {Col("pay_add_info"), Path("bank_prop_rub/pay_add_info")})
            .Property("CurrencyProperties", &T::CurrencyProperties, {NoXml})
            .Property("CurrencyPropertiesFiltered", &T::CurrencyPropertiesFiltered, {NoColumn})
            .Property("AuthorizationInfo", &T::AuthorizationInfo,
                      {Col("authorization_info"), Path("authorization_info")})
            .Property("PaymentFromNominee", &T::PaymentFromNominee, {Col("payment_from_nominee"), NoXml})
            .Accessor<QString>("PaymentFromNomineeXML", [](const T& o) { return YesNo(o.PaymentFromNominee); }, nullptr,
                               {NoColumn, Path("payment_from_nominee")})
            .Property("DornelShareholderName", &T::DornelShareholderName,
                      {Col("short_name"), Path("dornel_add_info/sec_name")})
            .Property("DornelOwnerStatus", &T::DornelOwnerStatus, {Col("zq_own_status"), Path("dornel_add_info/own_status")})
            .Property("DornelTaxType", &T::DornelTaxType, {Col("zq_tax_type"), Path("dornel_add_info/tax_type")})
            .Property("DornelTaxTypeName", &T::DornelTaxTypeName, {NoColumn, Path("dornel_add_info/tax_type_name")})
            .Property("DornelPaymentType", &T::DornelPaymentType, {Col("zq_pay_type"), Path("dornel_add_info/pay_type")})
            .Property("DornelAccountType", &T::DornelAccountType, {Col("zq_acc_type"), Path("dornel_add_info/acc_type")})
            .Property("DornelGenderIndicator", &T::DornelGenderIndicator,
                      {Col("gendr_indicator"), Path("dornel_add_info/gendr_indicator")})
            .Property("SecurityBalances", &T::SecurityBalances, {NoXml})
            .Property("SecurityBalancesFiltered", &T::SecurityBalancesFiltered, {NoColumn});
        return TRttiClass(info);
    }();
    return info;
}

// Both lists are read from ol_shareholders by the same register id, so a row marked ADD may sit in
// DelShareholders too; the views take DEL from the one and ADD from the other. The mark is
// compared exactly, without trimming.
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
    // The DEL shareholders stand before the ADD ones within a list. The raw lists carry NoXml,
    // without which rows of the other category would be written as well. DocID ties the list to
    // its order.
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
    // The root of the tree. The blocks for header, issuer, account, holder and body describe
    // columns but name no table of their own; ol_order62 is the one table named here. Version and
    // the XSLT part have no column. The shareholders hang below RegisterLists, which refer to the
    // order by doc_id.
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
    TRepository repository(ThreadDU().prior());
    // The same doc_id finds the order document, whose number and date SetDocument copies into the
    // header.
    Order62Header.SetDocument(repository.First<TKVBOrderDocument>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), ID)));
    // A missing document or missing details leave ReceiverCode as it was. This has to come before
    // the search for the receiver's name further down, which is skipped for an empty code.
    if (const TKVBOrderDocument* order = Order62Header.Document(); order && order->Details)
        XSLTHeaderPart.ReceiverCode = order->Details->Deposit.trimmed();
    // The account id of the printed list is the account alone.
    const qsizetype section = AccountDtlsBlock.AccountCode.indexOf(QLatin1Char('/'));
    // ABC/12 becomes ABC; a code without a slash gives -1 and stays whole.
    if (section >= 0)
        AccountDtlsBlock.AccountCode = AccountDtlsBlock.AccountCode.left(section);
    // Both codes are KVB codes and get KVB names: the function from MESF, the indicator from INFR.
    Order62BodyBlock.MessageFunctionName =
        TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("MESF"), Order62BodyBlock.MessageFunction);
    Order62BodyBlock.IndicatorName =
        TPartadDictNameGetter::GetKVBNameByKVBCode(QStringLiteral("INFR"), Order62BodyBlock.Indicator);
    XSLTHeaderPart.OrderNames = repository.First<TOrderNames>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("order_type_id"), XSLTHeaderPart.OperationCode));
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

// The order of the steps counts: load, serialise, prune, then save. False means that no order has
// this doc_id, and it is returned before anything is written.
bool WriteOrder62PrintXml(int docId, const QString& fileName)
{
    TRepository repository(ThreadDU().prior());
    const std::unique_ptr<TOrder62Document> document =
        FindOrder62Document(repository, TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), docId));
    if (!document)
        return false;
    TXmlDomDocument dom;
    TXMLSerializer(dom).Serialize(*document);
    // Pruning works on the libxml2 tree itself, behind the wrapper, so it must come before XmlText
    // turns the tree into text. Blank members, such as names that no dictionary gave, are what it
    // removes. A document without a root is left alone.
    if (xmlNodePtr root = xmlDocGetRootElement(static_cast<xmlDocPtr>(dom.Handle())))
        RemoveEmptyElementsLoop(root);
    TXMLDocHelper xml;
    // The text passes from one XML class to the other as UTF-8, because the save below takes a
    // TXMLDocHelper; the file itself is written in Windows-1251.
    xml.LoadFromString(QString::fromUtf8(dom.XmlText()));
    SaveXMLDocWin1251(xml, fileName);
    return true;
}
