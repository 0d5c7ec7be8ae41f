#pragma once

#include "core/orm/CoreDB.h"
#include "core/orm/CoreSerializationCollections.h"
#include "core/orm/CoreTypeInfo.h"
#include "documents/iso/KVBDocuments.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The owner list of an order 62 as a graph of plain objects: each class says,
// in its description, both the owner-list table and columns it is read from
// and where it stands in the printable XML, which is the exchange file
// REGISTER_OF_SHAREHOLDERS with the dictionaries' names put after their codes
// and an XSLT_PART block the print form reads (operation, receiver,
// initiator). The mapper (TRepository) reads the graph of one document; the
// XML serializer writes it. Main thread.

// The names a PARTAD dictionary gives a code: the first row of
// v_partad_dicts_all_version of the dictionary whose depository code (kinds 0
// and 1) or PARTAD code (kinds 2 and 3) is the code; its depository name
// (display_value, kinds 0 and 2) or PARTAD name (kinds 1 and 3). Empty without
// a row.
class TPartadDictNameGetter
{
public:
    // Any other kind raises "GetNameByType: incorrect value of param \"ANameType\"".
    static QString GetNameByType(const QString& dictionary, const QString& code, int nameType);
    static QString GetKVBNameByKVBCode(const QString& dictionary, const QString& code);
    static QString GetKVBNameByPartadCode(const QString& dictionary, const QString& code);
    static QString GetPartadNameByPartadCode(const QString& dictionary, const QString& code);
};

// The base of the classes that fill derived names once the mapper has read them.
class TObjectLoading : public TOrmObject, public ILoadingCallback
{
    ZELT_MAPPED_CLASS(TObjectLoading, TOrmObject)
public:
    void AfterLoading() override {}
};

// A view of an owned list: the items the predicate accepts, in list order;
// adding puts an accepted item into the list, clearing takes the accepted
// ones out of it. The serializer writes it as a list of the list's item class.
class TFilteredCollection : public TOrmObject, public ISerializableCollection
{
public:
    using TPredicate = std::function<bool(const TOrmObject&)>;
    TFilteredCollection(TObjectListBase& list, TPredicate predicate);

    std::unique_ptr<IObjectEnumerator> GetEnumerator() const override;
    void Clear() override;
    void Add(std::unique_ptr<TOrmObject> item) override;
    const TRttiClass& GetItemClass() const override { return FList.GetItemClass(); }

protected:
    TObjectListBase& FList;
    TPredicate FPredicate;
};

// The filtered view with a first item of its own before the list's.
class TExpandedCollection : public TFilteredCollection
{
public:
    TExpandedCollection(TObjectListBase& list, TPredicate predicate, TOrmObject* first);
    std::unique_ptr<IObjectEnumerator> GetEnumerator() const override;

private:
    TOrmObject* FFirst;
};

// --- the persons dictionary ---

class TPersonDictionary : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPersonDictionary, TOrmObject)
public:
    QString PersonCode;
    QString PersonName;
};

// An entry of the PARTAD dictionaries of every version.
class TPartadDictionaryAll : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPartadDictionaryAll, TOrmObject)
public:
    QString DictionaryCode;
    QString KVBCode;
    QString PartadCode;
    QString KVBName;
    QString PartadName;
    QString FixedName;
};

// The entry of the dictionary whose PARTAD code is the code; nullptr when
// the dictionary has none.
std::unique_ptr<TPartadDictionaryAll> FindPartadDictionaryEntry(const QString& dictionary, const QString& partadCode);

class TCountryDictionary : public TOrmObject
{
    ZELT_MAPPED_CLASS(TCountryDictionary, TOrmObject)
public:
    QString CountryCode;
    QString CountryName;
};

// The securities directory's row of a balance's security.
class TSecurityDictionary : public TOrmObject
{
    ZELT_MAPPED_CLASS(TSecurityDictionary, TOrmObject)
public:
    QString SecurityCode;
    QString RegisterNumber;
    QString ShortName;
    QString ISIN;
    QDateTime RegisterDate;
    QString IssuerCode;
    QString IssueType;
    QString IssueCategory;
};

// The order_codes row of the printed operation: its name goes into the
// print form's block.
class TOrderNames : public TKVBOrderCodes
{
    ZELT_MAPPED_CLASS(TOrderNames, TKVBOrderCodes)
};

// --- the document's own blocks (columns of its ol_order62 row) ---

