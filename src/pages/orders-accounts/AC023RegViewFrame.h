#pragma once

#include "pages/orders-accounts/OrderRegView.h"

class QLineEdit;
class TRelatedMessageBlock;

// The registration page of the LEI verification request (editor identifier
// "AC023RegForm"): the registration page without the execution period, the
// registration numbers and the abort cause, with the message types and the
// related message, all of whose fields are given or none.
class TAC023RegViewFrame : public TfrmOrderRegView
{
    Q_OBJECT

public:
    explicit TAC023RegViewFrame(QWidget* parent = nullptr);
    ~TAC023RegViewFrame() override;

    void OpenBodyOrder(int ADocID) override;
    TErrorType SyntaxCheck(int ADocID) override;
    // The request has no kind word after "Инициатор " and "Получатель ".
    QString GetInitiatorCaption() override;

    TRelatedMessageBlock& RelatedBlock() const { return *FRelated; }

private:
    QLineEdit* NotifyTypeEdit = nullptr;
    QLineEdit* IsoNotifyTypeEdit = nullptr;
    TRelatedMessageBlock* FRelated = nullptr;
};
