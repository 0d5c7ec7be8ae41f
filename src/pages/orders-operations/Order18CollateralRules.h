#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the creditors' orders of family 18 over plain values: the
// basket 18/BASK with its criteria, the creditor's questionnaire 18/CAR and
// the selection of collateral securities 18/GET. Which characters the codes
// may hold, how the numbers typed weigh, which criterion names a security,
// and how the selection's section, account and identifier constrain each other.

// The basket's owner and an issuer's code; the basket's and a security's code;
// the creditor's code; an account or a section of the selection.
inline const QString kOrder18OwnerChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/_");
inline const QString kOrder18BasketCodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/-_");
inline const QString kOrder18CreditorChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");
inline const QString kOrder18AccountChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The number a field's text reads as (NormalizeNumberText: either separator,
// groups and blanks left out); none when the text is empty or no number.
std::optional<double> Order18NumberOf(const QString& text);

// --- the basket ---

// The basket's name is required while it has no code.
bool Order18BasketNameRequired(const QString& basketCode);
// The rule's text in the list: "Y" "Включить", "N" "Исключить", else as stored.
QString Order18RuleText(const QString& rule);
// An excluding criterion carries no discount: its edit is cleared and locked.
bool Order18DiscountLocked(const QString& rule);

// The checks of one criterion, in their order; each gives its text or none.
// A filled priority must be above zero.
std::optional<QString> Order18PriorityError(const QString& priority);
QString Order18SamePriorityMessage();
// An ISIN of 2 or 12 characters, when given.
std::optional<QString> Order18IsinLengthError(const QString& isin);
// A discount from 0 to 100, when given.
std::optional<QString> Order18DiscountError(const QString& discount);
// Up to three price-type codes between ";" (two separators at most, a
// trailing one counted), none longer than 20 characters; the count's text
// wins when both fail.
std::optional<QString> Order18PriceTypesPriorityError(const QString& priority);
// What the price-type edit takes: digits, capital Latin letters and ";".
inline const QString kOrder18PriceTypeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ;");
// The criterion names a security by its code or ISIN, or an issuer with a kind of security.
std::optional<QString> Order18CriterionIdentityError(const QString& securityCode, const QString& isin,
                                                     const QString& issuerCode, const QString& securityType);

// What a criterion's security found in the directory must agree with.
struct TOrder18FoundSecurity
{
    QString issueType;
    QString issuerCode;
    QString isin;
};
// The mismatches of the criterion's kind, issuer and ISIN (an ISIN of 12
// characters only) with the security found, in that order.
enum class TOrder18Mismatch { Kind, Issuer, Isin };
QList<TOrder18Mismatch> Order18SecurityMismatches(const TOrder18FoundSecurity& found, const QString& securityType,
                                                  const QString& issuerCode, const QString& isin);
QString Order18MismatchMessage(TOrder18Mismatch mismatch);
QString Order18NotFoundMessage(const QString& caption);

// --- the creditor's questionnaire ---

// A threshold above 100 per cent.
std::optional<QString> Order18CreditorThresholdError(const QString& threshold);

// --- the selection of securities ---

// Without a sum to cover (empty, or one that reads as zero) every security
// needs its quantity; a sum given, or one that is no number, makes them optional.
bool Order18QuantityRequired(const QString& sumRequired);
QString Order18QuantityRequiredMessage(const QString& caption);
// A quantity that reads below zero.
std::optional<QString> Order18SelectionQuantityError(const QString& quantity);
QString Order18SameSecurityMessage();

// The section identifier or the account with its section.
struct TOrder18SelectionChecks
{
    bool identifierDisabled = false;
    bool accountDisabled = false;
    bool sectionDisabled = false;
    bool sectionRequired = false;
};
TOrder18SelectionChecks Order18SelectionChecks(bool accountFilled, bool identifierFilled);
// None of the three given.
bool Order18SelectionSourceEmpty(const QString& identifier, const QString& account, const QString& section);
QString Order18SelectionSourceMessage();

// --- the lists ---

// Whether a row before the row given holds the same filled key (letter case
// aside): of two equal rows only the later one is reported.
bool Order18EarlierRowHolds(const QStringList& keys, int row);
