#pragma once

#include "pages/orders-accounts/Order10View.h"

class TDBCheckBox;

// The transfer order 10 page, second format: the settlement repo mark, and
// the basis no longer painted as required.
class TfrmOrder10View2 : public TfrmOrder10View
{
    Q_OBJECT

public:
    explicit TfrmOrder10View2(QWidget* parent = nullptr);
    ~TfrmOrder10View2() override;

    QWidget* pnAutoBorr = nullptr;
    TDBCheckBox* cbAutoBorr = nullptr;

    // A new order is no settlement repo.
    void OpenBodyOrder(int ADocID) override;
};
