#pragma once

#include "ownerlists/unloader/BalanceBlocks.h"
#include "ownerlists/unloader/PartyBlocks.h"

class TAmountCalculator;
class TOwnerListRowSink;
class TOwnerListRows;

// The blocks of a shareholder of a register list.

// "account_dtls": "account_id" (an id block), then "account_type".
class TAccountDtls : public TXMLBlock
{
public:
    TAccountDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    void SetCalculator(TAmountCalculator* calculator) { FCalculator = calculator; }
    // The id with its section ("/KRZD/") for the document's account of the
    // owner list's third version; a shareholder's account never has one.
    QString Write(const QString& elementName, const TRowValues& row, const QString& idField, const QString& schemeField,
                  const QString& issuerField) const;
    // "account_type" cut 2 into the account_type field.
    void Read(const xmlNode* node, TDataSet& dataSet, const QString& schemeField, const QString& issuerField,
              const QString& idField) const;
    // The id split at "/KRZD/" for the document's account (the element
    // directly under REGISTER_OF_SHAREHOLDERS) of the third version;
    // "account_type" at most 2.
    void Load(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn, const QString& issuerColumn,
              const QString& idColumn) const;

private:
    TAmountCalculator* FCalculator = nullptr;
    TIdBlock FId;
};

// "phone_or_fax" per phone of the shareholder, then "e_mail".
class TPartyContactsBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& shareholder) const;
    void Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows) const;
};

// "tax_exempt": "tax_document" (type code, narrative), then "comment".
class TTaxExemptBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& exempt) const;
    void Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const;
};

// "tax_category": the tax status, the exemption flag and narrative and the
// exemptions of the shareholder.
class TTaxCategoryBlock : public TXMLBlock
{
public:
    TTaxCategoryBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    QString Write(const TRowValues& shareholder) const;
    void Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows) const;

private:
    TTaxExemptBlock FExempt;
};

// "bank_prop_curr" from the shareholder's first bank-requisites row.
class TBankPropCurrBlock : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& bankProp) const;
    // A new currency requisites row when the element has a child.
    void Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const;
};

// "shareholder_id" of a removed shareholder: the id block, then the identity
// part of the party block.
class TShareholderIDBlock : public TXMLBlock
{
public:
    TShareholderIDBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    QString Write(const TRowValues& shareholder) const;
    // Category "DEL", the id block and the party block of kind "O2".
    void Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows) const;

private:
    TIdBlock FId;
    TPartyDtlsBlock FParty;
};

// "shareholder": everything of a shareholder, its balances included.
class TShareholderBlock : public TXMLBlock
{
public:
    TShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    void SetCalculator(TAmountCalculator* calculator);
    // The current shareholder of the owner list being written.
    QString Write(const TRowValues& shareholder) const;
    // Category "ADD", then the children, each found by its name.
    void Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows) const;

private:
    TIdBlock FId;
    TAccountDtls FAccount;
    TPartyDtlsBlock FParty;
    TAddressBlock FAddress;
    TPartyContactsBlock FContacts;
    TTaxCategoryBlock FTaxCategory;
    TSecBalanceBlock FBalance;
    TBankPropCurrBlock FBankPropCurr;
};

// One holder of a register list loaded under it: an added holder's
// `shareholder` element through the first block, a removed one's
// `shareholder_id` through the second; his rows go to the sink, his own row
// first, under a new id from the counter, which is answered.
int LoadListShareholder(const xmlNode* node, bool removed, int registerId, const TShareholderBlock& added,
                         const TShareholderIDBlock& removedBlock, TOwnerListRowSink& sink);
