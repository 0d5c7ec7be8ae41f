#pragma once

#include "core/orm/CoreDB.h"
#include "core/orm/CoreSerializationCollections.h"
#include "core/orm/CoreTypeInfo.h"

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
    QString OperationName;
    QString ReceiverCode;
    QString ReceiverName;
    QString InitiatorName;
};

// --- shareholders ---

class TShareholderIdentificationCode : public TOrmObject
{
    ZELT_MAPPED_CLASS(TShareholderIdentificationCode, TOrmObject)
public:
    int ID = 0;
    int PersonID = 0;
    QString PersonType;
    QString PartyCode;
    QString PartyIssuer;
    QString PartyScheme;
};

class TSecurityBalance : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TSecurityBalance, TObjectLoading)
public:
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
    // A balance is printed when its total is a number other than zero.
    bool Printed() const;
};

// The columns every shareholder row has.
class TBaseShareholder : public TObjectLoading
{
    ZELT_MAPPED_CLASS(TBaseShareholder, TObjectLoading)
public:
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
    QString Email;
    QString TaxStatusCode;
    QString TaxStatusName;
    QString NonresidentType;
    QString NonresidentTypeName;
    QString TaxExemptionIndicator;
    QString TaxNarrative;
    QString AuthorizationInfo;
    QString PaymentFromNominee;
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
