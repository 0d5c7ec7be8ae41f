#pragma once

#include "documents/codes/BankPropUtil.h"

#include <QString>
#include <QStringList>

#include <vector>

// The rules of an owner's bank requisites apart from their windows and datasets.

// The requisites of a currency code are rouble ones when it is empty or "RUB"
// (case and blanks ignored): an account bound to rouble requisites may also
// be bound to currency ones, but not to other rouble ones, and the other way.
bool IsRoubleBankPropCurrency(const QString& currencyCode);

// The kind of requisites a row of the given bank_prop_type is edited as:
// currency for "C", rouble for anything else (an empty type too).
TBankPropType BankPropEditorKind(const QString& bankPropType);

// One set of an owner's requisites as the binding rule sees it.
struct TBankPropKindRow
{
    int BankPropId = 0;
    QString CurrencyCode;
};

// One binding of a depo account to a set of requisites.
struct TBankPropBindingRow
{
    int BindingId = 0;
    int BankPropId = 0;
    QString AccountType;
    QString AccountCode;
};

// Whether the depo account (code and type, blanks ignored, the type without
// regard to case) is bound, by any binding but ignoredBindingId, to one of the
// requisites of the currency currencyCode (blanks and case aside; an empty
// currency on either side is "RUB"). Bindings of requisites that are not
// among bankProps do not count.
bool AccountBoundToOtherBankProp(const std::vector<TBankPropKindRow>& bankProps,
                                 const std::vector<TBankPropBindingRow>& bindings, const QString& accountCode,
                                 const QString& accountType, const QString& currencyCode, int ignoredBindingId);

// The statement of the participants' requisites offered for copying: those of
// the kind's code, of the participant's own code when it is given and, when a
// currency is given, of that currency. The values go in as quoted literals.
QString SettlementRequisitesSql(TBankPropType kind, const QString& ownCode, const QString& currencyCode);
// The caption of the dialog that offers them.
QString SettlementRequisitesCaption(const QString& currencyCode);

// A text as an SQL string literal: in single quotes, the quotes inside doubled.
QString SqlQuotedText(const QString& text);

// The text of an account type in the binding's type list: "code - name", or
// the bare code when the type has no name.
QString AccountTypeChoiceText(const QString& code, const QString& name);
