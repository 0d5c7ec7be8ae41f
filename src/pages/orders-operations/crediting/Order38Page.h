#pragma once

#include "pages/orders-operations/Order36Page.h"

// 38_4: order 38 on the debiting orders' version-4 page. The registrar is
// the bridge's and cannot be changed; the counter order is not asked (a
// stored one is cleared) and its box is disabled; the securities are looked
// up at the registrar's settlement place; a security off the bridge is a
// warning.
class TfrmOrder38View4 : public TfrmOrder36BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder36BaseView4::TfrmOrder36BaseView4;
    ~TfrmOrder38View4() override;

    void SetDefaultValue() override;
    void CheckOrder() override;
    void ControlEntered(const QString& control) override;

protected:
    void OpenFrames(int ADocID) override;
};

// 38_5: the sender's client given in full in place of the single code, no help
// (by its description).
class TfrmOrder38View5 : public TfrmOrder38View4
{
    Q_OBJECT

public:
    using TfrmOrder38View4::TfrmOrder38View4;
    ~TfrmOrder38View5() override;
};
