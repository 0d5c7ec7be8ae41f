#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// What the clearing and deregistration requisites frames check, over the
// values of their row: the settlement bank, the depo account and section
// codes, the texts a SWIFT message carries, and what destinations "14" (DVP
// through the Bank of Russia's real-time system) and "17" (the depository as
// settlement bank) ask of the requisites. The frames gather the values and
// report the errors against their edits.

// The Bank of Russia: the BIK "044501002" or a BIC beginning with "CBRFRUMM",
// letter case ignored.
bool IsCentralBankBic(const QString& code);
// The depository: the BIK "040000777" or a BIC beginning with "TESKRUM0",
// letter case ignored.
bool IsKvbBic(const QString& code);

// Empty, or digits and capital Latin letters only.
bool IsDepoCodeText(const QString& text);
// Digits, Latin letters, the blank, ".,-()/'+:?", the double quote, carriage
// return and line feed only.
bool CheckSwiftText(const QString& text);
// The first five characters are "30101" or "30105".
bool IsBespCorrAccount(const QString& bankAccount);
// Characters 6 to 8 of the personal account: the currency of the account,
// empty when there is none to compare ("000", or an account shorter than six).
QString AccountCurrencyDigits(const QString& personalAccount);
// The currency's central bank code is the account's currency digits, the old
// rouble code "810" read as "643".
bool CurrencyMatchesAccountDigits(const QString& centralBankCode, const QString& digits);

// The edits an error is reported against.
enum class TRequisiteField {
    None,
    DepoAcc,
    Section,
    Currency,
    BicBik,
    BankName,
    BankAcc,
    OwnerCode,
    OwnerName,
    OwnerAddress,
    ClrClient,
};

struct TRequisiteError
{
    TRequisiteField field;
    QString text;

    bool operator==(const TRequisiteError&) const = default;
};

// The values of the clearing frame's row with what the frame looked up for them.
struct TClearingValues
{
    QString destination;
    QString depoAcc;
    QString section;
    QString bicBik;
    QString bankName;
    QString bankAcc;
    QString personalAcc;
    QString ownerCode;
    QString ownerName;
    QString ownerAddress;
    // The default clearing client is a clearing member's client with a law
    // (an empty code counts as one).
    bool clrClientWithLaw = true;
    // The participant's own code; read only for destination "14" with the Bank of Russia.
    QString ownCode;
    // The currency's row was found in the directory, with its central bank code.
    bool currencyFound = false;
    QString centralBankCode;
};

// The errors of the clearing requisites, in the order the user reads them.
QList<TRequisiteError> ClearingRequisiteErrors(const TClearingValues& values);
// Whether the check needs the participant's own code.
bool NeedsOwnCode(const TClearingValues& values);

struct TDeregistrationValues
{
    QString depoAcc;
    QString section;
    QString currency;
    QString bicBik;
    QString bankAcc;
};

// The errors of the requisites of a bank account to be removed.
QList<TRequisiteError> DeregistrationRequisiteErrors(const TDeregistrationValues& values);

// Each error into the program's error list against the control of its field
// (none for TRequisiteField::None), without a page: the page that embeds the
// frame gives them its own. True when there were none.
bool ReportRequisiteErrors(const QList<TRequisiteError>& errors,
                           const std::function<QWidget*(TRequisiteField)>& controlOf);
