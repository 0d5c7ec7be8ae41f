#pragma once

#include "pages/orders-operations/TransferOrderPage.h"

#include <memory>

class ISetChecksInterface;

// The page of the crediting orders made from its description (Order35Pages)
// over the transfer orders' page, which keeps the frames, the bases, the
// sender's documents and the encumbrances with the body. What is the
// crediting orders' own stays here: the sender's checks by the place of
// settlement, and the rules (CreditingOrderRules) over the page's values.
// The versions below differ by the rules they weigh, each over the one before.
class TfrmOrder35BaseView4 : public TfrmTransferOrderPage
{
    Q_OBJECT

public:
    explicit TfrmOrder35BaseView4(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder35BaseView4() override;

    // The sender with his identity documents; null before 35_7.
    TframeClientRequisitionsEx* frameSenderEx = nullptr;

    // The sender's identity documents, kept with the order; on a page with the sender frame only.
    TKVBBatchQuery& SenderDocs() const { return PartyDocs(); }
    // The group of the receiver's account among owner and trust accounts.
    QString ReceiverAccountGroup() const { return AccountGroup(); }
    // The sender frame takes the sender's edits where the page has one.
    bool SenderFrameUsed() const { return PartyFrameUsed(); }
    // The checks of the sender: the page's, or the sender frame's.
    ISetChecksInterface& SenderChecks();
    // The edit of the sender's column (full_name, person_bic, sr_acc_c).
    QWidget* SenderEdit(const QString& column) const;

    // The sender's account is required where the place of settlement keeps one for him.
    virtual void SetSenderChecks();
    // Whether the version pairs the amount and the currency.
    virtual bool PairsPriceAndCurrency() const { return false; }
    // The sender's checks, the pair, the basis name and the section identifier.
    void SetVersionChecks() override;
    // The place, the sender, the bases and the section identifier.
    void CheckOrder() override;

    // Whether the page checks the sender's documents for a security of the
    // central-depository scheme, and whether it asks for a base document
    // without a place of settlement.
    virtual bool NeedsSenderDocChecks() const { return false; }
    virtual bool NeedsBaseDocument() const { return false; }
};

// --- order 35 ---

// 35_4: the sender named for the FMQ bank's places; no counter order.
class TfrmOrder35View4 : public TfrmOrder35BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder35BaseView4::TfrmOrder35BaseView4;
    ~TfrmOrder35View4() override;

    void SetSenderChecks() override;
    void SetDefaultValue() override;
};

// 35_5: the receiver's client given in full (by its description).
class TfrmOrder35View5 : public TfrmOrder35View4
{
    Q_OBJECT

public:
    using TfrmOrder35View4::TfrmOrder35View4;
    ~TfrmOrder35View5() override;
};

// 35_6: the deal shown; "RDR REG" asks for the sender's account "1".
class TfrmOrder35View6 : public TfrmOrder35View5
{
    Q_OBJECT

public:
    using TfrmOrder35View5::TfrmOrder35View5;
    ~TfrmOrder35View6() override;

    void CheckOrder() override;
};

// 35_7: the sender with his identity documents, kept with the order; a
// security of the central-depository scheme asks for the sender's account,
// a receiver's account of a known type and the documents.
class TfrmOrder35View7 : public TfrmOrder35View6
{
    Q_OBJECT

public:
    using TfrmOrder35View6::TfrmOrder35View6;
    ~TfrmOrder35View7() override;

    void SetSenderChecks() override;
    void CheckOrder() override;
    bool NeedsSenderDocChecks() const override { return true; }
};

// 35_8: the operation basis; a base document where no place is given.
class TfrmOrder35View8 : public TfrmOrder35View7
{
    Q_OBJECT

public:
    using TfrmOrder35View7::TfrmOrder35View7;
    ~TfrmOrder35View8() override;

    void SetVersionChecks() override;
    void CheckOrder() override;
    bool NeedsBaseDocument() const override { return true; }

protected:
    void OpenFrames(int ADocID) override;
};

// 35_9: the basis name, the encumbrances, the amount with its currency and
// the receiver's client named for the central-depository scheme.
class TfrmOrder35View9 : public TfrmOrder35View8
{
    Q_OBJECT

public:
    using TfrmOrder35View8::TfrmOrder35View8;
    ~TfrmOrder35View9() override;

    bool PairsPriceAndCurrency() const override { return true; }
    void SetVersionChecks() override;
};