class TOrder62Header : public TOrmObject
{
    ZELT_MAPPED_CLASS(TOrder62Header, TOrmObject)
public:
    QString DocNum;
    QDateTime DocDate;
    QString OutDocNum;
    QString InDocNum;
    QDateTime OutDocDate;
    QDateTime InRegDate;

    // The order's document with its orders row; nullptr until set. Setting it
    // takes the document's number and date into DocNum and DocDate.
    const TKVBOrderDocument* Document() const { return m_document.get(); }
    void SetDocument(std::unique_ptr<TKVBOrderDocument> document);

private:
    std::unique_ptr<TKVBOrderDocument> m_document;
};

class TIssuerFullBlock : public TOrmObject
{
    ZELT_MAPPED_CLASS(TIssuerFullBlock, TOrmObject)
public:
    QString IssuerCode;
    QString Issuer;
    QString IssuerScheme;
    QString IssuerName;
};

class TAccountDtlsBlock : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAccountDtlsBlock, TOrmObject)
public:
    QString AccountCode;
    QString AccountIssuer;
    QString AccountScheme;
    QString AccountType;
};

class TAccountHolderDtlsBlock : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAccountHolderDtlsBlock, TOrmObject)
public:
    QString HolderCode;
    QString HolderIssuer;
    QString HolderScheme;
    QString HolderName;
    QString HolderOgrn;
    QString HolderCountry;
    QString HolderIndex;
    QString HolderAddress;
    QString HolderAddressPlain;
    QString IndividualOrEntity;
    std::unique_ptr<TPersonDictionary> PersonDictionary;
    // The short name of the holder's person code; empty when persons lacks it.
    QString InitiatorName() const { return PersonDictionary ? PersonDictionary->PersonName : QString(); }
};

class TOrder62BodyBlock : public TOrmObject
{
    ZELT_MAPPED_CLASS(TOrder62BodyBlock, TOrmObject)
public:
    QString CorpActionCode;
    QString CorpActionReference;
    QString CorpActionReferenceKVB;
    QDateTime RecordDate;
    QString MessageFunction;
    QString Indicator;
    QString CurrencyCode;
    // Filled after loading from the dictionaries MESF and INFR.
    QString MessageFunctionName;
    QString IndicatorName;
    // The currency, "RUB" when the list names none.
    QString CurrencyCodeXML() const { return CurrencyCode.trimmed().isEmpty() ? QStringLiteral("RUB") : CurrencyCode; }
};

// What the print form reads besides the list: the operation, the receiver
// (the depository of the order) and the initiator.
class TXSLTHeaderPart : public TOrmObject
{
    ZELT_MAPPED_CLASS(TXSLTHeaderPart, TOrmObject)
public:
    QString OperationCode = QStringLiteral("62");
    // The operation's order_codes row, read after the document; nullptr
    // for an operation order_codes lacks.
    std::unique_ptr<TOrderNames> OrderNames;
    QString OperationName() const { return OrderNames ? OrderNames->OrderName : QString(); }
    QString ReceiverCode;
    QString ReceiverName;
    QString InitiatorCode;
    QString InitiatorName;
};

// --- shareholders ---

class TBaseIdentificationCode : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBaseIdentificationCode, TOrmObject)
public:
    int ID = 0;
    QString PersonType;
    QString PartyCode;
    QString PartyIssuer;
    QString PartyScheme;
};

// A code of a shareholder (person kind "O2" among the ol_codes rows of his id).
class TShareholderIdentificationCode : public TBaseIdentificationCode
{
    ZELT_MAPPED_CLASS(TShareholderIdentificationCode, TBaseIdentificationCode)
public:
    int PersonID = 0;
};

// A phone of a phones row; the kinds differ by whose id the row names.
class TBasePhone : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TBasePhone, TObjectLoading)
public:
    void AfterLoading() override;

    int ID = 0;
    int PersonID = 0;
    QString PersonType;
    QString PhoneNumber;
    QString PhoneType;
    QString PhoneTypeName;
};

// A shareholder's phone (person kind "O2").
class TShareholderPhone : public TBasePhone
{
    ZELT_MAPPED_CLASS(TShareholderPhone, TBasePhone)
};

// A pledgee's phone, under the block type's id (person kind "PL").
class TPledgeeHolderPhone : public TBasePhone
{
    ZELT_MAPPED_CLASS(TPledgeeHolderPhone, TBasePhone)
};

class TTaxExemption : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TTaxExemption, TObjectLoading)
public:
    void AfterLoading() override;

    int ID = 0;
    int ShareholderID = 0;
    QString DocTypeCode;
    QString DocTypeName;
    QString DocNarrative;
    QString Comment;
};

