#pragma once

#include "editing/window/DescribedPage.h"

#include <memory>

class TOrder3536OwnersFrame;
class TPageRowList;
class TKVBBatchQuery;
class TfrmTransferOrderPage;

// The application to the management company that the fund-unit orders
// (35/2, 36/2, 36/35) carry beside their securities page: its type by the
// order type, number and date, the unit balance, the attachments and the
// owners or acquirers of the units (TOrder3536OwnersFrame), saved with the
// body in the window's one transaction. The fund and company names are read
// for the securities page's codes when the tab is entered and a code changed.
class TfrmOrder3536RequestView1 : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder3536RequestView1(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder3536RequestView1() override;

    TOrder3536OwnersFrame* OwnersFrame = nullptr;
    TKVBBatchQuery& Owners() const;
    // The securities page of the same document, when the window holds one.
    TfrmTransferOrderPage* OrderView() const { return FOrderView; }

    // The request type, the number and date read only, the balance and the attachments' description.
    void SetRequestChecks();
    void SetAttachmentChecks();
    // The names of the funds and their companies for the securities page's codes, when a code changed.
    void RefreshFundNames();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString OrderType() const;
    QString ExchangeCode() const;

    std::unique_ptr<TPageRowList> FOwners;
    TfrmTransferOrderPage* FOrderView = nullptr;
    QString FSecurityCode;
    QString FExchSecurityCode;
};

// The description of the application's page ("3536_request_1").
TPageDescription FundUnitRequestDescription();
