#pragma once

#include "pages/orders-accounts/Order10BaseView.h"

// The transfer order 10 page, first format: the sub-depositary blocks
// hidden, the depositors offered by the order's receiver, a new order's
// source account and depositor taken from its initiator, and the account and
// section dictionaries narrowed as soon as a depositor or account changes.
class TfrmOrder10View : public TfrmOrder10BaseView
{
    Q_OBJECT

public:
    explicit TfrmOrder10View(QWidget* parent = nullptr);
    ~TfrmOrder10View() override;

    // The depositor dictionary of the receiver; the initiator's defaults.
    void OnPageEnter() override;

protected:
    // The dictionaries follow the changes instead.
    void edDeponent1Enter() override {}
    void edAccount1_part2Enter() override {}

    virtual void edDeponent1Change();
    virtual void edDeponent1_codeChange();
    virtual void edDeponent2Change();
    virtual void edDeponent2_codeChange();
};
