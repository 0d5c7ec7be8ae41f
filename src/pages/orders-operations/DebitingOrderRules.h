#pragma once

#include <QString>

// The rules of the securities debiting orders (36, the fund-unit redemption
// 36/2 and the fund-unit exchange 36/35) over plain values and, where the
// reference data decides, over bound lookups. The place of settlement is
// weighed by the crediting orders' predicates (CreditingOrderRules).

// --- the receiver's identity documents ---

// What the place of settlement asks of the receiver's documents: none for a
// settlement through a depository; some, and no BIC/BEI, through a
// registrar holder.
struct TReceiverDocFaults
{
    bool documentsForbidden = false;
    bool documentsMissing = false;
    bool bicForbidden = false;
};
TReceiverDocFaults ReceiverDocFaults(const QString& registrarCode, const QString& registrarBic, int receiverDocuments,
                                     const QString& receiverBic);
QString ReceiverDocumentsForbiddenMessage();
QString ReceiverDocumentsMissingMessage();
// A natural-person receiver ("I") with a BIC/BEI, whatever the place.
bool IndividualBicForbidden(const QString& personType, const QString& receiverBic);
QString IndividualBicMessage();

// --- the receiver ---

// "RDR REG" in the additional information asks for the receiver's account "1"
// (the predicate is the crediting orders' RdrRegAccountWrong).
QString ReceiverRdrRegAccountMessage();

// --- the place's phrase ---

inline const QString kCertifiedPhrase = QStringLiteral("ELECTRONICALLY CERTIFIED");
// The place "BONY" (by code, or by its BIC with or without the branch) asks
// for the additional information to be exactly the certification phrase.
bool CertificationPhraseWrong(const QString& registrarCode, const QString& registrarBic, const QString& addInfo);
QString CertificationPhraseMessage();

// --- the fund units (36/2, 36/35) ---

inline const QString kRedemptionOrderType = QStringLiteral("36/2");
// The security is a unit of a fund (issue type "MFUN" or "MPPC").
bool IsFundUnitSecurity(const QString& securityCode);
QString FundUnitSecurityMessage(const QString& securityCode);
// The operation-basis code outside the dictionary, for the redemption.
QString RedemptionBasisCodeMessage(const QString& code);
// The security exchanged for itself.
bool ExchangeCodesSame(const QString& securityCode, const QString& exchangeCode);
QString ExchangeCodesSameMessage(const QString& code);

// --- the deal amount demanded by a base document (36_10) ---

// Some base document of this dictionary code demands a deal amount.
bool BaseDemandsPrice(const QString& baseCode);
// Without a place of settlement an amount above zero asks for such a base, and
// such a base for an amount above zero.
struct TBasePriceFaults
{
    bool baseMissing = false;
    bool amountMissing = false;
};
TBasePriceFaults BasePriceFaults(const QString& registrarCode, const QString& registrarBic, const QString& amount,
                                 bool priceBaseGiven);
QString PriceBaseMissingMessage();
QString PriceAmountMissingMessage();
