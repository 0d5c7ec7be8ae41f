#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/transit/basket/BasketWorkTables.h"

#include <functional>
#include <memory>

// The frame a basket page lays out itself: a vertical layout without margins.
QWidget* NewBasketPageHost(QWidget* parent);

class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QWidget;
class TFiltereddxDBGrid;
class TKVBADOQuery;

// The descriptions of the basket calculation's pages.
TPageDescription BsktCalcBodyPageDescription();

// The liabilities, balances and baskets of a basket calculation
// ("bsktcalc_body", "Обязательства и корзина"): the liabilities of its deals
// information, the balances the web service gives for them and the baskets
// put together from those balances, in the connection's work tables while
// the page is open; saving stores the baskets, and "Поручения по корзинам"
// makes the collateral orders from the stored ones.
class TFrameBsktCalcBody : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameBsktCalcBody(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameBsktCalcBody() override;

    QGroupBox* grpParams = nullptr;
    QPushButton* btnGetRepoRest = nullptr;
    QPushButton* btnCreateOrder = nullptr;
    QSplitter* splLiability = nullptr;
    QSplitter* splRest = nullptr;
    QWidget* pnlLiability = nullptr;
    QWidget* pnlRest = nullptr;
    QWidget* pnlBasketButtons = nullptr;
    TFiltereddxDBGrid* grdLiability = nullptr;
    TFiltereddxDBGrid* grdRest = nullptr;
    TFiltereddxDBGrid* grdBasket = nullptr;
    QLabel* lbRestNote = nullptr;
    QPushButton* btnAddToBasket = nullptr;
    QPushButton* btnDeleteFromBasket = nullptr;
    QPushButton* btnFillBasket = nullptr;
    QPushButton* btnClearBasket = nullptr;

    TKVBADOQuery& qLiability() const { return *FLiability; }
    TKVBADOQuery& qRest() const { return *FRest; }
    TKVBADOQuery& qBasket() const { return *FBasket; }
    int DealsInfoDocId() const { return FDealsInfoDocId; }
    // Balances were refreshed since opening: warned rows are painted.
    bool PaintBasketGrid() const { return FPaintBasketGrid; }

    // Where the balances come from; the web service unless set.
    void SetRestsSource(TBasketWorkTables::TRestsSource source) { FRestsSource = std::move(source); }

    // --- the commands ---
    void btnGetRepoRestClick();
    void btnAddToBasketClick();
    void btnDeleteFromBasketClick();
    void btnFillBasketClick();
    void btnClearBasketClick();
    void btnCreateOrderClick();
    // The three grids read again, each back on its row when it is still there.
    void RefreshGrids();

    // --- overridden ---
    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CloseData() override;
    void OnPageEnter() override;

private:
    int CurrentId(const TKVBADOQuery& query) const;
    void ReopenDetails();
    // Runs a basket command, shows what it raises and reads the grids again.
    void RunBasketCommand(const std::function<void()>& command);
    void RestoreLayout();
    void StoreLayout();

    int FDealsInfoDocId = 0;
    bool FShowDateWarning = true;
    bool FPaintBasketGrid = false;
    bool FTablesMade = false;
    std::unique_ptr<TKVBADOQuery> FLiability;
    std::unique_ptr<TKVBADOQuery> FRest;
    std::unique_ptr<TKVBADOQuery> FBasket;
    TBasketWorkTables::TRestsSource FRestsSource;
};
