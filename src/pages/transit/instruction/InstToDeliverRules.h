#pragma once

#include "editing/checks/SyntaxChecker.h"
#include "editing/frames/OrderDocBaseRules.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

// What the registrar's instruction to deliver decides over plain values, in
// every version of its page: the lookups (every value bound), the security's
// description, when a chosen security changes the body, the contract kind's
// free text, the pairs that are filled together, and the findings of the
// check with their texts, controls and tab indexes.

// The versions of the page, each a description of its differences from the one before.
enum class TInstToDeliverVersion { V1, V2, V3, V02, V02_2 };

extern const QString kInstToDeliverTab;

// --- lookups ---

// Version 1: the issuers of the receiver's securities, every issuer without a receiver.
TBoundSql InstToDeliverIssuersV1(const QString& receiver);
// Later versions: the receiver's issuers and those of its transfer-agent
// contract (marked "Да"), every issuer without a receiver.
TBoundSql InstToDeliverIssuers(const QString& receiver);
// Version 1: the securities of the issuer entered, all without one.
TBoundSql InstToDeliverSecuritiesV1(const QString& issuerCode);
// Later versions: the securities lookup, of the issuer with that FCSM code when one was found.
TBoundSql InstToDeliverSecurities(const QString& issuerFcsmCode);
// The attributes a chosen security copies into the body.
TBoundSql InstToDeliverSecurityAttributesV1(const QString& securityCode);
TBoundSql InstToDeliverSecurityAttributes(const QString& securityCode);
// Version 3: issuers and management companies, of the receiver's union view when there is one.
TBoundSql InstToDeliverCompanies(const QString& receiver);
// Version 3: the units of funds of the company with that FCSM code and/or OGRN.
TBoundSql InstToDeliverFunds(const QString& fcsmCode, const QString& ogrn);

// --- the security's description ---

QString InstToDeliverSecurityInfoV1(const QString& securityType, const QString& stateRegNum, double nominal);

struct TInstToDeliverSecurity
{
    QString securityType;
    QString issueCategory;
    QString secTypeName;
    QString stateRegNum;
    QString stateRegDate;
    QString isinCode;
    double nominal = 0;
    QString nominalCurrency;
};
QString InstToDeliverSecurityInfo(const TInstToDeliverSecurity& security);

// The chosen security's attributes are copied only when one of them, as
// text, differs from the body's: choosing the same security again changes nothing.
bool SecurityAttributesDiffer(const std::vector<std::pair<QString, QString>>& securityAndBody);

// --- version 1's contract kind ---

// The free text of the contract kind is edited only for kind "00".
bool ContractFreeTextEnabled(const QString& basedType);
// A kind other than "00" found as it was typed, in a body being edited,
// empties a free text that is there.
bool ContractFreeTextCleared(const QString& basedType, const QString& freeText, bool fastFound, bool bodyEditing);

// --- pairs filled together ---

// Amount and currency, numerator and denominator: painted required while either holds text.
bool PairPainted(const QString& first, const QString& second);
// Version 3's fund: rules number and name painted while exactly one holds text.
bool FundPairPainted(const QString& rulesNumber, const QString& fundName);

// --- the nominee-holder kind ---

// Versions 2 and 3 take a security of kind "НД" today, V02 and V02_2 one of
// kind "КВБД"; an empty security code is not checked.
bool NomineeKindAccepted(TInstToDeliverVersion version, const QString& securityCode, const QString& kindToday);
QString NomineeKindError(const QString& orderType, const QString& securityCode);

// --- the check ---

// What the check weighs, read by the page from its body, its lists and the header page.
struct TInstToDeliverValues
{
    TInstToDeliverVersion version = TInstToDeliverVersion::V2;
    bool hasBasis = false;
    QString amount;
    QString currency;
    QString numerator;
    QString denominator;
    QString blockIndicator;
    QString addInfo;
    // The header page's "Через трансфер-агента" ticked, and the error of an
    // issuer missing from the registrar's list (empty when listed).
    bool transferAgent = false;
    QString transferAgentError;
    QString securityCode;
    bool nomineeKindAccepted = true;
    QString orderType;
    // Version 3 on FCDR_13_01 and FCDR_17_02: the issuer and fund block.
    bool companyBlock = false;
    QString fundRulesNumber;
    QString fundName;
    QString issuerName;
    QString fcsmCode;
    QString ogrn;
};

// One finding: its kind, text, the control it is shown on (the control's
// name in the page description) and the tab it belongs to (kNoPage: the
// page's own when the window places it).
struct TInstToDeliverFinding
{
    TErrorType type = etError;
    QString text;
    QString control;
    int pageIndex = kNoPage;

    bool operator==(const TInstToDeliverFinding&) const = default;
};

// The page's own findings in their order (the frames' and the declared
// checks' come before them).
std::vector<TInstToDeliverFinding> InstToDeliverFindings(const TInstToDeliverValues& values);

// --- V02_2's encumbrances ---

// Clearing the indicator with encumbrances asks whether to delete them.
extern const QString kDeleteEncumbrancesQuestion;
bool AsksToDeleteEncumbrances(bool indicatorTicked, int encumbrances);

// Version 3 and later show the issuer and fund block for these formats.
bool UsesCompanyBlock(const QString& docVersion);
