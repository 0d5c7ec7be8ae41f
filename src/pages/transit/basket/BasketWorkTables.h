#pragma once

#include <QString>

#include <functional>

// The work tables of an open basket calculation, temporary tables of the
// thread's connection (the stored routines find them there): the balances
// fetched (repo_rest), which balance may serve which liability
// (tmp_rmm_liability_rest) and the baskets being edited
// (tmp_rmm_basket_liability). Every statement runs on the thread's
// connection; values from outside are bound, never formatted.
class TBasketWorkTables
{
public:
    // The balances of an account for a section type (the web service's answer).
    using TRestsSource = std::function<QString(const QString& accountCode, const QString& sectionType)>;

    // What a refresh of the balances found.
    struct TRefreshResult
    {
        int rests = 0;
        // Basket lines whose balance is gone or over-used.
        int staleLines = 0;
    };

    // The three tables made anew, the baskets filled from the document's stored ones.
    static void Create(int basketDocId);
    // Each table that exists dropped.
    static void Drop();

    // The balances fetched again for every account and section type of the
    // document's liabilities (an empty answer skipped), each tied to the
    // liabilities of its account and section type on another section. An
    // answer that is not XML raises "Формат остатков неверен!"; the balances
    // are then as far as they came.
    static TRefreshResult RefreshRests(int basketDocId, const TRestsSource& source);
    // The basket lines of the deals information whose balance is missing or over-used.
    static int StaleLineCount(int dealsInfoDocId);

    // A quantity (a decimal text) of a balance put into the liability's basket.
    static void AddToBasket(int restId, int liabilityId, const QString& quantity);
    // A quantity taken out of a basket line.
    static void TakeFromBasket(int lineId, int liabilityId, const QString& quantity);
    // The liability's basket filled from its usable balances, cheapest first.
    static void FillBasket(int liabilityId);
    // Every line of the liability's basket taken out whole.
    static void ClearBasket(int liabilityId);
    // The document's stored baskets made equal to the work table.
    static void CommitBaskets(int basketDocId);

    // --- the grids' statements, each with its one parameter :P0 ---
    // The liabilities of the deals information (:P0 its document) with their
    // basket sum and warning mark.
    static QString LiabilitiesSql();
    // The balances tied to the liability :P0 with their usable part.
    static QString RestsSql();
    // The basket lines of the liability :P0 with their cost and warning mark.
    static QString BasketSql();
};
