/*
 * Supplies the payment requisite dialog with its wording, its currency query and two small rules,
 * working from plain strings and the kind of the set. Nothing here touches a widget or a dataset
 * or keeps state, so the functions can be called in any order. The dialog takes the caption and
 * help topic by kind and the query and memo limit by destination, and its check picks up the
 * message texts as it finds errors.
 */
#include "pages/orders-accounts/payments/PaymentReqForm2Rules.h"

namespace {

// Both sides of the currency comparison pass through this, so 643 and 810 agree whichever side
// carries which. Other codes come back unchanged.
QString RubleCodeAs810(const QString& code)
{
    return code == QLatin1String("643") ? QStringLiteral("810") : code;
}

} // namespace

QString PaymentReqForm2Caption(TBankPropType kind)
{
    switch (kind) {
    case bptRuble:
        return QStringLiteral("Реквизиты в рублях");
    case bptCurrency:
        return QStringLiteral("Реквизиты в валюте");
    case bptCliring:
        return QStringLiteral("Реквизиты для расчетов по клирингу");
    case bptDeregistration:
        return QStringLiteral("Параметры удаления");
    }
    // Reached only by a value outside the four kinds; a new kind needs a case here and in the help
    // topics.
    return QString();
}

QString PaymentReqForm2HelpTopic(TBankPropType kind)
{
    switch (kind) {
    case bptRuble:
        return QStringLiteral("RUB_REQV");
    case bptCurrency:
        return QStringLiteral("CUR_REQV");
    case bptCliring:
        return QStringLiteral("REG_CLR");
    case bptDeregistration:
        return QStringLiteral("HELP_UNRG");
    }
    return QString();
}

QString PaymentReqForm2UnknownDestination()
{
    return QStringLiteral("Назначение не определено, поручение может быть не исполнено");
}

QString PaymentReqForm2CurrencySql(const QString& destination, bool allowsBoth)
{
    // This form has no placeholder, so the caller must bind nothing to it; the form below needs
    // the destination as its one value.
    if (allowsBoth)
        return QStringLiteral("select c.currency_code, c.name, c.central_bank_code from currencies c "
                              "order by c.currency_code");
    QString sql = QStringLiteral("select c.currency_code, c.name, c.central_bank_code from currencies c inner join "
                                 "range_bank_cur rb on c.currency_code = rb.currency_code where rb.destination = :p0 ");
    // Destination 10 keeps the rouble if its ranges list it; 08, for instance, gets the extra
    // condition between the where clause and the order. The pieces carry their own spaces so that
    // they join into valid SQL.
    if (destination != QLatin1String("10"))
        sql += QStringLiteral(" and rb.currency_code <> 'RUB' ");
    return sql + QStringLiteral("order by c.currency_code");
}

int PaymentReqForm2AddInfoLimit(const QString& destination)
{
    // The dialog installs its trimming only for a limit above 0, so other destinations get no
    // handler.
    return destination == QLatin1String("14") || destination == QLatin1String("17") ? 210 : 0;
}

QString PaymentReqForm2OneSecurityText()
{
    return QStringLiteral("Не допускается в одном поручении указание более одного кода ценных бумаг к одному "
                          "набору банковских реквизитов");
}

QString PaymentReqForm2UniqueLinesText()
{
    return QStringLiteral("Не допускается в одном поручении указание строк с одинаковыми банковскими реквизитами: "
                          "Номер счёта депо, Группа ц/б для выплаты доходов, Эмитент");
}

QString PaymentReqForm2NoLinesText(const QString& bank, const QString& account)
{
    // Both values go in with one call, so a percent sign with a digit inside the bank text is not
    // taken for the second place.
    return QStringLiteral("Для банковских реквизитов %1, %2 не указана область применения/номер счета депо")
        .arg(bank, account);
}

QString PaymentReqForm2OneLineText(const QString& destination)
{
    return QStringLiteral("Для %1 \"Назначения\" допустим только один блок области применения").arg(destination);
}

QString PaymentReqForm2RubleCurrencyText()
{
    return QStringLiteral("Недопустимо использовать валюту \"RUB\" в валютных реквизитах");
}

QString PaymentReqForm2CurrencyNotAllowedText(const QString& destination, const QString& currency)
{
    return QStringLiteral("Для назначения \"%1\" не допускается указания валюты \"%2\"").arg(destination, currency);
}

QString PaymentReqForm2BalanceAccountText(const QString& account5)
{
    return QStringLiteral("Неверно указан счет получателя \"%1\"").arg(account5);
}

QString PaymentReqForm2AccountCurrencyText()
{
    return QStringLiteral("Указанная валюта не соответствует валюте счета.");
}

QString PaymentReqForm2OneAccountPerCurrencyText()
{
    return QStringLiteral("Недопустимо к одному счету депо регистрировать более одного банковского счета в одной "
                          "валюте");
}

bool PaymentReqForm2CurrencyMatchesAccount(const QString& centralBankCode, const QString& ownerAccount)
{
    // Positions count from zero: 40702810900000000001 gives 810, which agrees with a central bank
    // code of 643 or 810 but not 840. An account of five characters or fewer gives an empty piece,
    // which agrees only with an empty code.
    return RubleCodeAs810(centralBankCode.trimmed()) == RubleCodeAs810(ownerAccount.mid(5, 3));
}
