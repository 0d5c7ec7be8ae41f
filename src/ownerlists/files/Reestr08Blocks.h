#pragma once

#include "core/Exceptions.h"
#include "ownerlists/unloader/BalanceBlocks.h"
#include "ownerlists/unloader/PartyBlocks.h"
#include "ownerlists/unloader/ShareholderBlocks.h"

#include <QString>

#include <vector>

class TDataSet;
class TDBOrder62;
class TOwnerListRow;
class TOwnerListRows;
class TRESTRHeader;

// The blocks of the registrars' owner list REESTR08: a shareholder of its one
// register_list with his balances, and the header parts a merge takes into the
// open owner list. Each block writes its element's text from the owner list
// being written (Write), stores an element as new owner-list rows (Load: a
// text over a limit the format marks strict stops the load) or merges it into
// the open owner list's datasets (Read: every text over its limit is cut).

// A security of a merged list that is not one of the document's securities.
class ESecBalanceBlockImportError : public Exception
{
public:
    ESecBalanceBlockImportError();
};

// The text of ESecBalanceBlockImportError, which the owner-list editor
// recognises.
QString SecBalanceMismatchText();

// "tax_category": only with both the tax status and the exemption flag.
class TTaxCategoryBlockREESTR08 : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    QString Write(const TRowValues& shareholder) const;
    // tax_status_code and nonresident_type cut 2, the flag "Yes"/"No" as
    // "Y"/"N", narrative cut 120 into tax_narrative.
    void Load(const xmlNode* node, TOwnerListRow& shareholder) const;
};

// "security_balance": the security, its total and its encumbered rows.
class TSecBalanceBlockREESTR08 : public TXMLBlock
{
public:
    TSecBalanceBlockREESTR08(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    // Empty for a zero total (the current balance of the owner list being
    // written, its blocked rows those its datasets show).
    QString Write(const TRowValues& balance) const;
    // A new balance row of the shareholder with its blocked rows.
    void Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const;
    // As Load, for a merge into the order: the security is checked against
    // the document's rests first, or, with addMissingRests, added to them
    // when they lack it.
    void Read(const xmlNode* node, int shareholderId, TOwnerListRows& rows, TDBOrder62& order,
              bool addMissingRests) const;
    // Raises ESecBalanceBlockImportError unless a rest of the order has the
    // security's registration number (exactly), its date (when both have
    // one), its classification, its category (a missing one is empty) and its
    // ISIN (when both have one).
    static void CheckAgainstRests(const xmlNode* security, TDBOrder62& order);

private:
    TOwnerListRow& LoadSecurity(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const;

    TQuantityInUnitBlockWithCalculator FTotal;
    TBlockedBlock FBlocked;
};

// "shareholder" of the REESTR08 list. Its children are taken in their order
// only: a group missing is skipped, one out of order is not read. In "2.0"
// each balance stands in its own "security_balances"; only its first child is
// a balance.
class TShareholderBlockREESTR08 : public TXMLBlock
{
public:
    TShareholderBlockREESTR08(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version);
    ~TShareholderBlockREESTR08() override;

    // The children of one "shareholder" (the current shareholder of the owner
    // list being written).
    QString Write(const TRowValues& shareholder) const;
    // Category "ADD" and the shareholder's rows; postal_name/name over 120
    // and authorization_info over 254 stop the load.
    void Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows) const;
    // Into the order's current shareholder (appended by the caller) and
    // new rows under him; every text cut to its limit.
    void Read(const xmlNode* node, int shareholderId, TDBOrder62& order, bool addMissingRests) const;

protected:
    virtual QString WriteBalances() const;
    // The balance elements among the siblings from the first on.
    virtual std::vector<const xmlNode*> BalanceNodes(const xmlNode* first) const;
    const TSecBalanceBlockREESTR08& Balance() const { return FBalance; }

private:
    // The shareholder's values and rows; with order, a merge (cut, checked).
    void Collect(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder, TOwnerListRows& rows,
                 TDBOrder62* order, bool addMissingRests) const;

    TIdBlock FId;
    TAccountDtls FAccount;
    TPartyDtlsBlock FParty;
    TAddressBlock FAddress;
    TPartyContactsBlock FContacts;
    TTaxCategoryBlockREESTR08 FTaxCategory;
    TSecBalanceBlockREESTR08 FBalance;
};

// From "FRD_07_01" on the balances stand directly under "shareholder".
class TShareholderBlockREESTR08vFRD_07_01 : public TShareholderBlockREESTR08
{
public:
    using TShareholderBlockREESTR08::TShareholderBlockREESTR08;

protected:
    QString WriteBalances() const override;
    std::vector<const xmlNode*> BalanceNodes(const xmlNode* first) const override;
};

// The header parts a merge takes into the open owner list, each cut to its
// limit; an absent element leaves its field alone.

// corporate_action_code, record_date, message_function, the information
// indicator (at its path) and doc_link's numbers.
class TBodyBlockREESTR08 : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    void Read(const xmlNode* root, TDataSet& header, const QString& informationIndicatorPath) const;
};

// header/link: out_doc_num and in_doc_num.
class TDocLinkBlockREESTR08 : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    void Read(const xmlNode* link, TDataSet& header) const;
};

// issuer: issuer_code from id/id, issuer_name from name.
class TIssuerBlockREESTR08 : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    void Read(const xmlNode* issuer, TDataSet& header) const;
};

// account_dtls and account_holder into the account-holder datasets, whose
// own columns carry the person type "D" in front.
class TAccountBlockREESTR08 : public TXMLBlock
{
public:
    using TXMLBlock::TXMLBlock;
    void Read(const xmlNode* root, TRESTRHeader& header) const;
};
