/*
 * Sorts requisites into rouble and currency ones, tells whether an account is already bound within
 * one currency, and builds a query and display texts. The functions keep no state and get
 * everything as arguments, so they can be called in any order. A missing currency has two meanings
 * here: the binding rule reads it as RUB, while the query and its caption read it as no
 * restriction.
 */
#include "directories/items/BankPropRules.h"

#include <algorithm>

bool IsRoubleBankPropCurrency(const QString& currencyCode)
{
    const QString code = currencyCode.trimmed();
    return code.isEmpty() || code.compare(QLatin1String("RUB"), Qt::CaseInsensitive) == 0;
}

TBankPropType BankPropEditorKind(const QString& bankPropType)
{
    return bankPropType.trimmed() == BankPropTypeToCode(bptCurrency) ? bptCurrency : bptRuble;
}

bool AccountBoundToOtherBankProp(const std::vector<TBankPropKindRow>& bankProps,
                                 const std::vector<TBankPropBindingRow>& bindings, const QString& accountCode,
                                 const QString& accountType, const QString& currencyCode, int ignoredBindingId)
{
    // Requisites without a currency are rouble ones.
    const auto currencyKey = [](const QString& currency) {
        const QString key = currency.trimmed().toUpper();
        return key.isEmpty() ? QStringLiteral("RUB") : key;
    };
    const QString currency = currencyKey(currencyCode);
    const QString code = accountCode.trimmed();
    const QString type = accountType.trimmed();
    // A binding carries no currency, so it is found through the requisites row with the same id.
    // If requisites 1 have an empty currency and requisites 2 have USD, a search for "rub" accepts
    // bindings of 1 only, as both "" and "rub" become RUB.
    const auto sameKind = [&](int bankPropId) {
        return std::any_of(bankProps.begin(), bankProps.end(), [&](const TBankPropKindRow& row) {
            return row.BankPropId == bankPropId && currencyKey(row.CurrencyCode) == currency;
        });
    };
    // The tests on the binding itself come first, so the search through the requisites runs only
    // for bindings of this very account.
    return std::any_of(bindings.begin(), bindings.end(), [&](const TBankPropBindingRow& binding) {
        return binding.BindingId != ignoredBindingId && binding.AccountCode.trimmed() == code &&
               binding.AccountType.trimmed().compare(type, Qt::CaseInsensitive) == 0 &&
               sameKind(binding.BankPropId);
    });
}

QString SqlQuotedText(const QString& text)
{
    QString doubled = text;
    // O'Neil becomes 'O''Neil', and an empty text becomes a pair of quotes.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString SettlementRequisitesSql(TBankPropType kind, const QString& ownCode, const QString& currencyCode)
{
    // The codes come from the row and the program's settings: quoted, so that a
    // quote in them neither breaks the statement nor changes it.
    QString sql = QStringLiteral(
                      "select bp.proper_cod, bp.prop_curr as bank_prop_type, * from trzt_contragents as tc inner join "
                      "bank_props as bp ON (tc.trzt_contragent_id = bp.person_id and bp.person_type = 'DO') where "
                      "prop_curr = %1 ")
                      .arg(SqlQuotedText(BankPropTypeToCode(kind)));
    // Each condition is filled by its own arg call before it is appended, so a %1 inside an
    // inserted value is not taken for a placeholder. The blank at the end of each piece keeps it
    // apart from the next.
    if (!ownCode.isEmpty())
        sql += QStringLiteral("and tc.person_code = %1 ").arg(SqlQuotedText(ownCode));
    // A currency passed along with the rouble kind is ignored.
    if (kind == bptCurrency && !currencyCode.isEmpty())
        sql += QStringLiteral("and currency_c = %1 ").arg(SqlQuotedText(currencyCode));
    return sql;
}

QString SettlementRequisitesCaption(const QString& currencyCode)
{
    return QStringLiteral("Участники расчетов. Платежные реквизиты (%1)")
        .arg(currencyCode.isEmpty() ? QStringLiteral("все валюты") : currencyCode);
}

QString AccountTypeChoiceText(const QString& code, const QString& name)
{
    // Both values go in through one arg call, so a %2 inside the code is not replaced by the name.
    return name.isEmpty() ? code : QStringLiteral("%1 - %2").arg(code, name);
}
