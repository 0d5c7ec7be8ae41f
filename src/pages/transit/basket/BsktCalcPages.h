#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class QToolButton;
class TDBCodeEdit;
class TFiltereddxDBGrid;
class TKVBADOQuery;

// The descriptions of the basket calculation's heading and orders pages.
TPageDescription BsktCalcHeaderPageDescription();
TPageDescription BsktCalcOrdersPageDescription();

// Registers the basket calculation's three pages and the deals information's page.
void RegisterBsktCalcPages();

// The heading of a basket calculation ("bsktcalc_header", "Рег.форма"): its
// own number and date and the heading of its deals information, all read-only.
class TFrameBsktCalcHeader : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameBsktCalcHeader(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameBsktCalcHeader() override;

    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;

private:
    void Show(const char* control, const QString& text);
};

// The orders made from the baskets ("bsktcalc_orders", "Поручения"): the
// list of the orders linked to the calculation, each opened, printed or
// previewed from it.
class TFrameBsktCalcOrders : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TFrameBsktCalcOrders(TPageDescription description, QWidget* parent = nullptr);
    ~TFrameBsktCalcOrders() override;

    TFiltereddxDBGrid* grdBsktCalcOrders = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnPrintDoc = nullptr;
    QToolButton* btnPreview = nullptr;

    TKVBADOQuery& qOrders() const { return *FOrders; }

    // After Yes the selected order opens once the window has closed.
    void btnOpenClick();
    void btnPrintDocClick();
    void btnPreviewClick();

    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void CloseData() override;

private:
    void PrintSelected(bool preview);
    void ReadOrders();
    int SelectedOrder() const;

    std::unique_ptr<TKVBADOQuery> FOrders;
};