// The newest page of order 35 ("35_10", "35_11"): the section identifier
// (by its description).
class TfrmOrder35View10 : public TfrmOrder35View9
{
    Q_OBJECT

public:
    using TfrmOrder35View9::TfrmOrder35View9;
    ~TfrmOrder35View10() override;
};

// 352_1, the fund-unit acquisition (order 35/2): the place, the sender and
// the deal withdrawn; the quantity and the amount above zero; a basis code
// of the dictionary.
class TfrmOrder352View1 : public TfrmOrder35View8
{
    Q_OBJECT

public:
    explicit TfrmOrder352View1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder352View1() override;

    bool NeedsSenderDocChecks() const override { return false; }
    bool NeedsBaseDocument() const override { return false; }
    bool PairsPriceAndCurrency() const override { return true; }
    void SetVersionChecks() override;
    void CheckOrder() override;

protected:
    void OpenFrames(int ADocID) override;
};

// --- order 35/1 ---

// 351_4: the operation's date and number not to be changed; the payment by
// the receiver.
class TfrmOrder351View4 : public TfrmOrder35BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder35BaseView4::TfrmOrder35BaseView4;
    ~TfrmOrder351View4() override;

    void SetDefaultValue() override;
    void SetVersionChecks() override;

protected:
    void OpenFrames(int ADocID) override;
};

class TfrmOrder351View5 : public TfrmOrder351View4
{
    Q_OBJECT

public:
    using TfrmOrder351View4::TfrmOrder351View4;
    ~TfrmOrder351View5() override;
};

class TfrmOrder351View6 : public TfrmOrder351View5
{
    Q_OBJECT

public:
    using TfrmOrder351View5::TfrmOrder351View5;
    ~TfrmOrder351View6() override;
};

// 351_7: the amount with its currency; the central-depository scheme forbidden.
class TfrmOrder351View7 : public TfrmOrder351View6
{
    Q_OBJECT

public:
    using TfrmOrder351View6::TfrmOrder351View6;
    ~TfrmOrder351View7() override;

    bool PairsPriceAndCurrency() const override { return true; }
    void CheckOrder() override;
};

// --- order 37 ---

// 37_4: the counter order asked for and the payment not, neither to be
// changed; the settlement date for securities of groups 3 and 4; the
// bridge's securities looked up at the bridge, one off it a warning only.
class TfrmOrder37View4 : public TfrmOrder35BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder35BaseView4::TfrmOrder35BaseView4;
    ~TfrmOrder37View4() override;

    void SetVersionChecks() override;
    void CheckOrder() override;
    void ControlEntered(const QString& control) override;

protected:
    void OpenFrames(int ADocID) override;
};

// 37_5: the receiver's client given in full; the help (by its description).
class TfrmOrder37View5 : public TfrmOrder37View4
{
    Q_OBJECT

public:
    using TfrmOrder37View4::TfrmOrder37View4;
    ~TfrmOrder37View5() override;
};

// 37_6: the deal shown, its fields checked one by one.
class TfrmOrder37View6 : public TfrmOrder37View5
{
    Q_OBJECT

public:
    using TfrmOrder37View5::TfrmOrder37View5;
    ~TfrmOrder37View6() override;

protected:
    void OpenFrames(int ADocID) override;
};

// 37_7: the receiver named in full; the central-depository scheme forbidden.
class TfrmOrder37View7 : public TfrmOrder37View6
{
    Q_OBJECT

public:
    using TfrmOrder37View6::TfrmOrder37View6;
    ~TfrmOrder37View7() override;

    void CheckOrder() override;
};

// 37_8: the encumbrances of order 37; the amount with its currency.
class TfrmOrder37View8 : public TfrmOrder37View7
{
    Q_OBJECT

public:
    explicit TfrmOrder37View8(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder37View8() override;

    bool PairsPriceAndCurrency() const override { return true; }
};

// 37_9: the section identifier (by its description).
class TfrmOrder37View9 : public TfrmOrder37View8
{
    Q_OBJECT

public:
    using TfrmOrder37View8::TfrmOrder37View8;
    ~TfrmOrder37View9() override;
};

// The newest page of order 37 ("37_10", "37_11"): the services of
// higher-tier depositories (pool identifier, priority of the place, a
// "CAAR" section).
class TfrmOrder37View10 : public TfrmOrder37View9
{
    Q_OBJECT

public:
    using TfrmOrder37View9::TfrmOrder37View9;
    ~TfrmOrder37View10() override;

    void CheckOrder() override;
    // The priority's lookup lists the place's priorities in use.
    void ControlEntered(const QString& control) override;
};
