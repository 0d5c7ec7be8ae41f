#pragma once

#include "pages/orders-accounts/OrderRegView.h"

class QLineEdit;
class QPushButton;
class TRelatedMessageBlock;

// The registration page of voting and meeting instructions exchanged as ISO
// 20022 messages (editor identifier "IsoRegForm"): the registration page
// without an execution period, with the formation time, the message types,
// the message the instruction relates to, and the replacing of an executed
// instruction before its action date.
class TISOOrderRegViewFrame : public TfrmOrderRegView
{
    Q_OBJECT

public:
    explicit TISOOrderRegViewFrame(QWidget* parent = nullptr);
    ~TISOOrderRegViewFrame() override;

    // Raises for an order type that is no ISO instruction.
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    QString GetInitiatorCaption() override;
    // A replacing instruction is made and opened; this window is saved and closed.
    void ChangeInstructionButtonClick();

    TRelatedMessageBlock& RelatedBlock() const { return *FRelated; }

private:
    QLineEdit* IsoNotifyTypeEdit = nullptr;
    QLineEdit* OperationCodeEdit = nullptr;
    QPushButton* ChangeInstructionButton = nullptr;
    TRelatedMessageBlock* FRelated = nullptr;
};

// The results of a partly filled related message into the error list, under the page.
void ReportMissingRelated(const TRelatedMessageBlock& block, int pageIndex);
