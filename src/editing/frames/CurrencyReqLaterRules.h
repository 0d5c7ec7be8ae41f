#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <map>

// The value rules of the currency requisites frames of the money withdrawal
// order (the later formats), apart from their widgets: the payment currency,
// the depository's own bank codes and the checks of the beneficiary's,
// the beneficiary bank's and the intermediary's texts. The frames gather the
// values and report the errors against their edits.

// How a bank is identified: by its Russian BIK or by its SWIFT BIC; undefined
// asks for either.
enum TBicType { btUndefined, btBik, btBic };

// One of the depository's own bank codes.
struct TKvbBankCode
{
    QString code;
    TBicType type = btUndefined;

    bool operator==(const TKvbBankCode&) const = default;
};
// Sorted by code (letter case ignored), each code once.
using TKvbBankCodes = QList<TKvbBankCode>;

// The participant code under which the depository keeps its own requisites.
QString KvbPersonCode();

// The sender's bank code as the frames keep it: a value of exactly 9
// characters (a BIK) whole, anything else cut to its first 8 characters (a
// BIC without its branch).
QString SenderBicValue(const QString& value);

// Adds the code of one row of the depository's requisites: a non-blank
// trimmed BIK as a BIK entry, otherwise a non-blank trimmed SWIFT code cut to
// 8 characters as a BIC entry; nothing for a row with neither. A code the
// list holds already is not added again.
void AddKvbBankCode(TKvbBankCodes& codes, const QString& bankBic, const QString& swift);

// The payment goes to one of the depository's banks: a BIC entry matches the
// first 8 characters of the sender's bank code, a BIK entry the whole code
// (letter case ignored); with a type other than btUndefined the matching
// entry must be of that type.
bool IsKvbBankCode(const TKvbBankCodes& codes, const QString& senderBic, TBicType type);

// "RUR" or "RUB".
bool IsRubleCurrency(const QString& currency);
// A filled currency that is not the rouble.
bool IsForeignCurrency(const QString& currency);

// The name and address edits swallow the keys SWIFT does not allow only for
// a foreign currency.
bool FiltersNameKeys(const QString& currency);
// The beneficiary bank's code swallows them unless the currency is the
// rouble or the payment goes to a depository BIC.
bool FiltersOwnerBankSwiftKeys(const QString& currency, bool toKvbBic);

// The currency operation code: empty, or seven characters in braces
// somewhere in the text. The error text names the caption.
QString VoCodeError(const QString& voCode, const QString& caption);

// The payment code is asked for when the beneficiary bank's code is a BIK
// (9 characters), the currency is the rouble and the beneficiary account's
// first five characters are a payment bank account type.
bool NeedsPaymentCodeFor(const QString& ownerBankCode, const QString& currency, const QString& account,
                         const std::function<bool(const QString& accountType)>& isPaymentAccountType);

// The edits the checks of the later formats report against.
enum class TCurrencyReqEdit {
    OwAcc,
    OwAccN1,
    OwAccN2,
    OwAddr1,
    OwAddr2,
    OwBSwift,
    OwBnN1,
    OwBnN2,
    OwBnA1,
    OwBnA2,
    MdBSwift,
    MdBnN1,
    MdBnN2,
    MdBnA1,
    MdBnA2,
    VoCode,
};

struct TCurrencyReqError
{
    TCurrencyReqEdit edit;
    QString text;

    bool operator==(const TCurrencyReqError&) const = default;
};

// What the checks of the later formats read: the payment currency, whether
// the payment goes to the depository, each edit's text and the caption that
// names it in the messages.
struct TCurrencyReqValues
{
    QString currency;
    bool kvbPayment = false;
    std::map<TCurrencyReqEdit, QString> text;
    std::map<TCurrencyReqEdit, QString> caption;

    QString Text(TCurrencyReqEdit edit) const;
    QString Caption(TCurrencyReqEdit edit) const;
};

// The errors of the requisites of the later formats, in the order the user
// reads them: the beneficiary account against a BIK of the beneficiary bank,
// the SWIFT characters of what a foreign payment carries, a BIK for a rouble
// payment to the depository, the intermediary's code and the currency
// operation code.
QList<TCurrencyReqError> CurrencyReqLaterErrors(const TCurrencyReqValues& values);
