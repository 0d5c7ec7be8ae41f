#pragma once

#include "pages/transit/basket/BasketRules.h"

#include <QDate>
#include <QList>

#include <functional>
#include <vector>

// Makes the collateral orders (order 20) of a basket calculation from its
// stored baskets: one order per account, section and liability section,
// each written as its exchange batch, loaded as a new document, set to SIGN,
// linked to the calculation (BSKT_ORD) and signed; then the calculation is
// processed (PRCSD). All of it in one transaction: a failure leaves no order
// and no link, and the calculation as it was.
class TBasketOrderMaker
{
public:
    // Signs a loaded order; the document manager's ProcessingDone unless set.
    using TSignStep = std::function<void(int orderDocId)>;

    explicit TBasketOrderMaker(int basketDocId);

    void SetSignStep(TSignStep step) { FSign = std::move(step); }

    // Whether the user holds every right the orders need (CREATE, DONEEDIT, DONECHECKING, SIGNING).
    static bool HasRights();
    // Whether some liability of the deals information has no stored basket line.
    bool HasUnfilledLiabilities() const;
    // The stored basket lines in the order the orders take them.
    std::vector<TBasketLine> StoredLines() const;
    // The orders made for the stored lines, dated today; none without lines.
    QList<int> MakeOrders(const QDate& today);

private:
    int FBasketDocId;
    TSignStep FSign;
};
