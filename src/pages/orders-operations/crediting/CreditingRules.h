#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the crediting and debiting orders' earlier format versions
// (1 to 3), of order 38's versions 4 and 5 and of the newest versions'
// additional parameters, over plain values: the pages hand them what the
// body and the directories hold and show what they answer.

// The registrar the bridge's orders (37, 38, 38/1) are settled with.
inline const QString kCreditingBridgeRegistrar = QStringLiteral("MC0079900000");

// --- the families and their versions ---

enum class TCreditingOrder { Order35, Order351, Order37, Order36, Order38, Order381 };

// A page of versions 1 to 3: its order and format version.
struct TCreditingVersion
{
    TCreditingOrder order = TCreditingOrder::Order35;
    int version = 1;
};

// The orders 35, 35/1 and 37 credit; 36, 38 and 38/1 debit.
bool IsCreditingFamily(TCreditingOrder order);

// --- defaults ---

struct TCreditingDefaults
{
    QString deponent; // empty: none
    QString registrar; // empty: none
};
// What a new body takes: the initiator as participant (not for "38/1"); the
// bridge's registrar for 37 (from version 2 only while no BIC of the
// settlement place is typed) and for the order types "38" and "38/1".
TCreditingDefaults CreditingDefaults(TCreditingVersion page, const QString& orderType, const QString& initiator,
                                     const QString& registrarBic);

// The sender's account found for his code: exactly one filled answer fills
// an empty account; two answers, none, or an account already given leave it.
std::optional<QString> SenderAccountFill(const QStringList& accounts, const QString& currentAccount);

// The pledge question stored as "Y" (pledged) or "N" (anything else, empty too).
QString PromiseStored(const QString& shown);

// The deal amount's digits: 13 before the separator, 2 after.
inline constexpr int kCreditingPriceIntDigits = 13;
inline constexpr int kCreditingPriceFracDigits = 2;
// The text fits the amount's digits (either decimal separator).
bool PriceTextFits(const QString& text);

// --- versions 2 and 3 ---

// The message of a stored value set right on opening an editable order.
QString ValueSetRightMessage(const QString& caption);
inline const QString kOperModeCaption = QStringLiteral("Режим исполнения операции");
inline const QString kNeedCvitCaption = QStringLiteral("Необходимость встречного поручения");

// Whether the version pairs the amount and the currency.
bool PairsPriceAndCurrency(TCreditingVersion page);

// What the checks of versions 2 and 3 weigh.
struct TCreditingValues
{
    QString registrarCode;
    QString registrarBic;
    QString price;
    QString currency;
    QString recivPayment;
    // The receiver's identity document (36_2): name, number, series, date, issuer.
    QStringList identity;
};
// A fault: its text and the control's name it is shown on (empty: none).
struct TCreditingFault
{
    QString text;
    QString control;
};
// The faults of versions 2 and 3 in the order they are reported.
std::vector<TCreditingFault> CreditingFaults(TCreditingVersion page, const TCreditingValues& values);
// 36_2: the identity document is asked for while neither registrar nor BIC is given.
bool IdentityRequired(const QString& registrarCode, const QString& registrarBic);
// The controls of the identity document (36_2), in the values' order.
QStringList IdentityControls();

// --- the additional parameters of the newest versions ---

// A parameter of the directory.
struct TAddParam
{
    QString code;
    QString name;
    QStringList linkCodes;
    bool multi = false;
    // 1 own values, 2 free text, 3 country code, 4 currency code.
    int type = 2;
    // 0: no limit.
    int valueLength = 0;
    bool checkSwift = false;
    bool active = false;
};
// The type as stored: NULL, empty or unreadable counts as free text.
int AddParamType(const QString& stored);
// "1" and 1 are both set.
bool AddParamFlag(const QString& stored);
// "A;B; C" as codes.
QStringList AddParamLinkCodes(const QString& stored);
// The value is emptied when the code changes from another code shown before.
bool AddParamValueEmptied(const QString& lastCode, const QString& newCode);
// Country and currency values are written in capitals.
bool AddParamInCapitals(int type);
// The free text's characters: digits, Latin letters, space, .,-()/'+:? and
// line breaks; not empty and not beginning with "-".
bool AddParamSwiftText(const QString& value);

// The faults of one row: the parameter unknown or inactive, a value outside
// its list (allowed: the list for types 1, 3 and 4), the free text outside
// the SWIFT characters, a value too long. The first only.
std::optional<TCreditingFault> AddParamRowFault(const std::optional<TAddParam>& param, const QString& code,
                                                const QString& value, const QStringList& allowed);

struct TAddInfoRow
{
    QString code;
    QString value;
};
// The list's faults, each parameter judged once at its first row: repeated
// without "several"; one value repeated for a parameter of values or
// countries; the active linked parameters missing. params: by code, of the
// directory (inactive ones too).
QStringList AddInfoListFaults(const std::vector<TAddInfoRow>& rows, const std::vector<TAddParam>& params);
