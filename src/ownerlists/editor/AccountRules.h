#pragma once

#include "documents/codes/BankPropUtil.h"

#include <QString>
#include <QStringList>

// What the account and bank-requisite frames of an owner-list shareholder decide.

// The extra condition of the account-type dictionary: a natural person
// ("INDV") may hold only the types 01, 03 and 09.
QString AccountTypeCondition(const QString& individualOrEntity);
// The error of an account type a natural person may not hold, or an empty text.
QString AccountTypeError(const QString& individualOrEntity, const QString& accountType);

// The payment through the depository's settlement account: stored "Y"/"N",
// shown "Да"/"Нет" (any other value as it is).
QString PaymentFromNomineeText(const QString& stored);
// The items of its box: an empty one, "Да", "Нет".
QStringList PaymentFromNomineeItems();
// The stored value of an item: "Y", "N", or empty for the empty item.
QString PaymentFromNomineeValue(const QString& item);

// The requisites frame that a kind of bank requisites shows: ruble or
// currency requisites; owner lists have no other kind, so none for the rest.
enum class TOlBankFrame { None, Ruble, Currency };
TOlBankFrame OlBankFrameFor(TBankPropType kind);
