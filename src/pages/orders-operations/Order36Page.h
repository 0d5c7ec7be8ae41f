#pragma once

#include "pages/orders-operations/TransferOrderPage.h"

class TDataSet;
class TframeClientRequisitions;

// The page of the debiting orders (36, the fund-unit redemption 36/2 and the
// fund-unit exchange 36/35) made from its description (Order36Pages) over the
// transfer orders' page: the participant debited (the sender), the receiver
// with his identity documents kept with the order, the clients of both, the
// place of settlement and the bases. What is the debiting orders' own stays
// here: the receiver's checks by the place of settlement and the security,
// and the rules (DebitingOrderRules) over the page's values. The versions
// below differ by the rules they weigh, each over the one before.
class TfrmOrder36BaseView4 : public TfrmTransferOrderPage
{
    Q_OBJECT

public:
    explicit TfrmOrder36BaseView4(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder36BaseView4() override;

    // The receiver with his identity documents.
    TframeClientRequisitionsEx* frameReceiver = nullptr;
    // The receiver's client; the sender's client given in full (shown from 36_5).
    TframeClientRequisitions* frameReceiverClientReq = nullptr;
    TframeClientRequisitions* frameSenderClientReq = nullptr;

    // The receiver's documents as the place of settlement asks; whether they passed.
    virtual bool CheckReceiverDocuments();
    // The checks that follow the security and the place of settlement.
    virtual void SetReceiverChecks() {}
    // Whether the page asks for a base document without a place of settlement.
    virtual bool NeedsBaseDocument() const { return false; }
    // Whether the version pairs the amount and the currency.
    virtual bool PairsPriceAndCurrency() const { return false; }
    // The sender's client given in full is checked where it is shown.
    bool SenderClientShown() const;

    void SetVersionChecks() override;
    void CheckOrder() override;
    void ControlChanged(const QString& control) override;

protected:
    void OpenFrames(int ADocID) override;
    void CheckFrames() override;
};

// 36_4: no counter order by default; the settlement date of groups 3 and 4;
// the receiver named for the FMQ bank's places.
class TfrmOrder36View4 : public TfrmOrder36BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder36BaseView4::TfrmOrder36BaseView4;
    ~TfrmOrder36View4() override;

    void SetDefaultValue() override;
    void SetReceiverChecks() override;
};

// 36_5: the sender's client given in full (by its description).
class TfrmOrder36View5 : public TfrmOrder36View4
{
    Q_OBJECT

public:
    using TfrmOrder36View4::TfrmOrder36View4;
    ~TfrmOrder36View5() override;
};

// 36_6: the deal shown; "RDR REG" asks for the receiver's account "1".
class TfrmOrder36View6 : public TfrmOrder36View5
{
    Q_OBJECT

public:
    using TfrmOrder36View5::TfrmOrder36View5;
    ~TfrmOrder36View6() override;

    void CheckOrder() override;
};

// 36_7: the notice source, one of its dictionary.
class TfrmOrder36View7 : public TfrmOrder36View6
{
    Q_OBJECT

public:
    using TfrmOrder36View6::TfrmOrder36View6;
    ~TfrmOrder36View7() override;
    // Whether a typed notice source must be one of its dictionary: this
    // version's own check, which the later versions, whose checks start
    // anew, do not keep.
    virtual bool ChecksNoticeSourceFound() const { return true; }
    void SetVersionChecks() override;
};

// 36_8: the sender and the security required; the receiver's account for
// the central-depository scheme.
class TfrmOrder36View8 : public TfrmOrder36View7
{
    Q_OBJECT

public:
    using TfrmOrder36View7::TfrmOrder36View7;
    ~TfrmOrder36View8() override;
    bool ChecksNoticeSourceFound() const override { return false; }

    void SetReceiverChecks() override;
};

// 36_9: the operation basis; the certifying place's phrase; a base document
// where no place is given.
class TfrmOrder36View9 : public TfrmOrder36View8
{
    Q_OBJECT

public:
    using TfrmOrder36View8::TfrmOrder36View8;
    ~TfrmOrder36View9() override;

    bool NeedsBaseDocument() const override { return true; }
    void CheckOrder() override;

protected:
    void OpenFrames(int ADocID) override;
};

// 36_10: the encumbrances, the basis name, the amount with its currency and
// the deal amount a base document demands; the basis code for the
// central-depository scheme.
class TfrmOrder36View10 : public TfrmOrder36View9
{
    Q_OBJECT

public:
    using TfrmOrder36View9::TfrmOrder36View9;
    ~TfrmOrder36View10() override;

    bool PairsPriceAndCurrency() const override { return true; }
    void SetReceiverChecks() override;
    void CheckOrder() override;
};

// The newest page of order 36 ("36_11" to "36_13"): the section identifier,
// the sender's client named for the central-depository scheme.
class TfrmOrder36View11 : public TfrmOrder36View10
{
    Q_OBJECT

public:
    using TfrmOrder36View10::TfrmOrder36View10;
    ~TfrmOrder36View11() override;

    void SetReceiverChecks() override;

protected:
    void OpenFrames(int ADocID) override;
    void CheckFrames() override;
};

// 362_1, the fund-unit redemption (order 36/2): the receiver, the place, the
// prices and the flags withdrawn; a unit of a fund, a basis code of the
// dictionary and a quantity above zero.
class TfrmOrder362View1 : public TfrmOrder36View9
{
    Q_OBJECT

public:
    explicit TfrmOrder362View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder362View1() override;

    bool NeedsBaseDocument() const override { return false; }
    bool CheckReceiverDocuments() override { return true; }
    void SetVersionChecks() override;
    void CheckOrder() override;

protected:
    void OpenFrames(int ADocID) override;
};

// 3635_1, the fund-unit exchange (order 36/35): the security exchanged for
// another, kept with the application; never the same one.
class TfrmOrder3635View1 : public TfrmOrder362View1
{
    Q_OBJECT

public:
    using TfrmOrder362View1::TfrmOrder362View1;
    ~TfrmOrder3635View1() override;

    // The exchange security's edit shows and writes the application's column.
    void BindExchangeSecurity(TDataSet* requestBody);
    void CheckOrder() override;
};