// A shareholder's currency requisites (a bank_props row of his id).
class TCurrencyProperty : public TOrmObject
{
    ZELT_MAPPED_CLASS(TCurrencyProperty, TOrmObject)
public:
    int ID = 0;
    int ShareholderID = 0;
    QString PersonType;
    QString CurrencyCode;
    QString OwnerAccount;
    QString OwnerSWIFT;
    QString OwnerName1;
    QString OwnerName2;
    QString OwnerAddress1;
    QString OwnerAddress2;
    QString BeneficiaryAccount;
    QString BeneficiarySWIFT;
    QString BeneficiaryAccountName1;
    QString BeneficiaryAccountName2;
    QString BeneficiaryAddress1;
    QString BeneficiaryAddress2;
    QString MediatorSWIFT;
    QString MediatorName1;
    QString MediatorName2;
    QString MediatorAddress1;
    QString MediatorAddress2;
    QString AddInfo;
};

// A registration document of a shareholder (a person_reg_docs row of his
// id); the kinds say where it is printed and which dictionary names its type.
class TBaseRegDocument : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TBaseRegDocument, TObjectLoading)
public:
    void AfterLoading() override;
    // The dictionary that names the type: "LEGL" or "INDV".
    virtual QString DictionaryCode() const = 0;
    // The type is a PARTAD code of the dictionary.
    bool TypeInDictionary() const { return PartadDictionary != nullptr; }

    int ID = 0;
    int ShareholderID = 0;
    QString PersonType;
    QString DocTypeCode;
    QString DocTypeCodeName;
    QString DocTypeName;
    QString DocNumber;
    QString DocSeries;
    QDateTime DocDate;
    QString RegistrationAuthority;
    QString Place;
    // The dictionary's entry of the type; nullptr when it has none.
    std::unique_ptr<TPartadDictionaryAll> PartadDictionary;
};

class TBaseEntityRegDocument : public TBaseRegDocument
{
    ZELT_MAPPED_CLASS(TBaseEntityRegDocument, TBaseRegDocument)
public:
    QString DictionaryCode() const override { return QStringLiteral("LEGL"); }
};

// A registration document of an individual entrepreneur.
class TIndividualEntityRegDocument : public TBaseEntityRegDocument
{
    ZELT_MAPPED_CLASS(TIndividualEntityRegDocument, TBaseEntityRegDocument)
};

// A registration document of a legal entity.
class TEntityRegDocument : public TBaseEntityRegDocument
{
    ZELT_MAPPED_CLASS(TEntityRegDocument, TBaseEntityRegDocument)
};

// An identity document of an individual.
class TIndividualRegDocument : public TBaseRegDocument
{
    ZELT_MAPPED_CLASS(TIndividualRegDocument, TBaseRegDocument)
public:
    QString DictionaryCode() const override { return QStringLiteral("INDV"); }
};

// --- encumbrances of a balance ---

class TPledgeeIdentDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPledgeeIdentDocument, TOrmObject)
public:
    int ID = 0;
    int SecurityBlockTypeID = 0;
    QString PledgeeDocNumber;
    QString PledgeeDocType;
    QString PledgeeDocNarrative;
};

class TPledgeeHolderEmail : public TOrmObject
{
    ZELT_MAPPED_CLASS(TPledgeeHolderEmail, TOrmObject)
public:
    int ID = 0;
    int BlockTypeID = 0;
    QString Email;
};

// A block type of a blocked quantity with its pledgee.
class TSecurityBlockType : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TSecurityBlockType, TObjectLoading)
public:
    TSecurityBlockType();
    void AfterLoading() override;

    int ID = 0;
    int BlockedID = 0;
    QString BlockTypeCode;
    QString BlockTypeCodeName;
    QString Narrative;
    QString Restrictions;
    QString PledgeeAccountCode;
    QString PledgeeOrganization;
    QString PledgeeAccountType;
    QString PledgeeAccountTypeName;
    QString PledgeeAccountTypeNarrative;
    TObjectList<TPledgeeIdentDocument> PledgeeIdentDocs;
    QString PledgeeHolderName;
    QString PledgeeHolderCountry;
    QString PledgeeHolderPostalIndex;
    QString PledgeeHolderAddress;
    TObjectList<TPledgeeHolderPhone> PledgeeHolderPhones;
    TObjectList<TPledgeeHolderEmail> PledgeeHolderEmails;
    // The phones of person kind "PL".
    TFilteredCollection PledgeeHolderPhonesFiltered;
};

