#pragma once

#include "directories/requisites/import/DbfRequisiteCodes.h"
#include "documents/codes/BankPropUtil.h"

#include <QDate>
#include <QString>

#include <vector>

class TDataSet;

// The requisites of one record of a client file (a DBF owner list of the
// participant's back office, the depository's, or the investors' requisites)
// written either into the rows of an order-62 shareholder (his questionnaire,
// bank requisites, tax exemption, registration document and phone) or into the
// directory of client requisites (the client, his phone, document, account
// and bank requisites). The source is any dataset on the client's record; its
// fields are matched without regard to case and missing ones are skipped. Ids
// come from the counters named like the id columns.

// One pair of a map: the field of the source record and the column of the
// destination row it fills.
struct TFieldMappingItem
{
    QString Source;
    QString Target;
};

// The pairs of one map, in the order they are copied.
class TFieldMappingCollection
{
public:
    void Add(const QString& source, const QString& target) { FItems.push_back({source, target}); }
    int Count() const { return int(FItems.size()); }
    const TFieldMappingItem& Item(int i) const { return FItems.at(size_t(i)); }
    auto begin() const { return FItems.cbegin(); }
    auto end() const { return FItems.cend(); }

private:
    std::vector<TFieldMappingItem> FItems;
};

// The tax exemption of a record: written only when the source has both fields
// tax_exempt and tax_doc, which is decided on the first record for the whole run.
class TTaxExemptImporter
{
public:
    // False (nothing written) when the source lacks the fields.
    bool DbfTaxExemptToOrder62(const TDataSet& source, TDataSet& taxExempts, TDataSet& shareholder);

private:
    int FHasFields = -1; // -1: not looked at yet
};

class TImportDbfToZelt
{
public:
    TImportDbfToZelt();

    bool SubstitutePayName() const { return FSubstitutePayName; }
    void SetSubstitutePayName(bool on) { FSubstitutePayName = on; }
    TBankPropType BankPropType() const { return FBankPropType; }
    void SetBankPropType(TBankPropType type) { FBankPropType = type; }
    // The transit type of the document open in the edit window (its
    // "TranzitType"), read when not set; only "4RESTR08" matters.
    void SetTranzitType(const QString& type) { FTranzitType = type; FTranzitTypeSet = true; }

    const TFieldMappingCollection& MapAnketaOwnerList() const { return FMapAnketaOwnerList; }
    const TFieldMappingCollection& MapAnketaOrder62() const { return FMapAnketaOrder62; }
    const TFieldMappingCollection& MapBanksOwnerList() const { return FMapBanksOwnerList; }
    const TFieldMappingCollection& MapBanksOrder62() const { return FMapBanksOrder62; }
    const TFieldMappingCollection& MapCurrencyBanksOrder62() const { return FMapCurrencyBanksOrder62; }

    // The questionnaire into the shareholder row, which is in edit or insert
    // state with its sh_dtl_code set; not posted.
    void DbfAnketaToOrder62(const TDataSet& source, TDataSet& shareholder);
    // A "BIZZ" phone of the record's Phone, when it has one.
    void DbfPhoneToOrder62(const TDataSet& source, TDataSet& phones, const TDataSet& shareholder);
    // The record's document, when any of its five fields is filled.
    void DbfPersonRegDocToOrder62(const TDataSet& source, TDataSet& regDocs, const TDataSet& shareholder);
    // The payment from the nominee, the currency requisites row or the ruble
    // requisites of the shareholder row, as the payee and the list's kind say.
    void DbfBanksToOrder62(const TDataSet& source, TDataSet& shareholder, TDataSet& bankProps);
    bool DbfTaxExemptToOrder62(const TDataSet& source, TDataSet& taxExempts, TDataSet& shareholder);

    // The directory of client requisites. The owner row (rd_owner_list) has
    // its owner_list_id; the questionnaire is written into it and posted.
    void DbfAnketaToOwnerList(const TDataSet& source, TDataSet& owner);
    // A "BIZZ" phone of the record's Phone, when it has one, for the client.
    void DbfPhoneToOwnerList(const TDataSet& source, TDataSet& phones, const TDataSet& owner);
    // The record's document, when any of its five fields is filled.
    void DbfPersonRegDocToOwnerList(const TDataSet& source, TDataSet& regDocs, const TDataSet& owner);
    // A new row of bank requisites of the client, posted and left current.
    void DbfBanksToOwnerList(const TDataSet& source, TDataSet& bankProps, const TDataSet& owner);
    // The client's account "<OwnerID>_01"; unless the payee is the depository
    // itself (outside a REESTR08 list), also his bank requisites bound to it.
    void DbfAccountToOwnerList(const TDataSet& source, TDataSet& accounts, const TDataSet& owner,
                               TDataSet& bankPropAccounts, TDataSet& bankProps);

    // The payee's name of a bank row or a shareholder row: the client's NAME
    // when empty, then ", " and the source's OPER_NAME when it has one.
    void FillPayName(const TDataSet& source, TDataSet& row);

private:
    QString TranzitType();

    TFieldMappingCollection FMapAnketaOwnerList;
    TFieldMappingCollection FMapAnketaOrder62;
    TFieldMappingCollection FMapBanksOwnerList;
    TFieldMappingCollection FMapBanksOrder62;
    TFieldMappingCollection FMapCurrencyBanksOrder62;
    bool FSubstitutePayName = true;
    TBankPropType FBankPropType = bptRuble;
    TTaxExemptImporter FTaxExemptImporter;
    QString FTranzitType;
    bool FTranzitTypeSet = false;
};

// Copies each pair's source field into the destination column where both
// exist, texts cut to the column's width.
void CopyMappedFields(const TFieldMappingCollection& map, const TDataSet& source, TDataSet& target);

// The depository file's name of a target field (compare_field, bound); empty
// when it has none.
QString FindCompareField(const QString& etalonField);
