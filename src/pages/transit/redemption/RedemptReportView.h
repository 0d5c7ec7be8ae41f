#pragma once

#include "editing/window/DescribedPage.h"
#include "pages/transit/redemption/RedemptionReport.h"

#include <functional>

class QToolButton;
class QTreeWidget;

// The description of the dealer's report page ("rd_RedemptRep").
TPageDescription RedemptReportPageDescription();

// "Отчет Дилера": the payments of the dealer's report with their unpaid
// owners in a two-level tree, edited through the payment and owner dialogs
// and written wholesale to rd_payments and rd_owners when the document is saved.
class TfrmRedemptReportView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmRedemptReportView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmRedemptReportView() override;

    QTreeWidget* tlDoc = nullptr;
    QToolButton* btAddPayment = nullptr;
    QToolButton* btAddOwner = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDelete = nullptr;

    RedemptionReport::TPaymentCollection& Payments() { return FPayments; }

    // The item dialogs: true on OK. They open the real dialogs; the record is
    // changed only on OK and never when opened read-only.
    std::function<bool(RedemptionReport::TPaymentRec&, bool readOnly)> EditPaymentDialog;
    std::function<bool(RedemptionReport::TOwnerRec&, bool readOnly)> EditOwnerDialog;

    // Draws the tree again, keeping the focused node where it can.
    void RefreshView();
    // The focused node: (-1, payment) or (payment, owner); (-1, -1) for none.
    std::pair<int, int> FocusedNode() const;
    void FocusNode(int parentIndex, int index);

    void AddPayment();
    void AddOwner();
    void EditItem();
    void DelItem();

    // --- overridden ---
    void OpenBodyOrder(int ADocID) override;
    void UpdateEdit() override;
    void CancelEdit() override;
    bool IsModified() override;
    TErrorType SyntaxCheck(int ADocID) override;

private:
    void ContentPlaced();

    RedemptionReport::TPaymentCollection FPayments;
};

// Registers the dealer's report page and the FATCA questionnaire's pages.
void RegisterRedemptionPages();
