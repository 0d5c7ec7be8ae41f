#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The value rules of the bank requisites frames, apart from their widgets:
// each answers an error text (empty when the value passes) or a truth; the
// frames report the texts into the program's error list against their edits.

// The text of a row's field, trimmed; empty for a field the row lacks.
using TRowText = std::function<QString(const QString& field)>;

// True when every one of the fields is empty in the row.
bool AllFieldsEmpty(const TRowText& row, const QStringList& fields);

// --- rouble requisites ---

// The fields whose emptiness makes a rouble frame an empty block (KPP and the
// payment code do not count).
const QStringList& RubleBlockFields();
// A rouble account of 20 characters that is not twenty zeros must have "810"
// in its 6th to 8th characters; the error text names the account.
QString Ruble810Error(const QString& account);
// The INN is empty or has 10 or 12 characters.
bool IsInnLengthValid(const QString& inn);
QString InnLengthError();
// The text of the check that asks for the payment code of the account.
QString PaymentCodeRequiredText(const QString& account);
// A filled payment code has exactly 25 characters.
constexpr int kPaymentCodeLength = 25;
QString PaymentCodeLengthError(const QString& paymentCode);

// --- currency requisites ---

// The currency code and every SWIFT-form field of sections 57a, 56a and 59a:
// their emptiness makes a currency frame an empty block.
const QStringList& CurrencyBlockFields();
// The payment destination that pays to the depository's own bank.
bool IsKvbDestination(const QString& destination);
// The destinations whose banks are given by name and address instead of a SWIFT code.
bool IsNameOnlyDestination(const QString& destination);
// The only bank SWIFT code the depository's own destination allows, and its error.
QString KvbBankSwift();
QString KvbBankSwiftError();
QString OneOfFilledError(const QString& swiftCaption);
QString DependentFilledError(const QString& filledCaption, const QString& dependentCaption);
QString KvbAccountError();
QString KvbIntermediaryError();
QString AccountNeedsIntermediaryError();
// The routine's text with "%s" given the caption.
QString WithCaption(const QString& text, const QString& caption);
