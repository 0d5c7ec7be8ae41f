#pragma once

#include <QString>

// The transit participant holding the personal account: with a register code
// the account of that register, else the account with no register code. True
// with its person code when exactly one participant holds it; else False with
// "Невозможно определить получателя, не найден участник транзита" (none) or
// "..., найдено несколько участников транзита" (several), followed by
// " с указанным лицевым счетом [<account>] " and, with a register code,
// "и кодом реестра [<code>]". Runs on the calling thread's connection.
bool FindTranzitRecipientByAccount(const QString& accountCode, bool hasReestrCode, const QString& reestrCode,
                                   QString& errorText, QString& personCode);

// Untyped documents (KVB0STND) go to the depository's own units only while
// the parameter "KVB0STND" is "YES" (any letter case).
bool UntypedToDepositoryAllowed();
// A code of one of the depository's units as the recipient of an untyped
// document: beginning with "KVB" or holding "R0000000000" from its second
// character on (any letter case); with serviceCodes also "MR0000000CLI" and
// "MC0152100000", which the checks before sending refuse as well.
bool IsDepositoryUnitCode(const QString& recipientCode, bool serviceCodes);