// A blocked, frozen or storage-place quantity of a balance (an ol_blocked row).
class TBaseBlockedSecurity : public TOrmObject
{
    ZELT_MAPPED_CLASS(TBaseBlockedSecurity, TOrmObject)
public:
    int ID = 0;
    int SecurityBalanceID = 0;
    QString BlockedCategory;
    QString BlockedQuantity;
    QVariant FractionNumerator;
    QVariant FractionDenominator;
};

class TBlockedSecurity : public TBaseBlockedSecurity
{
    ZELT_MAPPED_CLASS(TBlockedSecurity, TBaseBlockedSecurity)
public:
    TObjectList<TSecurityBlockType> SecurityBlockTypes;
};

class TFrozenSecurity : public TBaseBlockedSecurity
{
    ZELT_MAPPED_CLASS(TFrozenSecurity, TBaseBlockedSecurity)
public:
    QString DocNumber;
};

class TStoragePlaceBalance : public TBaseBlockedSecurity
{
    ZELT_MAPPED_CLASS(TStoragePlaceBalance, TBaseBlockedSecurity)
public:
    QString PlaceCode;
    QString PlaceIssuer;
    QString PlaceScheme;
};

class TSecurityBalance : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TSecurityBalance, TObjectLoading)
public:
    TSecurityBalance();
    // The names of the classification and the category; the directory's
    // issue type, category and ISIN where the balance has none.
    void AfterLoading() override;

    int ID = 0;
    int ShareholderID = 0;
    QString Classification;
    QString ClassificationName;
    QString ClassificationCFI;
    QString InstrumentType;
    QString SecurityCategory;
    QString SecurityCategoryName;
    QString SecurityType;
    QString NominalCurrency;
    QString Amount;
    QString RegisterNumber;
    QDateTime RegisterDate;
    QString ISIN;
    QString SecurityCode;
    QString SecurityIssuer;
    QString SecurityScheme;
    QString TotalQuantity;
    QVariant FractionNumerator;
    QVariant FractionDenominator;
    // Each list holds every ol_blocked row of the balance; the views choose
    // by category.
    TObjectList<TBlockedSecurity> BlockedSecurities;
    TObjectList<TFrozenSecurity> FrozenSecurities;
    TObjectList<TStoragePlaceBalance> StoragePlaceBalances;
    TFilteredCollection BlockedSecuritiesFiltered;
    TFilteredCollection FrozenSecuritiesFiltered;
    TFilteredCollection StoragePlaceBalancesFiltered;
    // The directory's row of the security (by code and number); nullptr when none.
    std::unique_ptr<TSecurityDictionary> SecurityDictionary;
    // A balance is printed when its total is a number other than zero.
    bool Printed() const;
};

// The columns every shareholder row has.
class TBaseShareholder : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TBaseShareholder, TObjectLoading)
public:
    TBaseShareholder();
    TBaseShareholder(const TBaseShareholder&) = delete;
    TBaseShareholder& operator=(const TBaseShareholder&) = delete;

    int ID = 0;
    int RegisterListID = 0;
    QString Categoty;
    QString ShareholderCode;
    QString ShareholderIssuer;
    QString ShareholderScheme;
    QString IndividualOrEntity;
    QString IndividualType;
    // The individual type as the file writes it: nothing for "INDV".
    QString IndividualTypeXML() const { return IndividualType == QLatin1String("INDV") ? QString() : IndividualType; }

    // Each list holds every person_reg_docs row of the shareholder's id; the
    // views print an individual's documents whose type one dictionary names
    // (an entrepreneur's registration by "LEGL", an identity document by
    // "INDV") and every document of a legal entity, of person kind "O2" only.
    TObjectList<TIndividualEntityRegDocument> IndividualEntityRegDocs;
    TObjectList<TEntityRegDocument> EntityRegDocuments;
    TObjectList<TIndividualRegDocument> IndividualRegDocuments;
    TFilteredCollection IndividualEntityRegDocsFiltered;
    TFilteredCollection IndividualRegDocumentsFiltered;
    TFilteredCollection EntityRegDocumentsFiltered;
};

// A removed shareholder: its id block.
class TDelShareholder : public TBaseShareholder
{
    ZELT_MAPPED_CLASS(TDelShareholder, TBaseShareholder)
};

// An added shareholder with his details and balances.
class TAddShareholder : public TBaseShareholder
{
    ZELT_MAPPED_CLASS(TAddShareholder, TBaseShareholder)
public:
    TAddShareholder();
    void AfterLoading() override;

