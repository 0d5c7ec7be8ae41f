#pragma once

#include "editing/checks/SyntaxChecker.h"

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the money-return order (order 16/4) over plain values: the
// periodicity and its amount, the kind of requisites the currency chooses,
// the report form it stores, the columns it empties and the page's own
// findings with the result they make.

inline const QString kOrder164Ruble = QStringLiteral("RUB");
// The periodicities as PERIOD stores them: on request, daily.
inline const QString kOrder164OnRequest = QStringLiteral("Q");
inline const QString kOrder164Daily = QStringLiteral("D");

bool IsOrder164RubleCurrency(const QString& currency);
// The amount can be given only on request; a daily return of an editable
// order drops a filled amount.
bool Order164AmountEnabled(const QString& period);
bool Order164DropsAmount(const QString& period, bool editable, bool amountFilled);

// The report form a currency asks for ("2" ruble, "1" other); empty when the
// stored one already is that (compared without regard to case).
QString Order164RepFormToWrite(const QString& currency, const QString& stored);
// The columns of the other kind of requisites, emptied when the currency is left.
const QStringList& Order164CurrencyColumns();
const QStringList& Order164RubleColumns();
const QStringList& Order164ColumnsToClear(const QString& currency);

// The deal date is required exactly while a deal number is given.
bool Order164DealDateRequired(const QString& dealNum);

// Where a finding of the page's check is shown.
enum class TOrder164Target { Currency, Bic, FacialAccount, DealDate };
struct TOrder164Finding
{
    TErrorType type;
    QString text;
    TOrder164Target target;
};
// Steps 1 to 4 of the page's check: the currency (empty an error, another
// length than 3 a warning), the BIC, the personal account, the deal date.
std::vector<TOrder164Finding> Order164Findings(const QString& currency, const QString& bic, const QString& facialAcc,
                                               const QString& dealNum, bool dealDateEmpty);
// The page's answer: the worst of the findings and of the requisites' and
// bank checks (any error among them fails the page).
TErrorType Order164Result(const std::vector<TOrder164Finding>& findings, bool requisitesPassed, bool bankChecksPassed);
