#pragma once

#include "pages/orders-accounts/OrderRegView.h"

class QLineEdit;
class QPushButton;
class TRelatedMessageBlock;

// The registration page of the tax disclosure order 65/2 and of the
// beneficiary-disclosure instructions 65/3 and 65/3N (editor identifier
// "GF652RegForm"): the registration page without an execution period, with
// the formation time, the message types, the related message and the
// replacing of an order already accepted. An order 65/3N has rules of its own
// for its number and receiver, and no related message or replacing.
class TGF652RegViewFrame : public TfrmOrderRegView
{
    Q_OBJECT

public:
    explicit TGF652RegViewFrame(QWidget* parent = nullptr);
    ~TGF652RegViewFrame() override;

    // Raises for an order type other than 65/2, 65/3 and 65/3N.
    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    QString GetInitiatorCaption() override;
    // A replacing order is made and opened; this window is saved and closed.
    void ChangeInstructionButtonClick();
    // The initiator of an order 65/3N is published as it is typed.
    void ed_contrag_cChange();

    TRelatedMessageBlock& RelatedBlock() const { return *FRelated; }

private:
    bool Is653N() const;

    QLineEdit* IsoNotifyTypeEdit = nullptr;
    QLineEdit* NotifyTypeEdit = nullptr;
    QWidget* pnChangeInstruction = nullptr;
    QPushButton* ChangeInstructionButton = nullptr;
    TRelatedMessageBlock* FRelated = nullptr;
};
