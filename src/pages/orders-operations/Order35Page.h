#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TDBCheckBox;
class TEncumbrancesFlag;
class TEncumbrancesListFrame;
class TFrameRegistratorCode;
class TKVBBatchQuery;
class TPageRowList;
class TfrmOrderDocBases;

// The page of the crediting orders made from its description (Order35Pages).
// What a table cannot say stays here: the place-of-settlement frame bound to
// the body, the list of bases and the encumbrances opened with the body,
// saved after it in the window's one transaction, cancelled and closed with
// it; the rules (CreditingOrderRules) reach the page's values through it.
class TfrmOrder35BaseView4 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder35BaseView4(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder35BaseView4() override;

    TFrameRegistratorCode* FrameRegistratorCode = nullptr;
    TfrmOrderDocBases* OrderDocBasesFrame = nullptr;
    TDBCheckBox* EncumbrancesFrameEnableCheckBox = nullptr;
    TEncumbrancesListFrame* EncumbrancesListFrame = nullptr;
    // The mark over the encumbrances; null on a page without them.
    std::unique_ptr<TEncumbrancesFlag> EncumbrancesFlag;

    // The document's bases.
    TKVBBatchQuery& DocBases() const;
    // The body's trimmed text of the column; empty without a body.
    QString BodyText(const QString& column) const;
    QString RegistrarCode() const { return BodyText(QStringLiteral("reestr_cod")); }
    QString RegistrarBic() const { return BodyText(QStringLiteral("reestr_bic")); }

    // The sender's account is required where the place of settlement keeps one for him.
    virtual void SetSenderChecks();
    // The amount and the currency are given together or not at all.
    void SetPriceCurrencyChecks();
    // The checks that weigh the place, the sender and the bases; a version adds its own.
    virtual void CheckCrediting();
    // The user entered the control: a version narrows its lookup.
    virtual void ControlEntered(const QString&) {}

    // Whether the page checks the sender's documents for a security of the
    // central-depository scheme, and whether it asks for a base document
    // without a place of settlement.
    virtual bool NeedsSenderDocChecks() const { return false; }
    virtual bool NeedsBaseDocument() const { return false; }

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    void CheckFrames();

    std::unique_ptr<TPageRowList> FDocBases;
};

// The newest page of order 35 ("35_10", "35_11"): the sender named for the FMQ
// bank's places, "RDR REG", the central-depository scheme's account and a base
// document without a place of settlement.
class TfrmOrder35View10 : public TfrmOrder35BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder35BaseView4::TfrmOrder35BaseView4;
    ~TfrmOrder35View10() override;

    void SetSenderChecks() override;
    void CheckCrediting() override;
    bool NeedsSenderDocChecks() const override { return true; }
    bool NeedsBaseDocument() const override { return true; }
};

// The newest page of order 37 ("37_10", "37_11"): the bridge's warning, the
// central-depository scheme forbidden and the services of higher-tier
// depositories (pool identifier, priority of the place, a "CAAR" section).
class TfrmOrder37View10 : public TfrmOrder35BaseView4
{
    Q_OBJECT

public:
    using TfrmOrder35BaseView4::TfrmOrder35BaseView4;
    ~TfrmOrder37View10() override;

    void CheckCrediting() override;
    // The security's lookup follows the place of settlement (only the bridge's
    // securities at the bridge), the priority's the place's priorities in use.
    void ControlEntered(const QString& control) override;

protected:
    // The frames; the counter-order and payment boxes are shown, never changed.
    void OpenFrames(int ADocID) override;
};
