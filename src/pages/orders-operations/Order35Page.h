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

    // The sender's name and account are required for a settlement of the FMQ bank's places.
    void SetSenderChecks();
    // The amount and the currency are given together or not at all.
    void SetPriceCurrencyChecks();
    // The checks that weigh the place, the sender, the security, the bases and the encumbrances.
    void CheckCrediting();

    // Whether the page checks the sender's documents for a security of the
    // central-depository scheme, and whether it asks for a base document
    // without a place of settlement.
    virtual bool NeedsSenderDocChecks() const { return true; }
    virtual bool NeedsBaseDocument() const { return true; }

    // --- overridden ---
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    bool CheckFrames();

    std::unique_ptr<TPageRowList> FDocBases;
};
