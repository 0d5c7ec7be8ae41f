#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

// The rules of the instruction that changes a tax deduction given earlier
// (CA334), over plain values: the account given by identifier or by account
// and section, the option number, the withholding-tax rates as typed and as
// checked, the old and new beneficiary against the rates, the beneficiary on
// an owner's account, the button that fetches the deponent's W8TX clients,
// the securities' texts, and the documents the change rests on.

// --- the account: an identifier, or an account with its section ---

struct TTaxDeductionAccountRules
{
    bool sectionIdDisabled = false;
    bool accountDisabled = false;
    bool accountRequired = false;
    bool sectionDisabled = false;
    bool sectionRequired = false;
    // Both the account and the identifier are filled (a stored or loaded
    // order): nothing is disabled, which would empty them unseen; the check
    // reports them.
    bool conflict = false;
};
TTaxDeductionAccountRules TaxDeductionAccountRules(bool accountFilled, bool sectionIdFilled);
QString TaxDeductionAccountMissingMessage();
QString InitiatorNoRightMessage(const QString& initiator);

// --- the option number: three digits or "UNSO" ---

enum class TOptionNumberFault { None, NotDigits, NotUnso, WrongLength };
TOptionNumberFault OptionNumberFault(const QString& number);
QString OptionNumberMessage(TOptionNumberFault fault, const QString& number);

// --- the rates ---

// A typed character the rate edits take: a control character, a digit, the
// comma or the program's decimal separator (what the edit makes of a comma).
bool RateCharAccepted(QChar c);
// The text with every character the rate edits refuse removed ("1a2" gives "12").
QString RateTyped(const QString& text);
// A given rate that does not read as a number from 0 to 100 (the comma its separator).
bool RateOutOfRange(const QString& rate);
QString RateMessage(const QString& rate);

// --- the beneficiaries against the rates ---

struct TTaxDeductionBeneficiaries
{
    QString oldBeneficiary;
    QString oldRate;
    QString newBeneficiary;
    QString newRate;
};
struct TBeneficiaryRateFaults
{
    // A beneficiary and a rate of the same side given together.
    bool oldBoth = false;
    bool newBoth = false;
    // The old side says what the new one says (all four empty among them).
    bool same = false;
    // "UNIDENTIFIED" named as a beneficiary.
    bool unidentified = false;
};
TBeneficiaryRateFaults BeneficiaryRateFaults(const TTaxDeductionBeneficiaries& values);
QString OldBothMessage();
QString NewBothMessage();
QString SameTaxMessage();
QString UnidentifiedMessage();
// The account an owner's (not of the groups LORO or TRST) or the section an
// owner's (not of the group LACPSUB): no beneficiary is named.
bool OwnersAccount(bool accountGiven, bool accountLoroOrTrust, bool sectionGiven, bool sectionLacpsub);
QString BeneficiaryNotNeededMessage();

// --- the deponent's W8TX clients ---

inline const QString kWebExchangeMethod = QStringLiteral("web");
// "Клиенты депонента из КВБ" is offered to the deponent itself, over the web
// service, on a nominee or trust account or a sub-account section.
bool DeponentClientsButtonEnabled(const QString& initiator, const QString& deponent, const QString& exchangeMethod,
                                  bool accountLoroOrTrust, bool sectionLacpsub);
// The warning of a new beneficiary the last request does not show with a W8TX
// form; without a request on record the date is said to be unknown.
QString UnregisteredBeneficiaryWarning(const QString& beneficiary, const QString& deponent,
                                       const std::optional<QDateTime>& lastRequest);

// --- the security and the quantity ---

QString SecurityNotFoundMessage(const QString& code);
QString IsinNotFoundMessage(const QString& code, const QString& isin);
QString IsinCodeMismatchMessage(const QString& isin, const QString& code);
// A given quantity not above zero.
bool QuantityNotPositive(const QString& quantity);
QString QuantityNotPositiveMessage();

// --- the documents the change rests on ---

// "MARKET CLAIM", in capitals, is the depository's own basis.
bool MarketClaimBasis(const QString& documentName);
QString MarketClaimMessage();
