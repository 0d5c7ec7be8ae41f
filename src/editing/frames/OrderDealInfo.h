#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <functional>

class QObject;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The deal a transfer order executes: its reference and its date. The page
// that embeds the frame binds it to its body and reads its state; the frame
// keeps RequaredBlock and RelativeCheck for the page. Its errors carry no
// page: the page gives them its own.
class TFrameOrderDealInfo : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TFrameOrderDealInfo(QWidget* parent = nullptr);
    ~TFrameOrderDealInfo() override;

    bool RequaredBlock = false;
    // A deal date after today is an error.
    bool CheckDateDeal = true;
    bool RelativeCheck = true;
    // Either edit changed.
    std::function<void(QObject* Sender)> BlockDataChange;

    // The reference and the date are both empty.
    bool IsEmptyBlock() const;

    // The base checks, then a deal date after today (with CheckDateDeal, on
    // a current row) and the reference's characters.
    bool SyntaxCheck() override;
    void FixChanges() override;

    TkvbDBEdit* edDealReference = nullptr;
    TkvbDBDateEdit* edDateDeal = nullptr;

private:
    void DataChanged();
};
