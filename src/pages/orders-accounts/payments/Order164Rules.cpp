/*
 * Makes the decisions of the money-return order as plain functions over strings and flags, without
 * touching a page, a table or a control. The ruble test is the root: the report form and the
 * columns to empty both follow from it. Order164Findings judges the page's own fields, and
 * Order164Result joins its findings with the outcome of the checks made elsewhere.
 */
#include "pages/orders-accounts/payments/Order164Rules.h"

#include "editing/checks/CheckMessages.h"

#include <algorithm>

// An exact comparison, so the caller trims the code first. An empty or unfinished code counts as
// not ruble.
bool IsOrder164RubleCurrency(const QString& currency)
{
    return currency == kOrder164Ruble;
}

bool Order164AmountEnabled(const QString& period)
{
    // Any period but the daily one, an empty one included, leaves the amount open.
    return period != kOrder164Daily;
}

bool Order164DropsAmount(const QString& period, bool editable, bool amountFilled)
{
    return period == kOrder164Daily && editable && amountFilled;
}

// An empty answer means there is nothing to write. For the ruble, a stored "1" gives "2" and a
// stored "2" gives an empty string. UpdateVariant in the page uses the same two digits for its
// check variants.
QString Order164RepFormToWrite(const QString& currency, const QString& stored)
{
    const QString wanted = IsOrder164RubleCurrency(currency) ? QStringLiteral("2") : QStringLiteral("1");
    return stored.compare(wanted, Qt::CaseInsensitive) == 0 ? QString() : wanted;
}

const QStringList& Order164CurrencyColumns()
{
    // Static, so the reference handed out stays valid; Order164ColumnsToClear passes it on.
    static const QStringList columns{
        QStringLiteral("ow_acc_n1"),  QStringLiteral("ow_acc_n2"),  QStringLiteral("ow_addr1"),
        QStringLiteral("ow_addr2"),   QStringLiteral("owner_inn"),  QStringLiteral("owner_iin"),
        QStringLiteral("ow_acc"),     QStringLiteral("ow_swift"),   QStringLiteral("ow_bn_n1"),
        QStringLiteral("ow_bn_n2"),   QStringLiteral("ow_bn_a1"),   QStringLiteral("ow_bn_a2"),
        QStringLiteral("ow_b_swift"), QStringLiteral("ow_b_bic"),   QStringLiteral("bank_acc_c"),
        QStringLiteral("md_bn_n1"),   QStringLiteral("md_bn_n2"),   QStringLiteral("md_bn_a1"),
        QStringLiteral("md_bn_a2"),   QStringLiteral("md_b_swift"), QStringLiteral("md_b_bic")};
    return columns;
}

const QStringList& Order164RubleColumns()
{
    static const QStringList columns{QStringLiteral("bank_name"), QStringLiteral("bank_city"),
                                     QStringLiteral("bank_bic"),  QStringLiteral("bank_corr"),
                                     QStringLiteral("inn"),       QStringLiteral("pay_name"),
                                     QStringLiteral("pay_accoun")};
    return columns;
}

const QStringList& Order164ColumnsToClear(const QString& currency)
{
    // Crossed on purpose: the ruble empties the currency columns, and any other code the ruble
    // ones.
    return IsOrder164RubleCurrency(currency) ? Order164CurrencyColumns() : Order164RubleColumns();
}

bool Order164DealDateRequired(const QString& dealNum)
{
    // A number of blanks only counts as none.
    return !dealNum.trimmed().isEmpty();
}

std::vector<TOrder164Finding> Order164Findings(const QString& currency, const QString& bic, const QString& facialAcc,
                                               const QString& dealNum, bool dealDateEmpty)
{
    std::vector<TOrder164Finding> findings;
    // At most one finding for the code: an empty one is an error, "12" a warning, "123" passes.
    // Only the length is judged, not whether the currency exists.
    if (currency.isEmpty())
        findings.push_back({etError, RequiredFieldMessage(QStringLiteral("Код валюты")), TOrder164Target::Currency});
    else if (currency.size() != 3)
        findings.push_back(
            {etWarning, FieldLengthMessage(QStringLiteral("Код валюты"), 3), TOrder164Target::Currency});
    // Only presence is tested here; the form of the bank code and the account is checked by the
    // page.
    if (bic.isEmpty())
        findings.push_back({etError, RequiredFieldMessage(QStringLiteral("БИК/BIC SWIFT Банка")), TOrder164Target::Bic});
    if (facialAcc.isEmpty())
        findings.push_back(
            {etError, RequiredFieldMessage(QStringLiteral("Лицевой счет")), TOrder164Target::FacialAccount});
    if (Order164DealDateRequired(dealNum) && dealDateEmpty)
        findings.push_back({etError,
                            QStringLiteral("Поле 'Дата заключения' должно быть обязательным после заполнения "
                                           "'№ сделки'"),
                            TOrder164Target::DealDate});
    return findings;
}

TErrorType Order164Result(const std::vector<TOrder164Finding>& findings, bool requisitesPassed, bool bankChecksPassed)
{
    // A failed frame or bank check counts as an error whatever the findings say. With both passed
    // and a two-letter currency code as the only finding, the answer is etWarning. std::max relies
    // on TErrorType being declared from mildest to worst.
    TErrorType worst = (requisitesPassed && bankChecksPassed) ? etSuccess : etError;
    for (const TOrder164Finding& finding : findings)
        worst = std::max(worst, finding.type);
    return worst;
}
