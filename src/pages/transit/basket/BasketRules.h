#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

// What the REPO basket calculator decides, apart from its windows: the
// balances read from the web service's answer, the bound of a quantity
// typed, and the collateral orders (order 20) that the stored baskets make.

// A balance that may serve as collateral, as the web service states it;
// value and price with "." as decimal point, empty when not given.
struct TRepoRest
{
    QString securityCode;
    QString securityRegNum;
    QString depoAccCode;
    QString sectionCode;
    QString value;
    QString price;
};

// The balances of a GetRestsRepo answer: every "rest" child of its root.
// An answer that is not XML raises Exception "Формат остатков неверен!".
std::vector<TRepoRest> ParseRepoRests(const QString& answer);

// Why a quantity typed in the quantity dialog is refused, empty when it is
// taken: empty or zero, or above the bound (decimal comparison; an empty
// bound is none). Both texts may use "," or "." and blanks between groups.
QString QuantityRefusal(const QString& entered, const QString& maxQuantity);

// A stored basket line as the orders are made from it.
struct TBasketLine
{
    QString depoAccCode;
    QString sectionCode;
    // The section of the liability the line covers.
    QString corSectionCode;
    QString securityCode;
    // With "." as decimal point.
    QString quantity;
    QString basedNumb;
    QDate basedDate;
};

// The lines of one order: consecutive lines of the same account, section and
// liability section, compared without regard to case.
std::vector<std::vector<TBasketLine>> GroupBasketLines(const std::vector<TBasketLine>& lines);

// The end of an order's validity: the last second of the period's last day,
// counting today as the first (a period below 1 is taken as 1: an order never
// expires before the day it is executed).
QDateTime BasketOrderExpiry(const QDate& today, int period);

// What every order of one generation shares.
struct TBasketOrderCommon
{
    QString ownCode;
    QDate today;
    int period = 1;
    // The active XML version of order type 20.
    QString xmlVersion;
};

// The exchange batch of one order (declared "Windows-1251", one document)
// for a group of lines, numbered contrDId; every value is escaped.
QString BasketOrderXml(const TBasketOrderCommon& common, const QString& contrDId,
                       const std::vector<TBasketLine>& group);
