#pragma once

#include "documents/codes/BankPropUtil.h"

#include <QString>

// The decisions of the later payment requisite dialog (TPaymentReqForm2)
// over plain values: its caption and help topic by the kind of the set, the
// currency lookup of the destination, and the texts and rules of its check.

// The caption of the dialog for the kind.
QString PaymentReqForm2Caption(TBankPropType kind);
// The help topic shown for the kind.
QString PaymentReqForm2HelpTopic(TBankPropType kind);
// The warning shown for a destination the directory does not know.
QString PaymentReqForm2UnknownDestination();

// The currencies a currency set of the destination may take: those of the
// destination's ranges (the rouble only for "10"), or all for a destination
// that allows both kinds. The destination is bound as :p0 when used.
QString PaymentReqForm2CurrencySql(const QString& destination, bool allowsBoth);

// The memo of the additional information takes at most this many
// characters for the destination (0: the column's length).
int PaymentReqForm2AddInfoLimit(const QString& destination);

// The check's texts.
QString PaymentReqForm2OneSecurityText();
QString PaymentReqForm2UniqueLinesText();
// A ruble or currency set without lines: its bank code and account named.
QString PaymentReqForm2NoLinesText(const QString& bank, const QString& account);
// "08" with more than one line.
QString PaymentReqForm2OneLineText(const QString& destination);
QString PaymentReqForm2RubleCurrencyText();
QString PaymentReqForm2CurrencyNotAllowedText(const QString& destination, const QString& currency);
QString PaymentReqForm2BalanceAccountText(const QString& account5);
QString PaymentReqForm2AccountCurrencyText();
QString PaymentReqForm2OneAccountPerCurrencyText();

// Destination "10": the currency's central bank code and characters 6 to 8
// of the owner's account agree, "643" counting as "810".
bool PaymentReqForm2CurrencyMatchesAccount(const QString& centralBankCode, const QString& ownerAccount);
