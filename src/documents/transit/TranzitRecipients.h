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