    QString AccountCode;
    QString AccountIssuer;
    QString AccountScheme;
    QString AccountType;
    QString AccountTypeName;
    QString ShareholderDetailCode;
    QString ShareholderDetailIssuer;
    QString ShareholderDetailScheme;
    QString ShareholderDetailName;
    QString ShareholderDetailOgrn;
    QString ShareholderCountry;
    QString ShareholderCountryName;
    QString ShareholderIndex;
    QString ShareholderAddress;
    QString ShareholderAddressPlain;
    QString ManagerInfo;
    QString INN;
    QString IIN;
    QString SocialSecurityNumber;
    QString KPP;
    QString OKPO;
    QString OKVED;
    QDateTime Birthday;
    QString Nationality;
    QString AddInfo;
    QString PostalReceiverName;
    QString PostalCountry;
    QString PostalCountryName;
    QString PostalIndex;
    QString PostalAddress;
    QString PostalAddressPlain;
    TObjectList<TShareholderPhone> ShareholderPhones;
    TFilteredCollection ShareholderPhonesFiltered;
    QString Email;
    QString TaxStatusCode;
    QString TaxStatusName;
    QString NonresidentType;
    QString NonresidentTypeName;
    QString TaxExemptionIndicator;
    QString TaxNarrative;
    TObjectList<TTaxExemption> TaxExemptions;
    QString RubPropertyReceiver;
    QString RubPropertyINN;
    QString RubPropertyAccount;
    QString RubPropertyIssuer;
    QString RubPropertyScheme;
    QString RubPropertyBankName;
    QString RubPropertyBankCity;
    QString RubPropertyRUIC;
    QString RubPropertyCorrAccount;
    QString RubPropertyCorrIssuer;
    QString RubPropertyCorrScheme;
    QString RubPropertyAddInfo;
    // Every bank_props row of the shareholder's id; the view keeps his own
    // (person kind "O2") currency requisites.
    TObjectList<TCurrencyProperty> CurrencyProperties;
    TFilteredCollection CurrencyPropertiesFiltered;
    QString AuthorizationInfo;
    QString PaymentFromNominee;
    QString DornelShareholderName;
    QString DornelOwnerStatus;
    QString DornelTaxType;
    QString DornelTaxTypeName;
    QString DornelPaymentType;
    QString DornelAccountType;
    QString DornelGenderIndicator;
    TObjectList<TShareholderIdentificationCode> ShareholderIdentificationCodes;
    TObjectList<TSecurityBalance> SecurityBalances;

    // The first identification code (the shareholder's detail code) and the
    // list's codes of person kind "O2".
    TExpandedCollection ShareholderIdentificationCodesFiltered;
    TFilteredCollection SecurityBalancesFiltered;
    TShareholderIdentificationCode FirstCode;
};

// One register list with its shareholders; both lists hold every shareholder
// of it and the views choose by category.
class TRegisterList : public TOrmObject
{
    ZELT_MAPPED_CLASS(TRegisterList, TOrmObject)
public:
    TRegisterList();

    int ID = 0;
    int DocID = 0;
    QString ListCategory;
    TObjectList<TDelShareholder> DelShareholders;
    TObjectList<TAddShareholder> AddShareholders;
    TFilteredCollection DelShareholdersFiltered;
    TFilteredCollection AddShareholdersFiltered;
};

// The document: its ol_order62 row, every register list of it, and the print
// form's block.
class TOrder62Document : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TOrder62Document, TObjectLoading)
public:
    void AfterLoading() override;

    int ID = 0;
    QString Version = QStringLiteral("3");
    TOrder62Header Order62Header;
    TIssuerFullBlock IssuerFullBlock;
    TAccountDtlsBlock AccountDtlsBlock;
    TAccountHolderDtlsBlock AccountHolderDtlsBlock;
    TOrder62BodyBlock Order62BodyBlock;
    TObjectList<TRegisterList> RegisterLists;
    QString AddInfo;
    TXSLTHeaderPart XSLTHeaderPart;
};

class TRepository;

// The first document the filters select, with its whole graph; nullptr when none.
std::unique_ptr<TOrder62Document> FindOrder62Document(TRepository& repository, const TDBCommandFilters& filters);

// The printable XML of the document's owner list into the file: the graph
// serialized, every element without text removed until none is left, saved
// in Windows-1251. A document without an owner-list row writes nothing and
// answers false.
bool WriteOrder62PrintXml(int docId, const QString& fileName);
