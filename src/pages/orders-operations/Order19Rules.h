#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// The rules of the deals against payment (orders 19/0, 19/1, 19/4, 19/5)
// and of the money withdrawal order (19/9) over plain values: the base
// documents by place of trade and by general agreement, the payment
// requisites, the section identifier beside the account, the second part of
// the deal with its collateral-management parameters, and the withdrawal's
// bank code, account and period. The pages gather the values and report
// what these answer on their controls.

// --- the base documents ---

// One row of the base documents as the rules read it.
struct TOrder19DocBase
{
    QString kvbCode;
    QString partadCode;
    QDate date;
};

// The base documents an order needs at least: none on the exchange "RTS", one elsewhere.
int Order19DocBasesMinimum(const QString& placeOfTrade);
// On "RTS" a list that has rows must hold one of kind "BYSA"; empty when it does.
QString Order19BysaError(const QString& placeOfTrade, const std::vector<TOrder19DocBase>& docBases);
// The general agreement's documents ("GENA") of a deal with a second part:
// none while an obligation type is given, more than one, and (with more than
// one and an obligation type) the latest dated after the order's formation.
QStringList Order19GenaErrors(const std::vector<TOrder19DocBase>& docBases, const QString& obligationType,
                              const QDate& formationDate);

// --- the payment requisites ---

// A bank's account against its code: with a 9-character BIK the account must
// be empty, twenty zeros or 20 digits; any other code leaves it alone.
QString Order19AccountError(const QString& bic, const QString& account);
// A SWIFT BIC or a BIK; the error names the caption.
QString Order19BicError(const QString& bic, const QString& caption);
// The payment system's settlement (the Bank of Russia's BIK or BIC on either
// side) takes settlement type "DVP1" only.
QString Order19SettlementTypeError(const QString& senderBic, const QString& receiverBic, const QString& dealType);
// The Bank of Russia by its BIK or its BIC.
bool IsCentralBankCode(const QString& bic);

// The characters of codes and numbers the user types.
inline const QString kOrder19CodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
bool Order19TextAllowed(const QString& text, const QString& allowed = kOrder19CodeChars);
QString Order19InvalidCharsMessage(const QString& caption);

// --- the section identifier beside the account and section ---

// How one block's identifier, account and section are checked, given whether
// its account and its identifier are filled.
struct TOrder19SideChecks
{
    bool identifierDisabled = false;
    bool sectionRequired = false;
    bool sectionDisabled = false;
    bool accountDisabled = false;
    // Both filled (a stored or loaded order): disabling either would empty it
    // unseen, so neither is disabled and the check reports both.
    bool conflict = false;
};
TOrder19SideChecks Order19SideChecks(bool accountFilled, bool identifierFilled);
// A block with none of identifier, account and section.
bool Order19SideEmpty(const QString& identifier, const QString& account, const QString& section);
QString Order19DisabledMessage(const QString& caption);

// --- the second part of the deal ---

// What the second part's fields ask of each other.
struct TOrder19SecondPart
{
    QString cashAmount, cashCurr, annuRate;
    QString baseRate, spreadRate; // the merged page's indicator
    QString dealNum, exposureNum;
    QString packReference, packOrderCount;
    QString obligationType;
    int genaDocuments = 0;
};
struct TOrder19SecondPartChecks
{
    bool cashAmountRequired = false;
    bool annuRateRequired = false;
    bool cashCurrRequired = false;
    bool dealNumRequired = false;
    bool exposureNumRequired = false;
    bool packRequired = false;
    bool economicActivityRequired = false;
    // The merged page: the indicator and its spread go together.
    bool indicatorRequired = false;
    // The collateral-management parameters are disabled.
    bool collateralDisabled = false;
};
// merged: the merged page's rate and indicator rules in place of the amount's.
TOrder19SecondPartChecks Order19SecondPartChecks(const TOrder19SecondPart& values, bool merged);
// An obligation type that leaves the collateral parameters editable: none, "NONE" or "UKNW".
bool Order19CollateralEditable(const QString& obligationType);
// The amount's currency once an amount is typed: the deal's when it has none.
QString Order19CashCurrency(const QString& cashAmount, const QString& cashCurr, const QString& dealCurrency);

// The second part's checks over the values as typed; each answers its text or nothing.
QString Order19CurrenciesError(const QString& cashAmount, const QString& cashCurr, const QString& payCurr);
QString Order19TermError(const QDate& termDate, const QDate& today);
QString Order19ThresholdError(const QString& threshold, const QString& caption);
QString Order19ObligationTypeError(const QString& obligationType);
QString Order19IncomeRefundMessage(const QString& code);
// The merged page: a rate, or an indicator with its spread.
QString Order19RateEitherOrError(const QString& annuRate, const QString& baseRate, const QString& spreadRate,
                                 const QString& rateCaption, const QString& baseCaption,
                                 const QString& spreadCaption);
// The shift-date right a new order of the "194_4" page takes.
inline const QString kOrder194ShiftTermDefault = QStringLiteral("4");

// --- the money withdrawal (19/9) ---

// The account's length: 20 with a BIK of 9 characters, else 34.
int Order199AccountMaxLength(const QString& bic);
QString Order199AccountLengthError(const QString& bic, const QString& account, const QString& caption);
QString Order199CentralBankError(const QString& bic);
// The currency the requisites frame takes: the payment's, else the account's
// characters 6 to 8 ("810" and "643" being "RUB"); empty: unchanged.
QString Order199FrameCurrency(const QString& payCurrency, const QString& account);
inline const QString kOrder199Once = QStringLiteral("0");
inline const QString kOrder199Daily = QStringLiteral("1");
// A withdrawal to the depository's own bank is daily.
QString Order199Period(const QString& period, bool ownBank);
// The amount and currency are given for a single withdrawal only.
bool Order199AmountEnabled(const QString& period);
